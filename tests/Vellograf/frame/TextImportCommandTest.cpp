// File > Import of a delimited text file in the running frame: the text-import
// dialog, answered through the toolkit's modal-dialog hook, previews the file and
// returns its layout; the imported channels must hold the values the test wrote.
#include "frame/MainFrame.h"
#include "shared/TextImportDlg.h"

#include "DialogAnswers.h"
#include "ScriptedFrameFixture.h"
#include "datamodule/DataModule.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/grid.h>
#include <wx/modalhook.h>
#include <wx/spinctrl.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

namespace TextImportCommandTestFile
{

namespace
{
// Runs `answer` on the first modal dialog and returns its result; later dialogs are cancelled.
class COneDialogAnswer : public wxModalDialogHook
{
public:
    std::function<int(wxDialog*)> answer;
    int shown = 0;
    COneDialogAnswer() { Register(); }
    ~COneDialogAnswer() override { Unregister(); }

protected:
    int Enter(wxDialog* dialog) override { return ++shown == 1 && answer ? answer(dialog) : wxID_CANCEL; }
    void Exit(wxDialog*) override {}
};

// A header line of titles, one of units, then 20 rows "t;p;f" at 100 Hz where row k
// holds p = k + 0.5 and f = 2k + 0.25 written with a decimal comma.
void WriteSemicolonFile(const std::string& path)
{
    std::ofstream out(path, std::ios::binary);
    out << "Time;Pressure;Flow\r\n";
    out << "s;mmHg;l/s\r\n";
    for (int k = 0; k < 20; ++k)
        out << k << ",00;" << k << ",5;" << 2 * k << ",25\r\n";
}

class TextImportCommandTest : public CScriptedFrameFixture
{
protected:
    std::string PathOf(const std::string& name) const { return (m_dir.Path() / name).string(); }
    COneDialogAnswer m_hook;
};

// The layout a user would set for the file above: ';' between fields, ',' as the
// decimal point, data from row 3 and column 2, titles in row 1 and units in row 2.
void SetSemicolonLayout(CTextImportDlg& dialog, int load_mode = CTextImportParameters::LOAD_NEW_FILE)
{
    dialog.GetLoadModeChoice()->SetSelection(load_mode);
    for (wxChar delimiter : {wxChar(' '), wxChar('\t'), wxChar(','), wxChar(':')})
        dialog.GetDelimiterBox(delimiter)->SetValue(false);
    dialog.GetDelimiterBox(';')->SetValue(true);
    dialog.GetDecimalCommaBox()->SetValue(true);
    dialog.GetSpeedCtrl()->SetValue(100);
    dialog.GetChannelsCtrl()->SetValue(2);
    dialog.GetStartRowCtrl()->SetValue(3);
    dialog.GetStartColumnCtrl()->SetValue(2);
    dialog.GetTitleRowCtrl()->SetValue(1);
    dialog.GetUnitsRowCtrl()->SetValue(2);
}
} // namespace

TEST(TextImportDlgTest, Fields)
{
    using Fields = std::vector<wxString>;
    struct Case
    {
        wxString line, delimiters;
        Fields fields;
    } cases[] = {
        {"1.5\t\t2.5", "\t", {"1.5", "2.5"}},           // blanks and tabs only: runs are one separator
        {"1.5   2.5", " ", {"1.5", "2.5"}},
        {"1.5;;2.5", ";", {"1.5", "", "2.5"}},          // otherwise an empty field between two
        {";1.5;2.5;", ";", {"", "1.5", "2.5"}},         // a leading delimiter gives an empty first field
        {"1,5;2,25", ";", {"1,5", "2,25"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CTextImportDlg::SplitFields(c.line, c.delimiters), c.fields) << c.line;
}

TEST_F(TextImportCommandTest, ImportShowsAPreviewAndReadsTheColumns)
{
    WriteSemicolonFile(PathOf("pressure.txt"));
    wxString raw, firstCells, labels, names;
    m_hook.answer = [&](wxDialog* shown) {
        auto* dialog = dynamic_cast<CTextImportDlg*>(shown);
        if (!dialog)
            return static_cast<int>(wxID_CANCEL);
        SetSemicolonLayout(*dialog);
        dialog->UpdatePreview();
        raw = dialog->GetRawText()->GetValue();
        wxGrid* grid = dialog->GetPreviewGrid();
        firstCells = grid->GetCellValue(0, 0) + "|" + grid->GetCellValue(0, 1) + "|" + grid->GetCellValue(9, 1);
        labels = grid->GetColLabelValue(0) + "|" + grid->GetColLabelValue(1);
        wxGrid* titles = dialog->GetTitleGrid();
        names = titles->GetCellValue(0, 0) + "|" + titles->GetCellValue(1, 0) + "|" + titles->GetCellValue(0, 1) +
                "|" + titles->GetCellValue(1, 1);
        return static_cast<int>(wxID_OK);
    };
    m_ui_script.open_path = wxString::FromUTF8(PathOf("pressure.txt"));
    Command(11068);
    ASSERT_EQ(m_hook.shown, 1);

    // What the dialog showed: the header lines and ten data rows, the rows split
    // from the second field on, the names from rows 1 and 2.
    EXPECT_TRUE(raw.StartsWith("Time;Pressure;Flow\ns;mmHg;l/s\n0,00;0,5;0,25\n")) << raw;
    EXPECT_EQ(raw.Freq('\n'), 12);
    EXPECT_EQ(firstCells, "0,5|0,25|18,25");
    EXPECT_EQ(labels, "Pressure|Flow");
    EXPECT_EQ(names, "Pressure|mmHg|Flow|l/s");

    // What the import made of it.
    ASSERT_EQ(Module().GetBlockList().size(), 1u) << (m_log.messages.empty() ? "" : m_log.messages.back());
    COnlineBlock& block = Module().GetBlockList().front();
    EXPECT_EQ(block.GetPointCount(), 20);
    const CAcquisitionSettings& settings = Module().GetAcquisitionSettings();
    EXPECT_EQ(settings.m_ain_settings[0].GetTitle(), "Pressure");
    EXPECT_EQ(settings.m_ain_settings[1].GetTitle(), "Flow");
    const CDataChannel* pressure = block.FindDataChannel(0);
    const CDataChannel* flow = block.FindDataChannel(1);
    ASSERT_NE(pressure, nullptr);
    ASSERT_NE(flow, nullptr);
    for (int k = 0; k < 20; ++k)
    {
        EXPECT_FLOAT_EQ(pressure->GetSample(k), k + 0.5f) << k;
        EXPECT_FLOAT_EQ(flow->GetSample(k), 2.0f * k + 0.25f) << k;
    }
    EXPECT_EQ(m_frame->GetStatusBar()->GetStatusText(0), "File Imported");
    // Saved beside the text file.
    EXPECT_TRUE(std::filesystem::exists(PathOf("pressure.kymdata")));
    EXPECT_EQ(m_frame->GetFilePath(), wxString::FromUTF8(PathOf("pressure.kymdata")));
    // The layout is kept with the document for the next import.
    EXPECT_EQ(m_doc->GetTextImportParameters().m_delimiters, ";");
    EXPECT_EQ(m_doc->GetTextImportParameters().m_decimal_point, L',');
    // Confirmed by the user: a batch import may use it.
    EXPECT_FALSE(m_doc->GetTextImportParameters().m_not_preset);
}

TEST_F(TextImportCommandTest, CancelledOrBadImportChangesNothing)
{
    WriteSemicolonFile(PathOf("pressure.txt"));
    const size_t before = Module().GetBlockList().size();
    m_ui_script.open_path = wxString::FromUTF8(PathOf("pressure.txt"));
    Command(11068); // the dialog is cancelled
    EXPECT_EQ(m_hook.shown, 1);
    EXPECT_EQ(Module().GetBlockList().size(), before);
    EXPECT_FALSE(std::filesystem::exists(PathOf("pressure.kymdata")));

    // A file that vanished between the file dialog and OK: a clear error, nothing saved.
    m_hook.shown = 0;
    m_hook.answer = [&](wxDialog* shown) {
        auto* dialog = dynamic_cast<CTextImportDlg*>(shown);
        if (!dialog)
            return static_cast<int>(wxID_CANCEL);
        SetSemicolonLayout(*dialog);
        std::filesystem::remove(PathOf("pressure.txt"));
        return static_cast<int>(wxID_OK);
    };
    Command(11068);
    EXPECT_EQ(m_hook.shown, 1);
    EXPECT_EQ(Module().GetBlockList().size(), before);
    EXPECT_FALSE(std::filesystem::exists(PathOf("pressure.kymdata")));
    ASSERT_FALSE(m_log.messages.empty());
    EXPECT_TRUE(m_log.messages.back().Contains("Error! Importing file:")) << m_log.messages.back();
}

namespace
{
std::string TextImportFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Confirms the text-import dialog with the semicolon layout in the load mode.
CDialogAnswers::Answer ConfirmSemicolonLayout(int load_mode)
{
    return [load_mode](wxDialog* shown) {
        auto* dialog = dynamic_cast<CTextImportDlg*>(shown);
        if (!dialog)
            return static_cast<int>(wxID_CANCEL);
        SetSemicolonLayout(*dialog, load_mode);
        dialog->UpdatePreview();
        return static_cast<int>(wxID_OK);
    };
}

class TextImportIntoOpenFileTest : public CScriptedFrameFixture
{
protected:
    std::string PathOf(const std::string& name) const { return (m_dir.Path() / name).string(); }
    wxString WxPathOf(const std::string& name) const { return wxString::FromUTF8(PathOf(name)); }
    CDialogAnswers m_answers;
};
} // namespace

// Modes "Current File: Append Data" and "Current File: Append Channels" with a
// data file open: the import asks before it saves into that file. Yes adds and
// saves; No adds and leaves the file as it was; Cancel changes nothing.
TEST_F(TextImportIntoOpenFileTest, AddingToTheOpenFileAsksBeforeSavingIntoIt)
{
    struct Case
    {
        const char* what;
        int mode;
        int answer;
        size_t blocks_after;     // in the document after the import
        size_t channels_after;   // channels with a title from the files
    } cases[] = {
        {"append data, yes", CTextImportParameters::LOAD_APPEND_DATA, wxID_YES, 2, 2},
        {"append data, no", CTextImportParameters::LOAD_APPEND_DATA, wxID_NO, 2, 2},
        {"append data, cancel", CTextImportParameters::LOAD_APPEND_DATA, wxID_CANCEL, 1, 2},
        {"append channels, yes", CTextImportParameters::LOAD_APPEND_CHANNELS, wxID_YES, 1, 4},
        {"append channels, no", CTextImportParameters::LOAD_APPEND_CHANNELS, wxID_NO, 1, 4},
        {"append channels, cancel", CTextImportParameters::LOAD_APPEND_CHANNELS, wxID_CANCEL, 1, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        for (const char* name : {"run.kymdata", "more.kymdata"})
            std::filesystem::remove(PathOf(name));
        WriteSemicolonFile(PathOf("run.txt"));
        WriteSemicolonFile(PathOf("more.txt"));
        // run.txt becomes the open data file run.kymdata.
        m_answers.answers.push_back(ConfirmSemicolonLayout(CTextImportParameters::LOAD_NEW_FILE));
        m_ui_script.open_path = WxPathOf("run.txt");
        Command(11068);
        ASSERT_EQ(m_frame->GetFilePath(), WxPathOf("run.kymdata"));
        ASSERT_EQ(Module().GetBlockList().size(), 1u);
        const std::string saved = TextImportFileBytes(PathOf("run.kymdata"));
        ASSERT_FALSE(saved.empty());

        m_answers.messages.clear();
        m_answers.answers.push_back(ConfirmSemicolonLayout(c.mode));
        m_answers.answers.push_back(CDialogAnswers::Reply(c.answer));
        m_ui_script.open_path = WxPathOf("more.txt");
        Command(11068);

        ASSERT_TRUE(m_answers.answers.empty());
        ASSERT_EQ(m_answers.messages.size(), 1u);
        EXPECT_TRUE(m_answers.messages[0].Contains("run.kymdata")) << m_answers.messages[0];
        // The data went into the open document, which keeps its name.
        EXPECT_EQ(m_frame->GetFilePath(), WxPathOf("run.kymdata"));
        EXPECT_FALSE(std::filesystem::exists(PathOf("more.kymdata")));
        EXPECT_EQ(Module().GetBlockList().size(), c.blocks_after);
        const std::vector<CChannelUnitsSettings>& channels = Module().GetAcquisitionSettings().m_ain_settings;
        ASSERT_GE(channels.size(), c.channels_after);
        if (c.channels_after == 4)
            EXPECT_EQ(channels[2].GetTitle() + "|" + channels[3].GetTitle(), "Pressure|Flow");
        if (c.answer != wxID_YES)
        {
            EXPECT_EQ(TextImportFileBytes(PathOf("run.kymdata")), saved);
            // Cancelled: the document keeps the layout of its own import too.
            if (c.answer == wxID_CANCEL)
                EXPECT_EQ(m_doc->GetTextImportParameters().m_load_mode, CTextImportParameters::LOAD_NEW_FILE);
            // Unsaved: the save question will come before the next document.
            m_ui_script.answer = ESaveAnswer::No;
            continue;
        }
        // Saved into the open file: read back, it holds what was added.
        EXPECT_NE(TextImportFileBytes(PathOf("run.kymdata")), saved);
        m_frame->OpenFile(WxPathOf("run.kymdata"));
        ASSERT_EQ(Module().GetBlockList().size(), c.blocks_after);
        const COnlineBlock& last = Module().GetBlockList().back();
        const CDataChannel* pressure = last.FindDataChannel(c.channels_after == 4 ? 2 : 0);
        ASSERT_NE(pressure, nullptr);
        for (int k = 0; k < 20; k += 7)
            EXPECT_FLOAT_EQ(pressure->GetSample(k), k + 0.5f) << k;
    }
}

// A new document's data file beside the text file is never written over one
// that is already there: the import is saved under the first free name beside
// it, the user is told both names, and no question about the open file comes up.
TEST_F(TextImportIntoOpenFileTest, AnExistingDataFileIsNeverOverwritten)
{
    const std::string keep = "a data file of an earlier run";
    struct Case
    {
        int mode;
        const char* saved_as;
    } cases[] = {
        {CTextImportParameters::LOAD_DEFAULT_SETTINGS, "taken_2.kymdata"},
        {CTextImportParameters::LOAD_NEW_FILE, "taken_3.kymdata"}, // taken_2 is there now too
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mode);
        WriteSemicolonFile(PathOf("taken.txt"));
        std::ofstream(PathOf("taken.kymdata"), std::ios::binary) << keep;
        const std::string before_2 = TextImportFileBytes(PathOf("taken_2.kymdata"));
        m_answers.messages.clear();
        m_log.messages.clear();
        m_answers.answers.push_back(ConfirmSemicolonLayout(c.mode));
        m_ui_script.open_path = WxPathOf("taken.txt");
        m_ui_script.answer = ESaveAnswer::No;
        Command(11068);
        EXPECT_TRUE(m_answers.answers.empty());
        EXPECT_TRUE(m_answers.messages.empty());
        EXPECT_EQ(TextImportFileBytes(PathOf("taken.kymdata")), keep);
        if (!before_2.empty())
            EXPECT_EQ(TextImportFileBytes(PathOf("taken_2.kymdata")), before_2);
        EXPECT_EQ(m_frame->GetFilePath(), WxPathOf(c.saved_as));
        ASSERT_FALSE(m_log.messages.empty());
        EXPECT_TRUE(m_log.messages.back().Contains("taken.kymdata")) << m_log.messages.back();
        EXPECT_TRUE(m_log.messages.back().Contains(c.saved_as)) << m_log.messages.back();
        // The file under the new name holds the imported samples.
        m_frame->OpenFile(WxPathOf(c.saved_as));
        ASSERT_EQ(Module().GetBlockList().size(), 1u);
        const CDataChannel* pressure = Module().GetBlockList().front().FindDataChannel(0);
        ASSERT_NE(pressure, nullptr);
        ASSERT_EQ(pressure->GetSampleCount(), 20);
        for (int k = 0; k < 20; k += 3)
            EXPECT_FLOAT_EQ(pressure->GetSample(k), k + 0.5f) << k;
    }
}

}  // namespace TextImportCommandTestFile
