#include "platform/Trash.h"

#if JUCE_LINUX || JUCE_BSD
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace platform
{
#if JUCE_LINUX || JUCE_BSD
namespace
{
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

    // The trash and its two folders, private to the user.
    bool makeFolder (const juce::File& folder)
    {
        if (folder.isDirectory())
            return true;
        if (!makeFolder (folder.getParentDirectory()))
            return false;
        return mkdir (folder.getFullPathName().toRawUTF8(), 0700) == 0 || errno == EEXIST;
    }

    // The original path as the record wants it: every byte escaped except the
    // unreserved characters and the slashes.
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

    // Creates info/NAME.trashinfo for the first NAME, NAME 2, NAME 3 ... that
    // neither folder holds; creating the record exclusively claims the name
    // against another program trashing at the same time. Empty when none could
    // be made.
    juce::String claimName (const juce::File& files, const juce::File& info, const juce::File& item,
                            const juce::String& record)
    {
        const auto stem = item.isDirectory() ? item.getFileName() : item.getFileNameWithoutExtension();
        const auto extension = item.isDirectory() ? juce::String() : item.getFileExtension();
        // Gives up after this many taken names rather than loop for ever.
        constexpr int maxAttempts = 10000;
        for (int attempt = 1; attempt <= maxAttempts; ++attempt)
        {
            const auto name = attempt == 1 ? item.getFileName() : stem + " " + juce::String (attempt) + extension;
            const auto target = files.getChildFile (name);
            if (target.exists() || target.isSymbolicLink())
                continue;

            const auto recordFile = info.getChildFile (name + ".trashinfo");
            const int fd = open (recordFile.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL, 0600);
            if (fd < 0)
            {
                if (errno == EEXIST)
                    continue;
                return {};
            }

            const auto* bytes = record.toRawUTF8();
            const auto size = record.getNumBytesAsUTF8();
            const bool written = write (fd, bytes, size) == (ssize_t)size;
            if (close (fd) != 0 || !written)
            {
                recordFile.deleteFile();
                return {};
            }
            return name;
        }
        return {};
    }
} // namespace

bool moveToTrash (const juce::File& item)
{
    // A dangling link is still an item to trash.
    if (!item.exists() && !item.isSymbolicLink())
        return false;

    const auto trash = trashFolder();
    const auto files = trash.getChildFile ("files");
    const auto info = trash.getChildFile ("info");
    if (!makeFolder (files) || !makeFolder (info))
        return false;

    const auto record =
        "[Trash Info]\nPath=" + escapePath (item.getFullPathName()) + "\nDeletionDate=" + deletionDate() + "\n";
    const auto name = claimName (files, info, item, record);
    if (name.isEmpty())
        return false;

    // rename() moves a link itself, not what it points at, and never copies:
    // across file systems it fails, and the record goes again.
    if (std::rename (item.getFullPathName().toRawUTF8(), files.getChildFile (name).getFullPathName().toRawUTF8()) != 0)
    {
        info.getChildFile (name + ".trashinfo").deleteFile();
        return false;
    }
    return true;
}
#else
bool moveToTrash (const juce::File& item)
{
    return item.moveToTrash();
}
#endif
} // namespace platform
