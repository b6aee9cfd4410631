// The file toolbox: path names by hand-worked cases, folders built and removed
// in a temporary folder (links included), copies and safe replacement,
// archives made by Python's zipfile and tarfile.
#include "wx/richtextodt/fileutils.h"

#include "Vellograf/frame/DialogAnswers.h"
#include "support/CapturingLog.h"
#include "support/FileBytes.h"
#include "support/FillingDisk.h"
#include "support/ScopedEnv.h"
#include "support/StringList.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <wx/config.h>
#include <wx/datstrm.h>
#include <wx/ffile.h>
#include <wx/fileconf.h>
#include <wx/filehistory.h>
#include <wx/mstream.h>
#include <wx/progdlg.h>
#include <wx/sstream.h>
#include <wx/utils.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace FileUtilitiesTestFile
{

namespace fs = std::filesystem;
using test_files::ReadFile;
using test_files::WriteFile;

// Takes the path's bytes as UTF-8, whatever the locale is, so that names compare equal to what the
// functions return.
wxString W(const fs::path& path) { return wxString::FromUTF8(path.string()); }

// Keeps what is logged while the object lives.
class CLogScope
{
public:
    // SetActiveTarget returns the target it replaces. The destructor puts that one back, so scopes
    // may nest: the inner one receives the messages while it lives.
    CLogScope() : m_old(wxLog::SetActiveTarget(&log)) {}
    ~CLogScope() { wxLog::SetActiveTarget(m_old); }
    // Has to stay declared before m_old: members are built in this order, and the initialiser of
    // m_old already hands this object's address to wxLog.
    CCapturingLog log;

private:
    // Not owned here, just remembered for the destructor.
    wxLog* m_old;
};

// The toolkit logs some failures on its own (a folder that cannot be made):
// every test keeps them, so that no log window waits for a click.
class CQuietTest : public ::testing::Test
{
protected:
    // A CLogScope inside a test nests within this one and sees just the messages of its own block.
    CLogScope m_quiet;
};
using FileUtilitiesPaths = CQuietTest;
using FileUtilitiesFolders = CQuietTest;
using FileUtilitiesCopy = CQuietTest;
using FileUtilitiesArchives = CQuietTest;
using FileUtilitiesContents = CQuietTest;

// Runs a Python script (Debian's python3): the archives under test are made by
// an implementation that is not ours.
void RunPython(const fs::path& folder, const std::string& script)
{
    const fs::path file = folder / "make.py";
    WriteFile(file, script);
    const std::string command = "/usr/bin/python3 '" + file.string() + "'";
    // ASSERT needs a function that returns void, and it leaves this helper alone: the calling test
    // goes on and then fails on the absent archive. The script is printed to make that easy to
    // trace.
    ASSERT_EQ(std::system(command.c_str()), 0) << script;
}

TEST_F(FileUtilitiesPaths, JoinAndRelativeNames)
{
    struct Case
    {
        const char* base;
        const char* rest;
        const char* expected;
    };
    // One "/" is put between the parts if neither side brings a separator. Two that meet are not
    // merged, hence "/a//b", and a backslash at the end of the base counts as a separator.
    for (const Case& c : {Case{"/a", "b", "/a/b"}, Case{"/a/", "b", "/a/b"}, Case{"/a", "/b", "/a/b"},
                          Case{"/a/", "/b", "/a//b"}, Case{"/a\\", "b", "/a\\b"}})
        EXPECT_EQ(FileUtilities::AppendPath(c.base, c.rest), c.expected) << c.base << " + " << c.rest;

    struct Relative
    {
        const char* path;
        const char* base;
        const char* expected;
    };
    // The base is cut off with the separator after it when the path lies below it. In the other
    // rows the path comes back as it was given.
    for (const Relative& c : {
             Relative{"/Data/Sub/f.txt", "/Data", "Sub/f.txt"},
             Relative{"\\Data\\Sub\\f.txt", "/Data", "Sub/f.txt"}, // the other separator is read as one
             Relative{"/Data/Sub/f.txt", "/Data/", "Sub/f.txt"},
             Relative{"/Data/f", "/Data/f", "/Data/f"},                   // base as long as the path
             Relative{"/Data/Sub/f.txt", "/data", "/Data/Sub/f.txt"},     // names differ by case here
             Relative{"/database/x", "/data", "/database/x"},             // not a folder of /data
             Relative{"a/b", "/a", "a/b"},
             Relative{"", "/a", ""},
         })
        EXPECT_EQ(FileUtilities::MakeRelativePath(c.path, c.base), c.expected) << c.path << " from " << c.base;

    // Relative names get the base and a "/" in front, with backslashes turned into "/". The
    // separator is added without looking at the end of the base, which gives "/base//f".
    for (const Relative& c : {Relative{"f.txt", "/base", "/base/f.txt"}, Relative{"/x/f", "/base", "/x/f"},
                              Relative{"sub\\f", "/base", "/base/sub/f"}, Relative{"f", "/base/", "/base//f"},
                              Relative{"", "/base", ""}})
        EXPECT_EQ(FileUtilities::MakeAbsolutePath(c.path, c.base), c.expected) << c.path << " under " << c.base;

    EXPECT_FALSE(FileUtilities::IsAbsolutePath(""));
    EXPECT_TRUE(FileUtilities::IsAbsolutePath("/a"));
    EXPECT_TRUE(FileUtilities::IsAbsolutePath("\\a"));
    EXPECT_FALSE(FileUtilities::IsAbsolutePath("a/b"));

    // The call returns true both when it cuts a separator and, the second time, when there is none
    // to cut.
    wxString trailing = "/a/b/";
    EXPECT_TRUE(FileUtilities::RemoveTrailingSeparator(trailing));
    EXPECT_EQ(trailing, "/a/b");
    EXPECT_TRUE(FileUtilities::RemoveTrailingSeparator(trailing));
    EXPECT_EQ(trailing, "/a/b");
}

TEST_F(FileUtilitiesPaths, SafeNamesAndExtensions)
{
    struct Safe
    {
        wxString name;
        // True keeps spaces or dots as they are; false turns them into "_".
        bool spaces, dots;
        wxString expected;
    };
    // Two groups are treated differently: slashes, quotes and commas vanish, other special
    // characters become "_". In the first row "a/b" closes up to "ab", then the space, the dot,
    // both brackets and the accented letter each give "_": "ab_c__1__". The last row marks the
    // upper limit: character 128 is kept, 129 is replaced.
    for (const Safe& c : {
             Safe{wxString::FromUTF8("a/b c.(1)é"), false, false, "ab_c__1__"},
             Safe{wxString::FromUTF8("a/b c.(1)é"), true, true, "ab c._1__"},
             Safe{"x\\y\"z',w", true, true, "xyzw"},
             Safe{"()*?%$!{}[]+~#:;@<>|&^`", true, true, wxString('_', 23)},
             Safe{wxString(wxUniChar(128)) + wxUniChar(129), true, true, wxString(wxUniChar(128)) + "_"},
         })
        EXPECT_EQ(FileUtilities::MakeSafeFileName(c.name, c.spaces, c.dots), c.expected) << c.name;

    struct Strip
    {
        const char* path;
        // Extensions separated by spaces that may be cut. With none listed any extension is cut.
        const char* list;
        bool cut;
        const char* after;
    };
    // The list is matched with case, so "PNG" stays although "png" is listed. In the last row the
    // dot belongs to a folder and is no extension.
    for (const Strip& c : {Strip{"Image1.png", "", true, "Image1"}, Strip{"Image1", "", false, "Image1"},
                           Strip{"x.PNG", "jpg png", false, "x.PNG"}, Strip{"x.png", "jpg png", true, "x"},
                           Strip{"/a.b/c", "", false, "/a.b/c"}})
    {
        wxString path = c.path;
        EXPECT_EQ(FileUtilities::StripExtension(path, c.list), c.cut) << c.path;
        EXPECT_EQ(path, c.after) << c.path;
    }

    // An extension that matches apart from case is left alone, another one is replaced, and a
    // missing one is added. An empty path does not turn into ".odt".
    for (const auto& [before, after] : std::vector<std::pair<wxString, wxString>>{
             {"report.ODT", "report.ODT"}, {"report.txt", "report.odt"}, {"report", "report.odt"}, {"", ""}})
    {
        wxString path = before;
        FileUtilities::SetExtension(path, "odt");
        EXPECT_EQ(path, after) << before;
    }
    // Unlike StripExtension with its list, this comparison ignores case. Just the part after the
    // last dot counts, as the next two checks show.
    EXPECT_TRUE(FileUtilities::HasExtension("a.ODT", "odt"));
    EXPECT_FALSE(FileUtilities::HasExtension("a.odt.bak", "odt"));
    EXPECT_EQ(FileUtilities::GetExtension("/x/y.tar.gz"), "gz");

    wxString folder, name, extension;
    // The folder comes back without its last separator and the extension without its dot.
    FileUtilities::SplitPath("/x/read me-now.txt", &folder, &name, &extension);
    EXPECT_EQ(folder, "/x");
    EXPECT_EQ(name, "read me-now");
    EXPECT_EQ(extension, "txt");
    FileUtilities::SplitPath("/x/file.name with space", &folder, &name, &extension);
    EXPECT_EQ(name, "file");
    EXPECT_EQ(extension, "");
}

TEST_F(FileUtilitiesFolders, MakeFindAndRemapFolders)
{
    CTempDir tmp;
    const fs::path a = tmp.Path() / "a";
    // Just "a" exists beforehand, so the call below has to make two levels in one go.
    fs::create_directory(a);
    EXPECT_TRUE(FileUtilities::MakeDirectories(W(a / "b" / "c")));
    EXPECT_TRUE(fs::is_directory(a / "b" / "c"));
    WriteFile(tmp.Path() / "f", "x");
    // "f" is a file, so no folder can be made below it, and the call has to report that.
    EXPECT_FALSE(FileUtilities::MakeDirectories(W(tmp.Path() / "f" / "g")));

    EXPECT_FALSE(FileUtilities::FolderExists(""));
    EXPECT_TRUE(FileUtilities::FolderExists(W(a)));
    EXPECT_TRUE(FileUtilities::FolderExists(W(a) + "/"));
    // A file of that name is not a folder.
    EXPECT_FALSE(FileUtilities::FolderExists(W(tmp.Path() / "f")));

    // RemapPath: the moved name exists, does not exist, or the path does not
    // lie under the old base at all.
    fs::create_directories(tmp.Path() / "New" / "Data");
    WriteFile(tmp.Path() / "New" / "Data" / "x.dat", "x");
    const wxString oldBase = W(tmp.Path() / "Old");
    const wxString newBase = W(tmp.Path() / "New");
    wxString result = "untouched";
    // The last argument tells what must exist at the new place: true for a file, false for a
    // folder. The part after the old base, "/Data/x.dat", is put behind the new base and then
    // looked for.
    EXPECT_TRUE(FileUtilities::RemapPath(oldBase + "/Data/x.dat", result, newBase, oldBase, true));
    EXPECT_EQ(result, newBase + "/Data/x.dat");
    // The same path asked for as a folder fails, because x.dat is a file.
    EXPECT_FALSE(FileUtilities::RemapPath(oldBase + "/Data/x.dat", result, newBase, oldBase, false));
    EXPECT_TRUE(FileUtilities::RemapPath(oldBase + "/Data", result, newBase, oldBase, false));
    EXPECT_FALSE(FileUtilities::RemapPath(oldBase + "/Data/y.dat", result, newBase, oldBase, true));
    // The result is filled in even though nothing exists there. A false return alone does not say
    // whether the path could be mapped; compare the rows below, where the result is untouched.
    EXPECT_EQ(result, newBase + "/Data/y.dat");
    struct NoMove
    {
        wxString path, oldBase;
    };
    for (const NoMove& c : {NoMove{oldBase + "/Data/x.dat", "/"},                    // one character
                            NoMove{oldBase + "er/Data/x.dat", oldBase},              // not a folder of it
                            NoMove{"Old/Data/x.dat", "Old"},                         // not absolute
                            NoMove{W(tmp.Path() / "old" / "Data" / "x.dat"), oldBase}}) // case differs
    {
        // Set anew for each row, so that a result written by one row cannot hide behind the next.
        result = "untouched";
        EXPECT_FALSE(FileUtilities::RemapPath(c.path, result, newBase, c.oldBase, true)) << c.path;
        EXPECT_EQ(result, "untouched") << c.path;
    }

    fs::create_directories(tmp.Path() / "find" / ".hidden");
    WriteFile(tmp.Path() / "find" / ".hidden" / "deep.txt", "d");
    // Points back at the folder being searched. A search that follows links would go round in it.
    fs::create_directory_symlink(tmp.Path() / "find", tmp.Path() / "find" / "loop");
    // The file lies in a folder whose name starts with a dot, so hidden folders have to be
    // searched too.
    EXPECT_TRUE(FileUtilities::FindFileInFolder(W(tmp.Path() / "find"), "deep.txt"));
    EXPECT_FALSE(FileUtilities::FindFileInFolder(W(tmp.Path() / "find"), "Deep.txt"));
    // A folder that does not exist simply holds no match.
    EXPECT_FALSE(FileUtilities::FindFileInFolder(W(tmp.Path() / "missing"), "deep.txt"));
}

TEST_F(FileUtilitiesFolders, RemoveTreeNeverFollowsLinks)
{
    CTempDir tmp;
    const fs::path outside = tmp.Path() / "outside";
    fs::create_directory(outside);
    WriteFile(outside / "precious.txt", "keep me");
    const fs::path tree = tmp.Path() / "tree";
    fs::create_directories(tree / "sub" / "deeper");
    WriteFile(tree / "f.txt", "1");
    WriteFile(tree / "sub" / ".hidden", "2");
    WriteFile(tree / "sub" / "deeper" / "g.txt", "3");
    // Three kinds of link: to a folder outside, to a file outside, and to a folder above itself.
    // Following the first two would delete "precious.txt"; following the last would never end.
    fs::create_directory_symlink(outside, tree / "sub" / "link-to-outside");
    fs::create_symlink(outside / "precious.txt", tree / "file-link");
    fs::create_directory_symlink(tree, tree / "sub" / "loop");

    // A folder given as a link is not removed, nor is what it points at.
    fs::create_directory_symlink(outside, tmp.Path() / "outside-link");
    EXPECT_FALSE(FileUtilities::RemoveDirectoryTree(W(tmp.Path() / "outside-link")));
    EXPECT_TRUE(fs::exists(outside / "precious.txt"));

    EXPECT_TRUE(FileUtilities::RemoveDirectoryTree(W(tree)));
    // symlink_status looks at the name itself. Plain exists follows links and would call a
    // dangling one absent.
    EXPECT_FALSE(fs::exists(fs::symlink_status(tree)));
    EXPECT_EQ(ReadFile(outside / "precious.txt"), "keep me");
    // The tree is gone by now, and removing what is not there is a failure, not a success.
    EXPECT_FALSE(FileUtilities::RemoveDirectoryTree(W(tree)));
}

TEST_F(FileUtilitiesFolders, TemporaryFolderAndProgramSearch)
{
    CTempDir tmp;
    fs::create_directory(tmp.Path() / "t");
    {
        // Given with a trailing "/", which must not appear in the result.
        CScopedEnv tmpdir("TMPDIR", (tmp.Path() / "t").string() + "/");
        EXPECT_EQ(FileUtilities::GetTempDirectory(), W(tmp.Path() / "t"));
    }

    {
        // Private scratch folders: new each time, this user's alone.
        CScopedEnv tmpdir("TMPDIR", (tmp.Path() / "t").string());
        // The prefix holds a "/" that must not lead into a subfolder: it is dropped, which leaves
        // "odtfile".
        const wxString first = FileUtilities::MakePrivateTempDirectory("odt/file");
        const wxString second = FileUtilities::MakePrivateTempDirectory("odt/file");
        ASSERT_FALSE(first.empty());
        EXPECT_NE(first, second);
        EXPECT_TRUE(first.StartsWith(W(tmp.Path() / "t" / "odtfile")));
        // Six characters follow the prefix; they make the two names differ.
        EXPECT_EQ(first.length(), W(tmp.Path() / "t" / "odtfile").length() + 6);
        struct stat info{};
        ASSERT_EQ(::stat(first.fn_str(), &info), 0);
        EXPECT_TRUE(S_ISDIR(info.st_mode));
        // The mask leaves the permission bits without the file type. 0700 lets the owner in and
        // nobody else.
        EXPECT_EQ(info.st_mode & 0777, 0700u);
    }

    fs::create_directories(tmp.Path() / "bin");
    // Both folders hold a "tool", so the folder that is returned shows which place was searched
    // first.
    fs::create_directories(tmp.Path() / "preferred");
    WriteFile(tmp.Path() / "bin" / "tool", "#!/bin/sh\n");
    WriteFile(tmp.Path() / "preferred" / "tool", "#!/bin/sh\n");
    // Replaces the whole search path, so that programs installed on the machine cannot be found by
    // accident.
    CScopedEnv path("PATH", (tmp.Path() / "bin").string());
    CScopedEnv unset("VGF_TEST_TOOL_HOME", "");
    EXPECT_EQ(FileUtilities::FindInPath("tool"), W(tmp.Path() / "bin" / "tool"));
    EXPECT_EQ(FileUtilities::FindInPath("nothing"), "");
    // FindInPath returns the file, this the folder that holds it.
    EXPECT_EQ(FileUtilities::FindProgramFolder("tool", "", "VGF_TEST_TOOL_HOME"), W(tmp.Path() / "bin"));
    // The preferred folder comes before PATH, which has a "tool" as well.
    EXPECT_EQ(FileUtilities::FindProgramFolder("tool", W(tmp.Path() / "preferred"), ""),
              W(tmp.Path() / "preferred"));
    // A name that brings its own folder wins over the preferred one, and the folder is returned
    // without a look at whether it exists.
    EXPECT_EQ(FileUtilities::FindProgramFolder("/opt/x/tool", W(tmp.Path() / "preferred"), ""), "/opt/x");
    EXPECT_EQ(FileUtilities::FindProgramFolder("nothing", W(tmp.Path() / "preferred"), ""), "");
    CScopedEnv home("VGF_TEST_TOOL_HOME", "/somewhere/else");
    // A set variable wins over both the preferred folder and PATH. Its folder does not exist here,
    // so it is taken as given.
    EXPECT_EQ(FileUtilities::FindProgramFolder("tool", W(tmp.Path() / "preferred"), "VGF_TEST_TOOL_HOME"),
              "/somewhere/else");
}

TEST_F(FileUtilitiesFolders, DocumentsFolderFromTheDesktopsUserFolders)
{
    // The desktop names the documents folder in its user-folder list.
    CTempDir tmp;
    fs::create_directories(tmp.Path() / "config");
    fs::create_directories(tmp.Path() / "Lab papers");
    // The entry is written with $HOME, which the function has to replace by the value of HOME set
    // below.
    WriteFile(tmp.Path() / "config" / "user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Lab papers\"\n");
    // HOME and the configuration folder both point into the temporary folder, so the settings of
    // whoever runs the test play no part.
    CScopedEnv home("HOME", tmp.Str());
    CScopedEnv config("XDG_CONFIG_HOME", (tmp.Path() / "config").string());
    EXPECT_EQ(FileUtilities::GetDocumentsDirectory(), W(tmp.Path() / "Lab papers"));

    // No volumes on this system: the whole path is the path.
    wxString path, volume = "x";
    // The volume starts as "x" to show that it is emptied and not just left alone.
    EXPECT_TRUE(FileUtilities::SplitVolume("/a/b.txt", path, volume));
    EXPECT_EQ(path, "/a/b.txt");
    EXPECT_EQ(volume, "");
    EXPECT_FALSE(FileUtilities::GetVolume("/a/b.txt", volume));

    WriteFile(tmp.Path() / "mine.txt", "m");
    EXPECT_FALSE(FileUtilities::IsFileReadOnly(W(tmp.Path() / "mine.txt")));
    // A missing file is not read-only, so false does not mean that the file exists.
    EXPECT_FALSE(FileUtilities::IsFileReadOnly(W(tmp.Path() / "missing.txt")));
}

TEST_F(FileUtilitiesFolders, DrivesFromTheMountTable)
{
    CTempDir tmp;
    // Stands in for the system's list of block devices: one folder per disk with a file
    // "removable" that holds 0 or 1 and a line end.
    for (const auto& [disk, removable] :
         std::vector<std::pair<std::string, std::string>>{{"sda", "0\n"}, {"sdb", "1\n"}, {"mmcblk0", "1\n"}})
    {
        fs::create_directories(tmp.Path() / disk);
        WriteFile(tmp.Path() / disk / "removable", removable);
    }
    // Laid out like the kernel's mount table, where a space in a mount point is written as \040.
    // The devices are partitions, so the disk has to be worked out first: sda2 belongs to sda, and
    // mmcblk0p1, with its extra "p", to mmcblk0.
    const wxString table = "/dev/sda2 / ext4 rw 0 0\n"
                           "proc /proc proc rw 0 0\n"
                           "/dev/sdb1 /media/user/USB\\040STICK vfat rw 0 0\n"
                           "/dev/mmcblk0p1 /media/user/CARD vfat rw 0 0\n"
                           "/dev/loop3 /snap/core/1 squashfs ro 0 0\n"
                           "tmpfs /run tmpfs rw 0 0\n";
    wxArrayString roots, names;
    // Without the removable filter the three disks remain. The entries for proc and tmpfs have no
    // device behind them, and the loop device is left out.
    EXPECT_TRUE(FileUtilities::GetDrivesFrom(table, W(tmp.Path()), roots, names, false));
    EXPECT_EQ(roots, Strings({"/", "/media/user/USB STICK", "/media/user/CARD"}));
    // A name is the last part of the mount point with the space restored. The root has no such
    // part and keeps "/".
    EXPECT_EQ(names, Strings({"/", "USB STICK", "CARD"}));
    // Emptied so that the second result stands alone.
    roots.clear();
    names.clear();
    // With the filter just the disks marked 1 stay, and the root on sda drops out.
    EXPECT_TRUE(FileUtilities::GetDrivesFrom(table, W(tmp.Path()), roots, names, true));
    EXPECT_EQ(roots, Strings({"/media/user/USB STICK", "/media/user/CARD"}));
    EXPECT_EQ(names, Strings({"USB STICK", "CARD"}));
}

TEST_F(FileUtilitiesFolders, RecentFilesMovedToTheNewBase)
{
    CTempDir tmp;
    fs::create_directories(tmp.Path() / "New" / "d");
    WriteFile(tmp.Path() / "kept.txt", "k");
    WriteFile(tmp.Path() / "New" / "d" / "moved.txt", "m");
    WriteFile(tmp.Path() / "last.txt", "l");
    const wxString oldBase = W(tmp.Path() / "Old");
    wxFileConfig config("test", "", W(tmp.Path() / "config.ini"), "", wxCONFIG_USE_LOCAL_FILE);
    config.Write("file1", W(tmp.Path() / "kept.txt"));
    // Exists under the new base and not under the old one, so it has to be remapped; file3 exists
    // under neither.
    config.Write("file2", oldBase + "/d/moved.txt");
    config.Write("file3", oldBase + "/d/gone.txt");
    config.Write("file4", W(tmp.Path() / "last.txt"));
    config.Write("file6", W(tmp.Path() / "kept.txt")); // after the gap: not read

    wxFileHistory history(9);
    FileUtilities::LoadFileHistory(history, config, W(tmp.Path() / "New"), oldBase);
    // Entries are read as file1, file2 and so on up to the first missing number. Of the four
    // before the gap, file3 is dropped because it cannot be found.
    ASSERT_EQ(history.GetCount(), 3u);
    EXPECT_EQ(history.GetHistoryFile(0), W(tmp.Path() / "kept.txt"));
    EXPECT_EQ(history.GetHistoryFile(1), W(tmp.Path() / "New" / "d" / "moved.txt"));
    EXPECT_EQ(history.GetHistoryFile(2), W(tmp.Path() / "last.txt"));
    // A path that was remapped is written back to the configuration, so the next start finds it at
    // once.
    EXPECT_EQ(config.Read("file2"), W(tmp.Path() / "New" / "d" / "moved.txt"));
    // The entry that was not found is left as it was, although the history does not show it.
    EXPECT_EQ(config.Read("file3"), oldBase + "/d/gone.txt");
}

TEST_F(FileUtilitiesCopy, CopyFileAndCompare)
{
    CTempDir tmp;
    const fs::path a = tmp.Path() / "a.txt", b = tmp.Path() / "b.txt";
    WriteFile(a, "new content");
    struct Case
    {
        int flags;
        bool ok;
        const char* after;
    };
    // Flags 0 refuse to touch an existing destination, while 1 and 3 overwrite it.
    for (const Case& c : {Case{0, false, "old"}, Case{1, true, "new content"}, Case{3, true, "new content"}})
    {
        WriteFile(b, "old");
        // A new scope per row, so that the message of the failing first row is not found again in
        // the others.
        CLogScope scope;
        EXPECT_EQ(FileUtilities::CopyFileW(W(a), W(b), c.flags), c.ok) << c.flags;
        EXPECT_EQ(ReadFile(b), c.after) << c.flags;
        // The message has to appear exactly when the copy fails.
        EXPECT_EQ(scope.log.Has("Failed to copy the file '" + W(a) + "' to '" + W(b) + "'"), !c.ok) << c.flags;
    }
    {
        CLogScope scope;
        EXPECT_FALSE(FileUtilities::CopyFileW(W(tmp.Path() / "missing"), W(tmp.Path() / "c.txt"), 3));
        // A failed copy must not leave an empty destination behind.
        EXPECT_FALSE(fs::exists(tmp.Path() / "c.txt"));
    }

    WriteFile(tmp.Path() / "e1", "");
    WriteFile(tmp.Path() / "e2", "");
    // The length is given because the text holds a zero byte. The pair z1 and z2 differs after it,
    // so a comparison that stops at the zero would call them equal.
    WriteFile(tmp.Path() / "z1", std::string("ab\0cd", 5));
    WriteFile(tmp.Path() / "z2", std::string("ab\0ce", 5));
    WriteFile(tmp.Path() / "long", std::string(3000, 'x') + "1");
    WriteFile(tmp.Path() / "long2", std::string(3000, 'x') + "1");
    struct Equal
    {
        const char* first;
        const char* second;
        bool equal;
    };
    // Two empty files are equal; a file that cannot be read is equal to nothing.
    for (const Equal& c : {Equal{"e1", "e2", true}, Equal{"e1", "z1", false}, Equal{"z1", "z2", false},
                           Equal{"long", "long2", true}, Equal{"long", "missing", false}})
        EXPECT_EQ(FileUtilities::FilesAreEqual(W(tmp.Path() / c.first), W(tmp.Path() / c.second)), c.equal)
            << c.first << " " << c.second;
}

TEST_F(FileUtilitiesCopy, StreamsCheckEveryReadAndWrite)
{
    CTempDir tmp;
    std::string content;
    // The cast keeps the low byte. As 7 is odd, i * 7 runs through all 256 byte values before it
    // repeats, so zeros, line ends and bytes above 127 all occur, about ten times over in 2500
    // bytes.
    for (int i = 0; i < 2500; ++i)
        content += static_cast<char>(i * 7);
    WriteFile(tmp.Path() / "data.bin", content);
    WriteFile(tmp.Path() / "empty.bin", "");

    // The number is the room in bytes before writing fails; 1 << 20 is far more than needed.
    CFillingDisk whole(1 << 20);
    EXPECT_TRUE(FileUtilities::CopyFileToStream(whole, W(tmp.Path() / "data.bin")));
    EXPECT_EQ(whole.bytes, content);
    CFillingDisk empty(1 << 20);
    // Reading nothing from an empty file is a success and must be told apart from a failed read.
    EXPECT_TRUE(FileUtilities::CopyFileToStream(empty, W(tmp.Path() / "empty.bin")));
    EXPECT_EQ(empty.bytes, "");

    CLogScope scope;
    CFillingDisk missing(1 << 20);
    EXPECT_FALSE(FileUtilities::CopyFileToStream(missing, W(tmp.Path() / "missing.bin")));
    EXPECT_EQ(missing.bytes, "");
    CFillingDisk folder(1 << 20);
    EXPECT_FALSE(FileUtilities::CopyFileToStream(folder, W(tmp.Path()))); // opens, but cannot be read
    // Room for 1500 of 2500 bytes: the write fails part of the way through, and that has to reach
    // the caller.
    CFillingDisk full(1500);
    EXPECT_FALSE(FileUtilities::CopyFileToStream(full, W(tmp.Path() / "data.bin")));

    // Counted copies fail when the input has fewer bytes than asked for.
    wxMemoryInputStream shortInput("abc", 3);
    CFillingDisk out(100);
    // Three bytes are there and ten are asked for.
    EXPECT_FALSE(FileUtilities::CopyStream(shortInput, out, 10));
    wxMemoryInputStream input(content.data(), content.size());
    EXPECT_TRUE(FileUtilities::CopyStreamToFile(input, W(tmp.Path() / "copy.bin"), content.size()));
    EXPECT_EQ(ReadFile(tmp.Path() / "copy.bin"), content);
    wxMemoryInputStream again(content.data(), content.size());
    CFillingDisk small(100);
    // No count is given, so all 2500 bytes are to be copied; the stream takes 100.
    EXPECT_FALSE(FileUtilities::CopyStream(again, small));
}

TEST_F(FileUtilitiesCopy, RenameNeverLosesTheDestination)
{
    CTempDir tmp;
    const fs::path a = tmp.Path() / "a.txt", b = tmp.Path() / "b.txt";
    WriteFile(a, "from a");
    WriteFile(b, "old b");
    // An existing destination is replaced, and the source is gone afterwards, as after a plain
    // rename.
    EXPECT_TRUE(FileUtilities::RenameOrCopyFile(W(a), W(b)));
    EXPECT_EQ(ReadFile(b), "from a");
    EXPECT_FALSE(fs::exists(a));

    // Neither a rename nor a copy can work: the destination keeps its content.
    CLogScope scope;
    // The step above has moved "a.txt" away, so the source is missing now.
    EXPECT_FALSE(FileUtilities::RenameOrCopyFile(W(a), W(b)));
    EXPECT_EQ(ReadFile(b), "from a");
    EXPECT_TRUE(scope.log.Has("Could not rename " + W(a) + " to " + W(b) + "."));

    // Across file systems the rename fails and a complete copy takes its place.
    const fs::path shm = "/dev/shm";
    struct stat here{}, there{};
    // Runs just where /dev/shm exists and lies on another device than the temporary folder;
    // elsewhere this part is skipped without a failure.
    if (::stat(tmp.Str().c_str(), &here) == 0 && ::stat(shm.c_str(), &there) == 0 && here.st_dev != there.st_dev)
    {
        CTempDir unused;
        // The folder is shared by the whole machine, so the process number keeps parallel runs
        // apart.
        const fs::path source = shm / ("vgf-rename-" + std::to_string(::getpid()));
        WriteFile(source, "crossing");
        EXPECT_TRUE(FileUtilities::RenameOrCopyFile(W(source), W(b)));
        EXPECT_EQ(ReadFile(b), "crossing");
        EXPECT_FALSE(fs::exists(source));
        // Does nothing if the move worked. If it did not, the file is not left behind in shared
        // memory.
        fs::remove(source);
    }
}

TEST_F(FileUtilitiesCopy, ReplaceKeepsTheOldFileUntilTheNewIsInPlace)
{
    CTempDir tmp;
    const fs::path target = tmp.Path() / "journal.odt", temporary = tmp.Path() / "journal.tmp",
                   backup = tmp.Path() / "journal.bak";

    // With a backup: old content in the backup, new in the target, temporary gone.
    WriteFile(target, "old");
    WriteFile(temporary, "new");
    EXPECT_TRUE(FileUtilities::ReplaceFileWithRetry(W(temporary), W(target), W(backup), true, nullptr));
    EXPECT_EQ(ReadFile(target), "new");
    EXPECT_EQ(ReadFile(backup), "old");
    EXPECT_FALSE(fs::exists(temporary));

    // No target yet, no backup: nothing is logged.
    {
        CLogScope scope;
        WriteFile(temporary, "first");
        const fs::path fresh = tmp.Path() / "fresh.odt";
        // Without a target there is nothing to back up, and its absence is not worth a message.
        EXPECT_TRUE(FileUtilities::ReplaceFileWithRetry(W(temporary), W(fresh), "", false, nullptr));
        EXPECT_EQ(ReadFile(fresh), "first");
        EXPECT_TRUE(scope.log.messages.empty());
    }

    // The new content cannot be put in place (the "temporary file" is a
    // folder): the user is asked, No gives up, and the target still holds its
    // old content.
    fs::remove(temporary);
    // Putting a folder in the place of a file fails at each try, which makes the error repeatable
    // without special permissions.
    fs::create_directory(temporary);
    WriteFile(target, "precious");
    {
        CLogScope scope;
        CDialogAnswers answers;
        // One answer per prompt: Yes leads to a second try, which fails as well, and No ends the
        // loop. Hence two prompts.
        answers.answers = {CDialogAnswers::Reply(wxID_YES), CDialogAnswers::Reply(wxID_NO)};
        EXPECT_FALSE(FileUtilities::ReplaceFileWithRetry(W(temporary), W(target), W(backup), true, nullptr));
        // ASSERT and not EXPECT, because the lines below index into these lists.
        ASSERT_EQ(answers.titles.size(), 2u);
        ASSERT_EQ(answers.messages.size(), 2u);
        EXPECT_EQ(answers.titles[0], "File Saving");
        EXPECT_EQ(answers.messages[0], "Sorry, could not write to " + W(target) + ".\nTry again?");
        EXPECT_TRUE(scope.log.messages.empty()); // the prompt says it all
    }
    EXPECT_EQ(ReadFile(target), "precious");
    // The backup is made before the replacement is tried, so it holds the current content even
    // though the save failed. It has replaced the "old" from the first step.
    EXPECT_EQ(ReadFile(backup), "precious");
    // What was to be saved is still there for another attempt.
    EXPECT_TRUE(fs::is_directory(temporary));

    // The user mends the cause before answering Yes: the second try works.
    {
        CDialogAnswers answers;
        // Runs while the prompt is open, between the first and the second try. It turns the folder
        // into a real file, so the second try can succeed.
        answers.answers = {[&](wxDialog*) {
            fs::remove(temporary);
            WriteFile(temporary, "mended");
            // The cast makes the lambda return an int, which is what the dialog's result is.
            return static_cast<int>(wxID_YES);
        }};
        // The rename fails at first because the temporary is a folder.
        EXPECT_TRUE(FileUtilities::ReplaceFileWithRetry(W(temporary), W(target), "", false, nullptr));
        // One prompt for the single failed try; the second needs none.
        EXPECT_EQ(answers.titles.size(), 1u);
    }
    EXPECT_EQ(ReadFile(target), "mended");
    EXPECT_FALSE(fs::exists(temporary));
    // No file of the safe-save kind is left beside the target.
    for (const auto& entry : fs::directory_iterator(tmp.Path()))
        EXPECT_EQ(entry.path().filename().string().find(".saving-"), std::string::npos) << entry.path();
}

TEST_F(FileUtilitiesCopy, OpenForWritingAsksAgain)
{
    CTempDir tmp;
    const fs::path folder = tmp.Path() / "later";
    // The folder does not exist yet, so the first attempt to open the file has to fail.
    const fs::path path = folder / "out.txt";
    {
        CDialogAnswers answers;
        answers.answers = {[&](wxDialog*) {
            // Makes the folder before Yes is returned, so that the repeated attempt works.
            fs::create_directory(folder);
            return static_cast<int>(wxID_YES);
        }};
        CLogScope scope;
        std::unique_ptr<wxFFile> file;
        EXPECT_TRUE(FileUtilities::OpenForWriting(file, W(path)));
        // The next line uses the pointer, so the test has to stop here if it is empty.
        ASSERT_TRUE(file);
        EXPECT_TRUE(file->IsOpened());
        ASSERT_EQ(answers.titles.size(), 1u);
        ASSERT_EQ(answers.messages.size(), 1u);
        EXPECT_EQ(answers.titles[0], "File Saving Problem");
        EXPECT_EQ(answers.messages[0], "Sorry, could not write to " + W(path) + ".\nTry again?");
    }
    {
        CDialogAnswers answers;
        answers.answers = {CDialogAnswers::Reply(wxID_NO)};
        CLogScope scope;
        std::unique_ptr<wxFileOutputStream> stream;
        // The same function for another kind of file object, with the caller's own message and
        // caption. The path takes the place of the %s.
        EXPECT_FALSE(FileUtilities::OpenForWriting(stream, W(tmp.Path() / "no" / "x.txt"), nullptr, "Cannot: %s",
                                                   "Own caption"));
        // After No the caller gets an empty pointer and not a stream that failed to open.
        EXPECT_FALSE(stream);
        ASSERT_EQ(answers.titles.size(), 1u);
        ASSERT_EQ(answers.messages.size(), 1u);
        EXPECT_EQ(answers.titles[0], "Own caption");
        EXPECT_EQ(answers.messages[0], "Cannot: " + W(tmp.Path() / "no" / "x.txt"));
        // The toolkit's own message about the failed open must not appear beside the prompt.
        EXPECT_TRUE(scope.log.messages.empty());
    }
    {
        CDialogAnswers answers;
        std::unique_ptr<wxFile> file;
        EXPECT_TRUE(FileUtilities::OpenForWriting(file, W(tmp.Path() / "plain.txt")));
        // A file that opens at the first attempt asks nothing.
        EXPECT_TRUE(answers.titles.empty());
    }
}

TEST_F(FileUtilitiesCopy, CopyFoldersWithoutFollowingLinks)
{
    CTempDir tmp;
    const fs::path source = tmp.Path() / "src", destination = tmp.Path() / "dst", outside = tmp.Path() / "outside";
    // The source does not exist at this point. There is nothing to copy, which counts as success,
    // and the destination is made all the same.
    EXPECT_TRUE(FileUtilities::CopyDirectory(W(source), W(destination), false));
    EXPECT_TRUE(fs::is_directory(destination));

    fs::create_directories(source / "sub");
    fs::create_directory(outside);
    WriteFile(outside / "secret.txt", "s");
    WriteFile(source / "a.txt", "A");
    WriteFile(source / "b.dat", "B");
    WriteFile(source / "sub" / "c.txt", "C");
    fs::create_directory_symlink(outside, source / "link");
    // Differs from the source's "A", so the two calls below show whether it was overwritten.
    WriteFile(destination / "a.txt", "kept");

    // The true keeps files that are already there. The pattern picks files and does not stop the
    // walk into "sub", so c.txt arrives while b.dat stays out.
    EXPECT_TRUE(FileUtilities::CopyDirectory(W(source), W(destination), true, "*.txt"));
    EXPECT_EQ(ReadFile(destination / "a.txt"), "kept");
    EXPECT_FALSE(fs::exists(destination / "b.dat"));
    EXPECT_EQ(ReadFile(destination / "sub" / "c.txt"), "C");
    // The link leads out of the source; neither it nor a copy of its folder may appear.
    EXPECT_FALSE(fs::exists(destination / "link"));

    // False overwrites, so a.txt becomes "A". Without the pattern b.dat is copied too.
    EXPECT_TRUE(FileUtilities::CopyDirectory(W(source), W(destination), false, "", wxDIR_FILES));
    EXPECT_EQ(ReadFile(destination / "a.txt"), "A");
    EXPECT_EQ(ReadFile(destination / "b.dat"), "B");
}

// A progress dialog whose user presses Cancel at step `cancelAt`.
class CCancellingProgress : public wxProgressDialog
{
public:
    CCancellingProgress(int cancelAt) : wxProgressDialog("Copying", "", 10, nullptr, 0), m_cancel_at(cancelAt) {}
    std::vector<wxString> steps;
    bool Update(int value, const wxString& message = wxEmptyString, bool* skip = nullptr) override
    {
        // Recorded before the check, so the step at which the user cancels is in the list as well.
        steps.push_back(message);
        // False is what wxProgressDialog returns after Cancel. The base class is not called for
        // this step.
        if (value >= m_cancel_at)
            return false;
        return wxProgressDialog::Update(value, message, skip);
    }

private:
    int m_cancel_at;
};

TEST_F(FileUtilitiesCopy, CopyFilesToFolderStopsAtCancel)
{
    CTempDir tmp;
    const fs::path base = tmp.Path() / "base", destination = tmp.Path() / "dst";
    fs::create_directories(base / "s");
    WriteFile(base / "a.txt", "a");
    WriteFile(base / "s" / "b.txt", "b");
    WriteFile(base / "c.txt", "c");
    const wxArrayString files = Strings({W(base / "a.txt"), W(base / "s" / "b.txt"), W(base / "c.txt")});
    {
        // The steps count from 0: a.txt is 0, s/b.txt is 1, and c.txt at 2 meets the cancel.
        CCancellingProgress progress(2);
        EXPECT_FALSE(FileUtilities::CopyFilesToFolder(W(base), files, W(destination), &progress));
        // Three messages but two files. The step is announced before its file is copied, so c.txt
        // is named and then not written. The names are shown relative to the base folder.
        EXPECT_EQ(progress.steps, std::vector<wxString>({"Writing a.txt", "Writing s/b.txt", "Writing c.txt"}));
    }
    EXPECT_EQ(ReadFile(destination / "a.txt"), "a");
    EXPECT_EQ(ReadFile(destination / "s" / "b.txt"), "b");
    EXPECT_FALSE(fs::exists(destination / "c.txt"));

    // The progress dialog is optional. The two files from the cancelled run are in the way and do
    // not make this one fail.
    EXPECT_TRUE(FileUtilities::CopyFilesToFolder(W(base), files, W(destination)));
    EXPECT_EQ(ReadFile(destination / "c.txt"), "c");

    // A file outside the base folder would land outside the destination.
    WriteFile(tmp.Path() / "outside.txt", "o");
    CLogScope scope;
    // The file exists, but its path relative to the base cannot be formed, so the whole call has
    // to fail.
    EXPECT_FALSE(FileUtilities::CopyFilesToFolder(W(base), Strings({W(tmp.Path() / "outside.txt")}),
                                                  W(destination / "inner")));
    EXPECT_FALSE(fs::exists(destination / "outside.txt"));
}

TEST_F(FileUtilitiesArchives, ZipEntriesStayInsideTheFolder)
{
    CTempDir tmp;
    // The bad archives are named after the length of the entry name they hold: 11 for
    // "../evil.txt", 8 for "/abs.txt" and 17 for "ok/../../evil.txt". Each starts with a harmless
    // entry, so that the bad one is not the first to be met.
    RunPython(tmp.Path(), "import zipfile\n"
                          "with zipfile.ZipFile('" + tmp.Str() + "/good.zip', 'w', zipfile.ZIP_DEFLATED) as z:\n"
                          "    z.writestr('Pictures/', '')\n"
                          "    z.writestr('Pictures/a.png', 'picture bytes')\n"
                          "    z.writestr('top.txt', 'top')\n"
                          "for name in ['../evil.txt', '/abs.txt', 'ok/../../evil.txt']:\n"
                          "    with zipfile.ZipFile('" + tmp.Str() + "/bad' + str(len(name)) + '.zip', 'w') as z:\n"
                          "        z.writestr('first.txt', 'f')\n"
                          "        z.writestr(zipfile.ZipInfo(name), 'evil')\n");
    const fs::path out = tmp.Path() / "out";
    {
        CCancellingProgress progress(100);
        EXPECT_TRUE(FileUtilities::ExtractZipArchive(W(tmp.Path() / "good.zip"), W(out), &progress));
        // The folder entry is created without a step of its own; just the two files are announced.
        EXPECT_EQ(progress.steps, std::vector<wxString>({"Writing Pictures/a.png", "Writing top.txt"}));
    }
    EXPECT_EQ(ReadFile(out / "Pictures" / "a.png"), "picture bytes");
    EXPECT_EQ(ReadFile(out / "top.txt"), "top");
    // All entries count here, the folder among them: three, against two progress steps.
    EXPECT_EQ(FileUtilities::GetZipEntryCount(W(tmp.Path() / "good.zip")), 3);
    EXPECT_EQ(FileUtilities::GetZipEntryCount(W(tmp.Path() / "missing.zip")), 0);

    CLogScope scope;
    for (const char* bad : {"bad11.zip", "bad17.zip"})
    {
        // Two levels deep, so that both bad names would resolve to "box/evil.txt". That lies in
        // the temporary folder, where the check below can see it.
        const fs::path target = tmp.Path() / "box" / "inner";
        EXPECT_FALSE(FileUtilities::ExtractZipArchive(W(tmp.Path() / bad), W(target))) << bad;
        EXPECT_FALSE(fs::exists(tmp.Path() / "box" / "evil.txt")) << bad;
        EXPECT_FALSE(fs::exists(tmp.Path() / "evil.txt")) << bad;
    }
    // The reader takes the leading "/" off an absolute name: it lands inside.
    EXPECT_TRUE(FileUtilities::ExtractZipArchive(W(tmp.Path() / "bad8.zip"), W(tmp.Path() / "box2")));
    EXPECT_EQ(ReadFile(tmp.Path() / "box2" / "abs.txt"), "evil");
    EXPECT_FALSE(fs::exists("/abs.txt"));
    EXPECT_FALSE(FileUtilities::ExtractZipArchive(W(tmp.Path() / "missing.zip"), W(out)));
    WriteFile(tmp.Path() / "not.zip", "this is no archive at all");
    EXPECT_FALSE(FileUtilities::ExtractZipArchive(W(tmp.Path() / "not.zip"), W(out)));

    // One entry by name.
    wxFFileInputStream file(W(tmp.Path() / "good.zip"));
    // Reads from `file`, which therefore has to be declared first and outlive it.
    wxZipInputStream zip(file);
    // Moves the reader forward to the entry and leaves it there. The extraction below reads on
    // from that place, so nothing may be read from the stream between the two.
    std::unique_ptr<wxZipEntry> entry = FileUtilities::FindZipEntry(zip, "top.txt");
    ASSERT_TRUE(entry);
    EXPECT_TRUE(FileUtilities::ExtractZipEntry(zip, *entry, W(tmp.Path() / "one.txt")));
    EXPECT_EQ(ReadFile(tmp.Path() / "one.txt"), "top");
    // The picture comes before top.txt in the archive, and the reader runs forward only.
    EXPECT_FALSE(FileUtilities::FindZipEntry(zip, "Pictures/a.png")); // the reader has passed it
}

TEST_F(FileUtilitiesArchives, TarGivesRegularFilesOnly)
{
    CTempDir tmp;
    // The tar module and not the zip one, because tar entries can be symbolic links. One name
    // starts with "./" to show that such a prefix does no harm.
    RunPython(tmp.Path(), "import tarfile, io\n"
                          "def add(t, name, data=None, link=None):\n"
                          "    info = tarfile.TarInfo(name)\n"
                          "    if link is not None:\n"
                          "        info.type = tarfile.SYMTYPE\n"
                          "        info.linkname = link\n"
                          "        t.addfile(info)\n"
                          "    else:\n"
                          "        info.size = len(data)\n"
                          "        t.addfile(info, io.BytesIO(data))\n"
                          "with tarfile.open('" + tmp.Str() + "/good.tar', 'w', format=tarfile.USTAR_FORMAT) as t:\n"
                          "    add(t, './dir/regular.txt', b'regular')\n"
                          "    add(t, 'dir/link', link='/etc/passwd')\n"
                          "with tarfile.open('" + tmp.Str() + "/bad.tar', 'w', format=tarfile.USTAR_FORMAT) as t:\n"
                          "    add(t, '../escape.txt', b'x')\n"
                          "import gzip\n"
                          "with gzip.open('" + tmp.Str() + "/text.gz', 'wb') as g:\n"
                          "    g.write(b'unpacked text ' * 200)\n");
    const fs::path out = tmp.Path() / "out";
    // True although the link was left out: skipping an entry of another kind is not an error.
    EXPECT_TRUE(FileUtilities::ExtractTarArchive(W(tmp.Path() / "good.tar"), W(out)));
    EXPECT_EQ(ReadFile(out / "dir" / "regular.txt"), "regular");
    // Asks for the link itself. Plain exists would follow it and answer for the file it points at.
    EXPECT_FALSE(fs::exists(fs::symlink_status(out / "dir" / "link")));
    CLogScope scope;
    EXPECT_FALSE(FileUtilities::ExtractTarArchive(W(tmp.Path() / "bad.tar"), W(out)));
    EXPECT_FALSE(fs::exists(tmp.Path() / "escape.txt"));

    std::string expected;
    for (int i = 0; i < 200; ++i)
        expected += "unpacked text ";
    // The 200 repeats make 2800 bytes of text.
    EXPECT_TRUE(FileUtilities::DecompressFile(W(tmp.Path() / "text.gz"), W(tmp.Path() / "text.txt")));
    EXPECT_EQ(ReadFile(tmp.Path() / "text.txt"), expected);
    // The first 20 bytes begin like a proper gzip file and then break off, so the failure has to
    // be noticed while unpacking.
    WriteFile(tmp.Path() / "broken.gz", ReadFile(tmp.Path() / "text.gz").substr(0, 20));
    EXPECT_FALSE(FileUtilities::DecompressFile(W(tmp.Path() / "broken.gz"), W(tmp.Path() / "broken.txt")));
}

TEST_F(FileUtilitiesContents, EncodingCArrayAndCommandLine)
{
    CTempDir tmp;
    struct Encoding
    {
        const char* text;
        const char* expected;
    };
    // Both encoding= and charset= are understood, in either kind of quotes or none. In the third
    // row charset comes first in the text, yet the encoding is the one returned. A key with
    // nothing after it gives no result.
    for (const Encoding& c : {Encoding{"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<a/>", "UTF-8"},
                              Encoding{"<meta content=\"text/html; charset=iso-8859-1\">", "iso-8859-1"},
                              Encoding{"charset=latin1 <?xml encoding='utf-16'?>", "utf-16"},
                              Encoding{"<html>no declaration</html>", ""}, Encoding{"encoding=", ""}})
    {
        WriteFile(tmp.Path() / "t.txt", c.text);
        EXPECT_EQ(FileUtilities::DetectEncoding(W(tmp.Path() / "t.txt")), c.expected) << c.text;
    }
    EXPECT_EQ(FileUtilities::DetectEncoding(W(tmp.Path() / "missing.txt")), "");

    WriteFile(tmp.Path() / "data.bin", std::string("\x01\x02\xff", 3));
    EXPECT_TRUE(FileUtilities::WriteFileAsCArray(W(tmp.Path() / "data.bin"), W(tmp.Path() / "data.c"), false, false));
    // The variable is named after the file, with the dot turned into "_". Each byte is followed by
    // a comma and a space, the last one too.
    EXPECT_EQ(ReadFile(tmp.Path() / "data.c"), "static unsigned char data_bin[] = {\n0x01, 0x02, 0xff, \n};\n");
    // Thirteen bytes are one more than the twelve that fit on a line. The byte is a line feed,
    // which has to go through as data.
    WriteFile(tmp.Path() / "long-1.bin", std::string(13, '\x0a'));
    EXPECT_TRUE(FileUtilities::WriteFileAsCArray(W(tmp.Path() / "long-1.bin"), W(tmp.Path() / "l.c"), true, true));
    std::string line;
    for (int i = 0; i < 12; ++i)
        line += "0x0a, ";
    // With both flags set the array is const and a closing 0x00 is added. It follows the 13th byte
    // on the second line.
    EXPECT_EQ(ReadFile(tmp.Path() / "l.c"),
              "static const unsigned char long_1_bin[] = {\n" + line + "\n0x0a, 0x00, \n};\n");
    EXPECT_FALSE(FileUtilities::WriteFileAsCArray(W(tmp.Path() / "missing"), W(tmp.Path() / "m.c"), false, false));

    struct Split
    {
        const char* line;
        std::vector<wxString> arguments;
    };
    // Either kind of quotes holds an argument together, and a backslash does the same for one
    // space. An escaped quote inside quotes is kept as a character, a lone backslash at the end is
    // dropped, and a pair of quotes with nothing inside is still an argument.
    for (const Split& c : {
             Split{"prog \"a b\" c\\ d 'x y'", {"prog", "a b", "c d", "x y"}},
             Split{"", {}},
             Split{"   ", {}},
             Split{"one  two ", {"one", "two"}},
             Split{"\"say \\\"hi\\\"\" end\\", {"say \"hi\"", "end"}},
             Split{"a \"\" b", {"a", "", "b"}},
         })
    {
        const wxArrayString got = FileUtilities::SplitCommandLine(c.line);
        EXPECT_EQ(std::vector<wxString>(got.begin(), got.end()), c.arguments) << c.line;
    }

    // A 32-bit length (big-endian here) and ISO-8859-1 bytes; a length beyond
    // the data ends the read instead of reserving it.
    const char bytes[] = {0, 0, 0, 3, 'a', 'b', char(0xE9)};
    wxMemoryInputStream memory(bytes, sizeof bytes);
    wxDataInputStream data(memory);
    // Must match the bytes above. The stream reads little-endian by default and would take 0, 0,
    // 0, 3 as 50331648 and not as 3.
    data.BigEndianOrdered(true);
    EXPECT_EQ(FileUtilities::ReadDataString(data, false), wxString::FromUTF8("abé"));
    // Claims 0x7fffffff, about two thousand million bytes, with a single one behind it.
    const char lying[] = {char(0x7f), char(0xff), char(0xff), char(0xff), 'a'};
    wxMemoryInputStream lyingMemory(lying, sizeof lying);
    wxDataInputStream lyingData(lyingMemory);
    lyingData.BigEndianOrdered(true);
    EXPECT_EQ(FileUtilities::ReadDataString(lyingData, false), "");
}

TEST_F(FileUtilitiesContents, DesktopLinksAndShowFolder)
{
    CTempDir tmp;
    const fs::path target = tmp.Path() / "Tools" / "t x.exe";
    fs::create_directories(target.parent_path());
    WriteFile(target, "#!/bin/sh\n");
    // The link is named without an extension, and ".desktop" is added to it. The description holds
    // a line break to show how that is written.
    EXPECT_TRUE(FileUtilities::CreateShortcut(W(target), W(tmp.Path() / "Tool"), "Our tool\nsecond line"));
    const std::string link = ReadFile(tmp.Path() / "Tool.desktop");
    EXPECT_NE(link.find("[Desktop Entry]\n"), std::string::npos);
    EXPECT_NE(link.find("\nType=Link\n"), std::string::npos);
    // The line break has to become a backslash and an "n", since a real one would start a new line
    // in the entry file.
    EXPECT_NE(link.find("\nComment=Our tool\\nsecond line\n"), std::string::npos);
    // The target is written as a file URL, so the space in "t x.exe" is %20; ResolveShortcut below
    // has to turn it back.
    EXPECT_NE(link.find("\nURL=file://" + tmp.Str() + "/Tools/t%20x.exe\n"), std::string::npos) << link;
    // Found with and without the extension, as the next line shows.
    EXPECT_EQ(FileUtilities::ResolveShortcut(W(tmp.Path() / "Tool")), W(target));
    EXPECT_EQ(FileUtilities::ResolveShortcut(W(tmp.Path() / "Tool.desktop")), W(target));

    WriteFile(tmp.Path() / "app.desktop",
              "[Desktop Entry]\r\nType=Application\r\nName=T\r\nExec=/usr/bin/t -v %f\r\n[Other]\r\nExec=no\r\n");
    // Read from lines that end in CR LF. The %f is a placeholder for a file and is taken off, and
    // the second Exec is ignored because it stands in another group.
    EXPECT_EQ(FileUtilities::ResolveShortcut(W(tmp.Path() / "app")), "/usr/bin/t -v");
    fs::create_symlink(target, tmp.Path() / "sym");
    EXPECT_EQ(FileUtilities::ResolveShortcut(W(tmp.Path() / "sym")), W(target));
    EXPECT_EQ(FileUtilities::ResolveShortcut(W(tmp.Path() / "nothing")), "");

    // The desktop's opener receives the folder as one argument, never through
    // a shell: quotes and "$(...)" in a name run nothing.
    const fs::path bin = tmp.Path() / "bin";
    fs::create_directory(bin);
    const fs::path record = tmp.Path() / "opened.txt";
    WriteFile(bin / "xdg-open", "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > '" + record.string() + ".part'\nmv '" +
                                    record.string() + ".part' '" + record.string() + "'\n");
    fs::permissions(bin / "xdg-open", fs::perms::owner_all);
    CScopedEnv path("PATH", bin.string() + ":/usr/bin:/bin");
    const fs::path folder = tmp.Path() / "a \"b\" $(touch pwned)";
    fs::create_directory(folder);
    EXPECT_TRUE(FileUtilities::ShowFolderInExplorer(""));
    EXPECT_TRUE(FileUtilities::ShowFolderInExplorer(W(folder)));
    // The opener runs on its own after the call returns. This waits up to 1000 times 10 ms, ten
    // seconds, and lets pending events run meanwhile.
    for (int i = 0; i < 1000 && !fs::exists(record); ++i)
    {
        wxMilliSleep(10);
        wxYield();
    }
    // The "1" proves that the name, spaces and quotes included, arrived as a single argument.
    EXPECT_EQ(ReadFile(record), "1|" + folder.string());
    // If a shell had read the name, touch would have made this file, here or in the current
    // folder, so both places are checked.
    EXPECT_FALSE(fs::exists(tmp.Path() / "pwned"));
    EXPECT_FALSE(fs::exists("pwned"));
}

} // namespace FileUtilitiesTestFile
