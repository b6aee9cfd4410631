// The run-time probe of the FTDI library: absence is reported, never fatal.
#include "platform/FtdiLibrary.h"

#include <gtest/gtest.h>

namespace FtdiLibraryTestFile
{

TEST(FtdiLibrary, AbsentOrIncompleteLibraryIsReportedAndLeftUnused)
{
    EXPECT_EQ(ProbeFtdiLibrary("libvgf-no-such-library.so"), wxString("libvgf-no-such-library.so not found\n"));
    EXPECT_FALSE(g_ftdi_available.load());
    // A library that loads but is not the FTDI one.
    EXPECT_EQ(ProbeFtdiLibrary("libc.so.6"), wxString("libc.so.6 missing FT_Open\n"));
    EXPECT_FALSE(g_ftdi_available.load());
}

}  // namespace FtdiLibraryTestFile
