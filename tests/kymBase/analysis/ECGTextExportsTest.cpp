#include <gtest/gtest.h>

#include <wx/filefn.h>
#include <wx/filename.h>

#include <fstream>
#include <sstream>

#include "analysis/ECGTextExports.h"

namespace ECGTextExportsTestFile
{

namespace
{
std::string ReadBytes(const wxString& path)
{
    std::ifstream in(path.utf8_string(), std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    EXPECT_EQ(start, text.size()) << "every line ends with CR LF";
    return lines;
}

struct TempFolder
{
    wxString path = wxFileName::CreateTempFileName("ecgexport");
    TempFolder()
    {
        wxRemoveFile(path);
        wxMkdir(path);
    }
    ~TempFolder() { wxFileName::Rmdir(path, wxPATH_RMDIR_RECURSIVE); }
    wxString File(const char* name) const { return path + "/" + name; }
};
} // namespace

// Written and read back: a heading that names the unit, then the intervals as %g
// gives them, one per line.
TEST(ECGTextExports, RRIntervalsReadBack)
{
    TempFolder folder;
    const wxString path = folder.File("rec_ECG_RR.csv");
    wxString error;
    ASSERT_TRUE(WriteRRIntervalFile(path, {812.5, 1000.0, 1234.5678, 0.25}, error)) << error;
    EXPECT_EQ(Lines(ReadBytes(path)), (std::vector<std::string>{"RR (ms)", "812.5", "1000", "1234.57", "0.25"}));
}

// Three groups of 250 samples at 500 samples/s: a heading, the column line and 250
// rows of time and three values, each field closed by a comma.
TEST(ECGTextExports, AverageCyclesReadBack)
{
    TempFolder folder;
    const wxString path = folder.File("avg.csv");
    std::vector<std::vector<double>> averages(3, std::vector<double>(250));
    for (size_t g = 0; g < 3; ++g)
        for (size_t h = 0; h < 250; ++h)
            averages[g][h] = (g + 1) * 0.001 * h - 0.5;
    wxString error;
    ASSERT_TRUE(WriteAverageCycleFile(path, averages, 500.0, error)) << error;
    const std::vector<std::string> lines = Lines(ReadBytes(path));
    ASSERT_EQ(lines.size(), 252u);
    EXPECT_EQ(lines[0], "Average ECG Cycle Data");
    EXPECT_EQ(lines[1], "Time (ms),Group1,Group2,Group3,");
    EXPECT_EQ(lines[2], "0.000000,-0.500000,-0.500000,-0.500000,");
    EXPECT_EQ(lines[3], "2.000000,-0.499000,-0.498000,-0.497000,");
    EXPECT_EQ(lines[251], "498.000000,-0.251000,-0.002000,0.247000,");
}

// Nothing to export and a file that cannot be made are errors with a text, and an
// existing file at the target stays as it was.
TEST(ECGTextExports, FailuresAreReported)
{
    TempFolder folder;
    const wxString kept = folder.File("kept.csv");
    {
        std::ofstream(kept.utf8_string(), std::ios::binary) << "old\r\n";
    }
    struct Case
    {
        const char* what;
        wxString path;
        bool rr;
        std::vector<double> values;
    };
    const Case cases[] = {
        {"no intervals", kept, true, {}},
        {"no folder", folder.File("missing/rr.csv"), true, {800.0}},
        {"no average", kept, false, {}},
        {"average into no folder", folder.File("missing/avg.csv"), false, {1.0}},
        {"target is a folder", folder.path, true, {800.0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        wxString error;
        const bool written = c.rr ? WriteRRIntervalFile(c.path, c.values, error)
                                  : WriteAverageCycleFile(c.path, {c.values}, 1000.0, error);
        EXPECT_FALSE(written);
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(ReadBytes(kept), "old\r\n");
        EXPECT_FALSE(wxFileExists(folder.File("missing/rr.csv")));
    }
}

}  // namespace ECGTextExportsTestFile
