// tavro-artwork: draws every picture the editor embeds, as PNG files. The
// build runs it on every change of its code; its output is the same bytes on
// every run.
//
//   tavro-artwork --font FONT.otf --out FOLDER [--sheet SHEET.png] [--jobs N]
//
// --sheet also writes a contact sheet for review; --only TEXT keeps the
// entries whose file names contain TEXT on it, --zoom N enlarges it N times.

#include "Artwork.h"
#include "ContactSheet.h"
#include "PixelFont.h"

#include <atomic>
#include <cstdio>
#include <juce_gui_basics/juce_gui_basics.h>
#include <thread>

namespace
{
const char* const usage = "usage: tavro-artwork --font FONT.otf --out FOLDER [--jobs N]\n"
                          "                    [--sheet SHEET.png [--only TEXT] [--zoom N]]\n";

juce::File argumentFile (const juce::String& path)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (path);
}

bool writePng (const juce::Image& image, const juce::File& file)
{
    juce::MemoryOutputStream bytes;
    if (!juce::PNGImageFormat().writeImageToStream (image, bytes))
        return false;
    return file.replaceWithData (bytes.getData(), bytes.getDataSize());
}
} // namespace

int main (int argc, char** argv)
{
    juce::String fontPath, outPath, sheetPath, sheetFilter;
    int jobs = 4, zoom = 1;
    for (int i = 1; i + 1 < argc; i += 2)
    {
        const juce::String option (argv[i]), value (juce::String::fromUTF8 (argv[i + 1]));
        if (option == "--font")
            fontPath = value;
        else if (option == "--out")
            outPath = value;
        else if (option == "--sheet")
            sheetPath = value;
        else if (option == "--only")
            sheetFilter = value;
        else if (option == "--zoom")
            zoom = juce::jlimit (1, 8, value.getIntValue());
        else if (option == "--jobs")
            jobs = juce::jlimit (1, 64, value.getIntValue());
        else
        {
            std::fputs (usage, stderr);
            return 2;
        }
    }
    if (fontPath.isEmpty() || outPath.isEmpty() || argc % 2 == 0)
    {
        std::fputs (usage, stderr);
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI juce;

    const Artwork::PixelFont font (argumentFile (fontPath));
    if (!font.isValid())
    {
        std::fprintf (stderr, "tavro-artwork: cannot read the font %s\n", fontPath.toRawUTF8());
        return 1;
    }

    const auto table = Artwork::makeTable (font);
    std::vector<juce::Image> strips (table.size());

    // Every entry is drawn on its own; the result does not depend on which
    // thread draws which entry.
    std::atomic<size_t> next{0};
    std::vector<std::thread> workers;
    for (int w = 0; w < jobs; ++w)
        workers.emplace_back (
            [&]
            {
                for (size_t i = next++; i < table.size(); i = next++)
                    strips[i] = Artwork::render (table[i]);
            });
    for (auto& worker : workers)
        worker.join();

    const auto folder = argumentFile (outPath);
    if (!folder.createDirectory())
    {
        std::fprintf (stderr, "tavro-artwork: cannot create %s\n", folder.getFullPathName().toRawUTF8());
        return 1;
    }
    for (size_t i = 0; i < table.size(); ++i)
        if (!writePng (strips[i], folder.getChildFile (table[i].fileName)))
        {
            std::fprintf (stderr, "tavro-artwork: cannot write %s\n", table[i].fileName);
            return 1;
        }

    if (sheetPath.isNotEmpty())
    {
        std::vector<Artwork::Entry> shown;
        std::vector<juce::Image> shownStrips;
        for (size_t i = 0; i < table.size(); ++i)
            if (juce::String (table[i].fileName).contains (sheetFilter))
            {
                shown.push_back (table[i]);
                shownStrips.push_back (strips[i]);
            }
        // Zoomed sheets wrap narrower, so that a detail view stays a screen wide.
        auto sheet = Artwork::makeContactSheet (shown, shownStrips, font, zoom > 1 ? 1560 / zoom : 2400);
        if (zoom > 1)
            sheet = sheet.rescaled (sheet.getWidth() * zoom, sheet.getHeight() * zoom,
                                    juce::Graphics::lowResamplingQuality);
        if (!writePng (sheet, argumentFile (sheetPath)))
        {
            std::fprintf (stderr, "tavro-artwork: cannot write %s\n", sheetPath.toRawUTF8());
            return 1;
        }
    }
    return 0;
}
