/*
 * Checks how CTextLineReader cuts a byte stream into wxString lines, how it stops at its bounds,
 * and what it leaves in the stream for a later reader. The tests feed literal bytes through
 * CBytesStream and mostly drain the reader with Lines. Next returns false both at the end of the
 * text and at a fault, so Failed has to be asked to tell the two apart. The last test covers the
 * helpers that pick keys and parts out of a line.
 */
#include <gtest/gtest.h>

#include "analysis/TextLineReader.h"
#include "kymBase/analysis/RecordText.h"

namespace TextLineReaderTestFile
{

namespace {

std::vector<wxString> Lines(CTextLineReader& in)
{
    std::vector<wxString> lines;
    wxString line;
    while (in.Next(line))
        lines.push_back(line);
    return lines;
}

} // namespace

TEST(TextLineReaderTest, SplitsLinesAtEveryLineEnd)
{
    struct Case
    {
        std::string bytes;
        std::vector<wxString> lines;
    };
    // CR LF counts as one end, and an end that closes the text opens no further line: the second
    // case gives two lines, not three.
    const Case cases[] = {
        {"a\r\nb\nc\rd", {wxS("a"), wxS("b"), wxS("c"), wxS("d")}},
        {"a\r\n\r\n", {wxS("a"), wxS("")}},
        {"\n", {wxS("")}},
        {"", {}},
        {"caf\xc3\xa9\n", {wxString::FromUTF8("caf\xc3\xa9")}},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        CBytesStream stream(cases[i].bytes);
        CTextLineReader in(stream);
        EXPECT_EQ(Lines(in), cases[i].lines) << i;
        EXPECT_FALSE(in.Failed());
    }
    // A line that is not UTF-8 is taken byte for byte as Latin-1.
    CBytesStream stream(std::string("caf\xe9 \xb5V\nnext\n"));
    CTextLineReader in(stream);
    const std::vector<wxString> lines = Lines(in);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], wxString(L"caf\u00e9 \u00b5V"));
    EXPECT_EQ(lines[1], wxS("next"));
}

TEST(TextLineReaderTest, BoundsAreFaults)
{
    // A line just at the bound is taken; one byte more is a fault, and no line follows.
    std::string bytes = std::string(CTextLineReader::MAX_LINE_BYTES, 'a') + "\n" +
                        std::string(CTextLineReader::MAX_LINE_BYTES + 1, 'b') + "\nlast\n";
    CBytesStream stream(bytes);
    CTextLineReader in(stream);
    wxString line;
    ASSERT_TRUE(in.Next(line));
    EXPECT_EQ(line.length(), CTextLineReader::MAX_LINE_BYTES);
    EXPECT_FALSE(in.Next(line));
    EXPECT_TRUE(in.Failed());
    EXPECT_NE(in.GetError().Find(wxS("line 2")), wxNOT_FOUND) << in.GetError();
    // The fault lasts: the reader does not go on to the line after the long one.
    EXPECT_FALSE(in.Next(line));

    // The byte limit of the whole text: the fault comes as soon as the text is
    // seen to pass it.
    CBytesStream small(std::string("12345\n67890\n"));
    CTextLineReader limited(small, 8);
    EXPECT_FALSE(limited.Next(line));
    EXPECT_TRUE(limited.Failed());
    EXPECT_NE(limited.GetError().Find(wxS("larger than 8 bytes")), wxNOT_FOUND) << limited.GetError();
    CBytesStream exact(std::string("12345\n67\n"));
    // 6 + 3 bytes make exactly 9, so a text at the limit still passes.
    CTextLineReader fits(exact, 9);
    EXPECT_EQ(Lines(fits).size(), 2u);
    EXPECT_FALSE(fits.Failed());
}

TEST(TextLineReaderTest, GivesBackWhatItReadAhead)
{
    CBytesStream stream(std::string("first\r\nsecond\r\nthird"));
    {
        // The inner scope destroys this reader before the next is made; bytes it read ahead must
        // be back in the stream by then, or "second" would be lost.
        CTextLineReader in(stream);
        wxString line;
        ASSERT_TRUE(in.Next(line));
        EXPECT_EQ(line, wxS("first"));
    }
    {
        CTextLineReader in(stream);
        EXPECT_EQ(Lines(in), (std::vector<wxString>{wxS("second"), wxS("third")}));
    }
}

TEST(TextLineReaderTest, KeysArePartsBeforeTheSeparator)
{
    EXPECT_TRUE(LineHasKey(wxS("  ESPVR: text: "), wxS("ESPVR"), wxS(":")));
    // The key stands in the text after the first separator, where a plain search would find it.
    EXPECT_FALSE(LineHasKey(wxS("  EDPVR: like ESPVR: "), wxS("ESPVR"), wxS(":")));
    EXPECT_TRUE(LineHasKey(wxS("END_FIND_SETTING"), wxS("END_FIND_SETTING"), wxS(":")));
    // Just one of the two leading blanks goes; the other belongs to the text.
    EXPECT_EQ(WithoutWriterBlank(wxS("  two")), wxS(" two"));
    EXPECT_EQ(WithoutWriterBlank(wxS("none")), wxS("none"));
    EXPECT_EQ(PieceAt({wxS("a")}, 3), wxS(""));
}

}  // namespace TextLineReaderTestFile
