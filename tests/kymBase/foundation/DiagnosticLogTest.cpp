/*
 * Checks that the diagnostic log appends text to a file while a path is set, and does nothing
 * while the path is empty.
 */
#include "foundation/DiagnosticLog.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <fstream>
#include <sstream>

namespace DiagnosticLogTestFile
{

namespace {
std::string Contents(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The log path outlives a test, so it is cleared on every way out. Declared after the CTempDir,
// the object is destroyed first, while the folder still exists.
struct CLogPathReset
{
    ~CLogPathReset() { SetDiagnosticLogPath(wxString()); }
};
} // namespace

TEST(DiagnosticLog, AppendsEachCallWhileAPathIsSet)
{
    CTempDir dir;
    CLogPathReset reset;
    const auto file = dir.Path() / "vgf.log";

    SetDiagnosticLogPath(wxString());
    EXPECT_FALSE(IsDiagnosticLogOn());
    // With logging off, a write counts as success although no file appears.
    EXPECT_TRUE(WriteDiagnosticLog(wxT("nothing\n")));
    EXPECT_FALSE(std::filesystem::exists(file));

    { std::ofstream(file, std::ios::binary) << "earlier\n"; }
    SetDiagnosticLogPath(wxString::FromUTF8(file.string()));
    EXPECT_TRUE(IsDiagnosticLogOn());
    EXPECT_EQ(GetDiagnosticLogPath(), wxString::FromUTF8(file.string()));
    EXPECT_TRUE(WriteDiagnosticLog(wxT("CSettingGroup::LoadFile \t")));
    EXPECT_TRUE(WriteDiagnosticLog(wxString::FromUTF8("/x/\xC2\xB5.kymgrp \n")));
    EXPECT_TRUE(WriteDiagnosticLog(wxT("CSettingGroup::LoadFile Exit\n")));
    EXPECT_EQ(Contents(file), "earlier\nCSettingGroup::LoadFile \t/x/\xC2\xB5.kymgrp \nCSettingGroup::LoadFile Exit\n");

    // The parent folder does not exist and is not created, so the write reports failure.
    SetDiagnosticLogPath(wxString::FromUTF8((dir.Path() / "missing" / "vgf.log").string()));
    EXPECT_FALSE(WriteDiagnosticLog(wxT("lost\n")));
}

}  // namespace DiagnosticLogTestFile
