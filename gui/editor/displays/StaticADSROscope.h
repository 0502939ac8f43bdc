#pragma once

#include <array>
#include <juce_gui_basics/juce_gui_basics.h>

// The shape of one envelope, from its four parameters: attack, decay and
// release as shares of the width, sustain as a height, with the sustain
// stretch always a quarter of the whole. It repaints only when a call
// changes what it shows. Message thread only.
class StaticADSROscope : public juce::Component
{
public:
    // The starting shape (shares and level after the mapping).
    StaticADSROscope (float attack = 0.1f, float decay = 0.2f, float sustain = 0.7f, float release = 0.2f);

    // The parameters in their own units: attack 0.05..10000, decay and
    // release 1..20000 (each taken to the 0.4 power of its place in its
    // range, so that short times get most of the width), sustain 0..1.
    void setEnvelope (float attack, float decay, float sustain, float release);

    float getAttack() const { return attack; }
    float getDecay() const { return decay; }
    float getSustain() const { return sustain; }
    float getRelease() const { return release; }

    // Start, peak, sustain start, sustain end and end, for w x h pixels.
    std::array<juce::Point<float>, 5> createPoints (float w, float h) const;

    void paint (juce::Graphics&) override;

private:
    float attack, decay, sustain, release;
};
