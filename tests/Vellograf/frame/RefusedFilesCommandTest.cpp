// Hostile and damaged files as the user meets them through the frame's
// commands: File > Open of a document with a member that climbs out of the
// archive or comes twice, and File > Import of EDF files whose headers break
// the format, each refused in a message box that names the member or header
// field; a member that inflates far beyond any real one passed over without
// inflating it to its end; and the partial file a killed save left beside a
// document removed by the next save of that document.
#include "shared/FrameIds.h"
#include "frame/MainFrame.h"

#include "DialogAnswers.h"
#include "ScriptedFrameFixture.h"
#include "TwoSignalEdf.h"
#include "Vellograf/document/ArchiveRewrite.h"
#include "datamodule/DataModule.h"
#include "foundation/Folders.h"
#include "support/FileBytes.h"
#include "support/FullFolder.h"
#include "support/IndependentZipReader.h"

#include <gtest/gtest.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include <filesystem>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace RefusedFilesCommandTestFile
{

namespace
{
namespace fs = std::filesystem;

class RefusedFilesCommandTest : public CScriptedFrameFixture
{
protected:
    fs::path PathOf(const std::string& name) const { return m_dir.Path() / name; }
    static wxString W(const fs::path& path) { return wxString::FromUTF8(path.string()); }

    // File > Import of an EDF of 3 s at 100 per second ("Pulse" and "Resp"), with the
    // current settings: the one block of the document saved beside it.
    void ImportSoundEdf(const fs::path& edf)
    {
        ASSERT_NO_FATAL_FAILURE(WriteTwoSignalEdf(edf.string(), 500.0, [](int, int i) { return i % 7; }));
        m_answers.answers.push_back(CDialogAnswers::Reply(wxID_YES)); // "Use Current Settings for Import?"
        m_ui_script.open_path = W(edf);
        Command(11068);
        ASSERT_EQ(Module().GetBlockList().size(), 1u);
    }

    // A sound data file of the empty document, to build hostile files from.
    fs::path GoodDocument()
    {
        const fs::path good = PathOf("good.kymdata");
        EXPECT_EQ(m_doc->SaveFile(W(good), false, true), 0) << m_doc->GetLastFileError();
        return good;
    }

    // The text of the one message box shown since the answers were cleared.
    wxString OnlyMessage() const
    {
        EXPECT_EQ(m_answers.messages.size(), 1u);
        return m_answers.messages.empty() ? wxString() : m_answers.messages.back();
    }

    // File > Open of `bad` shows one message that names the file and holds
    // `expected`; the document open before (`open`) stays.
    void ExpectOpenRefused(const fs::path& bad, const wxString& expected, const fs::path& open)
    {
        m_answers.messages.clear();
        m_ui_script.open_path = W(bad);
        Command(ID_FILE_OPEN);
        const wxString message = OnlyMessage();
        EXPECT_TRUE(message.Contains(expected)) << message;
        EXPECT_TRUE(message.Contains(W(bad))) << message;
        EXPECT_EQ(m_frame->GetFilePath(), W(open)) << "the open document stays";
    }

    CDialogAnswers m_answers;
};

// A process id that belongs to no process: a child that has ended and been reaped.
pid_t EndedProcessId()
{
    const pid_t child = fork();
    if (child == 0)
        _exit(0);
    int status = 0;
    waitpid(child, &status, 0);
    return child;
}
} // namespace

// The member names come from the zip format's own rules (no "..", no absolute
// path) and the container's (each member once).
TEST_F(RefusedFilesCommandTest, OpenNamesTheMemberThatIsWrong)
{
    const fs::path good = GoodDocument();
    m_frame->OpenFile(W(good));
    ASSERT_EQ(m_frame->GetFilePath(), W(good));
    struct Row
    {
        const char* what;
        std::vector<std::pair<wxString, std::string>> extra; // 'Q' stands for '/', "QQ" for ".."
        wxString expected;
    };
    const Row rows[] = {
        {"a member climbing out", {{"QQQx", "x"}}, "The member \"../x\" is not allowed."},
        {"a member under an absolute path", {{"Qtmp/vgf-refused.txt", "x"}}, "vgf-refused.txt\" is not allowed"},
        {"a member twice", {{"event.txt", "BEGIN_MARKS\r\n"}}, "The member \"event.txt\" appears twice."},
        {"a later version's member in a folder", {{"Later/x.txt", "x"}}, "\"Later/x.txt\" is not allowed"},
    };
    int n = 0;
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        const fs::path bad = PathOf("bad" + std::to_string(n++) + ".kymdata");
        RewriteArchive(good, bad, nullptr, row.extra);
        ExpectOpenRefused(bad, row.expected, good);
    }
    EXPECT_FALSE(fs::exists("/tmp/vgf-refused.txt"));
}

// Header fields and their places as the EDF format lays them out: 256 bytes of
// fixed fields, then each field for every signal in turn (label 16, transducer
// 80, physical dimension 8, physical minimum 8, physical maximum 8, digital
// minimum 8, digital maximum 8, prefiltering 80, samples per record 8,
// reserved 32). The file is written by EDFlib: "Pulse" and "Resp" plus its
// annotation signal, so three signals.
TEST_F(RefusedFilesCommandTest, ImportNamesTheHeaderFieldThatIsWrong)
{
    const fs::path sound = PathOf("sound.edf");
    ASSERT_NO_FATAL_FAILURE(WriteTwoSignalEdf(sound.string(), 500.0, [](int, int i) { return i % 7; }));
    const std::string bytes = test_files::ReadFile(sound);
    ASSERT_EQ(bytes.substr(252, 4), "3   ");
    ASSERT_EQ(bytes.substr(244, 8), "1       "); // records of one second
    constexpr size_t ns = 3;
    const auto signalField = [](size_t before, size_t width, size_t signal) {
        return 256 + ns * before + signal * width;
    };
    struct Row
    {
        const char* what;
        size_t offset;
        std::string text;
        wxString expected;
    };
    const Row rows[] = {
        {"version", 0, "1       ", "\"version\" (bytes 1 to 8)"},
        {"start date", 168, "31/12/99", "\"start date\" (bytes 169 to 176)"},
        {"number of data records", 236, "three   ", "\"number of data records\" (bytes 237 to 244)"},
        {"number of signals", 252, "x3  ", "\"number of signals\" (bytes 253 to 256)"},
        // A record of no duration: EDFlib alone refuses it only as a format error.
        {"records of no duration", 244, "0       ",
         "The header field \"duration of a data record\" (bytes 245 to 252) holds \"0\": it is not a positive "
         "number of seconds."},
        {"records of no duration, written with a point", 244, "0.000   ",
         "\"duration of a data record\" (bytes 245 to 252) holds \"0.000\": it is not a positive number"},
        {"bytes in the header", 184, "512     ", "\"number of bytes in the header\" (bytes 185 to 192)"},
        {"a label that is not ASCII", signalField(0, 16, 1), "Re\x01p", "\"label\" of signal 2"},
        // The field's own bytes: 256 + 3 x 112 + 1 to + 8.
        {"physical maximum equal to the minimum", signalField(16 + 80 + 8 + 8, 8, 0), "-500    ",
         "\"physical maximum\" of signal 1 (\"Pulse\", bytes 593 to 600)"},
        // 256 + 3 x 128 + 8 + 1 to + 8.
        {"digital maximum beyond 16 bits", signalField(16 + 80 + 8 + 8 + 8 + 8, 8, 1), "40000   ",
         "\"digital maximum\" of signal 2 (\"Resp\", bytes 649 to 656)"},
        {"no samples in a record", signalField(16 + 80 + 8 * 5 + 80, 8, 0), "0       ",
         "\"number of samples in each data record\" of signal 1"},
    };
    int n = 0;
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        std::string damaged = bytes;
        damaged.replace(row.offset, row.text.size(), row.text);
        const fs::path bad = PathOf("bad" + std::to_string(n++) + ".edf");
        test_files::WriteFile(bad, damaged);
        m_answers.messages.clear();
        m_ui_script.open_path = W(bad);
        Command(11068);
        // The refusal alone: no question about the settings for a file that is not taken.
        ASSERT_EQ(m_answers.messages.size(), 1u);
        const wxString message = m_answers.messages.back();
        EXPECT_TRUE(message.Contains(row.expected)) << message;
        EXPECT_TRUE(message.Contains(W(bad))) << message;
        EXPECT_TRUE(Module().GetBlockList().empty());
    }
    // A file cut short before its first whole record (of 2 x 100 samples and the
    // annotation signal's): nothing to import, and the count the header gives is named.
    m_answers.messages.clear();
    const size_t header = 256 * (ns + 1);
    test_files::WriteFile(PathOf("cut.edf"), bytes.substr(0, header + 100));
    m_ui_script.open_path = W(PathOf("cut.edf"));
    Command(11068);
    ASSERT_EQ(m_answers.messages.size(), 1u);
    EXPECT_TRUE(m_answers.messages.back().Contains("The file holds 100 bytes after its header of 1024 bytes: less "
                                                   "than one whole data record"))
        << m_answers.messages.back();
    EXPECT_TRUE(m_answers.messages.back().Contains("\"number of data records\", bytes 237 to 244, holds \"3\""))
        << m_answers.messages.back();
    EXPECT_TRUE(Module().GetBlockList().empty());
}

// A recording imported and marked (not saved since), then File > Import of a file
// that is refused: the refusal alone is shown, and the document stays as it was,
// its block, mark, file, title and unsaved change; no Untitled window.
TEST_F(RefusedFilesCommandTest, ARefusedImportLeavesTheOpenDocumentAsItWas)
{
    const fs::path edf = PathOf("sound.edf");
    ASSERT_NO_FATAL_FAILURE(ImportSoundEdf(edf));
    const wxString file = m_frame->GetFilePath();
    ASSERT_EQ(file, W(PathOf("sound.kymdata")));
    ASSERT_EQ(Module().GetBlockList().front().CBlock::AddMark("kept", 120, -1), 0);
    Module().SetModifiedFlags(CDataModule::MODIFIED_DOCUMENT);
    ASSERT_TRUE(Module().IsModified());
    const wxString title = m_frame->GetTitle();
    std::string damaged = test_files::ReadFile(edf);
    damaged.replace(244, 8, "1e308   "); // the duration of a data record
    test_files::WriteFile(PathOf("bad.edf"), damaged);
    m_answers.messages.clear();
    m_ui_script.open_path = W(PathOf("bad.edf"));
    Command(11068);
    const wxString message = OnlyMessage();
    EXPECT_TRUE(message.Contains("\"duration of a data record\" (bytes 245 to 252) holds \"1e308\"")) << message;
    ASSERT_EQ(Module().GetBlockList().size(), 1u);
    const CMarkList& marks = Module().GetBlockList().front().GetMarks();
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(marks.front().GetMarkValue(), "kept");
    EXPECT_EQ(Module().GetBlockList().front().GetPointCount(), 300);
    EXPECT_EQ(m_frame->GetFilePath(), file);
    EXPECT_EQ(m_frame->GetTitle(), title);
    EXPECT_TRUE(Module().IsModified());
    EXPECT_TRUE(m_answers.answers.empty()) << "a question was left unasked";
}

// File > Open of another program's recording takes File > Import's road (its
// question, a new document, the import), where it did nothing and said nothing;
// a file of no kind the program opens is said to be one, and the open document
// stays. The save question Open asked is not asked again by the import.
TEST_F(RefusedFilesCommandTest, OpenOfAnEdfImportsItAndOpenOfAnotherKindSaysSo)
{
    const fs::path good = GoodDocument();
    m_frame->OpenFile(W(good));
    ASSERT_EQ(m_frame->GetFilePath(), W(good));

    const fs::path other = PathOf("notes.docx");
    test_files::WriteFile(other, "not a recording");
    m_answers.messages.clear();
    m_ui_script.open_path = W(other);
    Command(ID_FILE_OPEN);
    const wxString said = OnlyMessage();
    EXPECT_TRUE(said.Contains(W(other) + " is not a file Vellograf opens")) << said;
    EXPECT_TRUE(said.Contains("File > Import")) << said;
    EXPECT_EQ(m_frame->GetFilePath(), W(good));

    for (const std::string stem : {"first", "second"})
    {
        SCOPED_TRACE(stem);
        const fs::path edf = PathOf(stem + (stem == "first" ? ".edf" : ".EDF"));
        ASSERT_NO_FATAL_FAILURE(WriteTwoSignalEdf(edf.string(), 500.0, [](int, int i) { return i % 7; }));
        // The document is changed: Open asks to save it (No), the import asks
        // only for the settings (Yes).
        Module().SetModifiedFlags(CDataModule::MODIFIED_DOCUMENT);
        m_answers.messages.clear();
        m_ui_script.answer = ESaveAnswer::No;
        const int questions = m_ui_script.questions;
        m_answers.answers.push_back(CDialogAnswers::Reply(wxID_YES)); // "Use Current Settings for Import?"
        m_ui_script.open_path = W(edf);
        Command(ID_FILE_OPEN);
        EXPECT_EQ(m_ui_script.questions, questions + 1) << "the save question once";
        EXPECT_TRUE(m_answers.answers.empty()) << "a question was left unasked";
        ASSERT_EQ(Module().GetBlockList().size(), 1u);
        EXPECT_EQ(Module().GetBlockList().front().GetPointCount(), 300);
        EXPECT_EQ(m_frame->GetFilePath(), W(PathOf(stem + ".kymdata")));
    }
}

// A channel member as a channel file lays it out: a 128-byte header whose first
// 4 bytes hold the decimation factor (little-endian), then 10 bytes a sample.
// The document is an EDF of 3 s at 100 per second imported and saved: 300
// samples, 3128 bytes a member. A member cut or changed says which member,
// how many bytes it holds and what its layout needs, and the open document stays.
TEST_F(RefusedFilesCommandTest, OpenNamesTheChannelMemberThatIsCutAndHowShort)
{
    const fs::path edf = PathOf("sound.edf");
    ASSERT_NO_FATAL_FAILURE(ImportSoundEdf(edf));
    const fs::path good = GoodDocument();
    m_frame->OpenFile(W(good));
    ASSERT_EQ(m_frame->GetFilePath(), W(good));
    std::string member;
    RewriteArchive(good, PathOf("copy.kymdata"), [&](wxString& name, std::string& bytes) {
        if (name == "blk0/CH000.dat")
            member = bytes;
        return true;
    }, {});
    ASSERT_EQ(member.size(), 128u + 300u * 10u);

    struct Row
    {
        const char* what;
        std::function<void(std::string&)> edit;
        wxString expected;
    };
    const Row rows[] = {
        {"cut inside the header", [](std::string& b) { b.resize(100); },
         "The member \"blk0/CH000.dat\" holds 100 bytes, fewer than the 128 bytes of a channel file's header."},
        {"cut inside a sample", [](std::string& b) { b.resize(b.size() - 3); },
         "The member \"blk0/CH000.dat\" holds 3125 bytes: after its 128-byte header, 2997 bytes are 299 samples "
         "of 10 bytes and 7 bytes of a sample cut short."},
        {"nothing after the header but part of a sample", [](std::string& b) { b.resize(133); },
         "The member \"blk0/CH000.dat\" holds 133 bytes: after its 128-byte header, 5 bytes are 0 samples of 10 "
         "bytes and 5 bytes of a sample cut short."},
        // A factor above 1 (an older form) is read back from the block's folder.
        {"an older form cut inside a sample",
         [](std::string& b) {
             b[0] = '\x02';
             b.resize(b.size() - 3);
         },
         "The member \"blk0/CH000.dat\" holds 3125 bytes: after its 128-byte header, 2997 bytes are 299 samples "
         "of 10 bytes and 7 bytes of a sample cut short."},
        {"a decimation factor of 0", [](std::string& b) { b.replace(0, 4, std::string(4, '\0')); },
         "The member \"blk0/CH000.dat\" gives 0 as its decimation factor (header bytes 1 to 4): it is not between "
         "1 and 1000."},
    };
    int n = 0;
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        const fs::path bad = PathOf("cut" + std::to_string(n++) + ".kymdata");
        RewriteArchive(good, bad, [&](wxString& name, std::string& bytes) {
            if (name == "blk0/CH000.dat")
                row.edit(bytes);
            return true;
        }, {});
        ExpectOpenRefused(bad, row.expected, good);
        ASSERT_EQ(Module().GetBlockList().size(), 1u);
        EXPECT_EQ(Module().GetBlockList().front().GetPointCount(), 300);
    }
    // A byte of the member changed after its CRC-32 was taken (stored, so that
    // the byte is found in the file): its length holds, its bytes do not.
    const fs::path damaged = PathOf("damaged.kymdata");
    RewriteArchive(good, damaged, nullptr, {}, nullptr, true);
    std::string bytes = test_files::ReadFile(damaged);
    const size_t at = bytes.find(member.substr(128, 40));
    ASSERT_NE(at, std::string::npos);
    bytes[at + 5] = static_cast<char>(bytes[at + 5] ^ 0x01);
    test_files::WriteFile(damaged, bytes);
    ExpectOpenRefused(damaged,
                      "The member \"blk0/CH000.dat\" is damaged: its bytes do not inflate to the length and CRC-32 "
                      "that the archive gives.",
                      good);
}

// A member that inflates to twice the largest text member any reader takes
// (64 MiB), with a CRC-32 that its data do not match: a reader that inflated it
// to its end would find the mismatch there and refuse the file. A later
// version's member is passed over after the bound and the file opens; a known
// text member that is not used is refused as too large once it passes the bound.
TEST_F(RefusedFilesCommandTest, AMemberThatInflatesWithoutEndIsNotInflatedToItsEnd)
{
    const fs::path good = GoodDocument();
    const uint64_t inflated = uint64_t{128} << 20;
    const auto withBomb = [&](const fs::path& out, const std::string& name) {
        RewriteArchive(good, out, [&](wxString& member, std::string&) { return member != name; }, {}, nullptr, false,
                       [&](wxZipOutputStream& zip, uint32_t&) {
                           zip.SetLevel(9);
                           zip.PutNextEntry(name);
                           const std::string zeros(size_t{1} << 20, '\0');
                           for (uint64_t left = inflated; left > 0; left -= zeros.size())
                               zip.Write(zeros.data(), zeros.size());
                       });
        // The comment holds the CRC total without the member; its own CRC-32 is
        // then set to 0, which 128 MiB of zeros do not have.
        ASSERT_TRUE(SetMemberCrc(out, name, 0));
        ASSERT_LT(fs::file_size(out), inflated / 100) << "a member that inflates a hundredfold";
    };

    const fs::path later = PathOf("later.kymdata");
    ASSERT_NO_FATAL_FAILURE(withBomb(later, "later.bin"));
    m_answers.messages.clear();
    m_ui.messages.clear();
    m_ui_script.open_path = W(later);
    Command(ID_FILE_OPEN);
    EXPECT_TRUE(m_answers.messages.empty()) << m_answers.messages.front();
    EXPECT_EQ(m_frame->GetFilePath(), W(later));
    ASSERT_EQ(m_ui.messages.size(), 1u);
    EXPECT_TRUE(m_ui.messages.front().Contains("created by a later version")) << m_ui.messages.front();

    // Import Settings takes no audit trail: the member is only checked.
    const fs::path audit = PathOf("audit.kymdata");
    ASSERT_NO_FATAL_FAILURE(withBomb(audit, "audit.txt"));
    m_answers.messages.clear();
    m_ui_script.open_path = W(audit);
    Command(11069);
    EXPECT_TRUE(OnlyMessage().Contains("The member \"audit.txt\" is too large.")) << OnlyMessage();
}

// The partial file of a save is ".<name>.saving-<process id>" beside the
// document. Only that pattern, for that document, of a process that is gone
// (or is not this program), goes; everything else stays.
// File > Open while the working folder's disk is full: the box says first that
// the working folder is full (not that the file could not be read), then the
// file, the folder, the system's reason and, on a disk that really filled, the
// room the open needs there against the room there was; the document open
// before stays, and nothing of the open is left in the folder. Once for the
// blocks of a recording, once for a media file, which are staged apart.
TEST_F(RefusedFilesCommandTest, OpenIntoAFullWorkingFolderSaysTheFolderIsFull)
{
    ASSERT_NO_FATAL_FAILURE(WriteTwoSignalEdf(PathOf("trial.edf").string(), 10.0,
                                              [](int s, int i) { return s == 0 ? 0.01 * i : -0.01 * i; }));
    m_ui_script.open_path = W(PathOf("trial.edf"));
    m_answers.answers.push_back(CDialogAnswers::Reply(wxID_YES)); // "Use Current Settings for Import?"
    Command(11068);
    const fs::path recording = PathOf("trial.kymdata");
    ASSERT_EQ(m_frame->GetFilePath(), W(recording));
    const fs::path media = PathOf("media.kymdata");
    RewriteArchive(GoodDocument(), media, nullptr, {{"Media/photo.png", std::string(65536, 'p')}});
    m_frame->OpenFile(W(recording));
    ASSERT_EQ(m_frame->GetFilePath(), W(recording));

    // What each file puts into the working folder, as Python's zip reader lists
    // the members: every file of the block folders but the channel files (read
    // from the archive), and the media files, each in whole pages of 4 KiB (a
    // tmpfs keeps its folders without pages).
    const auto pages = [](size_t bytes) { return (bytes + 4095) / 4096 * 4096; };
    const auto needed = [&](const fs::path& file) {
        const independent_zip::CArchive archive = independent_zip::ReadWithPython(file, PathOf("scratch"));
        EXPECT_TRUE(archive.read) << archive.error;
        size_t room = 0;
        for (const independent_zip::CMember& member : archive.members)
        {
            const std::string& name = member.name;
            const bool block = name.rfind("blk", 0) == 0 && name.find('/') != std::string::npos;
            const bool channel = block && name.find("/CH") != std::string::npos && name.ends_with(".dat");
            if ((block && !channel) || name.rfind("Media/", 0) == 0)
                room += pages(member.bytes.size());
        }
        return room;
    };
    const fs::path work = m_dir.Path() / "work";
    const wxString folder = W(work);
    const CFullFolder full(work, {}, "16m");
    for (const fs::path& file : {recording, media})
    {
        SCOPED_TRACE(file.filename().string());
        m_answers.messages.clear();
        m_ui_script.open_path = W(file);
        Command(ID_FILE_OPEN);
        const wxString message = OnlyMessage();
        EXPECT_TRUE(message.StartsWith("The file could not be opened: the working folder is full.\n" + W(file) +
                                       "\nWorking folder: " + folder + "\nCannot "))
            << message;
        EXPECT_TRUE(message.Contains(": No space left on device.\n")) << message;
        if (full.IsRealDisk())
        {
            const wxString room = DiskRoomText(needed(file));
            EXPECT_TRUE(message.EndsWith("Opening the file needs " + room + " there, 0 were free. " + room +
                                         " more room is needed.\n"))
                << message;
        }
        EXPECT_EQ(m_frame->GetFilePath(), W(recording)) << "the open document stays";
        EXPECT_EQ(Module().GetBlockList().size(), 1u);
        for (const auto& entry : fs::directory_iterator(work))
            EXPECT_EQ(entry.path().filename().string().find(".opening"), std::string::npos) << entry.path();
    }
}

TEST_F(RefusedFilesCommandTest, TheNextSaveRemovesWhatAKilledSaveLeftBehind)
{
    const fs::path document = PathOf("doc.kymdata");
    Module().SetModifiedFlags(CDataModule::MODIFIED_DOCUMENT);
    m_ui_script.save_path = W(document);
    ASSERT_TRUE(m_frame->SaveFileAs(true));
    ASSERT_EQ(m_frame->GetFilePath(), W(document));

    const std::string ended = std::to_string(EndedProcessId());
    // A live process of this program: a child of the test, which keeps its name.
    const pid_t twin = fork();
    if (twin == 0)
    {
        pause();
        _exit(0);
    }
    struct Row
    {
        std::string name;
        bool removed;
    };
    const Row rows[] = {
        {".doc.kymdata.saving-" + ended, true},
        {".doc.kymdata.saving-1", true}, // init is alive, but not this program
        {".doc.kymdata.saving-" + std::to_string(twin), false},
        {".other.kymdata.saving-" + ended, false},
        {"doc.kymdata.saving-" + ended, false},
        {".doc.kymdata.saving-" + ended + "x", false},
        {".doc.kymdata.saving-", false},
        {".doc.kymdata.saving", false},
    };
    for (const Row& row : rows)
        test_files::WriteFile(PathOf(row.name), "partial");
    fs::create_directory(PathOf(".doc.kymdata.saving-" + ended + "0"));

    Module().SetModifiedFlags(CDataModule::MODIFIED_DOCUMENT);
    Command(ID_FILE_SAVE);
    kill(twin, SIGKILL);
    waitpid(twin, nullptr, 0);
    for (const Row& row : rows)
        EXPECT_EQ(!fs::exists(PathOf(row.name)), row.removed) << row.name;
    EXPECT_TRUE(fs::is_directory(PathOf(".doc.kymdata.saving-" + ended + "0")));
    EXPECT_TRUE(fs::exists(document));
    EXPECT_EQ(Module().GetModifiedFlags() & CDataModule::MODIFIED_DOCUMENT, 0) << "the save itself went through";
}

}  // namespace RefusedFilesCommandTestFile
