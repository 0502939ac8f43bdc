/*
 * Writes a picture of a plug-in's editor window to a PNG file and reports the sizes and how still
 * the picture was. The run prepares the plug-in, opens its editor, resizes it if asked, then
 * captures the window repeatedly until two captures in a row nearly match or the time is up. The
 * last capture becomes the image. Bad arguments return 2 before the plug-in is loaded; failures to
 * open, capture or write return 1.
 */
#include "tools/SnapshotCommand.h"

#include "tools/CommandLine.h"
#include "tools/EditorWindow.h"
#include "tools/MessageLoop.h"
#include "tools/PatchOptions.h"
#include "tools/PreparedPlugin.h"
#include "tools/Report.h"
#include "tools/VirtualDisplay.h"
#include "tools/WindowSize.h"
#include "tools/XWindowCapture.h"
#include "tools/XlibSession.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
// At most one pixel in this many may still change in a settled picture: a
// small animated display, where a paint of the editor changes far more.
constexpr size_t animatedShareDivisor = 100;

juce::Image toImage (const XWindowCapture::Picture& picture)
{
    // The image is not cleared on creation, because the loops below write every pixel.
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
    // JUCE's FileOutputStream appends to a file that exists, so without this the new PNG would
    // land behind the old bytes.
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
        WindowSize::option(),
    };
    // The patch options are listed here too, because the same parsed options are handed on to the
    // plug-in's preparation, which reads them.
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

    std::optional<WindowSize> asked;
    if (!WindowSize::fromOptions (options, asked, error))
    {
        Report::error (error);
        return 2;
    }

    PreparedPlugin plugin;
    if (const int code = plugin.prepare (options); code != 0)
        return code;

    // Declared after the plug-in, so it goes first.
    EditorWindow editor (plugin.getInstance());
    if (!editor.open (error))
    {
        Report::error (error);
        return 1;
    }
    const auto window = editor.getWindowId();
    // Taken before any resize, so that the report can show the editor's own opening size next to
    // the final one.
    const auto editorSize = editor.getSize();
    // Stays false when no size was asked for, since the resize is then not called.
    const bool resized = asked && editor.resize (*asked);

    // Painted: two captures a little apart show the same picture, but for a
    // live display or lamp that keeps moving (the noise display does).
    XWindowCapture::Picture last, picture;
    std::string captureError;
    bool settled = false;
    size_t changing = 0;
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32)EditorWindow::timeoutMs;
    // Running out of time is not an error: the loop ends with settled still false, and the latest
    // picture is written all the same.
    while (!settled && (int)(deadline - juce::Time::getMillisecondCounter()) > 0)
    {
        // Lets the editor handle its events and paint before each capture; without it the message
        // loop would not run between two captures and they could match too early.
        MessageLoop::runFor (EditorWindow::settleMs);
        if (!XWindowCapture::capture (window, picture, captureError))
        {
            Report::error ("cannot capture the window: " + juce::String (captureError));
            return 1;
        }
        changing = picture.countDifferences (last);
        // The first pass has no earlier picture (width 0) and cannot settle, so at least two
        // captures are needed. For an 800x600 window, 480000 pixels, up to 4800 may differ: 4800 *
        // 100 is still within the limit, 4801 * 100 is not.
        settled = last.width > 0 && changing * animatedShareDivisor <= picture.argb.size();
        // Runs on the settling pass as well, so after the loop this holds the newest capture, the
        // one that gets written.
        last = std::move (picture);
    }

    const auto image = toImage (last);
    // A relative path is resolved against the current directory; an absolute one is taken as it
    // is.
    const auto out = juce::File::getCurrentWorkingDirectory().getChildFile (options.getValue ("out"));
    if (!writePng (image, out, error))
    {
        Report::error (error);
        return 1;
    }

    Report::line ("plugin", plugin.getDescription().name);
    Report::line ("display", VirtualDisplay::getName());
    Report::line ("editor_size", editorSize.toString());
    if (asked)
        Report::line ("asked_size", asked->toString());
    Report::line ("resized", resized);
    // Asked again here, because the plug-in may have settled on another size than the one
    // requested.
    Report::line ("size", editor.getSize().toString());
    Report::line ("image_size", WindowSize{image.getWidth(), image.getHeight()}.toString());
    // No: the picture kept changing and the last one was written.
    Report::line ("settled", settled);
    // Pixels that still changed between the last two captures (an animation).
    Report::line ("changing_pixels", (juce::int64)changing);
    Report::line ("ignored_x_errors", XlibSession::getNumIgnoredErrors());
    Report::line ("out", out.getFullPathName());
    return 0;
}
