/*
 * Renders slider and button styles in a set of states on a full-size copy of the editor's panel,
 * then arranges the pictures as one labelled sheet. The constructor does all the work in two
 * passes. The first sets up one control at a time on the shared stage, photographs it with and
 * without the control, and removes it. The second measures the collected pictures, creates the
 * image and draws them. While drawing it also records where each control landed on the sheet,
 * whether it should be visible, and what its spot looks like bare, so a caller can compare pixels.
 */
#include "WidgetSheet.h"

#include "WidgetTestSupport.h"
#include "gui/widgets/ButtonLAF.h"
#include "gui/widgets/MSlider.h"
#include "gui/widgets/MToggleButton.h"
#include "gui/widgets/SliderLAF.h"

#include <BinaryData.h>
#include <functional>

namespace
{
using LAFs::ButtonLAF;
using LAFs::SliderLAF;

// The editor's design frame, in pixels at scale 1.
constexpr int designWidth = 1033;
constexpr int designHeight = 654;

// Sheet geometry in design pixels (times the scale).
constexpr int titleWidth = 150;
constexpr int cellPad = 8;
constexpr int captionHeight = 18;
// Added below the caption of a row; the rule over the next row is drawn in the middle of it.
constexpr int rowGap = 6;
constexpr int margin = 12;
constexpr int headerHeight = 24;
// Wide enough for every caption.
constexpr int minCellWidth = 80;
// Where the controls stand on the main panel: away from its edges and screws.
constexpr int stageX = 300;
// Scaled with the editor. The place has to leave room for the largest control plus its padding,
// since a snapshot is cut off at the panel's edge.
constexpr int stageY = 200;

const juce::Colour sheetBackground{0xff101113};
const juce::Colour titleColour{0xffd8d8d8};
const juce::Colour captionColour{0xff9a9a9a};
const juce::Colour rule{0xff2a2b2e};

// The main panel: the editor's backdrop picture at the editor's size, named
// as the main panel is, so that value boxes take their editor size.
struct Stage : juce::Component
{
    // The stage takes the editor's real size, not the design size; the picture is stretched to
    // fill it.
    explicit Stage (juce::Point<int> editorSize)
        : backdrop (
              juce::ImageCache::getFromMemory (BinaryData::_TVR_background_png, BinaryData::_TVR_background_pngSize))
    {
        setName ("PGUI");
        setBounds (0, 0, editorSize.x, editorSize.y);
        // Holds because paint covers the whole bounds with the backdrop.
        setOpaque (true);
    }
    void paint (juce::Graphics& g) override { g.drawImage (backdrop, getLocalBounds().toFloat()); }
    juce::Image backdrop;
};

// One row of the sheet. Widths and heights are multiplied by the editor's scale before use, while
// the pivot is handed on as it is.
struct SliderSpec
{
    int style, mode;
    float width, pictureHeight; // design units; the height grows by the value box
    bool valueBox;
    // With n positions the range is 0 to n - 1 in steps of 1, so 5 gives the values 0 to 4.
    int positions;         // 0: continuous, shown at 0, 0.5 and 1
    float secondWidth = 0; // trimmers
    float pivotX = 0, pivotY = 0;
};

// Every slider style as a panel would set it up, at the design size: the
// pictures at half their pixels (they are drawn for the doubled canvas).
const std::vector<SliderSpec>& sliderSpecs()
{
    // Built once and handed out by reference. The order here is the order of the rows, and the
    // number of entries decides where the button column begins.
    static const std::vector<SliderSpec> specs{
        {0, SliderLAF::knob, 40.0f, 40.0f, false, 0},
        {1, SliderLAF::knob, 67.0f, 20.0f, true, 0},
        {2, SliderLAF::knob, 67.0f, 20.0f, true, 0},
        {3, SliderLAF::knob, 62.5f, 62.5f, true, 0},
        {4, SliderLAF::knob, 49.5f, 49.5f, true, 0},
        {5, SliderLAF::knob, 49.5f, 49.5f, true, 0},
        {6, SliderLAF::knob, 73.5f, 73.5f, true, 5},
        {7, SliderLAF::knob, 34.0f, 25.5f, true, 0, 25.5f, 0.75f, 0.5f},
        {8, SliderLAF::knob, 34.0f, 25.5f, true, 0, 25.5f, 0.75f, 0.5f},
        {9, SliderLAF::knob, 55.0f, 45.0f, false, 2},
        {10, SliderLAF::knob, 55.0f, 45.0f, false, 3},
        {11, SliderLAF::knob, 55.0f, 45.0f, false, 2},
        {12, SliderLAF::knob, 55.0f, 45.0f, false, 3},
        {13, SliderLAF::knob, 55.0f, 45.0f, false, 3},
        {14, SliderLAF::knob, 73.5f, 73.5f, true, 3},
        {15, SliderLAF::knob, 73.5f, 73.5f, true, 4},
        {16, SliderLAF::knob, 73.5f, 73.5f, true, 4},
        {17, SliderLAF::knob, 73.5f, 73.5f, true, 5},
        {18, SliderLAF::knob, 73.5f, 73.5f, true, 5},
        {19, SliderLAF::knob, 70.5f, 199.0f, true, 0},
        {20, SliderLAF::steppedSwitch, 36.0f, 33.0f, false, 3},
        {21, SliderLAF::segmentSelector, 180.0f, 17.0f, false, 6},
        {22, SliderLAF::segmentSelector, 126.0f, 28.5f, false, 4},
        {23, SliderLAF::segmentSelector, 108.0f, 33.0f, false, 4},
        {24, SliderLAF::segmentSelector, 72.0f, 33.0f, false, 3},
    };
    return specs;
}

struct ButtonSpec
{
    int style;
    // Only the width is tested: a width of 0 replaces both sizes.
    float width, height; // design units; 0: half the picture
    const char* text;
};

const std::vector<ButtonSpec>& buttonSpecs()
{
    static const std::vector<ButtonSpec> specs{
        {0, 40.0f, 20.0f, ""},
        {1, 0, 0, ""},
        {3, 0, 0, ""},
        {6, 0, 0, ""},
        {9, 0, 0, ""},
        {10, 0, 0, ""},
        {11, 0, 0, ""},
        {15, 14.0f, 14.0f, ""},
        {16, 14.0f, 14.0f, ""},
        {17, 40.0f, 20.0f, ""},
        {21, 70.0f, 20.0f, "Init"},
        {22, 70.0f, 20.0f, "Save as"},
        {23, 56.0f, 12.0f, "LFO 1"},
        {24, 0, 0, ""},
        {25, 0, 0, ""},
        {26, 0, 0, ""},
        {27, 0, 0, ""},
        {28, 0, 0, ""},
        {29, 0, 0, ""},
        {30, 0, 0, ""},
        {31, 0, 0, ""},
        {32, 0, 0, ""},
        {33, 0, 0, ""},
        {34, 40.0f, 20.0f, ""},
        {35, 0, 0, ""},
        {36, 0, 0, ""},
        {37, 0, 0, ""},
    };
    return specs;
}

// These styles still get their cells, at the fixed size in the table, but are flagged so that a
// caller does not expect pixels to change.
bool buttonDrawsNothing (int style)
{
    return style == 0 || style == 17 || style == 34;
}

juce::Font captionFont (int scale, float size)
{
    return juce::Font (size * (float)scale);
}

// The editor's scale: its width over the design width.
float editorScale (juce::Point<int> editorSize)
{
    return (float)editorSize.x / (float)designWidth;
}
} // namespace

// Rounded to a whole number and kept at 1 or more: an editor 1550 wide gives 1.5005 and so 2, one
// 400 wide gives 0.39, which would round to 0 and wipe out all margins and fonts.
WidgetSheet::WidgetSheet (juce::Point<int> editorSize)
    : scale (juce::jmax (1, juce::roundToInt (editorScale (editorSize))))
{
    // The controls follow the editor's size; the sheet's own captions and
    // margins a whole multiple of theirs.
    Stage stage (editorSize);
    // The unrounded scale, for the controls only. At a width of 1550 they grow by 1.5005 and stand
    // at (450, 300), while captions and padding use 2.
    const float k = editorScale (editorSize);
    const juce::Point<int> origin ((int)((float)stageX * k), (int)((float)stageY * k));
    // Three hundredths of the panel's height, truncated: 654 gives 19.
    const int boxHeight = (int)(0.03f * (float)stage.getHeight());

    struct Snapshot
    {
        juce::String caption;
        juce::Image picture;
        juce::Rectangle<int> control; // within the picture
        bool drawsSomething;
        juce::Image bare;
    };
    // Row titles with their cells, sliders first. The pictures are held here because the sheet's
    // size is known only once all of them have been measured.
    std::vector<std::pair<juce::String, std::vector<Snapshot>>> made;

    // The control in its state, then the same place without it.
    const auto snap = [&] (juce::Component& control, const juce::String& caption, bool drawsSomething)
    {
        // Padding on all four sides, so at scale 1 a control of 62 x 83 gives a picture of 78 x 99
        // with the control at (8, 8). That offset is right only while the area lies wholly inside
        // the stage.
        const auto area = control.getBounds().expanded (cellPad * scale);
        Snapshot shot{caption,
                      stage.createComponentSnapshot (area, true, 1.0f),
                      control.getBounds() - area.getPosition(),
                      drawsSomething,
                      {}};
        // The same area again: the scaled panel picture comes out a little
        // differently at the edges of another area.
        control.setVisible (false);
        // Clipped to the control, so this picture is smaller than the one above and matches the
        // control's rectangle pixel for pixel.
        shot.bare = stage.createComponentSnapshot (area, true, 1.0f).getClippedImage (shot.control);
        control.setVisible (true);
        return shot;
    };

    for (const auto& spec : sliderSpecs())
    {
        const auto values = [&]
        {
            std::vector<double> v;
            if (spec.positions == 0)
                v = {0.0, 0.5, 1.0};
            else
                for (int i = 0; i < spec.positions; ++i)
                    v.push_back (i);
            return v;
        }();
        std::vector<Snapshot> row;
        // Each cell gets a new look-and-feel and slider, so no value or fade carries over from the
        // cell before.
        const auto draw = [&] (double value, bool showBox, const juce::String& caption)
        {
            SliderLAF laf (spec.style, spec.mode);
            laf.showTextBox = spec.valueBox;
            MSlider slider ("slider");
            slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
            if (spec.positions == 0)
                slider.setRange (0.0, 1.0, 0.01);
            else
                slider.setRange (0.0, spec.positions - 1, 1.0);
            // Set after the range, because the slider fits a value to the range in force.
            slider.setValue (value, juce::dontSendNotification);
            slider.setLookAndFeel (&laf);
            const float w = spec.width * k;
            // Styles 1 and 2 have a value box but get no extra height for it.
            const bool boxBelow = spec.valueBox && spec.style != 1 && spec.style != 2;
            // Style 3 at scale 1: 62.5 plus 19 * 1.1 is 83.4, rounded to 83 below.
            const float h = spec.pictureHeight * k + (boxBelow ? (float)boxHeight * 1.1f : 0.0f);
            slider.setBounds ({origin.x, origin.y, juce::roundToInt (w), juce::roundToInt (h)});
            laf.setImageBounds ((float)slider.getWidth(), (float)slider.getHeight(), spec.secondWidth * k, 0.0f,
                                spec.pivotX, spec.pivotY);
            stage.addAndMakeVisible (slider);
            stage.createComponentSnapshot (slider.getBounds()); // the first drawing binds
            // Five direct ticks of 0.2 take the box from invisible to full opacity without running
            // the message loop. They need the label that the first drawing has bound.
            if (showBox)
                for (int tick = 0; tick < 5; ++tick)
                    laf.timerCallback (SliderLAF::fadeInTimer);
            row.push_back (snap (slider, caption, spec.style != 0));
            stage.removeChildComponent (&slider);
            // Detached before both go out of scope, as a look-and-feel must not be destroyed while
            // a component still uses it.
            slider.setLookAndFeel (nullptr);
        };
        for (const double value : values)
            draw (value, false, spec.positions == 0 ? juce::String (value, 1) : juce::String ((int)value));
        // One more cell with the box showing, so style 3 has four cells and style 6 has six.
        if (spec.valueBox)
            draw (spec.positions == 0 ? 0.5 : 1.0, true, "value box");
        made.emplace_back ("slider " + juce::String (spec.style) + " mode " + juce::String (spec.mode),
                           std::move (row));
    }

    for (const auto& spec : buttonSpecs())
    {
        std::vector<Snapshot> row;
        const auto draw = [&] (const juce::String& caption, const std::function<void (ButtonLAF&, MToggleButton&)>& set)
        {
            ButtonLAF laf (spec.style, false);
            MToggleButton button (spec.text);
            button.setLookAndFeel (&laf);
            float w = spec.width * k, h = spec.height * k;
            if (w <= 0.0f)
            {
                // Half the off picture, then scaled: a picture of 80 x 40 at a scale of 1.5 gives
                // a button of 60 x 30.
                w = (float)laf.getOffImage().getWidth() * 0.5f * k;
                h = (float)laf.getOffImage().getHeight() * 0.5f * k;
            }
            button.setBounds (origin.x, origin.y, juce::roundToInt (w), juce::roundToInt (h));
            laf.setImageBounds ((float)button.getWidth(), (float)button.getHeight());
            stage.addAndMakeVisible (button);
            stage.createComponentSnapshot (button.getBounds()); // binds
            // The state is applied after the binding draw and just before the snapshot that has to
            // show it.
            set (laf, button);
            row.push_back (snap (button, caption, !buttonDrawsNothing (spec.style)));
            stage.removeChildComponent (&button);
            button.setLookAndFeel (nullptr);
        };
        // The press goes straight to the look-and-feel, and no release follows; the pressed state
        // ends when the cell's objects are destroyed.
        const auto pressed = [] (ButtonLAF& laf, MToggleButton& button) {
            laf.mouseDown (mouseEventAt (button, {2.0f, 2.0f}, leftButton()));
        };
        draw ("off", [] (ButtonLAF&, MToggleButton&) {});
        draw ("on", [] (ButtonLAF&, MToggleButton& b) { b.setToggleState (true, juce::dontSendNotification); });
        draw ("pressed", pressed);
        draw ("disabled", [] (ButtonLAF&, MToggleButton& b) { b.setEnabled (false); });
        draw ("dis. on",
              [] (ButtonLAF&, MToggleButton& b)
              {
                  b.setEnabled (false);
                  b.setToggleState (true, juce::dontSendNotification);
              });
        // Selection is a flag of the look-and-feel, separate from the button's toggle state.
        if (spec.style == 21)
            draw ("selected", [] (ButtonLAF& laf, MToggleButton&) { laf.selected = true; });
        if (spec.style == 10)
        {
            draw ("A", [] (ButtonLAF& laf, MToggleButton&) { laf.selectImageSet (true); });
            draw ("A, on",
                  [] (ButtonLAF& laf, MToggleButton& b)
                  {
                      laf.selectImageSet (true);
                      b.setToggleState (true, juce::dontSendNotification);
                  });
        }
        made.emplace_back ("button " + juce::String (spec.style), std::move (row));
    }

    // Lay the snapshots out: the sliders in one column, the buttons in the
    // other, a row per style, a cell per state.
    const size_t sliderRows = sliderSpecs().size();
    const int cellWidth = minCellWidth * scale;
    // Must add up widths exactly as the drawing loop advances x. Style 3 at scale 1 has four
    // pictures 78 wide, each widened to 80, so 150 + 320 = 470.
    const auto rowWidth = [&] (const std::vector<Snapshot>& row)
    {
        int w = titleWidth * scale;
        for (const auto& shot : row)
            w += juce::jmax (cellWidth, shot.picture.getWidth());
        return w;
    };
    // The tallest picture plus caption and gap: 99 + 18 + 6 = 123 at scale 1. Used for measuring
    // and for drawing, so the two cannot drift apart.
    const auto rowHeight = [&] (const std::vector<Snapshot>& row)
    {
        int h = 0;
        for (const auto& shot : row)
            h = juce::jmax (h, shot.picture.getHeight());
        return h + (captionHeight + rowGap) * scale;
    };
    int columnWidth[2] = {0, 0}, columnHeight[2] = {0, 0};
    for (size_t r = 0; r < made.size(); ++r)
    {
        const int column = r < sliderRows ? 0 : 1;
        columnWidth[column] = juce::jmax (columnWidth[column], rowWidth (made[r].second));
        columnHeight[column] += rowHeight (made[r].second);
    }
    const int top = (margin + headerHeight) * scale;
    // Three margins: left, between the columns, and right.
    const int width = (3 * margin) * scale + columnWidth[0] + columnWidth[1];
    const int height = top + juce::jmax (columnHeight[0], columnHeight[1]) + margin * scale;

    image = juce::Image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    g.fillAll (sheetBackground);
    g.setColour (titleColour);
    g.setFont (captionFont (scale, 16.0f));
    g.drawText ("Sliders (style, mode), then buttons (style), on the panel at " + juce::String (editorSize.x) + " x " +
                    juce::String (editorSize.y),
                margin * scale, margin * scale, width - 2 * margin * scale, headerHeight * scale,
                juce::Justification::centredLeft);

    // The next free row in each column; the two advance independently.
    int y[2] = {top, top};
    for (size_t r = 0; r < made.size(); ++r)
    {
        const auto& [title, row] = made[r];
        const int column = r < sliderRows ? 0 : 1;
        const int left = margin * scale + (column == 0 ? 0 : columnWidth[0] + margin * scale);
        const int rowTop = y[column];
        y[column] += rowHeight (row);

        g.setColour (rule);
        // At least one pixel thick, since scale / 2 is 0 at scale 1.
        g.fillRect (left, rowTop - (rowGap / 2) * scale, columnWidth[column], juce::jmax (1, scale / 2));
        g.setColour (titleColour);
        g.setFont (captionFont (scale, 16.0f));
        g.drawText (title, left, rowTop, titleWidth * scale, 20 * scale, juce::Justification::centredLeft);

        Row entry{title, {}};
        int x = left + titleWidth * scale;
        for (const auto& shot : row)
        {
            const int w = juce::jmax (cellWidth, shot.picture.getWidth());
            // Centres a picture narrower than its cell.
            const int pictureX = x + (w - shot.picture.getWidth()) / 2;
            g.drawImageAt (shot.picture, pictureX, rowTop);
            g.setColour (captionColour);
            g.setFont (captionFont (scale, 16.0f));
            g.drawText (shot.caption, x, rowTop + shot.picture.getHeight(), w, captionHeight * scale,
                        juce::Justification::centredTop);
            // Moves the control from picture to sheet coordinates. At scale 1 the first cell
            // starts at x 162; its picture is 56 wide in a cell of 80, so it is drawn at (174, 36)
            // and the control is recorded at (182, 44).
            entry.cells.push_back (
                {shot.caption, shot.control + juce::Point<int> (pictureX, rowTop), shot.drawsSomething, shot.bare});
            x += w;
        }
        rows.push_back (std::move (entry));
    }
}
