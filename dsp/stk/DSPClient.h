#pragma once

class DSPHost;

namespace stk
{
// Base of every DSP object of a section. The host pointer is fixed for the
// object's life; only objects that must react to a rate change register with
// the host to be told of it.
class DSPClient
{
public:
    explicit DSPClient (DSPHost* dspHost) noexcept : host (dspHost) {}
    DSPClient (const DSPClient&) = delete;
    DSPClient& operator= (const DSPClient&) = delete;

    virtual ~DSPClient() = 0;

    virtual void sampleRateChanged (double newRate, double oldRate)
    {
        (void)newRate;
        (void)oldRate;
    }

    DSPHost* getHost() const noexcept { return host; }

protected:
    DSPHost* const host;
};

inline DSPClient::~DSPClient() = default;
} // namespace stk
