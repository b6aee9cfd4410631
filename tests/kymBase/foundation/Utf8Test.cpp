// Strict UTF-8 as the Unicode standard defines it (table 3-7 of its
// well-formed byte sequences): what the readers accept from outside.
#include "foundation/Utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace Utf8TestFile
{

namespace
{
TEST(Utf8Test, OnlyWellFormedSequencesOfUnicodeScalarsPass)
{
    struct Case
    {
        const char* what;
        std::string bytes;
        bool ok;
    };
    const Case cases[] = {
        {"empty", "", true},
        {"ASCII", "Stim A: 12.5", true},
        {"two bytes", "\xc3\xa9", true},              // U+00E9
        {"three bytes", "\xe2\x82\xac", true},        // U+20AC
        {"four bytes", "\xf0\x9f\x98\x80", true},     // U+1F600
        {"last scalar", "\xf4\x8f\xbf\xbf", true},    // U+10FFFF
        {"beyond Unicode", "\xf4\x90\x80\x80", false}, // U+110000
        {"five-byte lead", "\xf8\x88\x80\x80\x80", false},
        {"overlong slash", "\xc0\xaf", false},
        {"overlong three bytes", "\xe0\x80\xaf", false},
        {"surrogate", "\xed\xa0\x80", false},         // U+D800
        {"stray continuation", "a\x80", false},
        {"cut short", "\xe2\x82", false},
        {"Latin-1 letter", "caf\xe9", false},
        {"0xFF", "\xff", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsStrictUtf8(c.bytes.data(), c.bytes.size()), c.ok) << c.what;
    EXPECT_TRUE(IsUnicodeScalar(0x10FFFF));
    EXPECT_FALSE(IsUnicodeScalar(0x110000));
    EXPECT_FALSE(IsUnicodeScalar(0xDFFF));
    EXPECT_TRUE(IsUnicodeScalar(0xE000));
}
} // namespace

}  // namespace Utf8TestFile
