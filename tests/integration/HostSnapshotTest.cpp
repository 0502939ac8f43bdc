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

// What the editor paints today: black all over, with the product's name in
// white at the centre. The host's own window paints plain black, so the
// bright pixels can only come from the plug-in's drawing. Returns a
// description of what is wrong, empty when the picture is right.
juce::String checkEditorDrawing (const juce::Image& image)
{
    // The name is one line of text at JUCE's default height, centred.
    const auto centre = image.getBounds().getCentre();
    const auto title = juce::Rectangle<int> (120, 40).withCentre (centre);
    int bright = 0, strayBright = 0, notBlack = 0;
    for (int y = 0; y < image.getHeight(); ++y)
    {
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto colour = image.getPixelAt (x, y);
            const bool isBright = colour.getPerceivedBrightness() > 0.75f;
            const bool inTitle = title.contains (x, y);
            bright += isBright && inTitle ? 1 : 0;
            strayBright += isBright && !inTitle ? 1 : 0;
            notBlack += colour != juce::Colours::black && !inTitle ? 1 : 0;
        }
    }

    juce::String problems;
    // "Tavro" at 15 px covers well over a hundred white pixels.
    if (bright < 50)
        problems << bright << " bright pixels where the name is drawn; ";
    if (strayBright > 0 || notBlack > 0)
        problems << notBlack << " pixels that are not black outside the name (" << strayBright << " bright); ";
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
    const auto run = HostRun::onBundle ("snapshot", {"--out", out.getFullPathName()});
    ASSERT_EQ (run.exitCode(), 0) << run.output();
    EXPECT_EQ (run.get ("editor_size"), designSize);
    EXPECT_EQ (run.get ("size"), designSize);
    EXPECT_EQ (run.get ("image_size"), designSize);
    EXPECT_EQ (run.get ("settled"), "yes");

    const auto image = juce::ImageFileFormat::loadFrom (out);
    ASSERT_TRUE (image.isValid()) << out.getFullPathName();
    EXPECT_EQ (juce::Point<int> (image.getWidth(), image.getHeight()), parseSize (designSize));
    const auto problems = checkEditorDrawing (image);
    EXPECT_TRUE (problems.isEmpty()) << problems << keepForInspection (out);
}

// --size at an odd size: an editor that resizes takes it, one that does not
// keeps its own and says so; either way the picture is what the host reports,
// drawn for that size. A state file and a setting are applied on the way.
TEST (HostSnapshot, AskedSizeStateAndSettings)
{
    const auto state = scratch ("state.bin");
    const auto saved = HostRun::onBundle ("state", {"--out", state.getFullPathName()});
    ASSERT_EQ (saved.exitCode(), 0) << saved.output();

    const auto out = scratch ("sized.png");
    const auto run = HostRun::onBundle ("snapshot", {"--size", "1200x760", "--state", state.getFullPathName(), "--set",
                                                     "Bypass=0", "--out", out.getFullPathName()});
    ASSERT_EQ (run.exitCode(), 0) << run.output();
    EXPECT_EQ (run.get ("asked_size"), "1200x760");
    EXPECT_EQ (run.getAll ("set").size(), 1);
    if (run.get ("resized") == "yes")
        EXPECT_EQ (run.get ("size"), "1200x760");
    else
        EXPECT_EQ (run.get ("size"), run.get ("editor_size"));

    const auto image = juce::ImageFileFormat::loadFrom (out);
    ASSERT_TRUE (image.isValid()) << out.getFullPathName();
    EXPECT_EQ (juce::Point<int> (image.getWidth(), image.getHeight()), parseSize (run.get ("size")));
    const auto problems = checkEditorDrawing (image);
    EXPECT_TRUE (problems.isEmpty()) << problems << keepForInspection (out);
}
