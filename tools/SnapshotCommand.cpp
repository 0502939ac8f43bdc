#include "tools/SnapshotCommand.h"

#include "tools/BlockRenderer.h"
#include "tools/CommandLine.h"
#include "tools/ParameterTable.h"
#include "tools/PatchOptions.h"
#include "tools/PluginLoader.h"
#include "tools/Report.h"
#include "tools/VirtualDisplay.h"
#include "tools/XWindowCapture.h"
#include "tools/XlibSession.h"

#include <functional>
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
constexpr double snapshotRate = 44100.0;
constexpr int snapshotBlock = 512;
// Opening the window, attaching the plug-in's view and the first paint take
// well under a second on Xvfb; this only bounds a hang.
constexpr int timeoutMs = 10000;
// Two captures this far apart must agree before the picture counts as
// painted: several of JUCE's repaint intervals (it repaints at 60 Hz).
constexpr int settleMs = 100;
// The smallest window side --size accepts.
constexpr int minimumSide = 16;

juce::String sizeText (int width, int height)
{
    return juce::String (width) + "x" + juce::String (height);
}

// "WxH" within what the screen of our own Xvfb holds.
bool parseSize (const juce::String& text, int& width, int& height)
{
    const auto widthText = text.upToFirstOccurrenceOf ("x", false, false);
    const auto heightText = text.fromFirstOccurrenceOf ("x", false, false);
    const juce::String digits ("0123456789");
    if (widthText.isEmpty() || heightText.isEmpty() || !widthText.containsOnly (digits) ||
        !heightText.containsOnly (digits) || widthText.length() > 5 || heightText.length() > 5)
        return false;

    width = widthText.getIntValue();
    height = heightText.getIntValue();
    return width >= minimumSide && height >= minimumSide && width <= VirtualDisplay::screenWidth &&
           height <= VirtualDisplay::screenHeight;
}

// Runs the message loop (the plug-in's view gets its X events and timers
// through the host's) until the condition holds or the time is up.
bool runUntil (const std::function<bool()>& condition, int milliseconds)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32)milliseconds;
    while (!condition())
    {
        if ((int)(deadline - juce::Time::getMillisecondCounter()) <= 0)
            return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    }
    return true;
}

void runFor (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

unsigned long windowOf (juce::Component& component)
{
    auto* peer = component.getPeer();
    return peer != nullptr ? (unsigned long)(juce::pointer_sized_uint)peer->getNativeHandle() : 0;
}

juce::Image toImage (const XWindowCapture::Picture& picture)
{
    juce::Image image (juce::Image::RGB, picture.width, picture.height, false);
    juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            pixels.setPixelColour (x, y, juce::Colour (picture.argb[(size_t)y * (size_t)picture.width + (size_t)x]));
    return image;
}

bool writePng (const juce::Image& image, const juce::File& file, juce::String& error)
{
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::FileOutputStream stream (file);
    juce::PNGImageFormat png;
    if (!stream.openedOk() || !png.writeImageToStream (image, stream))
    {
        error = "cannot write " + file.getFullPathName();
        return false;
    }
    return true;
}
} // namespace

CommandLine SnapshotCommand::commandLine()
{
    std::vector<CommandLine::Option> list{
        {"out", "FILE.png", "where to write the picture (required)"},
        {"size", "WxH",
         "resize the editor to WxH first (" + sizeText (minimumSide, minimumSide) + " to " +
             sizeText (VirtualDisplay::screenWidth, VirtualDisplay::screenHeight) + ")"},
    };
    for (auto& option : PatchOptions::options())
        list.push_back (option);
    return CommandLine ("snapshot BUNDLE --out FILE.png [options]",
                        "Opens the plug-in's editor in a real window (on an Xvfb of its own when no display is set), "
                        "waits until it has painted and writes what the window shows as PNG.",
                        std::move (list));
}

int SnapshotCommand::run (const CommandLine& options)
{
    juce::String error;
    if (options.getPositional().size() != 1 || !options.has ("out"))
    {
        Report::error (options.getUsage());
        return 2;
    }

    int askedWidth = 0, askedHeight = 0;
    if (options.has ("size") && !parseSize (options.getValue ("size"), askedWidth, askedHeight))
    {
        Report::error ("--size wants WIDTHxHEIGHT from " + sizeText (minimumSide, minimumSide) + " to " +
                       sizeText (VirtualDisplay::screenWidth, VirtualDisplay::screenHeight) + ", not \"" +
                       options.getValue ("size") + "\"");
        return 2;
    }

    PatchOptions patch;
    if (!patch.read (options, error))
    {
        Report::error (error);
        return 1;
    }

    PluginLoader loader;
    if (!loader.open (options.getPositional()[0], error))
    {
        Report::error (error);
        return 1;
    }
    auto instance = loader.createInstance (snapshotRate, snapshotBlock, error);
    if (instance == nullptr)
    {
        Report::error (error);
        return 1;
    }

    BlockRenderer renderer (*instance, snapshotRate, snapshotBlock, false);
    patch.loadState (*instance);
    ParameterTable table (*instance);
    if (!patch.applySettings (table, error))
    {
        Report::error (error);
        return 2;
    }
    // One block hands the changes to the plug-in's processor side.
    renderer.processSilentBlock();

    // Declared after the instance and the renderer, so it goes first.
    std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
    if (editor == nullptr)
    {
        Report::error ("the plug-in made no editor");
        return 1;
    }

    // A plain top-level window in the screen's corner, so that all of it is on
    // the screen. The host side attaches the plug-in's view when the window
    // becomes visible, so it is hidden while it goes on the desktop.
    editor->setVisible (false);
    editor->addToDesktop (0);
    editor->setTopLeftPosition (0, 0);
    editor->setVisible (true);
    const auto window = windowOf (*editor);

    // The host's embedding window and the plug-in's own one are mapped.
    if (window == 0 ||
        !runUntil ([window] { return XWindowCapture::countViewableDescendants (window) >= 2; }, timeoutMs))
    {
        Report::error ("the plug-in's window did not appear");
        return 1;
    }

    const int editorWidth = editor->getWidth(), editorHeight = editor->getHeight();
    bool resized = false;
    if (options.has ("size"))
    {
        editor->setSize (askedWidth, askedHeight);
        runFor (settleMs);
        // The host side sizes its embedding child to what the plug-in accepts;
        // a plug-in that does not resize leaves it at its own size, and the
        // window follows it.
        if (auto* view = editor->getChildComponent (0))
            if (view->getWidth() != editor->getWidth() || view->getHeight() != editor->getHeight())
                editor->setSize (view->getWidth(), view->getHeight());
        resized = editor->getWidth() != editorWidth || editor->getHeight() != editorHeight;
    }

    // Painted: two captures a little apart show the same picture.
    XWindowCapture::Picture last, picture;
    std::string captureError;
    bool settled = false;
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32)timeoutMs;
    while (!settled && (int)(deadline - juce::Time::getMillisecondCounter()) > 0)
    {
        runFor (settleMs);
        if (!XWindowCapture::capture (window, picture, captureError))
        {
            Report::error ("cannot capture the window: " + juce::String (captureError));
            return 1;
        }
        settled = picture == last;
        last = std::move (picture);
    }

    const auto image = toImage (last);
    const auto out = juce::File::getCurrentWorkingDirectory().getChildFile (options.getValue ("out"));
    if (!writePng (image, out, error))
    {
        Report::error (error);
        return 1;
    }

    Report::line ("plugin", loader.getDescription().name);
    Report::line ("display", VirtualDisplay::getName());
    Report::line ("editor_size", sizeText (editorWidth, editorHeight));
    if (options.has ("size"))
        Report::line ("asked_size", sizeText (askedWidth, askedHeight));
    Report::line ("resized", resized);
    Report::line ("size", sizeText (editor->getWidth(), editor->getHeight()));
    Report::line ("image_size", sizeText (image.getWidth(), image.getHeight()));
    // No: the picture kept changing (an animation) and the last one was written.
    Report::line ("settled", settled);
    Report::line ("ignored_x_errors", XlibSession::getNumIgnoredErrors());
    Report::line ("out", out.getFullPathName());
    return 0;
}
