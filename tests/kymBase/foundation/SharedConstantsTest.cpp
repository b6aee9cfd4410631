/*
 * Pins the exact text of shared file filters, file names and column headings, so that a changed
 * character in one of them fails a test.
 */
#include "foundation/SharedConstants.h"

#include <gtest/gtest.h>

namespace SharedConstantsTestFile
{

TEST(SharedConstants, CompositeFiltersJoinTheirMembers)
{
    // wxWidgets filters alternate description and pattern, separated by bars, with semicolons
    // between the patterns of one entry. The first entry here covers both file types together; the
    // two after it are the same pair that the import filter consists of.
    EXPECT_EQ(OPEN_FILE_FILTER, wxT("Vellograf files (*.kymdata; *.kymset)|*.kymdata;*.kymset|"
                                    "Vellograf Data file (*.kymdata)|*.kymdata|Settings file (*.kymset)|*.kymset"));
    EXPECT_EQ(IMPORT_SETTINGS_FILE_FILTER,
              wxT("Vellograf Data file (*.kymdata)|*.kymdata|Settings file (*.kymset)|*.kymset"));
    EXPECT_EQ(SAVE_AS_FILE_FILTER,
              wxT("Vellograf Data file (*.kymdata)|*.kymdata|Settings file (*.kymset)|*.kymset|"
                  "Journal as OpenOffice Doc (*.odt)|*.odt|Journal as webpage (*.html)|*.html|"
                  "Journal as XML (*.xml)|*.xml"));
    EXPECT_EQ(PREFERENCES_FILE_FILTER, wxT("Kymra Preferences (*.kympref)|*.kympref"));
}

TEST(SharedConstants, NamesKeepTheirExactSpelling)
{
    const struct
    {
        // A reference, so each row compares the shared constant itself and not a copy of it.
        const wxString& constant;
        const char* text;
    } cases[] = {
        {ACQ_SETTING_FILE, "acq_setting.txt"}, {VIEWS_FILE, "Views.txt"},        {INFO_FILE, "info.txt"},
        {MACRO_FILE, "MacroFile"},             {MEDIA_FOLDER, "Media"},          {USER_INFO_FILE, "UserInfo.txt"},
        {JOURNAL_TABLE_FILE, "jrnl_table.txt"}, {VIDEO_FILE, "vgvideo.mp4"},     {CHANNEL_FILE_EXT, ".dat"},
        {CUR_SET_FILE, "cur_set.kymset"},      {CONFIG_FILE, "vellograf.ini"},   {TEMP_CH_SOUND_FILE, "temp_ch_sound.wav"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.constant, wxString::FromUTF8(c.text));
    EXPECT_TRUE(TUTORIAL_VIDEOS_URL.empty());
}

TEST(SharedConstants, OsbColumnsDifferOnlyInTheTimeColumn)
{
    EXPECT_EQ(OSB_COLUMN_CHOICES[1], wxT("Time (min)"));
    EXPECT_EQ(OSB_COLUMN_TITLES[1], wxT("Time(min)"));
    // Column 1 is left out because its two texts differ by one blank, "Time (min)" against
    // "Time(min)"; both are checked above. The index is printed on failure to show which column
    // broke.
    for (int i = 0; i < OSB_COLUMN_COUNT; ++i)
    {
        if (i != 1)
        {
            EXPECT_EQ(OSB_COLUMN_CHOICES[i], OSB_COLUMN_TITLES[i]) << i;
        }
    }
    EXPECT_EQ(OSB_COLUMN_TITLES[0], wxT("#"));
    EXPECT_EQ(OSB_COLUMN_TITLES[9], wxT("HRV High"));
}

}  // namespace SharedConstantsTestFile
