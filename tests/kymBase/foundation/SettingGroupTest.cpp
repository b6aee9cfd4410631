/*
 * Checks how setting groups are loaded from disk and turned into a menu, using real files in a
 * temporary folder. The fixture points the installation folder at that tree, helpers write
 * settings archives and group files into it, and LoadFile reads them into entries. Tests then
 * compare the entries, or the menu flattened to text by Layout and Describe, with exact expected
 * values. Setting files must be on disk before LoadFile runs, since both the folder scan and the
 * listed paths are checked against what exists then.
 */
#include "foundation/Folders.h"
#include "foundation/SettingGroup.h"
#include "support/FileBytes.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace SettingGroupTestFile
{

namespace fs = std::filesystem;

namespace
{
// Expected paths go through the same conversion as the files written, with forward slashes, so
// they can be compared as plain strings with what CSettingGroup returns.
wxString W(const fs::path& p)
{
    return wxString::FromUTF8(p.generic_string());
}

// A settings file: a zip archive whose "info.txt" member gives the aim.
void WriteSettings(const fs::path& path, const std::string& aim = "")
{
    // Lets a test name a nested path directly, without first building its folders.
    fs::create_directories(path.parent_path());
    wxFFileOutputStream file(W(path), wxT("wb"));
    wxZipOutputStream zip(file);
    zip.PutNextEntry(wxT("info.txt"));
    const std::string block = "BEGIN_DOC_INFO \r\nBEGIN_AIM\r\n" + aim + "\r\nEND_AIM\r\nEND_DOC_INFO \r\n";
    zip.Write(block.data(), block.size());
    // The archive must be closed before the file under it, because closing writes the zip's
    // central directory to that stream. In the other order the archive would be unreadable.
    zip.Close();
    file.Close();
}

void WriteText(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    test_files::WriteFile(path, text);
}

// An installation folder with a settings library, set for the test's lifetime.
class SettingGroupTest : public ::testing::Test
{
protected:
    // Declared first because m_install and m_outside are built from its path, and members are
    // initialised in declaration order. m_guard comes last, so it is destroyed first, while the
    // folder object still exists.
    CTempDir m_dir;
    fs::path m_install = m_dir.Path() / "install";
    // A sibling of the installation folder. Files here exist but lie outside the library, which
    // lets tests tell "refused" from "not found".
    fs::path m_outside = m_dir.Path() / "outside";
    std::unique_ptr<CScopedInstallationFolder> m_guard;

    void SetUp() override
    {
        fs::create_directories(m_install);
        fs::create_directories(m_outside);
        m_guard = std::make_unique<CScopedInstallationFolder>(W(m_install));
    }

    // Reduces entries to group and path so that one vector comparison covers content, order and
    // count together.
    std::vector<std::pair<wxString, wxString>> GroupsAndPaths(const CSettingGroup& group) const
    {
        std::vector<std::pair<wxString, wxString>> out;
        for (const CSettingEntry& e : group.GetEntries())
            out.emplace_back(e.m_group, e.m_path);
        return out;
    }
};
}

TEST(SettingFamily, BitsOfBaseNamesAndMasksOfHardwareTypes)
{
    // The token counts only after ECG or another leading part: QVMU_ECG yields 1, the bit of a
    // plain name. No underscore is needed, and when two tokens occur one wins, so ECGQVMU539 gives
    // 4 and not 2 or 6. UQTVUI has to be told apart from its own prefix UQT, 256 against 128.
    const struct
    {
        const wchar_t* base;
        int bit;
    } bits[] = {{L"ECG_QVMU", 4},  {L"ECG_MUN", 8},   {L"ECG_539", 2},   {L"ECG_ELVIS", 32}, {L"ECG_OMY528", 16},
                {L"ECG_JZ366", 64}, {L"ECG_UQTVUI", 256}, {L"ECG_UQT", 128}, {L"ECG", 1},      {L"QVMU_ECG", 1},
                {L"My_ECG_QVMU", 4}, {L"ECGQVMU539", 4}};
    for (const auto& row : bits)
        EXPECT_EQ(SettingFamilyBit(row.base), row.bit) << wxString(row.base);

    // A mask is the sum of the family bits a hardware type may use, with bit 1 for plain settings
    // in each row. Type 22 gives 4 + 1 = 5. Type 47 gives 8 + 1 = 9, and Ctrl adds the 4, making
    // 13. Types without a row of their own get 255, which holds every bit up to 128 but not 256.
    const struct
    {
        int type;
        bool ctrl;
        int mask;
    } masks[] = {{22, false, 5}, {47, false, 9}, {47, true, 13}, {3, false, 3},
                 {1001, false, 33}, {23, false, 65}, {99, false, 255}, {0, true, 255}};
    for (const auto& row : masks)
        EXPECT_EQ(SettingFamilyMask(row.type, row.ctrl), row.mask) << row.type;
}

TEST_F(SettingGroupTest, ListedFilesResolveAgainstTheGroupFolder)
{
    WriteSettings(m_install / "ECG" / "ecg.kymset", "Heart rate");
    // Only the variant is written, so the listed emg.kymset is accepted because of the "QVMU"
    // passed to LoadFile, yet the entry keeps the generic path.
    WriteSettings(m_install / "EMG" / "emg_QVMU.kymset");
    WriteSettings(m_install / "Groups" / "local.kymset");
    WriteSettings(m_outside / "far.kymset");
    // Shares its base name with lab.kymgrp and supplies description and icon by setting name. The
    // second line shows that blanks around the name are dropped and that the doubled tab doesn't
    // hide the icon 4. The third has no tabs and must do no harm.
    WriteText(m_install / "Groups" / "lab.kymaim", "ecg\tThe ECG lesson\t1\n  local \tLocal one\t\t4\nshort\n");
    // Lines outside the BEGIN and END markers are ignored, and a blank line between them is
    // skipped. Relative paths start at the Groups folder and may use backslashes, so
    // ..\ECG\ecg.kymset becomes ECG/ecg.kymset under the installation. Gone is dropped for lack of
    // a file. Home, Up, Far and Etc are dropped too, although far.kymset exists, because they lead
    // out of the installation folder.
    WriteText(m_install / "Groups" / "lab.kymgrp",
              "ignored^ECG\\ecg.kymset^\r\n"
              "BEGIN_SETTING_GROUP:\r\n"
              "Heart^..\\ECG\\ecg.kymset^\r\n"
              "Muscle^..\\EMG\\emg.kymset^\r\n"
              "Gone^..\\ECG\\missing.kymset^\r\n"
              "\r\n"
              "Here^local.kymset^\r\n"
              "Abs^" + (m_install / "Absent" / "a.kymset").generic_string() + "^\r\n"
              "Home^~/x.kymset^\r\n"
              "Up^..\\..\\outside\\far.kymset^\r\n"
              "Far^" + (m_outside / "far.kymset").generic_string() + "^\r\n"
              "Etc^/etc/passwd^\r\n"
              "END_SETTING_GROUP:\r\n"
              "After^local.kymset^\r\n");
    CSettingGroup group;
    ASSERT_EQ(group.LoadFile(wxT("Groups/lab.kymgrp"), wxT("QVMU")), 0);
    EXPECT_EQ(group.GetFilePath(), W(m_install / "Groups" / "lab.kymgrp"));
    const std::vector<std::pair<wxString, wxString>> expected = {
        {wxT("Heart"), W(m_install / "ECG" / "ecg.kymset")},
        {wxT("Muscle"), W(m_install / "EMG" / "emg.kymset")},   // its QVMU variant exists
        {wxT("Here"), W(m_install / "Groups" / "local.kymset")},
        {wxT("Abs"), W(m_install / "Absent" / "a.kymset")},     // absolute: no existence test
    };
    EXPECT_EQ(GroupsAndPaths(group), expected);
    const auto& e = group.GetEntries();
    // Must be an ASSERT: the lines below index up to e[3], which would read past the end of a
    // shorter list.
    ASSERT_EQ(e.size(), 4u);
    EXPECT_EQ(e[0].m_aim, wxString(wxT("Heart rate\n")));
    EXPECT_EQ(e[0].m_description, wxString(wxT("The ECG lesson")));
    EXPECT_EQ(e[0].m_icon, 1);
    // Listed entries carry -1, which has all bits set, so they match whichever hardware mask the
    // menu is built for.
    EXPECT_EQ(e[0].m_device_mask, -1);
    EXPECT_EQ(e[2].m_description, wxString(wxT("Local one")));
    EXPECT_EQ(e[2].m_icon, 4);
    EXPECT_EQ(e[3].m_aim, wxString());
    EXPECT_EQ(group.GetSettingPath(1), W(m_install / "EMG" / "emg.kymset"));
    // Indexes just outside the range, -1 and 4 for four entries, give an empty string instead of
    // failing.
    EXPECT_EQ(group.GetSettingPath(-1), wxString());
    EXPECT_EQ(group.GetSettingPath(4), wxString());
}

TEST_F(SettingGroupTest, GroupFilesAreFoundOnlyInTheSettingsLibrary)
{
    WriteText(m_install / "Research Settings" / "res.kymgrp", "BEGIN_SETTING_GROUP:\nEND_SETTING_GROUP:\n");
    WriteText(m_outside / "cwd.kymgrp", "BEGIN_SETTING_GROUP:\nEND_SETTING_GROUP:\n");
    WriteText(m_outside / "path.kymgrp", "BEGIN_SETTING_GROUP:\nEND_SETTING_GROUP:\n");
    // Sits one level above the installation folder, so ../escape.kymgrp would reach a real file if
    // parent steps were followed.
    WriteText(m_dir.Path() / "escape.kymgrp", "BEGIN_SETTING_GROUP:\nEND_SETTING_GROUP:\n");
    const fs::path oldCwd = fs::current_path();
    fs::current_path(m_outside);
    // The folder is put in front of the existing PATH, so the rest of the search path keeps
    // working. The null test matters because a std::string can't be built from a null pointer.
    CScopedEnv path("PATH", m_outside.string() + ":" + std::string(std::getenv("PATH") ? std::getenv("PATH") : ""));
    struct Case
    {
        wxString path;
        int result;
        wxString resolved;
    };
    // A bare name is found in the Research Settings subfolder, while an absolute path is accepted
    // even outside the library. Each refusal returns 52 and leaves both the file path and the
    // entries empty.
    const Case cases[] = {
        {wxT("res.kymgrp"), 0, W(m_install / "Research Settings" / "res.kymgrp")},
        {wxT("Research Settings/res.kymgrp"), 0, W(m_install / "Research Settings" / "res.kymgrp")},
        {W(m_outside / "cwd.kymgrp"), 0, W(m_outside / "cwd.kymgrp")},   // chosen by the user
        {wxT("cwd.kymgrp"), 52, wxString()},                               // current folder
        {wxT("path.kymgrp"), 52, wxString()},                              // PATH
        {wxT("../escape.kymgrp"), 52, wxString()},
        {wxT("~/res.kymgrp"), 52, wxString()},
        {wxString(), 52, wxString()},
        {wxT("nothing.kymgrp"), 52, wxString()},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        CSettingGroup group;
        EXPECT_EQ(group.LoadFile(c.path, wxString()), c.result);
        EXPECT_EQ(group.GetFilePath(), c.resolved);
        EXPECT_TRUE(group.GetEntries().empty());
    }
    // The current folder belongs to the whole process, so later tests would inherit it. The checks
    // in the loop are EXPECTs, which don't leave the function, so this line is reached even after
    // a mismatch.
    fs::current_path(oldCwd);
}

TEST_F(SettingGroupTest, FolderScanMergesVariantsAndNamesGroupsAfterFolders)
{
    const fs::path lib = m_install / "Lib";
    // The CREATE_AUTO_GROUP_FROM_FOLDER line switches to a scan of the folder holding the group
    // file; the listed x^y.kymset after it yields no entry.
    WriteText(lib / "auto.kymgrp", "BEGIN_SETTING_GROUP:\nCREATE_AUTO_GROUP_FROM_FOLDER\nx^y.kymset^\n");
    WriteText(lib / "auto.kymaim", "ECG\tRoot ECG\t2\n");
    WriteSettings(lib / "ECG_QVMU.kymset");
    WriteSettings(lib / "ECG_539.kymset");
    WriteSettings(lib / "QVMU_ECG.kymset", "token at the start");
    WriteSettings(lib / "My_ECG_QVMU.kymset");
    // Dot files and dot folders are skipped, as are other extensions such as notes.txt. The
    // extension test ignores case, so Beat.KYMSET counts.
    WriteSettings(lib / ".hidden.kymset");
    WriteText(lib / "notes.txt", "x");
    WriteSettings(lib / "Heart" / "Beat.KYMSET");
    WriteSettings(lib / "Heart" / "A" / "a1.kymset");
    WriteSettings(lib / "Heart" / "B" / "b1_JZ366.kymset");
    WriteSettings(lib / ".secret" / "s.kymset");

    CSettingGroup group;
    ASSERT_EQ(group.LoadFile(W(lib / "auto.kymgrp"), wxString()), 0);
    struct Row
    {
        const wchar_t* group;
        const wchar_t* subgroup;
        fs::path path;
        int mask;
    };
    // Variants of one base name share an entry whose mask joins their bits: ECG_QVMU and ECG_539
    // give 4 | 2 = 6. Files directly in the scanned folder come first under the group zzzzzroot,
    // then a folder's own files before those of its subfolders.
    const Row expected[] = {
        {L"zzzzzroot", L"", lib / "ECG.kymset", 6},
        {L"zzzzzroot", L"", lib / "My.kymset", 4},
        {L"zzzzzroot", L"", lib / "QVMU_ECG.kymset", 1},
        {L"Heart", L"", lib / "Heart" / "Beat.KYMSET", 1},
        {L"Heart", L"A", lib / "Heart" / "A" / "a1.kymset", 1},
        {L"Heart", L"B", lib / "Heart" / "B" / "b1.kymset", 64},
    };
    const auto& entries = group.GetEntries();
    ASSERT_EQ(entries.size(), std::size(expected));
    for (size_t i = 0; i < entries.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(entries[i].m_group, wxString(expected[i].group));
        EXPECT_EQ(entries[i].m_subgroup, wxString(expected[i].subgroup));
        EXPECT_EQ(entries[i].m_path, W(expected[i].path));
        EXPECT_EQ(entries[i].m_device_mask, expected[i].mask);
        EXPECT_EQ(entries[i].m_index, static_cast<int>(i));
    }
    EXPECT_EQ(entries[0].m_description, wxString(wxT("Root ECG")));
    EXPECT_EQ(entries[0].m_icon, 2);
    EXPECT_EQ(entries[0].m_aim, wxString());   // no file has exactly the generic path
    EXPECT_EQ(entries[2].m_aim, wxString(wxT("token at the start\n")));

    // The plain file joins the variants' entry.
    WriteSettings(lib / "ECG.kymset");
    ASSERT_EQ(group.LoadFile(W(lib / "auto.kymgrp"), wxString()), 0);
    // Bit 1 of the plain file joins the earlier 6, giving 7. Loading again into the same object
    // replaces the old entries.
    EXPECT_EQ(group.GetEntries()[0].m_device_mask, 7);
}

TEST_F(SettingGroupTest, FolderScanOfALibraryNamedTovkOrdersTheGroups)
{
    const fs::path lib = m_install / "TOVK";
    WriteText(lib / "g.kymgrp", "CREATE_AUTO_GROUP_FROM_FOLDER\n");
    // The folders are created in alphabetical order, so the expected Tutorial-first order can't
    // come about by chance. Zoo shows that a folder without a fixed place goes last.
    for (const char* folder : {"Advanced", "Foundations", "Human Body", "Tutorial", "Zoo"})
        WriteSettings(lib / folder / (std::string(folder).substr(0, 3) + ".kymset"));
    CSettingGroup group;
    ASSERT_EQ(group.LoadFile(W(lib / "g.kymgrp"), wxString()), 0);
    std::vector<wxString> groups;
    for (const CSettingEntry& e : group.GetEntries())
    {
        groups.push_back(e.m_group);
        // Indexes must follow the final order, not the scan order, because menu ids are derived
        // from them. The push above has already counted this entry, hence the - 1.
        EXPECT_EQ(e.m_index, static_cast<int>(groups.size()) - 1);
    }
    EXPECT_EQ(groups, (std::vector<wxString>{wxT("Tutorial"), wxT("Foundations"), wxT("Human Body"), wxT("Advanced"),
                                             wxT("Zoo")}));
}

TEST_F(SettingGroupTest, FolderScanDoesNotFollowLinkedFolders)
{
    const fs::path lib = m_install / "Lib";
    WriteText(lib / "auto.kymgrp", "CREATE_AUTO_GROUP_FROM_FOLDER\n");
    WriteSettings(m_outside / "far.kymset");
    fs::create_directory_symlink(m_outside, lib / "link");
    // Points back at its own parent, so a scan that followed links would descend without end. The
    // other link leads to a real setting outside, which would show up as an entry.
    fs::create_directory_symlink(lib, lib / "loop");
    CSettingGroup group;
    ASSERT_EQ(group.LoadFile(W(lib / "auto.kymgrp"), wxString()), 0);
    EXPECT_TRUE(group.GetEntries().empty());
}

namespace
{
// The menu as text: one line per node, indented by depth: "id label [help] icon".
void Describe(const std::vector<CSettingMenuNode>& nodes, int depth, std::vector<std::string>& out)
{
    for (const CSettingMenuNode& n : nodes)
    {
        std::string line(depth * 2, ' ');
        if (n.kind == CSettingMenuNode::SEPARATOR)
            line += "---";
        else
            line += std::to_string(n.id) + " " + std::string(n.label.utf8_str()) +
                    (n.help.empty() ? "" : " [" + std::string(n.help.utf8_str()) + "]") +
                    (n.icon ? " #" + std::to_string(n.icon) : "");
        out.push_back(line);
        Describe(n.children, depth + 1, out);
    }
}

std::vector<std::string> Layout(CSettingGroup& group, int type, bool ctrl = false)
{
    std::vector<std::string> out;
    Describe(group.GetMenuLayout(type, ctrl), 0, out);
    return out;
}
}

TEST_F(SettingGroupTest, MenuShowsTheRecordersSettingsInGroupsAndSubgroups)
{
    const fs::path lib = m_install / "Lib";
    WriteText(lib / "auto.kymgrp", "CREATE_AUTO_GROUP_FROM_FOLDER\n");
    WriteText(lib / "auto.kymaim", "r1\tFirst root\t3\n");
    WriteSettings(lib / "r1.kymset");
    WriteSettings(lib / "G" / "g1.kymset");
    WriteSettings(lib / "G" / "A" / "a1.kymset");
    WriteSettings(lib / "G" / "B" / "b1_QVMU.kymset");
    WriteSettings(lib / "G" / "B" / "b2_539.kymset");
    WriteSettings(lib / "H" / "h1_UQTVUI.kymset");
    WriteSettings(lib / "H" / "h2_MUN.kymset");
    CSettingGroup group;
    ASSERT_EQ(group.LoadFile(W(lib / "auto.kymgrp"), wxString()), 0);
    // Entries: 0 r1, 1 g1, 2 a1, 3 b1, 4 b2, 5 h1, 6 h2.
    const std::vector<std::string> head = {"11178 Load Group...", "11177 Default Setting", "---",
                                           "11973 r1 [First root] #3"};
    struct Case
    {
        int type;
        bool ctrl;
        std::vector<std::string> rest;
    };
    // A setting's id is 11973 plus its index in the full list, so hidden entries still use up
    // their number: h2, index 6, is 11979 in each case that shows it. Submenu ids run from 12474
    // in closing order, inner before outer: A 12474, B 12475, G 12476. A submenu with nothing
    // visible is left out and takes no id, so for type 47 without Ctrl G moves down to 12475.
    const Case cases[] = {
        // QVMU: bit 4 and bit 1. The subgroup closed last comes first in the group's submenu.
        {22, false, {"12476 G", "  12475 B", "    11976 b1", "  12474 A", "    11975 a1", "  11974 g1"}},
        // 539: b2 instead of b1.
        {3, false, {"12476 G", "  12475 B", "    11977 b2", "  12474 A", "    11975 a1", "  11974 g1"}},
        // MUN variant: h2; the QVMU settings only while Ctrl is held.
        {47, false, {"12475 G", "  12474 A", "    11975 a1", "  11974 g1", "12476 H", "  11979 h2"}},
        {47, true,
         {"12476 G", "  12475 B", "    11976 b1", "  12474 A", "    11975 a1", "  11974 g1", "12477 H",
          "  11979 h2"}},
        // Any other type: every family but UQTVUI.
        {99, false,
         {"12476 G", "  12475 B", "    11976 b1", "    11977 b2", "  12474 A", "    11975 a1", "  11974 g1",
          "12477 H", "  11979 h2"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.type);
        std::vector<std::string> expected = head;
        expected.insert(expected.end(), c.rest.begin(), c.rest.end());
        EXPECT_EQ(Layout(group, c.type, c.ctrl), expected);
    }
}

TEST_F(SettingGroupTest, MenuEdgeCases)
{
    const fs::path lib = m_install / "Lib";
    // A root setting after a group with subgroups lands in the menu itself; an
    // empty group gives the two commands and the separator only.
    WriteText(lib / "list.kymgrp",
              "BEGIN_SETTING_GROUP:\nG^G/A/a.kymset^\nzzzzzroot^r.kymset^\nG^G/g.kymset^\nEND_SETTING_GROUP:\n");
    WriteSettings(lib / "G" / "A" / "a.kymset");
    WriteSettings(lib / "G" / "g.kymset");
    WriteSettings(lib / "r.kymset");
    CSettingGroup group;
    ASSERT_EQ(group.LoadFile(W(lib / "list.kymgrp"), wxString()), 0);
    // A group that comes back later opens a second submenu of the same name.
    EXPECT_EQ(Layout(group, 22), (std::vector<std::string>{"11178 Load Group...", "11177 Default Setting", "---",
                                                          "12474 G", "  11973 a", "11974 r", "12475 G",
                                                          "  11975 g"}));

    WriteText(lib / "empty.kymgrp", "BEGIN_SETTING_GROUP:\nEND_SETTING_GROUP:\n");
    ASSERT_EQ(group.LoadFile(W(lib / "empty.kymgrp"), wxString()), 0);
    EXPECT_EQ(Layout(group, 22),
              (std::vector<std::string>{"11178 Load Group...", "11177 Default Setting", "---"}));

    // 600 root settings: item ids run to 12572, past the range taken as settings.
    std::string text = "BEGIN_SETTING_GROUP:\n";
    // The file many.kymset is never written; absolute paths inside the installation are kept
    // without an existence test, and repeated paths aren't merged. The last id is 11973 + 599 =
    // 12572, and the menu holds 600 settings plus two commands and a separator.
    for (int i = 0; i < 600; ++i)
        text += "zzzzzroot^" + (lib / "many.kymset").generic_string() + "^\n";
    WriteText(lib / "many.kymgrp", text);
    ASSERT_EQ(group.LoadFile(W(lib / "many.kymgrp"), wxString()), 0);
    const std::vector<CSettingMenuNode> menu = group.GetMenuLayout(99, false);
    ASSERT_EQ(menu.size(), 603u);
    EXPECT_EQ(menu.back().id, 12572);
}

}  // namespace SettingGroupTestFile
