#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace stk
{
class DSPClient;
}

// The sample rate and error reporting of one DSP section (an oscillator,
// filter or output-effect section). Every DSP object built inside the section
// reads its rate here, so sections prepared at different rates never share one.
// Owned by value by its section; used by one thread at a time.
class DSPHost
{
public:
    DSPHost() = default;
    DSPHost (const DSPHost&) = delete;
    DSPHost& operator= (const DSPHost&) = delete;

    double getSampleRate() const noexcept { return sampleRate; }

    // Notifies the registered clients (new rate, old rate) in registration
    // order. A rate of 0 or below, or the current rate, changes nothing.
    void setSampleRate (double rate);

    void setRateDivisor (uint32_t divisor) noexcept { rateDivisor = divisor; }
    uint32_t getRateDivisor() const noexcept { return rateDivisor; }

    // The rate the reverb classes work at: sample rate / divisor, the divisor
    // taken in single precision.
    double getDividedRate() const noexcept { return sampleRate / static_cast<float> (rateDivisor); }

    void addClient (stk::DSPClient* client);
    void removeClient (stk::DSPClient* client);
    int getNumClients() const noexcept { return static_cast<int> (clients.size()); }

    // Status and warnings are printed (when enabled) and return; debug prints
    // are dropped; every other type is printed (when enabled) and thrown as
    // stk::StkError.
    void handleError (const std::string& message, int type);

    bool ignoreSampleRateChange = false;
    bool showWarnings = true;
    bool printErrors = true;

private:
    double sampleRate = 44100.0;
    uint32_t rateDivisor = 1;
    std::vector<stk::DSPClient*> clients;
};
