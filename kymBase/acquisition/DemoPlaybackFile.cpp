#include "acquisition/DemoPlaybackFile.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include <wx/log.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include "acquisition/PlaybackDevice.h"
#include "foundation/CLocaleTextOutputStream.h"
#include "foundation/ResultCodes.h"
#include "platform/SimulatedHeart.h"

namespace
{
constexpr double DEMO_PI = 3.14159265358979323846;
constexpr double QUANTUM = 10000.0; // four decimals

// The channels as the file describes them.
constexpr const char* DEMO_MODE_NAMES = "ECG BP Resp";
constexpr const char* DEMO_NAMES[DemoPlaybackLayout::CHANNELS] = {"ECG", "Blood Pressure", "Respiration"};
constexpr const char* DEMO_UNITS[DemoPlaybackLayout::CHANNELS] = {"mV", "mmHg", "L"};
constexpr double DEMO_RANGES[DemoPlaybackLayout::CHANNELS][2] = {{2.0, -1.0}, {160.0, 40.0}, {1.0, -0.25}};

// The subject.
constexpr double PULSE_DELAY = 0.17;     // s from the R wave to the pressure's upstroke
constexpr double SYSTOLIC = 120.0;       // mmHg
constexpr double DIASTOLIC = 80.0;       // mmHg
constexpr double TIDAL_VOLUME = 0.5;     // L
constexpr double INSPIRATION = 0.4;      // of each breath

// Values are kept to four decimals, so that the text holds each exactly and
// reading it back gives the same number.
double Quantise(double x)
{
    return std::round(x * QUANTUM) / QUANTUM;
}

// The four-decimal text of a quantised value, built from its integer count of
// ten-thousandths so that no locale can change the decimal separator.
wxString FormatQuantised(double x)
{
    const long long k = std::llround(x * QUANTUM);
    const unsigned long long m = static_cast<unsigned long long>(k < 0 ? -k : k);
    return wxString::Format(wxS("%s%llu.%04llu"), k < 0 ? wxS("-") : wxS(""), m / 10000ULL, m % 10000ULL);
}

double Gauss(double x, double centre, double width)
{
    const double d = (x - centre) / width;
    return std::exp(-0.5 * d * d);
}

// A small deterministic noise in -1..1 (xorshift), the same in every file.
class CDemoNoise
{
public:
    double Next()
    {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 17;
        m_state ^= m_state << 5;
        return static_cast<double>(m_state) / 2147483647.5 - 1.0;
    }

private:
    uint32_t m_state = 0x2545F491u;
};

// One heartbeat of the ECG (mV) at tau seconds from its R wave, for a beat
// whose R-R interval is rr: P, Q, R, S and a T wave that comes later after a
// longer interval (the QT interval grows with the square root of R-R).
double EcgBeat(double tau, double rr)
{
    const double tPeak = 0.26 * std::sqrt(rr / 0.833);
    return 0.15 * Gauss(tau, -0.16, 0.025) - 0.12 * Gauss(tau, -0.035, 0.010) + 1.2 * Gauss(tau, 0.0, 0.011) -
           0.30 * Gauss(tau, 0.035, 0.012) + 0.30 * Gauss(tau, tPeak, 0.05);
}

// Lung volume above its resting level (L) at the phase 0..1 of a breath:
// inspiration over the first 40 %, a longer expiration back to rest.
double BreathVolume(double phase, double tidal)
{
    if (phase < INSPIRATION)
        return tidal * 0.5 * (1.0 - std::cos(DEMO_PI * phase / INSPIRATION));
    return tidal * 0.5 * (1.0 + std::cos(DEMO_PI * (phase - INSPIRATION) / (1.0 - INSPIRATION)));
}

// Arterial pressure (mmHg) tau seconds after the upstroke of a beat whose
// upstrokes are `period` apart: from the diastolic level `start` up to the
// systolic peak, down to the dicrotic notch at the end of ejection, the
// dicrotic wave, and the diastolic run-off that ends at the next beat's
// diastolic level `end`, so that one beat joins the next.
double PressureBeat(double tau, double period, double systolic, double start, double end)
{
    constexpr double PEAK = 0.11;     // s to the systolic peak
    constexpr double NOTCH = 0.30;    // s to the end of ejection
    constexpr double RUN_OFF = 0.5;   // s, the diastolic decay
    constexpr double WAVE = 5.0;      // mmHg, the dicrotic wave
    constexpr double WAVE_TIME = 0.045;
    const double notchTime = std::min(NOTCH, 0.55 * period);
    const double peakTime = std::min(PEAK, 0.4 * notchTime);
    const double notch = start + 0.6 * (systolic - start);
    if (tau < peakTime)
    {
        const double s = std::sin(0.5 * DEMO_PI * tau / peakTime);
        return start + (systolic - start) * s * s;
    }
    if (tau < notchTime)
        return systolic - (systolic - notch) * std::pow((tau - peakTime) / (notchTime - peakTime), 1.6);
    const double x = tau - notchTime;
    const double rest = period - notchTime;
    const double tail = std::exp(-rest / RUN_OFF);
    const double decay = (std::exp(-x / RUN_OFF) - tail) / (1.0 - tail);
    return end + (notch - end) * decay + WAVE * (x / WAVE_TIME) * std::exp(1.0 - x / WAVE_TIME);
}

std::vector<double> MakeFrames()
{
    const CSimulatedHeart heart;
    const double breathPeriod = heart.BreathPeriod();
    const int beatsInFile = static_cast<int>(std::lround(heart.BeatsAt(DemoPlaybackLayout::SECONDS)));
    // Beats from before the start to after the end, so that the waves of the
    // beats either side of every sample are there.
    const int first = -2;
    std::vector<double> r;
    for (int k = first; k <= beatsInFile + 2; ++k)
        r.push_back(heart.BeatTime(k));
    const auto tidalOf = [&](double t) {
        const double breath = std::floor(t / breathPeriod);
        return TIDAL_VOLUME + 0.04 * std::sin(2.0 * DEMO_PI * breath * breathPeriod / DemoPlaybackLayout::SECONDS);
    };
    const auto volumeAt = [&](double t) {
        const double phase = t / breathPeriod - std::floor(t / breathPeriod);
        return BreathVolume(phase, tidalOf(t));
    };
    // The levels of the beat whose upstroke falls at time o: lower on
    // inspiration (as the lungs fill), and a slow drift.
    const auto slow = [](double o) { return std::sin(2.0 * DEMO_PI * o / DemoPlaybackLayout::SECONDS); };
    const auto systolicOf = [&](double o) {
        return SYSTOLIC + 1.5 * slow(o) - 4.0 * (volumeAt(o) / TIDAL_VOLUME - 0.5);
    };
    const auto diastolicOf = [&](double o) {
        return DIASTOLIC + 1.0 * slow(o) - 2.0 * (volumeAt(o) / TIDAL_VOLUME - 0.5);
    };

    CDemoNoise noise;
    std::vector<double> values;
    values.reserve(static_cast<size_t>(DemoPlaybackLayout::FRAMES) * DemoPlaybackLayout::CHANNELS);
    const double dt = 1.0 / DemoPlaybackLayout::SPEED;
    size_t beat = 0; // the beat whose pressure upstroke came last
    for (int i = 0; i < DemoPlaybackLayout::FRAMES; ++i)
    {
        const double t = i * dt;
        const double volume = volumeAt(t);
        const double breathing = volume / TIDAL_VOLUME - 0.5;

        // ECG: the waves of the beats around t, a little smaller and lifted
        // as the lungs fill.
        double ecg = 0.0;
        for (size_t k = 1; k + 1 < r.size(); ++k)
            if (std::fabs(t - r[k]) < 0.7)
                ecg += EcgBeat(t - r[k], r[k] - r[k - 1]);
        ecg = ecg * (1.0 - 0.06 * breathing) + 0.05 * breathing + 0.006 * noise.Next();

        while (beat + 2 < r.size() && r[beat + 1] + PULSE_DELAY <= t)
            ++beat;
        const double onset = r[beat] + PULSE_DELAY;
        const double next = r[beat + 1] + PULSE_DELAY;
        const double pressure = PressureBeat(t - onset, next - onset, systolicOf(onset), diastolicOf(onset),
                                             diastolicOf(next)) +
                                0.2 * noise.Next();

        values.push_back(Quantise(ecg));
        values.push_back(Quantise(pressure));
        values.push_back(Quantise(volume + 0.001 * noise.Next()));
    }
    return values;
}
} // namespace

std::vector<float> MakeDemoPlaybackSamples()
{
    const std::vector<double> frames = MakeFrames();
    return std::vector<float>(frames.begin(), frames.end());
}

int WriteDemoPlaybackFile(const wxString& path)
{
    wxLogNull quiet; // failures are reported by the result
    wxTempFileOutputStream file(path);
    if (!file.IsOk())
        return vgf::ERR_OPEN_FILE_WRITE;
    {
        wxZipOutputStream zip(file);
        if (!zip.PutNextEntry(wxString::FromUTF8(CKymFileDevice::MEMBER_NAME)))
            return vgf::ERR_OPEN_FILE_WRITE;
        wxCLocaleTextOutputStream text(zip, wxEOL_DOS);
        wxString body;
        body << wxS("KYMRA_PLAYBACK_FILE\n");
        body << wxString::Format(wxS("SPEED %d\n"), DemoPlaybackLayout::SPEED);
        body << wxS("REPEAT_COUNT 0\n");
        body << wxString::Format(wxS("NUM_CHANNELS %d\n"), DemoPlaybackLayout::CHANNELS);
        body << wxS("CH_OPTIONS ") << DEMO_MODE_NAMES << wxS("\n");
        body << wxS("CH_NAMES");
        for (const char* name : DEMO_NAMES)
            body << wxS("\t") << name;
        body << wxS("\nCH_UNITS");
        for (const char* units : DEMO_UNITS)
            body << wxS("\t") << units;
        body << wxS("\nCH_RANGES");
        for (const auto& range : DEMO_RANGES)
            body << wxS(" ") << FormatQuantised(range[0]) << wxS(" ") << FormatQuantised(range[1]);
        body << wxS("\n");
        body << wxS("END_HEADER\n");
        const std::vector<double> values = MakeFrames();
        for (size_t i = 0; i < values.size(); ++i)
        {
            body << FormatQuantised(values[i]);
            body << ((i + 1) % DemoPlaybackLayout::CHANNELS == 0 ? wxS("\n") : wxS("\t"));
        }
        text.WriteString(body);
        if (!zip.CloseEntry() || !zip.Close())
            return vgf::ERR_OPEN_FILE_WRITE;
    }
    if (!file.IsOk() || !file.Commit())
        return vgf::ERR_OPEN_FILE_WRITE;
    return vgf::RESULT_OK;
}
