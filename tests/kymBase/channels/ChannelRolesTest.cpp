// Which channel the blood-pressure and PV-loop set-ups propose as the pressure:
// a channel in mmHg before one in another pressure's units (a spirometer's
// cmH2O on an earlier input), and those before one only titled as a pressure.
#include "channels/ChannelRoles.h"
#include "channels/ChannelUnitsSettings.h"
#include "channels/DisplayChannel.h"

#include <gtest/gtest.h>

#include <deque>
#include <vector>

namespace ChannelRolesTestFile
{

TEST(ChannelRolesTest, APressureInMmHgIsProposedFirst)
{
    struct Input
    {
        const char* title;
        const char* units;
    };
    const struct
    {
        const char* what;
        std::vector<Input> inputs;
        int want;   // index of the proposed channel, -1 none
    } cases[] = {
        {"mmHg after a spirometer", {{"Spirometer", "cmH2O"}, {"Ch 2", "mmHg"}}, 1},
        {"mmHg after a channel titled BP", {{"BP", "V"}, {"Ch 2", " MMHG "}}, 1},
        {"cmH2O alone", {{"ECG", "mV"}, {"Airway", "cmH2O"}}, 1},
        {"kPa before a title", {{"Pressure", "V"}, {"Ch 2", "kPa"}}, 1},
        {"a title alone", {{"ECG", "mV"}, {"LV pressure", "V"}}, 1},
        {"none", {{"ECG", "mV"}, {"Flow", "L/s"}}, -1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::deque<CChannelUnitsSettings> units;
        std::vector<CDisplayChannel> list;
        list.reserve(c.inputs.size());
        for (size_t i = 0; i < c.inputs.size(); ++i)
        {
            CChannelUnitsSettings& u = units.emplace_back();
            u.SetTitle(c.inputs[i].title);
            u.SetUnits(c.inputs[i].units);
            list.emplace_back(static_cast<uint32_t>(i), DISPLAY_KIND_ANALOG, &u);
        }
        std::vector<const CDisplayChannel*> candidates = {nullptr};
        for (const CDisplayChannel& channel : list)
            candidates.push_back(&channel);
        const CDisplayChannel* found = FindPressureChannel(candidates);
        EXPECT_EQ(found, c.want < 0 ? nullptr : &list[static_cast<size_t>(c.want)]);
    }
}

}  // namespace ChannelRolesTestFile
