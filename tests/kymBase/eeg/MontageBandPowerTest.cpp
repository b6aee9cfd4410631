// Band powers of montage traces against numpy: sine mixtures on an active and a
// reference channel with the per-second band powers numpy computes for them
// (fixture made by tests/fixtures/eeg/make_band_power_reference.py), at a rate
// whose ten-second length the transform takes, one it refuses, and a slow one.
// Then artifacts: an epoch that touches one gives zeros, and a stretch where
// every segment does gives blank values, never a division by zero.
#include "channels/ChannelUnitsSettings.h"
#include "channels/DisplayChannel.h"
#include "channels/DisplayState.h"
#include "channels/Mark.h"
#include "eeg/EEGMontage.h"
#include "eeg/EEGSettings.h"
#include "eeg/MontageBandPower.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <list>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace MontageBandPowerTestFile
{

using Reference = std::map<std::string, std::vector<double>>;

const Reference& Fixture()
{
    static const Reference values = [] {
        Reference read;
        std::ifstream in(FixturesFolder() + "/eeg/band_power_reference.txt");
        for (std::string line; std::getline(in, line);)
        {
            const size_t colon = line.find(": ");
            if (colon == std::string::npos)
                continue;
            std::istringstream words(line.substr(colon + 2));
            words.imbue(std::locale::classic());
            std::vector<double>& v = read[line.substr(0, colon)];
            for (double x; words >> x;)
                v.push_back(x);
        }
        return read;
    }();
    return values;
}

const std::vector<double>& Values(const std::string& key)
{
    const auto it = Fixture().find(key);
    if (it == Fixture().end())
    {
        ADD_FAILURE() << "no " << key << " in the fixture";
        static const std::vector<double> none;
        return none;
    }
    return it->second;
}

void ExpectRelative(double got, double want, const std::string& what)
{
    EXPECT_NEAR(got, want, std::fabs(want) * 2e-6 + 1e-12) << what;
}

class MontageBandPowerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetDisplayState();
        ResetEEGSettings();
    }
    void TearDown() override
    {
        DisplayState().SetMarkList(nullptr);
        ResetDisplayState();
    }

    // Channel 0 (active) and, when the case has one, channel 1 (reference) with
    // the fixture's samples; the display state takes its rate and length.
    CMontageChannelData Load(const std::string& name, const char* units = nullptr)
    {
        const std::vector<double>& args = Values(name + ".args");
        if (args.size() != 3)
            return {};
        DisplayState().m_sampling_rate = static_cast<float>(args[0]);
        DisplayState().m_num_data_points = static_cast<int32_t>(args[1]);
        const char* unitsText = units ? units : (args[2] == 1000.0 ? "mV" : "V");
        CMontageChannelData trace(wxS("A"), wxS("Gnd"));
        trace.m_active_channel = Channel(0, Values(name + ".active"), unitsText);
        if (Fixture().count(name + ".reference"))
            trace.m_reference_channel = Channel(1, Values(name + ".reference"), unitsText);
        return trace;
    }

    CDisplayChannel* Channel(uint32_t number, const std::vector<double>& samples, const char* units)
    {
        auto settings = std::make_unique<CChannelUnitsSettings>();
        settings->SetUnits(wxString::FromUTF8(units));
        auto channel = std::make_unique<CDisplayChannel>(number, DISPLAY_KIND_ANALOG, settings.get());
        channel->ResetDisplayBuffer(static_cast<int>(samples.size()), 1);
        for (double v : samples)
            channel->AppendValue(static_cast<float>(v));
        m_settings.push_back(std::move(settings));
        m_channels.push_back(std::move(channel));
        return m_channels.back().get();
    }

    void AddArtifact(int channel, int start, int end)
    {
        CMark open(wxS("artifact"), 0, start, channel, false, MARK_KIND_RANGE_START);
        open.SetDisplayIndex(start);
        CMark close(wxS("artifact"), 0, end, channel, false, MARK_KIND_RANGE_END);
        close.SetDisplayIndex(end);
        m_marks.push_back(open);
        m_marks.push_back(close);
        DisplayState().SetMarkList(&m_marks);
    }

    std::vector<std::unique_ptr<CChannelUnitsSettings>> m_settings;
    std::vector<std::unique_ptr<CDisplayChannel>> m_channels;
    std::list<CMark> m_marks;
};

TEST_F(MontageBandPowerTest, EpochBandPowersMatchNumpy)
{
    struct Case
    {
        const char* name;
        size_t epochs;
    };
    for (const Case& c : {Case{"mv256", 2}, Case{"v333", 3}, Case{"v50", 2}})
    {
        SCOPED_TRACE(c.name);
        CMontageChannelData trace = Load(c.name);
        trace.m_band_powers.assign(5, {}); // an earlier computation goes
        trace.ComputeBandPowers();
        ASSERT_EQ(trace.m_band_powers.size(), c.epochs);
        for (size_t e = 0; e < c.epochs; ++e)
        {
            const std::vector<double>& want = Values(std::string(c.name) + ".epoch" + std::to_string(e));
            ASSERT_EQ(want.size(), 4u);
            for (size_t b = 0; b < 4; ++b)
                ExpectRelative(trace.m_band_powers[e][b], want[b], "epoch " + std::to_string(e) + " band " + std::to_string(b));
            for (size_t b = 4; b < 16; ++b)
                EXPECT_EQ(trace.m_band_powers[e][b], 0.0f);
        }
    }
}

TEST_F(MontageBandPowerTest, AveragedBandPowersMatchNumpyAndFollowTheUnits)
{
    CMontageChannelData trace = Load("mv256");
    std::array<float, 4> values{};
    ASSERT_TRUE(AverageTraceBandPowers(trace, 256.0f, {0, 256}, EEG_FIXED_BANDS, values));
    const std::vector<double>& first = Values("mv256.epoch0");
    const std::vector<double>& second = Values("mv256.epoch1");
    for (size_t b = 0; b < 4; ++b)
        ExpectRelative(values[b], (first[b] + second[b]) / 2, "band " + std::to_string(b));
    // Alpha dominates the 10 Hz mixture.
    EXPECT_GT(values[0], values[1]);
    EXPECT_GT(values[0], values[2]);
    EXPECT_GT(values[0], values[3]);

    // The same samples in volts: a millionth of the power.
    CMontageChannelData volts = Load("mv256", "V");
    std::array<float, 4> small{};
    ASSERT_TRUE(AverageTraceBandPowers(volts, 256.0f, {0, 256}, EEG_FIXED_BANDS, small));
    for (size_t b = 0; b < 4; ++b)
        ExpectRelative(small[b] * 1.0e6, values[b], "volts, band " + std::to_string(b));
}

TEST_F(MontageBandPowerTest, ArtifactsBlankTheirEpochsAndNothingElse)
{
    CMontageChannelData trace = Load("v333");
    // On the active channel from inside epoch 1 to inside epoch 2; a mark of
    // another channel touches nothing.
    AddArtifact(0, 400, 700);
    AddArtifact(5, 0, 50);
    trace.ComputeBandPowers();
    ASSERT_EQ(trace.m_band_powers.size(), 3u);
    ExpectRelative(trace.m_band_powers[0][0], Values("v333.epoch0")[0], "epoch 0");
    for (size_t e = 1; e < 3; ++e)
        for (float v : trace.m_band_powers[e])
            EXPECT_EQ(v, 0.0f) << "epoch " << e;

    // Every segment touched: no values (blank), not a division by zero.
    std::array<float, 4> values = {-1.0f, -1.0f, -1.0f, -1.0f};
    EXPECT_FALSE(AverageTraceBandPowers(trace, 333.0f, {333, 666}, EEG_FIXED_BANDS, values));
    for (float v : values)
        EXPECT_EQ(v, -1.0f);
    // The untouched segment alone gives its own powers.
    ASSERT_TRUE(AverageTraceBandPowers(trace, 333.0f, {0}, EEG_FIXED_BANDS, values));
    for (size_t b = 0; b < 4; ++b)
        ExpectRelative(values[b], Values("v333.epoch0")[b], "band " + std::to_string(b));

    // An artifact on all channels (-1), and one on the bound reference alone.
    m_marks.clear();
    CMontageChannelData referenced = Load("mv256");
    AddArtifact(-1, 10, 20);
    AddArtifact(1, 500, 600);
    referenced.ComputeBandPowers();
    ASSERT_EQ(referenced.m_band_powers.size(), 2u);
    for (const auto& entry : referenced.m_band_powers)
        for (float v : entry)
        {
            EXPECT_EQ(v, 0.0f);
            EXPECT_FALSE(std::isnan(v));
        }
}

TEST_F(MontageBandPowerTest, TracesWithoutSignalOrChannel)
{
    // Active and reference carrying the same samples: four exact zeros.
    CMontageChannelData trace = Load("v50");
    trace.m_reference_channel = trace.m_active_channel;
    trace.ComputeBandPowers();
    ASSERT_EQ(trace.m_band_powers.size(), 2u);
    for (float v : trace.m_band_powers[0])
        EXPECT_EQ(v, 0.0f);

    // Without an active channel the list keeps what it had.
    CMontageChannelData unbound(wxS("A"), wxS("B"));
    unbound.m_band_powers.assign(3, {});
    unbound.m_band_powers[1][2] = 7.0f;
    unbound.ComputeBandPowers();
    ASSERT_EQ(unbound.m_band_powers.size(), 3u);
    EXPECT_EQ(unbound.m_band_powers[1][2], 7.0f);
    std::array<float, 4> values = {5, 5, 5, 5};
    EXPECT_FALSE(AverageTraceBandPowers(unbound, 50.0f, {0}, EEG_FIXED_BANDS, values));
    EXPECT_EQ(values[0], 5.0f);

    // A rate below one sample per second: no epochs.
    CMontageChannelData slow = Load("v50");
    DisplayState().m_sampling_rate = 0.5f;
    slow.ComputeBandPowers();
    EXPECT_TRUE(slow.m_band_powers.empty());
    EXPECT_FALSE(AverageTraceBandPowers(slow, 0.5f, {0}, EEG_FIXED_BANDS, values));

    // A montage runs every trace.
    CEEGMontage montage;
    montage.m_channels = {Load("v50"), unbound};
    DisplayState().m_sampling_rate = 50.0f;
    ComputeMontageBandPowers(montage);
    EXPECT_EQ(montage.m_channels[0].m_band_powers.size(), 2u);
    EXPECT_EQ(montage.m_channels[1].m_band_powers.size(), 3u);
}

// A reference-free amplifier records each electrode on an offset of many
// millivolts (about -16 700 uV on BioSemi's): each segment's own mean goes
// before the window, so the offset leaves every band as it was. Kept in, the
// window's main lobe would carry it into the delta band.
TEST_F(MontageBandPowerTest, AnOffsetLeavesTheBandsAsTheyWere)
{
    CMontageChannelData plain = Load("v333");
    std::vector<double> shifted = Values("v333.active");
    for (double& v : shifted)
        v -= 1670.0; // about 1700 times the signal, as -16 700 uV to 10 uV
    CMontageChannelData offset = plain;
    offset.m_active_channel = Channel(2, shifted, "V");
    offset.ComputeBandPowers();
    ASSERT_EQ(offset.m_band_powers.size(), 3u);
    for (size_t e = 0; e < 3; ++e)
        for (size_t b = 0; b < 4; ++b)
        {
            const double want = Values("v333.epoch" + std::to_string(e))[b];
            // The offset costs the float samples their last digits.
            EXPECT_NEAR(offset.m_band_powers[e][b], want, want * 2e-3) << "epoch " << e << " band " << b;
        }
}

// Whole segments of a selection: from its start, inside the data, never across
// a block seam; what is left over is counted, not filled with zeros.
TEST_F(MontageBandPowerTest, WholeSegmentsOfASelection)
{
    struct Case
    {
        const char* what;
        int32_t start, end, dataEnd;
        std::vector<int32_t> seams;
        std::vector<int32_t> starts;
        int32_t selected, beyond;
        bool seam;
    };
    const std::vector<Case> cases = {
        {"two and a half seconds", 0, 250, 1000, {}, {0, 100}, 250, 0, false},
        {"exactly one", 300, 400, 1000, {}, {300}, 100, 0, false},
        {"a third of a second", 300, 333, 1000, {}, {}, 33, 0, false},
        {"running past the data", 50, 1200, 1000, {}, {50, 150, 250, 350, 450, 550, 650, 750, 850}, 950, 200, false},
        {"the last second of the data and beyond", 900, 1233, 1000, {}, {900}, 100, 233, false},
        {"less than a second before the end", 950, 1283, 1000, {}, {}, 50, 283, false},
        {"wholly past the data", 1100, 1300, 1000, {}, {}, 0, 200, false},
        {"a seam starts the segments again", 0, 500, 1000, {230}, {0, 100, 230, 330}, 500, 0, true},
        {"seams at the selection's ends cut nothing", 100, 300, 1000, {100, 300}, {100, 200}, 200, 0, false},
        {"seams outside it neither", 100, 300, 1000, {50, 700}, {100, 200}, 200, 0, false},
        {"two seams, unsorted", 0, 400, 1000, {350, 120}, {0, 120, 220}, 400, 0, true},
        {"no cursor (from -1)", -1, 150, 1000, {}, {0}, 150, 0, false},
        {"an empty selection", 300, 300, 1000, {}, {}, 0, 0, false},
        {"no data", 0, 300, 0, {}, {}, 0, 300, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const CEEGSegmentPlan plan = PlanWholeSegments(c.start, c.end, 100, c.dataEnd, c.seams);
        EXPECT_EQ(plan.m_starts, c.starts);
        EXPECT_EQ(plan.m_selected, c.selected);
        EXPECT_EQ(plan.m_beyond_data, c.beyond);
        EXPECT_EQ(plan.m_seam, c.seam);
    }
}

} // namespace MontageBandPowerTestFile
