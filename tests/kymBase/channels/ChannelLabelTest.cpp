// Short channel labels at the edges of each channel range.
#include <gtest/gtest.h>

#include "channels/ChannelLabel.h"

#include <vector>

namespace ChannelLabelTestFile
{

TEST(ChannelLabelTest, EdgesOfEachRange)
{
    const std::vector<std::pair<int32_t, const char*>> cases = {
        {0, "A1"},  {63, "A64"}, {64, "A65"},  {65, "S1"},  {95, "S31"}, {96, "D1"},
        {127, "D32"}, {128, "C1"}, {130, "C3"}, {-1, "A0"},
    };
    for (const auto& [channel, label] : cases)
        EXPECT_EQ(ChannelLabel(channel), label) << channel;
}

} // namespace ChannelLabelTestFile
