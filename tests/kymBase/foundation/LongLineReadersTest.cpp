// Readers given one line of several megabytes (as a damaged or hostile file may
// hold) take it whole and give exactly its text: the text stream's lines and
// words (in place over memory, and after a line was put back), the settings
// member text, a block's marks and the playback text. Expected texts are built
// here from the pieces the line is made of.
#include "acquisition/PlaybackDevice.h"
#include "channels/Mark.h"
#include "data/MemberText.h"
#include "foundation/CLocaleTextInputStream.h"
#include "foundation/MemberLines.h"

#include <gtest/gtest.h>

#include <wx/mstream.h>
#include <wx/sstream.h>

#include <functional>
#include <string>
#include <vector>

namespace LongLineReadersTestFile
{

namespace
{
std::string Repeat(const std::string& piece, size_t times)
{
    std::string text;
    text.reserve(piece.size() * times);
    for (size_t i = 0; i < times; ++i)
        text += piece;
    return text;
}

// What a reader gave: its lines (or words) in order.
using Pieces = std::vector<wxString>;

Pieces StreamLines(const std::string& bytes, bool putBackFirst)
{
    wxMemoryInputStream in(bytes.data(), bytes.size());
    wxCLocaleTextInputStream text(in, " \t", wxConvUTF8);
    Pieces lines;
    if (putBackFirst)
    {
        // The first line read, put back, and read again: the bytes put back come first.
        PushBackLine(in, text.ReadLine());
    }
    while (in.IsOk())
    {
        const wxString line = text.ReadLine();
        if (line.empty() && !in.IsOk())
            break;
        lines.push_back(line);
    }
    return lines;
}

Pieces StreamWords(const std::string& bytes)
{
    wxMemoryInputStream in(bytes.data(), bytes.size());
    wxCLocaleTextInputStream text(in, " \t", wxConvUTF8);
    Pieces words;
    for (wxString word = text.ReadWord(); !word.empty(); word = text.ReadWord())
        words.push_back(word);
    return words;
}

Pieces MemberLines(const std::string& bytes)
{
    CMemberText text;
    EXPECT_TRUE(text.SetUtf8(bytes));
    Pieces lines;
    while (!text.AtEnd())
    {
        const wxString peeked = text.PeekLine();
        lines.push_back(text.ReadLine());
        EXPECT_TRUE(peeked == lines.back());
    }
    return lines;
}

Pieces MemberWords(const std::string& bytes)
{
    CMemberText text;
    EXPECT_TRUE(text.SetUtf8(bytes));
    Pieces words;
    for (wxString word = text.ReadWord(); !word.empty(); word = text.ReadWord())
        words.push_back(word);
    return words;
}

Pieces MarkTexts(const std::string& bytes)
{
    wxMemoryInputStream in(bytes.data(), bytes.size());
    wxCLocaleTextInputStream text(in, " \t", wxConvUTF8);
    CMarkList marks;
    ReadMarks(text, marks, 0);
    Pieces texts;
    for (const CMark& mark : marks)
        texts.push_back(mark.GetMarkValue());
    return texts;
}

wxString U(const std::string& utf8) { return wxString::FromUTF8(utf8.data(), utf8.size()); }
} // namespace

TEST(LongLineReadersTest, AMultiMegabyteLineIsTakenWholeByEveryReader)
{
    // 4 MB of ASCII; 3 MB mixing tabs, letters beyond ASCII, a control character
    // and a character outside the basic plane; 2 MB of numbers between blanks.
    const std::string ascii = Repeat("abcdefgh", 512 * 1024);
    const std::string mixed = Repeat("a\tb \xc3\xa9\xe2\x82\xac\x01\xf0\x9f\x98\x80z", 3 * 1024 * 1024 / 16);
    const size_t numbers = 2 * 1024 * 1024 / 5;
    const std::string values = Repeat("12.5 ", numbers);

    struct Case
    {
        const char* what;
        std::function<Pieces(const std::string&)> read;
        std::string bytes;
        Pieces expected;
    };
    const Case cases[] = {
        {"stream lines, CR LF", [](const std::string& b) { return StreamLines(b, false); }, ascii + "\r\nnext\r\n",
         {U(ascii), "next"}},
        {"stream lines, CR only and no last line end", [](const std::string& b) { return StreamLines(b, false); },
         mixed + "\r" + ascii, {U(mixed), U(ascii)}},
        {"stream lines after a line was put back", [](const std::string& b) { return StreamLines(b, true); },
         mixed + "\n" + ascii + "\n", {U(mixed), U(ascii)}},
        {"stream words", StreamWords, values + "\r\nlast", [&] {
             Pieces words(numbers, "12.5");
             words.push_back("last");
             return words;
         }()},
        {"member text lines", MemberLines, "BEGIN\r\n" + mixed + "\r\n" + ascii, {"BEGIN", U(mixed), U(ascii)}},
        {"member text words", MemberWords, values + "\nlast\n", [&] {
             Pieces words(numbers, "12.5");
             words.push_back("last");
             return words;
         }()},
        {"a mark whose text is the long line", MarkTexts, ascii + ",0,5,0,0.5,-1\r\n", {U(ascii)}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const Pieces got = c.read(c.bytes);
        ASSERT_EQ(got.size(), c.expected.size());
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_TRUE(got[i] == c.expected[i]) << "piece " << i << ": " << got[i].length() << " characters, "
                                                 << c.expected[i].length() << " expected";
    }
}

TEST(LongLineReadersTest, PlaybackTextWithAMultiMegabyteLineOfValues)
{
    const size_t values = 3 * 1024 * 1024 / 5;
    const std::string text =
        "SPEED 1000\r\nNUM_CHANNELS 4\r\nEND_HEADER\r\n" + Repeat("0.25 ", values - 1) + "-7.5\r\n";
    wxMemoryInputStream in(text.data(), text.size());
    CKymFileDevice device;
    ASSERT_EQ(device.LoadPlaybackFile(in, wxS("playback.txt")), 0);
    // Whole frames of four: the count rounded down to a multiple of four.
    const size_t kept = values - values % 4;
    ASSERT_EQ(device.GetSamples().size(), kept);
    EXPECT_EQ(device.GetSamples().front(), 0.25f);
    EXPECT_EQ(device.GetSamples()[kept - 1], values % 4 == 0 ? -7.5f : 0.25f);
}

}  // namespace LongLineReadersTestFile
