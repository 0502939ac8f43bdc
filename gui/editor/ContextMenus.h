#pragma once

#include "gui/widgets/ButtonLAF.h"
#include "gui/widgets/MToggleButton.h"
#include "gui/widgets/SliderLAF.h"

#include <array>
#include <functional>
#include <juce_gui_basics/juce_gui_basics.h>

class PluginProcessor;

// The main panel's right-click popups, drawn inside the panel: the copy-from
// menus of the four panel selectors, the arpeggiator's hold-mode item and
// octave-range choice, and the unison detune knob. A left click on an item
// flashes it for 100 ms and carries the choice out at 150 ms; a left press
// anywhere else closes the popups, and the same press closes an open preset
// browser when it falls outside it.
//
// How the main panel hosts it:
//   - a member declared after detuneLAF and detuneKnob (which stay the
//     panel's, with their attachment among the panel's attachments) and
//     before the attachments; built last in the constructor with the
//     processor, the panel, the knob and its look-and-feel. It adds its
//     popups to the panel hidden;
//   - the panel's mouseDown, which hears presses on every nested child (the
//     panel listens to its own mouse with nested children), calls mouseDown
//     here with the same event;
//   - it fills `targets` once its controls exist (the selectors, the first
//     two oscillator lamps, the arpeggiator's key-hold switch and mode zones,
//     the unison button, the preset browser with its three questions);
//   - a selector change hides that selector's menu (vcoCopyMenu etc.);
//   - if the panel wants to hear the detune knob it adds itself as its
//     Slider::Listener.
// Every delayed step checks through a weak reference that its target still
// exists, so closing the editor with a step pending changes nothing.
//
// Message thread only.
class ContextMenus : private juce::Button::Listener
{
public:
    static constexpr int flashMs = 100;  // an item shows it was chosen
    static constexpr int actionMs = 150; // then the choice is carried out

    // The detune popup's background.
    class UnisonDetunePanel : public juce::Component
    {
    public:
        void paint (juce::Graphics&) override;
    };

    struct Targets
    {
        juce::Slider* vcoSelector = nullptr;
        juce::Slider* vcfSelector = nullptr;
        juce::Slider* egSelector = nullptr;
        juce::Slider* lfoSelector = nullptr;
        std::array<juce::Component*, 2> vcoLamps{}; // over keys 1 and 2 of vcoSelector
        juce::Component* keyHoldButton = nullptr;   // opens the hold-mode item
        juce::Array<juce::Component*> rangeZones;   // the mode switch and its zones: the range choice
        juce::Component* unisonButton = nullptr;    // opens the detune popup
        juce::Component* presetBrowser = nullptr;
        std::function<bool()> isBrowserOpen;   // its close button shows
        std::function<bool()> isBrowserAsking; // one of its question panels shows
        std::function<void()> closeBrowser;
    };

    ContextMenus (PluginProcessor& processor, juce::Component& mainPanel, juce::Slider& detuneKnob,
                  LAFs::SliderLAF& detuneLAF);
    ~ContextMenus() override;

    Targets targets;

    // A press anywhere in the main panel: a right click opens the popup of
    // what it hit, a left one makes a choice or closes the popups; either may
    // close the preset browser.
    void mouseDown (const juce::MouseEvent&);

    void hideInlineMenus();
    // Each fills one popup and shows it at (x, y) of the main panel, kept inside it.
    void showCopyFromVcoMenu (int x, int y);
    void showCopyFromVcfMenu (int x, int y);
    void showCopyFromLfoMenu (int x, int y);
    void showCopyFromEgMenu (int x, int y);
    void showArpHoldModeSwitch (int x, int y);
    void showArpRangeMenu (int x, int y);
    void showUnisonDetunePanel (int x, int y);

    // Pairs source[i] -> target[i], each a gesture with the host told; an ID
    // without a parameter skips its pair.
    void copyParameterValues (const juce::StringArray& source, const juce::StringArray& target);

    // Sizes in pixels for the main panel's current size.
    int itemWidth() const;
    int itemHeight() const;
    int envelopeMenuHeight() const;
    // Where a popup pw wide goes for a press at (x, y), clamped with height ph.
    juce::Point<int> popupPosition (int x, int y, int pw, int ph) const;

    // The popups and their contents (the panel and the tests read them).
    std::array<LAFs::ButtonLAF, 2> egCopyLAFs{{{21, false}, {21, false}}};
    juce::Component egCopyMenu;
    std::array<MToggleButton, 2> egCopyButtons;
    std::array<juce::StringArray, 2> egCopySources;
    juce::StringArray egCopyTarget;
    LAFs::ButtonLAF vcoCopyLAF{21, false};
    juce::Component vcoCopyMenu;
    MToggleButton vcoCopyButton;
    juce::StringArray vcoCopySource, vcoCopyTarget;
    LAFs::ButtonLAF vcfCopyLAF{21, false};
    juce::Component vcfCopyMenu;
    MToggleButton vcfCopyButton;
    juce::StringArray vcfCopySource, vcfCopyTarget;
    LAFs::ButtonLAF lfoCopyLAF{21, false};
    juce::Component lfoCopyMenu;
    MToggleButton lfoCopyButton;
    juce::StringArray lfoCopySource, lfoCopyTarget;
    juce::Component holdModeMenu;
    juce::Label holdModeLabel;
    juce::Component arpRangeMenu;
    std::array<juce::Label, 4> arpRangeLabels;
    UnisonDetunePanel detunePanel;
    juce::Label detuneLabel;

    // The parameter-ID lists of the copy-from menus, in pairing order.
    static const juce::StringArray vco1Ids, vco2Ids, vcf1Ids, vcf2Ids, lfo1Ids, lfo2Ids;
    static const std::array<juce::StringArray, 3> egIds;

private:
    void buttonClicked (juce::Button*) override;

    void initMenuItem (juce::Component& menu, MToggleButton& item, LAFs::ButtonLAF& laf);
    void initLabel (juce::Component& menu, juce::Label& label);
    void initDetunePanel();
    void showSingleItemMenu (juce::Component& menu, MToggleButton& item, LAFs::ButtonLAF& laf, const juce::String& name,
                             int x, int y);
    void popUp (juce::Component& menu);
    void rightClick (const juce::MouseEvent&, juce::Point<int> at);
    void leftClick (const juce::MouseEvent&);
    void closeBrowserOnOutsidePress (juce::Point<float> at);
    bool isInsidePopup (const juce::Component* component) const;
    juce::Rectangle<int> boundsInPanel (const juce::Component* component) const;

    void copyFrom (juce::Button& item, const juce::StringArray& source, const juce::StringArray& target,
                   juce::Component& menu);
    // Highlights the label now and back after flashMs; then runs the choice
    // at actionMs and hides the menu, both only while this object lives.
    void chooseLabel (juce::Label& label, juce::Component& menu, std::function<void (ContextMenus&)> choice);
    void chooseHoldMode();
    void chooseRange (int octaves);

    PluginProcessor& processor;
    juce::Component& mainPanel;
    juce::Slider& detuneKnob;
    LAFs::SliderLAF& detuneLAF;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ContextMenus)
    JUCE_DECLARE_NON_COPYABLE (ContextMenus)
};
