/*
 * Constructs one filter block on the section's own host and three views on that block.
 */
#include "dsp/filters/FilterSection.h"

#include <cmath>

FilterSection::FilterSection() : block (&host), highpassView (block), bandpassView (block), notchView (block) {}

void FilterSection::prepare (const juce::dsp::ProcessSpec& spec)
{
    host.setSampleRate (std::trunc (spec.sampleRate));
    host.setRateDivisor (1);
}
