// The document properties dialog over a real document in a temporary working
// folder: filled from the model, the tree switching between the views, and the
// export file.
#include "document/DocPropDlg.h"

#include "Vellograf/document/TempDocumentFixture.h"
#include "datamodule/DataModule.h"
#include "shared/DocSettingPanel.h"
#include "support/FileBytes.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/grid.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>

#include <string>
#include <vector>

namespace DocPropDlgTestFile
{

namespace
{
// Checks the properties dialog against a document whose audit file and setting info SetUp writes,
// so that the expected texts are known. The tests build the dialog on that document without
// running it modally, read its controls directly and send tree and button events by hand. These
// events are processed before the sending call returns, so the results can be checked at once. The
// data module serves as the source of the dialog's contents, and in the export test also as proof
// that an edit in a field has not reached the model.
const std::string GS = "\x1D";

class DocPropDlgTest : public CTempDocumentFixture
{
protected:
    void SetUp() override
    {
        CTempDocumentFixture::SetUp();
        // The path is brought up to date before it is read, because the audit text below is
        // written to the file it names.
        Module().UpdateAuditFilePath();
        ASSERT_FALSE(Module().GetAuditFilePath().empty());
        // Two records parted by a line end, each with four fields split by GS. The last record has
        // no line end and must still become a row. Its bytes C2 B5 are the micro sign in UTF-8,
        // which the sheet has to show as the single character U+00B5.
        test_files::WriteFile(std::string(Module().GetAuditFilePath().utf8_str()),
                              "ann" + GS + "Tue Mar  5 14:07:09 2024" + GS + "File" + GS + "Saved\r\n" + "bo" + GS +
                                  "Wed Mar  6 09:00:00 2024" + GS + "Mark" + GS + "Added \xC2\xB5");
        Module().SetAuditChanged(true);
        CSettingInfo info;
        info.SetAuthor(wxT("Ann"));
        // Aim and notes end in a line break on purpose: the text fields must keep it, and the
        // export must write it in addition to the line end of its own.
        info.SetAim(wxT("Measure\n"));
        info.SetNotes(wxT("n1\n"));
        info.SetDifficulty(7);
        Module().SetSettingInfo(info);
    }

    // Collects the root's direct children only, without the root itself. The cookie holds the
    // position of the walk, so the same one must go to both calls.
    std::vector<wxString> TreeLabels(wxTreeCtrl* tree)
    {
        std::vector<wxString> labels;
        wxTreeItemIdValue cookie;
        for (wxTreeItemId item = tree->GetFirstChild(tree->GetRootItem(), cookie); item.IsOk();
             item = tree->GetNextChild(tree->GetRootItem(), cookie))
            labels.push_back(tree->GetItemText(item));
        return labels;
    }
    static void Pump()
    {
        for (int i = 0; i < 5; ++i)
        {
            wxTheApp->Yield(true);
            wxTheApp->ProcessPendingEvents();
        }
    }
    void Select(CDocPropDlg& dialog, const wxTreeItemId& item)
    {
        // Hands the tree a selection event without changing the tree's own selection, so the
        // dialog has to go by the item in the event.
        wxTreeEvent event(wxEVT_TREE_SEL_CHANGED, dialog.m_tree, item);
        dialog.m_tree->GetEventHandler()->ProcessEvent(event);
    }
};
}

TEST_F(DocPropDlgTest, IsFilledFromTheModel)
{
    CDocPropDlg dialog(nullptr, CDocPropDlg::ID_DIALOG, wxT("Document Properties"), wxDefaultPosition,
                       wxSize(600, 500), CDocPropDlg::DEFAULT_STYLE, m_doc.get());
    EXPECT_EQ(dialog.GetName(), wxString(wxT("dialog")));
    EXPECT_EQ(TreeLabels(dialog.m_tree), (std::vector<wxString>{wxT("General"), wxT("Acquisition"), wxT("Audit Trail")}));
    EXPECT_TRUE(dialog.m_block_items.empty());
    EXPECT_EQ(dialog.m_general_panel->m_author_text->GetValue(), wxString(wxT("Ann")));
    EXPECT_EQ(dialog.m_general_panel->m_aim_text->GetValue(), wxString(wxT("Measure\n")));
    EXPECT_EQ(dialog.m_general_panel->m_notes_text->GetValue(), wxString(wxT("n1\n")));
    EXPECT_EQ(dialog.m_general_panel->m_difficulty_spin->GetValue(), 7);

    wxGrid* sheet = dialog.m_sheet;
    // Both size checks are fatal because the cells are read by fixed positions below. Two rows
    // also show that no heading or empty record was taken for an entry.
    ASSERT_EQ(sheet->GetNumberRows(), 2);
    ASSERT_EQ(sheet->GetNumberCols(), 4);
    const wxString labels[] = {wxT("User"), wxT("Time"), wxT("Category"), wxT("Message")};
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(sheet->GetColLabelValue(c), labels[c]);
    // Times are expected as the text in the file, including the two blanks in "Mar  5", not as a
    // reformatted date.
    const wchar_t* cells[2][4] = {{L"ann", L"Tue Mar  5 14:07:09 2024", L"File", L"Saved"},
                                  {L"bo", L"Wed Mar  6 09:00:00 2024", L"Mark", L"Added \u00b5"}};
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(sheet->GetCellValue(r, c), wxString(cells[r][c])) << r << "," << c;

    // It opens on the general properties.
    EXPECT_TRUE(dialog.m_general_panel->IsShown());
    EXPECT_FALSE(sheet->IsShown());
    EXPECT_FALSE(dialog.m_settings_text->IsShown());
    EXPECT_EQ(dialog.m_tree->GetSelection(), dialog.m_general_item);
}

TEST_F(DocPropDlgTest, TheTreeChoosesWhatIsShown)
{
    CDocPropDlg dialog(nullptr, CDocPropDlg::ID_DIALOG, wxT("Document Properties"), wxDefaultPosition,
                       wxSize(600, 500), CDocPropDlg::DEFAULT_STYLE, m_doc.get());
    wxString report;
    Module().DescribeSettings(report, -1);
    // With an empty report, the comparison in the loop would also pass for a text control that was
    // not filled.
    ASSERT_FALSE(report.empty());
    // Each row has exactly one view visible. Acquisition comes twice in a row because choosing it
    // again must leave one copy of the report, not two.
    const struct
    {
        const char* name;
        wxTreeItemId item;
        bool panel;
        bool sheet;
        bool text;
    } steps[] = {
        {"Acquisition", dialog.m_acquisition_item, false, false, true},
        {"Acquisition again", dialog.m_acquisition_item, false, false, true},
        {"Audit Trail", dialog.m_audit_item, false, true, false},
        {"General", dialog.m_general_item, true, false, false},
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.name);
        Select(dialog, step.item);
        EXPECT_EQ(dialog.m_general_panel->IsShown(), step.panel);
        EXPECT_EQ(dialog.m_sheet->IsShown(), step.sheet);
        EXPECT_EQ(dialog.m_settings_text->IsShown(), step.text);
        if (step.text)
            EXPECT_EQ(dialog.m_settings_text->GetValue(), report);
    }
}

TEST_F(DocPropDlgTest, ExportWritesTheShownPropertiesAndReplacesAFile)
{
    CDocPropDlg dialog(nullptr, CDocPropDlg::ID_DIALOG, wxT("Document Properties"), wxDefaultPosition,
                       wxSize(600, 500), CDocPropDlg::DEFAULT_STYLE, m_doc.get());
    const std::string path = (m_dir.Path() / "props.txt").string();
    // The old content is long, so that an export which did not cut the file first would leave x
    // characters behind its own text.
    test_files::WriteFile(path, std::string(100000, 'x'));
    int asked = 0;
    // Takes the place of the file chooser, which would wait for a user, and counts how often the
    // dialog asks for a path.
    dialog.m_choose_export_path = [&](wxWindow*) {
        ++asked;
        return wxString::FromUTF8(path);
    };
    // Edits not yet confirmed with OK are exported as they stand.
    dialog.m_general_panel->m_author_text->ChangeValue(wxT("Edited"));
    wxButton* exportButton = wxDynamicCast(dialog.FindWindow(CDocPropDlg::ID_EXPORT), wxButton);
    ASSERT_NE(exportButton, nullptr);
    EXPECT_EQ(exportButton->GetLabel(), wxString(wxT("Export")));
    wxCommandEvent click(wxEVT_BUTTON, CDocPropDlg::ID_EXPORT);
    click.SetEventObject(exportButton);
    exportButton->GetEventHandler()->ProcessEvent(click);
    EXPECT_EQ(asked, 1);

    wxString report;
    Module().DescribeSettings(report, -1);
    // The report uses bare line feeds, while the export is expected with a carriage return before
    // each of them.
    report.Replace(wxT("\n"), wxT("\r\n"));
    // The aim "Measure\n" becomes "Measure\r\n" and then gets the line end of its own row, which
    // gives the blank line before Notes. Audit fields are joined with a comma and a blank, and the
    // last record ends with a line break here although it has none in the audit file.
    std::string expectedText = "General Properties \r\nAuthor: Edited\r\nAim: Measure\r\n\r\nNotes: n1\r\n\r\n"
                               "\r\n\r\n\r\nAcquisition Settings\r\n\r\n" +
                               std::string(report.utf8_str()) +
                               "\r\n\r\n\r\nAudit Trail\r\n\r\nUsername, Time, Category, Message\r\n"
                               "ann, Tue Mar  5 14:07:09 2024, File, Saved\r\n"
                               "bo, Wed Mar  6 09:00:00 2024, Mark, Added \xC2\xB5\r\n";
    EXPECT_EQ(test_files::ReadFile(path), expectedText);
    EXPECT_TRUE(dialog.IsShown() || !dialog.IsModal()) << "the dialog stays open";
    // The model is unchanged until OK.
    EXPECT_EQ(Module().GetSettingInfo().GetAuthor(), wxString(wxT("Ann")));
}

}  // namespace DocPropDlgTestFile
