// The breathing subject of the simulated gas analysers, measured as a lab
// would measure a real one: the flow and the gas at the sensor are sampled at
// 1 kHz and integrated here (inspired minus expired O2, expired CO2, the
// volumes), and what comes out is checked against the subject's stated
// physiology worked by hand (ExerciseTestPhysiology.h); the ranges a
// physiologist expects (12 to 40 breaths/min, end-tidal CO2 about 5 to 6 % and
// mixed expired O2 15 to 17 % at rest, room air 20.93 % and 0.04 % between the
// breaths); breaths that differ; the mixing chamber's one-way flow and mixed gas.
#include "platform/usb/SimulatedBreathing.h"

#include "support/ExerciseTestPhysiology.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace SimulatedBreathingTestFile
{
namespace
{
using B = CSimulatedBreathing;

double HandVo2(double protocol) { return exercise_test::Vo2(protocol); }
double HandVco2(double protocol) { return exercise_test::Vco2(protocol); }

struct Exchange
{
    double vo2 = 0.0;  // L/min
    double vco2 = 0.0;
    double ve = 0.0;   // expired L/min
    double rate = 0.0; // breaths/min
};

// Integrates what the sensor and the flow head show over the whole breaths
// from `from` to `to` (recording seconds) at 1 kHz: the gas taken back by the
// transport delay to the flow it travelled with.
Exchange Measure(const B& subject, double from, double to)
{
    double first = -1.0;
    double last = -1.0;
    for (const B::SBreath& b : subject.BreathsUntil(to))
        if (b.start >= from)
        {
            if (first < 0.0)
                first = b.start;
            last = b.End();
        }
    Exchange e;
    if (first < 0.0)
        return e;
    const double dt = 0.001;
    double o2In = 0.0, o2Out = 0.0, co2In = 0.0, co2Out = 0.0, expired = 0.0;
    int breaths = 0;
    bool inspiring = false;
    for (double t = first + dt / 2; t < last; t += dt)
    {
        const double flow = subject.Flow(t);
        const double o2 = subject.O2(t + B::TRANSPORT_DELAY) / 100.0;
        const double co2 = subject.CO2(t + B::TRANSPORT_DELAY) / 100.0;
        if (flow > 0.0)
        {
            o2In += flow * o2 * dt;
            co2In += flow * co2 * dt;
            if (!inspiring)
                ++breaths;
        }
        else
        {
            o2Out -= flow * o2 * dt;
            co2Out -= flow * co2 * dt;
            expired -= flow * dt;
        }
        inspiring = flow > 0.0;
    }
    const double minutes = (last - first) / 60.0;
    e.vo2 = (o2In - o2Out) / minutes;
    e.vco2 = (co2Out - co2In) / minutes;
    e.ve = expired / minutes;
    e.rate = breaths / minutes;
    return e;
}
} // namespace

// At rest, through the threshold and at the peak, the exchange integrated from
// the signals is the stated one, and in the ranges of a person.
TEST(SimulatedBreathing, TheSignalsCarryTheStatedGasExchange)
{
    B subject;
    const struct
    {
        double protocol; // the middle of a minute measured
        double minRate, maxRate;
        double minVe, maxVe;
    } cases[] = {
        {90.0, 11.0, 14.0, 5.0, 10.0},     // rest
        {570.0, 17.0, 28.0, 25.0, 50.0},   // 162 W, just below the threshold
        {870.0, 33.0, 42.0, 80.0, 130.0},  // 287 W, near the peak
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.protocol);
        const double at = B::QUIET_SECONDS + c.protocol;
        const Exchange e = Measure(subject, at - 30.0, at + 30.0);
        const double vo2 = HandVo2(c.protocol);
        const double vco2 = HandVco2(c.protocol);
        // The load rises over the minute: its middle is the mean for a ramp.
        EXPECT_NEAR(e.vo2, vo2, 0.04 * vo2);
        EXPECT_NEAR(e.vco2, vco2, 0.04 * vco2);
        EXPECT_GE(e.rate, c.minRate);
        EXPECT_LE(e.rate, c.maxRate);
        EXPECT_GE(e.ve, c.minVe);
        EXPECT_LE(e.ve, c.maxVe);
    }
    // RER from about 0.8 at rest to above 1.1 at the peak; several litres of O2.
    EXPECT_NEAR(HandVco2(60.0) / HandVo2(60.0), 0.80, 0.01);
    EXPECT_GT(HandVco2(899.0) / HandVo2(899.0), 1.1);
    EXPECT_GT(B::StateAt(899.0).vo2, 3.3);
    EXPECT_NEAR(B::StateAt(899.0).vo2, HandVo2(899.0), 1e-9);
    EXPECT_NEAR(B::StateAt(899.0).rate, 40.0, 0.5);
    EXPECT_NEAR(B::StateAt(0.0).rate, 12.0, 1e-9);
}

// What the sensor reads: room air while the mouthpiece is off and during each
// inspiration; at rest end-tidal CO2 of 5 to 6 % and O2 of 14 to 16 %, the
// expiration's flow-weighted O2 of 15 to 17 %; breaths not all alike.
TEST(SimulatedBreathing, TheSensorReadsRoomAirBetweenBreathsAndAlveolarGasAtTheirEnds)
{
    B subject;
    for (double t = 0.0; t < B::QUIET_SECONDS + B::TRANSPORT_DELAY; t += 0.05)
    {
        if (t < B::QUIET_SECONDS)
            ASSERT_EQ(subject.Flow(t), 0.0) << t;
        ASSERT_DOUBLE_EQ(subject.O2(t), 20.93) << t;
        ASSERT_DOUBLE_EQ(subject.CO2(t), 0.04) << t;
    }
    std::vector<double> lengths;
    for (const B::SBreath& b : subject.BreathsUntil(B::QUIET_SECONDS + 150.0))
    {
        lengths.push_back(b.ti + b.te);
        // Mid-inspiration the sensor (one transport delay later) reads room air.
        const double inspiring = b.start + b.ti / 2.0 + B::TRANSPORT_DELAY;
        EXPECT_DOUBLE_EQ(subject.O2(inspiring), 20.93);
        EXPECT_DOUBLE_EQ(subject.CO2(inspiring), 0.04);
        const double endTidal = b.End() - 1e-4 + B::TRANSPORT_DELAY;
        EXPECT_GE(subject.CO2(endTidal), 4.8);
        EXPECT_LE(subject.CO2(endTidal), 6.0);
        EXPECT_GE(subject.O2(endTidal), 14.0);
        EXPECT_LE(subject.O2(endTidal), 16.0);
        // The expiration's mean O2 weighted by its flow.
        double sum = 0.0, volume = 0.0;
        for (double t = b.start + b.ti; t < b.End(); t += 0.001)
        {
            const double f = -subject.Flow(t);
            sum += f * subject.O2(t + B::TRANSPORT_DELAY);
            volume += f;
        }
        EXPECT_GE(sum / volume, 15.0);
        EXPECT_LE(sum / volume, 17.0);
    }
    ASSERT_GT(lengths.size(), 20u);
    const auto [shortest, longest] = std::minmax_element(lengths.begin(), lengths.end());
    EXPECT_GT(*longest / *shortest, 1.08);
    EXPECT_LT(*longest / *shortest, 1.3);
    // The same seed breathes the same; another seed other breaths.
    B again;
    B other(B::SOptions{1.0, false, 7});
    EXPECT_DOUBLE_EQ(again.Flow(40.123), subject.Flow(40.123));
    EXPECT_NE(other.Flow(40.123), subject.Flow(40.123));
    // After an hour of breathing the test starts again, with the same breaths.
    const double hour = B::REPEAT_SECONDS;
    EXPECT_NEAR(again.Flow(hour + 40.123), subject.Flow(40.123), 1e-9);
    EXPECT_NEAR(again.CO2(3.0 * hour + 41.5), subject.CO2(41.5), 1e-9);
    EXPECT_LT(again.BreathsUntil(1e9).size(), 3600u);
}

// The time scale runs the protocol faster, not the breaths; at a mixing
// chamber the flow is one way and the gas the mixed expired gas.
TEST(SimulatedBreathing, TimeScaleAndMixingChamber)
{
    B fast(B::SOptions{10.0, false, 1});
    EXPECT_DOUBLE_EQ(fast.ProtocolSeconds(B::QUIET_SECONDS + 50.0), 500.0);
    EXPECT_NEAR(fast.StateAtRecording(B::QUIET_SECONDS + 50.0).vo2, HandVo2(500.0), 1e-9);
    // At the peak of the fast ramp the pace is still 40 breaths a minute at most.
    const Exchange peak = Measure(fast, B::QUIET_SECONDS + 85.0, B::QUIET_SECONDS + 89.0);
    EXPECT_LE(peak.rate, 46.0);

    B chamber(B::SOptions{1.0, true, 1});
    double smallest = 0.0;
    for (double t = 0.0; t < 200.0; t += 0.01)
        smallest = std::min(smallest, chamber.Flow(t));
    EXPECT_EQ(smallest, 0.0);
    // A minute into rest the chamber holds the breaths' mixed expired gas:
    // the O2 VCO2 / VE worked from the stated exchange.
    const double t = B::QUIET_SECONDS + 120.0;
    double expired = 0.0;
    for (double s = t - 60.0; s < t; s += 0.001)
        expired += chamber.Flow(s) * 0.001;
    const double co2 = chamber.CO2(t + B::CHAMBER_DELAY);
    EXPECT_NEAR(co2, 0.04 + 100.0 * HandVco2(120.0) / expired, 0.25);
    EXPECT_GT(chamber.O2(t), 15.0);
    EXPECT_LT(chamber.O2(t), 17.5);
    // The chamber's gas moves little within a breath.
    EXPECT_NEAR(chamber.CO2(t + 1.0), co2, 0.3);
}
} // namespace SimulatedBreathingTestFile
