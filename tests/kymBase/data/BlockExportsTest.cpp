// Row exports of a block: segments around marks and RR intervals. The expected rows
// are spelled out here from the samples the fixture holds.
#include "data/Block.h"

#include "analysis/StimRespMeasurementSettings.h"
#include "channels/DisplayChannel.h"
#include "data/ExportParameters.h"
#include "support/AnalogChannelsBlock.h"
#include "support/CommaLocale.h"
#include "support/FileBytes.h"
#include "support/OneChannelBlock.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <wx/sstream.h>

#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace BlockExportsTestFile
{

namespace
{
// A block at `rate` whose channel 0 holds `samples`, starting 2024-01-01 10:00:00 local time.
struct ExportFixture
{
    CBlock block{0};

    ExportFixture(double rate, const std::vector<float>& samples) { FillOneChannelBlock(block, rate, samples); }
};

std::vector<float> Ramp(int n, float step)
{
    std::vector<float> out;
    for (int i = 0; i < n; ++i)
        out.push_back(static_cast<float>(i) * step);
    return out;
}

// "%f," in the C locale for each sample from..to-1 of a ramp of step 0.5, spelled
// out digit by digit (the test runs under a comma-decimal locale).
std::string HalfRampCells(int from, int to)
{
    std::string out;
    for (int i = from; i < to; ++i)
        out += std::to_string(i / 2) + (i % 2 == 0 ? ".000000," : ".500000,");
    return out;
}

std::string Repeat(const std::string& s, int n)
{
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}
} // namespace

TEST(BlockExportsTest, SegmentsAroundMarks)
{
    CScopedCommaLocale guard;
    VGF_REQUIRE_COMMA_LOCALE(guard);
    struct Case
    {
        const char* what;
        std::vector<std::pair<const char*, int32_t>> marks;
        wxString markText, skipText;
        double start, duration;
        std::string expected;
    };
    // 1000 Hz, 100 samples, sample i = 0.5 i.
    const std::vector<Case> cases = {
        {"padded before the first sample", {{"A", 50}}, "A", "", 0.1, 0.06,
         "2024-01-01 10:00:00.050," + Repeat("0,", 50) + HalfRampCells(0, 10) + "\n"},
        {"cut at the end", {{"A", 95}}, "", "", 0.0, 0.01,
         "2024-01-01 10:00:00.095," + HalfRampCells(95, 100) + "\n"},
        {"only marks beginning with the text", {{"A1", 10}, {"B", 20}, {"A2", 30}}, "A", "", 0.0, 0.002,
         "2024-01-01 10:00:00.010," + HalfRampCells(10, 12) + "\n2024-01-01 10:00:00.030," +
             HalfRampCells(30, 32) + "\n"},
        {"a skip mark on the last sample", {{"S", 10}, {"X", 20}}, "S", "X", 0.0, 0.01, ""},
        {"a skip mark past the last sample", {{"S", 10}, {"X", 21}}, "S", "X", 0.0, 0.01,
         "2024-01-01 10:00:00.010," + HalfRampCells(10, 20) + "\n"},
    };
    for (const Case& c : cases)
    {
        ExportFixture f(1000.0, Ramp(100, 0.5f));
        for (const auto& [text, index] : c.marks)
            f.block.AddMark(text, index, -1);
        CSegmentExportData data;
        data.m_mark_text = c.markText;
        data.m_skip_text = c.skipText;
        data.m_start = c.start;
        data.m_duration = c.duration;
        wxString text;
        wxStringOutputStream out(&text);
        EXPECT_EQ(f.block.ExportSegments(out, data), 0) << c.what;
        EXPECT_EQ(text.utf8_string(), c.expected) << c.what;
    }
    // A channel the block does not have writes nothing.
    ExportFixture f(1000.0, Ramp(10, 1.0f));
    f.block.AddMark("A", 5, -1);
    CSegmentExportData data;
    data.m_channel = 3;
    data.m_duration = 0.001;
    wxString text;
    wxStringOutputStream out(&text);
    EXPECT_EQ(f.block.ExportSegments(out, data), 43);
    EXPECT_TRUE(text.empty());
}

TEST(BlockExportsTest, RRIntervals)
{
    CScopedCommaLocale guard;
    VGF_REQUIRE_COMMA_LOCALE(guard);
    struct Case
    {
        const char* what;
        double rate;
        std::vector<float> samples;
        bool cycles;
        std::string expected;
    };
    // A heart rate of 120 for 1 s, then 60 (100 Hz): beats at 0, 0.5, 1, 2 and 3 s.
    std::vector<float> heartRate(100, 120.0f);
    heartRate.resize(400, 60.0f);
    // Pulses starting at samples 100, 1100 and 2300 (1000 Hz).
    std::vector<float> pulses(3000, 0.0f);
    for (int start : {100, 1100, 2300})
        for (int i = start; i < start + 20; ++i)
            pulses[static_cast<size_t>(i)] = 10.0f;
    std::vector<float> withGaps = {0.0f, -5.0f};
    withGaps.resize(102, 60.0f); // 0 and below are passed over, then beats at 2 and 102 (beyond)
    const std::vector<Case> cases = {
        {"from a heart rate", 100.0, heartRate, false,
         "0.500000\r\n0.500000\r\n1.000000\r\n1.000000\r\n1.000000\r\n"},
        {"rates not above 0 passed over", 100.0, withGaps, false, "1.000000\r\n"},
        {"no beats at all", 100.0, std::vector<float>(50, 0.0f), false, ""},
        // 75 per minute: 0.8 s, as six decimals; 80 samples on at 100 Hz.
        {"75 beats per minute", 100.0, std::vector<float>(200, 75.0f), false, "0.800000\r\n0.800000\r\n0.800000\r\n"},
        // Not numbers and infinite rates give no interval; a rate so high that its
        // interval holds no whole sample still moves the walk on by one.
        {"rates that are no number", 100.0, {NAN, INFINITY, 6.0e5f, 60.0f}, false, "0.000100\r\n1.000000\r\n"},
        {"between cycle starts", 1000.0, pulses, true, "1\r\n1.2\r\n"},
    };
    for (const Case& c : cases)
    {
        ExportFixture f(c.rate, c.samples);
        wxString text;
        wxStringOutputStream out(&text);
        EXPECT_EQ(f.block.ExportRRIntervals(5.0, 2.0, 0, out, c.cycles), 0) << c.what;
        EXPECT_EQ(text.utf8_string(), c.expected) << c.what;
    }
    // A missing channel writes nothing.
    ExportFixture f(100.0, heartRate);
    wxString text;
    wxStringOutputStream out(&text);
    EXPECT_EQ(f.block.ExportRRIntervals(5.0, 2.0, 7, out, false), 0);
    EXPECT_TRUE(text.empty());
    // A block without a sampling rate has no sample times: refused for both
    // kinds of input, nothing written.
    for (bool cycles : {false, true})
    {
        ExportFixture still(0.0, cycles ? pulses : heartRate);
        wxString none;
        wxStringOutputStream sink(&none);
        EXPECT_EQ(still.block.ExportRRIntervals(5.0, 2.0, 0, sink, cycles), vgf::ERR_SAMPLING_RATE_TOO_LOW) << cycles;
        EXPECT_TRUE(none.empty()) << cycles;
    }
}

namespace
{
// 1000 Hz; channel 0 holds 1, 5, 5, 2 at samples 10..13, channel 1 a step to 7 at
// sample 12, both 20 samples long.
std::vector<std::vector<float>> StimulusChannels()
{
    std::vector<float> c0(20, 0.0f), c1(20, 0.0f);
    c0[10] = 1.0f, c0[11] = 5.0f, c0[12] = 5.0f, c0[13] = 2.0f;
    for (size_t i = 12; i < 20; ++i)
        c1[i] = 7.0f;
    return {c0, c1};
}

CStimRespResponse Response(const char* name, int32_t channel, int32_t kind, double from, double to, double level = 0)
{
    CStimRespResponse r;
    r.m_name = name;
    r.m_channel = channel;
    r.m_kind = kind;
    r.m_from = from;
    r.m_to = to;
    r.m_threshold = level;
    return r;
}

CStimRespMeasurementSettings StimulusSettings(std::vector<CStimRespResponse> responses)
{
    CStimRespMeasurementSettings s;
    CStimRespStimulus stimulus;
    stimulus.m_name = "Tone";
    stimulus.m_mark_mask = "S?";
    stimulus.m_correct_response_channel = 1;
    s.m_stimuli = {stimulus};
    s.m_responses = std::move(responses);
    return s;
}
} // namespace

TEST(BlockExportsTest, StimulusResponseCells)
{
    CScopedCommaLocale guard;
    VGF_REQUIRE_COMMA_LOCALE(guard);
    struct Case
    {
        const char* what;
        CStimRespResponse response;
        std::string cell;
    };
    // Mark "S1" at 10; window 0 .. 0.004 s is samples 10..13 (1, 5, 5, 2).
    const std::vector<Case> cases = {
        {"mean", Response("m", 0, 0, 0.0, 0.004), "3.25,"},
        {"maximum", Response("m", 0, 1, 0.0, 0.004), "5,"},
        {"minimum", Response("m", 0, 2, 0.0, 0.004), "1,"},
        {"time to the first maximum", Response("m", 0, 3, 0.0, 0.004), "1,"},
        {"time to the minimum", Response("m", 0, 4, 0.0, 0.004), "0,"},
        {"first value above the level", Response("m", 0, 5, 0.0, 0.004, 4.0), "1,"},
        {"nothing above the level", Response("m", 0, 5, 0.0, 0.004, 5.0), "-1,"},
        {"on the correct-response channel", Response("m", 0, 6, 0.0, 0.004, 4.0), "2,"},
        // (13 - (1 + 2) / 2) / 1000
        {"area", Response("m", 0, 7, 0.0, 0.004), "0.0115,"},
        {"an unknown kind", Response("m", 0, 9, 0.0, 0.004), "0,"},
        {"window from before the mark", Response("m", 0, 1, -0.002, 0.002), "5,"},
        {"window ending on the last sample", Response("m", 0, 1, 0.0, 0.010), "-,"},
        {"window ending before the last sample", Response("m", 0, 1, 0.0, 0.009), "5,"},
        {"window starting before sample 0", Response("m", 0, 1, -0.011, 0.002), "-,"},
        {"empty window", Response("m", 0, 1, 0.002, 0.002), "-,"},
        {"missing channel", Response("m", 5, 1, 0.0, 0.004), "-,"},
    };
    for (const Case& c : cases)
    {
        CBlock block(0);
        FillAnalogChannelsBlock(block, 1000.0, StimulusChannels());
        block.AddMark("S1", 10, -1);
        wxString text;
        wxStringOutputStream out(&text);
        bool header = false;
        EXPECT_EQ(block.ExportStimulusResponses(out, StimulusSettings({c.response}), 0, header), 0) << c.what;
        EXPECT_EQ(text.utf8_string(), "2024-01-01 10:00:00.010,S1,-," + c.cell + "\n") << c.what;
    }
}

TEST(BlockExportsTest, StimulusResponseRowsAndHeader)
{
    CScopedCommaLocale guard;
    VGF_REQUIRE_COMMA_LOCALE(guard);
    CBlock block(0);
    FillAnalogChannelsBlock(block, 1000.0, StimulusChannels());
    block.GetAcquisitionSettings().m_ain_settings[0].SetTitle("Ch 1");
    block.GetAcquisitionSettings().m_ain_settings[1].SetTitle("Key");
    block.AddMark("S1", 10, -1);
    block.AddMark("S22", 11, -1);                                       // does not match "S?"
    block.GetMarks().push_back(CMark("S3", 0, 11, -1, true, 900)); // an interval: left out
    block.AddMark("S4", 16, -1);
    CStimRespMeasurementSettings settings =
        StimulusSettings({Response("Peak", 0, 1, 0.0, 0.003), Response("RT", 0, 5, 0.0, 0.002, 0.5)});
    // The detection channel (1) rises to 7 at sample 12; search 5 ms = 5 samples
    // (a largest move in seconds would search 5000 samples).
    settings.m_reposition_channel = 1;
    settings.m_reposition_threshold = 0.5;
    settings.m_max_offset = 5.0;
    wxString text;
    wxStringOutputStream out(&text);
    bool header = true;
    ASSERT_EQ(block.ExportStimulusResponses(out, settings, 0, header), 0);
    EXPECT_FALSE(header);
    // S1 at 10 moves 2 samples to 12: Peak over 12..14 (5, 2, 0) = 5, RT 12..13 first
    // above 0.5 at 12 = 0 ms. S4 at 16 is above the threshold already: offset 0, and
    // the windows 16..18 hold zeros: Peak 0, RT -1.
    EXPECT_EQ(text.utf8_string(),
              "Tone, Match Mark: S?, Correct Response Channel: Key\n"
              "Response: Peak,Channel: Ch 1,Measurement: Max ,Selection Start: 0 sec,Selection Stop: 0.003 sec\n"
              "Response: RT,Channel: Ch 1,Measurement: Response Time ,Threshold: 0.5,Selection Start: 0 sec,"
              "Selection Stop: 0.002 sec\n"
              "Time,Mark,Stim Offset(ms),Peak,RT,\n"
              "2024-01-01 10:00:00.012,S1,2,5,0,\n"
              "2024-01-01 10:00:00.016,S4,0,0,-1,\n");

    // A crossing later than the search window gives "-" and leaves the onset at the
    // mark: Peak over 10..12 (1, 5, 5) = 5, RT first above 0.5 at 10 = 0 ms.
    settings.m_max_offset = 2.0;
    text.clear();
    ASSERT_EQ(block.ExportStimulusResponses(out, settings, 0, header), 0);
    EXPECT_EQ(text.utf8_string(), "2024-01-01 10:00:00.010,S1,-,5,0,\n"
                                  "2024-01-01 10:00:00.016,S4,0,0,-1,\n");

    // Without a detection channel the offset is 0 while the window is above 0.
    settings.m_reposition_channel = -1;
    text.clear();
    ASSERT_EQ(block.ExportStimulusResponses(out, settings, 0, header), 0);
    EXPECT_EQ(text.utf8_string(), "2024-01-01 10:00:00.010,S1,0,5,0,\n"
                                  "2024-01-01 10:00:00.016,S4,0,0,-1,\n");

    // A detection channel that ends before it crosses: no crossing, onset at the mark.
    CBlock shortDetection(0);
    FillAnalogChannelsBlock(shortDetection, 1000.0, {StimulusChannels()[0], std::vector<float>(12, 0.0f)});
    shortDetection.AddMark("S1", 10, -1);
    settings.m_reposition_channel = 1;
    settings.m_max_offset = 5.0;
    text.clear();
    ASSERT_EQ(shortDetection.ExportStimulusResponses(out, settings, 0, header), 0);
    EXPECT_EQ(text.utf8_string(), "2024-01-01 10:00:00.010,S1,-,5,0,\n");

    // An index outside the stimulus list writes nothing and keeps the flag.
    for (int32_t index : {1, -1})
    {
        text.clear();
        header = true;
        EXPECT_EQ(block.ExportStimulusResponses(out, settings, index, header), 20) << index;
        EXPECT_TRUE(text.empty()) << index;
        EXPECT_TRUE(header) << index;
    }
}

namespace
{
int32_t Word(const std::string& bytes, size_t at)
{
    uint32_t w = 0;
    for (size_t k = 0; k < 4; ++k)
        w |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + k])) << (8 * k);
    return static_cast<int32_t>(w);
}
} // namespace

TEST(BlockExportsTest, SimulationFile)
{
    struct Case
    {
        const char* what;
        double start, duration;
        int32_t first, second;
        bool written;
        int32_t channels, count;
        std::vector<std::pair<int16_t, int16_t>> samples; // low, high half of each word
    };
    // 1000 Hz, 10 samples: channel 0 = i mV, channel 1 = -0.5 mV everywhere.
    const std::vector<Case> cases = {
        {"one channel", 0.002, 0.003, 0, -1, true, 1, 3, {{2000, 0}, {3000, 0}, {4000, 0}}},
        {"two channels", 0.008, 1.0, 0, 1, true, 2, 2, {{8000, -500}, {9000, -500}}},
        {"the second channel alone", 0.0, 0.001, -1, 1, true, 1, 1, {{-500, 0}}},
        {"a start past the end", 0.011, 1.0, 0, 1, false, 0, 0, {}},
        {"no time left", 0.010, 1.0, 0, 1, false, 0, 0, {}},
        {"no trace at the indices", 0.0, 1.0, 5, -1, false, 0, 0, {}},
    };
    for (const Case& c : cases)
    {
        CTempDir dir;
        CBlock block(0);
        std::vector<float> ramp;
        for (int i = 0; i < 10; ++i)
            ramp.push_back(static_cast<float>(i));
        FillAnalogChannelsBlock(block, 1000.0, {ramp, std::vector<float>(10, -0.5f)});
        CAcquisitionSettings& s = block.GetAcquisitionSettings();
        s.m_ain_settings[0].SetUnits("mV");
        s.m_ain_settings[1].SetUnits("mV");
        CDisplayChannel first(0, 0, &s.m_ain_settings[0]);
        CDisplayChannel second(1, 0, &s.m_ain_settings[1]);
        const std::vector<CDisplayChannel*> traces = {&first, &second};
        const auto path = dir.Path() / "out.kymsim";
        EXPECT_EQ(block.ExportSimulationFile(wxString(path.string()), traces, c.start, c.duration, c.first, c.second), 0)
            << c.what;
        ASSERT_EQ(std::filesystem::exists(path), c.written) << c.what;
        if (!c.written)
            continue;
        const std::string bytes = test_files::ReadFile(path);
        ASSERT_EQ(bytes.size(), 32u + 4u * c.samples.size()) << c.what;
        EXPECT_EQ(Word(bytes, 0), 1000) << c.what;
        EXPECT_EQ(Word(bytes, 4), c.channels) << c.what;
        EXPECT_EQ(Word(bytes, 8), c.count) << c.what;
        for (size_t k = 12; k < 32; k += 4)
            EXPECT_EQ(Word(bytes, k), 0) << c.what;
        for (size_t k = 0; k < c.samples.size(); ++k)
        {
            const auto w = static_cast<uint32_t>(Word(bytes, 32 + 4 * k));
            EXPECT_EQ(static_cast<int16_t>(w & 0xFFFF), c.samples[k].first) << c.what << k;
            EXPECT_EQ(static_cast<int16_t>(w >> 16), c.samples[k].second) << c.what << k;
        }
    }
    // No traces: nothing written.
    CTempDir dir;
    CBlock block(0);
    FillAnalogChannelsBlock(block, 1000.0, {{1.0f, 2.0f}});
    const auto path = dir.Path() / "none.kymsim";
    EXPECT_EQ(block.ExportSimulationFile(wxString(path.string()), {}, 0.0, 1.0, 0, -1), 0);
    EXPECT_FALSE(std::filesystem::exists(path));
}

// The file holds counts of microvolts (a 16-bit signed half word per channel): every
// channel is converted from its own unit, the value the file cannot hold is said.
// Expected words: the value times the unit's microvolts, rounded half away from
// zero, held to -32768 .. 32767.
TEST(BlockExportsTest, SimulationFileValuesAreMicrovoltsOfEachChannelsUnit)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* what;
        const char* units1;
        std::vector<float> values1;
        const char* units2; // null: one channel
        std::vector<float> values2;
        std::vector<std::pair<int16_t, int16_t>> words;
        std::vector<std::string> notes; // each expected in one note; none when empty
    };
    const std::vector<Case> cases = {
        {"a square wave of 100 uV", "uV", {100.0f, -100.0f, 100.0f, -100.0f}, nullptr, {},
         {{100, 0}, {-100, 0}, {100, 0}, {-100, 0}}, {}},
        {"the micro sign, halves away from zero", "\xC2\xB5V", {12.5f, -12.5f, 0.4f, 32767.0f}, nullptr, {},
         {{13, 0}, {-13, 0}, {0, 0}, {32767, 0}}, {}},
        {"millivolts and volts side by side", "mV", {1.211f, -0.5f, 0.0f, 32.767f}, "V",
         {0.001211f, -2e-6f, 0.0f, 0.01f},
         {{1211, 1211}, {-500, -2}, {0, 0}, {32767, 10000}}, {}},
        {"nanovolts", "nV", {1500.0f, -2499.0f, 0.0f, 400.0f}, nullptr, {}, {{2, 0}, {-2, 0}, {0, 0}, {0, 0}}, {}},
        {"the program's own Volt beyond the file's range", "Volt", {0.5f, -0.04f, 0.0001f, 0.032767f}, nullptr, {},
         {{32767, 0}, {-32768, 0}, {100, 0}, {32767, 0}},
         {"2 of the 4 values of \"One\" lie beyond what the file holds", "the farthest was 0.5 Volt"}},
        {"a unit that is no voltage", "mmHg", {1.2f, 80.0f, -3.0f, 0.0f}, nullptr, {},
         {{1200, 0}, {32767, 0}, {-3000, 0}, {0, 0}},
         {"\"One\" is in mmHg, not in volts: its values were written as millivolts",
          "1 of the 4 values of \"One\" lies beyond what the file holds", "it was 80 mmHg"}},
        {"values that are not numbers", "mV", {nan, 1.0f, nan, 2.0f}, "uV", {5.0f, nan, 7.0f, 8.0f},
         {{0, 5}, {1000, 0}, {0, 7}, {2000, 8}},
         {"2 values of \"One\" are not numbers and were written as 0",
          "1 value of \"Two\" is not a number and was written as 0"}},
    };
    for (const Case& c : cases)
    {
        CTempDir dir;
        CBlock block(0);
        std::vector<std::vector<float>> columns = {c.values1};
        if (c.units2 != nullptr)
            columns.push_back(c.values2);
        FillAnalogChannelsBlock(block, 500.0, columns);
        CAcquisitionSettings& s = block.GetAcquisitionSettings();
        s.m_ain_settings[0].SetTitle("One");
        s.m_ain_settings[0].SetUnits(wxString::FromUTF8(c.units1));
        std::vector<std::unique_ptr<CDisplayChannel>> displays;
        std::vector<CDisplayChannel*> traces;
        for (size_t k = 0; k < columns.size(); ++k)
        {
            if (k == 1)
            {
                s.m_ain_settings[1].SetTitle("Two");
                s.m_ain_settings[1].SetUnits(wxString::FromUTF8(c.units2));
            }
            displays.push_back(std::make_unique<CDisplayChannel>(static_cast<uint32_t>(k), 0, &s.m_ain_settings[k]));
            traces.push_back(displays.back().get());
        }
        const auto path = dir.Path() / "units.kymsim";
        ExportReport report;
        ASSERT_EQ(block.ExportSimulationFile(wxString::FromUTF8(path.string()), traces, 0.0, 1.0, 0,
                                             c.units2 != nullptr ? 1 : -1, &report),
                  0)
            << c.what;
        const std::string bytes = test_files::ReadFile(path);
        ASSERT_EQ(bytes.size(), 32u + 4u * c.words.size()) << c.what;
        EXPECT_EQ(Word(bytes, 4), c.units2 != nullptr ? 2 : 1) << c.what;
        for (size_t k = 0; k < c.words.size(); ++k)
        {
            const auto w = static_cast<uint32_t>(Word(bytes, 32 + 4 * k));
            EXPECT_EQ(static_cast<int16_t>(w & 0xFFFF), c.words[k].first) << c.what << " " << k;
            EXPECT_EQ(static_cast<int16_t>(w >> 16), c.words[k].second) << c.what << " " << k;
        }
        wxString all;
        for (const wxString& note : report.notes)
            all += note + "\n";
        if (c.notes.empty())
            EXPECT_TRUE(report.notes.empty()) << c.what << ": " << all;
        for (const std::string& note : c.notes)
            EXPECT_TRUE(all.Contains(wxString::FromUTF8(note))) << c.what << ": " << note << " not in " << all;
        if (!c.notes.empty())
            EXPECT_TRUE(all.StartsWith("units.kymsim: ")) << all;
    }
}

}  // namespace BlockExportsTestFile
