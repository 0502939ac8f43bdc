#include "dsp/core/DSPHost.h"

#include "dsp/stk/DSPClient.h"
#include "dsp/stk/StkError.h"

#include <algorithm>
#include <iostream>

void DSPHost::setSampleRate (double rate)
{
    if (!(rate > 0.0) || rate == sampleRate)
        return;

    const double oldRate = sampleRate;
    sampleRate = rate;

    // A client may register or leave while being notified: read the length afresh.
    for (size_t i = 0; i < clients.size(); ++i)
        clients[i]->sampleRateChanged (rate, oldRate);
}

void DSPHost::addClient (stk::DSPClient* client)
{
    if (std::find (clients.begin(), clients.end(), client) == clients.end())
        clients.push_back (client);
}

void DSPHost::removeClient (stk::DSPClient* client)
{
    const auto it = std::find (clients.begin(), clients.end(), client);
    if (it != clients.end())
        clients.erase (it);
}

void DSPHost::handleError (const std::string& message, int type)
{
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

    throw stk::StkError (message, type);
}
