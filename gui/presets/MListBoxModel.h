#pragma once

#include <functional>
#include <juce_gui_basics/juce_gui_basics.h>

class MListBox;
class PresetSettings;

// The rows of the preset list: the preset files of one folder ("Default"
// first, then by name) or the favourite presets, each row a star and a
// name. A click on the star adds or removes the favourite and neither
// selects nor loads the row; a click elsewhere selects the row alone and
// hands its file to onRowClicked; the selected rows drag as a "files"
// description that the folder tree accepts.
//
// The star is a small component over each row that takes only the clicks
// inside its square, so the list box's own selection never sees them; the
// wheel goes on from it to the list like from any other part of the row.
//
// The owner sets listBox and settings, then fills the rows. Message thread.
class MListBoxModel : public juce::ListBoxModel
{
public:
    static constexpr juce::uint32 selectedRowColour = 0xff555555;
    static constexpr juce::uint32 favouriteStarColour = 0xffffff00;
    static constexpr juce::uint32 starColour = 0xffffffff;
    static constexpr juce::uint32 nameColour = 0xffffffff;
    static constexpr const char* favouriteStar = "\xe2\x98\x85"; // U+2605
    static constexpr const char* plainStar = "\xe2\x98\x86";     // U+2606

    // Where a row of height h draws: the star's square (inset, inset, side,
    // side), the name from nameX on, and the two font heights.
    struct RowGeometry
    {
        int inset, starSide, nameX;
        float starFontHeight, nameFontHeight;

        bool isOnStar (juce::Point<int> p) const
        {
            return p.x >= inset && p.x < inset + starSide && p.y >= inset && p.y < inset + starSide;
        }
    };
    static RowGeometry rowGeometry (int rowHeight);

    MListBoxModel();
    ~MListBoxModel() override;

    std::function<void (const juce::File&)> onRowDoubleClicked;
    std::function<void (const juce::File&)> onRowClicked;
    // The rows, in display order: regular preset files, none dot-named.
    juce::Array<juce::File> files;
    // The folder the rows were last filled from; kept while the favourites show.
    juce::File currentFolder;
    // After a star click changed the favourites.
    std::function<void (const juce::File&)> onFavouriteToggled;
    MListBox* listBox = nullptr;
    // Full paths, in the order they were starred.
    juce::StringArray favourites;
    bool showFavourites = false;
    PresetSettings* settings = nullptr;

    int getNumRows() override { return files.size(); }
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent&) override;
    void listBoxItemDoubleClicked (int row, const juce::MouseEvent&) override;
    juce::var getDragSourceDescription (const juce::SparseSet<int>& rows) override;
    juce::Component* refreshComponentForRow (int row, bool selected, juce::Component* existing) override;

    // The folder's preset files; the list box is not refreshed.
    void scanFolder (const juce::File& folder);
    // The favourites (refreshing the list box), or the rows of currentFolder
    // again (not refreshing it).
    void setShowFavourites (bool show);

    // The first row with exactly this full path, or -1.
    int indexOfFile (const juce::File& file) const;
    // The row's file; File() outside the rows.
    juce::File getFile (int row) const;

    // The favourites as the settings file has them now (empty without one).
    void loadFavourites();
    // Adds the full path unless the same string is there.
    void addFavourite (const juce::File& file);
    // Removes every entry equal to the full path ignoring case.
    void removeFavourite (const juce::File& file);
    // Exact, case-sensitive: a stored entry differing only in case is
    // another file on this system.
    bool isFavourite (const juce::File& file) const;

    // What a click on a row's star does: the favourite added or removed, the
    // row redrawn, onFavouriteToggled told.
    void toggleFavourite (int row);

private:
    class StarArea;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MListBoxModel)
};
