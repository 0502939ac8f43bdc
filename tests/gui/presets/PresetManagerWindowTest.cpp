#include "ManagerTestSupport.h"
#include "support/gui/FakeInputState.h"
#include "tools/XlibSession.h"

#include <functional>
#include <gtest/gtest-spi.h>

// The manager in a real window (needs a display; scripts/test runs under
// Xvfb), with mouse and keys handed to the window's peer, so the framework's
// own dispatch runs: the focus a click gives the list, and the way a key
// takes from the focused list through its listeners.

namespace
{
class PresetManagerWindow : public ManagerFixture
{
protected:
    void SetUp() override
    {
        if (!XlibSession::canOpenDisplay())
            GTEST_SKIP() << "no X display";
        ManagerFixture::SetUp();
    }

    // Fresh presets and a fresh manager in its own window, with the keys.
    void openWindow()
    {
        if (manager != nullptr)
            manager->removeFromDesktop();
        manager.reset();
        peer = nullptr;
        shown.clear();
        a = makePreset ("A", 0.2f);
        b = makePreset ("B", 0.4f);
        auto& m = makeManager();
        m.setTopLeftPosition (60, 50);
        m.addToDesktop (0);
        m.setVisible (true);
        peer = m.getPeer();
        ASSERT_NE (peer, nullptr);
        ASSERT_TRUE (MessagePump::runUntil ([&m] { return m.isShowing(); }, 3000));
        peer->grabFocus();
        MessagePump::runUntil ([this] { return peer->isFocused(); }, 1000);
        MessagePump::runFor (100);
    }

    // The tests running beside this one open windows on the same display and
    // may take the X input focus at any moment; an attempt during which the
    // window lost it is void and runs again in a fresh window. The failures
    // of the last attempt count.
    void withKeyboardFocus (const std::function<void()>& scenario)
    {
        constexpr int attempts = 8;
        for (int attempt = 1;; ++attempt)
        {
            openWindow();
            testing::TestPartResultArray results;
            {
                const testing::ScopedFakeTestPartResultReporter intercept (
                    testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
                scenario();
            }
            const bool disturbed = peer == nullptr || !peer->isFocused();
            if (!disturbed || attempt == attempts)
            {
                for (int i = 0; i < results.size(); ++i)
                {
                    const auto& r = results.GetTestPartResult (i);
                    if (r.failed())
                        ADD_FAILURE_AT (r.file_name() != nullptr ? r.file_name() : "", r.line_number())
                            << r.message() << (disturbed ? "\n(the window lost the keyboard focus)" : "");
                }
                return;
            }
            juce::Thread::sleep (juce::Random::getSystemRandom().nextInt ({50, 400}));
        }
    }

    void TearDown() override
    {
        if (manager != nullptr)
            manager->removeFromDesktop();
        ManagerFixture::TearDown();
    }

    void send (juce::Point<float> at, juce::ModifierKeys mods)
    {
        input.pointer = at + manager->getPosition().toFloat();
        input.modifiers = mods;
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, mods,
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                time += 400); // far enough apart to be no double click
    }

    void clickAt (juce::Component& c, juce::Point<int> local)
    {
        const auto at = manager->getLocalPoint (&c, local).toFloat();
        send (at, {});
        send (at, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier));
        send (at, {});
        MessagePump::runFor (30);
    }

    void press (const juce::KeyPress& key)
    {
        peer->handleKeyPress (key);
        MessagePump::runFor (20);
    }

    // The browser opened, a preset picked with the mouse, the next one with
    // the keys, and Ctrl+S from the list.
    void browseLoadAndSave()
    {
        auto& m = *manager;
        clickAt (m.presetNameButton, m.presetNameButton.getLocalBounds().getCentre());
        ASSERT_TRUE (m.isBrowserOpen());

        // A click on the name of row 1 ("A"; "Default" heads the list) loads it
        // and gives the list the keys.
        const int rowHeight = m.presetList.getRowHeight();
        clickAt (m.presetList, {m.presetList.getWidth() - 20, rowHeight + rowHeight / 2});
        EXPECT_EQ (m.currentPresetPath, a.getFullPathName());
        EXPECT_NEAR (cutoff(), 0.2f, 0.005f);
        auto* focused = juce::Component::getCurrentlyFocusedComponent();
        ASSERT_NE (focused, nullptr);
        EXPECT_TRUE (focused == &m.presetList || m.presetList.isParentOf (focused));

        // Down moves to "B" and loads it.
        press (juce::KeyPress (juce::KeyPress::downKey));
        EXPECT_EQ (m.currentPresetPath, b.getFullPathName());
        EXPECT_NEAR (cutoff(), 0.4f, 0.005f);

        // Ctrl+S from the list overwrites "B" at once.
        setCutoff (0.7f);
        press (juce::KeyPress ('s', juce::ModifierKeys (juce::ModifierKeys::ctrlModifier), 's'));
        EXPECT_FALSE (m.isBrowserOpen());
        setCutoff (0.1f);
        ASSERT_TRUE (m.loadPresetFile (b));
        EXPECT_NEAR (cutoff(), 0.7f, 0.005f);
        EXPECT_TRUE (shown.empty());
    }

    FakeInputState input;
    juce::ComponentPeer* peer = nullptr;
    juce::int64 time = juce::Time::currentTimeMillis();
    juce::File a, b;
};
} // namespace

TEST_F (PresetManagerWindow, ClicksAndKeysBrowseLoadAndSaveFromTheList)
{
    withKeyboardFocus ([this] { browseLoadAndSave(); });
}
