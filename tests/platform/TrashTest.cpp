#include "platform/Trash.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace
{
juce::File home()
{
    return juce::File (juce::String (std::getenv ("HOME")));
}

// Points XDG_DATA_HOME at a fresh folder (so each test starts without a
// trash) and puts it back afterwards.
class TrashTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (const char* old = std::getenv ("XDG_DATA_HOME"))
            saved = old;
        dataHome = home().getNonexistentChildFile ("data", "");
        setenv ("XDG_DATA_HOME", dataHome.getFullPathName().toRawUTF8(), 1);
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

    juce::File files() const { return dataHome.getChildFile ("Trash/files"); }
    juce::File info() const { return dataHome.getChildFile ("Trash/info"); }

    juce::File makeFile (const juce::String& relativePath, const juce::String& text = "x") const
    {
        const auto file = work.getChildFile (relativePath);
        file.getParentDirectory().createDirectory();
        EXPECT_TRUE (file.replaceWithText (text));
        return file;
    }

    juce::String saved;
    juce::File dataHome, work;
};

struct Record
{
    juce::String header, path, date;
};

Record readRecord (const juce::File& file)
{
    const auto lines = juce::StringArray::fromLines (file.loadFileAsString().trimEnd());
    Record record;
    record.header = lines[0];
    for (auto& line : lines)
    {
        if (line.startsWith ("Path="))
            record.path = line.substring (5);
        if (line.startsWith ("DeletionDate="))
            record.date = line.substring (13);
    }
    EXPECT_EQ (lines.size(), 3) << file.loadFileAsString();
    return record;
}

// Seconds between a local "YYYY-MM-DDThh:mm:ss" and now; a large number when
// the text has another shape.
double secondsFromNow (const juce::String& date)
{
    int year = 0, month = 0, day = 0, hours = 0, minutes = 0, seconds = 0;
    char rest = 0;
    if (std::sscanf (date.toRawUTF8(), "%4d-%2d-%2dT%2d:%2d:%2d%c", &year, &month, &day, &hours, &minutes, &seconds,
                     &rest) != 6)
        return 1.0e9;
    const juce::Time when (year, month - 1, day, hours, minutes, seconds, 0, true);
    return std::abs ((juce::Time::getCurrentTime() - when).inSeconds());
}
} // namespace

// The trash and its folders do not exist yet; trashing makes them (private to
// the user), moves the item under its own name and records where it was, with
// the path escaped as a URL path and a local time stamp.
TEST_F (TrashTest, MovesItemsAndRecordsWhereTheyWere)
{
    ASSERT_FALSE (dataHome.exists());

    const struct
    {
        const char* relativePath;
        bool isFolder;
        const char* escapedName;
    } cases[] = {
        {"notes.txt", false, "notes.txt"},
        {"Bass % \xc3\xa9 #1.preset", false, "Bass%20%25%20%C3%A9%20%231.preset"},
        {"Sounds/My Presets", true, "My%20Presets"},
    };

    for (auto& c : cases)
    {
        const auto relativePath = juce::String::fromUTF8 (c.relativePath);
        const auto item = work.getChildFile (relativePath);
        if (c.isFolder)
            makeFile (relativePath + "/Pad.preset", "pad");
        else
            makeFile (relativePath);
        const auto originalPath = item.getFullPathName();

        ASSERT_TRUE (platform::moveToTrash (item)) << relativePath;
        EXPECT_FALSE (item.exists()) << relativePath;

        const auto trashed = files().getChildFile (item.getFileName());
        if (c.isFolder)
            EXPECT_EQ (trashed.getChildFile ("Pad.preset").loadFileAsString(), "pad");
        else
            EXPECT_TRUE (trashed.existsAsFile()) << relativePath;

        const auto record = readRecord (info().getChildFile (item.getFileName() + ".trashinfo"));
        EXPECT_EQ (record.header, "[Trash Info]");
        EXPECT_TRUE (record.path.endsWith (juce::String ("/") + c.escapedName)) << record.path;
        EXPECT_EQ (juce::URL::removeEscapeChars (record.path), originalPath);
        EXPECT_LT (secondsFromNow (record.date), 120.0) << record.date;
    }

    for (auto& folder : {dataHome.getChildFile ("Trash"), files(), info()})
    {
        struct stat status;
        ASSERT_EQ (stat (folder.getFullPathName().toRawUTF8(), &status), 0);
        EXPECT_EQ (status.st_mode & 0777, 0700u) << folder.getFullPathName();
    }
}

// Two items of one name, from two folders, get two entries, each recording
// its own origin; neither overwrites the other.
TEST_F (TrashTest, SameNameTwiceKeepsBoth)
{
    const auto first = makeFile ("a/Lead.preset", "first");
    const auto second = makeFile ("b/Lead.preset", "second");
    const auto third = makeFile ("c/Lead.preset", "third");

    for (auto& item : {first, second, third})
        ASSERT_TRUE (platform::moveToTrash (item));

    const struct
    {
        const char* name;
        juce::File origin;
        const char* text;
    } expected[] = {
        {"Lead.preset", first, "first"}, {"Lead 2.preset", second, "second"}, {"Lead 3.preset", third, "third"}};

    for (auto& e : expected)
    {
        EXPECT_EQ (files().getChildFile (e.name).loadFileAsString(), e.text) << e.name;
        const auto record = readRecord (info().getChildFile (juce::String (e.name) + ".trashinfo"));
        EXPECT_EQ (juce::URL::removeEscapeChars (record.path), e.origin.getFullPathName()) << e.name;
    }
    EXPECT_EQ (files().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 3);
    EXPECT_EQ (info().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 3);
}

// A link goes to the trash as a link; what it points at stays where it is.
TEST_F (TrashTest, LinkIsTrashedNotItsTarget)
{
    const auto target = makeFile ("Presets/Keep.preset", "keep");
    const auto link = work.getChildFile ("Link.preset");
    ASSERT_TRUE (target.createSymbolicLink (link, false));

    ASSERT_TRUE (platform::moveToTrash (link));
    EXPECT_EQ (target.loadFileAsString(), "keep");
    EXPECT_TRUE (files().getChildFile ("Link.preset").isSymbolicLink());
}

// Nothing to trash: refused, and no record is left that a file manager would
// show as a trashed item.
TEST_F (TrashTest, MissingItemIsRefused)
{
    EXPECT_FALSE (platform::moveToTrash (work.getChildFile ("nothing.preset")));
    EXPECT_EQ (info().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
}

// Without XDG_DATA_HOME the trash is the one under the home folder.
TEST_F (TrashTest, DefaultTrashIsUnderHome)
{
    unsetenv ("XDG_DATA_HOME");
    const auto item = makeFile ("Default.preset");
    const auto trash = home().getChildFile (".local/share/Trash");

    ASSERT_TRUE (platform::moveToTrash (item));
    EXPECT_TRUE (trash.getChildFile ("files/Default.preset").existsAsFile());
    EXPECT_TRUE (trash.getChildFile ("info/Default.preset.trashinfo").existsAsFile());
}
