// The text-import dialog's preview of files no text control could lay out
// whole, reached through File > Import: a line of 20 MB and a file of many header
// lines, and bytes that are no UTF-8. The raw text shows at most 100 lines of at
// most 1000 characters each and says what it cut and that it read no further
// than its first 4 MB; the grid shows each field's first 100 characters.
#include "frame/MainFrame.h"
#include "shared/TextImportDlg.h"

#include "ScriptedFrameFixture.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/grid.h>
#include <wx/modalhook.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>
#include <wx/tokenzr.h>

#include <fstream>
#include <functional>
#include <string>

namespace TextImportPreviewTestFile
{

namespace
{
// Runs `look` on the text-import dialog once it is shown, then cancels it.
class CPreviewLook : public wxModalDialogHook
{
public:
    std::function<void(CTextImportDlg&)> look;
    int shown = 0;
    CPreviewLook() { Register(); }
    ~CPreviewLook() override { Unregister(); }

protected:
    int Enter(wxDialog* dialog) override
    {
        if (auto* preview = dynamic_cast<CTextImportDlg*>(dialog); preview && look)
        {
            ++shown;
            look(*preview);
        }
        return wxID_CANCEL;
    }
    void Exit(wxDialog*) override {}
};

// The numbers 1, 2, 3, ... joined by commas up to `bytes` bytes, without a line end.
std::string CountingLine(size_t bytes)
{
    std::string line;
    line.reserve(bytes + 16);
    for (int k = 1; line.size() < bytes; ++k)
        line += std::to_string(k) + ",";
    line.resize(bytes);
    return line;
}

struct SRow
{
    const char* what;
    std::function<void(std::ofstream&)> write;
    int start_row;           // as the spin control shows it
    size_t longest_line;     // characters of the longest line the file holds
    wxString first_cell;     // the preview grid's cell (0, 0), empty for the field of 20 MB
};

class TextImportPreviewTest : public CScriptedFrameFixture
{
protected:
    CPreviewLook m_look;
};
} // namespace

TEST_F(TextImportPreviewTest, ThePreviewCutsWhatNoTextControlCouldShow)
{
    const size_t huge = size_t{20} << 20;
    const SRow rows[] = {
        {"a line of 20 MB of numbers", [&](std::ofstream& out) { out << CountingLine(huge) << "\r\n1,2\r\n"; }, 1,
         huge, "1"},
        {"a field of 20 MB", [&](std::ofstream& out) { out << std::string(huge, '7') << "\n"; }, 1, huge, ""},
        {"1500 header lines before the data",
         [](std::ofstream& out) {
             for (int k = 1; k <= 1500; ++k)
                 out << "header " << k << "\n";
         },
         1000, 11, "header"},
        // F4 96 93 9E would be a value above U+10FFFF, no character: the bytes are
        // taken one by one (Latin-1).
        {"bytes that are no UTF-8", [](std::ofstream& out) { out << "\xF4\x96\x93\x9E,1\n"; }, 1, 6,
         wxString(wxUniChar(0xF4)) + wxUniChar(0x96) + wxUniChar(0x93) + wxUniChar(0x9E)},
    };
    int n = 0;
    for (const SRow& row : rows)
    {
        SCOPED_TRACE(row.what);
        const std::string path = (m_dir.Path() / ("long" + std::to_string(n++) + ".txt")).string();
        {
            std::ofstream out(path, std::ios::binary);
            row.write(out);
        }
        wxString raw, cell;
        m_look.shown = 0;
        m_look.look = [&](CTextImportDlg& dialog) {
            dialog.GetDelimiterBox(',')->SetValue(true);
            dialog.GetDelimiterBox(' ')->SetValue(true);
            dialog.GetStartRowCtrl()->SetValue(row.start_row);
            dialog.GetStartColumnCtrl()->SetValue(1);
            dialog.GetChannelsCtrl()->SetValue(2);
            dialog.UpdatePreview();
            raw = dialog.GetRawText()->GetValue();
            cell = dialog.GetPreviewGrid()->GetCellValue(0, 0);
        };
        m_ui_script.open_path = wxString::FromUTF8(path);
        Command(11068);
        ASSERT_EQ(m_look.shown, 1);

        size_t lines = 0, widest = 0;
        wxStringTokenizer split(raw, "\n", wxTOKEN_RET_EMPTY);
        while (split.HasMoreTokens())
        {
            const wxString line = split.GetNextToken();
            lines += line.empty() ? 0 : 1;
            widest = std::max(widest, line.length());
        }
        EXPECT_LE(lines, 103u) << "at most 100 lines and the notes of what was cut, left out and not read";
        EXPECT_LE(widest, 1000u + 6u) << "a shown line holds at most 1000 characters and its mark";
        if (row.longest_line > 1000)
        {
            EXPECT_TRUE(raw.Contains("longer than 1000 characters are shown cut")) << raw.Left(300);
            const std::string expected_start = !row.first_cell.empty() ? CountingLine(1000) : std::string(1000, '7');
            EXPECT_TRUE(raw.Contains(wxString::FromUTF8(expected_start) + " [...]")) << raw.Left(300);
            // The rows after a line of 20 MB lie beyond what the preview reads, and it says so.
            EXPECT_TRUE(raw.Contains("reads no more than the first 4 MB")) << raw.Right(300);
        }
        else if (row.start_row > 1)
        {
            EXPECT_TRUE(raw.Contains("909 lines not shown")) << raw.Left(300);
            EXPECT_TRUE(raw.StartsWith("header 1\nheader 2\n")) << raw.Left(300);
            EXPECT_TRUE(raw.EndsWith("header 1009\n")) << raw.Right(300);
        }
        else
            EXPECT_EQ(raw, row.first_cell + ",1\n");
        if (!row.first_cell.empty())
            EXPECT_EQ(cell, row.first_cell);
        else
            EXPECT_EQ(cell, wxString(std::string(100, '7')) + "...");
    }
}

}  // namespace TextImportPreviewTestFile
