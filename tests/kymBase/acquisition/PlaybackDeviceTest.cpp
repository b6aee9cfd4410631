// The playback device: the playback text and its header, damaged playback
// files, frame delivery (columns, wrap, capacity, oversampling, stop), the
// pacing by the file's speed, the set-up step with the file dialog, and the
// demo file played back sample for sample.
#include "acquisition/DemoPlaybackFile.h"
#include "acquisition/PlaybackDevice.h"
#include "DeviceTestDoubles.h"

#include "support/CommaLocale.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <wx/ffile.h>
#include <wx/mstream.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <fstream>
#include <iterator>
#include <vector>

namespace PlaybackDeviceTestFile
{

namespace
{

// Installs a user interface for the length of a scope. The setting is static, so it reaches any
// device in the process. The destructor puts back nullptr and not the interface that was there
// before, so these scopes must not be nested, and the interface has to be declared ahead of the
// scope so that it is still alive when the scope ends.
class CScopedUserInterface
{
public:
    explicit CScopedUserInterface(IDeviceUserInterface* ui) { CDevice::SetUserInterface(ui); }
    ~CScopedUserInterface() { CDevice::SetUserInterface(nullptr); }
};

// The playback device with chosen channels active, as DeviceSetup leaves it.
class CTestFileDevice : public CKymFileDevice
{
public:
    // With manual pacing, frames are released by calls to StepPacing and not by the clock, so the
    // frame counts in these tests do not depend on how fast the machine runs.
    CTestFileDevice() { SetManualPacing(true); }

    // Call it after a load: the load sets how many channels there are, and the active list holds
    // pointers into that channel list. A channel number the file does not have makes at() throw
    // instead of giving a bad pointer.
    void Activate(const std::vector<int>& channels, int oversampling = 1)
    {
        m_active_analog.clear();
        for (int c : channels)
            m_active_analog.push_back(&m_analog_channels.at(static_cast<size_t>(c)));
        // Both counts get the same number, so a delivered frame consists of one value per chosen
        // analog channel.
        m_active_total = m_active_analog_count = static_cast<int>(channels.size());
        m_oversampling = oversampling;
        m_enabled = true;
    }
};

// The member name defaults to the one the device accepts; another name is passed to test the
// refusal. The stream reads straight from the memory of the text, which outlives the call.
int LoadText(CKymFileDevice& device, const std::string& text, const wxString& member = wxS("playback.txt"))
{
    wxMemoryInputStream stream(text.data(), text.size());
    return device.LoadPlaybackFile(stream, member);
}

// Returns void because the ASSERT macros need it. A failed assertion leaves this helper but not
// the test that called it, which goes on with whatever has been written.
void WriteZip(const wxString& path, const std::vector<std::pair<std::string, std::string>>& members)
{
    wxFFileOutputStream file(path);
    ASSERT_TRUE(file.IsOk());
    // Declared after the file stream so that it is destroyed first, while the stream it writes to
    // still exists.
    wxZipOutputStream zip(file);
    for (const auto& [name, text] : members)
    {
        ASSERT_TRUE(zip.PutNextEntry(wxString::FromUTF8(name)));
        zip.Write(text.data(), text.size());
    }
    // Close ends the last entry and writes the central directory. With an empty member list this
    // still gives a valid zip that has no entries.
    ASSERT_TRUE(zip.Close());
}

// Reads frames until `count` have come (or the device stops delivering).
std::vector<float> ReadFrames(CKymFileDevice& device, int count, int valuesPerFrame)
{
    // The loop counts values, not frames: seven frames of one value end it at 7, two frames of two
    // values at 4.
    std::vector<float> out;
    std::vector<float> buffer(static_cast<size_t>(valuesPerFrame) * 64);
    while (static_cast<int>(out.size()) < count * valuesPerFrame)
    {
        // The count goes in as the number of frames wanted and comes back as the number delivered.
        // Zero sets no wish, so the buffer's 64 frames are the limit, and it must be reset before
        // each read or the last result would become the next request.
        int frames = 0;
        const int r = device.ReadData(buffer.data(), static_cast<int>(buffer.size()), frames, nullptr, nullptr);
        if (r == vgf::WARN_WAITING_FOR_DATA)
        {
            // Nothing is released yet, so time moves on by one tick. This needs a device with
            // manual pacing.
            device.StepPacing(1);
            continue;
        }
        // A result of 0 with no frames is what a device without samples gives. Without this exit
        // the loop would never end on such a device.
        if (r != 0 || frames == 0)
            break;
        out.insert(out.end(), buffer.begin(), buffer.begin() + frames * valuesPerFrame);
    }
    // The last read may bring more frames than asked for, as a fast file releases several per
    // tick. The smaller of the two sizes is taken so that a short result stays short and is not
    // filled up with zeros.
    out.resize(std::min(out.size(), static_cast<size_t>(count) * valuesPerFrame));
    return out;
}

// The value in row r and column c, both from 0, is 4r + c + 1, so a wrong column or a lost frame
// shows in the numbers. At speed 100 one frame is released per tick of 10 ms, and the lines end in
// CR LF to cover that form too.
const std::string FOUR_COLUMNS = "SPEED 100\r\nNUM_CHANNELS 4\r\nEND_HEADER\r\n"
                                 "1 2 3 4\r\n5 6 7 8\r\n9 10 11 12\r\n";

} // namespace

// Covers how the speed is split into ticks, the defaults for missing header lines and which words
// count as samples.
TEST(PlaybackDeviceTest, HeaderSetsPacingChannelsAndSamples)
{
    struct Case
    {
        const char* text;
        int frames_per_tick, tick_ms, channels, speed;
        std::vector<float> samples;
    };
    // From 100 frames a second up, the tick is 10 ms and releases speed / 100 whole frames: 250
    // gives 2. Below that a tick releases one frame and gets longer: 40 gives 1000 / 40 = 25 ms.
    // Without a SPEED line the speed is 1000, without NUM_CHANNELS there are 4 channels. In the
    // last row 1e60 is too large for a float and is dropped along with nan and inf.
    const Case cases[] = {
        {"SPEED 250\nEND_HEADER\n1 2 3 4\n", 2, 10, 4, 250, {1, 2, 3, 4}},
        {"SPEED 40\nEND_HEADER\n1 2 3 4\n", 1, 25, 4, 40, {1, 2, 3, 4}},
        {"SPEED 100\nEND_HEADER\n1 2 3 4\n", 1, 10, 4, 100, {1, 2, 3, 4}},
        {"END_HEADER\n1 2 3 4\n", 10, 10, 4, 1000, {1, 2, 3, 4}},
        // Six numbers, two per frame; words that are not numbers are skipped.
        {"NUM_CHANNELS 2\nEND_HEADER\n1.5 -2\tabc 3e2\r\n4 5x 5 6\n", 10, 10, 2, 1000, {1.5f, -2, 300, 4, 5, 6}},
        // A trailing partial frame is not played.
        {"NUM_CHANNELS 2\nEND_HEADER\n1 2 3\n", 10, 10, 2, 1000, {1, 2}},
        // Non-finite words are skipped like other words.
        {"NUM_CHANNELS 1\nEND_HEADER\nnan 1 inf 2 1e60\n", 10, 10, 1, 1000, {1, 2}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        CTestFileDevice device;
        ASSERT_EQ(0, LoadText(device, c.text));
        EXPECT_EQ(c.frames_per_tick, device.GetFramesPerTick());
        EXPECT_EQ(c.tick_ms, device.GetTickMs());
        EXPECT_EQ(c.channels, device.GetFileChannelCount());
        EXPECT_EQ(c.channels, static_cast<int>(device.GetAnalogChannels().size()));
        EXPECT_EQ(c.speed, static_cast<int>(device.GetMaxRate()));
        EXPECT_EQ(c.samples, device.GetSamples());
        EXPECT_EQ(wxS("KYMFile"), device.GetDeviceName());
    }
}

// The options are split at blanks and tabs alike and given to the channels in order. The third
// channel has no option here and keeps the default, BNC.
TEST(PlaybackDeviceTest, ChannelOptionsNameTheModes)
{
    CTestFileDevice device;
    ASSERT_EQ(0, LoadText(device, "KYMRA\nREPEAT_COUNT 3\nNUM_CHANNELS 3\nCH_OPTIONS  ECG\tBP\nEND_HEADER\n1 2 3\n"));
    EXPECT_EQ(3, device.GetRepeatCount());
    ASSERT_EQ(3u, device.GetAnalogChannels().size());
    EXPECT_EQ(wxS("ECG"), device.GetAnalogChannels()[0].GetModeName());
    EXPECT_EQ(wxS("BP"), device.GetAnalogChannels()[1].GetModeName());
    EXPECT_EQ(wxS("BNC"), device.GetAnalogChannels()[2].GetModeName());
    // A channel from a file has a single mode, and its units are Volts as long as the header has
    // no CH_UNITS line.
    for (auto& channel : device.GetAnalogChannels())
    {
        int modes = 0;
        channel.GetModeCount(modes);
        EXPECT_EQ(1, modes);
        EXPECT_EQ(wxS("Volts"), channel.GetModeUnits());
    }
}

// A file may name its channels, say what units its values are in and where a
// chart should open; a file of before (no such lines) plays as it always did,
// and lines that do not hold what they should change only what they hold.
TEST(PlaybackDeviceTest, TheHeaderDescribesTheChannelsAndOldFilesStayAsTheyWere)
{
    struct Expected
    {
        const char* name; // "-": the recorder's default title
        const char* units;
        float top, bottom;
    };
    struct Case
    {
        const char* what;
        const char* header;
        std::vector<Expected> channels;
    };
    // A tab after the key makes tabs the separators, so that "Blood Pressure" stays one name;
    // otherwise fields end at blanks. Ranges come in pairs, top before bottom. In "1 2 x 0 inf 0
    // 10" the pairs are 1 2 (top below bottom), x 0 (no number), inf 0 (not finite) and 10 without
    // a partner, so the four channels keep 5 and -5.
    const Case cases[] = {
        {"a file of before", "NUM_CHANNELS 2\nCH_OPTIONS ECG BP\n",
         {{"-", "Volts", 5.0f, -5.0f}, {"-", "Volts", 5.0f, -5.0f}}},
        {"names and units at tabs, blanks inside them",
         "NUM_CHANNELS 3\nCH_NAMES\tECG\tBlood Pressure\tLung volume\nCH_UNITS mV\tmmHg\tL\n"
         "CH_RANGES 2 -1 160 40 1 -0.25\n",
         {{"ECG", "mV", 2.0f, -1.0f}, {"Blood Pressure", "mmHg", 160.0f, 40.0f}, {"Lung volume", "L", 1.0f, -0.25f}}},
        {"fields at blanks, fewer than channels", "NUM_CHANNELS 3\nCH_UNITS mV mmHg\nCH_NAMES ECG\n",
         {{"ECG", "mV", 5.0f, -5.0f}, {"-", "mmHg", 5.0f, -5.0f}, {"-", "Volts", 5.0f, -5.0f}}},
        {"ranges out of order, not numbers, infinite or cut short",
         "NUM_CHANNELS 4\nCH_RANGES 1 2 x 0 inf 0 10\n",
         {{"-", "Volts", 5.0f, -5.0f}, {"-", "Volts", 5.0f, -5.0f}, {"-", "Volts", 5.0f, -5.0f},
          {"-", "Volts", 5.0f, -5.0f}}},
        {"a name holding an older key's word is still a name", "NUM_CHANNELS 1\nCH_NAMES\tTreadmill SPEED\n",
         {{"Treadmill SPEED", "Volts", 5.0f, -5.0f}}},
        {"more fields than channels", "NUM_CHANNELS 1\nCH_UNITS\tmV\tmmHg\nCH_RANGES 3 1 9 8\n",
         {{"-", "mV", 3.0f, 1.0f}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        CTestFileDevice device;
        std::string text = std::string("KYMRA_PLAYBACK_FILE\nSPEED 100\n") + c.header + "END_HEADER\n";
        // One value per channel makes exactly one frame; with fewer the load would fail for want
        // of a whole frame.
        for (size_t i = 0; i < c.channels.size(); ++i)
            text += "1.5\t";
        text += "\n";
        ASSERT_EQ(0, LoadText(device, text));
        // The header sets 100 ahead of the lines under test, so a name such as "Treadmill SPEED"
        // must not replace it.
        EXPECT_EQ(100, device.GetFileSpeed()) << "the names are not read as a speed";
        ASSERT_EQ(c.channels.size(), device.GetAnalogChannels().size());
        for (size_t i = 0; i < c.channels.size(); ++i)
        {
            SCOPED_TRACE(i);
            const CAnalogInChannel& channel = device.GetAnalogChannels()[i];
            EXPECT_EQ(channel.GetName(), wxString::FromUTF8(c.channels[i].name));
            EXPECT_EQ(channel.GetModeUnits(), wxString::FromUTF8(c.channels[i].units));
            float top = 0.0f, bottom = 0.0f;
            ASSERT_EQ(0, channel.GetModeRange(top, bottom));
            EXPECT_EQ(top, c.channels[i].top);
            EXPECT_EQ(bottom, c.channels[i].bottom);
        }
        // The values play as they stand, whatever their units.
        device.Activate({0});
        ASSERT_EQ(0, device.StartAcquisition(0));
        const std::vector<float> played = ReadFrames(device, 1, 1);
        ASSERT_EQ(1u, played.size());
        EXPECT_EQ(1.5f, played[0]);
    }

    // A name longer than a name should be is cut, not refused.
    CTestFileDevice device;
    // The length has to exceed MAX_TEXT_LENGTH for the cut to show; raise the 500 if that limit
    // ever grows past it.
    const std::string longName(500, 'n');
    ASSERT_EQ(0, LoadText(device, "NUM_CHANNELS 1\nCH_NAMES\t" + longName + "\nEND_HEADER\n1\n"));
    EXPECT_EQ(device.GetAnalogChannels()[0].GetName().length(), CKymFileDevice::MAX_TEXT_LENGTH);
}

// Each damaged text is loaded over a good one, so the test sees both the error code and what the
// failure does to the earlier state.
TEST(PlaybackDeviceTest, DamagedPlaybackTextGivesClearErrors)
{
    struct Case
    {
        const char* name;
        std::string text;
        wxString member;
        int result;
    };
    // Two kinds of failure are told apart: ERR_NO_DEVICE when there is nothing to play (wrong
    // member, no end of header, less than one frame), and ERR_CHANNEL_INFO_UNAVAILABLE when a
    // header number is missing or out of range. The large numbers must be refused before they are
    // used as a channel count or a rate.
    const Case cases[] = {
        {"other member", FOUR_COLUMNS, wxS("other.txt"), vgf::ERR_NO_DEVICE},
        {"no samples", "SPEED 100\nEND_HEADER\nabc\n", wxS("playback.txt"), vgf::ERR_NO_DEVICE},
        {"no header end", "SPEED 100\n1 2 3 4\n", wxS("playback.txt"), vgf::ERR_NO_DEVICE},
        {"empty", "", wxS("playback.txt"), vgf::ERR_NO_DEVICE},
        {"fewer values than a frame", "NUM_CHANNELS 4\nEND_HEADER\n1 2 3\n", wxS("playback.txt"), vgf::ERR_NO_DEVICE},
        {"zero channels", "NUM_CHANNELS 0\nEND_HEADER\n1 2\n", wxS("playback.txt"), vgf::ERR_CHANNEL_INFO_UNAVAILABLE},
        {"negative channels", "NUM_CHANNELS -3\nEND_HEADER\n1 2\n", wxS("playback.txt"),
         vgf::ERR_CHANNEL_INFO_UNAVAILABLE},
        {"absurd channels", "NUM_CHANNELS 2000000000\nEND_HEADER\n1 2\n", wxS("playback.txt"),
         vgf::ERR_CHANNEL_INFO_UNAVAILABLE},
        {"zero speed", "SPEED 0\nEND_HEADER\n1 2 3 4\n", wxS("playback.txt"), vgf::ERR_CHANNEL_INFO_UNAVAILABLE},
        {"speed without digits", "SPEED fast\nEND_HEADER\n1 2 3 4\n", wxS("playback.txt"),
         vgf::ERR_CHANNEL_INFO_UNAVAILABLE},
        {"absurd speed", "SPEED 99999999999\nEND_HEADER\n1 2 3 4\n", wxS("playback.txt"),
         vgf::ERR_CHANNEL_INFO_UNAVAILABLE},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CMessageRecorder ui;
        // Declared after the recorder, so the devices let go of it before it is destroyed.
        CScopedUserInterface scope(&ui);
        CTestFileDevice device;
        // A good load first: a failed one must not leave its samples playing.
        ASSERT_EQ(0, LoadText(device, FOUR_COLUMNS));
        EXPECT_EQ(c.result, LoadText(device, c.text, c.member));
        // The failed load drops the samples of the good one but leaves four channels, which is why
        // channels 0 and 1 can be activated below.
        EXPECT_TRUE(device.GetSamples().empty());
        EXPECT_EQ(4u, device.GetAnalogChannels().size());
        // One failure gives one message, not one per step that noticed it.
        ASSERT_EQ(1u, ui.m_messages.size());
        EXPECT_EQ(wxS("Error reading playback file"), ui.m_messages[0]);

        // Nothing to deliver afterwards, and no crash however it is read.
        device.Activate({0, 1});
        ASSERT_EQ(0, device.StartAcquisition(0));
        device.StepPacing(3);
        float values[8] = {};
        int frames = 0;
        // Without samples a read gives 0 and no frames even after three ticks, and not the waiting
        // warning, on which a caller would keep waiting for data that cannot come.
        EXPECT_EQ(0, device.ReadData(values, 8, frames, nullptr, nullptr));
        EXPECT_EQ(0, frames);
        device.Stop();
    }
}

// Runs the same loading through real zip files on disk, from a good one to containers whose
// structure, member names or compressed data are wrong.
TEST(PlaybackDeviceTest, DamagedContainersGiveClearErrors)
{
    CTempDir dir;
    const wxString good = wxString::FromUTF8(dir.Str() + "/good.kymply");
    const wxString text = wxString::FromUTF8(dir.Str() + "/text.kymply");
    const wxString none = wxString::FromUTF8(dir.Str() + "/none.kymply");
    const wxString nested = wxString::FromUTF8(dir.Str() + "/nested.kymply");
    const wxString escape = wxString::FromUTF8(dir.Str() + "/escape.kymply");
    const wxString empty = wxString::FromUTF8(dir.Str() + "/empty.kymply");
    // The playback member comes second on purpose: the device has to look past other members to
    // find it.
    WriteZip(good, {{"other.txt", "x"}, {"playback.txt", FOUR_COLUMNS}});
    {
        // The inner block closes the file, so its content is on disk before the device opens it.
        wxFFile f(text, "wb");
        f.Write(wxS("SPEED 100\nEND_HEADER\n1 2 3 4\n"));
    }
    WriteZip(none, {{"other.txt", FOUR_COLUMNS}});
    WriteZip(nested, {{"sub/playback.txt", FOUR_COLUMNS}});
    WriteZip(escape, {{"../playback.txt", FOUR_COLUMNS}});
    WriteZip(empty, {});
    // The same member with one byte of its deflated data flipped (the zip's
    // checksum no longer matches), and cut short inside its deflate stream.
    const wxString flipped = wxString::FromUTF8(dir.Str() + "/flipped.kymply");
    const wxString cut = wxString::FromUTF8(dir.Str() + "/cut.kymply");
    {
        std::string bytes;
        {
            std::ifstream in(good.utf8_string(), std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            ASSERT_FALSE(bytes.empty());
        }
        // The member's data lie between its name in the local header and the
        // central directory; the middle of that stretch is deflated text.
        const size_t name = bytes.find("playback.txt");
        // The first central directory signature. The local headers and data of both members lie
        // before it, so the stretch from the name to here belongs to playback.txt.
        const size_t directory = bytes.find("PK\x01\x02");
        ASSERT_NE(name, std::string::npos);
        ASSERT_NE(directory, std::string::npos);
        // Half way between the end of the name and the directory, for example (100 + 160) / 2 =
        // 130. That keeps clear of the local header, so the entry is still found and the fault
        // appears while its data are read.
        const size_t middle = (name + std::string("playback.txt").size() + directory) / 2;
        std::string damaged = bytes;
        // XOR with 0x20 changes a single bit, so the byte is certain to differ whatever it was.
        damaged[middle] = static_cast<char>(damaged[middle] ^ 0x20);
        // The temporary file object closes at the end of the statement, which completes the file.
        wxFFile(flipped, "wb").Write(damaged.data(), damaged.size());
        // Cutting here takes away the rest of the member and the central directory as well.
        const std::string shorter = bytes.substr(0, middle);
        wxFFile(cut, "wb").Write(shorter.data(), shorter.size());
    }

    struct Case
    {
        const char* name;
        wxString path;
        int result;
    };
    // ERR_OPEN_FILE_READ stands for a container or member that cannot be read, ERR_NO_DEVICE for a
    // readable zip without a member named exactly playback.txt. A folder in front of the name is
    // no match, so "sub/playback.txt" and "../playback.txt" are both refused.
    const Case cases[] = {
        {"good", good, 0},
        {"missing file", wxString::FromUTF8(dir.Str() + "/missing.kymply"), vgf::ERR_OPEN_FILE_READ},
        {"not a zip", text, vgf::ERR_OPEN_FILE_READ},
        {"no member", none, vgf::ERR_NO_DEVICE},
        {"member in a folder", nested, vgf::ERR_NO_DEVICE},
        {"member outside the container", escape, vgf::ERR_NO_DEVICE},
        {"empty zip", empty, vgf::ERR_NO_DEVICE},
        {"flipped byte in the member", flipped, vgf::ERR_OPEN_FILE_READ},
        {"member cut short", cut, vgf::ERR_OPEN_FILE_READ},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CMessageRecorder ui;
        CScopedUserInterface scope(&ui);
        CTestFileDevice device;
        EXPECT_EQ(c.result, device.LoadPlaybackContainer(c.path));
        // The path is kept after a failed load too, so the device can still tell which file was
        // tried.
        EXPECT_EQ(c.path, device.GetFileName());
        EXPECT_EQ(c.result == 0, !device.GetSamples().empty());
        EXPECT_EQ(c.result == 0 ? 0u : 1u, ui.m_messages.size());
    }
}

// The values come interleaved in the order of the active channels: columns 1 and 3 of the first
// row give 2 and 4, then 6 and 8, then 10 and 12.
TEST(PlaybackDeviceTest, EachActiveChannelPlaysItsOwnColumn)
{
    CTestFileDevice device;
    ASSERT_EQ(0, LoadText(device, FOUR_COLUMNS));
    device.Activate({1, 3});
    ASSERT_EQ(0, device.StartAcquisition(0));
    const std::vector<float> got = ReadFrames(device, 3, 2);
    EXPECT_EQ((std::vector<float>{2, 4, 6, 8, 10, 12}), got);
}

// Seven frames from a file of three pass its end twice: 1 5 9, 1 5 9, then 1 again. A frame lost
// or repeated at the seam would shift the numbers after it.
TEST(PlaybackDeviceTest, DataWrapsToItsStartWithoutLosingAFrame)
{
    CTestFileDevice device;
    ASSERT_EQ(0, LoadText(device, FOUR_COLUMNS));
    device.Activate({0});
    ASSERT_EQ(0, device.StartAcquisition(0));
    EXPECT_EQ((std::vector<float>{1, 5, 9, 1, 5, 9, 1}), ReadFrames(device, 7, 1));
    // The count goes on over the wrap. It is exactly 7 because this speed releases one frame per
    // tick, so ReadFrames takes no surplus.
    EXPECT_EQ(7, device.GetFramesDelivered());
}

// With an oversampling of 3 a delivered frame uses up three file frames, here the whole file, so
// the second one is read entirely after the wrap.
TEST(PlaybackDeviceTest, OversamplingAveragesConsecutiveFrames)
{
    CTestFileDevice device;
    ASSERT_EQ(0, LoadText(device, FOUR_COLUMNS));
    device.Activate({0, 2}, 3);
    ASSERT_EQ(0, device.StartAcquisition(0));
    // (1 + 5 + 9) / 3 and (3 + 7 + 11) / 3, twice: the wrap keeps whole frames.
    EXPECT_EQ((std::vector<float>{5, 7, 5, 7}), ReadFrames(device, 2, 2));
}

// Follows one device through its states, from no channels to a restart. The steps build on each
// other: the counts expected after the stop depend on the reads before it.
TEST(PlaybackDeviceTest, ReadResultsFollowTheDeviceState)
{
    CTestFileDevice device;
    ASSERT_EQ(0, LoadText(device, FOUR_COLUMNS));
    float values[16] = {};
    int frames = 0;

    // No active channel: a clear result, not a division by zero.
    EXPECT_EQ(vgf::ERR_NO_CHANNELS_SELECTED, device.ReadData(values, 16, frames, nullptr, nullptr));

    device.Activate({0, 1});
    // Channels are active but nothing has been started, which gives the same result as reading on
    // after a stop has been drained.
    EXPECT_EQ(vgf::ERR_RECORDING_MUST_STOP, device.ReadData(values, 16, frames, nullptr, nullptr));
    ASSERT_EQ(0, device.StartAcquisition(0));
    EXPECT_TRUE(device.IsPlaying());
    // Started, but no tick has passed yet, so the caller is told to come back later.
    EXPECT_EQ(vgf::WARN_WAITING_FOR_DATA, device.ReadData(values, 16, frames, nullptr, nullptr));
    EXPECT_EQ(0, frames);

    device.StepPacing(5); // 5 frames at 100 per second
    EXPECT_EQ(5, device.GetFramesReady());
    // The capacity bounds the frames: 5 values hold two frames of two.
    frames = 0;
    // 5 / 2 gives two whole frames; the fifth place in the buffer is left over.
    EXPECT_EQ(0, device.ReadData(values, 5, frames, nullptr, nullptr));
    EXPECT_EQ(2, frames);
    // So does the count wanted.
    frames = 1;
    EXPECT_EQ(0, device.ReadData(values, 16, frames, nullptr, nullptr));
    EXPECT_EQ(1, frames);

    // After a stop the frames released are still handed out, then 49.
    EXPECT_EQ(0, device.StopOutputs());
    EXPECT_FALSE(device.IsPlaying());
    frames = 0;
    // Of the five released frames two and then one have been read, so 5 - 2 - 1 = 2 remain.
    EXPECT_EQ(0, device.ReadData(values, 16, frames, nullptr, nullptr));
    EXPECT_EQ(2, frames);
    EXPECT_EQ(vgf::ERR_RECORDING_MUST_STOP, device.ReadData(values, 16, frames, nullptr, nullptr));

    // A restart plays from the first sample again.
    ASSERT_EQ(0, device.RestartSweep(0));
    // Five frames have been read, so without going back to the start the next would be the third
    // row, 9 and 10, instead of 1 and 2.
    device.StepPacing(1);
    frames = 0;
    EXPECT_EQ(0, device.ReadData(values, 16, frames, nullptr, nullptr));
    ASSERT_EQ(1, frames);
    EXPECT_EQ(1.0f, values[0]);
    EXPECT_EQ(2.0f, values[1]);
    EXPECT_EQ(0, device.Stop());
}

TEST(PlaybackDeviceTest, PacingKeepsTheFileSpeed)
{
    // Released frames after one second of ticks, for speeds whose whole frames
    // per tick are not exact (250 would otherwise play at 200 per second).
    struct Case
    {
        int speed, ticks, frames;
    };
    // At 250 the 2 whole frames per tick would make 200 in 100 ticks; the missing 50 come from
    // carrying the half frame over from tick to tick. At 30 the rounding goes the other way: 31
    // ticks of one frame each may release just 30.
    const Case cases[] = {{250, 100, 250}, {40, 40, 40}, {100, 100, 100}, {150, 100, 150}, {30, 31, 30}, {1, 1, 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.speed);
        CTestFileDevice device;
        ASSERT_EQ(0, LoadText(device, "SPEED " + std::to_string(c.speed) + "\nEND_HEADER\n1 2 3 4\n"));
        device.Activate({0});
        ASSERT_EQ(0, device.StartAcquisition(0));
        device.StepPacing(1);
        // The first tick gives the whole part alone, with a minimum of one: 250 gives 2, 150 gives
        // 1 and 30 gives 1. Carried fractions show up in later ticks.
        EXPECT_EQ(std::max(c.speed / 100, 1), device.GetFramesReady()) << "the first tick";
        // One tick has been stepped already, so the rest is one less; for speed 1 that is no
        // further tick.
        device.StepPacing(c.ticks - 1);
        EXPECT_EQ(c.frames, device.GetFramesReady());
    }
}

TEST(PlaybackDeviceTest, PacingThreadReleasesFramesUntilStopped)
{
    // The plain device, without manual pacing, so that its own thread does the releasing.
    CKymFileDevice device;
    ASSERT_EQ(0, LoadText(device, "SPEED 1000\nEND_HEADER\n1 2 3 4\n"));
    ASSERT_EQ(0, device.StartAcquisition(0));
    // The limit is there to end a hanging test, not to measure speed: at 1000 frames a second the
    // 30 frames need about three ticks of 10 ms, and a busy machine may take much longer.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (device.GetFramesReady() < 30 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_GE(device.GetFramesReady(), 30);
    EXPECT_EQ(0, device.Stop());
    EXPECT_FALSE(device.IsPlaying());
    // Read after Stop has returned. The count must then hold still for 30 ms, the time of three
    // ticks at this speed.
    const int64_t released = device.GetFramesReady();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(released, device.GetFramesReady());

    // A slow file (one frame a second) stops without sitting out its tick, and
    // a device destroyed while playing ends its thread.
    CKymFileDevice slow;
    ASSERT_EQ(0, LoadText(slow, "SPEED 1\nEND_HEADER\n1 2 3 4\n"));
    ASSERT_EQ(0, slow.StartAcquisition(0));
    EXPECT_EQ(0, slow.Stop());
    auto playing = std::make_unique<CKymFileDevice>();
    ASSERT_EQ(0, LoadText(*playing, FOUR_COLUMNS));
    ASSERT_EQ(0, playing->StartAcquisition(0));
    // There is no Stop before this: the destructor alone has to end the pacing thread, which would
    // otherwise go on working with a destroyed device.
    playing.reset();
}

TEST(PlaybackDeviceTest, SetUpStepAsksForTheFile)
{
    CTempDir dir;
    // No file is written here; the set-up step takes over the chosen name without one being there.
    const wxString path = wxString::FromUTF8(dir.Str() + "/chosen.kymply");
    {
        CFixedChooser chooser(path);
        CKymFileDevice::SetFileChooser(&chooser);
        // The dialog is asked inside the constructor, which is why the chooser can be taken away
        // again on the next line. It is a static setting and must not outlive the local chooser.
        CKymFileDevice device(-1, CKymFileDevice::MODEL_CODE);
        CKymFileDevice::SetFileChooser(nullptr);
        wxString posted;
        // The event is posted while the device is being built, before anything can be bound to it.
        // It waits in the queue, so a handler bound now still receives it once the pending events
        // are processed.
        device.Bind(FILE_DEVICE_EVT_FILE_CHOSEN, [&](wxCommandEvent& e) { posted = e.GetString(); });
        device.ProcessPendingEvents();
        EXPECT_EQ(path, posted);
        EXPECT_EQ(path, device.GetFileName());
        // The path also serves as the serial number, which tells one playback file from another.
        EXPECT_EQ(path, device.GetSerial());
        EXPECT_EQ(wxS("Kymra PlayBack file (*.kymply)|*.kymply"), chooser.m_wildcard);
        EXPECT_EQ(4u, device.GetAnalogChannels().size());
        EXPECT_EQ(wxS("BNC"), device.GetAnalogChannels()[3].GetModeName());
    }
    {
        // Cancelled (or no dialog at all): an empty path, the four default channels.
        CFixedChooser chooser(wxString{});
        CKymFileDevice::SetFileChooser(&chooser);
        CKymFileDevice device(0);
        CKymFileDevice::SetFileChooser(nullptr);
        EXPECT_TRUE(device.GetFileName().empty());
        EXPECT_EQ(CKymFileDevice::MODEL_CODE, device.GetModel());
        EXPECT_EQ(4u, device.GetAnalogChannels().size());
        EXPECT_EQ(0, device.CheckDevice());
        EXPECT_EQ(vgf::ERR_FUNCTION_NOT_SUPPORTED, device.SetDigitalOutputs(1));
    }
    {
        // A copy takes the device part only.
        CTestFileDevice device;
        ASSERT_EQ(0, LoadText(device, FOUR_COLUMNS));
        device.SetFilePath(path);
        // Copies the base part of the test device. The samples and the file path stay behind, so a
        // copy has to load its file itself.
        CKymFileDevice copy(device);
        EXPECT_TRUE(copy.GetSamples().empty());
        EXPECT_TRUE(copy.GetFileName().empty());
        EXPECT_EQ(device.GetDeviceName(), copy.GetDeviceName());
    }
}

// Takes the demo file the whole way round: written to disk, loaded, played and compared with the
// samples it was made from.
TEST(PlaybackDeviceTest, DemoFilePlaysBackSampleForSample)
{
    // Kept for the whole test so that writing and reading both run under a decimal comma. Number
    // text that followed the locale would come out as "0,5" and break the comparison.
    CScopedCommaLocale guard;
    VGF_REQUIRE_COMMA_LOCALE(guard);
    CTempDir dir;
    const wxString path = wxString::FromUTF8(dir.Str() + "/demo.kymply");
    ASSERT_EQ(0, WriteDemoPlaybackFile(path));

    CTestFileDevice device;
    ASSERT_EQ(0, device.LoadPlaybackContainer(path));
    const std::vector<float> expected = MakeDemoPlaybackSamples();
    ASSERT_EQ(static_cast<size_t>(DemoPlaybackLayout::FRAMES * DemoPlaybackLayout::CHANNELS), expected.size());
    // Compared without tolerance, so the text in the file must carry enough digits to give back
    // the identical float.
    EXPECT_EQ(expected, device.GetSamples());
    EXPECT_EQ(DemoPlaybackLayout::CHANNELS, device.GetFileChannelCount());
    EXPECT_EQ(DemoPlaybackLayout::SPEED, device.GetFileSpeed());
    EXPECT_EQ(wxS("ECG"), device.GetAnalogChannels()[0].GetModeName());
    EXPECT_EQ(wxS("Resp"), device.GetAnalogChannels()[2].GetModeName());

    // Every frame through the channels' sample path, and on round the wrap.
    device.Activate({0, 1, 2});
    ASSERT_EQ(0, device.StartAcquisition(0));
    const std::vector<float> played = ReadFrames(device, DemoPlaybackLayout::FRAMES + 2, 3);
    // Two frames beyond the end at three channels each make the 6 extra values.
    ASSERT_EQ(expected.size() + 6, played.size());
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), played.begin()));
    // The last 6 values must be the first two frames again, which shows that the wrap lost
    // nothing.
    EXPECT_TRUE(std::equal(expected.begin(), expected.begin() + 6, played.end() - 6));

    // Each channel says what it is, in its units, and opens on a range that holds it.
    const std::pair<const char*, const char*> described[] = {{"ECG", "mV"}, {"Blood Pressure", "mmHg"},
                                                             {"Respiration", "L"}};
    // The table above has three entries, so a further demo channel needs its own entry there.
    for (int c = 0; c < DemoPlaybackLayout::CHANNELS; ++c)
    {
        const CAnalogInChannel& channel = device.GetAnalogChannels()[static_cast<size_t>(c)];
        EXPECT_EQ(channel.GetName(), wxString::FromUTF8(described[c].first));
        EXPECT_EQ(channel.GetModeUnits(), wxString::FromUTF8(described[c].second));
        float top = 0.0f, bottom = 0.0f;
        channel.GetModeRange(top, bottom);
        // Walks one column of the interleaved samples: channel 1 looks at the values 1, 4, 7 and
        // so on.
        for (size_t i = static_cast<size_t>(c); i < expected.size(); i += DemoPlaybackLayout::CHANNELS)
        {
            // The bounds are strict, so no sample may lie on the edge of the chart. ASSERT ends
            // the test at the first one outside instead of reporting thousands.
            ASSERT_LT(expected[i], top) << c;
            ASSERT_GT(expected[i], bottom) << c;
        }
    }
}

// A missing folder must give an error code, and a second write must replace the file left by the
// first.
TEST(PlaybackDeviceTest, DemoFileWriteFailsCleanly)
{
    CTempDir dir;
    EXPECT_EQ(vgf::ERR_OPEN_FILE_WRITE, WriteDemoPlaybackFile(wxString::FromUTF8(dir.Str() + "/no/such/demo.kymply")));
    // Rewriting keeps a readable file at every moment (temporary file, then rename).
    const wxString path = wxString::FromUTF8(dir.Str() + "/demo.kymply");
    ASSERT_EQ(0, WriteDemoPlaybackFile(path));
    // The target exists this time, so this covers replacing it, a different step from creating it.
    ASSERT_EQ(0, WriteDemoPlaybackFile(path));
    CTestFileDevice device;
    EXPECT_EQ(0, device.LoadPlaybackContainer(path));
}

}  // namespace PlaybackDeviceTestFile
