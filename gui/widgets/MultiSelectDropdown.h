#pragma once

#include "gui/widgets/ButtonLAF.h"
#include "gui/widgets/MSlider.h"
#include "gui/widgets/SliderLAF.h"

#include <functional>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>
#include <unordered_set>
#include <vector>

// A chooser of one item (single mode) or of any number (multiple mode): a
// header button showing the choice, and beneath it a list that opens inside
// the dropdown's own rectangle, with an optional search field that filters
// the rows by label, a marker per row and an amount knob per row attached
// to a host parameter. The dropdown itself takes no clicks, so while the
// list is closed whatever lies under the list's area stays usable.
//
// The owner configures it through the public members and callbacks after
// construction. A dropdown named "Sources" (any case) does not scroll: rows
// past the bottom are cut off. Message thread only.
class MultiSelectDropdown : public juce::Component, public juce::Button::Listener, public juce::TextEditor::Listener
{
public:
    struct Item
    {
        juce::String key;   // what the owner knows the item by
        juce::String label; // what the row shows
    };

    enum Mode
    {
        multipleChoice = 0,
        singleChoice = 1,
    };

    // The name only decides whether the list scrolls; the component stays unnamed.
    explicit MultiSelectDropdown (const juce::String& name);
    ~MultiSelectDropdown() override;

    // After every choice the user makes, with all selected keys.
    std::function<void (const juce::StringArray&)> onSelectionChanged;
    // Whether an item's row shows the marker.
    std::function<bool (const juce::String&)> isMarked;
    bool searchHidden = true;
    bool slidersHidden = true;
    int mode = multipleChoice;
    // What the rows' amount knobs attach to; not owned.
    juce::AudioProcessorValueTreeState* parameterState = nullptr;
    // The amount parameter's ID for an item key; empty: the knob stays unattached.
    std::function<juce::String (const juce::String&)> parameterIdForKey;
    // One-sided knob picture for an item key; two-sided otherwise.
    std::function<bool (const juce::String&)> isUnipolar;
    // Give the search field the keys when the list opens.
    bool focusSearchOnOpen = true;

    void setItems (const std::vector<Item>& newItems);
    // Replaces the selection; tells nobody.
    void setSelected (const juce::StringArray& keys);
    juce::StringArray getSelected() const;
    void setSearchHidden (bool hidden);
    void setSlidersHidden (bool hidden);
    void refreshMarkers();
    void updateButtonText();
    // Presses inside this component (and its children) away from the header
    // and the open list close the list. Not owned; null for none.
    void setOutsideClickTarget (juce::Component* target);

    // The navigation keys of the open list: Escape closes it; Return and Space
    // choose the highlighted row; arrows, pages, Home and End move the
    // highlight. False for a key it does not handle.
    bool handleNavigationKey (const juce::KeyPress& key);
    // The highlighted row, clamped to the rows; -1 for none.
    void setHighlightedIndex (int index);
    // Closes the list (Escape, a single choice, an outside press, or the owner).
    void hidePopup();

    class Row;

    // For the owner's layout and for tests.
    juce::ToggleButton& getHeader() { return header; }
    juce::Component& getPopup() { return popup; }
    juce::TextEditor& getSearchBox() { return searchBox; }
    juce::TextButton& getClearButton() { return clearButton; }
    juce::Viewport& getListViewport() { return listViewport; }
    juce::Component& getContent() { return content; }
    bool isPopupVisible() const { return popup.isVisible(); }
    int getNumRows() const { return (int)rows.size(); }
    Row& getRow (int index) { return *rows[(size_t)index]; }
    int getHighlightedIndex() const { return highlightedIndex; }
    int getRowHeight() const { return rowHeight; }
    bool scrolls() const { return scrollingList; }

    void resized() override;
    bool keyPressed (const juce::KeyPress& key) override;
    void buttonClicked (juce::Button* button) override;
    void textEditorTextChanged (juce::TextEditor&) override;

    // One item of the list: check mark, label, marker and amount knob.
    class Row : public juce::Component
    {
    public:
        Row (const juce::String& key, const juce::String& label, int index);

        bool marked = false;
        bool sliderHidden = true;
        juce::String key, label;
        bool selected = false;
        bool highlighted = false;
        int mode = multipleChoice;
        LAFs::SliderLAF knobLookAndFeel{2, LAFs::SliderLAF::knob};
        MSlider knob;
        std::function<void (const juce::String&)> onClick;
        std::function<void (int)> onHover;
        int index;
        bool unipolar = false;
        // Declared last: goes before the knob it is attached to.
        std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;

        void setSliderHidden (bool hidden);

        void paint (juce::Graphics&) override;
        void resized() override;
        void mouseMove (const juce::MouseEvent&) override;
        void mouseEnter (const juce::MouseEvent&) override;
        void mouseDown (const juce::MouseEvent&) override;
    };

private:
    // The search field, which hands the list's keys to its dropdown: a space
    // typed here chooses a row and never reaches the text.
    class NavForwardingSearchBox : public juce::TextEditor
    {
    public:
        explicit NavForwardingSearchBox (MultiSelectDropdown& owner) : dropdown (&owner) {}
        bool keyPressed (const juce::KeyPress& key) override;

    private:
        MultiSelectDropdown* dropdown;
    };

    class Content : public juce::Component
    {
    };

    // Listens to the outside-click target's presses (and its children's).
    class OutsideClickCatcher : public juce::MouseListener
    {
    public:
        explicit OutsideClickCatcher (MultiSelectDropdown& owner) : dropdown (&owner) {}
        void mouseDown (const juce::MouseEvent& e) override;

    private:
        MultiSelectDropdown* dropdown;
    };

    struct StringHash
    {
        size_t operator() (const juce::String& s) const noexcept { return (size_t)s.hash(); }
    };

    void layoutRows();
    void applyFilter();
    void rebuildRows();
    void toggleKey (const juce::String& key);
    void refreshRowStates();
    void clampHighlight();
    void updateHighlightFlags();
    void scrollToHighlighted();
    void highlightStep();
    int pageSize() const;
    void focusAfterOpening();
    juce::String labelForKey (const juce::String& key) const;

    LAFs::ButtonLAF headerLookAndFeel{22, false};
    juce::ToggleButton header;
    juce::Component popup;
    NavForwardingSearchBox searchBox{*this};
    juce::TextButton clearButton{"Clear"};
    juce::Viewport listViewport;
    Content content;
    std::vector<Item> items;
    juce::StringArray lowerCaseLabels;
    std::vector<int> filteredIndices;
    std::unordered_set<juce::String, StringHash> selectedKeys;
    std::vector<std::unique_ptr<Row>> rows;
    // Not owned; held so that a target deleted first reads as null.
    juce::Component::SafePointer<juce::Component> outsideClickTarget;
    OutsideClickCatcher outsideClickCatcher{*this};
    int searchRowHeight = 28;
    int rowHeight = 24;
    int highlightedIndex = -1;
    bool scrollingList;
};
