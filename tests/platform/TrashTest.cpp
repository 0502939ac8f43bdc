#include "platform/Trash.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace
{
using Outcome = platform::TrashResult::Outcome;

juce::File home()
{
    return juce::File (juce::String (std::getenv ("HOME")));
}

juce::String realPath (const juce::File& file)
{
    char* resolved = realpath (file.getFullPathName().toRawUTF8(), nullptr);
    const auto path = juce::String::fromUTF8 (resolved != nullptr ? resolved : "");
    std::free (resolved);
    return path;
}

// Tests run as root here, and root passes every permission check. This takes
// the power to override them from this thread while it lives (the effective
// set only, so it comes back); for an ordinary user it changes nothing.
class WithoutPermissionOverride
{
public:
    WithoutPermissionOverride()
    {
        if (syscall (SYS_capget, &header, saved) != 0)
            return;
        __user_cap_data_struct lowered[2];
        std::memcpy (lowered, saved, sizeof (saved));
        for (int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH})
            lowered[capability / 32].effective &= ~(1u << (capability % 32));
        lowered_ = syscall (SYS_capset, &header, lowered) == 0;
    }

    ~WithoutPermissionOverride()
    {
        if (lowered_)
            syscall (SYS_capset, &header, saved);
    }

    WithoutPermissionOverride (const WithoutPermissionOverride&) = delete;
    WithoutPermissionOverride& operator= (const WithoutPermissionOverride&) = delete;

private:
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved[2]{};
    bool lowered_ = false;
};

// Points XDG_DATA_HOME at a fresh folder (so each test starts without a
// trash) and puts it back afterwards.
class TrashTest : public ::testing::Test
{
public: // the failure cases prepare their obstacles through it
    void SetUp() override
    {
        if (const char* old = std::getenv ("XDG_DATA_HOME"))
            saved = old;
        startAfresh();
    }

    // New folders for the trash and the items, neither of them made yet.
    void startAfresh()
    {
        setDataHome (home().getNonexistentChildFile ("data", ""));
        work = home().getNonexistentChildFile ("work", "");
        ASSERT_TRUE (work.createDirectory());
    }

    void TearDown() override
    {
        if (saved.isEmpty())
            unsetenv ("XDG_DATA_HOME");
        else
            setenv ("XDG_DATA_HOME", saved.toRawUTF8(), 1);
    }

    void setDataHome (const juce::File& folder)
    {
        dataHome = folder;
        setenv ("XDG_DATA_HOME", folder.getFullPathName().toRawUTF8(), 1);
    }

    juce::File files() const { return dataHome.getChildFile ("Trash/files"); }
    juce::File info() const { return dataHome.getChildFile ("Trash/info"); }

    juce::File makeFile (const juce::String& relativePath, const juce::String& text = "x") const
    {
        const auto file = work.getChildFile (relativePath);
        file.getParentDirectory().createDirectory();
        // Written in place: a name near the limit leaves no room for the
        // temporary name that replaceWithText writes first.
        EXPECT_TRUE (!file.exists() && file.appendText (text, false, false, "\n"));
        return file;
    }

    // Whether a file can be made in both trash folders; access() would ask
    // with the real user's powers, not the thread's.
    bool canWriteBoth() const
    {
        for (auto& folder : {files(), info()})
        {
            const auto probe = folder.getChildFile ("probe");
            const int fd = open (probe.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL, 0600);
            if (fd < 0)
                return false;
            close (fd);
            unlink (probe.getFullPathName().toRawUTF8());
        }
        return true;
    }

    // Everything in a folder, links and hidden names included, sorted.
    static juce::StringArray names (const juce::File& folder)
    {
        juce::StringArray result;
        if (DIR* dir = opendir (folder.getFullPathName().toRawUTF8()))
        {
            while (const dirent* entry = readdir (dir))
                if (std::strcmp (entry->d_name, ".") != 0 && std::strcmp (entry->d_name, "..") != 0)
                    result.add (juce::String::fromUTF8 (entry->d_name));
            closedir (dir);
        }
        result.sort (false);
        return result;
    }

    // Where a file at this path is recorded as coming from, asked before it goes.
    static juce::String origin (const juce::File& item)
    {
        return realPath (item.getParentDirectory()) + "/" + item.getFileName();
    }

    juce::String saved;
    juce::File dataHome, work;
};

struct Record
{
    juce::String header, path, date;
    int lines = 0;
    bool plainText = true; // nothing but printable ASCII and line feeds
};

Record readRecord (const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    Record record;
    for (size_t i = 0; i < bytes.getSize(); ++i)
    {
        const auto byte = (unsigned char)bytes[i];
        record.plainText = record.plainText && (byte == '\n' || (byte >= ' ' && byte < 0x7f));
    }

    const auto lines = juce::StringArray::fromLines (bytes.toString().trimEnd());
    record.lines = lines.size();
    record.header = lines[0];
    for (auto& line : lines)
    {
        if (line.startsWith ("Path="))
            record.path = line.substring (5);
        if (line.startsWith ("DeletionDate="))
            record.date = line.substring (13);
    }
    return record;
}

// Seconds between a local "YYYY-MM-DDThh:mm:ss" and now; a large number when
// the text has another shape.
double secondsFromNow (const juce::String& date)
{
    int year = 0, month = 0, day = 0, hours = 0, minutes = 0, seconds = 0;
    char rest = 0;
    if (date.length() != 19 || std::sscanf (date.toRawUTF8(), "%4d-%2d-%2dT%2d:%2d:%2d%c", &year, &month, &day, &hours,
                                            &minutes, &seconds, &rest) != 6)
        return 1.0e9;
    const juce::Time when (year, month - 1, day, hours, minutes, seconds, 0, true);
    return std::abs ((juce::Time::getCurrentTime() - when).inSeconds());
}
} // namespace

// The trash and its folders do not exist yet; trashing makes them (private to
// the user), moves the item under its own name and records where it was, with
// the path escaped as a URL path and a local time stamp. A link goes as a
// link: what it points at stays where it is.
TEST_F (TrashTest, MovesItemsAndRecordsWhereTheyWere)
{
    ASSERT_FALSE (dataHome.exists());

    enum class Kind
    {
        file,
        folder,
        linkToFile,
        linkToFolder,
        danglingLink
    };
    const struct
    {
        const char* name;
        Kind kind;
        const char* escapedName;
    } cases[] = {
        {"notes.txt", Kind::file, "notes.txt"},
        {"Bass % \xc3\xa9 #1?.preset", Kind::file, "Bass%20%25%20%C3%A9%20%231%3F.preset"},
        {"two\nlines+x.preset", Kind::file, "two%0Alines%2Bx.preset"},
        {"My Presets", Kind::folder, "My%20Presets"},
        {"Link.preset", Kind::linkToFile, "Link.preset"},
        {"Linked Folder", Kind::linkToFolder, "Linked%20Folder"},
        {"Dangling.preset", Kind::danglingLink, "Dangling.preset"},
    };

    const auto targetFile = makeFile ("Targets/Keep.preset", "keep");
    const auto targetFolder = targetFile.getParentDirectory();
    for (auto& c : cases)
    {
        const auto name = juce::String::fromUTF8 (c.name);
        const auto item = work.getChildFile (name);
        switch (c.kind)
        {
            case Kind::file:
                makeFile (name, "text");
                break;
            case Kind::folder:
                makeFile (name + "/Pad.preset", "pad");
                break;
            case Kind::linkToFile:
                ASSERT_TRUE (targetFile.createSymbolicLink (item, false));
                break;
            case Kind::linkToFolder:
                ASSERT_TRUE (targetFolder.createSymbolicLink (item, false));
                break;
            case Kind::danglingLink:
                ASSERT_TRUE (work.getChildFile ("gone").createSymbolicLink (item, false));
                break;
        }

        const auto result = platform::moveToTrash (item);
        ASSERT_TRUE (result) << name << ": " << result.getErrorMessage();
        EXPECT_FALSE (item.exists() || item.isSymbolicLink()) << name;

        const auto trashed = files().getChildFile (name);
        switch (c.kind)
        {
            case Kind::file:
                EXPECT_EQ (trashed.loadFileAsString(), "text") << name;
                break;
            case Kind::folder:
                EXPECT_EQ (trashed.getChildFile ("Pad.preset").loadFileAsString(), "pad");
                break;
            case Kind::linkToFile:
            case Kind::linkToFolder:
            case Kind::danglingLink:
                EXPECT_TRUE (trashed.isSymbolicLink()) << name;
                EXPECT_EQ (targetFile.loadFileAsString(), "keep") << name;
                break;
        }

        const auto record = readRecord (info().getChildFile (name + ".trashinfo"));
        EXPECT_EQ (record.lines, 3) << name;
        EXPECT_TRUE (record.plainText) << record.path;
        EXPECT_EQ (record.header, "[Trash Info]");
        EXPECT_TRUE (record.path.endsWith (juce::String ("/") + c.escapedName)) << record.path;
        EXPECT_EQ (juce::URL::removeEscapeChars (record.path), realPath (work) + "/" + name);
        EXPECT_LT (secondsFromNow (record.date), 120.0) << record.date;
    }

    for (auto& folder : {dataHome.getChildFile ("Trash"), files(), info()})
    {
        struct stat status;
        ASSERT_EQ (stat (folder.getFullPathName().toRawUTF8(), &status), 0);
        EXPECT_EQ (status.st_mode & 0777, 0700u) << folder.getFullPathName();
    }
}

// The record names the folder the item really lay in, not a link on the way
// to it, so that restoring puts it back there.
TEST_F (TrashTest, RecordNamesTheRealFolder)
{
    const auto item = makeFile ("Real/Lead.preset");
    const auto viaLink = work.getChildFile ("Via Link");
    ASSERT_TRUE (item.getParentDirectory().createSymbolicLink (viaLink, false));

    ASSERT_TRUE (platform::moveToTrash (viaLink.getChildFile ("Lead.preset")));
    EXPECT_TRUE (viaLink.isSymbolicLink());
    const auto record = readRecord (info().getChildFile ("Lead.preset.trashinfo"));
    EXPECT_EQ (juce::URL::removeEscapeChars (record.path), realPath (work) + "/Real/Lead.preset");
}

// Items of one name from different folders get entries of their own, each
// recording its own origin; neither overwrites the other. A name taken in
// either trash folder (a record without its item, or the other way round) is
// passed over. Folders and names with a leading dot keep their whole name as
// the stem.
TEST_F (TrashTest, SameNameTwiceKeepsBoth)
{
    ASSERT_TRUE (files().createDirectory());
    ASSERT_TRUE (info().createDirectory());
    ASSERT_TRUE (info().getChildFile ("Pad.preset.trashinfo").replaceWithText ("left over"));
    ASSERT_TRUE (files().getChildFile ("Pad 2.preset").replaceWithText ("left over"));

    const struct
    {
        const char* name;
        bool isFolder;
        const char* secondName;
        const char* firstName; // where the first one goes
    } cases[] = {
        {"Lead.preset", false, "Lead 2.preset", "Lead.preset"},
        {"Kit.v2", true, "Kit.v2 2", "Kit.v2"},
        {".hidden", false, ".hidden 2", ".hidden"},
        {"README", false, "README 2", "README"},
        {"Pad.preset", false, "Pad 4.preset", "Pad 3.preset"},
    };

    for (auto& c : cases)
    {
        juce::String origins[2];
        for (int i = 0; i < 2; ++i)
        {
            const auto path = juce::String ("from") + juce::String (i) + "/" + c.name;
            const auto item = c.isFolder ? makeFile (path + "/inside", juce::String (i)).getParentDirectory()
                                         : makeFile (path, juce::String (i));
            origins[i] = origin (item);
            ASSERT_TRUE (platform::moveToTrash (item)) << path;
        }

        const char* trashNames[] = {c.firstName, c.secondName};
        for (int i = 0; i < 2; ++i)
        {
            const auto trashed = files().getChildFile (trashNames[i]);
            EXPECT_EQ ((c.isFolder ? trashed.getChildFile ("inside") : trashed).loadFileAsString(), juce::String (i))
                << trashNames[i];
            const auto record = readRecord (info().getChildFile (juce::String (trashNames[i]) + ".trashinfo"));
            EXPECT_EQ (juce::URL::removeEscapeChars (record.path), origins[i]) << trashNames[i];
        }
    }

    EXPECT_EQ (info().getChildFile ("Pad.preset.trashinfo").loadFileAsString(), "left over");
    EXPECT_EQ (files().getChildFile ("Pad 2.preset").loadFileAsString(), "left over");
    EXPECT_EQ (names (files()).size(), 11);
    EXPECT_EQ (names (info()).size(), 11);
}

// A name as long as a file system allows leaves no room for ".trashinfo":
// the name in the trash is shortened, by whole characters, while the record
// still names the original.
TEST_F (TrashTest, LongNameIsShortenedInTheTrash)
{
    juce::String stem;
    for (int i = 0; i < 120; ++i)
        stem << juce::String::fromUTF8 ("\xc3\xa9"); // two bytes each
    const auto name = stem + ".preset";
    ASSERT_EQ (name.getNumBytesAsUTF8(), 247u);

    juce::StringArray origins;
    for (int i = 0; i < 2; ++i)
    {
        const auto item = makeFile ("from" + juce::String (i) + "/" + name, juce::String (i));
        origins.add (origin (item));
        const auto result = platform::moveToTrash (item);
        ASSERT_TRUE (result) << result.getErrorMessage();
    }

    const auto trashed = names (files());
    ASSERT_EQ (trashed.size(), 2);
    for (auto& entry : trashed)
    {
        EXPECT_LE (entry.getNumBytesAsUTF8() + std::strlen (".trashinfo"), 255u) << entry;
        EXPECT_TRUE (entry.endsWith (".preset")) << entry;
        auto shortStem = entry.upToLastOccurrenceOf (".preset", false, false);
        if (shortStem.endsWith (" 2"))
            shortStem = shortStem.dropLastCharacters (2);
        EXPECT_TRUE (shortStem.isNotEmpty() && stem.startsWith (shortStem)) << entry;

        const auto record = readRecord (info().getChildFile (entry + ".trashinfo"));
        const int from = origins.indexOf (juce::URL::removeEscapeChars (record.path));
        ASSERT_GE (from, 0) << record.path;
        EXPECT_EQ (files().getChildFile (entry).loadFileAsString(), juce::String (from));
    }
}

// Nothing to trash is refused, as is a path without a name, and no record is
// left that a file manager would show as a trashed item.
TEST_F (TrashTest, NothingThereIsRefused)
{
    const struct
    {
        juce::File item;
        Outcome outcome;
    } cases[] = {
        {work.getChildFile ("nothing.preset"), Outcome::missing},
        {work.getChildFile ("no folder/nothing.preset"), Outcome::missing},
        {juce::File ("/"), Outcome::notMoved},
    };
    for (auto& c : cases)
    {
        const auto result = platform::moveToTrash (c.item);
        EXPECT_FALSE (result) << c.item.getFullPathName();
        EXPECT_EQ ((int)result.outcome, (int)c.outcome) << c.item.getFullPathName();
    }
    EXPECT_TRUE (names (info()).isEmpty());
}

// Without a usable XDG_DATA_HOME (unset, empty or relative, which the rules
// say to ignore) the trash is the one under the home folder.
TEST_F (TrashTest, DefaultTrashIsUnderHome)
{
    const auto trash = home().getChildFile (".local/share/Trash");
    const char* const dataHomes[] = {nullptr, "", "relative/data"};
    int count = 0;
    for (auto* value : dataHomes)
    {
        if (value == nullptr)
            unsetenv ("XDG_DATA_HOME");
        else
            setenv ("XDG_DATA_HOME", value, 1);
        const auto name = "Default " + juce::String (++count) + ".preset";
        ASSERT_TRUE (platform::moveToTrash (makeFile (name))) << (value != nullptr ? value : "unset");
        EXPECT_TRUE (trash.getChildFile ("files").getChildFile (name).existsAsFile()) << name;
        EXPECT_TRUE (trash.getChildFile ("info").getChildFile (name + ".trashinfo").existsAsFile()) << name;
    }
    EXPECT_FALSE (juce::File::getCurrentWorkingDirectory().getChildFile ("relative").exists());
    trash.deleteRecursively();
}

// When the item cannot go to the trash it stays where it is, untouched, the
// result says why, and no record of it is left behind.
TEST_F (TrashTest, FailureLeavesItemAndNoRecord)
{
    const struct
    {
        const char* what;
        std::function<juce::File (TrashTest&)> prepare; // makes the item and the obstacle
        bool needsPermissions;
        Outcome outcome;
        int error;
    } cases[] = {
        {"trash is a file",
         [] (TrashTest& t)
         {
             EXPECT_TRUE (t.dataHome.createDirectory());
             EXPECT_TRUE (t.dataHome.getChildFile ("Trash").replaceWithText ("not a folder"));
             return t.makeFile ("Lead.preset", "kept");
         },
         false, Outcome::noTrash, ENOTDIR},
        {"record folder read-only",
         [] (TrashTest& t)
         {
             EXPECT_TRUE (t.files().createDirectory() && t.info().createDirectory());
             EXPECT_EQ (chmod (t.info().getFullPathName().toRawUTF8(), 0500), 0);
             return t.makeFile ("Lead.preset", "kept");
         },
         true, Outcome::noTrash, EACCES},
        {"files folder read-only",
         [] (TrashTest& t)
         {
             EXPECT_TRUE (t.files().createDirectory() && t.info().createDirectory());
             EXPECT_EQ (chmod (t.files().getFullPathName().toRawUTF8(), 0500), 0);
             return t.makeFile ("Lead.preset", "kept");
         },
         true, Outcome::notMoved, EACCES},
        {"folder holding the trash",
         [] (TrashTest& t)
         {
             const auto box = t.makeFile ("Box/Lead.preset", "kept").getParentDirectory();
             t.setDataHome (box.getChildFile ("data"));
             return box;
         },
         false, Outcome::notMoved, EINVAL},
    };

    for (auto& c : cases)
    {
        startAfresh();
        const auto item = c.prepare (*this);
        const auto lead = item.isDirectory() ? item.getChildFile ("Lead.preset") : item;
        const auto filesBefore = names (files());

        platform::TrashResult result;
        {
            WithoutPermissionOverride ordinaryUser;
            if (c.needsPermissions && canWriteBoth())
            {
                ADD_FAILURE() << c.what << ": permissions are not checked in this process";
                continue;
            }
            result = platform::moveToTrash (item);
        }

        EXPECT_FALSE (result) << c.what;
        EXPECT_EQ ((int)result.outcome, (int)c.outcome) << c.what << ": " << result.getErrorMessage();
        EXPECT_EQ (result.error, c.error) << c.what << ": " << result.getErrorMessage();
        EXPECT_EQ (lead.loadFileAsString(), "kept") << c.what;
        EXPECT_EQ (names (files()), filesBefore) << c.what;
        EXPECT_TRUE (names (info()).isEmpty()) << c.what;

        for (auto& folder : {files(), info()})
            chmod (folder.getFullPathName().toRawUTF8(), 0700);
    }
}

// An item on another file system is not copied into the trash: the move is
// refused as such, so that the caller can delete it instead, and the record
// written for it goes again.
TEST_F (TrashTest, OtherFileSystemIsRefusedNotCopied)
{
    struct stat homeStatus;
    ASSERT_EQ (stat (home().getFullPathName().toRawUTF8(), &homeStatus), 0);
    juce::File elsewhere;
    for (auto* candidate : {"/dev/shm", "/run/user", "/tmp", "/var/tmp"})
    {
        struct stat status;
        if (stat (candidate, &status) == 0 && status.st_dev != homeStatus.st_dev && access (candidate, W_OK) == 0)
        {
            elsewhere = juce::File (candidate).getNonexistentChildFile ("tavro-trash-test", "");
            break;
        }
    }
    if (elsewhere == juce::File() || !elsewhere.createDirectory())
        GTEST_SKIP() << "no writable folder on another file system";

    const auto item = elsewhere.getChildFile ("Far Away.preset");
    ASSERT_TRUE (item.replaceWithText ("kept"));
    const auto result = platform::moveToTrash (item);
    const auto kept = item.loadFileAsString();
    elsewhere.deleteRecursively();

    EXPECT_EQ ((int)result.outcome, (int)Outcome::otherFileSystem) << result.getErrorMessage();
    EXPECT_EQ (result.error, EXDEV);
    EXPECT_EQ (kept, "kept");
    EXPECT_TRUE (names (files()).isEmpty());
    EXPECT_TRUE (names (info()).isEmpty());
}
