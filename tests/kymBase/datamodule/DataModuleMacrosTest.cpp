// The data module's side of macros: the output sequences of an older file
// become macros once the file is read and the document has none, and the
// stimulator names follow the titles of the outputs. Expected steps are
// written out by hand from which state becomes which step.
#include "channels/DacChannel.h"
#include "datamodule/DataModule.h"
#include "datamodule/SettingsMemberKind.h"
#include "macros/MacroTables.h"
#include "macros/MacroVector.h"
#include "support/TempDir.h"

#include "kymBase/macros/MacroSteps.h"

#include <gtest/gtest.h>
#include <wx/filename.h>
#include <wx/mstream.h>

#include <string>

namespace DataModuleMacrosTestFile
{

namespace
{
// The sequence member of an older settings or data file: two states of its
// own, a sequence with a loop, one without its list of states, and one that
// switches a line before a wait.
const std::string SEQUENCES = "VERSION:\t4\r\n"
                              "BEGIN_STATES\r\n"
                              "35,\t0,\tMark 1,\tStart,\t-1\r\n"
                              "33,\t2,\tD1 On,\tLine 2,\t-2\r\n"
                              "END_STATES\r\n"
                              "BEGIN_SEQUENCE:Train\r\n\tREPEAT:3\r\n\tSTATES:38002, 35000, \r\nEND_SEQUENCE\r\n"
                              "BEGIN_SEQUENCE:No states\r\n\tREPEAT:2\r\nEND_SEQUENCE\r\n"
                              "BEGIN_SEQUENCE:Lamp\r\n\tREPEAT:1\r\n\tSTATES:33002, 37250, \r\nEND_SEQUENCE\r\n"
                              "END_ALL_SEQUENCES\r\n";

class DataModuleMacrosTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const wxString folder = wxString::FromUTF8(m_dir.Path().string());
        wxFileName::Mkdir(folder + "/cur_file", wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
        m_module.SetWorkingFolder(folder);
        m_module.SetTempFolder(folder + "/cur_file");
    }

    int Read(int kind, const std::string& bytes)
    {
        wxMemoryInputStream in(bytes.data(), bytes.size());
        return m_module.ReadSettingsFile(in, kind, GetSettingsMemberName(kind), true);
    }

    CTempDir m_dir;
    CDataModule m_module;
};

CMacroObject Marked(CMacroObject step, int32_t flag, const wxString& text)
{
    step.m_addMark = flag;
    step.m_markText = text;
    return step;
}
}   // namespace

TEST_F(DataModuleMacrosTest, SequencesOfAnOlderFileBecomeMacrosOnce)
{
    ASSERT_EQ(Read(SETTINGS_MEMBER_SEQUENCES, SEQUENCES), 0);
    ASSERT_TRUE(m_module.GetMacros().empty());
    ASSERT_EQ(m_module.OnDoneReadingFile(), 0);

    const CMacroObject untilRecording = Step(MACRO_WAIT, {7, 0}, {0, 0});
    const std::vector<CMacroVector> expected = {
        Macro(L"Train", {untilRecording, Step(MACRO_LOOP, {0, 3}), Step(MACRO_WAIT, {0, 0}, {2, 0}),
                         Marked(Step(MACRO_GENERAL, {7}), -1, wxT("Start")), Step(MACRO_LOOP, {1, 0})}),
        Macro(L"Lamp", {untilRecording, Marked(Step(MACRO_DIGITAL_OUTPUT, {2, 0}), -2, wxT("Line 2")),
                        Step(MACRO_WAIT, {0, 0}, {0.25f, 0})})};
    EXPECT_EQ(ReadMacroList(m_module.GetMacros()), expected);

    // Once the document has macros, reading again makes no more of them: a
    // user's change stays.
    std::vector<CMacroVector> changed = expected;
    changed.pop_back();
    m_module.GetMacros() = WriteMacroList(changed);
    ASSERT_EQ(m_module.OnDoneReadingFile(), 0);
    EXPECT_EQ(ReadMacroList(m_module.GetMacros()), changed);
}

TEST_F(DataModuleMacrosTest, AFileThatHoldsMacrosKeepsThemAndNoSequenceIsAdded)
{
    const std::string macros = "BEGIN_ALL_MACRO_SETTINGS:\t1\t1\r\n"
                               "BEGIN_MACRO_VECTOR_SETTINGS:\x1D" "Own\r\n"
                               "BEGIN_MACRO_OBJECT_SETTINGS:\x1D" "0\x1D" "0\x1D\r\n"
                               "MACRO_OBJECT_INT_PARAM:\x1D" "1\r\n"
                               "MACRO_OBJECT_FLOAT_PARAM:\r\nMACRO_OBJECT_STRING_PARAM:\r\n"
                               "END_MACRO_OBJECT_SETTINGS:\r\n"
                               "END_MACRO_VECTOR_SETTINGS:\r\n"
                               "END_ALL_MACRO_SETTINGS:\r\n";
    ASSERT_EQ(Read(SETTINGS_MEMBER_SEQUENCES, SEQUENCES), 0);
    ASSERT_EQ(Read(SETTINGS_MEMBER_MACROS, macros), 0);
    ASSERT_EQ(m_module.OnDoneReadingFile(), 0);
    EXPECT_EQ(ReadMacroList(m_module.GetMacros()),
              std::vector<CMacroVector>{Macro(L"Own", {Step(MACRO_GENERAL, {1})})});
}

TEST_F(DataModuleMacrosTest, StimulatorNamesAreTheTitlesOfTheOutputsTheDevicesFound)
{
    const CStartupStimulatorNames startup;
    CAcquisitionSettings& settings = m_module.GetAcquisitionSettings();
    settings.m_num_outputs = 4;
    settings.m_dac_settings.resize(4);
    for (CChannelUnitsSettings& output : settings.m_dac_settings)
        output.SetTitle(wxT("Mine"));   // the user's titles of the channels
    // No device found an output: nothing changes.
    m_module.UpdateMacroStimulatorNames();
    EXPECT_EQ(g_stimulatorNames[0], wxT("Stim 1"));
    EXPECT_EQ(g_numStimulators, 4);

    CDacChannel first;
    CDacChannel second;
    settings.m_dac_settings[0].SetDefaultTitle(wxT("Shock-A"));
    settings.m_dac_settings[0].AttachHardwareChannel(&first);
    settings.m_dac_settings[2].SetDefaultTitle(wxT("Stim 3"));
    settings.m_dac_settings[2].AttachHardwareChannel(&second);
    settings.m_dac_settings[1].SetDefaultTitle(wxT("Nobody's"));   // no device found it
    m_module.UpdateMacroStimulatorNames();
    EXPECT_EQ(g_stimulatorNames[0], wxT("Shock-A"));
    EXPECT_EQ(g_stimulatorNames[1], wxT("Stim 2"));
    EXPECT_EQ(g_stimulatorNames[2], wxT("Stim 3"));
    EXPECT_EQ(g_stimulatorNames[3], wxT("Stim 4"));
    EXPECT_EQ(g_numStimulators, 3);   // up to the last output found
    for (CChannelUnitsSettings& output : settings.m_dac_settings)
        output.AttachHardwareChannel(nullptr);
}

}  // namespace DataModuleMacrosTestFile
