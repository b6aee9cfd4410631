// The channel files of a data file, saved and opened: every sample of every
// channel of every block comes back exactly as the channel's calibration turns
// the stored value into a sample (value x slope + offset, as a float), the
// extracted files equal the saved ones byte for byte, an independent reader
// accepts the archive and its CRC total, and a channel file whose bytes are not
// a channel file is refused with nothing changed.
//
// The channel files are made here from integers, in the 10-byte extended form
// written by hand, so the expected samples do not come from the code under test.
#include "data/BlockMembers.h"

#include "foundation/ResultCodes.h"
#include "support/FileBytes.h"
#include "support/IndependentZipReader.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <wx/log.h>

#include <bit>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <sstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace ChannelMembersTestFile
{

namespace
{
namespace fs = std::filesystem;

using test_files::ReadFile;
using test_files::WriteFile;

// An integer in the 10-byte extended form: sign and biased exponent (16383),
// then the 64-bit significand with its leading one, both big-endian.
std::string Extended(int64_t value)
{
    std::string bytes(10, '\0');
    if (value == 0)
        return bytes;
    const uint64_t magnitude = static_cast<uint64_t>(value < 0 ? -value : value);
    const int top = 63 - std::countl_zero(magnitude);
    const uint32_t head = (value < 0 ? 0x8000u : 0u) | static_cast<uint32_t>(16383 + top);
    const uint64_t significand = magnitude << (63 - top);
    bytes[0] = static_cast<char>(head >> 8);
    bytes[1] = static_cast<char>(head & 0xFF);
    for (int i = 0; i < 8; ++i)
        bytes[2 + i] = static_cast<char>(significand >> (56 - 8 * i));
    return bytes;
}

// A channel file: the 128-byte header with the decimation factor
// (little-endian), then the values.
std::string ChannelFile(const std::vector<int64_t>& values, int32_t factor = 1)
{
    std::string bytes(128, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[static_cast<size_t>(i)] = static_cast<char>(static_cast<uint32_t>(factor) >> (8 * i));
    for (const int64_t v : values)
        bytes += Extended(v);
    return bytes;
}

// A 16-bit converter's counts, different for every channel.
std::vector<int64_t> Counts(int channel, int n)
{
    std::vector<int64_t> values;
    for (int i = 0; i < n; ++i)
        values.push_back(static_cast<int64_t>((i * 7919 + channel * 104729) % 65536) - 32768);
    return values;
}

struct CChannelSpec
{
    int number;      // analog input number
    double slope;
    double offset;
    int32_t factor;  // decimation factor in the file header
};

struct CBlockSpec
{
    double rate;
    int points;
    std::vector<CChannelSpec> channels;
};

// A block in its folder: the settings name the channels, the files hold the counts.
std::unique_ptr<CBlock> MakeBlock(int number, const fs::path& folder, const CBlockSpec& spec)
{
    auto block = std::make_unique<CBlock>(number);
    CAcquisitionSettings& s = block->GetAcquisitionSettings();
    s.m_ain_settings.assign(8, CChannelUnitsSettings());
    s.m_dac_settings.clear();
    s.m_din_settings.clear();
    s.m_analog_used = 0;
    s.m_dac_used = 0;
    s.m_din_used = 0;
    for (const CChannelSpec& c : spec.channels)
    {
        CChannelUnitsSettings& units = s.m_ain_settings[static_cast<size_t>(c.number)];
        units.SetModeIndex(0);
        units.SetSlope(c.slope);
        units.SetOffset(c.offset);
        s.m_analog_used |= uint64_t{1} << c.number;
    }
    s.SetSpeed(spec.rate);
    s.SetPointCount(spec.points);
    fs::create_directories(folder);
    block->SetWorkingFolder(folder.string());
    for (const CChannelSpec& c : spec.channels)
        WriteFile(folder / CDataChannel::BufferFileName(c.number).utf8_string(),
                  ChannelFile(Counts(c.number, spec.points / c.factor), c.factor));
    return block;
}

// What the channel must hold: every stored count scaled, repeated F times.
std::vector<float> Expected(const CChannelSpec& c, int points)
{
    std::vector<float> samples;
    for (const int64_t v : Counts(c.number, points / c.factor))
        for (int k = 0; k < c.factor; ++k)
            samples.push_back(static_cast<float>(static_cast<double>(v) * c.slope + c.offset));
    return samples;
}

std::vector<float> Samples(const CDataChannel& channel)
{
    return {channel.GetSamples().begin(), channel.GetSamples().end()};
}

const std::vector<CBlockSpec> BLOCKS = {
    // 70000 values: 700 kB files, read in pieces whose ends fall inside values.
    {250.0, 70000, {{0, 1.0, 0.0, 1}, {1, 0.25, 3.5, 1}, {5, -0.001, 12.75, 1}}},
    // An older file whose factor 2 repeats every value.
    {1000.0, 40, {{0, 0.5, -1.0, 1}, {2, 3.0, 0.125, 2}}},
};

// Every block of BLOCKS in its folder under `root`; the list to save.
std::vector<CBlock*> MakeBlocks(const fs::path& root, std::vector<std::unique_ptr<CBlock>>& blocks)
{
    std::vector<CBlock*> list;
    for (size_t n = 0; n < BLOCKS.size(); ++n)
    {
        blocks.push_back(MakeBlock(static_cast<int>(n), root / ("blk" + std::to_string(n)), BLOCKS[n]));
        list.push_back(blocks.back().get());
    }
    return list;
}
} // namespace

TEST(ChannelMembersTest, EverySampleOfEveryBlockComesBackExactly)
{
    wxLogNull quiet;
    CTempDir dir;
    std::vector<std::unique_ptr<CBlock>> originals;
    const std::vector<CBlock*> list = MakeBlocks(dir.Path() / "rec", originals);
    // A channel file that no channel of the settings names is only extracted.
    const std::string stray = ChannelFile(Counts(7, 33));
    WriteFile(dir.Path() / "rec" / "blk0" / "CH007.dat", stray);

    const fs::path file = dir.Path() / "doc.kymdata";
    ASSERT_EQ(CBlockMembers::SaveBlocks(file.string(), list), 0);

    // An independent reader takes every member, and the comment is its CRC total.
    std::string report;
    EXPECT_TRUE(independent_zip::TestWithUnzip(file, report)) << report;
    const independent_zip::CArchive read = independent_zip::ReadWithPython(file, dir.Path() / "python");
    ASSERT_TRUE(read.read) << read.error;
    EXPECT_EQ(read.comment, std::to_string(read.crcTotal));
    std::map<std::string, std::string> members;
    for (const independent_zip::CMember& m : read.members)
    {
        members[m.name] = m.bytes;
        EXPECT_EQ(m.method, m.bytes.empty() ? 0 : 8) << m.name;
    }
    EXPECT_TRUE(members["blk0/CH007.dat"] == stray);

    std::vector<std::unique_ptr<CBlock>> loaded;
    const fs::path root = dir.Path() / "cur_file";
    const CBlockLoadResult result = CBlockMembers::LoadBlocks(file.string(), root.string(), loaded);
    ASSERT_TRUE(result.Ok()) << result.code << " " << result.detail.utf8_string();
    ASSERT_EQ(loaded.size(), BLOCKS.size());
    for (size_t n = 0; n < BLOCKS.size(); ++n)
    {
        SCOPED_TRACE("block " + std::to_string(n));
        const CBlockSpec& spec = BLOCKS[n];
        const fs::path folder = root / ("blk" + std::to_string(n));
        ASSERT_EQ(loaded[n]->GetChannels().size(), spec.channels.size());
        EXPECT_EQ(loaded[n]->GetPointCount(), spec.points);
        for (const CChannelSpec& c : spec.channels)
        {
            SCOPED_TRACE("channel " + std::to_string(c.number));
            const CDataChannel* channel = loaded[n]->FindDataChannel(c.number);
            ASSERT_NE(channel, nullptr);
            EXPECT_TRUE(Samples(*channel) == Expected(c, spec.points));
            EXPECT_EQ(channel->GetDecimation(), c.factor);
            // A channel file in the usual form stays in the archive; an older one is extracted.
            const std::string name = CDataChannel::BufferFileName(c.number).utf8_string();
            EXPECT_EQ(fs::exists(folder / name), c.factor != 1);
            if (c.factor != 1)
                EXPECT_TRUE(ReadFile(folder / name) == members["blk" + std::to_string(n) + "/" + name]);
        }
    }
    EXPECT_TRUE(ReadFile(root / "blk0" / "CH007.dat") == stray);
    EXPECT_EQ(loaded[0]->FindDataChannel(7), nullptr);

    // Written out on demand, each equals its member byte for byte.
    for (size_t n = 0; n < BLOCKS.size(); ++n)
    {
        ASSERT_EQ(loaded[n]->WriteArchivedChannelFiles(), 0);
        for (const CChannelSpec& c : BLOCKS[n].channels)
        {
            const std::string name = CDataChannel::BufferFileName(c.number).utf8_string();
            EXPECT_TRUE(ReadFile(root / ("blk" + std::to_string(n)) / name) ==
                        members["blk" + std::to_string(n) + "/" + name])
                << "block " << n << " " << name;
        }
    }
}

// An opened document saved again holds the members it was opened from, byte for
// byte as an independent reader inflates them, also once the file it was opened
// from has been replaced by a save and then removed; a channel file written into
// the block folder since the open takes the member's place.
TEST(ChannelMembersTest, OpenedBlocksSavedAgainHoldTheirMembers)
{
    wxLogNull quiet;
    CTempDir dir;
    std::vector<std::unique_ptr<CBlock>> originals;
    const std::vector<CBlock*> list = MakeBlocks(dir.Path() / "rec", originals);
    const fs::path file = dir.Path() / "doc.kymdata";
    ASSERT_EQ(CBlockMembers::SaveBlocks(file.string(), list), 0);
    const auto membersOf = [&](const fs::path& archive, const std::string& scratch) {
        const independent_zip::CArchive read = independent_zip::ReadWithPython(archive, dir.Path() / scratch);
        EXPECT_TRUE(read.read) << read.error;
        EXPECT_EQ(read.comment, std::to_string(read.crcTotal));
        std::map<std::string, std::string> members;
        for (const independent_zip::CMember& m : read.members)
            members[m.name] = m.bytes;
        return members;
    };
    const std::map<std::string, std::string> saved = membersOf(file, "first");

    std::vector<std::unique_ptr<CBlock>> loaded;
    const fs::path root = dir.Path() / "cur_file";
    ASSERT_TRUE(CBlockMembers::LoadBlocks(file.string(), root.string(), loaded).Ok());
    std::vector<CBlock*> opened;
    for (const auto& block : loaded)
        opened.push_back(block.get());

    // Saved over the file it was opened from (a new file renamed over it), saved
    // again elsewhere, then the file removed and saved once more.
    ASSERT_EQ(CBlockMembers::SaveBlocks(file.string(), opened), 0);
    EXPECT_TRUE(membersOf(file, "over") == saved);
    const fs::path again = dir.Path() / "again.kymdata";
    ASSERT_EQ(CBlockMembers::SaveBlocks(again.string(), opened), 0);
    EXPECT_TRUE(membersOf(again, "again") == saved);
    fs::remove(file);
    const fs::path third = dir.Path() / "third.kymdata";
    ASSERT_EQ(CBlockMembers::SaveBlocks(third.string(), opened), 0);
    EXPECT_TRUE(membersOf(third, "third") == saved);

    // A channel file written into the folder since the open is the one saved.
    const std::string replaced = ChannelFile(Counts(99, BLOCKS[0].points));
    WriteFile(root / "blk0" / "CH001.dat", replaced);
    const fs::path fourth = dir.Path() / "fourth.kymdata";
    ASSERT_EQ(CBlockMembers::SaveBlocks(fourth.string(), opened), 0);
    std::map<std::string, std::string> expected = saved;
    expected["blk0/CH001.dat"] = replaced;
    EXPECT_TRUE(membersOf(fourth, "fourth") == expected);
}

// The file an opened document came from, changed in place since (its member's
// bytes overwritten), makes a later save fail instead of copying damaged bytes;
// the file saved before is left as it was.
TEST(ChannelMembersTest, AnArchiveChangedInPlaceFailsTheSave)
{
    wxLogNull quiet;
    CTempDir dir;
    std::unique_ptr<CBlock> original = MakeBlock(0, dir.Path() / "rec" / "blk0", BLOCKS[0]);
    const fs::path file = dir.Path() / "doc.kymdata";
    ASSERT_EQ(CBlockMembers::SaveBlocks(file.string(), {original.get()}), 0);
    // Dated long ago, so that the change below dates it anew however coarse the clock.
    fs::last_write_time(file, fs::last_write_time(file) - std::chrono::hours(24 * 365));
    std::vector<std::unique_ptr<CBlock>> loaded;
    ASSERT_TRUE(CBlockMembers::LoadBlocks(file.string(), (dir.Path() / "cur_file").string(), loaded).Ok());
    ASSERT_EQ(loaded.size(), 1u);

    // Bytes in the middle of the archive (inside the first channel member) inverted in place.
    const uintmax_t size = fs::file_size(file);
    {
        std::fstream in_place(file, std::ios::in | std::ios::out | std::ios::binary);
        std::string middle(64, '\0');
        in_place.seekg(static_cast<std::streamoff>(size / 4));
        in_place.read(middle.data(), static_cast<std::streamsize>(middle.size()));
        for (char& c : middle)
            c = static_cast<char>(~c);
        in_place.seekp(static_cast<std::streamoff>(size / 4));
        in_place.write(middle.data(), static_cast<std::streamsize>(middle.size()));
    }
    const fs::path kept = dir.Path() / "kept.kymdata";
    WriteFile(kept, "the file saved before");
    EXPECT_NE(CBlockMembers::SaveBlocks(kept.string(), {loaded[0].get()}), 0);
    EXPECT_EQ(ReadFile(kept), "the file saved before");
    EXPECT_NE(loaded[0]->WriteArchivedChannelFiles(), 0);
}

TEST(ChannelMembersTest, ChannelFilesThatAreNotChannelFilesAreRefusedWithNothingChanged)
{
    wxLogNull quiet;
    CTempDir dir;
    const CBlockSpec spec = {100.0, 30, {{0, 1.0, 0.0, 1}, {3, 2.0, 1.0, 1}}};
    auto source = MakeBlock(0, dir.Path() / "rec" / "blk0", spec);
    const fs::path good = dir.Path() / "good.kymdata";
    std::vector<CBlock*> list{source.get()};
    ASSERT_EQ(CBlockMembers::SaveBlocks(good.string(), list), 0);
    const fs::path root = dir.Path() / "cur_file";
    std::vector<std::unique_ptr<CBlock>> blocks;
    ASSERT_TRUE(CBlockMembers::LoadBlocks(good.string(), root.string(), blocks).Ok());
    const CBlock* before = blocks[0].get();
    const std::vector<float> samplesBefore = Samples(*before->FindDataChannel(3));
    const std::string fileBefore = ReadFile(root / "blk0" / "CH003.dat");

    const std::string whole = ChannelFile(Counts(3, 30));
    struct CCase
    {
        const char* what;
        std::string bytes; // channel 3's file
    };
    const CCase cases[] = {
        {"empty", ""},
        {"shorter than its header", whole.substr(0, 100)},
        {"decimation factor 0", ChannelFile(Counts(3, 30), 0)},
        {"decimation factor beyond any writer's", ChannelFile(Counts(3, 30), 1001)},
        {"negative decimation factor", ChannelFile(Counts(3, 30), -2)},
        {"a value cut short at the end", whole.substr(0, whole.size() - 4)},
    };
    for (const CCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        WriteFile(dir.Path() / "rec" / "blk0" / "CH003.dat", c.bytes);
        const fs::path bad = dir.Path() / "bad.kymdata";
        ASSERT_EQ(CBlockMembers::SaveBlocks(bad.string(), list), 0);
        const CBlockLoadResult result = CBlockMembers::LoadBlocks(bad.string(), root.string(), blocks);
        EXPECT_EQ(result.code, vgf::ERR_BUFFER_FILE_READ) << result.detail.utf8_string();
        EXPECT_TRUE(result.detail.Contains("CH003.dat")) << result.detail.utf8_string();
        ASSERT_EQ(blocks.size(), 1u);
        EXPECT_EQ(blocks[0].get(), before);
        EXPECT_TRUE(Samples(*blocks[0]->FindDataChannel(3)) == samplesBefore);
        EXPECT_TRUE(ReadFile(root / "blk0" / "CH003.dat") == fileBefore);
        size_t entries = 0;
        for ([[maybe_unused]] const auto& e : fs::directory_iterator(root))
            ++entries;
        EXPECT_EQ(entries, 1u) << "only blk0 stays in the root";
    }
}


namespace
{
// Counts from a generator of their own (a linear congruential one, top 16
// bits): little repetition, so a member's compressed bytes take several reads.
std::vector<int64_t> NoisyCounts(uint32_t seed, int n)
{
    std::vector<int64_t> values;
    uint32_t state = seed;
    for (int i = 0; i < n; ++i)
    {
        state = state * 1664525u + 1013904223u;
        values.push_back(static_cast<int64_t>(state >> 16) - 32768);
    }
    return values;
}

// Where a member's compressed bytes lie in an archive, as Python's zipfile finds them.
std::pair<uintmax_t, uintmax_t> PackedRange(const fs::path& archive, const std::string& member)
{
    int status = 0;
    const std::string said = independent_zip::CommandOutput(
        "/usr/bin/python3 -c 'import sys, zipfile, struct\n"
        "f = open(sys.argv[1], \"rb\")\n"
        "i = zipfile.ZipFile(f).getinfo(sys.argv[2])\n"
        "f.seek(i.header_offset + 26)\n"
        "n, m = struct.unpack(\"<HH\", f.read(4))\n"
        "print(i.header_offset + 30 + n + m, i.compress_size)' " +
            independent_zip::Quoted(archive) + " " + member,
        status);
    std::istringstream fields(said);
    uintmax_t start = 0, length = 0;
    fields >> start >> length;
    return {start, length};
}
} // namespace

// Every way a channel member is read (a piece at a time from the archive, or
// through the zip stream when the directory's entry is not one the first way
// takes)
// gives every sample as the calibration turns the stored value into one, for
// members of one piece and of many (values split between pieces); a member
// damaged in its middle fails the open, naming the member, with the blocks
// opened before left as they were.
TEST(ChannelMembersTest, EveryWayOfReadingAMemberGivesEverySampleAndRefusesADamagedOne)
{
    wxLogNull quiet;
    CTempDir dir;
    constexpr int POINTS = 300000; // 3 MB members: several compressed reads, many inflated pieces
    const std::vector<CChannelSpec> channels = {{0, 1.0, 0.0, 1}, {1, -0.001, 12.75, 1}, {4, 0.25, 3.5, 1}};
    const std::map<int, std::vector<int64_t>> stored = {
        {0, Counts(0, POINTS)}, {1, NoisyCounts(11, POINTS)}, {4, NoisyCounts(4242, POINTS)}};
    const CBlockSpec small = {100.0, 1000, {{2, 2.0, -1.0, 1}}};
    std::unique_ptr<CBlock> first = MakeBlock(0, dir.Path() / "rec" / "blk0", {1000.0, POINTS, channels});
    for (const auto& [number, values] : stored)
        WriteFile(dir.Path() / "rec" / "blk0" / CDataChannel::BufferFileName(number).utf8_string(), ChannelFile(values));
    std::unique_ptr<CBlock> second = MakeBlock(1, dir.Path() / "rec" / "blk1", small);
    const fs::path saved = dir.Path() / "doc.kymdata";
    ASSERT_EQ(CBlockMembers::SaveBlocks(saved.string(), {first.get(), second.get()}), 0);

    // The same archive with its directory naming another method for every
    // deflated member (9, deflate64) than their local headers do: such members
    // are left to the zip stream, which goes by the local header.
    const fs::path restated = dir.Path() / "restated.kymdata";
    {
        std::string bytes = ReadFile(saved);
        size_t restatedCount = 0;
        for (size_t at = 0; at + 46 < bytes.size(); ++at)
            if (bytes.compare(at, 4, "PK\x01\x02") == 0 && bytes[at + 10] == 8)
            {
                bytes[at + 10] = 9;
                ++restatedCount;
            }
        ASSERT_GE(restatedCount, 4u);
        WriteFile(restated, bytes);
    }

    const auto expected = [&](const CChannelSpec& c, const std::vector<int64_t>& values) {
        std::vector<float> samples;
        for (const int64_t v : values)
            samples.push_back(static_cast<float>(static_cast<double>(v) * c.slope + c.offset));
        return samples;
    };
    struct CCase
    {
        const char* what;
        fs::path file;
    };
    for (const CCase& c : {CCase{"read from the archive in pieces", saved},
                           CCase{"read through the zip stream", restated}})
    {
        SCOPED_TRACE(c.what);
        const fs::path root = dir.Path() / c.file.stem();
        std::vector<std::unique_ptr<CBlock>> loaded;
        const CBlockLoadResult result = CBlockMembers::LoadBlocks(c.file.string(), root.string(), loaded);
        ASSERT_TRUE(result.Ok()) << result.code << " " << result.detail.utf8_string();
        ASSERT_EQ(loaded.size(), 2u);
        for (const CChannelSpec& spec : channels)
        {
            const CDataChannel* channel = loaded[0]->FindDataChannel(spec.number);
            ASSERT_NE(channel, nullptr) << spec.number;
            EXPECT_TRUE(Samples(*channel) == expected(spec, stored.at(spec.number))) << "channel " << spec.number;
        }
        const CDataChannel* little = loaded[1]->FindDataChannel(2);
        ASSERT_NE(little, nullptr);
        EXPECT_TRUE(Samples(*little) == Expected(small.channels[0], small.points));
        EXPECT_EQ(loaded[0]->GetPointCount(), POINTS);

        // 64 bytes in the middle of the noisy member's compressed bytes inverted.
        const auto [start, length] = PackedRange(saved, "blk0/CH001.dat");
        ASSERT_GT(length, 1000000u) << "the member takes several reads";
        std::string bytes = ReadFile(c.file);
        for (uintmax_t i = 0; i < 64; ++i)
            bytes[start + length / 2 + i] = static_cast<char>(~bytes[start + length / 2 + i]);
        const fs::path damaged = dir.Path() / "damaged.kymdata";
        WriteFile(damaged, bytes);
        const CBlock* before = loaded[0].get();
        const CBlockLoadResult refused = CBlockMembers::LoadBlocks(damaged.string(), root.string(), loaded);
        EXPECT_FALSE(refused.Ok());
        EXPECT_TRUE(refused.code == vgf::ERR_BUFFER_FILE_READ || refused.code == vgf::ERR_OPEN_FILE_READ)
            << refused.code;
        EXPECT_TRUE(refused.detail.Contains("blk0/CH001.dat")) << refused.detail.utf8_string();
        ASSERT_EQ(loaded.size(), 2u);
        EXPECT_EQ(loaded[0].get(), before);
        EXPECT_TRUE(Samples(*loaded[0]->FindDataChannel(1)) == expected(channels[1], stored.at(1)));
    }
}

}  // namespace ChannelMembersTestFile
