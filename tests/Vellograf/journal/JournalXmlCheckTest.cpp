// The check of the journal's rich-text XML before the toolkit reads it: what
// the toolkit's own writer makes passes and reads back; tables whose counts do
// not match their cells, pictures whose headers declare more pixels than any
// screen shows or whose data is not hexadecimal, document types and deep
// nesting are refused with the reason.
// The hostile files are written by hand here; the pictures' headers follow the
// PNG and JPEG layouts (big-endian sizes after "IHDR" and in the frame header).
#include "journal/JournalPanel.h"
#include "journal/JournalXmlCheck.h"

#include <gtest/gtest.h>
#include <wx/image.h>
#include <wx/mstream.h>
#include <wx/richtext/richtextbuffer.h>
#include <wx/richtext/richtextxml.h>

#include <string>

namespace JournalXmlCheckTestFile
{
const std::string HEAD = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<richtext version=\"1.0.0.0\" "
                         "xmlns=\"http://www.wxwidgets.org\"><paragraphlayout>";
const std::string TAIL = "</paragraphlayout></richtext>\n";

std::string Cells(int n)
{
    std::string cells;
    for (int i = 0; i < n; ++i)
        cells += "<cell><paragraphlayout><paragraph><text>1</text></paragraph></paragraphlayout></cell>";
    return cells;
}

std::string Table(const std::string& rows, const std::string& cols, int cells)
{
    return HEAD + "<table rows=\"" + rows + "\" cols=\"" + cols + "\">" + Cells(cells) + "</table>" + TAIL;
}

std::string Image(const std::string& type, const std::string& hex)
{
    return HEAD + "<image imagetype=\"" + type + "\"><data>" + hex + "</data></image>" + TAIL;
}

// A PNG signature and header chunk declaring the size (the rest is left out:
// the check must not need it).
std::string PngHex(const char* widthHex, const char* heightHex)
{
    return std::string("89504E470D0A1A0A0000000D49484452") + widthHex + heightHex + "0806000000";
}

TEST(JournalXmlCheck, WhatTheToolkitWritesPassesAndReadsBack)
{
    wxInitAllImageHandlers();
    CJournalPanel::RegisterFileHandlers();
    wxRichTextBuffer buffer;
    buffer.AddParagraph(wxS("Drug A given"));
    auto* table = new wxRichTextTable(&buffer);
    table->CreateTable(2, 3);
    table->GetCell(1, 2)->AddParagraph(wxS("1,5"));
    buffer.AppendChild(table);
    wxImage picture(5, 4);
    picture.SetRGB(2, 2, 200, 0, 0);
    buffer.AddImage(picture);
    wxMemoryOutputStream out;
    wxRichTextXMLHandler writer;
    ASSERT_TRUE(writer.SaveFile(&buffer, out));
    std::string bytes(out.GetSize(), '\0');
    out.CopyTo(bytes.data(), bytes.size());
    ASSERT_NE(bytes.find("<table"), std::string::npos);
    ASSERT_NE(bytes.find("imagetype=\"15\""), std::string::npos);

    wxString error;
    EXPECT_TRUE(journal_xml::CheckJournalXml(bytes, error)) << error;
    wxRichTextBuffer back;
    wxMemoryInputStream in(bytes.data(), bytes.size());
    ASSERT_TRUE(back.LoadFile(in, wxRICHTEXT_TYPE_XML));
    EXPECT_NE(back.GetText().Find(wxS("Drug A given")), wxNOT_FOUND);
}

TEST(JournalXmlCheck, RefusesWhatTheToolkitWouldTrust)
{
    struct SCase
    {
        const char* name;
        std::string bytes;
        bool passes;
        const char* reason; // a part of the error text
    };
    std::string deep = HEAD;
    for (int i = 0; i < 200; ++i)
        deep += "<paragraphlayout>";
    for (int i = 0; i < 200; ++i)
        deep += "</paragraphlayout>";
    deep += TAIL;
    const SCase cases[] = {
        {"a table of matching cells", Table("2", "3", 6), true, ""},
        {"an empty table", Table("0", "0", 0), true, ""},
        {"rows at the integer's limit (took 22 GB in the toolkit)", Table("2147483647", "1", 1), false, "rows"},
        {"a negative column count", Table("1", "-1", 1), false, "columns"},
        {"a count with letters", Table("2x", "1", 2), false, "rows"},
        {"a table larger than its limit", Table("1000", "1000", 0), false, "larger than"},
        {"fewer cells than rows times columns", Table("2", "2", 3), false, "holds 3 cells"},
        {"more cells than rows times columns", Table("1", "1", 2), false, "holds 2 cells"},
        {"a table holding a paragraph among its cells",
         HEAD + "<table rows=\"1\" cols=\"1\"><paragraph/>" + Cells(1) + "</table>" + TAIL, false, "\"paragraph\""},
        {"text between a table's cells (the toolkit then looked a cell up past its list)",
         HEAD + "<table rows=\"1\" cols=\"2\">" + Cells(1) + "^^^" + Cells(1) + "</table>" + TAIL, false,
         "text between"},
        {"blanks between a table's cells", HEAD + "<table rows=\"1\" cols=\"2\">" + Cells(1) + "\n  " + Cells(1) +
         "</table>" + TAIL, true, ""},
        {"a PNG of 64 by 64", Image("15", PngHex("00000040", "00000040")), true, ""},
        {"a PNG declaring 100000 by 100000", Image("15", PngHex("000186A0", "000186A0")), false, "100000 by 100000"},
        {"a PNG declaring 16385 by 1", Image("15", PngHex("00004001", "00000001")), false, "16385 by 1"},
        {"a JPEG declaring 65535 by 65535", Image("17", "FFD8FFE000104A46494600010100000100010000FFC0001108FFFFFFFF03"),
         false, "65535 by 65535"},
        {"a JPEG of 640 by 480", Image("17", "FFD8FFC000110801E0028003"), true, ""},
        {"picture data with a letter that is no hexadecimal digit (the toolkit asserted)",
         Image("15", PngHex("00000040", "00000040") + "G0"), false, "\"G\""},
        {"picture data in small letters (the toolkit reads capitals only)", Image("15", "89504e47"), false, "\"e\""},
        {"a TIFF picture", Image("11", "49492A00"), false, "type \"11\""},
        {"a picture without data", Image("99", ""), true, ""},
        {"a document type (its entities would expand in the toolkit)",
         "<?xml version=\"1.0\"?><!DOCTYPE richtext [<!ENTITY t \"<table rows='9999999' cols='1'/>\">]>"
         "<richtext><paragraphlayout>&t;</paragraphlayout></richtext>",
         false, "document type"},
        {"elements nested 200 deep", deep, false, "nested more than 128"},
        {"text that is not XML", "<richtext><paragraph>", false, "not well-formed"},
        {"an empty file", "", false, "not well-formed"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        wxString error;
        EXPECT_EQ(journal_xml::CheckJournalXml(c.bytes, error), c.passes) << error;
        if (!c.passes)
            EXPECT_NE(error.Find(wxString::FromUTF8(c.reason)), wxNOT_FOUND) << error;
    }
}
} // namespace JournalXmlCheckTestFile
