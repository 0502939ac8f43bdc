/*
 * Decides whether a drag may land on a folder of the presets tree, and does the file work when it
 * is dropped. A drag travels as an object whose "kind" is "dir" with one path, or "files" with a
 * list of paths. The accepts functions answer while the drag hovers; the drop functions check
 * again, because the disk may have changed since. A folder succeeds or fails as one, while files
 * are handled singly and a refused one does not stop the rest. The Outcome tells the caller
 * whether to refresh and, through a title that is not empty, whether to show a message.
 */
#include "gui/presets/PresetDrop.h"

#include "gui/presets/PresetStore.h"
#include "gui/widgets/InputState.h"

#include <filesystem>

namespace
{
namespace fs = std::filesystem;

const juce::String defaultPresetName{"Default"};
const juce::String folderKind{"dir"};
const juce::String filesKind{"files"};

fs::path toPath (const juce::File& file)
{
    // Goes through UTF-8 explicitly, since on Windows a plain narrow string would be read in the
    // system's code page and names with other characters would be damaged.
    return fs::u8path (file.getFullPathName().toRawUTF8());
}

juce::String toText (const fs::path& path)
{
    return juce::String (juce::CharPointer_UTF8 (path.u8string().c_str()));
}

juce::DynamicObject* objectOf (const juce::var& description, const juce::String& kind)
{
    // Null when the description is not an object, such as a plain string from another drag source.
    // A missing "kind" reads as empty text and matches neither kind.
    auto* object = description.getDynamicObject();
    if (object == nullptr || object->getProperty ("kind").toString() != kind)
        return nullptr;
    return object;
}

// The name the item gets in the folder, without getChildFile's readings of
// "~" and "..".
juce::File childIn (const juce::File& folder, const juce::File& item)
{
    return juce::File (folder.getFullPathName() + juce::File::getSeparatorString() + item.getFileName());
}

bool isTargetFolder (const PresetStore& store, const juce::File& target)
{
    // The target must exist now; a row can outlast its folder on disk.
    return target != juce::File() && target.isDirectory() && store.contains (target);
}

// Why a preset may not be dropped, or empty when it may.
juce::String refusalOf (const PresetStore& store, const juce::File& file, bool fromOutside)
{
    if (file == juce::File())
        return "no file";
    // A link whose target is missing fails exists(), but isSymbolicLink() still sees it, so it is
    // called "not a regular file"; "gone" is left for a path with nothing there.
    if (!PresetStore::isRegularFile (file))
        return file.isDirectory() ? "a folder" : file.exists() || file.isSymbolicLink() ? "not a regular file" : "gone";
    if (!PresetStore::isPresetFile (file))
        return "not a preset";
    if (PresetDrop::isDefaultPresetFile (file))
        return "the Default preset stays where it is";
    // A file of exactly the maximum size passes.
    if (file.getSize() > PresetStore::maximumPresetSize)
        return "too large to be a preset";
    if (!fromOutside && !store.contains (file))
        return "outside the presets folder";
    return {};
}

// A copy through the store's capped read and its temporary-file write, so a
// file that grows or turns into something else meanwhile is never copied.
juce::String copyPreset (const PresetStore& store, const juce::File& file, const juce::File& destination)
{
    // The whole file is in memory before anything is written, so a failed read leaves the
    // destination untouched.
    juce::MemoryBlock block;
    if (const auto read = PresetStore::readForeignFile (file, block); read.failed())
        return read.getErrorMessage();
    if (const auto written = store.writePresetFile (destination, block); written.failed())
        return written.getErrorMessage();
    return {};
}

// The folder's content recreated below destination: folders and regular
// files; links (which could lead anywhere, or back into the copy) and
// anything else are left out and named in skipped.
juce::Result copyFolderWithoutLinks (const juce::File& source, const juce::File& destination,
                                     juce::StringArray& skipped)
{
    std::error_code error;
    const auto from = toPath (source), to = toPath (destination);
    // create_directory returns false without an error when the folder already exists; that is a
    // failure here too, so a copy is not merged into an existing folder.
    if (!fs::create_directory (to, error) || error)
        return juce::Result::fail (error ? juce::String (error.message()) : juce::String ("the folder is there"));

    // The iterator does not follow links to folders unless told to.
    for (fs::recursive_directory_iterator it (from, fs::directory_options::none, error), end; !error && it != end;
         it.increment (error))
    {
        // For the source "/p/Bass", the entry "/p/Bass/Sub/x" becomes "Sub/x" and is recreated
        // below destination. A folder is visited before its contents, so its copy is made first.
        const auto relative = it->path().lexically_relative (from);
        // Looks at the entry itself; status() would follow a link and report the kind of its
        // target.
        const auto status = it->symlink_status (error);
        if (error)
            break;
        if (fs::is_directory (status))
            fs::create_directory (to / relative, error);
        else if (fs::is_regular_file (status))
            fs::copy_file (it->path(), to / relative, fs::copy_options::none, error);
        else
            skipped.add (toText (relative));
    }
    return error ? juce::Result::fail (error.message()) : juce::Result::ok();
}

// "<first line>" then one line per failed file, the long tail counted.
juce::String withNames (const juce::String& firstLine, const juce::StringArray& failures)
{
    auto text = firstLine;
    for (int i = 0; i < failures.size() && i < PresetDrop::maximumNamesListed; ++i)
        text << "\n" << failures[i];
    // Three failures more than the limit end in "and 3 more"; exactly at the limit there is no
    // such line.
    if (failures.size() > PresetDrop::maximumNamesListed)
        text << "\n"
             << "and " << (failures.size() - PresetDrop::maximumNamesListed) << " more";
    return text;
}
} // namespace

bool PresetDrop::isDefaultPresetFile (const juce::File& file)
{
    // A folder or special file called Default is not the preset. A path with nothing there is
    // still judged by its name.
    if (file == juce::File() || file.isDirectory() || (file.exists() && !file.existsAsFile()))
        return false;
    // The extension does not count and case is ignored, so "default" with any extension matches.
    return file.getFileNameWithoutExtension().equalsIgnoreCase (defaultPresetName);
}

juce::var PresetDrop::makeFolderDragDescription (const juce::File& folder)
{
    auto description = std::make_unique<juce::DynamicObject>();
    description->setProperty ("kind", folderKind);
    description->setProperty ("path", folder.getFullPathName());
    // The var takes over the object and shares it by reference count, hence the release.
    return juce::var (description.release());
}

bool PresetDrop::parseFolderDrag (const juce::var& description, juce::File& folder)
{
    auto* object = objectOf (description, folderKind);
    if (object == nullptr)
        return false;
    const auto path = object->getProperty ("path").toString();
    // Still true when the path is unusable: the kind was recognised, and the empty folder is
    // refused by acceptsFolder.
    folder = juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
    return true;
}

bool PresetDrop::parseFilesDrag (const juce::var& description, juce::Array<juce::File>& files)
{
    auto* object = objectOf (description, filesKind);
    if (object == nullptr)
        return false;
    // The caller's list is replaced, not added to, and is left alone when the kind does not match.
    // Unusable paths stay in as empty Files, so that one of them refuses the whole drag.
    files.clear();
    if (const auto* paths = object->getProperty ("paths").getArray())
        for (const auto& path : *paths)
            files.add (juce::File::isAbsolutePath (path.toString()) ? juce::File (path.toString()) : juce::File());
    return !files.isEmpty();
}

bool PresetDrop::isCopy()
{
    // Reads the keys at the moment of the call, so what counts is whether Shift is down at the
    // drop, not when the drag began.
    return InputState::current().getModifiers().isShiftDown();
}

bool PresetDrop::acceptsFolder (const PresetStore& store, const juce::File& target, const juce::File& dragged)
{
    // isDirectory() follows links, so a link to a folder needs its own test.
    if (dragged == juce::File() || !dragged.isDirectory() || dragged.isSymbolicLink() || !store.contains (dragged))
        return false;
    if (!isTargetFolder (store, target))
        return false;
    if (dragged.getFullPathName().equalsIgnoreCase (target.getFullPathName()))
        return false;
    // Not into itself at any depth, on real paths.
    return !PresetStore (dragged).contains (target);
}

bool PresetDrop::acceptsPresets (const PresetStore& store, const juce::File& target,
                                 const juce::Array<juce::File>& files, bool fromOutside)
{
    if (!isTargetFolder (store, target) || files.isEmpty())
        return false;
    // One unsuitable file refuses the whole drag while it hovers; dropPresets is more lenient and
    // goes on with the others.
    for (const auto& file : files)
        if (refusalOf (store, file, fromOutside).isNotEmpty())
            return false;
    return true;
}

PresetDrop::Outcome PresetDrop::dropFolder (const PresetStore& store, const juce::File& target,
                                            const juce::File& dragged, bool copy)
{
    // The empty Outcome has no title, so the caller shows nothing.
    if (!acceptsFolder (store, target, dragged))
        return {};

    const auto destination = childIn (target, dragged);
    // Dropping "/p/Bass" on its own parent "/p" passes acceptsFolder and ends here, because the
    // destination is the folder itself. The link test catches a link with a missing target, which
    // exists() does not see.
    if (destination.exists() || destination.isSymbolicLink())
        return {false, "Move Folder", "A folder with the same name already exists here.\n" + destination.getFileName()};

    const juce::String verb = copy ? "Copy" : "Move";
    juce::StringArray skipped;
    // Only the copy fills skipped; a move takes the folder as it is, links included.
    const auto result = copy
                            ? copyFolderWithoutLinks (dragged, destination, skipped)
                            : (dragged.moveFileTo (destination) ? juce::Result::ok()
                                                                : juce::Result::fail ("the folder could not be moved"));
    if (result.failed())
        // A copy that stopped part way keeps what it made.
        return {copy && destination.exists(), verb + " Folder",
                verb + " failed. Check permissions or disk.\n" + dragged.getFileName() + ": " +
                    result.getErrorMessage()};
    // Reached with names only after a copy, hence the fixed title. The copy counts as done, and
    // the message lists what was left out.
    if (!skipped.isEmpty())
        return {true, "Copy Folder", withNames ("Links and special files were not copied:", skipped)};
    return {true, {}, {}};
}

PresetDrop::Outcome PresetDrop::dropPresets (const PresetStore& store, const juce::File& target,
                                             const juce::Array<juce::File>& files, bool copy)
{
    Outcome outcome;
    if (!isTargetFolder (store, target))
        return outcome;

    juce::StringArray failures;
    for (const auto& file : files)
    {
        const auto destination = childIn (target, file);
        auto reason = refusalOf (store, file, false);
        // Tested after the file's own refusals, so those are the reasons shown first. A preset
        // dropped on the folder it is already in meets itself here and is reported.
        if (reason.isEmpty() && (destination.exists() || destination.isSymbolicLink()))
            reason = "a file of that name is already there";
        // An empty reason means nothing has gone wrong so far; each step runs only while that
        // holds.
        if (reason.isEmpty())
            reason = copy ? copyPreset (store, file, destination)
                          : (file.moveFileTo (destination) ? juce::String() : juce::String ("could not be moved"));
        // One success is enough for changed, so an Outcome can ask for a refresh and carry a
        // message at once.
        if (reason.isEmpty())
            outcome.changed = true;
        else
            failures.add (file.getFileName() + ": " + reason);
    }

    if (!failures.isEmpty())
    {
        outcome.title = copy ? "Copy Preset" : "Move Preset";
        outcome.message =
            withNames (juce::String ("Some files could not be ") + (copy ? "copied." : "moved."), failures);
    }
    return outcome;
}

PresetDrop::Outcome PresetDrop::importFiles (const PresetStore& store, const juce::File& target,
                                             const juce::Array<juce::File>& files)
{
    Outcome outcome;
    // Without a usable target no file is touched and nothing is reported.
    if (!isTargetFolder (store, target))
        return outcome;

    juce::StringArray failures;
    for (const auto& file : files)
    {
        const auto destination = childIn (target, file);
        // True lifts the rule that the file must lie in the store; kind, size and the Default name
        // are still checked.
        auto reason = refusalOf (store, file, true);
        if (reason.isEmpty() && (destination.exists() || destination.isSymbolicLink()))
            reason = "a file of that name is already there";
        // Imports are copies whatever keys are held, so the user's original files stay where they
        // are.
        if (reason.isEmpty())
            reason = copyPreset (store, file, destination);
        // An empty File has no name to show, so a placeholder stands in the list.
        if (reason.isEmpty())
            outcome.changed = true;
        else
            failures.add ((file == juce::File() ? juce::String ("(no name)") : file.getFileName()) + ": " + reason);
    }

    if (!failures.isEmpty())
    {
        outcome.title = "Import Preset";
        outcome.message = withNames ("Some files could not be copied.", failures);
    }
    return outcome;
}
