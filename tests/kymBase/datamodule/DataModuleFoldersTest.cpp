// The working folders: start-up, the XDG location, emptying the buffer-file
// folder, factory defaults and deleting folder trees without ever following a
// symbolic link out of the working folder.
#include "datamodule/DataModule.h"
#include "foundation/Folders.h"
#include "foundation/SampleStore.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <wx/filefn.h>
#include <wx/utils.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <unistd.h>
#include <vector>

namespace DataModuleFoldersTestFile
{

namespace fs = std::filesystem;

namespace {

// The path's bytes are decoded as UTF-8, so names outside ASCII compare equal to what the module
// returns whatever locale the test runs under.
wxString Str(const fs::path& path)
{
    return wxString::FromUTF8(path.string());
}

// Missing parent folders are made first, so callers can name a file in a deep tree straight away.
// An existing file is truncated, and the temporary stream closes at the end of its statement, so
// the text is on disk when the function returns.
void Touch(const fs::path& path, const char* text = "x")
{
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

// Sets an environment variable for the life of the object.
class CScopedEnv
{
public:
    CScopedEnv(const wxString& name, const std::optional<wxString>& value) : m_name(name)
    {
        wxString old;
        // m_old stays without a value when the variable was not set. The destructor can then tell
        // "unset" from "set to an empty string" and restore either one exactly.
        if (wxGetEnv(name, &old))
            m_old = old;
        if (value)
            wxSetEnv(name, *value);
        else
            wxUnsetEnv(name);
    }
    ~CScopedEnv()
    {
        if (m_old)
            wxSetEnv(m_name, *m_old);
        else
            wxUnsetEnv(m_name);
    }

private:
    wxString m_name;
    std::optional<wxString> m_old;
};

// A folder outside the working folder with a file a link inside points at.
struct Outside
{
    // Must stay declared before file, whose initializer calls dir.Path(); members are initialized
    // in the order of their declaration.
    CTempDir dir;
    fs::path file = dir.Path() / "precious.txt";
    Outside() { Touch(file, "keep me"); }
    // Checks that the file still exists, not what it contains.
    bool Intact() const { return fs::exists(file); }
};

} // namespace

TEST(DataModuleFoldersTest, WorkingFolderFollowsXdg)
{
    CTempDir dir;
    {
        CScopedEnv xdg(wxT("XDG_DATA_HOME"), Str(dir.Path()));
        EXPECT_EQ(CDataModule::GetDefaultWorkingFolder(), Str(dir.Path() / "Vellograf"));
    }
    {
        // HOME points into the temporary folder, so the expected fallback path can be worked out
        // without the real home folder.
        CScopedEnv home(wxT("HOME"), Str(dir.Path()));
        // An unset XDG_DATA_HOME and a relative one must give the same result: the XDG rules say a
        // relative path is to be ignored, so both end at .local/share below HOME.
        for (const std::optional<wxString>& value : {std::optional<wxString>(), std::optional<wxString>(wxT("rel"))})
        {
            CScopedEnv xdg(wxT("XDG_DATA_HOME"), value);
            EXPECT_EQ(CDataModule::GetDefaultWorkingFolder(), Str(dir.Path() / ".local/share/Vellograf"));
        }
    }
}

TEST(DataModuleFoldersTest, InitializeMakesTheFoldersAndReadsThePreferences)
{
    CTempDir dir;
    const fs::path work = dir.Path() / "work";
    // Left over from an earlier run: buffer files and a preference file.
    Touch(work / "cur_file" / "blk0" / "CH000.dat");
    // A file two levels down shows that emptying the buffer folder goes through whole subtrees,
    // not just the block folders' own files.
    Touch(work / "cur_file" / "blk1" / "deep" / "x.txt");
    {
        // The writer leaves a preference file in the working folder for the second module to read.
        // The folder exists by now, because the Touch calls above made it as a parent.
        CDataModule writer;
        writer.SetWorkingFolder(Str(work));
        writer.SetUserName(wxT("Ann"));
        writer.SetLastSettingPath(Str(dir.Path() / "settings"));
        ASSERT_EQ(writer.WritePreferenceFile(), 0);
    }
    CDataModule m;
    // One call has to do three things checked below: empty cur_file, read back the name and
    // settings path saved by the writer, and build the media search path from them.
    ASSERT_EQ(m.Initialize(Str(work)), 0);
    EXPECT_EQ(m.GetWorkingFolder(), Str(work));
    EXPECT_EQ(m.GetTempFolder(), Str(work / "cur_file"));
    EXPECT_TRUE(fs::is_directory(work / "cur_file"));
    EXPECT_TRUE(fs::is_empty(work / "cur_file"));
    EXPECT_EQ(m.GetUserName(), wxT("Ann"));
    // ASSERT rather than EXPECT, because the next lines index entries 0 and 1 and would read past
    // the end of a shorter list.
    ASSERT_GE(m.GetMediaSearchPath().size(), 2u);
    EXPECT_EQ(m.GetMediaSearchPath()[0], Str(work / "cur_file" / "Media"));
    // This path came from the preference file. The folder itself was never created, so being
    // listed does not depend on its existing.
    EXPECT_EQ(m.GetMediaSearchPath()[1], Str(dir.Path() / "settings"));
    EXPECT_EQ(m.GetIpAddress(), wxT("0.0.0.0"));   // no outside host is ever reached
    EXPECT_EQ(m.GetLoginName(), wxGetUserId());
    EXPECT_EQ(m.GetAcquisitionSettings().m_pc_user_name, wxGetUserId());
    EXPECT_TRUE(m.IsAuditChanged());

    // A working folder whose parent is missing: 46, nothing made, nothing read.
    CDataModule orphan;
    orphan.SetUserName(wxT("unchanged"));
    // Only the last level of a working folder may be missing. Here "no" is missing as well, so the
    // call fails before it creates either level.
    EXPECT_EQ(orphan.Initialize(Str(dir.Path() / "no" / "such")), vgf::ERR_CREATING_APP_FOLDER);
    EXPECT_FALSE(fs::exists(dir.Path() / "no"));
    EXPECT_EQ(orphan.GetUserName(), wxT("unchanged"));
    EXPECT_TRUE(orphan.GetMediaSearchPath().empty());
}

// Runs in another current folder for the life of the object.
class CScopedCurrentFolder
{
public:
    explicit CScopedCurrentFolder(const fs::path& folder) : m_old(fs::current_path()) { fs::current_path(folder); }
    ~CScopedCurrentFolder()
    {
        // The overload taking an error code does not throw, which matters in a destructor: an
        // exception leaving it would end the program.
        std::error_code ec;
        fs::current_path(m_old, ec);
    }

private:
    fs::path m_old;
};

TEST(DataModuleFoldersTest, MediaFilesAreLookedUpInTheDocumentsAndTheProgramsFoldersOnly)
{
    CTempDir dir;
    const fs::path onPath = dir.Path() / "bin";
    const fs::path current = dir.Path() / "here";
    const fs::path install = dir.Path() / "install";
    const fs::path settings = dir.Path() / "settings";
    Touch(onPath / "onpath.png");
    Touch(onPath / "everywhere.png", "path");
    Touch(current / "incurrent.png");
    Touch(current / "everywhere.png", "current");
    Touch(install / "installed.png");
    Touch(settings / "besidesettings.png");
    // PATH lists both decoy folders and "." as well, so a lookup that consulted PATH or the
    // current folder would find the files that must stay unfound.
    CScopedEnv path(wxT("PATH"), Str(onPath) + wxT(":") + Str(current) + wxT(":."));
    CScopedEnv xdg(wxT("XDG_DATA_HOME"), Str(dir.Path() / "xdg"));
    CScopedInstallationFolder installed(Str(install));
    // Declared last and so destroyed first: the process leaves this folder before the temporary
    // folder holding it goes away.
    CScopedCurrentFolder here(current);

    struct Setup
    {
        const char* what;
        wxString lastSettings;
    };
    for (const Setup& setup : {Setup{"settings folder known", Str(settings)}, Setup{"settings folder relative", wxT(".")},
                               Setup{"no settings folder", wxString()}})
    {
        SCOPED_TRACE(setup.what);
        // A working folder of its own: each module leaves its preference file behind.
        const fs::path work = dir.Path() / setup.what;
        CDataModule m;
        // Set before Initialize, which builds the search path. The working folder is new and has
        // no preference file that could replace the value.
        m.SetLastSettingPath(setup.lastSettings);
        ASSERT_EQ(m.Initialize(Str(work)), 0);
        // These files must be made after Initialize, which empties cur_file and would delete them.
        Touch(work / "cur_file" / "Media" / "clip.png");
        Touch(work / "cur_file" / "Media" / "everywhere.png", "media");

        // True for the first setup only. The relative "." and the empty string must both add no
        // entry to the search path.
        const bool settingsKnown = setup.lastSettings == Str(settings);
        std::vector<wxString> expectedFolders = {Str(work / "cur_file" / "Media")};
        if (settingsKnown)
            expectedFolders.push_back(Str(settings));
        expectedFolders.push_back(Str(install));
        expectedFolders.push_back(Str(dir.Path() / "xdg" / "Vellograf"));
        // The order is compared too, since the first folder holding a name wins: everywhere.png
        // has to come from Media.
        EXPECT_EQ(std::vector<wxString>(m.GetMediaSearchPath().begin(), m.GetMediaSearchPath().end()), expectedFolders);

        struct Case
        {
            wxString name;
            wxString found;
        };
        // Only the last part of a name counts, so /elsewhere/clip.png finds Media/clip.png. The
        // climbing names are chosen to hit if simply joined: install plus ../here/incurrent.png
        // spells the existing here/incurrent.png, and the two longer ones spell it from
        // xdg/Vellograf.
        const Case cases[] = {
            {wxT("clip.png"), Str(work / "cur_file" / "Media" / "clip.png")},
            {wxT("everywhere.png"), Str(work / "cur_file" / "Media" / "everywhere.png")},
            {wxT("installed.png"), Str(install / "installed.png")},
            {wxT("besidesettings.png"), settingsKnown ? Str(settings / "besidesettings.png") : wxString()},
            {wxT("onpath.png"), wxString()},     // only in a folder of PATH
            {wxT("incurrent.png"), wxString()},  // only in the current folder
            {wxT("./incurrent.png"), wxString()},
            {Str(current / "incurrent.png"), wxString()},          // an absolute name counts by its name
            {wxT("/elsewhere/clip.png"), Str(work / "cur_file" / "Media" / "clip.png")},
            {wxT("../here/incurrent.png"), wxString()},            // never climbs out of a folder
            {wxT("../../here/incurrent.png"), wxString()},
            {wxT("Media/../../../here/incurrent.png"), wxString()},
            {wxT(""), wxString()},
            {wxT("missing.png"), wxString()},
        };
        for (const Case& c : cases)
            EXPECT_EQ(m.FindMediaFile(c.name), c.found) << c.name;
    }

    // A working folder given relative is fixed where it is when the program starts.
    CDataModule relative;
    // The name is resolved against the current folder, which is still the one entered above, so
    // the entries must start with that folder's absolute path.
    ASSERT_EQ(relative.Initialize(wxT("relwork")), 0);
    ASSERT_FALSE(relative.GetMediaSearchPath().empty());
    EXPECT_EQ(relative.GetMediaSearchPath()[0], Str(current / "relwork" / "cur_file" / "Media"));
    for (const wxString& folder : relative.GetMediaSearchPath())
        EXPECT_TRUE(wxIsAbsolutePath(folder)) << folder;
}

TEST(DataModuleFoldersTest, InitializeInAReadOnlyFolderFails)
{
    // Permission bits do not hold back the superuser, so the failure expected below would not
    // occur.
    if (geteuid() == 0)
        GTEST_SKIP() << "the superuser may write anywhere";
    CTempDir dir;
    fs::permissions(dir.Path(), fs::perms::owner_read | fs::perms::owner_exec);
    CDataModule m;
    // EXPECT lets the test carry on after a failure, so the next line still gives back the write
    // permission needed to remove anything in the folder.
    EXPECT_EQ(m.Initialize(Str(dir.Path())), vgf::ERR_CREATING_APP_FOLDER);
    fs::permissions(dir.Path(), fs::perms::owner_all);
}

TEST(DataModuleFoldersTest, DeleteDirectoryTreeNeverFollowsLinks)
{
    CTempDir dir;
    Outside outside;
    // Deleting a folder that does not exist counts as success.
    EXPECT_EQ(DeleteDirectoryTree(Str(dir.Path() / "absent")), 0);

    const fs::path tree = dir.Path() / "tree";
    Touch(tree / "a" / "b" / "c" / "deep.dat");
    Touch(tree / "a" / ".hidden");
    fs::create_symlink(outside.dir.Path(), tree / "a" / "b" / "folder-link");
    fs::create_symlink(outside.file, tree / "file-link");
    // The target never exists. A check that follows links would report this entry as absent, and
    // the leftover link would then keep its parent folder from being removed.
    fs::create_symlink(tree / "nowhere", tree / "dangling");
    EXPECT_EQ(DeleteDirectoryTree(Str(tree)), 0);
    // symlink_status looks at the entry itself, so even a dangling link left under this name would
    // be noticed.
    EXPECT_FALSE(fs::exists(fs::symlink_status(tree)));
    EXPECT_TRUE(outside.Intact());

    // A folder given as a link is not emptied through the link.
    const fs::path link = dir.Path() / "link";
    fs::create_symlink(outside.dir.Path(), link);
    EXPECT_EQ(DeleteDirectoryTree(Str(link)), vgf::ERR_DELETING_FOLDER);
    EXPECT_TRUE(outside.Intact());
}

TEST(DataModuleFoldersTest, FactoryDefaultsDeleteOnlyInsideTheWorkingFolder)
{
    CTempDir dir;
    Outside outside;
    const fs::path work = dir.Path() / "work";
    Touch(work / "vellograf.ini");
    fs::create_symlink(outside.dir.Path(), work / "link");
    CDataModule m;
    ASSERT_EQ(m.Initialize(Str(work)), 0);

    // Refused are an unrelated folder, the working folder's parent, a path that begins with the
    // working folder but climbs out by "..", and a link inside it whose trailing slash makes the
    // path lead to the target.
    for (const fs::path& refused : {outside.dir.Path(), dir.Path(), work / ".." / "x", work / "link" / ""})
    {
        SCOPED_TRACE(refused.string());
        // A marker value: a refused call must fail before it resets any settings, so the 7 has to
        // survive.
        m.GetDisplaySettings().m_cursor_width = 7;
        EXPECT_EQ(m.SetFactoryDefaults(Str(refused)), vgf::ERR_DELETING_FOLDER);
        EXPECT_EQ(m.GetDisplaySettings().m_cursor_width, 7);
        EXPECT_TRUE(outside.Intact());
        EXPECT_TRUE(fs::exists(work / "vellograf.ini"));
    }
    // The working folder itself is accepted and removed whole. The link in it goes too, but its
    // target stays.
    EXPECT_EQ(m.SetFactoryDefaults(Str(work)), 0);
    EXPECT_FALSE(fs::exists(work));
    EXPECT_TRUE(outside.Intact());
    // A freshly constructed object supplies the default, so the test holds no copy of the number.
    EXPECT_EQ(m.GetDisplaySettings().m_cursor_width, CDisplaySettings().m_cursor_width);
}

TEST(DataModuleFoldersTest, ClearWorkingFolderEmptiesTheBufferFolderAndTheJournal)
{
    CTempDir dir;
    Outside outside;
    const fs::path work = dir.Path() / "work";
    CDataModule m;
    ASSERT_EQ(m.Initialize(Str(work)), 0);
    Touch(work / "cur_file" / "blk0" / "CH000.dat");
    fs::create_symlink(outside.dir.Path(), work / "cur_file" / "blk0" / "link");
    for (const char* name : {"jrnl_table.txt", "journal.xml", "keep.txt"})
        Touch(work / name);
    // The last recording's stores kept their samples in its block folder.
    CSampleStore::SetSpillFolder((work / "cur_file" / "blk0").string());
    EXPECT_EQ(m.ClearWorkingFolder(), 0);
    EXPECT_TRUE(fs::is_directory(work / "cur_file"));
    EXPECT_TRUE(fs::is_empty(work / "cur_file"));
    // The folder is gone: the next large stores keep theirs in the working folder.
    EXPECT_EQ(fs::path(CSampleStore::GetSpillFolder()), work);
    EXPECT_FALSE(fs::exists(work / "jrnl_table.txt"));
    EXPECT_FALSE(fs::exists(work / "journal.xml"));
    // Only the journal files go from the working folder itself; other files beside them stay.
    EXPECT_TRUE(fs::exists(work / "keep.txt"));
    EXPECT_TRUE(outside.Intact());

    // "cur_file" replaced by a link: the link goes, a real folder takes its place.
    fs::remove(work / "cur_file");
    // This works because fs::remove deletes a folder only when it is empty, which the first
    // ClearWorkingFolder call made sure of.
    fs::create_symlink(outside.dir.Path(), work / "cur_file");
    EXPECT_EQ(m.ClearWorkingFolder(), 0);
    EXPECT_FALSE(fs::is_symlink(work / "cur_file"));
    EXPECT_TRUE(fs::is_directory(work / "cur_file"));
    EXPECT_TRUE(outside.Intact());

    // A buffer folder set outside the working folder is never emptied.
    m.SetTempFolder(Str(outside.dir.Path()));
    EXPECT_EQ(m.ClearWorkingFolder(), vgf::ERR_DELETING_FOLDER);
    EXPECT_TRUE(outside.Intact());
}

TEST(DataModuleFoldersTest, DeleteCompChannelRemovesOneAndChecksTheIndex)
{
    CDataModule m;
    CAcquisitionSettings& s = m.GetAcquisitionSettings();
    for (const char* name : {"c0", "c1", "c2"})
    {
        // Settings and channels are parallel lists, so both grow together here and must both
        // shrink when a channel is deleted.
        s.m_comp_settings.emplace_back();
        s.m_comp_channels.emplace_back();
        s.m_comp_channels.back().m_channelName = wxString::FromUTF8(name);
    }
    // With three channels the valid indexes are 0 to 2, so 3 is the first one too high and -1 the
    // first too low.
    for (int bad : {3, -1})
    {
        EXPECT_EQ(m.DeleteCompChannel(bad), vgf::ERR_INVALID_CHANNEL) << bad;
        EXPECT_EQ(s.m_comp_channels.size(), 3u);
    }
    // Sets the flag of the table's last entry, where no channel was added, to see what a removal
    // does at the end of the table.
    s.m_displayed.set(CAcquisitionSettings::CHANNEL_TABLE_SIZE - 1);
    EXPECT_EQ(m.DeleteCompChannel(0), 0);
    ASSERT_EQ(s.m_comp_channels.size(), 2u);
    EXPECT_EQ(s.m_comp_settings.size(), 2u);
    EXPECT_EQ(s.m_comp_channels[0].m_channelName, wxT("c1"));
    EXPECT_EQ(s.m_comp_channels[1].m_channelName, wxT("c2"));
    // Two channels remain, at offsets 0 and 1, so offset 2 is free again and must not be marked as
    // displayed.
    EXPECT_FALSE(s.m_displayed.test(CAcquisitionSettings::FIRST_COMPUTED_CHANNEL + 2));
    // No entry follows the last one to pass its flag down, so it must end up clear although it was
    // set before the deletion.
    EXPECT_FALSE(s.m_displayed.test(CAcquisitionSettings::CHANNEL_TABLE_SIZE - 1));
}

}  // namespace DataModuleFoldersTestFile
