#pragma once

#include "dsp/R_527C/FilterBlock.h"
#include "dsp/R_527C/FilterOutputView.h"
#include "dsp/core/DSPHost.h"

#include <juce_dsp/juce_dsp.h>

// The filter half of a DSP unit: its own sample-rate host and one multi-mode
// filter block. Audio thread for processing and the setters; prepare() only
// while the section is not processing.
class FilterSection
{
public:
    FilterSection();

    // The filters run at the integer part of the processing rate.
    void prepare (const juce::dsp::ProcessSpec& spec);

    void processSample (double& sample) noexcept { block.processSample (sample); }
    // See R_527C::FilterBlock::processChunk.
    void processChunk (double* samples, int n, const float* cutoffTargets, const float* resonanceTargets) noexcept
    {
        block.processChunk (samples, n, cutoffTargets, resonanceTargets);
    }

    void setCutoff (float hz) noexcept { block.setCutoffTarget (hz); }
    void setResonance (float resonance) noexcept { block.setResonanceTarget (resonance); }
    void setFilterModel (int32_t model) noexcept { block.setModel (model); }
    void setFilterMode (int32_t mode) noexcept { block.setMode (mode); }
    void reset() noexcept { block.reset(); }

    DSPHost& getHost() noexcept { return host; }
    const DSPHost& getHost() const noexcept { return host; }
    R_527C::FilterBlock& getBlock() noexcept { return block; }
    const R_527C::FilterBlock& getBlock() const noexcept { return block; }
    R_527C::HighpassBlock& getHighpassView() noexcept { return highpassView; }
    R_527C::BandpassBlock& getBandpassView() noexcept { return bandpassView; }
    R_527C::NotchpassBlock& getNotchView() noexcept { return notchView; }

private:
    // The host outlives its clients: declared first, destroyed last.
    DSPHost host;
    R_527C::FilterBlock block;
    R_527C::HighpassBlock highpassView;
    R_527C::BandpassBlock bandpassView;
    R_527C::NotchpassBlock notchView;
};
