/*
 * Keeps two choosers, a strip of target tags and a row of source buttons in step with the routings
 * held by the processor. A new source goes through sourceChanged, which stores it in the processor
 * and then reloads the target list and the tags. New targets go through targetsChanged, which
 * writes the connections and raises routesDirty. Focusing a tag fills the row of source buttons,
 * and a click on one of those leads back to sourceChanged by way of selectSource. Much of the code
 * reads currentSource(), so the processor's currentModSource has to be set before it runs.
 */
#include "gui/editor/matrix/ModMatrixComponent.h"

#include "gui/widgets/InputState.h"
#include "processor/Consts.h"

#include <BinaryData.h>

namespace
{
// The rounded text button of the tags and source buttons.
constexpr int buttonStyle = 23;
const juce::String fallbackSource{"LFO1"};

juce::StringArray just (const juce::String& key)
{
    return juce::StringArray (key);
}

// A target's key doubles as the text of its row, unlike a source, which has a label of its own.
std::vector<MultiSelectDropdown::Item> itemsOf (const juce::StringArray& targets)
{
    std::vector<MultiSelectDropdown::Item> items;
    for (const auto& t : targets)
        items.push_back ({t, t});
    return items;
}

// Any slider at any depth of the component.
bool anySlider (juce::Component& c, const std::function<bool (juce::Slider&)>& test)
{
    // Depth first, ending at the first slider that passes. A slider that fails the test is still
    // searched for sliders inside it.
    for (auto* child : c.getChildren())
    {
        if (auto* slider = dynamic_cast<juce::Slider*> (child); slider != nullptr && test (*slider))
            return true;
        if (anySlider (*child, test))
            return true;
    }
    return false;
}
} // namespace

juce::Rectangle<int> ModMatrixComponent::Share::of (int width, int height) const
{
    // Each product is truncated, not rounded. Layout::sources in a panel of 500 by 300 gives x 0,
    // y 7 (from 7.5), width 200 and height 292 (from 292.5).
    const float fw = (float)width, fh = (float)height;
    return {(int)(x * fw), (int)(y * fh), (int)(w * fw), (int)(h * fh)};
}

const std::vector<ModMatrixComponent::OfferedSource>& ModMatrixComponent::offeredSources()
{
    // The LFOs first: what most routings start from. "None", "O2" and "O3"
    // drive nothing and are not offered.
    static const std::vector<OfferedSource> sources{
        {11, "LFO1"},    {12, "LFO2"},     {1, "EG1"},        {2, "EG2"},     {3, "EG3"},
        {4, "Velocity"}, {5, "Mod Wheel"}, {6, "Aftertouch"}, {10, "Accent"}, {7, "KBD"},
    };
    return sources;
}

ModMatrixComponent::ModMatrixComponent (PluginProcessor& p) : juce::AudioProcessorEditor (p), processor (p)
{
    background = juce::ImageCache::getFromMemory (BinaryData::_MM_background_png, BinaryData::_MM_background_pngSize);
    startTimer (timerMs);
    setOpaque (false);
    // The panel's own area lets clicks through and only its children take the mouse. A press there
    // brings the panel no mouse event, so timerCallback polls for it.
    setInterceptsMouseClicks (false, true);

    // The false leaves ownership here: tagsContent is a member, and the viewport must not delete
    // it.
    tagsViewport.setViewedComponent (&tagsContent, false);
    tagsViewport.setScrollBarsShown (true, false, false, false);
    tagsViewport.setScrollOnDragMode (juce::Viewport::ScrollOnDragMode::all);
    tagsViewport.setOpaque (false);
    tagsContent.setOpaque (false);
    addAndMakeVisible (tagsViewport);

    addAndMakeVisible (sourcesDropdown);
    addAndMakeVisible (targetsDropdown);
    sourcesDropdown.setOutsideClickTarget (this);
    targetsDropdown.setOutsideClickTarget (this);

    sourcesDropdown.mode = MultiSelectDropdown::singleChoice;
    sourcesDropdown.setSlidersHidden (true);
    sourcesDropdown.setSearchHidden (true);
    targetsDropdown.mode = MultiSelectDropdown::multipleChoice;
    targetsDropdown.setSlidersHidden (false);
    targetsDropdown.setSearchHidden (false);

    std::vector<MultiSelectDropdown::Item> sourceItems;
    for (const auto& source : offeredSources())
    {
        // The key, not the label, is what the processor and the route table are asked with later.
        const auto key = Consts::modSourceNames[source.index];
        sourceKeys.add (key);
        sourceItems.push_back ({key, source.label});
    }
    sourcesDropdown.setItems (sourceItems);

    // The callbacks are set before showStartingSource, which fills the target rows for the first
    // time.
    targetsDropdown.parameterIdForKey = [this] (const juce::String& t) { return amountParameterIdFor (t); };
    targetsDropdown.parameterState = &processor.getValueTreeState();
    targetsDropdown.isUnipolar = [this] (const juce::String& t) { return isTargetUnipolar (t); };
    sourcesDropdown.onSelectionChanged = [this] (const juce::StringArray& keys) { sourceChanged (keys); };
    targetsDropdown.onSelectionChanged = [this] (const juce::StringArray& keys) { targetsChanged (keys); };

    showStartingSource();

    // The refreshes inside showStartingSource ran before isMarked was set, so markers and button
    // text are brought up to date once more.
    sourcesDropdown.isMarked = [this] (const juce::String& s) { return isSourceConnected (s); };
    sourcesDropdown.refreshMarkers();
    sourcesDropdown.updateButtonText();
}

ModMatrixComponent::~ModMatrixComponent()
{
    stopTimer();
    // tagsContent is declared after tagsViewport and so is destroyed before it; detaching it here
    // means the viewport no longer refers to it by then.
    tagsViewport.setViewedComponent (nullptr, false);
    // The choosers call back into this panel; nothing may reach it from here on.
    sourcesDropdown.onSelectionChanged = nullptr;
    targetsDropdown.onSelectionChanged = nullptr;
}

//==============================================================================
void ModMatrixComponent::showStartingSource()
{
    // A reopened editor shows what the last panel showed.
    if (currentSource().isNotEmpty())
    {
        // A copy, because currentSource() returns a reference to the very string that
        // sourceChanged assigns to.
        const auto shown = currentSource();
        sourcesDropdown.setSelected (just (shown));
        sourceChanged (just (shown));
    }
    // The stored last source wins, then the current one, then fallbackSource. With both empty the
    // panel opens on LFO1, and sourceChanged stores that as the last source.
    auto last = processor.getLastModSource();
    if (last.isEmpty())
        last = currentSource();
    if (last.isEmpty())
        last = fallbackSource;
    processor.currentModSource = last;
    sourcesDropdown.setSelected (just (last));
    sourceChanged (just (last));
}

void ModMatrixComponent::loadTargetsOfSource()
{
    if (targetsDropdown.isPopupVisible())
        targetsDropdown.hidePopup();
    const auto& targets = processor.getModRouteTable().getTargetsForSource (currentSource());
    // Rows first, then the ticks, which are read from the processor's connections and not carried
    // over from the previous source.
    targetsDropdown.setItems (itemsOf (targets));
    targetsDropdown.setSelected (processor.getConnectedTargets (currentSource()));
}

void ModMatrixComponent::sourceChanged (const juce::StringArray& selected)
{
    // An empty selection changes nothing, so the panel keeps the source it had.
    if (selected.isEmpty())
        return;
    // Switching the source drops the focused target, so the source buttons disappear, also when
    // one of them made the switch.
    focusedTarget.clear();
    rebuildSourceButtons ({});
    // Must come before loadTargetsOfSource and rebuildTargetTags: both find their source through
    // currentSource().
    processor.currentModSource = selected[0];
    processor.setLastModSource (selected[0]);
    loadTargetsOfSource();
    sourcesDropdown.refreshMarkers();
    sourcesDropdown.updateButtonText();
    rebuildTargetTags();
}

void ModMatrixComponent::targetsChanged (const juce::StringArray& selected)
{
    // The argument holds the whole set of ticked targets, not just the change. With three allowed
    // targets and only the second ticked, the loop writes false, true, false, which is how an
    // unticked target gets disconnected.
    const auto source = currentSource();
    if (source.isEmpty())
        return;
    // Every allowed target is written, the unchanged ones too.
    for (const auto& t : processor.getModRouteTable().getTargetsForSource (source))
        processor.setModConnection (source, t, selected.contains (t));
    sourcesDropdown.refreshMarkers();
    sourcesDropdown.updateButtonText();
    // Raised after the last write; raised earlier, it could send the audio thread to a
    // half-written set of connections.
    processor.routesDirty.store (true);
    rebuildTargetTags();
    // If the focused target was just disconnected, rebuildTargetTags has already cleared the focus
    // and removed the buttons.
    if (focusedTarget.isNotEmpty())
        rebuildSourceButtons (focusedTarget);
}

void ModMatrixComponent::refreshFromProcessor()
{
    sourcesDropdown.refreshMarkers();
    sourcesDropdown.updateButtonText();
    const auto previous = sourcesDropdown.getSelected();
    const auto last = processor.getLastModSource();
    // The processor's last source has priority. If it has none, the source shown in the chooser is
    // kept, then the current one, then the fallback, and the choice is written back so that the
    // processor has a last source again.
    if (last.isNotEmpty())
    {
        processor.currentModSource = last;
        sourcesDropdown.setSelected (just (last));
    }
    else if (!previous.isEmpty())
    {
        processor.currentModSource = previous[0];
        processor.setLastModSource (previous[0]);
    }
    else if (currentSource().isNotEmpty())
    {
        processor.setLastModSource (currentSource());
    }
    else
    {
        processor.currentModSource = fallbackSource;
        processor.setLastModSource (fallbackSource);
    }
    sourcesDropdown.setSelected (just (currentSource()));
    loadTargetsOfSource();
    sourcesDropdown.refreshMarkers();
    sourcesDropdown.updateButtonText();
    rebuildTargetTags();
    // rebuildTargetTags may have cleared focusedTarget, and the empty string then removes the
    // buttons. Otherwise they are rebuilt for the same target, since other sources may have gained
    // or lost it with the new state.
    rebuildSourceButtons (focusedTarget);
    repaint();
}

//==============================================================================
bool ModMatrixComponent::isSourceConnected (const juce::String& source) const
{
    // One connected target is enough. The source chooser gets its row markers from this answer.
    for (const auto& t : processor.getModRouteTable().getTargetsForSource (source))
        if (processor.isModConnected (source, t))
            return true;
    return false;
}

bool ModMatrixComponent::isTargetUnipolar (const juce::String& target) const
{
    if (currentSource().isEmpty())
        return false;
    // The answer holds for the current source only: the same target can have a route of another
    // kind under another source. A target without a route counts as not unipolar.
    for (const auto& route : processor.getModRouteTable().getRoutesForSource (currentSource()))
        if (route.target == target)
            return route.kind == ModRouteTarget::unipolar;
    return false;
}

juce::String ModMatrixComponent::amountParameterIdFor (const juce::String& target) const
{
    if (currentSource().isEmpty())
        return {};
    // The id is built from both names, so a target's row leads to another parameter once the
    // source changes.
    return ModAmountParameterId (currentSource(), target);
}

//==============================================================================
std::unique_ptr<MToggleButton>
ModMatrixComponent::makeButton (const juce::String& name, std::vector<std::unique_ptr<LAFs::ButtonLAF>>& lookAndFeels)
{
    auto button = std::make_unique<MToggleButton> (name);
    button->setClickingTogglesState (true);
    // The button refers to its look without owning it. Holding the looks by pointer keeps their
    // addresses when the vector grows, and the vector must outlive the button.
    lookAndFeels.push_back (std::make_unique<LAFs::ButtonLAF> (buttonStyle, false));
    button->setLookAndFeel (lookAndFeels.back().get());
    return button;
}

void ModMatrixComponent::rebuildTargetTags()
{
    tagsContent.removeAllChildren();
    // The tags go before their looks, as a look-and-feel must not be deleted while a component
    // still uses it.
    targetTags.clear();
    tagLookAndFeels.clear();
    const auto source = currentSource();
    if (source.isEmpty())
    {
        layoutTags();
        repaint();
        return;
    }
    const auto connected = processor.getConnectedTargets (source);
    for (const auto& t : connected)
    {
        auto tag = makeButton (t, tagLookAndFeels);
        // A tag's click leaves the tags standing: it may act at once.
        tag->onClick = [this, t] { focusTarget (t); };
        tagsContent.addAndMakeVisible (*tag);
        targetTags.push_back (std::move (tag));
    }
    // The source buttons belong to a tag; when its target is no longer connected to this source,
    // the focus and the buttons go with it.
    if (focusedTarget.isNotEmpty() && !connected.contains (focusedTarget))
    {
        focusedTarget.clear();
        rebuildSourceButtons ({});
    }
    tagsViewport.setViewPosition (0, 0);
    layoutTags();
    repaint();
}

void ModMatrixComponent::focusTarget (const juce::String& target)
{
    focusedTarget = target;
    rebuildSourceButtons (target);
    layoutTags();
    resized();
    repaint();
}

// Leaves focusedTarget alone, so the callers keep the two in step. An empty target just removes
// the buttons.
void ModMatrixComponent::rebuildSourceButtons (const juce::String& target)
{
    for (auto& button : sourceButtons)
        removeChildComponent (button.get());
    sourceButtons.clear();
    sourceButtonLookAndFeels.clear();
    if (target.isEmpty())
    {
        resized();
        repaint();
        return;
    }
    // Walks the whole name table, not offeredSources(), so the buttons follow the table's order
    // and show keys instead of labels.
    for (const auto& source : Consts::modSourceNames)
    {
        if (!processor.isModConnected (source, target))
            continue;
        auto button = makeButton (source, sourceButtonLookAndFeels);
        button->onClick = [this, source]
        {
            // Switching sources rebuilds these buttons, deleting this one and
            // this very function while the click is still running: take a copy
            // of the source and switch after the click has returned.
            juce::Component::SafePointer<ModMatrixComponent> panel (this);
            const juce::String chosen = source;
            juce::MessageManager::callAsync (
                [panel, chosen]
                {
                    // The editor can be closed between the click and this call; the pointer is
                    // then null and the switch is dropped.
                    if (panel != nullptr)
                        panel->selectSource (chosen);
                });
        };
        addAndMakeVisible (*button);
        // Added last, the button would lie above the choosers, whose areas overlap this row.
        button->toBehind (&sourcesDropdown);
        sourceButtons.push_back (std::move (button));
    }
    resized();
    repaint();
}

void ModMatrixComponent::selectSource (const juce::String& source)
{
    sourcesDropdown.setSelected (just (source));
    processor.currentModSource = source;
    // Takes the same path as a choice made in the chooser, so sourceChanged stores the source and
    // reloads the targets.
    if (sourcesDropdown.onSelectionChanged)
        sourcesDropdown.onSelectionChanged (just (source));
    rebuildTargetTags();
    if (focusedTarget.isNotEmpty())
        rebuildSourceButtons (focusedTarget);
    resized();
    repaint();
}

//==============================================================================
void ModMatrixComponent::resized()
{
    const int w = getWidth(), h = getHeight();
    sourcesDropdown.setBounds (Layout::sources.of (w, h));
    targetsDropdown.setBounds (Layout::targets.of (w, h));
    tagsViewport.setBounds (Layout::tags.of (w, h));
    tagsViewport.toBehind (&sourcesDropdown);
    // Needs the viewport's new bounds, because the tags wrap at its width.
    layoutTags();
    sourceButtonArea = Layout::sourceButtons.of (w, h);
    layoutSourceButtons (sourceButtonArea);
}

void ModMatrixComponent::layoutTags()
{
    const int gap = (int)(Layout::gap * (float)getWidth());
    const int tagHeight = (int)(Layout::buttonHeight * (float)getHeight());
    // Before the viewport has a real width the content still gets a width of 1, not 0.
    const int contentWidth = tagsViewport.getWidth() < 2 ? 1 : tagsViewport.getWidth();
    const juce::Font font ((float)tagHeight * Layout::tagFont);
    int x = gap, y = gap;
    for (auto& tag : targetTags)
    {
        const int tagWidth = (int)(Layout::tagWidth * font.getStringWidthFloat (tag->getButtonText()));
        // Wraps when the tag would reach into the right gap. With a content width of 828, a gap of
        // 13 and tags 300 wide, the first two start at 13 and 326; a third at 639 would end at
        // 939, past 815, so it starts the next row at 13.
        if (x + tagWidth > contentWidth - gap)
        {
            x = gap;
            y += tagHeight + gap;
        }
        tag->setBounds (x, y, tagWidth, tagHeight);
        if (auto* laf = dynamic_cast<LAFs::ButtonLAF*> (&tag->getLookAndFeel()))
            laf->setImageBounds ((float)tagWidth, (float)tagHeight);
        x += tagWidth + gap;
    }
    // At least as tall as the viewport, and taller once the rows need it, which is when the strip
    // can scroll.
    tagsContent.setSize (contentWidth, juce::jmax (y + tagHeight + gap, tagsViewport.getHeight()));
}

void ModMatrixComponent::layoutSourceButtons (juce::Rectangle<int> r)
{
    const int gap = (int)(Layout::gap * (float)getWidth());
    const int height = (int)(Layout::buttonHeight * (float)getHeight());
    const juce::Font font ((float)height * Layout::sourceButtonFont);
    // Centres the first row in the area: a height of 30 and buttons of 22 leave 4 above them.
    int x = r.getX(), y = r.getY() + (r.getHeight() - height) / 2;
    for (auto& button : sourceButtons)
    {
        const int width = (int)(Layout::sourceButtonWidth * font.getStringWidthFloat (button->getButtonText()));
        // Rows past the first continue below the area.
        if (x + width > r.getRight())
        {
            x = r.getX();
            y += height + gap;
        }
        button->setBounds (x, y, width, height);
        if (auto* laf = dynamic_cast<LAFs::ButtonLAF*> (&button->getLookAndFeel()))
            laf->setImageBounds ((float)width, (float)height);
        x += width + gap;
    }
}

void ModMatrixComponent::paint (juce::Graphics& g)
{
    // Covers only the top share of the panel; below it nothing is painted, which is why the panel
    // is not opaque.
    if (background.isValid())
        g.drawImage (
            background,
            juce::Rectangle<float> (0.0f, 0.0f, (float)getWidth(), Layout::backgroundHeight * (float)getHeight()),
            juce::RectanglePlacement::stretchToFit);
}

//==============================================================================
bool ModMatrixComponent::isAmountKnobInUse() const
{
    const auto& input = InputState::current();
    // A drag can carry the mouse off the knob, so the held button and the dragged thumb count as
    // well as hovering. getThumbBeingDragged gives -1 when no thumb is held. The cast is needed
    // because this method is const and getContent is called on a non-const chooser.
    return anySlider (const_cast<MultiSelectDropdown&> (targetsDropdown).getContent(), [&input] (juce::Slider& s)
                      { return s.isMouseButtonDown() || input.isMouseOver (s) || s.getThumbBeingDragged() >= 0; });
}

void ModMatrixComponent::timerCallback()
{
    const auto& input = InputState::current();
    // In the panel's own coordinates, the same as the choosers' getBounds() below, so the two can
    // be compared directly.
    const auto pos = input.getMousePosition (*this);
    // While an amount knob is in use neither chooser is closed, even if the drag has left the
    // chooser's bounds.
    if (targetsDropdown.isPopupVisible() && isAmountKnobInUse())
        return;
    if (!input.isAnyMouseButtonDown())
        return;
    if (sourcesDropdown.isPopupVisible() && !sourcesDropdown.isMouseButtonDown (true) &&
        !sourcesDropdown.getBounds().toFloat().contains (pos))
        sourcesDropdown.hidePopup();
    // Stays open for a press on the chooser or its children, or anywhere within its bounds.
    if (!targetsDropdown.isPopupVisible() || targetsDropdown.isMouseButtonDown (true) ||
        targetsDropdown.getBounds().toFloat().contains (pos))
        return;
    targetsDropdown.hidePopup();
}
