#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Counts the repaint requests a component makes, with or without a window:
// the framework hands every repaint of a visible component to its cached
// image first. The component owns the counter (and deletes it with itself,
// or when another cached image replaces it); while it is installed the
// component is not painted through it, so take pictures without one.
// Message thread only.
class RepaintCounter : public juce::CachedComponentImage
{
public:
    static RepaintCounter& installOn (juce::Component& component)
    {
        auto* counter = new RepaintCounter();
        component.setCachedComponentImage (counter);
        counter->reset(); // installing repaints once
        return *counter;
    }

    int count() const { return requests; }
    void reset() { requests = 0; }

    void paint (juce::Graphics&) override {}
    bool invalidateAll() override
    {
        ++requests;
        return true;
    }
    bool invalidate (const juce::Rectangle<int>&) override
    {
        ++requests;
        return true;
    }
    void releaseResources() override {}

private:
    RepaintCounter() = default;
    int requests = 0;
};
