// A block's video ("vgvideo.mp4") and its reference ("videocapture.txt") are
// members of the data file: they survive a save and an open, and the packing of
// the buffer folder after a crash. Two chart blocks of 10 s at 100 Hz; block 1
// has the video of tests/fixtures/video/vgvideo-5s.mp4, begun 2.5 s after the
// block and corrected by -0.25 s.
#include "document/CrashDataCollector.h"
#include "Vellograf/document/TempDocumentFixture.h"

#include "data/VideoCaptureData.h"
#include "datamodule/DataModule.h"
#include "kymBase/datamodule/CountingBlocks.h"
#include "kymBase/datamodule/RecordingOracle.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>
#include <wx/ffile.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>

namespace VideoMembersTestFile
{
namespace fs = std::filesystem;

std::string Bytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::set<std::string> MemberNames(const fs::path& archive)
{
    std::set<std::string> names;
    wxFFileInputStream file(archive.string());
    wxZipInputStream zip(file);
    for (std::unique_ptr<wxZipEntry> entry(zip.GetNextEntry()); entry; entry.reset(zip.GetNextEntry()))
        names.insert(entry->GetInternalName().utf8_string());
    return names;
}

class VideoMembersTest : public CTempDocumentFixture
{
protected:
    void SetUp() override
    {
        CTempDocumentFixture::SetUp();
        ASSERT_EQ(Module().Reset(), 0);
        for (int b = 0; b < 2; ++b)
            AppendCountingBlock(Module(), m_dir, b, 1000).GetAcquisitionSettings().SetStartTime(
                wxDateTime(1, wxDateTime::Mar, 2024, 9, 0, 10 * b, 0));
        CAcquisitionSettings settings = Module().GetAcquisitionSettings();
        recording_oracle::SelectThreeChannels(settings, 100.0);
        m_doc->SetAcquisitionSettings(settings, false, true);
        m_video = fs::path(FixturesFolder()) / "video" / "vgvideo-5s.mp4";
        fs::copy_file(m_video, m_dir.Path() / "blk1" / "vgvideo.mp4");
        CVideoCaptureData& video = Block(1).GetVideoCapture();
        video.m_start_time = wxDateTime(1, wxDateTime::Mar, 2024, 9, 0, 12, 500);
        video.m_time_offset = -0.25f;
        Module().UpdateVideoRecords();
    }

    COnlineBlock& Block(int b) { return *std::next(Module().GetBlockList().begin(), b); }

    // Block 1 carries the video and its reference; block 0 neither.
    void ExpectVideoInBlockOne(const char* road)
    {
        ASSERT_EQ(Module().GetBlockList().size(), 2u) << road;
        const CVideoCaptureData& video = Block(1).GetVideoCapture();
        EXPECT_EQ(video.m_start_time, wxDateTime(1, wxDateTime::Mar, 2024, 9, 0, 12, 500)) << road;
        EXPECT_FLOAT_EQ(video.m_time_offset, -0.25f) << road;
        // 2.5 s - 0.25 s into block 1.
        EXPECT_FLOAT_EQ(video.m_block_video_start, 2.25f) << road;
        ASSERT_FALSE(video.m_file.empty()) << road;
        EXPECT_EQ(Bytes(video.m_file.ToStdString()), Bytes(m_video)) << road;
        EXPECT_TRUE(Block(0).GetVideoCapture().m_file.empty()) << road;
    }

    fs::path m_video;
};

TEST_F(VideoMembersTest, VideoAndReferenceSurviveSaveOpenAndCrashRecovery)
{
    const fs::path file = m_dir.Path() / "video.kymdata";
    ASSERT_EQ(m_doc->SaveFile(file.string(), false, true), 0) << m_doc->GetLastFileError();
    const std::set<std::string> names = MemberNames(file);
    EXPECT_EQ(names.count("blk1/vgvideo.mp4"), 1u);
    EXPECT_EQ(names.count("blk1/videocapture.txt"), 1u);
    EXPECT_EQ(names.count("blk0/vgvideo.mp4"), 0u);
    EXPECT_EQ(names.count("blk0/videocapture.txt"), 0u);

    Module().GetBlockList().clear();
    ASSERT_EQ(m_doc->LoadFile(file.string(), nullptr, true, false), 0) << m_doc->GetLastFileError();
    ExpectVideoInBlockOne("open");
    // The block folder holds the reference as the member had it.
    const fs::path folder = Block(1).GetWorkingFolder().ToStdString();
    EXPECT_EQ(Bytes(folder / "videocapture.txt"), "BEGIN_VIDEOCAPTURE_DATA_SETTINGS\r\n"
                                                  "STARTTIME^2024-03-01^09:00:12^500\r\n"
                                                  "VIDEOCAPTURE_TIME_OFFSET^-0.2500000000000000^\r\n"
                                                  "END_VIDEOCAPTURE_DATA_SETTINGS \r\n");

    // A crash: the buffer folder with the opened blocks is packed into a data
    // file, which opens with the video and its reference.
    const fs::path settingsFile = m_dir.Path() / "settings.kymset";
    ASSERT_EQ(m_doc->SaveFile(settingsFile.string(), true, false), 0);
    const fs::path crash = m_dir.Path() / "crash_data.kymdata";
    {
        wxFFileOutputStream out(crash.string());
        const CCrashDataCollector::CResult result =
            CCrashDataCollector::Write(out, Module().GetBlockFilesFolder(), Bytes(settingsFile));
        ASSERT_TRUE(result.complete);
        EXPECT_EQ(result.packed.count("blk1/vgvideo.mp4"), 1u);
        EXPECT_EQ(result.packed.count("blk1/videocapture.txt"), 1u);
        ASSERT_TRUE(out.Close());
    }
    Module().GetBlockList().clear();
    ASSERT_EQ(m_doc->LoadFile(crash.string(), nullptr, true, false), 0) << m_doc->GetLastFileError();
    ExpectVideoInBlockOne("crash recovery");
}
} // namespace VideoMembersTestFile
