// The Events page of the preferences, as the user works it: the lists it offers,
// what a store writes into an event in either mode, New, Rename and Delete with
// their questions, the labels of a timed event, and a list changed on the page
// and confirmed while the simulated KYM366 records, whose events then mark the
// recording at the edges of the signal recorded after the hand-over.
#include "prefs/EventPref.h"

#include "channels/DisplayChannel.h"
#include "charts/ChartEvents.h"
#include "charts/KymBaseChart.h"
#include "datamodule/DataModule.h"
#include "prefs/PrefDialog.h"

#include "Vellograf/document/RecordedDocumentFixture.h"
#include "Vellograf/frame/DialogAnswers.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/frame.h>
#include <wx/listbox.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace EventPrefTestFile
{

namespace
{
using namespace recording_oracle;

class EventPrefTest : public CRecordedDocumentFixture
{
protected:
    void SetUp() override
    {
        CRecordedDocumentFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(PlugRecorder());
        // The display channels of the three recorded channels.
        ASSERT_EQ(Module().OnAcquisitionSettingsChanged(false), 0);
        m_parent = new wxFrame(nullptr, wxID_ANY, wxT("events"), wxDefaultPosition, wxSize(900, 700));
        m_page = new CEventPref(m_parent);
        m_parent->Show();
    }
    void TearDown() override
    {
        if (m_parent)
            m_parent->Destroy();
        wxTheApp->ProcessIdle();
        CRecordedDocumentFixture::TearDown();
    }
    void Load(std::vector<CEvent> events, std::vector<wxString> macros = {wxT("Stim"), wxT("Rest")},
              bool withDisplays = true)
    {
        std::vector<CDisplayChannel*> displays;
        if (withDisplays)
            m_doc->GetDisplayChannelList(displays);
        m_page->ReadSettingsFromDocument(
            std::move(events), [macros] { return macros; }, Module().GetAcquisitionSettings(), displays);
    }
    CDisplayChannel* Display(int number)
    {
        std::vector<CDisplayChannel*> displays;
        m_doc->GetDisplayChannelList(displays);
        for (CDisplayChannel* display : displays)
            if (display->GetMappedIndex() == number)
                return display;
        return nullptr;
    }
    static CEvent Named(const wxString& name)
    {
        CEvent event;
        event.SetName(name);
        return event;
    }
    std::vector<wxString> EventListNames() const
    {
        std::vector<wxString> names;
        for (unsigned i = 0; i < m_page->GetEventList()->GetCount(); ++i)
            names.push_back(m_page->GetEventList()->GetString(i));
        return names;
    }
    void Select(int index)
    {
        m_page->GetEventList()->SetSelection(index);
        wxCommandEvent event(wxEVT_COMBOBOX, CEventPref::ID_EVENT_LIST);
        event.SetEventObject(m_page->GetEventList());
        event.SetInt(index);
        m_page->GetEventList()->ProcessWindowEvent(event);
    }
    void Choose(wxComboBox* list, int id, int entry)
    {
        list->SetSelection(entry);
        wxCommandEvent event(wxEVT_COMBOBOX, id);
        event.SetEventObject(list);
        event.SetInt(entry);
        list->ProcessWindowEvent(event);
    }

    wxFrame* m_parent = nullptr;
    CEventPref* m_page = nullptr;
};
}   // namespace

// An empty list: nothing selected, Rename and Delete hidden, and the action list
// holds "Do Nothing", one entry per macro and the eight parameter entries, with the
// list values 0, 1, 2 and 10001 to 10008.
TEST_F(EventPrefTest, EmptyListOffersTheActionsAndHidesRenameAndDelete)
{
    Load({});
    EXPECT_EQ(m_page->GetSelectedIndex(), -1);
    EXPECT_FALSE(m_page->GetRenameButton()->IsShown());
    EXPECT_FALSE(m_page->GetDeleteButton()->IsShown());
    const std::vector<wxString> entries = {wxT("Do Nothing"),           wxT("Run macro Stim"),
                                           wxT("Run macro Rest"),       wxT("Set Parameter1 to"),
                                           wxT("Change Parameter1 by"), wxT("Set Parameter2 to"),
                                           wxT("Change Parameter2 by"), wxT("Set Parameter3 to"),
                                           wxT("Change Parameter3 by"), wxT("Set Parameter4 to"),
                                           wxT("Change Parameter4 by")};
    std::vector<wxString> shown;
    for (unsigned i = 0; i < m_page->GetActionList()->GetCount(); ++i)
        shown.push_back(m_page->GetActionList()->GetString(i));
    EXPECT_EQ(shown, entries);
    EXPECT_EQ(m_page->GetActionValues(),
              (std::vector<int>{0, 1, 2, 10001, 10002, 10003, 10004, 10005, 10006, 10007, 10008}));
    EXPECT_FALSE(m_page->IsAdvanced());
    EXPECT_FALSE(m_page->GetHelpText()->IsShown());

    // The options bit opens the page in Advanced mode, help text shown.
    Module().GetAcquisitionSettings().m_options_flag = 1;
    Load({Named(wxT("A"))});
    EXPECT_TRUE(m_page->IsAdvanced());
    EXPECT_TRUE(m_page->GetHelpText()->IsShown());
    EXPECT_TRUE(m_page->GetAdvancedPanel()->IsShown());
    EXPECT_FALSE(m_page->GetSimplePanel()->IsShown());
    EXPECT_EQ(m_page->GetSelectedIndex(), 0);
    EXPECT_TRUE(m_page->GetRenameButton()->IsShown());
}

// Simple mode: a changed threshold becomes the high value and the low one lies a
// fiftieth of the displayed range below (of the threshold itself without a preview
// channel); an untouched threshold keeps both values. Every store makes the event a
// rising edge of priority 50, enabled, arming and disarming nothing.
TEST_F(EventPrefTest, SimpleModeStoresOneRisingThreshold)
{
    CDisplayChannel* analog = Display(ANALOG);
    ASSERT_NE(analog, nullptr);
    analog->SetYMax(5.0);
    analog->SetYMin(-5.0);
    const struct
    {
        const char* what;
        bool displays;     // whether the page knows the display channels (the preview)
        double threshold;  // typed into the field; NAN: left as shown
        double high, low;
    } rows[] = {
        {"range -5 .. 5", true, 2.0, 2.0, 1.8},       // 2.0 - 10 / 50
        {"no preview", false, 2.0, 2.0, 1.96},        // 2.0 - |2.0| / 50
        {"no preview, zero", false, 0.0, 0.0, 0.0},   // 0 - 0 / 50
        {"untouched", true, NAN, 3.0, 0.5},
    };
    for (const auto& row : rows)
    {
        CEvent event(1000.0, ANALOG, EVENT_TYPE_IN_WINDOW, 3.0, 0.5, false, 80);
        event.SetName(wxT("E"));
        event.SetEnableEvents(0x3);
        event.SetDisableEvents(0x1);
        Load({event}, {wxT("Stim"), wxT("Rest")}, row.displays);
        ASSERT_EQ(m_page->GetPreviewChannel(), row.displays ? analog : nullptr) << row.what;
        EXPECT_DOUBLE_EQ(m_page->GetThresholdField()->GetValue(), 3.0) << row.what;
        if (!std::isnan(row.threshold))
            m_page->GetThresholdField()->SetValue(row.threshold);
        const std::vector<CEvent> stored = m_page->SaveSettingsToDocument();
        ASSERT_EQ(stored.size(), 1u);
        const CEvent& e = stored[0];
        EXPECT_NEAR(e.GetHighValue(), row.high, 1e-6) << row.what;
        EXPECT_NEAR(e.GetLowValue(), row.low, 1e-6) << row.what;
        EXPECT_EQ(e.GetPriority(), 50) << row.what;
        EXPECT_TRUE(e.GetEnabled()) << row.what;
        EXPECT_EQ(e.GetType(), EVENT_TYPE_POSITIVE_EDGE) << row.what;
        EXPECT_EQ(e.GetEnableEvents(), 0u) << row.what;
        EXPECT_EQ(e.GetDisableEvents(), 0u) << row.what;
        EXPECT_EQ(e.GetChannel(), ANALOG) << row.what;
    }
}

// Advanced mode stores what the controls show, the Simple field following the high
// value; the masks are the selected entries of the two lists.
TEST_F(EventPrefTest, AdvancedModeStoresTheControls)
{
    Module().GetAcquisitionSettings().m_options_flag = 1;
    Load({Named(wxT("A")), Named(wxT("B")), Named(wxT("C"))});
    Choose(m_page->GetTypeList(), CEventPref::ID_TYPE, EVENT_TYPE_NEGATIVE_EDGE);
    m_page->GetHighField()->SetValue(1.25);
    m_page->GetLowField()->SetValue(-0.75);
    m_page->GetEnabledBox()->SetValue(false);
    m_page->GetPriorityField()->SetValue(77);
    m_page->GetMarkBox()->SetValue(true);
    m_page->GetEnableList()->SetSelection(2);
    m_page->GetDisableList()->SetSelection(1);
    Choose(m_page->GetActionList(), CEventPref::ID_ACTION, 2);   // Run macro Rest
    Select(1);                                                     // stores A, shows B
    EXPECT_DOUBLE_EQ(m_page->GetThresholdField()->GetValue(), 0.0);   // B's high value
    const CEvent a = m_page->GetEvents()[0];
    EXPECT_EQ(a.GetType(), EVENT_TYPE_NEGATIVE_EDGE);
    EXPECT_DOUBLE_EQ(a.GetHighValue(), 1.25);
    EXPECT_DOUBLE_EQ(a.GetLowValue(), -0.75);
    EXPECT_FALSE(a.GetEnabled());
    EXPECT_EQ(a.GetPriority(), 77);
    EXPECT_TRUE(a.GetMarkRecord());
    EXPECT_EQ(a.GetEnableEvents(), 0x4u);
    EXPECT_EQ(a.GetDisableEvents(), 0x2u);
    EXPECT_EQ(a.GetAction(), 1);
    EXPECT_EQ(a.GetMacroName(), wxT("Rest"));

    Select(0);
    EXPECT_DOUBLE_EQ(m_page->GetThresholdField()->GetValue(), 1.25);
    EXPECT_TRUE(m_page->GetEnableList()->IsSelected(2));
    EXPECT_FALSE(m_page->GetEnableList()->IsSelected(1));
    EXPECT_TRUE(m_page->GetDisableList()->IsSelected(1));
}

// The action entry an event shows, with two macros on the list: "Change Parameter3
// by" (code 10005) is entry 10005 - 10000 + 1 + 2 = 8 with its value field; "Do
// Nothing" hides the field; a macro the list no longer holds is offered as missing
// and stays the event's action when stored, by position and name.
TEST_F(EventPrefTest, ActionEntriesFollowTheCodeAndTheMacros)
{
    const struct
    {
        int32_t code;
        const char* macro;
        int entry;
        bool value_shown;
    } rows[] = {
        {10005, "", 8, true},
        {10000, "", 3, true},
        {-1, "", 0, false},
        {1, "Rest", 2, false},
        {0, "Rest", 2, false},   // the name decides: Rest moved to position 1
        {0, "Gone", 11, false},  // the added "(missing)" entry
    };
    for (const auto& row : rows)
    {
        CEvent event = Named(wxT("E"));
        event.SetAction(row.code);
        event.SetActionValue(-37.0);
        event.SetMacroName(wxString::FromUTF8(row.macro));
        Load({event});
        EXPECT_EQ(m_page->GetActionList()->GetSelection(), row.entry) << row.code << " " << row.macro;
        EXPECT_EQ(m_page->GetActionValueField()->IsShown(), row.value_shown) << row.code;
        if (row.value_shown)
            EXPECT_EQ(m_page->GetActionValueField()->GetValue(), -37) << row.code;
        const CEvent stored = m_page->SaveSettingsToDocument()[0];
        if (std::string(row.macro) == "Gone")
        {
            EXPECT_TRUE(m_page->GetActionList()->GetString(11).Contains(wxT("Gone")));
            EXPECT_EQ(stored.GetAction(), 0);
            EXPECT_EQ(stored.GetMacroName(), wxT("Gone"));
        }
        else if (row.code == 0)
        {
            EXPECT_EQ(stored.GetAction(), 1);
            EXPECT_EQ(stored.GetMacroName(), wxT("Rest"));
        }
        else
            EXPECT_EQ(stored.GetAction(), row.code);
    }
}

// New names the event "Event<n+1>" and stores the shown one first; Cancel adds
// nothing. Rename replaces the name in the list.
TEST_F(EventPrefTest, NewAndRenameAskForTheName)
{
    Load({});
    CDialogAnswers answers;
    wxString offered;
    answers.answers.push_back([&](wxDialog* dialog) {
        offered = dynamic_cast<wxTextEntryDialog&>(*dialog).GetValue();
        return static_cast<int>(wxID_OK);
    });
    ClickButton(m_page, CEventPref::ID_NEW);
    EXPECT_EQ(offered, wxT("Event1"));
    EXPECT_EQ(EventListNames(), std::vector<wxString>{wxT("Event1")});
    EXPECT_EQ(m_page->GetSelectedIndex(), 0);
    EXPECT_TRUE(m_page->GetRenameButton()->IsShown());

    Load({Named(wxT("A")), Named(wxT("B")), Named(wxT("C"))});
    m_page->GetMarkBox()->SetValue(true);   // on A, not stored yet
    answers.answers.push_back([&](wxDialog* dialog) {
        offered = dynamic_cast<wxTextEntryDialog&>(*dialog).GetValue();
        return static_cast<int>(wxID_CANCEL);
    });
    ClickButton(m_page, CEventPref::ID_NEW);
    EXPECT_EQ(offered, wxT("Event4"));
    EXPECT_EQ(EventListNames(), (std::vector<wxString>{wxT("A"), wxT("B"), wxT("C")}));
    EXPECT_TRUE(m_page->GetEvents()[0].GetMarkRecord());   // stored before the question

    answers.answers.push_back(CDialogAnswers::EnterText(wxT("Apnoea")));
    ClickButton(m_page, CEventPref::ID_RENAME);
    EXPECT_EQ(EventListNames(), (std::vector<wxString>{wxT("Apnoea"), wxT("B"), wxT("C")}));
    EXPECT_EQ(m_page->GetEvents()[0].GetName(), wxT("Apnoea"));
    EXPECT_EQ(answers.titles, (std::vector<wxString>{wxT("Create New Event Dialog"), wxT("Create New Event Dialog"),
                                                     wxT("Rename Event Dialog")}));
}

// Delete asks first; the selection moves to the event before (or the new first),
// and the other events' masks keep naming the events they named.
TEST_F(EventPrefTest, DeleteAsksAndKeepsTheMasksOnTheirEvents)
{
    CEvent a = Named(wxT("A"));
    a.SetEnableEvents(0b100);    // C
    a.SetDisableEvents(0b010);   // B
    CEvent c = Named(wxT("C"));
    c.SetEnableEvents(0b001);    // A
    Module().GetAcquisitionSettings().m_options_flag = 1;
    Load({a, Named(wxT("B")), c});

    CDialogAnswers answers;
    Select(1);
    answers.answers.push_back(CDialogAnswers::Reply(wxID_NO));
    ClickButton(m_page, CEventPref::ID_DELETE);
    EXPECT_EQ(m_page->GetEvents().size(), 3u);
    ASSERT_EQ(answers.messages.size(), 1u);
    EXPECT_EQ(answers.messages[0], wxT("Are you sure you want to delete the current event?"));

    answers.answers.push_back(CDialogAnswers::Reply(wxID_YES));
    ClickButton(m_page, CEventPref::ID_DELETE);
    EXPECT_EQ(EventListNames(), (std::vector<wxString>{wxT("A"), wxT("C")}));
    EXPECT_EQ(m_page->GetSelectedIndex(), 0);
    const std::vector<CEvent> left = m_page->SaveSettingsToDocument();
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(left[0].GetEnableEvents(), 0b10u);   // C, now at 1
    EXPECT_EQ(left[0].GetDisableEvents(), 0u);     // B is gone
    EXPECT_EQ(left[1].GetEnableEvents(), 0b01u);   // A
    EXPECT_EQ(m_page->GetEnableList()->GetCount(), 2u);

    // Deleting the first selects the new first; deleting the only one leaves none.
    answers.answers.push_back(CDialogAnswers::Reply(wxID_YES));
    ClickButton(m_page, CEventPref::ID_DELETE);
    EXPECT_EQ(EventListNames(), std::vector<wxString>{wxT("C")});
    EXPECT_EQ(m_page->GetSelectedIndex(), 0);
    answers.answers.push_back(CDialogAnswers::Reply(wxID_YES));
    ClickButton(m_page, CEventPref::ID_DELETE);
    EXPECT_TRUE(EventListNames().empty());
    EXPECT_EQ(m_page->GetSelectedIndex(), -1);
    EXPECT_FALSE(m_page->GetRenameButton()->IsShown());
    EXPECT_FALSE(m_page->GetDeleteButton()->IsShown());
    answers.answers.push_back(CDialogAnswers::Reply(wxID_OK));
    ClickButton(m_page, CEventPref::ID_DELETE);
    ASSERT_EQ(answers.messages.size(), 5u);
    EXPECT_EQ(answers.messages.back(), wxT("No Event selected to delete"));
}

// A timed event is labelled "Time ( sec)" and "Count" and has no preview; a level
// type shows the preview, its cursors at the thresholds on the displayed range.
TEST_F(EventPrefTest, TimedEventsAreRelabelledAndLevelTypesPreviewed)
{
    CDisplayChannel* analog = Display(ANALOG);
    ASSERT_NE(analog, nullptr);
    analog->SetYMax(4.0);
    analog->SetYMin(-4.0);
    Module().GetAcquisitionSettings().m_options_flag = 1;
    CEvent timed(1000.0, ANALOG, EVENT_TYPE_TIMED, 2.0, 3.0, true, 50);
    timed.SetName(wxT("T"));
    CEvent level(1000.0, ANALOG, EVENT_TYPE_IN_WINDOW, 2.0, -1.0, true, 50);
    level.SetName(wxT("L"));
    Load({timed, level});
    EXPECT_EQ(m_page->GetHighLabel()->GetLabel(), wxT("Time ( sec)"));
    EXPECT_EQ(m_page->GetLowLabel()->GetLabel(), wxT("Count"));
    EXPECT_FALSE(m_page->GetPreviewChart()->IsShown());

    Select(1);
    EXPECT_EQ(m_page->GetHighLabel()->GetLabel(), wxT("Threshold High Value"));
    EXPECT_TRUE(m_page->GetPreviewChart()->IsShown());
    // (2 + 4) * 2 / 8 - 1 = 0.5; (-1 + 4) * 2 / 8 - 1 = -0.25.
    EXPECT_FLOAT_EQ(m_page->GetPreviewChart()->m_cursor_pos[0], 0.5f);
    EXPECT_FLOAT_EQ(m_page->GetPreviewChart()->m_cursor_pos[1], -0.25f);
    m_page->GetLowField()->SetValue(0.0);
    wxSpinDoubleEvent changed(wxEVT_SPINCTRLDOUBLE, CEventPref::ID_LOW);
    changed.SetEventObject(m_page->GetLowField());
    m_page->GetLowField()->ProcessWindowEvent(changed);
    EXPECT_FLOAT_EQ(m_page->GetPreviewChart()->m_cursor_pos[1], 0.0f);

    // Dragged levels: (p + 1) * 8 / 2 - 4, the larger into the high and Simple fields.
    m_page->GetPreviewChart()->m_cursor_pos[0] = -0.5f;
    m_page->GetPreviewChart()->m_cursor_pos[1] = 0.25f;
    wxCommandEvent dragged(wxEVT_CHART_CURSOR_MOVED, CEventPref::ID_PREVIEW);
    dragged.SetEventObject(m_page->GetPreviewChart());
    m_page->GetPreviewChart()->ProcessWindowEvent(dragged);
    EXPECT_DOUBLE_EQ(m_page->GetHighField()->GetValue(), 1.0);
    EXPECT_DOUBLE_EQ(m_page->GetThresholdField()->GetValue(), 1.0);
    EXPECT_DOUBLE_EQ(m_page->GetLowField()->GetValue(), -2.0);
    EXPECT_DOUBLE_EQ(m_page->GetEvents()[1].GetHighValue(), 2.0);   // stored only on Save

    Choose(m_page->GetTypeList(), CEventPref::ID_TYPE, EVENT_TYPE_TIMED);
    EXPECT_EQ(m_page->GetHighLabel()->GetLabel(), wxT("Time ( sec)"));
    EXPECT_FALSE(m_page->GetPreviewChart()->IsShown());
}

// While the simulated KYM366 records, the preferences' Events page defines a rising
// and a falling edge on the analog input and OK hands the list to the data module.
// The worker takes it at its next step: the marks of the two events lie exactly at
// the edges of the samples recorded after the hand-over, found from the recorded
// samples by the definition of an edge (from below low to above high and back).
TEST_F(EventPrefTest, EventsDefinedOnThePageWhileRecordingMarkTheRecording)
{
    ASSERT_NO_FATAL_FAILURE(StartRecording());
    CSimulatedUsbRecorder& recorder = *m_usb->Recorders().front();
    recorder.AdvanceClock(500 * 1000);
    ASSERT_TRUE(WaitFor([&] { return Module().GetRecordedPointCount() >= 500; }));

    CPrefDialog dialog(m_parent, CPrefDialog::PAGE_EVENTS, Module().GetAcquisitionSettings());
    dialog.ReadSettingsFromDocument(*m_doc);
    CEventPref* page = dialog.GetEventPref();
    ASSERT_NE(page, nullptr);
    CDialogAnswers answers;
    page->GetModeChoice()->SetSelection(1);
    page->UpdateMode();
    for (const char* name : {"up", "down"})
    {
        answers.answers.push_back(CDialogAnswers::EnterText(wxString::FromUTF8(name)));
        ClickButton(page, CEventPref::ID_NEW);
        const bool up = std::string(name) == "up";
        Choose(page->GetTypeList(), CEventPref::ID_TYPE, up ? EVENT_TYPE_POSITIVE_EDGE : EVENT_TYPE_NEGATIVE_EDGE);
        const auto at = std::find(page->GetChannelNumbers().begin(), page->GetChannelNumbers().end(), ANALOG);
        ASSERT_NE(at, page->GetChannelNumbers().end());
        Choose(page->GetChannelList(), CEventPref::ID_CHANNEL, static_cast<int>(at - page->GetChannelNumbers().begin()));
        page->GetHighField()->SetValue(0.1);
        page->GetLowField()->SetValue(-0.1);
        page->GetEnabledBox()->SetValue(true);
        page->GetMarkBox()->SetValue(true);
        ClickButton(page, CEventPref::ID_SAVE);
    }
    ASSERT_TRUE(WaitFor([&] { return Module().GetRecordedPointCount() >= 500; }));
    const int handedAt = Module().GetRecordedPointCount();
    dialog.SaveSettingsToDocument(*m_doc);   // OK
    ASSERT_EQ(Module().GetEvents().size(), 2u);
    EXPECT_TRUE(Module().IsAcquiring());
    EXPECT_TRUE(Module().GetAcquisitionSettings().m_options_flag);   // Advanced, kept for the next opening
    COnlineBlock& block = Module().GetBlockList().back();
    EXPECT_TRUE(block.IsEventListWaiting());

    constexpr int FRAMES = 4000;
    recorder.AdvanceClock((FRAMES - 500) * 1000);
    ASSERT_TRUE(WaitFor([&] { return Module().GetRecordedPointCount() >= FRAMES; }));
    EXPECT_FALSE(block.IsEventListWaiting());
    ASSERT_TRUE(WaitFor([&] { return block.GetMarkCountLocked() >= 2; }));
    ASSERT_EQ(m_doc->Stop(), 0);

    const std::vector<float> analog = BlockSamples(Module().GetBlockList().back(), ANALOG);
    ASSERT_GE(analog.size(), static_cast<size_t>(FRAMES));
    const int latency = block.GetDeviceLatency();
    std::vector<std::pair<wxString, int>> expected;
    for (int i : Edges(analog, -0.1, 0.1, true, static_cast<size_t>(handedAt)))
        expected.emplace_back(wxT("up"), i + 1 + latency);
    for (int i : Edges(analog, -0.1, 0.1, false, static_cast<size_t>(handedAt)))
        expected.emplace_back(wxT("down"), i + 1 + latency);
    std::sort(expected.begin(), expected.end(), [](const auto& x, const auto& y) { return x.second < y.second; });
    ASSERT_GE(expected.size(), 2u) << "the signal has no edges to mark";
    std::vector<std::pair<wxString, int>> marks;
    for (const CMark& mark : Module().GetBlockList().back().GetMarks())
        marks.emplace_back(mark.GetMarkValue(), mark.GetDatapointIndex());
    std::sort(marks.begin(), marks.end(), [](const auto& x, const auto& y) { return x.second < y.second; });
    EXPECT_EQ(marks, expected);
}

}  // namespace EventPrefTestFile
