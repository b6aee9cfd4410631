// Binding montage traces to display channels: by the whole label, never a part
// of it; "Ref" by the chosen channel number, then a channel labelled "Ref",
// then Cz; "Gnd" never; titles as the last resort; positions copied from the
// bound channels' hardware channels, else from the 10-20 sites' places.
#include "channels/ChannelUnitsSettings.h"
#include "channels/DisplayChannel.h"
#include "channels/HardwareChannel.h"
#include "eeg/BuiltInMontages.h"
#include "eeg/EEGMontage.h"
#include "eeg/EEGSettings.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace MontageBindingTestFile
{

struct Input
{
    const char* label;
    const char* title;
    float x; // 1000: no hardware channel
};

// Display channels on analog inputs 0, 1, ... with the given labels, titles and
// (x, x / 2, x / 4) positions.
class Channels
{
public:
    explicit Channels(const std::vector<Input>& inputs)
    {
        for (size_t i = 0; i < inputs.size(); ++i)
        {
            CChannelUnitsSettings& units = m_units.emplace_back();
            units.SetLabel(wxString::FromUTF8(inputs[i].label));
            units.SetTitle(wxString::FromUTF8(inputs[i].title));
            if (inputs[i].x != 1000.0f)
            {
                CHardwareChannel& hardware = m_hardware.emplace_back();
                hardware.SetElectrodePosition(inputs[i].x, inputs[i].x / 2, inputs[i].x / 4);
                units.AttachHardwareChannel(&hardware);
            }
            m_list.emplace_back(static_cast<uint32_t>(i), DISPLAY_KIND_ANALOG, &units);
        }
    }
    std::vector<CDisplayChannel>& List() { return m_list; }
    CDisplayChannel* At(size_t i) { return &m_list[i]; }

private:
    std::deque<CChannelUnitsSettings> m_units;
    std::deque<CHardwareChannel> m_hardware;
    std::vector<CDisplayChannel> m_list;
};

class MontageBindingTest : public ::testing::Test
{
protected:
    void SetUp() override { ResetEEGSettings(); }
    void TearDown() override { ResetEEGSettings(); }
};

TEST_F(MontageBindingTest, NamesBindWholeLabelsOnly)
{
    struct Case
    {
        const char* what;
        std::vector<Input> inputs;
        const char* active;
        const char* reference;
        int referenceChannelNumber; // g_eeg_reference_channel
        int wantActive;             // index of the bound channel, -1 none
        int wantReference;
    };
    const std::vector<Case> cases = {
        {"a part of a name binds nothing", {{"F", "", 1}, {"Fz", "", 2}, {"Cz", "", 3}}, "Fz", "Cz", -1, 1, 2},
        {"nor does a longer label", {{"Fz1", "", 1}, {"Fz", "", 2}}, "Fz", "Gnd", -1, 1, -1},
        {"letter case matters", {{"Cz", "", 1}, {"C3", "", 2}}, "C3", "cz", -1, 1, -1},
        {"an empty label is no electrode", {{"", "", 1}, {"FP1", "", 2}}, "FP1", "F7", -1, 1, -1},
        {"the first of two equal labels", {{"O1", "", 1}, {"O1", "", 2}}, "O1", "O1", -1, 0, 0},
        {"Gnd never binds", {{"FP1", "", 1}, {"Gnd", "", 2}}, "FP1", "Gnd", -1, 0, -1},
        {"Ref by number", {{"F7", "", 1}, {"Cz", "", 2}, {"X", "", 3}, {"Ref", "", 4}}, "F7", "Ref", 2, 0, 2},
        {"Ref by its label", {{"F7", "", 1}, {"Cz", "", 2}, {"Ref", "", 3}}, "F7", "Ref", -1, 0, 2},
        {"Ref falls back to Cz", {{"F7", "", 1}, {"Cz", "", 2}}, "F7", "Ref", -1, 0, 1},
        {"Ref is not a part of Cz", {{"F7", "", 1}, {"C", "", 2}, {"z", "", 3}}, "F7", "Ref", -1, 0, -1},
        {"no Cz fallback without the active", {{"T3", "", 1}, {"Cz", "", 2}}, "F7", "Ref", -1, -1, -1},
        {"an unknown channel number", {{"F7", "", 1}, {"Cz", "", 2}}, "F7", "Ref", 40, 0, 1},
        {"titles as the last resort", {{"1", "EEG F7", 1}, {"2", "EEG F3", 2}}, "EEG F7", "EEG F3", -1, 0, 1},
        {"titles whole too", {{"1", "EEG F7 long", 1}}, "EEG F7", "Gnd", -1, -1, -1},
        {"no channels", {}, "FP1", "F7", -1, -1, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Channels channels(c.inputs);
        g_eeg_reference_channel = c.referenceChannelNumber;
        CMontageChannelData trace(wxString::FromUTF8(c.active), wxString::FromUTF8(c.reference));
        // Pointers left from an earlier binding never survive.
        CDisplayChannel stale;
        trace.m_active_channel = &stale;
        trace.m_reference_channel = &stale;
        trace.BindElectrodes(channels.List());
        EXPECT_EQ(trace.m_active_channel, c.wantActive < 0 ? nullptr : channels.At(static_cast<size_t>(c.wantActive)));
        EXPECT_EQ(trace.m_reference_channel,
                  c.wantReference < 0 ? nullptr : channels.At(static_cast<size_t>(c.wantReference)));
    }
}

TEST_F(MontageBindingTest, PositionsComeFromTheBoundChannelsAndStayOtherwise)
{
    Channels channels({{"FP1", "", 0.5f}, {"F7", "", 0.25f}, {"T3", "", 1000.0f}, {"Cz", "", 0.125f}});
    CMontageChannelData a(wxS("FP1"), wxS("F7"));
    a.BindElectrodes(channels.List());
    EXPECT_EQ(a.m_active_position, (std::array<float, 3>{0.5f, 0.25f, 0.125f}));
    EXPECT_EQ(a.m_reference_position, (std::array<float, 3>{0.25f, 0.125f, 0.0625f}));

    // T3 has no hardware channel: its place is the 10-20 site's. T5 is absent:
    // its position stays as it was.
    CMontageChannelData b(wxS("T3"), wxS("T5"));
    b.m_active_position = {7, 8, 9};
    b.m_reference_position = {4, 5, 6};
    b.BindElectrodes(channels.List());
    EXPECT_EQ(b.m_active_channel, channels.At(2));
    EXPECT_EQ(b.m_reference_channel, nullptr);
    EXPECT_EQ(b.m_active_position, (std::array<float, 3>{0.0f, 1.0f, 0.0f}));
    EXPECT_EQ(b.m_reference_position, (std::array<float, 3>{4, 5, 6}));

    // A channel with no units settings is never bound.
    std::vector<CDisplayChannel*> list = {nullptr, channels.At(0)};
    CDisplayChannel bare;
    list.insert(list.begin(), &bare);
    CMontageChannelData c(wxS("FP1"), wxS("Ref"));
    c.BindElectrodes(list);
    EXPECT_EQ(c.m_active_channel, channels.At(0));
    EXPECT_EQ(c.m_reference_channel, nullptr);
}

// Channels with no head position of their own (a reopened or imported file,
// another recorder's inputs named after the sites) take that of the 10-20 site
// the montage names, as the amplifier's driver places them: x toward the nose,
// y toward the left ear, z up. A position of the channel's own comes first.
TEST_F(MontageBindingTest, ChannelsWithoutAPositionTakeTheirSitesPlace)
{
    constexpr float NONE = CMontageChannelData::NO_POSITION;
    struct Case
    {
        const char* site;       // the montage's name and the channel's label
        float ownX;             // the hardware channel's x (1000: one without a position)
        bool hardware;          // a hardware channel at all
        std::array<float, 3> want;
    };
    const Case cases[] = {
        {"Cz", NONE, true, {0.0002f, 0.0f, 1.0f}},
        {"FP2", NONE, false, {0.9511f, -0.3091f, 0.0f}},
        {"Fp1", NONE, true, {0.9511f, 0.3090f, 0.0001f}},      // as other programs write it
        {"T7", NONE, true, {0.0f, 1.0f, 0.0f}},                // the newer name of T3
        {"P8", NONE, false, {-0.5878f, -0.8090f, -0.0001f}},   // of T6
        {"O1", 0.5f, true, {0.5f, 0.25f, 0.125f}},             // its own position
        {"EMG", NONE, true, {NONE, NONE, NONE}},               // no site
        {"X2", NONE, false, {7, 8, 9}},                        // no site, nothing to copy
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.site);
        CChannelUnitsSettings units;
        units.SetLabel(wxString::FromUTF8(c.site));
        CHardwareChannel hardware;
        if (c.ownX != NONE)
            hardware.SetElectrodePosition(c.ownX, c.ownX / 2, c.ownX / 4);
        if (c.hardware)
            units.AttachHardwareChannel(&hardware);
        std::vector<CDisplayChannel> list;
        list.emplace_back(0u, DISPLAY_KIND_ANALOG, &units);
        CMontageChannelData trace(wxString::FromUTF8(c.site), wxS("Gnd"));
        trace.m_active_position = {7, 8, 9};
        trace.BindElectrodes(list);
        ASSERT_EQ(trace.m_active_channel, &list[0]);
        EXPECT_EQ(trace.m_active_position, c.want);
    }
}

TEST_F(MontageBindingTest, BuiltInMontagesBindEveryElectrodeOfTheAmplifier)
{
    // The amplifier's twenty electrodes and the two ear references, with a
    // channel labelled "F" first that must take nothing.
    std::vector<Input> inputs = {{"F", "", 1000.0f}};
    for (const char* label : {"FP1", "FP2", "F7", "F3", "Fz", "F4", "F8", "T3", "C3", "Cz", "C4", "T4", "T5", "P3",
                              "Pz", "P4", "T6", "O1", "O2", "Oz", "A1", "A2"})
        inputs.push_back({label, "", 0.5f});
    Channels channels(inputs);
    CEEGMontageList montages;
    ResetToBuiltInMontages(montages);
    for (CEEGMontage& montage : montages)
    {
        SCOPED_TRACE(montage.m_name.ToStdString());
        BindMontageElectrodes(montage, channels.List());
        for (const CMontageChannelData& trace : montage.m_channels)
        {
            ASSERT_NE(trace.m_active_channel, nullptr);
            ASSERT_NE(trace.m_reference_channel, nullptr);
            EXPECT_EQ(trace.m_active_channel->GetSettings()->GetLabel(), trace.m_active_electrode);
            const wxString want = trace.m_reference_electrode == wxS("Ref") ? wxS("Cz") : trace.m_reference_electrode;
            EXPECT_EQ(trace.m_reference_channel->GetSettings()->GetLabel(), want);
        }
    }
    // Rebound to a list without Cz: the traces that needed it hold nothing of
    // the old list.
    Channels fewer({{"F7", "", 1}, {"T3", "", 1}});
    BindMontageElectrodes(montages[11], fewer.List()); // wrt Cz
    EXPECT_EQ(montages[11].m_channels[0].m_active_channel, fewer.At(0));
    EXPECT_EQ(montages[11].m_channels[0].m_reference_channel, nullptr);
    EXPECT_EQ(montages[11].m_channels[2].m_active_channel, nullptr);
}

} // namespace MontageBindingTestFile
