/*
 * Checks the save-as and warning panels by calling their components directly: starting state,
 * layout, callbacks and drawn pixels. Two helpers pass on a click or a key and then run the
 * message loop, since both take effect through posted messages. The button and key tests walk
 * tables of cases, build a new panel for each row and compare what the callbacks received and
 * whether the panel is still visible. The last test renders both panels to images, samples their
 * pixels and leaves PNG files behind.
 */
#include "gui/presets/SaveAsInlinePanel.h"
#include "gui/presets/WarningInlinePanel.h"
#include "gui/widgets/PixelFont.h"
#include "support/TestOutput.h"
#include "support/gui/ComponentImage.h"
#include "support/gui/MessagePump.h"

#include <gtest/gtest.h>

namespace
{
using R = juce::Rectangle<int>;

// What a click on a button does, without a mouse.
void click (juce::Button& button)
{
    button.triggerClick();
    // triggerClick only posts a message, so the button's handler has not run when it returns.
    // Without this wait the expectations after a click would read the state from before it.
    MessagePump::runFor (10);
}

void pressKey (juce::TextEditor& editor, const juce::KeyPress& key)
{
    // The editor posts Return and Escape to itself.
    editor.keyPressed (key);
    MessagePump::runFor (10);
}
} // namespace

TEST (InlinePanels, StartHiddenWithTheirChildrenInOrder)
{
    SaveAsInlinePanel saveAs;
    WarningInlinePanel warning;
    EXPECT_FALSE (saveAs.isVisible());
    EXPECT_FALSE (warning.isVisible());
    // Fatal on a wrong count, since the indices checked below assume exactly these three children.
    ASSERT_EQ (saveAs.getNumChildComponents(), 3);
    EXPECT_EQ (saveAs.getChildComponent (0), &saveAs.nameEditor);
    EXPECT_EQ (saveAs.getChildComponent (1), &saveAs.saveButton);
    EXPECT_EQ (saveAs.getChildComponent (2), &saveAs.cancelButton);
    // The bytes are the UTF-8 form of ✔, and ✘ below. They go through fromUTF8 because
    // juce::String's plain char constructor expects ASCII.
    EXPECT_EQ (saveAs.saveButton.getButtonText(), juce::String::fromUTF8 ("\xe2\x9c\x94"));
    EXPECT_EQ (saveAs.cancelButton.getButtonText(), juce::String::fromUTF8 ("\xe2\x9c\x98"));
    EXPECT_EQ (saveAs.saveButton.getTooltip(), "Save");
    EXPECT_EQ (saveAs.cancelButton.getTooltip(), "Cancel");
    EXPECT_EQ (saveAs.nameEditor.getTextToShowWhenEmpty(), "Preset name");
    ASSERT_EQ (warning.getNumChildComponents(), 2);
    EXPECT_EQ (warning.getChildComponent (0), &warning.confirmButton);
    EXPECT_EQ (warning.confirmButton.getTooltip(), "Save");
    // Compares addresses: getLookAndFeel falls back to a parent's or the default object when a
    // component has none of its own, so equality shows that the button was given the panel's
    // member.
    EXPECT_EQ (&warning.confirmButton.getLookAndFeel(), &warning.confirmLAF);
    EXPECT_EQ (&saveAs.cancelButton.getLookAndFeel(), &saveAs.cancelLAF);
}

// At 800 x 120, and at an odd size where the truncations show.
TEST (InlinePanels, LayoutsAt800By120AndAnOddSize)
{
    SaveAsInlinePanel saveAs;
    saveAs.setSize (800, 120);
    // Fractions of the panel's size: x 0.2 x 800 = 160, y 0.2 x 120 = 24, width 0.6 x 800 = 480,
    // height 0.2 x 120 = 24. The buttons sit at 0.7 of the height and are 0.2 wide and 0.25 high.
    EXPECT_EQ (saveAs.nameEditor.getBounds(), R (160, 24, 480, 24));
    EXPECT_EQ (saveAs.cancelButton.getBounds(), R (240, 84, 160, 30));
    EXPECT_EQ (saveAs.saveButton.getBounds(), R (400, 84, 160, 30));
    // The font follows the panel's height: 0.15 x 120 = 18, three quarters of the editor's 24
    // pixels.
    EXPECT_FLOAT_EQ (saveAs.nameEditor.getFont().getHeight(), 18.0f);

    WarningInlinePanel warning;
    warning.setSize (800, 120);
    // isVisible reports the button's own flag, so it is true here although the panel around it is
    // still hidden.
    EXPECT_TRUE (warning.cancelButton.isVisible());
    EXPECT_EQ (warning.cancelButton.getBounds(), R (240, 84, 160, 30));
    EXPECT_EQ (warning.confirmButton.getBounds(), R (400, 84, 160, 30));

    warning.setInfoOnly (true);
    warning.showMessage ("Saved.");
    EXPECT_TRUE (warning.isVisible());
    EXPECT_FALSE (warning.cancelButton.isVisible());
    // With cancel hidden, the remaining button is centred: (800 - 160) / 2 = 320.
    EXPECT_EQ (warning.confirmButton.getBounds(), R (320, 84, 160, 30));

    // The size stays the same, so no resize can move the buttons back; the switch itself has to
    // lay them out again.
    warning.setInfoOnly (false);
    EXPECT_TRUE (warning.cancelButton.isVisible());
    EXPECT_EQ (warning.cancelButton.getBounds(), R (240, 84, 160, 30));
    EXPECT_EQ (warning.confirmButton.getBounds(), R (400, 84, 160, 30));

    // Each product truncated on its own: 0.3 x 333 = 99.9, 0.7 x 77 = 53.9.
    saveAs.setSize (333, 77);
    EXPECT_EQ (saveAs.nameEditor.getBounds(), R (66, 15, 199, 15));
    EXPECT_EQ (saveAs.cancelButton.getBounds(), R (99, 53, 66, 19));
    // Truncation leaves a one-pixel gap here: cancel ends at 99 + 66 = 165 and save starts at 166
    // (0.5 x 333 = 166.5). At 800 wide the two touch at 400.
    EXPECT_EQ (saveAs.saveButton.getBounds(), R (166, 53, 66, 19));
    warning.setSize (333, 77);
    warning.setInfoOnly (true);
    EXPECT_EQ (warning.confirmButton.getBounds(), R (133, 53, 66, 19));
}

TEST (InlinePanels, ResizingRescalesTypedText)
{
    SaveAsInlinePanel saveAs;
    saveAs.setSize (800, 120);
    saveAs.nameEditor.setText ("Warm Pad");
    saveAs.setSize (400, 60);
    // Half the height gives half the font: 0.15 x 60 = 9.
    EXPECT_FLOAT_EQ (saveAs.nameEditor.getFont().getHeight(), 9.0f);
}

// Return and ✔ save the text as typed; Escape and ✘ cancel, and without a
// cancel callback the panel hides itself.
TEST (InlinePanels, SaveAsKeysAndButtonsWithAndWithoutCallbacks)
{
    // With callbacks set, the panel stays visible even after a cancel, so closing it is up to the
    // owner. Without them, a save does nothing and a cancel hides the panel.
    const struct
    {
        const char* action;
        bool withCallbacks;
        std::vector<juce::String> saved;
        int cancels;
        bool visibleAfter;
    } cases[] = {
        {"return", true, {"  Pad: Warm? "}, 0, true},
        {"save", true, {"  Pad: Warm? "}, 0, true},
        {"escape", true, {}, 1, true},
        {"cancel", true, {}, 1, true},
        {"return", false, {}, 0, true},
        {"save", false, {}, 0, true},
        {"escape", false, {}, 0, false},
        {"cancel", false, {}, 0, false},
    };
    for (const auto& c : cases)
    {
        SaveAsInlinePanel panel;
        panel.setSize (800, 120);
        std::vector<juce::String> saved;
        int cancels = 0;
        if (c.withCallbacks)
        {
            panel.onSave = [&saved] (const juce::String& name) { saved.push_back (name); };
            panel.onCancel = [&cancels] { ++cancels; };
        }
        // The panel starts hidden; unless it is shown first, visibleAfter could not tell a cancel
        // that hides it from one that does not.
        panel.setVisible (true);
        // Outer spaces, a colon and a question mark must reach onSave unchanged: the panel neither
        // trims nor cleans the name.
        panel.nameEditor.setText ("  Pad: Warm? ");
        const juce::String action = c.action;
        if (action == "return")
            pressKey (panel.nameEditor, juce::KeyPress (juce::KeyPress::returnKey));
        else if (action == "escape")
            pressKey (panel.nameEditor, juce::KeyPress (juce::KeyPress::escapeKey));
        else
            click (action == "save" ? panel.saveButton : panel.cancelButton);
        const auto label = action + (c.withCallbacks ? " with callbacks" : " without");
        EXPECT_EQ (saved, c.saved) << label;
        EXPECT_EQ (cancels, c.cancels) << label;
        EXPECT_EQ (panel.isVisible(), c.visibleAfter) << label;
    }

    // This panel is neither sized, shown nor given text, yet Return must still be reported once.
    // The key goes straight to the editor, so keyboard focus is not needed.
    SaveAsInlinePanel empty;
    std::vector<juce::String> saved;
    empty.onSave = [&saved] (const juce::String& name) { saved.push_back (name); };
    pressKey (empty.nameEditor, juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_EQ (saved, std::vector<juce::String> ({""}));
}

TEST (InlinePanels, WarningButtonsWithAndWithoutCallbacks)
{
    const struct
    {
        bool confirmButton, withCallbacks;
        int confirms, cancels;
        bool visibleAfter;
    } cases[] = {
        {true, true, 1, 0, true},
        {false, true, 0, 1, true},
        {true, false, 0, 0, true},
        {false, false, 0, 0, false},
    };
    for (const auto& c : cases)
    {
        WarningInlinePanel panel;
        panel.setSize (800, 120);
        int confirms = 0, cancels = 0;
        if (c.withCallbacks)
        {
            panel.onConfirm = [&confirms] { ++confirms; };
            panel.onCancel = [&cancels] { ++cancels; };
        }
        // showMessage also makes the panel visible, so no setVisible call is needed before the
        // click.
        panel.showMessage ("Overwrite Pad?");
        click (c.confirmButton ? panel.confirmButton : panel.cancelButton);
        const auto label =
            juce::String (c.confirmButton ? "confirm" : "cancel") + (c.withCallbacks ? " set" : " unset");
        EXPECT_EQ (confirms, c.confirms) << label;
        EXPECT_EQ (cancels, c.cancels) << label;
        EXPECT_EQ (panel.isVisible(), c.visibleAfter) << label;
        // False means the panel does not use Return, which lets JUCE offer the key to the parent
        // component.
        EXPECT_FALSE (panel.keyPressed (juce::KeyPress (juce::KeyPress::returnKey))) << label;
    }
}

// Black under dark grey at alpha 0.3 (0x19 on each channel), a light-grey
// edge, the message in white in its band; pictures of both panels at two
// sizes (inline-*.png in the test output folder).
TEST (InlinePanels, ColoursByPixelAndPictures)
{
    PixelFont::installAsDefault();
    // JUCE's dark grey has 0x55 = 85 on each channel; 0.3 x 85 = 25.5 over black gives 25, or
    // 0x19.
    const juce::Colour background (0xff191919), edge (0xffd3d3d3);
    for (const float scale : {1.0f, 2.0f})
    {
        WarningInlinePanel warning;
        warning.showMessage ("A preset of that name already exists. Overwrite it?");
        auto image = ComponentImage::render (warning, 800, 120, scale);
        // Turns panel coordinates into image pixels, so the same points serve both scales: s (790)
        // is 790 at 1x and 1580 at 2x.
        const auto s = [scale] (int v) { return (int)((float)v * scale); };
        EXPECT_TRUE (ComponentImage::pixelIs (image, {s (20), s (20)}, background, 1));
        EXPECT_TRUE (ComponentImage::pixelIs (image, {s (790), s (110)}, background, 1));
        EXPECT_TRUE (ComponentImage::pixelIs (image, {0, s (60)}, edge, 1));
        EXPECT_TRUE (ComponentImage::pixelIs (image, {s (400), 0}, edge, 1));
        // One less than the scaled height is the last pixel row at either scale, 119 or 239.
        EXPECT_TRUE (ComponentImage::pixelIs (image, {s (400), s (120) - 1}, edge, 1));
        // Counts near-white pixels inside and outside the message band, rows 36 to 59 at 1x and 72
        // to 119 at 2x. Rows from 80 down add 0, as the buttons start at 84 and their labels are
        // not the message. The light-grey edge has a brightness of about 0.83, below the 0.95
        // limit, so it does not count as text.
        int white = 0, whiteOutsideBand = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = s (5); x < s (795); ++x)
                if (image.getPixelAt (x, y).getBrightness() > 0.95f)
                    (y >= s (36) && y < s (60) ? white : whiteOutsideBand) += y < s (80) ? 1 : 0;
        EXPECT_GT (white, 0);
        EXPECT_EQ (whiteOutsideBand, 0);
        ASSERT_TRUE (ComponentImage::writePng (
            image, TestOutput::folder().getChildFile ("inline-warning-" + juce::String ((int)scale) + "x.png")));

        // Reuses the same panel, so this picture also covers the change from a question with two
        // buttons to a notice with one.
        warning.setInfoOnly (true);
        warning.showMessage ("The preset was saved.");
        image = ComponentImage::render (warning, 800, 120, scale);
        ASSERT_TRUE (ComponentImage::writePng (
            image, TestOutput::folder().getChildFile ("inline-notice-" + juce::String ((int)scale) + "x.png")));

        SaveAsInlinePanel saveAs;
        saveAs.setVisible (true);
        saveAs.nameEditor.setText ("Warm Pad");
        image = ComponentImage::render (saveAs, 800, 120, scale);
        EXPECT_TRUE (ComponentImage::pixelIs (image, {s (20), s (20)}, background, 1));
        EXPECT_TRUE (ComponentImage::pixelIs (image, {0, s (60)}, edge, 1));
        ASSERT_TRUE (ComponentImage::writePng (
            image, TestOutput::folder().getChildFile ("inline-save-as-" + juce::String ((int)scale) + "x.png")));
    }
}
