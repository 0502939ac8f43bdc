/*
 * Exercises PresetStore against real files: what a typed or stored name may become, which file a
 * new, copied or renamed item gets, and how presets are written, read and deleted. The name tests
 * call static functions on plain strings and paths, while the others work in a presets root on
 * disk, through a store bound to it, and build their files, folders and links there first. An
 * empty string or an empty juce::File stands for a refused name or target, and a failed result
 * stands for a refused file operation. Refusal tests also look at the disk or the output block
 * afterwards, because a reported failure does not prove that nothing was changed.
 */
#include "PresetTestSupport.h"
#include "processor/PresetFolder.h"

#include <chrono>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// One repeated byte value fills the block, so a single comparison with the file shows a wrong
// length as well as bytes left from a block with another fill.
juce::MemoryBlock blockOf (size_t size, char fill)
{
    juce::MemoryBlock block (size);
    block.fillWith ((juce::uint8)fill);
    return block;
}

juce::MemoryBlock contentOf (const juce::File& file)
{
    juce::MemoryBlock block;
    // The outcome of the load is not checked: a file that can't be read gives an empty block,
    // which then fails the comparison with any content that isn't empty.
    file.loadFileAsData (block);
    return block;
}
} // namespace

//==============================================================================
// Names.

TEST (PresetNames, SanitisingMakesTypedNamesIntoFileNames)
{
    // The longest name that passes uncut. A name of 130 letters plus ".b" has 132 characters, so
    // its stem is cut to 126 to leave room for the two of the extension: 126 + 2 = 128.
    const juce::String a128 = juce::String::repeatedString ("a", 128);
    const struct
    {
        juce::String typed, expected;
    } cases[] = {
        {"  Pad: Warm? . ", "Pad Warm"},
        {"Lead", "Lead"},
        {"Lead.2", "Lead.2"}, // the extension is replaced when the file is made
        {"Bass/Sub\\Deep", "BassSubDeep"},
        {"\"#@,;:<>*^|?", ""},
        {" . . ", ""},
        {"....", ""},
        {"", ""},
        // Leading dots would hide the preset.
        {".Lead", "Lead"},
        {"..Lead", "Lead"},
        {". Lead", "Lead"},
        {" .. . Lead. ", "Lead"},
        {"Lead...", "Lead"},
        // Windows' device names, in any case, with or without an extension.
        {"CON", ""},
        {"con", ""},
        {"Nul", ""},
        {"AUX.b", ""},
        {"prn ", ""},
        {"COM1", ""},
        {"lpt9", ""},
        {"CON .x", ""},
        {"COM10", "COM10"},
        {"Console", "Console"},
        {"CONTROL.b", "CONTROL.b"},
        {"LPT", "LPT"},
        // Control characters never reach a file name.
        {"Tab\tName", "TabName"},
        {"Line\nBreak", "LineBreak"},
        // Cut to 128, a short extension kept.
        {juce::String::repeatedString ("a", 200), a128},
        {juce::String::repeatedString ("a", 130) + ".b", juce::String::repeatedString ("a", 126) + ".b"},
        // Names that are fine stay as typed.
        {"~Lead", "~Lead"},
        {"Pad (2)", "Pad (2)"},
    };
    // Forbidden characters are dropped, not replaced, and only then do the ends count. "  Pad:
    // Warm? . " loses the colon and the question mark, then the spaces and dots at both ends,
    // which leaves "Pad Warm"; the space inside stays. An empty result means that nothing usable
    // was typed. For device names the part before the dot decides, so "AUX.b" is refused, yet
    // "COM10" and "Console" only begin like one and are kept.
    for (const auto& c : cases)
        EXPECT_EQ (PresetStore::sanitisePresetName (c.typed), c.expected) << "typed: [" << c.typed << "]";
}

TEST (PresetNames, BaseNameIsTheFileNameUpToItsLastDot)
{
    // Both kinds of slash end a folder part whatever the platform, and only dots after the last
    // one count, so "with.dot/NoExtension" keeps its whole last part. A dot that starts the name
    // doesn't begin an extension: ".hidden" stays whole, while ".hidden.TVRPreset" loses only its
    // ending. A path that ends in a slash has no name left.
    const struct
    {
        juce::String path, expected;
    } cases[] = {
        {"/p/Basses/Deep.TVRPreset", "Deep"},
        {"/p/Lead.2.TVRPreset", "Lead.2"},
        {"/p/.hidden", ".hidden"},
        {"/p/.hidden.TVRPreset", ".hidden"},
        {"/p/with.dot/NoExtension", "NoExtension"},
        {"/p/Folder/", ""},
        {"Plain", "Plain"},
        {"C:\\Presets\\Pad.TVRPreset", "Pad"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ (PresetStore::baseName (c.path), c.expected) << c.path;
}

TEST (PresetNames, DefaultIsProtectedInAnyCaseAndFolderButNotAsAFolder)
{
    // The whole name and the extension must both match. A bare "Default" is therefore unprotected,
    // which is what allows a folder of that name to be deleted in the last test.
    const struct
    {
        juce::String path;
        bool isProtected;
    } cases[] = {
        {"/p/Default.TVRPreset", true},   {"/p/Sub/default.tvrpreset", true}, {"/p/A/B/DEFAULT.TVRPreset", true},
        {"/p/Defaults.TVRPreset", false}, {"/p/My Default.TVRPreset", false}, {"/p/Default", false},
        {"/p/Default.txt", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ (PresetStore::isProtectedPreset (juce::File (c.path)), c.isProtected) << c.path;
}

//==============================================================================
// The stored name ("ol_tvr_presetname").

using PresetNameStore = PresetRootTest;

TEST_F (PresetNameStore, StoredNamesUseForwardSlashesAndReadBothSeparators)
{
    // Each row is a round trip: the file gives the stored name, and each readable spelling must
    // lead back to that same file. "Lead.2" shows that reading has to append the preset extension;
    // replacing ".2" would lead to "Lead.TVRPreset" instead.
    const struct
    {
        juce::String relativeFile, stored;
        juce::StringArray readable;
    } cases[] = {
        {"Saw.TVRPreset", "Saw", {"Saw"}},
        {"Leads/Saw.TVRPreset", "Leads/Saw", {"Leads/Saw", "Leads\\Saw"}},
        {"A/B/C/Deep Pad.TVRPreset", "A/B/C/Deep Pad", {"A/B/C/Deep Pad", "A\\B\\C\\Deep Pad", "A\\B/C\\Deep Pad"}},
        {"Lead.2.TVRPreset", "Lead.2", {"Lead.2"}},
        {"~Tilde.TVRPreset", "~Tilde", {"~Tilde"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.relativeFile);
        const auto file = makeFile (c.relativeFile);
        EXPECT_EQ (store.presetNameOf (file), c.stored);
        for (const auto& name : c.readable)
            EXPECT_EQ (store.fileForPresetName (name), file) << name;
    }
}

TEST_F (PresetNameStore, NamesAreRelativeToTheRootEvenThroughALink)
{
    const auto file = makeFile ("Basses/Deep.TVRPreset");
    // The link sits beside the root and the store is opened through it. The file is then named
    // once by its path through the link and once by its real path. Comparing the path texts would
    // place the second outside the linked root, so both sides have to be resolved first.
    const auto linkedRoot = makeLink ("../PresetsLink", root);
    const PresetStore linked (linkedRoot);

    EXPECT_EQ (linked.presetNameOf (linkedRoot.getChildFile ("Basses/Deep.TVRPreset")), "Basses/Deep");
    EXPECT_EQ (linked.presetNameOf (file), "Basses/Deep");
}

TEST_F (PresetNameStore, NothingOutsideTheRootOrNotAPresetHasAName)
{
    // This file exists and has the preset extension, so only its place can be the reason it gets
    // no name. The text file below is the reverse: in the right place, but with the wrong
    // extension.
    const auto outside = home().getChildFile ("Elsewhere/Saw.TVRPreset");
    ASSERT_TRUE (outside.getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE (outside.replaceWithText ("x"));

    EXPECT_EQ (store.presetNameOf (outside), "");
    EXPECT_EQ (store.presetNameOf (makeFile ("notes.txt")), "");
    EXPECT_EQ (store.presetNameOf (root), "");
}

// Stored names come from host projects and files written anywhere: none of
// these may name a file outside the root.
TEST_F (PresetNameStore, HostileStoredNamesAreRefused)
{
    // The link target and "Sub" really exist, so names that pass through them can't be turned down
    // merely because a folder is missing.
    const auto outsideFolder = home().getChildFile ("Outside");
    ASSERT_TRUE (outsideFolder.createDirectory().wasOk());
    makeFolder ("Sub");
    makeLink ("Out", outsideFolder);

    // The array holds 12 characters, the NUL among them, plus the closing one. Taking sizeof minus
    // 1 further down hands over all 12, where a length found by strlen would stop at 3.
    const char withNul[] = "Sub\0/../../x";
    const juce::String names[] = {
        "../x",
        "../../x",
        "Sub/../../x",
        "Sub/../../../etc/passwd",
        "Sub\\..\\..\\x",
        "..",
        ".",
        "Sub/./x",
        "Sub//x",
        "Sub/",
        "/etc/x",
        "\\etc\\x",
        "\\\\server\\share\\x",
        "C:\\x",
        "C:x",
        "c:/x",
        "Sub/C:x",
        "Line\nBreak",
        "Bell\x07",
        juce::String::repeatedString ("a", 300),
        juce::String::repeatedString ("a/", 600) + "x",
        "Out/x", // a link in the root that leads out of it
        "",
    };
    for (const auto& name : names)
        EXPECT_EQ (store.fileForPresetName (name), juce::File()) << "[" << name << "]";

    // "~" is a folder name like any other here, never the home folder.
    EXPECT_EQ (store.fileForPresetName ("~/x"), inRoot ("~/x.TVRPreset"));
    // The expected paths go through inRoot because getChildFile takes a leading tilde for an
    // absolute path and would expand it to a home folder.
    EXPECT_EQ (store.fileForPresetName ("~"), inRoot ("~.TVRPreset"));

    // JUCE's strings end at a NUL, so what is left ("Sub") may be a plain
    // name; whatever comes back lies inside the root.
    const auto cut = store.fileForPresetName (juce::String::fromUTF8 (withNul, (int)sizeof (withNul) - 1));
    // Both outcomes are accepted, a refusal or a file inside the root, so the test doesn't depend
    // on how much of the text the string keeps.
    if (cut != juce::File())
    {
        EXPECT_TRUE (cut.isAChildOf (root) && store.contains (cut)) << cut.getFullPathName();
    }
}

TEST_F (PresetNameStore, ContainmentIsCheckedOnRealPaths)
{
    const auto outsideFolder = home().getChildFile ("Outside");
    ASSERT_TRUE (outsideFolder.createDirectory().wasOk());
    makeFolder ("Sub");
    makeLink ("Out", outsideFolder);
    // A link back to its own parent makes a loop. "Sub/Back/x" still resolves to "Sub/x" and so
    // counts as inside, whereas "Out" is outside although its own path lies under the root.
    makeLink ("Sub/Back", root.getChildFile ("Sub"));

    // The root contains itself, and items that don't exist yet count as inside, since the targets
    // of new presets are checked before they are written. The sibling with "2" appended would pass
    // a plain comparison of path beginnings; the match has to end at a folder boundary.
    const struct
    {
        juce::File item;
        bool inside;
    } cases[] = {
        {root, true},
        {root.getChildFile ("Sub"), true},
        {root.getChildFile ("Sub/New.TVRPreset"), true},
        {root.getChildFile ("Missing/Deeper/x"), true},
        {root.getChildFile ("Sub/Back/x"), true},
        {juce::File (root.getFullPathName() + "/Sub/../../x"), false},
        {juce::File (root.getFullPathName() + "/Missing/../../x"), false},
        {root.getChildFile ("Out"), false},
        {root.getChildFile ("Out/x.TVRPreset"), false},
        {root.getParentDirectory(), false},
        {juce::File (root.getFullPathName() + "2"), false}, // a sibling whose name starts alike
        {juce::File(), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ (store.contains (c.item), c.inside) << c.item.getFullPathName();

    // Containment needs a root that exists: with a missing one, even a path directly below it is
    // outside.
    const PresetStore missingRoot (root.getChildFile ("NotThere"));
    EXPECT_FALSE (missingRoot.contains (root.getChildFile ("NotThere/x")));
}

//==============================================================================
// Targets for new items.

using PresetTargets = PresetRootTest;

TEST_F (PresetTargets, NewPresetsAreNumberedWhenTheirNameIsTaken)
{
    // The lowest free number is taken, so a gap is filled: with "Pad" and "Pad(3)" present the
    // next is "Pad(2)". A number already in brackets is counted on, "Pad(4)" to "Pad(5)", while
    // "(x)" is no number and gets "(2)" after it. A typed ".b" is first treated as an extension
    // and replaced; only when "Pad" is taken does it stay in the name, and when "Pad.b" is taken
    // too, the result is "Pad.b(2)".
    const struct
    {
        juce::StringArray existing;
        juce::String typed, expected;
    } cases[] = {
        {{}, "Pad", "Pad.TVRPreset"},
        {{"Pad.TVRPreset"}, "Pad", "Pad(2).TVRPreset"},
        {{"Pad.TVRPreset", "Pad(2).TVRPreset"}, "Pad", "Pad(3).TVRPreset"},
        {{"Pad.TVRPreset", "Pad(3).TVRPreset"}, "Pad", "Pad(2).TVRPreset"},
        {{}, "Pad.b", "Pad.TVRPreset"},
        {{"Pad.TVRPreset"}, "Pad.b", "Pad.b.TVRPreset"},
        {{"Pad.TVRPreset", "Pad.b.TVRPreset"}, "Pad.b", "Pad.b(2).TVRPreset"},
        {{"Pad(4).TVRPreset"}, "Pad(4)", "Pad(5).TVRPreset"},
        {{"Pad (x).TVRPreset"}, "Pad (x)", "Pad (x)(2).TVRPreset"},
        {{"~Lead.TVRPreset"}, "~Lead", "~Lead(2).TVRPreset"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed + " among " + c.existing.joinIntoString (", "));
        // A new folder for each row, so that files left by an earlier row can't make a name look
        // taken.
        const auto folder = makeFolder ("Case").getNonexistentChildFile ("f", "");
        ASSERT_TRUE (folder.createDirectory().wasOk());
        // The path is joined as text because getChildFile would treat "~Lead.TVRPreset" as an
        // absolute path and make the file somewhere else.
        for (const auto& name : c.existing)
            ASSERT_TRUE (juce::File (folder.getFullPathName() + "/" + name).replaceWithText ("x"));

        const auto target = store.fileForNewPreset (folder, c.typed);
        EXPECT_EQ (target.getParentDirectory(), folder);
        EXPECT_EQ (target.getFileName(), c.expected);
    }
}

TEST_F (PresetTargets, AFolderInTheWayStaysTheTargetSoTheWriteFails)
{
    // A file of this name would move the target on to "Pad(2)", but a folder does not. The failure
    // is left to the write, which must report it and must not remove or replace the folder.
    const auto folder = makeFolder ("Pad.TVRPreset");
    const auto target = store.fileForNewPreset (root, "Pad");
    EXPECT_EQ (target, folder);
    EXPECT_TRUE (store.writePresetFile (target, blockOf (10, 'x')).failed());
    EXPECT_TRUE (folder.isDirectory());
}

TEST_F (PresetTargets, NewFoldersAreNumberedWithASpaceBeforeTheBracket)
{
    // Here too the lowest free name wins: "New Folder (2)" alone leaves the plain name free. Files
    // and folders share the names, so a folder "New Folder" and a file "New Folder (2)" together
    // lead to "(3)".
    const struct
    {
        juce::StringArray folders, files;
        juce::String expected;
    } cases[] = {
        {{}, {}, "New Folder"},
        {{"New Folder"}, {}, "New Folder (2)"},
        {{"New Folder", "New Folder (2)"}, {}, "New Folder (3)"},
        {{"New Folder (2)"}, {}, "New Folder"},
        {{}, {"New Folder"}, "New Folder (2)"}, // a file takes the name too
        {{"New Folder"}, {"New Folder (2)"}, "New Folder (3)"},
    };
    for (const auto& c : cases)
    {
        const auto folder = root.getNonexistentChildFile ("case", "");
        ASSERT_TRUE (folder.createDirectory().wasOk());
        for (const auto& name : c.folders)
            ASSERT_TRUE (folder.getChildFile (name).createDirectory().wasOk());
        for (const auto& name : c.files)
            ASSERT_TRUE (folder.getChildFile (name).replaceWithText ("x"));
        EXPECT_EQ (store.fileForNewFolder (folder), folder.getChildFile (c.expected));
    }
}

TEST_F (PresetTargets, RenamesStayInTheirFolderAndAreNeverNumbered)
{
    const auto preset = makeFile ("Leads/Saw.TVRPreset");
    const auto folder = makeFolder ("Leads/Mono");
    makeFile ("Leads/Bass.TVRPreset");

    // "Bass.TVRPreset" already exists and is still returned, so a caller has to deal with the
    // clash itself. The typed ".b" gives way to the preset extension, whereas a folder keeps its
    // dot, as "Poly.x" shows.
    EXPECT_EQ (store.renameTarget (preset, "Bass.b"), root.getChildFile ("Leads/Bass.TVRPreset"));
    EXPECT_EQ (store.renameTarget (folder, "Poly.x"), root.getChildFile ("Leads/Poly.x"));
    EXPECT_EQ (store.renameTarget (preset, "~Saw"), inRoot ("Leads/~Saw.TVRPreset"));
    EXPECT_EQ (store.renameTarget (folder, "~Mono"), inRoot ("Leads/~Mono"));
    // An empty file is the answer when there is nothing to rename to: the root can't be renamed,
    // and an empty name is what sanitising returns for unusable input.
    EXPECT_EQ (store.renameTarget (root, "Other"), juce::File());
    EXPECT_EQ (store.renameTarget (preset, ""), juce::File());
}

TEST_F (PresetTargets, NothingIsMadeOutsideTheRoot)
{
    const auto outside = home().getChildFile ("Outside");
    ASSERT_TRUE (outside.createDirectory().wasOk());
    makeLink ("Out", outside);

    // All three are existing folders, so the refusal can only come from where they are. The second
    // has a path under the root and leads out of it through the link.
    for (const auto& folder : {outside, root.getChildFile ("Out"), root.getParentDirectory()})
    {
        EXPECT_EQ (store.fileForNewPreset (folder, "Pad"), juce::File()) << folder.getFullPathName();
        EXPECT_EQ (store.fileForNewFolder (folder), juce::File()) << folder.getFullPathName();
    }
    EXPECT_EQ (store.fileForNewPreset (root, ""), juce::File());
}

//==============================================================================
// Writing and reading.

using PresetFiles = PresetRootTest;

TEST_F (PresetFiles, AWriteReplacesTheFileWholeAndLeavesNothingBehind)
{
    const auto file = root.getChildFile ("Leads/Saw.TVRPreset");
    ASSERT_TRUE (file.getParentDirectory().createDirectory().wasOk());

    // The first pass creates the file and the next two replace it. Going from 3000 bytes to 10
    // would show an old tail left by writing in place, and 70000 makes it grow again. The folder
    // must hold the preset alone after each pass, so a temporary left by one write is caught
    // before the next.
    for (const auto& block : {blockOf (3000, 'a'), blockOf (10, 'b'), blockOf (70000, 'c')})
    {
        ASSERT_TRUE (store.writePresetFile (file, block).wasOk());
        EXPECT_EQ (contentOf (file), block);
        EXPECT_EQ (namesIn (file.getParentDirectory()), juce::StringArray ("Saw.TVRPreset"));
    }
}

TEST_F (PresetFiles, APresetNamedWithATildeIsWrittenInItsFolder)
{
    const auto target = store.fileForNewPreset (root, PresetStore::sanitisePresetName ("~Lead"));
    ASSERT_EQ (target, inRoot ("~Lead.TVRPreset"));
    ASSERT_TRUE (store.writePresetFile (target, blockOf (10, 't')).wasOk());
    EXPECT_EQ (namesIn (root), juce::StringArray ("~Lead.TVRPreset"));
    // A tilde expanded on the way to the disk could have put the preset in the home folder, where
    // the listing of the root would not show it.
    EXPECT_FALSE (home().getChildFile ("Lead.TVRPreset").exists());
}

TEST_F (PresetFiles, AnEmptyBlockIsRefusedAndThePresetKept)
{
    const auto file = makeFile ("Saw.TVRPreset", "old sound");
    const auto before = contentOf (file);

    const auto result = store.writePresetFile (file, juce::MemoryBlock());
    EXPECT_TRUE (result.failed());
    // The message is checked as well, so that a caller has something to show; without the refusal
    // the old sound would be replaced by an empty file.
    EXPECT_FALSE (result.getErrorMessage().isEmpty());
    EXPECT_EQ (contentOf (file), before);
}

TEST_F (PresetFiles, WritesOutsideTheRootOrNotToAPresetAreRefused)
{
    const auto outside = home().getChildFile ("Outside");
    ASSERT_TRUE (outside.createDirectory().wasOk());
    makeLink ("Out", outside);
    const auto victim = home().getChildFile ("victim.TVRPreset");
    ASSERT_TRUE (victim.replaceWithText ("keep"));
    // The link has a proper preset name inside the root, but writing through it would overwrite a
    // file outside. It is refused for where it leads, not for how it is called.
    makeLink ("Linked.TVRPreset", victim);

    for (const auto& target : {outside.getChildFile ("x.TVRPreset"), root.getChildFile ("Out/x.TVRPreset"),
                               juce::File (root.getFullPathName() + "/a/../../x.TVRPreset"),
                               root.getChildFile ("Linked.TVRPreset"), root.getChildFile ("notes.txt")})
        EXPECT_TRUE (store.writePresetFile (target, blockOf (10, 'x')).failed()) << target.getFullPathName();

    // A write could fail and still have touched its target, so the places it might have reached
    // are checked too.
    EXPECT_TRUE (namesIn (outside).isEmpty());
    EXPECT_EQ (victim.loadFileAsString(), "keep");
    EXPECT_FALSE (root.getChildFile ("notes.txt").exists());
}

// A disk that fills mid-write (here: a file-size limit) must leave the old
// preset as it was. Writing straight into the file, or replacing it with a
// temporary whose write was not checked, would leave it cut short.
TEST_F (PresetFiles, AWriteThatStopsShortLeavesTheOldFile)
{
    const auto file = makeFile ("Pad.TVRPreset", "the old, complete preset");
    const auto before = contentOf (file);

    rlimit saved{};
    ASSERT_EQ (getrlimit (RLIMIT_FSIZE, &saved), 0);
    // Going over the file-size limit raises SIGXFSZ, which ends the process by default. With the
    // signal ignored, the write call returns an error instead, much as on a full disk.
    const auto previousHandler = std::signal (SIGXFSZ, SIG_IGN);
    rlimit limited = saved;
    // Only the soft limit is lowered, since an ordinary process can't raise its hard limit again.
    // The block of 256 KiB is sixteen times the 16 KiB allowed, so the write can't complete.
    limited.rlim_cur = 16 * 1024;
    ASSERT_EQ (setrlimit (RLIMIT_FSIZE, &limited), 0);

    const auto result = store.writePresetFile (file, blockOf (256 * 1024, 'n'));

    // The limit holds for the whole process, so it is lifted before anything is checked. No
    // assertion may stand between setting and restoring it: a failing one would return at once and
    // leave later tests under the limit.
    setrlimit (RLIMIT_FSIZE, &saved);
    std::signal (SIGXFSZ, previousHandler);

    EXPECT_TRUE (result.failed());
    EXPECT_EQ (contentOf (file), before);
    EXPECT_EQ (namesIn (root), juce::StringArray ("Pad.TVRPreset"));
}

// A crash between writing the temporary and replacing the target leaves the
// temporary behind: hidden from the list, and removed by the presets
// folder's clean-up.
TEST_F (PresetFiles, TheTemporaryFileIsHiddenAndCleanedUpAfterACrash)
{
    const auto target = root.getChildFile ("Leads/Saw.TVRPreset");
    const auto temporary = PresetStore::temporaryFileFor (target);
    EXPECT_EQ (temporary.getParentDirectory(), target.getParentDirectory());
    EXPECT_TRUE (temporary.getFileName().startsWithChar ('.')) << temporary.getFileName();
    EXPECT_TRUE (temporary.isHidden());

    // The leftover gets the very name the store would use for this target, so the test breaks if
    // that naming and the clean-up's idea of a temporary drift apart.
    const auto leftover = makeFile ("Leads/" + temporary.getFileName(), "half a preset");
    makeFile ("Leads/Saw.TVRPreset");
    // The search is called for its side effect, the clean-up, and its result is not used. No path
    // is passed, so the test relies on the folder it searches being this root. The finished preset
    // beside the leftover must survive.
    PresetFolder().findPresetFiles();
    EXPECT_FALSE (leftover.exists());
    EXPECT_TRUE (target.existsAsFile());
}

TEST_F (PresetFiles, ReadsAreCappedAndOnlyRegularFilesInsideTheRootAreRead)
{
    const auto atCap = root.getChildFile ("AtCap.TVRPreset");
    // The cap is inclusive: a file of exactly the maximum size is read in full, and one byte more
    // is refused.
    ASSERT_TRUE (atCap.replaceWithData (blockOf ((size_t)PresetStore::maximumPresetSize, 'c').getData(),
                                        (size_t)PresetStore::maximumPresetSize));
    juce::MemoryBlock block;
    ASSERT_TRUE (store.readPresetFile (atCap, block).wasOk());
    EXPECT_EQ ((juce::int64)block.getSize(), PresetStore::maximumPresetSize);

    const auto overCap = root.getChildFile ("OverCap.TVRPreset");
    ASSERT_TRUE (overCap.replaceWithData (blockOf ((size_t)PresetStore::maximumPresetSize + 1, 'c').getData(),
                                          (size_t)PresetStore::maximumPresetSize + 1));
    // The block still holds the content of the read before, so finding it empty afterwards shows
    // that a refused read clears it and leaves no old sound to be taken for the new one.
    const auto refused = store.readPresetFile (overCap, block);
    EXPECT_TRUE (refused.failed());
    EXPECT_FALSE (refused.getErrorMessage().isEmpty());
    EXPECT_TRUE (block.isEmpty());
}

TEST_F (PresetFiles, AHugeFileIsRefusedWithoutBeingRead)
{
    // Sparse: 4 GiB that take no disk, and minutes to read if anything did.
    const auto huge = root.getChildFile ("Huge.TVRPreset");
    {
        // Opening the stream creates the file, and the scope closes it before truncate sets the
        // size.
        juce::FileOutputStream out (huge);
        ASSERT_TRUE (out.openedOk());
    }
    // The cast comes before the shift because 4 << 30 doesn't fit in an int. The result,
    // 4294967296, is exactly 2 to the power of 32, so a size cut down to 32 bits would read as 0
    // and slip under the cap.
    ASSERT_EQ (truncate (huge.getFullPathName().toRawUTF8(), (off_t)4 << 30), 0);

    const auto start = std::chrono::steady_clock::now();
    juce::MemoryBlock block;
    EXPECT_TRUE (store.readPresetFile (huge, block).failed());
    // The time limit shows that the size is checked before the content is loaded; a failure that
    // came only after reading everything would take longer.
    EXPECT_LT (std::chrono::steady_clock::now() - start, std::chrono::seconds (1));
    EXPECT_TRUE (block.isEmpty());
}

TEST_F (PresetFiles, PipesLinksOutAndMissingFilesAreNotRead)
{
    const auto pipe = root.getChildFile ("Pipe.TVRPreset");
    // Opening a pipe for reading normally waits until somebody opens it for writing. Nobody does
    // here, so a store that opened it that way before checking its type would hang the test.
    ASSERT_EQ (mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);
    const auto secret = home().getChildFile ("secret.TVRPreset");
    ASSERT_TRUE (secret.replaceWithText ("not yours"));
    const auto linkOut = makeLink ("Secret.TVRPreset", secret);
    const auto inside = makeFile ("Real.TVRPreset", "real");
    const auto linkIn = makeLink ("Alias.TVRPreset", inside);

    juce::MemoryBlock block;
    for (const auto& file : {pipe, linkOut, root.getChildFile ("Missing.TVRPreset"), secret})
    {
        // Filled again for each file, so that an empty block proves it was cleared by this read
        // and not by an earlier one.
        block = blockOf (4, 'x');
        EXPECT_TRUE (store.readPresetFile (file, block).failed()) << file.getFullPathName();
        EXPECT_TRUE (block.isEmpty());
    }
    // Links as such are not refused: this one leads to a preset inside the root and is read like
    // the preset itself.
    ASSERT_TRUE (store.readPresetFile (linkIn, block).wasOk());
    EXPECT_EQ (block.toString(), "real");
}

TEST_F (PresetFiles, DeletingGoesToTheTrashAndSparesTheRootAndDefault)
{
    const auto preset = makeFile ("Leads/Saw.TVRPreset");
    const auto folder = makeFolder ("Old");
    makeFile ("Old/Pad.TVRPreset");
    const auto protectedPreset = makeFile ("Leads/default.TVRPreset");
    const auto folderNamedDefault = makeFolder ("Default");
    const auto outside = home().getChildFile ("keep.TVRPreset");
    ASSERT_TRUE (outside.replaceWithText ("keep"));

    EXPECT_TRUE (store.deleteItem (preset).wasOk());
    EXPECT_TRUE (store.deleteItem (folder).wasOk());
    EXPECT_TRUE (store.deleteItem (folderNamedDefault).wasOk());
    EXPECT_FALSE (preset.exists());
    EXPECT_FALSE (folder.exists());
    EXPECT_FALSE (folderNamedDefault.exists());
    // Being gone from the root is not enough; the items must turn up in the trash of the home
    // folder. A folder moves there with its content, so "Pad" is looked for below "Old".
    EXPECT_TRUE (home().getChildFile (".local/share/Trash/files/Saw.TVRPreset").existsAsFile());
    EXPECT_TRUE (home().getChildFile (".local/share/Trash/files/Old/Pad.TVRPreset").existsAsFile());

    // Three different refusals: a protected name in lower case and in a subfolder, the root
    // itself, and an existing file outside it. Each item must still be there afterwards.
    EXPECT_TRUE (store.deleteItem (protectedPreset).failed());
    EXPECT_TRUE (store.deleteItem (root).failed());
    EXPECT_TRUE (store.deleteItem (outside).failed());
    EXPECT_TRUE (protectedPreset.existsAsFile());
    EXPECT_TRUE (root.isDirectory());
    EXPECT_TRUE (outside.existsAsFile());
}
