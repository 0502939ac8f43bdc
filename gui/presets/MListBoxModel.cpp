#include "gui/presets/MListBoxModel.h"

#include "gui/presets/MListBox.h"
#include "gui/presets/PresetSettings.h"
#include "gui/presets/PresetStore.h"

#include <algorithm>

namespace
{
// Fractions of the row height (name) and of the star's side (star).
constexpr float nameFontFactor = 0.8f;
constexpr float starFontFactor = 0.9f;
// The star keeps a clickable size on short rows, and the name a gap after it.
constexpr int minimumInset = 2;
constexpr int minimumStarSide = 14;
constexpr int minimumNameGap = 6;
constexpr int nameRightMargin = 4;

const juce::String defaultPresetName{"Default"};

juce::String baseNameOf (const juce::File& file)
{
    return PresetStore::baseName (file.getFullPathName());
}

// By base name ignoring case; equal names by their exact text, so that the
// order does not hang on the order the folder lists them in.
void sortByName (juce::Array<juce::File>& files)
{
    std::stable_sort (files.begin(), files.end(),
                      [] (const juce::File& a, const juce::File& b)
                      {
                          const auto nameA = baseNameOf (a), nameB = baseNameOf (b);
                          if (const int order = nameA.compareIgnoreCase (nameB); order != 0)
                              return order < 0;
                          return a.getFileName().compare (b.getFileName()) < 0;
                      });
}

// A row: a regular file (links are left out, as the tree leaves out linked
// folders), with the preset extension, not dot-named.
bool isListable (const juce::File& file)
{
    return PresetStore::isPresetFile (file) && !file.getFileName().startsWithChar ('.') &&
           PresetStore::isRegularFile (file);
}
} // namespace

//==============================================================================
// Over the whole row, but taking the mouse only inside the star's square, so
// that every other click, double click and drag reaches the row.
class MListBoxModel::StarArea : public juce::Component
{
public:
    explicit StarArea (MListBoxModel& modelToUse) : model (modelToUse)
    {
        setWantsKeyboardFocus (false);
        setInterceptsMouseClicks (true, false);
    }

    bool hitTest (int x, int y) override { return rowGeometry (getHeight()).isOnStar ({x, y}); }

    void mouseUp (const juce::MouseEvent& e) override
    {
        // Like a button: released over the star, however long it was held
        // (the framework counts a press past 300 ms as a drag).
        if (hitTest (e.x, e.y))
            model.toggleFavourite (row);
    }

    int row = -1;

private:
    MListBoxModel& model;
};

//==============================================================================
MListBoxModel::RowGeometry MListBoxModel::rowGeometry (int h)
{
    RowGeometry g;
    g.inset = juce::jmax (h / 8, minimumInset);
    g.starSide = juce::jmax (h - 2 * g.inset, minimumStarSide);
    g.nameX = g.inset + g.starSide + juce::jmax (h / 6, minimumNameGap);
    g.starFontHeight = starFontFactor * (float)g.starSide;
    g.nameFontHeight = nameFontFactor * (float)h;
    return g;
}

MListBoxModel::MListBoxModel() = default;
MListBoxModel::~MListBoxModel() = default;

void MListBoxModel::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    if (selected)
        g.fillAll (juce::Colour (selectedRowColour));
    if (!juce::isPositiveAndBelow (row, files.size()))
        return;

    const auto file = files.getReference (row);
    const auto geometry = rowGeometry (height);

    const bool favourite = isFavourite (file);
    g.setColour (juce::Colour (favourite ? favouriteStarColour : starColour));
    g.setFont (juce::Font (geometry.starFontHeight));
    g.drawFittedText (juce::String::fromUTF8 (favourite ? favouriteStar : plainStar),
                      juce::Rectangle<int>{geometry.inset, geometry.inset, geometry.starSide, geometry.starSide},
                      juce::Justification::centred, 1);

    g.setColour (juce::Colour (nameColour));
    g.setFont (juce::Font (geometry.nameFontHeight));
    g.drawText (
        baseNameOf (file),
        juce::Rectangle<int>{geometry.nameX, 0, juce::jmax (width - geometry.nameX - nameRightMargin, 0), height},
        juce::Justification::centredLeft, true);
}

juce::Component* MListBoxModel::refreshComponentForRow (int row, bool, juce::Component* existing)
{
    // Rows past the end have no star to click.
    if (!juce::isPositiveAndBelow (row, files.size()))
    {
        delete existing;
        return nullptr;
    }
    auto* star = dynamic_cast<StarArea*> (existing);
    if (star == nullptr)
    {
        delete existing;
        star = new StarArea (*this);
    }
    star->row = row;
    return star;
}

void MListBoxModel::listBoxItemClicked (int row, const juce::MouseEvent& e)
{
    if (listBox == nullptr || !juce::isPositiveAndBelow (row, files.size()))
        return;

    if (rowGeometry (listBox->getRowHeight()).isOnStar (e.getPosition()))
    {
        toggleFavourite (row);
        return;
    }

    auto* list = e.eventComponent != nullptr ? e.eventComponent->findParentComponentOfClass<MListBox>() : nullptr;
    (list != nullptr ? list : listBox)->selectRow (row, true, true);
    if (onRowClicked)
        onRowClicked (files.getReference (row));
}

void MListBoxModel::listBoxItemDoubleClicked (int row, const juce::MouseEvent&)
{
    if (juce::isPositiveAndBelow (row, files.size()) && onRowDoubleClicked)
        onRowDoubleClicked (files.getReference (row));
}

juce::var MListBoxModel::getDragSourceDescription (const juce::SparseSet<int>& rows)
{
    juce::Array<juce::var> paths;
    for (int i = 0; i < rows.size(); ++i)
    {
        const int row = rows[i];
        if (!juce::isPositiveAndBelow (row, files.size()))
            continue;
        const auto& file = files.getReference (row);
        if (!PresetStore::isPresetFile (file))
            return {};
        paths.add (file.getFullPathName());
    }
    if (paths.isEmpty())
        return {};

    auto description = std::make_unique<juce::DynamicObject>();
    description->setProperty ("kind", "files");
    description->setProperty ("paths", paths);
    return juce::var (description.release());
}

//==============================================================================
void MListBoxModel::scanFolder (const juce::File& folder)
{
    showFavourites = false;
    currentFolder = folder;
    files.clear();
    if (!folder.isDirectory())
        return;

    juce::Array<juce::File> defaults;
    for (const auto& child : folder.findChildFiles (juce::File::findFiles, false, "*"))
    {
        if (!isListable (child))
            continue;
        if (baseNameOf (child).equalsIgnoreCase (defaultPresetName))
            defaults.add (child);
        else
            files.add (child);
    }
    sortByName (files);
    // "Default" heads the list whatever its name sorts as.
    for (const auto& d : defaults)
        files.insert (0, d);
}

void MListBoxModel::setShowFavourites (bool show)
{
    showFavourites = show;
    files.clear();
    if (!show)
    {
        scanFolder (currentFolder);
        return;
    }

    // Favourites that are gone, renamed or outside the presets folder stay
    // stored but are not shown (a preset outside it would not load).
    const PresetStore store;
    for (const auto& path : favourites)
    {
        if (path.isEmpty() || !juce::File::isAbsolutePath (path))
            continue;
        const juce::File file (path);
        if (isListable (file) && store.contains (file))
            files.add (file);
    }
    sortByName (files);
    if (listBox != nullptr)
        listBox->updateContent();
}

int MListBoxModel::indexOfFile (const juce::File& file) const
{
    const auto path = file.getFullPathName();
    for (int i = 0; i < files.size(); ++i)
        if (files.getReference (i).getFullPathName() == path)
            return i;
    return -1;
}

juce::File MListBoxModel::getFile (int row) const
{
    return juce::isPositiveAndBelow (row, files.size()) ? files[row] : juce::File();
}

//==============================================================================
void MListBoxModel::loadFavourites()
{
    favourites = settings != nullptr ? settings->loadFavourites() : juce::StringArray();
}

void MListBoxModel::addFavourite (const juce::File& file)
{
    const auto path = file.getFullPathName();
    if (settings != nullptr)
        favourites = settings->addFavourite (path);
    else if (!favourites.contains (path))
        favourites.add (path);
}

void MListBoxModel::removeFavourite (const juce::File& file)
{
    const auto path = file.getFullPathName();
    if (settings != nullptr)
        favourites = settings->removeFavourite (path);
    else
        favourites.removeString (path, true);
}

bool MListBoxModel::isFavourite (const juce::File& file) const
{
    return favourites.contains (file.getFullPathName(), false);
}

void MListBoxModel::toggleFavourite (int row)
{
    if (listBox == nullptr || !juce::isPositiveAndBelow (row, files.size()))
        return;
    const auto file = files[row];
    if (isFavourite (file))
        removeFavourite (file);
    else
        addFavourite (file);
    listBox->updateContent();
    listBox->repaintRow (row);
    if (onFavouriteToggled)
        onFavouriteToggled (file);
}
