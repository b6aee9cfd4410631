// The preferences' "Views" page: what a view shows in its lists and controls,
// what each command does to the panel's copy of the views, the meter set-up
// answered OK and Cancel, entries of channels that are not in use kept in their
// views, and the road through Edit > Preferences to the document's views and
// the recording window.
#include "prefs/ViewEditPanel.h"

#include "datamodule/DataModule.h"
#include "displays/AddVoltmeterDialog.h"
#include "displays/VoltText.h"
#include "shared/FrameIds.h"
#include "mainwin/MainChartPanel.h"
#include "mainwin/ProMainWindow.h"
#include "charts/KymChGraph.h"
#include "channels/ChannelUnitsSettings.h"
#include "channels/DisplayChannel.h"
#include "prefs/PrefDialog.h"

#include "Vellograf/frame/DialogAnswers.h"
#include "Vellograf/mainwin/FrameDocumentFixture.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/listbox.h>
#include <wx/notebook.h>
#include <wx/spinctrl.h>

#include <map>
#include <vector>

namespace ViewEditPanelTestFile
{

namespace
{
constexpr int CMD_PREFERENCES = 5022;
constexpr int CMD_EDIT_VIEW = 11565;
constexpr int UNUSED_CHANNEL = 200;   // a computed channel the settings do not have
const wxString REFUSAL = wxT("The Default View cannot be edited");

std::vector<wxString> Items(const wxListBox* list)
{
    std::vector<wxString> items;
    for (unsigned i = 0; i < list->GetCount(); ++i)
        items.push_back(list->GetString(i));
    return items;
}

std::vector<int32_t> Channels(const std::vector<Dspl_Channel_info>& entries)
{
    std::vector<int32_t> channels;
    for (const Dspl_Channel_info& entry : entries)
        channels.push_back(entry.m_channel);
    return channels;
}

// Answers the meter set-up: picks the channel at `channel` of its list, the
// calculation and the display kind, types the limits and presses `button`.
CDialogAnswers::Answer MeterAnswer(int channel, int calculation, int display, double low, double high, int button)
{
    return [=](wxDialog* shown) {
        auto* dialog = dynamic_cast<CAddVoltmeterDialog*>(shown);
        if (!dialog)
            return static_cast<int>(wxID_CANCEL);
        dialog->m_channel_choice->SetSelection(channel);
        dialog->m_calculation_choice->SetSelection(calculation);
        dialog->m_display_choice->SetSelection(display);
        dialog->m_lower_limit_ctrl->SetValue(low);
        dialog->m_upper_limit_ctrl->SetValue(high);
        return button;
    };
}

class ViewEditPanelTest : public CFrameDocumentFixture
{
protected:
    void SetUp() override
    {
        CFrameDocumentFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(PlugRecorder());
        // The recorder's analog input, output and digital input in use, with
        // titles of their own.
        CAcquisitionSettings settings = Module().GetAcquisitionSettings();
        std::map<int, wxString> inUse;
        settings.GetChannelTitleMap(inUse);
        ASSERT_GE(inUse.size(), 3u);
        const wxString titles[] = {wxT("Flow"), wxT("Pressure"), wxT("ECG")};
        int k = 0;
        for (const auto& [channel, title] : inUse)
            if (k < 3)
                if (CChannelUnitsSettings* units = settings.GetChannelSettings(channel))
                    units->SetTitle(titles[k++]);
        m_doc->SetAcquisitionSettings(settings, false, true);
        m_doc->GetChannelTitleMap(m_titles);
        ASSERT_GE(m_titles.size(), 3u);
        for (const auto& [channel, title] : m_titles)
            m_channels.push_back(channel);
        ASSERT_EQ(m_titles.count(UNUSED_CHANNEL), 0u);
        ASSERT_EQ(Title(1), wxT("Pressure"));
        MakeRecordingWindowFrame();
    }
    void TearDown() override
    {
        if (m_host)
            m_host->Destroy();
        CFrameDocumentFixture::TearDown();
    }
    void Command(int id)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(m_frame);
        m_frame->ProcessWindowEvent(event);
    }
    // A page on its own window, filled with the views (the frame is its
    // ancestor, so the meter set-up finds the document's channels).
    CViewEditPanel* MakePanel(std::vector<CMainWinChView> views, int current)
    {
        m_host = new wxDialog(m_frame, wxID_ANY, wxT("host"), wxDefaultPosition, wxSize(900, 600));
        auto* panel = new CViewEditPanel(m_host);
        CAcquisitionSettings settings = Module().GetAcquisitionSettings();
        panel->SetSettings(settings, std::move(views), current);
        return panel;
    }
    wxString Title(int k) const { return m_titles.at(m_channels.at(static_cast<size_t>(k))); }
    int32_t Channel(int k) const { return m_channels.at(static_cast<size_t>(k)); }
    static CMainWinChView View(const wxString& name, std::vector<int32_t> charts, std::vector<int32_t> meters = {})
    {
        CMainWinChView view;
        view.m_name = name;
        for (int32_t channel : charts)
            view.m_chart_channels.emplace_back(channel);
        for (int32_t channel : meters)
            view.m_meter_channels.emplace_back(channel);
        return view;
    }
    std::vector<CMainWinChView> ThreeViews() const
    {
        return {View(wxT("Default View"), {Channel(0), Channel(1), Channel(2)}, {Channel(0)}),
                View(wxT("First"), {Channel(1)}), View(wxT("Second"), {Channel(2)})};
    }
    static void Select(wxListBox* list, std::vector<int> items)
    {
        list->DeselectAll();
        for (int item : items)
            list->SetSelection(item);
    }
    static void Choose(wxComboBox* combo, int item)
    {
        combo->SetSelection(item);
        wxCommandEvent event(wxEVT_COMBOBOX, combo->GetId());
        event.SetInt(item);
        event.SetEventObject(combo);
        combo->ProcessWindowEvent(event);
    }

    std::map<int, wxString> m_titles;
    std::vector<int32_t> m_channels;
    wxDialog* m_host = nullptr;
};
}   // namespace

// A view's entries whose channels are not in use are not listed, yet storing
// the view (another view chosen, or the list taken back) keeps them at their
// places, with their meter settings.
TEST_F(ViewEditPanelTest, EntriesOfChannelsNotInUseStayInTheirView)
{
    CMainWinChView view = View(wxT("Lab"), {Channel(0), UNUSED_CHANNEL, Channel(2)}, {UNUSED_CHANNEL, Channel(1)});
    view.m_meter_channels[0].m_meter_function = 3;
    view.m_meter_channels[1].m_meter_function = 6;
    CViewEditPanel* panel = MakePanel({View(wxT("Default View"), {Channel(0)}), view}, 1);

    EXPECT_EQ(Items(panel->m_chart_list), (std::vector<wxString>{Title(0), Title(2)}));
    EXPECT_EQ(Items(panel->m_meter_list), (std::vector<wxString>{Title(1) + wxT(":Max-Min")}));
    Choose(panel->m_view_combo, 0);
    Choose(panel->m_view_combo, 1);
    EXPECT_EQ(Items(panel->m_chart_list), (std::vector<wxString>{Title(0), Title(2)}));

    // An entry added after them goes last; the hidden ones keep their places.
    Select(panel->m_available_list, {1});
    ClickButton(panel, CViewEditPanel::ID_CHART_ADD);
    const std::vector<CMainWinChView> views = panel->GetSettings();
    ASSERT_EQ(views.size(), 2u);
    EXPECT_EQ(Channels(views[1].m_chart_channels),
              (std::vector<int32_t>{Channel(0), UNUSED_CHANNEL, Channel(2), Channel(1)}));
    EXPECT_EQ(Channels(views[1].m_meter_channels), (std::vector<int32_t>{UNUSED_CHANNEL, Channel(1)}));
    EXPECT_EQ(views[1].m_meter_channels[0].m_meter_function, 3);
    EXPECT_EQ(views[1].m_meter_channels[1].m_meter_function, 6);
}

// The chart list's commands on view 1, each from the same start (charts of
// channels 0 and 1, the second one selected unless told), and the default
// view's refusal of every list edit.
TEST_F(ViewEditPanelTest, ChartListCommands)
{
    struct Case
    {
        const char* name;
        int view;
        int chartSelected;               // -1 none
        std::vector<int> available;      // selected available items
        int button;
        std::vector<std::vector<int>> labels;   // the chart list afterwards: the titles of channels, joined by " & "
        std::vector<int> channels;       // the stored chart channels (by position in the channel list)
        int secondChannel;               // of the stored entry 1, -1 none
        bool refused;
    };
    const Case cases[] = {
        {"Add appends every selected channel, in list order", 1, -1, {2, 0}, CViewEditPanel::ID_CHART_ADD,
         {{0}, {1}, {0}, {2}}, {0, 1, 0, 2}, -1, false},
        {"Add with nothing selected does nothing", 1, -1, {}, CViewEditPanel::ID_CHART_ADD, {{0}, {1}}, {0, 1}, -1,
         false},
        {"Up on the first entry changes nothing", 1, 0, {}, CViewEditPanel::ID_CHART_UP, {{0}, {1}}, {0, 1}, -1, false},
        {"Up on the second moves it first", 1, 1, {}, CViewEditPanel::ID_CHART_UP, {{1}, {0}}, {1, 0}, -1, false},
        {"Down on the last changes nothing", 1, 1, {}, CViewEditPanel::ID_CHART_DOWN, {{0}, {1}}, {0, 1}, -1, false},
        {"Down without a selection changes nothing", 1, -1, {}, CViewEditPanel::ID_CHART_DOWN, {{0}, {1}}, {0, 1}, -1,
         false},
        {"Remove drops the selected entry", 1, 0, {}, CViewEditPanel::ID_CHART_REMOVE, {{1}}, {1}, -1, false},
        {"2nd Ch joins both titles", 1, 1, {2}, CViewEditPanel::ID_SECOND_CHANNEL, {{0}, {1, 2}}, {0, 1}, 2, false},
        {"2nd Ch without an available channel does nothing", 1, 1, {}, CViewEditPanel::ID_SECOND_CHANNEL, {{0}, {1}},
         {0, 1}, -1, false},
        {"the default view refuses Add", 0, -1, {2}, CViewEditPanel::ID_CHART_ADD, {{0}, {1}}, {0, 1}, -1, true},
        {"the default view refuses Remove", 0, 0, {}, CViewEditPanel::ID_CHART_REMOVE, {{0}, {1}}, {0, 1}, -1, true},
        {"the default view refuses meter Remove", 0, 0, {}, CViewEditPanel::ID_METER_REMOVE, {{0}, {1}}, {0, 1}, -1,
         true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CViewEditPanel* panel =
            MakePanel({View(wxT("Default View"), {Channel(0), Channel(1)}, {Channel(0)}),
                       View(wxT("Lab"), {Channel(0), Channel(1)}, {Channel(0)})},
                      c.view);
        if (c.chartSelected >= 0)
            panel->m_chart_list->SetSelection(c.chartSelected);
        else
            panel->m_chart_list->SetSelection(wxNOT_FOUND);
        Select(panel->m_available_list, c.available);
        CDialogAnswers answers;
        ClickButton(panel, c.button);
        EXPECT_EQ(answers.messages, c.refused ? std::vector<wxString>{REFUSAL} : std::vector<wxString>{});

        std::vector<wxString> expected;
        for (const std::vector<int>& label : c.labels)
        {
            wxString text = Title(label.front());
            if (label.size() > 1)
                text += wxT(" & ") + Title(label.back());
            expected.push_back(text);
        }
        EXPECT_EQ(Items(panel->m_chart_list), expected);
        const std::vector<CMainWinChView> views = panel->GetSettings();
        std::vector<int32_t> channels;
        for (int k : c.channels)
            channels.push_back(Channel(k));
        EXPECT_EQ(Channels(views[static_cast<size_t>(c.view)].m_chart_channels), channels);
        if (views[static_cast<size_t>(c.view)].m_chart_channels.size() > 1)
            EXPECT_EQ(views[static_cast<size_t>(c.view)].m_chart_channels[1].m_second_channel,
                      c.secondChannel < 0 ? -1 : Channel(c.secondChannel));
        m_host->Destroy();
        m_host = nullptr;
    }
}

// A second channel is labelled with both titles only until the view is shown
// again; the entry keeps it.
TEST_F(ViewEditPanelTest, SecondChannelSurvivesAnotherView)
{
    CViewEditPanel* panel = MakePanel(ThreeViews(), 1);
    panel->m_chart_list->SetSelection(0);
    Select(panel->m_available_list, {0});
    ClickButton(panel, CViewEditPanel::ID_SECOND_CHANNEL);
    EXPECT_EQ(Items(panel->m_chart_list), (std::vector<wxString>{Title(1) + wxT(" & ") + Title(0)}));
    Choose(panel->m_view_combo, 2);
    Choose(panel->m_view_combo, 1);
    EXPECT_EQ(Items(panel->m_chart_list), (std::vector<wxString>{Title(1)}));
    EXPECT_EQ(panel->GetSettings()[1].m_chart_channels[0].m_second_channel, Channel(0));
}

// Meter "Add" opens the meter set-up on the first selected channel: OK adds an
// entry with what was chosen there, labelled with the chosen channel and
// calculation; Cancel adds nothing. The default view refuses before asking.
TEST_F(ViewEditPanelTest, MeterAddTakesTheSetUpOnlyWhenConfirmed)
{
    CViewEditPanel* panel = MakePanel(ThreeViews(), 1);
    Select(panel->m_available_list, {1});
    CDialogAnswers answers;
    answers.answers.push_back(MeterAnswer(2, 3, 3, -5.0, 7.5, wxID_OK));
    ClickButton(panel, CViewEditPanel::ID_METER_ADD);
    ASSERT_EQ(answers.titles, std::vector<wxString>{wxT("Add Meter Dialog")});
    EXPECT_EQ(Items(panel->m_meter_list), (std::vector<wxString>{Title(2) + wxT(":Max")}));

    answers.answers.push_back(MeterAnswer(0, 5, 0, 0.0, 1.0, wxID_CANCEL));
    ClickButton(panel, CViewEditPanel::ID_METER_ADD);
    EXPECT_EQ(answers.titles.size(), 2u);
    EXPECT_EQ(Items(panel->m_meter_list).size(), 1u) << "a cancelled set-up adds nothing";

    const std::vector<CMainWinChView> views = panel->GetSettings();
    ASSERT_EQ(views[1].m_meter_channels.size(), 1u);
    const Dspl_Channel_info& meter = views[1].m_meter_channels[0];
    EXPECT_EQ(meter.m_channel, Channel(2));
    EXPECT_EQ(meter.m_meter_function, 3);
    EXPECT_EQ(meter.m_meter_alarm_mode, 3);
    EXPECT_FLOAT_EQ(meter.m_low_limit, -5.0f);
    EXPECT_FLOAT_EQ(meter.m_high_limit, 7.5f);
    EXPECT_EQ(meter.m_display_channel, nullptr);

    Choose(panel->m_view_combo, 0);
    ClickButton(panel, CViewEditPanel::ID_METER_ADD);
    EXPECT_EQ(answers.titles.size(), 3u);
    EXPECT_EQ(answers.messages.back(), REFUSAL);
}

// The meter set-up on a new entry: the first channel, "V2-V1", "Number", no
// averaging and the limits row hidden; OK stores the first channel and the
// limits at the ends of their fields. "Number with Limits" shows the row.
TEST_F(ViewEditPanelTest, MeterSetUpOfANewEntry)
{
    CAddVoltmeterDialog dialog(m_frame, CAddVoltmeterDialog::ID_DIALOG, wxT("Add Meter Dialog"));
    dialog.SetSettings(Dspl_Channel_info(), m_titles);
    EXPECT_EQ(dialog.m_channel_choice->GetStringSelection(), Title(0));
    EXPECT_EQ(dialog.m_calculation_choice->GetStringSelection(), wxT("V2-V1"));
    EXPECT_EQ(dialog.m_display_choice->GetStringSelection(), wxT("Number"));
    EXPECT_EQ(dialog.m_average_ctrl->GetValue(), 0);
    EXPECT_FALSE(dialog.m_lower_limit_ctrl->IsShown());
    dialog.m_display_choice->SetSelection(3);
    wxCommandEvent choice(wxEVT_CHOICE, CAddVoltmeterDialog::ID_DISPLAY);
    dialog.m_display_choice->ProcessWindowEvent(choice);
    EXPECT_TRUE(dialog.m_lower_limit_ctrl->IsShown());
    EXPECT_TRUE(dialog.m_upper_limit_ctrl->IsShown());
    wxString title;
    const Dspl_Channel_info entry = dialog.GetSettings(title);
    EXPECT_EQ(entry.m_channel, Channel(0));
    EXPECT_EQ(title, Title(0));
    EXPECT_FLOAT_EQ(entry.m_high_limit, 100000.0f);
    EXPECT_FLOAT_EQ(entry.m_low_limit, -1000000.0f);

    // No channel to offer: the entry names none.
    CAddVoltmeterDialog empty(m_frame, CAddVoltmeterDialog::ID_DIALOG, wxT("Add Meter Dialog"));
    empty.SetSettings(Dspl_Channel_info(5), {});
    EXPECT_EQ(empty.GetSettings(title).m_channel, -1);
    EXPECT_TRUE(title.empty());
}

// New, duplicate, rename and delete on the panel's copy.
TEST_F(ViewEditPanelTest, ViewCommands)
{
    CViewEditPanel* panel = MakePanel(ThreeViews(), 7);
    EXPECT_EQ(panel->GetCurView(), 0) << "an index outside the list gives the default view";
    CDialogAnswers answers;

    // "New View..." with three views proposes "View 4"; cancelled, it still
    // stores the current view's edits.
    Choose(panel->m_view_combo, 1);
    panel->m_show_meter_check->SetValue(true);
    answers.answers.push_back([](wxDialog* dialog) {
        auto* entry = dynamic_cast<wxTextEntryDialog*>(dialog);
        EXPECT_TRUE(entry && entry->GetValue() == wxT("View 4"));
        return static_cast<int>(wxID_CANCEL);
    });
    ClickButton(panel, CViewEditPanel::ID_NEW_VIEW);
    EXPECT_EQ(answers.titles, std::vector<wxString>{wxT("Edit View Name Dialog")});
    EXPECT_EQ(panel->GetCurView(), 1);
    Choose(panel->m_view_combo, 2);
    Choose(panel->m_view_combo, 1);
    EXPECT_TRUE(panel->m_show_meter_check->GetValue());

    // A new view is empty; a duplicate of the default view is editable.
    answers.answers.push_back(CDialogAnswers::EnterText(wxT("Empty")));
    ClickButton(panel, CViewEditPanel::ID_NEW_VIEW);
    EXPECT_EQ(panel->GetCurView(), 3);
    EXPECT_EQ(panel->m_view_combo->GetStringSelection(), wxT("Empty"));
    EXPECT_EQ(panel->m_chart_list->GetCount(), 0u);
    Choose(panel->m_view_combo, 0);
    answers.answers.push_back(CDialogAnswers::EnterText(wxT("Copy")));
    ClickButton(panel, CViewEditPanel::ID_DUPLICATE);
    EXPECT_EQ(panel->GetCurView(), 4);
    EXPECT_EQ(panel->m_chart_list->GetCount(), 3u);
    panel->m_chart_list->SetSelection(0);
    ClickButton(panel, CViewEditPanel::ID_CHART_REMOVE);
    EXPECT_EQ(panel->m_chart_list->GetCount(), 2u);

    // Rename works on the default view too.
    Choose(panel->m_view_combo, 0);
    answers.answers.push_back(CDialogAnswers::EnterText(wxT("Plain")));
    ClickButton(panel, CViewEditPanel::ID_RENAME);
    EXPECT_EQ(panel->m_view_combo->GetStringSelection(), wxT("Plain"));

    // Delete refuses the default view without asking; deleting view 1 makes
    // the default view current and view 2 moves up.
    const size_t asked = answers.titles.size();
    ClickButton(panel, CViewEditPanel::ID_DELETE);
    EXPECT_EQ(answers.messages.back(), REFUSAL);
    EXPECT_EQ(answers.titles.size(), asked + 1);
    Choose(panel->m_view_combo, 1);
    answers.answers.push_back(CDialogAnswers::Reply(wxID_YES));
    ClickButton(panel, CViewEditPanel::ID_DELETE);
    EXPECT_EQ(answers.messages.back(), wxT("Are you sure you want to delete this View?"));
    EXPECT_EQ(panel->GetCurView(), 0);

    const std::vector<CMainWinChView> views = panel->GetSettings();
    std::vector<wxString> names;
    for (const CMainWinChView& view : views)
        names.push_back(view.m_name);
    EXPECT_EQ(names, (std::vector<wxString>{wxT("Plain"), wxT("Second"), wxT("Empty"), wxT("Copy")}));
    EXPECT_EQ(Channels(views[3].m_chart_channels), (std::vector<int32_t>{Channel(1), Channel(2)}));
    EXPECT_EQ(Channels(views[0].m_chart_channels), (std::vector<int32_t>{Channel(0), Channel(1), Channel(2)}));
}

// Display time and the online XY channels as shown and as stored.
TEST_F(ViewEditPanelTest, DisplayTimeAndXYChannels)
{
    std::vector<CMainWinChView> views = ThreeViews();
    views[1].m_display_time = CMainWinChView::DISPLAY_TIME_SHOW_ALL;
    views[1].m_xy_channel_x = Channel(1);
    views[1].m_xy_channel_y = Channel(2);
    views[1].m_shown_panels = 0x10 | CMainWinChView::PANEL_XY;
    views[2].m_display_time = 12.5;
    CViewEditPanel* panel = MakePanel(views, 1);

    EXPECT_EQ(panel->m_display_time_combo->GetStringSelection(), wxT("Show All Data In File"));
    EXPECT_FALSE(panel->m_display_time_spin->IsEnabled());
    EXPECT_EQ(panel->m_x_channel_combo->GetStringSelection(), Title(1));
    EXPECT_EQ(panel->m_y_channel_combo->GetStringSelection(), Title(2));
    EXPECT_TRUE(panel->m_show_xy_check->GetValue());
    EXPECT_FALSE(panel->m_show_meter_check->GetValue());

    Choose(panel->m_display_time_combo, 2);
    EXPECT_TRUE(panel->m_display_time_spin->IsEnabled());
    panel->m_display_time_spin->SetValue(4.2);
    panel->m_x_channel_combo->SetSelection(0);            // "None"
    panel->m_y_channel_combo->SetValue(wxT("no such"));   // typed over the list
    panel->m_show_meter_check->SetValue(true);
    Choose(panel->m_view_combo, 2);
    EXPECT_EQ(panel->m_display_time_combo->GetStringSelection(), wxT("Set Display Time in sec to:"));
    EXPECT_DOUBLE_EQ(panel->m_display_time_spin->GetValue(), 12.5);
    EXPECT_EQ(panel->m_x_channel_combo->GetStringSelection(), wxT("None"));

    const std::vector<CMainWinChView> stored = panel->GetSettings();
    EXPECT_DOUBLE_EQ(stored[1].m_display_time, 4.2);
    EXPECT_EQ(stored[1].m_xy_channel_x, CViewEditPanel::NO_CHANNEL);
    EXPECT_EQ(stored[1].m_xy_channel_y, -1);
    EXPECT_EQ(stored[1].m_shown_panels, 0x10u | CMainWinChView::PANEL_XY | CMainWinChView::PANEL_METERS);
}

// Edit > Preferences, the "Views" page: a new view with two charts and a meter
// set up in the meter dialog (a second meter cancelled); OK gives the document
// the views, and choosing the new view shows its charts and its meter.
// Cancel leaves the document as it was.
TEST_F(ViewEditPanelTest, PreferencesViewsPageReachesTheRecordingWindow)
{
    const size_t viewsBefore = m_doc->GetViews().size();
    const auto edit = [this](int button) {
        return [this, button](wxDialog* shown) {
            auto* dialog = dynamic_cast<CPrefDialog*>(shown);
            if (!dialog || !dialog->GetViewEditPanel())
                return static_cast<int>(wxID_CANCEL);
            CViewEditPanel* page = dialog->GetViewEditPanel();
            EXPECT_EQ(page->GetId(), 16997);
            // After "Channel" and, with outputs, "Stimulator".
            wxNotebook* book = dialog->GetNotebook();
            EXPECT_EQ(book->GetPageText(static_cast<size_t>(book->FindPage(page))), wxT("Views"));
            EXPECT_EQ(book->FindPage(page), dialog->GetStimPrefPanel() ? 2 : 1);
            ClickButton(page, CViewEditPanel::ID_NEW_VIEW);
            Select(page->m_available_list, {2, 1});
            ClickButton(page, CViewEditPanel::ID_CHART_ADD);
            Select(page->m_available_list, {0});
            ClickButton(page, CViewEditPanel::ID_METER_ADD);
            ClickButton(page, CViewEditPanel::ID_METER_ADD);
            page->m_show_meter_check->SetValue(true);
            return button;
        };
    };
    CDialogAnswers answers;
    answers.answers = {edit(wxID_CANCEL), CDialogAnswers::EnterText(wxT("Bench")),
                       MeterAnswer(0, 4, 0, 0, 1, wxID_OK), MeterAnswer(1, 4, 0, 0, 1, wxID_CANCEL)};
    Command(CMD_PREFERENCES);
    EXPECT_EQ(m_doc->GetViews().size(), viewsBefore);

    answers.answers = {edit(wxID_OK), CDialogAnswers::EnterText(wxT("Bench")), MeterAnswer(0, 4, 0, 0, 1, wxID_OK),
                       MeterAnswer(1, 4, 0, 0, 1, wxID_CANCEL)};
    Command(CMD_PREFERENCES);
    EXPECT_TRUE(answers.answers.empty());
    const std::vector<CMainWinChView>& views = m_doc->GetViews();
    ASSERT_EQ(views.size(), viewsBefore + 1);
    const CMainWinChView& bench = views.back();
    EXPECT_EQ(bench.m_name, wxT("Bench"));
    EXPECT_EQ(Channels(bench.m_chart_channels), (std::vector<int32_t>{Channel(1), Channel(2)}));
    ASSERT_EQ(bench.m_meter_channels.size(), 1u);
    EXPECT_EQ(bench.m_meter_channels[0].m_channel, Channel(0));
    EXPECT_EQ(bench.m_meter_channels[0].m_meter_function, 4);

    // The new view from the views tool bar: its two charts, its meter.
    wxCommandEvent choose(wxEVT_MENU, ID_FIRST_VIEW + static_cast<int>(views.size()) - 1);
    m_frame->ProcessWindowEvent(choose);
    wxTheApp->ProcessIdle();
    CMainChartPanel* charts = m_frame->GetProMainWindow()->GetChartPanel();
    ASSERT_EQ(charts->GetBoundCount(), 2);
    for (int slot = 0; slot < 2; ++slot)
    {
        const CDisplayChannel* shown = charts->GetChart(slot)->GetDisplayChannel();
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->GetMappedIndex(), Channel(slot + 1));
    }
    EXPECT_TRUE(m_frame->IsDisplayPaneShown(ID_METER_PANEL));
    EXPECT_TRUE(m_frame->GetMeter(0)->IsShown());
    EXPECT_FALSE(m_frame->GetMeter(1)->IsShown());
}

// The views pop-up's "Edit View" opens the preferences on the Views page.
TEST_F(ViewEditPanelTest, EditViewOpensTheViewsPage)
{
    CDialogAnswers answers;
    wxString page;
    answers.answers.push_back([&page](wxDialog* shown) {
        if (auto* dialog = dynamic_cast<CPrefDialog*>(shown))
            page = dialog->GetNotebook()->GetPageText(static_cast<size_t>(dialog->GetNotebook()->GetSelection()));
        return static_cast<int>(wxID_CANCEL);
    });
    Command(CMD_EDIT_VIEW);
    EXPECT_EQ(page, wxT("Views"));
}

}   // namespace ViewEditPanelTestFile
