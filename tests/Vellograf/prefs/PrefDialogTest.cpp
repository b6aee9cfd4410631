// The preferences dialog: the pages a caller's mask builds, the preferences file
// written and read by the Options page's Export and Import buttons, and OK or
// Cancel through the frame's Preferences command (Edit > Preferences).
#include "prefs/PrefDialog.h"

#include "charts/KymBaseChart.h"
#include "datamodule/DataModule.h"
#include "prefs/DsplPrefPanel.h"

#include "Vellograf/frame/DialogAnswers.h"
#include "Vellograf/prefs/ColourChoiceAnswer.h"
#include "Vellograf/frame/ScriptedFrameFixture.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/notebook.h>
#include <wx/spinctrl.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace PrefDialogTestFile
{

namespace
{
constexpr int PREFERENCES_COMMAND = 5022;

// The dialog with its file choice answered by the test.
class CAnsweredPrefDialog : public CPrefDialog
{
public:
    using CPrefDialog::CPrefDialog;
    wxString chosen;
    std::vector<bool> asked;   // true: a file to write

protected:
    wxString ChoosePreferencesFile(bool save) override
    {
        asked.push_back(save);
        return chosen;
    }
};

std::vector<wxString> PageTitles(const CPrefDialog& dialog)
{
    std::vector<wxString> titles;
    for (size_t i = 0; i < dialog.GetNotebook()->GetPageCount(); ++i)
        titles.push_back(dialog.GetNotebook()->GetPageText(i));
    return titles;
}

std::vector<int> PageIds(const CPrefDialog& dialog)
{
    std::vector<int> ids;
    for (size_t i = 0; i < dialog.GetNotebook()->GetPageCount(); ++i)
        ids.push_back(dialog.GetNotebook()->GetPage(i)->GetId());
    return ids;
}

// The lines of a text file, line ends removed.
std::vector<std::string> Lines(const wxString& path)
{
    std::ifstream in(path.ToStdString(), std::ios::binary);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line))
    {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// The numbers after "KEY:" on the file's line for the key.
std::vector<int> Values(const std::vector<std::string>& lines, const std::string& key)
{
    std::vector<int> values;
    for (const std::string& line : lines)
    {
        if (line.rfind(key + ":", 0) != 0)
            continue;
        std::stringstream rest(line.substr(key.size() + 1));
        std::string token;
        while (std::getline(rest, token, ':'))
            if (token.find_first_not_of(' ') != std::string::npos)
                values.push_back(std::stoi(token));
    }
    return values;
}

template <class T>
T* PageControl(CPrefDialog* dialog, int id)
{
    CDsplPrefPanel* page = dialog ? dialog->GetDsplPrefPanel() : nullptr;
    return page ? dynamic_cast<T*>(page->FindWindow(id)) : nullptr;
}

class PrefDialogTest : public CScriptedFrameFixture
{
protected:
    void SetUp() override
    {
        CScriptedFrameFixture::SetUp();
        m_old_foreground = GetProgramForegroundColour();
        SetProgramForegroundColour(wxColour(0, 0, 0));
        m_path = wxString::FromUTF8((m_dir.Path() / "lab.kympref").string());
    }
    void TearDown() override
    {
        SetProgramForegroundColour(m_old_foreground);
        CScriptedFrameFixture::TearDown();
    }
    // The document's settings with the number of stimulator outputs.
    CAcquisitionSettings Settings(int outputs)
    {
        CAcquisitionSettings settings = m_doc->GetAcquisitionSettings();
        settings.m_num_outputs = outputs;
        return settings;
    }

    wxColour m_old_foreground;
    wxString m_path;
};
}   // namespace

// The caller's mask chooses the pages; they come in the notebook's fixed order.
// The macro page is not part of the program yet, and settings without outputs
// never get a stimulator page.
TEST_F(PrefDialogTest, MaskChoosesThePagesInTheirOrder)
{
    const struct
    {
        int mask;
        int outputs;
        std::vector<wxString> titles;
        std::vector<int> ids;
        int mask_after;
    } rows[] = {
        {255, 2, {"Channel", "Stimulator", "Views", "Options", "Events", "Hardware"},
         {16571, 16573, 16997, 16572, 16575, 16576}, 1 | 4 | 128 | 8 | 32 | 64},
        {191, 2, {"Channel", "Stimulator", "Views", "Options", "Events"}, {16571, 16573, 16997, 16572, 16575},
         1 | 4 | 128 | 8 | 32},
        {4, 1, {"Stimulator"}, {16573}, 4},
        {255, 0, {"Channel", "Views", "Options", "Events", "Hardware"}, {16571, 16997, 16572, 16575, 16576},
         1 | 128 | 8 | 32 | 64},
        {32, 0, {"Events"}, {16575}, 32},
        {8 | 64, 0, {"Options", "Hardware"}, {16572, 16576}, 8 | 64},
        {4, 0, {}, {}, 0},
        {128, 2, {"Views"}, {16997}, 128},
    };
    for (const auto& row : rows)
    {
        CPrefDialog dialog(m_frame, row.mask, Settings(row.outputs));
        EXPECT_EQ(dialog.GetId(), 13875);
        EXPECT_EQ(dialog.GetTitle(), wxT("Preferences Dialog"));
        EXPECT_EQ(dialog.GetNotebook()->GetId(), 16570);
        EXPECT_EQ(PageTitles(dialog), row.titles) << row.mask;
        EXPECT_EQ(PageIds(dialog), row.ids) << row.mask;
        EXPECT_EQ(dialog.GetPageMask(), row.mask_after) << row.mask;
        EXPECT_EQ(dialog.GetDsplPrefPanel() != nullptr, (row.mask_after & 8) != 0) << row.mask;
    }
}

// Export writes the page as it is now, OK or not: the file holds one display
// settings block with the colours and widths shown, and says "File Saved" only
// once it is written. The program's foreground colour stays until OK.
TEST_F(PrefDialogTest, ExportWritesThePageAsShown)
{
    CAnsweredPrefDialog dialog(m_frame, 191, Settings(0));
    dialog.ReadSettingsFromDocument(*m_doc);
    CDialogAnswers answers;
    answers.answers.push_back(PickColour(wxColour(11, 22, 33)));    // Raw Data Channel Bar Color
    answers.answers.push_back(PickColour(wxColour(44, 55, 66)));    // ForeGround Color
    ClickButton(dialog.GetDsplPrefPanel(), 16577);
    ClickButton(dialog.GetDsplPrefPanel(), 16604);
    PageControl<wxSpinCtrl>(&dialog, 16586)->SetValue(7);         // Graph Line Width
    dialog.chosen = m_path;
    ClickButton(&dialog, 16603);

    ASSERT_EQ(dialog.asked, std::vector<bool>{true});
    ASSERT_EQ(answers.messages.size(), 1u);
    EXPECT_EQ(answers.messages[0], wxT("File Saved: ") + m_path);
    const std::vector<std::string> lines = Lines(m_path);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "BEGIN_DISPLAY_SETTINGS");
    EXPECT_EQ(lines.back(), "END_DISPLAY_SETTINGS");
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "BEGIN_DISPLAY_SETTINGS"), 1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "END_DISPLAY_SETTINGS"), 1);
    EXPECT_EQ(Values(lines, "RAW_CH_BAR"), (std::vector<int>{11, 22, 33}));
    EXPECT_EQ(Values(lines, "FOREGROUND_COLOUR"), (std::vector<int>{44, 55, 66}));
    const std::vector<int> background = Values(lines, "GRAPH_BACKGROUND");
    ASSERT_EQ(background.size(), 4u);
    EXPECT_EQ(background[3], 7);

    // Neither the program nor the document has taken anything yet.
    EXPECT_EQ(GetProgramForegroundColour(), wxColour(0, 0, 0));
    EXPECT_NE(Module().GetDisplaySettings().m_raw_ch_bar, wxColour(11, 22, 33));
    EXPECT_NE(Module().GetDisplaySettings().m_graph_line_width, 7);
}

// An export that cannot be written says so, naming the file, and never "File Saved";
// a cancelled file choice does nothing.
TEST_F(PrefDialogTest, ExportThatCannotBeWrittenIsSaid)
{
    CAnsweredPrefDialog dialog(m_frame, 191, Settings(0));
    dialog.ReadSettingsFromDocument(*m_doc);
    CDialogAnswers answers;
    dialog.chosen = wxString::FromUTF8((m_dir.Path() / "no-such-folder" / "lab.kympref").string());
    ClickButton(&dialog, 16603);
    ASSERT_EQ(answers.messages.size(), 1u);
    EXPECT_FALSE(answers.messages[0].Contains(wxT("File Saved"))) << answers.messages[0];
    EXPECT_TRUE(answers.messages[0].Contains(dialog.chosen)) << answers.messages[0];
    EXPECT_FALSE(wxFileExists(dialog.chosen));

    dialog.chosen.clear();
    ClickButton(&dialog, 16603);
    EXPECT_EQ(answers.messages.size(), 1u);
}

// Import shows the file's values on the page, foreground colour included; Cancel
// afterwards leaves the document's and the program's display settings as they
// were. A damaged file is refused with a message naming it and changes nothing.
TEST_F(PrefDialogTest, ImportShowsTheFileAndCancelKeepsEverything)
{
    {
        std::ofstream file(m_path.ToStdString(), std::ios::binary);
        file << "BEGIN_DISPLAY_SETTINGS\r\n"
                "RAW_CH_BAR: 1: 2: 3:\r\n"
                "FOREGROUND_COLOUR: 90: 80: 70:\r\n"
                "GRAPH_BACKGROUND: 250: 240: 230: 4:\r\n"
                "MAIN_CURSOR: 0: 128: 0: 3: 9:\r\n"
                "DATA_PRECISION: 6\r\n"
                "SOCKET_SERVER_PORT: 3000\r\n"
                "END_DISPLAY_SETTINGS\r\n";
    }
    const wxString damaged = wxString::FromUTF8((m_dir.Path() / "cut.kympref").string());
    {
        std::ofstream file(damaged.ToStdString(), std::ios::binary);
        file << "BEGIN_DISPLAY_SETTINGS\r\nRAW_CH_BAR: 200: 0: 0:\r\nDATA_PRECISION: 9\r\n";
    }
    const CDisplaySettings before = Module().GetDisplaySettings();
    CkymBaseChart::SharedSettings() = before;

    CAnsweredPrefDialog dialog(m_frame, 191, Settings(0));
    dialog.ReadSettingsFromDocument(*m_doc);
    CDialogAnswers answers;
    dialog.chosen = damaged;
    ClickButton(&dialog, 16602);
    ASSERT_EQ(answers.messages.size(), 1u);
    EXPECT_TRUE(answers.messages[0].Contains(damaged)) << answers.messages[0];
    EXPECT_FALSE(answers.messages[0].Contains(wxT("Preferences Imported")));
    EXPECT_EQ(PageControl<wxSpinCtrl>(&dialog, 16593)->GetValue(), before.m_data_precision);
    EXPECT_EQ(PageControl<wxButton>(&dialog, 16577)->GetBackgroundColour(), before.m_raw_ch_bar);
    EXPECT_EQ(GetProgramForegroundColour(), wxColour(0, 0, 0));

    dialog.chosen = m_path;
    ClickButton(&dialog, 16602);
    ASSERT_EQ(dialog.asked, (std::vector<bool>{false, false}));
    ASSERT_EQ(answers.messages.size(), 2u);
    EXPECT_EQ(answers.messages[1], wxT("Preferences Imported: ") + m_path);
    EXPECT_EQ(PageControl<wxButton>(&dialog, 16577)->GetBackgroundColour(), wxColour(1, 2, 3));
    EXPECT_EQ(PageControl<wxButton>(&dialog, 16604)->GetBackgroundColour(), wxColour(90, 80, 70));
    EXPECT_EQ(PageControl<wxButton>(&dialog, 16584)->GetBackgroundColour(), wxColour(250, 240, 230));
    EXPECT_EQ(PageControl<wxSpinCtrl>(&dialog, 16586)->GetValue(), 4);
    EXPECT_EQ(PageControl<wxButton>(&dialog, 16585)->GetBackgroundColour(), wxColour(0, 128, 0));
    EXPECT_EQ(PageControl<wxSpinCtrl>(&dialog, 16587)->GetValue(), 3);
    EXPECT_EQ(PageControl<wxSpinCtrl>(&dialog, 16588)->GetValue(), 9);
    EXPECT_EQ(PageControl<wxSpinCtrl>(&dialog, 16593)->GetValue(), 6);
    EXPECT_EQ(PageControl<wxChoice>(&dialog, 16598)->GetStringSelection(), wxT("3000"));

    // Cancel: the dialog goes without OK.
    EXPECT_EQ(GetProgramForegroundColour(), wxColour(0, 0, 0));
    EXPECT_EQ(Module().GetDisplaySettings().m_raw_ch_bar, before.m_raw_ch_bar);
    EXPECT_EQ(Module().GetDisplaySettings().m_data_precision, before.m_data_precision);
    EXPECT_EQ(Module().GetDisplaySettings().m_socket_server_port, before.m_socket_server_port);
    EXPECT_EQ(CkymBaseChart::SharedSettings().m_raw_ch_bar, before.m_raw_ch_bar);
    EXPECT_EQ(CkymBaseChart::SharedSettings().m_graph_background, before.m_graph_background);
}

// Edit > Preferences opens the dialog on the document; what the user changes on
// the Options page reaches the data module, the charts and the program only with
// OK, and OK applies the acquisition settings again (the display width becomes
// the preferred one). Cancel changes nothing.
TEST_F(PrefDialogTest, PreferencesCommandAppliesTheOptionsOnOk)
{
    const CDisplaySettings before = Module().GetDisplaySettings();
    CkymBaseChart::SharedSettings() = before;
    ASSERT_NE(before.m_graph_line_width, 6);
    ASSERT_NE(before.m_data_precision, 7);
    const int32_t port_before = before.m_socket_server_port;

    const auto edit = [](int result) {
        return [result](wxDialog* shown) {
            auto* dialog = dynamic_cast<CPrefDialog*>(shown);
            if (!dialog || !PageControl<wxSpinCtrl>(dialog, 16586))
                return static_cast<int>(wxID_CANCEL);
            PageControl<wxSpinCtrl>(dialog, 16586)->SetValue(6);   // Graph Line Width
            PageControl<wxSpinCtrl>(dialog, 16593)->SetValue(7);   // Data display precision
            dialog->GetDsplPrefPanel()->ShowForeground(wxColour(100, 0, 0));
            return result;
        };
    };
    CDialogAnswers answers;
    answers.answers.push_back(edit(wxID_CANCEL));
    Command(PREFERENCES_COMMAND);
    ASSERT_EQ(answers.titles, std::vector<wxString>{wxT("Preferences Dialog")});
    EXPECT_EQ(Module().GetDisplaySettings().m_graph_line_width, before.m_graph_line_width);
    EXPECT_EQ(Module().GetDisplaySettings().m_data_precision, before.m_data_precision);
    EXPECT_EQ(CkymBaseChart::SharedSettings().m_graph_line_width, before.m_graph_line_width);
    EXPECT_EQ(GetProgramForegroundColour(), wxColour(0, 0, 0));

    m_doc->SetPreferedDisplayTime(m_doc->GetDisplayTime() + 3.0);
    answers.answers.push_back(edit(wxID_OK));
    Command(PREFERENCES_COMMAND);
    ASSERT_EQ(answers.titles.size(), 2u);
    EXPECT_EQ(Module().GetDisplaySettings().m_graph_line_width, 6);
    EXPECT_EQ(Module().GetDisplaySettings().m_data_precision, 7);
    EXPECT_EQ(Module().GetDisplaySettings().m_socket_server_port, port_before);
    EXPECT_EQ(CkymBaseChart::SharedSettings().m_graph_line_width, 6);
    EXPECT_EQ(CkymBaseChart::SharedSettings().m_data_precision, 7);
    EXPECT_EQ(GetProgramForegroundColour(), wxColour(100, 0, 0));
    EXPECT_EQ(m_doc->GetPreferedDisplayTime(), m_doc->GetDisplayTime());
}

// OK from a dialog without the Options page still hands back the display
// settings taken at opening and applies the acquisition settings again.
TEST_F(PrefDialogTest, OkWithoutOptionsPageStillAppliesTheCopies)
{
    const int32_t opened_width = Module().GetDisplaySettings().m_graph_line_width;
    CPrefDialog dialog(m_frame, 128, Settings(0));
    dialog.ReadSettingsFromDocument(*m_doc);
    Module().GetDisplaySettings().m_graph_line_width = opened_width == 9 ? 8 : 9;
    m_doc->SetPreferedDisplayTime(m_doc->GetDisplayTime() + 2.0);
    dialog.SaveSettingsToDocument(*m_doc);
    EXPECT_EQ(Module().GetDisplaySettings().m_graph_line_width, opened_width);
    EXPECT_EQ(CkymBaseChart::SharedSettings().m_graph_line_width, opened_width);
    EXPECT_EQ(m_doc->GetPreferedDisplayTime(), m_doc->GetDisplayTime());
}

}   // namespace PrefDialogTestFile
