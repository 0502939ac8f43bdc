/*
 * Opens, fills and hides popups that are children of the main panel, and writes the picked choice
 * to the parameters. A press enters at mouseDown: rightClick matches the pressed control or
 * position against targets and calls a show method, while leftClick handles the label items. Copy
 * items arrive through buttonClicked instead. Both routes end in two delayed steps: the highlight
 * is taken back, then the parameters are written and the popup hidden. A copy menu stores its
 * source and target ID lists when it is shown, and a later click copies by those lists.
 */
#include "gui/editor/ContextMenus.h"

#include "gui/editor/DelayedCall.h"
#include "processor/PluginProcessor.h"

namespace
{
// Popup sizes in the 1033 x 654 design frame.
constexpr float designWidth = 1033.0f;
constexpr float designHeight = 654.0f;
constexpr float itemDesignWidth = 100.0f;
constexpr float itemDesignHeight = 20.0f;
constexpr float envelopeMenuDesignHeight = 40.0f;
constexpr float detuneDesignWidth = 75.0f;
constexpr float detuneDesignHeight = 50.0f;
// The range choice keeps its top this many item heights above the bottom
// edge, a little more than its four rows.
constexpr float rangeClampRows = 4.4f;
// Must match the size of arpRangeLabels and the number of rangeTexts, since the loops below index
// both with it.
constexpr int numRanges = 4;
// Shares of the detune popup: the label's height, the knob's rectangle.
constexpr float detuneLabelShare = 0.3f;
constexpr float detuneFontShare = 0.9f;
constexpr double knobXShare = 0.05, knobYShare = 0.5, knobWShare = 0.9, knobHShare = 0.4;
constexpr int knobTextBoxWidth = 80;
constexpr int knobTextBoxHeight = 20;
// What the mirror's hold-mode value is above while "Classic" is on.
constexpr float holdModeClassicAbove = 0.5f;
// The oscillator selector's keys 1 and 2 take this share of its width.
constexpr float vcoKeysOneAndTwoShare = 0.7f;

// The leading byte is alpha: E6 is 230 of 255, so the popups let about a tenth of the panel behind
// them show through.
const juce::Colour labelColour{0xE6D3D3D3};
const juce::Colour labelChosenColour{0xE6555555};
const juce::Colour detunePanelColour{0xE6555555};

const juce::String copyFromPrefix = "Copy from ";
// These two IDs serve the writes through the value tree. The current settings are read from the
// processor's mirror instead, by FixedParameter.
const juce::String holdModeId = "ol_tvr_arpholdmode_b";
const juce::String rangeId = "ol_tvr_arpmodrange_s";
const juce::StringArray rangeTexts{"0 Oct", "1 Oct", "2 Oct", "3 Oct"};

// Builds the four IDs of envelope n: for 1 the first is "ol_tvr_eg1atck_s". One fixed order for
// every envelope lets any two lists be paired entry by entry.
juce::StringArray envelopeIds (int n)
{
    const juce::String eg = "ol_tvr_eg" + juce::String (n);
    return {eg + "atck_s", eg + "dcy_s", eg + "stn_s", eg + "rls_s"};
}

// Works only on a button that wears a ButtonLAF; with another look it does nothing. The flag lives
// in the look, not in the button, so the button has to be told to repaint.
void setSelected (juce::Button& item, bool selected)
{
    if (auto* laf = dynamic_cast<LAFs::ButtonLAF*> (&item.getLookAndFeel()))
    {
        laf->selected = selected;
        item.repaint();
    }
}
} // namespace

// Entry i of one list is copied to entry i of its partner, so both must keep the same order. An
// entry added to just one of them, at its end, has no partner and is not copied.
const juce::StringArray ContextMenus::vco1Ids{"ol_tvr_vco1gain_s", "ol_tvr_vco1tune_s",  "ol_tvr_vco1range_s",
                                              "ol_tvr_vco1wave_s", "ol_tvr_vco1width_s", "ol_tvr_vco1tof1_b",
                                              "ol_tvr_vco1tof2_b"};
const juce::StringArray ContextMenus::vco2Ids{"ol_tvr_vco2gain_s", "ol_tvr_vco2tune_s",  "ol_tvr_vco2range_s",
                                              "ol_tvr_vco2wave_s", "ol_tvr_vco2width_s", "ol_tvr_vco2tof1_b",
                                              "ol_tvr_vco2tof2_b"};
const juce::StringArray ContextMenus::vcf1Ids{"ol_tvr_vcf1freq_s", "ol_tvr_vcf1res_s", "ol_tvr_vcf1type_s",
                                              "ol_tvr_vcf1pan_s",  "ol_tvr_vcf1env_s", "ol_tvr_vcf1keyb_s"};
const juce::StringArray ContextMenus::vcf2Ids{"ol_tvr_vcf2freq_s", "ol_tvr_vcf2res_s", "ol_tvr_vcf2type_s",
                                              "ol_tvr_vcf2pan_s",  "ol_tvr_vcf2env_s", "ol_tvr_vcf2keyb_s"};
const juce::StringArray ContextMenus::lfo1Ids{"ol_tvr_lfo1rate_s",  "ol_tvr_lfo1wave_s", "ol_tvr_lfo1delay_s",
                                              "ol_tvr_lfo1depth_s", "ol_tvr_lfo1trig_b", "ol_tvr_lfo1sync_b"};
const juce::StringArray ContextMenus::lfo2Ids{"ol_tvr_lfo2rate_s",  "ol_tvr_lfo2wave_s", "ol_tvr_lfo2delay_s",
                                              "ol_tvr_lfo2depth_s", "ol_tvr_lfo2trig_b", "ol_tvr_lfo2sync_b"};
// Index 0 holds envelope 1, hence the "- 1" wherever an envelope number picks a list.
const std::array<juce::StringArray, 3> ContextMenus::egIds{envelopeIds (1), envelopeIds (2), envelopeIds (3)};

void ContextMenus::UnisonDetunePanel::paint (juce::Graphics& g)
{
    g.fillAll (detunePanelColour);
}

ContextMenus::ContextMenus (PluginProcessor& p, juce::Component& panel, juce::Slider& knob, LAFs::SliderLAF& knobLaf)
    : processor (p), mainPanel (panel), detuneKnob (knob), detuneLAF (knobLaf)
{
    // Each item gets a look of its own, because the highlight flag and the picture size are stored
    // there: with a shared look, choosing one envelope item would highlight both.
    for (size_t i = 0; i < egCopyButtons.size(); ++i)
        initMenuItem (egCopyMenu, egCopyButtons[i], egCopyLAFs[i]);
    initMenuItem (vcoCopyMenu, vcoCopyButton, vcoCopyLAF);
    initMenuItem (vcfCopyMenu, vcfCopyButton, vcfCopyLAF);
    initMenuItem (lfoCopyMenu, lfoCopyButton, lfoCopyLAF);
    // addChildComponent leaves the visibility alone and a plain component starts out invisible, so
    // the menus stay hidden until popUp shows them.
    for (auto* menu : {&egCopyMenu, &vcoCopyMenu, &vcfCopyMenu, &lfoCopyMenu})
        mainPanel.addChildComponent (*menu);

    initLabel (holdModeMenu, holdModeLabel);
    mainPanel.addChildComponent (holdModeMenu);

    for (size_t i = 0; i < arpRangeLabels.size(); ++i)
    {
        arpRangeLabels[i].setText (rangeTexts[(int)i], juce::dontSendNotification);
        initLabel (arpRangeMenu, arpRangeLabels[i]);
    }
    mainPanel.addChildComponent (arpRangeMenu);

    initDetunePanel();
}

// The items need no explicit detaching: in the class each copy look is declared before the button
// that uses it, so it is destroyed after that button. Keep that order when adding a menu.
ContextMenus::~ContextMenus() = default;

void ContextMenus::initMenuItem (juce::Component& menu, MToggleButton& item, LAFs::ButtonLAF& laf)
{
    // An item is an action, not a switch: a click must not flip a toggle state that would still be
    // set the next time the menu opens.
    item.setClickingTogglesState (false);
    item.setLookAndFeel (&laf);
    menu.addAndMakeVisible (item);
    item.addListener (this);
}

void ContextMenus::initLabel (juce::Component& menu, juce::Label& label)
{
    label.setJustificationType (juce::Justification::centred);
    // The label itself has to receive the press, because leftClick recognises an item by comparing
    // the event's component with the label's address.
    label.setInterceptsMouseClicks (true, false);
    label.setColour (juce::Label::backgroundColourId, labelColour);
    label.setColour (juce::Label::textColourId, juce::Colours::black);
    menu.addAndMakeVisible (label);
}

void ContextMenus::initDetunePanel()
{
    detuneKnob.setTextBoxStyle (juce::Slider::TextBoxBelow, false, knobTextBoxWidth, knobTextBoxHeight);
    detuneKnob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    detuneKnob.setLookAndFeel (&detuneLAF);
    detuneLabel.setText ("Detune", juce::dontSendNotification);
    detuneLabel.setJustificationType (juce::Justification::centred);
    // Presses on the caption go through to the popup behind it. That still counts as inside for
    // isInsidePopup, so they do not close it.
    detuneLabel.setInterceptsMouseClicks (false, false);
    detuneLabel.setColour (juce::Label::textColourId, juce::Colours::white);
    detunePanel.addAndMakeVisible (detuneLabel);
    // The knob belongs to the caller; here it only becomes a child of the popup, so showing and
    // hiding the popup shows and hides the knob with it.
    detunePanel.addAndMakeVisible (detuneKnob);
    mainPanel.addChildComponent (detunePanel);
}

//==============================================================================
int ContextMenus::itemWidth() const
{
    // Scales with the panel and drops the fraction: a panel 1550 wide gives 1550 * 100 / 1033 =
    // 150.04, so 150. A panel without a size gives 0.
    return (int)((float)mainPanel.getWidth() * itemDesignWidth / designWidth);
}

int ContextMenus::itemHeight() const
{
    return (int)((float)mainPanel.getHeight() * itemDesignHeight / designHeight);
}

int ContextMenus::envelopeMenuHeight() const
{
    return (int)((float)mainPanel.getHeight() * envelopeMenuDesignHeight / designHeight);
}

juce::Point<int> ContextMenus::popupPosition (int x, int y, int pw, int ph) const
{
    // Keeps the far edge inside: with a panel 1033 wide and a popup of 100, a press at 1000 gives
    // 933. A negative position becomes 0, and so does that of a popup larger than the panel, which
    // then sticks out at the right or bottom only.
    const auto clamp = [] (int v, int size, int extent)
    { return v < 0 ? 0 : juce::jmin (v, juce::jmax (0, extent - size)); };
    return {clamp (x, pw, mainPanel.getWidth()), clamp (y, ph, mainPanel.getHeight())};
}

void ContextMenus::popUp (juce::Component& menu)
{
    menu.setVisible (true);
    // Other children of the panel may lie above the popup, so it is raised each time. The false
    // leaves the keyboard focus where it is.
    menu.toFront (false);
}

void ContextMenus::hideInlineMenus()
{
    // The show methods do not close each other's popups, so rightClick calls this first to have
    // one open at a time. A new popup must be added both here and in isInsidePopup; missing there,
    // a left press on it would close it.
    for (auto* popup : std::initializer_list<juce::Component*>{&vcoCopyMenu, &vcfCopyMenu, &egCopyMenu, &lfoCopyMenu,
                                                               &holdModeMenu, &arpRangeMenu, &detunePanel})
        popup->setVisible (false);
}

void ContextMenus::showSingleItemMenu (juce::Component& menu, MToggleButton& item, LAFs::ButtonLAF& laf,
                                       const juce::String& name, int x, int y)
{
    const int w = itemWidth();
    const int h = itemHeight();
    item.setButtonText (copyFromPrefix + name);
    menu.setBounds (juce::Rectangle<int> (w, h).withPosition (popupPosition (x, y, w, h)));
    item.setBounds (0, 0, w, h);
    // The look draws to a size it is told, so it has to follow the item's bounds at each showing,
    // as the panel may have been resized since the last one.
    laf.setImageBounds ((float)w, (float)h);
    popUp (menu);
}

namespace
{
// The selector's shown instance, truncated; 0 when there is no selector.
int shownInstance (const juce::Slider* selector)
{
    // With 0 for no selector, the three two-way menus below take their "second shown" branch,
    // while the envelope menu declines to open.
    return selector != nullptr ? (int)selector->getValue() : 0;
}
} // namespace

void ContextMenus::showCopyFromVcoMenu (int x, int y)
{
    // The shown oscillator is the one written to: with 1 shown, the values of 2 are copied into
    // it. Any other value counts as 2, so keeping oscillator 3 out is left to rightClick.
    const bool secondShown = shownInstance (targets.vcoSelector) != 1;
    vcoCopySource = secondShown ? vco1Ids : vco2Ids;
    vcoCopyTarget = secondShown ? vco2Ids : vco1Ids;
    showSingleItemMenu (vcoCopyMenu, vcoCopyButton, vcoCopyLAF, secondShown ? "VCO1" : "VCO2", x, y);
}

void ContextMenus::showCopyFromVcfMenu (int x, int y)
{
    const bool secondShown = shownInstance (targets.vcfSelector) != 1;
    vcfCopySource = secondShown ? vcf1Ids : vcf2Ids;
    vcfCopyTarget = secondShown ? vcf2Ids : vcf1Ids;
    showSingleItemMenu (vcfCopyMenu, vcfCopyButton, vcfCopyLAF, secondShown ? "VCF1" : "VCF2", x, y);
}

void ContextMenus::showCopyFromLfoMenu (int x, int y)
{
    const bool secondShown = shownInstance (targets.lfoSelector) != 1;
    lfoCopySource = secondShown ? lfo1Ids : lfo2Ids;
    lfoCopyTarget = secondShown ? lfo2Ids : lfo1Ids;
    showSingleItemMenu (lfoCopyMenu, lfoCopyButton, lfoCopyLAF, secondShown ? "LFO1" : "LFO2", x, y);
}

void ContextMenus::showCopyFromEgMenu (int x, int y)
{
    const int shown = shownInstance (targets.egSelector);
    // This also protects the loop below: exactly one of the three numbers is skipped only when
    // shown is 1 to 3. With 0, three numbers would be written into an array of two.
    if (shown < 1 || shown > 3)
        return;
    // The two other envelopes, in order.
    std::array<int, 2> others{};
    for (int n = 1, k = 0; n <= 3; ++n)
        if (n != shown)
            others[(size_t)k++] = n;

    // With envelope 2 shown, others is {1, 3}: the target is egIds[1] and the sources are egIds[0]
    // and egIds[2].
    egCopyTarget = egIds[(size_t)(shown - 1)];
    const int w = itemWidth();
    const int h2 = envelopeMenuHeight();
    egCopyMenu.setBounds (juce::Rectangle<int> (w, h2).withPosition (popupPosition (x, y, w, h2)));
    for (size_t i = 0; i < others.size(); ++i)
    {
        egCopySources[i] = egIds[(size_t)(others[i] - 1)];
        egCopyButtons[i].setButtonText (copyFromPrefix + "EG" + juce::String (others[i]));
    }
    egCopyButtons[0].setBounds (0, 0, w, h2 / 2);
    // The second row takes the remainder, so an odd height leaves no gap: 61 splits into 30 and
    // 31. The picture sizes are therefore read back from each button.
    egCopyButtons[1].setBounds (0, h2 / 2, w, h2 - h2 / 2);
    for (size_t i = 0; i < egCopyButtons.size(); ++i)
        egCopyLAFs[i].setImageBounds ((float)egCopyButtons[i].getWidth(), (float)egCopyButtons[i].getHeight());
    popUp (egCopyMenu);
}

void ContextMenus::showArpHoldModeSwitch (int x, int y)
{
    const bool classic = processor.getMirror().get (FixedParameter::arpHoldMode) > holdModeClassicAbove;
    holdModeLabel.setText (classic ? "Switch to Stack" : "Switch to Classic", juce::dontSendNotification);
    // The menu can be reopened while the last choice is still highlighted, so the normal colour is
    // set again here.
    holdModeLabel.setColour (juce::Label::backgroundColourId, labelColour);
    const int w = itemWidth();
    const int h = itemHeight();
    holdModeMenu.setBounds (juce::Rectangle<int> (w, h).withPosition (popupPosition (x, y, w, h)));
    holdModeLabel.setBounds (0, 0, w, h);
    popUp (holdModeMenu);
}

void ContextMenus::showArpRangeMenu (int x, int y)
{
    // The mirror's value is taken as the row number, fraction dropped. A value outside 0 to 3
    // leaves every row without a tick.
    const int current = (int)processor.getMirror().get (FixedParameter::arpRange);
    const int w = itemWidth();
    const int h = itemHeight();
    for (int i = 0; i < numRanges; ++i)
    {
        auto& label = arpRangeLabels[(size_t)i];
        const juce::String mark = i == current ? juce::String::charToString (0x2713) + " " : juce::String ("  ");
        label.setText (mark + rangeTexts[i], juce::dontSendNotification);
        label.setBounds (0, i * h, w, h);
    }
    // The clamp uses a taller height than the menu has. With rows of 20 in a panel 654 high, it
    // reserves 88 for a menu of 80, so a press at 640 puts the top at 566 and leaves 8 pixels free
    // below.
    const auto at = popupPosition (x, y, w, (int)(rangeClampRows * (float)h));
    arpRangeMenu.setBounds (at.x, at.y, w, numRanges * h);
    popUp (arpRangeMenu);
}

void ContextMenus::showUnisonDetunePanel (int x, int y)
{
    const int pw = (int)((float)mainPanel.getWidth() * detuneDesignWidth / designWidth);
    const int ph = (int)((float)mainPanel.getHeight() * detuneDesignHeight / designHeight);
    detunePanel.setBounds (juce::Rectangle<int> (pw, ph).withPosition (popupPosition (x, y, pw, ph)));

    const int lh = (int)((float)ph * detuneLabelShare);
    detuneLabel.setBounds (0, 0, pw, lh);
    detuneLabel.setFont (juce::Font (detuneFontShare * (float)lh, juce::Font::bold));

    // Shares of the popup's width and height, each cut to whole pixels: a popup of 75 by 50 gives
    // x 3, y 25, width 67 and height 20. The label above takes the top 15.
    detuneKnob.setBounds ((int)(pw * knobXShare), (int)(ph * knobYShare), (int)(pw * knobWShare),
                          (int)(ph * knobHShare));
    detuneLAF.setImageBounds ((float)detuneKnob.getWidth(), (float)detuneKnob.getHeight());
    popUp (detunePanel);
}

//==============================================================================
juce::Rectangle<int> ContextMenus::boundsInPanel (const juce::Component* component) const
{
    // The empty rectangle contains no point, so a target that was not set or has no parent is
    // never hit. Otherwise the bounds, which are relative to the parent, are converted through
    // however many parents lie between.
    if (component == nullptr || component->getParentComponent() == nullptr)
        return {};
    return mainPanel.getLocalArea (component->getParentComponent(), component->getBounds());
}

bool ContextMenus::isInsidePopup (const juce::Component* component) const
{
    for (const auto* popup : std::initializer_list<const juce::Component*>{
             &egCopyMenu, &vcoCopyMenu, &vcfCopyMenu, &lfoCopyMenu, &holdModeMenu, &arpRangeMenu, &detunePanel})
        if (component == popup || popup->isParentOf (component))
            return true;
    return false;
}

void ContextMenus::mouseDown (const juce::MouseEvent& e)
{
    // The event's own position is relative to the child that was pressed, while popups and hit
    // areas are placed in the panel's coordinates.
    const auto inPanel = e.getEventRelativeTo (&mainPanel).position;
    if (e.mods.isRightButtonDown())
        rightClick (e, inPanel.roundToInt());
    else
        leftClick (e);
    closeBrowserOnOutsidePress (inPanel);
}

void ContextMenus::rightClick (const juce::MouseEvent& e, juce::Point<int> at)
{
    auto* pressed = e.eventComponent;
    auto& t = targets;
    // Needed before the comparisons: a selector that was not set is null too, and would match a
    // null component.
    if (pressed == nullptr)
        return;

    if (pressed == t.egSelector)
    {
        hideInlineMenus();
        showCopyFromEgMenu (at.x, at.y);
    }
    else if (t.vcoSelector != nullptr &&
             (pressed == t.vcoSelector || pressed == t.vcoLamps[0] || pressed == t.vcoLamps[1]))
    {
        // Oscillator 3 has no copy-from menu: neither while it is shown nor on its key.
        const float x = e.getEventRelativeTo (t.vcoSelector).position.x;
        // The lamps are separate components over the keys, so the position is converted to the
        // selector before it is measured. In a selector 100 wide, a press at 65 opens the menu and
        // one at 75 does not. A press refused here ends the chain and leaves open popups as they
        // are.
        if (t.vcoSelector->getValue() < 3.0 && x < vcoKeysOneAndTwoShare * (float)t.vcoSelector->getWidth())
        {
            hideInlineMenus();
            showCopyFromVcoMenu (at.x, at.y);
        }
    }
    else if (pressed == t.vcfSelector)
    {
        hideInlineMenus();
        showCopyFromVcfMenu (at.x, at.y);
    }
    else if (pressed == t.lfoSelector)
    {
        hideInlineMenus();
        showCopyFromLfoMenu (at.x, at.y);
    }
    else if (boundsInPanel (t.keyHoldButton).contains (at))
    {
        hideInlineMenus();
        showArpHoldModeSwitch (at.x, at.y);
    }
    else
    {
        juce::Rectangle<int> zones;
        // The union is one rectangle around all the zones, so a press in a gap between two of them
        // counts as well. Unset zones add nothing.
        for (auto* zone : t.rangeZones)
            zones = zones.getUnion (boundsInPanel (zone));
        if (zones.contains (at))
        {
            hideInlineMenus();
            showArpRangeMenu (at.x, at.y);
        }
        else if (boundsInPanel (t.unisonButton).contains (at))
        {
            hideInlineMenus();
            showUnisonDetunePanel (at.x, at.y);
        }
    }
}

void ContextMenus::leftClick (const juce::MouseEvent& e)
{
    auto* pressed = e.eventComponent;
    if (pressed == &holdModeLabel)
    {
        chooseHoldMode();
        return;
    }
    for (int i = 0; i < numRanges; ++i)
        if (pressed == &arpRangeLabels[(size_t)i])
        {
            chooseRange (i);
            return;
        }
    // A press on a copy item is inside a popup and changes nothing here; its menu has to stay up
    // until the click reaches buttonClicked.
    if (!isInsidePopup (pressed))
        hideInlineMenus();
}

void ContextMenus::closeBrowserOnOutsidePress (juce::Point<float> at)
{
    auto& t = targets;
    // An empty std::function throws when called, so each one is tested before use. Without
    // isBrowserAsking, the browser counts as not asking.
    if (t.presetBrowser == nullptr || !t.isBrowserOpen || !t.closeBrowser || !t.isBrowserOpen())
        return;
    // These bounds are relative to the browser's parent and are compared with panel coordinates,
    // so the browser must be a direct child of the main panel. A press exactly on its edge counts
    // as outside.
    const auto b = t.presetBrowser->getBounds().toFloat();
    const bool strictlyInside = at.x > b.getX() && at.x < b.getRight() && at.y > b.getY() && at.y < b.getBottom();
    if (!strictlyInside && !(t.isBrowserAsking && t.isBrowserAsking()))
        t.closeBrowser();
}

//==============================================================================
void ContextMenus::buttonClicked (juce::Button* button)
{
    for (size_t i = 0; i < egCopyButtons.size(); ++i)
        if (button == &egCopyButtons[i])
            copyFrom (*button, egCopySources[i], egCopyTarget, egCopyMenu);
    if (button == &vcoCopyButton)
        copyFrom (*button, vcoCopySource, vcoCopyTarget, vcoCopyMenu);
    else if (button == &vcfCopyButton)
        copyFrom (*button, vcfCopySource, vcfCopyTarget, vcfCopyMenu);
    else if (button == &lfoCopyButton)
        copyFrom (*button, lfoCopySource, lfoCopyTarget, lfoCopyMenu);
}

void ContextMenus::copyFrom (juce::Button& item, const juce::StringArray& source, const juce::StringArray& target,
                             juce::Component& menu)
{
    setSelected (item, true);
    // This step touches only the button, so a pointer that turns null with the button is enough
    // and no reference to the menus is needed.
    DelayedCall::after (flashMs,
                        [button = juce::Component::SafePointer<juce::Button> (&item)]
                        {
                            if (button != nullptr)
                                setSelected (*button, false);
                        });
    // The lists as they are now: showing another menu before the step runs
    // does not change what this click copies.
    DelayedCall::after (actionMs,
                        [self = juce::WeakReference<ContextMenus> (this), source, target,
                         popup = juce::Component::SafePointer<juce::Component> (&menu)]
                        {
                            if (self == nullptr)
                                return;
                            self->copyParameterValues (source, target);
                            if (popup != nullptr)
                                popup->setVisible (false);
                        });
}

void ContextMenus::copyParameterValues (const juce::StringArray& source, const juce::StringArray& target)
{
    auto& tree = processor.getValueTreeState();
    for (int i = 0; i < juce::jmin (source.size(), target.size()); ++i)
    {
        auto* s = tree.getParameter (source[i]);
        auto* t = tree.getParameter (target[i]);
        if (s == nullptr || t == nullptr)
            continue;
        t->beginChangeGesture();
        // getValue is the normalised 0 to 1 value, so what is copied is the position within the
        // range: 0.25 stays 0.25. Both parameters of a pair need the same range for that to be the
        // same setting. The gesture around it marks the change as one edit for the host.
        t->setValueNotifyingHost (s->getValue());
        t->endChangeGesture();
    }
}

// The choice receives the object as an argument instead of capturing it, so it can only run after
// the weak reference has been checked.
void ContextMenus::chooseLabel (juce::Label& label, juce::Component& menu, std::function<void (ContextMenus&)> choice)
{
    label.setColour (juce::Label::backgroundColourId, labelChosenColour);
    label.repaint();
    DelayedCall::after (flashMs,
                        [chosen = juce::Component::SafePointer<juce::Label> (&label)]
                        {
                            if (chosen == nullptr)
                                return;
                            chosen->setColour (juce::Label::backgroundColourId, labelColour);
                            chosen->repaint();
                        });
    DelayedCall::after (actionMs,
                        [self = juce::WeakReference<ContextMenus> (this), choice = std::move (choice),
                         popup = juce::Component::SafePointer<juce::Component> (&menu)]
                        {
                            if (self == nullptr)
                                return;
                            choice (*self);
                            if (popup != nullptr)
                                popup->setVisible (false);
                        });
}

void ContextMenus::chooseHoldMode()
{
    // Decided at the click: the other mode than the one on now.
    const float v = processor.getMirror().get (FixedParameter::arpHoldMode) > holdModeClassicAbove ? 0.0f : 1.0f;
    // Only v is captured, so a change of the parameter during the delay does not alter what gets
    // written. 0 and 1 are already the ends of the normalised range and need no conversion.
    chooseLabel (holdModeLabel, holdModeMenu,
                 [v] (ContextMenus& self)
                 {
                     if (auto* p = self.processor.getValueTreeState().getParameter (holdModeId))
                         p->setValueNotifyingHost (v);
                 });
}

void ContextMenus::chooseRange (int octaves)
{
    chooseLabel (arpRangeLabels[(size_t)octaves], arpRangeMenu,
                 [octaves] (ContextMenus& self)
                 {
                     if (auto* p = self.processor.getValueTreeState().getParameter (rangeId))
                         p->setValueNotifyingHost (p->convertTo0to1 ((float)octaves));
                 });
}
