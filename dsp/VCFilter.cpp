#include "dsp/VCFilter.h"

#include "dsp/DSPHost.h"

double VCFilter::sampleRate() const noexcept
{
    return host->getSampleRate();
}
