#include "dsp/VCFilter.h"

#include "dsp/core/DSPHost.h"
