// File > Import of a small comma-separated file, the text-import dialog driven as
// a user drives it: boxes ticked and spin controls changed (each change refreshes
// the preview at the next idle moment), a title typed into the title grid, the
// Preview button, then OK. The preview's cells and the document's channels must
// hold what the file holds, read off by hand.
#include "frame/MainFrame.h"
#include "shared/TextImportDlg.h"

#include "../frame/DialogAnswers.h"
#include "../frame/ScriptedFrameFixture.h"
#include "datamodule/DataModule.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>

#include <filesystem>
#include <vector>

namespace TextImportDlgTestFile
{

namespace
{
// What a user's change of a control sends, after the control shows the value.
void Tick(CTextImportDlg* dialog, wxCheckBox* box, bool on)
{
    box->SetValue(on);
    wxCommandEvent event(wxEVT_CHECKBOX, box->GetId());
    event.SetEventObject(box);
    event.SetInt(on ? 1 : 0);
    dialog->ProcessWindowEvent(event);
}
void Spin(CTextImportDlg* dialog, wxSpinCtrl* spin, int value)
{
    spin->SetValue(value);
    wxSpinEvent event(wxEVT_SPINCTRL, spin->GetId());
    event.SetEventObject(spin);
    event.SetPosition(value);
    dialog->ProcessWindowEvent(event);
}
void Idle(CTextImportDlg* dialog)
{
    wxIdleEvent idle;
    dialog->ProcessWindowEvent(idle);
}
wxString Row(const wxGrid* grid, int row)
{
    wxString text;
    for (int c = 0; c < grid->GetNumberCols(); ++c)
        text += (c ? "|" : "") + grid->GetCellValue(row, c);
    return text;
}
wxString ColumnLabels(const wxGrid* grid)
{
    wxString text;
    for (int c = 0; c < grid->GetNumberCols(); ++c)
        text += (c ? "|" : "") + grid->GetColLabelValue(c);
    return text;
}

class TextImportDialogRoadTest : public CScriptedFrameFixture
{
protected:
    CDialogAnswers m_answers;
};
} // namespace

TEST_F(TextImportDialogRoadTest, ACommaFileFromPreviewToTheDocument)
{
    // two_channels.csv: a title line "Time,Pressure,Flow", a units line
    // "s,mmHg,ml/s", then 12 rows k = 0..11: time k/100, pressure 1.5 + k, flow -2(k + 1).
    const std::filesystem::path file = m_dir.Path() / "two_channels.csv";
    std::filesystem::copy_file(std::filesystem::path(FixturesFolder()) / "textimport" / "two_channels.csv", file);

    struct Seen
    {
        wxString raw, titles, units, labels;
    } opening, preview, wider, previewed, narrower, no_titles, titles_back;
    wxString first_rows, last_row;
    bool pending_after_preview = true;
    m_answers.answers.push_back([&](wxDialog* shown) {
        auto* dialog = dynamic_cast<CTextImportDlg*>(shown);
        if (!dialog)
            return static_cast<int>(wxID_CANCEL);
        const auto look = [&](Seen& seen) {
            seen.raw = dialog->GetRawText()->GetValue();
            seen.titles = Row(dialog->GetTitleGrid(), 0);
            seen.units = Row(dialog->GetTitleGrid(), 1);
            seen.labels = ColumnLabels(dialog->GetPreviewGrid());
        };
        // Opened with a new document's layout: no delimiter chosen.
        Idle(dialog);
        look(opening);
        EXPECT_EQ(dialog->GetLoadModeChoice()->GetSelection(), CTextImportParameters::LOAD_NEW_FILE);
        EXPECT_EQ(dialog->GetStartRowCtrl()->GetValue(), 2);
        EXPECT_EQ(dialog->GetTitleRowCtrl()->GetValue(), 1);
        EXPECT_EQ(ColumnLabels(dialog->GetTitleGrid()), "1");

        // Comma, two channels from the third line and the second field: one refresh.
        Tick(dialog, dialog->GetDelimiterBox(','), true);
        Spin(dialog, dialog->GetChannelsCtrl(), 2);
        Spin(dialog, dialog->GetStartRowCtrl(), 3);
        Spin(dialog, dialog->GetStartColumnCtrl(), 2);
        Spin(dialog, dialog->GetUnitsRowCtrl(), 2);
        EXPECT_TRUE(dialog->IsRefreshPending());
        Idle(dialog);
        EXPECT_FALSE(dialog->IsRefreshPending());
        look(preview);
        first_rows = Row(dialog->GetPreviewGrid(), 0) + "/" + Row(dialog->GetPreviewGrid(), 1);
        last_row = Row(dialog->GetPreviewGrid(), 9);

        // A title typed into the grid; four channels taken over by Preview, which
        // reads nothing: the typed title stays, the new channels get names of their own.
        dialog->GetTitleGrid()->SetCellValue(0, 1, "Air flow");
        dialog->GetChannelsCtrl()->SetValue(4);
        ClickButton(dialog, CTextImportDlg::ID_PREVIEW);
        pending_after_preview = dialog->IsRefreshPending();
        look(previewed);
        // Back to two channels: the refresh reads the names from their rows again.
        Spin(dialog, dialog->GetChannelsCtrl(), 2);
        Idle(dialog);
        look(narrower);
        // Title row 0: no titles at once, and the refresh leaves them empty.
        Spin(dialog, dialog->GetTitleRowCtrl(), 0);
        look(no_titles);
        Idle(dialog);
        EXPECT_EQ(Row(dialog->GetTitleGrid(), 0), "|");
        Spin(dialog, dialog->GetTitleRowCtrl(), 1);
        Idle(dialog);
        look(titles_back);
        // The user's own title is what goes to the document.
        dialog->GetTitleGrid()->SetCellValue(0, 1, "Air flow");
        return static_cast<int>(wxID_OK);
    });
    m_ui_script.open_path = wxString::FromUTF8(file.string());
    Command(11068);
    ASSERT_TRUE(m_answers.answers.empty());

    EXPECT_EQ(opening.raw, "No Delimiter Selected for parsing Text File");
    EXPECT_EQ(opening.titles, "Channel 1");
    EXPECT_EQ(opening.units, "Volts");

    EXPECT_TRUE(preview.raw.StartsWith("Time,Pressure,Flow\ns,mmHg,ml/s\n0.00,1.5,-2\n")) << preview.raw;
    EXPECT_EQ(preview.raw.Freq('\n'), 12); // the two name lines and ten data rows
    EXPECT_EQ(first_rows, "1.5|-2/2.5|-4");
    EXPECT_EQ(last_row, "10.5|-20");
    EXPECT_EQ(preview.titles, "Pressure|Flow");
    EXPECT_EQ(preview.units, "mmHg|ml/s");
    EXPECT_EQ(preview.labels, "Pressure|Flow");

    EXPECT_FALSE(pending_after_preview);
    EXPECT_EQ(previewed.titles, "Pressure|Air flow|Channel 3|Channel 4");
    EXPECT_EQ(previewed.units, "mmHg|ml/s|Volts|Volts");
    EXPECT_EQ(previewed.raw, preview.raw);
    EXPECT_EQ(narrower.titles, "Pressure|Flow");
    EXPECT_EQ(narrower.labels, "Pressure|Flow");
    EXPECT_EQ(no_titles.titles, "|");
    EXPECT_EQ(no_titles.units, "mmHg|ml/s");
    EXPECT_EQ(titles_back.titles, "Pressure|Flow");

    // The document: two channels of 12 samples with the titles and units chosen.
    ASSERT_EQ(Module().GetBlockList().size(), 1u) << (m_log.messages.empty() ? "" : m_log.messages.back());
    const COnlineBlock& block = Module().GetBlockList().front();
    EXPECT_EQ(block.GetPointCount(), 12);
    const std::vector<CChannelUnitsSettings>& channels = Module().GetAcquisitionSettings().m_ain_settings;
    ASSERT_GE(channels.size(), 2u);
    EXPECT_EQ(channels[0].GetTitle(), "Pressure");
    EXPECT_EQ(channels[1].GetTitle(), "Air flow");
    EXPECT_EQ(channels[0].GetUnits(), "mmHg");
    EXPECT_EQ(channels[1].GetUnits(), "ml/s");
    const CDataChannel* pressure = block.FindDataChannel(0);
    const CDataChannel* flow = block.FindDataChannel(1);
    ASSERT_NE(pressure, nullptr);
    ASSERT_NE(flow, nullptr);
    for (int k = 0; k < 12; ++k)
    {
        EXPECT_FLOAT_EQ(pressure->GetSample(k), 1.5f + k) << k;
        EXPECT_FLOAT_EQ(flow->GetSample(k), -2.0f * (k + 1)) << k;
    }
    EXPECT_EQ(m_frame->GetFilePath(), wxString::FromUTF8((m_dir.Path() / "two_channels.kymdata").string()));
    EXPECT_TRUE(std::filesystem::exists(m_dir.Path() / "two_channels.kymdata"));
}

} // namespace TextImportDlgTestFile
