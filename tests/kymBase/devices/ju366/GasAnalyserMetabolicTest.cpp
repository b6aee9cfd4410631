// A metabolic test recorded from the simulated QV-VeskPro through the
// recording module (100 samples/s, the protocol ten and five times faster) and
// calculated breath by breath and by mixing chamber: VO2, VCO2, RER, VE and
// the breathing rate of each period, and the two-line anaerobic threshold,
// against the exchange the simulated subject is stated to breathe, worked by
// hand (ExerciseTestPhysiology.h). The volume is the flow head's pressure
// integrated here with the simulated head's 0.5 L/s per cmH2O. And the
// JZ-366's flow input, breath by breath the same subject.
#include "acquisition/AcquisitionModule.h"
#include "acquisition/AcquisitionSettings.h"
#include "analysis/AutoMarkCalculation.h"
#include "analysis/MetabolicThreshold.h"
#include "analysis/OfflineCalcData.h"
#include "analysis/SegmentMarks.h"
#include "platform/usb/SimulatedBreathing.h"
#include "platform/usb/SimulatedGasAnalyserRecorder.h"
#include "platform/usb/SimulatedLns366Recorder.h"

#include "support/ExerciseTestPhysiology.h"
#include "support/RecorderDriverFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace GasAnalyserMetabolicTestFile
{
namespace
{
constexpr double RATE = 100.0;
constexpr int CHANNELS = 7;
constexpr double WEIGHT = 75.0;

class GasAnalyserMetabolicTest : public CRecorderDriverTest
{
protected:
    // Records `seconds` of the analyser's seven inputs; flow, O2 and CO2 out.
    // Breath by breath takes the gases unfiltered (their second modes): the
    // filtered ones smooth each breath's gas over a second.
    void Record(const std::string& entry, double seconds, bool unfilteredGas)
    {
        ASSERT_NO_FATAL_FAILURE(Plug(entry));
        CAcquisitionModule module;
        ASSERT_EQ(0, module.FindDevices(0));
        ASSERT_EQ(1, module.GetDeviceCount());
        CAcquisitionSettings settings;
        ASSERT_EQ(0, module.GetDeviceAcquisitionSettings(settings));
        settings.SetSpeed(RATE);
        ASSERT_EQ(settings.m_ain_settings.size(), static_cast<size_t>(CHANNELS));
        for (size_t i = 0; i < settings.m_ain_settings.size(); ++i)
            settings.m_ain_settings[i].SetModeIndex(unfilteredGas && (i == 1 || i == 2) ? 1 : 0);
        settings.UpdateChannelMasks(false);
        ASSERT_EQ(0, module.DeviceSetup(settings, 10));
        int pressure = 0;
        ASSERT_EQ(0, module.StartAcquisition(0, nullptr, pressure, 0));
        const size_t frames = static_cast<size_t>(seconds * RATE);
        std::vector<float> all;
        ASSERT_NO_FATAL_FAILURE(ReadThroughModule(module, CHANNELS, frames, all, CHANNELS * 2000, 500000));
        EXPECT_EQ(0, module.Stop());
        for (size_t i = 0; i < frames; ++i)
        {
            m_flow.push_back(all[i * CHANNELS]);
            m_o2.push_back(all[i * CHANNELS + 1]);
            m_co2.push_back(all[i * CHANNELS + 2]);
        }
        // Litres: the trapezoids of the flow head's pressure times its conductance.
        double volume = 0.0;
        m_volume.push_back(0.0f);
        for (size_t i = 1; i < frames; ++i)
        {
            volume += CSimulatedGasAnalyserRecorder::HEAD_LITRES_PER_CMH2O * (m_flow[i] + m_flow[i - 1]) / 2.0 / RATE;
            m_volume.push_back(static_cast<float>(volume));
        }
    }

    std::vector<std::vector<double>> Calculate(bool breathByBreath, double averageSeconds)
    {
        COfflineCalcData record;
        // The analyser's pump draws 100 ml/min through the head at the mouth.
        record.m_parameters = {20.93, 0.04, averageSeconds, WEIGHT, 0.0, 0.0,
                               CSimulatedGasAnalyserRecorder::SAMPLE_FLOW_ML_PER_MIN};
        CAutoMarkCalculation calculation;
        const CSampleStore none;
        std::vector<std::vector<double>> rows;
        std::vector<wxString> labels;
        calculation.CalculateSegments(record, m_o2, m_co2, m_volume, none, none, none, none, none, rows, labels,
                                      static_cast<float>(RATE), breathByBreath ? 1 : 0, nullptr, CNoSegmentMarks());
        return rows;
    }

    CSampleStore m_flow, m_o2, m_co2, m_volume;
};
} // namespace

TEST_F(GasAnalyserMetabolicTest, BreathByBreathGivesTheBreathedExchangeAndItsThreshold)
{
    constexpr double SCALE = 10.0;
    // The whole ramp: 10 s with the mouthpiece off, 18 s of rest, 72 s of ramp, and
    // 4 s more, so that the periods from the first breath on (every 6 s from the
    // first rise of the CO2, about 13.8 s) hold the ramp's last minute.
    ASSERT_NO_FATAL_FAILURE(Record("ju566:clock=manual,timescale=10", 103.0, true));
    // Room air before the mouthpiece goes on.
    double o2 = 0.0, co2 = 0.0;
    for (size_t i = 100; i < 900; ++i)
    {
        o2 += m_o2[i];
        co2 += m_co2[i];
    }
    EXPECT_NEAR(o2 / 800.0, 20.93, 0.01);
    EXPECT_NEAR(co2 / 800.0, 0.04, 0.001);

    const std::vector<std::vector<double>> rows = Calculate(true, 6.0);
    ASSERT_GE(rows.size(), 12u);
    CMetabolicThreshold threshold;
    CMetabolicThreshold::SRows points;
    double peakVo2 = 0.0, peakRer = 0.0, restRer = 10.0;
    for (size_t k = 0; k < rows.size(); ++k)
    {
        const std::vector<double>& row = rows[k];
        ASSERT_EQ(row.size(), 24u);
        // The breaths' time on the gas trace, one transport delay after the mouth.
        const double t = row[1] - CSimulatedBreathing::TRANSPORT_DELAY;
        const double protocol = (t - CSimulatedBreathing::QUIET_SECONDS) * SCALE;
        SCOPED_TRACE(protocol);
        const double vo2 = exercise_test::Vo2(protocol);
        const double vco2 = exercise_test::Vco2(protocol);
        const CSimulatedBreathing::SState state = CSimulatedBreathing::StateAt(protocol);
        // The first period too: its first breath, the first whole CO2 cycle, takes
        // its volume from the trough before it.
        EXPECT_NEAR(row[2], vo2, std::max(0.05, 0.08 * vo2));
        EXPECT_NEAR(row[3], vco2, std::max(0.05, 0.08 * vco2));
        EXPECT_NEAR(row[6], vco2 / vo2, 0.05);
        // Expired volume per minute and breaths per minute.
        EXPECT_NEAR(row[14], state.ve, 0.12 * state.ve);
        EXPECT_NEAR(row[12], state.rate, 0.15 * state.rate);
        EXPECT_GE(row[12], 10.0);
        EXPECT_LE(row[12], 45.0);
        EXPECT_NEAR(row[4], row[2] * 1000.0 / WEIGHT, 1e-6);
        points.x.push_back(row[4]);
        points.y.push_back(row[5]);
        points.hr.push_back(0.0);
        points.zone.push_back(-1);
        peakVo2 = std::max(peakVo2, row[2]);
        peakRer = std::max(peakRer, row[6]);
        if (k > 0)
            restRer = std::min(restRer, row[6]);
    }
    EXPECT_GT(peakVo2, 3.0);
    EXPECT_GT(peakRer, 1.1);
    EXPECT_LT(restRer, 0.86);

    // The two lines over the fifths of the range: through the stated VCO2 they
    // cross at 2.11 L/min (below the threshold the RER still rises, so the first
    // line, over 0.93 to 1.56 L/min, comes out a little flat).
    const auto [lo, hi] = std::minmax_element(points.x.begin(), points.x.end());
    threshold.SetDefaultSegments(points, *lo, *hi);
    ASSERT_TRUE(threshold.Calculate(points));
    EXPECT_NEAR(threshold.at_x * WEIGHT / 1000.0, 2.11, 0.2);
    EXPECT_GT(threshold.post_slope, threshold.pre_slope * 1.3);
}

// 100 s at Average 5: the breaths' middles, from the CO2 peaks found with numpy
// by the same hysteresis (29 peaks, the first at 15.82 s, the CO2 first rising at
// 13.81 s), averaged over periods of 5 s from that rise; the last period, to
// 98.81 s, is whole: the breath after the last peak (98.52 s) has its middle
// past 99 s. 17 periods, every breath in the one that holds its middle.
TEST_F(GasAnalyserMetabolicTest, AtAverageFiveEveryPeriodFromTheFirstBreathHasARow)
{
    ASSERT_NO_FATAL_FAILURE(Record("ju566:clock=manual,timescale=10", 100.0, true));
    const std::vector<std::vector<double>> rows = Calculate(true, 5.0);
    const double times[] = {18.160, 22.760, 27.640, 32.640, 37.270, 41.845, 46.435, 50.665, 56.083,
                            60.855, 65.340, 70.802, 75.608, 80.965, 86.290, 90.823, 95.940};
    ASSERT_EQ(rows.size(), std::size(times));
    for (size_t k = 0; k < rows.size(); ++k)
    {
        SCOPED_TRACE(k);
        EXPECT_NEAR(rows[k][1], times[k], 0.01);
        // Inside its own period.
        EXPECT_GE(rows[k][1], 13.81 + 5.0 * static_cast<double>(k));
        EXPECT_LT(rows[k][1], 13.81 + 5.0 * static_cast<double>(k + 1));
    }
}

TEST_F(GasAnalyserMetabolicTest, MixingChamberGivesTheBreathedExchange)
{
    constexpr double SCALE = 5.0;
    ASSERT_NO_FATAL_FAILURE(Record("ju566:clock=manual,timescale=5,sample=chamber", 185.0, false));
    // One way through the head at the chamber.
    EXPECT_GT(*std::min_element(m_flow.begin(), m_flow.end()), -0.02f);
    const std::vector<std::vector<double>> rows = Calculate(false, 20.0);
    ASSERT_EQ(rows.size(), 9u);
    for (size_t k = 1; k < rows.size(); ++k)
    {
        const std::vector<double>& row = rows[k];
        ASSERT_EQ(row.size(), 23u);
        // The period's middle: its end less half of it.
        const double t = row[1] - 10.0;
        const double protocol = (t - CSimulatedBreathing::QUIET_SECONDS) * SCALE;
        SCOPED_TRACE(protocol);
        const double vo2 = exercise_test::Vo2(protocol);
        const double vco2 = exercise_test::Vco2(protocol);
        EXPECT_NEAR(row[2], vo2, std::max(0.08, 0.12 * vo2));
        EXPECT_NEAR(row[3], vco2, std::max(0.08, 0.12 * vco2));
        EXPECT_NEAR(row[6], vco2 / vo2, 0.08);
        EXPECT_NEAR(row[14], CSimulatedBreathing::StateAt(protocol).ve,
                    0.15 * CSimulatedBreathing::StateAt(protocol).ve);
        // The chamber's mixed gas.
        EXPECT_GT(row[12], 15.0);
        EXPECT_LT(row[12], 18.0);
        EXPECT_GT(row[13], 2.5);
        EXPECT_LT(row[13], 5.5);
    }
}
// The JZ-366's flow input (litres/s) breathes the same subject: recorded at
// 100 samples/s through the module, the breaths of the first minute of rest
// are the subject's own, one by one: their inspired volumes (the flow
// integrated here over each inspiration) and their count.
TEST_F(GasAnalyserMetabolicTest, TheJz366FlowInputBreathesTheSubject)
{
    ASSERT_NO_FATAL_FAILURE(Plug("lns366:clock=manual"));
    CAcquisitionModule module;
    ASSERT_EQ(0, module.FindDevices(0));
    CAcquisitionSettings settings;
    ASSERT_EQ(0, module.GetDeviceAcquisitionSettings(settings));
    settings.SetSpeed(RATE);
    for (size_t i = 0; i < settings.m_ain_settings.size(); ++i)
        settings.m_ain_settings[i].SetModeIndex(i == CSimulatedLns366Recorder::FLOW_INPUT ? 0 : -1);
    for (auto& d : settings.m_dac_settings)
        d.SetModeIndex(-1);
    for (auto& d : settings.m_din_settings)
        d.SetModeIndex(-1);
    settings.UpdateChannelMasks(false);
    ASSERT_EQ(0, module.DeviceSetup(settings, 10));
    int pressure = 0;
    ASSERT_EQ(0, module.StartAcquisition(0, nullptr, pressure, 0));
    constexpr double SECONDS = 75.0;
    std::vector<float> flow;
    ASSERT_NO_FATAL_FAILURE(
        ReadThroughModule(module, 1, static_cast<size_t>(SECONDS * RATE), flow, 2000, 500000));
    EXPECT_EQ(0, module.Stop());

    // Flow is 0 while the mouthpiece is off.
    for (size_t i = 0; i < static_cast<size_t>(CSimulatedBreathing::QUIET_SECONDS * RATE); ++i)
        ASSERT_NEAR(flow[i], 0.0f, 2e-4f) << i;
    // Each inspiration: from a rise through 0 to the next fall through 0.
    std::vector<double> inspired;
    double sum = 0.0;
    bool inspiring = false;
    for (size_t i = 1; i < flow.size(); ++i)
    {
        if (flow[i] > 0.01f && flow[i - 1] <= 0.01f && !inspiring)
        {
            inspiring = true;
            sum = 0.0;
        }
        if (inspiring)
            sum += flow[i] / RATE;
        if (inspiring && flow[i] <= 0.0f)
        {
            inspiring = false;
            inspired.push_back(sum);
        }
    }
    CSimulatedBreathing subject;
    const std::vector<CSimulatedBreathing::SBreath> breaths = subject.BreathsUntil(SECONDS);
    ASSERT_EQ(inspired.size(), breaths.size());
    for (size_t k = 0; k < breaths.size(); ++k)
        EXPECT_NEAR(inspired[k], breaths[k].vi, 0.03) << k;
    // 12 breaths a minute at rest, about half a litre each.
    EXPECT_NEAR(breaths.size() / ((SECONDS - CSimulatedBreathing::QUIET_SECONDS) / 60.0), 12.0, 1.5);
    EXPECT_NEAR(breaths[3].vi, 0.55, 0.1);
}
} // namespace GasAnalyserMetabolicTestFile
