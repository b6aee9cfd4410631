// The spirometer volume set-up: what OK stores for hand-worked entries (unit
// factors from 1 mmHg = 0.133322 kPa and 1 PSI = 6.894757 kPa; water vapour =
// humidity times the saturated pressure, 18.6 mmHg at 21 degrees, 30.0 at 29),
// a stored calibration kept, the dispatcher opening it, the Calibrate button
// on a displayed stroke and a damaged calibration file refused.
#include "channelfunctions/SpiroCalSetupDialog.h"

#include "../frame/DialogAnswers.h"
#include "RateSetupRecording.h"
#include "acquisition/AcquisitionSettings.h"
#include "analysis/CompChannelSettings.h"
#include "channelfunctions/FnSetupRegistry.h"
#include "channels/ChannelUnitsSettings.h"
#include "channels/DisplayChannel.h"
#include "channels/DisplayState.h"
#include "charts/KymBaseChart.h"
#include "shared/AppResources.h"
#include "support/FileBytes.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <memory>

namespace SpiroCalSetupDialogTestFile
{
namespace
{
CAcquisitionSettings Settings(int sub, std::vector<double> list)
{
    CAcquisitionSettings settings;
    settings.SetSpeed(10.0);
    settings.GetCompChannelSettings().resize(1);
    settings.GetComputedUnitsSettings().resize(1);
    CCompChannelSettings& d = settings.GetCompChannelSettings()[0];
    d.m_functionType = 4;
    d.m_functionOption = sub;
    d.m_extraParameters = std::move(list);
    return settings;
}

std::unique_ptr<CSpiroCalDlg> Open(CAcquisitionSettings& settings, CDisplayChannel* raw = nullptr)
{
    const int sub = settings.GetCompChannelSettings()[0].m_functionOption;
    auto dialog = std::make_unique<CSpiroCalDlg>(nullptr, sub);
    dialog->SetCompChSettingsToDialog(settings, raw, 0);
    return dialog;
}

std::vector<double> Stored(CAcquisitionSettings& settings, CSpiroCalDlg& dialog)
{
    CCompChannelSettings& record = settings.GetCompChannelSettings()[0];
    dialog.GetCompChSettingsFromDialog(record);
    return record.m_extraParameters;
}
} // namespace

TEST(SpiroCalSetupDialog, OkStoresTheValueListOfTheEntries)
{
    {
        // An empty list opens with the defaults and stores the 13 leading values.
        CAcquisitionSettings s = Settings(2, {});
        auto dialog = Open(s);
        EXPECT_EQ(dialog->GetPressure()->GetValue(), "760");
        EXPECT_EQ(dialog->GetHumidity()->GetValue(), "50");
        EXPECT_EQ(dialog->GetFlowHead()->GetStringSelection(), "300");
        EXPECT_EQ(Stored(s, *dialog), (std::vector<double>{760, 0, 0, 0, 0, 50, 0, 1, 1, 1, 0, 0, 1}));
        // The label with a degree sign is shown, not lost in conversion.
        bool found = false;
        for (wxWindow* child : dialog->GetChildren())
            if (auto* text = dynamic_cast<wxStaticText*>(child))
                found = found || text->GetLabel() == wxString::FromUTF8("Temperature of Exhaled Air (typ. 29°C)=");
        EXPECT_TRUE(found);
    }
    {
        // No atmosphere rows: the defaults whatever was stored.
        CAcquisitionSettings s = Settings(1, {700, 25, 10, 1, 30, 80, 0});
        auto dialog = Open(s);
        EXPECT_EQ(dialog->GetPressure(), nullptr);
        EXPECT_EQ(Stored(s, *dialog), (std::vector<double>{760, 0, 0, 1, 0, 50, 0, 1, 1, 1, 0, 1, 1}));
    }
    const struct
    {
        const char* text;
        int unit;
        double mmHg;
    } units[] = {{"1013", 1, 759.81458}, {"101.3", 2, 759.81458}, {"14.7", 3, 760.21158}};
    for (const auto& u : units)
    {
        CAcquisitionSettings s = Settings(2, {});
        auto dialog = Open(s);
        dialog->GetPressure()->ChangeValue(u.text);
        dialog->GetPressureUnit()->SetSelection(u.unit);
        dialog->GetInhaled()->ChangeValue("21");
        dialog->GetHumidity()->ChangeValue("60");
        const std::vector<double> list = Stored(s, *dialog);
        EXPECT_NEAR(list[0], u.mmHg, 1e-4) << u.text;
        EXPECT_NEAR(list[2], 11.16, 1e-9);
        // Reopened, the humidity comes back from index 5.
        auto again = Open(s);
        EXPECT_EQ(again->GetHumidity()->GetValue(), "60");
    }
    {
        // The mixing chamber: saturated at its temperature, inhaled equal to it.
        CAcquisitionSettings s = Settings(8, {});
        auto dialog = Open(s);
        EXPECT_EQ(dialog->GetResetMode(), nullptr);
        dialog->GetExhaled()->ChangeValue("29");
        const std::vector<double> list = Stored(s, *dialog);
        EXPECT_EQ(list[1], 29.0);
        EXPECT_NEAR(list[2], 30.0, 1e-9);
        EXPECT_EQ(list[4], 29.0);
    }
}

// A calibration on the default curve (113 values) survives an OK without a new
// calibration; a stored reset mode 2 clears the reset time at once.
TEST(SpiroCalSetupDialog, StoredCalibrationIsKept)
{
    // Water vapour as OK computes it: 55 % of 19.8 mmHg at 22 degrees.
    std::vector<double> list = {745, 22, 55.0 * 19.8 / 100.0, 3, 30, 55, 0, 0.01, 2, 0.42, 0, 0, 1};
    const std::vector<double> curve = spiro_calibration::DefaultCurve();
    list.insert(list.end(), curve.begin(), curve.end());
    CAcquisitionSettings s = Settings(2, list);
    CCompChannelSettings& record = s.GetCompChannelSettings()[0];
    record.SetParameter(1, 4.0);
    record.SetParameter(2, 2.0);
    record.m_expression = "head";
    auto dialog = Open(s);
    EXPECT_EQ(record.GetParameter(1), 0.0);
    EXPECT_EQ(dialog->GetFlowHead()->GetStringSelection(), "Calibrated");
    EXPECT_TRUE(dialog->GetFileLabel()->IsShown());
    EXPECT_FALSE(dialog->GetVoltsPerLiter()->IsShown());
    EXPECT_EQ(dialog->GetFileLabel()->GetLabel(), "head");
    EXPECT_EQ(Stored(s, *dialog), list);
    EXPECT_EQ(record.m_expression, "head");

    // "Vesk" forces the calibrated head and offers the internal sensor.
    dialog->GetFlowHead()->SetSelection(0);
    dialog->GetSpirometer()->SetSelection(3);
    dialog->UpdateControls();
    EXPECT_EQ(dialog->GetFlowHead()->GetSelection(), 3);
    EXPECT_FALSE(dialog->GetFlowHead()->IsShown());
    EXPECT_EQ(dialog->GetPressureSource()->GetCount(), 2u);
    dialog->GetSpirometer()->SetSelection(0);
    dialog->UpdateControls();
    EXPECT_EQ(dialog->GetPressureSource()->GetCount(), 1u);
}

class SpiroCalSetupDialogDisplay : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetDisplayState();
        DisplayState().m_num_data_points = 100;
        m_channel = std::make_unique<CDisplayChannel>(0u, DISPLAY_KIND_ANALOG, &m_units);
        m_channel->ResetDisplayBuffer(100, 1);
        // 10 samples of rest, a 20-sample stroke of 50 steps, rest.
        m_channel->AppendValue(0.0f, 10);
        m_channel->AppendValue(0.505f, 20);
        m_channel->AppendValue(0.0f, 70);
    }
    void TearDown() override
    {
        m_channel.reset();
        ResetDisplayState();
    }
    CChannelUnitsSettings m_units;
    std::unique_ptr<CDisplayChannel> m_channel;
};

// The dispatcher's row opens the dialog on the raw channel; pressing Calibrate
// there on an empty head loads the default curve and makes the stroke 2.94 L:
// factor 2.94 * 10 / (20 * 50 * c[50]).
TEST_F(SpiroCalSetupDialogDisplay, DispatcherOpensItAndCalibrateMakesTheStrokeTheSyringe)
{
    const CFnSetupRegistry::Row* row = CFnSetupRegistry::Get().Find(4, 1);
    ASSERT_NE(row, nullptr);
    ASSERT_EQ(row->outcome, CFnSetupRegistry::Outcome::Dialog);
    EXPECT_TRUE(row->needs_raw);
    EXPECT_NE(CFnSetupRegistry::Get().Find(4, 3)->title, row->title);

    CAcquisitionSettings settings = Settings(1, {});
    CCompChannelSettings& record = settings.GetCompChannelSettings()[0];
    CFnSetupCall call{settings, 0, record, nullptr, nullptr, m_channel.get(), "Spirometer Calibration Dialog"};
    CDialogAnswers answers;
    wxString status;
    wxString fileLabel;
    answers.answers.push_back([&](wxDialog* dialog) {
        auto* d = dynamic_cast<CSpiroCalDlg*>(dialog);
        if (!d)
            return static_cast<int>(wxID_ABORT);
        d->GetGraph()->SetCursorPositions(5.0f, 60.0f);
        d->GetFlowHead()->SetSelection(spiro_calibration::HEAD_CALIBRATED);
        d->UpdateControls();
        wxCommandEvent press(wxEVT_BUTTON, CSpiroCalDlg::ID_CALIBRATE);
        d->OnCalibrate(press);
        status = d->GetStatus()->GetLabel();
        fileLabel = d->GetFileLabel()->GetLabel();
        return static_cast<int>(wxID_OK);
    });
    ASSERT_EQ(row->handler(call), wxID_OK);
    ASSERT_EQ(answers.titles.size(), 1u);
    EXPECT_EQ(answers.titles[0], "Spirometer Calibration Dialog");
    EXPECT_TRUE(status.StartsWith("Calibration Completed!.")) << status;
    EXPECT_EQ(fileLabel, "Default Calibration Loaded.");
    const std::vector<double>& list = record.m_extraParameters;
    ASSERT_EQ(list.size(), 113u);
    EXPECT_EQ(list[3], 3.0);
    EXPECT_EQ(list[7], 0.01);
    EXPECT_EQ(list[8], 2.0);
    const double c50 = (39.6302465 - 0.00951 * 50 + 0.00097922 * 2500 - 0.00002889 * 125000 +
                        0.00000016651 * 6250000) / 1000.0;
    // The stroke sum is kept in single precision.
    EXPECT_NEAR(list[9], 2.94 * 10.0 / (20 * 50 * c50), 1e-5);
    EXPECT_NEAR(list[13 + 50], c50, 1e-15);
}

// "Baseline =" offers the button that takes the mean between the cursors:
// samples 5 to 24 hold 15 of 0.505, so (15 * 0.505) / 20 = 0.37875.
TEST_F(SpiroCalSetupDialogDisplay, BaselineToTheMeanBetweenTheCursors)
{
    CAcquisitionSettings settings = Settings(1, {});
    auto dialog = Open(settings, m_channel.get());
    wxWindow* button = dialog->FindWindow(CSpiroCalDlg::ID_SET_BASELINE);
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->IsShown());
    dialog->GetBaselineMode()->SetSelection(1);
    dialog->UpdateBaselineControls();
    EXPECT_TRUE(button->IsShown());
    dialog->GetGraph()->SetCursorPositions(25.0f, 5.0f);
    wxCommandEvent press(wxEVT_BUTTON, CSpiroCalDlg::ID_SET_BASELINE);
    dialog->OnSetBaselineToMean(press);
    EXPECT_EQ(dialog->GetBaseline()->GetValue(), "0.37875");
    // A cursor beyond the display changes nothing.
    dialog->GetGraph()->SetCursorPositions(5.0f, 100.0f);
    dialog->OnSetBaselineToMean(press);
    EXPECT_EQ(dialog->GetBaseline()->GetValue(), "0.37875");
}

// A damaged file is refused with its fault and the calibration held stays; a
// good one replaces it, with its name shown; another extension is ignored.
TEST_F(SpiroCalSetupDialogDisplay, CalibrationFileLoadAndSave)
{
    CTempDir dir;
    CAcquisitionSettings settings = Settings(1, {0, 0, 0, 3, 0, 50, 0, 0.02, 1, 3.5, 1, 1, 1, 0.1, 0.2});
    auto dialog = Open(settings, m_channel.get());
    ASSERT_EQ(dialog->GetCurve().conductance, (std::vector<double>{0.1, 0.2}));
    test_files::WriteFile(dir.Path() / "bad.kymfcd", "FLOW_CAL_STEP_VOLTAGE, abc\r\nEND_FLOW_CAL_FILE\r\n");
    {
        CDialogAnswers answers;
        EXPECT_FALSE(dialog->LoadCalibrationFile(wxString((dir.Path() / "bad.kymfcd").string())));
        ASSERT_EQ(answers.messages.size(), 1u);
        EXPECT_TRUE(answers.messages[0].Contains("the step voltage \"abc\" is not a positive number"))
            << answers.messages[0];
    }
    EXPECT_EQ(dialog->GetCurve().conductance, (std::vector<double>{0.1, 0.2}));
    EXPECT_EQ(dialog->GetCurve().step, 0.02);

    const wxString saved = wxString((dir.Path() / "mine.kymfcd").string());
    ASSERT_TRUE(dialog->SaveCalibrationFile(saved));
    const std::string bytes = test_files::ReadFile(dir.Path() / "mine.kymfcd");
    EXPECT_EQ(bytes, "FLOW_CAL_STEP_VOLTAGE, 0.0200000000000000\r\n"
                     "FLOW_CAL_VOLUME_FACTOR, 3.5000000000000000\r\n"
                     "FLOW_CAL_CONDUCTANCE_VCTR, 0.1000000000000000, 0.2000000000000000, \r\n"
                     "END_FLOW_CAL_FILE\r\n");
    test_files::WriteFile(dir.Path() / "other.kymfcd",
                          "FLOW_CAL_STEP_VOLTAGE, 0.005\r\nFLOW_CAL_CONDUCTANCE_VCTR, 0.3, \r\nEND_FLOW_CAL_FILE\r\n");
    EXPECT_FALSE(dialog->LoadCalibrationFile(wxString((dir.Path() / "other.KYMFCD").string())));
    ASSERT_TRUE(dialog->LoadCalibrationFile(wxString((dir.Path() / "other.kymfcd").string())));
    EXPECT_EQ(dialog->GetCurve().conductance, (std::vector<double>{0.3}));
    EXPECT_EQ(dialog->GetCurve().step, 0.005);
    EXPECT_EQ(dialog->GetCurve().version, 1);
    EXPECT_EQ(dialog->GetFileLabel()->GetLabel(), "other");
}
// From the channel's menu with the document: the dialog opens on the flow
// channel's display (1000 samples, cursors at 20 and 980) and calibrates a
// stored flat curve (0.04 per step of 0.01 V) from two syringe strokes of 1 V,
// 1 s and 1.5 s long at 100/s. After the 13-sample smoothing the larger
// stroke's steps sum to 599.52 (a plain 150 * 100 * 0.04 = 600, less the
// truncated ramps; numpy over the same steps), so the factor is 294 / 599.52.
class SpiroCalSetupDialogDocument : public CRateSetupRecordingFixture
{
};

TEST_F(SpiroCalSetupDialogDocument, OpensFromTheDispatcherOnTheFlowChannel)
{
    Record(100, 1000, {{"Flow", "V", 2.0, -2.0, [](int i) {
                            return (i >= 200 && i < 300) || (i >= 500 && i < 650) ? 1.0f : 0.0f;
                        }}});
    CCompChannelSettings volume;
    volume.m_functionType = 4;
    volume.m_functionOption = 1;
    volume.m_sourceChannels[0] = 0;
    volume.SetParameter(3, 1.0);
    volume.m_extraParameters = {760, 0, 0, 3, 0, 50, 0, 0.01, 2, 1.0, 0, 1, 1};
    volume.m_extraParameters.insert(volume.m_extraParameters.end(), 200, 0.04);
    CAcquisitionSettings settings = WithComputed({volume});
    CDialogAnswers answers;
    answers.answers.push_back([](wxDialog* shown) {
        auto* dialog = dynamic_cast<CSpiroCalDlg*>(shown);
        EXPECT_NE(dialog, nullptr);
        if (!dialog)
            return static_cast<int>(wxID_CANCEL);
        EXPECT_TRUE(dialog->GetGraph()->IsShown());
        int mode = 0;
        int points = 0;
        std::vector<float> cursors;
        dialog->GetGraph()->GetCursorSettings(mode, cursors, points);
        EXPECT_EQ(cursors, (std::vector<float>{20.0f, 980.0f}));
        wxCommandEvent press(wxEVT_BUTTON, CSpiroCalDlg::ID_CALIBRATE);
        dialog->OnCalibrate(press);
        EXPECT_EQ(dialog->GetStatus()->GetLabel(), "Calibration Completed!. Volume factor 0.490392 from 2 strokes.");
        return static_cast<int>(wxID_OK);
    });
    AppResources::OnFnSetup(&settings, 128 + static_cast<int>(settings.GetCompChannelSettings().size()) - 1, m_frame,
                            m_doc.get());
    ASSERT_EQ(answers.titles.size(), 1u);
    EXPECT_EQ(answers.titles[0], "Spirometer Calibration Dialog");
    const std::vector<double>& list = settings.GetCompChannelSettings().back().m_extraParameters;
    ASSERT_EQ(list.size(), 213u);
    EXPECT_NEAR(list[9], 0.49039229787500904, 1e-12);
}
} // namespace SpiroCalSetupDialogTestFile
