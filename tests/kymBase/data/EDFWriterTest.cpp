// The EDF+ writer's 16-bit samples against the plain formula, worked here from the
// header the file states: digital = round((value - physical minimum) / step) - 32767
// within the digital range, step = (physical maximum - minimum) / 65534, a value
// that is not a number written as zero. Random samples of every size of step,
// values on and next to half steps, infinities and values that are not numbers
// (also below a range of positive samples), on every path the processor offers.
#include "data/EDFWriter.h"

#include "foundation/CpuFeatures.h"
#include "support/FileBytes.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace EDFWriterTestFile
{

namespace
{
double Field(const std::string& bytes, size_t at, size_t width) { return std::stod(bytes.substr(at, width)); }
} // namespace

TEST(EDFWriterTest, SamplesAreTheNearestStepOfTheStatedScale)
{
    // 1000 Hz, 10 records of one second.
    constexpr int N = 10000;
    std::vector<float> samples;
    uint32_t noise = 2024;
    for (int i = 0; i < N; ++i)
    {
        noise = noise * 1664525u + 1013904223u;
        samples.push_back(static_cast<float>(static_cast<int32_t>(noise >> 8) % 2000000 - 1000000) / 1000.0f);
    }
    samples[0] = -1000.0f;
    samples[1] = 1000.0f;
    samples[2] = std::numeric_limits<float>::quiet_NaN();
    samples[3] = std::numeric_limits<float>::infinity();
    samples[4] = -std::numeric_limits<float>::infinity();
    samples[5] = 0.0f;
    samples[6] = -0.0f;
    // The scale spans the finite samples only: -1000 and 1000 are the ends.
    samples[7] = std::numeric_limits<float>::quiet_NaN();
    samples[N - 1] = std::numeric_limits<float>::infinity();
    // Values on half steps of the scale (the quotient ends in .5 as near as a float comes).
    const double step = 2000.0 / 65534.0;
    for (int k = 0; k < 2000; ++k)
        samples[static_cast<size_t>(100 + k)] = static_cast<float>(-1000.0 + (k * 31 + 0.5) * step);

    // A second signal of positive samples only, with values that are not numbers:
    // written as zero, below its scale.
    std::vector<float> positive(N);
    for (int i = 0; i < N; ++i)
        positive[static_cast<size_t>(i)] = i % 7 == 3 ? std::numeric_limits<float>::quiet_NaN()
                                                      : 5.0f + static_cast<float>(i % 1000) * 0.01f;

    for (const bool baseline : {false, true})
    {
        SCOPED_TRACE(baseline ? "baseline" : "widest vectors");
        vgf::LimitToBaselineVectors(baseline);
        CEDFWriter::SLayout layout;
        ASSERT_TRUE(CEDFWriter::ChooseLayout(N, 1000.0, 2, layout));
        CEDFWriter writer(layout, wxDateTime(1, wxDateTime::Jan, 2024, 10, 0, 0));
        writer.AddSignal({"A", "uV", samples.data(), N});
        writer.AddSignal({"B", "uV", positive.data(), N});
        CTempDir dir;
        const auto path = dir.Path() / "a.edf";
        ASSERT_EQ(writer.Write(wxString::FromUTF8(path.string())), 0);

        const std::string bytes = test_files::ReadFile(path);
        constexpr size_t SIGNALS = 3; // the samples and the annotations
        const size_t headerBytes = static_cast<size_t>(Field(bytes, 184, 8));
        ASSERT_EQ(headerBytes, 256 * (SIGNALS + 1));
        const size_t countsAt = 256 + SIGNALS * (16 + 80 + 8 + 8 + 8 + 8 + 8 + 80);
        const auto perRecord = static_cast<size_t>(Field(bytes, countsAt, 8));
        const auto annotations = static_cast<size_t>(Field(bytes, countsAt + 16, 8));
        ASSERT_EQ(perRecord, 1000u);
        for (size_t signal = 0; signal < 2; ++signal)
        {
            const std::vector<float>& values = signal == 0 ? samples : positive;
            const double low = Field(bytes, 256 + SIGNALS * (16 + 80 + 8) + 8 * signal, 8);
            const double high = Field(bytes, 256 + SIGNALS * (16 + 80 + 8 + 8) + 8 * signal, 8);
            if (signal == 0)
            {
                EXPECT_EQ(low, -1000.0);
                EXPECT_EQ(high, 1000.0);
            }
            else
                EXPECT_GE(low, 4.99);
            const double stated = (high - low) / 65534.0;
            int wrong = 0;
            for (size_t i = 0; i < N && wrong < 10; ++i)
            {
                const size_t record = i / perRecord;
                const size_t at = headerBytes + record * 2 * (2 * perRecord + annotations) + 2 * (signal * perRecord) +
                                  2 * (i % perRecord);
                const auto digital =
                    static_cast<int16_t>(static_cast<uint16_t>(static_cast<unsigned char>(bytes[at])) |
                                         static_cast<uint16_t>(static_cast<unsigned char>(bytes[at + 1])) << 8);
                const double v = std::isnan(values[i]) ? 0.0 : static_cast<double>(values[i]);
                const double expected = std::clamp(std::round((v - low) / stated) - 32767.0, -32767.0, 32767.0);
                if (digital != static_cast<int16_t>(expected))
                {
                    ADD_FAILURE() << "signal " << signal << " sample " << i << " (" << values[i] << "): " << digital
                                  << " instead of " << expected;
                    ++wrong;
                }
            }
        }
    }
    vgf::LimitToBaselineVectors(false);
}

// The physical range the header states spans the finite samples: a value that is
// not a number or an infinity anywhere (first, in the middle, among the last few
// samples past a multiple of sixteen) leaves it alone, and a signal without a
// finite sample gets the flat range of zero. Ends worked by hand.
TEST(EDFWriterTest, TheStatedRangeSpansTheFiniteSamples)
{
    constexpr int N = 10000;
    constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
    constexpr float INF = std::numeric_limits<float>::infinity();
    struct SCase
    {
        const char* name;
        int64_t count; // the samples the signal has; zeros after them
        std::vector<std::pair<int, float>> set; // on top of 1.5 everywhere
        const char* low;
        const char* high;
    };
    const std::vector<SCase> cases = {
        {"plain", N, {{17, -2.25f}, {9000, 3.75f}}, "-2.25", "3.75"},
        {"ends first and last", N, {{0, -7.5f}, {N - 1, 8.125f}}, "-7.5", "8.125"},
        {"not numbers", N, {{0, NaN}, {5, -2.5f}, {6, NaN}, {4001, 4.5f}, {N - 1, NaN}}, "-2.5", "4.5"},
        {"infinities", N, {{3, INF}, {10, -4.0f}, {11, -INF}, {500, 6.0f}}, "-4", "6"},
        {"ends in the last few", N - 5, {{N - 6, 9.5f}, {N - 7, NaN}, {N - 8, -0.5f}}, "-0.5", "9.5"},
        {"only not numbers", N, {{-1, NaN}}, "-1", "1"},
        {"only infinities", N, {{-1, INF}}, "-1", "1"},
    };
    for (const bool baseline : {false, true})
    {
        vgf::LimitToBaselineVectors(baseline);
        CEDFWriter::SLayout layout;
        ASSERT_TRUE(CEDFWriter::ChooseLayout(N, 1000.0, cases.size(), layout));
        CEDFWriter writer(layout, wxDateTime(1, wxDateTime::Jan, 2024, 10, 0, 0));
        std::vector<std::vector<float>> signals;
        for (const SCase& c : cases)
        {
            std::vector<float> values(N, 1.5f);
            for (const auto& [at, value] : c.set)
                if (at < 0)
                    std::fill(values.begin(), values.end(), value);
                else
                    values[static_cast<size_t>(at)] = value;
            signals.push_back(std::move(values));
        }
        for (size_t k = 0; k < cases.size(); ++k)
            writer.AddSignal({cases[k].name, "uV", signals[k].data(), cases[k].count});
        CTempDir dir;
        const auto path = dir.Path() / "range.edf";
        ASSERT_EQ(writer.Write(wxString::FromUTF8(path.string())), 0);
        const std::string bytes = test_files::ReadFile(path);
        const size_t total = cases.size() + 1; // and the annotations
        for (size_t k = 0; k < cases.size(); ++k)
        {
            SCOPED_TRACE(std::string(cases[k].name) + (baseline ? ", baseline" : ""));
            const auto text = [&](size_t at) {
                std::string field = bytes.substr(at, 8);
                field.erase(field.find_last_not_of(' ') + 1);
                return field;
            };
            EXPECT_EQ(text(256 + total * (16 + 80 + 8) + 8 * k), cases[k].low);
            EXPECT_EQ(text(256 + total * (16 + 80 + 8 + 8) + 8 * k), cases[k].high);
        }
    }
    vgf::LimitToBaselineVectors(false);
}

}  // namespace EDFWriterTestFile
