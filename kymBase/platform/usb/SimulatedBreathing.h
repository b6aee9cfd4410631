#pragma once
// A subject breathing through a flow head while a gas analyser samples, for
// the simulated recorders with flow, O2 or CO2 inputs: an exercise test on a
// bicycle ergometer.
//
// The test: for the first QUIET_SECONDS of a recording the mouthpiece is off
// (no flow, room air at the sensor: the flow's zero and the room-air
// stretch); then REST_SECONDS of rest and a ramp from 0 to PEAK_WATTS over
// RAMP_SECONDS, then recovery at 0 W. The time scale runs the protocol (the
// load and what follows from it) that many times faster; the breaths
// themselves keep their own pace.
//
// Physiology at a load of W watts: VO2 = REST_VO2 + VO2_PER_WATT x W (L/min);
// VCO2 = RER x VO2 with RER rising linearly from REST_RER at rest to AT_RER at
// AT_VO2, and above it VCO2 rising by SLOPE_ABOVE_AT per litre of VO2 (the
// buffering of lactate); breathing 12 to 40 breaths/min with the load; the
// alveolar CO2 held near 5.3 %, rising to 5.9 % at the threshold and falling
// with the respiratory compensation above it; an anatomical dead space of
// DEAD_SPACE_BASE + DEAD_SPACE_PER_LITRE x VT. The ventilation is what brings
// that CO2 out through that dead space.
//
// Each breath: its length varies by up to BREATH_VARIABILITY around the pace,
// its depth with it and by up to DEPTH_VARIABILITY more; the O2 and CO2 of its expired gas follow
// from its share of VO2 and VCO2 by the balance of the nitrogen (inspired and
// expired volumes differ); along the expiration the gas passes from dead-space
// air to the alveolar plateau (rising slightly to the end-tidal value), so that
// the flow-weighted mean over the expiration is that breath's mixed expired
// gas. Flow is inspiration positive (litres/s), as the spirometer functions
// take it; the gas reaches the sensor TRANSPORT_DELAY seconds after the mouth.
//
// At a mixing chamber (SOptions::chamber) the expired gas passes through a
// mixing chamber to the flow head: the flow is the expired flow only
// (positive) and the analyser samples the chamber, whose gas follows the
// breaths' mixed expired gas with CHAMBER_TIME_CONSTANT and CHAMBER_DELAY.
//
// Deterministic: breath n's variability comes from the seed and n alone.
// A recording longer than REPEAT_SECONDS starts the test again (mouthpiece on,
// rest, ramp), so that what is kept stays small however long it runs.
// Not locked: its owner serialises the calls.
#include <cstdint>
#include <vector>

class CSimulatedBreathing
{
public:
    static constexpr double ROOM_O2 = 20.93;  // %
    static constexpr double ROOM_CO2 = 0.04;  // %
    static constexpr double QUIET_SECONDS = 10.0;
    static constexpr double REST_SECONDS = 180.0;
    static constexpr double RAMP_SECONDS = 720.0;
    static constexpr double PEAK_WATTS = 300.0;
    static constexpr double RECOVERY_TIME_CONSTANT = 60.0; // s of protocol
    static constexpr double REST_VO2 = 0.30;               // L/min
    static constexpr double VO2_PER_WATT = 0.0105;         // L/min per W
    static constexpr double REST_RER = 0.80;
    static constexpr double AT_VO2 = 2.2;                  // L/min
    static constexpr double AT_RER = 0.93;
    static constexpr double SLOPE_ABOVE_AT = 1.55;         // dVCO2/dVO2 above the threshold
    static constexpr double REST_RATE = 12.0;              // breaths/min
    static constexpr double PEAK_RATE = 40.0;
    static constexpr double DEAD_SPACE_BASE = 0.12;        // L
    static constexpr double DEAD_SPACE_PER_LITRE = 0.04;   // L per L of tidal volume
    static constexpr double BREATH_VARIABILITY = 0.10;     // of the breath's length, either way
    static constexpr double DEPTH_VARIABILITY = 0.04;      // of its depth, beyond the length's
    static constexpr double TRANSPORT_DELAY = 0.6;         // s, mouth to sensor
    static constexpr double CHAMBER_TIME_CONSTANT = 6.0;   // s
    static constexpr double CHAMBER_DELAY = 2.0;           // s, chamber to sensor
    static constexpr double REPEAT_SECONDS = 3600.0;       // of breathing, then the test again

    struct SOptions
    {
        double time_scale = 1.0;
        bool chamber = false;
        uint64_t seed = 1;
    };

    // The subject's state at a time of the protocol (no breath-to-breath variability).
    struct SState
    {
        double watts = 0.0;
        double vo2 = 0.0;        // L/min
        double vco2 = 0.0;       // L/min
        double rate = 0.0;       // breaths/min
        double ve = 0.0;         // expired L/min
        double tidal = 0.0;      // expired L per breath
        double petco2 = 0.0;     // alveolar CO2 aimed at, %
        double dead_space = 0.0; // L
    };

    // One breath: inspiration from `start` for `ti` seconds, then expiration for `te`.
    struct SBreath
    {
        double start = 0.0;
        double ti = 0.0;
        double te = 0.0;
        double vi = 0.0;     // inspired L
        double ve = 0.0;     // expired L
        double vo2 = 0.0;    // L of O2 taken up over the breath
        double vco2 = 0.0;   // L of CO2 given off
        double feo2 = 0.0;   // mixed expired, %
        double feco2 = 0.0;
        double peto2 = 0.0;  // end-tidal, %
        double petco2 = 0.0;
        double dead_fraction = 0.0; // dead space / expired volume
        double shape_mean = 1.0;    // mean of the expiration's gas shape over its volume
        double End() const { return start + ti + te; }
    };

    CSimulatedBreathing();
    explicit CSimulatedBreathing(const SOptions& options);

    const SOptions& GetOptions() const { return m_options; }

    // The protocol's time at a time of the recording (0 while the mouthpiece is off).
    double ProtocolSeconds(double seconds) const;
    static double WattsAt(double protocolSeconds);
    static SState StateAt(double protocolSeconds);
    // The state at a time of the recording.
    SState StateAtRecording(double seconds) const { return StateAt(ProtocolSeconds(Repeated(seconds))); }
    // A time of the recording as the repeated test sees it.
    static double Repeated(double seconds);

    // The breath under a time of the recording at the mouth (null before the first).
    const SBreath* BreathAt(double seconds) const;
    // The breaths that end by the given time.
    std::vector<SBreath> BreathsUntil(double seconds) const;

    // Flow at the flow head, litres/s (inspiration positive; at a chamber the expired flow, positive).
    double Flow(double seconds) const;
    // The gas at the analyser's sensor, %.
    double O2(double seconds) const;
    double CO2(double seconds) const;

    // The shape of the expired gas over the expired volume fraction x (0..1):
    // 0 in the dead space, rising to the alveolar plateau, 1 at the end.
    static double Shape(double x, double deadFraction);

private:
    void GrowUntil(double seconds) const;
    SBreath MakeBreath(size_t index, double start) const;
    // The gas at the mouth (or in the chamber) without delay: O2 and CO2 in %.
    void GasAtSource(double seconds, double& o2, double& co2) const;
    size_t IndexAt(double seconds) const; // breaths.size() when none

    SOptions m_options;
    mutable std::vector<SBreath> m_breaths;
    // Chamber gas at each breath's start (O2, CO2), with the breaths.
    mutable std::vector<double> m_chamber_o2;
    mutable std::vector<double> m_chamber_co2;
};
