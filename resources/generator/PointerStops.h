#pragma once

#include <vector>

// Where the stepped knobs point, in degrees clockwise from straight up,
// worked out from the panels' layout tables: each stop points at the centre
// of the mark the panel prints for it (and lays its click area over), so a
// knob's pointer and its printed mark cannot disagree.
namespace Artwork::PointerStops
{
// A continuous knob's angle for `value` of 0 .. `maximum`.
float travelAngle (float value, float maximum);

// The four-position pointer knob shared by the filter type, noise type and
// LFO shape: each stop is the mean of the three panels' marks.
std::vector<float> fourPositions();

// The oscillators' range knob: the marks 32 to 2.
std::vector<float> fiveMarkRange();

// The third oscillator's range knob: the marks 64 to 4, one lower.
std::vector<float> sixMarkRange();
} // namespace Artwork::PointerStops
