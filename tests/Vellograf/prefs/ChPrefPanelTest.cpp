// The preferences' Channel page hosted in a plain dialog over a working copy of
// the acquisition settings: the speed list a device and its channels allow, what
// the user's choices of mode, start, stop, speed and display time save, the bars
// of the device's channels, computed channels added, changed and deleted from the
// bars, and the list scrolling through many channels.
#include "prefs/ChPrefPanel.h"

#include "../frame/DialogAnswers.h"

#include "acquisition/AcquisitionSettings.h"
#include "analysis/CompChannelSettings.h"
#include "channels/ChannelUnitsSettings.h"
#include "channels/DisplaySettings.h"
#include "computed/ComputedChannelDefaults.h"
#include "prefs/ChPrefBarPanel.h"
#include "shared/DialogScale.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/dialog.h>
#include <wx/scrolbar.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <functional>
#include <utility>
#include <vector>

namespace ChPrefPanelTestFile
{

namespace
{
const wxColour RAW_BAR(230, 230, 230);
const wxColour DIN_BAR(200, 240, 200);
const wxColour COMP_BAR(240, 220, 200);

void Settle()
{
    for (int i = 0; i < 5; ++i)
    {
        wxTheApp->ProcessPendingEvents();
        wxYield();
        wxMilliSleep(20);
    }
}

// A recorder with `analog` inputs of which the first `on` are in use, and
// `digital` digital inputs (none in use); 1000 samples per second of 100000.
CAcquisitionSettings MakeSettings(int analog, int digital, int on = 4)
{
    CAcquisitionSettings s;
    s.SetDefaults();
    s.m_num_analog_inputs = analog;
    s.m_num_digital_inputs = digital;
    s.m_max_rate = 100000.0f;
    s.m_rate_is_aggregate = false;
    s.m_speed = 1000.0;
    wxArrayString options;
    options.Add(wxT("Off"));
    options.Add(wxT("10 V"));
    for (int i = 0; i < analog; ++i)
    {
        CChannelUnitsSettings u;
        u.SetDefaultTitle(wxString::Format(wxT("Channel %d"), i + 1));
        u.SetLabel(wxString::Format(wxT("A%d"), i + 1));
        u.SetOptionNames(options);
        u.SetModeIndex(i < on ? 0 : -1);
        s.m_ain_settings.push_back(u);
    }
    s.UpdateChannelMasks(false);
    return s;
}

CDisplaySettings MakeDisplay()
{
    CDisplaySettings d;
    d.m_raw_ch_bar = RAW_BAR;
    d.m_din_ch_bar = DIN_BAR;
    d.m_comp_ch_bar = COMP_BAR;
    return d;
}

// The page in a plain resizable dialog, as the preferences notebook holds it.
class CPageHost
{
public:
    explicit CPageHost(const wxSize& size = wxSize(1100, 700)) : m_size(size)
    {
        dialog = new wxDialog(nullptr, wxID_ANY, wxT("Channel page"), wxDefaultPosition, size,
                              wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
        page = new CChPrefPanel(dialog);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(page, 1, wxEXPAND);
        dialog->SetSizer(sizer);
    }
    ~CPageHost() { dialog->Destroy(); }

    void Read(CAcquisitionSettings& settings, float displayTime, CDisplaySettings& display)
    {
        page->ReadSettingsFromDocument(settings, displayTime, display);
        dialog->SetSize(m_size);
        dialog->Layout();
        page->LayoutBars();
    }

    template <typename T>
    T* Control(int id) const
    {
        return dynamic_cast<T*>(wxWindow::FindWindowById(id, page));
    }
    wxString Text(int id) const { return Control<wxTextCtrl>(id)->GetValue(); }
    void Type(int id, const wxString& text) const { Control<wxTextCtrl>(id)->SetValue(text); }
    bool Shown(int id) const { return wxWindow::FindWindowById(id, page)->IsShown(); }

    // Picks the entry of a list as a click does; false when the list lacks it.
    bool Pick(int id, const wxString& entry) const
    {
        auto* list = Control<wxComboBox>(id);
        const int n = list->FindString(entry, true);
        if (n == wxNOT_FOUND)
            return false;
        list->SetSelection(n);
        wxCommandEvent event(wxEVT_COMBOBOX, id);
        event.SetInt(n);
        event.SetString(entry);
        event.SetEventObject(list);
        list->ProcessWindowEvent(event);
        return true;
    }
    std::vector<wxString> Entries(int id) const
    {
        std::vector<wxString> out;
        auto* list = Control<wxComboBox>(id);
        for (unsigned n = 0; n < list->GetCount(); ++n)
            out.push_back(list->GetString(n));
        return out;
    }
    wxString Chosen(int id) const
    {
        auto* list = Control<wxComboBox>(id);
        return list->GetSelection() == wxNOT_FOUND ? wxString() : list->GetString(list->GetSelection());
    }

    // A choice from the "Add Function" menu of the bar at `position`: the bar
    // notes itself and its channel as its button does, the command travels up.
    void AddFunction(int position, int command) const
    {
        CChPrefBarPanel* bar = page->GetBar(position);
        ASSERT_NE(bar, nullptr);
        CChPrefBarPanel::s_menu_bar_id = -bar->GetId();
        CChPrefBarPanel::s_current_channel = bar->GetChannelNumber();
        SendMenu(bar, command);
    }
    // A choice from the function menu of the (computed) bar at `position`.
    void ChangeFunction(int position, int command) const
    {
        CChPrefBarPanel* bar = page->GetBar(position);
        ASSERT_NE(bar, nullptr);
        CChPrefBarPanel::s_menu_bar_id = bar->GetId();
        CChPrefBarPanel::s_current_channel = bar->GetChannelNumber();
        SendMenu(bar, command);
    }
    // The user clears the check box of the bar at `position`.
    void ClearCheck(int position) const
    {
        CChPrefBarPanel* bar = page->GetBar(position);
        ASSERT_NE(bar, nullptr);
        auto* box = dynamic_cast<wxCheckBox*>(wxWindow::FindWindowById(CChPrefBarPanel::ID_CHECK, bar));
        ASSERT_NE(box, nullptr);
        box->SetValue(false);
        wxCommandEvent event(wxEVT_CHECKBOX, CChPrefBarPanel::ID_CHECK);
        event.SetInt(0);
        event.SetEventObject(box);
        box->ProcessWindowEvent(event);
    }

    wxDialog* dialog = nullptr;
    CChPrefPanel* page = nullptr;

private:
    static void SendMenu(wxWindow* bar, int command)
    {
        wxCommandEvent event(wxEVT_MENU, command);
        event.SetEventObject(bar);
        bar->ProcessWindowEvent(event);
    }
    wxSize m_size;
};

int Command(int type, int sub = 0)
{
    return CComputedChannelDefaults::GetCommandBase(type) + sub;
}
} // namespace

// The speed list runs from "1" to the highest speed the recorder samples at with
// the analog inputs in use: its maximum, or that maximum shared among them where
// they share it. The entry of the stored speed is chosen and saved again, even
// one beyond what the recorder can do (never lowered); the dialog's OK refuses
// that one with the reason.
TEST(ChPrefPanelTest, SpeedListFollowsTheDeviceAndTheChannelsInUse)
{
    struct Case
    {
        const char* name;
        float maximum;
        bool shared;
        int analogOn, outputsOn, digitalOn;
        double speed;
        const char* last;     // last entry of the list
        const char* chosen;   // "" for no entry
        const char* units;
        double saved;
        bool refused;         // OK says the recorder cannot record it
    };
    const Case cases[] = {
        // 100000 shared by four inputs: 25000 each, so the list ends at 20000.
        {"shared rate, four inputs", 100000.0f, true, 4, 0, 0, 1000.0, "20000", "1000", "Samples/Sec", 1000.0, false},
        // 200000 shared by three: 66666 each, so the list ends at 50000.
        {"shared rate, three inputs", 200000.0f, true, 3, 0, 0, 50000.0, "50000", "50000", "Samples/Sec", 50000.0,
         false},
        // Each input of a recorder that does not share takes its whole maximum,
        // however many channels record.
        {"ten channels in use", 2000000.0f, false, 6, 2, 2, 1000.0, "2000000", "1000", "Samples/Sec", 1000.0, false},
        {"eleven inputs at their maximum", 100000.0f, false, 10, 0, 1, 100000.0, "100000", "100000", "Samples/Sec",
         100000.0, false},
        {"speed above what is allowed", 100000.0f, true, 4, 0, 0, 50000.0, "50000", "50000", "Samples/Sec", 50000.0,
         true},
        {"maximum between two entries", 3000.0f, false, 2, 0, 0, 1000.0, "2000", "1000", "Samples/Sec", 1000.0, false},
        {"maximum above the table", 5000000.0f, false, 1, 0, 0, 2000000.0, "2000000", "2000000", "Samples/Sec",
         2000000.0, false},
        {"maximum above the table, nothing in use", 5000000.0f, false, 0, 0, 0, 1000.0, "2000000", "1000",
         "Samples/Sec", 1000.0, false},
        {"shared rate below the first entry", 2.0f, true, 40, 0, 0, 1.0, "1", "1", "Samples/Sec", 1.0, true},
        {"stored speed off the table is shown and kept", 100000.0f, false, 1, 0, 0, 150.0, "100000", "150",
         "Samples/Sec", 150.0, false},
        {"stored speed off the table, beyond the recorder", 1000.0f, false, 1, 0, 0, 1500.0, "1500", "1500",
         "Samples/Sec", 1500.0, true},
        {"stored fraction the list cannot spell keeps its value", 100000.0f, false, 1, 0, 0, 150.5, "100000", "",
         "Samples/Sec", 150.5, false},
        {"seconds per sample", 100000.0f, false, 1, 0, 0, 0.2, "100000", "5", "Sec/Samples", 0.2, false},
        {"no device maximum known", 0.0f, false, 1, 0, 0, 1000.0, "2000000", "1000", "Samples/Sec", 1000.0, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CAcquisitionSettings s = MakeSettings(40, 4, c.analogOn);
        s.m_max_rate = c.maximum;
        s.m_rate_is_aggregate = c.shared;
        s.m_speed = c.speed;
        s.m_dac_settings.assign(static_cast<size_t>(c.outputsOn), CChannelUnitsSettings());
        for (auto& out : s.m_dac_settings)
            out.SetModeIndex(0);
        for (int j = 0; j < c.digitalOn; ++j)
            s.m_din_settings[static_cast<size_t>(j)].SetModeIndex(0);
        CDisplaySettings display = MakeDisplay();
        CPageHost host;
        host.Read(s, 10.0f, display);

        const std::vector<wxString> entries = host.Entries(CChPrefPanel::ID_SPEED_LIST);
        ASSERT_FALSE(entries.empty());
        EXPECT_EQ(entries.front(), "1");
        EXPECT_EQ(entries.back(), c.last);
        for (size_t n = 1; n < entries.size(); ++n)
            EXPECT_LT(wxAtof(entries[n - 1]), wxAtof(entries[n])) << "the list runs upwards";
        EXPECT_EQ(host.Chosen(CChPrefPanel::ID_SPEED_LIST), c.chosen);
        EXPECT_EQ(host.Chosen(CChPrefPanel::ID_SPEED_UNITS), c.units);
        EXPECT_EQ(!host.page->SpeedRefusal().empty(), c.refused) << host.page->SpeedRefusal();
        double displayTime = 10.0;
        host.page->SaveSettingsToDocument(displayTime);
        EXPECT_DOUBLE_EQ(s.m_speed, c.saved);
    }
}

// The speed list follows the inputs as they are ticked: on a recorder that shares
// its rate, a second input halves what each may take. The speed chosen stays
// chosen (the list never lowers it); while it is beyond what the inputs allow
// the page says why, naming the recorder, the inputs and the most each may take.
TEST(ChPrefPanelTest, TheSpeedListFollowsTheTicksAndKeepsTheSpeedChosen)
{
    CAcquisitionSettings s = MakeSettings(4, 0, 1);
    s.m_max_rate = 100000.0f;
    s.m_rate_is_aggregate = true;
    s.m_speed = 100000.0;
    CDisplaySettings display = MakeDisplay();
    CPageHost host;
    host.Read(s, 10.0f, display);
    const auto tick = [&](int position, bool on) {
        CChPrefBarPanel* bar = host.page->GetBar(position);
        ASSERT_NE(bar, nullptr);
        auto* box = dynamic_cast<wxCheckBox*>(wxWindow::FindWindowById(CChPrefBarPanel::ID_CHECK, bar));
        ASSERT_NE(box, nullptr);
        box->SetValue(on);
        wxCommandEvent event(wxEVT_CHECKBOX, CChPrefBarPanel::ID_CHECK);
        event.SetInt(on ? 1 : 0);
        event.SetEventObject(box);
        box->ProcessWindowEvent(event);
    };
    EXPECT_EQ(host.Entries(CChPrefPanel::ID_SPEED_LIST).back(), "100000");
    EXPECT_EQ(host.Chosen(CChPrefPanel::ID_SPEED_LIST), "100000");
    EXPECT_TRUE(host.page->SpeedRefusal().empty());

    ASSERT_NO_FATAL_FAILURE(tick(1, true));
    std::vector<wxString> entries = host.Entries(CChPrefPanel::ID_SPEED_LIST);
    ASSERT_GE(entries.size(), 2u);
    EXPECT_EQ(entries[entries.size() - 2], "50000") << "the most each of two inputs may take";
    EXPECT_EQ(entries.back(), "100000") << "the speed chosen stays in the list";
    EXPECT_EQ(host.Chosen(CChPrefPanel::ID_SPEED_LIST), "100000");
    const wxString refusal = host.page->SpeedRefusal(wxT("KYM366"));
    for (const char* said : {"KYM366", "100000", "2 inputs", "50000"})
        EXPECT_TRUE(refusal.Contains(said)) << said << " in: " << refusal;

    ASSERT_TRUE(host.Pick(CChPrefPanel::ID_SPEED_LIST, "50000"));
    EXPECT_TRUE(host.page->SpeedRefusal().empty());
    ASSERT_NO_FATAL_FAILURE(tick(2, true));
    EXPECT_EQ(host.Entries(CChPrefPanel::ID_SPEED_LIST).back(), "50000") << "three inputs: 33333 each";
    EXPECT_EQ(host.Entries(CChPrefPanel::ID_SPEED_LIST).size(), 15u) << "the 14 entries 1 to 20000, and the 50000 chosen";
    EXPECT_FALSE(host.page->SpeedRefusal().empty());
    ASSERT_NO_FATAL_FAILURE(tick(1, false));
    ASSERT_NO_FATAL_FAILURE(tick(2, false));
    EXPECT_EQ(host.Entries(CChPrefPanel::ID_SPEED_LIST).back(), "100000");
    EXPECT_EQ(host.Chosen(CChPrefPanel::ID_SPEED_LIST), "50000");
    EXPECT_TRUE(host.page->SpeedRefusal().empty());
    double displayTime = 10.0;
    host.page->SaveSettingsToDocument(displayTime);
    EXPECT_DOUBLE_EQ(s.m_speed, 50000.0);
}

// What the user picks and types on the upper half of the page is what is saved.
TEST(ChPrefPanelTest, UserChoicesAreSaved)
{
    using Act = std::function<void(CPageHost&)>;
    using Check = std::function<void(const CPageHost&, const CAcquisitionSettings&, double)>;
    struct Case
    {
        const char* name;
        std::function<void(CAcquisitionSettings&)> stored;
        Act act;
        Check check;
    };
    const Case cases[] = {
        {"timed stop in chart mode", [](CAcquisitionSettings&) {},
         [](CPageHost& h) {
             EXPECT_FALSE(h.Shown(CChPrefPanel::ID_STOP_TEXT));
             ASSERT_TRUE(h.Pick(CChPrefPanel::ID_STOP_LIST, "Timed"));
             EXPECT_TRUE(h.Shown(CChPrefPanel::ID_STOP_TEXT));
             h.Type(CChPrefPanel::ID_STOP_TEXT, "12.5");
         },
         [](const CPageHost&, const CAcquisitionSettings& s, double t) {
             EXPECT_EQ(s.m_acquisition_mode, 0);
             EXPECT_EQ(s.m_stop_mode, 1);
             EXPECT_FLOAT_EQ(s.m_stop_time, 12.5f);
             EXPECT_DOUBLE_EQ(t, 10.0);
         }},
        {"a user stop saves -1 whatever the text", [](CAcquisitionSettings& s) {
             s.m_stop_mode = 1;
             s.m_stop_time = 7.0f;
         },
         [](CPageHost& h) {
             EXPECT_EQ(h.Text(CChPrefPanel::ID_STOP_TEXT), "7.000000");
             ASSERT_TRUE(h.Pick(CChPrefPanel::ID_STOP_LIST, "User"));
         },
         [](const CPageHost& h, const CAcquisitionSettings& s, double) {
             EXPECT_FALSE(h.Shown(CChPrefPanel::ID_STOP_TEXT));
             EXPECT_EQ(s.m_stop_mode, 0);
             EXPECT_FLOAT_EQ(s.m_stop_time, -1.0f);
         }},
        {"a scope mode stops after the display time", [](CAcquisitionSettings&) {},
         [](CPageHost& h) {
             EXPECT_FALSE(h.Shown(CChPrefPanel::ID_SWEEPS_SPIN));
             ASSERT_TRUE(h.Pick(CChPrefPanel::ID_MODE_LIST, "Scope:Multiple"));
             EXPECT_EQ(h.Chosen(CChPrefPanel::ID_STOP_LIST), "Timed");
             EXPECT_EQ(h.Text(CChPrefPanel::ID_STOP_TEXT), "10.000000");
             EXPECT_TRUE(h.Shown(CChPrefPanel::ID_SWEEPS_SPIN));
             EXPECT_TRUE(h.Shown(CChPrefPanel::ID_DELAY_TEXT));
             EXPECT_FALSE(h.Shown(CChPrefPanel::ID_SAVE_TEXT));
             h.Control<wxSpinCtrl>(CChPrefPanel::ID_SWEEPS_SPIN)->SetValue(5);
             h.Type(CChPrefPanel::ID_DELAY_TEXT, "0.5");
         },
         [](const CPageHost&, const CAcquisitionSettings& s, double t) {
             EXPECT_EQ(s.m_acquisition_mode, 2);
             EXPECT_EQ(s.m_num_sweeps, 5);
             EXPECT_FLOAT_EQ(s.m_sweep_delay, 0.5f);
             EXPECT_EQ(s.m_stop_mode, 1);
             EXPECT_FLOAT_EQ(s.m_stop_time, 10.0f);
             EXPECT_DOUBLE_EQ(t, 10.0);
         }},
        {"a longer stop time raises the display time", [](CAcquisitionSettings&) {},
         [](CPageHost& h) {
             ASSERT_TRUE(h.Pick(CChPrefPanel::ID_MODE_LIST, "Scope:Averaged"));
             h.Type(CChPrefPanel::ID_STOP_TEXT, "25");
         },
         [](const CPageHost&, const CAcquisitionSettings& s, double t) {
             EXPECT_EQ(s.m_acquisition_mode, 3);
             EXPECT_FLOAT_EQ(s.m_stop_time, 25.0f);
             EXPECT_DOUBLE_EQ(t, 25.0);
         }},
        {"Chart:Multiple saves every few blocks", [](CAcquisitionSettings&) {},
         [](CPageHost& h) {
             ASSERT_TRUE(h.Pick(CChPrefPanel::ID_MODE_LIST, "Chart:Multiple"));
             EXPECT_TRUE(h.Shown(CChPrefPanel::ID_SAVE_TEXT));
             h.Type(CChPrefPanel::ID_SAVE_TEXT, "3");
             h.Type(CChPrefPanel::ID_DISPLAY_TIME, "30");
         },
         [](const CPageHost&, const CAcquisitionSettings& s, double t) {
             EXPECT_EQ(s.m_acquisition_mode, 4);
             EXPECT_EQ(s.m_save_every_blocks, 3);
             EXPECT_DOUBLE_EQ(t, 30.0);
         }},
        {"a level trigger on a channel", [](CAcquisitionSettings&) {},
         [](CPageHost& h) {
             EXPECT_FALSE(h.Shown(CChPrefPanel::ID_LOW_TEXT));
             ASSERT_TRUE(h.Pick(CChPrefPanel::ID_START_LIST, "Channel 2"));
             EXPECT_TRUE(h.Shown(CChPrefPanel::ID_LOW_TEXT));
             EXPECT_EQ(h.Control<wxStaticText>(CChPrefPanel::ID_LEVEL_LABEL)->GetLabel(), "< value <");
             EXPECT_TRUE(h.Shown(CChPrefPanel::ID_PRETRIGGER_CHECK));
             h.Type(CChPrefPanel::ID_LOW_TEXT, "-1.5");
             h.Type(CChPrefPanel::ID_HIGH_TEXT, "2.5 V");
             h.Control<wxCheckBox>(CChPrefPanel::ID_PRETRIGGER_CHECK)->SetValue(true);
             h.Type(CChPrefPanel::ID_PRETRIGGER_TEXT, "20");
         },
         [](const CPageHost&, const CAcquisitionSettings& s, double) {
             EXPECT_EQ(s.m_start_mode, 3);
             EXPECT_EQ(s.m_trigger_channel, 1);
             EXPECT_EQ(s.m_trigger_condition, 4);
             EXPECT_FLOAT_EQ(s.m_trigger_low, -1.5f);
             EXPECT_FLOAT_EQ(s.m_trigger_high, 2.5f);
             EXPECT_FLOAT_EQ(s.m_pretrigger_ms, 20.0f);
         }},
        {"a timed start waits the high value", [](CAcquisitionSettings&) {},
         [](CPageHost& h) {
             ASSERT_TRUE(h.Pick(CChPrefPanel::ID_START_LIST, "Timed"));
             EXPECT_EQ(h.Control<wxStaticText>(CChPrefPanel::ID_LEVEL_LABEL)->GetLabel(), "Wait (sec)");
             EXPECT_FALSE(h.Shown(CChPrefPanel::ID_LOW_TEXT));
             EXPECT_TRUE(h.Shown(CChPrefPanel::ID_HIGH_TEXT));
             EXPECT_FALSE(h.Shown(CChPrefPanel::ID_PRETRIGGER_CHECK));
             h.Type(CChPrefPanel::ID_HIGH_TEXT, "30");
         },
         [](const CPageHost&, const CAcquisitionSettings& s, double) {
             EXPECT_EQ(s.m_start_mode, 1);
             EXPECT_EQ(s.m_trigger_channel, -1);
             EXPECT_EQ(s.m_trigger_condition, 1);
             EXPECT_FLOAT_EQ(s.m_trigger_high, 30.0f);
         }},
        {"a digital-input start is shown and kept", [](CAcquisitionSettings& s) {
             s.m_start_mode = 4;
             s.m_trigger_channel = 2;
             s.m_trigger_condition = 7;
         },
         [](CPageHost& h) { EXPECT_EQ(h.Chosen(CChPrefPanel::ID_START_LIST), "Digital Input 3"); },
         [](const CPageHost&, const CAcquisitionSettings& s, double) {
             EXPECT_EQ(s.m_start_mode, 4);
             EXPECT_EQ(s.m_trigger_channel, 2);
             EXPECT_EQ(s.m_trigger_condition, 7);
         }},
        {"a trigger input the device lacks is kept", [](CAcquisitionSettings& s) {
             s.m_start_mode = 3;
             s.m_trigger_channel = 9;
         },
         [](CPageHost& h) { EXPECT_EQ(h.Chosen(CChPrefPanel::ID_START_LIST), ""); },
         [](const CPageHost&, const CAcquisitionSettings& s, double) {
             EXPECT_EQ(s.m_start_mode, 3);
             EXPECT_EQ(s.m_trigger_channel, 9);
         }},
        {"a cleared pretrigger saves 0", [](CAcquisitionSettings& s) {
             s.m_start_mode = 2;
             s.m_pretrigger_ms = 20.0f;
         },
         [](CPageHost& h) {
             EXPECT_TRUE(h.Control<wxCheckBox>(CChPrefPanel::ID_PRETRIGGER_CHECK)->GetValue());
             h.Control<wxCheckBox>(CChPrefPanel::ID_PRETRIGGER_CHECK)->SetValue(false);
         },
         [](const CPageHost&, const CAcquisitionSettings& s, double) {
             EXPECT_EQ(s.m_start_mode, 2);
             EXPECT_FLOAT_EQ(s.m_pretrigger_ms, 0.0f);
         }},
        {"a speed picked from the list", [](CAcquisitionSettings&) {},
         [](CPageHost& h) { ASSERT_TRUE(h.Pick(CChPrefPanel::ID_SPEED_LIST, "500")); },
         [](const CPageHost&, const CAcquisitionSettings& s, double) { EXPECT_DOUBLE_EQ(s.m_speed, 500.0); }},
        {"seconds per sample", [](CAcquisitionSettings&) {},
         [](CPageHost& h) {
             ASSERT_TRUE(h.Pick(CChPrefPanel::ID_SPEED_UNITS, "Sec/Samples"));
             ASSERT_TRUE(h.Pick(CChPrefPanel::ID_SPEED_LIST, "5"));
         },
         [](const CPageHost&, const CAcquisitionSettings& s, double) { EXPECT_DOUBLE_EQ(s.m_speed, 0.2); }},
        {"texts that are no numbers keep the stored values", [](CAcquisitionSettings& s) {
             s.m_start_mode = 3;
             s.m_trigger_channel = 0;
             s.m_trigger_low = -2.0f;
             s.m_sweep_delay = 1.5f;
         },
         [](CPageHost& h) {
             h.Type(CChPrefPanel::ID_LOW_TEXT, "low");
             h.Type(CChPrefPanel::ID_DELAY_TEXT, "");
             h.Type(CChPrefPanel::ID_DISPLAY_TIME, "long");
         },
         [](const CPageHost&, const CAcquisitionSettings& s, double t) {
             EXPECT_FLOAT_EQ(s.m_trigger_low, -2.0f);
             EXPECT_FLOAT_EQ(s.m_sweep_delay, 1.5f);
             EXPECT_DOUBLE_EQ(t, 10.0);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CAcquisitionSettings s = MakeSettings(4, 4);
        c.stored(s);
        CDisplaySettings display = MakeDisplay();
        CPageHost host;
        host.Read(s, 10.0f, display);
        c.act(host);
        double displayTime = 10.0;
        host.page->SaveSettingsToDocument(displayTime);
        c.check(host, s, displayTime);
    }
}

// One bar per analog input, one for all digital inputs when the device has any,
// then the computed channels; the start list offers the same inputs.
TEST(ChPrefPanelTest, BarsAndStartEntriesFollowTheDevice)
{
    struct Case
    {
        const char* name;
        int digital;
        std::vector<wxString> starts;
        std::vector<int> channels; // channel number of each bar in list order
    };
    const Case cases[] = {
        {"no digital inputs", 0, {"User", "Timed", "Trigger", "Channel 1", "Channel 2", "Channel 3"}, {0, 1, 2, 128}},
        {"two digital inputs",
         2,
         {"User", "Timed", "Trigger", "Channel 1", "Channel 2", "Channel 3", "Digital Input 1", "Digital Input 2"},
         {0, 1, 2, 96, 128}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CAcquisitionSettings s = MakeSettings(3, c.digital, 2);
        s.m_comp_settings.resize(1);
        s.m_comp_channels.resize(1);
        s.m_comp_channels[0].m_functionType = 3;
        s.m_displayed.set(128);
        CDisplaySettings display = MakeDisplay();
        CPageHost host;
        host.Read(s, 10.0f, display);

        EXPECT_EQ(host.Entries(CChPrefPanel::ID_START_LIST), c.starts);
        ASSERT_EQ(host.page->GetBarsUsed(), static_cast<int>(c.channels.size()));
        EXPECT_EQ(host.page->GetHardwareBars(), static_cast<int>(c.channels.size()) - 1);
        for (size_t p = 0; p < c.channels.size(); ++p)
        {
            CChPrefBarPanel* bar = host.page->GetBar(static_cast<int>(p));
            ASSERT_NE(bar, nullptr);
            EXPECT_EQ(bar->GetId(), 16642 + static_cast<int>(p));
            EXPECT_EQ(bar->GetChannelNumber(), c.channels[p]) << p;
            const wxColour expected = c.channels[p] >= 128 ? COMP_BAR : c.channels[p] >= 96 ? DIN_BAR : RAW_BAR;
            EXPECT_EQ(bar->GetBackgroundColour(), expected) << p;
        }

        // The user switches the second input off and renames the first; saving
        // takes the channel-use mask from the boxes, computed channels always on.
        auto* box = dynamic_cast<wxCheckBox*>(
            wxWindow::FindWindowById(CChPrefBarPanel::ID_CHECK, host.page->GetBar(1)));
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->GetValue());
        host.ClearCheck(1);
        host.page->GetBar(0)->GetTitleText()->SetValue(wxT("Pressure"));
        double displayTime = 10.0;
        host.page->SaveSettingsToDocument(displayTime);
        EXPECT_TRUE(s.m_displayed.test(0));
        EXPECT_FALSE(s.m_displayed.test(1));
        EXPECT_FALSE(s.m_displayed.test(96));
        EXPECT_TRUE(s.m_displayed.test(128));
        EXPECT_EQ(s.m_displayed.count(), 2u);
        EXPECT_EQ(s.m_ain_settings[0].GetTitle(), "Pressure");
        EXPECT_EQ(s.m_comp_channels.size(), 1u) << "clearing an analog box deletes nothing";
    }
}

// Computed channels from the bars: added from any bar's "Add Function" choice with
// its set-up opened at once, changed in place, and deleted by clearing the box,
// the sources of the others following their channels.
TEST(ChPrefPanelTest, ComputedChannelsAddChangeAndDelete)
{
    CAcquisitionSettings s = MakeSettings(4, 4);
    CDisplaySettings display = MakeDisplay();
    CPageHost host;
    host.Read(s, 10.0f, display);
    CDialogAnswers answers;
    const int math = Command(6);

    // The first computed channel, from the first analog bar: after four analog
    // bars and the digital bar it takes position 5 (id 16647) and channel 128.
    host.AddFunction(0, math);
    ASSERT_EQ(s.m_comp_channels.size(), 1u);
    ASSERT_EQ(s.m_comp_settings.size(), 1u);
    EXPECT_EQ(s.m_comp_settings[0].GetTitle(), "Comp Ch 1");
    EXPECT_EQ(s.m_comp_settings[0].GetLabel(), "C1");
    EXPECT_EQ(s.m_comp_channels[0].m_functionType, 6);
    EXPECT_EQ(s.m_comp_channels[0].m_sourceChannels[0], 0);
    ASSERT_EQ(host.page->GetBarsUsed(), 6);
    CChPrefBarPanel* first = host.page->GetBar(5);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetId(), 16647);
    EXPECT_EQ(first->GetChannelNumber(), 128);
    EXPECT_TRUE(first->IsShown());
    EXPECT_EQ(CChPrefBarPanel::s_current_channel, 128);
    ASSERT_EQ(answers.titles.size(), 1u) << "the new channel's set-up opens at once";
    EXPECT_EQ(answers.titles[0], "Channel Math Setup Dialog");

    // Two more, each reading the computed channel before it.
    host.AddFunction(5, math);
    host.AddFunction(6, Command(3));
    ASSERT_EQ(s.m_comp_channels.size(), 3u);
    EXPECT_EQ(s.m_comp_settings[2].GetTitle(), "Comp Ch 3");
    EXPECT_EQ(s.m_comp_channels[1].m_sourceChannels[0], 128);
    EXPECT_EQ(s.m_comp_channels[2].m_sourceChannels[0], 129);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(host.page->GetBar(5 + i)->GetChannelNumber(), 128 + i);
    EXPECT_EQ(host.page->GetBarsCreated(), 8);

    // Changing the function of 129 keeps its source and its place.
    s.m_comp_settings[1].SetTitle(wxT("Sum"));
    host.page->GetBar(6)->GetTitleText()->SetValue(wxT("Sum"));
    host.ChangeFunction(6, Command(3));
    EXPECT_EQ(s.m_comp_channels[1].m_functionType, 3);
    EXPECT_EQ(s.m_comp_channels[1].m_sourceChannels[0], 128);
    EXPECT_EQ(s.m_comp_settings[1].GetTitle(), "Sum");
    EXPECT_EQ(host.page->GetBar(6)->GetChannelNumber(), 129);

    // Deleting 128: 129 and 130 become 128 and 129; the source that read the
    // deleted channel reads none, the one that read 129 follows it to 128.
    host.ClearCheck(5);
    ASSERT_EQ(s.m_comp_channels.size(), 2u);
    ASSERT_EQ(s.m_comp_settings.size(), 2u);
    EXPECT_EQ(s.m_comp_settings[0].GetTitle(), "Sum");
    EXPECT_EQ(s.m_comp_channels[0].m_sourceChannels[0], -1);
    EXPECT_EQ(s.m_comp_channels[1].m_sourceChannels[0], 128);
    EXPECT_EQ(host.page->GetBarsUsed(), 7);
    EXPECT_EQ(host.page->GetBar(5)->GetChannelNumber(), 128);
    EXPECT_EQ(host.page->GetBar(6)->GetChannelNumber(), 129);
    EXPECT_TRUE(host.page->GetBar(5)->IsChannelOn());
    EXPECT_EQ(host.page->GetBar(5)->GetBackgroundColour(), COMP_BAR);
    EXPECT_FALSE(host.page->GetBar(7)->IsShown());
    EXPECT_EQ(CChPrefBarPanel::s_menu_bar_id, -1);

    // A later addition shows the hidden bar again instead of making one.
    host.AddFunction(1, math);
    EXPECT_EQ(host.page->GetBarsCreated(), 8);
    EXPECT_TRUE(host.page->GetBar(7)->IsShown());
    EXPECT_EQ(host.page->GetBar(7)->GetChannelNumber(), 130);
    EXPECT_EQ(s.m_comp_channels[2].m_sourceChannels[0], 1);

    // "Setup Function" from a computed bar's menu opens that channel's set-up.
    answers.titles.clear();
    CChPrefBarPanel::s_current_channel = 130;
    CChPrefBarPanel::s_menu_bar_id = host.page->GetBar(7)->GetId();
    wxCommandEvent setup(wxEVT_MENU, 11524);
    host.page->GetBar(7)->ProcessWindowEvent(setup);
    ASSERT_EQ(answers.titles.size(), 1u);
    EXPECT_EQ(answers.titles[0], "Channel Math Setup Dialog");

    double displayTime = 10.0;
    host.page->SaveSettingsToDocument(displayTime);
    EXPECT_TRUE(s.m_displayed.test(128) && s.m_displayed.test(129) && s.m_displayed.test(130));
    EXPECT_FALSE(s.m_displayed.test(131));
}

// A computed channel added on the Channel page shows a range that holds its
// values in its Y Max and Y Min: a rate in bpm 0 to 200.
TEST(ChPrefPanelTest, ANewComputedChannelShowsARangeThatHoldsItsValues)
{
    CAcquisitionSettings s = MakeSettings(4, 4);
    CDisplaySettings display = MakeDisplay();
    CPageHost host;
    host.Read(s, 10.0f, display);
    CDialogAnswers answers;
    answers.answers.push_back(CDialogAnswers::Reply(wxID_OK));
    host.AddFunction(0, Command(1, 0));
    ASSERT_EQ(s.m_comp_settings.size(), 1u);
    EXPECT_EQ(s.m_comp_settings[0].GetUnits(), "bpm");
    CChPrefBarPanel* bar = host.page->GetBar(5);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(dynamic_cast<wxTextCtrl*>(wxWindow::FindWindowById(CChPrefBarPanel::ID_YMAX, bar))->GetValue(),
              "200.000000");
    EXPECT_EQ(dynamic_cast<wxTextCtrl*>(wxWindow::FindWindowById(CChPrefBarPanel::ID_YMIN, bar))->GetValue(),
              "0.000000");
}

// Sixty-four inputs do not fit: the scroll bar shows, the bars in view are those
// from its thumb on, and they all lie inside the list.
TEST(ChPrefPanelTest, ManyBarsScroll)
{
    CAcquisitionSettings s = MakeSettings(64, 4);
    CDisplaySettings display = MakeDisplay();
    CPageHost host(wxSize(1100, 600));
    host.Read(s, 10.0f, display);
    host.dialog->Show();
    Settle();
    host.page->LayoutBars();
    Settle();

    auto* scroll = host.Control<wxScrollBar>(CChPrefPanel::ID_SCROLL);
    ASSERT_NE(scroll, nullptr);
    ASSERT_EQ(host.page->GetBarsUsed(), 65);
    ASSERT_TRUE(scroll->IsShown());
    EXPECT_EQ(scroll->GetRange(), 65);
    const int rows = scroll->GetThumbSize();
    ASSERT_GT(rows, 1);
    ASSERT_LT(rows, 65);
    wxWindow* list = wxWindow::FindWindowById(CChPrefPanel::ID_BAR_PANEL, host.page);
    auto shownBars = [&] {
        std::vector<int> shown;
        for (int p = 0; p < host.page->GetBarsUsed(); ++p)
            if (host.page->GetBar(p)->IsShown())
            {
                shown.push_back(p);
                const wxRect r = host.page->GetBar(p)->GetRect();
                EXPECT_LE(r.GetBottom(), list->GetClientSize().y) << "bar " << p << " lies outside the list";
            }
        return shown;
    };
    std::vector<int> shown = shownBars();
    ASSERT_EQ(static_cast<int>(shown.size()), rows);
    EXPECT_EQ(shown.front(), scroll->GetThumbPosition());

    // The thumb pulled past the end: the last rows show and the thumb moves back.
    scroll->SetThumbPosition(64);
    wxScrollEvent event(wxEVT_SCROLL_THUMBRELEASE, CChPrefPanel::ID_SCROLL, 64, wxVERTICAL);
    event.SetEventObject(scroll);
    scroll->ProcessWindowEvent(event);
    Settle();
    shown = shownBars();
    ASSERT_EQ(static_cast<int>(shown.size()), rows);
    EXPECT_EQ(shown.front(), 65 - rows);
    EXPECT_EQ(shown.back(), 64);
    EXPECT_EQ(scroll->GetThumbPosition(), 65 - rows);

    // The wheel moves one row up.
    wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
    wheel.m_wheelRotation = 120;
    wheel.m_wheelDelta = 120;
    host.page->ProcessWindowEvent(wheel);
    shown = shownBars();
    EXPECT_EQ(shown.front(), 64 - rows);
    host.dialog->Hide();
}

// A computed channel added while the list scrolls: its bar comes into view in
// the last row, while its set-up is open and after it, and no bar is painted
// over another row or outside the list.
TEST(ChPrefPanelTest, ANewComputedBarShowsInItsRowOfAScrolledList)
{
    CAcquisitionSettings s = MakeSettings(64, 4);
    CDisplaySettings display = MakeDisplay();
    CPageHost host(wxSize(1100, 600));
    host.Read(s, 10.0f, display);
    host.dialog->Show();
    Settle();
    host.page->LayoutBars();
    Settle();
    auto* scroll = host.Control<wxScrollBar>(CChPrefPanel::ID_SCROLL);
    wxWindow* list = wxWindow::FindWindowById(CChPrefPanel::ID_BAR_PANEL, host.page);
    ASSERT_TRUE(scroll->IsShown());
    ASSERT_EQ(scroll->GetThumbPosition(), 0);
    const int rows = scroll->GetThumbSize();

    // What shows: the bars in view, each inside the list and none over another.
    auto shownBars = [&] {
        std::vector<int> shown;
        std::vector<wxRect> rects;
        for (int p = 0; p < host.page->GetBarsUsed(); ++p)
        {
            CChPrefBarPanel* bar = host.page->GetBar(p);
            if (!bar->IsShown())
                continue;
            const wxRect r = bar->GetRect();
            EXPECT_GE(r.GetTop(), 0) << "bar " << p;
            EXPECT_LE(r.GetBottom(), list->GetClientSize().y) << "bar " << p << " lies outside the list";
            for (size_t q = 0; q < rects.size(); ++q)
                EXPECT_FALSE(r.Intersects(rects[q])) << "bar " << p << " is painted over bar " << shown[q];
            shown.push_back(p);
            rects.push_back(r);
        }
        return shown;
    };
    std::vector<int> whileOpen;
    CDialogAnswers answers;
    answers.answers.push_back([&](wxDialog*) {
        Settle();
        whileOpen = shownBars();
        return static_cast<int>(wxID_OK);
    });
    host.AddFunction(0, Command(6));
    Settle();
    ASSERT_EQ(answers.titles.size(), 1u);
    ASSERT_EQ(host.page->GetBarsUsed(), 66);
    EXPECT_EQ(host.page->GetBar(65)->GetChannelNumber(), 128);
    const std::vector<int> after = shownBars();
    for (const std::vector<int>* shown : {&std::as_const(whileOpen), &after})
    {
        ASSERT_EQ(static_cast<int>(shown->size()), rows);
        EXPECT_EQ(shown->front(), 66 - rows);
        EXPECT_EQ(shown->back(), 65);
    }
    EXPECT_EQ(scroll->GetThumbPosition(), 66 - rows);
    host.dialog->Hide();
}

// Five-digit ranges show whole in the range columns ("%f": a sign, five digits,
// six decimals): the room a range text leaves for its text (its width less what
// GTK needs around an empty text) holds it, and the header's "Y Max" and "Y Min"
// stand over the texts at their width.
TEST(ChPrefPanelTest, FiveDigitRangesShowWhole)
{
    CAcquisitionSettings s = MakeSettings(4, 0);
    s.m_ain_settings[0].SetTop(12345.0);
    s.m_ain_settings[0].SetBottom(-12345.0);
    s.m_ain_settings[1].SetTop(99999.5);
    s.m_ain_settings[1].SetBottom(-99999.5);
    CDisplaySettings display = MakeDisplay();
    CPageHost host;
    host.Read(s, 10.0f, display);
    host.dialog->Show();
    Settle();
    const struct
    {
        int bar;
        const char* top;
        const char* bottom;
    } cases[] = {{0, "12345.000000", "-12345.000000"}, {1, "99999.500000", "-99999.500000"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.bottom);
        CChPrefBarPanel* bar = host.page->GetBar(c.bar);
        for (const auto& [id, text] : {std::pair{CChPrefBarPanel::ID_YMAX, c.top}, {CChPrefBarPanel::ID_YMIN, c.bottom}})
        {
            auto* field = dynamic_cast<wxTextCtrl*>(wxWindow::FindWindowById(id, bar));
            ASSERT_NE(field, nullptr);
            EXPECT_EQ(field->GetValue(), text);
            const int room = field->GetSize().x - field->GetSizeFromTextSize(0).x;
            EXPECT_GE(room, field->GetTextExtent(text).x) << text;
        }
    }
    wxWindow* area = wxWindow::FindWindowById(CChPrefPanel::ID_LIST_AREA, host.page);
    CChPrefBarPanel* bar = host.page->GetBar(0);
    for (const auto& [label, id] : {std::pair{"Y Max", CChPrefBarPanel::ID_YMAX}, {"Y Min", CChPrefBarPanel::ID_YMIN}})
    {
        SCOPED_TRACE(label);
        wxWindow* header = nullptr;
        for (wxWindow* child : area->GetChildren())
            if (auto* text = dynamic_cast<wxStaticText*>(child); text && text->GetLabel() == label)
                header = text;
        ASSERT_NE(header, nullptr);
        wxWindow* field = wxWindow::FindWindowById(id, bar);
        EXPECT_EQ(header->GetSize().x, field->GetSize().x);
        EXPECT_NEAR(header->GetScreenPosition().x, field->GetScreenPosition().x, 3);
    }
    host.dialog->Hide();
}

// The check boxes carry the channels' own labels, which a recorder may make
// longer than a number ("SpO2", "TEMP", "Pressure"): each box is at least as wide
// as its label asks, so none is cut, and all are as wide as the widest, so the
// titles stay in line; at least the column's width with short labels only.
TEST(ChPrefPanelTest, ChannelLabelsShowWholeAndTheTitlesStayInLine)
{
    const struct
    {
        const char* name;
        std::vector<const char*> labels;
    } cases[] = {{"numbers", {"A1", "A2", "A3", "A4"}},
                 {"a recorder's names", {"A1", "SpO2", "TEMP", "Pressure", "A10", "A11"}}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const int count = static_cast<int>(c.labels.size());
        CAcquisitionSettings s = MakeSettings(count, 0);
        for (int i = 0; i < count; ++i)
            s.m_ain_settings[static_cast<size_t>(i)].SetLabel(wxString::FromUTF8(c.labels[static_cast<size_t>(i)]));
        CDisplaySettings display = MakeDisplay();
        CPageHost host;
        host.Read(s, 10.0f, display);
        host.dialog->Show();
        Settle();
        std::vector<int> widths;
        std::vector<int> titleLefts;
        for (int i = 0; i < count; ++i)
        {
            CChPrefBarPanel* bar = host.page->GetBar(i);
            ASSERT_NE(bar, nullptr);
            wxCheckBox* box = bar->GetCheckBox();
            SCOPED_TRACE(std::string(box->GetLabel().utf8_str()));
            EXPECT_EQ(box->GetLabel(), wxString::FromUTF8(c.labels[static_cast<size_t>(i)]));
            // The toolkit's own measure of the box with its label.
            EXPECT_GE(box->GetSize().x, box->GetBestSize().x);
            widths.push_back(box->GetSize().x);
            titleLefts.push_back(bar->GetTitleText()->GetScreenPosition().x);
        }
        EXPECT_GE(widths.front(), ScaledPixels(CChPrefBarPanel::CHECK_WIDTH));
        for (int i = 1; i < count; ++i)
        {
            EXPECT_EQ(widths[static_cast<size_t>(i)], widths.front()) << i;
            EXPECT_EQ(titleLefts[static_cast<size_t>(i)], titleLefts.front()) << i;
        }
        host.dialog->Hide();
    }
}

// A page with no channel at all lays out without a bar to measure.
TEST(ChPrefPanelTest, NoBarsAtAll)
{
    CAcquisitionSettings s = MakeSettings(0, 0);
    CDisplaySettings display = MakeDisplay();
    CPageHost host;
    host.Read(s, 10.0f, display);
    host.dialog->Show();
    Settle();
    host.page->LayoutBars();
    EXPECT_EQ(host.page->GetBarsUsed(), 0);
    EXPECT_EQ(host.page->GetBarsCreated(), 0);
    EXPECT_FALSE(host.Control<wxScrollBar>(CChPrefPanel::ID_SCROLL)->IsShown());
    double displayTime = 10.0;
    host.page->SaveSettingsToDocument(displayTime);
    EXPECT_EQ(s.m_displayed.count(), 0u);
    host.dialog->Hide();
}

} // namespace ChPrefPanelTestFile
