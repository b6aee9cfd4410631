// The help files the build writes (tools/MakeHelpFiles.cpp), from a small
// README of the constructs the real one uses: what each becomes in the page,
// written here by hand.
#include "support/TempDir.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>
#include <wx/image.h>
#include <wx/utils.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace HelpFilesToolTestFile
{

namespace
{
namespace fs = std::filesystem;

// Makes the missing parent folders first, so a test can name a path such as
// src/docs/architecture.md in an empty directory. Binary mode keeps the line ends as given, which
// the later byte comparison of Tips.txt needs.
void Write(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// A file that can't be opened reads as an empty string, so a missing page fails the searches for
// text that must be in it.
std::string Read(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Waits for the tool to end and returns its exit code, or -1 if it could not be started; only 0
// means success.
long RunTool(const fs::path& source, const fs::path& out)
{
    const std::string tool = HelpToolExecutable();
    // These strings are named locals because argv holds bare pointers into them, which must stay
    // valid until wxExecute returns.
    const std::string readme = (source / "README.md").string();
    const std::string notes = (source / "docs" / "architecture.md").string();
    const std::string tips = (source / "Tips.txt").string();
    const std::string folder = out.string();
    const char* argv[] = {tool.c_str(), readme.c_str(), notes.c_str(), tips.c_str(), folder.c_str(), nullptr};
    return wxExecute(argv, wxEXEC_SYNC);
}
}   // namespace

TEST(HelpFilesTool, MarkdownBecomesTheManualAndTheQuickStart)
{
    CTempDir dir;
    const fs::path source = dir.Path() / "src";
    Write(source / "README.md",
          "# Vellograf\n"
          "\n"
          "Start it:\n"
          "\n"
          "    bash scripts/run\n"
          "\n"
          "## Building\n"
          "\n"
          "- **Bold** item with `a<b> **not bold**` code\n"
          "  that goes on here.\n"
          "  - nested [web](https://example.org) and [file](../x.txt)\n"
          "- second ![A chart](docs/wide.png)\n"
          "\n"
          "## A first recording\n"
          "\n"
          "1. Plug in.\n"
          "2. Press Ctrl+R & wait.\n"
          "\n"
          "### Afterwards\n"
          "\n"
          "Text.\n");
    // The notes follow the README in the manual and continue its section numbers: Building is s2,
    // Afterwards s4, so Floors is s5. The fenced block keeps its two leading spaces, while the
    // README's indented code loses its four.
    Write(source / "docs" / "architecture.md", "## Floors\n\n```\n  box < line\n```\n");
    Write(source / "Tips.txt", "# comment\nA tip.\n");
    // Saving as PNG needs the PNG handler registered.
    wxInitAllImageHandlers();
    // Twice the 900 pixels expected in the page, so the height must halve too, from 600 to 300.
    wxImage picture(1800, 600);
    ASSERT_TRUE(picture.SaveFile(wxString::FromUTF8((source / "docs" / "wide.png").string()), wxBITMAP_TYPE_PNG));

    const fs::path out = dir.Path() / "help";
    ASSERT_EQ(RunTool(source, out), 0);
    const std::string manual = Read(out / "VGManual.html");
    for (const char* piece : {
             "<title>Vellograf Manual</title>",
             "<pre>bash scripts/run</pre>",
             // The contents: sections, and the subsection in a list of its own.
             "<li><a href=\"#s2\">Building</a></li>\n<li><a href=\"#s3\">A first recording</a></li>\n<ul>\n"
             "<li><a href=\"#s4\">Afterwards</a></li>\n</ul>\n<li><a href=\"#s5\">Floors</a></li>\n</ul>",
             "<h2><a name=\"s2\"></a>Building</h2>",
             // Code is escaped and holds no markup; an item's lines join.
             "<ul>\n<li><b>Bold</b> item with <code>a&lt;b&gt; **not bold**</code> code that goes on here.\n",
             "<ul>\n<li>nested <a href=\"https://example.org\">web</a> and file\n</li>\n</ul>\n",
             // The wide picture at 900 pixels, its shape kept.
             "<img src=\"docs/wide.png\" alt=\"A chart\" width=\"900\" height=\"300\">",
             "<ol>\n<li>Plug in.\n</li>\n<li>Press Ctrl+R &amp; wait.\n</li>\n</ol>",
             "<pre>  box &lt; line</pre>",
         })
        EXPECT_NE(manual.find(piece), std::string::npos) << piece << "\n---\n" << manual;
    // The picture must lie at the same relative path under the output folder, since the page's src
    // is relative.
    EXPECT_TRUE(fs::exists(out / "docs" / "wide.png"));

    const std::string quick = Read(out / "DUV-Quick-Start.html");
    EXPECT_NE(quick.find("<pre>bash scripts/run</pre>"), std::string::npos) << quick;
    EXPECT_NE(quick.find("A first recording"), std::string::npos);
    EXPECT_NE(quick.find("Afterwards"), std::string::npos);
    // An empty page would pass these two absence checks; the searches above rule that out.
    EXPECT_EQ(quick.find("Building"), std::string::npos);
    EXPECT_EQ(quick.find("Floors"), std::string::npos);
    EXPECT_EQ(Read(out / "Tips.txt"), "# comment\nA tip.\n");

    // A picture the README names but the tree lacks: no manual, and the tool says so.
    fs::remove(source / "docs" / "wide.png");
    // Clears the first run's output, so that a manual found below could only come from the second
    // run.
    fs::remove_all(out);
    EXPECT_NE(RunTool(source, out), 0);
    EXPECT_FALSE(fs::exists(out / "VGManual.html"));
}

}  // namespace HelpFilesToolTestFile
