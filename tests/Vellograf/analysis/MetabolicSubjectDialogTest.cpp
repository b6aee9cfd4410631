// The metabolic test set-up on a document with a simulated QV-Vesk gas
// analyser: the worked values of its rules (ACSM heart rate, calibration-gas
// text, channel roles from titles), what it shows of the stored records, what
// OK writes back (and Cancel does not), and its two hardware commands observed
// at the simulated transport. Expected values are worked by hand from the
// set-up's rules (154 lbs / 2.2 = 70 kg; 20.9 % O2 is 418 on the wire).
#include "acquisition/AcquisitionModule.h"
#include "analysis/KymOnlineCalcData.h"
#include "shared/ResultsSheet.h"
#include "analysis/metabolic/MetabolicBarPanel.h"
#include "analysis/metabolic/MetabolicSubjectDialog.h"
#include "datamodule/DataModule.h"
#include "devices/ju366/KymJU366Device.h"
#include "document/VgfDocument.h"
#include "shared/FrameIds.h"
#include "mainwin/ProMainWindow.h"
#include "metabolic/OnlineMCGraphSetupData.h"
#include "platform/usb/SimulatedGasAnalyserRecorder.h"

#include "Vellograf/frame/DialogAnswers.h"
#include "Vellograf/frame/ScriptedFrameFixture.h"
#include "support/SimulatedUsb.h"
#include "support/TempDir.h"
#include "support/UsbRequestLog.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/file.h>
#include <wx/grid.h>
#include <wx/listbox.h>
#include <wx/notebook.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>

#include <memory>

namespace MetabolicSubjectDialogTestFile
{
namespace
{
// Runs the set-up dialog both as free-standing rules and on a document with a scripted frame. The
// main fixture plugs in a simulated recorder, then lets the document find it, and the tests reach
// the same recorder to read its request log. Settings go in through the module's offline record 4
// and online record 11, are shown by the dialog, and come back out on OK or through GetSettings.
// Modal dialogs are answered from a queue that has to be filled before the click or command that
// opens them.
constexpr int CMD_ONLINE_MIXING_CHAMBER = 11056;

// Says yes to every question the analyser's driver asks and keeps its messages.
class CYesUserInterface : public IDeviceUserInterface
{
public:
    // A yes here lets a driver command that asks for confirmation go on without a person at the
    // screen.
    bool AskYesNo(const wxString&, const wxString&) override { return true; }
    void ShowMessage(const wxString& text, const wxString&) override { m_messages.push_back(text); }
    bool ShowHtmlMessage(const wxString&, const wxString&) override { return false; }
    void BeginProgress(const wxString&, const wxString&, int) override {}
    bool UpdateProgress(int, const wxString&) override { return true; }
    void EndProgress() override {}
    bool IsShiftDown() override { return false; }
    std::vector<wxString> m_messages;
};

// Searches the dialog and its nested children, so a control on a notebook page is found without
// naming the page. The result is null both for an id that is not there and for a control of
// another class.
template <typename T>
T* Control(wxWindow* dialog, int id)
{
    return dynamic_cast<T*>(wxWindow::FindWindowById(id, dialog));
}

// Hands the button event straight to the dialog, whose handler has finished when this returns. A
// test can therefore check results on the next line, but must queue its dialog answers first,
// because a modal dialog opened by the handler runs inside this call.
void Click(wxWindow* dialog, int id)
{
    wxCommandEvent click(wxEVT_BUTTON, id);
    click.SetEventObject(wxWindow::FindWindowById(id, dialog));
    dialog->ProcessWindowEvent(click);
}

// Gives the channel behind the selected line, not the line's position. -99 means that no line is
// selected, which keeps that case apart from a channel number and from the 1000 carried by "None".
int BoxChannel(wxComboBox* box)
{
    const int line = box->GetSelection();
    // The channel number is stored in the pointer value itself, so nothing is dereferenced. Going
    // through intptr_t is needed because a 64-bit pointer cannot be cast directly to int.
    return line < 0 ? -99 : static_cast<int>(reinterpret_cast<intptr_t>(box->GetClientData(static_cast<unsigned>(line))));
}

class MetabolicSubjectDialogTest : public CScriptedFrameFixture
{
protected:
    // The simulated USB has to exist before FindHardware searches, or the document would come up
    // without an analyser. If an assertion fails in here, gtest leaves out the test body but still
    // runs TearDown.
    void SetUp() override
    {
        m_usb = std::make_unique<CScopedSimulatedUsb>("ju366:clock=manual");
        CScriptedFrameFixture::SetUp();
        wxArrayString lines;
        ASSERT_EQ(m_doc->FindHardware(lines, 1), 1);
        // The driver's user interface is shared by the whole process, so the previous one is kept
        // and put back in TearDown. Otherwise later tests would call into m_device_ui after this
        // fixture is gone.
        m_old_ui = CDevice::GetUserInterface();
        CDevice::SetUserInterface(&m_device_ui);
        // The cast gives null when the primary device is missing or of another class, and the
        // setting is then left alone.
        if (auto* vesk = dynamic_cast<CKymJU366Device*>(Module().GetAcquisitionModule().GetPrimaryDevice()))
            vesk->SetSecondMilliseconds(0);
        Recorder().SetCalibration(1, 0, 0);
    }
    // The order matters: the driver lets go of m_device_ui first, then the base closes the
    // document, and the simulated USB goes last so that it outlives the document using it.
    void TearDown() override
    {
        CDevice::SetUserInterface(m_old_ui);
        CScriptedFrameFixture::TearDown();
        m_usb.reset();
    }
    // at(0) throws when no recorder is plugged in. The shared pointer made by the cast is a
    // temporary, so the returned reference relies on the recorder staying owned behind m_usb; do
    // not keep it past TearDown.
    CSimulatedGasAnalyserRecorder& Recorder()
    {
        return *std::dynamic_pointer_cast<CSimulatedGasAnalyserRecorder>(m_usb->Recorders().at(0));
    }
    // A set-up dialog on the document, as the bar makes it.
    std::unique_ptr<CMetabolicSubjectDialog, void (*)(CMetabolicSubjectDialog*)> MakeDialog()
    {
        auto* dialog = new CMetabolicSubjectDialog(m_frame, CMetabolicSubjectDialog::ID_DIALOG,
                                                   CMetabolicSubjectDialog::Caption());
        // Loads the controls from the document at once, so records must be stored before this
        // call. 11 is the kind of online record being edited, the same number that Edit takes and
        // the bar reports.
        dialog->SetupDialog(m_doc.get(), 11);
        // A wxWidgets top-level window is closed with Destroy, not delete, so the pointer carries
        // its own deleter. The dialog then goes away at the end of the test even when an assertion
        // returns early.
        return {dialog, [](CMetabolicSubjectDialog* d) { d->Destroy(); }};
    }
    // Stored settings of a 40-year-old woman weighing 70 kg, shown in pounds.
    void StoreSettings()
    {
        // This is a copy: changes count once SetOfflineCalcData has stored it. The online record
        // and the graph set-up further down are changed in place instead.
        COfflineCalcData analysis = Module().GetOfflineCalcData(4);
        analysis.m_analysis_type = 4;
        // Entries 0 to 2 are the O2, CO2 and volume channels, 3 is the heart rate channel, 7 the
        // height units and 9 the equipment line. -1 stands for "None" in an optional channel, so
        // entry 3 makes its box report 1000.
        analysis.m_channels = {1, 2, 0, -1, -1, 1, 1, 0, -1, 2, -1, -1};
        // 22 is the full length that OK writes. The blood pressures sit at 19 and 20, so a shorter
        // list can lack them and still hold the rest.
        analysis.m_parameters.assign(22, 0.0);
        analysis.m_parameters[0] = 20.93;
        analysis.m_parameters[1] = 0.03;
        analysis.m_parameters[2] = 30;
        // Weight is stored in kilograms whichever unit is shown: 70 x 2.2 = 154 in the pounds
        // field.
        analysis.m_parameters[3] = 70;
        // Unlike the weight, the height is stored as entered, in the unit chosen beside it.
        analysis.m_parameters[4] = 165;
        analysis.m_parameters[5] = 40;
        analysis.m_parameters[18] = 179;
        analysis.m_parameters[19] = 120;
        analysis.m_parameters[20] = 80;
        // Entry 1 is the name and entry 2 the protocol.
        analysis.m_text_parameters = {wxString(), wxS("Ann Example"), wxS("Bruce")};
        ASSERT_TRUE(Module().SetOfflineCalcData(analysis));
        // These are line numbers in the calculations list; 4 is Rel.VO2 and 6 is RER, as the bar's
        // column headers show.
        Module().GetOnlineCalcData(11)->m_selectedResults = {4, 6};
        COnlineMCGraphSetupData& graphs = Module().GetOnlineGraphSetup();
        // One second short of 30 minutes, so that the minutes field shows whether the division
        // truncates (29) or rounds (30).
        graphs.m_time_max = 1799;
        graphs.m_graph_width = 640;
        YAxisEntry hr;
        hr.m_title = wxS(" HR ");
        hr.m_top = 180;
        hr.m_bottom = 60;
        hr.m_colour = *wxRED;
        // The variable number is not the table row: heart rate is variable 16 but row 12, and RER
        // is variable 6 but row 2.
        hr.m_variable = 16;
        graphs.m_axes = {hr};
    }

    // Held by pointer so that SetUp can create it before the base fixture starts and TearDown can
    // drop it after the base has finished.
    std::unique_ptr<CScopedSimulatedUsb> m_usb;
    CYesUserInterface m_device_ui;
    IDeviceUserInterface* m_old_ui = nullptr;
};
} // namespace

// Needs no document or fixture, since the rules are static functions that take plain values.
TEST(MetabolicSubjectDialogRules, WorkedValues)
{
    // 207 - 0.7 x age, truncated.
    const struct
    {
        int age;
        // The fraction is cut, not rounded: age 25 gives 207 - 17.5 = 189.5, so 189. There is no
        // lower limit either: age 300 gives 207 - 210 = -3.
        int hr;
    } ages[] = {{25, 189}, {40, 179}, {0, 207}, {31, 185}, {300, -3}};
    for (const auto& c : ages)
        EXPECT_EQ(c.hr, CMetabolicSubjectDialog::AcsmMaxHeartRate(c.age)) << c.age;

    const struct
    {
        const char* text;
        // Reading skips leading spaces and stops at the first character that does not belong to
        // the number, so "4,5" is 4. Text that does not begin with a number, such as "%5", gives
        // the fallback passed in, here 12.
        double value;
    } gases[] = {{"20.9%", 20.9}, {"abc", 12.0}, {"", 12.0}, {" 16", 16.0}, {".5", 0.5}, {"4,5", 4.0}, {"%5", 12.0}};
    for (const auto& c : gases)
        EXPECT_DOUBLE_EQ(c.value, CMetabolicSubjectDialog::LeadingPercent(wxString::FromUTF8(c.text), 12.0)) << c.text;

    // O2, CO2, volume.
    const struct
    {
        const char* what;
        std::map<int, wxString> titles;
        // A role without a match is 0, the same as a match on channel 0, so the result alone
        // cannot tell them apart. Case is ignored, and a title with both a gas and "vol" counts as
        // the volume: "CO2 vol" leaves the CO2 role to channel 1. With two CO2 titles the first
        // takes the CO2 role and the second lands in O2.
        std::array<int, 3> roles;
    } titles[] = {
        {"flow, gases, volume", {{0, "Air Flow"}, {1, "O2"}, {2, "CO2"}, {3, "Volume"}}, {1, 2, 3}},
        {"two CO2", {{0, "CO2 A"}, {1, "CO2 B"}}, {1, 0, 0}},
        {"oxygen by name", {{5, "Oxygen"}, {130, "carbon dioxide"}}, {5, 130, 0}},
        {"no match", {{0, "ECG"}, {1, "BP"}}, {0, 0, 0}},
        {"volume before gas", {{0, "CO2 vol"}, {1, "co2"}}, {0, 1, 0}},
    };
    for (const auto& c : titles)
        EXPECT_EQ(c.roles, CMetabolicSubjectDialog::DetectGasChannels(c.titles)) << c.what;

    // Every colour the Color column offers is one the toolkit reads (else the
    // axis would silently turn black).
    const auto offered = CMetabolicSubjectDialog::OfferedColourNames();
    // Without this check an empty list would pass the loop below with nothing tested.
    EXPECT_FALSE(offered.empty());
    for (const wxString& name : offered)
        EXPECT_TRUE(wxColour(name).IsOk()) << name;
    // Ties the second name offered to the exact red that a stored axis holds, so that *wxRED can
    // be shown as "Red".
    EXPECT_EQ(wxColour(255, 0, 0), wxColour(offered.at(1)));
}

TEST_F(MetabolicSubjectDialogTest, ShowsTheStoredRecords)
{
    StoreSettings();
    // A different name from the one in the stored settings, so the name check further down can
    // tell which source the dialog used. It must be set before the dialog is made.
    m_doc->GetSubject().m_name = wxS("From the subject");
    auto dialog = MakeDialog();
    EXPECT_TRUE(dialog->HasHardwarePage());
    // Four pages with the hardware page; a document without a recorder gets three.
    EXPECT_EQ(4u, Control<wxNotebook>(dialog.get(), CMetabolicSubjectDialog::ID_NOTEBOOK)->GetPageCount());

    // The stored settings replace the subject's values.
    EXPECT_EQ(wxS("Ann Example"), Control<wxTextCtrl>(dialog.get(), CMetabolicSubjectDialog::ID_NAME)->GetValue());
    EXPECT_EQ(wxS("Bruce"), Control<wxTextCtrl>(dialog.get(), CMetabolicSubjectDialog::ID_PROTOCOL)->GetValue());
    EXPECT_EQ(40, Control<wxSpinCtrl>(dialog.get(), CMetabolicSubjectDialog::ID_AGE)->GetValue());
    EXPECT_EQ(1, Control<wxChoice>(dialog.get(), CMetabolicSubjectDialog::ID_SEX)->GetSelection());
    EXPECT_EQ(1, Control<wxChoice>(dialog.get(), CMetabolicSubjectDialog::ID_WEIGHT_UNITS)->GetSelection());
    EXPECT_EQ(154, Control<wxSpinCtrl>(dialog.get(), CMetabolicSubjectDialog::ID_WEIGHT)->GetValue());
    EXPECT_EQ(165, Control<wxSpinCtrl>(dialog.get(), CMetabolicSubjectDialog::ID_HEIGHT)->GetValue());
    EXPECT_EQ(179, Control<wxSpinCtrl>(dialog.get(), CMetabolicSubjectDialog::ID_MAX_HR)->GetValue());
    EXPECT_EQ(120, Control<wxSpinCtrl>(dialog.get(), CMetabolicSubjectDialog::ID_SYSTOLIC)->GetValue());
    EXPECT_EQ(80, Control<wxSpinCtrl>(dialog.get(), CMetabolicSubjectDialog::ID_DIASTOLIC)->GetValue());
    EXPECT_EQ(30, Control<wxSpinCtrl>(dialog.get(), CMetabolicSubjectDialog::ID_AVERAGE)->GetValue());
    EXPECT_EQ(2, Control<wxComboBox>(dialog.get(), CMetabolicSubjectDialog::ID_EQUIPMENT)->GetSelection());

    // Channels: O2 1, CO2 2, volume 0; the optional ones on "None".
    EXPECT_EQ(1, BoxChannel(dialog->GetChannelBox(CMetabolicSubjectDialog::BOX_O2)));
    EXPECT_EQ(2, BoxChannel(dialog->GetChannelBox(CMetabolicSubjectDialog::BOX_CO2)));
    EXPECT_EQ(0, BoxChannel(dialog->GetChannelBox(CMetabolicSubjectDialog::BOX_VOLUME)));
    // The stored -1 is shown as the line whose data is 1000, and OK turns it back into -1.
    EXPECT_EQ(1000, BoxChannel(dialog->GetChannelBox(CMetabolicSubjectDialog::BOX_HEART_RATE)));
    EXPECT_EQ(wxS("None"), dialog->GetChannelBox(CMetabolicSubjectDialog::BOX_SMO2)->GetStringSelection());

    wxArrayInt chosen;
    dialog->GetCalculationsList()->GetSelections(chosen);
    // wxArrayInt is copied into a vector to be compared. The positions in the list are themselves
    // the result numbers that the record stores.
    EXPECT_EQ((std::vector<int>{4, 6}), std::vector<int>(chosen.begin(), chosen.end()));
    EXPECT_EQ(21u, dialog->GetCalculationsList()->GetCount());
    EXPECT_EQ(wxS("%Fat"), dialog->GetCalculationsList()->GetString(9));

    // 1799 s shows 29 minutes; the HR row enabled in red, the others black and off.
    EXPECT_EQ(29, Control<wxSpinCtrl>(dialog.get(), CMetabolicSubjectDialog::ID_TEST_DURATION)->GetValue());
    EXPECT_EQ(640, Control<wxSpinCtrl>(dialog.get(), CMetabolicSubjectDialog::ID_GRAPH_SIZE)->GetValue());
    wxGrid* table = dialog->GetGraphTable();
    ASSERT_EQ(17, table->GetNumberRows());
    ASSERT_EQ(5, table->GetNumberCols());
    const struct
    {
        int row;
        // The padding spaces belong to the titles, so "  RER  " and " HR " have to match exactly.
        const char* variable;
        const char* enable;
        // Ymax is table column 3 and Ymin column 4, the larger value first. Row 12 takes 180 and
        // 60 from the stored axis; the other rows listed have no stored axis and show their
        // default limits.
        const char* ymax;
        const char* ymin;
    } rows[] = {{0, "Rel.VO2", "0", "80", "0"},        {2, "  RER  ", "0", "1.5", "0.5"},
                {8, "FeO2", "0", "21", "11"},          {12, " HR ", "1", "180", "60"},
                {15, "Cadence", "0", "100000", "0"},   {16, "SMO2", "0", "10", "0"}};
    for (const auto& r : rows)
    {
        EXPECT_EQ(wxString::FromUTF8(r.variable), table->GetCellValue(r.row, 0)) << r.row;
        EXPECT_EQ(wxString::FromUTF8(r.enable), table->GetCellValue(r.row, 1)) << r.row;
        EXPECT_EQ(wxString::FromUTF8(r.ymax), table->GetCellValue(r.row, 3)) << r.row;
        EXPECT_EQ(wxString::FromUTF8(r.ymin), table->GetCellValue(r.row, 4)) << r.row;
    }
    EXPECT_EQ(wxS("Red"), table->GetCellValue(12, 2));
    EXPECT_EQ(wxS("Black"), table->GetCellValue(0, 2));
}

// The same edits are made twice, first closed with Cancel and then with OK. Cancel has to come
// first, as it is compared with records that OK then changes.
TEST_F(MetabolicSubjectDialogTest, OkWritesEveryRecordAndCancelNone)
{
    StoreSettings();
    const CSubject subjectBefore = m_doc->GetSubject();
    const COfflineCalcData analysisBefore = Module().GetOfflineCalcData(4);
    const COnlineMCGraphSetupData graphsBefore = Module().GetOnlineGraphSetup();
    // Dereferenced into a copy on purpose: a pointer would follow the live record, and the
    // comparison after Cancel would set it against itself.
    const CKymOnlineCalcData recordBefore = *Module().GetOnlineCalcData(11);

    // What the user changes on the pages before closing.
    const auto edit = [](wxDialog* dialog) {
        // Edit is modal and does not return until the dialog closes, so the changes are made from
        // inside the queued answer. If another dialog turns up, nothing is edited and the later
        // checks fail.
        auto* setup = dynamic_cast<CMetabolicSubjectDialog*>(dialog);
        if (!setup)
            return;
        Control<wxTextCtrl>(dialog, CMetabolicSubjectDialog::ID_NAME)->SetValue(wxS("Bo Changed"));
        // Setting a selection from code sends no event in wxWidgets, so a handler on the units
        // choice does not run, and the 72 on the next line is taken as inches.
        Control<wxChoice>(dialog, CMetabolicSubjectDialog::ID_HEIGHT_UNITS)->SetSelection(1);
        Control<wxSpinCtrl>(dialog, CMetabolicSubjectDialog::ID_HEIGHT)->SetValue(72);
        Control<wxSpinCtrl>(dialog, CMetabolicSubjectDialog::ID_AGE)->SetValue(25);
        // Has to follow the new age: the maximum heart rate is worked out from the age shown, 207
        // - 0.7 x 25, cut to 189. Without the click the stored 179 would stay.
        Click(dialog, CMetabolicSubjectDialog::ID_CALCULATE);
        setup->GetCalculationsList()->DeselectAll();
        setup->GetGraphTable()->SetCellValue(2, 1, wxS("1"));
        setup->GetGraphTable()->SetCellValue(2, 2, wxS("Black"));
        // Unreadable text is stored as 0, while the row's Ymin of 60 and its red colour are kept.
        setup->GetGraphTable()->SetCellValue(12, 3, wxS("not a number"));
        Control<wxSpinCtrl>(dialog, CMetabolicSubjectDialog::ID_TEST_DURATION)->SetValue(30);
        // The selected line is stored as entry 9 of the channel list.
        Control<wxComboBox>(dialog, CMetabolicSubjectDialog::ID_EQUIPMENT)->SetSelection(4);
    };

    {
        CDialogAnswers answers;
        answers.answers.push_back([&](wxDialog* dialog) {
            edit(dialog);
            return static_cast<int>(wxID_CANCEL);
        });
        // Edit returns the id that closed the dialog, so a caller can tell OK from Cancel.
        EXPECT_EQ(wxID_CANCEL, CMetabolicSubjectDialog::Edit(m_frame, *m_doc, 11));
        ASSERT_EQ(1u, answers.titles.size());
        EXPECT_EQ(wxS("Online Metabolic Setup Dialog"), answers.titles[0]);
    }
    EXPECT_TRUE(m_doc->GetSubject() == subjectBefore);
    EXPECT_TRUE(Module().GetOfflineCalcData(4) == analysisBefore);
    EXPECT_TRUE(Module().GetOnlineGraphSetup() == graphsBefore);
    EXPECT_EQ(recordBefore.m_parameters, Module().GetOnlineCalcData(11)->m_parameters);
    EXPECT_EQ(recordBefore.m_selectedResults, Module().GetOnlineCalcData(11)->m_selectedResults);

    {
        CDialogAnswers answers;
        answers.answers.push_back([&](wxDialog* dialog) {
            edit(dialog);
            return static_cast<int>(wxID_OK);
        });
        EXPECT_EQ(wxID_OK, CMetabolicSubjectDialog::Edit(m_frame, *m_doc, 11));
    }
    // The analysis settings: 154 lbs is 70 kg, height 72 in as entered, age 25, HR 189.
    const COfflineCalcData analysis = Module().GetOfflineCalcData(4);
    // Compared with the list stored at the start, two entries differ: 7 goes from 0 to 1 for
    // inches, and 9 from 2 to 4 for the equipment.
    EXPECT_EQ((std::vector<int32_t>{1, 2, 0, -1, -1, 1, 1, 1, -1, 4, -1, -1}), analysis.m_channels);
    ASSERT_EQ(22u, analysis.m_parameters.size());
    EXPECT_DOUBLE_EQ(20.93, analysis.m_parameters[0]);
    EXPECT_DOUBLE_EQ(0.03, analysis.m_parameters[1]);
    EXPECT_DOUBLE_EQ(30.0, analysis.m_parameters[2]);
    // The field still shows 154 lbs, and 154 / 2.2 gives the 70 kg back.
    EXPECT_DOUBLE_EQ(70.0, analysis.m_parameters[3]);
    EXPECT_DOUBLE_EQ(72.0, analysis.m_parameters[4]);
    EXPECT_DOUBLE_EQ(25.0, analysis.m_parameters[5]);
    EXPECT_DOUBLE_EQ(189.0, analysis.m_parameters[18]);
    EXPECT_DOUBLE_EQ(120.0, analysis.m_parameters[19]);
    EXPECT_DOUBLE_EQ(80.0, analysis.m_parameters[20]);
    EXPECT_EQ(wxS("Bo Changed"), analysis.m_text_parameters.at(1));
    EXPECT_EQ(wxS("Bruce"), analysis.m_text_parameters.at(2));

    // The online record: five parameters, no result chosen yet 21 widths.
    const CKymOnlineCalcData& record = *Module().GetOnlineCalcData(11);
    EXPECT_EQ(11, record.m_kind);
    // Closing the set-up does not switch the online calculation on; a recording started with the
    // bar shown does that.
    EXPECT_EQ(0, record.m_switched_on);
    EXPECT_EQ(analysis.m_channels, record.m_channels);
    ASSERT_EQ(5u, record.m_parameters.size());
    // The online record orders its values differently from the analysis settings: analysis
    // parameters 2, 0, 1 and 3 become online parameters 0, 1, 2 and 3.
    EXPECT_DOUBLE_EQ(30.0, record.m_parameters[0]);
    EXPECT_DOUBLE_EQ(20.93, record.m_parameters[1]);
    EXPECT_DOUBLE_EQ(0.03, record.m_parameters[2]);
    EXPECT_DOUBLE_EQ(70.0, record.m_parameters[3]);
    EXPECT_TRUE(record.m_selectedResults.empty());
    EXPECT_EQ(21u, record.m_columnWidths.size());
    // Channel 2 is the one chosen in the CO2 box here.
    EXPECT_EQ(Module().GetAcquisitionSettings().GetChannelSettings(2), record.m_rangeSettings1);

    // The subject.
    const CSubject& subject = m_doc->GetSubject();
    EXPECT_EQ(wxS("Bo Changed"), subject.m_name);
    EXPECT_EQ(25, subject.m_age);
    EXPECT_EQ(189, subject.m_max_hr);
    EXPECT_EQ(1, subject.m_height_units);
    EXPECT_EQ(72.0f, subject.m_height);
    EXPECT_EQ(1, subject.m_weight_units);
    // The subject keeps the weight in the unit shown, 154 lbs, while the analysis settings hold
    // the same weight as 70 kg. Code that reads one of them must not assume the unit of the other.
    EXPECT_EQ(154.0f, subject.m_weight);

    // The graphs: 30 minutes, RER added in row order before HR, whose Ymax is no number.
    const COnlineMCGraphSetupData& graphs = Module().GetOnlineGraphSetup();
    EXPECT_EQ(1800, graphs.m_time_max);
    EXPECT_EQ(640, graphs.m_graph_width);
    // Just the enabled rows become axes, in table order: row 2 (RER) comes before row 12 (HR),
    // although HR was there first.
    ASSERT_EQ(2u, graphs.m_axes.size());
    EXPECT_EQ(wxS("  RER  "), graphs.m_axes[0].m_title);
    EXPECT_EQ(1.5f, graphs.m_axes[0].m_top);
    EXPECT_EQ(0.5f, graphs.m_axes[0].m_bottom);
    EXPECT_EQ(*wxBLACK, graphs.m_axes[0].m_colour);
    EXPECT_EQ(6, graphs.m_axes[0].m_variable);
    EXPECT_EQ(wxS(" HR "), graphs.m_axes[1].m_title);
    EXPECT_EQ(0.0f, graphs.m_axes[1].m_top);
    EXPECT_EQ(60.0f, graphs.m_axes[1].m_bottom);
    EXPECT_EQ(*wxRED, graphs.m_axes[1].m_colour);
    EXPECT_EQ(16, graphs.m_axes[1].m_variable);

    // Opened again, the pounds come back.
    auto again = MakeDialog();
    // Worked out again from the stored 70 kg, so a round trip through OK does not drift by a
    // pound.
    EXPECT_EQ(154, Control<wxSpinCtrl>(again.get(), CMetabolicSubjectDialog::ID_WEIGHT)->GetValue());
    EXPECT_EQ(1, Control<wxChoice>(again.get(), CMetabolicSubjectDialog::ID_WEIGHT_UNITS)->GetSelection());
}

TEST_F(MetabolicSubjectDialogTest, ShortOrStrangeStoredSettings)
{
    const struct
    {
        const char* what;
        // May be shorter than the full twelve entries, or empty; the dialog has to open on it all
        // the same.
        std::vector<int32_t> channels;
        size_t parameters;
        int shownO2;         // the O2 box's channel
        int shownHeartRate;  // 1000: "None"
        int shownEquipment;
        int systolic;
        // OK writes twelve entries whatever was stored. A list of three is filled up with -1 for
        // the optional channels and 0 for units and equipment. Unknown channels are replaced too:
        // 50 becomes 0 and 77 becomes -1.
        std::vector<int32_t> stored; // the channel list after OK
    } cases[] = {
        // Channels the document does not have: the first channel, or "None".
        {"unknown channels", {50, 2, 0, 77, -1, 0, 0, 0, -1, 9, -1, -1}, 22, 0, 1000, 0, 120,
         {0, 2, 0, -1, -1, 0, 0, 0, -1, 0, -1, -1}},
        // Fewer than 21 parameters: no blood pressure; 19 suffice for the rest.
        {"nineteen parameters", {1, 2, 0}, 19, 1, 1000, 0, 0, {1, 2, 0, -1, -1, 0, 0, 0, -1, 0, -1, -1}},
        // Nothing stored: the channels proposed by the titles and the defaults.
        {"nothing stored", {}, 0, 1, 1000, 0, 0, {1, 2, 0, -1, -1, 0, 0, 0, -1, 0, -1, -1}},
    };
    for (const auto& c : cases)
    {
        COfflineCalcData analysis = Module().GetOfflineCalcData(4);
        // The copy still holds what the previous case wrote back, so the channels, parameters and
        // texts are each replaced in full before it is stored.
        analysis.m_analysis_type = 4;
        analysis.m_channels = c.channels;
        analysis.m_parameters.assign(c.parameters, 0.0);
        // The cases with 19 and 0 parameters have no element 19 to write to. The limit is also the
        // dialog's own: blood pressure is read from 21 parameters upwards.
        if (c.parameters > 20)
            analysis.m_parameters[19] = 120;
        analysis.m_text_parameters.clear();
        ASSERT_TRUE(Module().SetOfflineCalcData(analysis)) << c.what;
        auto dialog = MakeDialog();
        EXPECT_EQ(c.shownO2, BoxChannel(dialog->GetChannelBox(CMetabolicSubjectDialog::BOX_O2))) << c.what;
        EXPECT_EQ(c.shownHeartRate, BoxChannel(dialog->GetChannelBox(CMetabolicSubjectDialog::BOX_HEART_RATE)))
            << c.what;
        EXPECT_EQ(c.shownEquipment, Control<wxComboBox>(dialog.get(), CMetabolicSubjectDialog::ID_EQUIPMENT)->GetSelection())
            << c.what;
        EXPECT_EQ(c.systolic, Control<wxSpinCtrl>(dialog.get(), CMetabolicSubjectDialog::ID_SYSTOLIC)->GetValue()) << c.what;
        // Does what OK does, without running the dialog modally. It fills the online record passed
        // in and also stores the offline record, which is read back next.
        dialog->GetSettings(*Module().GetOnlineCalcData(11));
        const COfflineCalcData after = Module().GetOfflineCalcData(4);
        EXPECT_EQ(c.stored, after.m_channels) << c.what;
        EXPECT_EQ(22u, after.m_parameters.size()) << c.what;
        EXPECT_GE(after.m_text_parameters.size(), 3u) << c.what;
    }
}

// The steps build on one another in a single dialog: the subject loaded in the second step is what
// the failed load in the third must leave in place.
TEST_F(MetabolicSubjectDialogTest, LoadSubjectSetsTheHeartRateFromTheAgeWhenUnset)
{
    CTempDir dir;
    CSubject file;
    file.m_name = wxS("Cy Loaded");
    file.m_age = 50;
    file.m_max_hr = 0;
    file.m_weight_units = 0;
    // The weight field holds whole numbers, so 81.5 is shown as 81.
    file.m_weight = 81.5f;
    const wxString path = wxString::FromUTF8(dir.Str()) + wxS("/cy.kymsub");
    wxString error;
    ASSERT_TRUE(file.SaveFile(path, error)) << error;

    auto dialog = MakeDialog();
    Control<wxSpinCtrl>(dialog.get(), CMetabolicSubjectDialog::ID_AGE)->SetValue(31);
    // A value that neither rule would give, so the 185 below proves that the button clears the old
    // heart rate even when the file dialog is cancelled.
    Control<wxSpinCtrl>(dialog.get(), CMetabolicSubjectDialog::ID_MAX_HR)->SetValue(150);
    {
        // Cancelled: the heart rate becomes 207 - 0.7 x 31 = 185.
        CDialogAnswers answers;
        answers.answers.push_back(CDialogAnswers::Reply(wxID_CANCEL));
        Click(dialog.get(), CMetabolicSubjectDialog::ID_LOAD_SUBJECT);
        EXPECT_EQ(185, Control<wxSpinCtrl>(dialog.get(), CMetabolicSubjectDialog::ID_MAX_HR)->GetValue());
    }
    {
        // The file's subject; its unset heart rate the subject file's own rule
        // gives, 220 - 50 = 170, which is set, so the ACSM rule leaves it.
        CDialogAnswers answers;
        answers.answers.push_back(CDialogAnswers::ChooseFile(path));
        Click(dialog.get(), CMetabolicSubjectDialog::ID_LOAD_SUBJECT);
        EXPECT_EQ(wxS("Cy Loaded"), Control<wxTextCtrl>(dialog.get(), CMetabolicSubjectDialog::ID_NAME)->GetValue());
        EXPECT_EQ(50, Control<wxSpinCtrl>(dialog.get(), CMetabolicSubjectDialog::ID_AGE)->GetValue());
        EXPECT_EQ(81, Control<wxSpinCtrl>(dialog.get(), CMetabolicSubjectDialog::ID_WEIGHT)->GetValue());
        EXPECT_EQ(170, Control<wxSpinCtrl>(dialog.get(), CMetabolicSubjectDialog::ID_MAX_HR)->GetValue());
    }
    {
        // A file that holds no subject: said so, and the page keeps what it shows.
        const wxString bad = wxString::FromUTF8(dir.Str()) + wxS("/bad.kymsub");
        // The temporary file object closes at the end of the statement, so the text is on disk
        // before the dialog reads it.
        wxFile(bad, wxFile::write).Write(wxS("not a subject\r\n"));
        CDialogAnswers answers;
        answers.answers.push_back(CDialogAnswers::ChooseFile(bad));
        // The second answer is for the error message that follows the file dialog; answers are
        // used in the order they were queued.
        answers.answers.push_back(CDialogAnswers::Reply(wxID_OK));
        Click(dialog.get(), CMetabolicSubjectDialog::ID_LOAD_SUBJECT);
        EXPECT_EQ(1u, answers.messages.size());
        EXPECT_EQ(wxS("Cy Loaded"), Control<wxTextCtrl>(dialog.get(), CMetabolicSubjectDialog::ID_NAME)->GetValue());
        // The working copy is checked as well as the field, since a failed load could spoil one
        // and not the other.
        EXPECT_EQ(wxS("Cy Loaded"), dialog->GetWorkingSubject().m_name);
        // Nothing loaded: the cleared heart rate from the age shown, 207 - 0.7 x 50.
        EXPECT_EQ(172, Control<wxSpinCtrl>(dialog.get(), CMetabolicSubjectDialog::ID_MAX_HR)->GetValue());
    }
    // Only the working copy changed.
    EXPECT_NE(wxS("Cy Loaded"), m_doc->GetSubject().m_name);
}

TEST_F(MetabolicSubjectDialogTest, HardwareCommandsReachTheAnalyserOnlyWithinItsRanges)
{
    auto dialog = MakeDialog();
    ASSERT_TRUE(dialog->HasHardwarePage());
    auto* o2 = Control<wxTextCtrl>(dialog.get(), CMetabolicSubjectDialog::ID_CAL_GAS_O2);
    auto* co2 = Control<wxTextCtrl>(dialog.get(), CMetabolicSubjectDialog::ID_CAL_GAS_CO2);
    ASSERT_NE(nullptr, o2);
    // The starting texts equal the fallbacks, 12 and 5, which are also used when a field holds no
    // number.
    EXPECT_EQ(wxS("12"), o2->GetValue());
    EXPECT_EQ(wxS("5"), co2->GetValue());

    // Refused before anything is sent, with a message naming the wrong gas.
    const struct
    {
        const char* o2;
        const char* co2;
        // The message quotes the number as read, not the text typed: "12.5%" is reported as 12.5
        // %.
        const char* named;
    } refused[] = {{"150", "5", "O2 of 150 %"}, {"16", "12.5%", "CO2 of 12.5 %"}, {"-3", "4", "O2 of -3 %"}};
    for (const auto& c : refused)
    {
        o2->SetValue(wxString::FromUTF8(c.o2));
        co2->SetValue(wxString::FromUTF8(c.co2));
        // Emptied just before the click, so an empty log afterwards shows that this click sent
        // nothing.
        Recorder().ClearRequestLog();
        CDialogAnswers answers;
        answers.answers.push_back(CDialogAnswers::Reply(wxID_OK));
        Click(dialog.get(), CMetabolicSubjectDialog::ID_GAS_CALIBRATION);
        EXPECT_TRUE(Recorder().GetRequestLog().empty()) << c.o2;
        ASSERT_EQ(1u, answers.messages.size()) << c.o2;
        EXPECT_TRUE(answers.messages[0].Contains(wxString::FromUTF8(c.named))) << answers.messages[0];
    }

    // "20.9%" is 20.9 (418 on the wire); letters in the CO2 field count as 5 %.
    o2->SetValue(wxS("20.9%"));
    co2->SetValue(wxS("abc"));
    Recorder().ClearRequestLog();
    Click(dialog.get(), CMetabolicSubjectDialog::ID_GAS_CALIBRATION);
    // The oxygen value goes out in twentieths of a percent: 20.9 x 20 = 418. A count of exactly
    // one also rules out a repeated command.
    EXPECT_EQ(1u, CountRequests(Recorder().GetRequestLog(), {8, 418, 6, 8}));
    o2->SetValue(wxS("letters"));
    Recorder().ClearRequestLog();
    Click(dialog.get(), CMetabolicSubjectDialog::ID_GAS_CALIBRATION);
    // The fallback of 12 % gives 12 x 20 = 240. The CO2 field still holds "abc" and counts as 5 %
    // again.
    EXPECT_EQ(1u, CountRequests(Recorder().GetRequestLog(), {8, 240, 6, 8}));

    // The pump speed from the spin, sent at once (within this pump's 50 to 200).
    Control<wxSpinCtrl>(dialog.get(), CMetabolicSubjectDialog::ID_PUMP_SPEED)->SetValue(150);
    // Cleared after the spin is set, so the request counted below comes from the button.
    Recorder().ClearRequestLog();
    Click(dialog.get(), CMetabolicSubjectDialog::ID_SET_PUMP_SPEED);
    EXPECT_EQ(1u, CountRequests(Recorder().GetRequestLog(), {7, 150, 0, 8}));
    // Checks that the simulated analyser took the speed over, besides the request having been
    // sent.
    EXPECT_EQ(150, Recorder().GetPumpSpeed());
}

// A document that found no recorder.
class MetabolicSubjectDialogNoRecorderTest : public CScriptedFrameFixture
{
protected:
    void SetUp() override
    {
        // The recorder must be gone before the base fixture sets up its document, so that there is
        // none to be found.
        m_usb.Unplug();
        CScriptedFrameFixture::SetUp();
    }
    // A plain member is enough here: it is built before SetUp runs and destroyed after TearDown.
    CScopedSimulatedUsb m_usb;
};

TEST_F(MetabolicSubjectDialogNoRecorderTest, TheHardwarePageIsLeftOut)
{
    auto* dialog = new CMetabolicSubjectDialog(m_frame, CMetabolicSubjectDialog::ID_DIALOG,
                                               CMetabolicSubjectDialog::Caption());
    dialog->SetupDialog(m_doc.get(), 11);
    EXPECT_FALSE(dialog->HasHardwarePage());
    EXPECT_EQ(3u, Control<wxNotebook>(dialog, CMetabolicSubjectDialog::ID_NOTEBOOK)->GetPageCount());
    // The hardware controls are not created at all, rather than hidden, so code that looks them up
    // must expect null.
    EXPECT_EQ(nullptr, wxWindow::FindWindowById(CMetabolicSubjectDialog::ID_GAS_CALIBRATION, dialog));
    dialog->Destroy();
}

TEST_F(MetabolicSubjectDialogTest, TheMixingChamberBarFromTheMenuOpensTheSetup)
{
    // The command is a toggle: it shows the bar here, and the same command hides it at the end.
    Command(CMD_ONLINE_MIXING_CHAMBER);
    auto* bar = dynamic_cast<CMetabolicBarPanel*>(
        m_frame->GetProMainWindow()->FindWindow(CProMainWindow::ID_METABOLIC_BAR_2));
    ASSERT_NE(nullptr, bar);
    EXPECT_TRUE(bar->IsShown());
    EXPECT_EQ(11, bar->GetKind());
    CDialogAnswers answers;
    // Queued before the set-up event is sent, because that event opens the dialog modally and
    // returns after it has closed.
    answers.answers.push_back([](wxDialog* dialog) {
        auto* setup = dynamic_cast<CMetabolicSubjectDialog*>(dialog);
        // An unexpected dialog is cancelled rather than left open, which would hang the test.
        if (!setup)
            return static_cast<int>(wxID_CANCEL);
        // In a list with multiple selection SetSelection adds to what is selected, so it is
        // emptied first to end with exactly 4 and 6.
        setup->GetCalculationsList()->DeselectAll();
        setup->GetCalculationsList()->SetSelection(4);
        setup->GetCalculationsList()->SetSelection(6);
        return static_cast<int>(wxID_OK);
    });
    wxCommandEvent setup(wxEVT_MENU, COnlineResultBar::ID_SETUP);
    bar->ProcessWindowEvent(setup);
    ASSERT_EQ(1u, answers.titles.size());
    EXPECT_EQ(wxS("Online Metabolic Setup Dialog"), answers.titles[0]);
    EXPECT_EQ((std::vector<int32_t>{4, 6}), Module().GetOnlineCalcData(11)->m_selectedResults);
    // The bar's columns follow: the mixing-chamber headers of results 4 and 6.
    ASSERT_EQ(2, bar->m_sheet->GetColCount());
    EXPECT_EQ(wxS("Rel.VO2"), bar->m_sheet->GetColLabel(0));
    EXPECT_EQ(wxS("  RER  "), bar->m_sheet->GetColLabel(1));
    Command(CMD_ONLINE_MIXING_CHAMBER);
    EXPECT_FALSE(bar->IsShown());
}
TEST_F(MetabolicSubjectDialogTest, ARecordingWithTheBarShownRunsTheMixingChamberCalculation)
{
    m_doc->GetSleepInhibitor().SetTakeFunctionForTesting(
        [](const wxString&, const wxString&, wxString&) { return -1; });
    // A reference to the module's own record, so the switch that each recording sets can be read
    // here without fetching it again.
    CKymOnlineCalcData& record = *Module().GetOnlineCalcData(11);
    record.m_kind = 11;
    record.m_switched_on = 0;
    // Hidden bar: the calculation stays off.
    Command(ID_RECORD_TOOL);
    ASSERT_TRUE(Module().IsAcquiring());
    EXPECT_EQ(0, record.m_switched_on);
    ASSERT_EQ(0, m_doc->Stop());
    // Lets work put off until idle time finish before the next recording starts.
    wxTheApp->ProcessIdle();

    Command(CMD_ONLINE_MIXING_CHAMBER);
    Command(ID_RECORD_TOOL);
    ASSERT_TRUE(Module().IsAcquiring());
    // Tested against 0 and not a fixed number, as a nonzero value counts as switched on.
    EXPECT_NE(0, record.m_switched_on);
    ASSERT_EQ(0, m_doc->Stop());
    wxTheApp->ProcessIdle();
}

} // namespace MetabolicSubjectDialogTestFile
