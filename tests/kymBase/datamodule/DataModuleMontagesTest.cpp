// The data module's montage list: the built-in montages after a reset, the
// user's montages read from and written to the EEG member, the list bound to
// the display channels after every rebuild, and damaged members that change
// nothing.
#include "datamodule/DataModule.h"
#include "datamodule/SettingsMemberKind.h"
#include "eeg/BuiltInMontages.h"
#include "eeg/EEGSettings.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <wx/filename.h>
#include <wx/mstream.h>

#include <string>

namespace DataModuleMontagesTestFile
{

// Writes just the EEG member into memory and returns its raw bytes, CR LF line ends included. A
// failed write is recorded with EXPECT, so the caller still gets whatever reached the stream.
std::string WrittenEEG(CDataModule& module)
{
    wxMemoryOutputStream memory;
    uint32_t total = 0;
    EXPECT_EQ(module.WriteSettingsFile(memory, total, SETTINGS_MEMBER_EEG), 0);
    // CopyTo fills an existing buffer, so the string must have its full size beforehand.
    std::string bytes(memory.GetSize(), '\0');
    memory.CopyTo(bytes.data(), bytes.size());
    return bytes;
}

// Hands back the result code of the read so that each test can assert on it. The stream reads
// straight from the caller's bytes, which therefore have to outlive it.
int ReadEEG(CDataModule& module, const std::string& bytes)
{
    wxMemoryInputStream in(bytes.data(), bytes.size());
    return module.ReadSettingsFile(in, SETTINGS_MEMBER_EEG, GetSettingsMemberName(SETTINGS_MEMBER_EEG), true);
}

// Every test gets a new fixture, and with it a fresh module and folder. The g_eeg_ variables are
// not part of the fixture and need their own reset.
class DataModuleMontagesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const wxString folder = wxString::FromUTF8(m_dir.Path().string());
        wxFileName::Mkdir(folder + "/cur_file", wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
        m_module.SetWorkingFolder(folder);
        m_module.SetTempFolder(folder + "/cur_file");
    }
    // Without this, a reference channel or display kind set in one test would still be there in
    // the next.
    void TearDown() override { ResetEEGSettings(); }

    // Analog inputs labelled with the names given, all shown.
    void ShowChannels(const std::vector<const char*>& labels)
    {
        // Works on a copy and hands it back whole below, which is when the module learns of the
        // new channels.
        CAcquisitionSettings s = m_module.GetAcquisitionSettings();
        s.m_ain_settings.assign(labels.size(), CChannelUnitsSettings());
        for (size_t i = 0; i < labels.size(); ++i)
            s.m_ain_settings[i].SetLabel(wxString::FromUTF8(labels[i]));
        // One low bit per label: four labels give (1 << 4) - 1 = 15, none gives 0. The list must
        // stay shorter than 64, as a shift by the full width is undefined.
        s.m_analog_used = (uint64_t{1} << labels.size()) - 1;
        for (size_t i = 0; i < labels.size(); ++i)
            s.m_displayed.set(i);
        m_module.SetAcquisitionSettings(s, false);
    }

    // Each pair names the active channel first and its reference second. The traces hold names
    // here; the pointers to display channels are bound by the module.
    CEEGMontage UserMontage(const char* name, std::vector<std::pair<const char*, const char*>> pairs)
    {
        CEEGMontage montage;
        montage.m_name = wxString::FromUTF8(name);
        for (const auto& [a, r] : pairs)
            montage.m_channels.emplace_back(wxString::FromUTF8(a), wxString::FromUTF8(r));
        return montage;
    }

    // Declared before the module and so destroyed after it: the folder object outlives the module
    // that was given its path.
    CTempDir m_dir;
    CDataModule m_module;
};

TEST_F(DataModuleMontagesTest, AResetLeavesTheBuiltInMontagesAndTheFirstSelected)
{
    CEEGMontageList list = m_module.GetMontages();
    list.push_back(UserMontage("mine", {{"C3", "C4"}}));
    m_module.SetMontages(list);
    // Index 23 is the montage just added behind the 23 built-in ones, so the list has to be set
    // before the selection.
    m_module.SetCurrentMontage(23);
    g_eeg_reference_channel = 4;
    g_eeg_display_kind = 2;
    m_module.GetBandLimits().m_start[0] = 5.0f;
    m_module.Reset();
    ASSERT_EQ(m_module.GetMontages().size(), 23u);
    EXPECT_EQ(m_module.GetBuiltInMontageCount(), 23);
    EXPECT_EQ(m_module.GetMontages()[0].m_name, wxS("Longitudinal Bipolar Montage: LB-18.1"));
    EXPECT_EQ(m_module.GetMontages()[22].m_name, wxS("Referential Montage: R-16.3 wrt Ref"));
    EXPECT_EQ(m_module.GetCurrentMontage(), 0);
    // The program-wide EEG settings and the band limits are not the list's.
    EXPECT_EQ(g_eeg_reference_channel, 4);
    EXPECT_EQ(g_eeg_display_kind, 2);
    // The value written through GetBandLimits comes back through GetErpWindowStarts, so both look
    // at the same limits.
    EXPECT_EQ(m_module.GetErpWindowStarts()[0], 5.0f);
    EXPECT_EQ(CDataModule().GetErpWindowEnds()[3], 500.0f);
}

TEST_F(DataModuleMontagesTest, UserMontagesTravelThroughTheMemberAndAreBoundOnArrival)
{
    // The order fixes the channel numbers used below: FP1 is 0, F7 is 1, Cz is 2 and O1 is 3.
    ShowChannels({"FP1", "F7", "Cz", "O1"});
    CEEGMontageList list = m_module.GetMontages();
    list.push_back(UserMontage("first ^ with a caret", {{"FP1", "F7"}, {"O1", "Ref"}}));
    list.push_back(UserMontage("  second  ", {{"Cz", "Gnd"}}));
    list.back().m_yaxis_range = 1.75;
    list[0].m_yaxis_range = 3.0; // a built-in montage's range is not saved
    m_module.SetMontages(list);
    m_module.SetCurrentMontage(24);
    g_eeg_reference_channel = 2;
    g_eeg_display_kind = 3;
    m_module.GetBandLimits().m_start = {8, 13, 4, 1};
    m_module.GetBandLimits().m_stop = {12, 30, 8, 4};
    const std::string text = WrittenEEG(m_module);
    // rfind with position 0 can match at the very start alone, which makes this a prefix test. The
    // header carries the selected index, 24, and the number of user montages, 2.
    EXPECT_EQ(text.rfind("BEGIN_ACQUISITION_EEG_SETTINGS:\t24\t2\r\n", 0), 0u) << text;
    // The caret separates fields in this format, so one inside a name is written with a backslash
    // before it. Reading takes the backslash away again.
    EXPECT_NE(text.find("\r\nfirst \\^ with a caret\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("BEGIN_ACQUISITION_ERP_TOPOGRAPHIC_SETTINGS:\t3\r\n8\t13\t4\t1\r\n12\t30\t8\t4\r\n"),
              std::string::npos)
        << text;

    CDataModule other;
    // Both variables are shared by all modules and still hold the values just written. Changing
    // them first means the checks for 2 and 3 below can pass only if the read sets them.
    g_eeg_reference_channel = -1;
    g_eeg_display_kind = 0;
    ASSERT_EQ(ReadEEG(other, text), 0);
    const CEEGMontageList& read = other.GetMontages();
    ASSERT_EQ(read.size(), 25u);
    // The 3.0 given to this built-in montage before writing did not travel; the new module shows
    // its own 0.5.
    EXPECT_EQ(read[0].m_yaxis_range, 0.5);
    EXPECT_EQ(read[23].m_name, wxS("first ^ with a caret"));
    EXPECT_EQ(read[24].m_name, wxS("  second  "));
    EXPECT_EQ(read[24].m_yaxis_range, 1.75);
    EXPECT_EQ(other.GetCurrentMontage(), 24);
    EXPECT_EQ(g_eeg_reference_channel, 2);
    EXPECT_EQ(g_eeg_display_kind, 3);
    EXPECT_EQ(other.GetBandLimits().m_stop[1], 30.0f);

    // Read into the module that shows the channels: the traces are bound.
    ASSERT_EQ(ReadEEG(m_module, text), 0);
    const CEEGMontage& first = m_module.GetMontages()[23];
    ASSERT_EQ(first.m_channels.size(), 2u);
    ASSERT_NE(first.m_channels[0].m_active_channel, nullptr);
    EXPECT_EQ(first.m_channels[0].m_active_channel->GetSettings()->GetLabel(), wxS("FP1"));
    EXPECT_EQ(first.m_channels[0].m_reference_channel->GetSettings()->GetLabel(), wxS("F7"));
    // "Ref" is the channel numbered 2 (Cz here).
    EXPECT_EQ(first.m_channels[1].m_reference_channel->GetChannelIndex(), 2);
    int cz = 0;
    int reference = 0;
    // Both results start at 0, so a 2 proves that they were filled in. They agree because the
    // reference channel was set to the number of Cz.
    m_module.FindEEGReferenceChannels(cz, reference);
    EXPECT_EQ(cz, 2);
    EXPECT_EQ(reference, 2);
}

TEST_F(DataModuleMontagesTest, RebuiltChannelsRebindEveryMontage)
{
    ShowChannels({"FP1", "F7"});
    const CEEGMontage& lb = m_module.GetMontages()[0]; // FP1-F7 first
    ASSERT_NE(lb.m_channels[0].m_active_channel, nullptr);
    // This pointer is good until the channels are rebuilt, so it is compared before the next
    // ShowChannels call. After that the montage is fetched from the module again.
    const CDisplayChannel* before = lb.m_channels[0].m_active_channel;
    EXPECT_EQ(before, &m_module.GetDisplayChannels()[0]);
    // Without F7 the reference is unbound, never a pointer into the old list.
    ShowChannels({"T3", "FP1"});
    EXPECT_EQ(m_module.GetMontages()[0].m_channels[0].m_active_channel, &m_module.GetDisplayChannels()[1]);
    EXPECT_EQ(m_module.GetMontages()[0].m_channels[0].m_reference_channel, nullptr);
    ShowChannels({});
    for (const CEEGMontage& montage : m_module.GetMontages())
        for (const CMontageChannelData& trace : montage.m_channels)
            EXPECT_EQ(trace.m_active_channel, nullptr);
}

TEST_F(DataModuleMontagesTest, OddMembersKeepTheBuiltInsFirstAndIndexesInRange)
{
    // The second field of the parameter line is the built-in flag: 1 in the first block, 0 in the
    // second. The header's count of 2 covers both blocks.
    const std::string params = "    EEG_MONTAGE_DATA_PARAMETERS^0.5^1^-1^\r\nbuilt in?\r\n"
                               "    EEG_MONTAGE_CHANNEL_DATA_BEGIN^1\r\nA^B^\r\n    EEG_MONTAGE_CHANNEL_DATA_END\r\n"
                               "    EEG_MONTAGE_DATA_PARAMETERS^0.5^0^-1^\r\nuser\r\n"
                               "    EEG_MONTAGE_CHANNEL_DATA_BEGIN^1\r\nA^B^\r\n    EEG_MONTAGE_CHANNEL_DATA_END\r\n";
    // A block that calls itself built in is not taken; an index beyond the list is 0.
    ASSERT_EQ(ReadEEG(m_module, "BEGIN_ACQUISITION_EEG_SETTINGS:\t99\t2\r\n" + params + "END_ACQUISITION_EEG_SETTINGS:\r\n"),
              0);
    // 23 built-in montages plus the one accepted block make 24, so valid indexes run from 0 to 23
    // and the 99 in the header falls outside.
    ASSERT_EQ(m_module.GetMontages().size(), 24u);
    EXPECT_EQ(m_module.GetMontages()[23].m_name, wxS("user"));
    EXPECT_EQ(m_module.GetCurrentMontage(), 0);
    // Written back: one user montage.
    EXPECT_EQ(WrittenEEG(m_module).rfind("BEGIN_ACQUISITION_EEG_SETTINGS:\t0\t1\r\n", 0), 0u);
    // Setting an index outside the list selects the first montage.
    m_module.SetCurrentMontage(-3);
    EXPECT_EQ(m_module.GetCurrentMontage(), 0);
    // The last valid index, the upper edge of the range, is taken as it is.
    m_module.SetCurrentMontage(23);
    EXPECT_EQ(m_module.GetCurrentMontage(), 23);
}

} // namespace DataModuleMontagesTestFile
