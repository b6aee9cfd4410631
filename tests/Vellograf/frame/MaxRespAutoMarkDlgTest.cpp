// The peak AutoMark dialog: the lists it fills from the document, the request it
// writes from its controls, the texts it hides, and AutoMark Peaks from the frame
// with the real dialog answered as a user would, whose marks land on the tops that
// scipy's find_peaks finds in the same samples.
#include "frame/MaxRespAutoMarkDlg.h"

#include "DialogAnswers.h"
#include "ScriptedAnalysisUi.h"

#include "analysis/PeakAnalysisSettings.h"
#include "datamodule/DataModule.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/listbox.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

namespace MaxRespAutoMarkDlgTestFile
{

namespace
{
class MaxRespAutoMarkDlgTest : public CAnalysisFrameFixture
{
protected:
    void SetUp() override
    {
        CAnalysisFrameFixture::SetUp();
        m_frame->SetJournal(nullptr);
    }
    // Channel 0 a slow ramp, channel 1 four Gaussian pulses on a slow sine
    // (x = 0.2 sin(2 pi i / 1700) + sum a exp(-((i - c) / s)^2 / 2)), 4000 samples.
    void AddPulses()
    {
        const struct
        {
            double c, a, s;
        } pulses[] = {{612.3, 3.0, 20.0}, {1480.7, 5.0, 45.0}, {2333.1, 2.2, 12.0}, {3301.9, 4.0, 70.0}};
        std::vector<float> ramp, signal;
        for (int i = 0; i < 4000; ++i)
        {
            double x = 0.2 * std::sin(2.0 * M_PI * i / 1700.0);
            for (const auto& p : pulses)
                x += p.a * std::exp(-0.5 * ((i - p.c) / p.s) * ((i - p.c) / p.s));
            signal.push_back(static_cast<float>(x));
            ramp.push_back(static_cast<float>(i) / 4000.0f);
        }
        AddBlock({ramp, signal});
    }
    void AddMarks(const std::vector<std::pair<wxString, int32_t>>& marks)
    {
        for (const auto& [text, index] : marks)
            static_cast<CBlock&>(Module().GetBlockList().front()).AddMark(text, index, -1);
        Module().UpdateBlockList();
        m_doc->GetMarks(true);
    }
    std::unique_ptr<CMaxRespAutoMarkDlg> Dialog()
    {
        auto dialog = std::make_unique<CMaxRespAutoMarkDlg>(m_frame, CMaxRespAutoMarkDlg::ID_DIALOG,
                                                            wxT("Peak Analysis AutoMark Dialog"), wxDefaultPosition,
                                                            wxSize(400, 300), wxCAPTION | wxRESIZE_BORDER);
        dialog->UpdateDialogWithData(*m_doc);
        return dialog;
    }
    static void Choose(wxComboBox* list, int entry)
    {
        list->SetSelection(entry);
        wxCommandEvent event(wxEVT_COMBOBOX, list->GetId());
        event.SetEventObject(list);
        event.SetInt(entry);
        list->ProcessWindowEvent(event);
    }
    std::vector<std::pair<wxString, int32_t>> BlockMarks()
    {
        std::vector<std::pair<wxString, int32_t>> marks;
        for (const CMark& mark : Module().GetBlockList().front().GetMarks())
            marks.emplace_back(mark.GetMarkValue(), mark.GetDatapointIndex());
        std::sort(marks.begin(), marks.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
        return marks;
    }
};
}   // namespace

// The lists as the document fills them: channels by number, the range lists with
// the document's ends and every mark, the stop list on the last mark; the controls'
// defaults give the request the dialog writes when the user changes nothing.
TEST_F(MaxRespAutoMarkDlgTest, ListsAndDefaultsGiveTheRequest)
{
    AddPulses();
    AddMarks({{wxT("saline"), 500}, {wxT("drug"), 3000}});
    auto dialog = Dialog();
    EXPECT_EQ(dialog->GetChannelValues(), (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(dialog->GetChannelList()->GetSelection(), 0);
    ASSERT_EQ(dialog->GetRangeStartList()->GetCount(), 3u);
    EXPECT_EQ(dialog->GetRangeStartList()->GetString(0), wxT("Document Start"));
    EXPECT_EQ(dialog->GetRangeStartList()->GetString(1), wxT("saline"));
    EXPECT_EQ(dialog->GetRangeStopList()->GetString(0), wxT("Document End"));
    EXPECT_EQ(dialog->GetRangeStopList()->GetString(2), wxT("drug"));
    EXPECT_EQ(dialog->GetRangeStartList()->GetSelection(), 0);
    EXPECT_EQ(dialog->GetRangeStopList()->GetSelection(), 2);
    ASSERT_EQ(dialog->GetMeasurementList()->GetCount(), 16u);
    EXPECT_EQ(dialog->GetMeasurementList()->GetString(0), wxT("Max Amplitude"));
    EXPECT_EQ(dialog->GetMeasurementList()->GetString(14), wxT("Time at Max Slope"));

    CPeakAnalysisSettings s;
    s.m_peak_number = 99;
    dialog->GetSettings(s);
    EXPECT_EQ(s.m_channel, 0);
    EXPECT_EQ(s.m_start_mark, -1);
    EXPECT_EQ(s.m_end_mark, Module().GetBlockList().front().GetMarks().back().GetMarkId());
    EXPECT_EQ(s.m_peak_number, 0);
    EXPECT_EQ(s.m_parameters, (std::vector<double>{0, 0, 0, 0, 0, 0, 75, 50, 25}));
    EXPECT_EQ(s.m_flags, CPeakAnalysisSettings::VALID);
    EXPECT_EQ(s.m_columns, 0u);
    EXPECT_EQ(s.m_texts, wxT("^^"));

    // Without marks both ends are the document's.
    Module().GetBlockList().front().GetMarks().clear();
    Module().UpdateBlockList();
    m_doc->GetMarks(true);
    auto bare = Dialog();
    EXPECT_EQ(bare->GetRangeStopList()->GetCount(), 1u);
    EXPECT_EQ(bare->GetRangeStopList()->GetSelection(), 0);
    bare->GetSettings(s);
    EXPECT_EQ(s.m_end_mark, -1);
}

// What each control writes: the texts as levels only when wholly a number, the
// nine parameters in their order (upper threshold before the width level), the
// place flags, and one bit per chosen measurement.
TEST_F(MaxRespAutoMarkDlgTest, ControlsWriteTheirFields)
{
    AddPulses();
    auto dialog = Dialog();
    const struct
    {
        const char* start;
        const char* stop;
        double start_level, stop_level;
    } texts[] = {
        {"1.5", " -2 ", 1.5, -2.0},
        {"12abc", "drug", 0.0, 0.0},
        {"", "1e400", 0.0, 0.0},
    };
    for (const auto& row : texts)
    {
        dialog->GetStartText()->SetValue(wxString::FromUTF8(row.start));
        dialog->GetStopText()->SetValue(wxString::FromUTF8(row.stop));
        CPeakAnalysisSettings s;
        dialog->GetSettings(s);
        EXPECT_DOUBLE_EQ(s.m_start_threshold, row.start_level) << row.start;
        EXPECT_DOUBLE_EQ(s.m_end_threshold, row.stop_level) << row.stop;
        EXPECT_EQ(s.m_texts, wxString::FromUTF8(row.start) + wxT("^^") + wxString::FromUTF8(row.stop));
    }

    dialog->GetChannelList()->SetSelection(1);
    dialog->GetFirstPeakField()->SetValue(10);
    dialog->GetStartModeList()->SetSelection(2);
    dialog->GetStartOffset()->SetValue(-0.25);
    dialog->GetStopModeList()->SetSelection(4);
    dialog->GetStopOffset()->SetValue(1.5);
    dialog->GetPeakTypeList()->SetSelection(1);
    dialog->GetBaselineField()->SetValue(3);
    dialog->GetWidthLevelField()->SetValue(40);
    dialog->GetUpperField()->SetValue(90);
    dialog->GetLowerField()->SetValue(10);
    dialog->GetMarkMinimumBox()->SetValue(true);
    dialog->GetMeasurementList()->SetSelection(4);    // Low Width
    dialog->GetMeasurementList()->SetSelection(15);   // Time at Min Slope
    CPeakAnalysisSettings s;
    dialog->GetSettings(s);
    EXPECT_EQ(s.m_channel, 1);
    EXPECT_EQ(s.m_peak_number, 10);
    EXPECT_EQ(s.m_parameters, (std::vector<double>{2, -0.25, 4, 1.5, 1, 3, 90, 40, 10}));
    EXPECT_EQ(s.m_flags, CPeakAnalysisSettings::VALID | CPeakAnalysisSettings::MARK_MINIMUM);
    EXPECT_EQ(s.m_columns, 0x800u | 0x8000u);
}

// "Block Start" hides the start text; "Block Start" and "Selection Start" hide the
// stop text; any other choice shows it again. A hidden text is still read.
TEST_F(MaxRespAutoMarkDlgTest, BlockAndSelectionStartHideTheirTexts)
{
    AddPulses();
    auto dialog = Dialog();
    dialog->GetStartText()->SetValue(wxT("R"));
    const std::pair<int, bool> start[] = {{1, false}, {2, true}, {1, false}, {0, true}, {3, true}};
    for (const auto& [mode, shown] : start)
    {
        Choose(dialog->GetStartModeList(), mode);
        EXPECT_EQ(dialog->GetStartText()->IsShown(), shown) << mode;
    }
    const std::pair<int, bool> stop[] = {{1, false}, {0, true}, {4, false}, {2, true}, {3, true}};
    for (const auto& [mode, shown] : stop)
    {
        Choose(dialog->GetStopModeList(), mode);
        EXPECT_EQ(dialog->GetStopText()->IsShown(), shown) << mode;
    }
    Choose(dialog->GetStartModeList(), 1);
    CPeakAnalysisSettings s;
    dialog->GetSettings(s);
    EXPECT_EQ(s.m_texts, wxT("R^^"));
}

// AutoMark Peaks with the real dialog: the user picks the pulse channel, windows
// from 50 ms before each rise through 1 to 50 ms after each fall through 1, marks
// at the maximum, numbering from 10, and leaves the stop list on the last mark
// (sample 3000). Expected tops from scipy.signal.find_peaks(x, height=1.0) over the
// same float samples: [612, 1481, 2333, 3303]; the last lies past the stop mark.
TEST_F(MaxRespAutoMarkDlgTest, AutoMarkPeaksFromTheFrameMarksTheTops)
{
    AddPulses();
    AddMarks({{wxT("end of baseline"), 3000}});
    m_frame->SetAnalysisCommandUi(nullptr);   // the program's own dialogs
    CDialogAnswers answers;
    wxString title;
    answers.answers.push_back([&](wxDialog* shown) {
        auto* dialog = dynamic_cast<CMaxRespAutoMarkDlg*>(shown);
        if (!dialog)
            return static_cast<int>(wxID_CANCEL);
        title = dialog->GetTitle();
        dialog->GetChannelList()->SetSelection(1);
        Choose(dialog->GetStartModeList(), 2);
        dialog->GetStartText()->SetValue(wxT("1"));
        dialog->GetStartOffset()->SetValue(-0.05);
        Choose(dialog->GetStopModeList(), 3);
        dialog->GetStopText()->SetValue(wxT("1"));
        dialog->GetStopOffset()->SetValue(0.05);
        dialog->GetMarkMaximumBox()->SetValue(true);
        dialog->GetFirstPeakField()->SetValue(10);
        return static_cast<int>(wxID_OK);
    });
    Command(CVgfDocument::ID_AUTOMARK_PEAKS);
    EXPECT_EQ(title, wxT("Peak Analysis AutoMark Dialog"));
    EXPECT_EQ(BlockMarks(), (std::vector<std::pair<wxString, int32_t>>{{wxT("Peak_Max#10"), 612},
                                                                     {wxT("Peak_Max#11"), 1481},
                                                                     {wxT("Peak_Max#12"), 2333},
                                                                     {wxT("end of baseline"), 3000}}));

    // Cancelled: nothing more.
    Command(CVgfDocument::ID_AUTOMARK_PEAKS);
    EXPECT_EQ(BlockMarks().size(), 4u);
}

}  // namespace MaxRespAutoMarkDlgTestFile
