// The energy estimation set-up: what the stage table, the channel lists and
// the equipment controls show for a stored definition, and what OK stores.
// The channel lists of computed channel 2 (SourceChannelSettings.h): ECG I
// (0), ECG II (1), Pressure (3), Stim (65), Trigger (96), Calc A (128),
// Calc B (129); the resistance list has "Manual" before them.
#include "channelfunctions/EnergyEstimationDialog.h"

#include "../frame/DialogAnswers.h"
#include "SourceChannelSettings.h"
#include "acquisition/AcquisitionSettings.h"
#include "analysis/CompChannelSettings.h"
#include "shared/AppResources.h"
#include "shared/GridAdapter.h"

#include <gtest/gtest.h>
#include <wx/choice.h>
#include <wx/spinctrl.h>

namespace EnergyEstimationDialogTestFile
{
using D = CEnergyEstimationDialog;

// Builds a stored definition. The extra values are pairs, duration and then load, one pair for a
// stage, and parameter 0 is the number of stages. The first channel is the revolution sensor and
// the second the resistance, where -1 stands for manual. The lambda copies its arguments, so it
// can be kept in a case table.
auto Energy(double stages, std::vector<double> extra, double equipment = 0, int ch1 = -1, int ch2 = -1)
{
    return [=](CCompChannelSettings& d) {
        d.m_functionType = 4;
        d.m_functionOption = 6;
        d.m_parameters[0] = stages;
        d.m_parameters[2] = equipment;
        d.m_sourceChannels[0] = ch1;
        d.m_sourceChannels[1] = ch2;
        d.m_extraParameters = extra;
    };
}

void SetStageCount(D& d, int count)
{
    // Setting the value from code does not run the dialog's handler; the event below does, and
    // that is what resizes or clears the table.
    d.GetStageCount()->SetValue(count);
    wxSpinEvent event(wxEVT_SPINCTRL, D::ID_STAGE_COUNT);
    event.SetEventObject(d.GetStageCount());
    event.SetInt(count);
    d.GetStageCount()->ProcessWindowEvent(event);
}

void Select(D& d, wxChoice* list, int line)
{
    list->SetSelection(line);
    wxCommandEvent event(wxEVT_CHOICE, list->GetId());
    event.SetEventObject(list);
    event.SetInt(line);
    list->ProcessWindowEvent(event);
    (void)d;
}

// Through the dispatcher with OK; `user` acts on the open dialog.
CCompChannelSettings RunOk(const std::function<void(CCompChannelSettings&)>& stored,
                           const std::function<void(D&)>& user)
{
    // Lives on this function's stack while the modal dialog works on it; the result is therefore
    // returned as a copy.
    CAcquisitionSettings settings = source_channels::Make(stored);
    CDialogAnswers answers;
    // The answer has to be in place before the set-up is opened, because that call does not return
    // until the dialog has been answered.
    answers.answers.push_back([&](wxDialog* dialog) {
        auto* d = dynamic_cast<D*>(dialog);
        // If some other dialog appears it is answered with abort, so the test goes on to a failed
        // check instead of waiting for a user.
        if (!d)
            return static_cast<int>(wxID_ABORT);
        user(*d);
        return static_cast<int>(wxID_OK);
    });
    // Computed channels are numbered from 128, so 130 is computed channel 2, the one read back at
    // the end.
    AppResources::OnFnSetup(&settings, 130, nullptr, nullptr);
    // The ASSERT macros cannot be used in a function that returns a value, so the title is checked
    // only when there is one.
    EXPECT_EQ(answers.titles.size(), 1u);
    if (!answers.titles.empty())
        EXPECT_EQ(answers.titles[0], wxS("Metabolic Energy Estimation Dialog"));
    return settings.GetCompChannelSettings()[2];
}

TEST(EnergyEstimationDialog, StoresTheStagesAndChannels)
{
    struct Case
    {
        const char* name;
        std::function<void(CCompChannelSettings&)> stored;
        std::function<void(D&)> user;
        double stages;
        std::vector<double> extra;
        int ch1, ch2;
        double equipment;
    };
    const auto none = [](D&) {};
    // Twenty stages of two values each make 40 numbers.
    const std::vector<double> zeros(40, 0.0);
    std::vector<double> three = {2, 50, 3, 100, 1.5, 150};
    three.resize(40, 0.0);
    std::vector<double> packed = {2, 50, 1.5, 150};
    // One of twenty stages is left out and the later ones move up: 19 pairs are 38 numbers.
    packed.resize(38, 0.0);
    std::vector<double> firstOnly = {2, 50};
    // Two stages are left out, one for its empty cell and one for "nan": 18 pairs are 36 numbers.
    firstOnly.resize(36, 0.0);
    std::vector<double> grown = zeros;
    // The table has grown to 25 rows and does not shrink again, so 25 pairs or 50 numbers are
    // stored.
    grown.resize(50, 0.0);
    const Case cases[] = {
        {"new definition: twenty zero stages", Energy(0, {}), none, 20, zeros, -1, -1, 0},
        {"three stored stages and seventeen zero rows", Energy(3, {2, 50, 3, 100, 1.5, 150}), none, 20, three, -1,
         -1, 0},
        {"a negative duration is left out", Energy(3, {2, 50, 3, 100, 1.5, 150}),
         [](D& d) { d.GetStageTable()->SetCellValue(1, 0, "-1"); }, 20, packed, -1, -1, 0},
        {"empty and nan cells are left out", Energy(3, {2, 50, 3, 100, 1.5, 150}),
         [](D& d) {
             // A stage is dropped when either of its cells has no usable value. The spaces around
             // 50.000000 in row 0 do no harm, and that stage is kept.
             d.GetStageTable()->SetCellValue(1, 1, "");
             d.GetStageTable()->SetCellValue(2, 1, "nan");
             d.GetStageTable()->SetCellValue(0, 1, " 50.000000 ");
         },
         20, firstOnly, -1, -1, 0},
        {"25 stages, then 20: the table keeps 25 rows", Energy(0, {}),
         [](D& d) {
             SetStageCount(d, 25);
             EXPECT_EQ(d.GetStageTable()->GetNumberRows(), 25);
             d.GetStageTable()->SetCellValue(22, 0, "4");
             SetStageCount(d, 20);
             // Row 22 lies beyond the 20 stages now asked for, so its 4 is reset to 0 although the
             // row itself remains.
             EXPECT_EQ(d.GetStageTable()->GetCellValue(22, 0), wxS("0"));
         },
         25, grown, -1, -1, 0},
        {"ergometer with the revolution sensor on Pressure and resistance from Pressure", Energy(0, {}),
         [](D& d) {
             Select(d, d.GetEquipmentList(), 1);
             Select(d, d.GetRevolutionList(), 2);
             Select(d, d.GetResistanceList(), 3);
         },
         20, zeros, 3, 3, 1},
        {"manual resistance stores -1", Energy(0, {}, 1, 0, 3),
         [](D& d) { Select(d, d.GetResistanceList(), 0); }, 20, zeros, 0, -1, 1},
        {"a stored channel after this one is kept", Energy(0, {}, 2, 131, -1), none, 20, zeros, 131, -1, 2},
        {"an unknown equipment is kept", Energy(0, {}, 7, 1, -1), none, 20, zeros, 1, -1, 7},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const CCompChannelSettings d = RunOk(c.stored, c.user);
        EXPECT_EQ(d.m_parameters[0], c.stages);
        EXPECT_EQ(d.m_extraParameters, c.extra);
        EXPECT_EQ(d.m_sourceChannels[0], c.ch1);
        EXPECT_EQ(d.m_sourceChannels[1], c.ch2);
        EXPECT_EQ(d.m_parameters[2], c.equipment);
        EXPECT_EQ(d.m_parameters[3], 0.0);
        EXPECT_EQ(d.m_functionType, 4);
        EXPECT_EQ(d.m_functionOption, 6);
    }
}

TEST(EnergyEstimationDialog, ShowsWhatTheEquipmentNeeds)
{
    // An empty heading goes with a hidden stage table and is not compared, just as the unit and
    // label are not when the machine controls are hidden.
    struct Case
    {
        const char* name;
        double equipment;
        int ch2;
        std::function<void(D&)> user;
        bool machineShown, stagesShown;
        wxString heading, unit, resistanceLabel;
    };
    const auto none = [](D&) {};
    // The stage table is hidden only when a machine is chosen and its resistance or inclination
    // comes from a channel; with manual entry the values have to be typed in for the stages. For
    // estimated power the column holds energy and the machine controls are hidden.
    const Case cases[] = {
        {"estimated power", 0, -1, none, false, true, "Energy", "kp", "Resistance Channel"},
        {"ergometer, manual", 1, -1, none, true, true, "Resistance", "kp", "Resistance Channel"},
        {"ergometer, resistance channel", 1, 3, none, true, false, "", "kp", "Resistance Channel"},
        {"treadmill stored", 2, -1, none, true, true, "Inclination", "Degrees", "Inclination Channel"},
        {"treadmill, channel then manual again", 2, 3, [](D& d) { Select(d, d.GetResistanceList(), 0); }, true, true,
         "Inclination", "Degrees", "Inclination Channel"},
        {"ergometer chosen, then a channel", 0, -1,
         [](D& d) {
             // The equipment is chosen first, as a user would have to, since the resistance list
             // belongs to the machine controls.
             Select(d, d.GetEquipmentList(), 1);
             Select(d, d.GetResistanceList(), 1);
         },
         true, false, "", "kp", "Resistance Channel"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CAcquisitionSettings settings = source_channels::Make(Energy(0, {}, c.equipment, 0, c.ch2));
        D dialog(nullptr);
        dialog.SetSettings(settings, 2);
        // Acts on a dialog that is filled but not shown; IsShown below reports a control's own
        // flag, not whether it is visible on screen.
        c.user(dialog);
        EXPECT_EQ(dialog.GetRevolutionList()->IsShown(), c.machineShown);
        EXPECT_EQ(dialog.GetDistance()->IsShown(), c.machineShown);
        EXPECT_EQ(dialog.GetUnitList()->IsShown(), c.machineShown);
        EXPECT_EQ(dialog.GetStageTable()->IsShown(), c.stagesShown);
        EXPECT_EQ(dialog.GetStageCount()->IsShown(), c.stagesShown);
        if (c.stagesShown)
            EXPECT_EQ(dialog.GetStageTable()->GetColLabelValue(1), c.heading);
        if (c.machineShown)
        {
            EXPECT_EQ(dialog.GetUnitList()->GetStringSelection(), c.unit);
            EXPECT_EQ(wxWindow::FindWindowById(D::ID_RESISTANCE_LABEL, &dialog)->GetLabel(), c.resistanceLabel);
        }
        dialog.Destroy();
    }
}

TEST(EnergyEstimationDialog, ListsOnlyEarlierChannelsAndShowsStagesAsStored)
{
    CAcquisitionSettings settings = source_channels::Make(Energy(3, {2, 50, 3, 100, 1.5, 150, 9}, 1, 129, 96));
    D dialog(nullptr);
    dialog.SetSettings(settings, 2);
    // Calc A and Calc B are computed channels 0 and 1. The list ends there, so the channel being
    // edited, number 130, cannot become its own source.
    const std::vector<wxString> channels = {"ECG I", "ECG II", "Pressure", "Stim", "Trigger", "Calc A", "Calc B"};
    EXPECT_EQ(source_channels::Items(*dialog.GetRevolutionList()), channels);
    std::vector<wxString> withManual = {"Manual"};
    withManual.insert(withManual.end(), channels.begin(), channels.end());
    EXPECT_EQ(source_channels::Items(*dialog.GetResistanceList()), withManual);
    EXPECT_EQ(dialog.GetRevolutionList()->GetSelection(), 6);
    EXPECT_EQ(dialog.GetResistanceList()->GetSelection(), 5);
    CGridAdapter* table = dialog.GetStageTable();
    EXPECT_EQ(table->GetNumberRows(), 20);
    EXPECT_EQ(table->GetCellValue(0, 0), wxS("2.000000"));
    // Stored stages are shown with six decimals, while rows that hold no stage show a plain "0".
    EXPECT_EQ(table->GetCellValue(2, 1), wxS("150.000000"));
    // The odd seventh value is not shown.
    EXPECT_EQ(table->GetCellValue(3, 0), wxS("0"));
    EXPECT_EQ(table->GetColLabelValue(0), wxS("Duration (min)"));
    dialog.Destroy();
}

TEST(EnergyEstimationDialog, OkRefusesAStageThatIsNoNumber)
{
    CAcquisitionSettings settings = source_channels::Make(Energy(0, {}));
    D dialog(nullptr);
    dialog.SetSettings(settings, 2);
    // Unlike an empty cell or "nan", which are left out without a word, text that cannot be read
    // as a number makes OK stop with a message.
    dialog.GetStageTable()->SetCellValue(2, 1, "12 kp");
    // Must exist before OK is pressed, so that it receives the message box that would otherwise
    // wait for a user.
    CDialogAnswers answers;
    wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
    ok.SetEventObject(wxWindow::FindWindowById(wxID_OK, &dialog));
    dialog.ProcessWindowEvent(ok);
    ASSERT_EQ(answers.messages.size(), 1u);
    EXPECT_EQ(answers.messages[0], wxS("Stage 3: \"12 kp\" is not a number."));
    int row = 0, col = 0;
    EXPECT_TRUE(dialog.FindUnreadableCell(row, col));
    // The position is reported counting from 1, to match the message: cell (2, 1) of the table is
    // row 3, column 2.
    EXPECT_EQ(row, 3);
    EXPECT_EQ(col, 2);
    dialog.GetStageTable()->SetCellValue(2, 1, "12");
    // Once the cell holds a plain number, nothing is left to refuse.
    EXPECT_FALSE(dialog.FindUnreadableCell(row, col));
    dialog.Destroy();
}
} // namespace EnergyEstimationDialogTestFile
