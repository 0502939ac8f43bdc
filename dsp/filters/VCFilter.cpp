#include "dsp/filters/VCFilter.h"

#include "dsp/core/DSPHost.h"
