#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <vector>

// Helpers for the widget tests: mouse events to hand to handlers directly (no
// window needed), the editor's pixel font, and pictures compared with the
// film-strip pictures they should show.

// A mouse event on `component` at `at` (its own coordinates), as the framework
// would send it; each call gets a later time, as real events do.
juce::MouseEvent mouseEventAt (juce::Component& component, juce::Point<float> at, juce::ModifierKeys mods = {});

// A press and a release as the framework delivers them: the component's own
// handler first, then the listener registered on it.
void press (juce::Component& component, juce::MouseListener& listener, juce::Point<float> at, juce::ModifierKeys mods);
void release (juce::Component& component, juce::MouseListener& listener, juce::Point<float> at,
              juce::ModifierKeys mods);

juce::ModifierKeys leftButton (int extraFlags = 0);
juce::ModifierKeys rightButton (int extraFlags = 0);

// The embedded pixel font as the default typeface while this lives, as the
// editor installs it.
class ScopedPixelFont
{
public:
    ScopedPixelFont();
    ~ScopedPixelFont();
    ScopedPixelFont (const ScopedPixelFont&) = delete;
    ScopedPixelFont& operator= (const ScopedPixelFont&) = delete;
};

// True when the pixels of `image` at `at` are exactly those of `picture`.
bool showsPicture (const juce::Image& image, juce::Point<int> at, const juce::Image& picture);

// The index of the one picture that `image` shows exactly at `at`, -1 when
// none does and -2 when several do.
int shownPicture (const juce::Image& image, juce::Point<int> at, const std::vector<juce::Image>& pictures);

// True when every pixel of `area` is fully transparent.
bool isEmpty (const juce::Image& image, juce::Rectangle<int> area);

// The largest alpha, and the lowest brightness (of the colours, whatever
// their alpha), in `area`.
int maxAlpha (const juce::Image& image, juce::Rectangle<int> area);
float minBrightness (const juce::Image& image, juce::Rectangle<int> area);
