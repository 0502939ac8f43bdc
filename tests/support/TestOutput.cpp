/*
 * Picks the folder for test files and derives each file's name from the running test, so different
 * tests do not overwrite each other's output.
 */
#include "support/TestOutput.h"

#include <cstdlib>
#include <gtest/gtest.h>

juce::File TestOutput::folder()
{
    // A variable that is set but empty counts as unset.
    const char* chosen = std::getenv ("TAVRO_TEST_OUTPUT");
    return juce::File (chosen != nullptr && *chosen != 0 ? juce::String (chosen)
                                                         : juce::String (TAVRO_TEST_OUTPUT_DIR));
}

juce::File TestOutput::fileForCurrentTest (const juce::String& label, const juce::String& extension)
{
    juce::String name ("outside-a-test");
    if (const auto* test = testing::UnitTest::GetInstance()->current_test_info())
        name = juce::String (test->test_suite_name()) + "." + test->name();
    if (label.isNotEmpty())
        name << "-" << label;
    return folder().getChildFile (juce::File::createLegalFileName (name.replaceCharacter ('/', '_')) + extension);
}
