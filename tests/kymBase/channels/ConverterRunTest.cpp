// The batch entry of the converters (ConvertRun) against the one-sample entry
// (Convert) of a second, identical converter: every output bit for bit, over
// recorded-looking input (a pulse wave on a drifting baseline with noise, dropouts
// and over-range stretches) split into runs of odd lengths.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "channels/UnitsConverter.h"
#include "channels/UnitsConverterFilters.h"
#include "channels/UnitsConverterOximetry.h"

namespace ConverterRunTestFile
{

namespace
{
constexpr float RATE = 2000.0f;

// A 16-bit word stream as a sensor on a subject gives it: a beat every 0.6 to 1.1 s
// (a sharp upstroke, a slower fall), breathing drift, noise; then the faults of a
// real recording: zero words and lone mid-scale words (dropouts), and stretches
// clipped at either end of the range.
std::vector<float> RecordedWords(size_t n, uint32_t seed)
{
    std::mt19937 gen(seed);
    std::normal_distribution<double> noise(0.0, 40.0);
    std::uniform_real_distribution<double> beatGap(0.6, 1.1);
    std::uniform_int_distribution<int> fault(0, 999);
    std::vector<float> words(n);
    double nextBeat = 0.2 * RATE;
    double lastBeat = -RATE;
    int burst = 0;
    for (size_t i = 0; i < n; ++i)
    {
        const double t = static_cast<double>(i);
        if (t >= nextBeat)
        {
            lastBeat = nextBeat;
            nextBeat += beatGap(gen) * RATE;
        }
        const double since = (t - lastBeat) / RATE;
        const double beat = since < 0.08 ? since / 0.08 : std::exp(-(since - 0.08) * 6.0);
        const double breath = 900.0 * std::sin(2.0 * M_PI * t / (4.0 * RATE));
        double v = 32768.0 + 6000.0 * beat + breath + noise(gen);
        // A loose electrode: dropouts come in bursts of a few words.
        if (burst > 0)
        {
            --burst;
            v = 0.0;
        }
        const int f = fault(gen);
        if (f < 10)
        {
            v = 0.0; // dropout
            burst = f % 5;
        }
        else if (f < 20)
            v = 32768.0; // a lone mid-scale word
        if (i % 7000 > 6800)
            v = (i / 7000) % 2 ? 65535.0 : 0.0; // over range, then lost
        words[i] = static_cast<float>(std::floor(std::clamp(v, 0.0, 65535.0)));
    }
    return words;
}

// The MU5 oximeter's words: red (bit 15 set) and infrared alternating, each a pulse
// wave on its own level; the red swing changes over the recording so that the
// estimate passes through each of its bands.
std::vector<float> OximeterWords(size_t n, uint32_t seed)
{
    const std::vector<float> pulse = RecordedWords(n, seed);
    std::mt19937 gen(seed + 1);
    std::normal_distribution<double> noise(0.0, 3.0);
    std::vector<float> words(n);
    for (size_t i = 0; i < n; ++i)
    {
        const double wave = (pulse[i] - 32768.0) / 6000.0; // about 0..1 a beat
        const double phase = static_cast<double>(i) / static_cast<double>(n);
        const double redSwing = 0.004 + 0.05 * phase; // ratio from low to high
        const bool red = i % 2 == 0;
        const double level = red ? 14000.0 : 16000.0;
        const double swing = red ? redSwing : 0.02;
        double v = level * (1.0 - swing * wave) + noise(gen);
        if (pulse[i] == 0.0f)
            v = 0.0; // a lost word
        const uint32_t low = static_cast<uint32_t>(std::clamp(v, 0.0, 32767.0));
        words[i] = static_cast<float>(red ? (low | 0x8000u) : low);
    }
    return words;
}

struct Row
{
    const char* what;
    std::function<std::unique_ptr<CKymHardwareChUnitsConverter>()> make;
    std::vector<float> (*input)(size_t, uint32_t);
};

std::unique_ptr<CKymHardwareChUnitsConverter> Own(CKymHardwareChUnitsConverter* c)
{
    return std::unique_ptr<CKymHardwareChUnitsConverter>(c);
}
} // namespace

TEST(ConverterRun, SameBitsAsOneSampleAtATime)
{
    // -50..50 mV over the 16 bits, as the MU5's front ends.
    const float slope = 100.0f / 65535.0f;
    const float offset = -50.0f;
    const Row rows[] = {
        {"audio beep", [] { return Own(new CKymHardwareAudioBeep(1.0f, 0.0f)); }, RecordedWords},
        {"front end, hold only", [=] { return Own(new CKymHardwareChMU5NIVO(slope, offset, RATE, 0, 0)); },
         RecordedWords},
        {"front end, primed high-pass",
         [=] { return Own(new CKymHardwareChMU5NIVO(slope, offset, RATE, 500, 1)); }, RecordedWords},
        {"MU5 SpO2", [] { return Own(new CKymHardwareMU5SPO2Ch(1.0f, 0.0f, RATE)); }, OximeterWords},
        {"MU5 pulse", [=] { return Own(new CKymHardwareMu5PulseCh(slope, offset, RATE)); }, RecordedWords},
        {"Savitzky-Golay mean", [=] { return Own(new CKymHardwareSAVITSKYCh(slope, offset, RATE, 20, 0)); },
         RecordedWords},
        {"Savitzky-Golay smoothing",
         [=] { return Own(new CKymHardwareSAVITSKYCh(slope, offset, RATE, 20, 1)); }, RecordedWords},
        {"Savitzky-Golay derivative",
         [=] { return Own(new CKymHardwareSAVITSKYCh(slope, offset, RATE, 150, 2)); }, RecordedWords},
    };
    // Odd lengths around the hardware channel's scratch size and the pulse
    // converter's inner chunk, single samples, and one long run.
    const size_t pieces[] = {1, 3, 17, 255, 256, 257, 511, 513, 2, 5, 7, 11, 13, 31, 9001};
    for (const Row& row : rows)
    {
        const std::vector<float> raw = row.input(40000, 7);
        const auto single = row.make();
        const auto batch = row.make();
        std::vector<float> want(raw.size());
        for (size_t i = 0; i < raw.size(); ++i)
            want[i] = single->Convert(raw[i]);
        std::vector<double> got(raw.size(), -1.0);
        for (size_t done = 0, p = 0; done < raw.size(); ++p)
        {
            const size_t n = std::min(pieces[p % std::size(pieces)], raw.size() - done);
            batch->ConvertRun(raw.data() + done, got.data() + done, n);
            done += n;
        }
        bool varied = false;
        for (size_t i = 0; i < raw.size(); ++i)
        {
            // The batch widens each float result to double; narrowing it back is exact.
            const float g = static_cast<float>(got[i]);
            ASSERT_EQ(std::bit_cast<uint32_t>(want[i]), std::bit_cast<uint32_t>(g))
                << row.what << ", sample " << i << ": " << want[i] << " vs " << g;
            varied = varied || want[i] != want[0];
        }
        EXPECT_TRUE(varied) << row.what << ": a constant output checks little";
    }
}

} // namespace ConverterRunTestFile
