/*
 * Checks the folder lookups, the data separators and the palette colours. The folder tests point
 * the installation folder at a temporary directory through a scoped guard, then read the folders
 * derived from it. The separator and palette tests walk tables of expected values and include
 * indices outside the valid range, which must give a fallback.
 */
#include "foundation/Colours.h"
#include "foundation/Folders.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <filesystem>

namespace FoldersTestFile
{

TEST(Folders, InstallationFolderComesFromTheExecutable)
{
    const wxString folder = GetInstallationFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_FALSE(folder.EndsWith(wxT("/")));
    EXPECT_TRUE(std::filesystem::is_directory(folder.ToStdString()));
    EXPECT_FALSE(folder.Contains(wxT("C:/")));
}

TEST(Folders, FirmwareAndSimulationFoldersFollowTheInstallationFolder)
{
    CTempDir dir;
    const wxString install = wxString::FromUTF8(dir.Str());
    {
        CScopedInstallationFolder guard(install);
        EXPECT_EQ(GetInstallationFolder(), install);
        // Not checked for existence.
        EXPECT_EQ(GetSimulationFilesFolder(), install + wxT("/sim_files"));
        // Without a firmware sub-folder the installation folder itself serves.
        EXPECT_EQ(GetFirmwareFolder(), install);
        std::filesystem::create_directory(dir.Path() / "firmware");
        EXPECT_EQ(GetFirmwareFolder(), install + wxT("/firmware"));
    }
    // The override ends with the guard's scope, so the temporary folder must no longer be reported
    // here.
    EXPECT_NE(GetInstallationFolder(), install);

    // The trailing slash is dropped, and with no such directory on disk the firmware folder comes
    // back empty.
    CScopedInstallationFolder missing(install + wxT("/does-not-exist/"));
    EXPECT_EQ(GetInstallationFolder(), install + wxT("/does-not-exist"));
    EXPECT_EQ(GetFirmwareFolder(), wxString());
}

TEST(Folders, DataSeparatorsByChoice)
{
    const char* expected[] = {"    ", "\t", ", ", "; ", ": "};
    // The expected table holds five entries, so a DATA_SEPARATOR_COUNT above 5 would read past its
    // end.
    for (int i = 0; i < DATA_SEPARATOR_COUNT; ++i)
    {
        EXPECT_EQ(DATA_SEPARATORS[i], wxString::FromUTF8(expected[i])) << i;
        EXPECT_EQ(GetDataSeparator(i), DATA_SEPARATORS[i]) << i;
    }
    // A choice read from a damaged file falls back to the tab.
    EXPECT_EQ(GetDataSeparator(-1), wxT("\t"));
    EXPECT_EQ(GetDataSeparator(5), wxT("\t"));
}

TEST(Colours, PaletteLookup)
{
    const struct
    {
        int index;
        unsigned char r, g, b;
    } cases[] = {
        {0, 128, 0, 0}, {5, 9, 49, 69}, {6, 16, 120, 150}, {14, 150, 0, 150},
        {17, 128, 128, 0}, {19, 128, 128, 0}, {31, 32, 32, 32}, {32, 0, 0, 255}, {1000, 0, 0, 255}, {-1, 0, 0, 255},
    };
    for (const auto& c : cases)
    {
        const wxColour* colour = GetPaletteColour(c.index);
        ASSERT_NE(colour, nullptr);
        EXPECT_EQ(*colour, wxColour(c.r, c.g, c.b)) << c.index;
        EXPECT_EQ(colour->Alpha(), wxALPHA_OPAQUE);
    }
    // Comparing addresses shows that a valid index yields the table's own entry and that 32 and
    // 1000 share one fallback object.
    EXPECT_EQ(GetPaletteColour(3), &PALETTE_COLOURS[3]);
    EXPECT_EQ(GetPaletteColour(32), GetPaletteColour(1000));
}

}  // namespace FoldersTestFile
