#pragma once

#include <juce_core/juce_core.h>

// Where tests leave files for a person to look at, such as the picture behind
// a failed pixel check: $TAVRO_TEST_OUTPUT when set, else tests/gui-output in
// the build folder.
class TestOutput
{
public:
    static juce::File folder();

    // <folder>/<Suite>.<Test>[-label]<extension> for the running test
    // (parameterised names made safe for a file name).
    static juce::File fileForCurrentTest (const juce::String& label, const juce::String& extension);
};
