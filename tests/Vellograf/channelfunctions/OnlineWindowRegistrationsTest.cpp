// The fourteen windows of the online calculations as the program registers them:
// each is made by its class name on its base class and binds, in a static event
// table, the controls and events fixed for it; when such an event comes from that
// control the window does its part. The ids are written out as the program fixes
// them, so that a renumbered control fails here. Last, the events with which the
// result bars hand a new result to the frame: the journal gets the results text
// the data module holds when the frame handles the event.
//
// The recording is the synthetic saline bolus of SyntheticPVLoop.h (pressure on
// channel 0 over 0 .. 1, volume on channel 1 over 0 .. 200), shown whole, so that
// a displayed sample is the recorded one: its normalised traces are the oracle of
// the previews, and the calibration over the cursors 50 .. 1150 gives the parallel
// volume 55.432 of tests/fixtures/pvloop_calibration_oracle.py.
#include "RecordedChannelsFixture.h"
#include "Vellograf/frame/DialogAnswers.h"
#include "support/SyntheticPVLoop.h"

#include "acquisition/AcquisitionSettings.h"
#include "analysis/CompChannelSettings.h"
#include "analysis/KymOnlineCalcData.h"
#include "analysis/OnlineResultBar.h"
#include "shared/ResultsSheet.h"
#include "analysis/metabolic/MetabolicBarPanel.h"
#include "analysis/osb/OSBBarPanel.h"
#include "analysis/pvloop/PVLoopBarPanel.h"
#include "app/VellografApp.h"
#include "channelfunctions/OnlineCalcSetup.h"
#include "channelfunctions/OnlineOSBSetupDlg.h"
#include "channelfunctions/OnlinePVLoopSetupDlg.h"
#include "channelfunctions/PVLoopVolumeSimpleCalibration.h"
#include "channelfunctions/PeriodicSetupDlg.h"
#include "channelfunctions/PowerDlg.h"
#include "channelfunctions/PvloopVolCalDlg.h"
#include "channelfunctions/QRSRateSetupDlg.h"
#include "shared/SetupDialogBase.h"
#include "channels/DisplayChannel.h"
#include "channels/DisplayState.h"
#include "charts/ChartEvents.h"
#include "charts/KymBaseChart.h"
#include "charts/KymOnlineXYChart.h"
#include "frame/RRIntervalExportDialog.h"
#include "shared/MainWinChView.h"
#include "shared/AppResources.h"
#include "xy/OnlineXYpanel.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/filedlg.h>
#include <wx/frame.h>
#include <wx/grid.h>
#include <wx/listbox.h>
#include <wx/menu.h>
#include <wx/numdlg.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <dlfcn.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace OnlineWindowRegistrationsTestFile
{
namespace
{
// A window's own static event table (the toolkit keeps the accessor protected).
struct CTableOf : wxEvtHandler
{
    // The pointer to member is named through the derived class, which gives access to the
    // protected function, but its type belongs to wxEvtHandler, so it can be applied to whatever
    // handler is passed. The call is still virtual: it returns the table of the object's real
    // class, or the inherited one when that class declares none.
    static const wxEventTable* Of(const wxEvtHandler& handler) { return (handler.*(&CTableOf::GetEventTable))(); }
};

struct SEntry
{
    wxEventType type;
    int id;
};
} // namespace

TEST(OnlineWindowRegistrations, EachIsMadeByItsNameWithItsEventTable)
{
    const wxEventType COMBO = wxEVT_COMBOBOX, BUTTON = wxEVT_BUTTON, CHOICE = wxEVT_CHOICE, CHECK = wxEVT_CHECKBOX,
                      RADIO = wxEVT_RADIOBUTTON, SPIN = wxEVT_SPINCTRLDOUBLE, MENU = wxEVT_MENU,
                      CURSOR = wxEVT_CHART_CURSOR_MOVED;
    // Both result bars bind the same events and differ in the id of their menu button. Size and
    // idle events carry wxID_ANY because they concern the bar itself and not one of its controls.
    const auto bar = [&](int button) {
        return std::vector<SEntry>{{BUTTON, button}, {MENU, 13598},        {MENU, 13599},
                                   {MENU, 13600},    {wxEVT_SIZE, wxID_ANY}, {wxEVT_IDLE, wxID_ANY}};
    };
    struct SRow
    {
        const char* name;
        const char* base;
        std::vector<SEntry> entries;
    };
    // An empty list of entries stands for a class that declares no table and works with the one it
    // inherits. The ids are plain numbers here, not the classes' constants, which would follow a
    // renumbering without a failure.
    const SRow rows[] = {
        {"COnlineOSBSetupDlg", "wxDialog", {{COMBO, 10007}, {BUTTON, 10009}, {COMBO, 10002}, {COMBO, 10003}, {COMBO, 10004}}},
        {"COnlinePVLoopSetupDlg", "wxDialog", {{COMBO, 17475}, {BUTTON, 17477}, {COMBO, 17442}, {COMBO, 17443}, {CHOICE, 17478}}},
        {"COnlineXYpanel", "wxPanel",
         {{COMBO, 14489}, {COMBO, 14488}, {CHECK, 14490}, {wxEVT_GRID_LABEL_LEFT_CLICK, 14492},
          {wxEVT_GRID_CELL_LEFT_CLICK, 14492}}},
        {"COSBBarPanel", "wxPanel", bar(17485)},
        {"CPeriodicSetupDlg", "wxDialog",
         {{RADIO, 10002}, {RADIO, 10003}, {COMBO, 10001}, {CURSOR, 10014}, {SPIN, 10007}, {SPIN, 10005}}},
        {"CPowerDlg", "wxDialog", {{COMBO, 17092}, {SPIN, 17093}, {SPIN, 17095}, {CURSOR, 16996}}},
        {"CPVLoopBarPanel", "wxPanel", bar(17467)},
        {"CPvloopVolCalDlg", "wxDialog", {{COMBO, 10004}, {COMBO, 10005}, {BUTTON, 10015}, {CURSOR, 10003}}},
        // Besides its calculate button the dialog checks its entries on OK.
        {"CPVLoopVolumeSimpleCalibration", "wxDialog", {{BUTTON, 10001}, {BUTTON, wxID_OK}}},
        {"CQRSRateSetupDlg", "wxDialog", {{CURSOR, 10011}, {SPIN, 10004}, {SPIN, 10002}, {CHECK, 10012}}},
        {"CRRIntervalExportDialog", "wxDialog", {{CHOICE, 10002}, {CHOICE, 10003}}},
        {"CSonometryDlg", "wxDialog", {}},
        {"CMu5PulseOxDlg", "wxDialog", {}},
        {"CWallStressDlg", "wxDialog", {}},
    };
    // One plain object of each base class supplies the table that the registered classes are
    // compared with.
    wxDialog plainDialog;
    wxPanel plainPanel;
    for (const SRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        const wxClassInfo* info = wxClassInfo::FindClass(row.name);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(wxString(info->GetBaseClassName1()), row.base);
        EXPECT_EQ(info->GetBaseClassName2(), nullptr);
        // Runs the default constructor through the class registry. A plain delete is enough at the
        // end, since Create is not called and there is no native window to take down.
        std::unique_ptr<wxObject> made(wxCreateDynamicObject(row.name));
        ASSERT_NE(made, nullptr);
        // An object that reported its base's class information would be usable, yet it would lack
        // its own registration.
        EXPECT_EQ(made->GetClassInfo(), info);
        const bool dialog = std::string(row.base) == "wxDialog";
        EXPECT_TRUE(made->IsKindOf(dialog ? wxCLASSINFO(wxDialog) : wxCLASSINFO(wxPanel)));
        auto* window = wxDynamicCast(made.get(), wxWindow);
        ASSERT_NE(window, nullptr);
        // Made, not yet created: no native window, parent or controls.
        EXPECT_EQ(window->GetHandle(), nullptr);
        EXPECT_EQ(window->GetParent(), nullptr);
        EXPECT_TRUE(window->GetChildren().empty());

        // The cast gives both branches the common type wxWindow&, which the conditional operator
        // needs.
        const wxEventTable* base = CTableOf::Of(dialog ? static_cast<wxWindow&>(plainDialog) : plainPanel);
        const wxEventTable* own = CTableOf::Of(*window);
        // Without a declared table the inherited accessor answers, so the two pointers are the
        // same address. That is the proof that nothing is bound statically.
        if (row.entries.empty())
        {
            EXPECT_EQ(own, base) << "a table of its own";
            continue;
        }
        ASSERT_NE(own, base) << "no table of its own";
        // The link to the base table lets an event without an entry here go on to the toolkit's
        // own handlers.
        EXPECT_EQ(own->baseTable, base);
        // Multisets leave the order of the entries free but still count them, so a control bound
        // twice to the same event fails.
        std::multiset<std::pair<int, int>> found, wanted;
        // The toolkit ends the array with an entry that has no function; there is no stored length
        // to go by.
        for (const wxEventTableEntry* e = own->entries; e->m_fn; ++e)
        {
            // The comparison below looks at the first id alone, so an entry covering a range would
            // pass unnoticed without this check.
            EXPECT_EQ(e->m_lastId, wxID_ANY) << "an id range";
            found.insert({e->m_eventType, e->m_id});
        }
        for (const SEntry& e : row.entries)
            wanted.insert({e.type, e.id});
        EXPECT_EQ(found, wanted);
    }
}

namespace
{
constexpr int PRESSURE = 0;
constexpr int VOLUME = 1;

// What a file chooser was opened with.
struct SChooser
{
    wxString message, name, filter;
    bool save = false, overwrite = false;
};

// Answers a file chooser with the path, keeping what it was opened with.
CDialogAnswers::Answer Choose(const wxString& path, SChooser& seen)
{
    // The chooser is read before the answer is applied, so the name kept is the one the program
    // proposed and not the one chosen. The path is copied into the lambda, but seen is held by
    // reference and must still exist when the dialog comes. A dialog of another kind leaves seen
    // as it was.
    return [path, &seen](wxDialog* dialog) {
        if (auto* chooser = dynamic_cast<wxFileDialog*>(dialog))
            seen = {chooser->GetMessage(), chooser->GetFilename(), chooser->GetWildcard(),
                    chooser->HasFdFlag(wxFD_SAVE), chooser->HasFdFlag(wxFD_OVERWRITE_PROMPT)};
        return CDialogAnswers::ChooseFile(path)(dialog);
    };
}

// Searches the window and its descendants and checks the control's type as well. It throws instead
// of returning null, so a missing or changed control ends the test with its id in the message and
// not with a crash.
template <class T> T& Find(wxWindow& window, int id)
{
    T* found = dynamic_cast<T*>(wxWindow::FindWindowById(id, &window));
    if (!found)
        throw std::runtime_error("no control " + std::to_string(id) + " of the kind wanted");
    return *found;
}

// Selects the line of a list whose item data is the channel number.
void SelectChannelLine(wxItemContainer& list, int channel)
{
    // The item data holds the channel number itself in place of a pointer, hence the cast through
    // intptr_t. Setting the selection raises no event, so callers send it themselves; if no line
    // has the channel, the selection stays as it was.
    for (unsigned i = 0; i < list.GetCount(); ++i)
        if (static_cast<int>(reinterpret_cast<intptr_t>(list.GetClientData(i))) == channel)
            list.SetSelection(static_cast<int>(i));
}

// Every static text of the window and its children.
void Texts(wxWindow& window, std::vector<wxString>& out)
{
    // Goes down depth first and appends to out without clearing it, so a caller can collect
    // several windows in one list.
    for (wxWindow* child : window.GetChildren())
    {
        if (auto* text = dynamic_cast<wxStaticText*>(child))
            out.push_back(text->GetLabel());
        Texts(*child, out);
    }
}

wxString ShownText(wxWindow& window, const wxString& start)
{
    std::vector<wxString> texts;
    Texts(window, texts);
    for (const wxString& t : texts)
        if (t.StartsWith(start))
            return t;
    return {};
}

// The columns of a bar's sheet fill its width.
void ExpectFitted(COnlineResultBar& bar)
{
    // The columns must add up to the client width exactly, so neither a gap nor a hidden part
    // remains.
    int total = 0;
    for (int i = 0; i < bar.m_sheet->GetColCount(); ++i)
        total += bar.m_sheet->GetColSize(i);
    // A sheet without columns would add up to 0 and say nothing about the fit. This ends the
    // helper alone; the calling row goes on.
    ASSERT_GT(bar.m_sheet->GetColCount(), 0);
    EXPECT_EQ(total, bar.m_sheet->GetGridWindow()->GetClientSize().x);
    // And the sheet fills the bar's width beside the button and label.
    EXPECT_GT(bar.m_sheet->GetSize().x, bar.GetClientSize().x / 2);
}

// Holds what the rows share: the recording, the settings with three computed channels, and the
// windows made so far, which live until the tear-down. A row asks one of the functions below for a
// window that is created and filled, and then reports an event to it with Send.
class OnlineWindowRolesTest : public CRecordedChannelsFixture
{
protected:
    void SetUp() override
    {
        CRecordedChannelsFixture::SetUp();
        m_frame->SetJournal(nullptr);
        // The router gets its frame before it is attached to the application. The application
        // outlives the fixture, so TearDown detaches the router again before it is destroyed with
        // the test.
        m_router.SetFrame(m_frame);
        m_router.Attach(*wxTheApp);
        Record({{"LV Pressure", 1.0, 0.0, true, [](int i) { return static_cast<float>(synthetic_pv::Pressure(i)); }},
                {"LV Volume", 200.0, 0.0, true,
                 [](int i) { return static_cast<float>(200.0 * synthetic_pv::Volume(i)); }}},
               200, synthetic_pv::SAMPLES);
        // The previews are compared with the synthetic traces sample by sample, which works only
        // when one displayed point stands for one recorded sample.
        ASSERT_EQ(DisplayState().m_num_data_points, synthetic_pv::SAMPLES);
        // Computed channels 128 and on: the volume calibration, a periodic rate of
        // the pressure (threshold 50 %, tolerance 20 %) and a QRS rate of it.
        m_settings = Module().GetAcquisitionSettings();
        CCompChannelSettings calibration;
        calibration.m_functionType = 17;
        calibration.m_sourceChannels[0] = VOLUME;
        calibration.m_sourceChannels[1] = PRESSURE;
        calibration.m_extraParameters = {1.0, 1.0, 4.0};
        CCompChannelSettings periodic;
        periodic.m_functionType = 1;
        periodic.m_sourceChannels[0] = periodic.m_sourceChannels[1] = PRESSURE;
        periodic.m_parameters[2] = 50.0;
        periodic.m_parameters[3] = 20.0;
        CCompChannelSettings qrs;
        qrs.m_functionType = 11;
        qrs.m_functionOption = 9;
        qrs.m_sourceChannels[0] = PRESSURE;
        // The order of the pushes fixes the indexes used further down: 0 is the calibration, 1 the
        // periodic rate and 2 the QRS rate, which makes them channels 128, 129 and 130. Each gets
        // a units entry at the same index. The settings are a copy, so the module's own list does
        // not grow.
        for (CCompChannelSettings* d : {&calibration, &periodic, &qrs})
        {
            d->m_samplingRate = m_settings.GetSpeed();
            m_settings.GetCompChannelSettings().push_back(*d);
            m_settings.GetComputedUnitsSettings().emplace_back();
        }
    }
    void TearDown() override
    {
        // A parent deletes its children, so the bars are destroyed before the holder frame they
        // sit on; the other way round the list could be left with pointers to deleted windows.
        // Idle then lets postponed deletions run while the document and the main frame still
        // exist.
        for (wxWindow* window : m_made)
            window->Destroy();
        if (m_holder)
            m_holder->Destroy();
        Idle();
        m_router.Detach(*wxTheApp);
        CRecordedChannelsFixture::TearDown();
    }

    // A window of the class made by its name and kept for the tear-down.
    template <class T> T& Made(const char* name)
    {
        // Makes the window through the class registry, as the program's registration allows, and
        // notes it for TearDown, so callers must not destroy it. T may be a base of the named
        // class: the bars are asked for as COnlineResultBar. The window is not created yet, so a
        // caller's next step is Create.
        T* window = dynamic_cast<T*>(wxCreateDynamicObject(name));
        if (!window)
            throw std::runtime_error(std::string(name) + " is not made by its name");
        m_made.push_back(window);
        return *window;
    }
    std::function<CDisplayChannel*(int)> Finder()
    {
        // The lambda keeps the bare document pointer. The dialogs that hold it are destroyed in
        // TearDown before the base fixture is torn down.
        CVgfDocument* doc = m_doc.get();
        return [doc](int channel) { return doc->FindDsplChannelByMappedIndex(channel); };
    }
    CDisplayChannel* Display(int channel) { return m_doc->FindDsplChannelByMappedIndex(channel); }

    wxWindow* OSBSetup()
    {
        // Create comes before SetSettings, because the window made by name has no controls to fill
        // until then. Kind 12 is the record of the OSB calculation.
        auto& d = Made<COnlineOSBSetupDlg>("COnlineOSBSetupDlg");
        d.Create(m_frame, 10000, "Online Calculation Setup", wxDefaultPosition, wxSize(400, 300),
                 COnlineOSBSetupDlg::STYLE);
        d.SetSettings(*m_doc, 12);
        return &d;
    }
    wxWindow* PVLoopSetup(int kind)
    {
        // The kind decides what the same dialog offers: 1 is the PV loop, other kinds are blood
        // pressure, which shows in the proposed export name and in the volume list.
        auto& d = Made<COnlinePVLoopSetupDlg>("COnlinePVLoopSetupDlg");
        d.Create(m_frame, 17471, "Online Calculation Setup", wxDefaultPosition, wxSize(600, 600),
                 COnlinePVLoopSetupDlg::STYLE);
        d.SetSettings(*m_doc, kind);
        return &d;
    }
    wxWindow* XYPane()
    {
        auto& p = Made<COnlineXYpanel>("COnlineXYpanel");
        // The view's channels are set before the pane is created and filled. X starts as pressure
        // and Y as volume, so the rows that choose the opposite channel really change something.
        m_doc->GetCurrentView().m_xy_channel_x = PRESSURE;
        m_doc->GetCurrentView().m_xy_channel_y = VOLUME;
        p.Create(m_frame, 11196, m_doc.get());
        p.UpdateChannelChoices();
        return &p;
    }
    // A bar made by its name on a frame of its own, as wide as a recording
    // window, showing three results of its record.
    COnlineResultBar* Bar(const char* name, int kind, int id)
    {
        // The holder is made at the first call and shared by the bars that follow, each added
        // below the one before.
        if (!m_holder)
        {
            m_holder = new wxFrame(nullptr, wxID_ANY, "bars", wxPoint(40, 40), wxSize(900, 200));
            m_holder->SetSizer(new wxBoxSizer(wxVERTICAL));
            m_holder->Show();
        }
        auto& bar = Made<COnlineResultBar>(name);
        // Set before the bar is created, so that its sheet opens with three columns and the fit
        // has several widths to share out.
        Module().GetOnlineCalcData(kind)->m_selectedResults = {0, 1, 2};
        // The two classes are created separately here, because the common base is just what the
        // caller gets back. The other steps are the same for both.
        if (auto* osb = dynamic_cast<COSBBarPanel*>(&bar))
        {
            osb->Create(m_holder, id);
            osb->SetDocument(m_doc.get());
            osb->ShowSetupDialog(true);
        }
        else if (auto* pv = dynamic_cast<CPVLoopBarPanel*>(&bar))
        {
            pv->Create(m_holder, id);
            pv->SetDocument(m_doc.get());
            pv->ShowSetupDialog(true);
        }
        m_holder->GetSizer()->Add(&bar, 0, wxEXPAND);
        m_holder->Layout();
        // Creation and layout send size events, and a bar refits at the next idle time. Letting
        // that happen now means a row starts with a bar that is at rest.
        Idle();
        return &bar;
    }
    wxWindow* Periodic()
    {
        auto& d = Made<CPeriodicSetupDlg>("CPeriodicSetupDlg");
        d.Create(m_frame, 10000, "Periodic Setup", wxDefaultPosition, wxSize(600, 450), 0);
        // Index 1 is the periodic definition added in SetUp, with pressure as its source.
        d.SetSourceChannels(m_settings, m_doc.get(), 1);
        return &d;
    }
    wxWindow* QRS()
    {
        auto& d = Made<CQRSRateSetupDlg>("CQRSRateSetupDlg");
        d.Create(m_frame, 10000, "QRS Rate Setup", wxDefaultPosition, wxSize(600, 450), 0);
        // Index 2 is the QRS definition added in SetUp.
        d.SetSourceChannels(m_settings, m_doc.get(), 2);
        return &d;
    }
    // Sampled at 1000 per second; the band 10 .. 40 Hz at the resolution given.
    wxWindow* Power(int resolution)
    {
        auto& d = Made<CPowerDlg>("CPowerDlg");
        d.Create(m_frame, 17091, "Power Setup Dialog", wxDefaultPosition, wxSize(400, 300), wxDEFAULT_DIALOG_STYLE);
        CCompChannelSettings band;
        band.m_functionType = 10;
        band.m_samplingRate = 1000.0;
        // The upper edge is stored first and the lower one second; the resolution goes in at index
        // 3, as the number of the list's line.
        band.m_parameters[0] = 40.0;
        band.m_parameters[1] = 10.0;
        band.m_parameters[3] = resolution;
        d.SetCompChSettingsToDialog(band);
        return &d;
    }
    wxWindow* VolumeCalibration()
    {
        auto& d = Made<CPvloopVolCalDlg>("CPvloopVolCalDlg");
        d.Create(m_frame, 10000, "PVLoop Volume Calibration Dialog", wxDefaultPosition, wxSize(400, 300),
                 wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER | wxTAB_TRAVERSAL);
        // The finder is given first, so that it is in place when SetSettings names the channels.
        d.SetDisplayFinder(Finder());
        d.SetSettings(m_settings, 0, 1.0f);
        return &d;
    }
    wxWindow* SimpleCalibration()
    {
        auto& d = Made<CPVLoopVolumeSimpleCalibration>("CPVLoopVolumeSimpleCalibration");
        d.Create(m_frame);
        d.SetDisplayFinder(Finder());
        d.SetSettings(m_settings, 0);
        return &d;
    }
    wxWindow* RRExport()
    {
        auto& d = Made<CRRIntervalExportDialog>("CRRIntervalExportDialog");
        d.Create(m_frame);
        d.SetChannels(m_doc.get());
        return &d;
    }

    // The event of the kind from the control of the id (the window itself for
    // its own events and its menu), built from what the control shows. True
    // when a handler took it, false when it went on.
    bool Send(wxWindow& window, int id, wxEventType type)
    {
        // Menu, size and idle events are sent to the window itself; for them the id is not looked
        // up, since no child control has it.
        const bool own = type == wxEVT_MENU || type == wxEVT_SIZE || type == wxEVT_IDLE;
        wxWindow* control = own ? &window : wxWindow::FindWindowById(id, &window);
        // A missing control is a failure of its own. The false returned then also reads as an
        // event that went on.
        if (!control)
        {
            ADD_FAILURE() << "no control " << id;
            return false;
        }
        // The event is built with the class its handler expects, since a handler casts what it
        // gets. In the grid events, row -1 is how the toolkit marks a click on a column label, and
        // row 0 is the cell below it.
        std::unique_ptr<wxEvent> event;
        if (type == wxEVT_SPINCTRLDOUBLE)
        {
            // Some dialogs use the program's own CSpinDouble and others the toolkit's control;
            // they have no common way to read the value, so both are tried.
            double value = 0.0;
            if (auto* spin = dynamic_cast<CSpinDouble*>(control))
                value = spin->GetValue();
            else if (auto* native = dynamic_cast<wxSpinCtrlDouble*>(control))
                value = native->GetValue();
            event = std::make_unique<wxSpinDoubleEvent>(type, id, value);
        }
        else if (type == wxEVT_GRID_LABEL_LEFT_CLICK || type == wxEVT_GRID_CELL_LEFT_CLICK)
            event = std::make_unique<wxGridEvent>(id, type, control, type == wxEVT_GRID_LABEL_LEFT_CLICK ? -1 : 0, 0);
        else if (type == wxEVT_SIZE)
            event = std::make_unique<wxSizeEvent>(window.GetSize(), window.GetId());
        else if (type == wxEVT_IDLE)
            event = std::make_unique<wxIdleEvent>();
        else
        {
            // The event's number repeats what the control shows, as in a real one, so a handler
            // may read either. A combo box and a choice share the item-container base, which is
            // why one cast serves both.
            auto command = std::make_unique<wxCommandEvent>(type, id);
            if (auto* list = dynamic_cast<wxItemContainerImmutable*>(control))
                command->SetInt(list->GetSelection());
            else if (auto* box = dynamic_cast<wxCheckBox*>(control))
                command->SetInt(box->GetValue());
            else if (dynamic_cast<wxRadioButton*>(control))
                command->SetInt(1);
            event = std::move(command);
        }
        // The control is named as the sender, and the event starts at the control: a command event
        // then climbs to the dialog that holds the table. The result is true when a handler took
        // it without calling Skip.
        event->SetEventObject(control);
        return control->ProcessWindowEvent(*event);
    }

    CAppEventRouter m_router;
    CAcquisitionSettings m_settings;
    // Plain pointers, because the toolkit deletes windows; TearDown asks for that through Destroy.
    std::vector<wxWindow*> m_made;
    wxFrame* m_holder = nullptr;
};

// Dismisses the bar's menu as soon as it shows, keeping its items.
class CMenuWatch
{
public:
    explicit CMenuWatch(wxWindow& window) : m_window(window)
    {
        // Binds this object's address, so the watch must be removed before the window goes and
        // must not be moved; the rows keep it behind a unique_ptr for that reason.
        m_window.Bind(wxEVT_MENU_OPEN, &CMenuWatch::OnOpen, this);
    }
    ~CMenuWatch() { m_window.Unbind(wxEVT_MENU_OPEN, &CMenuWatch::OnOpen, this); }
    std::vector<std::pair<int, wxString>> items;

private:
    void OnOpen(wxMenuEvent& event)
    {
        // The labels are taken without their mnemonics and accelerators, so they can be compared
        // as plain words.
        wxMenu* menu = event.GetMenu();
        if (menu)
        {
            for (const wxMenuItem* item : menu->GetMenuItems())
                items.emplace_back(item->GetId(), item->GetItemLabelText());
            // The toolkit waits for the popup to close; close it as Escape would.
            using Popdown = void (*)(void*);
            // The function is looked up among the libraries already loaded, so the test needs no
            // link to it of its own. If it is not found, nothing closes the menu from here.
            if (auto popdown = reinterpret_cast<Popdown>(dlsym(RTLD_DEFAULT, "gtk_menu_popdown")))
            {
                GtkWidget* widget = menu->m_menu;
                // The call is put off, because the menu is just opening while this handler runs;
                // the event loop that waits for the popup carries it out.
                wxTheApp->CallAfter([popdown, widget] { popdown(widget); });
            }
        }
        // Lets the window's other handlers see the opening too.
        event.Skip();
    }
    wxWindow& m_window;
};
} // namespace

TEST_F(OnlineWindowRolesTest, EachEntryDoesItsPartForItsControl)
{
    const wxEventType COMBO = wxEVT_COMBOBOX, BUTTON = wxEVT_BUTTON, CHOICE = wxEVT_CHOICE, SPIN = wxEVT_SPINCTRLDOUBLE,
                      RADIO = wxEVT_RADIOBUTTON, MENU = wxEVT_MENU, CURSOR = wxEVT_CHART_CURSOR_MOVED;
    const wxString csv = "Comma Separated Text File (*.csv)|*.csv";
    const wxString percentText = "Percentage of data viewed in graph";
    // One queue of answers serves the whole test. The rows' functions refer to it and to the
    // chooser, and the loop at the end clears both between rows.
    CDialogAnswers answers;
    SChooser chooser;
    const wxString path = (m_dir.Path() / "chosen.csv").string();

    using Check = std::function<void(wxWindow&)>;
    // Rows hold functions and not windows: the window is made when its row runs. A row is set up
    // by before, then sends one event of the type from the id, and after checks what came of it.
    struct SRow
    {
        std::string what;
        std::function<wxWindow*()> window;
        int id;
        wxEventType type;
        Check before; // what the user set up, and the answers to the dialogs that come
        bool goesOn;  // the handler passes the event on
        Check after;
    };
    const auto none = [](wxWindow&) {};
    // Sets the line without an event, as if the user's click had not been reported yet; the row's
    // own event then reports it.
    const auto select = [](int id, int line) {
        return [id, line](wxWindow& w) { Find<wxItemContainer>(w, id).SetSelection(line); };
    };
    const auto chooseFile = [&](wxWindow&) { answers.answers.push_back(Choose(path, chooser)); };
    // Checks the chooser's texts and flags and that the path reached the field. The name and field
    // id are copied into the returned function, which runs long after this call; the rest are
    // locals of the test and may be referred to.
    const auto fileChosen = [&](const wxString& name, int field) {
        return [&, name, field](wxWindow& w) {
            // The toolkit's file chooser shows its message as its title.
            EXPECT_EQ(answers.titles.size(), 1u);
            EXPECT_EQ(chooser.message, "Choose a file");
            EXPECT_EQ(chooser.name, name);
            EXPECT_EQ(chooser.filter, csv);
            EXPECT_TRUE(chooser.save);
            EXPECT_TRUE(chooser.overwrite);
            EXPECT_EQ(Find<wxTextCtrl>(w, field).GetValue(), path);
        };
    };
    const auto nothingAsked = [&](wxWindow&) { EXPECT_TRUE(answers.titles.empty()); };
    std::vector<SRow> rows = {
        // ---- the online OSB set-up
        {"OSB: Export to File asks for the file", [&] { return OSBSetup(); }, 10007, COMBO,
         [&](wxWindow& w) { select(10007, 2)(w); chooseFile(w); }, false, fileChosen("Online OSB Data", 10008)},
        {"OSB: Export to Journal asks for nothing", [&] { return OSBSetup(); }, 10007, COMBO, select(10007, 1), false,
         nothingAsked},
        {"OSB: Browse", [&] { return OSBSetup(); }, 10009, BUTTON, chooseFile, false,
         fileChosen("Online OSB Data", 10008)},
        {"OSB: the CO2 list", [&] { return OSBSetup(); }, 10002, COMBO, none, true, nothingAsked},
        {"OSB: the SpO2 list", [&] { return OSBSetup(); }, 10003, COMBO, none, true, nothingAsked},
        {"OSB: the pulse list", [&] { return OSBSetup(); }, 10004, COMBO, none, true, nothingAsked},

        // ---- the online PV-loop and blood-pressure set-up
        {"PV loop: Export to File asks for the file", [&] { return PVLoopSetup(1); }, 17475, COMBO,
         [&](wxWindow& w) { select(17475, 2)(w); chooseFile(w); }, false,
         [&](wxWindow& w) {
             // The shared check covers the field; the dialog's own path is compared too, since
             // that is what the record gets.
             fileChosen("Online PVLoop Data", 17476)(w);
             EXPECT_EQ(dynamic_cast<COnlinePVLoopSetupDlg&>(w).GetExportPath(), path);
         }},
        {"blood pressure: Browse", [&] { return PVLoopSetup(2); }, 17477, BUTTON, chooseFile, false,
         fileChosen("Online BP Data", 17476)},
        {"PV loop: the pressure list reloads the preview from the chosen channel",
         [&] { return PVLoopSetup(1); }, 17442, COMBO,
         [&](wxWindow& w) {
             auto& d = dynamic_cast<COnlinePVLoopSetupDlg&>(w);
             // Moves the cursors off -0.2 and 0.2 first. A handler that reloads the trace but
             // forgets the cursors would otherwise pass.
             OnlineCalcSetup::PlaceLevelCursors(*d.GetPreview(), 0.5f, 0.7f);
             SelectChannelLine(*d.GetPressureList(), VOLUME);
         },
         false,
         [&](wxWindow& w) {
             auto& d = dynamic_cast<COnlinePVLoopSetupDlg&>(w);
             const std::deque<float>& preview = d.GetPreviewSamples();
             ASSERT_EQ(preview.size(), static_cast<size_t>(synthetic_pv::SAMPLES));
             // Compares every 37th sample. The size was checked first with ASSERT, so the index
             // stays inside the preview.
             for (int i = 0; i < synthetic_pv::SAMPLES; i += 37)
                 EXPECT_NEAR(preview[static_cast<size_t>(i)], synthetic_pv::Volume(i), 1e-6) << i;
             EXPECT_FLOAT_EQ(d.GetPreview()->m_cursor_pos[0], -0.2f);
             EXPECT_FLOAT_EQ(d.GetPreview()->m_cursor_pos[1], 0.2f);
         }},
        {"PV loop: the volume list", [&] { return PVLoopSetup(1); }, 17443, COMBO, select(17443, 0), true,
         nothingAsked},
        // The wider averaging row leaves the calculation names their width.
        {"PV loop: Time shows the minutes and seconds", [&] { return PVLoopSetup(1); }, 17478, CHOICE,
         select(17478, 1), false,
         [&](wxWindow& w) {
             // The ids are those of the seconds field, the minutes label and its companion; they
             // must change together.
             for (int id : {17480, 17481, 17482})
                 EXPECT_TRUE(wxWindow::FindWindowById(id, &w)->IsShown()) << id;
             const wxListBox* names = dynamic_cast<COnlinePVLoopSetupDlg&>(w).GetCalculations();
             EXPECT_GE(names->GetSize().x, names->GetBestSize().x);
         }},
        {"PV loop: Cycles hides them", [&] { return PVLoopSetup(1); }, 17478, CHOICE, select(17478, 0), false,
         [](wxWindow& w) {
             for (int id : {17480, 17481, 17482})
                 EXPECT_FALSE(wxWindow::FindWindowById(id, &w)->IsShown()) << id;
         }},

        // ---- the XY pane
        {"XY: the X list", [&] { return XYPane(); }, 14489, COMBO,
         [](wxWindow& w) { SelectChannelLine(Find<wxComboBox>(w, 14489), VOLUME); }, false,
         [&](wxWindow& w) {
             // The choice has to arrive in three places: the pane's number, the document's view,
             // which is where the program keeps it, and the display channel the chart draws from.
             auto& p = dynamic_cast<COnlineXYpanel&>(w);
             EXPECT_EQ(p.GetXChannel(), VOLUME);
             EXPECT_EQ(m_doc->GetCurrentView().m_xy_channel_x, VOLUME);
             EXPECT_EQ(p.GetXDisplayChannel(), Display(VOLUME));
         }},
        {"XY: the Y list", [&] { return XYPane(); }, 14488, COMBO,
         [](wxWindow& w) { SelectChannelLine(Find<wxComboBox>(w, 14488), PRESSURE); }, false,
         [&](wxWindow& w) {
             auto& p = dynamic_cast<COnlineXYpanel&>(w);
             EXPECT_EQ(p.GetYChannel(), PRESSURE);
             EXPECT_EQ(m_doc->GetCurrentView().m_xy_channel_y, PRESSURE);
             EXPECT_EQ(p.GetYDisplayChannel(), Display(PRESSURE));
         }},
        {"XY: Show Vector", [&] { return XYPane(); }, 14490, wxEVT_CHECKBOX,
         [](wxWindow& w) { Find<wxCheckBox>(w, 14490).SetValue(true); }, false,
         [](wxWindow& w) { EXPECT_TRUE(dynamic_cast<COnlineXYpanel&>(w).GetChart()->AreAnglesShown()); }},
    };
    // A click on the sheet's first column label, or on its cell, hides that
    // column's part of the loop; the label then has the sheet's own colour.
    for (const wxEventType click : {wxEVT_GRID_LABEL_LEFT_CLICK, wxEVT_GRID_CELL_LEFT_CLICK})
        rows.push_back({click == wxEVT_GRID_LABEL_LEFT_CLICK ? "XY: a column label" : "XY: a cell",
                        [&] { return XYPane(); }, 14492, click,
                        [](wxWindow& w) {
                            // A click toggles the segment, so it must be visible beforehand for
                            // the hiding to mean anything.
                            auto& p = dynamic_cast<COnlineXYpanel&>(w);
                            ASSERT_TRUE(p.GetChart()->IsSegmentVisible(0));
                        },
                        false,
                        [](wxWindow& w) {
                            auto& p = dynamic_cast<COnlineXYpanel&>(w);
                            EXPECT_FALSE(p.GetChart()->IsSegmentVisible(0));
                            EXPECT_FALSE(p.IsSegmentLabelHighlighted(0));
                        }});

    // ---- the two result bars
    struct SBar
    {
        const char* name;
        int kind, id, button;
        const char* setupClass;
        int setupId;
    };
    // The rows run after this loop has ended and the two SBar values are gone, so the lambdas copy
    // b where they need it.
    for (const SBar& b : {SBar{"COSBBarPanel", 12, 13870, 17485, "COnlineOSBSetupDlg", 10000},
                          SBar{"CPVLoopBarPanel", 1, 13858, 17467, "COnlinePVLoopSetupDlg", 17471}})
    {
        const std::string bar = b.name;
        auto make = [this, b] { return Bar(b.name, b.kind, b.id); };
        // Makes the first column 3 wide, so the columns no longer fill the sheet. A correct fit
        // afterwards must then come from the event under test.
        auto spoil = [](wxWindow& w) { dynamic_cast<COnlineResultBar&>(w).m_sheet->SetColSize(0, 3); };
        auto fitted = [](wxWindow& w) { ExpectFitted(dynamic_cast<COnlineResultBar&>(w)); };
        // Two functions share the watch: before creates it and after reads and drops it.
        // std::function needs copyable captures, which a unique_ptr is not, so it sits inside a
        // shared_ptr. Dropping it in after unbinds the handler while the bar still exists.
        auto watch = std::make_shared<std::unique_ptr<CMenuWatch>>();
        rows.push_back({bar + ": the menu button pops up Setup, AutoSize, Set Font Size", make, b.button, BUTTON,
                        [watch](wxWindow& w) { *watch = std::make_unique<CMenuWatch>(w); }, false,
                        [watch](wxWindow&) {
                            EXPECT_EQ((*watch)->items, (std::vector<std::pair<int, wxString>>{
                                                           {13598, "Setup"}, {13599, "AutoSize"}, {13600, "Set Font Size"}}));
                            watch->reset();
                        }});
        auto setup = std::make_shared<std::pair<wxString, int>>();
        rows.push_back({bar + ": Setup opens its set-up, then fits the sheet", make, 13598, MENU,
                        [&answers, setup, spoil](wxWindow& w) {
                            // The sheet is spoiled before the dialog comes, and the dialog is
                            // cancelled: the fit that follows must not depend on OK.
                            spoil(w);
                            answers.answers.push_back([setup](wxDialog* d) {
                                *setup = {d->GetClassInfo()->GetClassName(), d->GetId()};
                                return static_cast<int>(wxID_CANCEL);
                            });
                        },
                        false,
                        [&answers, setup, fitted, b](wxWindow& w) {
                            EXPECT_EQ(answers.titles, (std::vector<wxString>{"Online Calculation Setup"}));
                            EXPECT_EQ(setup->first, b.setupClass);
                            EXPECT_EQ(setup->second, b.setupId);
                            fitted(w);
                        }});
        rows.push_back({bar + ": AutoSize fits the sheet", make, 13599, MENU, spoil, true, fitted});
        auto asked = std::make_shared<std::vector<wxString>>();
        rows.push_back(
            {bar + ": Set Font Size asks for 10 to 200 points and gives them to the sheet", make, 13600, MENU,
             [&answers, asked](wxWindow&) {
                 answers.answers.push_back([asked](wxDialog* d) {
                     if (!dynamic_cast<wxNumberEntryDialog*>(d))
                         return static_cast<int>(wxID_CANCEL);
                     // The toolkit's number dialog gives no access to its spin control, so it is
                     // searched among the children.
                     wxSpinCtrl* spin = nullptr;
                     for (wxWindow* child : d->GetChildren())
                         if (auto* s = dynamic_cast<wxSpinCtrl*>(child))
                             spin = s;
                     if (!spin)
                         return static_cast<int>(wxID_CANCEL);
                     Texts(*d, *asked);
                     // Appended after the dialog's texts, so that the last entry is the range and
                     // the starting value: 10 to 200, starting at 10.
                     asked->push_back(wxString::Format("%d %d %d", spin->GetMin(), spin->GetMax(), spin->GetValue()));
                     // The user types 24 and presses OK in the shown dialog.
                     d->CallAfter([d, spin] {
                         spin->SetValue(24);
                         wxWindow* ok = d->FindWindow(wxID_OK);
                         wxCommandEvent pressed(wxEVT_BUTTON, wxID_OK);
                         pressed.SetEventObject(ok);
                         ok->ProcessWindowEvent(pressed);
                     });
                     return static_cast<int>(wxID_NONE);
                 });
             },
             true,
             [&answers, asked](wxWindow& w) {
                 auto& bar = dynamic_cast<COnlineResultBar&>(w);
                 EXPECT_EQ(answers.titles, (std::vector<wxString>{"Set Font Size Dialog"}));
                 EXPECT_NE(std::find(asked->begin(), asked->end(), "Set Font Size"), asked->end());
                 EXPECT_NE(std::find(asked->begin(), asked->end(), "Font Size: "), asked->end());
                 ASSERT_FALSE(asked->empty());
                 EXPECT_EQ(asked->back(), "10 200 10");
                 EXPECT_EQ(bar.m_sheet->GetCellFont(0, 0).GetPointSize(), 24);
                 // The sheet's least height follows the row, which grew with the font, plus a
                 // fixed 21.
                 EXPECT_EQ(bar.m_sheet->GetMinSize().y, bar.m_sheet->GetRowSize(0) + 21);
                 ExpectFitted(bar);
             }});
        rows.push_back({bar + ": a new size refits at the next idle time, once", make, wxID_ANY, wxEVT_IDLE,
                        [this, spoil](wxWindow& w) {
                            // The size event is passed on by the bar, hence false. The sheet is
                            // spoiled after it, so the fit seen later can come from the idle
                            // handler alone.
                            EXPECT_FALSE(Send(w, wxID_ANY, wxEVT_SIZE));
                            spoil(w);
                        },
                        true,
                        [this, spoil, fitted](wxWindow& w) {
                            fitted(w);
                            // Spoiled a second time without a new size: the next idle event must
                            // leave the 3 as it is, or the bar would refit for ever.
                            spoil(w);
                            Send(w, wxID_ANY, wxEVT_IDLE);
                            EXPECT_EQ(dynamic_cast<COnlineResultBar&>(w).m_sheet->GetColSize(0), 3);
                        }});
    }

    // ---- the periodic rate: threshold 50 % and tolerance 20 % of the pressure's 0 .. 1
    const auto periodicSpins = [](double threshold, double tolerance) {
        // Fills both fields whichever of them the row reports, since the lines depend on the two
        // together.
        return [=](wxWindow& w) {
            Find<CSpinDouble>(w, 10007).SetValue(threshold);
            Find<CSpinDouble>(w, 10005).SetValue(tolerance);
        };
    };
    // The band is drawn as two lines, at the threshold plus and minus half the tolerance, on a
    // scale from -1 to 1. For 30 % with 10 % they lie at 35 % and 25 %, which is 35 / 50 - 1 =
    // -0.3 and 25 / 50 - 1 = -0.5.
    const auto lines = [](float upper, float lower) {
        return [=](wxWindow& w) {
            auto& d = dynamic_cast<CRateSetupDlgBase&>(w);
            EXPECT_NEAR(d.GetChart()->m_cursor_pos[0], upper, 1e-5);
            EXPECT_NEAR(d.GetChart()->m_cursor_pos[1], lower, 1e-5);
        };
    };
    const auto band = [](int thresholdId, int toleranceId, double threshold, double tolerance) {
        return [=](wxWindow& w) {
            EXPECT_NEAR(Find<CSpinDouble>(w, thresholdId).GetValue(), threshold, 1e-5);
            EXPECT_NEAR(Find<CSpinDouble>(w, toleranceId).GetValue(), tolerance, 1e-5);
        };
    };
    // Writes the positions straight into the chart, as a drag leaves them; the row's cursor event
    // tells the dialog. 0.2 is 60 % and -0.6 is 20 %, so the middle is 40 % and the distance 40 %.
    const auto drag = [](float first, float second) {
        return [=](wxWindow& w) {
            auto& d = dynamic_cast<CRateSetupDlgBase&>(w);
            d.GetChart()->m_cursor_pos[0] = first;
            d.GetChart()->m_cursor_pos[1] = second;
        };
    };
    // Runs two steps on the same window in the order given, holding copies of both.
    const auto both = [](Check a, Check b) {
        return [=](wxWindow& w) {
            a(w);
            b(w);
        };
    };
    // Sends the radio button's event during the preparation, so the dialog has truly changed over
    // before the row's own event comes.
    auto pick = [this](int id) {
        return [this, id](wxWindow& w) {
            Find<wxRadioButton>(w, id).SetValue(true);
            Send(w, id, wxEVT_RADIOBUTTON);
        };
    };
    const auto unitLabel = [](const wxString& text) {
        return [=](wxWindow& w) { EXPECT_EQ(Find<wxStaticText>(w, 10006).GetLabel(), text); };
    };
    rows.insert(
        rows.end(),
        {
            {"periodic: absolute values", [&] { return Periodic(); }, 10003, RADIO,
             [](wxWindow& w) { Find<wxRadioButton>(w, 10003).SetValue(true); }, false,
             [&](wxWindow& w) {
                 // Half of the pressure's range 0 .. 1 is 0.5, and 20 % of it is 0.2.
                 band(10007, 10005, 0.5, 0.2)(w);
                 EXPECT_NE(Find<wxStaticText>(w, 10006).GetLabel(), percentText);
             }},
            {"periodic: percentages", [&] { return Periodic(); }, 10002, RADIO,
             [&](wxWindow& w) {
                 // Goes to absolute values first, so that the row shows the way back: 0.5 and 0.2
                 // must become 50 and 20 again.
                 pick(10003)(w);
                 Find<wxRadioButton>(w, 10002).SetValue(true);
             },
             false, both(band(10007, 10005, 50, 20), unitLabel(percentText))},
            {"periodic: the source list", [&] { return Periodic(); }, 10001, COMBO,
             [](wxWindow& w) { dynamic_cast<CPeriodicSetupDlg&>(w).GetSourceList()->SetSelection(VOLUME); }, false,
             [](wxWindow& w) {
                 auto& d = dynamic_cast<CPeriodicSetupDlg&>(w);
                 EXPECT_EQ(d.GetSourceChannel(), VOLUME);
                 ASSERT_EQ(d.GetPreview().size(), static_cast<size_t>(synthetic_pv::SAMPLES));
                 for (int i = 0; i < synthetic_pv::SAMPLES; i += 37)
                     EXPECT_NEAR(d.GetPreview()[static_cast<size_t>(i)], synthetic_pv::Volume(i), 1e-6) << i;
             }},
            // Lines at 60 % and 20 %: threshold 40 %, tolerance 40 %.
            {"periodic: the dragged lines", [&] { return Periodic(); }, 10014, CURSOR, drag(0.2f, -0.6f), false,
             both(band(10007, 10005, 40, 40), lines(0.2f, -0.6f))},
            // 30 % with 10 %: lines at 35 % and 25 %.
            {"periodic: the threshold", [&] { return Periodic(); }, 10007, SPIN, periodicSpins(30, 10), false,
             lines(-0.3f, -0.5f)},
            {"periodic: the tolerance", [&] { return Periodic(); }, 10005, SPIN, periodicSpins(30, 10), false,
             lines(-0.3f, -0.5f)},
        });

    // ---- the QRS rate: the same band mapped to the detector's range
    const auto qrsRange = [](wxWindow& w, double& bottom, double& span) {
        // Reads the range from the dialog, because it depends on the detector's output and has no
        // fixed numbers to compare with. The results go out through references, as ASSERT needs a
        // function that returns nothing; after a failure they may still be 0.
        auto& d = dynamic_cast<CRateSetupDlgBase&>(w);
        ASSERT_TRUE(d.IsPreviewShown());
        bottom = d.GetRangeBottom();
        span = d.GetRangeTop() - d.GetRangeBottom();
        ASSERT_GT(span, 0.0);
    };
    const auto qrsSpins = [qrsRange](wxWindow& w) {
        double bottom = 0, span = 0;
        qrsRange(w, bottom, span);
        // The threshold is a position and needs the bottom of the range added; the tolerance is a
        // width and does not. 30 % and 10 % give the same lines as for the periodic rate.
        Find<CSpinDouble>(w, 10004).SetValue(bottom + 0.3 * span);
        Find<CSpinDouble>(w, 10002).SetValue(0.1 * span);
    };
    rows.insert(rows.end(),
                {
                    {"QRS: the dragged lines", [&] { return QRS(); }, 10011, CURSOR, drag(0.2f, -0.6f), false,
                     [=](wxWindow& w) {
                         double bottom = 0, span = 0;
                         qrsRange(w, bottom, span);
                         // The dragged lines are at 60 % and 20 % of the range, so both the
                         // threshold's height above the bottom and the tolerance are 40 % of the
                         // span.
                         band(10004, 10002, bottom + 0.4 * span, 0.4 * span)(w);
                         lines(0.2f, -0.6f)(w);
                     }},
                    {"QRS: the threshold", [&] { return QRS(); }, 10004, SPIN, qrsSpins, false, lines(-0.3f, -0.5f)},
                    {"QRS: the tolerance", [&] { return QRS(); }, 10002, SPIN, qrsSpins, false, lines(-0.3f, -0.5f)},
                });

    // ---- the band power: each resolution's window text, and the band cut to its steps
    const char* windows[] = {"Corresponds to 0.1 s Window", "Corresponds to 1 s Window", "Corresponds to 10 s Window",
                             "Corresponds to 100 s Window"};
    // The step is one divided by the window's length: 0.1 s gives 10 Hz and 100 s gives 0.01 Hz.
    const double steps[] = {10, 1, 0.1, 0.01};
    // The number k is copied into the lambdas, as the loop variable is gone when the rows run; the
    // two arrays live as long as the test.
    for (int k = 0; k < 4; ++k)
        rows.push_back({"power: resolution " + std::to_string(k), [&] { return Power(1); }, 17092, COMBO,
                        select(17092, k), false, [&, k](wxWindow& w) {
                            EXPECT_EQ(Find<wxStaticText>(w, 17094).GetLabel(), windows[k]);
                            EXPECT_DOUBLE_EQ(Find<wxSpinCtrlDouble>(w, 17093).GetIncrement(), steps[k]);
                            EXPECT_DOUBLE_EQ(Find<wxSpinCtrlDouble>(w, 17095).GetIncrement(), steps[k]);
                        }});
    const auto edges = [](double low, double high) {
        return [=](wxWindow& w) {
            Find<wxSpinCtrlDouble>(w, 17093).SetValue(low);
            Find<wxSpinCtrlDouble>(w, 17095).SetValue(high);
        };
    };
    // Looks at the dialog's edges and at the fields: a correction such as a cut or a swap has to
    // show in both.
    const auto shownEdges = [](double low, double high) {
        return [=](wxWindow& w) {
            auto& d = dynamic_cast<CPowerDlg&>(w);
            EXPECT_NEAR(d.GetLowEdge(), low, 1e-9);
            EXPECT_NEAR(d.GetHighEdge(), high, 1e-9);
            EXPECT_NEAR(Find<wxSpinCtrlDouble>(w, 17093).GetValue(), low, 1e-9);
            EXPECT_NEAR(Find<wxSpinCtrlDouble>(w, 17095).GetValue(), high, 1e-9);
        };
    };
    // Edges are cut to the step and not rounded: 12.7 becomes 12, where rounding gives 13. For 35
    // and 30.4 the cut gives 35 and 30, which are then put in order. Cursor 456.789 is 45.6789 Hz
    // and becomes 45.67.
    rows.insert(rows.end(),
                {
                    {"power: the low cutoff, cut to whole hertz", [&] { return Power(1); }, 17093, SPIN,
                     edges(12.7, 30.2), false, shownEdges(12, 30)},
                    {"power: the high cutoff below the low one, swapped", [&] { return Power(1); }, 17095, SPIN,
                     edges(35, 30.4), false, shownEdges(30, 35)},
                    // Points 123.456 and 456.789 at ten a hertz, to 0.01 Hz steps.
                    {"power: the dragged cursors", [&] { return Power(3); }, 16996, CURSOR,
                     [](wxWindow& w) {
                         auto& d = dynamic_cast<CPowerDlg&>(w);
                         d.GetChart()->m_cursor_pos[0] = 123.456f;
                         d.GetChart()->m_cursor_pos[1] = 456.789f;
                     },
                     false, shownEdges(12.34, 45.67)},
                });

    // ---- the two volume calibrations: the bolus between the cursors 50 and 1150
    const auto bolus = [](wxWindow& w) {
        dynamic_cast<CPvloopVolCalDlg&>(w).GetRawChart()->SetCursorPositions(50.0f, 1150.0f);
    };
    const auto fittedBolus = [](wxWindow& w) {
        auto& d = dynamic_cast<CPvloopVolCalDlg&>(w);
        EXPECT_NEAR(d.GetParallelValue(), 55.4319580611, 1e-3);
        EXPECT_EQ(d.GetTable()->GetRowCount(), 10);
    };
    // The data is one array with the whole pressure trace first and the volume trace after it, so
    // the volume of sample i stands at p.size() + i.
    const auto loaded = [fittedBolus](wxWindow& w) {
        auto& d = dynamic_cast<CPvloopVolCalDlg&>(w);
        std::vector<float> p, v;
        synthetic_pv::DisplayTraces(p, v);
        ASSERT_EQ(d.GetData().size(), 2 * p.size());
        for (size_t i = 0; i < p.size(); i += 37)
        {
            EXPECT_NEAR(d.GetData()[i], p[i], 1e-6) << i;
            EXPECT_NEAR(d.GetData()[p.size() + i], v[i], 1e-6) << i;
        }
        // The cursors were set before the list's event, so this also shows that loading the
        // channels keeps them and works out the result from them.
        fittedBolus(w);
    };
    rows.insert(
        rows.end(),
        {
            {"volume calibration: the pressure list loads both channels", [&] { return VolumeCalibration(); },
             10004, COMBO, both(bolus, [](wxWindow& w) { SelectChannelLine(Find<wxComboBox>(w, 10004), PRESSURE); }),
             false, loaded},
            {"volume calibration: the volume list loads both channels", [&] { return VolumeCalibration(); }, 10005,
             COMBO, bolus, false, loaded},
            {"volume calibration: Export exports nothing", [&] { return VolumeCalibration(); }, 10015, BUTTON, none,
             false, [&](wxWindow&) { EXPECT_TRUE(m_log.Has("Not Yet Implemented")); }},
            {"volume calibration: the dragged cursors", [&] { return VolumeCalibration(); }, 10003, CURSOR, bolus,
             false, fittedBolus},
            {"simple calibration: Calculate measures in the calibration dialog", [&] { return SimpleCalibration(); },
             10001, BUTTON,
             [&](wxWindow&) {
                 // Two dialogs follow one click, so two answers are queued in that order: OK for
                 // the reminder, then the work in the full calibration.
                 answers.answers.push_back(CDialogAnswers::Reply(wxID_OK));
                 answers.answers.push_back([&](wxDialog* d) {
                     auto* calibration = dynamic_cast<CPvloopVolCalDlg*>(d);
                     if (!calibration)
                         return static_cast<int>(wxID_CANCEL);
                     // The channels have to be loaded before the cursors are placed and reported,
                     // because the cursor event works on the loaded data. The OK returned at the
                     // end is what hands the volume back to the simple dialog.
                     SelectChannelLine(*calibration->GetPressureList(), PRESSURE);
                     Send(*calibration, 10004, COMBO);
                     bolus(*calibration);
                     Send(*calibration, 10003, CURSOR);
                     return static_cast<int>(wxID_OK);
                 });
             },
             false,
             [&](wxWindow& w) {
                 EXPECT_EQ(answers.titles, (std::vector<wxString>{"Message", "PVLoop Volume Calibration Dialog"}));
                 ASSERT_FALSE(answers.messages.empty());
                 EXPECT_EQ(answers.messages[0], "Please set the alpha value before calculating the parallel volume.");
                 EXPECT_NEAR(dynamic_cast<CPVLoopVolumeSimpleCalibration&>(w).GetParallel()->GetValue(),
                             55.4319580611, 1e-3);
             }},
        });

    // ---- the RR-interval export
    const auto chartShown = [](bool shown) {
        // The chart and its hint belong together: the row expects both shown or both hidden.
        return [=](wxWindow& w) {
            EXPECT_EQ(dynamic_cast<CRRIntervalExportDialog&>(w).GetChart()->IsShown(), shown);
            EXPECT_EQ(wxWindow::FindWindowByLabel("Place the Horizontal cursors so that each cycle crosses both the cursors", &w)
                          ->IsShown(),
                      shown);
        };
    };
    rows.insert(rows.end(),
                {
                    {"RR export: the channel list", [&] { return RRExport(); }, 10002, CHOICE,
                     [](wxWindow& w) { SelectChannelLine(Find<wxChoice>(w, 10002), VOLUME); }, false,
                     [&](wxWindow& w) {
                         auto& d = dynamic_cast<CRRIntervalExportDialog&>(w);
                         EXPECT_EQ(d.GetChannel(), VOLUME);
                         EXPECT_EQ(d.GetChart()->GetDisplayChannel(), Display(VOLUME));
                     }},
                    {"RR export: Heart Rate hides the cursors", [&] { return RRExport(); }, 10003, CHOICE,
                     select(10003, 0), false, chartShown(false)},
                    {"RR export: ECG, Pulse, BP shows them", [&] { return RRExport(); }, 10003, CHOICE,
                     [&](wxWindow& w) {
                         // Hides the chart first, with an event of its own, so that the row's
                         // event has something to bring back.
                         select(10003, 0)(w);
                         Send(w, 10003, CHOICE);
                         select(10003, 1)(w);
                     },
                     false, chartShown(true)},
                });

    for (const SRow& row : rows)
    {
        SCOPED_TRACE(row.what);
        // These objects are shared by the rows, so what the last row left must go before the next
        // window is made. The windows themselves stay until TearDown.
        answers.answers.clear();
        answers.titles.clear();
        answers.messages.clear();
        chooser = {};
        m_log.messages.clear();
        wxWindow* window = row.window();
        ASSERT_NE(window, nullptr);
        row.before(*window);
        // Send gives true for an event that was taken, so the row's "goes on" is compared the
        // other way round.
        EXPECT_EQ(Send(*window, row.id, row.type), !row.goesOn);
        row.after(*window);
        // An answer left in the queue means that the handler did not open a dialog, which the
        // checks in after might not notice.
        EXPECT_TRUE(answers.answers.empty()) << "a dialog that was to come did not";
    }
}

// Each bar hands a new result to the frame by an event that carries nothing: the
// journal gets the data module's results text as it stands when the frame
// handles the event, here the row published after the bar posted.
TEST_F(OnlineWindowRolesTest, ResultBarsHandTheirNewResultsToTheJournal)
{
    Module().GetDisplaySettings().m_data_separator = 2; // ", "
    struct SRow
    {
        const char* what;
        int kind;
        std::function<COnlineResultBar*()> bar;
        std::function<void(COnlineResultBar&)> update;
        const char* journal;
    };
    // These bars are made with new and a parent, not by name, so they are added to the tear-down
    // list by hand.
    const auto metabolic = [this](int kind) {
        return [this, kind]() -> COnlineResultBar* {
            auto* bar = new CMetabolicBarPanel(m_frame, kind, wxID_ANY);
            m_made.push_back(bar);
            bar->SetDocument(m_doc.get());
            bar->ShowSetupDialog(true);
            return bar;
        };
    };
    // The journal line follows the selected results 0 and 2 of the row {2, 0, 62}. The PV-loop bar
    // writes them as whole numbers, the others with six decimals; the separator also stands after
    // the last value.
    const SRow rows[] = {
        {"OSB", 12, [this] { return Bar("COSBBarPanel", 12, 13870); },
         [](COnlineResultBar& b) { dynamic_cast<COSBBarPanel&>(b).UpdateResults(); }, "2.000000, 62.000000, \n"},
        {"PV loop", 1, [this] { return Bar("CPVLoopBarPanel", 1, 13858); },
         [](COnlineResultBar& b) { dynamic_cast<CPVLoopBarPanel&>(b).UpdateResults(); }, "2, 62, \n"},
        {"breath by breath", 10, metabolic(10),
         [](COnlineResultBar& b) { dynamic_cast<CMetabolicBarPanel&>(b).UpdateResults(); }, "2.000000, 62.000000, \n"},
        {"mixing chamber", 11, metabolic(11),
         [](COnlineResultBar& b) { dynamic_cast<CMetabolicBarPanel&>(b).UpdateResults(); }, "2.000000, 62.000000, \n"},
    };
    for (const SRow& row : rows)
    {
        SCOPED_TRACE(row.what);
        CKymOnlineCalcData& record = *Module().GetOnlineCalcData(row.kind);
        COnlineResultBar* bar = row.bar();
        ASSERT_NE(bar, nullptr);
        // Set after the bar was made, because Bar() selects three results of its own in the same
        // record.
        record.m_selectedResults = {0, 2};
        record.m_exportMode = CKymOnlineCalcData::EXPORT_JOURNAL;
        record.m_switched_on = 2; // the header line already written
        // Lets what the bar's creation left pending finish, so that the text noted next is the
        // journal's state before the first result.
        Idle();
        // The journal grows over the rows, so the checks look at what comes after this length.
        const wxString before = m_frame->GetJournalResults();
        // The bar posts its event while 61 is the latest result, but 62 is published before the
        // event is handled. The journal must therefore show 62, and 61 must not appear.
        record.m_results = {1, 0, 61};
        record.PublishResults();
        row.update(*bar);
        record.m_results = {2, 0, 62};
        record.PublishResults();
        wxTheApp->ProcessPendingEvents();
        EXPECT_EQ(m_frame->GetJournalResults().Mid(before.size()), row.journal);
        // The bar now reads the row published since (a new first value), then
        // that row again: the second reading adds nothing.
        row.update(*bar);
        wxTheApp->ProcessPendingEvents();
        const wxString seen = m_frame->GetJournalResults();
        EXPECT_EQ(seen.Mid(before.size()), wxString(row.journal) + row.journal);
        // The first value is still 2, so the bar sees no new result and posts nothing. Reading it
        // as new would add the same line a third time.
        row.update(*bar);
        wxTheApp->ProcessPendingEvents();
        EXPECT_EQ(m_frame->GetJournalResults(), seen);
    }
}
// Where the program opens each window: the channel-function dispatcher for the
// set-ups of computed channels (as the channel menu of the main window calls it,
// with the document), the frame's commands for the result bars, the XY pane and
// the RR-interval export, and the simple calibration's Calculate button for the
// full one. What opens is named by its class and window id.
TEST_F(OnlineWindowRolesTest, EachOpensFromWhereTheProgramOpensIt)
{
    using SShown = std::pair<wxString, int>;
    CDialogAnswers answers;
    std::vector<SShown> shown;
    // Notes the dialog by class and id, then ends it with the reply.
    const auto note = [&shown](int reply) {
        // Ends the dialog with the reply, after noting it. The list is held by reference and has
        // to outlive the queued answers.
        return [&shown, reply](wxDialog* d) {
            shown.emplace_back(d->GetClassInfo()->GetClassName(), d->GetId());
            return reply;
        };
    };
    // The set-up of the first computed channel (128) with the function given.
    const auto dispatch = [this](int type, int sub) {
        // Turns the first computed channel into the function wanted. The change stays for later
        // rows, so type and option are both written each time.
        return [this, type, sub] {
            CCompChannelSettings& d = m_settings.GetCompChannelSettings()[0];
            d.m_functionType = type;
            d.m_functionOption = sub;
            AppResources::OnFnSetup(&m_settings, 128, m_frame, m_doc.get());
        };
    };
    const auto command = [this](int id) { return [this, id] { Command(id); }; };
    // Shows the bar by the frame's command, then looks it up by its id and sends it the menu event
    // directly; no popup has to open. The bar exists only after the command, so the search cannot
    // be done earlier.
    const auto barSetup = [this](int show, int bar) {
        return [this, show, bar] {
            Command(show);
            wxWindow* w = wxWindow::FindWindowById(bar, m_frame);
            ASSERT_NE(w, nullptr);
            wxCommandEvent setup(wxEVT_MENU, 13598);
            setup.SetEventObject(w);
            w->ProcessWindowEvent(setup);
        };
    };
    // Checks the class by its registered name as well as the id, so a different window under the
    // same id fails.
    const auto shownWindow = [this](int id, const char* name) {
        return [this, id, name] {
            wxWindow* w = wxWindow::FindWindowById(id, m_frame);
            ASSERT_NE(w, nullptr);
            EXPECT_EQ(wxString(w->GetClassInfo()->GetClassName()), name);
            EXPECT_TRUE(w->IsShown());
        };
    };
    struct SRow
    {
        const char* what;
        std::function<void()> answer; // queues the answers to what comes
        std::function<void()> open;
        std::vector<SShown> dialogs;  // the dialogs that come, in order
        std::function<void()> after;
    };
    // Queues one reply for the one dialog the row expects.
    const auto cancel = [&] { answers.answers.push_back(note(wxID_CANCEL)); };
    const auto nothing = [] {};
    const SRow rows[] = {
        {"periodic rate", cancel, dispatch(1, 0), {{"CPeriodicSetupDlg", 10000}}, nothing},
        {"QRS rate", cancel, dispatch(11, 9), {{"CQRSRateSetupDlg", 10000}}, nothing},
        {"band power", cancel, dispatch(10, 0), {{"CPowerDlg", 17091}}, nothing},
        {"wall stress", cancel, dispatch(17, 7), {{"CWallStressDlg", 10489}}, nothing},
        {"sonometry", cancel, dispatch(20, 0), {{"CSonometryDlg", 10000}}, nothing},
        {"pulse oximeter", cancel, dispatch(22, 1), {{"CMu5PulseOxDlg", 17106}}, nothing},
        {"online PV loop", cancel, dispatch(100, 0), {{"COnlinePVLoopSetupDlg", 17471}}, nothing},
        {"online blood pressure", cancel, dispatch(101, 0), {{"COnlinePVLoopSetupDlg", 17471}}, nothing},
        {"simple volume calibration", cancel, dispatch(17, 0), {{"CPVLoopVolumeSimpleCalibration", 10000}}, nothing},
        // Calculate: the reminder about alpha, then the full calibration.
        {"full volume calibration",
         [&] {
             // The other dialogs open while the first one is still being answered. Their replies
             // must be queued before the click, because ClickButton returns only when both have
             // ended. The list then has the three in the order they came.
             answers.answers.push_back([&](wxDialog* d) {
                 shown.emplace_back(d->GetClassInfo()->GetClassName(), d->GetId());
                 answers.answers.push_back(note(wxID_OK));
                 answers.answers.push_back(note(wxID_CANCEL));
                 ClickButton(d, 10001);
                 return static_cast<int>(wxID_CANCEL);
             });
         },
         dispatch(17, 1), {{"CPVLoopVolumeSimpleCalibration", 10000}, {"wxMessageDialog", wxID_ANY}, {"CPvloopVolCalDlg", 10000}},
         nothing},
        // "OSB Toolbar" and "PVLoops" > "Online Calculations" show the bar in
        // the recording window; its menu's Setup opens the calculation's set-up.
        {"OSB bar", cancel, barSetup(11058, 13870), {{"COnlineOSBSetupDlg", 10000}}, shownWindow(13870, "COSBBarPanel")},
        {"PV-loop bar", cancel, barSetup(11045, 13858), {{"COnlinePVLoopSetupDlg", 17471}},
         shownWindow(13858, "CPVLoopBarPanel")},
        {"RR-interval export", cancel, command(11158), {{"CRRIntervalExportDialog", 10000}}, nothing},
        {"XY View", nothing, command(11092), {}, shownWindow(11196, "COnlineXYpanel")},
    };
    for (const SRow& row : rows)
    {
        SCOPED_TRACE(row.what);
        // Both lists are shared by the rows; a reply or an entry left over would be counted for
        // the wrong window.
        shown.clear();
        answers.answers.clear();
        row.answer();
        row.open();
        // Lets the events and deletions caused by opening finish before the result is looked at.
        Idle();
        // The message box is noted by its class only.
        for (SShown& s : shown)
            if (s.first == "wxMessageDialog" || s.first == "wxGenericMessageDialog")
                s = {"wxMessageDialog", wxID_ANY};
        // Compares the whole list, so an extra dialog or a different order fails just as a missing
        // one does.
        EXPECT_EQ(shown, row.dialogs);
        EXPECT_TRUE(answers.answers.empty()) << "a dialog that was to come did not";
        // Runs last, when the dialogs have closed: for the bars and the XY pane it shows that the
        // window itself remains open.
        row.after();
    }
}
} // namespace OnlineWindowRegistrationsTestFile
