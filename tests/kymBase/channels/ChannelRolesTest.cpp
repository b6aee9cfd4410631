// Which channel an analysis window proposes for breathing: judged by title and
// units as a user names them, first a volume, then a respiration or a flow.
#include <gtest/gtest.h>

#include "channels/ChannelRoles.h"
#include "channels/ChannelUnitsSettings.h"
#include "channels/DisplayChannel.h"

#include <deque>
#include <vector>

namespace ChannelRolesTestFile
{
namespace
{
CChannelUnitsSettings Channel(const char* title, const char* units)
{
    CChannelUnitsSettings c;
    c.SetTitle(wxString::FromUTF8(title));
    c.SetUnits(wxString::FromUTF8(units));
    return c;
}
} // namespace

TEST(ChannelRoles, BreathingByTitleOrUnits)
{
    const struct
    {
        const char* title;
        const char* units;
        bool breathing;
    } cases[] = {
        {"Respiration", "V", true},     {"Resp. belt", "mV", true},  {"Breathing", "Volt", true},
        {"Spirometer", "Volt", true},   {"Flow", "cmH2O", true},     {"Tidal", "V", true},
        {"Input 4", "L/s", true},       {"Input 4", "mL/min", true}, {"Input 2", "L", true},
        {"Lung volume", "mV", true},    {"ECG", "mV", false},        {"Blood Pressure", "mmHg", false},
        {"Input 1", "Volt", false},     {"Temperature", "degC", false}, {"Speed", "m/s", false},
        {"Blood flow", "mL/min", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LooksLikeBreathing(Channel(c.title, c.units)), c.breathing) << c.title << " in " << c.units;
}

// A volume wins over a flow or a respiration belt wherever it stands; none at
// all gives no channel, and the window keeps its first.
TEST(ChannelRoles, FindBreathingChannelPrefersAVolume)
{
    std::deque<CChannelUnitsSettings> settings;
    std::deque<CDisplayChannel> shown;
    auto add = [&](const char* title, const char* units) {
        settings.push_back(Channel(title, units));
        shown.emplace_back(static_cast<uint32_t>(shown.size()), DISPLAY_KIND_ANALOG, &settings.back());
        return &shown.back();
    };
    const CDisplayChannel* ecg = add("ECG", "mV");
    const CDisplayChannel* flow = add("Flow", "L/s");
    const CDisplayChannel* volume = add("Volume", "L");
    EXPECT_EQ(FindBreathingChannel({ecg, nullptr, flow, volume}), volume);
    EXPECT_EQ(FindBreathingChannel({ecg, flow}), flow);
    EXPECT_EQ(FindBreathingChannel({ecg}), nullptr);
    EXPECT_EQ(FindBreathingChannel({}), nullptr);
}

} // namespace ChannelRolesTestFile
