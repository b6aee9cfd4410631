// Computed channels of several kinds recorded by the recording block, each after the
// hardware samples of its frame and after the computed channels before it, one of
// them reading the block's marks. Expected samples worked by hand from the raw ones.
#include "data/OnlineBlock.h"

#include "channels/DisplayChannel.h"
#include "channels/DisplayState.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <vector>

namespace OnlineBlockSecondFunctionsTestFile
{

TEST(OnlineBlockSecondFunctions, ChainedChannelsAndAMarkWhileRecording)
{
    ResetDisplayState();
    CTempDir dir;
    const wxString folder = wxString::FromUTF8((dir.Path() / "blk0").string());
    CAcquisitionSettings settings;
    settings.m_speed = 1000.0;
    settings.m_analog_used = 3;
    settings.m_dac_used = 0;
    settings.m_din_used = 0;
    settings.m_ain_settings.resize(2);
    settings.m_start_mode = 0;
    settings.m_stop_time = 0.0f;
    settings.m_comp_channels.resize(4);
    settings.m_comp_settings.resize(4);
    auto define = [&](size_t k, int type, int sub, int s1, int s2, std::initializer_list<double> parameters) {
        CCompChannelSettings& d = settings.m_comp_channels[k];
        d.m_functionType = type;
        d.m_functionOption = sub;
        d.m_sourceChannels[0] = s1;
        d.m_sourceChannels[1] = s2;
        int n = 1;
        for (double p : parameters)
            d.SetParameter(n++, p);
    };
    // 128: channel 0 corrected by the PC501 telegraph on channel 1 (0.2 V: gain 0.1,
    // 0.4 V: 0.2, 4.5 V: past the table, unchanged).
    define(0, 13, 0, 0, 1, {0.0});
    // 129: 128 less the mean of its first 3 ms (3 samples).
    define(1, 24, 2, 128, -1, {0.003});
    // 130: 129 at or above 5.
    define(2, 25, 3, 129, -1, {5.0, 0.0});
    // 131: time from a "go" mark to the first odd value on channel 0, in ms.
    define(3, 19, 4, 0, -1, {100.0, 10.0});
    settings.m_comp_channels[3].m_expression = wxS("go");

    COnlineBlock block;
    std::vector<CDisplayChannel> displays;
    CRecordState record{RECORD_ACQUIRING | RECORD_TO_FILE};
    wxEvtHandler status;
    ASSERT_EQ(block.SetupChannels(settings, folder, 0, displays, record, 64, &status, RECORD_MODE_CHART),
              vgf::RESULT_OK);
    ASSERT_EQ(block.GetComputedCount(), 4);
    CMark go(wxS("go"), 0, 1, -1, false, MARK_KIND_USER);
    go.SetMarkId(5);
    go.SetDatapointIndex(1);
    block.GetMarks().push_back(go);

    const float ch0[] = {2, 4, 6, 1, 3, 8, 10, 12};
    const float ch1[] = {0.2f, 0.2f, 0.4f, 0.4f, 0.2f, 0.2f, 4.5f, 4.5f};
    std::vector<float> batch;
    for (size_t f = 0; f < std::size(ch0); ++f)
    {
        batch.push_back(ch0[f]);
        batch.push_back(ch1[f]);
    }
    int32_t count = -1;
    block.AddChartData(batch.data(), static_cast<int32_t>(std::size(ch0)), count, record, 0);

    auto stored = [&](int32_t channel) {
        const CDataChannel* data = block.FindDataChannel(channel);
        EXPECT_NE(data, nullptr);
        return data ? std::vector<float>(data->GetSamples().begin(), data->GetSamples().end()) : std::vector<float>{};
    };
    EXPECT_EQ(stored(128), (std::vector<float>{20, 40, 30, 5, 30, 80, 10, 12}));
    // baseline (20 + 40 + 30) / 3 = 30
    EXPECT_EQ(stored(129), (std::vector<float>{0, 0, 0, -25, 0, 50, -20, -18}));
    EXPECT_EQ(stored(130), (std::vector<float>{0, 0, 0, 0, 0, 1, 0, 0}));
    // the first odd value at sample 3, the mark at 1: 2 ms, then held
    EXPECT_EQ(stored(131), (std::vector<float>{0, 0, 0, 2, 2, 2, 2, 2}));
    block.EndRecording(displays);
    ResetDisplayState();
}

}  // namespace OnlineBlockSecondFunctionsTestFile
