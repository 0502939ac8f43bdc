#pragma once

#include <array>
#include <atomic>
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
// Owned by value by its section; used by one thread at a time, but for the
// deferred warnings, which a reporting thread may collect while it runs.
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

    // The warnings the DSP objects raise while they run, each with its text.
    enum class Warning : int
    {
        delayTooBig,
        delayBelowZero,
        maximumDelayTooLarge,
        mixBelowZero,
        mixAboveOne
    };
    static constexpr int numWarnings = 5;
    static const char* textOf (Warning w) noexcept;

    // A warning from a DSP object: printed at once as handleError prints one,
    // or, while warnings are deferred, only counted. Counting allocates,
    // prints and locks nothing, so a section the audio thread runs defers.
    void warn (Warning w) noexcept;

    // Set by the owner before the section runs; read by warn.
    void setWarningsDeferred (bool deferred) noexcept { warningsDeferred.store (deferred); }
    bool areWarningsDeferred() const noexcept { return warningsDeferred.load(); }

    // Deferred warnings not reported yet: of one kind, or of all (any thread).
    uint32_t getPendingWarnings (Warning w) const noexcept;
    uint32_t getPendingWarnings() const noexcept;

    // Not on the audio thread: prints each pending warning once in
    // handleError's words (with how often it came when more than once) and
    // clears them. Returns how many there were.
    uint32_t reportWarnings();

    bool ignoreSampleRateChange = false;
    bool showWarnings = true;
    bool printErrors = true;

private:
    void printWarning (const char* text, uint32_t times) const noexcept;

    double sampleRate = 44100.0;
    uint32_t rateDivisor = 1;
    std::vector<stk::DSPClient*> clients;
    std::atomic<bool> warningsDeferred{false}; // owner (before running) -> warn
    // Deferred warnings per kind: warn (the running thread) adds, reportWarnings takes.
    std::array<std::atomic<uint32_t>, numWarnings> pendingWarnings{};
};
