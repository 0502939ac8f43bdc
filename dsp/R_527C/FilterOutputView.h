#pragma once

#include "dsp/R_527C/FilterBlock.h"

namespace R_527C
{
// A pull-style view on one extra output of a filter block's running model.
// It drives the block for the tick and reads the model's output (in the
// model's own scale, before the block's output gain). Nothing in the voices
// pulls these; they exist for patching filter outputs block by block.
template <float (VCFilter::*modelOutput)() const> class FilterOutputView : public IBlock
{
public:
    explicit FilterOutputView (FilterBlock& filterBlock) noexcept : IBlock (filterBlock.getHost()), block (filterBlock)
    {
    }

    double process (const TickContext& context) override
    {
        block.process (context);
        last = (block.getActiveModel().*modelOutput)();
        return last;
    }

    double lastOutput() const override { return last; }

private:
    FilterBlock& block;
    double last = 0.0;
};

using HighpassBlock = FilterOutputView<&VCFilter::highpassOutput>;
using BandpassBlock = FilterOutputView<&VCFilter::bandpassOutput>;
using NotchpassBlock = FilterOutputView<&VCFilter::notchOutput>;
} // namespace R_527C
