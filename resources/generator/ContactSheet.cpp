/*
 * Lays rendered strips out on one sheet in two passes. The first measures each entry and gives it
 * a position, wrapping rows as needed; the second creates the sheet at the size found and paints
 * titles, samples and half-size copies. Both take their samples from sampleIndices and their scale
 * from measure, so the space reserved matches what is drawn. The strips must be in table order,
 * one for each entry.
 */
#include "ContactSheet.h"

#include "PixelFont.h"
#include "Shading.h"

namespace Artwork
{
namespace
{
    constexpr int gap = 16;
    constexpr int titleHeight = 22;
    constexpr int maxSamples = 8;
    // Pictures up to this height are shown again at half size.
    constexpr int halfSizeLimit = 160;
    // Pictures wider than this are shown scaled down.
    constexpr int widestShown = 760;

    // Average of each 2 x 2 block: an honest half-size view.
    juce::Image halved (const juce::Image& source)
    {
        // Integer division drops an odd last row or column: a 45 x 45 picture gives 22 x 22, and
        // row and column 44 are not read.
        juce::Image result (juce::Image::ARGB, source.getWidth() / 2, source.getHeight() / 2, true);
        const juce::Image::BitmapData in (source, juce::Image::BitmapData::readOnly);
        juce::Image::BitmapData out (result, juce::Image::BitmapData::writeOnly);
        for (int y = 0; y < result.getHeight(); ++y)
            for (int x = 0; x < result.getWidth(); ++x)
            {
                int sum[4] = {};
                for (int dy = 0; dy < 2; ++dy)
                    for (int dx = 0; dx < 2; ++dx)
                    {
                        // PixelARGB holds premultiplied colour, so the channels can be averaged
                        // directly and transparent pixels do not tint the edges.
                        const auto* p =
                            reinterpret_cast<const juce::PixelARGB*> (in.getPixelPointer (2 * x + dx, 2 * y + dy));
                        sum[0] += p->getAlpha();
                        sum[1] += p->getRed();
                        sum[2] += p->getGreen();
                        sum[3] += p->getBlue();
                    }
                auto* q = reinterpret_cast<juce::PixelARGB*> (out.getPixelPointer (x, y));
                q->setARGB ((juce::uint8) (sum[0] / 4), (juce::uint8) (sum[1] / 4), (juce::uint8) (sum[2] / 4),
                            (juce::uint8) (sum[3] / 4));
            }
        return result;
    }

    // Spreads at most eight indices evenly, with the first and last picture included: 161 pictures
    // give 0, 23, 46, 69, 91, 114, 137 and 160. Strips of eight or fewer show each picture once,
    // and a single picture takes the separate branch to avoid dividing by zero.
    std::vector<int> sampleIndices (int count)
    {
        std::vector<int> indices;
        const int shown = juce::jmin (count, maxSamples);
        for (int k = 0; k < shown; ++k)
            indices.push_back (shown > 1 ? juce::roundToInt ((double)k * (count - 1) / (shown - 1)) : 0);
        return indices;
    }

    // The entry index serves both the table and the strips. Width and height cover the whole cell,
    // title included.
    struct Cell
    {
        size_t entry;
        float scale;
        int width, height;
    };

    Cell measure (size_t index, const Entry& entry)
    {
        const int samples = (int)sampleIndices (entry.pictures).size();
        // The 2066 x 1308 background is scaled by 760 / 2066 and takes 760 x 481 pixels.
        const float scale = entry.width > widestShown ? (float)widestShown / (float)entry.width : 1.0f;
        const int pictureW = juce::roundToInt ((float)entry.width * scale);
        const int pictureH = juce::roundToInt ((float)entry.pictureHeight * scale);
        int width = samples * (pictureW + 4);
        int height = titleHeight + pictureH;
        if (entry.pictureHeight <= halfSizeLimit)
            height += 4 + entry.pictureHeight / 2;
        // Reserves room for the title by estimate, so narrow pictures do not let titles collide:
        // LED_blk.png has 11 characters and gets 8 * 11 + 120 = 208 pixels, while its two samples
        // need only 46.
        width = juce::jmax (width, 8 * (int)juce::String (entry.fileName).length() + 120);
        return {index, scale, width, height};
    }
} // namespace

juce::Image makeContactSheet (const std::vector<Entry>& table, const std::vector<juce::Image>& strips,
                              const PixelFont& font, int sheetWidth)
{
    // Lay the cells out in rows, left to right.
    std::vector<std::pair<Cell, juce::Point<int>>> placed;
    int x = gap, y = gap, rowHeight = 0, right = 0;
    for (size_t i = 0; i < table.size(); ++i)
    {
        const auto cell = measure (i, table[i]);
        // The second condition keeps a cell wider than the sheet from wrapping when it already
        // starts a row, which would only add an empty row.
        if (x + cell.width > sheetWidth - gap && x > gap)
        {
            x = gap;
            y += rowHeight + gap;
            rowHeight = 0;
        }
        placed.push_back ({cell, {x, y}});
        right = juce::jmax (right, x + cell.width);
        x += cell.width + 2 * gap;
        rowHeight = juce::jmax (rowHeight, cell.height);
    }

    // The sheet's width follows the widest row, so it can be narrower than sheetWidth, or wider if
    // a single cell is.
    juce::Image sheet (juce::Image::ARGB, right + gap, y + rowHeight + gap, true);
    juce::Graphics g (sheet);
    g.fillAll (Palette::panel);
    for (const auto& [cell, at] : placed)
    {
        const auto& entry = table[cell.entry];
        const auto& strip = strips[cell.entry];
        const auto title = juce::String (entry.fileName) + "  " + juce::String (entry.width) + "x" +
                           juce::String (entry.pictureHeight) + " x" + juce::String (entry.pictures);
        g.setColour (Palette::labelDim);
        g.fillPath (font.textPath (title, 1), juce::AffineTransform::translation ((float)at.x, (float)at.y + 14.0f));

        int px = at.x;
        const int top = at.y + titleHeight;
        const int pictureW = juce::roundToInt ((float)entry.width * cell.scale);
        const int pictureH = juce::roundToInt ((float)entry.pictureHeight * cell.scale);
        for (int index : sampleIndices (entry.pictures))
        {
            const auto picture =
                strip.getClippedImage ({0, index * entry.pictureHeight, entry.width, entry.pictureHeight});
            if (cell.scale < 1.0f)
                g.drawImage (picture, {(float)px, (float)top, (float)pictureW, (float)pictureH});
            else
                g.drawImageAt (picture, px, top);
            if (entry.pictureHeight <= halfSizeLimit)
                g.drawImageAt (halved (picture), px, top + pictureH + 4);
            px += pictureW + 4;
        }
    }
    return sheet;
}
} // namespace Artwork
