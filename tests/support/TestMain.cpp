// Entry of the base-library tests: the toolkit's base services (strings,
// conversions, streams, date-times) are initialised once; no display is needed.
// The recordings' data modules do not look at the room of the machine's disk
// (a nearly full disk would warn in every test that records): the tests of that
// warning give their own.
#include "datamodule/DataModule.h"

#include <gtest/gtest.h>
#include <wx/init.h>
#include <clocale>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    CDataModule::SetDefaultDiskRoomSourceForTesting([](const wxString&) { return std::optional<uint64_t>(); });
    wxInitializer init;
    if (!init.IsOk())
        return 2;
    std::setlocale(LC_ALL, "C");
    return RUN_ALL_TESTS();
}
