// The report template: the bytes of a report block (CR LF, C locale), texts that
// come back as they went (caret, key words, line breaks), damaged and unusable
// files, and the section rows of the page.
#include "analysis/MetabolicReport.h"
#include "analysis/MetabolicReportFiles.h"
#include "support/FullFolder.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <wx/filename.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/wfstream.h>

#include <clocale>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <sys/stat.h>

namespace MetabolicReportTestFile
{

namespace
{
// The report is not const because writing changes it: line breaks in the address turn into <br>.
// The checks here are EXPECT, not ASSERT, since ASSERT needs a function that returns void.
std::string Written(CMetabolicReport& report)
{
    wxMemoryOutputStream memory;
    EXPECT_EQ(report.WriteFile(memory), 0);
    // CopyTo fills a buffer that already exists, so the string gets its full length first.
    std::string bytes(memory.GetLength(), '\0');
    memory.CopyTo(bytes.data(), bytes.size());
    return bytes;
}

// Reads into a fresh default report. Callers that pass no result pointer do not see the return
// code and notice a failed read only through the contents.
CMetabolicReport ReadBack(const std::string& bytes, int* result = nullptr)
{
    // The stream reads straight from the caller's bytes without owning them, so they must outlive
    // it. Here both last until the function returns.
    wxMemoryInputStream memory(bytes.data(), bytes.size());
    CMetabolicReport report;
    const int r = report.ReadFile(memory);
    if (result)
        *result = r;
    return report;
}

// A folder for one test, removed with all its contents at the end of the scope. The name joins the
// process id and the running test's name, so it can only be built inside a test, and two objects
// in one test would share one folder.
struct TempFolder
{
    std::filesystem::path path;
    TempFolder()
    {
        path = std::filesystem::temp_directory_path() /
               ("vgf-report-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Leftovers of an earlier run under the same name would mix with this one. On a path that
        // does not exist this does nothing.
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~TempFolder() { std::filesystem::remove_all(path); }
};

// The table has four columns. TITLE_ROW holds the section name N that the row test sets, and FULL
// opens a row with one cell over all four columns. HALF opens only a two-column cell, so whoever
// uses it must write the <tr> first.
const char* const TITLE_ROW =
    "<tr>\n<td style='background-color: rgb(66, 139, 202);' colspan='4' rowspan='1' ><big ><big>N</big></big></td>\n"
    "</tr>";
const char* const SPACER = "<tr><td  style='background-color:transparent; height: 10px;' colspan='4' rowspan='1'>"
                           "</td></tr>";
const char* const FULL = "<tr><td  style='background-color:transparent' colspan='4' rowspan='1'>";
const char* const HALF = "<td  style='background-color:transparent' colspan='2' rowspan='1'>";
} // namespace

// The block of a one-section report, piece by piece as the format lays it out.
TEST(MetabolicReportFile, BytesOfAReportBlock)
{
    CMetabolicReport report;
    report.m_logo_file = wxS("/img/l.jpg");
    // 5 sets bits 0 and 2. The value is stored as a plain decimal number and does not depend on
    // there being only one section.
    report.m_section_flags = 5;
    report.m_graph_width = 250;
    // The title line has no closing caret, unlike the number lines, so a caret inside the title
    // must be read as part of it.
    report.m_title = wxS("T^x");
    report.m_address = wxS("A\nB");
    // A new report already holds its default sections. Shrinking keeps the first one with its
    // default texts, so the next line replaces it with an empty one.
    report.m_sections.resize(1);
    report.m_sections[0] = CMetabolicReportSection();
    report.m_sections[0].m_name = wxS("Intro");
    report.m_sections[0].m_text_before = wxS("hi");
    report.m_sections[0].m_text_after = wxS("two\nlines");
    // Each text sits between CR LF plus one blank and CR LF plus its END line. That single blank
    // belongs to the format, which is why an empty side text still leaves a blank on its line.
    // Line breaks inside a text go out as CR LF: "two\nlines" becomes "two\r\nlines".
    const std::string expected = "BEGIN_METABOLIC_REPORT\r\n"
                                 "METABOLIC_REPORT_LOGO_FILENAME^/img/l.jpg\r\n"
                                 "METABOLIC_REPORT_SELECTION^5^\r\n"
                                 "METABOLIC_REPORT_GRAPH_WIDTH^250^\r\n"
                                 "METABOLIC_REPORT_TITLE^T^x\r\n"
                                 "METABOLIC_REPORT_ADDRESS^A<br>B\r\n"
                                 "BEGIN_METABOLIC_SECTION \r\n"
                                 "METABOLIC_SECTION_NAME^ Intro\r\n"
                                 "METABOLIC_SECTION_PRETEXT_BEGIN^\r\n hi\r\nMETABOLIC_SECTION_PRETEXT_END^\r\n "
                                 "METABOLIC_SECTION_SIDETEXT_BEGIN^\r\n \r\nMETABOLIC_SECTION_SIDETEXT_END^\r\n "
                                 "METABOLIC_SECTION_POSTTEXT_BEGIN^\r\n two\r\nlines\r\nMETABOLIC_SECTION_POSTTEXT_END^"
                                 "\r\n "
                                 "END_METABOLIC_SECTION \r\n"
                                 "END_METABOLIC_REPORT \r\n";
    EXPECT_EQ(Written(report), expected);
    // Writing put the <br> into the report itself.
    EXPECT_EQ(report.m_address, wxS("A<br>B"));
    const CMetabolicReport read = ReadBack(expected);
    // ASSERT, because the lines below index the first section.
    ASSERT_EQ(read.m_sections.size(), 1u);
    EXPECT_EQ(read.m_sections[0].m_name, wxS("Intro"));
    EXPECT_EQ(read.m_sections[0].m_text_before, wxS("hi"));
    EXPECT_EQ(read.m_sections[0].m_text_beside, wxS(""));
    EXPECT_EQ(read.m_sections[0].m_text_after, wxS("two\nlines"));
    EXPECT_EQ(read.m_title, wxS("T^x"));
    EXPECT_EQ(read.m_address, wxS("A<br>B"));
    EXPECT_EQ(read.m_logo_file, wxS("/img/l.jpg"));
    EXPECT_EQ(read.m_section_flags, 5u);
    EXPECT_EQ(read.m_graph_width, 250);
}

// Each text goes into every one of the three boxes and must come back as it
// went, and the file written again must be the same bytes.
TEST(MetabolicReportFile, TextsComeBackAsTheyWent)
{
    // The texts imitate the format's own marker lines, carry blanks and breaks at the edges, or
    // already have a backslash before a marker. Two leading blanks become three in the file, so
    // the reader may take off only one. The UTF-8 literal is split before the "e" because a hex
    // escape takes in every hex digit that follows it.
    const wxString texts[] = {
        wxS(""),
        wxS("one line"),
        wxS("first\nsecond\nthird"),
        wxS("ends with a break\n"),
        wxS("\n\nstarts with two breaks"),
        wxS("  two leading blanks"),
        wxS("caret ^ and ^^ and a final ^"),
        wxS("METABOLIC_SECTION_PRETEXT_END^"),
        wxS("METABOLIC_SECTION_SIDETEXT_END^"),
        wxS("METABOLIC_SECTION_POSTTEXT_END^"),
        wxS("a\nMETABOLIC_SECTION_PRETEXT_END\nb"),
        wxS("  \\METABOLIC_SECTION_POSTTEXT_END^  "),
        wxS("END_METABOLIC_SECTION"),
        wxS("END_METABOLIC_REPORT "),
        wxS("x\nBEGIN_METABOLIC_SECTION \nMETABOLIC_SECTION_NAME^ fake\ny"),
        wxS("mentions END_METABOLIC_REPORT in the middle"),
        wxString::FromUTF8("Gr\xc3\xb6\xc3\x9f" "e \xe2\x9c\x93 <b>bold</b> & 'quotes'"),
    };
    for (const wxString& text : texts)
    {
        CMetabolicReport report;
        // Each box gets the text in a different section, so a text that closes its box too early
        // also disturbs the sections behind it.
        report.m_sections[4].m_text_before = text;
        report.m_sections[5].m_text_beside = text;
        report.m_sections[6].m_text_after = text;
        // A harmless text right behind the three. It moves or disappears if one of them is taken
        // for a marker.
        report.m_sections[7].m_text_before = wxS("after the hostile one");
        const std::string bytes = Written(report);
        CMetabolicReport read = ReadBack(bytes);
        ASSERT_EQ(read.m_sections.size(), 23u) << text;
        EXPECT_EQ(read.m_sections[4].m_text_before, text);
        EXPECT_EQ(read.m_sections[5].m_text_beside, text);
        EXPECT_EQ(read.m_sections[6].m_text_after, text);
        EXPECT_EQ(read.m_sections[7].m_text_before, wxS("after the hostile one")) << text;
        // The last section still being in place shows that no section was added or lost on the
        // way.
        EXPECT_EQ(read.m_sections[22].m_name, wxS("Table")) << text;
        EXPECT_EQ(Written(read), bytes) << text;
    }
}

// The section positions matter as well as the names: other code reaches a section by its index, so
// a changed order would show up here.
TEST(MetabolicReportFile, DefaultReportRoundTrip)
{
    CMetabolicReport report;
    ASSERT_EQ(report.m_sections.size(), 23u);
    EXPECT_EQ(report.m_sections[0].m_name, wxS("Introduction"));
    EXPECT_EQ(report.m_sections[3].m_name, wxS("Results"));
    EXPECT_EQ(report.m_sections[5].m_name, wxS("Graph: RER,VO2,VCO2 vs Time"));
    EXPECT_EQ(report.m_sections[16].m_name, wxS("Graph: % Fat"));
    EXPECT_EQ(report.m_sections[22].m_name, wxS("Table"));
    EXPECT_FALSE(report.m_sections[22].m_offers_text_beside);
    EXPECT_TRUE(report.m_sections[22].m_offers_text_before);
    EXPECT_EQ(report.m_sections[0].m_text_before,
              wxS("Congratulations, you have just taken the first step towards making your metabolism work for you!."));
    // Bits 0-10, 16, 17 and 22 to 31 set: 0x7FF | 0x30000 | 0xFFC00000.
    EXPECT_EQ(report.m_section_flags, 0xFFC307FFu);
    const std::string bytes = Written(report);
    const CMetabolicReport read = ReadBack(bytes);
    ASSERT_EQ(read.m_sections.size(), 23u);
    // Names and opening texts are compared one by one with the report that was written, so a
    // shifted section is reported with its index.
    for (size_t i = 0; i < 23; ++i)
    {
        EXPECT_EQ(read.m_sections[i].m_name, report.m_sections[i].m_name) << i;
        EXPECT_EQ(read.m_sections[i].m_text_before, report.m_sections[i].m_text_before) << i;
        // The flags are not stored: every section read offers all three texts.
        EXPECT_TRUE(read.m_sections[i].m_offers_text_beside) << i;
    }
    EXPECT_EQ(read.m_title, report.m_title);
    EXPECT_EQ(read.m_section_flags, report.m_section_flags);
    EXPECT_EQ(read.m_graph_width, 300);
}

// Numbers must be written and read the same way whatever the process locale is, otherwise a
// template saved under one locale could not be read under another.
TEST(MetabolicReportFile, SameBytesUnderACommaDecimalLocale)
{
    CMetabolicReport report;
    // Four digits, so a thousands separator would show: German grouping would give 1.234.
    report.m_graph_width = 1234;
    const std::string plain = Written(report);
    // With a null pointer setlocale only asks for the current locale. The answer is copied into a
    // string because a later setlocale call may overwrite the storage it points to.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    // A failed call returns null and leaves the locale as it was, so the skip has nothing to
    // restore.
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8"))
        GTEST_SKIP() << "no de_DE.UTF-8 locale";
    const std::string german = Written(report);
    const CMetabolicReport read = ReadBack(german);
    // The locale belongs to the whole process. It is set back before the checks so that later
    // tests do not run under it.
    std::setlocale(LC_ALL, previous.c_str());
    EXPECT_EQ(german, plain);
    EXPECT_NE(german.find("METABOLIC_REPORT_GRAPH_WIDTH^1234^\r\n"), std::string::npos);
    // 4290971647 is 0xFFC307FF, the default selection. Written as a signed 32-bit number it would
    // come out as -3995649.
    EXPECT_NE(german.find("METABOLIC_REPORT_SELECTION^4290971647^\r\n"), std::string::npos);
    EXPECT_EQ(read.m_graph_width, 1234);
}

// Damaged input: what is not a number reads as 0, what is too large is bounded,
// a block without sections is a report without sections, a file that ends
// inside a text ends that text and the section.
TEST(MetabolicReportFile, DamagedBlocks)
{
    // One input and what the report must hold after reading it. A null first_before means that no
    // text is compared.
    struct Case
    {
        const char* name;
        std::string bytes;
        size_t sections;
        uint32_t selection;
        int width;
        const char* first_before;
    };
    // Fields missing from the input keep their defaults, selection 0xFFC307FF and width 300, but
    // the default sections are dropped. A negative selection such as -3 reads as 0 and does not
    // wrap round to 0xFFFFFFFD, while 99999999999 is held at 0xFFFFFFFF. Only the first case has a
    // BEGIN_METABOLIC_REPORT line, so the reader must manage without it.
    const Case cases[] = {
        {"no sections", "BEGIN_METABOLIC_REPORT\r\nMETABOLIC_REPORT_GRAPH_WIDTH^120^\r\nEND_METABOLIC_REPORT \r\n", 0,
         0xFFC307FFu, 120, nullptr},
        {"width not a number", "METABOLIC_REPORT_GRAPH_WIDTH^abc^\r\nMETABOLIC_REPORT_SELECTION^-3^\r\n", 0, 0u, 0,
         nullptr},
        {"too large", "METABOLIC_REPORT_GRAPH_WIDTH^99999999999999^\r\nMETABOLIC_REPORT_SELECTION^99999999999^\r\n", 0,
         0xFFFFFFFFu, CMetabolicReport::MAX_GRAPH_WIDTH, nullptr},
        {"ends inside a text",
         "BEGIN_METABOLIC_SECTION \r\nMETABOLIC_SECTION_NAME^ S\r\nMETABOLIC_SECTION_PRETEXT_BEGIN^\r\n cut\r\noff", 1,
         0xFFC307FFu, 300, "cut\noff"},
        {"lines after the end", "END_METABOLIC_REPORT \r\nBEGIN_METABOLIC_SECTION \r\nEND_METABOLIC_SECTION \r\n", 0,
         0xFFC307FFu, 300, nullptr},
    };
    for (const Case& c : cases)
    {
        // Starts at -1 so that the expected 0 can only come from the read.
        int result = -1;
        const CMetabolicReport read = ReadBack(c.bytes, &result);
        EXPECT_EQ(result, 0) << c.name;
        EXPECT_EQ(read.m_sections.size(), c.sections) << c.name;
        EXPECT_EQ(read.m_section_flags, c.selection) << c.name;
        EXPECT_EQ(read.m_graph_width, c.width) << c.name;
        // The size check above does not stop the test, so an empty list must be ruled out before
        // indexing.
        if (c.first_before && !read.m_sections.empty())
            EXPECT_EQ(read.m_sections[0].m_text_before, wxString::FromUTF8(c.first_before)) << c.name;
    }
    // A file of very many sections keeps only as many as a report can hold.
    std::string many = "BEGIN_METABOLIC_REPORT\r\n";
    // The limit is only reached while MAX_SECTIONS is no more than the 1000 sections built here.
    for (int i = 0; i < 1000; ++i)
        many += "BEGIN_METABOLIC_SECTION \r\nMETABOLIC_SECTION_NAME^ s\r\nEND_METABOLIC_SECTION \r\n";
    EXPECT_EQ(ReadBack(many).m_sections.size(), CMetabolicReport::MAX_SECTIONS);
}

// Streams that never opened give their own codes, 28 for writing and 29 for reading.
TEST(MetabolicReportFile, UnusableStreams)
{
    // Silences the wx log messages about the failed opens until the end of the test.
    wxLogNull quiet;
    wxFileOutputStream bad(wxS("/nonexistent-folder/x.kymmrt"));
    CMetabolicReport report;
    EXPECT_EQ(report.WriteFile(bad), 28);
    wxFileInputStream missing(wxS("/nonexistent-folder/x.kymmrt"));
    CMetabolicReport read;
    EXPECT_EQ(read.ReadFile(missing), 29);
    // A failed ReadFile still empties the section list but leaves the title at its default.
    // LoadFile behaves differently: in the next test the report keeps its sections.
    EXPECT_TRUE(read.m_sections.empty());
    EXPECT_EQ(read.m_title, wxS("Fitness Assessment Report"));
}

// Saving through the file: a failed save says so and keeps the old file; a
// file with no report block changes nothing.
TEST(MetabolicReportFile, SaveAndLoadFiles)
{
    TempFolder dir;
    const wxString path = wxString((dir.path / "t.kymmrt").string());
    CMetabolicReport report;
    report.m_title = wxS("Saved");
    wxString error;
    ASSERT_TRUE(report.SaveFile(path, error)) << error;
    CMetabolicReport loaded;
    ASSERT_TRUE(loaded.LoadFile(path, error)) << error;
    EXPECT_EQ(loaded.m_title, wxS("Saved"));

    // The temporary stream is destroyed at the end of the statement, so the file is flushed and
    // closed before it is loaded.
    std::ofstream(dir.path / "junk.kymmrt") << "not a template\n";
    // A title found neither in the defaults nor in the saved file, so any overwriting by the
    // failed load would show.
    loaded.m_title = wxS("Kept");
    EXPECT_FALSE(loaded.LoadFile(wxString((dir.path / "junk.kymmrt").string()), error));
    EXPECT_NE(error.Find(wxS("junk.kymmrt")), wxNOT_FOUND);
    EXPECT_EQ(loaded.m_title, wxS("Kept"));
    EXPECT_EQ(loaded.m_sections.size(), 23u);

    EXPECT_FALSE(report.SaveFile(wxS("/nonexistent-folder/t.kymmrt"), error));
    EXPECT_NE(error.Find(wxS("/nonexistent-folder/t.kymmrt")), wxNOT_FOUND);
    // Without write permission on the folder no file can be created or replaced in it, while the
    // existing file can still be read.
    std::filesystem::permissions(dir.path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    report.m_title = wxS("Changed");
    // The result is kept and not asserted, because a user such as root is not held back by the
    // permission bits and the save may then succeed.
    const bool saved = report.SaveFile(path, error);
    // Write access must be back before any check can leave the test, because TempFolder has to
    // delete the file at the end.
    std::filesystem::permissions(dir.path, std::filesystem::perms::owner_all);
    if (!saved)
    {
        // Reading the file again shows the title of the first save, not "Changed".
        ASSERT_TRUE(loaded.LoadFile(path, error));
        EXPECT_EQ(loaded.m_title, wxS("Saved"));
    }
}

// A report text written onto a full disk: the message names the file and the
// system's reason, and the old file stays whole (its wxFFile was closed again
// after a failed close before).
TEST(MetabolicReportFile, TextOntoAFullDiskSaysWhyAndKeepsTheOldFile)
{
    CTempDir dir;
    // Declared after dir, so it is torn down before the folder around it is removed.
    const CFullFolder full(dir.Path() / "full", {{"report.html", "old report"}});
    const wxString path = wxString((full.Path() / "report.html").string());
    wxString error;
    EXPECT_FALSE(MetabolicReportFiles::WriteTextFile(path, wxS("<html>new report</html>"), error));
    EXPECT_NE(error.Find(wxS("No space left on device")), wxNOT_FOUND) << error;
    EXPECT_NE(error.Find(path), wxNOT_FOUND) << error;
    // Opened in binary mode so that the bytes are compared as they lie on the disk.
    std::ifstream in(full.Path() / "report.html", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "old report");
    // Apart from the old report and the filler nothing may remain, so a half-written helper file
    // would fail the test.
    for (const auto& entry : std::filesystem::directory_iterator(full.Path()))
        EXPECT_TRUE(entry.path().filename() == "report.html" || entry.path().filename() == "filler") << entry.path();
}

// The section rows, as the layout gives them for each mix of texts, content and image.
TEST(MetabolicReportSectionHtml, RowsForEachMix)
{
    // The inputs of one GetHtml call and the exact rows it must return. Empty strings stand for
    // parts the section does not have.
    struct Case
    {
        const char* name;
        const char* before;
        const char* beside;
        const char* after;
        const char* image;
        const char* content;
        int width;
        std::string expected;
    };
    const std::string title = TITLE_ROW;
    // Every case starts with the title row and ends with the spacer. The text beside goes left and
    // the content or image right, each over two columns; whichever stands alone takes all four. A
    // width of 300 gives the image a style, while 0 leaves the style out.
    const Case cases[] = {
        {"name only", "", "", "", "", "", 300, title + SPACER},
        {"content and beside", "", "left", "", "", "<p>c</p>", -1,
         title + "<tr>" + HALF + "left</td>" + HALF + "<p>c</p></td></tr>" + SPACER},
        {"content alone", "", "", "", "", "<p>c</p>", -1, title + FULL + "<p>c</p></td></tr>" + SPACER},
        {"beside and image", "", "left", "", "/i/a.jpg", "", 300,
         title + "<tr>" + HALF + "left</td><td colspan='2' rowspan='1'><img style='width: 300px;' src='/i/a.jpg'>"
                               "</td></tr>" + SPACER},
        {"image only, width 300", "", "", "", "/i/a.jpg", "", 300,
         title + FULL + "<img style='width: 300px;' src='/i/a.jpg'></td></tr>" + SPACER},
        {"image only, width 0", "", "", "", "/i/a.jpg", "", 0, title + FULL + "<img src='/i/a.jpg'></td></tr>" + SPACER},
        {"beside without image or content", "", "left", "", "", "", 300, title + FULL + "left</td></tr>" + SPACER},
        {"before and after", "above", "", "below", "", "", 300,
         title + FULL + "above</td></tr>" + FULL + "below</td></tr>" + SPACER},
    };
    for (const Case& c : cases)
    {
        CMetabolicReportSection s;
        s.m_name = wxS("N");
        s.m_text_before = wxString::FromUTF8(c.before);
        s.m_text_beside = wxString::FromUTF8(c.beside);
        s.m_text_after = wxString::FromUTF8(c.after);
        EXPECT_EQ(s.GetHtml(wxString::FromUTF8(c.image), wxString::FromUTF8(c.content), c.width).utf8_string(),
                  c.expected)
            << c.name;
    }
    // Index 5 lies past the two sections left, although bit 5 is set in the default selection. The
    // section must count as off because of the list's size, and its HTML must be empty.
    CMetabolicReport report;
    report.m_sections.resize(2);
    EXPECT_TRUE(report.GetSectionHtml(5, wxS("/i/a.jpg"), wxString(), 300).empty());
    EXPECT_FALSE(report.IsSectionOn(5));
}

// Texts from a template or a user show as written: no markup, no script.
TEST(MetabolicReportSectionHtml, HostileTextsAreEscaped)
{
    CMetabolicReportSection s;
    s.m_name = wxS("<script>x()</script>");
    s.m_text_before = wxS("<img src=x onerror=alert(1)>");
    s.m_text_beside = wxS("a\nb");
    s.m_text_after = wxS("\" onload=\"y");
    // The image path lands in a src attribute with single quotes, so a single quote in the path
    // must not end the attribute.
    const wxString html = s.GetHtml(wxS("x' onerror='z.jpg"), wxString(), 10);
    // The checks look for markup that must not survive, not for one exact escaped form.
    EXPECT_EQ(html.Find(wxS("<script>")), wxNOT_FOUND);
    EXPECT_EQ(html.Find(wxS("<img src=x")), wxNOT_FOUND);
    EXPECT_EQ(html.Find(wxS("' onerror")), wxNOT_FOUND);
    EXPECT_EQ(html.Find(wxS("\" onload")), wxNOT_FOUND);
    // The line break becomes a real <br>, so it has to be put in without being escaped itself.
    EXPECT_NE(html.Find(wxS("a<br>b")), wxNOT_FOUND);
    // An address keeps its <br> because that is how WriteFile stores its line breaks. Other markup
    // in it is escaped.
    EXPECT_EQ(MetabolicAddressHtml(wxS("Lab<br>1 <script>")), wxS("Lab<br>1 &lt;script&gt;"));
}

// The editor's bare tags format the template's text; anything else shows as text.
TEST(MetabolicReportSectionHtml, TemplateTextKeepsOnlyTheEditorsTags)
{
    // A tag counts only in its exact bare form: lower case, without attributes, and h1 to h3 but
    // not h4. So "<b>" stays a tag, while "<B>" and "<b onclick='x()'>" come out as text.
    const struct
    {
        const char* text;
        const char* html;
    } cases[] = {
        {"<h1>Title</h1><h2>a</h2><h3>b</h3>", "<h1>Title</h1><h2>a</h2><h3>b</h3>"},
        {"<b>x</b> <i>y</i> <u>z</u>", "<b>x</b> <i>y</i> <u>z</u>"},
        {"<b onclick='x()'>", "&lt;b onclick=&#39;x()&#39;&gt;"},
        {"<script>x()</script>", "&lt;script&gt;x()&lt;/script&gt;"},
        {"<B>", "&lt;B&gt;"},
        {"<h4>", "&lt;h4&gt;"},
        {"a & b\nc", "a &amp; b<br>c"},
        {"<img src=x onerror=y>", "&lt;img src=x onerror=y&gt;"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(MetabolicTemplateTextHtml(wxString::FromUTF8(c.text)), wxString::FromUTF8(c.html)) << c.text;
    }
}

// A report folder is 0755 whatever the umask says.
TEST(MetabolicReportFolders, CreatedReadableByAllWritableByTheUser)
{
    TempFolder dir;
    // With a mask of 0 the system takes no bits away, so a folder requested as 0777 would really
    // get 0777. The old mask is kept because it holds for the whole process.
    const mode_t before = ::umask(0);
    wxString error;
    // The result is stored so that the mask is restored before an ASSERT can leave the test.
    const bool made = MetabolicReportFiles::CreateFolder(wxString((dir.path / "r_files").string()), error);
    ::umask(before);
    ASSERT_TRUE(made) << error;
    struct stat info{};
    ASSERT_EQ(::stat((dir.path / "r_files").c_str(), &info), 0);
    // 07777 cuts off the file type bits but keeps setuid, setgid and sticky, so none of these may
    // be set either.
    EXPECT_EQ(info.st_mode & 07777, 0755u);
}

} // namespace MetabolicReportTestFile
