#include "acquisition/DemoPlaybackFile.h"

#include <cmath>

#include <wx/log.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include "acquisition/PlaybackDevice.h"
#include "foundation/CLocaleTextOutputStream.h"
#include "foundation/ResultCodes.h"

namespace
{
constexpr double PI = 3.14159265358979323846;
constexpr double QUANTUM = 10000.0; // four decimals
// Gains of the amplifier and transducers in front of the recorder.
constexpr double ECG_VOLTS_PER_MV = 2.0;
constexpr double PRESSURE_VOLTS_PER_MMHG = 0.03;
constexpr double FLOW_VOLTS_PER_LPS = 4.0;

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

// One heartbeat of the ECG (mV) at the phase 0..1 of the beat: P, Q, R, S, T.
double EcgBeat(double phase)
{
    return 0.12 * Gauss(phase, 0.16, 0.025) - 0.10 * Gauss(phase, 0.27, 0.010) + 1.10 * Gauss(phase, 0.30, 0.012) -
           0.22 * Gauss(phase, 0.33, 0.012) + 0.28 * Gauss(phase, 0.56, 0.045);
}

// Arterial pressure (mmHg) at the phase of the beat: a systolic upstroke after
// the R wave, a dicrotic notch, and the diastolic run-off.
double PressureBeat(double phase)
{
    const double p = phase - 0.36; // the pulse reaches the cuff site after the R wave
    const double t = p < 0.0 ? p + 1.0 : p;
    const double systole = 42.0 * Gauss(t, 0.12, 0.06);
    const double reflected = 9.0 * Gauss(t, 0.34, 0.05);
    const double runOff = 8.0 * std::exp(-t / 0.45);
    return 78.0 + systole + reflected + runOff;
}

std::vector<double> MakeFrames()
{
    std::vector<double> values;
    values.reserve(static_cast<size_t>(DemoPlaybackLayout::FRAMES) * DemoPlaybackLayout::CHANNELS);
    const double dt = 1.0 / DemoPlaybackLayout::SPEED;
    double beatPhase = 0.0;
    for (int i = 0; i < DemoPlaybackLayout::FRAMES; ++i)
    {
        const double t = i * dt;
        const double breath = std::sin(2.0 * PI * 0.25 * t); // 15 breaths per minute
        // Heart rate 72 per minute, a little faster on inspiration.
        const double rate = (72.0 + 4.0 * breath) / 60.0;
        // What the recorder's inputs see, in volts within its range of
        // plus and minus five.
        values.push_back(Quantise(ECG_VOLTS_PER_MV * (EcgBeat(beatPhase) + 0.03 * breath)));
        values.push_back(Quantise(PRESSURE_VOLTS_PER_MMHG * (PressureBeat(beatPhase) + 2.0 * breath)));
        values.push_back(Quantise(FLOW_VOLTS_PER_LPS * 0.5 * breath));
        beatPhase += rate * dt;
        if (beatPhase >= 1.0)
            beatPhase -= 1.0;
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
        body << wxS("CH_OPTIONS ECG BP Resp\n");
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
