#pragma once

#include "gui/editor/EG_GUI.h"
#include "gui/editor/LFO_GUI.h"
#include "gui/editor/NoiseGUI.h"
#include "gui/editor/VCF1_GUI.h"
#include "gui/editor/VCF2_GUI.h"
#include "gui/editor/VCO1_GUI.h"
#include "gui/editor/VCO2_GUI.h"
#include "gui/editor/VCO3_GUI.h"
#include "processor/PluginProcessor.h"
#include "support/gui/FakeInputState.h"

#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>

// Module panels on a real processor, as the main panel builds them, with the
// pointer and modifier keys under the test's control.
class PanelTest : public testing::Test
{
public:
    PluginProcessor processor;
    FakeInputState input;

    juce::RangedAudioParameter& parameter (const juce::String& id);
    // The parameter's value in its own units.
    float plainValue (const juce::String& id);
    // As a host or automation would set it, on this (the message) thread.
    void setPlainValue (const juce::String& id, float value);

    // The processor's saved state as it is now.
    juce::MemoryBlock savedState();
    void loadState (const juce::MemoryBlock& state);
};

// The panels with the main panel's canvas rectangles and IDs.
std::unique_ptr<VCO1_GUI> makeVco1 (PluginProcessor&);
std::unique_ptr<VCO2_GUI> makeVco2 (PluginProcessor&);
std::unique_ptr<VCO3_GUI> makeVco3 (PluginProcessor&);
std::unique_ptr<VCF1_GUI> makeVcf1 (PluginProcessor&);
std::unique_ptr<VCF2_GUI> makeVcf2 (PluginProcessor&);
std::unique_ptr<EG_GUI> makeEnvelope (PluginProcessor&, int envelope);
std::unique_ptr<NoiseGUI> makeNoise (PluginProcessor&);
std::unique_ptr<LFO_GUI> makeLfo (PluginProcessor&, int lfo);

// The panel at the pixel size the main panel gives it in an editor of
// width x height.
void layOutForEditor (ModulePanel& panel, int editorWidth, int editorHeight);

// Mouse events handed straight to a component, as the framework would send
// them (no window needed); each gets a later time, as real events do.
juce::MouseEvent mouseEventAt (juce::Component& component, juce::Point<float> at, juce::ModifierKeys mods = {});
juce::ModifierKeys leftButton (int extraFlags = 0);
// A left click (press and release) in the middle of the component.
void click (juce::Component& component, juce::ModifierKeys mods = leftButton());
// A left-button drag by `by` pixels from the component's middle.
void drag (juce::Component& component, juce::Point<float> by);

// The value box of a slider, null when it has none.
juce::Label* valueBoxOf (juce::Slider& slider);

// The embedded pixel font as the default typeface while this lives, as the
// editor installs it.
class ScopedPixelFont
{
public:
    ScopedPixelFont();
    ~ScopedPixelFont();
    ScopedPixelFont (const ScopedPixelFont&) = delete;
    ScopedPixelFont& operator= (const ScopedPixelFont&) = delete;
};
