// The preferences dialog: the pages a caller's mask builds, the preferences file
// written and read by the Options page's Export and Import buttons, and OK or
// Cancel through the frame's Preferences command (Edit > Preferences).
#include "prefs/PrefDialog.h"

#include "charts/KymBaseChart.h"
#include "datamodule/DataModule.h"
#include "data/OnlineBlock.h"
#include "platform/usb/SimulatedKym55xRecorder.h"
#include "prefs/ChPrefBarPanel.h"
#include "prefs/ChPrefPanel.h"
#include "prefs/DsplPrefPanel.h"
#include "support/RecordingWait.h"
#include "support/SimulatedUsb.h"

#include "Vellograf/frame/DialogAnswers.h"
#include "Vellograf/prefs/ColourChoiceAnswer.h"
#include "Vellograf/frame/ScriptedFrameFixture.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/notebook.h>
#include <wx/spinctrl.h>

#include <algorithm>
#include <bit>
#include <memory>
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
// Settings without outputs never get a stimulator page.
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
        {255, 2, {"Channel", "Stimulator", "Views", "Macro", "Options", "Events", "Hardware"},
         {16571, 16573, 16997, 16574, 16572, 16575, 16576}, 1 | 4 | 128 | 16 | 8 | 32 | 64},
        {191, 2, {"Channel", "Stimulator", "Views", "Macro", "Options", "Events"},
         {16571, 16573, 16997, 16574, 16572, 16575}, 1 | 4 | 128 | 16 | 8 | 32},
        {4, 1, {"Stimulator"}, {16573}, 4},
        {255, 0, {"Channel", "Views", "Macro", "Options", "Events", "Hardware"},
         {16571, 16997, 16574, 16572, 16575, 16576}, 1 | 128 | 16 | 8 | 32 | 64},
        {16, 2, {"Macro"}, {16574}, 16},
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

namespace
{
// The user's edits on a dialog that really shows: `edit` runs on it once it is
// up, and then OK is pressed as a click does (the dialog's own check runs). A
// dialog still open after OK (refused) is left with Cancel; `refused` says so.
CDialogAnswers::Answer EditAndPressOk(std::function<void(CPrefDialog&)> edit, bool* refused = nullptr)
{
    return [edit, refused](wxDialog* shown) {
        auto* prefs = dynamic_cast<CPrefDialog*>(shown);
        if (!prefs)
            return static_cast<int>(wxID_CANCEL);
        prefs->CallAfter([prefs, edit, refused] {
            edit(*prefs);
            ClickButton(prefs, wxID_OK);
            const bool open = prefs->IsModal();
            if (refused)
                *refused = open;
            if (open)
                ClickButton(prefs, wxID_CANCEL);
        });
        return static_cast<int>(wxID_NONE);
    };
}

// Ticks the box of every input bar of the Channel page, as clicks do.
void TickEveryInput(CChPrefPanel& page)
{
    for (int position = 0; position < page.GetHardwareBars(); ++position)
    {
        auto* box = dynamic_cast<wxCheckBox*>(wxWindow::FindWindowById(CChPrefBarPanel::ID_CHECK, page.GetBar(position)));
        ASSERT_NE(box, nullptr);
        if (box->GetValue())
            continue;
        box->SetValue(true);
        wxCommandEvent event(wxEVT_CHECKBOX, CChPrefBarPanel::ID_CHECK);
        event.SetInt(1);
        event.SetEventObject(box);
        box->ProcessWindowEvent(event);
    }
}

wxComboBox* SpeedList(CPrefDialog& prefs)
{
    return dynamic_cast<wxComboBox*>(prefs.GetChPrefPanel()->FindWindow(CChPrefPanel::ID_SPEED_LIST));
}

// Picks the entry of the speed list as a click does; false when the list lacks it.
bool PickSpeed(CPrefDialog& prefs, const wxString& entry)
{
    wxComboBox* list = SpeedList(prefs);
    const int n = list ? list->FindString(entry, true) : wxNOT_FOUND;
    if (n == wxNOT_FOUND)
        return false;
    list->SetSelection(n);
    wxCommandEvent event(wxEVT_COMBOBOX, CChPrefPanel::ID_SPEED_LIST);
    event.SetInt(n);
    event.SetEventObject(list);
    list->ProcessWindowEvent(event);
    return true;
}
}   // namespace

// Edit > Preferences on a simulated KYM556 (ten inputs and the digital input,
// 100 kHz on each): every input ticked at 100000 samples per second records at
// that speed, which the recorder itself was set to (its timer of 200 kHz
// divided by 2) and which its samples show (10000 frames in 100 ms of its
// clock). The dialog opened again shows that speed, and OK after changing only
// an option of another page keeps it: the next recording runs at it too.
TEST_F(PrefDialogTest, TheSpeedChosenIsTheSpeedRecorded)
{
    CScopedSimulatedUsb usb("kym556:serial=2026K556RATE1,clock=manual");
    ASSERT_EQ(usb.Recorders().size(), 1u);
    auto recorder = std::dynamic_pointer_cast<CSimulatedKym55xRecorder>(usb.Recorders().front());
    ASSERT_TRUE(recorder);
    wxArrayString lines;
    ASSERT_EQ(m_doc->FindHardware(lines, 1), 1);
    const int inputs = m_doc->GetAcquisitionSettings().m_num_analog_inputs;
    ASSERT_EQ(inputs, 10);

    // 100 ms of the recorder's clock: as many frames as its speed makes.
    const auto record = [&](int32_t frames) {
        ASSERT_EQ(m_doc->Start(RECORD_TO_FILE, wxString()), 0);
        recorder->AdvanceClock(100000);
        CDataModule& module = Module();
        ASSERT_TRUE(WaitWhileRecording(nullptr, [&] { return module.GetRecordedPointCount() >= frames; }));
        EXPECT_EQ(module.GetRecordedPointCount(), frames);
        EXPECT_EQ(recorder->GetDivider(), 2) << "the recorder samples at 200 kHz / divider";
        ASSERT_EQ(m_doc->Stop(), 0);
    };

    std::vector<wxString> shown;
    CDialogAnswers answers;
    answers.answers.push_back(EditAndPressOk([&](CPrefDialog& prefs) {
        ASSERT_TRUE(prefs.GetChPrefPanel());
        TickEveryInput(*prefs.GetChPrefPanel());
        EXPECT_TRUE(PickSpeed(prefs, "100000")) << "the list stops short of the recorder's speed";
    }));
    Command(PREFERENCES_COMMAND);
    ASSERT_EQ(answers.titles, std::vector<wxString>{wxT("Preferences Dialog")});
    const CAcquisitionSettings& settings = m_doc->GetAcquisitionSettings();
    EXPECT_EQ(settings.m_speed, 100000.0);
    EXPECT_EQ(std::popcount(settings.m_analog_used), inputs);
    EXPECT_EQ(settings.m_din_used & 1u, 1u);
    ASSERT_NO_FATAL_FAILURE(record(10000));

    const int32_t width = Module().GetDisplaySettings().m_graph_line_width;
    answers.answers.push_back(EditAndPressOk([&](CPrefDialog& prefs) {
        wxComboBox* list = SpeedList(prefs);
        ASSERT_NE(list, nullptr);
        for (unsigned n = 0; n < list->GetCount(); ++n)
            shown.push_back(list->GetString(n));
        EXPECT_EQ(list->GetValue(), "100000");
        PageControl<wxSpinCtrl>(&prefs, 16586)->SetValue(width == 4 ? 5 : 4);   // Graph Line Width
    }));
    Command(PREFERENCES_COMMAND);
    ASSERT_EQ(answers.titles.size(), 2u);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), "100000");
    EXPECT_EQ(Module().GetDisplaySettings().m_graph_line_width, width == 4 ? 5 : 4) << "the other page's change";
    EXPECT_EQ(m_doc->GetAcquisitionSettings().m_speed, 100000.0);
    ASSERT_NO_FATAL_FAILURE(record(10000));
}

// On a recorder that shares its rate among its inputs (the simulated KYM331:
// 100000 samples per second among its eight), the speed list follows the inputs
// ticked, and a speed beyond what they allow is refused at OK with the reason,
// nothing stored; a speed within it is taken.
TEST_F(PrefDialogTest, ASpeedBeyondTheRecorderIsRefusedWithTheReason)
{
    CScopedSimulatedUsb usb("kym331:clock=manual");
    ASSERT_EQ(usb.Recorders().size(), 1u);
    wxArrayString lines;
    ASSERT_EQ(m_doc->FindHardware(lines, 1), 1);
    const CAcquisitionSettings before = m_doc->GetAcquisitionSettings();
    ASSERT_TRUE(before.m_rate_is_aggregate);
    ASSERT_EQ(before.m_max_rate, 100000.0f);
    ASSERT_EQ(before.m_num_analog_inputs, 8);

    // Every input: 12500 each, so the list ends at 10000.
    bool refused = true;
    std::vector<wxString> listed;
    CDialogAnswers answers;
    answers.answers.push_back(EditAndPressOk(
        [&](CPrefDialog& prefs) {
            TickEveryInput(*prefs.GetChPrefPanel());
            for (unsigned n = 0; n < SpeedList(prefs)->GetCount(); ++n)
                listed.push_back(SpeedList(prefs)->GetString(n));
            EXPECT_TRUE(PickSpeed(prefs, "10000"));
        },
        &refused));
    Command(PREFERENCES_COMMAND);
    EXPECT_FALSE(refused);
    ASSERT_FALSE(listed.empty());
    EXPECT_EQ(listed.back(), "10000");
    EXPECT_EQ(std::popcount(m_doc->GetAcquisitionSettings().m_analog_used), 8);
    EXPECT_EQ(m_doc->GetAcquisitionSettings().m_speed, 10000.0);

    // The stored speed raised beyond what those inputs allow, as a settings file
    // of another set-up may hold it: it is shown as it is, and OK refuses it
    // without storing anything (not the other page's change either).
    const double stored = 50000.0;
    Module().GetAcquisitionSettings().m_speed = stored;
    const int32_t width = Module().GetDisplaySettings().m_graph_line_width;
    answers.answers.push_back(EditAndPressOk(
        [&](CPrefDialog& prefs) {
            EXPECT_EQ(SpeedList(prefs)->GetValue(), "50000") << "the stored speed is shown, not lowered";
            PageControl<wxSpinCtrl>(&prefs, 16586)->SetValue(width == 4 ? 5 : 4);
        },
        &refused));
    answers.answers.push_back(CDialogAnswers::Reply(wxID_OK));
    Command(PREFERENCES_COMMAND);
    EXPECT_TRUE(refused);
    ASSERT_EQ(answers.messages.size(), 1u);
    const wxString& reason = answers.messages.front();
    for (const char* said : {"KYM331", "100000", "8 inputs", "12500", "50000"})
        EXPECT_TRUE(reason.Contains(said)) << said << " in: " << reason;
    EXPECT_EQ(m_doc->GetAcquisitionSettings().m_speed, stored) << "nothing stored: the dialog was left with Cancel";
    EXPECT_EQ(Module().GetDisplaySettings().m_graph_line_width, width);
}

}   // namespace PrefDialogTestFile
