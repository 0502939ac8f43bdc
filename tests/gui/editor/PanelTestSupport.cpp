/*
 * Gives panel tests parameter access by ID, panels placed on the design canvas, and synthetic
 * mouse input. The fixture methods all go through its own processor, while the free functions take
 * the processor or component to work on. A test typically builds a panel, lays it out in pixels
 * and then clicks or drags it, because the gestures aim at the component's middle and so depend on
 * its bounds. The gestures call the mouse handlers directly, so mouse listeners attached to the
 * component are not told.
 */
#include "PanelTestSupport.h"

#include <BinaryData.h>

juce::RangedAudioParameter& PanelTest::parameter (const juce::String& id)
{
    auto* p = processor.getValueTreeState().getParameter (id);
    // A mistyped ID ends the test with its name in the message instead of dereferencing null.
    if (p == nullptr)
        throw std::runtime_error ("no parameter " + id.toStdString());
    return *p;
}

float PanelTest::plainValue (const juce::String& id)
{
    auto& p = parameter (id);
    // getValue() is normalised to 0..1; the parameter's own range maps it back to plain units.
    return p.convertFrom0to1 (p.getValue());
}

void PanelTest::setPlainValue (const juce::String& id, float value)
{
    auto& p = parameter (id);
    p.setValueNotifyingHost (p.convertTo0to1 (value));
}

juce::MemoryBlock PanelTest::savedState()
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

void PanelTest::loadState (const juce::MemoryBlock& state)
{
    processor.setStateInformation (state.getData(), (int)state.getSize());
}

namespace
{
template <typename Panel> std::unique_ptr<Panel> makeAt (PluginProcessor& p, PanelLayout::CanvasRect r)
{
    return std::make_unique<Panel> (p, r.x, r.y, r.w, r.h);
}
} // namespace

std::unique_ptr<VCO1_GUI> makeVco1 (PluginProcessor& p)
{
    return makeAt<VCO1_GUI> (p, VCO1_GUI::Layout::panel);
}
std::unique_ptr<VCO2_GUI> makeVco2 (PluginProcessor& p)
{
    return makeAt<VCO2_GUI> (p, VCO2_GUI::Layout::panel);
}
std::unique_ptr<VCO3_GUI> makeVco3 (PluginProcessor& p)
{
    return makeAt<VCO3_GUI> (p, VCO3_GUI::Layout::panel);
}
std::unique_ptr<VCF1_GUI> makeVcf1 (PluginProcessor& p)
{
    return makeAt<VCF1_GUI> (p, VCF1_GUI::Layout::panel);
}
std::unique_ptr<VCF2_GUI> makeVcf2 (PluginProcessor& p)
{
    return makeAt<VCF2_GUI> (p, VCF2_GUI::Layout::panel);
}
std::unique_ptr<NoiseGUI> makeNoise (PluginProcessor& p)
{
    return makeAt<NoiseGUI> (p, NoiseGUI::Layout::panel);
}

std::unique_ptr<EG_GUI> makeEnvelope (PluginProcessor& p, int envelope)
{
    const auto r = EG_GUI::Layout::panel;
    // The stage names are appended straight to the number: envelope 1 gives "ol_tvr_eg1atck_s".
    const juce::String eg = "ol_tvr_eg" + juce::String (envelope);
    return std::make_unique<EG_GUI> (p, r.x, r.y, r.w, r.h, eg + "atck_s", eg + "dcy_s", eg + "stn_s", eg + "rls_s");
}

std::unique_ptr<LFO_GUI> makeLfo (PluginProcessor& p, int lfo)
{
    const auto r = LFO_GUI::Layout::panel;
    const juce::String id = "ol_tvr_lfo" + juce::String (lfo);
    // Only LFO 2 is given a mono ID; the others pass an empty string in its place.
    return std::make_unique<LFO_GUI> (p, r.x, r.y, r.w, r.h, id + "rate_s", id + "wave_s", id + "delay_s",
                                      id + "depth_s", id + "trig_b", id + "sync_b",
                                      lfo == 2 ? id + "mono_b" : juce::String());
}

void layOutForEditor (ModulePanel& panel, int editorWidth, int editorHeight)
{
    const auto r = PanelLayout::canvasToPixels (panel.canvasBounds, editorWidth, editorHeight);
    panel.setBounds (r.x, r.y, r.w, r.h);
}

juce::MouseEvent mouseEventAt (juce::Component& component, juce::Point<float> at, juce::ModifierKeys mods)
{
    static juce::int64 lastMs = 0;
    // Two events within one millisecond still get rising times: after 1000, a clock still at 1000
    // gives 1001. The static counter is shared by all callers in the process.
    lastMs = juce::jmax (lastMs + 1, juce::Time::currentTimeMillis());
    const juce::Time time (lastMs);
    const auto source = juce::Desktop::getInstance().getMainMouseSource();
    // Press position and time equal the event's own, even for drags, so the event itself reports
    // no distance from its start.
    return juce::MouseEvent (source, at, mods, juce::MouseInputSource::defaultPressure,
                             juce::MouseInputSource::defaultOrientation, juce::MouseInputSource::defaultRotation,
                             juce::MouseInputSource::defaultTiltX, juce::MouseInputSource::defaultTiltY, &component,
                             &component, time, at, time, 1, false);
}

juce::ModifierKeys leftButton (int extraFlags)
{
    return juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | extraFlags);
}

void click (juce::Component& component, juce::ModifierKeys mods)
{
    const auto centre = component.getLocalBounds().getCentre().toFloat();
    component.mouseDown (mouseEventAt (component, centre, mods));
    component.mouseUp (mouseEventAt (component, centre, mods));
}

void drag (juce::Component& component, juce::Point<float> by)
{
    const auto centre = component.getLocalBounds().getCentre().toFloat();
    component.mouseDown (mouseEventAt (component, centre, leftButton()));
    // Two steps, so a drag by 40 pixels passes through 20 and is released at 40.
    component.mouseDrag (mouseEventAt (component, centre + by * 0.5f, leftButton()));
    component.mouseDrag (mouseEventAt (component, centre + by, leftButton()));
    component.mouseUp (mouseEventAt (component, centre + by, leftButton()));
}

juce::Label* valueBoxOf (juce::Slider& slider)
{
    // Looks at direct children only and returns the first label.
    for (auto* child : slider.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            return label;
    return nullptr;
}

ScopedPixelFont::ScopedPixelFont()
{
    juce::LookAndFeel::getDefaultLookAndFeel().setDefaultSansSerifTypeface (
        juce::Typeface::createSystemTypefaceFor (BinaryData::Unifont_otf, (size_t)BinaryData::Unifont_otfSize));
    // Fonts resolved earlier may hold the former default, so the cached typefaces are dropped.
    juce::Typeface::clearTypefaceCache();
}

ScopedPixelFont::~ScopedPixelFont()
{
    // Null returns to the system default, not to a typeface set before, so these scopes must not
    // be nested.
    juce::LookAndFeel::getDefaultLookAndFeel().setDefaultSansSerifTypeface (nullptr);
    juce::Typeface::clearTypefaceCache();
}
