/*
 * Writes a small zip archive holding an info.txt entry, then builds a tree item from its path and
 * checks the aim read from it; an empty path or an absent file must give an empty aim.
 */
#include "shared/SettingTreeItemData.h"

#include "support/FileBytes.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

namespace SettingTreeItemDataTestFile
{

TEST(SettingTreeItemData, ReadsTheInformationOfItsFile)
{
    CTempDir dir;
    const std::string path = (dir.Path() / "ecg.kymset").string();
    {
        wxFFileOutputStream file(wxString::FromUTF8(path), wxT("wb"));
        // Declared after the file, so it is destroyed first and can still write the archive's
        // directory before the file closes.
        wxZipOutputStream zip(file);
        zip.PutNextEntry(wxT("info.txt"));
        const std::string block = "BEGIN_DOC_INFO\r\nAUTHOR^ Kim\r\nBEGIN_AIM\r\nHeart\r\nEND_AIM\r\nEND_DOC_INFO\r\n";
        zip.Write(block.data(), block.size());
    }
    // The CRLF after "Heart" comes back as a single newline.
    const struct
    {
        std::string path;
        const wchar_t* aim;
    } cases[] = {{path, L"Heart\n"}, {"", L""}, {(dir.Path() / "none.kymset").string(), L""}};
    for (const auto& c : cases)
    {
        CSettingTreeItemData data(wxString::FromUTF8(c.path), wxT("Label"));
        EXPECT_EQ(data.m_path, wxString::FromUTF8(c.path));
        EXPECT_EQ(data.m_label, wxString(wxT("Label")));
        EXPECT_EQ(data.m_info.GetAim(), wxString(c.aim)) << c.path;
    }
}

}  // namespace SettingTreeItemDataTestFile
