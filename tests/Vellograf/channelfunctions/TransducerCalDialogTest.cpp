// The temperature transducer calibration. Expected temperatures and corrections
// are worked out by hand (numpy) from the MV-366 table of the transducer data
// sheet: V(t) interpolates the table, T(v) is the segment plus truncated
// hundredths.
#include "channelfunctions/TransducerCalDialog.h"

#include "../frame/DialogAnswers.h"
#include "analysis/CompChannelSettings.h"
#include "channelfunctions/FnSetupRegistry.h"
#include "channels/ChannelUnitsSettings.h"
#include "channels/DisplayChannel.h"
#include "channels/DisplayState.h"
#include "charts/ChartEvents.h"
#include "charts/KymBaseChart.h"
#include "computed/SensorTables.h"
#include "shared/AppResources.h"
#include "acquisition/AcquisitionSettings.h"

#include <gtest/gtest.h>
#include <wx/choice.h>

#include <memory>

namespace TransducerCalDialogTestFile
{
using D = CTransducerCalDialog;
const D::Table& MV366 = vgf::sensor_tables::VOLTAGE_V0;

// Raw values of 20.505 and 35.255 degrees C on MV-366 (V(t) by hand).
constexpr double RAW_LEFT = -2.9727318629560004;
constexpr double RAW_RIGHT = 0.9242504262540006;

TEST(TransducerCalDialog, TemperatureOfAValue)
{
    struct Case
    {
        const char* name;
        double value;
        bool fahrenheit;
        double expected;
    };
    const double nearly26 = -1.5102939196535; // 99.9 % of the way from 25 to 26
    const Case cases[] = {
        {"hundredths are truncated", nearly26, false, 25.99},
        {"on an entry", -5.6293584638, false, 10.0},
        {"below the table: first segment extended", -8.0, false, -1.06},
        {"above the table: last segment extended", 5.0, false, 53.02},
        {"zero volts", 0.0, false, 31.69},
        {"Fahrenheit", nearly26, true, 25.99 * 1.8 + 32.0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(D::ValueToTemperature(MV366, c.value, c.fahrenheit), c.expected, 1e-9) << c.name;
    EXPECT_NEAR(D::TemperatureToValue(MV366, 25.5), -1.7771428571 + 0.5 * (-1.5100268036 + 1.7771428571), 1e-12);
    EXPECT_NEAR(D::TemperatureToValue(MV366, 52.0), 4.1567427336 + 3.0 * (4.3661172105 - 4.1567427336), 1e-12);
}

class TransducerCalDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetDisplayState();
        DisplayState().m_num_data_points = 1000;
        m_channel = std::make_unique<CDisplayChannel>(0u, DISPLAY_KIND_ANALOG, &m_units);
        m_channel->ResetDisplayBuffer(1000, 1);
        m_channel->AppendValue(static_cast<float>(RAW_LEFT), 500);
        m_channel->AppendValue(static_cast<float>(RAW_RIGHT), 500);
        m_definition.m_functionType = 21;
        m_definition.m_functionOption = 0;
        m_definition.m_parameters[1] = 1.0;
    }
    void TearDown() override
    {
        m_channel.reset();
        ResetDisplayState();
    }
    std::unique_ptr<D> Open()
    {
        auto dialog = std::make_unique<D>(nullptr);
        dialog->SetCompChSettingsToDialog(m_definition, m_channel.get());
        return dialog;
    }

    CChannelUnitsSettings m_units;
    std::unique_ptr<CDisplayChannel> m_channel;
    CCompChannelSettings m_definition;
};

// Filling: the cursors at 1/10, 3/10, 6/10, 8/10 of 1000 samples, the measured
// temperatures of the two halves, the entered ones equal for an uncalibrated
// channel; Fahrenheit when stored so.
TEST_F(TransducerCalDialogTest, FillMeasuresBetweenTheCursorPairs)
{
    {
        auto dialog = Open();
        EXPECT_EQ(dialog->GetTitle(), "Transducer Calibration Dialog");
        EXPECT_EQ(dialog->GetCursorPositions(), (std::vector<float>{100, 300, 600, 800}));
        EXPECT_EQ(dialog->GetUnitsChoice()->GetSelection(), 0);
        EXPECT_EQ(dialog->GetMeasured(false)->GetText()->GetValue(), "20.5");
        EXPECT_EQ(dialog->GetMeasured(true)->GetText()->GetValue(), "35.25");
        EXPECT_EQ(dialog->GetEntered(false)->GetValue(), 20.5);
        EXPECT_EQ(dialog->GetEntered(true)->GetValue(), 35.25);
    }
    m_definition.m_parameters[0] = 1.0;
    auto dialog = Open();
    EXPECT_EQ(dialog->GetUnitsChoice()->GetStringSelection(), "Fahrenheit");
    EXPECT_NEAR(dialog->GetMeasured(false)->GetValue(), 20.5 * 1.8 + 32.0, 1e-9);
    EXPECT_NEAR(dialog->GetMeasured(true)->GetValue(), 35.25 * 1.8 + 32.0, 1e-9);
}

// Dragging a cursor (the chart's event) measures again; a pair on one sample
// has no samples between and reads 0 V (31.69 degrees C on MV-366); a mean below
// the table shows as 0, the spin control's lower end.
TEST_F(TransducerCalDialogTest, CursorDragMeasuresAgain)
{
    auto dialog = Open();
    auto drag = [&](std::vector<float> positions) {
        dialog->GetChart()->SetCursorValues(1, positions, 1000, {}, true, {}, *wxBLUE);
        wxCommandEvent event(wxEVT_CHART_CURSOR_MOVED, D::ID_CHART);
        event.SetEventObject(dialog->GetChart());
        dialog->GetChart()->ProcessWindowEvent(event);
    };
    drag({600, 800, 100, 300}); // the pairs are sorted: left is still 100..300
    EXPECT_EQ(dialog->GetMeasured(false)->GetValue(), 20.5);
    drag({200, 200, 400, 700}); // left pair on one sample; right pair across both halves
    EXPECT_EQ(dialog->GetMeasured(false)->GetValue(), 31.69);
    // (100 x RAW_LEFT + 200 x RAW_RIGHT) / 300 = -0.374744..., between 30 and 31 degrees.
    EXPECT_EQ(dialog->GetMeasured(true)->GetValue(), 30.26);
    m_channel->ResetDisplayBuffer(1000, 1);
    m_channel->AppendValue(-9.0f, 1000);
    auto cold = Open();
    EXPECT_EQ(cold->GetMeasured(false)->GetValue(), 0.0);
}

// OK: the correction that turns the measured places into the entered ones
// (slope and offset by hand), identity when the entries give none, and the
// calibration stored before kept when nothing is changed.
TEST_F(TransducerCalDialogTest, ReadBackComputesTheCorrection)
{
    struct Case
    {
        const char* name;
        double storedSlope, storedOffset;
        int units;
        double enteredLeft, enteredRight;
        double slope, offset, tolerance;
    };
    const Case cases[] = {
        {"entered 22 and 37", 1.0, 0.0, 0, 22.0, 37.0, 1.0116004377666232, 0.43170516615432253, 1e-9},
        {"nothing changed", 1.0, 0.0, 0, -1, -1, 1.0, 0.0, 0.0},
        {"equal entered temperatures", 1.0, 0.0, 0, 30.0, 30.0, 1.0, 0.0, 0.0},
        // 22 and 37 degrees C entered in F: the same correction.
        {"Fahrenheit", 1.0, 0.0, 1, 22.0 * 1.8 + 32.0, 37.0 * 1.8 + 32.0, 1.0116004377666232, 0.43170516615432253,
         1e-6},
        // Reopening a calibrated channel and pressing OK keeps its calibration
        // (to the hundredth of a degree the temperatures are shown with).
        {"calibration kept", 1.0116004377666232, 0.43170516615432253, 0, -1, -1, 1.0116004377666232,
         0.43170516615432253, 3e-3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_definition.m_parameters[0] = c.units;
        m_definition.m_parameters[1] = c.storedSlope;
        m_definition.m_parameters[2] = c.storedOffset;
        auto dialog = Open();
        if (c.enteredLeft >= 0)
        {
            dialog->GetEntered(false)->SetValue(c.enteredLeft);
            dialog->GetEntered(true)->SetValue(c.enteredRight);
        }
        CCompChannelSettings d = m_definition;
        dialog->GetCompChSettingsFromDialog(d);
        EXPECT_EQ(d.m_parameters[0], c.units);
        EXPECT_NEAR(d.m_parameters[1], c.slope, c.tolerance);
        EXPECT_NEAR(d.m_parameters[2], c.offset, c.tolerance);
        EXPECT_EQ(d.m_functionOption, 0);
    }
}

// Switching the units converts the entered temperatures with the measured ones,
// so that they still describe the same places.
TEST_F(TransducerCalDialogTest, UnitsSwitchConvertsBothPairs)
{
    auto dialog = Open();
    dialog->GetEntered(false)->SetValue(22.0);
    dialog->GetUnitsChoice()->SetSelection(1);
    wxCommandEvent event(wxEVT_CHOICE, D::ID_UNITS);
    event.SetInt(1);
    event.SetEventObject(dialog->GetUnitsChoice());
    dialog->GetUnitsChoice()->ProcessWindowEvent(event);
    EXPECT_NEAR(dialog->GetMeasured(false)->GetValue(), 68.9, 1e-9);
    EXPECT_NEAR(dialog->GetEntered(false)->GetValue(), 71.6, 1e-9);
    EXPECT_NEAR(dialog->GetEntered(true)->GetValue(), 95.45, 1e-9);
}

// The dispatcher's row: opens with the raw channel; without one (the preferences
// page) nothing opens and nothing is said; the falling MV-BIO table has no dialog.
TEST_F(TransducerCalDialogTest, DispatcherRow)
{
    const CFnSetupRegistry::Row* row = CFnSetupRegistry::Get().Find(21, 1);
    ASSERT_NE(row, nullptr);
    ASSERT_EQ(row->outcome, CFnSetupRegistry::Outcome::Dialog);
    EXPECT_TRUE(row->needs_raw);
    EXPECT_NE(CFnSetupRegistry::Get().Find(21, 2)->outcome, CFnSetupRegistry::Outcome::Dialog);

    CAcquisitionSettings settings;
    settings.GetCompChannelSettings().assign(1, m_definition);
    settings.GetComputedUnitsSettings().resize(1);
    CCompChannelSettings& definition = settings.GetCompChannelSettings()[0];
    {
        CDialogAnswers answers;
        AppResources::OnFnSetup(&settings, 128, nullptr, nullptr);
        EXPECT_TRUE(answers.titles.empty());
        EXPECT_TRUE(answers.messages.empty());
    }
    CFnSetupCall call{settings, 0, definition, nullptr, nullptr, m_channel.get(), "Transducer Calibration Dialog"};
    CDialogAnswers answers;
    answers.answers.push_back([](wxDialog* dialog) {
        auto* d = dynamic_cast<D*>(dialog);
        if (!d)
            return static_cast<int>(wxID_ABORT);
        d->GetEntered(false)->SetValue(22.0);
        d->GetEntered(true)->SetValue(37.0);
        return static_cast<int>(wxID_OK);
    });
    EXPECT_EQ(row->handler(call), wxID_OK);
    EXPECT_NEAR(definition.m_parameters[1], 1.0116004377666232, 1e-9);
    EXPECT_NEAR(definition.m_parameters[2], 0.43170516615432253, 1e-9);
}
} // namespace TransducerCalDialogTestFile
