// The heart-rate (QRS) set-up dialog: the preview is the beat detector's output
// over the ECG's displayed samples, the same as the QRS-detector channel gives
// on them, scaled to a largest value of 1; the band's lines and spins in the
// detector's units; what OK writes; and the rate the channel computes with the
// band set by dragging, against the rate of the recorded beats worked out by
// hand (250 samples per second, a beat every 200 samples: 60 x 250 / 200 = 75).
#include "channelfunctions/QRSRateSetupDlg.h"

#include "../frame/DialogAnswers.h"
#include "RateSetupRecording.h"
#include "SpinDoubleActions.h"
#include "analysis/CompChannelSettings.h"
#include "channels/ChannelUnitsSettings.h"
#include "charts/ChartEvents.h"
#include "charts/KymBaseChart.h"
#include "computed/KymOnlineGenericFn.h"
#include "DiagnosticLines.h"
#include "shared/AppResources.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/stattext.h>

#include <algorithm>
#include <array>

namespace QRSRateSetupDlgTestFile
{
using D = CQRSRateSetupDlg;
using namespace setup_harness;

CCompChannelSettings Rate(double p1, double p2, int ecg = 0)
{
    CCompChannelSettings d;
    d.m_functionType = 11;
    d.m_functionOption = 9;
    d.m_samplingRate = 250.0;
    d.m_sourceChannels[0] = ecg;
    d.m_parameters[0] = p1;
    d.m_parameters[1] = p2;
    d.m_parameters[2] = 60.0;
    d.m_parameters[3] = 3.0;
    return d;
}

CSpinDouble* Spin(D& dialog, int id)
{
    return dynamic_cast<CSpinDouble*>(wxWindow::FindWindowById(id, &dialog));
}
void Drag(D& dialog, float first, float second)
{
    dialog.GetChart()->m_cursor_pos[0] = first;
    dialog.GetChart()->m_cursor_pos[1] = second;
    wxCommandEvent moved(wxEVT_CHART_CURSOR_MOVED, D::ID_CHART);
    dialog.GetChart()->ProcessWindowEvent(moved);
}

// The channel function the definition makes, run over the samples as while recording.
std::vector<float> RunLive(CCompChannelSettings d, const std::vector<float>& ecg)
{
    int32_t code = 0;
    std::unique_ptr<CKymOnlineGenericFn> function = BuildOnlineFunction(d, nullptr, code);
    std::vector<float> out;
    if (!function)
        return out;
    std::array<float, CKymOnlineGenericFn::FRAME_SIZE> frame{};
    for (float v : ecg)
    {
        frame[0] = v;
        out.push_back(function->Calculate(frame.data()));
    }
    return out;
}

TEST(QRSRateSetupDlg, BandFromTheCallersRangeAndPreview)
{
    // A largest detector output of 2: 0.6 and 0.2 are the band 0.4 +- 0.2, that
    // is 20 % +- 10 % of the height.
    const std::vector<float> preview = {0.0f, 0.5f, 1.0f, 0.25f};
    D dialog(nullptr);
    dialog.SetCompChSettingsToDialog(Rate(0.6, 0.2), "", 2.0f, 0.0f, preview.data(), 4);
    EXPECT_NEAR(Spin(dialog, D::ID_THRESHOLD)->GetValue(), 0.4, 1e-6);
    EXPECT_NEAR(Spin(dialog, D::ID_TOLERANCE)->GetValue(), 0.4, 1e-6);
    EXPECT_TRUE(dialog.IsPreviewShown());
    EXPECT_NEAR(dialog.GetChart()->m_cursor_pos[0], -0.4f, 1e-6);
    EXPECT_NEAR(dialog.GetChart()->m_cursor_pos[1], -0.8f, 1e-6);
    EXPECT_EQ(dialog.GetChart()->GetCursorMode(), 2);
    EXPECT_EQ(dialog.GetChart()->GetCursorCount(), 2);
    // To the very bottom: 1 %; to the top: 99 %. Each line stays the one dragged.
    Drag(dialog, -1.0f, 1.0f);
    EXPECT_NEAR(Spin(dialog, D::ID_THRESHOLD)->GetValue(), 1.0, 1e-6);
    EXPECT_NEAR(Spin(dialog, D::ID_TOLERANCE)->GetValue(), 1.96, 1e-6);
    EXPECT_NEAR(dialog.GetChart()->m_cursor_pos[0], -0.98f, 1e-6);
    EXPECT_NEAR(dialog.GetChart()->m_cursor_pos[1], 0.98f, 1e-6);
    // Typing moves the lines: 1.5 with 0.2 is 80 % and 70 %.
    ASSERT_TRUE(TypeNumber("1.5")(Spin(dialog, D::ID_THRESHOLD)));
    ASSERT_TRUE(TypeNumber("0.2")(Spin(dialog, D::ID_TOLERANCE)));
    EXPECT_NEAR(dialog.GetChart()->m_cursor_pos[0], 0.4f, 1e-6);
    EXPECT_NEAR(dialog.GetChart()->m_cursor_pos[1], 0.6f, 1e-6);
    // Two lines on one another, the lower taken and dragged up (the chart takes the
    // later one of two it hits): it goes on following the pointer above the other.
    D both(nullptr);
    both.SetCompChSettingsToDialog(Rate(0.02, 0.02), "", 2.0f, 0.0f, preview.data(), 4);
    for (float pointer : {-0.9f, -0.5f, 0.0f, 0.3f})
    {
        both.GetChart()->m_cursor_pos[1] = pointer;
        wxCommandEvent moved(wxEVT_CHART_CURSOR_MOVED, D::ID_CHART);
        both.GetChart()->ProcessWindowEvent(moved);
        EXPECT_NEAR(both.GetChart()->m_cursor_pos[1], pointer, 1e-6);
        EXPECT_NEAR(both.GetChart()->m_cursor_pos[0], -0.98f, 1e-6);
    }
    // Without samples there is no preview.
    D bare(nullptr);
    bare.SetCompChSettingsToDialog(Rate(0.6, 0.2), "bpm", 2.0f, 0.0f, nullptr, 0);
    EXPECT_FALSE(bare.IsPreviewShown());
}

TEST(QRSRateSetupDlg, OkWritesAbsoluteLevelsAndTheFiveExtras)
{
    struct Row
    {
        const char* name;
        std::vector<double> extra;
        std::vector<double> written;
    };
    const Row rows[] = {
        {"averaging hidden but kept, cut to whole seconds", {3.7, 1, 40, 200, 1}, {3, 1, 40, 200, 1}},
        {"four values: no compensation", {0, 1, 40, 200}, {0, 1, 40, 200, 0}},
        {"none", {}, {0, 0, 0, 0, 0}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        CCompChannelSettings d = Rate(3.0, 1.0);
        d.m_extraParameters = row.extra;
        D dialog(nullptr);
        dialog.SetCompChSettingsToDialog(d, "", 10.0f, 0.0f, nullptr, 0);
        EXPECT_FALSE(dialog.IsAveragingShown());
        dialog.GetCompChSettingsFromDialog(d);
        EXPECT_EQ(d.m_parameters[0], 3.0);
        EXPECT_EQ(d.m_parameters[1], 1.0);
        EXPECT_EQ(d.m_parameters[2], -1.0) << "always -1, whatever the record held";
        EXPECT_EQ(d.m_parameters[3], -1.0);
        EXPECT_EQ(d.m_extraParameters, row.written);
        EXPECT_EQ(d.m_sourceChannels[0], 0) << "the ECG is not changed";
    }
}

// A channel from an older file opens on the classic detector it was set up on; ticking
// "QRS detector" gives it the QRS detector's band (0.5 to 1) and OK writes both, with
// the detector named in the sixth extra parameter; a new channel opens on it.
TEST(QRSRateSetupDlg, TheDetectorIsChosenWithItsBand)
{
    CCompChannelSettings d = Rate(3.0, 1.0);
    d.m_extraParameters = {0, 1, 40, 200, 0};
    D dialog(nullptr);
    dialog.SetCompChSettingsToDialog(d, "", 10.0f, 0.0f, nullptr, 0);
    auto* check = dynamic_cast<wxCheckBox*>(wxWindow::FindWindowById(D::ID_QRS_DETECTOR, &dialog));
    ASSERT_NE(check, nullptr);
    EXPECT_FALSE(check->GetValue());
    check->SetValue(true);
    wxCommandEvent ticked(wxEVT_CHECKBOX, D::ID_QRS_DETECTOR);
    ticked.SetInt(1);
    dialog.ProcessWindowEvent(ticked);
    dialog.GetCompChSettingsFromDialog(d);
    EXPECT_EQ(d.m_parameters[0], 1.0);
    EXPECT_EQ(d.m_parameters[1], 0.5);
    EXPECT_EQ(d.m_extraParameters, (std::vector<double>{0, 1, 40, 200, 0, 1}));

    CCompChannelSettings fresh = Rate(1.0, 0.5);
    fresh.m_extraParameters = {1, 0, 0, 0, 0, 1};
    D second(nullptr);
    second.SetCompChSettingsToDialog(fresh, "", 10.0f, 0.0f, nullptr, 0);
    auto* tick = dynamic_cast<wxCheckBox*>(wxWindow::FindWindowById(D::ID_QRS_DETECTOR, &second));
    ASSERT_NE(tick, nullptr);
    EXPECT_TRUE(tick->GetValue());
}

// Opened from the preferences (no document): the computed channel's own range
// (0 to 200 bpm) does not cut detector levels beyond it.
TEST(QRSRateSetupDlg, DispatcherWithoutADocumentKeepsLevelsBeyondTheChannelsRange)
{
    CAcquisitionSettings settings;
    settings.SetSpeed(250.0);
    settings.GetCompChannelSettings().assign(1, Rate(5000.0, 3000.0));
    settings.GetComputedUnitsSettings().resize(1);
    settings.GetComputedUnitsSettings()[0].SetUnits("bpm");
    settings.GetComputedUnitsSettings()[0].SetTop(200.0);
    settings.GetComputedUnitsSettings()[0].SetBottom(0.0);
    CDialogAnswers answers;
    answers.answers.push_back([](wxDialog* shown) {
        auto* dialog = dynamic_cast<D*>(shown);
        EXPECT_NE(dialog, nullptr);
        if (dialog)
        {
            EXPECT_FALSE(dialog->IsPreviewShown());
            EXPECT_EQ(dynamic_cast<wxStaticText*>(wxWindow::FindWindowById(D::ID_THRESHOLD_UNIT, dialog))->GetLabel(),
                      "bpm");
        }
        return static_cast<int>(wxID_OK);
    });
    AppResources::OnFnSetup(&settings, 128, nullptr, nullptr);
    ASSERT_EQ(answers.titles.size(), 1u);
    EXPECT_EQ(answers.titles[0], "QRS Rate Setup");
    const CCompChannelSettings& after = settings.GetCompChannelSettings()[0];
    EXPECT_EQ(after.m_parameters[0], 5000.0);
    EXPECT_EQ(after.m_parameters[1], 3000.0);
    EXPECT_EQ(after.m_parameters[2], -1.0);
}

class QRSRateSetupDlgTest : public CRateSetupRecordingFixture
{
protected:
    // Beats every 200 samples from sample 100: a 20-sample triangle to 1 mV over a
    // baseline of 1 mV (as tests/kymBase/computed/RateAfterPauseTest.cpp).
    void SetUp() override
    {
        CRateSetupRecordingFixture::SetUp();
        Record(250, 3000, {{"ECG", "mV", 3.0, 0.0, [](int i) {
                                const int k = (i - 100) % 200;
                                if (i < 100 || k >= 20)
                                    return 1.0f;
                                return 1.0f + static_cast<float>(k < 10 ? k : 20 - k) * 0.1f;
                            }}});
        ASSERT_NE(Display(0), nullptr);
    }
    CAcquisitionSettings m_settings;
    std::unique_ptr<D> Open(const CCompChannelSettings& d)
    {
        m_settings = WithComputed({d});
        auto dialog = std::make_unique<D>(m_frame);
        dialog->SetSourceChannels(m_settings, m_doc.get(), 0);
        return dialog;
    }
};

TEST_F(QRSRateSetupDlgTest, PreviewIsTheDetectorChannelsOutputScaledToOne)
{
    auto dialog = Open(Rate(2.0, 0.5));
    ASSERT_TRUE(dialog->IsPreviewShown());
    // The QRS-detector channel (cardiac sub-type 8) on the displayed samples.
    CCompChannelSettings detector = Rate(0, 0);
    detector.m_functionOption = 8;
    std::vector<float> shown;
    for (int i = 0; i < 3000; ++i)
        shown.push_back(Display(0)->GetValueAt(i));
    ASSERT_EQ(shown, m_samples[0]) << "the display holds the whole recording";
    const std::vector<float> expected = RunLive(detector, shown);
    ASSERT_EQ(dialog->GetDetectorOutput(), expected);
    const float top = *std::max_element(expected.begin(), expected.end());
    ASSERT_GT(top, 0.0f);
    EXPECT_EQ(dialog->GetRangeTop(), top);
    EXPECT_EQ(dialog->GetRangeBottom(), 0.0f);
    ASSERT_EQ(dialog->GetPreview().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        ASSERT_FLOAT_EQ(dialog->GetPreview()[i], expected[i] / top) << i;
    // Opened from the document the unit labels are empty.
    EXPECT_EQ(dynamic_cast<wxStaticText*>(wxWindow::FindWindowById(D::ID_TOLERANCE_UNIT, dialog.get()))->GetLabel(),
              "");
}

TEST_F(QRSRateSetupDlgTest, BandDraggedOnThePreviewCountsTheRecordedBeats)
{
    auto dialog = Open(Rate(2.0, 0.5));
    const float top = dialog->GetRangeTop();
    // The lines at 40 % and 20 % of the largest output: 0.3 top with 0.2 top.
    Drag(*dialog, -0.2f, -0.6f);
    EXPECT_NEAR(Spin(*dialog, D::ID_THRESHOLD)->GetValue(), 0.3 * top, 1e-5 * top);
    EXPECT_NEAR(Spin(*dialog, D::ID_TOLERANCE)->GetValue(), 0.2 * top, 1e-5 * top);
    CCompChannelSettings d = m_settings.GetCompChannelSettings()[0];
    dialog->GetCompChSettingsFromDialog(d);
    EXPECT_NEAR(d.m_parameters[0], 0.4 * top, 1e-5 * top);
    EXPECT_NEAR(d.m_parameters[1], 0.2 * top, 1e-5 * top);
    const std::vector<float> rate = RunLive(d, m_samples[0]);
    ASSERT_EQ(rate.size(), 3000u);
    // From the second beat's detection on, 75 per minute.
    for (int i = 400; i < 3000; i += 50)
        EXPECT_FLOAT_EQ(rate[static_cast<size_t>(i)], 75.0f) << i;
}

// Without the ECG's display there is no preview and the range is 0 to 0: the
// stored levels come back unchanged.
TEST_F(QRSRateSetupDlgTest, WithoutTheEcgsDisplayTheStoredLevelsStay)
{
    auto dialog = Open(Rate(5000.0, 3000.0, 9));
    EXPECT_FALSE(dialog->IsPreviewShown());
    EXPECT_EQ(dialog->GetRangeTop(), 0.0f);
    EXPECT_EQ(dialog->GetRangeBottom(), 0.0f);
    Drag(*dialog, 0.5f, -0.5f);
    CCompChannelSettings d = m_settings.GetCompChannelSettings()[0];
    dialog->GetCompChSettingsFromDialog(d);
    EXPECT_EQ(d.m_parameters[0], 5000.0);
    EXPECT_EQ(d.m_parameters[1], 3000.0);
}

TEST_F(QRSRateSetupDlgTest, DiagnosticLineOfTheFourParameters)
{
    auto dialog = Open(Rate(0.6, 0.2, 9));
    CCompChannelSettings back;
    EXPECT_EQ(DiagnosticLinesOf([&] { dialog->GetCompChSettingsFromDialog(back); }), "CQRSRateSetupDlg::GetCompChSettingsFromDialog: param1 = 0.600000 param2 = 0.200000 param3 = "
                    "-1.000000 param4 = -1.000000\n");
}
} // namespace QRSRateSetupDlgTestFile
