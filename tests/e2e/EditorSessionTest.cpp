#include "e2e/HostSession.h"

#include <gtest/gtest.h>

// The host side of the end-to-end tests: the editor opens in a window on
// the host's own display, the window's place is reported, parameters and
// presets are read back, and the editor closes and opens again in one run.
TEST (EditorSession, OpensReportsClosesAndOpensAgain)
{
    HostSession host ({"--set", "ol_tvr_glide_s=1"});
    ASSERT_TRUE (host.isReady()) << host.transcript();
    EXPECT_TRUE (host.getDisplay().startsWith (":")) << host.transcript();
    const auto opened = host.getStartup();
    EXPECT_GT (opened.get ("window").getLargeIntValue(), 0) << host.transcript();
    EXPECT_EQ (opened.get ("size"), "1033x654");
    EXPECT_EQ (host.getWindowBounds(), juce::Rectangle<int> (0, 0, 1033, 654));

    // Every parameter once, by its host-side id; one by the plug-in's id.
    const auto all = host.ask ("params");
    ASSERT_FALSE (all.failed()) << all.text();
    EXPECT_GT (all.getAll ("param").size(), 200);
    EXPECT_EQ (host.parameter ("ol_tvr_glide_s"), 1.0);
    const auto unknown = host.ask ("params no_such_parameter");
    EXPECT_EQ (unknown.getAll ("fail").size(), 1) << unknown.text();

    // A fresh HOME: the plug-in has written its Default preset and nothing else.
    EXPECT_EQ (host.presets(), juce::StringArray ("Default.TVRPreset")) << host.transcript();

    const auto closed = host.ask ("close");
    EXPECT_EQ (closed.get ("closed"), "yes") << closed.text();
    EXPECT_EQ (host.ask ("window").get ("window"), "0");
    EXPECT_EQ (host.ask ("close").get ("closed"), "no");

    const auto reopened = host.ask ("open");
    ASSERT_FALSE (reopened.failed()) << reopened.text();
    EXPECT_GT (reopened.get ("window").getLargeIntValue(), 0);
    EXPECT_TRUE (host.ask ("open").failed()) << "a second open while open";
    EXPECT_TRUE (host.ask ("no-such-command").failed());
    EXPECT_TRUE (host.ask ("size 3x3").failed());
    EXPECT_TRUE (host.ask ("idle forever").failed());
    EXPECT_EQ (host.quit(), 0) << host.transcript();
}
