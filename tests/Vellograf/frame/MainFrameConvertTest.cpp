// Version-1 data files as the user converts them: which files of a folder tree
// are converted, what the status line and its gauge show from the converter's
// lines, and that only an output written by this run counts as converted.
#include "support/CapturingLog.h"
#include "support/TempDir.h"

#include "frame/MainFrame.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/gauge.h>
#include <wx/statusbr.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace MainFrameConvertTestFile
{

namespace
{
namespace fs = std::filesystem;

void Touch(const fs::path& path, const std::string& text = "v1")
{
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

std::vector<std::string> Names(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class CConvertFrame : public CMainFrame
{
public:
    CConvertFrame() : CMainFrame(nullptr) {}
    std::vector<wxString> folders;   // answers of the folder choosers, in turn

protected:
    wxString ChooseFolder(const wxString&, bool) override
    {
        if (folders.empty())
            return {};
        wxString answer = folders.front();
        folders.erase(folders.begin());
        return answer;
    }
};

class MainFrameConvertTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_old_log = wxLog::SetActiveTarget(&m_log);
        m_frame = new CConvertFrame;
        // The converter writes "<name>.kymdata" into the output folder unless the
        // input file holds "fail"; its lines come from the input file's lines.
        m_converter = m_dir.Path() / "bin" / "kYmFileConverter.exe";
        Touch(m_converter, "#!/bin/sh\n"
                           "cat \"$1\"\n"
                           "grep -q fail \"$1\" && exit 1\n"
                           "n=$(basename \"$1\"); n=${n%.*}\n"
                           "echo converted > \"$2/$n.kymdata\"\n");
        chmod(m_converter.c_str(), 0755);
        m_frame->SetConverterPath(wxString::FromUTF8(m_converter.string()));
        m_out = m_dir.Path() / "out";
        fs::create_directories(m_out);
    }
    void TearDown() override
    {
        m_frame->Destroy();
        wxTheApp->ProcessIdle();
        wxLog::SetActiveTarget(m_old_log);
    }
    wxString Status() const { return m_frame->GetStatusBar()->GetStatusText(0); }
    int Gauge() const
    {
        auto* gauge = dynamic_cast<wxGauge*>(wxWindow::FindWindowById(ID_STATUS_GAUGE, m_frame));
        return gauge ? gauge->GetValue() : -1;
    }
    static wxString W(const fs::path& path) { return wxString::FromUTF8(path.string()); }
    bool LogHas(const wxString& text) const
    {
        return std::any_of(m_log.messages.begin(), m_log.messages.end(),
                           [&](const wxString& line) { return line.Contains(text); });
    }

    CTempDir m_dir;
    fs::path m_converter;
    fs::path m_out;
    CCapturingLog m_log;
    wxLog* m_old_log = nullptr;
    CConvertFrame* m_frame = nullptr;
};
}   // namespace

TEST_F(MainFrameConvertTest, FolderTreeConvertsKydFilesOfEveryCaseIntoTheOneOutputFolder)
{
    const fs::path in = m_dir.Path() / "in";
    Touch(in / "a.KYD", "Done.\n");
    Touch(in / "b.kyd", "Done.\n");
    Touch(in / "c.txt");
    Touch(in / "sub" / "d.kyd", "Done.\n");
    Touch(in / "old.data" / "e.kyd", "Done.\n");   // a folder with a dot is not searched
    fs::create_directory_symlink(in, in / "loop");  // and a link back up is not followed

    m_frame->folders = {W(in), W(m_out)};
    wxCommandEvent event(wxEVT_MENU, 11079);
    m_frame->ProcessWindowEvent(event);

    EXPECT_EQ(Names(m_out), (std::vector<std::string>{"a.kymdata", "b.kymdata", "d.kymdata"}));
    EXPECT_EQ(Status(), wxT("Done Converting Files."));
    EXPECT_EQ(Gauge(), 0);
}

TEST_F(MainFrameConvertTest, ConverterLinesDriveTheStatusLineAndGaugeUntilALineStartsWithDone)
{
    struct Case
    {
        const char* lines;
        const char* last_shown;
        int gauge;
    };
    const Case cases[] = {
        // A new block resets the count; without output the last line stays shown.
        {"one\ntwo\nthree\nCreating blk 2\nfail\n", "fail", 2},
        // "Done" elsewhere in a line does not end the reading.
        {"Conversion Done\nafter\nfail\n", "fail", 3},
        // A line starting with "Done" ends it: what follows is not shown.
        {"one\nDone.\nignored\nfail\n", "Done.", 2},
    };
    for (const Case& c : cases)
    {
        const fs::path input = m_dir.Path() / "case.kyd";
        Touch(input, c.lines);
        EXPECT_FALSE(m_frame->ConvertVG1File(W(input), W(m_out))) << c.lines;
        EXPECT_EQ(Status(), W(input) + wxT(" : ") + c.last_shown) << c.lines;
        EXPECT_EQ(Gauge(), c.gauge) << c.lines;
        EXPECT_TRUE(LogHas(wxT("Error: Unable to convert ") + W(input)));
    }
}

TEST_F(MainFrameConvertTest, OnlyAnOutputWrittenByThisRunCountsAndAMissingConverterIsSaid)
{
    const fs::path input = m_dir.Path() / "run.kyd";
    Touch(input, "Creating blk 1\nDone.\n");
    EXPECT_TRUE(m_frame->ConvertVG1File(W(input), W(m_out)));
    EXPECT_EQ(Status(), wxT("VelloGraf1 file has been converted to ") + W(m_out / "run.kymdata"));

    // The earlier output is still there, but this run failed.
    Touch(input, "fail\n");
    EXPECT_FALSE(m_frame->ConvertVG1File(W(input), W(m_out)));

    m_log.messages.clear();
    m_frame->SetConverterPath(wxT("kYmFileConverter.exe"));   // not a full path: never looked up
    Touch(input, "Done.\n");
    EXPECT_FALSE(m_frame->ConvertVG1File(W(input), W(m_out)));
    EXPECT_TRUE(LogHas(wxT("Error: Unable to find kYmFileConverter.exe to convert Vellograf1 files")));
}

}  // namespace MainFrameConvertTestFile
