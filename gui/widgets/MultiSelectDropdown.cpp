/*
 * Runs a drop-down list whose data flows one way: the items pass through the search text into
 * filteredIndices, and from those the rows are built, with their own copies of key, label and
 * flags. selectedKeys and highlightedIndex hold the real state and the rows mirror it for
 * painting, so a change to either needs a refresh of the rows. Mouse presses and the Return and
 * Space keys meet in toggleKey, which updates the state before it tells the owner. The mode and
 * the per-item callbacks are read while rows are built, so set them before setItems.
 */
#include "gui/widgets/MultiSelectDropdown.h"

namespace
{
// The header takes the top 7 % and reaches 1 % past the right edge.
constexpr float headerX = 0.01f;
constexpr float headerHeight = 0.07f;
// The search field's share of the search row; Clear takes the rest.
constexpr float searchWidth = 0.7f;
// The list shows this many rows per viewport height.
constexpr int rowsPerView = 10;
// Page Up and Page Down move this far while the rows have no height yet.
constexpr int pageWithoutRows = 4;

const juce::Colour searchHintColour{0x59ffffff};

// The row, in fractions of its size.
constexpr float rowFontHeight = 0.6f;
constexpr float rowFontScale = 0.9f;
// The check mark's column is at the left; in single mode the marker's column follows it and then
// the label.
constexpr float checkColumn = 0.16f;
constexpr float markColumn = 0.1f;
// Measured from the right edge, so in multiple mode the label starts 15 % into the row.
constexpr float multipleLabelWidth = 0.85f;
constexpr int singleLabelIndent = 6;
constexpr float labelGapBeforeKnob = 0.02f;
constexpr float knobX = 0.55f, knobY = 0.1f, knobWidth = 0.45f, knobHeight = 0.8f;
constexpr float rowCorner = 4.0f;
// The row's face: grey darkened by translucent black, then a faint white
// highlight, selection and bottom line.
const juce::Colour rowFill{0xff555555};
// Black at 40 % over the 0x55 grey gives a face of about 0x33.
const juce::Colour rowShade{0x66000000};
const juce::Colour highlightFill{0x1fffffff};
const juce::Colour selectedFill{0x14ffffff};
const juce::Colour rowInk{0xe6ffffff};
const juce::Colour rowLine{0x0fffffff};

// Knob picture styles of the film-strip knob look.
constexpr int unipolarKnobStyle = 1;
constexpr int bipolarKnobStyle = 2;

// These are the keys handleNavigationKey acts on, so keep the two lists in step. Modifiers are not
// compared: Shift+Home counts as Home. Left and Right are absent and go on moving the caret in the
// search field.
bool isNavigationKey (const juce::KeyPress& key)
{
    for (const int code : {juce::KeyPress::upKey, juce::KeyPress::downKey, juce::KeyPress::pageUpKey,
                           juce::KeyPress::pageDownKey, juce::KeyPress::homeKey, juce::KeyPress::endKey,
                           juce::KeyPress::returnKey, juce::KeyPress::escapeKey, juce::KeyPress::spaceKey})
        if (key.isKeyCode (code))
            return true;
    return false;
}
} // namespace

MultiSelectDropdown::MultiSelectDropdown (const juce::String& name) : scrollingList (!name.equalsIgnoreCase ("Sources"))
{
    setOpaque (false);
    setInterceptsMouseClicks (false, true);

    header.setLookAndFeel (&headerLookAndFeel);
    header.addListener (this);
    addAndMakeVisible (header);
    // Added without being shown, so the list starts closed.
    addChildComponent (popup);

    searchBox.setTextToShowWhenEmpty ("Search...", searchHintColour);
    searchBox.setMultiLine (false);
    // The typed text on the field's middle line, as the rows' labels are.
    searchBox.setJustification (juce::Justification::centredLeft);
    searchBox.addListener (this);
    // Shown by setSearchHidden only; hidden, it must not take the keys.
    searchBox.setEnabled (!searchHidden);
    popup.addAndMakeVisible (searchBox);
    clearButton.addListener (this);
    popup.addAndMakeVisible (clearButton);

    // The keys stay with the search field (or the dropdown): neither Clear
    // nor the list takes the focus when clicked, and the viewport would
    // otherwise turn the arrow keys into scrolling.
    clearButton.setWantsKeyboardFocus (false);
    listViewport.setWantsKeyboardFocus (false);
    content.setMouseClickGrabsKeyboardFocus (false);

    if (scrollingList)
    {
        // The false keeps ownership here: content is a member, and the viewport must not delete
        // it.
        listViewport.setViewedComponent (&content, false);
        listViewport.setScrollBarsShown (true, false, false, false);
        popup.addAndMakeVisible (listViewport);
    }
    else
    {
        // The viewport gets no parent in this case, but resized still gives it bounds, and
        // layoutRows and pageSize measure by them.
        popup.addAndMakeVisible (content);
    }

    setWantsKeyboardFocus (true);
}

MultiSelectDropdown::~MultiSelectDropdown()
{
    // The target may outlive this dropdown and would be left with a dangling listener. If it was
    // deleted first, the pointer reads as null and there is nothing to undo.
    if (outsideClickTarget != nullptr)
        outsideClickTarget->removeMouseListener (&outsideClickCatcher);
    header.removeListener (this);
    clearButton.removeListener (this);
    searchBox.removeListener (this);
    header.setLookAndFeel (nullptr);
    listViewport.setViewedComponent (nullptr, false);
    rows.clear();
}

//==============================================================================
void MultiSelectDropdown::setItems (const std::vector<Item>& newItems)
{
    // The selection and the search text survive a change of items: the new items are filtered by
    // the text already typed, and a selected key that is no longer among them stays selected and
    // counted.
    items = newItems;
    // Runs parallel to items, with the same index for the same item, so that filtering need not
    // convert each label again at each keystroke.
    lowerCaseLabels.clear();
    for (const auto& item : items)
        lowerCaseLabels.add (item.label.toLowerCase());
    applyFilter();
    resized();
    updateButtonText();
}

void MultiSelectDropdown::setSelected (const juce::StringArray& keys)
{
    // Repeated keys collapse into one. In single mode pass at most one key, because the header
    // shows whichever the set yields first.
    selectedKeys.clear();
    for (const auto& key : keys)
        selectedKeys.insert (key);
    refreshRowStates();
    updateButtonText();
}

juce::StringArray MultiSelectDropdown::getSelected() const
{
    // The order is that of the hash set, neither the items' order nor the order of choosing.
    juce::StringArray keys;
    for (const auto& key : selectedKeys)
        keys.add (key);
    return keys;
}

void MultiSelectDropdown::setSearchHidden (bool hidden)
{
    searchHidden = hidden;
    searchBox.setEnabled (!hidden);
    if (hidden)
        searchBox.removeListener (this);
    else
        searchBox.addListener (this); // a listener already there is not added twice
    resized();
    repaint();
}

void MultiSelectDropdown::setSlidersHidden (bool hidden)
{
    slidersHidden = hidden;
    resized();
    repaint();
}

void MultiSelectDropdown::refreshMarkers()
{
    if (!isMarked)
        return;
    // Covers the rows only; the star in the header's text is renewed by updateButtonText.
    for (auto& row : rows)
    {
        row->marked = isMarked (row->key);
        row->repaint();
    }
}

juce::String MultiSelectDropdown::labelForKey (const juce::String& key) const
{
    // With duplicate keys the first item's label wins.
    for (const auto& item : items)
        if (item.key == key)
            return item.label;
    // A chosen key that has left the items.
    return "Target";
}

void MultiSelectDropdown::updateButtonText()
{
    juce::String text;
    if (mode == singleChoice)
    {
        if (selectedKeys.empty())
            text = "Select...";
        else
        {
            // toggleKey leaves exactly one key in single mode, so the first is the choice.
            const auto& key = *selectedKeys.begin();
            const auto label = labelForKey (key);
            text = isMarked && isMarked (key) ? " * " + label : label;
        }
    }
    else
    {
        // Three selected keys read "Target (3)", and none reads plain "Target".
        text =
            selectedKeys.empty() ? juce::String ("Target") : "Target (" + juce::String ((int)selectedKeys.size()) + ")";
    }
    header.setButtonText (text);
}

void MultiSelectDropdown::setOutsideClickTarget (juce::Component* target)
{
    if (target == outsideClickTarget)
        return;
    if (outsideClickTarget != nullptr)
        outsideClickTarget->removeMouseListener (&outsideClickCatcher);
    outsideClickTarget = target;
    // The true also delivers presses on nested children, which would otherwise go unnoticed by the
    // catcher.
    if (outsideClickTarget != nullptr)
        outsideClickTarget->addMouseListener (&outsideClickCatcher, true);
}

//==============================================================================
void MultiSelectDropdown::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    // At 250 by 400 the header starts at 2, is 250 wide and 28 high, which leaves the popup 372.
    header.setBounds ((int)(headerX * (float)w), 0, w, (int)(headerHeight * (float)h));
    headerLookAndFeel.setImageBounds ((float)header.getWidth(), (float)header.getHeight());
    const int headerBottom = juce::jmin (h, header.getHeight());
    popup.setBounds (0, headerBottom, w, h - headerBottom);

    // A closed list is not laid out, so whoever opens it has to call resized after making the
    // popup visible.
    if (!popup.isVisible())
        return;

    const int pw = popup.getWidth();
    const int ph = popup.getHeight();
    int top = 0;
    if (!searchHidden)
    {
        const int sh = juce::jmin (ph, searchRowHeight);
        const int sw = juce::jmin (pw, (int)(searchWidth * (float)w));
        searchBox.setBounds (0, 0, sw, sh);
        clearButton.setBounds (sw, 0, pw - sw, sh);
        top = sh;
    }
    listViewport.setBounds (0, top, pw, ph - top);
    // Without scrolling the rows stand where the list would.
    if (!scrollingList)
        content.setTopLeftPosition (listViewport.getPosition());

    // The rows come first, because scrolling to the highlight relies on the new row height.
    layoutRows();
    highlightStep();
    updateButtonText();
}

void MultiSelectDropdown::layoutRows()
{
    // With a search row of 28 in a popup of 372, the view is 344 high and a row 344 / 10 = 34.
    // Twenty rows make the content 680 high, while three still fill the whole 344. The lower
    // limits of 1 cover a list not yet opened, whose viewport has no size, and keep the row height
    // from reaching zero.
    const int viewHeight = juce::jmax (listViewport.getHeight(), 1);
    rowHeight = juce::jmax (viewHeight / rowsPerView, 1);
    const int width = juce::jmax (listViewport.getWidth(), 1);
    content.setSize (width, juce::jmax (viewHeight, juce::jmax ((int)rows.size(), 1) * rowHeight));
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i]->setBounds (0, (int)i * rowHeight, width, rowHeight);
}

//==============================================================================
void MultiSelectDropdown::applyFilter()
{
    // Matches anywhere in the label and ignores case and outer blanks: " CUT " finds "Low Cut". An
    // empty text lets all items through.
    const auto filter = searchBox.getText().trim().toLowerCase();
    filteredIndices.clear();
    for (int i = 0; i < (int)items.size(); ++i)
        if (filter.isEmpty() || lowerCaseLabels[i].contains (filter))
            filteredIndices.push_back (i);
    rebuildRows();
    // Set after the rebuild, since it depends on the new rows: each new filter puts the highlight
    // back on the first match, ready for Return.
    highlightedIndex = rows.empty() ? -1 : 0;
    updateHighlightFlags();
}

void MultiSelectDropdown::rebuildRows()
{
    // Rows are replaced, not reused, so pointers and references to a row or its key die here.
    rows.clear();
    content.removeAllChildren();
    // Attaching needs visible knobs, a parameter state and the ID callback; if one is missing, the
    // rows are built without attachments or knob pictures.
    const bool attachKnobs = !slidersHidden && parameterState != nullptr && parameterIdForKey;
    for (size_t i = 0; i < filteredIndices.size(); ++i)
    {
        const auto& item = items[(size_t)filteredIndices[i]];
        // The row's index is its place among the filtered rows, not in items; the highlight counts
        // the same way.
        auto row = std::make_unique<Row> (item.key, item.label, (int)i);
        row->onClick = [this] (const juce::String& key) { toggleKey (key); };
        row->onHover = [this] (int index) { setHighlightedIndex (index); };
        row->setSliderHidden (slidersHidden);
        row->mode = mode;
        row->marked = isMarked ? isMarked (item.key) : false;
        row->repaint();

        if (attachKnobs)
        {
            const auto id = parameterIdForKey (item.key);
            // An empty ID or one the state does not know leaves the knob unattached.
            if (id.isNotEmpty() && parameterState->getParameter (id) != nullptr)
                row->attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (
                    *parameterState, id, row->knob);
            row->unipolar = isUnipolar ? isUnipolar (item.key) : false;
            row->knobLookAndFeel.loadKnobImage (row->unipolar ? unipolarKnobStyle : bipolarKnobStyle);
            // An attached knob takes its range from the parameter, so only an unattached one is
            // given the one-sided range here.
            if (row->attachment == nullptr && row->unipolar)
                row->knob.setRange (0.0, 1.0);
            row->repaint();
        }

        content.addAndMakeVisible (*row);
        rows.push_back (std::move (row));
    }
    layoutRows();
    // New rows start unselected and get their check marks from selectedKeys here.
    refreshRowStates();
}

void MultiSelectDropdown::refreshRowStates()
{
    for (auto& row : rows)
    {
        row->selected = selectedKeys.count (row->key) > 0;
        row->repaint();
    }
}

//==============================================================================
void MultiSelectDropdown::toggleKey (const juce::String& key)
{
    // In single mode choosing the current item again keeps it chosen; the selection cannot be
    // emptied by a click.
    if (mode == singleChoice)
    {
        selectedKeys.clear();
        selectedKeys.insert (key);
    }
    else if (selectedKeys.erase (key) == 0)
    {
        // Reached when erase found nothing to remove, so the key was not selected before.
        selectedKeys.insert (key);
    }
    // Rows and header are brought up to date before the callback, so an owner that asks for the
    // state there finds the new one.
    refreshRowStates();
    updateButtonText();

    // The owner may rebuild the list, or delete this dropdown, in its callback.
    juce::Component::SafePointer<MultiSelectDropdown> alive (this);
    if (onSelectionChanged)
        onSelectionChanged (getSelected());
    // Checked afresh after the callback, which may have closed the list itself.
    if (alive != nullptr && mode == singleChoice && popup.isVisible())
        hidePopup();
}

void MultiSelectDropdown::hidePopup()
{
    // Only the visibility changes: rows, search text and highlight are still there at the next
    // opening.
    popup.setVisible (false);
}

//==============================================================================
void MultiSelectDropdown::buttonClicked (juce::Button* button)
{
    if (button == &header)
    {
        const bool wasVisible = popup.isVisible();
        // Must come before resized and the focus: the first skips a closed list, and a field in a
        // hidden popup cannot take the keys.
        popup.setVisible (!wasVisible);
        if (!wasVisible)
        {
            highlightStep();
            updateButtonText();
            resized();
            focusAfterOpening();
        }
        else if (isShowing())
        {
            grabKeyboardFocus();
        }
    }
    else if (button == &clearButton)
    {
        // No undo step, and the history goes too; no change message.
        searchBox.clear();
        searchBox.repaint();
        // Called by hand because clearing sends no change message to start the filtering.
        applyFilter();
    }
}

void MultiSelectDropdown::focusAfterOpening()
{
    // The framework expects a component to be on screen when it is asked to grab the focus.
    if (!isShowing())
        return;
    // A hidden search field is disabled and cannot take the keys: the
    // dropdown takes them and hands them to the list.
    if (focusSearchOnOpen && searchBox.isVisible() && searchBox.isEnabled())
        searchBox.grabKeyboardFocus();
    else
        grabKeyboardFocus();
}

void MultiSelectDropdown::textEditorTextChanged (juce::TextEditor&)
{
    applyFilter();
    layoutRows();
    resized();
    // Brings the list back to the first match, which may lie above the current scroll position.
    highlightStep();
}

//==============================================================================
void MultiSelectDropdown::clampHighlight()
{
    // Keeps the rule the other methods build on: -1 exactly when there are no rows, otherwise a
    // valid row index.
    if (rows.empty())
        highlightedIndex = -1;
    else
        highlightedIndex = juce::jlimit (0, (int)rows.size() - 1, highlightedIndex);
}

void MultiSelectDropdown::updateHighlightFlags()
{
    for (auto& row : rows)
    {
        row->highlighted = row->index == highlightedIndex;
        row->repaint();
    }
}

void MultiSelectDropdown::scrollToHighlighted()
{
    if (highlightedIndex < 0 || highlightedIndex >= (int)rows.size())
        return;
    // Scrolls no further than needed to show the whole row. With rows of 34 in a view of 344, row
    // 12 ends at 442, so a view at 0 moves to 442 - 344 = 98.
    const int top = rowHeight * highlightedIndex;
    const int bottom = top + rowHeight;
    const auto view = listViewport.getViewPosition();
    if (top < view.y)
        listViewport.setViewPosition (view.x, top);
    else if (bottom > view.y + listViewport.getHeight())
        listViewport.setViewPosition (view.x, bottom - listViewport.getHeight());
}

// For use after the rows or their sizes changed: unlike setHighlightedIndex it does its work even
// when the index stays the same.
void MultiSelectDropdown::highlightStep()
{
    clampHighlight();
    updateHighlightFlags();
    scrollToHighlighted();
}

void MultiSelectDropdown::setHighlightedIndex (int index)
{
    const int clamped = rows.empty() ? -1 : juce::jlimit (0, (int)rows.size() - 1, index);
    // Hovering calls this at each mouse move, so an unchanged row must cost nothing and must not
    // scroll the list back.
    if (clamped == highlightedIndex)
        return;
    highlightedIndex = clamped;
    updateHighlightFlags();
    scrollToHighlighted();
    repaint();
}

int MultiSelectDropdown::pageSize() const
{
    if (rowHeight < 1)
        return pageWithoutRows;
    // One row less than fits, so that a row of the old page stays in sight: 344 / 34 = 10 gives a
    // step of 9. At least 1, so that the key still moves the highlight in a very low view.
    return juce::jmax (1, listViewport.getHeight() / rowHeight - 1);
}

bool MultiSelectDropdown::handleNavigationKey (const juce::KeyPress& key)
{
    if (!popup.isVisible())
        return false;
    // Handled before the check for rows, so that a search without matches can still be closed.
    if (key.isKeyCode (juce::KeyPress::escapeKey))
    {
        hidePopup();
        return true;
    }
    if (rows.empty())
        return false;

    if (key.isKeyCode (juce::KeyPress::returnKey) || key.isKeyCode (juce::KeyPress::spaceKey))
    {
        // Guards the index below; rows is not empty here, so the result is at least 0.
        clampHighlight();
        const auto chosen = rows[(size_t)highlightedIndex]->key; // the callback may rebuild the rows
        // The owner's callback inside toggleKey may delete this dropdown, after which no member
        // may be touched.
        juce::Component::SafePointer<MultiSelectDropdown> alive (this);
        toggleKey (chosen);
        if (alive != nullptr)
            scrollToHighlighted();
        return true;
    }

    const int last = (int)rows.size() - 1;
    int target;
    if (key.isKeyCode (juce::KeyPress::homeKey))
        target = 0;
    else if (key.isKeyCode (juce::KeyPress::endKey))
        target = last;
    else if (key.isKeyCode (juce::KeyPress::upKey))
        target = highlightedIndex - 1;
    else if (key.isKeyCode (juce::KeyPress::downKey))
        target = highlightedIndex + 1;
    else if (key.isKeyCode (juce::KeyPress::pageUpKey))
        target = highlightedIndex - pageSize();
    else if (key.isKeyCode (juce::KeyPress::pageDownKey))
        target = highlightedIndex + pageSize();
    else
        return false;
    // Targets may overshoot and are clamped there: Page Up from row 3 with a step of 9 asks for -6
    // and lands on 0.
    setHighlightedIndex (target);
    return true;
}

bool MultiSelectDropdown::keyPressed (const juce::KeyPress& key)
{
    // Serves the keys when the dropdown itself has the focus, as it does while the search field is
    // hidden.
    return handleNavigationKey (key);
}

bool MultiSelectDropdown::NavForwardingSearchBox::keyPressed (const juce::KeyPress& key)
{
    // The answer is returned as it is: even a key the list refuses does not go to the text
    // editor's own handling.
    if (isNavigationKey (key))
        return dropdown->handleNavigationKey (key);
    return juce::TextEditor::keyPressed (key);
}

void MultiSelectDropdown::OutsideClickCatcher::mouseDown (const juce::MouseEvent& e)
{
    auto* target = dropdown->outsideClickTarget.getComponent();
    if (target == nullptr || !dropdown->popup.isVisible())
        return;
    // The press may come from any child of the target, so its position and both areas are
    // converted to the target's coordinates before they are compared.
    const auto at = e.getEventRelativeTo (target).position;
    const auto headerArea = target->getLocalArea (dropdown, dropdown->header.getBounds()).toFloat();
    const auto popupArea = target->getLocalArea (dropdown, dropdown->popup.getBounds()).toFloat();
    // The header has to be left out: closing on its press would make the click that follows find
    // the list closed and open it again.
    if (headerArea.contains (at) || popupArea.contains (at))
        return;
    dropdown->hidePopup();
}

//==============================================================================
MultiSelectDropdown::Row::Row (const juce::String& itemKey, const juce::String& itemLabel, int position)
    : key (itemKey), label (itemLabel), index (position)
{
    setInterceptsMouseClicks (true, true);
    // A click chooses; the keys stay where they were.
    setMouseClickGrabsKeyboardFocus (false);
    knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    // Unattached, the knob rests at no amount: the two-sided picture's
    // centre (and, once made one-sided, its start).
    knob.setRange (-1.0, 1.0);
    knob.setValue (0.0, juce::dontSendNotification);
    // The look is declared before the knob in Row, so the knob is destroyed first.
    knob.setLookAndFeel (&knobLookAndFeel);
    // The wheel over a knob scrolls the list and leaves the amount alone.
    knob.wheelMovesValue = false;
    knob.setMouseClickGrabsKeyboardFocus (false);
    addChildComponent (knob);
}

void MultiSelectDropdown::Row::setSliderHidden (bool hidden)
{
    sliderHidden = hidden;
    // Shows or hides the knob as well as placing it.
    resized();
    repaint();
}

void MultiSelectDropdown::Row::paint (juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();
    // The height is cut to whole pixels: a row of 34 gives 20.4 and so a font of 20.
    g.setFont (
        juce::Font ((float)(int)(rowFontHeight * (float)h), juce::Font::plain).withHorizontalScale (rowFontScale));

    g.fillAll (rowFill);
    g.fillAll (rowShade);
    if (highlighted)
    {
        g.setColour (highlightFill);
        g.fillRoundedRectangle (juce::Rectangle<int> (1, 1, juce::jmax (w - 2, 0), juce::jmax (h - 2, 0)).toFloat(),
                                rowCorner);
    }
    // Drawn over the highlight, so a row that is both shows both tints.
    if (selected)
    {
        g.setColour (selectedFill);
        g.fillRoundedRectangle (juce::Rectangle<int> (3, 3, juce::jmax (w - 6, 0), juce::jmax (h - 6, 0)).toFloat(),
                                rowCorner);
    }

    g.setColour (rowInk);
    const int checkWidth = juce::jmin (w, (int)(checkColumn * (float)w));
    if (selected)
        g.drawText (juce::String::fromUTF8 ("\xe2\x9c\x93"), 0, 0, checkWidth, h, juce::Justification::centred, true);

    const int markWidth = juce::jmin (w - checkWidth, (int)(markColumn * (float)w));
    // For a width of 250 the check column is 40 and the marker's 25, which leaves 185; the
    // single-mode label then runs from 71 for 173 pixels.
    const int rest = w - checkWidth - markWidth;
    if (mode == singleChoice)
    {
        g.drawText (label, checkWidth + markWidth + singleLabelIndent, 0, juce::jmax (rest - 2 * singleLabelIndent, 0),
                    h, juce::Justification::centredLeft, true);
        if (marked)
            g.drawText ("*", checkWidth, 0, markWidth, h, juce::Justification::centredRight, true);
    }
    else
    {
        // For the same 250 the label starts at 38; with the knob at 137 and a gap of 5 it has to
        // end at 132 and gets 94 pixels.
        const int labelWidth = juce::jmin (w, (int)(multipleLabelWidth * (float)w));
        // A long label ends short of the knob (with an ellipsis) rather
        // than running under its picture.
        const int labelRight = knob.isVisible() ? knob.getX() - (int)(labelGapBeforeKnob * (float)w) : w;
        g.drawText (label, w - labelWidth, 0, juce::jmax (0, juce::jmin (labelWidth, labelRight - (w - labelWidth))), h,
                    juce::Justification::centredLeft, true);
    }

    g.setColour (rowLine);
    g.drawLine (0.0f, (float)(h - 1), (float)w, (float)(h - 1), 1.0f);
}

void MultiSelectDropdown::Row::resized()
{
    knob.setVisible (!sliderHidden);
    if (sliderHidden)
        return;
    const float w = (float)getWidth();
    const float h = (float)getHeight();
    knob.setBounds ((int)(knobX * w), (int)(knobY * h), (int)(knobWidth * w), (int)(knobHeight * h));
    // The look is given the knob's size again at each layout, so that its picture follows the row.
    knobLookAndFeel.setImageBounds ((float)knob.getWidth(), (float)knob.getHeight());
}

void MultiSelectDropdown::Row::mouseMove (const juce::MouseEvent&)
{
    // Needed besides mouseEnter: after the keys have moved the highlight away, moving the pointer
    // within the same row brings it back.
    if (onHover)
        onHover (index);
}

void MultiSelectDropdown::Row::mouseEnter (const juce::MouseEvent&)
{
    if (onHover)
        onHover (index);
}

void MultiSelectDropdown::Row::mouseDown (const juce::MouseEvent& e)
{
    if (onHover)
        onHover (index);
    // A press meant for the amount knob does not choose the row.
    if (knob.isVisible() && knob.getBounds().contains (e.getEventRelativeTo (this).getPosition()))
        return;
    // Keep this last: the owner may rebuild the list in response, which deletes this row.
    if (onClick)
        onClick (key);
}
