#include "platform/Trash.h"

#include <cstring>

#if JUCE_LINUX || JUCE_BSD
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace platform
{
juce::String TrashResult::getErrorMessage() const
{
    juce::String text;
    switch (outcome)
    {
        case Outcome::moved:
            return {};
        case Outcome::missing:
            text = "There is nothing there to move to the trash.";
            break;
        case Outcome::noTrash:
            text = "The trash folder could not be prepared.";
            break;
        case Outcome::otherFileSystem:
            text = "The item is on another drive than the trash.";
            break;
        case Outcome::notMoved:
            text = "The item could not be moved to the trash.";
            break;
    }
    if (error != 0)
        text << " (" << std::strerror (error) << ")";
    return text;
}

#if JUCE_LINUX || JUCE_BSD
namespace
{
    using Outcome = TrashResult::Outcome;

    juce::File trashFolder()
    {
        // The data home is used only when absolute, as the base-directory rules say.
        const juce::String dataHome (std::getenv ("XDG_DATA_HOME") != nullptr ? std::getenv ("XDG_DATA_HOME") : "");
        const auto base =
            juce::File::isAbsolutePath (dataHome)
                ? juce::File (dataHome)
                : juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".local/share");
        return base.getChildFile ("Trash");
    }

    // Makes the folder and whatever is missing above it, private to the user.
    // 0, or the errno of the failure.
    int makeFolder (const juce::File& folder)
    {
        struct stat status;
        if (stat (folder.getFullPathName().toRawUTF8(), &status) == 0)
            return S_ISDIR (status.st_mode) ? 0 : ENOTDIR;
        const auto parent = folder.getParentDirectory();
        if (parent != folder)
            if (const int error = makeFolder (parent))
                return error;
        if (mkdir (folder.getFullPathName().toRawUTF8(), 0700) == 0 || errno == EEXIST)
            return 0;
        return errno;
    }

    // The original path as the record wants it: every byte escaped except the
    // unreserved characters and the slashes (what GLib's trash writes too).
    juce::String escapePath (const juce::String& path)
    {
        juce::String escaped;
        for (const char* p = path.toRawUTF8(); *p != 0; ++p)
        {
            const auto byte = (unsigned char)*p;
            const bool unreserved = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                                    (byte >= '0' && byte <= '9') || std::strchr ("/-_.~", byte) != nullptr;
            if (unreserved)
                escaped << (char)byte;
            else
                escaped << juce::String::formatted ("%%%02X", byte);
        }
        return escaped;
    }

    juce::String deletionDate()
    {
        // Local time, no zone, as freedesktop.org's trash format has it.
        return juce::Time::getCurrentTime().formatted ("%Y-%m-%dT%H:%M:%S");
    }

    constexpr const char* recordExtension = ".trashinfo";

    // The name in files/ for the given attempt: the item's own name, then
    // "stem 2.ext", "stem 3.ext" ... Shortened where needed so that the record's
    // name, with its extension, still fits the file system's limit on a name.
    juce::String trashName (const juce::String& name, bool isFolder, int attempt)
    {
        const int dot = isFolder ? -1 : name.lastIndexOfChar ('.');
        auto stem = dot > 0 ? name.substring (0, dot) : name;
        auto suffix =
            (attempt == 1 ? juce::String() : " " + juce::String (attempt)) + (dot > 0 ? name.substring (dot) : "");

        const auto maxBytes = (size_t)NAME_MAX - std::strlen (recordExtension);
        // An extension that long is kept as part of what may be shortened.
        if (suffix.getNumBytesAsUTF8() > maxBytes / 2)
        {
            stem += suffix;
            suffix = {};
        }
        // Whole characters go, so the name stays valid UTF-8.
        while (stem.isNotEmpty() && stem.getNumBytesAsUTF8() + suffix.getNumBytesAsUTF8() > maxBytes)
            stem = stem.dropLastCharacters (1);
        return stem + suffix;
    }

    // 0, or the errno of the failure; the record is removed again on failure.
    int writeRecord (const juce::File& recordFile, const juce::String& record)
    {
        const auto path = recordFile.getFullPathName();
        // Made exclusively: this claims the name against another program
        // trashing at the same time.
        const int fd = open (path.toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0)
            return errno;

        int error = 0;
        const char* bytes = record.toRawUTF8();
        for (auto left = record.getNumBytesAsUTF8(); left > 0 && error == 0;)
        {
            const auto written = write (fd, bytes, left);
            if (written < 0 && errno != EINTR)
                error = errno;
            else if (written > 0)
            {
                bytes += written;
                left -= (size_t)written;
            }
        }
        if (close (fd) != 0 && error == 0)
            error = errno;
        if (error != 0)
            unlink (path.toRawUTF8());
        return error;
    }

    // rename() moves a link itself, not what it points at, and never copies:
    // across file systems it fails. RENAME_NOREPLACE keeps a name that another
    // program took meanwhile from being overwritten; where the file system
    // does not know the flag, a plain rename does.
    int moveWithoutReplacing (const juce::String& from, const juce::String& to)
    {
#if JUCE_LINUX && defined(RENAME_NOREPLACE)
        if (renameat2 (AT_FDCWD, from.toRawUTF8(), AT_FDCWD, to.toRawUTF8(), RENAME_NOREPLACE) == 0)
            return 0;
        if (errno != EINVAL && errno != ENOSYS)
            return errno;
#endif
        return std::rename (from.toRawUTF8(), to.toRawUTF8()) == 0 ? 0 : errno;
    }
} // namespace

TrashResult moveToTrash (const juce::File& item)
{
    const auto name = item.getFileName();
    if (name.isEmpty() || name == "." || name == "..")
        return {Outcome::notMoved, EINVAL};

    // The folder it lies in with every link resolved, so that the record
    // names the real place; the item itself is not resolved, it may be a link.
    char* parent = realpath (item.getParentDirectory().getFullPathName().toRawUTF8(), nullptr);
    if (parent == nullptr)
        return {errno == ENOENT || errno == ENOTDIR ? Outcome::missing : Outcome::notMoved, errno};
    const auto parentPath = juce::String::fromUTF8 (parent);
    std::free (parent);
    const auto originalPath = (parentPath == "/" ? parentPath : parentPath + "/") + name;

    struct stat status;
    if (lstat (originalPath.toRawUTF8(), &status) != 0)
        return {errno == ENOENT ? Outcome::missing : Outcome::notMoved, errno};
    const bool isFolder = S_ISDIR (status.st_mode);

    const auto trash = trashFolder();
    const auto files = trash.getChildFile ("files");
    const auto info = trash.getChildFile ("info");
    for (auto& folder : {files, info})
        if (const int error = makeFolder (folder))
            return {Outcome::noTrash, error};

    const auto record = "[Trash Info]\nPath=" + escapePath (originalPath) + "\nDeletionDate=" + deletionDate() + "\n";

    // Gives up after this many taken names rather than loop for ever.
    constexpr int maxAttempts = 10000;
    for (int attempt = 1; attempt <= maxAttempts; ++attempt)
    {
        const auto candidate = trashName (name, isFolder, attempt);
        const auto target = files.getChildFile (candidate);
        struct stat existing;
        if (lstat (target.getFullPathName().toRawUTF8(), &existing) == 0)
            continue;

        const auto recordFile = info.getChildFile (candidate + recordExtension);
        if (const int error = writeRecord (recordFile, record))
        {
            if (error == EEXIST)
                continue;
            return {Outcome::noTrash, error};
        }

        const int error = moveWithoutReplacing (originalPath, target.getFullPathName());
        if (error == 0)
            return {Outcome::moved, 0};
        unlink (recordFile.getFullPathName().toRawUTF8());
        if (error == EEXIST)
            continue;
        if (error == ENOENT)
            return {Outcome::missing, error};
        return {error == EXDEV ? Outcome::otherFileSystem : Outcome::notMoved, error};
    }
    return {Outcome::noTrash, EEXIST};
}
#else
TrashResult moveToTrash (const juce::File& item)
{
    if (!item.exists())
        return {TrashResult::Outcome::missing, 0};
    return {item.moveToTrash() ? TrashResult::Outcome::moved : TrashResult::Outcome::notMoved, 0};
}
#endif
} // namespace platform
