// Saving and opening documents: a recording of the simulated KYM366 (stepped
// clock, one second) saved as a data file has the container's member order and
// CRC-total comment and opens again with equal samples, marks and settings; damaged
// and hostile files are refused with a message and leave the open document as it
// was (nothing written outside the working folder); a save that fails keeps the
// previous file and the document's modified flag.
#include "document/VgfDocument.h"

#include "foundation/Crc32.h"
#include "kymBase/data/TextImportSample.h"
#include "kymBase/datamodule/RecordingOracle.h"
#include "ArchiveRewrite.h"
#include "ChartSecondRecording.h"
#include "TempDocumentFixture.h"
#include "support/FullFolder.h"
#include "support/IndependentZipReader.h"
#include "support/ScopedEnv.h"
#include "support/SimulatedUsb.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/mstream.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace VgfDocumentFileTestFile
{

namespace
{
using namespace recording_oracle;
namespace fs = std::filesystem;

std::string ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const fs::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// What a command prints on its standard output (an independent reader of the
// archives: Info-ZIP's unzip).
std::string CommandOutput(const std::string& command)
{
    std::string text;
    if (FILE* pipe = popen(command.c_str(), "r"))
    {
        char buffer[4096];
        for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            text.append(buffer, n);
        EXPECT_EQ(pclose(pipe), 0) << command;
    }
    return text;
}

// The member names of an archive in their order, as unzip lists them; the
// members of a block folder stand as one "blkN/" entry.
std::vector<std::string> UnzipMemberOrder(const fs::path& archive)
{
    std::vector<std::string> names;
    std::istringstream lines(CommandOutput("unzip -Z1 '" + archive.string() + "'"));
    for (std::string line; std::getline(lines, line);)
    {
        const size_t slash = line.find('/');
        if (line.rfind("blk", 0) == 0 && slash != std::string::npos)
            line = line.substr(0, slash + 1);
        if (names.empty() || names.back() != line)
            names.push_back(line);
    }
    return names;
}

std::string UnzipMember(const fs::path& archive, const std::string& member)
{
    return CommandOutput("unzip -p '" + archive.string() + "' '" + member + "'");
}

struct CMemberRow
{
    wxString name;
    uint32_t crc;
    wxFileOffset size;
};

// Members of an archive in their order, and its comment.
std::vector<CMemberRow> ListMembers(const fs::path& path, wxString& comment)
{
    std::vector<CMemberRow> rows;
    wxFFileInputStream file(path.string());
    wxZipInputStream zip(file);
    for (std::unique_ptr<wxZipEntry> entry(zip.GetNextEntry()); entry; entry.reset(zip.GetNextEntry()))
        rows.push_back({entry->GetInternalName(), entry->GetCrc(), entry->GetSize()});
    comment = zip.GetComment();
    return rows;
}

// Marks the bytes of a member with "DAMAGE-ME" and stores the archive
// uncompressed, then changes one byte of the mark in the file: the member's data
// no longer matches its CRC-32 (the comment still matches the CRC total).
void WriteWithDamagedMember(const fs::path& from, const fs::path& to, const wxString& member)
{
    const std::string mark = "DAMAGE-ME";
    const bool present = [&] {
        wxString comment;
        for (const auto& row : ListMembers(from, comment))
            if (row.name == member)
                return true;
        return false;
    }();
    RewriteArchive(
        from, to,
        [&](wxString& name, std::string& bytes) {
            if (name == member)
                bytes += mark;
            return true;
        },
        present ? std::vector<std::pair<wxString, std::string>>{} : std::vector<std::pair<wxString, std::string>>{{member, mark}},
        nullptr, true);
    std::string bytes = ReadBytes(to);
    const size_t at = bytes.find(mark);
    ASSERT_NE(at, std::string::npos);
    bytes[at] = 'd';
    WriteBytes(to, bytes);
}

// Replaces the archive comment's bytes (same length) with bytes that are not UTF-8.
void WriteWithUndecodableComment(const fs::path& from, const fs::path& to)
{
    const wxString placeholder = "ZZZZZZZZ";
    RewriteArchive(from, to, nullptr, {}, &placeholder);
    std::string bytes = ReadBytes(to);
    ASSERT_EQ(bytes.substr(bytes.size() - 8), "ZZZZZZZZ");
    bytes.replace(bytes.size() - 8, 8, "\xff\xfe\x80\x80\xc3\x28\xa0\xa1");
    WriteBytes(to, bytes);
}

// The archive with a media member of `size` zero bytes added (written in pieces,
// never held whole); the comment is the CRC total.
void WriteWithLargeMedia(const fs::path& from, const fs::path& to, uint64_t size)
{
    RewriteArchive(from, to, nullptr, {}, nullptr, false, [size](wxZipOutputStream& zip, uint32_t& total) {
        zip.PutNextEntry("Media/large.bin");
        const std::string zeros(size_t{1} << 20, '\0');
        uint32_t crc = 0;
        for (uint64_t left = size; left > 0;)
        {
            const size_t n = static_cast<size_t>(std::min<uint64_t>(left, zeros.size()));
            zip.Write(zeros.data(), n);
            crc = Crc32(crc, zeros.data(), n);
            left -= n;
        }
        total += crc;
    });
}

class VgfDocumentFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        static int run = 0;
        m_working_env.emplace("VGF_WORKING_FOLDER", (m_dir.Path() / "work").string());
        m_usb = std::make_unique<CScopedSimulatedUsb>("kym366:serial=2021C66E2E" + std::to_string(++run) +
                                                      "F5,clock=manual");
        m_doc = std::make_unique<CVgfDocument>();
        m_doc->SetUi(&m_ui);
        m_doc->Initialize();
        // A new document, as the program starts one (an open resets to the same values).
        ASSERT_EQ(Module().Reset(), 0);
    }

    void TearDown() override
    {
        if (m_doc)
            Module().Stop(false);
        m_doc.reset();
        m_working_env.reset();
    }

    CDataModule& Module() { return m_doc->GetDataModule(); }

    // One second at 1000 samples/s on three channels, a mark in it, and a few
    // settings of the data module and the document that the file must carry.
    void RecordOneSecond()
    {
        ASSERT_NO_FATAL_FAILURE(RecordOneChartSecond(Module(), *m_usb->Recorders().front()));
        COnlineBlock& block = Module().GetBlockList().front();
        ASSERT_GE(block.GetPointCount(), 1000);
        static_cast<CBlock&>(block).AddMark("Drug A", 250, 0);
        Module().GetPresetMarks().Add("Baseline");
        Module().GetSavedDisplayTimes().push_back(2.5);
        Module().UpdateBlockList();
        m_doc->GetDocumentKeys().displayStart = 0.25;
        m_doc->GetDocumentKeys().toolbarVisible = 0x3C005;
        m_doc->GetDocumentKeys().voltmeterPanelSize = 420;
    }

    // What must come back from a file, and what a refused file must not change.
    struct CSnapshot
    {
        std::vector<std::vector<float>> samples;
        std::vector<std::pair<wxString, int32_t>> marks;
        CExperimentSettings settings;
        double speed = 0.0;
        double displayStart = 0.0;
        uint32_t toolbar = 0;
        uint32_t panel = 0;

        bool operator==(const CSnapshot&) const = default;
    };
    CSnapshot Snapshot()
    {
        CSnapshot s;
        for (COnlineBlock& block : Module().GetBlockList())
        {
            for (const CDataChannel* channel : block.GetChannels())
            {
                std::vector<float> values;
                for (int i = 0; i < channel->GetSampleCount(); ++i)
                    values.push_back(channel->GetSample(i));
                s.samples.push_back(std::move(values));
            }
            for (const CMark& mark : block.GetMarks())
                s.marks.emplace_back(mark.GetMarkValue(), mark.GetDatapointIndex());
        }
        s.settings = Module().CaptureExperimentSettings();
        s.speed = Module().GetAcquisitionSettings().GetSpeed();
        s.displayStart = m_doc->GetDocumentKeys().displayStart;
        s.toolbar = m_doc->GetDocumentKeys().toolbarVisible;
        s.panel = m_doc->GetDocumentKeys().voltmeterPanelSize;
        return s;
    }

    void PutFile(const wxString& folder, const std::string& name, const std::string& bytes)
    {
        fs::create_directories(folder.ToStdString());
        WriteBytes(fs::path(folder.ToStdString()) / name, bytes);
    }

    CTempDir m_dir;
    std::optional<CScopedEnv> m_working_env;
    std::unique_ptr<CScopedSimulatedUsb> m_usb;
    CMessageKeepingUi m_ui;
    std::unique_ptr<CVgfDocument> m_doc;
};

} // namespace

TEST_F(VgfDocumentFileTest, SavedRecordingHasTheMemberOrderAndChecksumAndOpensAgainEqual)
{
    ASSERT_NO_FATAL_FAILURE(RecordOneSecond());
    PutFile(m_doc->GetMediaFolderPath(), "clip.txt", "media bytes");
    PutFile(m_doc->GetMacroFilePath(), "stimulus.csv", "1,2,3\r\n");
    EXPECT_NE(Module().GetModifiedFlags() & CDataModule::MODIFIED_DOCUMENT, 0);
    const CSnapshot before = Snapshot();
    ASSERT_FALSE(before.samples.empty());
    ASSERT_EQ(before.marks.size(), 1u);

    const fs::path file = m_dir.Path() / "experiment.kymdata";
    ASSERT_EQ(m_doc->SaveFile(file.string(), false, true), 0) << m_doc->GetLastFileError();
    EXPECT_EQ(Module().GetModifiedFlags() & CDataModule::MODIFIED_DOCUMENT, 0);
    EXPECT_TRUE(m_ui.messages.empty());
    EXPECT_EQ(Module().GetFileHistory().front(), wxString(file.string()));

    wxString comment;
    const std::vector<CMemberRow> rows = ListMembers(file, comment);
    std::vector<wxString> order;
    uint32_t total = 0;
    bool blocksSeen = false;
    for (const CMemberRow& row : rows)
    {
        total += row.crc;
        if (row.name.StartsWith("blk0/"))
        {
            if (!blocksSeen)
                order.push_back("blk0/");
            blocksSeen = true;
            continue;
        }
        order.push_back(row.name);
        if (row.name == "erg_setting.txt")
            EXPECT_EQ(row.size, 0);
    }
    const std::vector<wxString> expected = {
        "info.txt",         "Views.txt",       "import.txt",        "acq_setting.txt",
        "journal.xml",      "jrnl_table.txt",  "audit.txt",         "out_seq.txt",
        "erg_setting.txt",  "eeg_montage.txt", "blk0/",             "Media/clip.txt",
        "metabolic_protocol.txt", "macro.txt", "event.txt",         "MacroFile/stimulus.csv",
        "met_graphdata.txt", "gazepoint_set.txt"};
    EXPECT_EQ(order, expected);
    EXPECT_EQ(comment, wxString::Format("%u", total));

    // A settings container leaves out the recording and the journal table and audit trail.
    const fs::path settingsFile = m_dir.Path() / "experiment.kymset";
    ASSERT_EQ(m_doc->SaveFile(settingsFile.string(), true, false), 0);
    std::vector<wxString> settingsNames;
    for (const CMemberRow& row : ListMembers(settingsFile, comment))
        settingsNames.push_back(row.name);
    for (const char* absent : {"jrnl_table.txt", "audit.txt", "out_seq.txt", "blk0/blk_setting.txt"})
        EXPECT_EQ(std::count(settingsNames.begin(), settingsNames.end(), absent), 0) << absent;
    for (const char* present : {"journal.xml", "Media/clip.txt", "MacroFile/stimulus.csv"})
        EXPECT_EQ(std::count(settingsNames.begin(), settingsNames.end(), present), 1) << present;

    // A sequence file holds the output sequences alone, without a comment.
    const fs::path sequenceFile = m_dir.Path() / "protocol.kymseq";
    ASSERT_EQ(m_doc->SaveSequenceFile(sequenceFile.string()), 0);
    const std::vector<CMemberRow> sequenceRows = ListMembers(sequenceFile, comment);
    ASSERT_EQ(sequenceRows.size(), 1u);
    EXPECT_EQ(sequenceRows.front().name, "out_seq.txt");
    EXPECT_TRUE(comment.empty());

    // Change the open document, then open the file again.
    Module().GetPresetMarks().Clear();
    Module().GetSavedDisplayTimes().clear();
    Module().GetBlockList().clear();
    m_doc->GetDocumentKeys().displayStart = 7.0;
    fs::remove_all(m_doc->GetMediaFolderPath().ToStdString());
    bool mismatch = true;
    ASSERT_EQ(m_doc->LoadFile(file.string(), &mismatch, true, false), 0) << m_doc->GetLastFileError();
    EXPECT_FALSE(mismatch);
    EXPECT_TRUE(m_ui.messages.empty());
    EXPECT_EQ(Module().GetBlockList().size(), 1u);
    const CSnapshot after = Snapshot();
    EXPECT_EQ(after.samples, before.samples);
    EXPECT_EQ(after.marks, before.marks);
    // The settings the recording set come back; the rest as the data module's
    // reader completes them, which a second save and open keeps exactly.
    EXPECT_TRUE(after.settings.m_preset_marks == before.settings.m_preset_marks);
    EXPECT_EQ(after.settings.m_saved_display_times, before.settings.m_saved_display_times);
    EXPECT_TRUE(after.settings.m_output_sequences == before.settings.m_output_sequences);
    EXPECT_TRUE(after.settings.m_macros == before.settings.m_macros);
    EXPECT_EQ(after.speed, before.speed);
    EXPECT_EQ(after.displayStart, 0.25);
    EXPECT_EQ(after.toolbar, 0x3C005u);
    EXPECT_EQ(after.panel, 420u);
    EXPECT_EQ(Module().GetModifiedFlags(), 0);
    EXPECT_EQ(ReadBytes(fs::path(m_doc->GetMediaFolderPath().ToStdString()) / "clip.txt"), "media bytes");
    EXPECT_EQ(ReadBytes(fs::path(m_doc->GetMacroFilePath().ToStdString()) / "stimulus.csv"), "1,2,3\r\n");
    // The blocks live in the block-data folder again, and nothing is left staged.
    EXPECT_TRUE(fs::is_directory(fs::path(Module().GetBlockFilesFolder().ToStdString()) / "blk0"));
    EXPECT_FALSE(fs::exists(Module().GetBlockFilesFolder().ToStdString() + ".opening"));

    const fs::path again = m_dir.Path() / "again.kymdata";
    ASSERT_EQ(m_doc->SaveFile(again.string(), false, true), 0);
    ASSERT_EQ(m_doc->LoadFile(again.string(), nullptr, true, false), 0) << m_doc->GetLastFileError();
    EXPECT_TRUE(Snapshot() == after);
}

TEST_F(VgfDocumentFileTest, ExportHoldsTheDisplayedRangeFromBlockZero)
{
    ASSERT_NO_FATAL_FAILURE(RecordOneSecond());
    const CSnapshot whole = Snapshot();
    const int flags = Module().GetModifiedFlags();
    m_doc->GetDocumentKeys().displayStart = 0.25;
    m_doc->SetDisplayTime(0.5);
    const fs::path file = m_dir.Path() / "range.kymdata";
    ASSERT_EQ(m_doc->ExportDataFile(file.string()), 0) << m_doc->GetLastFileError();
    EXPECT_EQ(Module().GetModifiedFlags(), flags);
    EXPECT_TRUE(Snapshot() == whole) << "the export leaves the recording as it was";

    ASSERT_EQ(m_doc->LoadFile(file.string(), nullptr, true, false), 0) << m_doc->GetLastFileError();
    EXPECT_EQ(m_doc->GetDocumentKeys().displayStart, 0.0);
    const CSnapshot range = Snapshot();
    ASSERT_EQ(range.samples.size(), whole.samples.size());
    for (size_t c = 0; c < range.samples.size(); ++c)
    {
        ASSERT_EQ(range.samples[c].size(), 500u) << "channel " << c;
        EXPECT_TRUE(std::equal(range.samples[c].begin(), range.samples[c].end(), whole.samples[c].begin() + 250))
            << "channel " << c;
    }
    ASSERT_EQ(range.marks.size(), 1u);
    EXPECT_EQ(range.marks.front().second, 0) << "the mark at 250 moves to the start of the range";
}

TEST_F(VgfDocumentFileTest, DamagedAndHostileFilesLeaveTheOpenDocumentUntouched)
{
    ASSERT_NO_FATAL_FAILURE(RecordOneSecond());
    PutFile(m_doc->GetMediaFolderPath(), "clip.txt", "media bytes");
    const fs::path good = m_dir.Path() / "good.kymdata";
    ASSERT_EQ(m_doc->SaveFile(good.string(), false, true), 0);
    const std::string goodBytes = ReadBytes(good);
    ASSERT_EQ(m_doc->LoadFile(good.string(), nullptr, true, false), 0) << m_doc->GetLastFileError();
    const CSnapshot before = Snapshot();
    const wxString wrong = "12345";

    struct Case
    {
        const char* what;
        std::function<void(const fs::path&)> make;
        bool mismatch;
    };
    const auto rewrite = [&](MemberEdit edit, std::vector<std::pair<wxString, std::string>> extra = {}) {
        return [&good, edit, extra](const fs::path& out) { RewriteArchive(good, out, edit, extra); };
    };
    const auto addMember = [&](const char* name) { return rewrite(nullptr, {{name, "evil"}}); };
    const Case cases[] = {
        {"not a zip archive", [](const fs::path& out) { WriteBytes(out, "this is plain text, not a document\r\n"); },
         false},
        {"empty file", [](const fs::path& out) { WriteBytes(out, ""); }, false},
        {"truncated", [&](const fs::path& out) { WriteBytes(out, goodBytes.substr(0, goodBytes.size() / 2)); }, false},
        {"wrong checksum comment",
         [&](const fs::path& out) { RewriteArchive(good, out, nullptr, {}, &wrong); }, true},
        {"member with ..", addMember("QQ/QQ/evil.txt"), false},
        {"absolute member", addMember("Qtmp/vgf-evil-absolute.txt"), false},
        {"media member climbing out", addMember("Media/QQ/QQ/evil.txt"), false},
        {"macro member in a sub-folder", addMember("MacroFile/sub/evil.txt"), false},
        {"block member climbing out", addMember("blk0/QQ/QQ/evil.txt"), false},
        {"unknown block number", addMember("blk7/blk_setting.txt"), false},
        {"unknown block member", addMember("blk0/evil.exe"), false},
        {"absurd view count", rewrite([](wxString& name, std::string& bytes) {
             if (name == "Views.txt")
             {
                 const size_t at = bytes.find("NUM_VIEWS ");
                 bytes.replace(at, bytes.find('\r', at) - at, "NUM_VIEWS 99999999");
             }
             return true;
         }),
         false},
        {"no acquisition settings", rewrite([](wxString& name, std::string&) { return name != "acq_setting.txt"; }),
         false},
        {"comment that is not UTF-8", [&](const fs::path& out) { WriteWithUndecodableComment(good, out); }, true},
        {"damaged member the reader skips (erg_setting.txt)",
         [&](const fs::path& out) { WriteWithDamagedMember(good, out, "erg_setting.txt"); }, false},
        {"damaged member of a later version", [&](const fs::path& out) { WriteWithDamagedMember(good, out, "later.txt"); },
         false},
        {"damaged media file", [&](const fs::path& out) { WriteWithDamagedMember(good, out, "Media/clip.txt"); }, false},
        {"media file beyond its limit (256 MiB)",
         [&](const fs::path& out) { WriteWithLargeMedia(good, out, (uint64_t{256} << 20) + 1); }, false},
        {"more members than a recording has", rewrite(nullptr,
                                                      [] {
                                                          std::vector<std::pair<wxString, std::string>> many;
                                                          for (int i = 0; i < 50000; ++i)
                                                              many.emplace_back(wxString::Format("later%d.txt", i), "");
                                                          return many;
                                                      }()),
         false},
        {"too many media files", rewrite(nullptr,
                                         [] {
                                             std::vector<std::pair<wxString, std::string>> many;
                                             for (int i = 0; i < 1001; ++i)
                                                 many.emplace_back(wxString::Format("Media/m%d.txt", i), "m");
                                             return many;
                                         }()),
         false},
        {"damaged acquisition settings", rewrite([](wxString& name, std::string& bytes) {
             if (name == "acq_setting.txt")
                 bytes = bytes.substr(0, bytes.size() / 3);
             return true;
         }),
         false},
    };
    int n = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const fs::path bad = m_dir.Path() / ("bad" + std::to_string(n++) + ".kymdata");
        c.make(bad);
        m_ui.messages.clear();
        bool mismatch = false;
        EXPECT_EQ(m_doc->LoadFile(bad.string(), &mismatch, true, false), 16);
        EXPECT_EQ(mismatch, c.mismatch);
        ASSERT_EQ(m_ui.messages.size(), 1u);
        EXPECT_TRUE(m_ui.messages.front().Contains(bad.string())) << m_ui.messages.front();
        EXPECT_FALSE(m_doc->GetLastFileError().empty());
        EXPECT_TRUE(Snapshot() == before);
        EXPECT_EQ(ReadBytes(fs::path(m_doc->GetMediaFolderPath().ToStdString()) / "clip.txt"), "media bytes");
        EXPECT_EQ(Module().GetBlockList().front().GetWorkingFolder(),
                  Module().GetBlockFilesFolder() + wxFileName::GetPathSeparator() + "blk0");
        EXPECT_FALSE(fs::exists(m_dir.Path() / "evil.txt"));
        EXPECT_FALSE(fs::exists(m_dir.Path() / "work" / "evil.txt"));
        EXPECT_FALSE(fs::exists("/tmp/vgf-evil-absolute.txt"));
        EXPECT_FALSE(fs::exists(Module().GetBlockFilesFolder().ToStdString() + ".opening"));
    }
    // The good file still opens, and so does one without a comment (nothing to compare).
    EXPECT_EQ(m_doc->LoadFile(good.string(), nullptr, true, false), 0) << m_doc->GetLastFileError();
    EXPECT_TRUE(Snapshot() == before);
    const wxString none;
    const fs::path uncommented = m_dir.Path() / "uncommented.kymdata";
    RewriteArchive(good, uncommented, nullptr, {}, &none);
    bool mismatch = true;
    EXPECT_EQ(m_doc->LoadFile(uncommented.string(), &mismatch, true, false), 0) << m_doc->GetLastFileError();
    EXPECT_FALSE(mismatch);
    EXPECT_TRUE(Snapshot() == before);
}

TEST_F(VgfDocumentFileTest, ImportingSettingsKeepsTheRecordingAndMediaFiles)
{
    ASSERT_NO_FATAL_FAILURE(RecordOneSecond());
    PutFile(m_doc->GetMediaFolderPath(), "clip.txt", "media bytes");
    const fs::path settings = m_dir.Path() / "other.kymset";
    Module().GetPresetMarks().Clear();
    Module().GetPresetMarks().Add("From the settings file");
    ASSERT_EQ(m_doc->SaveFile(settings.string(), true, true), 0);
    Module().GetPresetMarks().Clear();
    const CSnapshot before = Snapshot();
    fs::remove_all(m_doc->GetMediaFolderPath().ToStdString());
    PutFile(m_doc->GetMediaFolderPath(), "mine.txt", "kept");

    ASSERT_EQ(m_doc->LoadFile(settings.string(), nullptr, false, true), 0) << m_doc->GetLastFileError();
    const CSnapshot after = Snapshot();
    EXPECT_EQ(after.samples, before.samples);
    EXPECT_EQ(after.marks, before.marks);
    ASSERT_EQ(Module().GetPresetMarks().size(), 1u);
    EXPECT_EQ(Module().GetPresetMarks()[0], "From the settings file");
    EXPECT_EQ(ReadBytes(fs::path(m_doc->GetMediaFolderPath().ToStdString()) / "mine.txt"), "kept");
    EXPECT_FALSE(fs::exists(fs::path(m_doc->GetMediaFolderPath().ToStdString()) / "clip.txt"));
}

TEST_F(VgfDocumentFileTest, ImportingSettingsRefusesDamageInMembersItDoesNotUse)
{
    ASSERT_NO_FATAL_FAILURE(RecordOneSecond());
    PutFile(m_doc->GetMediaFolderPath(), "clip.txt", "media bytes");
    const fs::path good = m_dir.Path() / "good.kymdata";
    ASSERT_EQ(m_doc->SaveFile(good.string(), false, true), 0);
    const CSnapshot before = Snapshot();
    const char* const members[] = {"import.txt", "info.txt", "Media/clip.txt", "blk0/CH000.dat", "erg_setting.txt"};
    for (const char* member : members)
    {
        SCOPED_TRACE(member);
        const fs::path bad = m_dir.Path() / "bad.kymdata";
        WriteWithDamagedMember(good, bad, member);
        m_ui.messages.clear();
        EXPECT_EQ(m_doc->LoadFile(bad.string(), nullptr, false, true), 16);
        ASSERT_EQ(m_ui.messages.size(), 1u);
        EXPECT_TRUE(m_ui.messages.front().Contains(member)) << m_ui.messages.front();
        EXPECT_TRUE(Snapshot() == before);
    }
    // The same file undamaged imports.
    EXPECT_EQ(m_doc->LoadFile(good.string(), nullptr, false, true), 0) << m_doc->GetLastFileError();
}

TEST_F(VgfDocumentFileTest, FailedSaveKeepsThePreviousFileAndTheModifiedFlag)
{
    ASSERT_NO_FATAL_FAILURE(RecordOneSecond());
    ASSERT_NE(Module().GetModifiedFlags() & CDataModule::MODIFIED_DOCUMENT, 0);

    // A folder that is a regular file: the save cannot even begin.
    const fs::path notAFolder = m_dir.Path() / "plain";
    WriteBytes(notAFolder, "x");
    EXPECT_EQ(m_doc->SaveFile((notAFolder / "doc.kymdata").string(), false, true), 78);
    ASSERT_EQ(m_ui.messages.size(), 1u);
    EXPECT_TRUE(m_ui.messages.front().Contains("Error Saving the Data file"));
    EXPECT_TRUE(m_ui.messages.front().Contains((notAFolder / "doc.kymdata").string()));
    EXPECT_NE(Module().GetModifiedFlags() & CDataModule::MODIFIED_DOCUMENT, 0);

    // A disk that fills up in the middle of the save: the file-size limit makes
    // every write beyond it fail, as a full disk would.
    const fs::path file = m_dir.Path() / "doc.kymdata";
    ASSERT_EQ(m_doc->SaveFile(file.string(), true, true), 0); // the previous file (settings only)
    const std::string previous = ReadBytes(file);
    ASSERT_GT(previous.size(), 1024u);
    m_ui.messages.clear();
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const int result = m_doc->SaveFile(file.string(), false, true);
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldSignal);
    EXPECT_EQ(result, 78);
    EXPECT_EQ(m_ui.messages.size(), 1u);
    EXPECT_EQ(ReadBytes(file), previous);
    EXPECT_NE(Module().GetModifiedFlags() & CDataModule::MODIFIED_DOCUMENT, 0);
    for (const auto& entry : fs::directory_iterator(m_dir.Path()))
        EXPECT_EQ(entry.path().filename().string().find(".saving"), std::string::npos) << entry.path();

    // With room again the same save succeeds and replaces the file.
    EXPECT_EQ(m_doc->SaveFile(file.string(), false, true), 0);
    EXPECT_NE(ReadBytes(file), previous);
    EXPECT_EQ(Module().GetModifiedFlags() & CDataModule::MODIFIED_DOCUMENT, 0);
}

// A full disk in the middle of a save: the message names the file, says the
// disk is full and how much room the file needed beyond what was free; the old
// file stays and no partial file is left. The disk is one of a given size (the
// real disk's free room is what the save asks otherwise).
TEST_F(VgfDocumentFileTest, DiskFullSaveSaysWhichFileWhyAndHowMuchRoomWasMissing)
{
    ASSERT_NO_FATAL_FAILURE(RecordOneSecond());
    // How large the saved file is, from a save with room.
    const fs::path reference = m_dir.Path() / "reference.kymdata";
    ASSERT_EQ(m_doc->SaveFile(reference.string(), false, true), 0) << m_doc->GetLastFileError();
    const uint64_t needed = fs::file_size(reference);
    ASSERT_GT(needed, 12000u);
    const fs::path file = m_dir.Path() / "doc.kymdata";
    ASSERT_EQ(m_doc->SaveFile(file.string(), true, true), 0); // the previous file (settings only)
    const std::string previous = ReadBytes(file);
    Module().SetModifiedFlags(CDataModule::MODIFIED_DOCUMENT);

    const auto kB = [](uint64_t bytes) { return wxString::Format("%.1f KB", bytes / 1000.0); };
    struct Row
    {
        uint64_t room;
        bool saved;
    };
    const Row rows[] = {{10000, false}, {needed - 1500, false}, {needed, true}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.room);
        m_ui.messages.clear();
        m_doc->SetDiskRoomForTesting(row.room);
        const int result = m_doc->SaveFile(file.string(), false, true);
        m_doc->SetDiskRoomForTesting(std::nullopt);
        for (const auto& entry : fs::directory_iterator(m_dir.Path()))
            EXPECT_EQ(entry.path().filename().string().find(".saving"), std::string::npos) << entry.path();
        if (row.saved)
        {
            EXPECT_EQ(result, 0) << m_doc->GetLastFileError();
            EXPECT_EQ(fs::file_size(file), needed);
            EXPECT_EQ(Module().GetModifiedFlags() & CDataModule::MODIFIED_DOCUMENT, 0);
            continue;
        }
        EXPECT_EQ(result, 78);
        ASSERT_EQ(m_ui.messages.size(), 1u);
        const wxString expected = "Error Saving the Data file:\n" + wxString(file.string()) +
                                  "\nThe disk is full: the file needs " + kB(needed) + ", " + kB(row.room) +
                                  " were free in " + wxString(m_dir.Path().string()) + ". " +
                                  kB(needed - row.room) + " more room is needed.\nPlease try again.";
        EXPECT_EQ(m_ui.messages.front().ToStdString(), expected.ToStdString());
        EXPECT_EQ(ReadBytes(file), previous);
        EXPECT_NE(Module().GetModifiedFlags() & CDataModule::MODIFIED_DOCUMENT, 0);
    }
}

// A data file saved onto a disk that is really full (no room given by the
// test): the message names the file and why, the old file stays whole and no
// partial file is left.
TEST_F(VgfDocumentFileTest, SaveOntoAFullDiskSaysWhyAndKeepsTheOldFile)
{
    ASSERT_NO_FATAL_FAILURE(RecordOneSecond());
    const CFullFolder full(m_dir.Path() / "full", {{"doc.kymdata", "old data file"}});
    const wxString path = wxString((full.Path() / "doc.kymdata").string());
    EXPECT_EQ(m_doc->SaveFile(path, false, true), 78);
    const wxString text = m_doc->GetLastFileError();
    EXPECT_TRUE(text.Contains(path)) << text;
    EXPECT_TRUE(text.Contains("The disk is full")) << text;
    EXPECT_EQ(ReadBytes(full.Path() / "doc.kymdata"), "old data file");
    for (const auto& entry : fs::directory_iterator(full.Path()))
        EXPECT_EQ(entry.path().filename().string().find(".saving"), std::string::npos) << entry.path();
    EXPECT_NE(Module().GetModifiedFlags() & CDataModule::MODIFIED_DOCUMENT, 0);
}

TEST_F(VgfDocumentFileTest, SaveIntoAReadOnlyFolderKeepsThePreviousFileAndTheModifiedFlag)
{
    ASSERT_NO_FATAL_FAILURE(RecordOneSecond());
    const fs::path folder = m_dir.Path() / "readonly";
    fs::create_directories(folder);
    const fs::path file = folder / "doc.kymdata";
    ASSERT_EQ(m_doc->SaveFile(file.string(), true, true), 0);
    const std::string previous = ReadBytes(file);
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    // The superuser writes into any folder: then there is nothing to test here.
    const bool writable = std::ofstream(folder / "probe").good();
    if (writable)
    {
        fs::remove(folder / "probe");
        fs::permissions(folder, fs::perms::owner_all);
        GTEST_SKIP() << "running as a user who may write into a read-only folder";
    }
    m_ui.messages.clear();
    EXPECT_EQ(m_doc->SaveFile(file.string(), false, true), 78);
    fs::permissions(folder, fs::perms::owner_all);
    EXPECT_EQ(m_ui.messages.size(), 1u);
    EXPECT_EQ(ReadBytes(file), previous);
    EXPECT_NE(Module().GetModifiedFlags() & CDataModule::MODIFIED_DOCUMENT, 0);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

// The channel files are deflated on worker threads: a channel file that cannot be
// read in the middle of that part fails the whole save, leaves the previous file and
// the modified flag, and the next save after it is repaired holds every channel
// member in name order with the CRC total as comment.
TEST_F(VgfDocumentFileTest, ChannelFileFailingDuringTheParallelPartFailsTheSaveAndKeepsThePreviousFile)
{
    ASSERT_NO_FATAL_FAILURE(RecordOneSecond());
    const fs::path file = m_dir.Path() / "doc.kymdata";
    ASSERT_EQ(m_doc->SaveFile(file.string(), false, true), 0) << m_doc->GetLastFileError();
    const std::string previous = ReadBytes(file);
    wxString comment;
    std::vector<wxString> channelsBefore;
    for (const CMemberRow& row : ListMembers(file, comment))
        if (row.name.EndsWith(".dat"))
            channelsBefore.push_back(row.name);
    ASSERT_GE(channelsBefore.size(), 3u);
    Module().SetModifiedFlags(CDataModule::MODIFIED_DOCUMENT);

    // A channel file that is listed but cannot be opened (its target is gone),
    // sorted between the real ones.
    const fs::path folder = Module().GetBlockList().front().GetWorkingFolder().ToStdString();
    const fs::path broken = folder / "CH001.dat";
    const fs::path kept = folder / "CH001.dat.kept";
    const bool hadOne = fs::exists(broken);
    if (hadOne)
        fs::rename(broken, kept);
    fs::create_symlink(folder / "no-such-file", broken);
    m_ui.messages.clear();
    EXPECT_EQ(m_doc->SaveFile(file.string(), false, true), 78);
    EXPECT_EQ(m_ui.messages.size(), 1u);
    EXPECT_EQ(ReadBytes(file), previous);
    EXPECT_NE(Module().GetModifiedFlags() & CDataModule::MODIFIED_DOCUMENT, 0);
    for (const auto& entry : fs::directory_iterator(m_dir.Path()))
        EXPECT_EQ(entry.path().filename().string().find(".saving"), std::string::npos) << entry.path();

    fs::remove(broken);
    if (hadOne)
        fs::rename(kept, broken);
    ASSERT_EQ(m_doc->SaveFile(file.string(), false, true), 0);
    std::vector<wxString> channelsAfter;
    uint32_t total = 0;
    for (const CMemberRow& row : ListMembers(file, comment))
    {
        total += row.crc;
        if (row.name.EndsWith(".dat"))
            channelsAfter.push_back(row.name);
    }
    EXPECT_EQ(channelsAfter, channelsBefore);
    EXPECT_TRUE(std::is_sorted(channelsAfter.begin(), channelsAfter.end()));
    EXPECT_EQ(comment, wxString::Format("%u", total));
    ASSERT_EQ(m_doc->LoadFile(file.string(), nullptr, true, false), 0) << m_doc->GetLastFileError();
}

// The exported data file as another zip reader sees it: the members in their
// order (after "eeg_montage.txt": the range's blocks, the metabolic protocols,
// the media files, macros, events, the macro files, the graph and eye-tracker
// settings), no "import.txt", and a "Views.txt" that starts the range at 0,
// leaves out the meter panel's size and ends with the settings body.
TEST_F(VgfDocumentFileTest, ExportedFileHasItsMemberOrderAndViewsWithoutPanelSizeOrImportBlock)
{
    ASSERT_NO_FATAL_FAILURE(RecordOneSecond());
    PutFile(m_doc->GetMediaFolderPath(), "clip.txt", "media bytes");
    PutFile(m_doc->GetMacroFilePath(), "stimulus.csv", "1,2,3\r\n");
    m_doc->GetTextImportParameters().m_titles.Add("Imported");
    m_doc->GetDocumentKeys().displayStart = 0.25;
    m_doc->SetDisplayTime(0.5);
    const fs::path file = m_dir.Path() / "range.kymdata";
    ASSERT_EQ(m_doc->ExportDataFile(file.string()), 0) << m_doc->GetLastFileError();

    const std::vector<std::string> expected = {
        "info.txt",        "Views.txt",              "acq_setting.txt", "journal.xml",
        "jrnl_table.txt",  "audit.txt",              "out_seq.txt",     "erg_setting.txt",
        "eeg_montage.txt", "blk0/",                  "metabolic_protocol.txt",
        "Media/clip.txt",  "macro.txt",              "event.txt",       "MacroFile/stimulus.csv",
        "met_graphdata.txt", "gazepoint_set.txt"};
    EXPECT_EQ(UnzipMemberOrder(file), expected);

    const std::string views = UnzipMember(file, "Views.txt");
    EXPECT_EQ(views.rfind("DISPLAY_START: 0.0000000000000000\r\nTOOLBAR_VISIBLE_SETTINGS: 245765\r\n"
                          "SPIRO_CAL_EXPORT_INDICES: ",
                          0),
              0u)
        << views.substr(0, 200);
    EXPECT_EQ(views.find("VOLTMETER_PANEL_SIZE"), std::string::npos);
    EXPECT_EQ(views.find("TEXT_IMPORT"), std::string::npos);
    ASSERT_GE(views.size(), 10u);
    EXPECT_EQ(views.substr(views.size() - 10), "END_FILE\r\n");

    // The data file of the same document keeps both.
    const fs::path whole = m_dir.Path() / "whole.kymdata";
    ASSERT_EQ(m_doc->SaveFile(whole.string(), false, true), 0) << m_doc->GetLastFileError();
    const std::string wholeViews = UnzipMember(whole, "Views.txt");
    EXPECT_NE(wholeViews.find("\r\nVOLTMETER_PANEL_SIZE: 420\r\n"), std::string::npos);
    EXPECT_NE(wholeViews.find("END_FILE\r\nBEGIN_TEXT_IMPORT_PARAMETERS\r\n"), std::string::npos);
}

// The parameters of the last text import are written into "import.txt" and,
// as a copy, after the settings body of "Views.txt"; opening the file takes them
// from "import.txt". A damaged block costs only the block.
TEST_F(VgfDocumentFileTest, TextImportParametersTravelWithTheDocument)
{
    ASSERT_NO_FATAL_FAILURE(RecordOneSecond());
    m_doc->GetTextImportParameters() = SampleTextImportParameters();
    CTextImportParameters& stored = m_doc->GetTextImportParameters();
    const std::string& block = SAMPLE_TEXT_IMPORT_BLOCK;
    const fs::path file = m_dir.Path() / "imported.kymdata";
    ASSERT_EQ(m_doc->SaveFile(file.string(), false, true), 0) << m_doc->GetLastFileError();
    EXPECT_EQ(UnzipMember(file, "import.txt"), block);
    const std::string views = UnzipMember(file, "Views.txt");
    ASSERT_GE(views.size(), block.size());
    EXPECT_EQ(views.substr(views.size() - block.size() - 10), "END_FILE\r\n" + block);
    // The settings container carries them too.
    const fs::path settings = m_dir.Path() / "imported.kymset";
    ASSERT_EQ(m_doc->SaveFile(settings.string(), true, false), 0);
    EXPECT_EQ(UnzipMember(settings, "import.txt"), block);
    const CSnapshot before = Snapshot();

    // Opening the data file brings them back, and the settings body still reads.
    stored.SetDefaults();
    ASSERT_EQ(m_doc->LoadFile(file.string(), nullptr, true, false), 0) << m_doc->GetLastFileError();
    EXPECT_TRUE(m_ui.messages.empty());
    ExpectStoredFieldsEqual(m_doc->GetTextImportParameters(), SampleTextImportParameters());
    EXPECT_TRUE(Snapshot().settings.m_saved_display_times == before.settings.m_saved_display_times);
    EXPECT_TRUE(Snapshot().settings.m_preset_marks == before.settings.m_preset_marks);

    // Importing settings keeps the document's own parameters.
    m_doc->GetTextImportParameters().m_titles.Clear();
    m_doc->GetTextImportParameters().m_starting_row = 9;
    ASSERT_EQ(m_doc->LoadFile(settings.string(), nullptr, false, true), 0) << m_doc->GetLastFileError();
    EXPECT_EQ(m_doc->GetTextImportParameters().m_starting_row, 9);
    EXPECT_TRUE(m_doc->GetTextImportParameters().m_titles.empty());

    // A file whose "import.txt" is empty, or damaged, opens with the default
    // parameters and everything else; only the damaged one is worth a warning.
    const struct
    {
        const char* what;
        std::string member;
        bool warned;
    } cases[] = {
        {"empty", "", false},
        {"damaged", "BEGIN_TEXT_IMPORT_PARAMETERS\r\nTEXT_IMPORT_SETTING1^ x^ 2^ 3^ 0^ 5^ 4^ \r\n"
                    "END_TEXT_IMPORT_PARAMETERS\r\n", true},
        {"cut short", block.substr(0, block.size() / 2), true},
    };
    int n = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const fs::path edited = m_dir.Path() / ("import" + std::to_string(n++) + ".kymdata");
        RewriteArchive(file, edited,
                       [&](wxString& name, std::string& bytes) {
                           if (name == "import.txt")
                               bytes = c.member;
                           return true;
                       },
                       {});
        m_doc->GetTextImportParameters() = CTextImportParameters();
        m_doc->GetTextImportParameters().m_titles.Add("from before");
        m_ui.messages.clear();
        ASSERT_EQ(m_doc->LoadFile(edited.string(), nullptr, true, false), 0) << m_doc->GetLastFileError();
        EXPECT_TRUE(m_doc->GetTextImportParameters().m_titles.empty());
        EXPECT_EQ(m_doc->GetTextImportParameters().m_starting_row, 1);
        EXPECT_EQ(m_doc->GetTextImportParameters().m_channel_count, 1);
        const CSnapshot after = Snapshot();
        EXPECT_EQ(after.samples, before.samples);
        EXPECT_EQ(after.marks, before.marks);
        ASSERT_EQ(m_ui.messages.size(), c.warned ? 1u : 0u);
        if (c.warned)
            EXPECT_TRUE(m_ui.messages.front().Contains(edited.string())) << m_ui.messages.front();
    }
}

// A saved recording of two blocks as readers that share no code with ours see
// it: Info-ZIP's test passes; Python's zipfile reads every member with its
// CRC-32, every member holding bytes is deflated, the members come in the
// container's order, and the comment is the sum of the CRC-32 values that
// zlib.crc32 computes of the bytes. Opened again, every sample of every channel
// of both blocks is back, and the channel files in the block folders are the
// members' bytes.
TEST_F(VgfDocumentFileTest, SavedRecordingReadsIndependentlyAndOpensAgainSampleExact)
{
    ASSERT_NO_FATAL_FAILURE(RecordOneSecond());
    // A second block, recorded after the first.
    auto recorder = m_usb->Recorders().front();
    double width = 10.0;
    ASSERT_EQ(Module().Start(RECORD_TO_FILE, width, false, wxString()), 0);
    recorder->AdvanceClock(1000 * 1000);
    ASSERT_TRUE(WaitFor([&] { return Module().GetBlockList().size() == 2 &&
                                     Module().GetRecordedPointCount() >= 1000; }));
    ASSERT_EQ(Module().Stop(), 0);
    ASSERT_EQ(Module().GetBlockList().size(), 2u);
    PutFile(m_doc->GetMediaFolderPath(), "r\xC3\xA9sultats.txt", "media bytes");
    const CSnapshot before = Snapshot();
    ASSERT_EQ(before.samples.size(), 6u) << "three channels in each of two blocks";
    for (const std::vector<float>& channel : before.samples)
        ASSERT_GE(channel.size(), 1000u);

    const fs::path file = m_dir.Path() / "two blocks.kymdata";
    ASSERT_EQ(m_doc->SaveFile(file.string(), false, true), 0) << m_doc->GetLastFileError();

    std::string report;
    EXPECT_TRUE(independent_zip::TestWithUnzip(file, report)) << report;
    const independent_zip::CArchive read = independent_zip::ReadWithPython(file, m_dir.Path() / "python");
    ASSERT_TRUE(read.read) << read.error;
    EXPECT_EQ(read.comment, std::to_string(read.crcTotal));
    wxString comment;
    const std::vector<CMemberRow> rows = ListMembers(file, comment);
    ASSERT_EQ(read.members.size(), rows.size());
    std::map<std::string, std::string> bytes;
    size_t channelFiles = 0;
    for (size_t i = 0; i < rows.size(); ++i)
    {
        const independent_zip::CMember& member = read.members[i];
        SCOPED_TRACE(member.name);
        EXPECT_EQ(member.name, rows[i].name.utf8_string());
        EXPECT_EQ(member.method, member.bytes.empty() ? 0 : 8);
        EXPECT_EQ(member.flags & 0x8u, 0u) << "sizes and CRC in the local header";
        bytes[member.name] = member.bytes;
        channelFiles += member.name.size() > 4 && member.name.substr(member.name.size() - 4) == ".dat";
    }
    EXPECT_EQ(channelFiles, 6u);
    EXPECT_TRUE(bytes.count("Media/r\xC3\xA9sultats.txt"));

    Module().GetBlockList().clear();
    ASSERT_EQ(m_doc->LoadFile(file.string(), nullptr, true, false), 0) << m_doc->GetLastFileError();
    const CSnapshot after = Snapshot();
    EXPECT_TRUE(after.samples == before.samples);
    EXPECT_EQ(after.marks, before.marks);
    int n = 0;
    for (COnlineBlock& block : Module().GetBlockList())
    {
        const fs::path folder = block.GetWorkingFolder().ToStdString();
        // The channel files stay in the opened file until something asks for them.
        for (const CDataChannel* channel : block.GetChannels())
            EXPECT_FALSE(fs::exists(folder / CDataChannel::BufferFileName(channel->GetChannelIndex()).utf8_string()));
        ASSERT_EQ(block.WriteArchivedChannelFiles(), 0);
        for (const CDataChannel* channel : block.GetChannels())
        {
            const std::string name = CDataChannel::BufferFileName(channel->GetChannelIndex()).utf8_string();
            EXPECT_TRUE(ReadBytes(folder / name) == bytes["blk" + std::to_string(n) + "/" + name]) << n << name;
        }
        ++n;
    }
    EXPECT_EQ(n, 2);
}

// Blocks loaded ahead (as for a file named on the command line) are what the
// open of that file shows, exactly as an open without them; an open of another
// file leaves them waiting. A file replaced since is opened as it is now, and a
// damaged file is refused as it would be without them, the open document
// untouched. Nothing of a prefetch stays on the disk once it is taken or dropped.
TEST_F(VgfDocumentFileTest, BlocksLoadedAheadAreTakenOnlyForTheFileAsItIs)
{
    ASSERT_NO_FATAL_FAILURE(RecordOneSecond());
    const fs::path file = m_dir.Path() / "ahead.kymdata";
    ASSERT_EQ(m_doc->SaveFile(file.string(), false, true), 0) << m_doc->GetLastFileError();
    const fs::path settings = m_dir.Path() / "settings.kymset";
    ASSERT_EQ(m_doc->SaveFile(settings.string(), true, true), 0);
    // The same recording with one more mark, saved as another file.
    static_cast<CBlock&>(Module().GetBlockList().front()).AddMark("Drug B", 500, 0);
    const fs::path marked = m_dir.Path() / "marked.kymdata";
    ASSERT_EQ(m_doc->SaveFile(marked.string(), false, true), 0);
    ASSERT_EQ(m_doc->LoadFile(file.string(), nullptr, true, false), 0) << m_doc->GetLastFileError();
    const CSnapshot plain = Snapshot();
    ASSERT_EQ(m_doc->LoadFile(marked.string(), nullptr, true, false), 0);
    const CSnapshot withMark = Snapshot();
    ASSERT_NE(plain.marks, withMark.marks);
    const fs::path ahead = (Module().GetBlockFilesFolder() + ".prefetch").utf8_string();

    // Taken by the open of that file, after the open of another.
    m_doc->PrefetchFile(file.string());
    ASSERT_EQ(m_doc->LoadFile(settings.string(), nullptr, false, false), 0) << m_doc->GetLastFileError();
    EXPECT_TRUE(fs::exists(ahead) && !fs::is_empty(ahead)) << "still waiting for its open";
    ASSERT_EQ(m_doc->LoadFile(file.string(), nullptr, true, false), 0) << m_doc->GetLastFileError();
    EXPECT_TRUE(Snapshot() == plain);
    EXPECT_FALSE(fs::exists(ahead));
    EXPECT_TRUE(fs::exists(fs::path(Module().GetBlockList().front().GetWorkingFolder().utf8_string()) /
                           "blk_setting.txt"));

    // The file replaced after the prefetch began: the open reads it as it is now.
    const fs::path copy = m_dir.Path() / "copy.kymdata";
    fs::copy_file(file, copy);
    m_doc->PrefetchFile(copy.string());
    fs::copy_file(marked, m_dir.Path() / "marked copy.kymdata");
    fs::rename(m_dir.Path() / "marked copy.kymdata", copy);
    ASSERT_EQ(m_doc->LoadFile(copy.string(), nullptr, true, false), 0) << m_doc->GetLastFileError();
    EXPECT_TRUE(Snapshot() == withMark);
    m_doc->DropPrefetch();
    EXPECT_FALSE(fs::exists(ahead));

    // A damaged file: the same refusal as without a prefetch, nothing changed.
    const fs::path damaged = m_dir.Path() / "damaged.kymdata";
    WriteWithDamagedMember(file, damaged, "blk0/CH000.dat");
    ASSERT_NE(m_doc->LoadFile(damaged.string(), nullptr, true, false), 0);
    const wxString refusal = m_doc->GetLastFileError();
    ASSERT_FALSE(refusal.empty());
    m_doc->PrefetchFile(damaged.string());
    ASSERT_NE(m_doc->LoadFile(damaged.string(), nullptr, true, false), 0);
    EXPECT_EQ(m_doc->GetLastFileError(), refusal);
    EXPECT_TRUE(Snapshot() == withMark);
    EXPECT_FALSE(fs::exists(ahead));

    // Dropped unopened.
    m_doc->PrefetchFile(file.string());
    m_doc->DropPrefetch();
    EXPECT_FALSE(fs::exists(ahead));
}

}  // namespace VgfDocumentFileTestFile
