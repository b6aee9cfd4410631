/*
 * Exercises the text output and input streams that write and read numbers with a decimal point
 * under any locale, along with CLocaleStringToDouble. Written collects a writer's bytes from
 * memory, and CReader feeds fixed bytes to a reader, so both sides are checked at byte level
 * without files. The writer tests cover number layout, line ends and encoding; the reader tests
 * cover words, lines, integers, invalid bytes and the behaviour at the end of the data. Some tests
 * join both sides to show that written values read back unchanged.
 */
#include "foundation/CLocaleTextInputStream.h"
#include "foundation/CLocaleTextOutputStream.h"
#include "support/CommaLocale.h"

#include <gtest/gtest.h>
#include <wx/mstream.h>
#include <cmath>
#include <limits>
#include <string>

namespace CLocaleTextStreamTestFile
{

namespace {

// Runs a writer over a memory stream and returns the bytes it produced.
template <typename F>
std::string Written(F write, wxEOL mode = wxEOL_NATIVE, const wxMBConv& conv = wxConvUTF8)
{
    // The writer is destroyed before the bytes are counted, so output it might hold back until
    // then would be included. The memory stream has to outlive it.
    wxMemoryOutputStream mem;
    {
        wxCLocaleTextOutputStream out(mem, mode, conv);
        write(out);
    }
    const size_t n = mem.GetLength();
    std::string bytes(n, '\0');
    mem.CopyTo(bytes.data(), n);
    return bytes;
}

// A reader over a fixed byte string; the bytes outlive the streams.
class CReader
{
public:
    explicit CReader(std::string bytes, const wxMBConv& conv = wxConvUTF8)
        : m_bytes(std::move(bytes)), m_mem(m_bytes.data(), m_bytes.size()), m_in(m_mem, wxT(" \t"), conv)
    {
    }
    wxCLocaleTextInputStream& In() { return m_in; }
    wxInputStream& Raw() { return m_mem; }

private:
    // The order of these members matters, because C++ initializes them as declared, not as listed
    // in the constructor. The memory stream points into m_bytes and the reader works on the memory
    // stream, so each must come after the one it uses.
    std::string m_bytes;
    wxMemoryInputStream m_mem;
    wxCLocaleTextInputStream m_in;
};

std::string Utf8(const wxString& s)
{
    return std::string(s.utf8_str());
}

} // namespace

TEST(CLocaleTextOutputStream, WritesDoublesWithSixteenDecimals)
{
    // The decimals show the stored binary value, so 12.34, held slightly below that number, ends
    // in nines. A value under half of the last place vanishes (1e-17), while 5e-17 rounds up to a
    // final 1. Negative zero loses its minus, but -1e-17 keeps it although all its digits are
    // zero.
    const struct
    {
        double value;
        const char* text;
    } cases[] = {
        {12.34, "12.3399999999999999"},
        {100.1, "100.0999999999999943"},
        {1.1, "1.1000000000000001"},
        {0.1, "0.1000000000000000"},
        {1.5, "1.5000000000000000"},
        {-0.25, "-0.2500000000000000"},
        {1e20, "100000000000000000000.0000000000000000"},
        {0.0, "0.0000000000000000"},
        {-0.0, "0.0000000000000000"},
        {1e-17, "0.0000000000000000"},
        {-1e-17, "-0.0000000000000000"},
        {5e-17, "0.0000000000000001"},
        {0.9999999999999999, "0.9999999999999998"},
        {-3.0, "-3.0000000000000000"},
        {2.0 / 3.0, "0.6666666666666666"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(Written([&](wxCLocaleTextOutputStream& out) { out.WriteDouble(c.value); }), c.text) << c.value;
        EXPECT_EQ(Utf8(wxCLocaleTextOutputStream::FormatDouble(c.value)), c.text);
    }
    // The largest double keeps all of its 309 integer digits.
    const std::string big = Utf8(wxCLocaleTextOutputStream::FormatDouble(std::numeric_limits<double>::max()));
    EXPECT_EQ(big.find('.'), 309u);
    EXPECT_EQ(big.substr(0, 6), "179769");
}

TEST(CLocaleTextOutputStream, MapsLineFeedByMode)
{
    auto write = [](wxCLocaleTextOutputStream& out) { out << wxString(wxT("a\nb")); };
    // Native, which is also Written's default, is expected to give CR LF just as DOS does. That is
    // why the expected texts elsewhere end in \r\n.
    EXPECT_EQ(Written(write, wxEOL_NATIVE), "a\r\nb");
    EXPECT_EQ(Written(write, wxEOL_DOS), "a\r\nb");
    EXPECT_EQ(Written(write, wxEOL_MAC), "a\rb");
    EXPECT_EQ(Written(write, wxEOL_UNIX), "a\nb");
    // A CR already in the text is left alone; endl follows the mode.
    EXPECT_EQ(Written([](wxCLocaleTextOutputStream& out) { out << wxString(wxT("x\ry")) << endl; }), "x\ry\r\n");

    wxMemoryOutputStream mem;
    wxCLocaleTextOutputStream out(mem, wxEOL_UNIX);
    EXPECT_EQ(out.GetMode(), wxEOL_UNIX);
    // Called without a mode, it goes back to native, which is then reported as DOS.
    out.SetMode();
    EXPECT_EQ(out.GetMode(), wxEOL_DOS);
}

TEST(CLocaleTextOutputStream, WritesEveryTypeInDecimal)
{
    const std::string text = Written([](wxCLocaleTextOutputStream& out) {
        // The lowest int32_t is built by subtraction because 2147483648 does not fit a 32-bit int
        // and could not simply be negated. The wchar_t comes out as a character, not as its
        // number.
        out << int32_t(-2147483647 - 1) << ':' << uint32_t(4294967295u) << ':' << int16_t(-5) << ':'
            << uint16_t(65535) << ':' << 2.5f << ':' << wchar_t(0xB5) << ':';
        // These calls add no separators, so 7, 65535, 255 and z run together as "765535255z".
        out.Write32(7);
        out.Write16(65535);
        out.Write8(255);
        out.PutChar(wxT('z'));
        // Null text pointers write nothing. The narrow literal is taken as UTF-8 and leaves as the
        // same two bytes.
        out << static_cast<const wxChar*>(nullptr) << static_cast<const char*>(nullptr) << wxT("w") << "\xC2\xB5"
            << endl;
    });
    EXPECT_EQ(text, "-2147483648:4294967295:-5:65535:2.5000000000000000:\xC2\xB5:765535255zw\xC2\xB5\r\n");
}

TEST(CLocaleTextOutputStream, AutomaticConversionWritesUtf8WithoutBom)
{
    // The output has to start with the character's own first byte, 0xC2, with no byte order mark
    // before it.
    EXPECT_EQ(Written([](wxCLocaleTextOutputStream& out) { out << wxString::FromUTF8("\xC2\xB5V"); }, wxEOL_NATIVE,
                      wxConvAuto()),
              "\xC2\xB5V");
}

TEST(CLocaleTextOutputStream, UnconvertibleCharacterDoesNotDropTheText)
{
    wxString text(wxT("a"));
    text += wxUniChar(0xD800);   // a lone surrogate has no UTF-8 form
    text += wxT("b\n");
    const std::string bytes = Written([&](wxCLocaleTextOutputStream& out) { out << text; });
    // Only the neighbours of the surrogate are checked, which leaves open what is written in its
    // place. The line feed after it must still become CR LF.
    EXPECT_EQ(bytes.front(), 'a');
    EXPECT_EQ(bytes.substr(bytes.size() - 3), "b\r\n");
}

TEST(CLocaleStringToDouble, ParsesTheCLocaleForm)
{
    // Parsing skips leading white space, takes the longest number and ignores the rest: "  +7.25x"
    // gives 7.25, and "1,5" gives 1 unless the comma is the separator. Text that starts with no
    // digits gives 0, too large a value gives infinity and too small a one gives 0.
    const struct
    {
        const char* text;
        wxChar sep;
        double value;
    } cases[] = {
        {"  +7.25x", '.', 7.25}, {"1,5", '.', 1.0},   {"1,5", ',', 1.5},    {"", '.', 0.0},
        {"2E+2", '.', 200.0},    {"1e-3", '.', 0.001}, {".5", '.', 0.5},     {"5.", '.', 5.0},
        {"e5", '.', 0.0},        {"\t-3.5\r\n", '.', -3.5}, {"1e400", '.', HUGE_VAL}, {"1e-400", '.', 0.0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CLocaleStringToDouble(wxString::FromUTF8(c.text), c.sep), c.value) << c.text;

    // A lone minus yields negative zero. It compares equal to 0.0, so the sign needs its own
    // check.
    const double negZero = CLocaleStringToDouble(wxT("-"), wxT('.'));
    EXPECT_EQ(negZero, 0.0);
    EXPECT_TRUE(std::signbit(negZero));
    // An exponent far beyond the 32-bit range saturates instead of overflowing.
    EXPECT_EQ(CLocaleStringToDouble(wxT("1e99999999999999999999"), wxT('.')), HUGE_VAL);
    EXPECT_EQ(CLocaleStringToDouble(wxT("1e-99999999999999999999"), wxT('.')), 0.0);
}

TEST(CLocaleTextStreams, WrittenDoublesReadBackAsTheSameValue)
{
    // Sixteen decimals of the exact value, read with correct rounding, give the
    // same double back for these; very large magnitudes do not turn infinite.
    const double values[] = {12.34, 0.1, 1.5, -0.25, 2.0 / 3.0, 100.1, 1.1, 1e20, -123456.789, 1.8e292,
                             std::numeric_limits<double>::max()};
    for (double v : values)
    {
        const wxString text = wxCLocaleTextOutputStream::FormatDouble(v);
        EXPECT_EQ(CLocaleStringToDouble(text, wxT('.')), v) << text;
        // The text is given twice so that both reading methods get a copy of their own from the
        // same stream.
        CReader r(Utf8(text) + " " + Utf8(text));
        EXPECT_EQ(r.In().ReadDoubleFast(), v) << text;
        EXPECT_EQ(r.In().ReadDouble(), v) << text;
    }
}

TEST(CLocaleTextInputStream, ReadDoubleFastTable)
{
    // A letter inside a word is passed over rather than ending the number, so "1a2" reads as 12. A
    // lone "-" gives negative zero, and blank space and line ends both separate values.
    CReader r("1.5E3 1a2 -0.25\t7\r\n-\r\n.5 3e\n4 x");
    EXPECT_EQ(r.In().ReadDoubleFast(), 1500.0);
    EXPECT_EQ(r.In().ReadDoubleFast(), 12.0);
    EXPECT_EQ(r.In().ReadDoubleFast(), -0.25);
    EXPECT_EQ(r.In().ReadDoubleFast(), 7.0);
    const double negZero = r.In().ReadDoubleFast();
    EXPECT_EQ(negZero, 0.0);
    EXPECT_TRUE(std::signbit(negZero));
    EXPECT_EQ(r.In().ReadDoubleFast(), 0.5);
    // An exponent mark at the end of a line does not swallow the next line's value.
    EXPECT_EQ(r.In().ReadDoubleFast(), 3.0);
    EXPECT_EQ(r.In().ReadDoubleFast(), 4.0);
    // The word "x" holds no number and gives 0, the same as at the end of the data, so the value
    // alone cannot tell the two apart.
    EXPECT_EQ(r.In().ReadDoubleFast(), 0.0);
    EXPECT_EQ(r.In().ReadDoubleFast(), 0.0);   // at the end
}

TEST(CLocaleTextInputStream, ReadsIntegersLikeTheCLibrary)
{
    // Each call consumes a whole word, so the "abc" left over from "12abc" is not read again. A
    // value above 32 bits gives 0, while -1 wraps to 4294967295. Base 0 follows the prefix: 0x1A
    // is 26 and 017 is octal 15.
    CReader r("12abc abc 4294967296 -1 4294967295 ff 0x1A 017");
    EXPECT_EQ(r.In().Read32(), 12u);
    EXPECT_EQ(r.In().Read32(), 0u);
    EXPECT_EQ(r.In().Read32(), 0u);
    EXPECT_EQ(r.In().Read32(), 4294967295u);
    EXPECT_EQ(r.In().Read32(), 4294967295u);
    EXPECT_EQ(r.In().Read32(16), 255u);
    EXPECT_EQ(r.In().Read32(0), 26u);
    EXPECT_EQ(r.In().Read32(0), 15u);
    EXPECT_EQ(r.In().Read32(), 0u);   // at the end

    CReader s("-5 -5 2147483647 2147483648 -2147483648 -2147483649 70000 -1 300");
    int32_t i = 0;
    s.In() >> i;
    EXPECT_EQ(i, -5);
    int16_t h = 0;
    s.In() >> h;
    EXPECT_EQ(h, -5);
    EXPECT_EQ(s.In().Read32S(), 2147483647);
    // One past the largest value gives 0 rather than the nearest limit, and the same holds below
    // the smallest.
    EXPECT_EQ(s.In().Read32S(), 0);
    EXPECT_EQ(s.In().Read32S(), -2147483647 - 1);
    EXPECT_EQ(s.In().Read32S(), 0);
    // The narrower reads keep the low bits instead of giving 0: 70000 becomes 4464, and 300
    // becomes 44 in eight bits.
    EXPECT_EQ(s.In().Read16(), uint16_t(70000 & 0xFFFF));
    EXPECT_EQ(s.In().Read8S(), int8_t(-1));
    EXPECT_EQ(s.In().Read8(), uint8_t(300 & 0xFF));
}

TEST(CLocaleTextInputStream, EndsLinesAtLfCrAndCrLf)
{
    // CR LF is one line end, but LF CR is two, which gives the empty line in the fourth case.
    // Blanks at either side of a line are kept, as the separators apply to words only.
    const struct
    {
        std::string bytes;
        std::vector<std::string> lines;
    } cases[] = {
        {"a\nb", {"a", "b"}},
        {"a\rb", {"a", "b"}},
        {"a\r\nb", {"a", "b"}},
        {"a\n\rb", {"a", "", "b"}},
        {" a \t\r\n", {" a \t"}},
    };
    for (const auto& c : cases)
    {
        CReader r(c.bytes);
        for (const std::string& line : c.lines)
            EXPECT_EQ(Utf8(r.In().ReadLine()), line) << c.bytes;
        // A final line end leaves one empty line before the end is known.
        if (!r.Raw().Eof())
        {
            EXPECT_EQ(r.In().ReadLine(), wxString()) << c.bytes;
        }
        EXPECT_TRUE(r.Raw().Eof()) << c.bytes;
    }
}

TEST(CLocaleTextInputStream, EmptyStreamGivesOneEmptyLineThenItsEnd)
{
    CReader r("");
    EXPECT_EQ(r.In().ReadLine(), wxString());
    EXPECT_TRUE(r.Raw().Eof());
    // Reading on after the end is allowed and gives empty text or zero.
    EXPECT_EQ(r.In().ReadWord(), wxString());
    EXPECT_EQ(r.In().ReadDouble(), 0.0);
    EXPECT_EQ(r.In().Read32(), 0u);
}

TEST(CLocaleTextInputStream, SplitsWordsOnSeparatorsAndLineEnds)
{
    // Runs of separators and blank lines are skipped together, so here an empty word comes only at
    // the end.
    CReader r("  alpha\tbeta\r\n\r\n gamma");
    wxString w;
    r.In() >> w;
    EXPECT_EQ(w, wxT("alpha"));
    EXPECT_EQ(r.In().ReadWord(), wxT("beta"));
    EXPECT_EQ(r.In().ReadWord(), wxT("gamma"));
    EXPECT_EQ(r.In().ReadWord(), wxString());
}

TEST(CLocaleTextInputStream, CharacterFourEndsReading)
{
    // The literal is split because c and d are hex digits and would otherwise belong to the
    // escape.
    CReader r("ab\x04" "cd\nef");
    EXPECT_EQ(r.In().ReadLine(), wxT("ab"));
    CReader w("ab\x04" "cd");
    EXPECT_EQ(w.In().ReadWord(), wxT("ab"));
}

TEST(CLocaleTextInputStream, KeepsTheByteOrderMark)
{
    CReader r("\xEF\xBB\xBFkey: 1\r\n");
    const wxString line = r.In().ReadLine();
    // The mark counts as one character before the six of "key: 1", so a caller comparing the first
    // key has to allow for it.
    ASSERT_EQ(line.length(), 7u);
    EXPECT_EQ(line[0], wxUniChar(0xFEFF));
    EXPECT_EQ(line.Mid(1), wxT("key: 1"));
}

TEST(CLocaleTextInputStream, DeliversInvalidBytesAsLatin1)
{
    // Far from the end, and among the last bytes of the stream: none is lost.
    CReader r("5 \xB5V and more text here\r\nx\xB5" "y\r\n\xB5");
    // The byte 0xB5 cannot start a UTF-8 character, so it is delivered as the Latin-1 character of
    // that number, and reading goes on with the next byte.
    EXPECT_EQ(r.In().ReadLine(), wxString::FromUTF8("5 \xC2\xB5V and more text here"));
    EXPECT_EQ(r.In().ReadLine(), wxString::FromUTF8("x\xC2\xB5y"));
    EXPECT_EQ(r.In().ReadLine(), wxString::FromUTF8("\xC2\xB5"));
    // A valid multi-byte character decodes normally.
    CReader m("\xC2\xB5\xE2\x82\xAC");
    // The third variable starts at 1 so that the 0 expected at the end of the data must come from
    // the extraction.
    wchar_t c1 = 0, c2 = 0, c3 = 1;
    m.In() >> c1 >> c2 >> c3;
    EXPECT_EQ(c1, wchar_t(0xB5));
    EXPECT_EQ(c2, wchar_t(0x20AC));
    EXPECT_EQ(c3, wchar_t(0));
    // After a lone CR the byte that follows is pushed back, Latin-1 or not.
    CReader cr("a\r\xB5" "b");
    // The reader has to look at the byte after a CR to see whether an LF follows. When it is
    // something else, it belongs to the next line.
    EXPECT_EQ(cr.In().ReadLine(), wxT("a"));
    EXPECT_EQ(cr.In().ReadLine(), wxString::FromUTF8("\xC2\xB5" "b"));
}

TEST(CLocaleTextInputStream, AutomaticConversionReadsUtf8AndLatin1)
{
    // Valid UTF-8 in the first line must not stop the stray byte in the second from being read as
    // Latin-1.
    CReader r("a \xC2\xB5V\r\n\xB5" "b\r\n", wxConvAuto());
    EXPECT_EQ(r.In().ReadLine(), wxString::FromUTF8("a \xC2\xB5V"));
    EXPECT_EQ(r.In().ReadLine(), wxString::FromUTF8("\xC2\xB5" "b"));
    CReader bom("\xEF\xBB\xBFkey\r\nnext", wxConvAuto());
    const wxString first = bom.In().ReadLine();
    // Either result is accepted: the mark may be removed by the automatic conversion or stay in
    // front of the key.
    EXPECT_TRUE(first == wxT("key") || first == wxString::FromUTF8("\xEF\xBB\xBFkey")) << first;
    EXPECT_EQ(bom.In().ReadLine(), wxT("next"));
}

TEST(CLocaleTextInputStream, RawCharExtraction)
{
    CReader r("a\r\nb\rc");
    char c = 0;
    std::string got;
    // Each line end arrives as a single \n, so the data yields five characters. The sixth
    // extraction runs past the end and gives a null character.
    for (int i = 0; i < 6; ++i)
    {
        r.In() >> c;
        got += c;
    }
    // The length is passed because the constructor would otherwise stop at the null character.
    EXPECT_EQ(got, std::string("a\nb\nc\0", 6));
}

TEST(CLocaleTextStreams, RoundTripUnderCommaLocale)
{
    CScopedCommaLocale guard;
    VGF_REQUIRE_COMMA_LOCALE(guard);

    // The colons are written directly after the numbers, so the reads below must take each one
    // along with its number.
    const std::string bytes = Written([](wxCLocaleTextOutputStream& out) {
        out << wxString(wxT("KEY: ")) << 1.5 << wxString(wxT(": ")) << int32_t(-42) << wxString(wxT(": ")) << 12.34
            << wxString(wxT(":")) << endl;
        out << 0.001 << wxT(" ") << 2.5f << wxT(" ") << uint32_t(123456) << endl;
    });
    EXPECT_EQ(bytes, "KEY: 1.5000000000000000: -42: 12.3399999999999999:\r\n"
                     "0.0010000000000000 2.5000000000000000 123456\r\n");

    CReader r(bytes);
    // A colon is no separator, so it stays on the word. In the reads that follow it only ends the
    // number and is consumed with it, which lets the next read start at -42.
    EXPECT_EQ(r.In().ReadWord(), wxT("KEY:"));
    EXPECT_EQ(r.In().ReadDouble(), 1.5);
    EXPECT_EQ(r.In().Read32S(), -42);
    EXPECT_EQ(r.In().ReadDoubleFast(), 12.34);
    double d = 0;
    float f = 0;
    uint32_t u = 0;
    r.In() >> d >> f >> u;
    EXPECT_EQ(d, 0.001);
    EXPECT_EQ(f, 2.5f);
    EXPECT_EQ(u, 123456u);
    EXPECT_EQ(CLocaleStringToDouble(wxT("1,5"), wxT(',')), 1.5);
}

namespace {
// A global, because the assert handler is a plain function and cannot capture a local variable.
wxString g_assertMessage;
void RecordAssert(const wxString&, int, const wxString&, const wxString&, const wxString& msg)
{
    g_assertMessage = msg;
}
} // namespace

TEST(CLocaleTextStreams, ProgrammingErrorsAssertAndGoOn)
{
    g_assertMessage.clear();
    // The previous handler is put back before the first check, so no failing check can leave the
    // recording one in place for later tests.
    const wxAssertHandler_t previous = wxSetAssertHandler(RecordAssert);
    CReader r("77 12");
    // A base of 1 is invalid. The message is copied at once, since a later assert would overwrite
    // it.
    const uint32_t bad = r.In().Read32(1);
    const wxString badBase = g_assertMessage;
    const uint32_t next = r.In().Read32();

    g_assertMessage.clear();
    const std::string bytes = Written([](wxCLocaleTextOutputStream& out) {
        // The value 7 matches none of the modes used above. The line feed is then written
        // unchanged.
        out.SetMode(static_cast<wxEOL>(7));
        out << wxString(wxT("a\nb"));
    });
    const wxString badMode = g_assertMessage;
    wxSetAssertHandler(previous);

#if wxDEBUG_LEVEL
    // The messages exist only where wxWidgets compiles its asserts in, whereas the results below
    // must hold in either build.
    EXPECT_EQ(badBase, wxT("invalid base"));
    EXPECT_EQ(badMode, wxT("unknown EOL mode in wxCLocaleTextOutputStream"));
#endif
    EXPECT_EQ(bad, 0u);     // the word is consumed
    EXPECT_EQ(next, 12u);
    EXPECT_EQ(bytes, "a\nb");
}

}  // namespace CLocaleTextStreamTestFile
