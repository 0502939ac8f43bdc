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

    ~MainPanelTest() override { gui.reset(); }
};
