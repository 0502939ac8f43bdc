#pragma once

#include <functional>
#include <juce_gui_basics/juce_gui_basics.h>

// The preset browser's reports of failed file work: JUCE's asynchronous
// warning box, which nothing waits for. Tests put a sink of their own in
// (the box needs a display). Message thread only.
class PresetAlerts
{
public:
    using Sink = std::function<void (const juce::String& title, const juce::String& message)>;

    static void show (const juce::String& title, const juce::String& message);

    // Puts a sink in use for the scope's lifetime; scopes nest.
    class Scope
    {
    public:
        explicit Scope (Sink sink);
        ~Scope();
        Scope (const Scope&) = delete;
        Scope& operator= (const Scope&) = delete;

    private:
        Sink sink;
        const Sink* previous;
    };
};
