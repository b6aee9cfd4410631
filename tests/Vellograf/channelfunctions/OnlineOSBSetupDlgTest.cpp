// The online OSB set-up: which channels a record proposes, the stored order
// pulse, CO2, SpO2, the threshold and tolerance, the averaging interval, the
// export file (typed or chosen), and that OK, not Cancel, fills the data
// module's record. Expected values follow the set-up's rules by hand.
#include "analysis/KymOnlineCalcData.h"
#include "channelfunctions/OnlineCalcSetup.h"
#include "channelfunctions/OnlineOSBSetupDlg.h"
#include "datamodule/DataModule.h"
#include "document/VgfDocument.h"

#include "Vellograf/frame/DialogAnswers.h"
#include "Vellograf/frame/ScriptedFrameFixture.h"

#include <gtest/gtest.h>
#include <wx/combobox.h>
#include <wx/listbox.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>

#include <memory>

namespace OnlineOSBSetupDlgTestFile
{
namespace
{
// The dialog is ended with Destroy() instead of delete, so that the toolkit frees the window
// itself once its pending events are done.
struct DialogCloser
{
    void operator()(COnlineOSBSetupDlg* dialog) const { dialog->Destroy(); }
};
using DialogPtr = std::unique_ptr<COnlineOSBSetupDlg, DialogCloser>;

// Gives -1 for a list with nothing selected as well as for its "None" entry. The guard keeps
// SelectedChannel from being asked about a line that does not exist.
int ListChannel(wxComboBox* list)
{
    return list->GetSelection() < 0 ? -1 : OnlineCalcSetup::SelectedChannel(*list);
}

// Starts from a reset record with ten results and none selected, so that a test sets just the
// fields it is about. The ten match the number of lines the calculations list is expected to have.
CKymOnlineCalcData OSBRecord()
{
    CKymOnlineCalcData record;
    record.Reset();
    record.SetResultCount(10);
    record.m_selectedResults.clear();
    return record;
}

// Fills the dialog from a title map and a record given directly, so these tests need neither a
// document nor a data module. The map is ordered by channel number: in {4, 7} the first entry is
// channel 4.
DialogPtr Open(const std::map<int, wxString>& titles, const CKymOnlineCalcData& record)
{
    DialogPtr dialog(new COnlineOSBSetupDlg(nullptr));
    dialog->SetSettings(titles, record);
    return dialog;
}
} // namespace

TEST(OnlineOSBSetupDlg, ChannelsAreProposedAndStoredPulseCO2SpO2)
{
    struct Case
    {
        const char* name;
        std::map<int, wxString> titles;
        std::vector<int32_t> stored;
        // These follow the order of the three lists, while stored and back hold pulse, CO2, SpO2.
        // Stored {0, 2, 3} therefore reads here as 2, 3, 0.
        int co2, spo2, pulse; // selected on opening
        std::vector<int32_t> back;
    };
    // With fewer than three stored channels the whole set is dropped: {5, 6} gives CO2 1, SpO2 2
    // and pulse 3, written back as {3, 1, 2}. With three stored, each is judged alone: in {9, 1,
    // 0} only the missing 9 falls back to the first entry.
    const Case cases[] = {
        {"fewer than three: channels 1, 2 and 3", {{0, "a"}, {1, "b"}, {2, "c"}, {3, "d"}}, {5, 6}, 1, 2, 3,
         {3, 1, 2}},
        {"1 to 3 not enabled: the first entry", {{4, "a"}, {7, "b"}}, {}, 4, 4, 4, {4, 4, 4}},
        {"stored pulse, CO2, SpO2", {{0, "a"}, {1, "b"}, {2, "c"}, {3, "d"}}, {0, 2, 3}, 2, 3, 0, {0, 2, 3}},
        {"a stored channel not enabled: the first entry", {{0, "a"}, {1, "b"}}, {9, 1, 0}, 1, 0, 0, {0, 1, 0}},
        // "None" (-1) follows the channels: a recording without a pulse or SpO2 input.
        {"stored without SpO2 and pulse", {{0, "a"}, {1, "b"}}, {-1, 1, -1}, 1, -1, -1, {-1, 1, -1}},
        {"no channel at all: None", {}, {}, -1, -1, -1, {-1, -1, -1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CKymOnlineCalcData record = OSBRecord();
        record.m_channels = c.stored;
        DialogPtr dialog = Open(c.titles, record);
        EXPECT_EQ(ListChannel(dialog->GetCO2List()), c.co2);
        EXPECT_EQ(ListChannel(dialog->GetSpO2List()), c.spo2);
        EXPECT_EQ(ListChannel(dialog->GetPulseList()), c.pulse);
        // The output starts as a copy of the input, as it would when a stored record is edited;
        // the channels and the kind are what GetSettings must then set.
        CKymOnlineCalcData out = record;
        dialog->GetSettings(out);
        EXPECT_EQ(out.m_channels, c.back);
        EXPECT_EQ(out.m_kind, 12);
    }
}

TEST(OnlineOSBSetupDlg, ThresholdToleranceAveragingAndResults)
{
    struct Case
    {
        const char* name;
        std::vector<double> stored;
        int32_t window;
        int threshold, tolerance, average; // shown
        std::vector<double> back;
    };
    // Values 1 and 2 are threshold and tolerance, cut to whole numbers: 60.7 and 2.9 show as 60
    // and 2, where rounding would give 61 and 3. With {7, 8} the 8 is not taken as a threshold,
    // since four values are needed; the 7 stays and value 3 is filled with 0. Out of range, 500
    // becomes 99, -4 becomes 0 and a window of 0 becomes 1.
    const Case cases[] = {
        {"fewer than four values: 60 and 1", {7, 8}, 3, 60, 1, 3, {7, 60, 1, 0}},
        {"nothing stored", {}, 1, 60, 1, 1, {0, 60, 1, 0}},
        {"60.7 shows as 60; values 1 and 4 are kept", {5, 60.7, 2.9, 11}, 10, 60, 2, 10, {5, 60, 2, 11}},
        {"more than four values: four after OK", {5, 40, 3, 11, 99}, 2, 40, 3, 2, {5, 40, 3, 11}},
        {"values outside the fields", {0, 500, -4, 0}, 0, 99, 0, 1, {0, 99, 0, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CKymOnlineCalcData record = OSBRecord();
        record.m_parameters = c.stored;
        record.m_window = c.window;
        DialogPtr dialog = Open({{1, "CO2"}}, record);
        EXPECT_EQ(dialog->GetThreshold()->GetValue(), c.threshold);
        EXPECT_EQ(dialog->GetTolerance()->GetValue(), c.tolerance);
        EXPECT_EQ(dialog->GetAverage()->GetValue(), c.average);
        CKymOnlineCalcData out = record;
        dialog->GetSettings(out);
        EXPECT_EQ(out.m_parameters, c.back);
        // What is written back is the shown average, so a stored window of 0 leaves as 1.
        EXPECT_EQ(out.m_window, c.average);
    }

    CKymOnlineCalcData record = OSBRecord();
    // Unsorted on purpose and with 12 beyond the ten lines: the selection is read back from the
    // list, in ascending order and without the 12.
    record.m_selectedResults = {9, 0, 4, 12};
    DialogPtr dialog = Open({{1, "CO2"}}, record);
    ASSERT_EQ(dialog->GetCalculations()->GetCount(), 10u);
    EXPECT_EQ(dialog->GetCalculations()->GetString(0), "#");
    EXPECT_EQ(dialog->GetCalculations()->GetString(1), "Time (min)");
    EXPECT_EQ(dialog->GetCalculations()->GetString(9), "HRV High");
    CKymOnlineCalcData out = record;
    dialog->GetSettings(out);
    EXPECT_EQ(out.m_selectedResults, (std::vector<int32_t>{0, 4, 9}));
}

TEST(OnlineOSBSetupDlg, TheExportFileIsTypedOrChosen)
{
    CKymOnlineCalcData record = OSBRecord();
    record.m_exportMode = 2;
    record.m_exportFile = L"/tmp/before.csv";
    DialogPtr dialog = Open({{1, "CO2"}}, record);
    EXPECT_EQ(dialog->GetExportChoice()->GetSelection(), 2);
    EXPECT_EQ(dialog->GetFileField()->GetValue(), "/tmp/before.csv");
    // Typed by hand: stored as it stands.
    dialog->GetFileField()->SetValue("/tmp/typed by hand.csv");
    CKymOnlineCalcData out = record;
    dialog->GetSettings(out);
    EXPECT_EQ(wxString(out.m_exportFile), "/tmp/typed by hand.csv");

    // Choosing "Export to File" opens the file dialog, every time.
    CDialogAnswers answers;
    // Two answers for two openings: the first picks a file, the second cancels and must leave the
    // first path in the field.
    answers.answers.push_back(CDialogAnswers::ChooseFile("/tmp/osb chosen.csv"));
    answers.answers.push_back(CDialogAnswers::Reply(wxID_CANCEL));
    // Setting a selection in code raises no event in the toolkit, so the test sends the one a
    // user's choice would cause.
    wxCommandEvent selected(wxEVT_COMBOBOX, COnlineOSBSetupDlg::ID_EXPORT);
    dialog->GetExportChoice()->ProcessWindowEvent(selected);
    EXPECT_EQ(dialog->GetFileField()->GetValue(), "/tmp/osb chosen.csv");
    EXPECT_TRUE(OnlineCalcSetup::IsChosenExportFile("/tmp/osb chosen.csv"));
    dialog->GetExportChoice()->ProcessWindowEvent(selected);
    EXPECT_EQ(answers.titles.size(), 2u);
    EXPECT_EQ(dialog->GetFileField()->GetValue(), "/tmp/osb chosen.csv");
}

class OnlineOSBSetupRoadTest : public CScriptedFrameFixture
{
};

TEST_F(OnlineOSBSetupRoadTest, OkFillsTheRecordAndCancelChangesNothing)
{
    for (const int button : {wxID_CANCEL, wxID_OK})
    {
        SCOPED_TRACE(button == wxID_OK ? "OK" : "Cancel");
        // A reference to the data module's own record, which Edit is to fill; it is put back to a
        // known state for both rounds.
        CKymOnlineCalcData& record = *Module().GetOnlineCalcData(12);
        record.m_kind = 0;
        record.m_parameters.clear();
        record.m_exportMode = 0;
        CDialogAnswers answers;
        // The returned button is what Edit reports. The cast in the other branch gives both
        // returns the type int, without which the lambda's return type could not be deduced.
        answers.answers.push_back([button](wxDialog* shown) {
            auto* setup = dynamic_cast<COnlineOSBSetupDlg*>(shown);
            if (!setup)
                return static_cast<int>(wxID_CANCEL);
            setup->GetThreshold()->SetValue(70);
            // Selecting "Export to File" this way sends no event, so no file dialog comes and the
            // count of one title below holds.
            setup->GetExportChoice()->SetSelection(2);
            setup->GetFileField()->SetValue("/tmp/osb typed.csv");
            return button;
        });
        EXPECT_EQ(COnlineOSBSetupDlg::Edit(m_frame, *m_doc), button);
        ASSERT_EQ(answers.titles.size(), 1u);
        EXPECT_EQ(answers.titles[0], "Online Calculation Setup");
        if (button == wxID_CANCEL)
        {
            EXPECT_EQ(record.m_kind, 0);
            EXPECT_TRUE(record.m_parameters.empty());
            continue;
        }
        EXPECT_EQ(record.m_kind, 12);
        // The parameters were cleared, so the tolerance is the default 1 and the two outer values
        // are filled with 0; the 70 comes from the field.
        EXPECT_EQ(record.m_parameters, (std::vector<double>{0, 70, 1, 0}));
        EXPECT_EQ(record.m_exportMode, 2);
        // The typed file is the user's choice: the bar may append to it.
        EXPECT_TRUE(OnlineCalcSetup::IsChosenExportFile("/tmp/osb typed.csv"));
    }
}
} // namespace OnlineOSBSetupDlgTestFile
