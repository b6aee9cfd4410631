/*
 * Synthesises the flow and the O2 and CO2 readings of a subject who rests, works up a ramp and
 * recovers. Protocol time gives a metabolic state, the state gives a breath, and the signals are
 * evaluated inside the breath that covers the requested time. Breaths are made in order on demand
 * and kept with the chamber gas at each one's start, so even const queries may extend this shared
 * list. Requested times are folded into one repeating run first, which bounds the list.
 */
#include "platform/usb/SimulatedBreathing.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{
constexpr double PI = std::numbers::pi;
constexpr double PEAK_VO2 =
    CSimulatedBreathing::REST_VO2 + CSimulatedBreathing::VO2_PER_WATT * CSimulatedBreathing::PEAK_WATTS;

// A number in [-1, 1) from the seed and an index, the same whatever was asked before.
double Spread(uint64_t seed, uint64_t index, uint64_t stream)
{
    uint64_t z = seed * 0x9E3779B97F4A7C15ull + index * 0xBF58476D1CE4E5B9ull + stream * 0x94D049BB133111EBull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    // The top 53 bits over 2^52 give [0, 2), shifted down by 1.
    return static_cast<double>(z >> 11) / static_cast<double>(1ull << 52) - 1.0;
}

double DeadSpace(double tidal)
{
    return CSimulatedBreathing::DEAD_SPACE_BASE + CSimulatedBreathing::DEAD_SPACE_PER_LITRE * tidal;
}

// Midpoint average of Shape over the expired volume. It links the mixed expired gas to the
// end-tidal gas: mixed minus room equals end-tidal minus room, times this mean.
double ShapeMean(double deadFraction)
{
    constexpr int STEPS = 400;
    double sum = 0.0;
    for (int i = 0; i < STEPS; ++i)
        sum += CSimulatedBreathing::Shape((i + 0.5) / STEPS, deadFraction);
    return sum / STEPS;
}

// Mixed expired O2 and CO2 fractions (of 1) of `ve` litres that carry away
// `vo2` and bring out `vco2` litres, inspired air being room air: the inspired
// volume is the expired one times FEN2 / FIN2.
void ExpiredFractions(double ve, double vo2, double vco2, double& fe, double& fc)
{
    const double fio2 = CSimulatedBreathing::ROOM_O2 / 100.0;
    const double fico2 = CSimulatedBreathing::ROOM_CO2 / 100.0;
    const double fin2 = 1.0 - fio2 - fico2;
    const double a = fio2 / fin2;
    const double c = fico2 / fin2;
    const double o = vo2 / ve;
    const double k = vco2 / ve;
    // o = a - (1 + a) FE - a FC;  k = -c + c FE + (1 + c) FC
    const double det = 1.0 + a + c;
    // Cramer's rule on the two balances above; ve must not be zero.
    fe = ((a - o) * (1.0 + c) - a * (k + c)) / det;
    fc = ((1.0 + a) * (k + c) - c * (a - o)) / det;
}
} // namespace

CSimulatedBreathing::CSimulatedBreathing() : CSimulatedBreathing(SOptions()) {}

CSimulatedBreathing::CSimulatedBreathing(const SOptions& options) : m_options(options)
{
    // Written as a negated test so that NaN falls back to 1 as well as zero and negative scales.
    if (!(m_options.time_scale > 0.0) || !std::isfinite(m_options.time_scale))
        m_options.time_scale = 1.0;
}

double CSimulatedBreathing::Repeated(double seconds)
{
    // The result lies below QUIET_SECONDS + REPEAT_SECONDS, so folding twice changes nothing; Flow
    // relies on this when it passes a folded time to BreathAt. The quiet lead-in is not repeated.
    if (!(seconds >= QUIET_SECONDS + REPEAT_SECONDS))
        return seconds;
    return QUIET_SECONDS + std::fmod(seconds - QUIET_SECONDS, REPEAT_SECONDS);
}

double CSimulatedBreathing::ProtocolSeconds(double seconds) const
{
    return std::max(0.0, seconds - QUIET_SECONDS) * m_options.time_scale;
}

double CSimulatedBreathing::WattsAt(double protocolSeconds)
{
    const double p = protocolSeconds - REST_SECONDS;
    if (p <= 0.0)
        return 0.0;
    if (p <= RAMP_SECONDS)
        return PEAK_WATTS * p / RAMP_SECONDS;
    // The load drops to zero at once after the ramp; the gradual return is modelled in StateAt on
    // the uptake instead.
    return 0.0;
}

double CSimulatedBreathing::Shape(double x, double deadFraction)
{
    // Phase II: a smooth rise centred on the dead space, as wide as 60 % of it.
    const double width = std::max(0.6 * deadFraction, 0.02);
    // With a dead fraction of 0.3 the width is 0.18, so the rise runs from x = 0.21 to 0.39 and is
    // half done at 0.3. The minimum width above keeps this division valid for a zero fraction.
    const double u = std::clamp((x - (deadFraction - width / 2.0)) / width, 0.0, 1.0);
    const double rise = u * u * (3.0 - 2.0 * u);
    // Phase III rises to the end-tidal value.
    return rise * (0.93 + 0.07 * std::clamp(x, 0.0, 1.0));
}

CSimulatedBreathing::SState CSimulatedBreathing::StateAt(double protocolSeconds)
{
    SState s;
    s.watts = WattsAt(protocolSeconds);
    // In recovery the uptake returns to rest from the peak.
    double vo2 = REST_VO2 + VO2_PER_WATT * s.watts;
    const double recovery = protocolSeconds - REST_SECONDS - RAMP_SECONDS;
    // The decay starts from PEAK_VO2, the uptake at the ramp's last instant, so there is no jump
    // although the watts fall to zero.
    if (recovery > 0.0)
        vo2 = REST_VO2 + (PEAK_VO2 - REST_VO2) * std::exp(-recovery / RECOVERY_TIME_CONSTANT);
    s.vo2 = vo2;
    // Both branches give AT_VO2 * AT_RER at the threshold, which keeps the CO2 output continuous
    // there.
    if (vo2 <= AT_VO2)
        s.vco2 = vo2 * (REST_RER + (AT_RER - REST_RER) * (vo2 - REST_VO2) / (AT_VO2 - REST_VO2));
    else
        s.vco2 = AT_VO2 * AT_RER + SLOPE_ABOVE_AT * (vo2 - AT_VO2);

    // Clamping keeps the base of the fractional power from going negative, which would give NaN.
    // At u = 0.5 the power is about 0.33, so the rate climbs mostly late in the ramp.
    const double u = std::clamp((vo2 - REST_VO2) / (PEAK_VO2 - REST_VO2), 0.0, 1.0);
    s.rate = REST_RATE + (PEAK_RATE - REST_RATE) * std::pow(u, 1.6);
    if (vo2 <= AT_VO2)
        s.petco2 = 5.3 + 0.6 * (vo2 - REST_VO2) / (AT_VO2 - REST_VO2);
    else
        s.petco2 = 5.9 - 1.3 * std::pow((vo2 - AT_VO2) / (PEAK_VO2 - AT_VO2), 1.3);

    // The ventilation that brings the CO2 out at that alveolar level through the dead space.
    double ve = s.vco2 * 30.0;
    // Ventilation sets the tidal volume, that sets the dead fraction, and that sets the
    // ventilation again, so the value is found by repeated substitution from the rough start
    // above.
    for (int i = 0; i < 40; ++i)
    {
        const double tidal = ve / s.rate;
        const double fraction = std::min(DeadSpace(tidal) / tidal, 0.7);
        ve = s.vco2 / ((s.petco2 - ROOM_CO2) / 100.0 * ShapeMean(fraction));
    }
    s.ve = ve;
    s.tidal = ve / s.rate;
    s.dead_space = DeadSpace(s.tidal);
    return s;
}

CSimulatedBreathing::SBreath CSimulatedBreathing::MakeBreath(size_t index, double start) const
{
    // The pace at the start gives the breath's length; what it exchanges is
    // the state at its middle, so that a fast protocol's breaths stay centred.
    const double stretch = 1.0 + BREATH_VARIABILITY * Spread(m_options.seed, index, 1);
    // At 15 breaths per minute and a stretch of 1.1 the breath lasts 60 / 15 * 1.1 = 4.4 s.
    const double length = 60.0 / StateAt(ProtocolSeconds(start)).rate * stretch;
    const SState s = StateAt(ProtocolSeconds(start + length / 2.0));
    SBreath b;
    b.start = start;
    const double u = std::clamp((s.vo2 - REST_VO2) / (PEAK_VO2 - REST_VO2), 0.0, 1.0);
    const double duty = 0.40 + 0.10 * u;
    b.ti = length * duty;
    b.te = length - b.ti;
    // A longer breath is a deeper one, as the alveolar gas stays near its level.
    b.ve = s.tidal * stretch * (1.0 + DEPTH_VARIABILITY * Spread(m_options.seed, index, 2));
    // The state's values are per minute; this takes the breath's share of them.
    b.vo2 = s.vo2 * length / 60.0;
    b.vco2 = s.vco2 * length / 60.0;
    double fe = 0.0;
    double fc = 0.0;
    ExpiredFractions(b.ve, b.vo2, b.vco2, fe, fc);
    b.feo2 = 100.0 * fe;
    b.feco2 = 100.0 * fc;
    const double fin2 = 1.0 - (ROOM_O2 + ROOM_CO2) / 100.0;
    // Nitrogen is neither taken up nor given off, so the inspired volume follows from the nitrogen
    // in the expired one.
    b.vi = b.ve * (1.0 - fe - fc) / fin2;
    b.dead_fraction = std::min(DeadSpace(b.ve) / b.ve, 0.7);
    b.shape_mean = ShapeMean(b.dead_fraction);
    // Inverts the mean of the curve used in GasAtSource, so that the expired gas averaged over
    // volume comes back to feo2 and feco2.
    b.peto2 = ROOM_O2 - (ROOM_O2 - b.feo2) / b.shape_mean;
    b.petco2 = ROOM_CO2 + (b.feco2 - ROOM_CO2) / b.shape_mean;
    return b;
}

void CSimulatedBreathing::GrowUntil(double seconds) const
{
    if (seconds < QUIET_SECONDS)
        return;
    if (m_breaths.empty())
    {
        m_breaths.push_back(MakeBreath(0, QUIET_SECONDS));
        m_chamber_o2.push_back(ROOM_O2);
        m_chamber_co2.push_back(ROOM_CO2);
    }
    // Stops once the last breath ends after the requested time, so IndexAt finds a covering
    // breath. The chamber lists grow in step with m_breaths, entry i being the gas at the start of
    // breath i.
    while (m_breaths.back().End() <= seconds)
    {
        const SBreath& last = m_breaths.back();
        const double keep = std::exp(-(last.ti + last.te) / CHAMBER_TIME_CONSTANT);
        m_chamber_o2.push_back(last.feo2 + (m_chamber_o2.back() - last.feo2) * keep);
        m_chamber_co2.push_back(last.feco2 + (m_chamber_co2.back() - last.feco2) * keep);
        // The index seeds the breath's variation and its start is the previous end, so the
        // sequence does not depend on the order of queries.
        m_breaths.push_back(MakeBreath(m_breaths.size(), last.End()));
    }
}

size_t CSimulatedBreathing::IndexAt(double seconds) const
{
    GrowUntil(seconds);
    // The list's size stands for "no breath"; callers compare against it before indexing.
    if (m_breaths.empty() || seconds < m_breaths.front().start)
        return m_breaths.size();
    const auto after = std::upper_bound(m_breaths.begin(), m_breaths.end(), seconds,
                                        [](double t, const SBreath& b) { return t < b.start; });
    return static_cast<size_t>(after - m_breaths.begin()) - 1;
}

const CSimulatedBreathing::SBreath* CSimulatedBreathing::BreathAt(double seconds) const
{
    const size_t i = IndexAt(Repeated(seconds));
    return i < m_breaths.size() ? &m_breaths[i] : nullptr;
}

std::vector<CSimulatedBreathing::SBreath> CSimulatedBreathing::BreathsUntil(double seconds) const
{
    // Only the first run is listed; breaths of later repetitions are not added. Earlier queries
    // may have grown the list further, hence the filter on the end time.
    seconds = std::min(seconds, QUIET_SECONDS + REPEAT_SECONDS);
    GrowUntil(seconds);
    std::vector<SBreath> done;
    for (const SBreath& b : m_breaths)
        if (b.End() <= seconds)
            done.push_back(b);
    return done;
}

double CSimulatedBreathing::Flow(double seconds) const
{
    seconds = Repeated(seconds);
    const SBreath* b = BreathAt(seconds);
    if (!b)
        return 0.0;
    const double t = seconds - b->start;
    // A half sine of this peak integrates to exactly vi over ti: 0.6 litres in 1.5 s peaks at
    // about 0.63 litres per second. With a chamber only expiration produces flow.
    if (t < b->ti)
        return m_options.chamber ? 0.0 : b->vi * PI / (2.0 * b->ti) * std::sin(PI * t / b->ti);
    const double expired = b->ve * PI / (2.0 * b->te) * std::sin(PI * (t - b->ti) / b->te);
    // Expiration is negative without a chamber and positive with one.
    return m_options.chamber ? expired : -expired;
}

// Expects a time already folded by Repeated, since it looks up the breath directly.
void CSimulatedBreathing::GasAtSource(double seconds, double& o2, double& co2) const
{
    o2 = ROOM_O2;
    co2 = ROOM_CO2;
    const size_t i = IndexAt(seconds);
    if (i >= m_breaths.size())
        return;
    const SBreath& b = m_breaths[i];
    const double t = seconds - b.start;
    if (m_options.chamber)
    {
        // The chamber moves exponentially towards this breath's mixed gas from its value at the
        // breath's start, and arrives at the value GrowUntil stored for the next breath.
        const double keep = std::exp(-t / CHAMBER_TIME_CONSTANT);
        o2 = b.feo2 + (m_chamber_o2[i] - b.feo2) * keep;
        co2 = b.feco2 + (m_chamber_co2[i] - b.feco2) * keep;
        return;
    }
    if (t < b.ti)
        return;
    // The share of the breath expired so far, the integral of Flow's half sine: a quarter of the
    // way through te it is only about 0.15.
    const double x = (1.0 - std::cos(PI * (t - b.ti) / b.te)) / 2.0;
    const double s = Shape(x, b.dead_fraction);
    o2 = ROOM_O2 - (ROOM_O2 - b.peto2) * s;
    co2 = ROOM_CO2 + (b.petco2 - ROOM_CO2) * s;
}

double CSimulatedBreathing::O2(double seconds) const
{
    double o2 = 0.0;
    double co2 = 0.0;
    // The delay comes off before folding, so just after a repeat the reading still shows the end
    // of the previous run.
    GasAtSource(Repeated(seconds - (m_options.chamber ? CHAMBER_DELAY : TRANSPORT_DELAY)), o2, co2);
    return o2;
}

double CSimulatedBreathing::CO2(double seconds) const
{
    double o2 = 0.0;
    double co2 = 0.0;
    GasAtSource(Repeated(seconds - (m_options.chamber ? CHAMBER_DELAY : TRANSPORT_DELAY)), o2, co2);
    return co2;
}
