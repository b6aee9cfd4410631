#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <unistd.h>

#include "channels/DacChannelSettings.h"
#include "channels/StimulatorSettingsFile.h"
#include "support/CommaLocale.h"
#include "support/TempDir.h"

namespace StimulatorSettingsFileTestFile
{

namespace
{
std::string ReadAll(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteAll(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

wxString Wx(const std::filesystem::path& path) { return wxString::FromUTF8(path.string()); }

// An output offering Off to Triangle (0x7F), with limits wide enough for the
// protocols below; every value is a binary fraction, so the file's digits are exact.
CDacChannelSettings Output(uint32_t modes = 0x7F)
{
    CDacChannelSettings r;
    DacOutputCapabilities& c = r.m_capabilities;
    c.timeBase = 1.0f / 1024.0f;
    c.minAmplitude = -8.0f;
    c.maxAmplitude = 8.0f;
    c.maxDelay = 4.0f;
    c.maxWidth = 0.5f;
    c.maxInterTrain = 2.0f;
    c.segmentLimit = 15;
    c.segmentMemory = 0;
    c.offeredModes = static_cast<int32_t>(modes);
    return r;
}

CDacChannelSettings TrainProtocol(const CDacChannelSettings& output)
{
    CDacChannelSettings r(output);
    r.m_mode = 2;
    r.m_delay = 0.5f;
    r.m_amplitude = 2.5f;
    r.m_stop_amplitude = 2.5f;
    r.m_pulse_width = 0.125f;
    r.m_off_time = 0.25f;
    r.m_frequency = 1.0f / 0.375f;
    r.m_pulse_count = 3;
    r.m_train_count = 4;
    r.m_inter_train = 1.5f;
    r.m_duration = 1.0f;
    r.m_entry_flags = 0x6;
    r.m_gain = 2.0f;
    r.m_extra_interval1 = 0.25f;
    r.m_extra_interval2 = -0.5f;
    r.m_file_name = wxS("a:b.kymsim");
    r.m_custom_points = {0.5f, -1.25f};
    return r;
}

// The two parameter lines of TrainProtocol, written out by hand from the record's
// field order (CR LF line ends): the custom values, then delay, amplitude, second amplitude, delay
// amplitude, time-off amplitude, holding potential, pulse width, time off,
// frequency, inter-train duration, pulses, trains, rise time, the three toolbar
// steps, mode, unit flags, time resolution, bipolar, the simulation file (':' as
// '^'), gain, the two deltas, input channel, S2 and S3 pulses. Floats with 16
// fractional digits.
const std::string TRAIN_LINES =
    "    DAC_CUSTOM_PARAMETERS: 0.5000000000000000: -1.2500000000000000:\r\n"
    "    DAC_PARAMETERS: 0.5000000000000000: 2.5000000000000000: 2.5000000000000000: 0.0000000000000000: "
    "0.0000000000000000: 0.0000000000000000: 0.1250000000000000: 0.2500000000000000: 2.6666667461395264: "
    "1.5000000000000000: 3: 4: 1.0000000000000000: 2.0000000000000000: 0.5000000000000000: 0.2500000000000000: "
    "2: 6: 0: 0:a^b.kymsim:2.0000000000000000:0.2500000000000000:-0.5000000000000000:0:0:0:\r\n";
} // namespace

// Every default-constructed record sets the shared toolbar steps back to their
// defaults: the tests set them after building their records.
class StimulatorSettingsFile : public ::testing::Test
{
protected:
    static void SetTestSteps() { CDacChannelSettings::SetSteps(2.0f, 0.5f, 0.25f); }
    void TearDown() override { CDacChannelSettings::SetSteps(1.0f, 0.1f, 0.1f); }
    CTempDir m_dir;
};

// Exporting a Train output writes exactly the two lines; importing them into
// another output that offers Train gives it the same protocol, with its own limits.
TEST_F(StimulatorSettingsFile, ExportWritesTheTwoLinesAndImportGivesThemBack)
{
    CScopedCommaLocale comma; // numbers stay in the C locale
    VGF_REQUIRE_COMMA_LOCALE(comma);
    const CDacChannelSettings source = TrainProtocol(Output());
    CDacChannelSettings other = Output(0x0F);
    CDacChannelSettings imported;
    SetTestSteps();
    const auto path = m_dir.Path() / "train.kymstim";
    ASSERT_EQ(ExportStimulatorSettings(source, Wx(path)), StimulatorFileResult::OK);
    EXPECT_EQ(ReadAll(path), TRAIN_LINES);

    other.m_capabilities.maxAmplitude = 6.0f;
    other.m_capabilities.segmentMemory = 50;
    other.m_start_with_recording = true;
    CDacChannelSettings::SetSteps(9.0f, 9.0f, 9.0f);
    ASSERT_EQ(ImportStimulatorSettings(other, Wx(path), imported), StimulatorFileResult::OK);
    EXPECT_EQ(imported.m_mode, 2);
    EXPECT_EQ(imported.m_delay, 0.5f);
    EXPECT_EQ(imported.m_amplitude, 2.5f);
    EXPECT_EQ(imported.m_pulse_width, 0.125f);
    EXPECT_EQ(imported.m_off_time, 0.25f);
    EXPECT_EQ(imported.m_pulse_count, 3);
    EXPECT_EQ(imported.m_train_count, 4);
    EXPECT_EQ(imported.m_inter_train, 1.5f);
    EXPECT_EQ(imported.m_entry_flags, 0x6u);
    EXPECT_EQ(imported.m_gain, 2.0f);
    EXPECT_EQ(imported.m_extra_interval2, -0.5f);
    EXPECT_EQ(imported.m_file_name, "a:b.kymsim");
    EXPECT_EQ(imported.m_custom_points, (std::vector<float>{0.5f, -1.25f}));
    // The receiving output's own limits and start flag stay.
    EXPECT_EQ(imported.m_capabilities.maxAmplitude, 6.0f);
    EXPECT_EQ(imported.m_capabilities.segmentMemory, 50);
    EXPECT_EQ(imported.m_capabilities.offeredModes, 0x0F);
    EXPECT_TRUE(imported.m_start_with_recording);
    // The line carries the shared toolbar steps.
    EXPECT_EQ(CDacChannelSettings::GetFrequencyStep(), 2.0f);
    EXPECT_EQ(CDacChannelSettings::GetAmplitudeStep(), 0.5f);
    EXPECT_EQ(CDacChannelSettings::GetTimeStep(), 0.25f);
}

TEST_F(StimulatorSettingsFile, ImportIsLimitedToTheReceivingOutput)
{
    const auto path = m_dir.Path() / "loud.kymstim";
    ASSERT_EQ(ExportStimulatorSettings(TrainProtocol(Output()), Wx(path)), StimulatorFileResult::OK);
    CDacChannelSettings quiet = Output();
    quiet.m_capabilities.maxAmplitude = 1.0f;
    CDacChannelSettings imported;
    ASSERT_EQ(ImportStimulatorSettings(quiet, Wx(path), imported), StimulatorFileResult::OK);
    EXPECT_EQ(imported.m_amplitude, 1.0f);
}

// Files that are missing, unreadable, damaged or of a mode the output does not
// offer are refused whole: the record and the shared steps stay as they were.
TEST_F(StimulatorSettingsFile, RefusedFilesKeepTheOldRecord)
{
    const std::string params = TRAIN_LINES.substr(TRAIN_LINES.find("    DAC_PARAMETERS"));
    auto withMode = [&params](const std::string& mode) {
        std::string text = params;
        return text.replace(text.find(": 2: 6:"), 7, ": " + mode + ": 6:");
    };
    struct Case
    {
        const char* name;
        const char* bytes; // nullptr: no file at all
        std::string text;
        uint32_t modes;
        StimulatorFileResult result;
    };
    const std::vector<Case> cases = {
        {"missing", nullptr, "", 0x7F, StimulatorFileResult::UNREADABLE},
        {"empty", "", "", 0x7F, StimulatorFileResult::DAMAGED},
        {"not ours", "", "hello\nworld\n", 0x7F, StimulatorFileResult::DAMAGED},
        {"cut short", "", params.substr(0, params.size() / 2), 0x7F, StimulatorFileResult::DAMAGED},
        {"custom line only", "", TRAIN_LINES.substr(0, TRAIN_LINES.find('\n') + 1), 0x7F,
         StimulatorFileResult::DAMAGED},
        {"bad custom value", "", "    DAC_CUSTOM_PARAMETERS: 0.5: x:\n" + params, 0x7F, StimulatorFileResult::DAMAGED},
        {"bad number", "", withMode("2").replace(params.find("0.1250000000000000"), 18, "0,125"), 0x7F,
         StimulatorFileResult::DAMAGED},
        {"binary", "", std::string("\xff\xfe\x00\x01garbage", 11), 0x7F, StimulatorFileResult::DAMAGED},
        {"mode not offered", "", withMode("7"), 0x7F, StimulatorFileResult::MODE_NOT_OFFERED},
        {"mode beyond the table", "", withMode("25"), 0x1FFFFF, StimulatorFileResult::MODE_NOT_OFFERED},
        {"negative mode", "", withMode("-1"), 0x1FFFFF, StimulatorFileResult::MODE_NOT_OFFERED},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto path = m_dir.Path() / (std::string(c.name) + ".kymstim");
        if (c.bytes)
            WriteAll(path, c.text);
        CDacChannelSettings current = Output(c.modes);
        current.m_mode = 3;
        current.m_amplitude = 1.5f;
        current.m_custom_points = {7.0f};
        CDacChannelSettings imported;
        imported.m_amplitude = -3.0f;
        SetTestSteps();
        EXPECT_EQ(ImportStimulatorSettings(current, Wx(path), imported), c.result);
        EXPECT_EQ(imported.m_mode, 3);
        EXPECT_EQ(imported.m_amplitude, 1.5f);
        EXPECT_EQ(imported.m_custom_points, std::vector<float>{7.0f});
        EXPECT_EQ(CDacChannelSettings::GetFrequencyStep(), 2.0f);
        EXPECT_EQ(CDacChannelSettings::GetAmplitudeStep(), 0.5f);
        EXPECT_EQ(CDacChannelSettings::GetTimeStep(), 0.25f);
        EXPECT_FALSE(StimulatorFileMessage(c.result, Wx(path)).empty());
    }
    EXPECT_EQ(StimulatorFileMessage(StimulatorFileResult::MODE_NOT_OFFERED, wxS("x")),
              "Stimulator does not support the chosen protocol, unable to copy settings");
    EXPECT_TRUE(StimulatorFileMessage(StimulatorFileResult::OK, wxS("x")).empty());
}

// A file written with bare LF line ends (by another program) reads the same.
TEST_F(StimulatorSettingsFile, LfLineEndsAreRead)
{
    std::string text;
    for (char ch : TRAIN_LINES)
        if (ch != '\r')
            text += ch;
    const auto path = m_dir.Path() / "lf.kymstim";
    WriteAll(path, text);
    CDacChannelSettings imported;
    ASSERT_EQ(ImportStimulatorSettings(Output(), Wx(path), imported), StimulatorFileResult::OK);
    EXPECT_EQ(imported.m_mode, 2);
    EXPECT_EQ(imported.m_file_name, "a:b.kymsim");
}

// A failed export says so and leaves an existing file as it was.
TEST_F(StimulatorSettingsFile, FailedExportIsReported)
{
    const auto missing = m_dir.Path() / "no such folder" / "x.kymstim";
    EXPECT_EQ(ExportStimulatorSettings(TrainProtocol(Output()), Wx(missing)), StimulatorFileResult::WRITE_FAILED);
    EXPECT_FALSE(std::filesystem::exists(missing));
    EXPECT_NE(StimulatorFileMessage(StimulatorFileResult::WRITE_FAILED, Wx(missing)).Find(wxS("x.kymstim")),
              wxNOT_FOUND);

    const auto kept = m_dir.Path() / "locked";
    std::filesystem::create_directory(kept);
    const auto file = kept / "old.kymstim";
    WriteAll(file, "old");
    std::filesystem::permissions(kept, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    if (::access(kept.c_str(), W_OK) != 0) // root may write anyway
    {
        EXPECT_EQ(ExportStimulatorSettings(TrainProtocol(Output()), Wx(file)), StimulatorFileResult::WRITE_FAILED);
        EXPECT_EQ(ReadAll(file), "old");
    }
    std::filesystem::permissions(kept, std::filesystem::perms::owner_all);
}

TEST(StimulatorSettingsFileName, ExtensionInAnyCase)
{
    EXPECT_TRUE(IsStimulatorSettingsFileName(wxS("a.kymstim")));
    EXPECT_TRUE(IsStimulatorSettingsFileName(wxS("PROTOCOL.KYMSTIM")));
    EXPECT_TRUE(IsStimulatorSettingsFileName(wxS("b.KymStim")));
    EXPECT_FALSE(IsStimulatorSettingsFileName(wxS(".kymstim")));
    EXPECT_FALSE(IsStimulatorSettingsFileName(wxS("a.kymstim.txt")));
    EXPECT_FALSE(IsStimulatorSettingsFileName(wxS("a.kymsim")));
}

} // namespace StimulatorSettingsFileTestFile
