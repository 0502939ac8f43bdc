#include "gui/editor/LFO_GUI.h"

#include "processor/PluginProcessor.h"

LFO_GUI::LFO_GUI (PluginProcessor& p, float x, float y, float w, float h, const juce::String& rateId,
                  const juce::String& shapeId, const juce::String& delayId, const juce::String& depthId,
                  const juce::String& trigId, const juce::String& syncId, const juce::String& monoId)
    : ModulePanel (p, {x, y, w, h}), attachments (p.getValueTreeState())
{
    rateKnob.setName (rateId);
    shapeKnob.setName (shapeId);
    delayKnob.setName (delayId);
    depthKnob.setName (depthId);
    trigButton.setName (trigId);
    syncButton.setName (syncId);
    for (juce::Slider* s : {&rateKnob, &shapeKnob, &delayKnob, &depthKnob})
        attachments.attach (*s);
    attachments.attach (trigButton);
    attachments.attach (syncButton);

    attachSliderLookAndFeel (rateKnob, rateLAF);
    attachSliderLookAndFeel (shapeKnob, shapeLAF);
    shapeLAF.showTextBox = false;
    attachSliderLookAndFeel (delayKnob, delayLAF);
    attachSliderLookAndFeel (depthKnob, depthLAF);
    attachButtonLookAndFeel (trigButton, trigLAF);
    attachButtonLookAndFeel (syncButton, syncLAF);
    attachMarks (shapeMarks, markLAF, true);

    // In place of the parameter's default that the attachment set; Alt and a
    // click does the same.
    depthKnob.setDoubleClickReturnValue (true, (double)depthResetValue, juce::ModifierKeys::altModifier);

    if (monoId.isNotEmpty())
    {
        monoButton.setName (monoId);
        attachments.attach (monoButton);
        attachButtonLookAndFeel (monoButton, monoLAF);
    }

    if (auto* sync = p.getValueTreeState().getParameter (syncId))
        syncWatch = std::make_unique<juce::ParameterAttachment> (*sync, [this] (float) { triggerAsyncUpdate(); });

    // The knob's travel matches the sync state from the start, not only after
    // the first change.
    updateRateRange();
}

LFO_GUI::~LFO_GUI()
{
    syncWatch.reset();
    cancelPendingUpdate();
}

void LFO_GUI::resized()
{
    placeSlider (Layout::rateKnob, rateKnob, rateLAF);
    placeSlider (Layout::shapeKnob, shapeKnob, shapeLAF);
    placeSlider (Layout::delayKnob, delayKnob, delayLAF);
    placeSlider (Layout::depthKnob, depthKnob, depthLAF);
    placeButton (Layout::trigButton, trigButton, trigLAF);
    placeButton (Layout::syncButton, syncButton, syncLAF);
    placeButton (Layout::monoButton, monoButton, monoLAF);
    placeMarks (Layout::shapeMarks, shapeMarks, markLAF);
}

void LFO_GUI::buttonClicked (juce::Button* button)
{
    if (const auto* mark = markOf (button, shapeMarks, Layout::shapeMarks))
        setFromMark (shapeKnob, *mark);
    else if (button == &syncButton)
        // Too early to refresh here: the key's attachment writes the
        // parameter only after this returns (the framework calls the newest
        // listener first). The parameter's own listener does it; this covers
        // a key without a parameter.
        triggerAsyncUpdate();
}

bool LFO_GUI::isSynced() const
{
    if (auto* sync = processor.getValueTreeState().getParameter (syncButton.getName()))
        return sync->getValue() >= 0.5f;
    return syncButton.getToggleState();
}

void LFO_GUI::updateRateRange()
{
    const auto skew = isSynced() ? syncedRateSkew : freeRateSkew;
    rateKnob.setNormalisableRange ({rateStart, rateEnd, rateInterval, skew});
    rateKnob.updateText();
}

void LFO_GUI::handleAsyncUpdate()
{
    updateRateRange();
    repaint();
}
