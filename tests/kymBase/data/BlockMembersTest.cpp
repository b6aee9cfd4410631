/*
 * Builds small recorded blocks, saves them into zip archives and loads them back, checking that
 * samples, marks, artifacts, settings, gaze data and video survive and that a refused archive
 * leaves the loaded blocks and their folder alone. MakeBlock supplies the recordings and writes
 * their channel files, which the saver picks up from the block's folder; the zip helpers list
 * archives or craft altered ones member by member. An archive's comment must equal the sum of its
 * members' CRCs, so crafted archives carry a matching total unless the comment itself is under
 * test. The tests that touch files work in temporary directories of their own, while the memory
 * limit used for refused archives is set through a static call and has to be put back.
 */
#include "data/BlockMembers.h"
#include "data/BlockPrefetch.h"

#include "foundation/MemoryClaim.h"
#include "foundation/SharedConstants.h"
#include "support/CommaLocale.h"
#include "support/FileBytes.h"
#include "support/SmallDisk.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <wx/filename.h>
#include <wx/mstream.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace BlockMembersTestFile
{

namespace fs = std::filesystem;

namespace
{
using test_files::ReadFile;
using test_files::WriteFile;

// Copies the samples out of the channel, so a list taken before a load can still be compared after
// it, whatever the load did to the channel.
std::vector<float> Samples(const CDataChannel& channel) { return {channel.GetSamples().begin(), channel.GetSamples().end()}; }

// A recorded block in its folder: analog 0 and 3 (or those of `analogUsed`),
// output 0; samples in the channel files, marks and artifacts in memory.
std::unique_ptr<CBlock> MakeBlock(int number, const fs::path& folder, int points, double rate,
                                  uint32_t analogUsed = 0b1001)
{
    auto block = std::make_unique<CBlock>(number);
    CAcquisitionSettings& s = block->GetAcquisitionSettings();
    s.m_ain_settings.assign(4, CChannelUnitsSettings());
    s.m_dac_settings.assign(1, CChannelUnitsSettings());
    // The mask picks the inputs: the default 0b1001 has bits 0 and 3 set, so inputs 0 and 3 get
    // mode index 0 while 1 and 2 keep their defaults. The vector has four entries, so bits above 3
    // reach none of them.
    for (size_t i = 0; i < s.m_ain_settings.size(); ++i)
        if ((analogUsed >> i) & 1u)
            s.m_ain_settings[i].SetModeIndex(0);
    s.m_dac_settings[0].SetModeIndex(0);
    // A slope and offset other than 1 and 0 make lost or unapplied scaling visible: a raw 2
    // becomes 0.5 * 2 + 1.25 = 2.25.
    s.m_ain_settings[3].SetSlope(0.5);
    s.m_ain_settings[3].SetOffset(1.25);
    s.m_ain_settings[3].SetTitle("Pressure");
    s.m_analog_used = analogUsed;
    s.m_dac_used = 0b1;
    s.m_din_used = 0;
    s.SetSpeed(rate);
    s.SetPointCount(points);
    s.SetTitle(wxString::Format("Block %d", number));
    // The 250 milliseconds matter: start times are compared for equality, so one cut to whole
    // seconds on its way through an archive would fail.
    s.SetStartTime(wxDateTime(7, wxDateTime::Mar, 2024, 14, 5, 9, 250));
    // Takes no arguments and works from the settings, so the masks and channel settings must be in
    // place before this call.
    block->CreateChannels();
    // The folder has to exist before WriteChannelFile puts files into it, and the block has to
    // know it, since the saver finds the channel data there.
    fs::create_directories(folder);
    block->SetWorkingFolder(folder.string());
    for (CDataChannel* channel : block->GetChannels())
    {
        // The channel index sets the thousands and the block number shifts the whole series, so a
        // mixed-up channel or block shows: channel 3 of block 1 is given 3001, 3001.125, 3001.25
        // and so on. Eighths at this size are exact in a float, which lets the tests compare
        // samples with ==.
        for (int i = 0; i < points; ++i)
            channel->AppendScaledValue(channel->GetChannelIndex() * 1000.0 + i * 0.125 + number);
        // EXPECT and not ASSERT, because the ASSERT macros return without a value and this
        // function returns a pointer.
        EXPECT_EQ(channel->WriteChannelFile(folder.string(), false), 0);
    }
    // The marks are not added in order of position (7, 2, then the last point), and the tests
    // compare mark lists element by element, so order counts as well as content. With 6 points,
    // the smallest count used here, index 7 lies past the last sample.
    block->AddMark("Stim", 7, 3);
    block->AddMark("Drug given", 2, -1);
    block->AddMark("Late", points - 1, 0);
    block->AddArtifact(3, 5, 0);
    block->AddArtifact(1, 8, -1);
    return block;
}

// A plain copy of what the tests compare in a mark. The block number is not part of it, so it
// needs a check of its own, as in the save-and-load test.
struct MarkView
{
    wxString text;
    int32_t index, channel, kind;
    bool operator==(const MarkView&) const = default;
};

std::vector<MarkView> View(const CMarkList& marks)
{
    std::vector<MarkView> v;
    for (const CMark& m : marks)
        v.push_back({m.GetMarkValue(), m.GetDatapointIndex(), m.GetChannel(), m.GetKind()});
    return v;
}

// Member names of an archive in order, and its comment.
std::vector<std::string> MemberNames(const fs::path& path, wxString* comment = nullptr, uint32_t* crcTotal = nullptr)
{
    wxFFileInputStream file(path.string());
    wxZipInputStream zip(file);
    std::vector<std::string> names;
    uint32_t total = 0;
    // GetNextEntry hands over a new entry, which the unique_ptr owns, and returns null after the
    // last one, which ends the loop.
    for (std::unique_ptr<wxZipEntry> e(zip.GetNextEntry()); e; e.reset(zip.GetNextEntry()))
    {
        // The internal name keeps forward slashes on every platform, so the expected lists can be
        // written one way.
        names.push_back(e->GetInternalName().utf8_string());
        // The sum is meant to wrap at 32 bits: 0xFFFFFFFF plus 2 gives 1. The total in the archive
        // comment follows the same arithmetic.
        total += e->GetCrc();
    }
    // Read after the last entry, since a zip keeps its comment at the very end.
    if (comment)
        *comment = zip.GetComment();
    if (crcTotal)
        *crcTotal = total;
    return names;
}

// A zip built member by member; the comment is the CRC total unless given.
struct Member
{
    std::string name;
    std::string bytes;
};

void WriteZip(const fs::path& path, const std::vector<Member>& members, const wxString* comment = nullptr)
{
    wxFFileOutputStream out(path.string());
    wxZipOutputStream zip(out);
    uint32_t crc = 0;
    for (const Member& m : members)
    {
        zip.PutNextEntry(wxString::FromUTF8(m.name));
        zip.Write(m.bytes.data(), m.bytes.size());
        zip.CloseEntry();
    }
    // The comment goes out when the archive is closed, so it must be set before Close. With a null
    // argument it is empty, which is how the archive without a total is made; WriteZipWithTotal is
    // the helper that supplies one.
    zip.SetComment(comment ? *comment : wxString());
    zip.Close();
    (void)crc;
}

// The members of a saved archive, by name.
std::vector<Member> ReadMembers(const fs::path& path)
{
    wxFFileInputStream file(path.string());
    wxZipInputStream zip(file);
    std::vector<Member> members;
    for (std::unique_ptr<wxZipEntry> e(zip.GetNextEntry()); e; e.reset(zip.GetNextEntry()))
    {
        Member m{e->GetInternalName().utf8_string(), {}};
        char buffer[4096];
        // A read may fill less than the buffer, so LastRead both sizes the append and ends the
        // loop when the member has no more bytes.
        while (zip.Read(buffer, sizeof buffer).LastRead() > 0)
            m.bytes.append(buffer, zip.LastRead());
        members.push_back(std::move(m));
    }
    return members;
}

// A member listed twice adds its CRC twice, so an archive that repeats a channel file still
// carries a matching total.
uint32_t CrcTotal(const std::vector<Member>& members)
{
    // Written through a scratch archive so the zip's own CRC is taken.
    CTempDir dir;
    const fs::path p = dir.Path() / "x.zip";
    WriteZip(p, members);
    uint32_t total = 0;
    MemberNames(p, nullptr, &total);
    return total;
}

// Gives altered members a matching total, so the comment check passes and the load has to fail
// over the alteration itself. With a stale total such cases would end in ERR_OPEN_FILE_READ, the
// code expected for a wrong comment.
void WriteZipWithTotal(const fs::path& path, const std::vector<Member>& members)
{
    const wxString comment = CBlockMembers::FormatComment(CrcTotal(members));
    WriteZip(path, members, &comment);
}
} // namespace

TEST(BlockMembersTest, MemberNamesTheReaderAccepts)
{
    struct Case
    {
        const char* name;
        bool ok;
        int32_t block;
        CBlockMembers::EMember kind;
        int32_t channel;
    };
    // The rows sit on both sides of the limits: channel 255 is accepted and 256 refused, block
    // 9999 accepted and 10000 refused. Channel numbers need three digits and block numbers no
    // leading zero, so a block or channel has one spelling. Members that are not channel files
    // report channel -1.
    const Case cases[] = {
        {"blk0/blk_setting.txt", true, 0, CBlockMembers::MEMBER_SETTINGS, -1},
        {"blk12/CH003.dat", true, 12, CBlockMembers::MEMBER_CHANNEL, 3},
        {"blk1/CH255.dat", true, 1, CBlockMembers::MEMBER_CHANNEL, 255},
        {"blk9999/marks.txt", true, 9999, CBlockMembers::MEMBER_MARKS, -1},
        {"blk0/artifacts.txt", true, 0, CBlockMembers::MEMBER_ARTIFACTS, -1},
        {"blk0/data.txt", true, 0, CBlockMembers::MEMBER_DATA_TEXT, -1},
        {"blk0/vgvideo.mp4", true, 0, CBlockMembers::MEMBER_VIDEO, -1},
        {"blk0/videocapture.txt", true, 0, CBlockMembers::MEMBER_VIDEO_CAPTURE, -1},
        {"blk3/gazepoint.txt", true, 3, CBlockMembers::MEMBER_GAZEPOINT, -1},
        {"blk0/../ab.dat", false, 0, CBlockMembers::MEMBER_NONE, -1},
        {"blk0/../../etc/CH000.dat", false, 0, CBlockMembers::MEMBER_NONE, -1},
        {"/blk0/CH000.dat", false, 0, CBlockMembers::MEMBER_NONE, -1},
        {"blk0/sub/CH000.dat", false, 0, CBlockMembers::MEMBER_NONE, -1},
        {"blk0\\CH000.dat", false, 0, CBlockMembers::MEMBER_NONE, -1},
        {"blk0/C:CH000.dat", false, 0, CBlockMembers::MEMBER_NONE, -1},
        {"blk0/CH256.dat", false, 0, CBlockMembers::MEMBER_NONE, -1},
        {"blk0/CH1.dat", false, 0, CBlockMembers::MEMBER_NONE, -1},
        {"blk0/CHabc.dat", false, 0, CBlockMembers::MEMBER_NONE, -1},
        {"blk0/unknown.txt", false, 0, CBlockMembers::MEMBER_NONE, -1},
        {"blk0/", false, 0, CBlockMembers::MEMBER_NONE, -1},
        {"blk10000/marks.txt", false, 0, CBlockMembers::MEMBER_NONE, -1},
        {"blk-1/marks.txt", false, 0, CBlockMembers::MEMBER_NONE, -1},
        {"blk01/marks.txt", false, 0, CBlockMembers::MEMBER_NONE, -1},
        {"blk/marks.txt", false, 0, CBlockMembers::MEMBER_NONE, -1},
        {"blkx/marks.txt", false, 0, CBlockMembers::MEMBER_NONE, -1},
    };
    for (const Case& c : cases)
    {
        // No accepted row expects -7, so an output the parser left unset is noticed. For refused
        // names just the return value is checked, and callers should not count on the outputs.
        int32_t block = -7, channel = -7;
        CBlockMembers::EMember kind = CBlockMembers::MEMBER_NONE;
        wxString file;
        EXPECT_EQ(CBlockMembers::ParseMemberName(c.name, block, kind, file, channel), c.ok) << c.name;
        if (c.ok)
        {
            EXPECT_EQ(block, c.block) << c.name;
            EXPECT_EQ(kind, c.kind) << c.name;
            EXPECT_EQ(channel, c.channel) << c.name;
        }
    }
    EXPECT_TRUE(CBlockMembers::CheckComment("4294967295", 4294967295u));
    // 4294967296 is 2^32 and would turn into 0 if squeezed into 32 bits; comparing it with 0 shows
    // that an overflowing number is refused and not wrapped.
    EXPECT_FALSE(CBlockMembers::CheckComment("4294967296", 0u));
    // The number would match if leading blanks were skipped, as the usual C conversions do, so
    // this asks for an exact form.
    EXPECT_FALSE(CBlockMembers::CheckComment(" 12", 12u));
    EXPECT_FALSE(CBlockMembers::CheckComment("", 0u));
    // The value is above 2^31, so a signed 32-bit conversion would print -294967296 here.
    EXPECT_EQ(CBlockMembers::FormatComment(4000000000u), "4000000000");
}

TEST(BlockMembersTest, SaveThenLoadGivesEqualBlocksUnderCommaLocale)
{
    // The guard lives through both the save and the load. A slope written as 0,5, or a number read
    // just up to its point, would show in the settings compared below.
    CScopedCommaLocale guard;
    VGF_REQUIRE_COMMA_LOCALE(guard);
    CTempDir dir;
    std::vector<std::unique_ptr<CBlock>> originals;
    originals.push_back(MakeBlock(0, dir.Path() / "rec" / "blk0", 40, 250.0));
    originals.push_back(MakeBlock(1, dir.Path() / "rec" / "blk1", 25, 1000.0));
    // A stray file in the folder that is no channel file stays out of the archive.
    WriteFile(dir.Path() / "rec" / "blk0" / "notes.dat", "x");
    // The saver gets borrowed pointers; `originals` keeps ownership and must outlive the list.
    std::vector<CBlock*> list{originals[0].get(), originals[1].get()};
    const fs::path file = dir.Path() / "doc.kymdata";
    ASSERT_EQ(CBlockMembers::SaveBlocks(file.string(), list), 0);

    wxString comment;
    uint32_t total = 0;
    const std::vector<std::string> names = MemberNames(file, &comment, &total);
    // The order matters as well as the names: the settings come ahead of the channel files,
    // because the reader refuses a channel that precedes its settings. Output 0 appears as channel
    // 65.
    EXPECT_EQ(names, (std::vector<std::string>{"blk0/blk_setting.txt", "blk0/CH000.dat", "blk0/CH003.dat",
                                               "blk0/CH065.dat", "blk0/marks.txt", "blk0/artifacts.txt",
                                               "blk1/blk_setting.txt", "blk1/CH000.dat", "blk1/CH003.dat",
                                               "blk1/CH065.dat", "blk1/marks.txt", "blk1/artifacts.txt"}));
    EXPECT_EQ(comment, CBlockMembers::FormatComment(total));

    std::vector<std::unique_ptr<CBlock>> loaded;
    const fs::path root = dir.Path() / "cur_file";
    const CBlockLoadResult result = CBlockMembers::LoadBlocks(file.string(), root.string(), loaded);
    ASSERT_TRUE(result.Ok()) << result.code << " " << result.detail.utf8_string();
    ASSERT_EQ(loaded.size(), 2u);
    for (size_t n = 0; n < 2; ++n)
    {
        const CBlock& a = *originals[n];
        const CBlock& b = *loaded[n];
        EXPECT_EQ(b.GetBlockNumber(), static_cast<int32_t>(n));
        // The loaded block works in its folder under the new root, not in the one it was recorded
        // in.
        EXPECT_EQ(b.GetWorkingFolder(), (root / ("blk" + std::to_string(n))).string());
        EXPECT_EQ(b.GetRate(), a.GetRate());
        EXPECT_EQ(b.GetPointCount(), a.GetPointCount());
        EXPECT_EQ(b.GetTitle(), a.GetTitle());
        EXPECT_EQ(b.GetStartTime(), a.GetStartTime());
        ASSERT_EQ(b.GetChannels().size(), 3u);
        for (size_t c = 0; c < 3; ++c)
        {
            EXPECT_EQ(b.GetChannels()[c]->GetChannelIndex(), a.GetChannels()[c]->GetChannelIndex());
            EXPECT_EQ(Samples(*b.GetChannels()[c]), Samples(*a.GetChannels()[c])) << "channel " << c;
        }
        EXPECT_EQ(b.FindDataChannel(3)->GetSlope(), 0.5);
        EXPECT_EQ(b.GetAcquisitionSettings().m_ain_settings[3].GetTitle(), "Pressure");
        EXPECT_EQ(View(b.GetMarks()), View(a.GetMarks()));
        // View leaves the block number out, so it is checked here: the marks of the second block
        // must say 1.
        for (const CMark& m : b.GetMarks())
            EXPECT_EQ(m.GetBlockNumber(), static_cast<int32_t>(n));
        EXPECT_EQ(b.GetArtifacts(), a.GetArtifacts());
        // The channel files stay in the archive (written into the folder on demand).
        EXPECT_FALSE(fs::exists(root / ("blk" + std::to_string(n)) / "CH065.dat"));
        EXPECT_TRUE(fs::exists(root / ("blk" + std::to_string(n)) / "marks.txt"));
        EXPECT_TRUE(fs::exists(root / ("blk" + std::to_string(n)) / "blk_setting.txt"));
    }
    // Only the block folders are left in the root: no staging remains.
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(root))
        left.push_back(e.path().filename().string());
    // A directory iterator gives its entries in no fixed order, so they are sorted before the
    // comparison.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"blk0", "blk1"}));
}

namespace
{
// Zip numbers are stored low byte first, so byte 3 is taken first and ends up highest: 50 4B 03 04
// gives 0x04034b50. The unsigned cast stops a byte of 0x80 or more from spreading its sign bit
// over the value. The caller must leave four bytes from `at` on.
uint32_t Read32(const std::string& bytes, size_t at)
{
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<size_t>(i)]);
    return value;
}
// The inverse of Read32: the narrowing cast keeps the lowest byte of each shift, so 10 is written
// as 0A 00 00 00.
void Write32(std::string& bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + static_cast<size_t>(i)] = static_cast<char>(value >> (8 * i));
}

// Sets the uncompressed length of member `name` in its local header and its
// directory entry (the zip layout: the name follows the fixed part of each).
void StateLength(std::string& bytes, const std::string& name, uint32_t length)
{
    int changed = 0;
    // The name could also turn up elsewhere in the bytes, so a match counts when a header
    // signature stands at the fixed distance before it: 30 bytes for a local header, 46 for a
    // directory entry. The tests on `at` come first because the subtraction would otherwise wrap
    // below zero.
    for (size_t at = bytes.find(name); at != std::string::npos; at = bytes.find(name, at + 1))
    {
        if (at >= 30 && Read32(bytes, at - 30) == 0x04034b50u)
        {
            Write32(bytes, at - 30 + 22, length);
            ++changed;
        }
        else if (at >= 46 && Read32(bytes, at - 46) == 0x02014b50u)
        {
            Write32(bytes, at - 46 + 24, length);
            ++changed;
        }
    }
    // Both copies of the length have to change; with one alone, the two headers would contradict
    // each other and the case would test something else. A failed ASSERT leaves this function but
    // not its caller.
    ASSERT_EQ(changed, 2) << name;
}
} // namespace

TEST(BlockMembersTest, DamagedOrHostileArchivesChangeNothing)
{
    CTempDir dir;
    const fs::path root = dir.Path() / "cur_file";
    auto source = MakeBlock(0, dir.Path() / "rec" / "blk0", 12, 100.0);
    const fs::path good = dir.Path() / "good.kymdata";
    std::vector<CBlock*> list{source.get()};
    ASSERT_EQ(CBlockMembers::SaveBlocks(good.string(), list), 0);
    const std::vector<Member> members = ReadMembers(good);
    // The cases below rely on positions in this list: members[0] is the settings text and
    // members[1] is CH000.dat.
    ASSERT_EQ(members.size(), 6u);
    const std::string goodBytes = ReadFile(good);

    // Each call edits a fresh copy, so the alterations do not pile up from case to case.
    auto with = [&](std::function<void(std::vector<Member>&)> edit) {
        std::vector<Member> m = members;
        edit(m);
        return m;
    };
    // Replaces the first match of the key and the rest of its line, keeping the line end: key
    // SPEED and value 0 leave "SPEED \t0". Since the first match is taken, a key must not occur
    // earlier in the text as part of something else.
    auto settingsWith = [&](const std::string& key, const std::string& value) {
        std::string text = members[0].bytes;
        const size_t at = text.find(key);
        EXPECT_NE(at, std::string::npos) << key;
        const size_t end = text.find("\r\n", at);
        text.replace(at, end - at, key + " \t" + value);
        return text;
    };
    // A channel file holds 128 bytes and then 10 for each value, so 12 points make 128 + 120 = 248
    // bytes. One more byte leaves 121 after the first 128, which is no whole number of values.
    std::string badChannel = members[1].bytes;
    badChannel.push_back('\x01');  // a trailing partial sample

    // One archive the reader must refuse: `make` writes it to the given path, and `code` is the
    // error expected. Naming the code shows that the load stopped for the intended reason and not
    // for a side effect of the alteration.
    struct Case
    {
        const char* what;
        std::function<void(const fs::path&)> make;
        int32_t code;
    };
    const std::vector<Case> cases = {
        {"not a zip", [&](const fs::path& p) { WriteFile(p, "BEGIN_HEADER\r\nplain text\r\n"); }, vgf::ERR_OPEN_FILE_READ},
        {"empty file", [&](const fs::path& p) { WriteFile(p, ""); }, vgf::ERR_OPEN_FILE_READ},
        {"truncated", [&](const fs::path& p) { WriteFile(p, goodBytes.substr(0, goodBytes.size() / 2)); },
         vgf::ERR_OPEN_FILE_READ},
        {"dot-dot", [&](const fs::path& p) {
             // The bad member is appended after the intact ones. A reader that installed members
             // as it met them would already have replaced blk0 by the time it got here.
             WriteZipWithTotal(p, with([](auto& m) { m.push_back({"blk0/../ab.dat", "evil"}); }));
         }, vgf::ERR_INVALID_BLOCK},
        {"absolute", [&](const fs::path& p) {
             WriteZipWithTotal(p, with([](auto& m) { m.push_back({"/tmp/blk0/CH000.dat", "evil"}); }));
         }, vgf::ERR_INVALID_BLOCK},
        {"unknown member", [&](const fs::path& p) {
             WriteZipWithTotal(p, with([](auto& m) { m.push_back({"blk0/run.sh", "evil"}); }));
         }, vgf::ERR_INVALID_BLOCK},
        {"block number with a gap", [&](const fs::path& p) {
             // The archive then holds blocks 0 and 5. The settings are a valid copy of block 0's,
             // so the missing numbers between are what is wrong.
             WriteZipWithTotal(p, with([&](auto& m) { m.push_back({"blk5/blk_setting.txt", members[0].bytes}); }));
         }, vgf::ERR_INVALID_BLOCK},
        {"huge block number", [&](const fs::path& p) {
             // The number is 2^32: cut to 32 bits it would be 0, and the member would pass for a
             // second marks file of block 0.
             WriteZipWithTotal(p, with([&](auto& m) { m.push_back({"blk4294967296/marks.txt", "x"}); }));
         }, vgf::ERR_INVALID_BLOCK},
        {"channel before settings", [&](const fs::path& p) {
             // Without the settings read first, the reader cannot tell which channel the file
             // belongs to or how it is scaled.
             WriteZipWithTotal(p, with([&](auto& m) { std::swap(m[0], m[1]); }));
         }, vgf::ERR_INVALID_BLOCK},
        {"member twice", [&](const fs::path& p) {
             WriteZipWithTotal(p, with([&](auto& m) { m.push_back(m[1]); }));
         }, vgf::ERR_INVALID_BLOCK},
        {"absurd computed-channel count", [&](const fs::path& p) {
             WriteZipWithTotal(p, with([&](auto& m) { m[0].bytes = settingsWith("COMP_CH_SETTINGS_BEGIN", "100000"); }));
         }, vgf::ERR_CHANNEL_INFO_UNAVAILABLE},
        {"channel count against the masks", [&](const fs::path& p) {
             // The masks name three channels, inputs 0 and 3 and output 0, so a stated count of
             // 999 contradicts them.
             WriteZipWithTotal(p, with([&](auto& m) { m[0].bytes = settingsWith("NUM_CHANNELS", "999"); }));
         }, vgf::ERR_HEADER_CHANNEL_COUNT},
        {"no sampling rate", [&](const fs::path& p) {
             WriteZipWithTotal(p, with([&](auto& m) { m[0].bytes = settingsWith("SPEED", "0"); }));
         }, vgf::ERR_NO_SAMPLING_RATE},
        {"damaged channel file", [&](const fs::path& p) {
             WriteZipWithTotal(p, with([&](auto& m) { m[1].bytes = badChannel; }));
         }, vgf::ERR_BUFFER_FILE_READ},
        {"member data not matching its checksum", [&](const fs::path& p) {
             // Stored uncompressed, so a byte of the channel's samples can be changed in place.
             {
                 // The inner scope closes both streams, so the whole archive is on disk before
                 // ReadFile takes it in.
                 wxFFileOutputStream out(p.string());
                 wxZipOutputStream zip(out, 0);
                 for (const Member& m : members)
                 {
                     zip.PutNextEntry(wxString::FromUTF8(m.name));
                     zip.Write(m.bytes.data(), m.bytes.size());
                     zip.CloseEntry();
                 }
                 zip.SetComment(CBlockMembers::FormatComment(CrcTotal(members)));
                 zip.Close();
             }
             std::string bytes = ReadFile(p);
             const size_t at = bytes.find(members[1].bytes);
             ASSERT_NE(at, std::string::npos);
             // Changes one bit within the last value, after the headers and the comment were
             // written from the intact bytes. Those still agree with each other, so the mismatch
             // shows only when the data are read and summed.
             bytes[at + members[1].bytes.size() - 3] ^= 0x40;
             WriteFile(p, bytes);
         }, vgf::ERR_BUFFER_FILE_READ},
        {"deflated channel data damaged", [&](const fs::path& p) {
             // A byte inside the channel member's deflated data is changed: the
             // data no longer inflate, or inflate to bytes its checksum refuses.
             WriteZipWithTotal(p, members);
             std::string bytes = ReadFile(p);
             const std::string name = members[1].name;
             // The first match is the one in the local header, as the directory comes at the end
             // of the archive. The name follows 30 fixed bytes, so the header starts at `at` - 30.
             const size_t at = bytes.find(name);
             ASSERT_NE(at, std::string::npos);
             ASSERT_GE(at, 30u);
             const size_t header = at - 30;
             // Reads a 16-bit number, low byte first, at an offset from the start of the local
             // header.
             const auto field = [&](size_t offset) {
                 return static_cast<size_t>(static_cast<unsigned char>(bytes[header + offset])) |
                        static_cast<size_t>(static_cast<unsigned char>(bytes[header + offset + 1])) << 8;
             };
             ASSERT_EQ(field(8), 8u) << "deflated";
             // The packed size is 32 bits wide and is put together from two 16-bit halves; the
             // shift binds tighter than the |, so the upper half is moved first.
             const size_t packed = field(18) | field(20) << 16;
             ASSERT_GT(packed, 4u);
             // The packed data start after the fixed part, the name and the extra field; a
             // 14-character name and an empty extra field put them at header + 44. Half the packed
             // size further on is well inside the data.
             bytes[header + 30 + field(26) + field(28) + packed / 2] ^= 0x5A;
             WriteFile(p, bytes);
         }, vgf::ERR_BUFFER_FILE_READ},
        {"channel member stating more bytes than its data inflate to", [&](const fs::path& p) {
             // The length in the local header and in the directory raised by 10 (one
             // value more than the data hold): the samples are not sized from it.
             WriteZipWithTotal(p, members);
             std::string bytes = ReadFile(p);
             StateLength(bytes, members[1].name, members[1].bytes.size() + 10);
             WriteFile(p, bytes);
         }, vgf::ERR_BUFFER_FILE_READ},
        {"channel member stating more bytes than deflate can make of its data", [&](const fs::path& p) {
             WriteZipWithTotal(p, members);
             std::string bytes = ReadFile(p);
             // Deflate expands by a factor of about 1032 at most, so a member packed into a few
             // hundred bytes cannot hold 4 GB. The expected code is the read error and not the
             // memory one, so the stated length must be found implausible before memory is asked
             // for it.
             StateLength(bytes, members[1].name, 4000000000u);
             WriteFile(p, bytes);
         }, vgf::ERR_BUFFER_FILE_READ},
        {"wrong CRC comment", [&](const fs::path& p) {
             // The members are intact and the total is off by one, so nothing but the comment can
             // give this archive away.
             const wxString wrong = CBlockMembers::FormatComment(CrcTotal(members) + 1);
             WriteZip(p, members, &wrong);
         }, vgf::ERR_OPEN_FILE_READ},
        {"no comment", [&](const fs::path& p) { WriteZip(p, members); }, vgf::ERR_OPEN_FILE_READ},
        {"more members than a recording has", [&](const fs::path& p) {
             WriteZipWithTotal(p, with([&](auto& m) {
                 // Starting at the 6 members present and running up to and including MAX_MEMBERS
                 // leaves MAX_MEMBERS + 1 in all, the smallest number that is too many. These
                 // names are not acceptable either, yet ERR_INVALID_BLOCK is not the code
                 // expected: the count has to be judged before the names.
                 for (size_t i = m.size(); i <= CBlockMembers::MAX_MEMBERS; ++i)
                     m.push_back({"later" + std::to_string(i) + ".txt", ""});
             }));
         }, vgf::ERR_OPEN_FILE_READ},
        {"channel member inflating beyond the machine's memory", [&](const fs::path& p) {
             // Three million values (factor 1): 30 MB that deflate to about 30 KB
             // and ask for 12 MB of samples.
             std::string channel(128 + 10 * size_t{3000000}, '\0');
             channel[0] = 1;
             WriteZipWithTotal(p, with([&](auto& m) { m[1].bytes = channel; }));
         }, vgf::ERR_INSUFFICIENT_MEMORY},
        {"decimated channel beyond the machine's memory", [&](const fs::path& p) {
             // Factor 1000 over 100 000 values: a member of about a kilobyte that
             // asks for 400 MB of samples.
             std::string channel(128 + 10 * 100000, '\0');
             // The factor is stored low byte first: E8 03 is 0x03E8, or 1000. The file inflates to
             // 1 000 128 bytes, within the 8 MiB a reader may claim, so the refusal has to come
             // from the expanded count of 100 000 * 1000 samples.
             channel[0] = static_cast<char>(0xE8);
             channel[1] = 0x03;
             WriteZipWithTotal(p, with([&](auto& m) { m[1].bytes = channel; }));
         }, vgf::ERR_INSUFFICIENT_MEMORY},
    };

    // What is loaded already: one block in its folder.
    std::vector<std::unique_ptr<CBlock>> blocks;
    // Loaded before the memory limit is set, so the limit bears on the cases and not on this
    // block.
    ASSERT_TRUE(CBlockMembers::LoadBlocks(good.string(), root.string(), blocks).Ok());
    ASSERT_EQ(blocks.size(), 1u);
    const CBlock* before = blocks[0].get();
    const std::vector<float> samplesBefore = Samples(*before->GetChannels()[0]);
    const std::string fileBefore = ReadFile(root / "blk0" / "CH000.dat");
    const std::string marksBefore = ReadFile(root / "blk0" / "marks.txt");

    // The machine has 16 MiB to give (a reader may claim half: 8 MiB, 2 097 152 samples).
    CMemoryClaim::SetAvailableForTesting(uint64_t{16} << 20);
    for (const Case& c : cases)
    {
        const fs::path bad = dir.Path() / "bad.kymdata";
        c.make(bad);
        const CBlockLoadResult result = CBlockMembers::LoadBlocks(bad.string(), root.string(), blocks);
        EXPECT_EQ(result.code, c.code) << c.what << ": " << result.detail.utf8_string();
        EXPECT_FALSE(result.detail.empty()) << c.what;
        // Has to be an ASSERT, because the checks that follow index blocks[0].
        ASSERT_EQ(blocks.size(), 1u) << c.what;
        // The same object must still be there; an equal block loaded anew would not do, since
        // callers may hold pointers to the old one.
        EXPECT_EQ(blocks[0].get(), before) << c.what;
        EXPECT_EQ(Samples(*blocks[0]->GetChannels()[0]), samplesBefore) << c.what;
        EXPECT_EQ(ReadFile(root / "blk0" / "CH000.dat"), fileBefore) << c.what;
        EXPECT_EQ(ReadFile(root / "blk0" / "marks.txt"), marksBefore) << c.what;
        // From root/blk0 the name "blk0/../ab.dat" would lead to the root itself; the next check
        // looks one level higher, in case the path was resolved from the root.
        EXPECT_FALSE(fs::exists(root / "ab.dat")) << c.what;
        EXPECT_FALSE(fs::exists(dir.Path() / "ab.dat")) << c.what;
        EXPECT_FALSE(fs::exists(root / "blk5")) << c.what;
        size_t entries = 0;
        for ([[maybe_unused]] const auto& e : fs::directory_iterator(root))
            ++entries;
        // Counting the entries also catches a staging folder left behind by a failed load,
        // whatever its name.
        EXPECT_EQ(entries, 1u) << c.what << ": only blk0 stays in the root";
    }
    // Later tests in the same process must not run under the 16 MiB set above.
    CMemoryClaim::SetAvailableForTesting(0);
}

// A file read ahead says how many channels its largest block records before the
// read is done, and its blocks are those a load without it gives; a file that
// cannot be read says none.
TEST(BlockMembersTest, AFileReadAheadCountsTheChannelsOfItsLargestBlock)
{
    CTempDir dir;
    std::vector<std::unique_ptr<CBlock>> originals;
    originals.push_back(MakeBlock(0, dir.Path() / "rec" / "blk0", 40, 250.0));
    // The blocks have 3, 5 and 2 channels. The largest stands in the middle, so an answer taken
    // from the first or the last block would be wrong.
    originals.push_back(MakeBlock(1, dir.Path() / "rec" / "blk1", 25, 1000.0, 0b1111));
    originals.push_back(MakeBlock(2, dir.Path() / "rec" / "blk2", 30, 500.0, 0b0001));
    std::vector<CBlock*> list{originals[0].get(), originals[1].get(), originals[2].get()};
    const fs::path file = dir.Path() / "doc.kymdata";
    ASSERT_EQ(CBlockMembers::SaveBlocks(file.string(), list), 0);

    CBlockPrefetch ahead(file.string(), (dir.Path() / "ahead").string());
    EXPECT_EQ(ahead.MostChannelsOfABlock(), 5u) << "four inputs and the output of the second block";
    std::vector<std::unique_ptr<CBlock>> loaded;
    // Take moves the blocks already read into `loaded`; it is given the archive's path again and
    // must answer true for the file that was read ahead.
    ASSERT_TRUE(ahead.Take(file.string(), loaded));
    ASSERT_EQ(loaded.size(), 3u);
    for (size_t n = 0; n < loaded.size(); ++n)
    {
        ASSERT_EQ(loaded[n]->GetChannels().size(), originals[n]->GetChannels().size()) << n;
        for (size_t c = 0; c < loaded[n]->GetChannels().size(); ++c)
            EXPECT_EQ(Samples(*loaded[n]->GetChannels()[c]), Samples(*originals[n]->GetChannels()[c])) << n << " " << c;
    }

    // The bytes begin with the signature of a zip entry but have no directory behind it, so
    // looking at the first four bytes is not enough to accept the file.
    WriteFile(dir.Path() / "not.kymdata", "PK\x03\x04 not an archive");
    CBlockPrefetch none((dir.Path() / "not.kymdata").string(), (dir.Path() / "ahead2").string());
    EXPECT_EQ(none.MostChannelsOfABlock(), 0u);
}

TEST(BlockMembersTest, SingleMembersIntoAFolder)
{
    CTempDir dir;
    const fs::path zipPath = dir.Path() / "m.zip";
    std::string channelFile;
    {
        // A real channel writes the file, so the member holds valid channel data and not just any
        // bytes.
        CDataChannel ch(5);
        ch.AppendScaledValue(1.5);
        ASSERT_EQ(ch.WriteChannelFile(dir.Str(), false), 0);
        channelFile = ReadFile(dir.Path() / "CH005.dat");
    }
    // No comment is given: the members are fed to the block one at a time here, and these calls
    // succeed without a CRC total.
    WriteZip(zipPath, {{"blk0/CH005.dat", channelFile}, {"blk0/marks.txt", "Header only\r\n"},
                       {"blk0/../escape.txt", "x"}});

    CBlock block(0);
    // An old mark must be present, or the emptied list checked below would prove nothing.
    block.AddMark("old", 1, -1);
    const fs::path folder = dir.Path() / "cur_file" / "blk0";
    wxFFileInputStream file(zipPath.string());
    wxZipInputStream zip(file);
    std::vector<int32_t> results;
    // ReadDataFromZippedFile reads from the stream's current entry, so it must be called before
    // GetNextEntry moves on. The refused third name must not disturb what the first two left.
    for (std::unique_ptr<wxZipEntry> e(zip.GetNextEntry()); e; e.reset(zip.GetNextEntry()))
        results.push_back(block.ReadDataFromZippedFile(zip, e->GetInternalName(), folder.string()));
    EXPECT_EQ(results, (std::vector<int32_t>{0, 0, vgf::ERR_INVALID_BLOCK}));
    // A channel file no real channel names is only extracted.
    EXPECT_EQ(ReadFile(folder / "CH005.dat"), channelFile);
    EXPECT_TRUE(block.GetChannels().empty());
    // A marks member holding only its header empties the list and the folder file.
    EXPECT_TRUE(block.GetMarks().empty());
    CBlock header;
    const std::string marksFile = ReadFile(folder / "marks.txt");
    EXPECT_FALSE(marksFile.empty());
    // The first line end is also the last two bytes, so the file holds the header line and nothing
    // after it.
    EXPECT_EQ(marksFile.find("\r\n"), marksFile.size() - 2) << "one line";
    // "blk0/../escape.txt" would land here if the dots were followed, or in the folder itself,
    // checked next, if they were merely stripped.
    EXPECT_FALSE(fs::exists(dir.Path() / "cur_file" / "escape.txt"));
    EXPECT_FALSE(fs::exists(folder / "escape.txt"));
}

TEST(BlockMembersTest, PointCountIsBoundedByTheSamplesLoaded)
{
    CTempDir dir;
    auto block = MakeBlock(0, dir.Path() / "rec" / "blk0", 12, 100.0);
    // Set after MakeBlock has written 12 values to each channel file, so just the settings text
    // carries the large number. It still fits a signed 32-bit integer, so parsing it does not
    // limit it.
    block->SetPointCount(2000000000);  // far more than the channel files hold
    const fs::path file = dir.Path() / "big.kymdata";
    std::vector<CBlock*> list{block.get()};
    ASSERT_EQ(CBlockMembers::SaveBlocks(file.string(), list), 0);
    std::vector<std::unique_ptr<CBlock>> loaded;
    ASSERT_TRUE(CBlockMembers::LoadBlocks(file.string(), (dir.Path() / "cur").string(), loaded).Ok());
    EXPECT_EQ(loaded[0]->GetPointCount(), 12);
}

TEST(BlockMembersTest, TimeRangeExportShiftsSamplesMarksAndStart)
{
    CTempDir dir;
    auto block = MakeBlock(0, dir.Path() / "blk0", 1000, 100.0);
    // Leaves two marks whose fate is easy to tell: at 100 points a second the range from second 2
    // covers points 200 to 699, so 150 is outside and 250 inside.
    block->GetMarks().clear();
    block->AddMark("before", 150, -1);
    block->AddMark("inside", 250, -1);
    const wxDateTime start = block->GetStartTime();
    // Gaze samples travel with the range whole, with their own start time.
    CGazePointData& gaze = block->GetGazeData();
    gaze.m_start_time = start + wxTimeSpan::Milliseconds(500);
    for (int i = 0; i < 4; ++i)
    {
        CGazeSample sample;
        sample.m_time = 1.0f + static_cast<float>(i);
        sample.m_x = 0.25f * static_cast<float>(i);
        gaze.m_samples.push_back(sample);
    }

    const fs::path out = dir.Path() / "range.kymdata";
    double from = 2.0, remaining = 5.0;
    uint32_t crc = 0;
    {
        wxFFileOutputStream file(out.string());
        wxZipOutputStream zip(file);
        // `from`, `remaining` and `crc` are passed in and changed by the call. The CRC total
        // starts at 0 and must go into the comment afterwards, or the load below would refuse the
        // archive.
        EXPECT_EQ(block->WriteSegmentToZippedFile(zip, CBlockMembers::Prefix(0), from, remaining, crc), 0);
        zip.SetComment(CBlockMembers::FormatComment(crc));
        zip.Close();
    }
    EXPECT_EQ(from, 0.0);
    // The block lasts 1000 / 100 = 10 seconds, of which 8 lie after second 2, and 5 - 8 = -3. The
    // value below zero says that the range ended inside this block; `from` is used up and becomes
    // 0.
    EXPECT_DOUBLE_EQ(remaining, -3.0);
    EXPECT_EQ(block->GetPointCount(), 1000) << "the block itself is unchanged";
    EXPECT_EQ(block->GetStartTime(), start);

    std::vector<std::unique_ptr<CBlock>> loaded;
    const CBlockLoadResult result = CBlockMembers::LoadBlocks(out.string(), (dir.Path() / "cur").string(), loaded);
    ASSERT_TRUE(result.Ok()) << result.detail.utf8_string();
    ASSERT_EQ(loaded.size(), 1u);
    const CBlock& range = *loaded[0];
    EXPECT_EQ(range.GetPointCount(), 500);
    EXPECT_EQ(range.GetStartTime(), start + wxTimeSpan::Seconds(2));
    const std::vector<float> all = Samples(*block->FindDataChannel(3));
    // The end is exclusive: 700 - 200 gives the 500 points checked above.
    EXPECT_EQ(Samples(*range.FindDataChannel(3)), std::vector<float>(all.begin() + 200, all.begin() + 700));
    // The mark at 150 is gone and the one at 250 has moved by the 200 points cut off in front, to
    // 50.
    EXPECT_EQ(View(range.GetMarks()), (std::vector<MarkView>{{"inside", 50, -1, 0}}));
    const CGazePointData& rangeGaze = loaded[0]->GetGazeData();
    // All four samples stay, even the one at 1.0, and neither their times nor the gaze start time
    // moves with the range.
    ASSERT_EQ(rangeGaze.m_samples.size(), 4u);
    EXPECT_EQ(rangeGaze.m_samples[3].m_time, 4.0f);
    EXPECT_EQ(rangeGaze.m_samples[2].m_x, 0.5f);
    EXPECT_EQ(rangeGaze.m_start_time, start + wxTimeSpan::Milliseconds(500));
}

// The gaze samples recorded with a block travel in its member "gazepoint.txt",
// under a comma-decimal locale too; a block without gaze data has no such member.
TEST(BlockMembersTest, GazeDataMember)
{
    CScopedCommaLocale locale;
    VGF_REQUIRE_COMMA_LOCALE(locale);
    CTempDir dir;
    const fs::path folder = dir.Path() / "rec" / "blk0";
    auto block = MakeBlock(0, folder, 6, 100.0);
    CGazePointData& gaze = block->GetGazeData();
    gaze.SetScreen(0, 0, 1920, 1080);
    gaze.m_start_time = wxDateTime(19, wxDateTime::Dec, 2026, 9, 0, 1, 500);
    // The caret here and in one sample's text, which also has colons, must come back unchanged, so
    // the text format has to carry such characters.
    gaze.m_tracker_name = "GP3 ^ HD";
    for (int i = 0; i < 3; ++i)
    {
        CGazeSample s;
        // The times and positions are sums of binary fractions and so exact in a float, which
        // allows equality after a trip through text.
        s.m_time = 10.5f + 0.25f * static_cast<float>(i);
        s.m_x = 0.125f * static_cast<float>(i + 1);
        s.m_y = 0.5f;
        s.m_left_pupil = 3.75f;
        s.m_user_data = i == 1 ? wxString("IMAGE:5:6:cat^1.png") : wxString("COLOR:RED");
        gaze.m_samples.push_back(s);
    }
    const fs::path file = dir.Path() / "g.kymdata";
    std::vector<CBlock*> list{block.get()};
    ASSERT_EQ(CBlockMembers::SaveBlocks(file.string(), list), 0);
    const std::vector<std::string> names = MemberNames(file);
    EXPECT_EQ(names.back(), "blk0/gazepoint.txt");
    std::vector<std::unique_ptr<CBlock>> loaded;
    const fs::path root = dir.Path() / "cur";
    ASSERT_TRUE(CBlockMembers::LoadBlocks(file.string(), root.string(), loaded).Ok());
    const CGazePointData& back = loaded[0]->GetGazeData();
    EXPECT_EQ(back.m_start_time, gaze.m_start_time);
    EXPECT_EQ(back.m_tracker_name, "GP3 ^ HD");
    EXPECT_EQ(back.m_screen_width, 1920.0f);
    ASSERT_EQ(back.m_samples.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(back.m_samples[i].m_time, gaze.m_samples[i].m_time);
        EXPECT_EQ(back.m_samples[i].m_x, gaze.m_samples[i].m_x);
        EXPECT_EQ(back.m_samples[i].m_left_pupil, 3.75f);
        EXPECT_EQ(back.m_samples[i].m_user_data, gaze.m_samples[i].m_user_data);
    }
    // Unlike the channel files, which stay in the archive, this member is written into the folder
    // by the load.
    EXPECT_TRUE(fs::exists(root / "blk0" / "gazepoint.txt"));

    // A fresh object clears the samples, the tracker name and the start time together. Saving over
    // the same archive must then drop the member.
    block->GetGazeData() = CGazePointData();
    ASSERT_EQ(CBlockMembers::SaveBlocks(file.string(), list), 0);
    const std::vector<std::string> without = MemberNames(file);
    EXPECT_EQ(std::count(without.begin(), without.end(), "blk0/gazepoint.txt"), 0);
}

// Blocks loaded into a folder on a disk that fills (a small tmpfs; where none
// can be mounted, the file-size limit): the load fails with the write that
// failed in the system's words, naming the folder's file, and its errno, both
// for a member written while the archive is read (a video) and for a channel
// file written on a worker (one whose channel the settings lack); nothing of
// the load stays behind.
TEST(BlockMembersTest, ALoadOntoADiskThatFillsKeepsTheWriteThatFailed)
{
    struct Row
    {
        const char* what;
        const char* member; // a file of the block folder larger than the disk's room
    };
    const Row rows[] = {{"a video", "vgvideo.mp4"}, {"a channel file of no channel", "CH009.dat"}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        CTempDir dir;
        const fs::path folder = dir.Path() / "rec" / "blk0";
        auto block = MakeBlock(0, folder, 6, 100.0);
        // A single file of 256 KiB exceeds the 64 KiB of room by itself. That is needed where a
        // file-size limit stands in for the small disk, as such a limit applies to each file and
        // not to their sum.
        WriteFile(folder / row.member, std::string(256 * 1024, '\x01'));
        const fs::path file = dir.Path() / "v.kymdata";
        std::vector<CBlock*> list{block.get()};
        ASSERT_EQ(CBlockMembers::SaveBlocks(file.string(), list), 0);
        const std::vector<std::string> names = MemberNames(file);
        // CH009.dat belongs to no channel in the settings, yet the saver must take it by its name,
        // unlike the stray notes.dat of the save-and-load test. Without it in the archive the load
        // would have nothing too large to write.
        ASSERT_NE(std::find(names.begin(), names.end(), std::string("blk0/") + row.member), names.end());

        CSmallDisk disk(64 * 1024);
        ASSERT_TRUE(disk.Ready());
        const fs::path root = fs::path(disk.Str()) / "cur";
        std::vector<std::unique_ptr<CBlock>> loaded;
        const CBlockLoadResult result = CBlockMembers::LoadBlocks(file.string(), root.string(), loaded);
        disk.Lift();
        EXPECT_FALSE(result.Ok());
        // A full mounted disk reports ENOSPC, a file that passes the size limit EFBIG, so the
        // error and its text depend on how the small disk was made.
        const int expected = disk.IsMounted() ? ENOSPC : EFBIG;
        EXPECT_EQ(result.writeError, expected);
        const std::string failure = result.writeFailure.utf8_string();
        // The message must name the file under the requested root and not a temporary path, since
        // that is the place a user can recognise.
        EXPECT_NE(failure.find(root.string() + "/"), std::string::npos) << failure;
        EXPECT_NE(failure.find(row.member), std::string::npos) << failure;
        EXPECT_NE(failure.find(std::string(": ") + std::strerror(expected) + "."), std::string::npos) << failure;
        EXPECT_TRUE(loaded.empty());
        // Folders may remain, but no file in them. The iterator throws if the root does not exist,
        // so the failed load has to leave the root itself in place.
        for (const auto& entry : fs::recursive_directory_iterator(root))
            EXPECT_FALSE(entry.is_regular_file()) << entry.path();
    }
}

TEST(BlockMembersTest, VideoAndOlderTextDataMembers)
{
    CTempDir dir;
    const fs::path folder = dir.Path() / "rec" / "blk0";
    auto block = MakeBlock(0, folder, 6, 100.0);
    WriteFile(folder / "data.txt", "BEGIN_HEADER\r\nEND_HEADER\r\n1 2 3\r\n");  // .dat files win
    // The length is given because the bytes start with a zero, at which a plain C string would
    // end. The check below compares these 7 bytes in full.
    WriteFile(folder / "vgvideo.mp4", std::string("\0\1video", 7));
    block->GetVideoCapture().m_time_offset = 2.5f;
    const fs::path file = dir.Path() / "v.kymdata";
    std::vector<CBlock*> list{block.get()};
    ASSERT_EQ(CBlockMembers::SaveBlocks(file.string(), list), 0);
    // data.txt lies in the folder but is not listed, because channel files are present. The video
    // and its capture settings come last.
    EXPECT_EQ(MemberNames(file), (std::vector<std::string>{"blk0/blk_setting.txt", "blk0/CH000.dat", "blk0/CH003.dat",
                                                           "blk0/CH065.dat", "blk0/marks.txt", "blk0/artifacts.txt",
                                                           "blk0/vgvideo.mp4", "blk0/videocapture.txt"}));
    std::vector<std::unique_ptr<CBlock>> loaded;
    const fs::path root = dir.Path() / "cur";
    ASSERT_TRUE(CBlockMembers::LoadBlocks(file.string(), root.string(), loaded).Ok());
    EXPECT_EQ(ReadFile(root / "blk0" / "vgvideo.mp4"), std::string("\0\1video", 7));
    EXPECT_EQ(loaded[0]->GetVideoCapture().m_time_offset, 2.5f);

    // Without channel files, an older block's text data is written and read back.
    for (const char* name : {"CH000.dat", "CH003.dat", "CH065.dat", "vgvideo.mp4"})
        fs::remove(folder / name);
    // One row holds one point, with a column for each channel in order: input 0, input 3, output
    // 0. The second row mixes a tab and a space, and both must separate values.
    WriteFile(folder / "data.txt", "BEGIN_HEADER\r\nNUM_CH_POINTS \t2\r\nEND_HEADER\r\n1 2 3\r\n4.5\t5 6\r\n");
    ASSERT_EQ(CBlockMembers::SaveBlocks(file.string(), list), 0);
    // The time offset is still 2.5, but videocapture.txt is gone along with the video file, so
    // that member goes by the file and not by the setting.
    EXPECT_EQ(MemberNames(file), (std::vector<std::string>{"blk0/blk_setting.txt", "blk0/data.txt", "blk0/marks.txt",
                                                           "blk0/artifacts.txt"}));
    // `loaded` still holds the blocks of the first load, and its root is used again; a successful
    // load replaces them.
    ASSERT_TRUE(CBlockMembers::LoadBlocks(file.string(), root.string(), loaded).Ok());
    ASSERT_EQ(loaded[0]->GetChannels().size(), 3u);
    // The first column of both rows: 1 and 4.5. Input 0 has no scaling set by MakeBlock, so its
    // values come through as written.
    EXPECT_EQ(Samples(*loaded[0]->GetChannels()[0]), (std::vector<float>{1.0f, 4.5f}));
    // Channel 3 scales its values: 0.5 x + 1.25.
    EXPECT_EQ(Samples(*loaded[0]->GetChannels()[1]), (std::vector<float>{2.25f, 3.75f}));
    EXPECT_EQ(Samples(*loaded[0]->GetChannels()[2]), (std::vector<float>{3.0f, 6.0f}));
    // The count follows the two rows read, not the 6 points the block was made with.
    EXPECT_EQ(loaded[0]->GetPointCount(), 2);
}

}  // namespace BlockMembersTestFile
