// Entry of the base-library tests: the toolkit's base services (strings,
// conversions, streams, date-times) are initialised once; no display is needed.
#include <gtest/gtest.h>
#include <wx/init.h>
#include <clocale>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    wxInitializer init;
    if (!init.IsOk())
        return 2;
    std::setlocale(LC_ALL, "C");
    return RUN_ALL_TESTS();
}
