#include "gui/presets/PresetStore.h"

#include "platform/Trash.h"
#include "processor/Consts.h"
#include "processor/PresetFolder.h"

#include <filesystem>

namespace
{
namespace fs = std::filesystem;

const juce::String defaultPresetName{"Default"};
const juce::String favouritesFolderName{"FAV"};
const juce::String newFolderName{"New Folder"};

// Longest file name most file systems take, in bytes (NAME_MAX on Linux,
// 255 UTF-16 units on NTFS); a stored name longer than a whole path could be
// is not worth resolving.
constexpr size_t maximumNameBytes = 255;
constexpr int maximumStoredNameLength = 1024;

// What File::createLegalFileName keeps a name to, and the window at its end
// in which it keeps an extension.
constexpr int maximumTypedNameLength = 128;
constexpr int keptExtensionWindow = 12;

fs::path toPath (const juce::File& file)
{
    return fs::u8path (file.getFullPathName().toRawUTF8());
}

// True when path has every component of prefix at its start.
bool startsWith (const fs::path& path, const fs::path& prefix)
{
    auto p = path.begin();
    for (auto r = prefix.begin(); r != prefix.end(); ++r, ++p)
        if (p == path.end() || *p != *r)
            return false;
    return true;
}

bool isControlCharacter (juce::juce_wchar c)
{
    return c < 0x20 || c == 0x7f;
}

// Windows refuses these as a file's name before its first dot, in any case
// and with trailing spaces, so "con.TVRPreset" cannot be written there.
bool isReservedDeviceName (const juce::String& name)
{
    const auto stem = name.upToFirstOccurrenceOf (".", false, false).trimEnd().toUpperCase();
    static const juce::StringArray fixed{"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
    if (fixed.contains (stem))
        return true;
    if (stem.length() == 4 && (stem.startsWith ("COM") || stem.startsWith ("LPT")))
        return juce::CharacterFunctions::isDigit (stem.getLastCharacter());
    return false;
}

// The name with File::createLegalFileName's rule: its characters dropped,
// longer than 128 cut to 128 while an extension that starts in the last 12
// characters is kept.
juce::String legalFileName (const juce::String& name)
{
    auto s = name.removeCharacters ("\"#@,;:<>*^|?\\/");
    const int length = s.length();
    if (length <= maximumTypedNameLength)
        return s;
    const int lastDot = s.lastIndexOfChar ('.');
    if (lastDot > juce::jmax (0, length - keptExtensionWindow))
        return s.substring (0, maximumTypedNameLength - (length - lastDot)) + s.substring (lastDot);
    return s.substring (0, maximumTypedNameLength);
}

juce::String withoutControlCharacters (const juce::String& s)
{
    juce::String result;
    for (auto p = s.getCharPointer(); !p.isEmpty(); ++p)
        if (!isControlCharacter (*p))
            result << juce::String::charToString (*p);
    return result;
}

// "Pad(3)" -> ("Pad", 3); a name without a bracketed number -> (name, 1).
std::pair<juce::String, int> splitBracketedNumber (const juce::String& name)
{
    const int open = name.lastIndexOfChar ('(');
    const int close = name.lastIndexOfChar (')');
    if (name.trimEnd().endsWithChar (')') && open > 0 && close > open + 1 &&
        name.substring (open + 1, close).containsOnly ("0123456789"))
        return {name.substring (0, open), name.substring (open + 1, close).getIntValue()};
    return {name, 1};
}

// The name with its extension, if any, replaced by the preset extension, as
// File::withFileExtension would name it.
juce::String withPresetExtension (const juce::String& name)
{
    const int dot = name.lastIndexOfChar ('.');
    return (dot >= 0 ? name.substring (0, dot) : name) + Consts::presetExtension;
}
} // namespace

juce::File PresetStore::presetsRoot()
{
    return PresetFolder().getRoot();
}

juce::File PresetStore::favouritesPath()
{
    return childOf (presetsRoot(), favouritesFolderName);
}

PresetStore::PresetStore (juce::File rootToUse) : root (std::move (rootToUse)) {}

bool PresetStore::createRoot() const
{
    return root != juce::File() && root.createDirectory().wasOk();
}

bool PresetStore::contains (const juce::File& item) const
{
    if (item == juce::File() || root == juce::File())
        return false;
    std::error_code error;
    const auto realRoot = fs::canonical (toPath (root), error);
    if (error)
        return false;
    const auto realItem = fs::weakly_canonical (toPath (item), error);
    if (error)
        return false;
    return startsWith (realItem, realRoot);
}

bool PresetStore::isRoot (const juce::File& item) const
{
    std::error_code error;
    const auto realRoot = fs::canonical (toPath (root), error);
    if (error)
        return false;
    const auto realItem = fs::weakly_canonical (toPath (item), error);
    return !error && realItem == realRoot;
}

juce::Array<juce::File> PresetStore::listVisibleSubFolders (const juce::File& folder) const
{
    juce::Array<juce::File> folders;
    if (!folder.isDirectory() || !contains (folder))
        return folders;
    for (const auto& child : folder.findChildFiles (juce::File::findDirectories, false, "*"))
        if (!child.getFileName().startsWithChar ('.') && !child.isHidden() && !child.isSymbolicLink())
            folders.add (child);
    return folders;
}

//==============================================================================
juce::String PresetStore::baseName (const juce::String& path)
{
    const int separator = juce::jmax (path.lastIndexOfChar ('/'), path.lastIndexOfChar ('\\'));
    const int start = separator + 1;
    const int dot = path.lastIndexOfChar ('.');
    return dot > start ? path.substring (start, dot) : path.substring (start);
}

juce::String PresetStore::sanitisePresetName (const juce::String& typed)
{
    auto name = legalFileName (withoutControlCharacters (typed.trim()));

    // Dots in front hide the file; dots and spaces at the end are dropped by
    // Windows. Repeat, since each cut may uncover more.
    for (;;)
    {
        const auto trimmed = name.trimStart().trimCharactersAtStart (".").trimCharactersAtEnd (". ").trimStart();
        if (trimmed == name)
            break;
        name = trimmed;
    }
    return isReservedDeviceName (name) ? juce::String() : name;
}

bool PresetStore::isPresetFile (const juce::File& file)
{
    return file.getFileName().endsWithIgnoreCase (Consts::presetExtension);
}

bool PresetStore::isRegularFile (const juce::File& file)
{
    if (file == juce::File())
        return false;
    std::error_code error;
    const auto status = fs::symlink_status (toPath (file), error);
    return !error && fs::is_regular_file (status);
}

bool PresetStore::isProtectedPreset (const juce::File& file)
{
    return isPresetFile (file) && baseName (file.getFullPathName()).equalsIgnoreCase (defaultPresetName);
}

juce::String PresetStore::presetNameOf (const juce::File& presetFile) const
{
    if (!isPresetFile (presetFile) || !contains (presetFile))
        return {};

    // The folder part from real paths, so that a root reached through a link
    // still gives a name relative to it; the file keeps its own name.
    std::error_code error;
    const auto realRoot = fs::canonical (toPath (root), error);
    const auto realFolder = fs::weakly_canonical (toPath (presetFile.getParentDirectory()), error);
    if (error)
        return {};

    juce::StringArray parts;
    for (const auto& part : realFolder.lexically_relative (realRoot))
        if (part != ".")
            parts.add (juce::String (juce::CharPointer_UTF8 (part.u8string().c_str())));
    parts.add (presetFile.getFileName().dropLastCharacters (Consts::presetExtension.length()));
    return parts.joinIntoString ("/");
}

juce::File PresetStore::fileForPresetName (const juce::String& storedName) const
{
    const auto name = storedName.replaceCharacter ('\\', '/');
    if (name.isEmpty() || name.length() > maximumStoredNameLength || name.startsWithChar ('/') ||
        name.containsChar (':'))
        return {};
    for (auto p = name.getCharPointer(); !p.isEmpty(); ++p)
        if (isControlCharacter (*p))
            return {};

    const auto parts = juce::StringArray::fromTokens (name, "/", "");
    auto file = root;
    for (int i = 0; i < parts.size(); ++i)
    {
        const bool last = i == parts.size() - 1;
        const auto part = last ? parts[i] + Consts::presetExtension : parts[i];
        if (parts[i].isEmpty() || parts[i] == "." || parts[i] == ".." || part.getNumBytesAsUTF8() > maximumNameBytes)
            return {};
        file = childOf (file, part);
    }
    return contains (file) ? file : juce::File();
}

//==============================================================================
juce::File PresetStore::childOf (const juce::File& folder, const juce::String& name)
{
    return juce::File (folder.getFullPathName() + juce::File::getSeparatorString() + name);
}

juce::File PresetStore::fileForNewPreset (const juce::File& folder, const juce::String& sanitisedName) const
{
    if (sanitisedName.isEmpty() || !contains (folder))
        return {};

    // Built here: withFileExtension goes through getChildFile, which reads a
    // leading "~" as the home folder.
    const auto target = childOf (folder, withPresetExtension (sanitisedName));
    if (!target.existsAsFile())
        return target;

    // Numbered from the name as typed, as JUCE's getNonexistentChildFile
    // does (which would read a leading "~" as the home folder).
    auto candidate = childOf (folder, sanitisedName + Consts::presetExtension);
    auto [prefix, number] = splitBracketedNumber (sanitisedName);
    while (candidate.exists())
        candidate = childOf (folder, prefix + "(" + juce::String (++number) + ")" + Consts::presetExtension);
    return candidate;
}

juce::File PresetStore::fileForNewFolder (const juce::File& folder) const
{
    if (!contains (folder))
        return {};
    auto candidate = childOf (folder, newFolderName);
    for (int n = 2; candidate.exists(); ++n)
        candidate = childOf (folder, newFolderName + " (" + juce::String (n) + ")");
    return candidate;
}

juce::File PresetStore::renameTarget (const juce::File& item, const juce::String& sanitisedName) const
{
    if (sanitisedName.isEmpty() || !contains (item) || isRoot (item))
        return {};
    const auto folder = item.getParentDirectory();
    return item.isDirectory() ? childOf (folder, sanitisedName) : childOf (folder, withPresetExtension (sanitisedName));
}

//==============================================================================
juce::File PresetStore::temporaryFileFor (const juce::File& target)
{
    return juce::TemporaryFile (target, juce::TemporaryFile::useHiddenFile).getFile();
}

juce::Result PresetStore::writePresetFile (const juce::File& file, const juce::MemoryBlock& block) const
{
    if (block.isEmpty())
        return juce::Result::fail ("There is no sound to save.");
    if (!isPresetFile (file) || !contains (file) || isRoot (file))
        return juce::Result::fail ("The preset would lie outside the presets folder.");
    if (file.isDirectory())
        return juce::Result::fail ("A folder of that name is in the way.");

    const juce::TemporaryFile temporary (file, juce::TemporaryFile::useHiddenFile);
    {
        juce::FileOutputStream out (temporary.getFile());
        if (!out.openedOk())
            return juce::Result::fail ("The preset could not be written: " + out.getStatus().getErrorMessage());
        const bool written = out.write (block.getData(), block.getSize());
        out.flush();
        if (!written || out.getStatus().failed())
            return juce::Result::fail ("The preset could not be written: " + out.getStatus().getErrorMessage());
    }
    // A write that stopped short (a full disk, a size limit) must never
    // replace the old file.
    if (temporary.getFile().getSize() != (juce::int64)block.getSize())
        return juce::Result::fail ("The preset could not be written in full.");
    if (!temporary.overwriteTargetFileWithTemporary())
        return juce::Result::fail ("The preset could not replace the old file.");
    return juce::Result::ok();
}

juce::Result PresetStore::readPresetFile (const juce::File& file, juce::MemoryBlock& destination) const
{
    destination.reset();
    if (!contains (file))
        return juce::Result::fail ("The preset lies outside the presets folder.");

    // Only a regular file: a pipe or a device would block or never end.
    std::error_code error;
    const auto status = fs::status (toPath (file), error);
    if (error || !fs::is_regular_file (status))
        return juce::Result::fail ("The preset file could not be found.");

    return readCapped (file, destination);
}

juce::Result PresetStore::readForeignFile (const juce::File& file, juce::MemoryBlock& destination)
{
    destination.reset();
    if (!isRegularFile (file))
        return juce::Result::fail ("It is not a regular file.");
    return readCapped (file, destination);
}

juce::Result PresetStore::readCapped (const juce::File& file, juce::MemoryBlock& destination)
{
    juce::FileInputStream in (file);
    if (!in.openedOk())
        return juce::Result::fail ("The preset file could not be opened.");
    if (in.getTotalLength() > maximumPresetSize)
        return juce::Result::fail ("The preset file is too large to be a preset.");

    // Read to the end, one byte past the cap at most, in case the file grew
    // since its size was taken.
    juce::MemoryBlock data ((size_t)in.getTotalLength() + 1);
    size_t filled = 0;
    for (;;)
    {
        if (filled == data.getSize())
        {
            if ((juce::int64)filled > maximumPresetSize)
                return juce::Result::fail ("The preset file is too large to be a preset.");
            data.setSize (juce::jmin (data.getSize() * 2, (size_t)maximumPresetSize + 1));
        }
        const auto n = in.read (static_cast<char*> (data.getData()) + filled, (int)(data.getSize() - filled));
        if (n < 0)
            return juce::Result::fail ("The preset file could not be read.");
        if (n == 0)
            break;
        filled += (size_t)n;
    }
    if ((juce::int64)filled > maximumPresetSize)
        return juce::Result::fail ("The preset file is too large to be a preset.");
    data.setSize (filled);
    destination = std::move (data);
    return juce::Result::ok();
}

juce::Result PresetStore::deleteItem (const juce::File& item) const
{
    if (!item.exists() || !contains (item) || isRoot (item))
        return juce::Result::fail ("Only items inside the presets folder can be deleted.");
    if (!item.isDirectory() && isProtectedPreset (item))
        return juce::Result::fail ("The Default preset cannot be deleted.");
    if (platform::moveToTrash (item))
        return juce::Result::ok();
    const bool deleted = item.isDirectory() ? item.deleteRecursively (false) : item.deleteFile();
    return deleted ? juce::Result::ok() : juce::Result::fail ("The item could not be deleted.");
}
