#include "gui/editor/ARP_GUI.h"

#include "processor/PluginProcessor.h"

ARP_GUI::ARP_GUI (PluginProcessor& p, float x, float y, float w, float h)
    : ModulePanel (p, {x, y, w, h}), attachments (p.getValueTreeState())
{
    for (juce::Button* b : {&arpOnButton, &syncButton, &keyHoldButton})
        attachments.attach (*b);
    attachments.attach (modeSwitch);
    attachments.attach (rateKnob);
    attachments.attach (lastStepSelector);
    for (auto& step : stepSwitches)
        attachments.attach (step);

    attachButtonLookAndFeel (arpOnButton, arpOnLAF);
    attachButtonLookAndFeel (syncButton, syncLAF);
    attachSliderLookAndFeel (modeSwitch, modeSwitchLAF);
    modeSwitchLAF.showTextBox = false;
    modeSwitch.rightClickPassThrough = true;
    attachSliderLookAndFeel (rateKnob, rateLAF);
    attachSliderLookAndFeel (lastStepSelector, lastStepLAF);
    for (size_t i = 0; i < stepSwitches.size(); ++i)
        attachSliderLookAndFeel (stepSwitches[i], stepLAFs[i]);
    attachMarks (modeButtons, modeButtonLAF);
    for (auto& zone : modeButtons)
        zone.rightClickPassThrough = true;
    attachButtonLookAndFeel (keyHoldButton, keyHoldLAF);
    keyHoldButton.rightClickPassThrough = true;

    if (auto* sync = p.getValueTreeState().getParameter (syncButton.getName()))
        syncWatch = std::make_unique<juce::ParameterAttachment> (*sync, [this] (float) { triggerAsyncUpdate(); });
}

ARP_GUI::~ARP_GUI()
{
    syncWatch.reset();
    cancelPendingUpdate();
}

void ARP_GUI::resized()
{
    placeButton (Layout::onButton, arpOnButton, arpOnLAF);
    placeButton (Layout::keyHoldButton, keyHoldButton, keyHoldLAF);
    placeButton (Layout::syncButton, syncButton, syncLAF);
    placeSlider (Layout::rateKnob, rateKnob, rateLAF);
    placeSlider (Layout::lastStepSelector, lastStepSelector, lastStepLAF);
    placeMarks (Layout::modeZones, modeButtons, modeButtonLAF);
    placeSlider (Layout::modeSwitch, modeSwitch, modeSwitchLAF);
    // Its whole travel by a drag as long as the switch is high, not wide.
    modeSwitch.setMouseDragSensitivity (juce::jmax (1, modeSwitch.getHeight()));
    for (size_t i = 0; i < stepSwitches.size(); ++i)
        placeSlider (Layout::stepSwitches[i], stepSwitches[i], stepLAFs[i]);
}

void ARP_GUI::buttonClicked (juce::Button* button)
{
    if (const auto* zone = markOf (button, modeButtons, Layout::modeZones))
        setFromMark (modeSwitch, *zone);
    else if (button == &syncButton)
        // Too early to refresh here: a click reaches the panel before the
        // key's attachment has written the parameter (the framework calls
        // the newest listener first), so this waits a message too, as the
        // parameter's own listener does. The attachment also "clicks" the key
        // on every change of the parameter; the two requests make one refresh.
        triggerAsyncUpdate();
}

void ARP_GUI::handleAsyncUpdate()
{
    rateKnob.updateText();
    repaint();
}
