// Which channel an analysis window proposes for a role, judged by title and
// units as a user names them: for breathing, first a volume, then a
// respiration or a flow; for the blood-pressure and PV-loop set-ups' pressure,
// a channel in mmHg before one in another pressure's units (a spirometer's
// cmH2O on an earlier input), and those before one only titled as a pressure.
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

// Display channels of the titles and units given, in order, alive as long as this is.
struct CShown
{
    std::deque<CChannelUnitsSettings> settings;
    std::deque<CDisplayChannel> shown;
    const CDisplayChannel* Add(const char* title, const char* units)
    {
        settings.push_back(Channel(title, units));
        shown.emplace_back(static_cast<uint32_t>(shown.size()), DISPLAY_KIND_ANALOG, &settings.back());
        return &shown.back();
    }
};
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
    CShown channels;
    auto add = [&](const char* title, const char* units) { return channels.Add(title, units); };
    const CDisplayChannel* ecg = add("ECG", "mV");
    const CDisplayChannel* flow = add("Flow", "L/s");
    const CDisplayChannel* volume = add("Volume", "L");
    EXPECT_EQ(FindBreathingChannel({ecg, nullptr, flow, volume}), volume);
    EXPECT_EQ(FindBreathingChannel({ecg, flow}), flow);
    EXPECT_EQ(FindBreathingChannel({ecg}), nullptr);
    EXPECT_EQ(FindBreathingChannel({}), nullptr);
}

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

// A record of an ECG and a pulse oximeter's wave: without a pressure the pulse wave is
// proposed (its monitors' titles PLETH, Pleth, PPG, Pulse), never a pulse rate; a
// pressure still comes first.
TEST(ChannelRoles, APulseWaveWhereThereIsNoPressure)
{
    const struct
    {
        const char* title;
        bool pulse;
    } titles[] = {{"PLETH", true},       {"Pleth", true},  {"PPG", true},         {"Pulse", true},
                  {"finger PPG", true},  {"II", false},    {"Pulse rate", false}, {"HR", false},
                  {"Impulse", false},    {"SpO2", false}};
    for (const auto& t : titles)
        EXPECT_EQ(LooksLikePulseWave(Channel(t.title, "NU")), t.pulse) << t.title;

    CShown channels;
    auto add = [&](const char* title, const char* units) { return channels.Add(title, units); };
    const CDisplayChannel* ecg = add("II", "mV");
    const CDisplayChannel* pleth = add("PLETH", "NU");
    const CDisplayChannel* abp = add("ABP", "mmHg");
    EXPECT_EQ(FindPulsatileChannel({ecg, nullptr, pleth}), pleth);
    EXPECT_EQ(FindPulsatileChannel({ecg, pleth, abp}), abp);
    EXPECT_EQ(FindPulsatileChannel({ecg}), nullptr);
}

} // namespace ChannelRolesTestFile
