#pragma once

#include <functional>
#include <juce_gui_basics/juce_gui_basics.h>

// The preset browser's list of presets: JUCE's list box with the browser's
// dark background and light edge, and every key handed to onKeyPress and
// counted as used, so the framework's own row navigation never runs (the
// browser loads a preset with every move, which its handler does).
//
// Built without a model; the owner sets one. Message thread.
class MListBox : public juce::ListBox
{
public:
    static constexpr juce::uint32 backgroundBase = 0xff000000;
    static constexpr juce::uint32 backgroundTint = 0x4c555555; // dark grey, alpha 0.3
    static constexpr juce::uint32 edgeColour = 0x80d3d3d3;     // light grey, alpha 0.5

    MListBox();
    ~MListBox() override;

    // Receives every key press; its answer is not asked.
    std::function<bool (const juce::KeyPress&)> onKeyPress;

    bool keyPressed (const juce::KeyPress&) override;
    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MListBox)
};
