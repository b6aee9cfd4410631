// The Options page of the preferences: what it shows for a display settings record
// and what it writes back, as the user sees and changes it.
#include "prefs/DsplPrefPanel.h"

#include "channels/DisplaySettings.h"

#include "Vellograf/frame/DialogAnswers.h"
#include "Vellograf/prefs/ColourChoiceAnswer.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/frame.h>
#include <wx/listbox.h>
#include <wx/spinctrl.h>

namespace DsplPrefPanelTestFile
{

namespace
{
class DsplPrefPanelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_old_foreground = GetProgramForegroundColour();
        m_frame = new wxFrame(nullptr, wxID_ANY, wxT("options"));
        m_page = new CDsplPrefPanel(m_frame);
    }
    void TearDown() override
    {
        m_frame->Destroy();
        SetProgramForegroundColour(m_old_foreground);
    }
    template <class T>
    T* Control(int id)
    {
        auto* control = dynamic_cast<T*>(m_page->FindWindow(id));
        EXPECT_NE(control, nullptr) << id;
        return control;
    }
    wxColour ButtonColour(int id) { return Control<wxButton>(id)->GetBackgroundColour(); }

    wxColour m_old_foreground;
    wxFrame* m_frame = nullptr;
    CDsplPrefPanel* m_page = nullptr;
};
}   // namespace

// A record with a value of its own in every field the page shows: the page shows
// each in its control, and reading the page gives them back; the fields the page
// does not show keep the values of the record it writes into.
TEST_F(DsplPrefPanelTest, ShowsTheRecordAndWritesItBack)
{
    CDisplaySettings record;
    record.m_raw_ch_bar = wxColour(10, 20, 30);
    record.m_comp_ch_bar = wxColour(40, 50, 60);
    record.m_dac_ch_bar = wxColour(70, 80, 90);
    record.m_din_ch_bar = wxColour(100, 110, 120);
    record.m_grid_colour = wxColour(130, 140, 150);
    record.m_graph_background = wxColour(160, 170, 180);
    record.m_cursor_colour = wxColour(190, 200, 210);
    record.m_block_separator_colour = wxColour(220, 230, 240);
    record.m_mark_cursor_colour = wxColour(250, 1, 2);
    record.m_minor_divisions = 4;
    record.m_minor_time_divisions = 7;
    record.m_graph_line_width = 3;
    record.m_cursor_width = 6;
    record.m_cursor_click_width = 12;
    record.m_block_separator_width = 8;
    record.m_mark_line_width = 9;
    record.m_data_precision = 5;
    record.m_data_separator = 3;
    record.m_max_display_length = 250000;
    record.m_max_online_display_length = 120000;
    record.m_analysis_button = 10;
    record.m_metabolic_analysis_type = 1;
    record.m_socket_server_port = 3000;
    SetProgramForegroundColour(wxColour(5, 6, 7));
    ASSERT_EQ(m_page->SetSettings(record), 0);

    // What the user sees.
    const struct
    {
        int id;
        wxColour colour;
    } colours[] = {
        {16604, wxColour(5, 6, 7)},       {16577, wxColour(10, 20, 30)},    {16578, wxColour(40, 50, 60)},
        {16579, wxColour(70, 80, 90)},    {16580, wxColour(100, 110, 120)}, {16581, wxColour(130, 140, 150)},
        {16584, wxColour(160, 170, 180)}, {16585, wxColour(190, 200, 210)}, {16582, wxColour(220, 230, 240)},
        {16583, wxColour(250, 1, 2)},
    };
    for (const auto& c : colours)
        EXPECT_EQ(ButtonColour(c.id), c.colour) << c.id;
    const struct
    {
        int id;
        int value;
    } spins[] = {{16589, 4}, {16590, 7}, {16586, 3}, {16587, 6}, {16588, 12}, {16591, 8}, {16592, 9}, {16593, 5}};
    for (const auto& s : spins)
        EXPECT_EQ(Control<wxSpinCtrl>(s.id)->GetValue(), s.value) << s.id;
    EXPECT_EQ(Control<wxSpinCtrlDouble>(16594)->GetValue(), 250000.0);
    EXPECT_EQ(Control<wxSpinCtrlDouble>(16595)->GetValue(), 120000.0);
    EXPECT_EQ(Control<wxComboBox>(16599)->GetValue(), wxT("Semicolon"));
    EXPECT_EQ(Control<wxChoice>(16597)->GetStringSelection(), wxT("Respiration"));
    EXPECT_EQ(Control<wxChoice>(16601)->GetStringSelection(), wxT("Breath By Breath"));
    EXPECT_EQ(Control<wxChoice>(16598)->GetStringSelection(), wxT("3000"));

    // Written back into a record whose other fields differ from the shown one's.
    CDisplaySettings out;
    out.m_grid_x_divisions = 3;
    out.m_language = 4;
    out.m_journal_columns = 17;
    out.m_last_used_hardware = wxT("KYM-366");
    SetProgramForegroundColour(wxColour(0, 0, 0));
    ASSERT_EQ(m_page->GetSettings(out), 0);
    EXPECT_EQ(GetProgramForegroundColour(), wxColour(5, 6, 7));
    EXPECT_EQ(out.m_raw_ch_bar, wxColour(10, 20, 30));
    EXPECT_EQ(out.m_comp_ch_bar, wxColour(40, 50, 60));
    EXPECT_EQ(out.m_dac_ch_bar, wxColour(70, 80, 90));
    EXPECT_EQ(out.m_din_ch_bar, wxColour(100, 110, 120));
    EXPECT_EQ(out.m_grid_colour, wxColour(130, 140, 150));
    EXPECT_EQ(out.m_graph_background, wxColour(160, 170, 180));
    EXPECT_EQ(out.m_cursor_colour, wxColour(190, 200, 210));
    EXPECT_EQ(out.m_block_separator_colour, wxColour(220, 230, 240));
    EXPECT_EQ(out.m_mark_cursor_colour, wxColour(250, 1, 2));
    EXPECT_EQ(out.m_minor_divisions, 4);
    EXPECT_EQ(out.m_minor_time_divisions, 7);
    EXPECT_EQ(out.m_graph_line_width, 3);
    EXPECT_EQ(out.m_cursor_width, 6);
    EXPECT_EQ(out.m_cursor_click_width, 12);
    EXPECT_EQ(out.m_block_separator_width, 8);
    EXPECT_EQ(out.m_mark_line_width, 9);
    EXPECT_EQ(out.m_data_precision, 5);
    EXPECT_EQ(out.m_data_separator, 3);
    EXPECT_EQ(out.m_max_display_length, 250000);
    EXPECT_EQ(out.m_max_online_display_length, 120000);
    EXPECT_EQ(out.m_analysis_button, 10);
    EXPECT_EQ(out.m_metabolic_analysis_type, 1);
    EXPECT_EQ(out.m_socket_server_port, 3000);
    EXPECT_EQ(out.m_grid_x_divisions, 3);
    EXPECT_EQ(out.m_language, 4);
    EXPECT_EQ(out.m_journal_columns, 17);
    EXPECT_EQ(out.m_last_used_hardware, wxT("KYM-366"));
}

// The server port: none and 3000 as offered; any other port (set in the file by
// hand) is shown as it is and kept by OK instead of switching the server off.
TEST_F(DsplPrefPanelTest, ServerPortIsKeptWhateverItIs)
{
    const struct
    {
        int32_t port;
        const wchar_t* shown;
    } rows[] = {{0, L"None"}, {3000, L"3000"}, {4000, L"4000"}, {0, L"None"}, {8123, L"8123"}};
    for (const auto& row : rows)
    {
        CDisplaySettings record;
        record.m_socket_server_port = row.port;
        m_page->SetSettings(record);
        wxChoice* port = Control<wxChoice>(16598);
        EXPECT_EQ(port->GetStringSelection(), wxString(row.shown)) << row.port;
        // Refilled, the page offers no port of an earlier record.
        EXPECT_EQ(port->GetCount(), row.port == 0 || row.port == 3000 ? 2u : 3u) << row.port;
        CDisplaySettings out;
        out.m_socket_server_port = 1234;
        m_page->GetSettings(out);
        EXPECT_EQ(out.m_socket_server_port, row.port);
    }
    // The user switches an unlisted port's server to 3000 and then off.
    wxChoice* port = Control<wxChoice>(16598);
    port->SetStringSelection(wxT("3000"));
    CDisplaySettings out;
    m_page->GetSettings(out);
    EXPECT_EQ(out.m_socket_server_port, 3000);
    port->SetStringSelection(_("None"));
    m_page->GetSettings(out);
    EXPECT_EQ(out.m_socket_server_port, 0);
}

// The channel menu's functions: 25 entries by their leading names, each selected
// by its bit; deselecting entries clears exactly their bits.
TEST_F(DsplPrefPanelTest, FunctionListFollowsTheVisibleFunctionBits)
{
    // Functions 1 to 25 as the chart menus name them (sub-functions cut off).
    const wxString names[] = {
        "Periodic",        "Integral",       "Derivative",     "Spirometry",     "MultiPoint Calibration",
        "Channel Math",    "Filter",         "Smoothing",      "AutoCorrelation", "Power",
        "Cardiac",         "EEG",            "Gain Telegraph", "DigitalInput",   "CrossTimeChannelCalculation",
        "TemplateMatch",   "PVLoop",         "TimeShift Channel", "Event Marker", "Sonomicrometry",
        "Linearize Sensor", "Pulse-Oximeter", "EyeTracking",   "BioFeedback",    "EMG",
    };
    CDisplaySettings record;
    record.m_visible_functions = 0xFFFFFFFFu;
    m_page->SetSettings(record);
    wxListBox* list = Control<wxListBox>(16596);
    ASSERT_EQ(list->GetCount(), 25u);
    for (unsigned i = 0; i < 25; ++i)
    {
        EXPECT_EQ(list->GetString(i), names[i]) << i;
        EXPECT_TRUE(list->IsSelected(static_cast<int>(i))) << i;
    }
    // The user deselects "Periodic", "Smoothing" and "EMG": bits 1, 8 and 25.
    list->Deselect(0);
    list->Deselect(7);
    list->Deselect(24);
    CDisplaySettings out;
    out.m_visible_functions = 0xFFFFFFFFu;
    m_page->GetSettings(out);
    EXPECT_EQ(out.m_visible_functions, 0xFFFFFFFFu & ~(1u << 1) & ~(1u << 8) & ~(1u << 25));

    // A record with only bit 0 and the high bits set selects nothing; reading
    // keeps those bits.
    record.m_visible_functions = 0xFC000001u;
    m_page->SetSettings(record);
    wxArrayInt selected;
    EXPECT_EQ(list->GetSelections(selected), 0);
    out.m_visible_functions = 0xFFFFFFFFu;
    m_page->GetSettings(out);
    EXPECT_EQ(out.m_visible_functions, 0xFC000001u);
}

// A colour button opens the chooser with its colour and takes the one chosen; a
// cancelled chooser changes nothing. The foreground colour reaches the program
// only when the page is read.
TEST_F(DsplPrefPanelTest, ColourButtonsTakeTheChosenColour)
{
    CDisplaySettings record;
    record.m_grid_colour = wxColour(1, 1, 1);
    SetProgramForegroundColour(wxColour(0, 0, 0));
    m_page->SetSettings(record);
    CDialogAnswers answers;
    answers.answers.push_back(PickColour(wxColour(12, 34, 56)));
    ClickButton(m_page, 16581);
    EXPECT_EQ(ButtonColour(16581), wxColour(12, 34, 56));
    answers.answers.push_back(CDialogAnswers::Reply(wxID_CANCEL));
    ClickButton(m_page, 16581);
    EXPECT_EQ(ButtonColour(16581), wxColour(12, 34, 56));
    answers.answers.push_back(PickColour(wxColour(200, 0, 100)));
    ClickButton(m_page, 16604);
    EXPECT_EQ(GetProgramForegroundColour(), wxColour(0, 0, 0));
    CDisplaySettings out;
    m_page->GetSettings(out);
    EXPECT_EQ(out.m_grid_colour, wxColour(12, 34, 56));
    EXPECT_EQ(GetProgramForegroundColour(), wxColour(200, 0, 100));
    EXPECT_EQ(answers.titles.size(), 3u);
}

}   // namespace DsplPrefPanelTestFile
