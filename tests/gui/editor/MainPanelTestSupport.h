#pragma once

#include "PanelTestSupport.h"
#include "gui/editor/PluginGUI.h"
#include "support/gui/MessagePump.h"

#include <memory>

// The main panel on a real processor, laid out at a given size and visible
// (without a window), with the pointer and the modifier keys under the test's
// control.
class MainPanelTest : public PanelTest
{
public:
    std::unique_ptr<PluginGUI> gui;

    PluginGUI& open (int width = 1033, int height = 654)
    {
        gui = std::make_unique<PluginGUI> (processor);
        gui->setBounds (0, 0, width, height);
        gui->setVisible (true);
        return *gui;
    }

    // A reopened editor: the old panel goes before the new one is built.
    PluginGUI& reopen (int width = 1033, int height = 654)
    {
        gui.reset();
        return open (width, height);
    }

    void tick (int timerId, int times = 1)
    {
        for (int i = 0; i < times; ++i)
            gui->timerCallback (timerId);
    }

    // The pointer at the middle of a child of the panel (the fake pointer is
    // measured in the top-level panel's coordinates).
    void pointAt (const juce::Component& c)
    {
        input.pointer = gui->getLocalPoint (&c, c.getLocalBounds().getCentre()).toFloat();
    }

    // Sound from the processor: blocks of `playBlockSize` samples at 44.1 kHz,
    // without the plate's reverb, whose tail would hide a silence.
    static constexpr int playBlockSize = 512;
    void prepareToPlayDry()
    {
        setPlainValue ("ol_tvr_plate_s", 0.0f);
        processor.prepareToPlay (44100.0, playBlockSize);
    }
    // One block with these events; its peak over both channels.
    float playBlock (juce::MidiBuffer midi = {})
    {
        playBuffer.clear();
        processor.processBlock (playBuffer, midi);
        return juce::jmax (playBuffer.getMagnitude (0, 0, playBlockSize),
                           playBuffer.getMagnitude (1, 0, playBlockSize));
    }
    // The notes struck at once (velocity 100), then played until the
    // envelopes have opened.
    void strike (std::initializer_list<int> notes)
    {
        juce::MidiBuffer on;
        for (int note : notes)
            on.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8)100), 0);
        playBlock (on);
        for (int i = 0; i < 4; ++i)
            playBlock();
    }

    ~MainPanelTest() override { gui.reset(); }

private:
    juce::AudioBuffer<float> playBuffer{2, playBlockSize};
};
