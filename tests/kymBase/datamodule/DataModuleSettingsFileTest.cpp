// The settings file (".kymset"): the data module's members of the experiment
// container written and read back, the data module's own block against its
// text, the tolerant reading of older or partial blocks, the auxiliary members,
// and damaged settings files that must leave the current settings unchanged.
#include "datamodule/DataModule.h"
#include "kymBase/computed/GazeSettingsGuard.h"
#include "data/MemberText.h"
#include "datamodule/SettingsMemberKind.h"
#include "foundation/SavingFile.h"
#include "eeg/BuiltInMontages.h"
#include "foundation/CLocaleTextOutputStream.h"
#include "datamodule/AuditTrail.h"
#include "support/CommaLocale.h"
#include "support/FullFolder.h"
#include "support/TempDir.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>
#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/mstream.h>
#include <wx/sstream.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <map>
#include <string>
#include <vector>

namespace DataModuleSettingsFileTestFile
{

namespace {

std::string ToBytes(const wxString& text)
{
    const wxScopedCharBuffer utf8 = text.utf8_str();
    return std::string(utf8.data(), utf8.length());
}

// The text a member writer of the data module produces.
std::string WrittenMember(CDataModule& module, int kind)
{
    // The member goes through WriteSettingsFile into memory, so the tests compare the same bytes
    // that a settings file would hold. The caller prepares the module's folders and settings
    // first; `total` is an output that the tests here don't look at.
    wxMemoryOutputStream memory;
    uint32_t total = 0;
    // EXPECT and not ASSERT: gtest's ASSERT macros return without a value and don't compile in a
    // function that returns a string. After a failure the bytes written so far are still returned,
    // so the caller's comparison fails as well.
    EXPECT_EQ(module.WriteSettingsFile(memory, total, kind), 0) << "kind " << kind;
    std::string bytes(memory.GetSize(), '\0');
    memory.CopyTo(bytes.data(), bytes.size());
    return bytes;
}

// Reads one member without a zip around it: the kind selects the reader and also gives the member
// name passed along. The result is the module's error code, 0 for success. The memory stream works
// on the caller's bytes without copying them, so they must live until the call returns.
int ReadMember(CDataModule& module, int kind, const std::string& bytes)
{
    wxMemoryInputStream in(bytes.data(), bytes.size());
    return module.ReadSettingsFile(in, kind, GetSettingsMemberName(kind), true);
}

// Two modules are compared through the text of their acquisition settings. The arguments 10.0, 1
// and 2 are the same in each call, so a difference between two texts comes from the settings
// themselves.
std::string AcqSettingsText(const CDataModule& module)
{
    wxMemoryOutputStream memory;
    module.GetAcquisitionSettings().WriteSettings(memory, 10.0, 1, 2);
    std::string bytes(memory.GetSize(), '\0');
    memory.CopyTo(bytes.data(), bytes.size());
    return bytes;
}

CStoredTextBlock Lines(std::initializer_list<const char*> lines)
{
    CStoredTextBlock block;
    for (const char* line : lines)
        block.AddLine(wxString::FromUTF8(line));
    return block;
}

// Builds a set whose numbers follow from the seed, so that sets read into the wrong place show up
// as unequal. Set(1, 1, 20, 25) gives export mode 1 % 3 = 1, window 6, channels 1, 2 and 130,
// parameters 1.25, -0.5 and 60, widths 41 to 60, and 25 used values alternating 0, 1, 0.
CKymOnlineCalcData Set(int32_t kind, int32_t seed, size_t widths, size_t used)
{
    CKymOnlineCalcData set;
    set.m_kind = kind;
    set.m_exportMode = seed % 3;
    set.m_window = 5 + seed;
    set.m_channels = {seed, seed + 1, 130};
    set.m_parameters = {1.25 * seed, -0.5, 60.0};
    for (size_t i = 0; i < widths; ++i)
        set.m_columnWidths.push_back(40 + static_cast<int32_t>(i) + seed);
    for (size_t i = 0; i < used; ++i)
        set.m_selectedResults.push_back(static_cast<int32_t>(i % 2));
    return set;
}

// An experiment that uses every part of the settings file.
CExperimentSettings FullExperiment()
{
    CExperimentSettings s;
    // Other tests edit the text written from these two columns: they look for the line that begins
    // with "1, 2, 70" and overwrite the one-digit count 2 at the very start of "Views.txt". A
    // change here has to be followed there.
    s.m_awin_fns = {{1, 2, 70, wxS("Mean")}, {3, 0, 95, wxS("Max Ampl")}};
    s.m_xywin_fns = {{4, 1, 60, wxS("Slope")}};
    s.m_fftwin_fns = {{7, 3, 80, wxS("Peak Frequency")}};
    s.m_onlinexy_fns = {{2, 2, 70, wxS("Area")}};
    s.m_saved_display_times = {0.5, 10.0, 3600.0};
    s.m_pvloop_calc = Set(1, 1, 20, 25);
    // 17 widths is the length to which the reader cuts or fills a blood-pressure set, so these
    // sets compare equal after a round trip; sets with 3 or 20 widths would come back with 17.
    // Kinds and seeds rise with the index to keep the sets apart.
    for (int i = 0; i < CExperimentSettings::BP_SET_COUNT; ++i)
        s.m_bp_calc[i] = Set(2 + i, 10 + i, 17, 17);
    s.m_metabolic_calc = Set(10, 20, 13, 13);
    s.m_mixing_chamber_calc = Set(11, 21, 21, 21);
    // Ten used values is the most that is written and kept for this set; with more, the set read
    // back would be shorter than the one written.
    s.m_osb_calc = Set(12, 22, 10, 10);
    s.m_rara_calc = Set(13, 23, 21, 4);
    // This text is not in the form in which the data module writes an offline record, so no record
    // is taken from it. It has to pass through writing and reading line by line unchanged.
    s.m_offline_calc = Lines({"BEGIN_OFFLINE_CALCULATION_DATA:\t0", "CHANNELS:\t1\t2", "END_OFFLINE_CALCULATION_DATA:"});
    // The stimulus-response block as written by hand: 0x1D after every field.
    const std::string gs = "\x1D";
    // The doubles carry 16 decimals because the block is compared as text after the module has
    // parsed it and formatted it again: "0.5" would read to the same number but come back as
    // "0.5000000000000000" and count as a difference.
    const std::string begin = "BEGIN_StimRespMeasurementSettings:" + gs + "2" + gs + "0.5000000000000000" + gs +
                              "5.0000000000000000" + gs;
    const std::string stimulus = "STIM_VECTOR_StimResponse:" + gs + "-1" + gs + "Tone" + gs + "S?" + gs;
    const std::string response = "RESPONSE_VECTOR_StimResponse:" + gs + "0" + gs + "5" + gs + "0.2500000000000000" +
                                 gs + "-0.5000000000000000" + gs + "1.0000000000000000" + gs + "RT" + gs;
    // The c_str() pointers stay valid here because the three strings live to the end of the
    // function and Lines() copies the text. The IMU lines stand behind the block in the same
    // stored text and must survive although the block in front of them is parsed.
    s.m_stim_resp_imu_settings = Lines({begin.c_str(), stimulus.c_str(), response.c_str(),
                                        "END_StimRespMeasurementSettings:", "BEGIN_IMU_Settings\t2",
                                        "END_IMU_Settings"});
    s.m_preset_marks.Add(wxS("Drug A"));
    // Leading blanks and a comma belong to the mark: marks are stored one to a line, so neither
    // may be trimmed or taken as a separator, unlike in the column labels.
    s.m_preset_marks.Add(wxS("  Washout, 2 min"));
    // One group with sweeps that are not neighbours and one without sweeps: the second must come
    // back as an empty group and not vanish.
    CSweepGroup group(wxS("Control"));
    group.AddSweep(1);
    group.AddSweep(4);
    s.m_sweep_groups = {group, CSweepGroup(wxS("Empty"))};
    s.m_events = {CEvent(1000.0, 3, 2, 1.5, -0.25, true, 2), CEvent(1000.0, 130, 1, 0.0, 5.0, false, 1)};
    COutputState state;
    state.m_kind = 33;
    state.m_index = 4;
    state.m_name = wxS("D3 On");
    state.m_value = wxS("x");
    // A state's key is 1000 times its kind plus its index, so kind 33 with index 4 is stored under
    // 33004. Filing it under another key would make the lookup after the round trip miss it.
    s.m_output_states[state.Key()] = state;
    s.m_output_sequences = {Lines({"BEGIN_SEQUENCE:\tTrain", "STEP:\t1", "END_SEQUENCE"})};
    // There are 23 built-in montages with the indexes 0 to 22, so 23 selects the montage appended
    // below. The index is valid only together with that push_back.
    s.m_current_montage = 23;
    ResetToBuiltInMontages(s.m_montages);
    CEEGMontage mine;
    // The caret separates the fields in the montage lines, so a name that contains one shows that
    // names are not split at it.
    mine.m_name = wxS("Mine ^ ours");
    mine.m_yaxis_range = 0.25;
    mine.m_channels = {CMontageChannelData(wxS("FP1"), wxS("F3")), CMontageChannelData(wxS("O1"), wxS("Ref"))};
    s.m_montages.push_back(mine);
    s.m_eeg_reference_channel = 7;
    s.m_erp_topographic_index = 3;
    // Whole numbers, because the writer cuts the fraction off: 2.7 would be read back as 2 and the
    // comparison would fail.
    s.m_erp_topographic_values = {1, 2, 3, 4, -5, 6, 7, 8};
    s.m_macros = {Lines({"BEGIN_MACRO_VECTOR_SETTINGS:\tWarm up", "END_MACRO_VECTOR_SETTINGS:"}),
                  Lines({"BEGIN_MACRO_VECTOR_SETTINGS:\tRun", "STEP\t2", "END_MACRO_VECTOR_SETTINGS:"})};
    // The name set below contains "End_of_Protocols_Created", the line that closes the protocol
    // member. A reader that looked for this text inside a line, and not for the line itself, would
    // stop too early and lose the protocol.
    CMetabolicProtocol bike;
    bike.CreateBruceProtocol();
    bike.m_name = wxS("My bike End_of_Protocols_Created");
    bike.m_type = 0;
    s.m_user_protocols = {bike};
    // Both values differ from the defaults of 1800 and 500; with the defaults, a member that was
    // not read at all would pass unnoticed.
    s.m_online_graph_setup.m_time_max = 1200;
    s.m_online_graph_setup.m_graph_width = 640;
    YAxisEntry rer;
    // The blanks on both sides are part of the title and must be kept. The limits 1.5 and 0.5 are
    // exact in binary, so float and text give the same value in both directions.
    rer.m_title = wxS("  RER  ");
    rer.m_top = 1.5f;
    rer.m_bottom = 0.5f;
    rer.m_colour = *wxRED;
    rer.m_variable = 6;
    s.m_online_graph_setup.m_axes = {rer};
    // The eye-tracker settings as the data module writes them (written by hand).
    s.m_gaze_point_data = Lines({"BEGIN_GAZEPOINT_SETTINGS",
                                 "STARTTIME^2026-12-19^21:30:05^042",
                                 "SCREENSIZE^-10^0^1080^1920^",
                                 "EYETRACKERNAME^GP3%5EHD ^",
                                 "EYETRACKER_SERIALNUMBER^SN 7^",
                                 "EYETRACKER_API^2.0^",
                                 "EYETRACKER_COMPANY^Gazepoint^",
                                 "USEREYETRACKERSETTING_DSPLY_SCALING^40^",
                                 "USEREYETRACKERSETTING_GAZE_DURATION^2.5000000000000000^",
                                 "USEREYETRACKERSETTING_CIRCLE_SIZE^30^",
                                 "USEREYETRACKERSETTING_OUTLIER_FILTER^0.1000000014901161^",
                                 "USEREYETRACKERSETTING_TIME_OFFSET^-0.2500000000000000^",
                                 "USEREYETRACKERSETTING_HEATMAP_MAX^100^",
                                 "USEREYETRACKERSETTING_BOOL_VARIABLES^5^",
                                 "USEREYETRACKERSETTING_AOI^0^0.0000000000000000^0.0000000000000000^0.0000000000000000^0.0000000000000000^",
                                 "USEREYETRACKERSETTING_AOI^1^100.0000000000000000^50.5000000000000000^20.0000000000000000^0.0000000000000000^",
                                 "USEREYETRACKERSETTING_AOI^0^0.0000000000000000^0.0000000000000000^0.0000000000000000^0.0000000000000000^",
                                 "USEREYETRACKERSETTING_AOI^2^-5.0000000000000000^0.0000000000000000^0.0000000000000000^7.2500000000000000^",
                                 "END_GAZEPOINT_SETTINGS ",
                                 "BEGIN_GAZEPOINTv2_DATA ",
                                 "END_GAZEPOINT_DATA "});
    s.m_setting_info = Lines({"BEGIN_SETTING_INFO", "TITLE\tTwitch", "END_SETTING_INFO"});
    return s;
}

// Acquisition settings with two computed channels on analog sources.
void AddComputedChannels(CAcquisitionSettings& a)
{
    // Four analog channels, so that the source indexes 0, 1 and 2 used below exist. The units list
    // and the channel list of the computed channels get the same length, one units entry for each
    // computed channel.
    a.m_ain_settings.assign(4, CChannelUnitsSettings());
    a.m_comp_settings.assign(2, CChannelUnitsSettings());
    a.m_comp_channels.resize(2);
    a.m_comp_channels[0].m_functionType = 3;
    a.m_comp_channels[0].m_functionOption = 1;
    a.m_comp_channels[0].m_channelName = wxS("Heart rate");
    a.m_comp_channels[0].m_sourceChannels[0] = 2;
    a.m_comp_channels[1].m_functionType = 6;
    a.m_comp_channels[1].m_channelName = wxS("Difference");
    a.m_comp_channels[1].m_sourceChannels[0] = 0;
    // The second channel has two sources, the first has one: the test reads this second source
    // back to see that the source list is not cut after its first entry.
    a.m_comp_channels[1].m_sourceChannels[1] = 1;
}

// The output states are merged into the catalogue the reader already holds:
// the file's states must be there; the rest must match exactly.
void ExpectSameSettings(CExperimentSettings read, const CExperimentSettings& written)
{
    // `read` is a copy, because its states are replaced further down. Each written state is
    // checked by key first; the ASSERT leaves the function before at() could throw on a missing
    // key.
    for (const auto& [key, state] : written.m_output_states)
    {
        ASSERT_EQ(read.m_output_states.count(key), 1u) << key;
        EXPECT_EQ(read.m_output_states.at(key), state);
    }
    // From here on the states count as equal, so that the catalogue entries the reader held
    // beforehand don't spoil the comparison of the rest.
    read.m_output_states = written.m_output_states;
    EXPECT_TRUE(read == written);
    if (!(read == written))
    {
        // Runs only after the comparison has failed: the four writers turn both sides into text,
        // so that the log shows the differing lines and not just "false". If the four texts agree,
        // the difference lies in a member that these writers don't cover.
        for (auto write : {&CExperimentSettings::WriteViewsBlock, &CExperimentSettings::WriteSequences,
                           &CExperimentSettings::WriteEEG, &CExperimentSettings::WriteMacros})
        {
            wxStringOutputStream a, b;
            {
                // The inner braces end the text stream before the strings are compared, so nothing
                // it might still hold back is missing from them.
                wxCLocaleTextOutputStream out(a, wxEOL_DOS, wxConvUTF8);
                (read.*write)(out);
            }
            {
                wxCLocaleTextOutputStream out(b, wxEOL_DOS, wxConvUTF8);
                (written.*write)(out);
            }
            EXPECT_EQ(a.GetString(), b.GetString());
        }
    }
}

// The order of the members matters: they are destroyed from the last to the first, so the module
// goes before the temporary folder it works in, and the gaze-settings guard, built first, goes
// last.
class DataModuleSettingsFileTest : public ::testing::Test
{
protected:
    CGazeSettingsGuard m_gaze_settings;
    void SetUp() override { Prepare(m_module, "a"); }

    // Gives a module its own working folder below the test's temporary one; wxPATH_MKDIR_FULL
    // creates the parents too and accepts a folder that exists. A reader and a writer need
    // different names: in a shared folder the journal of the writer would already lie where the
    // reader is expected to put its copy.
    void Prepare(CDataModule& module, const char* name)
    {
        const wxString folder = wxString::FromUTF8((m_dir.Path() / name).string());
        wxFileName::Mkdir(folder + "/cur_file", wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
        module.SetWorkingFolder(folder);
        module.SetTempFolder(folder + "/cur_file");
    }

    wxString PathOf(const char* name) const { return wxString::FromUTF8((m_dir.Path() / name).string()); }

    CTempDir m_dir;
    CDataModule m_module;
};

// Returns the members by name. The map sorts them, capitals first, so the order in the archive is
// lost, and of two members with the same name the later one remains.
std::map<wxString, std::string> ZipMembers(const wxString& path)
{
    std::map<wxString, std::string> members;
    wxFFileInputStream file(path);
    wxZipInputStream zip(file);
    std::unique_ptr<wxZipEntry> entry;
    // The comma expression hands the new entry to the unique_ptr, which frees the one before, and
    // then tests it; GetNextEntry returns null after the last entry.
    while (entry.reset(zip.GetNextEntry()), entry)
    {
        std::string bytes;
        char buffer[4096];
        // LastRead() gives 0 at the end of the current entry, not of the whole archive, so the
        // loop collects exactly one member, in pieces of at most 4096 bytes.
        while (zip.Read(buffer, sizeof buffer).LastRead() > 0)
            bytes.append(buffer, zip.LastRead());
        members[entry->GetInternalName()] = bytes;
    }
    return members;
}

void SaveAndLoadRoundTrip(DataModuleSettingsFileTest& test, CDataModule& source, CDataModule& target,
                          const wxString& path)
{
    // An ASSERT leaves only this helper. The calling test goes on, so after a failed save or load
    // its own comparisons report failures too.
    ASSERT_EQ(source.SaveSettingsFile(path), 0);
    const CSettingsFileResult result = target.LoadSettingsFile(path);
    ASSERT_TRUE(result.Ok()) << result.detail;
    (void)test;
}

} // namespace

TEST_F(DataModuleSettingsFileTest, WritesReadsBackAndComparesEveryMember)
{
    const CExperimentSettings full = FullExperiment();
    m_module.ApplyExperimentSettings(full);
    AddComputedChannels(m_module.GetAcquisitionSettings());
    // The journal is copied into the file.
    {
        // The braces close the journal before the save. Otherwise its text could still sit in the
        // file's buffer, and an empty journal would be copied.
        wxFFile journal(m_module.GetWorkingFolder() + "/journal.xml", "wb");
        journal.Write(wxS("<richtext>notes</richtext>"));
    }
    const wxString path = PathOf("experiment.kymset");
    ASSERT_EQ(m_module.SaveSettingsFile(path), 0);

    // A settings file: no blocks, no journal table, no audit trail; an empty
    // "erg_setting.txt"; the data module's block ends with "END_FILE".
    const auto members = ZipMembers(path);
    std::vector<wxString> names;
    for (const auto& [name, bytes] : members)
        names.push_back(name);
    // In the map's sorted order, capitals first, not in the order of writing. A member added to
    // the settings file has to be entered here at its sorted place.
    const std::vector<wxString> expected = {"Views.txt",    "acq_setting.txt", "eeg_montage.txt",
                                            "erg_setting.txt", "event.txt",    "gazepoint_set.txt",
                                            "info.txt",     "journal.xml",     "macro.txt",
                                            "met_graphdata.txt", "metabolic_protocol.txt", "out_seq.txt"};
    EXPECT_EQ(names, expected);
    EXPECT_TRUE(members.at("erg_setting.txt").empty());
    const std::string& views = members.at("Views.txt");
    // "END_FILE" and its line end are 8 + 2 = 10 bytes, so the substring is exactly the last line.
    // Text behind the end key would show here.
    EXPECT_EQ(views.substr(views.size() - 10), "END_FILE\r\n");
    EXPECT_EQ(members.at("journal.xml"), "<richtext>notes</richtext>");

    CDataModule loaded;
    Prepare(loaded, "b");
    const CSettingsFileResult result = loaded.LoadSettingsFile(path);
    ASSERT_TRUE(result.Ok()) << result.detail;
    ExpectSameSettings(loaded.CaptureExperimentSettings(), full);
    // The stimulus-response block is the data module's record.
    const CStimRespMeasurementSettings& stimResp = loaded.GetStimRespSettings();
    // The fields of the hand-written block in their order: channel 2, threshold 0.5, largest
    // offset 5. The general comparison above sees the block as text; these lines check that it was
    // also parsed into the record.
    EXPECT_EQ(stimResp.m_reposition_channel, 2);
    EXPECT_EQ(stimResp.m_reposition_threshold, 0.5);
    EXPECT_EQ(stimResp.m_max_offset, 5.0);
    ASSERT_EQ(stimResp.m_stimuli.size(), 1u);
    EXPECT_EQ(stimResp.m_stimuli[0].m_name, "Tone");
    EXPECT_EQ(stimResp.m_stimuli[0].m_mark_mask, "S?");
    ASSERT_EQ(stimResp.m_responses.size(), 1u);
    EXPECT_EQ(stimResp.m_responses[0].m_kind, 5);
    // The fourth field of the response line: the kind 5 and 0.25 stand before it, 1.0 and the name
    // "RT" behind it. A reader one field off would find 0.25 or 1.0 here.
    EXPECT_EQ(stimResp.m_responses[0].m_from, -0.5);
    EXPECT_EQ(stimResp.m_responses[0].m_name, "RT");
    EXPECT_EQ(loaded.CaptureExperimentSettings().m_events.size(), 2u);
    EXPECT_EQ(loaded.CaptureExperimentSettings().m_sweep_groups.at(0).GetSweeps(), (std::set<int32_t>{1, 4}));
    EXPECT_EQ(loaded.CaptureExperimentSettings().m_preset_marks[1], wxS("  Washout, 2 min"));
    EXPECT_EQ(AcqSettingsText(loaded), AcqSettingsText(m_module));
    ASSERT_EQ(loaded.GetAcquisitionSettings().m_comp_channels.size(), 2u);
    EXPECT_EQ(loaded.GetAcquisitionSettings().m_comp_channels[1].m_sourceChannels[1], 1);
    // The journal comes back into the working folder of the reader.
    wxFFile journal(loaded.GetWorkingFolder() + "/journal.xml", "rb");
    wxString text;
    ASSERT_TRUE(journal.ReadAll(&text));
    EXPECT_EQ(text, wxS("<richtext>notes</richtext>"));
    // "acq_setting.txt" is kept in the buffer-file folder.
    EXPECT_TRUE(wxFileName::FileExists(loaded.GetBlockFilesFolder() + "/acq_setting.txt"));
}

TEST_F(DataModuleSettingsFileTest, RoundTripUnderACommaLocale)
{
    // The guard lives to the end of the test, so saving, loading and the text check at the end run
    // under the locale with a decimal comma.
    CScopedCommaLocale guard;
    VGF_REQUIRE_COMMA_LOCALE(guard);
    const CExperimentSettings full = FullExperiment();
    m_module.ApplyExperimentSettings(full);
    AddComputedChannels(m_module.GetAcquisitionSettings());
    CDataModule loaded;
    Prepare(loaded, "b");
    SaveAndLoadRoundTrip(*this, m_module, loaded, PathOf("comma.kymset"));
    ExpectSameSettings(loaded.CaptureExperimentSettings(), full);
    // Checked as numbers, in addition to the comparison with the source: a reader following the
    // locale would stop at the point in "0.5000000000000000" and return 0.
    EXPECT_EQ(loaded.CaptureExperimentSettings().m_saved_display_times, (std::vector<double>{0.5, 10.0, 3600.0}));
    EXPECT_EQ(loaded.CaptureExperimentSettings().m_pvloop_calc.m_parameters, (std::vector<double>{1.25, -0.5, 60.0}));
    // The round trip alone proves too little: a writer and a reader that both used the comma would
    // agree with each other, but the file could not be read under another locale. So the text
    // itself is searched for the decimal point.
    const std::string views = WrittenMember(m_module, SETTINGS_MEMBER_VIEWS);
    EXPECT_NE(views.find("0.5000000000000000\t 10.0000000000000000\t "), std::string::npos);
}

namespace {

// A set with nothing in it, as the writer puts it.
std::string EmptySet(const std::string& name, const std::string& header)
{
    // Header and key name are separate parameters because the numbered blood-pressure sets have
    // headers of their own, such as "NUM_ONLINE_BP_STRUCT_3", but share the keys that begin with
    // "NUM_ONLINE_BP_". An empty list still writes its key, a comma and a blank.
    return header + " 0, 0, 0\r\nNUM_ONLINE_" + name + "_CH_VCTR, \r\nNUM_ONLINE_" + name +
           "_PARAM_VCTR, \r\nNUM_ONLINE_" + name + "_WIDTH_VCTR, \r\nNUM_ONLINE_" + name +
           "_VALUES_USED_VCTR, \r\nONLINE_" + name + "_STRUCT_END \r\n";
}

} // namespace

TEST_F(DataModuleSettingsFileTest, DataModuleBlockMatchesItsText)
{
    CExperimentSettings s;
    s.m_awin_fns = {{1, 2, 70, wxS("Mean")}};
    s.m_preset_marks.Add(wxS("Start"));
    s.m_saved_display_times = {10.0, 0.25};
    s.m_pvloop_calc.m_kind = 1;
    s.m_pvloop_calc.m_window = 5;
    s.m_pvloop_calc.m_channels = {0, 1};
    // Three parameters, the number this set needs: with two values on the line the reader puts 1,
    // 60 and 50 in their place. The header of the set reads "1, 0, 5": kind, export mode, window.
    s.m_pvloop_calc.m_parameters = {1.0, 60.0, -50.5};
    s.m_pvloop_calc.m_columnWidths = {70};
    s.m_pvloop_calc.m_selectedResults = {1, 0};
    s.m_osb_calc.m_selectedResults.assign(12, 1); // at most 10 are written
    m_module.ApplyExperimentSettings(s);

    // The expected bytes fix the order of the sections too: the first blood-pressure set stands
    // before the offline section and the seven numbered ones behind it. In the stimulus-response
    // line the literals are split after \x1D where a digit follows, because a hex escape takes in
    // as many hex digits as it finds and "\x1D0" would be one character.
    const std::string golden =
        "NUM_AWIN_FN_STRUCT 1\r\n"
        "1, 2, 70, Mean, \r\n"
        "AWIN_FN_STRUCT_END \r\n"
        "BEGIN_MARKS\r\n"
        "Start\r\n"
        "END_MARKS\r\n"
        "BEGIN_SWEEP_GROUPS\r\n"
        "END_SWEEP_GROUPS\r\n"
        "NUM_XYWIN_FN_STRUCT 0\r\n"
        "XYWIN_FN_STRUCT_END \r\n"
        "NUM_FFTWIN_FN_STRUCT 0\r\n"
        "FFTWIN_FN_STRUCT_END \r\n"
        "NUM_ONLINEXY_FN_STRUCT 0\r\n"
        "ONLINEXY_FN_STRUCT_END \r\n"
        "DISPLAY_TIMES_SAVED_BEGIN \t10.0000000000000000\t 0.2500000000000000\t \r\n"
        "DISPLAY_TIMES_SAVED_END \r\n"
        "NUM_ONLINE_PVLOOP_STRUCT 1, 0, 5\r\n"
        "NUM_ONLINE_PVLOOP_CH_VCTR, 0, 1, \r\n"
        "NUM_ONLINE_PVLOOP_PARAM_VCTR, 1.0000000000000000, 60.0000000000000000, -50.5000000000000000, \r\n"
        "NUM_ONLINE_PVLOOP_WIDTH_VCTR, 70, \r\n"
        "NUM_ONLINE_PVLOOP_VALUES_USED_VCTR, 1, 0, \r\n"
        "ONLINE_PVLOOP_STRUCT_END \r\n" +
        EmptySet("BP", "NUM_ONLINE_BP_STRUCT") + EmptySet("METABOLIC", "NUM_ONLINE_METABOLIC_STRUCT") +
        EmptySet("MIXING_CHAMBER", "NUM_ONLINE_MIXING_CHAMBER_STRUCT") +
        "NUM_ONLINE_OSB_STRUCT 0, 0, 0\r\n"
        "NUM_ONLINE_OSB_CH_VCTR, \r\n"
        "NUM_ONLINE_OSB_PARAM_VCTR, \r\n"
        "NUM_ONLINE_OSB_WIDTH_VCTR, \r\n"
        "NUM_ONLINE_OSB_VALUES_USED_VCTR, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, \r\n"
        "ONLINE_OSB_STRUCT_END \r\n"
        "BEGIN_OFFLINE_ANALYSIS_SETTINGS \r\n"
        "END_OFFLINE_ANALYSIS_SETTINGS \r\n" +
        EmptySet("BP", "NUM_ONLINE_BP_STRUCT_1") + EmptySet("BP", "NUM_ONLINE_BP_STRUCT_2") +
        EmptySet("BP", "NUM_ONLINE_BP_STRUCT_3") + EmptySet("BP", "NUM_ONLINE_BP_STRUCT_4") +
        EmptySet("BP", "NUM_ONLINE_BP_STRUCT_5") + EmptySet("BP", "NUM_ONLINE_BP_STRUCT_6") +
        EmptySet("BP", "NUM_ONLINE_BP_STRUCT_7") +
        // The stimulus-response record, new: 0x1D after every field of its first line.
        "BEGIN_StimRespMeasurementSettings:\x1D-1\x1D" "0.0000000000000000\x1D" "0.0000000000000000\x1D\r\n"
        "END_StimRespMeasurementSettings:\r\n" +
        EmptySet("RARA", "NUM_ONLINE_RARA_STRUCT") + "END_FILE\r\n";
    EXPECT_EQ(WrittenMember(m_module, SETTINGS_MEMBER_VIEWS), golden);
}

namespace {

// The text with the first line that begins with linePrefix after anchor replaced.
std::string ReplaceLine(std::string text, const std::string& anchor, const std::string& linePrefix,
                        const std::string& line)
{
    // The anchor picks one of several equal keys: "NUM_ONLINE_BP_WIDTH_VCTR" occurs in eight sets,
    // and starting at "NUM_ONLINE_BP_STRUCT_3" finds the one of set 3. An empty anchor matches at
    // position 0 and so searches the whole text.
    const size_t from = text.find(anchor);
    EXPECT_NE(from, std::string::npos) << anchor;
    const size_t at = text.find(linePrefix, from);
    EXPECT_NE(at, std::string::npos) << linePrefix;
    const size_t end = text.find("\r\n", at);
    // Replaces from the prefix up to the line end, which stays in place. If the prefix was not
    // found, the EXPECT above has failed and replace() throws std::out_of_range for the position
    // npos.
    return text.replace(at, end - at, line);
}

} // namespace

TEST_F(DataModuleSettingsFileTest, ReadsOlderAndPartialBlocksTolerantly)
{
    m_module.ApplyExperimentSettings(FullExperiment());
    const std::string full = WrittenMember(m_module, SETTINGS_MEMBER_VIEWS);
    struct Row
    {
        // A row is a description for the failure trace, the text to read, and a check that gets
        // the settings captured afterwards. The texts are variations of one complete block, so
        // apart from the changed spot the reader meets ordinary content.
        const char* what;
        std::string text;
        std::function<void(const CExperimentSettings&)> check;
    };
    const std::vector<Row> rows = {
        {"a label with a comma is cut there, leading blanks go",
         ReplaceLine(full, "NUM_AWIN_FN_STRUCT", "1, 2, 70", " 4,  5, 66,   Max, Ampl, "),
         [](const CExperimentSettings& s) {
             ASSERT_EQ(s.m_awin_fns.size(), 2u);
             // The fields are cut at commas: " 4", "  5", " 66" and "   Max" give 4, 5, 66 and
             // "Max", and " Ampl" is a further piece that is dropped. The size of 2 above shows
             // that the next line is still read as the second column.
             EXPECT_EQ(s.m_awin_fns[0], (FnColumnInfo{4, 5, 66, wxS("Max")}));
         }},
        {"a count larger than the lines stops at the end key",
         ReplaceLine(full, "", "NUM_XYWIN_FN_STRUCT", "NUM_XYWIN_FN_STRUCT 5"),
         [](const CExperimentSettings& s) {
             // Five lines are announced and one is there. Reading by the count alone would swallow
             // the end key and the list after it; the checks on the FFT list show that this list
             // is still found whole.
             EXPECT_EQ(s.m_xywin_fns.size(), 1u);
             ASSERT_EQ(s.m_fftwin_fns.size(), 1u);
             EXPECT_EQ(s.m_fftwin_fns[0].col_label, wxS("Peak Frequency"));
         }},
        {"blood-pressure widths: 20 are cut to 17",
         ReplaceLine(full, "NUM_ONLINE_BP_STRUCT ", "NUM_ONLINE_BP_WIDTH_VCTR",
                     "NUM_ONLINE_BP_WIDTH_VCTR, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, "
                     "20, "),
         [](const CExperimentSettings& s) {
             EXPECT_EQ(s.m_bp_calc[0].m_columnWidths.size(), 17u);
             // The widths are the numbers 1 to 20, so a last value of 17 proves that the end was
             // cut off and not the beginning.
             EXPECT_EQ(s.m_bp_calc[0].m_columnWidths.back(), 17);
         }},
        {"blood-pressure set 3 widths: 3 get 14 of 50 appended",
         ReplaceLine(full, "NUM_ONLINE_BP_STRUCT_3", "NUM_ONLINE_BP_WIDTH_VCTR", "NUM_ONLINE_BP_WIDTH_VCTR, 7, 8, 9, "),
         [](const CExperimentSettings& s) {
             // m_bp_calc[0] belongs to the header without a number and m_bp_calc[3] to
             // "NUM_ONLINE_BP_STRUCT_3". The line gives 7, 8 and 9 for the places 0 to 2; the
             // places 3 to 16 are the 14 fillers of 50.
             ASSERT_EQ(s.m_bp_calc[3].m_columnWidths.size(), 17u);
             EXPECT_EQ(s.m_bp_calc[3].m_columnWidths[2], 9);
             EXPECT_EQ(s.m_bp_calc[3].m_columnWidths[3], 50);
             EXPECT_EQ(s.m_bp_calc[3].m_columnWidths[16], 50);
         }},
        {"OSB used values: 15 keep the first 10",
         ReplaceLine(full, "NUM_ONLINE_OSB_STRUCT", "NUM_ONLINE_OSB_VALUES_USED_VCTR",
                     "NUM_ONLINE_OSB_VALUES_USED_VCTR, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, "),
         [](const CExperimentSettings& s) {
             ASSERT_EQ(s.m_osb_calc.m_selectedResults.size(), 10u);
             EXPECT_EQ(s.m_osb_calc.m_selectedResults.back(), 10);
         }},
        {"a PV-loop parameter line with two values gives 1, 60, 50",
         ReplaceLine(full, "NUM_ONLINE_PVLOOP_STRUCT", "NUM_ONLINE_PVLOOP_PARAM_VCTR",
                     "NUM_ONLINE_PVLOOP_PARAM_VCTR, 7.5, 8.5, "),
         [](const CExperimentSettings& s) {
             // A line that is too short is replaced as a whole, not filled up: neither 7.5 nor 8.5
             // remains.
             EXPECT_EQ(s.m_pvloop_calc.m_parameters, (std::vector<double>{1.0, 60.0, 50.0}));
         }},
        {"numbers are read with a point; other pieces are skipped",
         ReplaceLine(full, "", "DISPLAY_TIMES_SAVED_BEGIN", "DISPLAY_TIMES_SAVED_BEGIN \t2.5\t 1,5\t x\t 7\t "),
         [](const CExperimentSettings& s) {
             // Of the pieces 2.5, "1,5", "x" and 7, the first and the last are numbers. "1,5"
             // becomes neither 1 nor 1.5 nor 15, and a piece that is dropped leaves no gap in the
             // list.
             EXPECT_EQ(s.m_saved_display_times, (std::vector<double>{2.5, 7.0}));
         }},
        {"the document's keys before the block are passed over",
         "DISPLAY_START: 12.5000000000000000\r\nCURRENT_VIEW_INDEX: 0\r\nNUM_VIEWS 0\r\nEND_MAIN_VIEWS \r\n" + full,
         [](const CExperimentSettings& s) {
             EXPECT_EQ(s.m_awin_fns, FullExperiment().m_awin_fns);
             EXPECT_EQ(s.m_rara_calc.m_channels, FullExperiment().m_rara_calc.m_channels);
         }},
        {"an older block without the later keys keeps the values of before",
         full.substr(0, full.find("BEGIN_OFFLINE_ANALYSIS_SETTINGS")),
         [](const CExperimentSettings& s) {
             // The text is cut before the offline section, so the OSB set still lies in front of
             // the cut, while the numbered blood-pressure sets, the RARA set and "END_FILE" are
             // gone. A missing end key is therefore no error.
             EXPECT_EQ(s.m_osb_calc.m_kind, 12);                     // from the text
             EXPECT_EQ(s.m_rara_calc.m_channels, std::vector<int32_t>{99}); // kept
             EXPECT_EQ(s.m_bp_calc[5].m_channels, std::vector<int32_t>{98}); // kept
             EXPECT_TRUE(s.m_offline_calc.IsEmpty());
         }},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        // A new module for each row, so that no row sees values read by the one before it.
        CDataModule module;
        Prepare(module, "t");
        CExperimentSettings prior;
        // 99 and 98 occur neither in the full block nor among the defaults, so the last row can
        // tell a value that was kept from one that was read or reset.
        prior.m_rara_calc.m_channels = {99};
        prior.m_bp_calc[5].m_channels = {98};
        module.ApplyExperimentSettings(prior);
        ASSERT_EQ(ReadMember(module, SETTINGS_MEMBER_VIEWS, row.text), 0);
        row.check(module.CaptureExperimentSettings());
    }
}

// The offline-analysis records travel as text in the data module's member: a
// section that no analysis touched passes unchanged; once a record is set the
// section holds the fifteen blocks in type order, the set one in its place,
// and reads back to the same record.
TEST_F(DataModuleSettingsFileTest, OfflineAnalysisRecordsTravelInTheirSection)
{
    m_module.ApplyExperimentSettings(FullExperiment());
    const std::string untouched = WrittenMember(m_module, SETTINGS_MEMBER_VIEWS);
    // The stored text holds no block that reads with a type: defaults everywhere.
    EXPECT_EQ(m_module.GetOfflineCalcData(4), [] {
        // Expected for a type without a stored record: a default record that carries the type
        // asked for. The lambda is called on the spot to build it inside the comparison.
        COfflineCalcData d;
        d.m_analysis_type = 4;
        return d;
    }());

    COfflineCalcData ecg;
    ecg.m_analysis_type = 2;
    ecg.m_channels = {1, 130};
    ecg.m_parameters = {0.25, 60.0};
    // The line feed inside the text can't be written as it is, since the section is read by lines;
    // the expected text below holds "QTc^Bazett" in one line.
    ecg.m_text_parameters = {wxS("QTc\nBazett")};
    // The three flags appear below as "3, 5": their number, then the flags as bits, 1 + 4 = 5 for
    // the first and the third. The number is needed because flags that are off at the end leave no
    // trace in the bits.
    ecg.m_sweep_selection = {true, false, true};
    ASSERT_TRUE(m_module.SetOfflineCalcData(ecg));
    COfflineCalcData outside = ecg;
    // The types run from 0 to 14, so 15 is the first one outside. The refused call must also leave
    // the record of type 2 as it was.
    outside.m_analysis_type = 15;
    EXPECT_FALSE(m_module.SetOfflineCalcData(outside));
    EXPECT_EQ(m_module.GetOfflineCalcData(2), ecg);

    std::string expected = "BEGIN_OFFLINE_ANALYSIS_SETTINGS \r\n";
    // As soon as one record is set, the section is written from records: fourteen default blocks
    // and the one that was set. The free text that stood there before is gone. The type is the
    // third number of a block's first line.
    for (int type = 0; type < 15; ++type)
    {
        if (type == 2)
        {
            expected += "    BEGIN_OFFLINE_CALCULATION_DATA: 4294967295: 0: 2: 4294967295: 4294967295: 4294967295: "
                        "4294967295: 4294967295: 4294967295: 4294967295: : \r\n"
                        "OFFLINE_CALCULATION_CH_VCTR, 1, 130, \r\n"
                        "OFFLINE_CALCULATION_PARAM_DOUBLE_VCTR, 0.2500000000000000, 60.0000000000000000, \r\n"
                        "BEGIN_OFFLINE_CALCULATION_PARAM_STRING_VCTR\r\nQTc^Bazett\r\n"
                        "END_OFFLINE_CALCULATION_PARAM_STRING_VCTR\r\n"
                        "BEGIN_OFFLINE_CALCULATION_SWEEP_SELECTION_VCTR, 3, 5, \r\n"
                        "END_OFFLINE_CALCULATION_DATA \r\n";
            continue;
        }
        expected += "    BEGIN_OFFLINE_CALCULATION_DATA: 4294967295: 0: " + std::to_string(type) +
                    ": 4294967295: 4294967295: 4294967295: 4294967295: 4294967295: 4294967295: 4294967295: : \r\n"
                    "END_OFFLINE_CALCULATION_DATA \r\n";
    }
    expected += "END_OFFLINE_ANALYSIS_SETTINGS \r\n";

    const std::string written = WrittenMember(m_module, SETTINGS_MEMBER_VIEWS);
    const std::string endLine = "END_OFFLINE_ANALYSIS_SETTINGS \r\n";
    const size_t begin = untouched.find("BEGIN_OFFLINE_ANALYSIS_SETTINGS");
    const size_t end = untouched.find(endLine) + endLine.size();
    ASSERT_NE(begin, std::string::npos);
    // Splices the new section between the unchanged front and back of the earlier text, so the
    // comparison also proves that setting a record changes no byte outside its section.
    EXPECT_EQ(written, untouched.substr(0, begin) + expected + untouched.substr(end));

    CDataModule loaded;
    Prepare(loaded, "b");
    ASSERT_EQ(ReadMember(loaded, SETTINGS_MEMBER_VIEWS, written), 0);
    EXPECT_EQ(loaded.GetOfflineCalcData(2), ecg);
    EXPECT_EQ(loaded.GetOfflineCalcData(14).m_analysis_type, 14);
    // Writing again after reading gives the same bytes, so the section is stable over repeated
    // saving and doesn't grow or change its form.
    EXPECT_EQ(WrittenMember(loaded, SETTINGS_MEMBER_VIEWS), written);
}

TEST_F(DataModuleSettingsFileTest, AuxiliaryMembersFollowTheirRules)
{
    CExperimentSettings s;
    COutputState stopRecording;
    stopRecording.m_kind = 32;
    stopRecording.m_name = wxS("Stop Recording");
    // Key 32000 is kind 32 times 1000 plus index 0; 40007 below is kind 40 with index 7. The map
    // must be filled under the keys the reader will use, or the merge would not meet these
    // entries.
    s.m_output_states[32000] = stopRecording;
    COutputState kept;
    kept.m_kind = 40;
    kept.m_index = 7;
    kept.m_name = wxS("untouched");
    s.m_output_states[40007] = kept;
    m_module.ApplyExperimentSettings(s);
    // The keys expected after reading: those the catalogue holds now and the two that the text may
    // bring in, 49000 and 41003. A set counts a key once even if the catalogue has it already, so
    // its size can be compared with the result.
    std::set<int32_t> keys;
    for (const auto& [key, state] : m_module.CaptureExperimentSettings().m_output_states)
        keys.insert(key);
    keys.insert(49000);
    keys.insert(41003);

    // A state line begins with kind, index, name and value, and its key is 1000 * kind + index.
    // "35, 2000" would give 35000 + 2000 = 37000, the key of kind 37 with index 0, which is why an
    // index that large is dropped.
    const std::string sequences = "VERSION:\t4\r\nBEGIN_STATES\r\n"
                                  "32,\t0,\tChanged,\t,\t-2\r\n"          // recording control: dropped
                                  "49,\t1,\tGaze,\t,\t-2\r\n"             // gaze messages index 1: dropped
                                  "49,\t0,\tWhatever,\tx,\t-2\r\n"        // gaze messages index 0: fixed texts
                                  "41,\t2,\tSound 3,\tSound3.wav,\t-2\r\n" // default sound: dropped
                                  "41,\t3,\tSound 4,\tbell.wav,\t-2\r\n"
                                  "35,\t2000,\tToo far,\t,\t-1\r\n"        // would alias another kind's key
                                  "END_STATES\r\n"
                                  "BEGIN_SEQUENCE:\tA\r\nEND_SEQUENCE\r\nEND_ALL_SEQUENCES\r\n"
                                  "BEGIN_MARKS\r\nOne\r\nBEGIN_MARKS two\r\nEND_MARKS in a text\r\nlost\r\nEND_MARKS\r\n"
                                  "BEGIN_EVENT_VECTOR\r\nnot an event\r\nEND_EVENT_VECTOR\r\nEND_FILE\r\n";
    ASSERT_EQ(ReadMember(m_module, SETTINGS_MEMBER_SEQUENCES, sequences), 0);
    CExperimentSettings read = m_module.CaptureExperimentSettings();
    // The name in the file was "Changed": for a recording control the catalogue's own entry wins,
    // and the line in the file is passed over.
    EXPECT_EQ(read.m_output_states.at(32000).m_name, wxS("Stop Recording"));
    EXPECT_EQ(read.m_output_states.count(49001), 0u);
    EXPECT_EQ(read.m_output_states.at(49000).m_name, wxS("Enable Gazepoint Messages"));
    EXPECT_EQ(read.m_output_states.at(49000).m_value, wxS("Enable Gazepoint Messages"));
    EXPECT_EQ(read.m_output_states.count(41002), 0u);
    EXPECT_EQ(read.m_output_states.at(41003).m_value, wxS("bell.wav"));
    // The file doesn't mention this state. It stays because the states of the file are merged into
    // the catalogue and don't replace it.
    EXPECT_EQ(read.m_output_states.at(40007).m_name, wxS("untouched"));
    EXPECT_EQ(read.m_output_states.size(), keys.size());
    EXPECT_EQ(read.m_output_sequences.size(), 1u);
    // "BEGIN_MARKS two" inside the list is an ordinary mark, but a line that begins with
    // "END_MARKS" ends the list even with text behind it. So "END_MARKS in a text" is no mark, and
    // "lost" comes too late.
    ASSERT_EQ(read.m_preset_marks.size(), 2u);
    EXPECT_EQ(read.m_preset_marks[1], wxS("BEGIN_MARKS two"));
    EXPECT_TRUE(read.m_events.empty());

    // EEG: a count of 0 reads no montages (the built-in ones stay); ERP values
    // come back whole; a display kind beyond the four is not kept.
    const std::string eegZero = "BEGIN_ACQUISITION_EEG_SETTINGS:\t2\t0\r\nBEGIN_EEG_MONTAGE:\tX\r\n"
                                "END_ACQUISITION_EEG_SETTINGS:\r\n"
                                "BEGIN_ACQUISITION_ERP_TOPOGRAPHIC_SETTINGS:\t5\r\n1\t2\t3\t4\r\n-2\t6\t7\t8\r\n"
                                "END_ACQUISITION_ERP_TOPOGRAPHIC_SETTINGS:\r\n";
    ASSERT_EQ(ReadMember(m_module, SETTINGS_MEMBER_EEG, eegZero), 0);
    read = m_module.CaptureExperimentSettings();
    EXPECT_EQ(read.m_montages.size(), 23u);
    EXPECT_EQ(read.m_current_montage, 2);
    // The header asks for 5, outside the four kinds 0 to 3, and 0 takes its place. The values
    // behind the header are still read: number 4 is the first of the second line, -2.
    EXPECT_EQ(read.m_erp_topographic_index, 0);
    EXPECT_EQ(read.m_erp_topographic_values[4], -2.0f);
    // A count of 1 with three montages keeps all three.
    std::string eegThree = "BEGIN_ACQUISITION_EEG_SETTINGS:\t-7\t1\r\n";
    // The montages follow one another as complete frames. The reader goes by the frames and not by
    // the count in the header, which says 1 here.
    for (const char* name : {"M1", "M2", "M3"})
        eegThree += std::string("    EEG_MONTAGE_DATA_PARAMETERS^0.5^0^-1^\r\n") + name +
                    "\r\n    EEG_MONTAGE_CHANNEL_DATA_BEGIN^1\r\nC3^C4^\r\n    EEG_MONTAGE_CHANNEL_DATA_END\r\n";
    eegThree += "END_ACQUISITION_EEG_SETTINGS:\r\n";
    ASSERT_EQ(ReadMember(m_module, SETTINGS_MEMBER_EEG, eegThree), 0);
    read = m_module.CaptureExperimentSettings();
    // 23 built-in montages and the three of the file, appended behind them: M3 gets the index 25.
    ASSERT_EQ(read.m_montages.size(), 26u);
    EXPECT_EQ(read.m_montages[25].m_name, wxS("M3"));
    EXPECT_EQ(read.m_current_montage, 0); // a negative montage index is never kept

    // ERP values 2.7 and -2.7 are written as 2 and -2.
    read.m_erp_topographic_values = {2.7f, -2.7f, 0, 0, 0, 0, 0, 0};
    m_module.ApplyExperimentSettings(read);
    const std::string eeg = WrittenMember(m_module, SETTINGS_MEMBER_EEG);
    // Cutting goes towards zero: rounding would give 3 and -3, rounding down would give 2 and -3.
    // The line feeds in the search text make sure that the four values fill a line of their own.
    EXPECT_NE(eeg.find("\r\n2\t-2\t0\t0\r\n"), std::string::npos) << eeg;

    // Empty lists write only their frame lines.
    CDataModule empty;
    Prepare(empty, "e");
    EXPECT_EQ(WrittenMember(empty, SETTINGS_MEMBER_MACROS), "BEGIN_ALL_MACRO_SETTINGS:\t1\t0\r\nEND_ALL_MACRO_SETTINGS:\r\n");
    EXPECT_EQ(WrittenMember(empty, SETTINGS_MEMBER_METABOLIC), "End_of_Protocols_Created\r\n");
    EXPECT_EQ(WrittenMember(empty, SETTINGS_MEMBER_EVENTS),
              "BEGIN_MARKS\r\nEND_MARKS\r\nBEGIN_EVENT_VECTOR\r\nEND_EVENT_VECTOR\r\nEND_FILE\r\n");

    // A sequence member without "BEGIN_STATES" leaves the catalogue, empties the rest.
    ASSERT_EQ(ReadMember(m_module, SETTINGS_MEMBER_SEQUENCES, "VERSION:\t4\r\nBEGIN_MARKS\r\nX\r\nEND_MARKS\r\n"), 0);
    read = m_module.CaptureExperimentSettings();
    // The text has a mark "X", but without "BEGIN_STATES" the lists behind it are not read. The
    // marks of the earlier read must be gone all the same, so that a file without them doesn't
    // show those of its predecessor.
    EXPECT_TRUE(read.m_preset_marks.IsEmpty());
    EXPECT_TRUE(read.m_output_sequences.empty());
    EXPECT_EQ(read.m_output_states.size(), keys.size());
}

namespace {

// Writes a zip with the members given, in order (stored uncompressed when asked,
// so that a test can change their bytes in place), with the comment given.
void WriteZip(const wxString& path, const std::vector<std::pair<wxString, std::string>>& members,
              const wxString& comment = wxString(), bool stored = false)
{
    // The zip stream is declared after the file stream it writes to and so is destroyed before it.
    // PutNextEntry takes ownership of the entry made with new, which is why nothing here deletes
    // it.
    wxFFileOutputStream file(path);
    wxZipOutputStream zip(file);
    for (const auto& [name, bytes] : members)
    {
        auto* entry = new wxZipEntry(name);
        if (stored)
            entry->SetMethod(wxZIP_METHOD_STORE);
        zip.PutNextEntry(entry);
        zip.Write(bytes.data(), bytes.size());
    }
    // The comment belongs to the record at the very end of a zip, so it can be set after the last
    // member, but before Close() writes that record.
    zip.SetComment(comment);
    zip.Close();
}

std::string FileBytes(const wxString& path)
{
    wxFFile file(path, "rb");
    std::string bytes(static_cast<size_t>(file.Length()), '\0');
    file.Read(bytes.data(), bytes.size());
    return bytes;
}

void WriteBytes(const wxString& path, const std::string& bytes)
{
    wxFFile file(path, "wb");
    file.Write(bytes.data(), bytes.size());
}

// Changes the first byte of `mark` in the file: the member holding it no longer
// matches its CRC-32.
void DamageStoredBytes(const wxString& path, const std::string& mark)
{
    std::string bytes = FileBytes(path);
    const size_t at = bytes.find(mark);
    ASSERT_NE(at, std::string::npos);
    // Flips one bit and keeps the length, so the sizes and offsets in the zip headers still fit
    // and the checksum alone gives the damage away. The mark must be stored uncompressed to be
    // found: "DAMAGE-ME" becomes "dAMAGE-ME".
    bytes[at] ^= 0x20;
    WriteBytes(path, bytes);
}

// The CRC-32 total of a zip's members, as its entries carry them.
uint32_t CrcTotalOf(const wxString& path)
{
    wxFFileInputStream file(path);
    wxZipInputStream zip(file);
    uint32_t total = 0;
    // The sum is kept in 32 bits and wraps around on overflow. Another width would give a
    // different number as soon as the checksums add up to more than 4294967295.
    for (std::unique_ptr<wxZipEntry> entry(zip.GetNextEntry()); entry; entry.reset(zip.GetNextEntry()))
        total += entry->GetCrc();
    return total;
}

// Replaces every occurrence of a name inside the zip's headers (same length).
std::string PatchName(std::string bytes, const std::string& from, const std::string& to)
{
    // A name stands in the local header and again in the central directory, so both places must
    // change. The lengths must agree because the headers store name lengths and offsets. The
    // search goes on behind the replacement and so can't find its own result.
    for (size_t at = bytes.find(from); at != std::string::npos; at = bytes.find(from, at + to.size()))
        bytes.replace(at, from.size(), to);
    return bytes;
}

} // namespace

TEST_F(DataModuleSettingsFileTest, AnEventMemberJustBelowTheSizeLimitIsRead)
{
    // 63 MiB of comment lines (a million lines of 65 characters) before the preset
    // marks: read whole, held as its bytes, and its marks taken.
    m_module.ApplyExperimentSettings(FullExperiment());
    const wxString good = PathOf("good.kymset");
    ASSERT_EQ(m_module.SaveSettingsFile(good), 0);
    auto members = ZipMembers(good);
    const std::string line = std::string(63, 'x') + "\r\n";
    std::string events;
    events.reserve(size_t{63} << 20);
    // Stops 64 bytes short of 63 MiB. The four mark lines that follow take 13 + 7 + 8 + 11 = 39
    // bytes, so the whole member stays below 63 MiB.
    while (events.size() + line.size() <= (size_t{63} << 20) - 64)
        events += line;
    events += "BEGIN_MARKS\r\nFirst\r\nSecond\r\nEND_MARKS\r\n";
    ASSERT_LT(events.size(), CMemberText::MAX_MEMBER_BYTES);
    members["event.txt"] = events;
    members.erase("out_seq.txt"); // it carries preset marks too, and comes later

    const wxString large = PathOf("large.kymset");
    // The map's order puts "Views.txt", which carries preset marks of its own, before "event.txt".
    // That the marks found at the end are "First" and "Second" shows that the later member
    // replaces the list and doesn't add to it.
    WriteZip(large, std::vector<std::pair<wxString, std::string>>(members.begin(), members.end()));
    const CSettingsFileResult result = m_module.LoadSettingsFile(large);
    ASSERT_TRUE(result.Ok()) << result.detail;
    const CExperimentSettings read = m_module.CaptureExperimentSettings();
    ASSERT_EQ(read.m_preset_marks.size(), 2u);
    EXPECT_EQ(read.m_preset_marks[0], "First");
    EXPECT_EQ(read.m_preset_marks[1], "Second");
}

TEST_F(DataModuleSettingsFileTest, DefaultOutputStateTableIsWrittenByteForByteAsBefore)
{
    // tests/fixtures/datamodule/default_out_seq.txt: "out_seq.txt" of a reset data
    // module (the 1013 built-in output states, no sequences, no events), as the
    // writer produced it before it was made faster.
    std::ifstream file(FixturesFolder() + "/datamodule/default_out_seq.txt", std::ios::binary);
    ASSERT_TRUE(file.good());
    const std::string expected((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // Reports a fixture that is cut short as such, before its text is compared with the writer's.
    ASSERT_GT(expected.size(), 20000u);
    ASSERT_EQ(m_module.Reset(), 0);
    for (const bool comma : {false, true})
    {
        SCOPED_TRACE(comma ? "comma-decimal locale" : "C locale");
        // The optional brings the locale into the second pass only and restores the earlier one
        // when that pass ends. Both passes compare with the same bytes, so the text may not depend
        // on the locale.
        std::optional<CScopedCommaLocale> locale;
        if (comma)
        {
            locale.emplace();
            ASSERT_TRUE(locale->IsActive());
        }
        // Compared as a bool, so that a failure doesn't print two texts of more than 20000 bytes
        // each.
        EXPECT_TRUE(WrittenMember(m_module, SETTINGS_MEMBER_SEQUENCES) == expected);
    }
}

// The stimulus-response block of a settings file: a damaged one leaves the data
// module's record as it was and keeps the IMU lines behind it; a file without the
// block defines no stimuli and no responses.
TEST_F(DataModuleSettingsFileTest, StimulusResponseBlockDamagedOrMissing)
{
    CStimRespMeasurementSettings record;
    record.m_max_offset = 20.0;
    // Two stimuli and one response, so that both outcomes below can be told apart: a damaged block
    // must keep them, a missing block must empty the lists.
    record.m_stimuli.resize(2);
    record.m_responses.resize(1);
    m_module.SetStimRespSettings(record);
    CExperimentSettings s;
    // The second field should be a number and is "x", which makes the block unreadable, although
    // its begin and end keys are in place.
    s.m_stim_resp_imu_settings = Lines({"BEGIN_StimRespMeasurementSettings:\x1D" "1\x1D" "x\x1D" "0\x1D",
                                        "END_StimRespMeasurementSettings:", "BEGIN_IMU_Settings\t2",
                                        "END_IMU_Settings"});
    m_module.ApplyExperimentSettings(s);
    EXPECT_EQ(m_module.GetStimRespSettings(), record);
    const wxArrayString written = m_module.CaptureExperimentSettings().m_stim_resp_imu_settings.GetLines();
    // What the module gives back is its own record, formatted anew, followed by the IMU lines of
    // the damaged text. The unreadable lines themselves are not carried on.
    wxArrayString expected = record.FormatBlock();
    expected.Add("BEGIN_IMU_Settings\t2");
    expected.Add("END_IMU_Settings");
    EXPECT_EQ(written, expected);

    s.m_stim_resp_imu_settings = Lines({"BEGIN_IMU_Settings\t2", "END_IMU_Settings"});
    m_module.ApplyExperimentSettings(s);
    EXPECT_TRUE(m_module.GetStimRespSettings().m_stimuli.empty());
    EXPECT_TRUE(m_module.GetStimRespSettings().m_responses.empty());
    // A missing block empties the two lists and no more: the offset set before stays.
    EXPECT_EQ(m_module.GetStimRespSettings().m_max_offset, 20.0);
}

TEST_F(DataModuleSettingsFileTest, DamagedSettingsFilesChangeNothing)
{
    m_module.ApplyExperimentSettings(FullExperiment());
    AddComputedChannels(m_module.GetAcquisitionSettings());
    const wxString good = PathOf("good.kymset");
    ASSERT_EQ(m_module.SaveSettingsFile(good), 0);
    const auto members = ZipMembers(good);
    const std::string goodBytes = FileBytes(good);

    // The current settings differ from the file, so that any partial read shows.
    CExperimentSettings current;
    current.m_awin_fns = {{9, 9, 99, wxS("Current")}};
    current.m_preset_marks.Add(wxS("current mark"));
    current.m_macros = {Lines({"BEGIN_MACRO_VECTOR_SETTINGS:\tcurrent", "END_MACRO_VECTOR_SETTINGS:"})};
    m_module.ApplyExperimentSettings(current);
    // One computed channel now, while the file holds two. This shows a partial read of the
    // acquisition settings here, and at the end of the test it shows that the good file was really
    // taken over.
    m_module.GetAcquisitionSettings().m_comp_channels.resize(1);
    const CExperimentSettings before = m_module.CaptureExperimentSettings();
    const std::string acqBefore = AcqSettingsText(m_module);

    // Returns the good members with one changed: a name that exists gets the new bytes in its old
    // place, an unknown name is appended. So one helper makes both damaged members and members
    // that don't belong in the file.
    auto with = [&](const wxString& name, const std::string& bytes) {
        std::vector<std::pair<wxString, std::string>> list(members.begin(), members.end());
        for (auto& member : list)
            if (member.first == name)
            {
                member.second = bytes;
                return list;
            }
        list.emplace_back(name, bytes);
        return list;
    };
    const std::string views = members.at("Views.txt");
    std::string absurd = views;
    // The count stands on the first line, so overwriting from position 0 hits it. A count of 5
    // with one line is tolerated elsewhere; two thousand million must be refused, not used to size
    // a list.
    absurd.replace(0, std::string("NUM_AWIN_FN_STRUCT 2").size(), "NUM_AWIN_FN_STRUCT 2000000000");
    std::string badIndex = members.at("acq_setting.txt");
    {
        // A computed-channel count far beyond the channel table.
        const size_t at = badIndex.find("COMP_CH_SETTINGS_BEGIN");
        ASSERT_NE(at, std::string::npos);
        const size_t end = badIndex.find("\r\n", at);
        badIndex.replace(at, end - at, "COMP_CH_SETTINGS_BEGIN\t100000");
    }

    std::string badTrigger = members.at("acq_setting.txt");
    {
        // A trigger channel beyond the channel table.
        const size_t at = badTrigger.find("START_MODE");
        ASSERT_NE(at, std::string::npos);
        const size_t end = badTrigger.find("\r\n", at);
        badTrigger.replace(at, end - at, "START_MODE \t1\t9999\t0.5\t0.1");
    }

    struct Row
    {
        // make() writes the bad file to the path it is given. The lambdas refer to locals of this
        // test, which outlive the loop that calls them.
        const char* what;
        std::function<void(const wxString&)> make;
    };
    const std::vector<Row> rows = {
        {"not a zip", [](const wxString& p) { WriteBytes(p, "NUM_AWIN_FN_STRUCT 1\r\nhello\r\n"); }},
        {"empty file", [](const wxString& p) { WriteBytes(p, ""); }},
        {"truncated", [&](const wxString& p) { WriteBytes(p, goodBytes.substr(0, goodBytes.size() * 2 / 3)); }},
        {"one byte of a member damaged",
         [&](const wxString& p) {
             // Works for either way of packing: if the key is found in plain bytes, one of its
             // characters is overwritten; if the members are compressed, the byte in the middle of
             // the file is changed.
             std::string bytes = goodBytes;
             const size_t at = bytes.find("NUM_AWIN_FN_STRUCT");
             if (at != std::string::npos)
                 bytes[at + 3] = 'X'; // stored members: the CRC no longer matches
             else
                 bytes[bytes.size() / 2] ^= 0x55;
             WriteBytes(p, bytes);
         }},
        {"member ../x", [&](const wxString& p) { WriteZip(p, with("../x.txt", "x")); }},
        {"member Media/../../x", [&](const wxString& p) { WriteZip(p, with("Media/../../x", "x")); }},
        {"absolute member name",
         [&](const wxString& p) {
             // The zip classes drop a leading slash when an entry is named, so the name is written
             // with a placeholder and changed in the finished file. The checksums cover the
             // contents and not the names, so the name is the one thing wrong with the archive.
             WriteZip(p, with("Qetc/passwd", "x"));
             WriteBytes(p, PatchName(FileBytes(p), "Qetc/passwd", "/etc/passwd"));
         }},
        {"backslash member name",
         [&](const wxString& p) {
             WriteZip(p, with("Q..Qx.txt", "x"));
             WriteBytes(p, PatchName(FileBytes(p), "Q..Qx.txt", "\\..\\x.txt"));
         }},
        {"unknown member", [&](const wxString& p) { WriteZip(p, with("secret.txt", "x")); }},
        {"block member", [&](const wxString& p) { WriteZip(p, with("blk0/data.txt", "x")); }},
        {"audit trail member", [&](const wxString& p) { WriteZip(p, with("audit.txt", "x")); }},
        {"journal table member", [&](const wxString& p) { WriteZip(p, with("jrnl_table.txt", "x")); }},
        {"member twice",
         [&](const wxString& p) {
             // Replacing the member by its own bytes gives the good list unchanged. The second
             // "macro.txt" is well formed by itself, so the repeated name is the reason for the
             // refusal.
             auto list = with("macro.txt", members.at("macro.txt"));
             list.emplace_back("macro.txt", "BEGIN_ALL_MACRO_SETTINGS:\t1\t0\r\n");
             WriteZip(p, list);
         }},
        {"no Views.txt",
         [&](const wxString& p) {
             std::vector<std::pair<wxString, std::string>> list;
             for (const auto& m : members)
                 if (m.first != "Views.txt")
                     list.emplace_back(m);
             WriteZip(p, list);
         }},
        {"absurd column count", [&](const wxString& p) { WriteZip(p, with("Views.txt", absurd)); }},
        {"computed-channel count out of range", [&](const wxString& p) { WriteZip(p, with("acq_setting.txt", badIndex)); }},
        {"trigger channel out of range", [&](const wxString& p) { WriteZip(p, with("acq_setting.txt", badTrigger)); }},
        {"acquisition settings cut short",
         [&](const wxString& p) {
             const std::string& acq = members.at("acq_setting.txt");
             WriteZip(p, with("acq_setting.txt", acq.substr(0, acq.size() / 2)));
         }},
        {"not UTF-8 text", [&](const wxString& p) { WriteZip(p, with("event.txt", "BEGIN_MARKS\r\n\xff\xfe\xc3\r\n")); }},
        // Well formed but beyond Unicode (U+110000): it could never be saved again.
        {"text beyond Unicode", [&](const wxString& p) { WriteZip(p, with("event.txt", "BEGIN_MARKS\r\n\xf4\x90\x80\x80\r\n")); }},
        {"damaged text-import member (the document's, skipped here)",
         [&](const wxString& p) {
             // The settings reader has no use for this member, but the file must still be refused:
             // the checksums of skipped members count too. It is stored uncompressed so that the
             // mark can be found and damaged.
             WriteZip(p, with("import.txt", "DAMAGE-ME"), wxString(), true);
             DamageStoredBytes(p, "DAMAGE-ME");
         }},
        {"damaged media file (the document's, skipped here)",
         [&](const wxString& p) {
             WriteZip(p, with("Media/picture.png", "DAMAGE-ME"), wxString(), true);
             DamageStoredBytes(p, "DAMAGE-ME");
         }},
        {"three million preset marks",
         [&](const wxString& p) {
             std::string many = views;
             const size_t at = many.find("BEGIN_MARKS\r\n");
             ASSERT_NE(at, std::string::npos);
             std::string marks;
             marks.reserve(3000000 * 3);
             for (int i = 0; i < 3000000; ++i)
                 marks += "m\r\n";
             // "BEGIN_MARKS" and its line end are 13 bytes, so the marks go in right behind that
             // line. They add 9,000,000 bytes, far less than the member of nearly 63 MiB that is
             // accepted, so their number is refused and not the size.
             many.insert(at + 13, marks);
             WriteZip(p, with("Views.txt", many));
         }},
        {"comment that differs from the CRC total",
         [&](const wxString& p) {
             WriteZip(p, with("macro.txt", members.at("macro.txt")));
             // The first writing serves to compute the total, the second adds the comment to the
             // same members. The comment is not part of the checksums, so the total still holds
             // and adding 1 makes it wrong.
             WriteZip(p, with("macro.txt", members.at("macro.txt")), wxString::Format("%u", CrcTotalOf(p) + 1));
         }},
        {"comment that is not UTF-8",
         [&](const wxString& p) {
             // The comment is the last thing in a zip file, so its four characters are the last
             // four bytes. Replacing them by four others keeps the length stored in front of it
             // correct.
             WriteZip(p, with("macro.txt", members.at("macro.txt")), "ZZZZ");
             std::string bytes = FileBytes(p);
             bytes.replace(bytes.size() - 4, 4, "\xff\xc3\x28\xa0");
             WriteBytes(p, bytes);
         }},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        const wxString path = PathOf("damaged.kymset");
        row.make(path);
        const CSettingsFileResult result = m_module.LoadSettingsFile(path);
        EXPECT_FALSE(result.Ok());
        EXPECT_FALSE(result.detail.empty());
        // The settings are not restored between the rows, so a change that slipped through would
        // fail this row and those after it. The first trace that fails names the culprit.
        EXPECT_TRUE(m_module.CaptureExperimentSettings() == before);
        EXPECT_EQ(AcqSettingsText(m_module), acqBefore);
    }
    // The sound file still loads, and so does one whose comment is the CRC total.
    const wxString commented = PathOf("commented.kymset");
    WriteZip(commented, with("macro.txt", members.at("macro.txt")));
    WriteZip(commented, with("macro.txt", members.at("macro.txt")), wxString::Format("%u", CrcTotalOf(commented)));
    // The counterpart of the row with the wrong total: a comment as such is allowed as long as it
    // holds the right number.
    EXPECT_TRUE(m_module.LoadSettingsFile(commented).Ok());
    const CSettingsFileResult result = m_module.LoadSettingsFile(good);
    EXPECT_TRUE(result.Ok()) << result.detail;
    EXPECT_EQ(m_module.GetAcquisitionSettings().m_comp_channels.size(), 2u);
}

TEST_F(DataModuleSettingsFileTest, AFailedSaveKeepsTheOldFile)
{
    const wxString path = PathOf("keep.kymset");
    WriteBytes(path, "old");
    // The target's folder does not exist: nothing can be written there.
    EXPECT_NE(m_module.SaveSettingsFile(PathOf("missing/keep.kymset")), 0);
    EXPECT_EQ(FileBytes(path), "old");
    // Nor may the file that CSavingFile names for this target have come into being.
    EXPECT_FALSE(wxFileName::FileExists(CSavingFile::PathFor(PathOf("missing/keep.kymset"))));
}

// Files of the data module written onto a full disk: each write fails with the
// file and the system's reason, and a file that was there stays whole. (Their
// wxFFile and wxFFileOutputStream closed the file a second time after the
// failed close: the settings file and the audit line aborted with a double free.)
TEST_F(DataModuleSettingsFileTest, WritesOntoAFullDiskSayWhyAndKeepTheOldFile)
{
    // The old trail fills its page whole: a line more needs room the disk lacks.
    const std::string oldTrail = std::string(4086, 'x') + "old line\r\n";
    // The old trail is 4086 + 10 = 4096 bytes, one page of that size, so one more line can't fit
    // into room already taken. Both files exist before the writes, to show what a failed write
    // leaves of them.
    const CFullFolder full(m_dir.Path() / "full", {{"keep.kymset", "old settings"}, {"audit.txt", oldTrail}});
    const wxString settings = wxString::FromUTF8((full.Path() / "keep.kymset").string());
    // The code says that writing failed; the text fetched next must also give the system's reason
    // and the path, which the code can't tell.
    EXPECT_EQ(m_module.SaveSettingsFile(settings), vgf::ERR_OPEN_FILE_WRITE);
    const std::string why = m_module.GetSettingsFileFailure().utf8_string();
    EXPECT_NE(why.find("No space left on device"), std::string::npos) << why;
    EXPECT_NE(why.find(full.Str()), std::string::npos) << why;
    EXPECT_EQ(FileBytes(settings), "old settings");

    const wxString audit = wxString::FromUTF8((full.Path() / "audit.txt").string());
    EXPECT_FALSE(CAuditTrail::Append(audit, "user", 0, "a line the disk has no room for", wxDateTime::Now()));
    // Appending keeps what was there: the line that did not fit leaves at most a partial tail.
    EXPECT_EQ(FileBytes(audit).substr(0, oldTrail.size()), oldTrail);

    for (const auto& entry : std::filesystem::directory_iterator(full.Path()))
        EXPECT_EQ(entry.path().filename().string().find(".saving"), std::string::npos) << entry.path();
    // With room the same save succeeds.
    EXPECT_EQ(m_module.SaveSettingsFile(PathOf("roomy.kymset")), 0);
    // A save that succeeds clears the reason kept from the failed one, so a later query doesn't
    // report an old error.
    EXPECT_TRUE(m_module.GetSettingsFileFailure().empty());
}

TEST_F(DataModuleSettingsFileTest, RefusedWhileAcquiring)
{
    const wxString path = PathOf("run.kymset");
    ASSERT_EQ(m_module.SaveSettingsFile(path), 0);
    // The override takes the place of the recording step, so the module can be in the acquiring
    // state without a recorder. The ASSERT on IsAcquiring() makes sure of that before the refusals
    // are tested.
    m_module.SetStepOverrideForTesting([](CDataModule&) { return 0; });
    ASSERT_EQ(m_module.RunWorkerForTesting(RECORD_TO_FILE | RECORD_ACQUIRING), 0);
    ASSERT_TRUE(m_module.IsAcquiring());
    EXPECT_EQ(m_module.LoadSettingsFile(path).code, vgf::ERR_RECORDING_MUST_STOP);
    EXPECT_EQ(m_module.SaveSettingsFile(path), vgf::ERR_RECORDING_MUST_STOP);
    // A single member is refused just like a whole file, so there is no way round the rule by
    // reading members one at a time. That "X" is missing after the stop shows that the refused
    // read changed nothing.
    EXPECT_EQ(ReadMember(m_module, SETTINGS_MEMBER_EVENTS, "BEGIN_MARKS\r\nX\r\nEND_MARKS\r\n"),
              vgf::ERR_RECORDING_MUST_STOP);
    m_module.Stop(false);
    EXPECT_TRUE(m_module.CaptureExperimentSettings().m_preset_marks.IsEmpty());
}

TEST_F(DataModuleSettingsFileTest, AcquisitionSettingsEmptyTheBlockListUnlessKept)
{
    const wxString path = PathOf("blocks.kymset");
    ASSERT_EQ(m_module.SaveSettingsFile(path), 0);
    for (bool keep : {true, false})
    {
        // A block is added in both passes, as the second pass needs a list that is not empty. It
        // then holds two blocks, one left over from the pass that keeps them, and both must go.
        m_module.GetBlockList().emplace_back();
        ASSERT_TRUE(m_module.LoadSettingsFile(path, keep).Ok());
        EXPECT_EQ(m_module.GetBlockList().empty(), !keep) << "keep " << keep;
    }
}

TEST_F(DataModuleSettingsFileTest, OnlineGraphSetupMemberIsItsBlock)
{
    // A fresh data module: 1800 s, 500 px, no axes, as the block's bytes say.
    EXPECT_EQ(WrittenMember(m_module, SETTINGS_MEMBER_MET_GRAPH),
              "BEGIN_MET_ONLINE_GRAPH_DATA\r\nMET_GRAPH_TIMEMAX^1800\r\nMET_GRAPH_WIDTH^500\r\n"
              "END_MET_ONLINE_SETUP_DATA\r\n");
    // An axis line holds upper limit, lower limit, variable, colour and title; the title comes
    // last and keeps its blanks. Writing the set-up again must give these same bytes.
    const std::string block = "BEGIN_MET_ONLINE_GRAPH_DATA\r\nMET_GRAPH_TIMEMAX^600\r\nMET_GRAPH_WIDTH^320\r\n"
                              "MET_YAXIS^1.5000000000000000^0.5000000000000000^6^#FF0000^  RER  \r\n"
                              "END_MET_ONLINE_SETUP_DATA\r\n";
    ASSERT_EQ(ReadMember(m_module, SETTINGS_MEMBER_MET_GRAPH, block), 0);
    EXPECT_EQ(m_module.GetOnlineGraphSetup().m_time_max, 600);
    ASSERT_EQ(m_module.GetOnlineGraphSetup().m_axes.size(), 1u);
    EXPECT_EQ(WrittenMember(m_module, SETTINGS_MEMBER_MET_GRAPH), block);

    // A damaged block is refused and the set-up read before stays; an empty
    // member (older documents) gives the defaults.
    EXPECT_NE(ReadMember(m_module, SETTINGS_MEMBER_MET_GRAPH, "BEGIN_MET_ONLINE_GRAPH_DATA\r\nMET_YAXIS^1^0^6\r\n"), 0);
    EXPECT_EQ(WrittenMember(m_module, SETTINGS_MEMBER_MET_GRAPH), block);
    ASSERT_EQ(ReadMember(m_module, SETTINGS_MEMBER_MET_GRAPH, ""), 0);
    EXPECT_TRUE(m_module.GetOnlineGraphSetup() == COnlineMCGraphSetupData());
}

}  // namespace DataModuleSettingsFileTestFile
