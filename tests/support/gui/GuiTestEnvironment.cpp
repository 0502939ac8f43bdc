#include "tools/XlibSession.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

namespace
{
// GUI suites link this next to the common test main (which gives the process
// its fresh HOME): JUCE's GUI side runs around all the tests, on the main
// thread, which becomes the message thread. Listing the tests starts nothing.
class GuiTestEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
        // Before anything opens the display, for the tests that use a real
        // window under Xvfb; without a display nothing here needs one.
        XlibSession::prepare();
        juce = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
    }

    void TearDown() override { juce.reset(); }

private:
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juce;
};

// gtest owns and runs it.
[[maybe_unused]] testing::Environment* const environment = testing::AddGlobalTestEnvironment (new GuiTestEnvironment);
} // namespace
