#include "dsp/VCFilter.h"

#include "dsp/DSPHost.h"
