/*
 * Compares EscapeHtml with a table of expected results for markup characters, quotes and line
 * ends.
 */
#include "foundation/HtmlEscape.h"

#include <gtest/gtest.h>

namespace HtmlEscapeTestFile
{

TEST(HtmlEscape, MarkupInTextsBecomesEntities)
{
    // An ampersand is escaped even where it already begins an entity, and CR LF gives one break,
    // not two.
    const struct
    {
        const wchar_t* text;
        const wchar_t* html;
    } cases[] = {
        {L"", L""},
        {L"plain \u00b5V", L"plain \u00b5V"},
        {L"<a href=\"http://x\">click</a>", L"&lt;a href=&quot;http://x&quot;&gt;click&lt;/a&gt;"},
        {L"Tom & Jerry's", L"Tom &amp; Jerry&#39;s"},
        {L"&amp;", L"&amp;amp;"},
        {L"a\nb\r\nc\rd", L"a<br>b<br>c<br>d"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EscapeHtml(c.text), wxString(c.html)) << wxString(c.text);
}

}  // namespace HtmlEscapeTestFile
