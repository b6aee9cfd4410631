// File > Import > Batch Import and Import Settings in the running frame: the data
// files a batch writes for a folder tree (names, contents, nothing existing
// touched), and settings taken from another file into the open document.
#include "frame/MainFrame.h"
#include "mainwin/ProMainWindow.h"

#include "DialogAnswers.h"
#include "ScriptedFileUi.h"
#include "Vellograf/document/TempDocumentFixture.h"
#include "datamodule/DataModule.h"
#include "support/CapturingLog.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/statusbr.h>
#include <wx/stattext.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace BatchImportCommandTestFile
{

namespace
{
namespace fs = std::filesystem;

class CBatchImportFrame : public CMainFrame
{
public:
    explicit CBatchImportFrame(CVgfDocument* doc)
        : CMainFrame(nullptr, ID_MAIN_FRAME, PRODUCT_NAME, wxDefaultPosition, wxSize(800, 600),
                     wxDEFAULT_FRAME_STYLE, doc)
    {
    }
    std::vector<wxString> folders;   // answers of the folder choosers, in turn
    int folder_questions = 0;
    std::vector<wxString> plain_messages;

protected:
    wxString ChooseFolder(const wxString&, bool) override
    {
        ++folder_questions;
        if (folders.empty())
            return {};
        wxString answer = folders.front();
        folders.erase(folders.begin());
        return answer;
    }
    void ShowPlainMessage(const wxString& text, const wxString&) override { plain_messages.push_back(text); }
};

// One value a line: the file's first sample is `first`, each next one 0.25 more.
void WriteColumn(const fs::path& path, double first, int rows = 10)
{
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    for (int k = 0; k < rows; ++k)
        out << first + 0.25 * k << "\r\n";
}

std::string Bytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::map<fs::path, std::string> TreeBytes(const fs::path& root)
{
    std::map<fs::path, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file())
            files[fs::relative(entry.path(), root)] = Bytes(entry.path());
    return files;
}

wxString W(const fs::path& path)
{
    return wxString::FromUTF8(path.string());
}

class BatchImportCommandTest : public CTempDocumentFixture
{
protected:
    void SetUp() override
    {
        CTempDocumentFixture::SetUp();
        m_old_log = wxLog::SetActiveTarget(&m_log);
        m_frame = new CBatchImportFrame(m_doc.get());
        m_frame->SetFileCommandUi(&m_ui_script);
    }
    void TearDown() override
    {
        m_frame->Destroy();
        wxTheApp->ProcessIdle();
        wxLog::SetActiveTarget(m_old_log);
        CTempDocumentFixture::TearDown();
    }
    void Command(int id)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(m_frame);
        m_frame->ProcessWindowEvent(event);
    }
    // The layout of the files above, as a confirmed single import leaves it.
    void PresetOneColumnLayout(int mode)
    {
        CTextImportParameters& p = m_doc->GetTextImportParameters();
        p.m_load_mode = mode;
        p.m_delimiters = "\t";
        p.m_channel_count = 1;
        p.m_starting_row = 0;
        p.m_starting_column = 0;
        p.m_standard_speed = 100.0f;
        p.m_file_rate = 100.0f;
        p.m_titles = wxArrayString(1, wxString("Level"));
        p.m_units = wxArrayString(1, wxString("V"));
        p.m_not_preset = false;
    }
    // The first channel's samples of the data file, read back by the document.
    std::vector<float> SamplesOf(const fs::path& path)
    {
        if (m_doc->LoadFile(W(path), nullptr, false, false) != 0 || Module().GetBlockList().size() != 1)
            return {};
        const CDataChannel* channel = Module().GetBlockList().front().FindDataChannel(0);
        std::vector<float> samples;
        for (int k = 0; channel && k < channel->GetSampleCount(); ++k)
            samples.push_back(channel->GetSample(k));
        return samples;
    }
    static std::vector<float> Expected(double first)
    {
        std::vector<float> values;
        for (int k = 0; k < 10; ++k)
            values.push_back(static_cast<float>(first + 0.25 * k));
        return values;
    }

    CCapturingLog m_log;
    wxLog* m_old_log = nullptr;
    CScriptedFileUi m_ui_script;
    CBatchImportFrame* m_frame = nullptr;
};
} // namespace

TEST_F(BatchImportCommandTest, TreeWithNameClashesGetsOneDataFileEachAndNothingExistingChanges)
{
    const fs::path in = m_dir.Path() / "in";
    const fs::path out = m_dir.Path() / "out";
    WriteColumn(in / "a.txt", 1.0);
    WriteColumn(in / "a.csv", 2.0);
    WriteColumn(in / "b.TXT", 3.0);
    WriteColumn(in / "sub" / "a.txt", 4.0);
    WriteColumn(in / "run.1" / "skipped.txt", 5.0);
    std::ofstream(in / "c.dat") << "1\r\n";
    // A data file that is there already, and a ".txt" file that holds no text.
    fs::create_directories(out / "sub");
    std::ofstream(out / "sub" / "a.kymdata") << "an earlier result";
    std::ofstream(in / "sub" / "0bad.txt", std::ios::binary) << std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
    const auto sources = TreeBytes(in);
    const std::string earlier = Bytes(out / "sub" / "a.kymdata");

    PresetOneColumnLayout(CTextImportParameters::LOAD_NEW_FILE);
    m_frame->folders = {W(in), W(out)};
    Command(11070);
    EXPECT_EQ(m_frame->folder_questions, 2);
    EXPECT_TRUE(m_frame->plain_messages.empty());
    EXPECT_EQ(m_frame->GetStatusBar()->GetStatusText(0), "Done Importing Files.");

    // The files written: the tree repeated, "a.txt" and "a.csv" apart, the
    // existing data file kept and the new one beside it under a free name.
    std::vector<fs::path> written;
    for (const auto& [name, bytes] : TreeBytes(out))
        written.push_back(name);
    const std::vector<fs::path> expected = {"a_csv.kymdata", "a_txt.kymdata", "b.kymdata", "sub/a (2).kymdata",
                                            "sub/a.kymdata"};
    EXPECT_EQ(written, expected);
    EXPECT_EQ(Bytes(out / "sub" / "a.kymdata"), earlier);
    EXPECT_EQ(TreeBytes(in), sources) << "the source tree is read only";
    // The last file imported is the open document, under the name it was saved as.
    EXPECT_EQ(m_frame->GetFilePath(), W(out / "sub" / "a (2).kymdata"));
    // The file that is no table is named in a clear error; the others went on.
    EXPECT_TRUE(m_log.Has("Error! Importing file: " + W(in / "sub" / "0bad.txt")));

    // Each data file holds its own text file's values.
    EXPECT_EQ(SamplesOf(out / "a_txt.kymdata"), Expected(1.0));
    EXPECT_EQ(SamplesOf(out / "a_csv.kymdata"), Expected(2.0));
    EXPECT_EQ(SamplesOf(out / "b.kymdata"), Expected(3.0));
    EXPECT_EQ(SamplesOf(out / "sub" / "a (2).kymdata"), Expected(4.0));
}

TEST_F(BatchImportCommandTest, BatchNeedsAConfirmedLayoutAndBothFolders)
{
    const fs::path in = m_dir.Path() / "in";
    const fs::path out = m_dir.Path() / "out";
    WriteColumn(in / "a.txt", 1.0);

    struct Case
    {
        bool preset;
        std::vector<wxString> folders;
        int questions;
        bool message;
    } cases[] = {
        {false, {W(in), W(out)}, 0, true},   // no single import yet: said, nothing asked
        {true, {}, 1, false},                // the first chooser cancelled
        {true, {W(in)}, 2, false},           // the second chooser cancelled
    };
    for (const Case& c : cases)
    {
        m_doc->GetTextImportParameters().SetDefaults();
        if (c.preset)
            PresetOneColumnLayout(CTextImportParameters::LOAD_NEW_FILE);
        m_frame->folders = c.folders;
        m_frame->folder_questions = 0;
        m_frame->plain_messages.clear();
        Command(11070);
        EXPECT_EQ(m_frame->folder_questions, c.questions);
        ASSERT_EQ(m_frame->plain_messages.size(), c.message ? 1u : 0u);
        if (c.message)
            EXPECT_EQ(m_frame->plain_messages.front(),
                      "Please import a single file first so that the import parameters can be preset.");
        EXPECT_FALSE(fs::exists(out));
        EXPECT_TRUE(Module().GetBlockList().empty());
    }
}

TEST_F(BatchImportCommandTest, ImportSettingsTakesTheSettingsAndKeepsTheRecording)
{
    // A settings file recorded at 200 samples per second.
    Module().GetAcquisitionSettings().m_speed = 200.0;
    const fs::path settings = m_dir.Path() / "fast.kymset";
    ASSERT_EQ(m_doc->SaveFile(W(settings), true, true), 0);
    const std::string settings_bytes = Bytes(settings);

    // The open document: a recording of its own at 100 per second, unsaved.
    const fs::path text = m_dir.Path() / "rec.txt";
    WriteColumn(text, 7.0);
    PresetOneColumnLayout(CTextImportParameters::LOAD_APPEND_DATA);
    CTextImportParameters parameters = m_doc->GetTextImportParameters();
    parameters.m_file_name = W(text);
    ASSERT_EQ(m_doc->Import(parameters), 0);
    Module().GetAcquisitionSettings().m_speed = 100.0;
    Module().SetModifiedFlags(CDataModule::MODIFIED_DOCUMENT);
    m_frame->OnFileChanged();
    CProMainWindow* window = m_frame->GetProMainWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(window->GetSpeedLabel()->GetLabel(), "Speed: 100 s/sec");

    m_ui_script.open_path = W(settings);
    Command(11069);
    EXPECT_EQ(m_ui_script.open_dialogs, 1);
    EXPECT_EQ(m_ui_script.questions, 0) << "the recording stays: nothing to save first";
    // What the user sees: the imported rate in the main window and the status line.
    EXPECT_EQ(window->GetSpeedLabel()->GetLabel(), "Speed: 200 s/sec");
    EXPECT_EQ(m_frame->GetStatusBar()->GetStatusText(0), "Settings imported from fast.kymset");
    ASSERT_EQ(Module().GetBlockList().size(), 1u);
    const CDataChannel* channel = Module().GetBlockList().front().FindDataChannel(0);
    ASSERT_NE(channel, nullptr);
    ASSERT_EQ(channel->GetSampleCount(), 10);
    EXPECT_FLOAT_EQ(channel->GetSample(0), 7.0f);
    EXPECT_FLOAT_EQ(channel->GetSample(9), 9.25f);
    EXPECT_TRUE(Module().IsModified()) << "the recording is still unsaved";
    EXPECT_EQ(Bytes(settings), settings_bytes);
    EXPECT_EQ(m_frame->GetDataFolder(), W(m_dir.Path()));
}

TEST_F(BatchImportCommandTest, ADamagedSettingsFileIsRefusedWithAClearError)
{
    Module().GetAcquisitionSettings().m_speed = 100.0;
    m_frame->OnFileChanged();
    CProMainWindow* window = m_frame->GetProMainWindow();
    ASSERT_NE(window, nullptr);
    const fs::path damaged = m_dir.Path() / "damaged.kymset";
    std::ofstream(damaged, std::ios::binary) << "PK\x03\x04 this is no container";

    m_ui_script.open_path = W(damaged);
    m_ui.messages.clear();
    m_log.messages.clear();
    CDialogAnswers boxes;
    Command(11069);
    ASSERT_EQ(boxes.messages.size(), 1u) << "the user is told in one message box";
    std::vector<wxString> said = boxes.messages;
    bool names_file = false;
    for (const wxString& line : said)
        names_file = names_file || line.Contains("damaged.kymset");
    EXPECT_TRUE(names_file);
    EXPECT_EQ(m_frame->GetStatusBar()->GetStatusText(0), "The settings were not imported.");
    EXPECT_EQ(Module().GetAcquisitionSettings().m_speed, 100.0);
    EXPECT_EQ(window->GetSpeedLabel()->GetLabel(), "Speed: 100 s/sec");

    // A cancelled chooser does nothing at all.
    m_ui_script.open_path.clear();
    m_ui.messages.clear();
    Command(11069);
    EXPECT_TRUE(m_ui.messages.empty());
}

}  // namespace BatchImportCommandTestFile
