// The event-related potential window as the user reaches it: opened from the
// frame's "ERP Analysis" command on one recorded EEG channel at 1000 Hz with marks
// "A1" (sample 200), "A2" (601), "B1" (1000), "B2" (1401), "XA" (1600) and "a"
// (1800). After each mark the channel holds the known response 5 sin(pi t / 20) for
// 0 <= t < 20 ms (half of it after "B1" and "B2"), on an offset of 1 and noise
// 0.5 (-1)^i alternating over the samples (and so between the two epochs of a class,
// whose marks lie an odd number of samples apart), so
// that with 10 ms before and 40 ms after the stimulus and the prestimulus baseline
// the average of "A" is the response itself: maximum 5 at 10 ms, minimum 0 at
// -10 ms; the difference A - B is half of it (maximum 2.5 at 10 ms). "XA" and "a"
// belong to no class (the match is by the text's beginning and case-sensitive).
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/checklst.h>
#include <wx/combobox.h>
#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/menu.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>

#include <cmath>

#include "OneChannelRecording.h"
#include "shared/ResultsSheet.h"
#include "analysis/erp/ERPCalculationDialog.h"
#include "channels/DisplayState.h"
#include "charts/ChartEvents.h"
#include "charts/XYDataChart.h"
#include "datamodule/DataModule.h"
#include "document/VgfDocument.h"
#include "frame/MainFrame.h"

namespace ERPCalculationDialogTestFile
{
namespace
{
constexpr int RATE = 1000;
constexpr int SAMPLES = 2000;
constexpr int ERP_COMMAND = 11151;
const double PI = std::acos(-1.0);

float Eeg(int i)
{
    float v = 1.0f + 0.5f * (i % 2 == 0 ? 1.0f : -1.0f);
    const struct
    {
        int at;
        float scale;
    } responses[] = {{200, 1.0f}, {601, 1.0f}, {1000, 0.5f}, {1401, 0.5f}};
    for (const auto& r : responses)
        if (i >= r.at && i < r.at + 20)
            v += r.scale * static_cast<float>(5.0 * std::sin(PI * (i - r.at) / 20.0));
    return v;
}

using Dialog = CERPCalculationDialog;

class ERPCalculationDialogTest : public COneChannelRecordingFixture
{
protected:
    void TearDown() override
    {
        CCalculationsDialogBase::SetFileChooser(nullptr);
        COneChannelRecordingFixture::TearDown();
    }

    void RecordWithMarks()
    {
        Record(wxS("EEG"), RATE, SAMPLES, Eeg);
        COnlineBlock& block = Module().GetBlockList().front();
        for (const auto& [text, at] : {std::pair{"A1", 200}, {"A2", 601}, {"B1", 1000}, {"B2", 1401}, {"XA", 1600}, {"a", 1800}})
            ASSERT_EQ(static_cast<CBlock&>(block).AddMark(wxString::FromAscii(text), at, -1), 0) << text;
    }

    Dialog* Open()
    {
        Command(ERP_COMMAND);
        auto* dialog = dynamic_cast<Dialog*>(m_frame->GetAnalysisDialog(Dialog::ANALYSIS_KIND));
        Idle();
        return dialog;
    }

    void Calculate(Dialog& d)
    {
        d.m_mark_text[0]->ChangeValue(wxS("A"));
        d.m_mark_text[1]->ChangeValue(wxS("B"));
        d.m_pre_spin->SetValue(10);
        d.m_post_spin->SetValue(40);
        wxCommandEvent click(wxEVT_BUTTON, Dialog::ID_CALCULATE);
        click.SetEventObject(d.FindWindow(Dialog::ID_CALCULATE));
        d.FindWindow(Dialog::ID_CALCULATE)->GetEventHandler()->ProcessEvent(click);
        Idle();
    }

    void SelectStimulus(Dialog& d, int item)
    {
        d.m_row_list->SetSelection(item);
        wxCommandEvent selected(wxEVT_LISTBOX, CCalculationsDialogBase::ID_ROW_LIST);
        selected.SetEventObject(d.m_row_list);
        selected.SetInt(item);
        d.m_row_list->GetEventHandler()->ProcessEvent(selected);
        Idle();
    }

    static void Menu(Dialog& d, int id)
    {
        wxCommandEvent command(wxEVT_MENU, id);
        command.SetEventObject(&d);
        d.ProcessWindowEvent(command);
    }

    static wxString Cell(Dialog& d, int row, const wxString& label)
    {
        const int column = SheetColumn(*d.m_results_sheet, label);
        EXPECT_GE(column, 0) << label;
        return column >= 0 ? d.m_results_sheet->GetCellText(row, column) : wxString(wxS("?"));
    }
};
} // namespace

TEST_F(ERPCalculationDialogTest, OpensFromTheMenuWithTheDefaultsOfANewAnalysis)
{
    RecordWithMarks();
    wxMenuItem* item = m_frame->GetMenuBar() ? m_frame->GetMenuBar()->FindItem(ERP_COMMAND) : nullptr;
    ASSERT_NE(item, nullptr);
    Dialog* d = Open();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->GetId(), 11038);
    EXPECT_TRUE(d->IsShown());
    EXPECT_TRUE(d->GetTitle().StartsWith("ERP Calculations : ")) << d->GetTitle();
    EXPECT_EQ(d->m_erp_combo->GetValue(), "EEG");
    EXPECT_EQ(d->m_reference_combo->GetValue(), "None");
    EXPECT_EQ(d->m_stimulus_combo->GetValue(), "None");
    EXPECT_EQ(d->m_stimulus_count_spin->GetValue(), 2);
    EXPECT_EQ(d->m_pre_spin->GetValue(), 100);
    EXPECT_EQ(d->m_post_spin->GetValue(), 1000);
    EXPECT_EQ(d->m_cursor_count_spin->GetValue(), 6);
    EXPECT_EQ(d->m_baseline_choice->GetSelection(), 1);
    EXPECT_EQ(d->m_threshold_spin->GetValue(), 100000.0);
    EXPECT_TRUE(d->m_stimulus_box[1]->GetStaticBox()->IsShown());
    EXPECT_FALSE(d->m_stimulus_box[2]->GetStaticBox()->IsShown());
    // Eighteen parameters: "Sel" and 17 columns, no units row.
    CResultsSheet& sheet = *d->m_results_sheet;
    ASSERT_EQ(sheet.GetColCount(), 18);
    EXPECT_EQ(sheet.GetColLabel(1), "Max");
    EXPECT_EQ(sheet.GetColLabel(5), "Max-Min");
    EXPECT_EQ(sheet.GetColLabel(6), "C1 val");
    EXPECT_EQ(sheet.GetColLabel(17), "C6 time");
    EXPECT_EQ(d->m_header_row_count, 0);
}

TEST_F(ERPCalculationDialogTest, CalculateShowsTheAveragesTheDifferenceAndTheExport)
{
    RecordWithMarks();
    Dialog* d = Open();
    ASSERT_NE(d, nullptr);
    Calculate(*d);
    ASSERT_EQ(d->m_groups.size(), 2u);
    EXPECT_EQ(d->m_groups[0].m_epochs.size(), 2u);
    EXPECT_EQ(d->m_groups[1].m_epochs.size(), 2u);
    ASSERT_EQ(d->m_row_list->GetCount(), 4u);
    EXPECT_EQ(d->m_row_list->GetString(2), "Average");
    EXPECT_EQ(d->m_row_list->GetString(3), "Difference");
    EXPECT_EQ(d->m_segments_list->GetCount(), 2u);
    EXPECT_EQ(d->m_view, Dialog::VIEW_SEGMENTS);

    // Cursor 1 defaults to an eighth of the 50 visible samples: sample 6, -4 ms, on the baseline.
    CResultsSheet& sheet = *d->m_results_sheet;
    EXPECT_EQ(sheet.GetCellText(0, 0), "Stim1");
    EXPECT_EQ(sheet.GetCellText(1, 0), "Stim2");
    EXPECT_EQ(sheet.GetCellText(2, 0), "Difference");
    EXPECT_EQ(Cell(*d, 0, "Max"), "5.000");
    EXPECT_EQ(Cell(*d, 0, "Time @Max"), "10.000");
    EXPECT_EQ(Cell(*d, 0, "Min"), "0.000");
    EXPECT_EQ(Cell(*d, 0, "Time @Min"), "-10.000");
    EXPECT_EQ(Cell(*d, 1, "Max"), "2.500");
    EXPECT_EQ(Cell(*d, 2, "Max"), "2.500");
    EXPECT_EQ(Cell(*d, 2, "Time @Max"), "10.000");
    EXPECT_EQ(Cell(*d, 0, "C1 time"), "-4.000");
    EXPECT_EQ(Cell(*d, 0, "C1 val"), "0.000");
    // Cursor 4 at sample 25: 15 ms, 5 sin(0.75 pi) = 3.536.
    EXPECT_EQ(Cell(*d, 0, "C4 time"), "15.000");
    EXPECT_EQ(Cell(*d, 0, "C4 val"), "3.536");
    // The statistics rows under the three rows, over the two ticked stimuli: Max
    // 5 and 2.5 give a mean of 3.75, an SD of 1.25 (of the two), 5 and 2.5; the
    // same in a time mode of dates, for Max is no time.
    for (const int timeMode : {0, 1})
    {
        SCOPED_TRACE(timeMode);
        d->m_time_format = timeMode;
        d->m_range_start_datetime = wxDateTime(4, wxDateTime::Mar, 2026, 10, 0, 0);
        d->UpdateResultsTable();
        EXPECT_EQ(Cell(*d, 0, "Max"), "5.000");
        const char* statistics[] = {"", "2", "3.750", "1.250", "5.000", "2.500"};
        for (int k = 0; k < 6; ++k)
        {
            EXPECT_EQ(Cell(*d, 3 + k, "Max"), statistics[k]) << k;
            EXPECT_EQ(Cell(*d, 3 + k, "Time @Max"), k == 0 ? "" : k == 1 ? "2" : k == 3 ? "0.000" : "10.000") << k;
        }
    }
    d->m_time_format = 0;
    d->UpdateResultsTable();

    // The segments view draws both segments in grey and the red average over them.
    EXPECT_EQ(d->m_traces.size(), 2u);
    EXPECT_EQ(d->m_average_series.size(), 50u);
    // The averages view, then the difference (drawn once grey, once black).
    SelectStimulus(*d, 2);
    EXPECT_EQ(d->m_view, Dialog::VIEW_AVERAGES);
    EXPECT_EQ(d->m_segments_list->GetString(0), "Stim1");
    EXPECT_EQ(d->m_traces.size(), 2u);
    EXPECT_DOUBLE_EQ(d->m_y_max, 5.0);
    SelectStimulus(*d, 3);
    EXPECT_EQ(d->m_view, Dialog::VIEW_DIFFERENCE);
    EXPECT_EQ(d->m_segments_list->GetString(0), "Stim 2-1");
    ASSERT_EQ(d->m_traces.size(), 1u);
    EXPECT_EQ(d->m_highlight.size(), d->m_traces[0].size());

    // Unchecking both segments of class 1 empties its average: blanks, and no difference.
    SelectStimulus(*d, 0);
    for (unsigned k = 0; k < 2; ++k)
    {
        d->m_segments_list->Check(k, false);
        wxCommandEvent checked(wxEVT_CHECKLISTBOX, Dialog::ID_SEGMENTS_LIST);
        checked.SetInt(static_cast<int>(k));
        checked.SetEventObject(d->m_segments_list);
        d->m_segments_list->GetEventHandler()->ProcessEvent(checked);
    }
    Idle();
    EXPECT_EQ(Cell(*d, 0, "Max"), "");
    EXPECT_EQ(Cell(*d, 0, "C4 val"), "");
    EXPECT_EQ(Cell(*d, 2, "Max"), "");
    EXPECT_EQ(Cell(*d, 1, "Max"), "2.500");

    // Dragged cursors are renumbered from the left: fractions of the 50 visible samples.
    SelectStimulus(*d, 2);
    const float dragged[6] = {0.75f, 0.125f, 0.5f, 0.25f, 0.875f, 0.375f};
    std::copy(std::begin(dragged), std::end(dragged), d->m_xy_graph->m_cursor_frac);
    wxCommandEvent moved(wxEVT_CHART_CURSOR_MOVED, CCalculationsDialogBase::ID_XY_GRAPH);
    moved.SetEventObject(d->m_xy_graph);
    d->m_xy_graph->GetEventHandler()->ProcessEvent(moved);
    Idle();
    EXPECT_EQ(d->m_view, Dialog::VIEW_AVERAGES);
    EXPECT_EQ(Cell(*d, 1, "C1 time"), "-4.000");
    EXPECT_EQ(Cell(*d, 1, "C2 time"), "2.000");
    EXPECT_EQ(Cell(*d, 1, "C2 val"), "0.773"); // 2.5 sin(0.1 pi)
    EXPECT_EQ(Cell(*d, 1, "C4 time"), "15.000");
    EXPECT_EQ(Cell(*d, 1, "C5 time"), "27.000");
    EXPECT_EQ(Cell(*d, 1, "C6 time"), "33.000");
    EXPECT_EQ(d->m_graph_markers.size(), 6u);
    EXPECT_FLOAT_EQ(d->m_graph_markers[1].m_position, 12.0f);
    SelectStimulus(*d, 0);

    // Ticked again, the export holds the two averages, one line per sample.
    for (unsigned k = 0; k < 2; ++k)
        d->m_segments_list->Check(k, true);
    wxCommandEvent checked(wxEVT_CHECKLISTBOX, Dialog::ID_SEGMENTS_LIST);
    checked.SetEventObject(d->m_segments_list);
    d->m_segments_list->GetEventHandler()->ProcessEvent(checked);
    Idle();
    const wxString path = wxFileName::CreateTempFileName("erpavg") + ".csv";
    CCalculationsDialogBase::SetFileChooser([&](wxWindow*, const CCalculationsDialogBase::SFileRequest& request) {
        EXPECT_EQ(request.default_name, "ERP Data");
        return CCalculationsDialogBase::SFileChoice{true, path, 0};
    });
    Menu(*d, CCalculationsDialogBase::ID_EXPORT_AVERAGE_DATA);
    wxString text;
    ASSERT_TRUE(wxFFile(path, "rb").ReadAll(&text));
    wxArrayString lines = wxSplit(text, '\n');
    ASSERT_EQ(lines.size(), 52u); // title, 50 samples, nothing after the last line end
    EXPECT_EQ(lines[0], "Average ERP Segment Data\r");
    EXPECT_EQ(lines[1], "0.000000, 0.000000, \r");
    EXPECT_EQ(lines[1 + 20], "5.000000, 2.500000, \r");
    wxRemoveFile(path);
}

// The epochs are the blocks' own samples: their times go at the block's 1000 Hz when the
// display runs at another rate (here 500 Hz): the maximum stays at 10 ms, not 20.
TEST_F(ERPCalculationDialogTest, TimesGoAtTheBlocksRateWhateverTheDisplays)
{
    RecordWithMarks();
    Dialog* d = Open();
    ASSERT_NE(d, nullptr);
    DisplayState().SetDisplayRate(DisplayState().m_num_data_points, 500.0f);
    Calculate(*d);
    EXPECT_EQ(Cell(*d, 0, "Max"), "5.000");
    EXPECT_EQ(Cell(*d, 0, "Time @Max"), "10.000");
    EXPECT_EQ(Cell(*d, 0, "Time @Min"), "-10.000");
}

TEST_F(ERPCalculationDialogTest, IgnoreMarksThresholdPickingAndCursorColumns)
{
    RecordWithMarks();
    // A mark "X" inside the first epoch of "A" (190 .. 240) spoils it.
    ASSERT_EQ(static_cast<CBlock&>(Module().GetBlockList().front()).AddMark(wxS("X"), 205, -1), 0);
    Dialog* d = Open();
    ASSERT_NE(d, nullptr);
    d->m_ignore_text[0]->ChangeValue(wxS("X"));
    d->m_cursor_count_spin->SetValue(2);
    Calculate(*d);
    ASSERT_EQ(d->m_segments_list->GetCount(), 2u);
    EXPECT_FALSE(d->m_segments_list->IsChecked(0));
    EXPECT_TRUE(d->m_segments_list->IsChecked(1));
    EXPECT_EQ(d->m_groups[0].m_picked, (std::vector<int32_t>{1}));
    // Two cursors: the columns of cursors 3 to 6 are gone (bits 10 .. 17).
    for (size_t bit = 6; bit < 18; ++bit)
        EXPECT_EQ(d->m_calc_data.m_column_mask.test(bit), bit < 10) << bit;
    EXPECT_EQ(d->m_results_sheet->GetColCount(), 10);
    EXPECT_EQ(SheetColumn(*d->m_results_sheet, "C3 val"), -1);

    // Both segments ticked again; the segments' range is -0.5 .. 5.5, and at sample 20
    // (fx = 20 / 50) the second segment lies at 4.5, a fraction 5/6 up: a double click
    // there selects segment 2.
    d->m_segments_list->Check(0, true);
    wxCommandEvent checked(wxEVT_CHECKLISTBOX, Dialog::ID_SEGMENTS_LIST);
    checked.SetEventObject(d->m_segments_list);
    d->m_segments_list->GetEventHandler()->ProcessEvent(checked);
    Idle();
    ASSERT_EQ(d->m_traces.size(), 2u);
    EXPECT_NEAR(d->m_y_max, 5.5, 1e-5);
    EXPECT_NEAR(d->m_y_min, -0.5, 1e-5);
    d->PickSegmentAt(0.4, 0.84);
    EXPECT_EQ(d->m_segments_list->GetSelection(), 1);
    d->PickSegmentAt(0.4, 0.99);
    EXPECT_EQ(d->m_segments_list->GetSelection(), 0);

    // Max-Min of an "A" epoch is 6 (0.5 .. 6.5): a threshold of 4 unticks both, the
    // average empties into blanks, and raising the threshold brings nothing back.
    d->m_threshold_spin->SetValue(4.0);
    wxSpinDoubleEvent lowered(wxEVT_SPINCTRLDOUBLE, Dialog::ID_THRESHOLD);
    lowered.SetEventObject(d->m_threshold_spin);
    d->m_threshold_spin->GetEventHandler()->ProcessEvent(lowered);
    Idle();
    EXPECT_FALSE(d->m_segments_list->IsChecked(0));
    EXPECT_FALSE(d->m_segments_list->IsChecked(1));
    EXPECT_EQ(Cell(*d, 0, "Max"), "");
    d->m_threshold_spin->SetValue(100.0);
    d->m_threshold_spin->GetEventHandler()->ProcessEvent(lowered);
    Idle();
    EXPECT_FALSE(d->m_segments_list->IsChecked(0));
    EXPECT_EQ(Cell(*d, 0, "Max"), "");
    EXPECT_EQ(Cell(*d, 1, "Max"), "2.500");
}

TEST_F(ERPCalculationDialogTest, SettingsSurviveClosingAndOpeningAgain)
{
    RecordWithMarks();
    Dialog* d = Open();
    ASSERT_NE(d, nullptr);
    d->m_ignore_text[1]->ChangeValue(wxS("X"));
    d->m_stimulus_count_spin->SetValue(3);
    Calculate(*d);
    wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
    ok.SetEventObject(d->FindWindow(wxID_OK));
    d->FindWindow(wxID_OK)->GetEventHandler()->ProcessEvent(ok);
    Idle();
    const COfflineCalcData& stored = Module().GetOfflineCalcData(Dialog::ANALYSIS_KIND);
    ASSERT_EQ(stored.m_parameters.size(), 26u);
    EXPECT_EQ(stored.m_parameters[4], 10.0);
    EXPECT_EQ(stored.m_parameters[5], 40.0);
    EXPECT_EQ(stored.m_parameters[13], 3.0);
    ASSERT_EQ(stored.m_text_parameters.size(), 12u);
    EXPECT_EQ(stored.m_text_parameters[0], "A");
    EXPECT_EQ(stored.m_text_parameters[2], "B");
    EXPECT_EQ(stored.m_text_parameters[3], "X");
    EXPECT_EQ(stored.m_channels, (std::vector<int32_t>{0, -1, -1}));

    Dialog* again = Open();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->m_mark_text[0]->GetValue(), "A");
    EXPECT_EQ(again->m_ignore_text[1]->GetValue(), "X");
    EXPECT_EQ(again->m_pre_spin->GetValue(), 10);
    EXPECT_EQ(again->m_stimulus_count_spin->GetValue(), 3);
    EXPECT_TRUE(again->m_stimulus_box[2]->GetStaticBox()->IsShown());
}
} // namespace ERPCalculationDialogTestFile
