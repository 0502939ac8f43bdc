/*
 * Keeps the sample rate shared by a set of registered clients and tells them when it changes. It
 * also collects warnings, which are either printed at once or, while deferred, counted per kind
 * until reportWarnings prints and clears them. Errors take a separate path through handleError,
 * which may throw.
 */
#include "dsp/core/DSPHost.h"

#include "dsp/stk/DSPClient.h"
#include "dsp/stk/StkError.h"

#include <algorithm>
#include <iostream>

void DSPHost::setSampleRate (double rate)
{
    // Written as a negated comparison so that NaN is rejected along with zero and negative rates.
    if (!(rate > 0.0) || rate == sampleRate)
        return;

    const double oldRate = sampleRate;
    // Stored before the loop, so a client that asks the host for its rate while being notified
    // gets the new one.
    sampleRate = rate;

    // A client may register or leave while being notified: read the length afresh.
    for (size_t i = 0; i < clients.size(); ++i)
        clients[i]->sampleRateChanged (rate, oldRate);
}

void DSPHost::addClient (stk::DSPClient* client)
{
    // Registering twice has no effect, so a client gets one notification per change and a single
    // removeClient is enough. The list holds plain pointers: a client must leave before it is
    // destroyed.
    if (std::find (clients.begin(), clients.end(), client) == clients.end())
        clients.push_back (client);
}

void DSPHost::removeClient (stk::DSPClient* client)
{
    const auto it = std::find (clients.begin(), clients.end(), client);
    if (it != clients.end())
        clients.erase (it);
}

const char* DSPHost::textOf (Warning w) noexcept
{
    switch (w)
    {
        case Warning::delayTooBig:
            return "DelayL::setDelay: argument too big ... setting to maximum!";
        case Warning::delayBelowZero:
            return "DelayL::setDelay: argument less than zero ... setting to zero!";
        case Warning::maximumDelayTooLarge:
            return "DelayL::setMaximumDelay too large.";
        case Warning::mixBelowZero:
            return "Effect::setEffectMix: mix parameter is less than zero ... setting to zero!";
        case Warning::mixAboveOne:
            return "Effect::setEffectMix: mix parameter is greater than 1.0 ... setting to one!";
    }
    return "";
}

void DSPHost::warn (Warning w) noexcept
{
    // The deferred branch only bumps an atomic counter, with no printing. It counts even when
    // showWarnings is off. Relaxed order is enough because no other data is published through the
    // counter.
    if (warningsDeferred.load (std::memory_order_relaxed))
        pendingWarnings[static_cast<size_t> (w)].fetch_add (1, std::memory_order_relaxed);
    else if (showWarnings)
        printWarning (textOf (w), 1);
}

uint32_t DSPHost::getPendingWarnings (Warning w) const noexcept
{
    return pendingWarnings[static_cast<size_t> (w)].load (std::memory_order_relaxed);
}

uint32_t DSPHost::getPendingWarnings() const noexcept
{
    uint32_t total = 0;
    // The counters are read one after another, so a warning raised meanwhile may or may not be
    // included.
    for (const auto& pending : pendingWarnings)
        total += pending.load (std::memory_order_relaxed);
    return total;
}

uint32_t DSPHost::reportWarnings()
{
    uint32_t total = 0;
    for (int k = 0; k < numWarnings; ++k)
    {
        // Reading and clearing are one atomic step: a warning raised during the report lands
        // either in this count or in the next, and none is lost.
        const uint32_t times = pendingWarnings[static_cast<size_t> (k)].exchange (0, std::memory_order_relaxed);
        total += times;
        // With showWarnings off the counts are still cleared and returned, just not printed.
        if (times > 0 && showWarnings)
            printWarning (textOf (static_cast<Warning> (k)), times);
    }
    return total;
}

void DSPHost::printWarning (const char* text, uint32_t times) const noexcept
{
    std::cerr << '\n' << text;
    if (times > 1)
        std::cerr << " (" << times << " times)";
    std::cerr << '\n' << std::endl;
}

void DSPHost::handleError (const std::string& message, int type)
{
    // Status and warning messages return to the caller and bypass the deferred counters.
    if (type == stk::StkError::STATUS || type == stk::StkError::WARNING)
    {
        if (showWarnings)
            std::cerr << '\n' << message << '\n' << std::endl;
        return;
    }

    if (type == stk::StkError::DEBUG_PRINT)
        return;

    if (printErrors)
        std::cerr << '\n' << message << '\n' << std::endl;

    // Reached whether or not printErrors is set: that flag silences the text, not the exception.
    throw stk::StkError (message, type);
}
