// Sensor and cardiovascular computed channels evaluated by the recording block, one
// frame at a time after the hardware samples and in list order; the stored samples
// are compared with the formulas computed here from the raw samples.
#include "data/OnlineBlock.h"

#include "channels/DisplayChannel.h"
#include "channels/DisplayState.h"
#include "support/ComputedDefinition.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace OnlineBlockSensorChannelsTestFile
{

TEST(OnlineBlockSensorChannels, RecordedSamplesEqualTheFormulasOfTheRawSamples)
{
    ResetDisplayState();
    CTempDir dir;
    const wxString folder = wxString::FromUTF8((dir.Path() / "blk0").string());
    CAcquisitionSettings settings;
    settings.m_speed = 1000.0;
    settings.m_analog_used = 0b111;
    settings.m_dac_used = 0;
    settings.m_din_used = 0;
    settings.m_ain_settings.resize(3);
    settings.m_start_mode = 0;
    settings.m_stop_time = 0.0f;
    // 128: lead aVF of leads I and II (channels 0, 1); 129: wall stress of pressure,
    // dimension and thickness (0, 1, 2); 130: the partial pressure of channel 128's
    // value read as a saturation, which only the list order makes current.
    settings.m_comp_channels = {ComputedDefinition(11, 3, {0, 1}), ComputedDefinition(17, 5, {0, 1, 2}),
                                ComputedDefinition(22, 0, {128})};
    settings.m_comp_settings.resize(3);

    COnlineBlock block;
    std::vector<CDisplayChannel> displays;
    CRecordState record{RECORD_ACQUIRING | RECORD_TO_FILE};
    wxEvtHandler status;
    ASSERT_EQ(block.SetupChannels(settings, folder, 0, displays, record, 64, &status, RECORD_MODE_CHART),
              vgf::RESULT_OK);
    ASSERT_EQ(block.GetComputedCount(), 3);

    std::vector<float> batch;
    std::vector<float> aVF, stress, pao2;
    for (int f = 0; f < 40; ++f)
    {
        const float x = 50.0f + static_cast<float>(f);       // lead I
        const float y = 60.0f + 2.0f * static_cast<float>(f); // lead II
        const float t = f % 5 == 4 ? 0.0f : 1.0f + 0.25f * static_cast<float>(f % 5);
        batch.insert(batch.end(), {x, y, t});
        const float lead = static_cast<float>((2.0 * y - x) * 0.57735);
        aVF.push_back(lead);
        stress.push_back(t == 0.0f ? 0.0f : static_cast<float>(double(x * y) * 0.5 / t));
        // Dissociation table by hand for the saturations this signal reaches.
        const int table[] = {44, 45, 46, 47, 49, 50, 52, 53, 55, 57, 60, 62, 65, 69, 73, 79, 86, 96, 112, 145};
        const double a = lead - 80.0;
        const int k = static_cast<int>(a);
        pao2.push_back(a <= -1 ? 44.0f : a >= 20 ? 145.0f
                       : static_cast<float>(table[k] + (a - k) * (table[k < 19 ? k + 1 : 19] - table[k])));
    }
    int32_t count = -1;
    block.AddChartData(batch.data(), 40, count, record, 0);

    auto stored = [&block](int32_t channel) {
        const CDataChannel* data = block.FindDataChannel(channel);
        EXPECT_NE(data, nullptr);
        return data ? std::vector<float>(data->GetSamples().begin(), data->GetSamples().end()) : std::vector<float>{};
    };
    const std::vector<float> c128 = stored(128), c129 = stored(129), c130 = stored(130);
    ASSERT_EQ(c128.size(), 40u);
    ASSERT_EQ(c129.size(), 40u);
    ASSERT_EQ(c130.size(), 40u);
    for (size_t i = 0; i < 40; ++i)
    {
        EXPECT_NEAR(c128[i], aVF[i], 1e-4) << i;
        EXPECT_NEAR(c129[i], stress[i], 1e-3) << i;
        EXPECT_NEAR(c130[i], pao2[i], 1e-3) << i;
    }
    block.EndRecording(displays);
    ResetDisplayState();
}

}  // namespace OnlineBlockSensorChannelsTestFile
