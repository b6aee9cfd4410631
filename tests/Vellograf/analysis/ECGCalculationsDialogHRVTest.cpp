// The ECG window's HRV page on the demonstration file recorded in two blocks, as a
// user records it: the file's samples 0 .. 7924 (its ECG, pressure and breathing),
// then, half a second of playback later, its samples from 8050 on, right after an R
// peak, so that across the seam the last beat of the first block (31.252 s) and the
// first of the second lie 1216 ms apart on the recording's axis. The window analyses
// the "Complete File" at its own settings. Expected values from
// tests/kymBase/analysis/HeartRateVariabilityOracle.py (run with
// VGF_DEMO_PLAYBACK=<Demo.kymply>): R peaks by scipy.signal.find_peaks on the file's
// ECG, the published definitions restated in numpy, each block's intervals a series
// of its own: 68 intervals, mean 832.0 ms, SDNN 17.08 ms (h = 5), RMSSD 23.32 ms, the
// longest interval 880 ms (HR Min 68.18 bpm); joined over the seam the mean would be
// 837.6, SDNN 49.9, RMSSD 70.4 and the longest 1216 ms.
#include <gtest/gtest.h>

#include <wx/choice.h>
#include <wx/textctrl.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ECGWindowSteps.h"
#include "OneChannelRecording.h"
#include "Vellograf/frame/DialogAnswers.h"
#include "acquisition/DemoPlaybackFile.h"
#include "analysis/ecg/ECGCalculationsDialog.h"

namespace ECGCalculationsDialogHRVTestFile
{
namespace
{
constexpr int ECG_COMMAND = 11137;
constexpr int FIRST_BLOCK = 7925;
constexpr int RESUMED_AT = 8050;

// The number after `label` in the report (NaN when there is none).
double ReportValue(const wxString& report, const wxString& label)
{
    const int at = report.Find(label);
    double value = NAN;
    if (at == wxNOT_FOUND ||
        !report.Mid(static_cast<size_t>(at) + label.length()).Trim(false).BeforeFirst(' ').ToCDouble(&value))
        return NAN;
    return value;
}

class ECGCalculationsDialogHRVTest : public COneChannelRecordingFixture
{
protected:
    void TearDown() override
    {
        CCalculationsDialogBase::SetFileChooser(nullptr);
        COneChannelRecordingFixture::TearDown();
    }

    void RecordDemoInTwoBlocks()
    {
        const std::vector<float> frames = MakeDemoPlaybackSamples();
        // Sample i of the recording, end to end: the file's own up to the seam, then
        // the file's from where the playback had gone on to.
        const auto channel = [&frames](int c) {
            return [&frames, c](int i) {
                const int at = i < FIRST_BLOCK ? i : i - FIRST_BLOCK + RESUMED_AT;
                return frames[static_cast<size_t>(at) * DemoPlaybackLayout::CHANNELS + c];
            };
        };
        RecordBlocks({{"ECG", 2.0, -1.0, true, channel(DemoPlaybackLayout::ECG), "mV"},
                      {"Blood Pressure", 160.0, 40.0, true, channel(DemoPlaybackLayout::PRESSURE), "mmHg"},
                      {"Respiration", 1.0, -0.25, true, channel(DemoPlaybackLayout::RESPIRATION), "L"}},
                     DemoPlaybackLayout::SPEED,
                     {{FIRST_BLOCK, wxDateTime()}, {DemoPlaybackLayout::FRAMES - RESUMED_AT, wxDateTime()}});
    }
};
} // namespace

// No R-R interval runs over the seam, on the HRV page and in its export: the values
// are those of the two blocks' series, the report says why the band powers are
// missing (no stretch of two minutes) and that the seam splits the series, and the
// export holds the 68 intervals, none of them the 1216 ms across the seam.
TEST_F(ECGCalculationsDialogHRVTest, NoIntervalRunsOverABlockSeamOfTheDemonstration)
{
    RecordDemoInTwoBlocks();
    ASSERT_EQ(Module().GetBlockList().size(), 2u);
    Command(ECG_COMMAND);
    auto* d = dynamic_cast<CECGcalculationsdialog*>(m_frame->GetAnalysisDialog(CECGcalculationsdialog::KIND));
    ASSERT_NE(d, nullptr);
    d->m_data_range_combo->SetSelection(2); // "Complete File"
    d->RequestBeatDetection();
    ecg_window::Calculate(d);
    ASSERT_EQ(d->m_groups.RealCycleCount(), 70);

    wxString report;
    ASSERT_TRUE(ecg_window::HrvMeanRate(d, report)) << report;
    EXPECT_NEAR(ReportValue(report, "MeanRR:"), 832.0, 1.0) << report;
    EXPECT_NEAR(ReportValue(report, "SDNN:"), 17.08, 1.0) << report;
    EXPECT_NEAR(ReportValue(report, "RMSSD:"), 23.32, 1.5) << report;
    EXPECT_NEAR(ReportValue(report, "MaxRR:"), 880.0, 8.0) << report;
    EXPECT_NEAR(ReportValue(report, "HR Min:"), 68.18, 0.7) << report;
    EXPECT_TRUE(report.Contains("LF, HF and LF/HF need 2 minutes of R-R intervals without a break; the longest here "
                                "lasts 30.")) << report;
    EXPECT_TRUE(report.Contains("LF/HF :\t  \n")) << report;
    EXPECT_TRUE(report.Contains("No R-R interval runs over the 1 block seam")) << report;

    const wxString path = wxString((m_dir.Path() / "demo_RR.csv").string());
    CCalculationsDialogBase::SetFileChooser([&](wxWindow*, const CCalculationsDialogBase::SFileRequest&) {
        return CCalculationsDialogBase::SFileChoice{true, path, 0};
    });
    CDialogAnswers answers;
    wxCommandEvent exportClick(wxEVT_BUTTON, 10120);
    exportClick.SetEventObject(d);
    d->ProcessWindowEvent(exportClick);
    EXPECT_EQ(answers.messages, std::vector<wxString>{"File Exported"});
    std::ifstream in(path.utf8_string());
    std::string line;
    ASSERT_TRUE(std::getline(in, line));
    EXPECT_EQ(line, "RR (ms)\r");
    std::vector<double> exported;
    while (std::getline(in, line))
        exported.push_back(std::stod(line));
    ASSERT_EQ(exported.size(), 68u);
    for (double rr : exported)
        EXPECT_LT(rr, 950.0);
    d->Close(true);
    Idle();
}

} // namespace ECGCalculationsDialogHRVTestFile
