#include "gui/editor/layout/EditorLayout.h"
#include "integration/HostRun.h"
#include "support/TestOutput.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>

namespace
{
// The editor's size as the plug-in opens it.
const juce::String designSize ("1033x654");

juce::File scratch (const juce::String& name)
{
    return juce::File (juce::String (std::getenv ("HOME"))).getChildFile ("snapshots").getChildFile (name);
}

juce::Point<int> parseSize (const juce::String& text)
{
    return {text.upToFirstOccurrenceOf ("x", false, false).getIntValue(),
            text.fromFirstOccurrenceOf ("x", false, false).getIntValue()};
}

// What the editor paints: the panel face edge to edge (the host's own window
// paints plain black, so black shows where the plug-in drew nothing), with
// light knobs and labels on it and the gear button in the top right corner
// of the 1033 x 654 frame, scaled to the picture. Returns a description of
// what is wrong, empty when the picture is right.
juce::String checkEditorDrawing (const juce::Image& image)
{
    const int w = image.getWidth(), h = image.getHeight();
    const auto g = PanelLayout::designToPixels (PanelLayout::EditorLayout::menuButton, w, h);
    const auto gear = juce::Rectangle<int> (g.x, g.y, g.w, g.h);
    int black = 0, bright = 0, drawnInGear = 0;
    for (int y = 0; y < h; ++y)
    {
        for (int x = 0; x < w; ++x)
        {
            const auto colour = image.getPixelAt (x, y);
            black += colour.getRed() + colour.getGreen() + colour.getBlue() < 6 ? 1 : 0;
            const bool isBright = colour.getPerceivedBrightness() > 0.6f;
            bright += isBright ? 1 : 0;
            // The gear is a mid grey on the dark face.
            drawnInGear += colour.getPerceivedBrightness() > 0.35f && gear.contains (x, y) ? 1 : 0;
        }
    }

    juce::String problems;
    const double all = (double)w * h;
    if (black > all * 0.02)
        problems << black << " black pixels, where the host's window shows through; ";
    if (bright < all * 0.01 || bright > all * 0.4)
        problems << bright << " bright pixels, not the knobs and labels of a panel; ";
    if (drawnInGear < gear.getWidth() * gear.getHeight() / 10)
        problems << drawnInGear << " light pixels where the gear button is; ";
    return problems;
}

// On a failed check the picture goes where a person can look at it.
juce::String keepForInspection (const juce::File& snapshot)
{
    const auto kept = TestOutput::fileForCurrentTest ({}, ".png");
    kept.getParentDirectory().createDirectory();
    return snapshot.copyFileTo (kept) ? "snapshot kept as " + kept.getFullPathName() : "snapshot could not be kept";
}
} // namespace

// The built plug-in's editor in a real window: the picture has the editor's
// size, as reported, and shows what the editor paints.
TEST (HostSnapshot, ShowsThePluginsOwnDrawing)
{
    const auto out = scratch ("editor.png");
    const auto run = HostRun::onBundleOwnDisplay ("snapshot", {"--out", out.getFullPathName()});
    ASSERT_EQ (run.exitCode(), 0) << run.output();
    EXPECT_EQ (run.get ("editor_size"), designSize);
    EXPECT_EQ (run.get ("size"), designSize);
    EXPECT_EQ (run.get ("image_size"), designSize);
    // The noise display's spectrum moves gently all the time; the rest of
    // the picture stops changing, and that is what counts as settled.
    EXPECT_EQ (run.get ("settled"), "yes") << run.output();

    const auto image = juce::ImageFileFormat::loadFrom (out);
    ASSERT_TRUE (image.isValid()) << out.getFullPathName();
    EXPECT_EQ (juce::Point<int> (image.getWidth(), image.getHeight()), parseSize (designSize));
    const auto problems = checkEditorDrawing (image);
    EXPECT_TRUE (problems.isEmpty()) << problems << keepForInspection (out);
}

// --size at an odd size: the editor takes it, and the picture is what the
// host reports, drawn for that size. A state file and a setting are applied on the way.
TEST (HostSnapshot, AskedSizeStateAndSettings)
{
    const auto state = scratch ("state.bin");
    const auto saved = HostRun::onBundle ("state", {"--out", state.getFullPathName()});
    ASSERT_EQ (saved.exitCode(), 0) << saved.output();

    const auto out = scratch ("sized.png");
    const auto run = HostRun::onBundleOwnDisplay ("snapshot", {"--size", "1200x760", "--state", state.getFullPathName(),
                                                               "--set", "Bypass=0", "--out", out.getFullPathName()});
    ASSERT_EQ (run.exitCode(), 0) << run.output();
    EXPECT_EQ (run.get ("asked_size"), "1200x760");
    EXPECT_EQ (run.getAll ("set").size(), 1);
    // The host's own display is far larger than this, so the editor's
    // limits leave the size as asked.
    EXPECT_EQ (run.get ("resized"), "yes");
    EXPECT_EQ (run.get ("size"), "1200x760");

    const auto image = juce::ImageFileFormat::loadFrom (out);
    ASSERT_TRUE (image.isValid()) << out.getFullPathName();
    EXPECT_EQ (juce::Point<int> (image.getWidth(), image.getHeight()), parseSize (run.get ("size")));
    const auto problems = checkEditorDrawing (image);
    EXPECT_TRUE (problems.isEmpty()) << problems << keepForInspection (out);
}
