// The simulation file writer: header words, sample words packed from millivolts,
// clipping, and a failed write that leaves the old file as it was.
#include "channels/SimulationFile.h"

#include "foundation/SampleStore.h"
#include "support/FileBytes.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace SimulationFileTestFile
{

TEST(SimulationFileTest, PackedSamples)
{
    struct Case
    {
        float one, two;
        uint32_t word;
    };
    const std::vector<Case> cases = {
        {0.0f, 0.0f, 0x00000000u},
        {1.0f, 0.0f, 0x000003E8u},          // 1000 uV
        {-1.0f, 2.0f, 0x07D0FC18u},         // -1000 = 0xFC18, 2000 = 0x07D0
        {0.0015f, -0.0015f, 0xFFFE0002u},   // 1.5 and -1.5 uV: halves away from zero
        {40.0f, -40.0f, 0x80007FFFu},       // held to the 16-bit range
        {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), 0x7FFF0000u},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SimulationFile::PackSample(c.one, c.two), c.word) << c.one << " " << c.two;
}

TEST(SimulationFileTest, WritesHeaderAndSamplesAndRefuses)
{
    CTempDir dir;
    const auto path = dir.Path() / "a.kymsim";
    const CSampleStore one{1.0f, 2.0f, 3.0f};
    // Three samples from sample 1 on: the store's last two, then 0 past its end.
    ASSERT_EQ(SimulationFile::Write(wxString(path.string()), 500, 3, 1, &one, nullptr), 0);
    const std::string expected = std::string("\xF4\x01\0\0\x01\0\0\0\x03\0\0\0", 12) + std::string(20, '\0') +
                                 std::string("\xD0\x07\0\0\xB8\x0B\0\0\0\0\0\0", 12);
    EXPECT_EQ(test_files::ReadFile(path), expected);

    // Nothing to write: the old file stays.
    EXPECT_EQ(SimulationFile::Write(wxString(path.string()), 500, 0, 0, &one, nullptr), 20);
    EXPECT_EQ(SimulationFile::Write(wxString(path.string()), 500, 3, 0, nullptr, &one), 20);
    EXPECT_EQ(SimulationFile::Write(wxString(path.string()), 0, 3, 0, &one, nullptr), 20);
    EXPECT_EQ(SimulationFile::Write(wxString(path.string()), 500, 3, -1, &one, nullptr), 20);
    EXPECT_EQ(test_files::ReadFile(path), expected);

    // A folder that does not exist cannot take the file.
    EXPECT_EQ(SimulationFile::Write(wxString((dir.Path() / "no" / "b.kymsim").string()), 500, 3, 0, &one, nullptr), 15);
}

}  // namespace SimulationFileTestFile
