// Binding montage traces to display channels: by the whole label, never a part
// of it, in any case, with an "EEG " prefix and the 10-10 names of the 10-20
// sites; "Ref" by the chosen channel number, then a channel labelled "Ref",
// then Cz; "Gnd" never; titles as the last resort; positions copied from the
// bound channels' hardware channels, else from the 10-20 sites' places.
#include "channels/ChannelUnitsSettings.h"
#include "channels/DisplayChannel.h"
#include "channels/ElectrodePositions.h"
#include "channels/HardwareChannel.h"
#include "eeg/BuiltInMontages.h"
#include "eeg/EEGMontage.h"
#include "eeg/EEGSettings.h"

#include <gtest/gtest.h>

#include <algorithm>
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
        {"letter case does not matter", {{"Cz", "", 1}, {"C3", "", 2}}, "C3", "cz", -1, 1, 0},
        {"the 10-20 montage finds an input named in another case", {{"Fp1", "", 1}, {"F7", "", 2}}, "FP1", "F7",
         -1, 0, 1},
        {"an EDF+ kind prefix", {{"EEG Fp1", "", 1}, {"EEG F7", "", 2}}, "FP1", "F7", -1, 0, 1},
        {"the prefix in upper case, on a title", {{"", "EEG FP1", 1}, {"", "EEG F7", 2}}, "FP1", "F7", -1, 0, 1},
        {"10-10 names for the 10-20 sites", {{"T7", "", 1}, {"P7", "", 2}, {"T8", "", 3}, {"P8", "", 4}}, "T3",
         "T5", -1, 0, 1},
        {"and the other way round", {{"T4", "", 1}, {"T6", "", 2}}, "T8", "P8", -1, 0, 1},
        {"no other 10-10 name is taken", {{"FT7", "", 1}, {"TP7", "", 2}}, "T3", "T5", -1, -1, -1},
        {"the prefix alone is no electrode", {{"EEG", "", 1}, {"EEG Fz", "", 2}}, "Fz", "Gnd", -1, 1, -1},
        {"an empty label is no electrode", {{"", "", 1}, {"FP1", "", 2}}, "FP1", "F7", -1, 1, -1},
        {"the first of two equal labels", {{"O1", "", 1}, {"O1", "", 2}}, "O1", "O1", -1, 0, 0},
        {"Gnd never binds", {{"FP1", "", 1}, {"Gnd", "", 2}}, "FP1", "Gnd", -1, 0, -1},
        {"Ref by number", {{"F7", "", 1}, {"Cz", "", 2}, {"X", "", 3}, {"Ref", "", 4}}, "F7", "Ref", 2, 0, 2},
        {"Ref by its label", {{"F7", "", 1}, {"Cz", "", 2}, {"Ref", "", 3}}, "F7", "Ref", -1, 0, 2},
        {"Ref falls back to Cz", {{"F7", "", 1}, {"Cz", "", 2}}, "F7", "Ref", -1, 0, 1},
        {"and to a Cz named by its title", {{"", "Fp1", 1}, {"", "Cz", 2}}, "FP1", "Ref", -1, 0, 1},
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

// A 64-electrode cap of the 10-10 system, as an EDF or BDF import puts it:
// the file's signal labels become the inputs' titles (the labels stay empty).
// Every built-in montage then binds every electrode the cap has, whatever the
// writer's spelling, and names the two ear electrodes the cap lacks; the traces
// that need one stay empty. The positions come from the same lookup.
TEST_F(MontageBindingTest, BuiltInMontagesOnATenTenCapOfAnyWriter)
{
    static const char* const CAP[64] = {
        "Fp1", "AF7", "AF3", "F1",  "F3",  "F5",  "F7",  "FT7", "FC5", "FC3", "FC1", "C1",  "C3",
        "C5",  "T7",  "TP7", "CP5", "CP3", "CP1", "P1",  "P3",  "P5",  "P7",  "P9",  "PO7", "PO3",
        "O1",  "Iz",  "Oz",  "POz", "Pz",  "CPz", "Fpz", "Fp2", "AF8", "AF4", "AFz", "Fz",  "F2",
        "F4",  "F6",  "F8",  "FT8", "FC6", "FC4", "FC2", "FCz", "Cz",  "C2",  "C4",  "C6",  "T8",
        "TP8", "CP6", "CP4", "CP2", "P2",  "P4",  "P6",  "P8",  "P10", "PO8", "PO4", "O2"};
    // The 10-20 name of a site and the cap's name for it.
    const auto capName = [](const wxString& site) {
        const wxString upper = site.Upper();
        for (const auto& [ten20, ten10] : {std::pair{"T3", "T7"}, {"T4", "T8"}, {"T5", "P7"}, {"T6", "P8"}})
            if (upper == ten20)
                return wxString(ten10);
        for (const char* name : CAP)
            if (wxString(name).Upper() == upper)
                return wxString(name);
        return wxString();
    };
    struct Style
    {
        const char* what;
        wxString (*spell)(const char*);
    };
    const Style styles[] = {
        {"as the maker writes them", [](const char* n) { return wxString(n); }},
        {"in upper case", [](const char* n) { return wxString(n).Upper(); }},
        {"with the EDF+ kind", [](const char* n) { return wxS("EEG ") + wxString(n); }},
        {"with the kind, in upper case", [](const char* n) { return (wxS("EEG ") + wxString(n)).Upper(); }},
        {"in lower case", [](const char* n) { return wxString(n).Lower(); }},
    };
    for (const Style& style : styles)
    {
        SCOPED_TRACE(style.what);
        std::vector<Input> inputs;
        std::vector<std::string> titles;
        for (const char* name : CAP)
            titles.push_back(style.spell(name).ToStdString());
        for (const std::string& title : titles)
            inputs.push_back({"", title.c_str(), 1000.0f});
        Channels channels(inputs);
        CEEGMontageList montages;
        ResetToBuiltInMontages(montages);
        for (CEEGMontage& montage : montages)
        {
            SCOPED_TRACE(montage.m_name.ToStdString());
            BindMontageElectrodes(montage, channels.List());
            std::vector<wxString> wantMissing;
            for (const CMontageChannelData& trace : montage.m_channels)
            {
                const wxString reference = trace.m_reference_electrode == wxS("Ref") ? wxS("Cz") : trace.m_reference_electrode;
                const bool earActive = trace.m_active_electrode.StartsWith("A");
                const bool earReference = reference.StartsWith("A");
                if (earActive)
                    EXPECT_EQ(trace.m_active_channel, nullptr);
                else
                {
                    ASSERT_NE(trace.m_active_channel, nullptr);
                    EXPECT_EQ(trace.m_active_channel->GetTitle(), style.spell(capName(trace.m_active_electrode)));
                    const auto site = electrodes::PositionOfSite(trace.m_active_electrode);
                    ASSERT_TRUE(site.has_value());
                    EXPECT_EQ(trace.m_active_position, *site);
                }
                if (earReference)
                    EXPECT_EQ(trace.m_reference_channel, nullptr);
                else
                {
                    ASSERT_NE(trace.m_reference_channel, nullptr);
                    EXPECT_EQ(trace.m_reference_channel->GetTitle(), style.spell(capName(reference)));
                }
                EXPECT_EQ(trace.HasTrace(), !earActive && !earReference);
                for (const wxString& ear : {trace.m_active_electrode, trace.m_reference_electrode})
                    if (ear.StartsWith("A") && std::find(wantMissing.begin(), wantMissing.end(), ear) == wantMissing.end())
                        wantMissing.push_back(ear);
            }
            EXPECT_EQ(MissingMontageElectrodes(montage), wantMissing);
        }
    }
}

// A pair whose reference is missing is no trace; "Gnd" and an empty reference
// want none, so their active electrode alone is the trace.
TEST_F(MontageBindingTest, APairWithoutItsReferenceIsNoTrace)
{
    Channels channels({{"F7", "", 1}, {"Cz", "", 2}});
    struct Case
    {
        const char* active;
        const char* reference;
        bool trace;
        std::vector<const char*> missing;
    };
    const Case cases[] = {
        {"F7", "T3", false, {"T3"}},
        {"F7", "Gnd", true, {}},
        {"F7", "gnd", true, {}},
        {"F7", "", true, {}},
        {"F7", "Ref", true, {}},  // Cz stands for it
        {"T3", "F7", false, {"T3"}},
        {"T3", "T5", false, {"T3", "T5"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.active) + "-" + c.reference);
        CEEGMontage montage;
        montage.m_channels.emplace_back(wxString::FromUTF8(c.active), wxString::FromUTF8(c.reference));
        BindMontageElectrodes(montage, channels.List());
        EXPECT_EQ(montage.m_channels[0].HasTrace(), c.trace);
        std::vector<wxString> want;
        for (const char* name : c.missing)
            want.push_back(wxString::FromUTF8(name));
        EXPECT_EQ(MissingMontageElectrodes(montage), want);
    }
}

} // namespace MontageBindingTestFile
