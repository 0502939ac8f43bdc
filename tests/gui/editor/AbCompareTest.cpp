#include "MainPanelTestSupport.h"
#include "processor/Consts.h"
#include "support/gui/ComponentImage.h"

#include <gtest/gtest.h>

// The A/B compare on the main panel: two whole sounds kept in the processor,
// the switch between them and the copy into the other slot.

namespace
{
const juce::String cutoff = "ol_tvr_vcf1freq_s";

class AbCompareTest : public MainPanelTest
{
public:
    void clickSwitch() { click (gui->abSwitch); }
    // The value as the parameter holds it (snapped to its grid).
    float setCutoff (float hz)
    {
        setPlainValue (cutoff, hz);
        return plainValue (cutoff);
    }
    void clickCopy() { click (gui->abCopyButton); }

    juce::String shownPresetName() { return gui->presetManager.presetNameButton.getButtonText(); }
    void setPresetName (const juce::String& name)
    {
        processor.setExtraProperty (name, Consts::presetNameKey, Consts::extraTreeType);
        gui->presetManager.refreshPresetName();
    }
    juce::StringArray matrixTags()
    {
        juce::StringArray names;
        for (auto& tag : gui->modMatrix.getTargetTags())
            names.add (tag->getName());
        return names;
    }
};
} // namespace

TEST_F (AbCompareTest, SwitchingKeepsOneSoundPerSlot)
{
    open();
    EXPECT_EQ (processor.abSlot, 0);
    EXPECT_FALSE (gui->abSwitch.getToggleState());
    const float c1000 = setCutoff (1000.0f);

    // A fresh plug-in: the first switch to B keeps the sound.
    clickSwitch();
    EXPECT_EQ (processor.abSlot, 1);
    EXPECT_FLOAT_EQ (plainValue (cutoff), c1000);

    // Edited in B; back in A the sound of the first switch returns.
    const float c3000 = setCutoff (3000.0f);
    clickSwitch();
    EXPECT_EQ (processor.abSlot, 0);
    EXPECT_FLOAT_EQ (plainValue (cutoff), c1000);
    clickSwitch();
    EXPECT_FLOAT_EQ (plainValue (cutoff), c3000);
}

TEST_F (AbCompareTest, CopyFillsTheOtherSlotAndTheCopyPicturesFollowTheSlot)
{
    open();
    // The copy-to-B pair in A: the picture the button shows differs from the
    // copy-to-A pair shown in B.
    // Its off pictures (the release delay runs from a real release; the test's
    // clicks do not start it).
    const auto copyPicture = [this]
    {
        gui->abCopyButton.setToggleState (false, juce::dontSendNotification);
        return gui->abCopyButton.createComponentSnapshot (gui->abCopyButton.getLocalBounds());
    };
    const auto inA = copyPicture();

    const float c1500 = setCutoff (1500.0f);
    clickCopy();
    EXPECT_FLOAT_EQ (plainValue (cutoff), c1500) << "the copy leaves the sound";
    const auto copied = processor.abStateBlocks[1];
    // Two quick copies: the same as one.
    clickCopy();
    EXPECT_EQ (processor.abStateBlocks[1], copied);

    setCutoff (4000.0f);
    clickSwitch();
    EXPECT_FLOAT_EQ (plainValue (cutoff), c1500) << "B sounds as A did at the copy";
    EXPECT_TRUE (ComponentImage::differs (inA, copyPicture(), inA.getBounds())) << "copy-to-A pictures in B";

    // In B the copy goes to A.
    clickCopy();
    clickSwitch();
    EXPECT_FLOAT_EQ (plainValue (cutoff), c1500);
    EXPECT_FALSE (ComponentImage::differs (inA, copyPicture(), inA.getBounds()));
}

// The views that show the loaded state follow each slot: the preset name,
// the matrix panel's routings and the rate texts with their sync switches.
TEST_F (AbCompareTest, ViewsFollowTheSlotAfterASwitch)
{
    open();
    const auto target = processor.getModRouteTable().getTargetsForSource ("LFO1")[0];
    processor.setLastModSource ("LFO1");
    processor.setModConnection ("LFO1", target, true);
    setPresetName ("Alpha");
    setPlainValue ("ol_tvr_lfo1sync_b", 0.0f);
    setPlainValue ("ol_tvr_arpsync_b", 0.0f);
    setPlainValue ("ol_tvr_lfo1rate_s", 5.0f);
    gui->modMatrix.refreshFromProcessor();
    MessagePump::runFor (20);
    ASSERT_EQ (matrixTags().size(), 1);
    auto* lfoBox = valueBoxOf (gui->lfoPanels[0].rateKnob);
    auto* arpBox = valueBoxOf (gui->arpPanel.rateKnob);
    ASSERT_NE (lfoBox, nullptr);
    ASSERT_NE (arpBox, nullptr);
    const auto freeLfoText = lfoBox->getText(), freeArpText = arpBox->getText();

    // B: another name, no routing, both rates synced.
    clickSwitch();
    setPresetName ("Beta");
    processor.setModConnection ("LFO1", target, false);
    setPlainValue ("ol_tvr_lfo1sync_b", 1.0f);
    setPlainValue ("ol_tvr_arpsync_b", 1.0f);
    MessagePump::runFor (20);
    const auto syncedLfoText = lfoBox->getText(), syncedArpText = arpBox->getText();
    ASSERT_NE (syncedLfoText, freeLfoText);
    ASSERT_NE (syncedArpText, freeArpText);
    ASSERT_TRUE (Consts::lfoSyncDivisions.contains (syncedLfoText)) << syncedLfoText;

    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE ("round " + std::to_string (round));
        processor.routesDirty.store (false);
        clickSwitch(); // to A
        MessagePump::runFor (20);
        EXPECT_EQ (shownPresetName(), "Alpha");
        EXPECT_TRUE (processor.routesDirty.load());
        EXPECT_EQ (matrixTags().size(), 1);
        EXPECT_EQ (lfoBox->getText(), freeLfoText);
        EXPECT_EQ (arpBox->getText(), freeArpText);

        clickSwitch(); // to B
        MessagePump::runFor (20);
        EXPECT_EQ (shownPresetName(), "Beta");
        EXPECT_TRUE (matrixTags().isEmpty());
        EXPECT_EQ (lfoBox->getText(), syncedLfoText);
        EXPECT_EQ (arpBox->getText(), syncedArpText);
    }
}

TEST_F (AbCompareTest, AReopenedPanelKeepsTheSlotAndBothBlocks)
{
    open();
    const float c2000 = setCutoff (2000.0f);
    clickSwitch();
    const float c2500 = setCutoff (2500.0f);
    const auto blockA = processor.abStateBlocks[0];

    reopen();
    EXPECT_TRUE (gui->abSwitch.getToggleState());
    EXPECT_EQ (processor.abStateBlocks[0], blockA);
    clickSwitch();
    EXPECT_FLOAT_EQ (plainValue (cutoff), c2000);
    clickSwitch();
    EXPECT_FLOAT_EQ (plainValue (cutoff), c2500);
}
