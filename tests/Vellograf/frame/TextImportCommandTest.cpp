// File > Import of a delimited text file in the running frame: the text-import
// dialog, answered through the toolkit's modal-dialog hook, previews the file and
// returns its layout; the imported channels must hold the values the test wrote.
#include "frame/MainFrame.h"
#include "shared/TextImportDlg.h"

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
#include <string>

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
void SetSemicolonLayout(CTextImportDlg& dialog)
{
    dialog.GetLoadModeChoice()->SetSelection(CTextImportParameters::LOAD_NEW_FILE);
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

TEST(TextImportDlgTest, FieldsAndNominalSpeeds)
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
    EXPECT_EQ(CTextImportDlg::NominalSpeed(30.0f), 50.0f);
    EXPECT_EQ(CTextImportDlg::NominalSpeed(100.0f), 100.0f);
    EXPECT_EQ(CTextImportDlg::NominalSpeed(101.0f), 200.0f);
    EXPECT_EQ(CTextImportDlg::NominalSpeed(1000000.0f), 1000000.0f);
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
