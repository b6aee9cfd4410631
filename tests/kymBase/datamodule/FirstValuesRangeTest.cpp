// A new computed channel whose range waits for its first values takes it from values
// that move, not from a flat start: a channel at 0 throughout (here channel
// arithmetic "A*0" on the demonstration ECG, told to wait) keeps waiting instead of opening on a
// thousandth either side of 0, while "A*2" takes the range of its values at once
// (the ECG's about -0.3 to 1.2 mV doubled, with a tenth's margin).
#include "analysis/CompChannelSettings.h"
#include "channels/DisplayState.h"
#include "computed/ComputedChannelDefaults.h"

#include "DemoPlaybackModule.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace FirstValuesRangeTestFile
{

TEST(FirstValuesRangeTest, AFlatStartKeepsTheRangeWaiting)
{
    ResetDisplayState();
    CDemoPlayback playback;
    ASSERT_NE(playback.device, nullptr);
    CDataModule& module = playback.module;
    CAcquisitionSettings& settings = playback.Settings();
    const int32_t command = CComputedChannelDefaults::GetCommandBase(6);
    for (const char* expression : {"A*0", "A*2"})
    {
        CChannelUnitsSettings units;
        CCompChannelSettings math = settings.MakeCompChannelSettings(command, DemoPlaybackLayout::ECG, units);
        // Channel arithmetic opens on its source's range; here it waits for its values
        // as a derivative or a count does.
        units.SetRangeFromData(true);
        math.m_expression = wxString::FromUTF8(expression);
        const size_t index = settings.m_comp_channels.size();
        settings.m_comp_channels.push_back(math);
        settings.m_comp_settings.push_back(units);
        settings.m_displayed.set(static_cast<size_t>(CAcquisitionSettings::FIRST_COMPUTED_CHANNEL) + index);
    }
    module.OnAcquisitionSettingsChanged(false);

    ASSERT_TRUE(playback.Record(3.0));

    double start = 0.0;
    double span = 3.0;
    ASSERT_EQ(module.FillDisplayChannels(start, span), 0);
    const CChannelUnitsSettings& flat = settings.m_comp_settings.at(0);
    const CChannelUnitsSettings& moving = settings.m_comp_settings.at(1);
    EXPECT_TRUE(flat.IsRangeFromData()) << "flat channel took " << flat.GetBottom() << " to " << flat.GetTop();
    EXPECT_GT(flat.GetTop() - flat.GetBottom(), 0.01);

    // The doubled ECG: its own extremes, found here, with a tenth of the span either side.
    const CSampleStore& ecg = module.GetBlockList().back().GetAnalogChannels().at(DemoPlaybackLayout::ECG).GetSamples();
    ASSERT_FALSE(ecg.empty());
    const auto [lo, hi] = std::minmax_element(ecg.begin(), ecg.end());
    const double span2 = 2.0 * (*hi - *lo);
    EXPECT_FALSE(moving.IsRangeFromData());
    EXPECT_NEAR(moving.GetTop(), 2.0 * *hi + 0.1 * span2, 0.02 * span2);
    EXPECT_NEAR(moving.GetBottom(), 2.0 * *lo - 0.1 * span2, 0.02 * span2);
    ResetDisplayState();
}

} // namespace FirstValuesRangeTestFile
