// File > Import as a user meets it: the file dialog, the text-import dialog
// answered with the rate and layout the user types, then the document's channels
// and the data file saved beside the text file, read back by Python's zipfile and
// decoded by hand. What the channels must hold is worked out by hand from the
// file: each line is a sample at the rate typed. A file added to a block of
// another rate is converted, and the user is told.
// A recorder with one input connected (the simulated KYM366) does not keep a
// file's second signal out of the document.
#include "frame/MainFrame.h"
#include "shared/TextImportDlg.h"

#include "DialogAnswers.h"
#include "ScriptedFrameFixture.h"
#include "TwoSignalEdf.h"
#include "acquisition/AcquisitionModule.h"
#include "datamodule/DataModule.h"
#include "support/IndependentImportReference.h"
#include "mainwin/ProMainWindow.h"
#include "support/SimulatedUsb.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/spinctrl.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace TextImportRoadTestFile
{

namespace
{
// What the user sets in the text-import dialog.
struct SLayout
{
    int mode = CTextImportParameters::LOAD_NEW_FILE;
    int rate = 100;         // the file's lines a second
    int channels = 1;
    int start_row = 1;      // as the dialog counts: from 1
    int start_column = 1;
    wxChar delimiter = '\t';
    bool discontinuous = false;
};

CDialogAnswers::Answer Confirm(const SLayout& layout)
{
    return [layout](wxDialog* shown) {
        auto* dialog = dynamic_cast<CTextImportDlg*>(shown);
        if (!dialog)
            return static_cast<int>(wxID_CANCEL);
        dialog->GetLoadModeChoice()->SetSelection(layout.mode);
        for (wxChar delimiter : {wxChar(' '), wxChar('\t'), wxChar(','), wxChar(';'), wxChar(':')})
            dialog->GetDelimiterBox(delimiter)->SetValue(delimiter == layout.delimiter);
        dialog->GetDecimalCommaBox()->SetValue(false);
        dialog->GetSpeedCtrl()->SetValue(layout.rate);
        dialog->GetChannelsCtrl()->SetValue(layout.channels);
        dialog->GetStartRowCtrl()->SetValue(layout.start_row);
        dialog->GetStartColumnCtrl()->SetValue(layout.start_column);
        dialog->GetTitleRowCtrl()->SetValue(0);
        dialog->GetUnitsRowCtrl()->SetValue(0);
        dialog->GetDiscontinuousBox()->SetValue(layout.discontinuous);
        dialog->UpdatePreview();
        return static_cast<int>(wxID_OK);
    };
}

void WriteText(const std::filesystem::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// Values that a float sample carries: the tolerance of a comparison with doubles.
testing::AssertionResult SamplesMatch(const std::vector<double>& actual, const std::vector<double>& expected,
                                      double tolerance = 1e-5)
{
    if (actual.size() != expected.size())
        return testing::AssertionFailure() << actual.size() << " samples instead of " << expected.size();
    for (size_t i = 0; i < expected.size(); ++i)
        if (!(std::abs(actual[i] - expected[i]) <= tolerance * (1.0 + std::abs(expected[i]))))
            return testing::AssertionFailure() << "sample " << i << ": " << actual[i] << " instead of " << expected[i];
    return testing::AssertionSuccess();
}

class TextImportRoadTest : public CScriptedFrameFixture
{
protected:
    std::filesystem::path PathOf(const std::string& name) const { return m_dir.Path() / name; }
    wxString WxPathOf(const std::string& name) const { return wxString::FromUTF8(PathOf(name).string()); }

    // File > Import of the file, the text-import dialog answered with the layout.
    void ImportText(const std::string& name, const SLayout& layout)
    {
        m_answers.answers.push_back(Confirm(layout));
        m_ui_script.open_path = WxPathOf(name);
        Command(11068);
        ASSERT_TRUE(m_answers.answers.empty()) << "the text-import dialog did not come";
    }
    // The samples of a channel of every block of the document, block by block.
    std::vector<std::vector<double>> DocumentSamples(int channel)
    {
        std::vector<std::vector<double>> blocks;
        for (COnlineBlock& block : Module().GetBlockList())
        {
            std::vector<double> values;
            if (const CDataChannel* data = block.FindDataChannel(channel))
                for (int i = 0; i < block.GetPointCount(); ++i)
                    values.push_back(data->GetSample(i));
            blocks.push_back(values);
        }
        return blocks;
    }
    // The channel files of a saved data file as another program reads them.
    std::map<std::string, std::vector<double>> Saved(const std::string& name)
    {
        std::string error;
        auto channels = independent_import::ReadSavedChannels(PathOf(name), m_dir.Path() / "reader", error);
        EXPECT_FALSE(channels.empty()) << error;
        return channels;
    }

    CDialogAnswers m_answers;
};
} // namespace

// The rate typed for the file, words where numbers belong and a time column that
// jumps, each through File > Import into a new document saved beside the file.
TEST_F(TextImportRoadTest, TheFileArrivesAtTheRateTypedAndAsTheImportReadsIt)
{
    // 30 lines typed as 30 a second: a 30-per-second block of 1 s holding the lines.
    std::vector<double> ramp;
    std::string rampText = "value\n";
    for (int k = 0; k < 30; ++k)
    {
        ramp.push_back(0.25 * k);
        rampText += std::to_string(0.25 * k) + "\n";
    }
    // 10 s of a heart-beat-like wave at 360 a second with its time, both written with
    // six significant digits as the text export writes them.
    std::vector<double> wave;
    std::string waveText = "Time\tECG\n";
    for (int k = 0; k < 3600; ++k)
    {
        const double t = k / 360.0;
        char line[64];
        std::snprintf(line, sizeof line, "%g\t%g\n", t,
                      std::exp(-std::pow(std::fmod(t, 0.8) - 0.4, 2) * 2000.0) - 0.1 * std::sin(7.0 * t));
        waveText += line;
        wave.push_back(std::strtod(std::strchr(line, '\t') + 1, nullptr));
    }

    struct Case
    {
        const char* what;
        std::string name, text;
        SLayout layout;
        std::vector<std::vector<double>> expected; // channel 0, block by block
        double seconds;                            // the document's length
        double rate;                               // the block's
        const char* label;                         // the main window's speed
    };
    const std::vector<Case> cases = {
        {"30 lines at 30 a second", "ramp.txt", rampText, {.rate = 30, .start_row = 2}, {ramp}, 1.0, 30,
         "Speed: 30 s/sec"},
        {"a time column at 360 a second", "ecg.txt", waveText,
         {.rate = 360, .start_row = 2, .start_column = 2, .discontinuous = true}, {wave}, 10.0, 360,
         "Speed: 360 s/sec"},
        // A word is 0 and the lines after it are read.
        {"a word in the file", "word.txt", "value\n1\n2\nn/a\n4\n", {.rate = 100, .start_row = 2}, {{1, 2, 0, 4}}, 0.04,
         100, "Speed: 100 s/sec"},
        // Time in the first column at 100 lines a second: the step of 0.03 s after
        // the second line starts a second block with the third.
        {"a time column that jumps", "jump.txt", "t\tv\n0.00\t1\n0.01\t2\n0.04\t3\n0.05\t4\n0.06\t5\n",
         {.rate = 100, .start_row = 2, .start_column = 2, .discontinuous = true}, {{1, 2}, {3, 4, 5}}, 0.05, 100,
         "Speed: 100 s/sec"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        WriteText(PathOf(c.name), c.text);
        m_ui_script.answer = ESaveAnswer::No;
        ImportText(c.name, c.layout);
        ASSERT_EQ(Module().GetBlockList().size(), c.expected.size())
            << (m_log.messages.empty() ? "" : m_log.messages.back());
        const std::vector<std::vector<double>> samples = DocumentSamples(0);
        for (size_t b = 0; b < c.expected.size(); ++b)
            EXPECT_TRUE(SamplesMatch(samples[b], c.expected[b])) << "block " << b;
        EXPECT_NEAR(Module().GetTotalTime(), c.seconds, 1e-9);
        EXPECT_EQ(m_frame->GetStatusBar()->GetStatusText(0), "File Imported");
        for (const COnlineBlock& block : Module().GetBlockList())
            EXPECT_EQ(block.GetRate(), c.rate);
        ASSERT_NE(m_frame->GetProMainWindow(), nullptr);
        EXPECT_EQ(m_frame->GetProMainWindow()->GetSpeedLabel()->GetLabel(), c.label);
        // Nothing was converted: nothing to say.
        EXPECT_FALSE(m_log.Has("converted"));

        // The saved file holds the same samples.
        const std::string saved = std::filesystem::path(c.name).replace_extension(".kymdata").string();
        ASSERT_EQ(m_frame->GetFilePath(), WxPathOf(saved));
        const auto channels = Saved(saved);
        for (size_t b = 0; b < c.expected.size(); ++b)
        {
            const std::string member = "blk" + std::to_string(b) + "/CH000.dat";
            ASSERT_TRUE(channels.count(member)) << member;
            EXPECT_TRUE(SamplesMatch(channels.at(member), c.expected[b])) << member;
        }
    }
}

// "Current File: Append Channels" with a file shorter than the block: the new
// channel is padded with 0 to the block's length, saved into the open file on Yes.
TEST_F(TextImportRoadTest, AppendedChannelsArePaddedToTheBlock)
{
    WriteText(PathOf("run.txt"), "a\n1\n2\n3\n4\n");
    WriteText(PathOf("more.txt"), "b\n7\n8\n");
    ImportText("run.txt", {.rate = 10, .start_row = 2});
    ASSERT_EQ(m_frame->GetFilePath(), WxPathOf("run.kymdata"));
    m_answers.answers.push_back(Confirm({.mode = CTextImportParameters::LOAD_APPEND_CHANNELS, .rate = 10, .start_row = 2}));
    m_answers.answers.push_back(CDialogAnswers::Reply(wxID_YES)); // save into run.kymdata
    m_ui_script.open_path = WxPathOf("more.txt");
    Command(11068);
    ASSERT_TRUE(m_answers.answers.empty());
    ASSERT_EQ(Module().GetBlockList().size(), 1u) << (m_log.messages.empty() ? "" : m_log.messages.back());
    EXPECT_EQ(DocumentSamples(1), (std::vector<std::vector<double>>{{7, 8, 0, 0}}));
    EXPECT_EQ(DocumentSamples(0), (std::vector<std::vector<double>>{{1, 2, 3, 4}}));
    EXPECT_NEAR(Module().GetTotalTime(), 0.4, 1e-9);
    const auto channels = Saved("run.kymdata");
    ASSERT_TRUE(channels.count("blk0/CH001.dat"));
    EXPECT_TRUE(SamplesMatch(channels.at("blk0/CH001.dat"), {7, 8, 0, 0}));
    EXPECT_TRUE(SamplesMatch(channels.at("blk0/CH000.dat"), {1, 2, 3, 4}));
}

// "Current File: Append Channels" of a file typed as 5 lines a second into a block of
// 10: the lines are converted to the block's rate (by hand: the line through the
// two values at 0, 0.1 and 0.2 s, held over the last line's interval, then 0 to the
// block's end) and the user is told which column, from what rate to what.
TEST_F(TextImportRoadTest, AppendedChannelsOfAnotherRateAreConvertedAndSaid)
{
    WriteText(PathOf("run.txt"), "a\n1\n2\n3\n4\n5\n");
    WriteText(PathOf("slow.txt"), "b\n7\n8\n");
    ImportText("run.txt", {.rate = 10, .start_row = 2});
    m_answers.answers.push_back(Confirm({.mode = CTextImportParameters::LOAD_APPEND_CHANNELS, .rate = 5, .start_row = 2}));
    m_answers.answers.push_back(CDialogAnswers::Reply(wxID_NO)); // not saved into run.kymdata
    m_ui_script.open_path = WxPathOf("slow.txt");
    Command(11068);
    ASSERT_TRUE(m_answers.answers.empty());
    ASSERT_EQ(Module().GetBlockList().size(), 1u);
    EXPECT_EQ(Module().GetBlockList().front().GetRate(), 10.0);
    const std::vector<std::vector<double>> added = DocumentSamples(1);
    ASSERT_EQ(added.size(), 1u);
    EXPECT_TRUE(SamplesMatch(added[0], {7, 7.5, 8, 8, 0}));
    EXPECT_TRUE(m_log.Has("Column 1 (\"Channel 1\") of slow.txt was read at 5 samples/s; it was converted to the "
                          "block's 10 samples/s by band-limited sinc interpolation (the band up to 2.375 Hz kept "
                          "within half a step of 24 bits)."))
        << (m_log.messages.empty() ? "" : m_log.messages.back());
}

namespace
{
// The same road with the simulated one-input recorder connected.
class OneInputRecorderImportTest : public TextImportRoadTest
{
protected:
    void SetUp() override
    {
        TextImportRoadTest::SetUp();
        m_usb.emplace("kym366");
        wxArrayString lines;
        m_doc->FindHardware(lines, 0, 0);
    }
    // Declared after the frame's fixture: the recorders are unplugged after the
    // document that opened them is gone.
    std::optional<CScopedSimulatedUsb> m_usb;
};
} // namespace

// An EDF file and a text file of two signals each: both signals are channels of
// the document and of the saved file, although the recorder has one input.
TEST_F(OneInputRecorderImportTest, EverySignalOfTheFileArrives)
{
    ASSERT_EQ(Module().GetAcquisitionModule().GetDeviceCount(), 1);
    ASSERT_EQ(Module().GetAcquisitionSettings().m_num_analog_inputs, 1);

    // EDF: sample i of signal s is 100 s + i / 10 (whole tenths), 300 samples at 100 Hz.
    ASSERT_NO_FATAL_FAILURE(
        WriteTwoSignalEdf(PathOf("two.edf").string(), 500.0, [](int s, int i) { return 100.0 * s + i / 10; }));
    std::vector<double> pulse, resp;
    for (int i = 0; i < 300; ++i)
    {
        pulse.push_back(i / 10);
        resp.push_back(100.0 + i / 10);
    }
    // Text: two columns at 100 lines a second, k and 1000 - k.
    std::string text = "a\tb\n";
    std::vector<double> up, down;
    for (int k = 0; k < 100; ++k)
    {
        text += std::to_string(k) + "\t" + std::to_string(1000 - k) + "\n";
        up.push_back(k);
        down.push_back(1000 - k);
    }
    WriteText(PathOf("columns.txt"), text);

    struct Case
    {
        const char* what;
        std::string name;
        std::vector<double> first, second;
        double tolerance; // EDF keeps 16 bits over +-500
    };
    const std::vector<Case> cases = {
        {"EDF", "two.edf", pulse, resp, 0.05},
        {"text", "columns.txt", up, down, 1e-6},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        m_ui_script.answer = ESaveAnswer::No;
        if (c.name.ends_with(".edf"))
        {
            m_answers.answers.push_back(CDialogAnswers::Reply(wxID_YES)); // the current settings
            m_ui_script.open_path = WxPathOf(c.name);
            Command(11068);
        }
        else
            ImportText(c.name, {.rate = 100, .channels = 2, .start_row = 2});
        ASSERT_EQ(Module().GetBlockList().size(), 1u) << (m_log.messages.empty() ? "" : m_log.messages.back());
        for (int channel : {0, 1})
        {
            const CChannelUnitsSettings& units = Module().GetAcquisitionSettings().m_ain_settings[channel];
            ASSERT_EQ(units.GetSlope(), 1.0);
            ASSERT_EQ(units.GetOffset(), 0.0);
        }
        EXPECT_TRUE(SamplesMatch(DocumentSamples(0)[0], c.first, c.tolerance));
        EXPECT_TRUE(SamplesMatch(DocumentSamples(1)[0], c.second, c.tolerance));
        const std::string saved = std::filesystem::path(c.name).replace_extension(".kymdata").string();
        ASSERT_EQ(m_frame->GetFilePath(), WxPathOf(saved));
        const auto channels = Saved(saved);
        ASSERT_TRUE(channels.count("blk0/CH000.dat"));
        ASSERT_TRUE(channels.count("blk0/CH001.dat"));
        EXPECT_TRUE(SamplesMatch(channels.at("blk0/CH000.dat"), c.first, c.tolerance));
        EXPECT_TRUE(SamplesMatch(channels.at("blk0/CH001.dat"), c.second, c.tolerance));
    }
}

}  // namespace TextImportRoadTestFile
