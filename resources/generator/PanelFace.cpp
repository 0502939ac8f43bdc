/*
 * Paints the synthesiser's front panel, with its plates, scales, names and symbols, and wraps it
 * as drawers for the background and the overlays. Both kinds go through paintPanelFace, which
 * paints the whole face for one choice of oscillator and filter; an overlay scales it and clips it
 * to one module, so its print lines up with the background's. Most positions come from the
 * editor's layout tables, so print moves along with its control. Coordinates are canvas units, and
 * the background applies no scaling, so there one unit is one pixel. Within a module the plate is
 * painted first, then its windows, then the print.
 */
#include "PanelFace.h"

#include "ArpeggiatorPlaces.h"
#include "PanelPrint.h"
#include "PixelFont.h"
#include "PointerStops.h"
#include "Shading.h"
#include "gui/editor/layout/MainPanelLayout.h"

namespace Artwork
{
namespace
{
    using namespace PanelLayout;
    using Print::Align;
    using Print::Symbol;
    using Print::toRect;
    using Point = juce::Point<float>;
    using Rect = juce::Rectangle<float>;

    namespace Face
    {
        // The Top and Bottom pairs are the two ends of vertical gradients, over the sheet and over
        // a module's plate.
        const juce::Colour sheetTop{0xff1c1d20};
        const juce::Colour sheetBottom{0xff111214};
        const juce::Colour bodyTop{0xff47494e};
        const juce::Colour bodyBottom{0xff36383c};
        const juce::Colour header{0xff17181b};
        const juce::Colour frameLine{0xff6e7178};
        const juce::Colour dark{0xff0d0e10};
        const juce::Colour darkLine{0xff2e3034};
        const juce::Colour window{0xff050506};
        // Switch positions and captions: quieter than the names, still
        // legible on the grey; marks a knob cannot reach are dimmer still.
        const juce::Colour quiet{0xffb4b5b9};
    } // namespace Face

    // The header band of a module holds its title, its selector keys and its
    // display: down to just below the lowest of them.
    constexpr float topRowHeaderBottom = 183.0f;
    // These two are canvas y positions, not heights, so a module's band is as high as the distance
    // from its frame's top to this line.
    constexpr float bottomRowHeaderBottom = 662.0f;
    // A frame grown around children that overflow their panel keeps this
    // margin around them.
    constexpr float overflowMargin = 6.0f;
    // Also the corner of the overlays' clip area.
    constexpr float frameCorner = 10.0f;
    // The line is centred on the frame's edge, so 1.5 units of it lie outside the frame.
    constexpr float frameLineWidth = 3.0f;
    // Titles start this far in from the frame's left edge.
    constexpr float titleInset = 22.0f;

    // The output knob's own small plate.
    const Rect outputArea{885.0f, 1063.0f, 159.0f, 196.0f};

    // Starts from the panel, so the result is never smaller than the panel, and an empty list
    // gives back the panel itself.
    Rect unionOf (CanvasRect panel, std::initializer_list<CanvasRect> children)
    {
        auto all = toRect (panel);
        for (const auto& child : children)
            all = all.getUnion (toRect (child));
        return all;
    }

    // The frame a module prints: its panel rectangle, grown to hold any
    // child that overflows it (the panel clips such a child, but its
    // picture and its label still need the panel face under them).
    Rect frameFor (CanvasRect panel, std::initializer_list<CanvasRect> children)
    {
        // Only the bottom and right edges can move; a child past the left or top edge changes
        // nothing. With a panel that ends at y 500, a child ending at 510 puts the frame's bottom
        // at 516, while a child ending at exactly 500 leaves it at 500, without a margin.
        const auto slot = toRect (panel);
        const auto all = unionOf (panel, children);
        auto frame = slot;
        if (all.getBottom() > slot.getBottom())
            frame.setBottom (all.getBottom() + overflowMargin);
        if (all.getRight() > slot.getRight())
            frame.setRight (all.getRight() + overflowMargin);
        return frame;
    }

    // A fader missing from this list would not grow the frame, and its name, printed near the
    // bottom of its rectangle, could fall off the plate.
    Rect envelopeFrame()
    {
        using E = EnvelopeLayout;
        return frameFor (E::panel,
                         {E::attackFader.rect, E::decayFader.rect, E::sustainFader.rect, E::releaseFader.rect});
    }

    // The display is counted as a child too, since it has its own place in the main layout and the
    // step numbers are placed from its bottom edge.
    Rect arpeggiatorFrame()
    {
        namespace A = ArpeggiatorPlaces;
        return frameFor (MainPanelLayout::arpeggiatorSlot,
                         {A::onSwitch, A::keyHoldSwitch, A::syncSwitch, A::rateKnob, A::lastStepSelector, A::modeSwitch,
                          MainPanelLayout::arpeggiatorDisplay});
    }

    // Bundles the drawing context and the font for one painting of the face. It holds references
    // only, so it must not outlive either. What it draws follows the transform and clip set on the
    // context beforehand, which is how the overlays reuse it.
    class Printer
    {
    public:
        Printer (juce::Graphics& graphics, const PixelFont& pixelFont) : g (graphics), font (pixelFont) {}

        // The alignment says which part of the text sits at the point: its centre, its left end or
        // its right end. Names beside a control use an end, so a longer name grows away from the
        // control.
        void label (const juce::String& text, Point at, Align align = Align::centre, bool quiet = false)
        {
            Print::text (g, font, text, at, quiet ? Face::quiet : Palette::label, Print::labelScale, align);
        }

        // Centred in height between the frame's top and the header's bottom: a frame starting at y
        // 23 with a header down to 183 has its title at 103.
        void title (const juce::String& text, Rect frame, float headerBottom)
        {
            Print::text (g, font, text, {frame.getX() + titleInset, 0.5f * (frame.getY() + headerBottom)},
                         Palette::label, Print::titleScale, Align::left);
        }

        // A round knob: its scale around it and its name in the strip below.
        void knob (SliderPlace place, const juce::String& name, bool twoSided = false, int marks = 11)
        {
            // The name is centred between the bottom of the knob's picture and the bottom of its
            // rectangle: with these at 200 and 230 it sits at 215. A rectangle with no room below
            // the picture would put the name on the knob.
            const auto k = Print::roundKnob (place);
            Print::knobScale (g, k, marks, twoSided, Palette::label);
            label (name, {k.centre.x, 0.5f * (k.pictureBottom + place.rect.y + place.rect.h)});
        }

        // A trimmer: end marks and its name below.
        void trimmer (SliderPlace place, const juce::String& name, bool twoSided)
        {
            // Two-sided trimmers get a third mark, for the middle of the travel. The name keeps a
            // fixed 14 units from the picture, whatever the height of the rectangle.
            const auto k = Print::trimmerKnob (place);
            Print::knobScale (g, k, twoSided ? 3 : 2, twoSided, Palette::label);
            label (name, {k.centre.x, k.pictureBottom + 14.0f});
        }

        // A name beside a trimmer, for trimmers with no room below.
        void trimmerBeside (SliderPlace place, const juce::String& name)
        {
            // The scale is one-sided here, with the two end marks. The name starts 16 units past
            // the rim, level with the knob's centre.
            const auto k = Print::trimmerKnob (place);
            Print::knobScale (g, k, 2, false, Palette::label);
            label (name, {k.centre.x + k.rim + 16.0f, k.centre.y}, Align::left);
        }

        // The marks of a stepped knob: a dot on each stop's ray and the
        // mark's text (or symbol) where the ray crosses its click area.
        template <size_t N>
        void pointerMarks (SliderPlace place, const std::array<Mark, N>& marks, const std::vector<float>& stops,
                           const std::vector<Symbol>& symbols = {})
        {
            // Marks, stops and symbols are matched by index, so their orders must agree. There may
            // be fewer stops or symbols than marks.
            const auto k = Print::pointerKnob (place);
            for (size_t i = 0; i < N; ++i)
            {
                const auto area = toRect (marks[i].rect);
                // A mark is reachable if it sets a value and has a stop. With six marks and five
                // stops, the mark at index 5 is not: it points at its own area, gets no dot, and
                // its text is dim. The size check also guards stops[i] below.
                const bool reachable = marks[i].setsValue && i < stops.size();
                const float angle = reachable ? stops[i] : Print::angleTowards (k.centre, area.getCentre());
                // Keeping the area's distance moves the mark along a circle round the knob. With
                // the knob at (100, 100) and the area's centre at (100, 40) the distance is 60,
                // and a stop at 90 degrees would put the mark at (160, 100) before the limits
                // below apply.
                const float distance = area.getCentre().getDistanceFrom (k.centre);
                // On the stop's ray at the area's distance, kept inside the area.
                auto at = k.centre + pointerDirection (angle) * distance;
                // Stays 8 units inside the area, which must therefore be at least 16 units wide
                // and high, or the limits would cross. In an area from x 200 to 240, a point at
                // 236 moves back to 232.
                at = {juce::jlimit (area.getX() + 8.0f, area.getRight() - 8.0f, at.x),
                      juce::jlimit (area.getY() + 8.0f, area.getBottom() - 8.0f, at.y)};
                if (reachable)
                    Print::ticks (g, k.centre, k.rim + 8.0f, k.rim + 13.0f, {angle}, Palette::label, 4.0f);
                // Marks past the end of the symbol list fall back to their text, so an empty list,
                // the default, prints text throughout.
                if (i < symbols.size())
                    Print::symbol (g, symbols[i], Rect (0, 0, 32, 20).withCentre (at), Palette::label);
                else
                    Print::text (g, font, marks[i].label, at, reachable ? Palette::label : Palette::labelDim,
                                 Print::labelScale);
            }
        }

        // Symbols printed at the centres of their click areas.
        template <size_t N> void symbolsAt (const std::array<Mark, N>& marks, const std::vector<Symbol>& symbols)
        {
            // Symbols are paired with marks by index and not checked, so the caller must pass at
            // least N of them.
            for (size_t i = 0; i < N; ++i)
                Print::symbol (g, symbols[i], toRect (marks[i].rect), Palette::label);
        }

        // Public, because the print functions below also draw plates, windows and scales straight
        // on the context.
        juce::Graphics& g;
        const PixelFont& font;
    };

    // The slot's angle is a parameter with fixed values at the calls, not a random one, so
    // repeated runs give the same picture.
    void paintScrew (juce::Graphics& g, Point centre, float radius, float slotDegrees)
    {
        const auto head = circle (centre, radius);
        Light::castShadow (g, head, 2.0f, {1.0f, 2.0f}, 0.6f);
        g.setGradientFill (Light::across (head.getBounds(), Palette::silverLight, Palette::silverDark));
        g.fillPath (head);
        Light::bevel (g, head, 1.0f, 0.6f, 0.5f);
        juce::Path slot;
        // Built around the origin so that the rotation turns the slot about its own middle; the
        // move to the screw's centre has to come second.
        slot.addRectangle (-0.8f * radius, -1.2f, 1.6f * radius, 2.4f);
        slot.applyTransform (
            juce::AffineTransform::rotation (juce::degreesToRadians (slotDegrees)).translated (centre));
        // The light copy is painted first and slightly lower right, so a thin bright edge stays
        // visible beside the dark slot.
        g.setColour (juce::Colours::white.withAlpha (0.4f));
        g.fillPath (slot, juce::AffineTransform::translation (0.5f, 0.6f));
        g.setColour (Palette::ink);
        g.fillPath (slot);
    }

    // Fills the whole canvas with opaque colour, so it has to run before anything else is painted.
    void paintSheet (juce::Graphics& g)
    {
        const Rect canvas (canvasWidth, canvasHeight);
        g.setGradientFill (juce::ColourGradient (Face::sheetTop, canvas.getTopLeft(), Face::sheetBottom,
                                                 canvas.getBottomLeft(), false));
        g.fillRect (canvas);
        juce::Path edge;
        edge.addRoundedRectangle (canvas.reduced (3.0f), 8.0f);
        Light::bevel (g, edge, 3.0f, 0.12f, 0.6f);

        const float inset = 38.0f;
        paintScrew (g, {inset, inset}, 9.0f, 30.0f);
        paintScrew (g, {canvas.getRight() - inset, inset}, 9.0f, 75.0f);
        paintScrew (g, {inset, canvas.getBottom() - inset}, 9.0f, 110.0f);
        paintScrew (g, {canvas.getRight() - inset, canvas.getBottom() - inset}, 9.0f, 160.0f);
    }

    // A module's plate: a lighter sheet with a dark header band, its edge
    // a light line along the frame.
    void paintModule (juce::Graphics& g, Rect frame, float headerBottom)
    {
        juce::Path plate;
        plate.addRoundedRectangle (frame, frameCorner);
        Light::castShadow (g, plate, 4.0f, {2.0f, 4.0f}, 0.55f);
        g.setGradientFill (
            juce::ColourGradient (Face::bodyTop, frame.getTopLeft(), Face::bodyBottom, frame.getBottomLeft(), false));
        g.fillPath (plate);
        // Passing the frame's own top as headerBottom gives a plate without a header band, as the
        // arpeggiator and the output do.
        if (headerBottom > frame.getY())
        {
            // The band is a plain rectangle, so it is clipped to the plate's rounded corners. The
            // clip must end before the frame line is drawn, or the outer half of that line would
            // be cut off.
            juce::Graphics::ScopedSaveState state (g);
            g.reduceClipRegion (plate);
            g.setColour (Face::header);
            g.fillRect (frame.withBottom (headerBottom));
            g.setColour (juce::Colours::black.withAlpha (0.5f));
            // A two-unit shadow line just below the band, still inside the clip.
            g.fillRect (frame.withY (headerBottom).withHeight (2.0f));
        }
        g.setColour (Face::frameLine);
        g.drawRoundedRectangle (frame, frameCorner, frameLineWidth);
    }

    // A recessed black window behind a display or the preset name.
    void paintWindow (juce::Graphics& g, Rect area)
    {
        // Grows the given area by 4 units on each side, so callers pass the display's own
        // rectangle and a rim stays visible around it.
        juce::Path window;
        window.addRoundedRectangle (area.expanded (4.0f), 6.0f);
        g.setColour (Face::window);
        g.fillPath (window);
        Light::bevel (g, window, 2.0f, 0.25f, 0.7f, false);
    }

    void printTopBar (Printer& p)
    {
        using M = MainPanelLayout;
        // The browser's closed bar: its arrows and name, 50 units high at its top.
        const auto browser = toRect (M::presetBrowser);
        // The offsets describe the name field inside the browser: it starts 166 units from the
        // left and is 708 wide. With the window's margin the black area becomes 716 by 58.
        paintWindow (p.g, {browser.getX() + 166.0f, browser.getY(), 708.0f, 50.0f});
        Print::text (p.g, p.font, "TAVRO", {150.0f, 46.0f}, Palette::label, Print::titleScale, Align::left);
        p.label ("POLYPHONIC SYNTHESISER", {1930.0f, 46.0f}, Align::right, true);
    }

    // Takes 1, 2 or 3. All three share one panel rectangle, so the variants take turns in the same
    // place: one is on the background and the others come as overlays. Controls common to them are
    // read from OscillatorLayout, the rest from each oscillator's own layout.
    void printOscillator (Printer& p, int oscillator)
    {
        using O = OscillatorLayout;
        using M = MainPanelLayout;
        const auto frame = toRect (O::panel);
        paintModule (p.g, frame, topRowHeaderBottom);
        p.title ("VCO", frame, topRowHeaderBottom);
        paintWindow (p.g, toRect (M::oscillatorScope));

        p.knob (O::gainKnob, "GAIN");
        p.knob (O::tuneKnob, "TUNE", true);
        p.label ("RANGE", {Print::pointerKnob (O::rangeKnob).centre.x, 410.0f});

        // In the order of O::waveMarks, which symbolsAt pairs with them by index.
        const std::vector<Symbol> waves{Symbol::sawtooth, Symbol::rectangle, Symbol::triangle, Symbol::sine};
        const auto wave = Print::roundKnob (O::waveKnob);
        std::vector<float> waveAngles;
        for (const auto& mark : O::waveMarks)
            waveAngles.push_back (PointerStops::travelAngle (mark.value, oscillator == 3 ? 0.0f : 1.0f));
        if (oscillator == 3)
        {
            // The shape knob steps through its four symbols.
            waveAngles.clear();
            // Replaces the angles gathered above with those of oscillator 3's own marks. The
            // symbols still go to the areas of O::waveMarks, so both mark tables need the same
            // order of shapes.
            for (const auto& mark : Vco3Layout::shapeMarks)
                waveAngles.push_back (PointerStops::travelAngle (mark.value, 3.0f));
        }
        // The tick lengths follow the knob's size: a rim of 40 gives ticks from 42 to 48.8 units
        // from the centre.
        Print::ticks (p.g, wave.centre, wave.rim * 1.05f, wave.rim * 1.22f, waveAngles, Palette::label, 3.0f);
        p.symbolsAt (O::waveMarks, waves);
        p.label (oscillator == 3 ? "SHAPE" : "WAVE",
                 {wave.centre.x, 0.5f * (wave.pictureBottom + O::waveKnob.rect.y + O::waveKnob.rect.h)});

        if (oscillator == 3)
            p.pointerMarks (O::rangeKnob, Vco3Layout::rangeMarks, PointerStops::sixMarkRange());
        else
            p.pointerMarks (O::rangeKnob, O::rangeMarks, PointerStops::fiveMarkRange());

        // Oscillators 1 and 2 share the width trimmer's place, which is kept in Vco1Layout.
        if (oscillator != 3)
            p.trimmer (Vco1Layout::widthKnob, "WIDTH", false);

        // Ends 10 units left of the key and level with its middle, so names of different lengths
        // line up at the key.
        const auto keyLabel = [&p] (CanvasRect key, const char* name) {
            p.label (name, {key.x - 10.0f, key.y + 0.5f * key.h}, Align::right);
        };
        if (oscillator == 1)
        {
            // The switch's two positions either side of its name, over the
            // lever's ends.
            const auto fm = toRect (Vco1Layout::fmSwitch.rect);
            p.label ("FM", {fm.getCentreX(), fm.getY() - 16.0f});
            p.label ("OFF", {fm.getX() - 6.0f, fm.getY() - 16.0f}, Align::centre, true);
            p.label ("ON", {fm.getRight() + 2.0f, fm.getY() - 16.0f}, Align::centre, true);
            p.trimmer (Vco1Layout::fmAmountKnob, "AMT", false);
        }
        else if (oscillator == 2)
        {
            keyLabel (Vco2Layout::trigButton, "TRIG");
            keyLabel (Vco2Layout::syncButton, "SYNC");
            keyLabel (Vco2Layout::keyOffButton, "KEY OFF");
        }
        else
            keyLabel (Vco3Layout::trigButton, "TRIG");
    }

    // Filter 2 prints the same panel without the routing switch's captions, so its overlay has to
    // cover the place where filter 1 prints them.
    void printFilter (Printer& p, int filter)
    {
        using F = FilterLayout;
        using M = MainPanelLayout;
        const auto frame = toRect (F::panel);
        paintModule (p.g, frame, topRowHeaderBottom);
        p.title ("VCF", frame, topRowHeaderBottom);
        // Covers the response displays of both filters, so the window is the same in either
        // variant.
        paintWindow (p.g, toRect (M::filter1Response).getUnion (toRect (M::filter2Response)));

        p.knob (F::freqKnob, "CUTOFF");
        p.knob (F::resKnob, "RES");
        p.knob (F::panKnob, "PAN", true);
        // The four symbols must keep the order of F::typeMarks and of the stops, as all three are
        // matched by index.
        p.pointerMarks (F::typeKnob, F::typeMarks, PointerStops::fourPositions(),
                        {Symbol::lowPass, Symbol::bandPass, Symbol::highPass, Symbol::notch});
        p.trimmer (F::keyboardKnob, "KEYB", true);
        p.trimmer (F::envKnob, "EG2", true);

        if (filter == 1)
        {
            // The routing switch: its three positions read off, follow and
            // serial from left to right, the middle one above the others.
            const auto route = toRect (Vcf1Layout::routingSwitch.rect);
            p.label ("FOLLOW", {route.getCentreX(), route.getY() - 48.0f}, Align::centre, true);
            p.label ("OFF", {route.getX() + 14.0f, route.getY() - 18.0f}, Align::centre, true);
            p.label ("SERIAL", {route.getRight() - 4.0f, route.getY() - 18.0f}, Align::centre, true);
            // Two lines, 28 units apart and centred on the switch's middle, that read as one
            // caption.
            p.label ("TO", {route.getX() - 40.0f, route.getCentreY() - 14.0f});
            p.label ("VCF2", {route.getX() - 40.0f, route.getCentreY() + 14.0f});
        }
    }

    void printEnvelope (Printer& p)
    {
        using E = EnvelopeLayout;
        using M = MainPanelLayout;
        // The grown frame, not the bare panel: the fader names below rely on the extra plate.
        const auto frame = envelopeFrame();
        paintModule (p.g, frame, topRowHeaderBottom);
        p.title ("EG", frame, topRowHeaderBottom);
        paintWindow (p.g, toRect (M::envelopeScope));

        // The faders' own pictures end above their rectangles' bottoms, which
        // overflow the panel: the names go in the frame grown under them.
        const std::pair<SliderPlace, const char*> faders[] = {{E::attackFader, "ATTACK"},
                                                              {E::decayFader, "DECAY"},
                                                              {E::sustainFader, "SUSTAIN"},
                                                              {E::releaseFader, "RELEASE"}};
        // Each name is centred on its fader, 8 units above the bottom of its rectangle. Where that
        // fader sets the frame's bottom, the name lies 8 + 6 = 14 units inside the plate.
        for (const auto& [place, name] : faders)
            p.label (name, {place.rect.x + 0.5f * place.rect.w, place.rect.y + place.rect.h - 8.0f});
    }

    void printNoise (Printer& p)
    {
        using N = NoiseLayout;
        using M = MainPanelLayout;
        const auto frame = toRect (N::panel);
        paintModule (p.g, frame, bottomRowHeaderBottom);
        p.title ("NOISE", frame, bottomRowHeaderBottom);
        paintWindow (p.g, toRect (M::noiseScope));

        p.knob (N::lowPassKnob, "LOW PASS");
        p.knob (N::highPassKnob, "HIGH PASS");
        p.knob (N::panKnob, "PAN", true);
        p.knob (N::levelKnob, "LEVEL");
        // The resonance trimmers have their names at the side, level with the trimmer, and not
        // below it.
        p.trimmerBeside (N::lowPassResKnob, "RES");
        p.trimmerBeside (N::highPassResKnob, "RES");
        p.pointerMarks (N::typeKnob, N::typeMarks, PointerStops::fourPositions());
        // Pointer knobs have no name strip inside their rectangle, so the name goes 16 units below
        // it, as it does for the LFO's shape knob.
        p.label ("TYPE", {Print::pointerKnob (N::typeKnob).centre.x, N::typeKnob.rect.y + N::typeKnob.rect.h + 16.0f});
    }

    void printLfo (Printer& p)
    {
        using L = LfoLayout;
        using M = MainPanelLayout;
        const auto frame = toRect (L::panel);
        paintModule (p.g, frame, bottomRowHeaderBottom);
        p.title ("LFO", frame, bottomRowHeaderBottom);
        paintWindow (p.g, toRect (M::lfoScope));

        p.knob (L::rateKnob, "RATE");
        p.knob (L::delayKnob, "DELAY");
        p.knob (L::depthKnob, "DEPTH");
        // The symbols are matched by index with L::shapeMarks and the stops, so a change in the
        // order of the shapes has to be made here too.
        p.pointerMarks (L::shapeKnob, L::shapeMarks, PointerStops::fourPositions(),
                        {Symbol::triangle, Symbol::sine, Symbol::square, Symbol::random});
        p.label ("SHAPE",
                 {Print::pointerKnob (L::shapeKnob).centre.x, L::shapeKnob.rect.y + L::shapeKnob.rect.h + 16.0f});
        // Here the names stand to the right of their keys, 10 units away, while the oscillators'
        // key names stand to the left.
        for (const auto& [key, name] : {std::pair{L::trigButton, "TRIG"}, std::pair{L::syncButton, "SYNC"}})
            p.label (name, {key.x + key.w + 10.0f, key.y + 0.5f * key.h}, Align::left);
    }

    void printArpeggiator (Printer& p)
    {
        namespace A = ArpeggiatorPlaces;
        const auto frame = arpeggiatorFrame();
        paintModule (p.g, frame, frame.getY());
        // There is no header band to centre a title in, so this one is placed level with the
        // middle of the on switch and does not use Printer::title.
        Print::text (p.g, p.font, "ARP", {frame.getX() + titleInset, A::onSwitch.y + 0.5f * A::onSwitch.h},
                     Palette::label, Print::titleScale, Align::left);

        // The arpeggiator's places are plain rectangles, so the braces wrap this one in the
        // SliderPlace that roundKnob takes, leaving its other members at their defaults.
        const auto rate = Print::roundKnob ({A::rateKnob});
        Print::knobScale (p.g, rate, 11, false, Palette::label);
        p.label ("RATE", {rate.centre.x, 0.5f * (rate.pictureBottom + A::rateKnob.y + A::rateKnob.h)});

        const auto hold = toRect (A::keyHoldSwitch);
        p.label ("HOLD", {hold.getCentreX(), hold.getBottom() + 14.0f});
        const auto sync = toRect (A::syncSwitch);
        p.label ("SYNC", {sync.getCentreX(), sync.getY() - 14.0f});

        // In the order of the mode values, like A::modeZones. The loop runs over the zones, so a
        // further zone needs a further symbol here.
        const Symbol modes[] = {Symbol::arrowUp, Symbol::arrowDown, Symbol::arrowUpDown};
        for (size_t i = 0; i < A::modeZones.size(); ++i)
            Print::symbol (p.g, modes[i], toRect (A::modeZones[i]), Palette::label);

        const auto steps = toRect (A::lastStepSelector);
        p.label ("LAST STEP", {steps.getCentreX(), steps.getY() - 18.0f}, Align::centre, true);
        // Numbers 1 to 5, each centred on its step: with a first step at x 100 and a step width of
        // 40, number 3 has i = 2 and sits at 100 + 40 * 2.5 = 200.
        for (int i = 0; i < 5; ++i)
            p.label (juce::String (i + 1),
                     {A::firstStepX + A::stepWidth * ((float)i + 0.5f),
                      MainPanelLayout::arpeggiatorDisplay.y + MainPanelLayout::arpeggiatorDisplay.h + 14.0f});
    }

    void printOutput (Printer& p)
    {
        using M = MainPanelLayout;
        // The frame's own top stands in for the header's bottom, so the plate has no band.
        paintModule (p.g, outputArea, outputArea.getY());
        const auto out = Print::roundKnob (M::outputKnob);
        Print::knobScale (p.g, out, 11, false, Palette::label);
        p.label ("OUTPUT", {out.centre.x, 0.5f * (out.pictureBottom + M::outputKnob.rect.y + M::outputKnob.rect.h)});
    }

    // The matrix panel draws its own display frame; its toggle draws no
    // picture, so its key face is printed here.
    void printMatrixToggle (Printer& p)
    {
        using M = MainPanelLayout;
        // The toggle draws no picture: its key face is printed here.
        const auto toggle = toRect (M::matrixToggle).reduced (10.0f, 8.0f);
        // The key face is smaller than the toggle's click area, by 10 units at either side and 8
        // at the top and bottom.
        juce::Path key;
        key.addRoundedRectangle (toggle, 8.0f);
        Light::castShadow (p.g, key, 3.0f, {1.5f, 3.0f}, 0.6f);
        p.g.setGradientFill (Light::across (toggle, Palette::graphiteLight, Palette::graphiteDark));
        p.g.fillPath (key);
        Light::bevel (p.g, key, 2.0f, 0.3f, 0.6f);
        p.label ("MOD", {toggle.getCentreX(), toggle.getCentreY() - 14.0f});
        p.label ("MATRIX", {toggle.getCentreX(), toggle.getCentreY() + 14.0f});
    }

    // The dark area of the global controls, open at the panel's bottom edge
    // (the bottom knobs' rectangles run past it), with the glide column.
    void printGlobal (Printer& p)
    {
        using M = MainPanelLayout;
        // Steps around the LFO panel's corner; the glide column rises on the
        // right, the oversampling key sits in the lower left step.
        juce::Path dark;
        // One path of four overlapping parts, so they share a single shadow and fill. Three of
        // them end at y 1330, past the background's 1308 rows, which hides their rounded lower
        // corners. The first and the last both end at x 2046, so the right edge is straight.
        dark.addRoundedRectangle (Rect (1356.0f, 1030.0f, 690.0f, 300.0f), frameCorner);
        dark.addRoundedRectangle (Rect (1330.0f, 1050.0f, 300.0f, 280.0f), frameCorner);
        dark.addRoundedRectangle (Rect (1190.0f, 1190.0f, 300.0f, 140.0f), frameCorner);
        dark.addRoundedRectangle (Rect (1776.0f, 872.0f, 270.0f, 300.0f), frameCorner);
        Light::castShadow (p.g, dark, 4.0f, {2.0f, 4.0f}, 0.5f);
        // The outline of the whole: each part's edge, then the fill over the
        // inner halves, so only the outer edge stays.
        p.g.setColour (Face::darkLine);
        // Twice the frame's line width, because the fill hides the inner half: of 6 units, 3 stay
        // visible outside. The stroke must therefore come before the fill.
        p.g.strokePath (dark, juce::PathStrokeType (2.0f * frameLineWidth));
        p.g.setColour (Face::dark);
        p.g.fillPath (dark);

        // Unlike Printer::knob, this centres the name between the picture and the canvas's bottom
        // edge, since the rectangles' own bottoms lie beyond it; the name is then raised by 2
        // units.
        const auto smallKnob = [&p] (SliderPlace place, const char* name, bool twoSided)
        {
            const auto k = Print::roundKnob (place);
            Print::knobScale (p.g, k, 11, twoSided, Palette::label);
            // The strip between the knob and the panel's bottom edge.
            p.label (name, {k.centre.x, 0.5f * (k.pictureBottom + canvasHeight) - 2.0f});
        };
        smallKnob (M::plateKnob, "REVERB", false);
        smallKnob (M::masterTuneKnob, "TUNE", true);
        smallKnob (M::pitchBendRangeKnob, "BEND", false);
        smallKnob (M::glideTimeKnob, "GLIDE", false);

        const auto lamp = toRect (M::plateLamp);
        // Printed inside the lamp's rectangle, from 6 units past its left edge.
        p.label ("PLATE", {lamp.getX() + 6.0f, lamp.getCentreY()}, Align::left);

        // Two-position switches: the lever's left and right.
        const auto mode = toRect (M::playingModeSwitch.rect);
        p.label ("MONO", {mode.getCentreX() - 38.0f, mode.getBottom() + 16.0f}, Align::centre, true);
        p.label ("POLY", {mode.getCentreX() + 38.0f, mode.getBottom() + 16.0f}, Align::centre, true);

        const auto curve = toRect (M::glideCurveSwitch.rect);
        p.label ("CURVE", {curve.getCentreX(), curve.getY() - 20.0f});
        p.label ("RATE", {curve.getX() - 4.0f, curve.getCentreY()}, Align::right, true);
        p.label ("TIME", {curve.getRight() + 4.0f, curve.getCentreY()}, Align::left, true);

        // Three positions, so the middle one is captioned above the switch, where it cannot run
        // into the names under the two ends.
        const auto glide = toRect (M::glideSwitch.rect);
        // Off and on under the lever's ends, legato above its middle.
        p.label ("OFF", {glide.getX() + 12.0f, glide.getBottom() + 16.0f}, Align::centre, true);
        p.label ("LEG", {glide.getCentreX(), glide.getY() - 12.0f}, Align::centre, true);
        p.label ("ON", {glide.getRight() - 12.0f, glide.getBottom() + 16.0f}, Align::centre, true);
    }
} // namespace

// The 6 extra units take in the outer half of the frame line and the nearest part of the plate's
// shadow, so an overlay also replaces the module's edge.
juce::Rectangle<float> oscillatorPatch()
{
    return toRect (OscillatorLayout::panel).expanded (6.0f);
}

juce::Rectangle<float> filterPatch()
{
    return toRect (FilterLayout::panel).expanded (6.0f);
}

// Paints the whole face even when the caller shows a part of it. The sheet has to be first because
// it covers everything; the modules follow on top. Drawing stays within the transform and clip
// already set on the context.
void paintPanelFace (juce::Graphics& g, const PixelFont& font, FaceVariant variant)
{
    Printer p (g, font);
    paintSheet (g);
    printTopBar (p);
    printOscillator (p, variant.oscillator);
    printFilter (p, variant.filter);
    printEnvelope (p);
    printNoise (p);
    printLfo (p);
    printMatrixToggle (p);
    printArpeggiator (p);
    printOutput (p);
    printGlobal (p);
}

// The empty braces select the default FaceVariant. The font is captured by reference, so it must
// still exist when the drawer runs.
Drawer background (const PixelFont& font)
{
    return [&font] (juce::Graphics& g, const Frame&) { paintPanelFace (g, font, {}); };
}

// drawnSize is the part of the canvas, from its top left corner, that the picture stands for;
// patch is the region inside it that gets painted. Outside the patch the picture stays transparent
// and lets the background show. Variant, patch and size are copied into the drawer, but the font
// is held by reference.
Drawer overlay (const PixelFont& font, FaceVariant variant, juce::Rectangle<float> patch, juce::Point<float> drawnSize)
{
    return [&font, variant, patch, drawnSize] (juce::Graphics& g, const Frame& frame)
    {
        // Maps canvas units to the picture's pixels: with a drawnSize of (708, 568) and a picture
        // of 709 by 569, the canvas point (708, 568) lands on the picture's far corner. It is set
        // before the clip, so that the patch is read in canvas units too.
        g.addTransform (
            juce::AffineTransform::scale ((float)frame.width / drawnSize.x, (float)frame.height / drawnSize.y));
        juce::Path area;
        area.addRoundedRectangle (patch, frameCorner);
        g.reduceClipRegion (area);
        paintPanelFace (g, font, variant);
    };
}
} // namespace Artwork
