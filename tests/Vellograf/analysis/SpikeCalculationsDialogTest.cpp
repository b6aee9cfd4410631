// The spike analysis window as the user reaches it: opened from the frame's spike
// command on a recording of seven spikes at 1 kHz (large ones, 10 high and 4 ms wide
// at half height, at 100, 300, 500 and 700 ms; small ones, 5 high and 6 ms wide, at
// 200, 400 and 650 ms), marks "base" at 0 s and "stim" at 0.45 s, types drawn in the
// Discriminator fields, "Find Spikes" and "Calculate Parameters" pressed, and the
// sheet read back. Expected values are worked by hand in the comments.
#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/checklst.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/file.h>
#include <wx/filename.h>
#include <wx/spinctrl.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <vector>

#include "OneChannelRecording.h"
#include "shared/ResultsSheet.h"
#include "analysis/spikes/SpikeCalculationsDialog.h"
#include "charts/XYDataChart.h"
#include "data/Block.h"
#include "support/ColumnsOnScreen.h"
#include "support/TempDir.h"
#include "charts/AxisPanel.h"

namespace SpikeCalculationsDialogTestFile
{
namespace
{
constexpr int RATE = 1000;
constexpr int SAMPLES = 1000;
constexpr int SPIKE_COMMAND = 11145;

float Wave(int i)
{
    auto part = [i](int at, const std::vector<float>& shape) -> float {
        const int k = std::abs(i - at);
        return k < static_cast<int>(shape.size()) ? shape[static_cast<size_t>(k)] : 0.0f;
    };
    float v = 0.0f;
    for (int at : {100, 300, 500, 700})
        v += part(at, {10, 6, 2});
    for (int at : {200, 400, 650})
        v += part(at, {5, 4, 3, 0.5f});
    return v;
}

using Dialog = CSpikeCalculationsDialog;

class SpikeCalculationsDialogTest : public COneChannelRecordingFixture
{
protected:
    // Displayed range 10 .. 20: with sensitivity 15 the thresholds are 1.333 and 0.667.
    void RecordSpikes()
    {
        Record({{"Spike", 20.0, 10.0, true, Wave}}, RATE, SAMPLES);
        auto& block = static_cast<CBlock&>(Module().GetBlockList().front());
        block.AddMark("base", 0, -1);
        block.AddMark("stim", 450, -1);
        Module().UpdateBlockList();
        m_doc->GetMarks(true);
    }

    Dialog* Open()
    {
        Command(SPIKE_COMMAND);
        auto* dialog = dynamic_cast<Dialog*>(m_frame->GetAnalysisDialog(Dialog::ANALYSIS_KIND));
        Idle();
        return dialog;
    }

    static void Press(Dialog& d, int id)
    {
        auto* button = dynamic_cast<wxButton*>(d.FindWindow(id));
        ASSERT_NE(button, nullptr) << id;
        wxCommandEvent click(wxEVT_BUTTON, id);
        click.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(click);
    }

    static void Limits(Dialog& d, double heightLower, double heightUpper, double widthLower, double widthUpper)
    {
        d.m_height_lower_spin->SetValue(heightLower);
        d.m_height_upper_spin->SetValue(heightUpper);
        d.m_width_lower_spin->SetValue(widthLower);
        d.m_width_upper_spin->SetValue(widthUpper);
    }

    static void SelectGroup(Dialog& d, int group)
    {
        d.m_row_list->SetSelection(group);
        wxCommandEvent selected(wxEVT_LISTBOX, CCalculationsDialogBase::ID_ROW_LIST);
        selected.SetEventObject(d.m_row_list);
        selected.SetInt(group);
        d.m_row_list->GetEventHandler()->ProcessEvent(selected);
    }

    static std::vector<wxString> Lines(const wxCheckListBox* list)
    {
        std::vector<wxString> lines;
        for (unsigned k = 0; k < list->GetCount(); ++k)
            lines.push_back(list->GetString(k) + (list->IsChecked(k) ? "+" : "-"));
        return lines;
    }

    // The recording, the window, its spikes found and types A and B drawn.
    Dialog* OpenWithTypes()
    {
        RecordSpikes();
        Dialog* d = Open();
        if (!d)
            return nullptr;
        Press(*d, Dialog::ID_FIND_SPIKES);
        Idle();
        DrawTypes(*d);
        return d;
    }

    // Closes the window (its settings go to the document), saves the settings file,
    // puts a fresh record in between, so that only the file can bring the settings
    // back, opens the file and the window again. Null when a step failed.
    Dialog* CloseSaveAndOpenAgain(Dialog& d)
    {
        d.Close();
        Idle();
        CTempDir dir;
        const wxString path = wxString::FromUTF8(dir.Str()) + "/spikes.kymset";
        EXPECT_EQ(m_doc->SaveFile(path, true, false), 0);
        COfflineCalcData fresh;
        fresh.m_analysis_type = Dialog::ANALYSIS_KIND;
        EXPECT_TRUE(Module().SetOfflineCalcData(fresh));
        if (m_doc->LoadFile(path, nullptr, false, true) != 0)
            return nullptr;
        Idle();
        return Open();
    }

    // Type A: the large spikes; type B overlaps it and holds both sizes, so the large
    // ones stay in A (the first type that holds a spike takes it).
    void DrawTypes(Dialog& d)
    {
        Press(d, Dialog::ID_NEW_TYPE);
        Limits(d, 8, 20, 0, 5000);
        Press(d, Dialog::ID_SAVE_TYPE);
        Press(d, Dialog::ID_NEW_TYPE);
        Limits(d, 4, 20, 0, 10000);
        Press(d, Dialog::ID_SAVE_TYPE);
        Press(d, Dialog::ID_FIND_SPIKES);
        Idle();
    }
};
} // namespace

TEST_F(SpikeCalculationsDialogTest, OpensFromTheFrameWithItsDefaults)
{
    RecordSpikes();
    Dialog* d = Open();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->GetId(), 11041);
    EXPECT_TRUE(d->IsShown());
    EXPECT_EQ(d->m_channel_combo->GetValue(), "Spike");
    EXPECT_EQ(d->m_range_combo->GetValue(), "Current Block");
    EXPECT_DOUBLE_EQ(d->m_duration_spin->GetValue(), 100.0);
    EXPECT_EQ(d->m_sensitivity_spin->GetValue(), 15);
    EXPECT_DOUBLE_EQ(d->m_bin_spin->GetValue(), 1.0);
    EXPECT_DOUBLE_EQ(d->m_from_spin->GetValue(), 0.0);
    EXPECT_DOUBLE_EQ(d->m_to_spin->GetValue(), 2.0);
    EXPECT_EQ(d->m_row_list->GetCount(), 1u);
    EXPECT_EQ(d->m_row_list->GetString(0), "Unsorted");
    ASSERT_EQ(d->m_mark_choice[0]->GetCount(), 3u);
    EXPECT_EQ(d->m_mark_choice[0]->GetString(0), "None");
    EXPECT_EQ(d->m_mark_choice[1]->GetString(2), "stim");
    EXPECT_EQ(d->m_mark_choice[2]->GetSelection(), 0);
    EXPECT_EQ(d->m_results_sheet->GetColLabel(0), "Type");
}

TEST_F(SpikeCalculationsDialogTest, FindsSortsAndMeasuresPerType)
{
    RecordSpikes();
    Dialog* d = Open();
    ASSERT_NE(d, nullptr);
    Press(*d, Dialog::ID_FIND_SPIKES);
    Idle();
    ASSERT_EQ(SpikeCount(d->m_spikes), 7u);
    EXPECT_NEAR(d->m_calc_data.m_parameters[SPIKE_UPPER_THRESHOLD], 20.0 / 15.0, 1e-12);
    EXPECT_NEAR(d->m_calc_data.m_parameters[SPIKE_LOWER_THRESHOLD], 10.0 / 15.0, 1e-12);
    // Every spike in Unsorted before any type exists.
    EXPECT_EQ(Lines(d->m_member_list), (std::vector<wxString>{"1+", "2+", "3+", "4+", "5+", "6+", "7+"}));

    DrawTypes(*d);
    ASSERT_EQ(d->m_row_list->GetCount(), 3u);
    EXPECT_EQ(d->m_row_list->GetString(1), "Type A");
    EXPECT_EQ(d->m_types[1].m_colour, wxColour(255, 0, 0));
    EXPECT_EQ(d->m_types[2].m_colour, wxColour(0, 0, 255));
    SelectGroup(*d, 1);
    EXPECT_EQ(Lines(d->m_member_list), (std::vector<wxString>{"1+", "3+", "5+", "7+"}));
    SelectGroup(*d, 2);
    EXPECT_EQ(Lines(d->m_member_list), (std::vector<wxString>{"2+", "4+", "6+"}));

    // B after "base" (0 s) and S after "stim" (0.45 s), each 0 .. 0.45 s: samples
    // [0, 450) and [450, 900). A: 100, 300 | 500, 700 -> periods 0.2 s, 5 Hz both.
    // B: 200, 400 -> 0.2 s, 5 Hz | 650 alone -> count 1, blanks. No R mark: count 0.
    d->m_mark_choice[0]->SetSelection(1);
    d->m_mark_choice[1]->SetSelection(2);
    d->m_to_spin->SetValue(0.45);
    Press(*d, Dialog::ID_CALCULATE);
    Idle();
    CResultsSheet& sheet = *d->m_results_sheet;
    ASSERT_EQ(sheet.GetNumberRows(), 4);
    EXPECT_EQ(sheet.GetColLabel(0), "Type");
    const struct
    {
        const char* column;
        const char* unit;
        const char* unsorted;
        const char* a;
        const char* b;
    } expected[] = {
        {"Height", "", "-", "10.000", "5.000"},   {"Width", "µs", "-", "4000.000", "6000.000"},
        {"B:Freq", "Hz", "-", "5.000", "5.000"},   {"S:Freq", "Hz", "-", "5.000", "-"},
        {"R:Freq", "Hz", "-", "-", "-"},           {"B:Period", "s", "-", "0.200", "0.200"},
        {"S:Period", "s", "-", "0.200", "-"},      {"B:Count", "#", "0", "2", "2"},
        {"S:Count", "#", "0", "2", "1"},           {"R:Count", "#", "0", "0", "0"},
    };
    EXPECT_EQ(sheet.GetCellText(1, 0), "Unsorted");
    EXPECT_EQ(sheet.GetCellText(2, 0), "Type A");
    EXPECT_EQ(sheet.GetCellText(3, 0), "Type B");
    for (const auto& e : expected)
    {
        SCOPED_TRACE(e.column);
        const int c = SheetColumn(sheet, wxString::FromUTF8(e.column));
        ASSERT_GT(c, 0);
        if (*e.unit)
            EXPECT_EQ(sheet.GetCellText(0, c), wxString::FromUTF8(e.unit));
        EXPECT_EQ(sheet.GetCellText(1, c), e.unsorted);
        EXPECT_EQ(sheet.GetCellText(2, c), e.a);
        EXPECT_EQ(sheet.GetCellText(3, c), e.b);
    }

    // Unticking spike 1 of A moves it to Unsorted's counts: A keeps 300 alone in B.
    SelectGroup(*d, 1);
    d->m_member_list->Check(0, false);
    wxCommandEvent ticked(wxEVT_CHECKLISTBOX, Dialog::ID_MEMBERS);
    ticked.SetEventObject(d->m_member_list);
    ticked.SetInt(0);
    d->m_member_list->GetEventHandler()->ProcessEvent(ticked);
    EXPECT_EQ(Lines(d->m_member_list), (std::vector<wxString>{"1-", "3+", "5+", "7+"}));
    Press(*d, Dialog::ID_CALCULATE);
    Idle();
    const int count = SheetColumn(sheet, "B:Count");
    EXPECT_EQ(sheet.GetCellText(1, count), "1");
    EXPECT_EQ(sheet.GetCellText(2, count), "1");
    EXPECT_EQ(sheet.GetCellText(2, SheetColumn(sheet, "B:Period")), "-");
}

TEST_F(SpikeCalculationsDialogTest, CompleteFileMeasuresOnTheRecordingsAxis)
{
    RecordSpikes();
    // A second block, a copy of the first, one second later on the recording's axis,
    // with the mark "late" at its sample 450 (1.45 s).
    const CAcquisitionSettings settings = m_doc->GetAcquisitionSettings();
    COnlineBlock& second = Module().GetBlockList().emplace_back();
    second.GetAcquisitionSettings() = settings;
    second.SetBlockNumber(1);
    second.CreateChannels();
    CSampleStore& store = second.FindDataChannel(0)->GetSamplesForWriting();
    for (int i = 0; i < SAMPLES; ++i)
        store.push_back(Wave(i));
    static_cast<CBlock&>(second).AddMark("late", 450, -1);
    Module().UpdateBlockList();
    m_doc->GetMarks(true);
    m_frame->OnFileChanged();

    Dialog* d = Open();
    ASSERT_NE(d, nullptr);
    d->m_range_combo->SetSelection(2);
    Press(*d, Dialog::ID_FIND_SPIKES);
    Idle();
    ASSERT_EQ(SpikeCount(d->m_spikes), 14u);
    EXPECT_EQ(d->m_spikes[7].m_absolute_position, 1100);
    EXPECT_EQ(d->m_spikes[13].m_absolute_position, 1700);
    DrawTypes(*d);
    // S after "late", 0 .. 0.45 s: [1450, 1900): A at 1500 and 1700 (0.2 s, 5 Hz), B at
    // 1650 alone. Block positions would have put the window in the first block.
    const int late = d->m_mark_choice[1]->FindString("late");
    ASSERT_GT(late, 0);
    d->m_mark_choice[1]->SetSelection(late);
    d->m_to_spin->SetValue(0.45);
    Press(*d, Dialog::ID_CALCULATE);
    Idle();
    CResultsSheet& sheet = *d->m_results_sheet;
    ASSERT_EQ(sheet.GetNumberRows(), 4);
    EXPECT_EQ(sheet.GetCellText(2, SheetColumn(sheet, "S:Count")), "2");
    EXPECT_EQ(sheet.GetCellText(2, SheetColumn(sheet, "S:Period")), "0.200");
    EXPECT_EQ(sheet.GetCellText(2, SheetColumn(sheet, "S:Freq")), "5.000");
    EXPECT_EQ(sheet.GetCellText(3, SheetColumn(sheet, "S:Count")), "1");
    EXPECT_EQ(sheet.GetCellText(3, SheetColumn(sheet, "S:Period")), "-");
}

// A minute at 10 kHz, more than the display's 300 000 points hold (it shows 30 s), and
// shown at 5 kHz, half the block's rate. Large spikes (the shape above: 10 high, 0.4 ms
// wide at half height at this rate) 30 to 130 ms apart and small ones (5 high, 0.6 ms)
// 50 to 200 ms apart, at seeded random times from 0.2 s to 59.8 s (a spike's 0.1 s
// snippet fits) never nearer than 2 ms to another, under noise of SD 0.05. "Current Block" and "Complete File" both find every spike put in,
// and the types' counts, periods and widths over the whole minute (B from "base" at 0 s
// to 59.99 s) are those put in: the spikes' times and widths go at the block's rate.
TEST_F(SpikeCalculationsDialogTest, TheWholeBlockOfALongRecordingAtTheBlocksRate)
{
    constexpr int LONG_RATE = 10000;
    constexpr int LONG_SAMPLES = 60 * LONG_RATE;
    std::mt19937 random(99);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::normal_distribution<float> noise(0.0f, 0.05f);
    std::vector<float> wave(LONG_SAMPLES);
    for (float& v : wave)
        v = noise(random);
    std::vector<int> taken(LONG_SAMPLES, 0);
    auto place = [&](int at, const std::vector<float>& shape) {
        for (int k = -20; k <= 20; ++k)
            if (at + k < 0 || at + k >= LONG_SAMPLES || taken[static_cast<size_t>(at + k)])
                return false;
        for (int k = -20; k <= 20; ++k)
            taken[static_cast<size_t>(at + k)] = 1;
        for (int k = 1 - static_cast<int>(shape.size()); k < static_cast<int>(shape.size()); ++k)
            wave[static_cast<size_t>(at + k)] += shape[static_cast<size_t>(std::abs(k))];
        return true;
    };
    std::vector<int> large, small;
    for (double t = 0.2; t < 59.8; t += 0.03 + 0.1 * unit(random))
        if (place(static_cast<int>(t * LONG_RATE), {10, 6, 2}))
            large.push_back(static_cast<int>(t * LONG_RATE));
    for (double t = 0.21; t < 59.8; t += 0.05 + 0.15 * unit(random))
        if (place(static_cast<int>(t * LONG_RATE), {5, 4, 3, 0.5f}))
            small.push_back(static_cast<int>(t * LONG_RATE));
    std::sort(large.begin(), large.end());
    std::sort(small.begin(), small.end());
    Record({{"Spike", 20.0, 10.0, true, [&](int i) { return wave[static_cast<size_t>(i)]; }}}, LONG_RATE,
           LONG_SAMPLES);
    static_cast<CBlock&>(Module().GetBlockList().front()).AddMark("base", 0, -1);
    Module().UpdateBlockList();
    m_doc->GetMarks(true);
    ASSERT_EQ(DisplayState().m_num_data_points, 300000);
    DisplayState().SetDisplayRate(DisplayState().m_num_data_points, LONG_RATE / 2.0f);

    Dialog* d = Open();
    ASSERT_NE(d, nullptr);
    for (int range : {1, 2})
    {
        SCOPED_TRACE(range);
        d->m_range_combo->SetSelection(range);
        Press(*d, Dialog::ID_FIND_SPIKES);
        Idle();
        ASSERT_EQ(SpikeCount(d->m_spikes), large.size() + small.size());
        if (range == 1)
            DrawTypes(*d);
        d->m_mark_choice[0]->SetSelection(1);
        d->m_to_spin->SetValue(59.99);
        Press(*d, Dialog::ID_CALCULATE);
        Idle();
        CResultsSheet& sheet = *d->m_results_sheet;
        ASSERT_EQ(sheet.GetNumberRows(), 4);
        const struct
        {
            int row;
            const std::vector<int>& spikes;
            double width;
        } types[] = {{2, large, 400.0}, {3, small, 600.0}};
        for (const auto& t : types)
        {
            SCOPED_TRACE(t.row);
            double value = 0.0;
            EXPECT_EQ(sheet.GetCellText(t.row, SheetColumn(sheet, "B:Count")),
                      wxString::Format("%zu", t.spikes.size()));
            ASSERT_TRUE(sheet.GetCellText(t.row, SheetColumn(sheet, "B:Period")).ToCDouble(&value));
            EXPECT_NEAR(value, (t.spikes.back() - t.spikes.front()) / (t.spikes.size() - 1.0) / LONG_RATE, 0.001);
            ASSERT_TRUE(sheet.GetCellText(t.row, SheetColumn(sheet, "Width")).ToCDouble(&value));
            EXPECT_NEAR(value, t.width, 20.0);
        }
    }
}

TEST_F(SpikeCalculationsDialogTest, ViewsAndExports)
{
    Dialog* d = OpenWithTypes();
    ASSERT_NE(d, nullptr);
    auto menu = [d](int id) {
        wxCommandEvent command(wxEVT_MENU, id);
        command.SetEventObject(d);
        d->ProcessWindowEvent(command);
    };
    // Sorting plane: one dot series per type, in the types' colours, and the current
    // type's rectangle (B: heights 4 .. 20, widths 0 .. 10000 on the view's ranges).
    SelectGroup(*d, 2);
    menu(Dialog::ID_VIEW_SORTING);
    EXPECT_EQ(d->m_graph_mode, Dialog::SORTING_GRAPH);
    ASSERT_EQ(d->m_type_series.size(), 3u);
    EXPECT_EQ(d->m_type_series[0].size(), 0u);
    EXPECT_EQ(d->m_type_series[1].size(), 4u);
    EXPECT_EQ(d->m_type_series[2].size(), 3u);
    // Heights 5 .. 10 give the range 5 - 5.1 .. 10 + 5.1 (-0.1 .. 15.1): height 10 lies
    // at 10.1 / 15.2, B's lower height 4 at 4.1 / 15.2.
    EXPECT_NEAR(d->m_type_series[1][0].x, 10.1 / 15.2, 1e-6);
    // The rectangle is the graph's editable one, corners from (lower height, lower
    // width) counter-clockwise.
    ASSERT_EQ(d->m_box_corners.size(), 4u);
    EXPECT_NEAR(d->m_box_corners[0].x, 4.1 / 15.2, 1e-6);
    EXPECT_NEAR(d->m_box_corners[2].x, 20.1 / 15.2, 1e-6);
    EXPECT_EQ(d->m_xy_graph->GetCursorMode(), 4);
    EXPECT_TRUE(d->m_xy_graph->IsBarEditable());
    ASSERT_EQ(d->m_xy_graph->GetPolygon().size(), 4u);
    EXPECT_DOUBLE_EQ(d->m_xy_graph->GetPolygon()[1].x, d->m_box_corners[1].x);
    EXPECT_EQ(d->m_graph_colours[1], wxColour(255, 0, 0));

    // Histogram in bins of 0.25 s from the first spike (100 ms to 700 ms): ceil(601 /
    // 250) + 1 = 4 bins, A 2, 1, 1, 0; B 1, 1, 1, 0.
    d->m_bin_spin->SetValue(0.25);
    menu(Dialog::ID_VIEW_HISTOGRAM);
    ASSERT_EQ(d->m_histogram.size(), 3u);
    EXPECT_EQ(d->m_histogram[1], (std::vector<double>{2, 1, 1, 0}));
    EXPECT_EQ(d->m_histogram[2], (std::vector<double>{1, 1, 1, 0}));
    // No mark chosen: no markers. "stim" (450 ms) as S: 350 ms into the 1000 ms that
    // the four bins span from the first spike, drawn at 350 / 1000 of the width.
    EXPECT_TRUE(d->m_graph_markers.empty());
    d->m_mark_choice[1]->SetSelection(2);
    menu(Dialog::ID_VIEW_HISTOGRAM);
    ASSERT_EQ(d->m_graph_markers.size(), 1u);
    EXPECT_EQ(d->m_graph_markers[0].m_label, "S");
    EXPECT_NEAR(d->m_graph_markers[0].m_position, 1000.0 * 350.0 / 1000.0, 1e-3);
    // The period view runs from the first spike (100) to the last (700): 350 / 600.
    menu(Dialog::ID_VIEW_PERIODS);
    ASSERT_EQ(d->m_graph_markers.size(), 1u);
    EXPECT_NEAR(d->m_graph_markers[0].m_position, 1000.0 * 350.0 / 600.0, 1e-3);

    // Spike view of type A: its four spikes over each other and their average.
    SelectGroup(*d, 1);
    menu(Dialog::ID_VIEW_SPIKES);
    EXPECT_EQ(d->m_graph_mode, Dialog::SPIKE_GRAPH);
    EXPECT_EQ(d->m_overlays.size(), 4u);
    EXPECT_FALSE(d->m_average_series.empty());

    // Both exports from the graph menu, through their file dialogs: either file type
    // gets the one comma layout.
    CTempDir dir;
    std::vector<CCalculationsDialogBase::SFileRequest> requests;
    wxString chosen;
    CCalculationsDialogBase::SetFileChooser([&](wxWindow*, const CCalculationsDialogBase::SFileRequest& r) {
        requests.push_back(r);
        return CCalculationsDialogBase::SFileChoice{true, chosen, 1};
    });
    struct SChooserBack
    {
        ~SChooserBack() { CCalculationsDialogBase::SetFileChooser({}); }
    } chooserBack;
    auto exported = [&](int id, const char* name) {
        chosen = wxString::FromUTF8(dir.Str()) + "/" + name;
        menu(id);
        wxString text;
        wxFile file;
        EXPECT_TRUE(file.Open(chosen) && file.ReadAll(&text)) << chosen;
        return text;
    };
    // Both types say what they get: commas.
    const wxString txtAndCsv = "Comma Separated Text File (*.csv)|*.csv|Comma Separated Text File (*.txt)|*.txt";
    const wxString average = exported(Dialog::ID_EXPORT_AVERAGE_DATA, "average.csv");
    EXPECT_TRUE(average.StartsWith("Average SPIKE Cycle Data\r\nTime (ms),Group1,Group2,Group3,\r\n"
                                   "0.000000,"))
        << average.Left(80);
    // The waveform's centre (50 ms) holds A's 10 and B's 5.
    EXPECT_NE(average.Find("\r\n50.000000,0.000000,10.000000,5.000000,\r\n"), wxNOT_FOUND);
    // Bins of 0.25 s as above, the bin starts in seconds.
    const wxString histogram = exported(Dialog::ID_EXPORT_HISTOGRAM, "histogram.csv");
    EXPECT_EQ(histogram, "Spike Histogram Data\r\nTime,Unsorted,Type A,Type B,\r\n0.000000,0,2,1,\r\n"
                         "0.250000,0,1,1,\r\n0.500000,0,1,1,\r\n0.750000,0,0,0,\r\n");
    EXPECT_EQ(exported(Dialog::ID_EXPORT_HISTOGRAM, "histogram.txt"), histogram);
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].wildcard, txtAndCsv);
    EXPECT_EQ(requests[1].wildcard, txtAndCsv);
    EXPECT_EQ(requests[1].default_name, "Histogram_Data");

    wxString error;
    EXPECT_FALSE(d->ExportAverageData(wxString::FromUTF8(dir.Str()) + "/no/such/folder/a.txt", error));
    EXPECT_FALSE(error.empty());
}

TEST_F(SpikeCalculationsDialogTest, TypesAndMarksSurviveSavingAndOpeningTheSettings)
{
    Dialog* d = OpenWithTypes();
    ASSERT_NE(d, nullptr);
    d->m_types[2].m_colour = wxColour(12, 34, 56);
    d->m_mark_choice[1]->SetSelection(2);
    d->m_duration_spin->SetValue(250.0);
    d = CloseSaveAndOpenAgain(*d);
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->m_types.size(), 3u);
    EXPECT_DOUBLE_EQ(d->m_types[1].m_peak_lower, 8.0);
    EXPECT_DOUBLE_EQ(d->m_types[1].m_peak_upper, 20.0);
    EXPECT_DOUBLE_EQ(d->m_types[1].m_width_upper, 5000.0);
    EXPECT_DOUBLE_EQ(d->m_types[2].m_peak_lower, 4.0);
    EXPECT_DOUBLE_EQ(d->m_types[2].m_width_upper, 10000.0);
    EXPECT_EQ(d->m_types[1].m_colour, wxColour(255, 0, 0));
    EXPECT_EQ(d->m_types[2].m_colour, wxColour(12, 34, 56));
    EXPECT_EQ(d->m_types[0].m_colour, wxColour(192, 192, 192));
    EXPECT_DOUBLE_EQ(d->m_duration_spin->GetValue(), 250.0);
    EXPECT_EQ(d->m_mark_choice[1]->GetStringSelection(), "stim");
    EXPECT_EQ(d->m_mark_choice[0]->GetSelection(), 0);
    EXPECT_EQ(d->m_row_list->GetString(2), "Type B");
}

namespace
{
int SpikesOfType(const Dialog& d, int type)
{
    int n = 0;
    for (size_t k = 0; k < SpikeCount(d.m_spikes); ++k)
        n += d.m_spikes[k].m_class == type ? 1 : 0;
    return n;
}

wxPoint PixelOf(const CkymBaseChart& chart, double fx, double fy)
{
    return {static_cast<int>(std::lround(fx * chart.GetChartWidth())),
            static_cast<int>(std::lround((1.0 - fy) * chart.GetChartHeight()))};
}

// Presses at `from`, moves in four steps to `to` and releases, with the real pointer.
void DragOnScreen(wxWindow& window, wxPoint from, wxPoint to)
{
    wxUIActionSimulator mouse;
    mouse.MouseMove(window.ClientToScreen(from));
    SettleUntil([] { return true; });
    mouse.MouseDown();
    for (int step = 1; step <= 4; ++step)
    {
        mouse.MouseMove(window.ClientToScreen(from + (to - from) * step / 4));
        wxTheApp->Yield(true);
    }
    mouse.MouseUp();
}
} // namespace

// Types A (8 .. 20, 0 .. 5000) and B (4 .. 20, 0 .. 10000) drawn, B last: choosing A in
// the group list shows A's limits, so that Save and Plot, which store the fields
// into the current type, keep them (they once took B's).
TEST_F(SpikeCalculationsDialogTest, ChoosingAGroupShowsItsLimitsSoSaveAndPlotKeepThem)
{
    Dialog* d = OpenWithTypes();
    ASSERT_NE(d, nullptr);
    for (const int button : {Dialog::ID_SAVE_TYPE, Dialog::ID_PLOT})
    {
        SCOPED_TRACE(button);
        SelectGroup(*d, 2);
        SelectGroup(*d, 1);
        EXPECT_EQ(d->m_type_combo->GetSelection(), 1);
        EXPECT_DOUBLE_EQ(d->m_height_lower_spin->GetValue(), 8.0);
        EXPECT_DOUBLE_EQ(d->m_width_upper_spin->GetValue(), 5000.0);
        Press(*d, button);
        Idle();
        const double expected[2][4] = {{8, 20, 0, 5000}, {4, 20, 0, 10000}};
        for (size_t t = 1; t <= 2; ++t)
        {
            const SpikeType& type = d->m_types[t];
            EXPECT_DOUBLE_EQ(type.m_peak_lower, expected[t - 1][0]) << t;
            EXPECT_DOUBLE_EQ(type.m_peak_upper, expected[t - 1][1]) << t;
            EXPECT_DOUBLE_EQ(type.m_width_lower, expected[t - 1][2]) << t;
            EXPECT_DOUBLE_EQ(type.m_width_upper, expected[t - 1][3]) << t;
        }
    }
}

// The sorting plane zooms with its axes, so that a window can be drawn round a
// close cluster, and the AutoScale commands and Plot bring the whole plane back:
// heights -0.1 .. 15.1 (5 .. 10 widened by 5.1 each side), widths 1960 .. 8040.
// A's window (heights 8 .. 20, widths 0 .. 5000) follows: its lower left corner at
// ((8 - min) / span, (0 - min) / span) of each range.
TEST_F(SpikeCalculationsDialogTest, TheSortingPlaneZoomsWithItsAxesAndComesBack)
{
    Dialog* d = OpenWithTypes();
    ASSERT_NE(d, nullptr);
    SelectGroup(*d, 1);
    auto command = [d](int id) {
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(d);
        d->ProcessWindowEvent(event);
        d->UpdateGraph();
    };
    command(Dialog::ID_VIEW_SORTING);
    const struct
    {
        const char* what;
        std::function<void()> action;
        double xMin, xMax, yMin, yMax;
        bool autoscaleX, autoscaleY;
    } steps[] = {
        {"the height axis zoomed in: the middle half", [d] { d->m_x_axis_panel->ZoomIn(); }, 3.7, 11.3, 1960,
         8040, false, true},
        {"the width axis zoomed out: half as much again", [d] { d->m_y_axis_panel->ZoomOut(); }, 3.7, 11.3, 440,
         9560, false, false},
        {"AutoScale the X axis", [&] { command(CCalculationsDialogBase::ID_AUTOSCALE_X); }, -0.1, 15.1, 440, 9560,
         true, false},
        {"the height axis zoomed out", [d] { d->m_x_axis_panel->ZoomOut(); }, -3.9, 18.9, 440, 9560, false, false},
        {"Plot", [&] { Press(*d, Dialog::ID_PLOT); }, -0.1, 15.1, 1960, 8040, true, true},
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.what);
        step.action();
        Idle();
        d->UpdateGraph();
        EXPECT_NEAR(d->m_sort_x_min, step.xMin, 1e-5);
        EXPECT_NEAR(d->m_sort_x_max, step.xMax, 1e-5);
        EXPECT_NEAR(d->m_sort_y_min, step.yMin, 1e-3);
        EXPECT_NEAR(d->m_sort_y_max, step.yMax, 1e-3);
        EXPECT_EQ(d->m_autoscale_sorting_x, step.autoscaleX);
        EXPECT_EQ(d->m_autoscale_sorting_y, step.autoscaleY);
        ASSERT_EQ(d->m_xy_graph->GetPolygon().size(), 4u);
        EXPECT_NEAR(d->m_xy_graph->GetPolygon()[0].x, (8.0 - step.xMin) / (step.xMax - step.xMin), 1e-6);
        EXPECT_NEAR(d->m_xy_graph->GetPolygon()[0].y, (0.0 - step.yMin) / (step.yMax - step.yMin), 1e-6);
        EXPECT_NEAR(d->m_x_axis_panel->GetMinimum(), step.xMin, 1e-5);
        EXPECT_NEAR(d->m_y_axis_panel->GetMaximum(), step.yMax, 1e-3);
    }
}

// The large spikes are 10 high and 4000 us wide, the small ones 5 high and 6000 us
// wide. Type A holds heights 8 .. 20 and widths 0 .. 5000, B 4 .. 20 and 0 .. 10000.
// The sorting view spans heights -0.1 .. 15.1 (5 .. 10 widened by 1.02 x 5 each
// side) and widths 1960 .. 8040 (4000 .. 6000 widened by 2040).
TEST_F(SpikeCalculationsDialogTest, DraggingATypesWindowSortsTheSpikesAgainAndSurvivesSavingAndOpening)
{
    Dialog* d = OpenWithTypes();
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(SpikesOfType(*d, 1), 4);
    ASSERT_EQ(SpikesOfType(*d, 2), 3);
    SelectGroup(*d, 1);
    wxCommandEvent view(wxEVT_MENU, Dialog::ID_VIEW_SORTING);
    view.SetEventObject(d);
    d->ProcessWindowEvent(view);
    d->Raise();
    CXYDataChart& graph = *d->m_xy_graph;
    ASSERT_TRUE(SettleUntil([&] { return graph.IsShownOnScreen() && graph.GetChartWidth() > 100; }))
        << graph.IsShownOnScreen() << " " << graph.GetChartWidth() << " " << graph.GetSize().x;
    // The view's range is worked in single precision.
    ASSERT_NEAR(d->m_sort_x_min, -0.1, 1e-6);
    ASSERT_NEAR(d->m_sort_x_max, 15.1, 1e-6);
    ASSERT_NEAR(d->m_sort_y_min, 1960.0, 1e-3);
    ASSERT_NEAR(d->m_sort_y_max, 8040.0, 1e-3);
    const double xSpan = 15.2, ySpan = 6080.0;
    const double W = graph.GetChartWidth(), H = graph.GetChartHeight();

    // A's upper-left corner (height 8, width 5000) lies on the plot; dragged to about
    // height 2.94 and width 6520 it takes the small spikes too, and B, which holds
    // them as well, loses them: the first type that holds a spike wins. The height
    // upper and width lower limits were not dragged and keep their exact values.
    const wxPoint corner = PixelOf(graph, 8.1 / xSpan, 3040.0 / ySpan);
    const wxPoint wider = PixelOf(graph, 0.2, 0.75);
    DragOnScreen(graph, corner, wider);
    ASSERT_TRUE(SettleUntil([&] { return SpikesOfType(*d, 1) == 7; })) << SpikesOfType(*d, 1);
    EXPECT_EQ(SpikesOfType(*d, 2), 0);
    const SpikeType a = d->m_types[1];
    EXPECT_NEAR(a.m_peak_lower, -0.1 + xSpan * wider.x / W, 1e-5);
    EXPECT_NEAR(a.m_width_upper, 1960.0 + ySpan * (1.0 - wider.y / H), 1e-2);
    EXPECT_DOUBLE_EQ(a.m_peak_upper, 20.0);
    EXPECT_DOUBLE_EQ(a.m_width_lower, 0.0);
    EXPECT_NEAR(d->m_height_lower_spin->GetValue(), a.m_peak_lower, 1e-3);
    EXPECT_NEAR(d->m_width_upper_spin->GetValue(), a.m_width_upper, 1e-3);
    EXPECT_EQ(graph.GetSelectedPoint(), 0);
    EXPECT_EQ(graph.GetMovedEdges(), 9u); // edges 1 (left) and 4 (top)
    // A's member lines follow: all seven spikes.
    EXPECT_EQ(Lines(d->m_member_list), (std::vector<wxString>{"1+", "2+", "3+", "4+", "5+", "6+", "7+"}));
    // Save stores the fields, which show three decimals: the dragged limits stay
    // exact.
    Press(*d, Dialog::ID_SAVE_TYPE);
    Idle();
    EXPECT_DOUBLE_EQ(d->m_types[1].m_peak_lower, a.m_peak_lower);
    EXPECT_DOUBLE_EQ(d->m_types[1].m_width_upper, a.m_width_upper);
    // The plane shows the spikes in their new types' colours.
    ASSERT_EQ(d->m_type_series.size(), 3u);
    EXPECT_EQ(d->m_type_series[1].size(), 7u);
    EXPECT_EQ(d->m_type_series[2].size(), 0u);

    // The top edge (width upper) dragged down to width 5000 or so: the small spikes,
    // 6000 wide, go back to B.
    const wxPoint top = PixelOf(graph, 0.5, 1.0 - (wider.y / H));
    const wxPoint narrower = PixelOf(graph, 0.5, 3040.0 / ySpan);
    DragOnScreen(graph, top, narrower);
    ASSERT_TRUE(SettleUntil([&] { return SpikesOfType(*d, 2) == 3; })) << SpikesOfType(*d, 2);
    EXPECT_EQ(SpikesOfType(*d, 1), 4);
    EXPECT_EQ(graph.GetSelectedPoint(), 4);
    EXPECT_EQ(graph.GetMovedEdges(), 8u);
    EXPECT_EQ(Lines(d->m_member_list), (std::vector<wxString>{"1+", "3+", "5+", "7+"}));
    EXPECT_NEAR(d->m_types[1].m_width_upper, 1960.0 + ySpan * (1.0 - narrower.y / H), 1e-2);
    EXPECT_DOUBLE_EQ(d->m_types[1].m_peak_lower, a.m_peak_lower);
    // The left edge dragged out of the graph and let go there: the edge stops at the
    // plane's side (height -0.1) and the release still ends the drag.
    const wxPoint left = PixelOf(graph, wider.x / W, 0.25);
    DragOnScreen(graph, left, wxPoint(-40, left.y));
    ASSERT_TRUE(SettleUntil([&] { return d->m_types[1].m_peak_lower < 0.0; })) << d->m_types[1].m_peak_lower;
    EXPECT_NEAR(d->m_types[1].m_peak_lower, -0.1, 1e-5);
    EXPECT_EQ(graph.GetSelectedPoint(), 1);
    EXPECT_EQ(SpikesOfType(*d, 1), 4);
    EXPECT_EQ(SpikesOfType(*d, 2), 3);
    const SpikeType dragged = d->m_types[1];
    d->m_types[2].m_colour = wxColour(12, 34, 56);
    d = CloseSaveAndOpenAgain(*d);
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->m_types.size(), 3u);
    // The dragged window comes back exactly, so every spike sorts as before.
    EXPECT_DOUBLE_EQ(d->m_types[1].m_peak_lower, dragged.m_peak_lower);
    EXPECT_DOUBLE_EQ(d->m_types[1].m_peak_upper, dragged.m_peak_upper);
    EXPECT_DOUBLE_EQ(d->m_types[1].m_width_lower, dragged.m_width_lower);
    EXPECT_DOUBLE_EQ(d->m_types[1].m_width_upper, dragged.m_width_upper);
    EXPECT_EQ(d->m_types[1].m_colour, wxColour(255, 0, 0));
    EXPECT_EQ(d->m_types[2].m_colour, wxColour(12, 34, 56));
    Press(*d, Dialog::ID_FIND_SPIKES);
    Idle();
    EXPECT_EQ(SpikesOfType(*d, 1), 4);
    EXPECT_EQ(SpikesOfType(*d, 2), 3);
}

} // namespace SpikeCalculationsDialogTestFile
