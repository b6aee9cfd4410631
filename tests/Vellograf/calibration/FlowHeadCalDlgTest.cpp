// The flow-head calibration from the frame's "Calibrate FlowHead" command on a
// recording of the simulated KYM366, whose analog input carries a 1 Hz sine:
// each positive half is one stroke through the flow head. The modal dialogs
// are answered as a user would.
#include "Vellograf/frame/DialogAnswers.h"
#include "Vellograf/mainwin/FrameDocumentFixture.h"

#include "calibration/FlowHeadCalDlg.h"
#include "charts/AxisPanel.h"
#include "charts/XYDataChart.h"
#include "support/FileBytes.h"

#include <wx/combobox.h>
#include <wx/filedlg.h>
#include <wx/spinctrl.h>

#include <sstream>

namespace FlowHeadCalDlgTestFile
{

namespace
{
// Length of the recording. The tests count 1000 points per second, so 6 gives a display length of
// 6000 and cursors that start at 120 and 5880.
constexpr int SECONDS = 6;

// Each test starts from a recording already shown in a frame. The dialogs are modal and answered
// while the command runs, so a test must queue its answers before it calls Calibrate() and can
// check the results as soon as that returns.
class FlowHeadCalDlgTest : public CFrameDocumentFixture
{
protected:
    void SetUp() override
    {
        CFrameDocumentFixture::SetUp();
        PlugRecorder();
        // A fatal failure inside a helper leaves only that helper. The macro makes SetUp return as
        // well, so no frame is built on a recording that failed.
        ASSERT_NO_FATAL_FAILURE(RecordAndShowSeconds(SECONDS));
        MakeFrame(wxSize(1000, 700));
    }

    void Calibrate() { Command(CVgfDocument::ID_CALIBRATE_FLOWHEAD); }
    void Command(int id)
    {
        // The command as the menu sends it.
        ASSERT_NE(m_frame->GetMenuBar()->FindItem(id), nullptr);
        // ProcessWindowEvent runs the handler before it returns, unlike a queued event, so the
        // whole dialog sequence is over when Command ends.
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(m_frame);
        m_frame->ProcessWindowEvent(event);
    }

    static CDialogAnswers::Answer ChooseFile(const wxString& path) { return CDialogAnswers::ChooseFile(path); }

    wxString PathOf(const char* name) const { return wxString((m_dir.Path() / name).string()); }

    // The fitted list of a saved file, read as plain text.
    static std::vector<std::string> Lines(const std::string& bytes)
    {
        // Splits at CR LF only. A closing CR LF adds no empty last line, text after the last one
        // is kept, and a bare LF stays inside its line, so a file with the wrong line ends fails
        // the line count below.
        std::vector<std::string> lines;
        size_t at = 0;
        while (at < bytes.size())
        {
            const size_t end = bytes.find("\r\n", at);
            if (end == std::string::npos)
            {
                lines.push_back(bytes.substr(at));
                break;
            }
            lines.push_back(bytes.substr(at, end - at));
            at = end + 2;
        }
        return lines;
    }
};
} // namespace

TEST_F(FlowHeadCalDlgTest, CalibrationBetweenTheCursorsIsPlottedAndSavedUnderTheNameTyped)
{
    CDialogAnswers answers;
    CFlowHeadCalDlg* seen = nullptr;
    answers.answers.push_back([&](wxDialog* dialog) {
        auto* flow = dynamic_cast<CFlowHeadCalDlg*>(dialog);
        // ASSERT macros return no value and can't be used in a lambda that returns int. A wrong
        // dialog is therefore cancelled here, and the null check on seen after the command reports
        // it.
        if (!flow)
            return static_cast<int>(wxID_CANCEL);
        seen = flow;
        // Opened on the first channel, 10 s of baseline and 3 L, the cursors at 2 % and 98 %.
        EXPECT_EQ(flow->GetChannelCtrl()->GetSelection(), 0);
        EXPECT_EQ(flow->GetChannelCtrl()->GetString(0), m_doc->FindDsplChannelByMappedIndex(0)->GetTitle());
        EXPECT_EQ(flow->GetBaselineCtrl()->GetValue(), 10.0);
        EXPECT_EQ(flow->GetVolumeCtrl()->GetValue(), 3.0);
        const int n = SECONDS * 1000;
        EXPECT_EQ(flow->GetDisplayLength(), n);
        // With n = 6000 the integer divisions are exact, 6000 / 50 = 120 and 294000 / 50 = 5880,
        // so comparing the floats for equality is sound.
        EXPECT_EQ(flow->GetFlowChart()->m_cursor_pos[0], static_cast<float>(n / 50));
        EXPECT_EQ(flow->GetFlowChart()->m_cursor_pos[1], static_cast<float>(49 * n / 50));
        EXPECT_TRUE(flow->GetFlowChart()->IsShown());
        // Before calibrating: a flat line between 0.05 and 0.1.
        EXPECT_EQ(flow->GetCurveChart()->m_xy_series.size(), 1u);

        // The user swaps the cursors (same region), takes no baseline and a 1 L syringe.
        flow->GetFlowChart()->SetCursorPositions(static_cast<float>(49 * n / 50), static_cast<float>(n / 50));
        flow->GetBaselineCtrl()->SetValue(0.0);
        flow->GetVolumeCtrl()->SetValue(1.0);
        // The results are read on the next lines, so the calibration has to be finished when the
        // click returns.
        ClickButton(flow, CFlowHeadCalDlg::ID_CALIBRATE);

        const FlowHeadCalibration& c = flow->GetCalibration();
        EXPECT_EQ(c.m_bin_count, 1001);
        EXPECT_EQ(c.m_coefficients.size(), 5u);
        EXPECT_GT(c.m_raw[0], 0.0);
        // Measured (black) and fitted (blue) conductance.
        EXPECT_EQ(flow->GetCurveChart()->m_xy_series.size(), 2u);
        const wxImage picture = flow->GetCurveChart()->RenderBitmap(300, 300).ConvertToImage();
        int black = 0;
        int blue = 0;
        for (int y = 0; y < picture.GetHeight(); ++y)
            for (int x = 0; x < picture.GetWidth(); ++x)
            {
                const int r = picture.GetRed(x, y), g = picture.GetGreen(x, y), b = picture.GetBlue(x, y);
                // Each condition adds 0 or 1. Ranges rather than exact colours let blended line
                // edges count too, and no pixel counts twice: black needs blue below 60, the
                // fitted curve needs it above 180.
                black += r < 60 && g < 60 && b < 60;
                blue += b > 180 && r < 80 && g < 80;
            }
        EXPECT_GT(black, 100);
        EXPECT_GT(blue, 100);
        return static_cast<int>(wxID_OK);
    });
    answers.answers.push_back(ChooseFile(PathOf("head.cal")));
    Calibrate();
    ASSERT_NE(seen, nullptr);
    // An answer left over would mean that the file chooser never opened.
    EXPECT_TRUE(answers.answers.empty());
    ASSERT_EQ(answers.titles.size(), 2u);
    EXPECT_EQ(answers.titles[0], "FlowHead Calibration Dialog");

    // The extension typed stays; the file has the full layout with CR LF lines.
    EXPECT_FALSE(std::filesystem::exists(m_dir.Path() / "head.cal.kymfcd"));
    // Together with the check above, this rules out both appending the default extension to the
    // typed name and putting it in place of .cal.
    EXPECT_FALSE(std::filesystem::exists(m_dir.Path() / "head.kymfcd"));
    const std::string bytes = test_files::ReadFile(m_dir.Path() / "head.cal");
    const std::vector<std::string> lines = Lines(bytes);
    ASSERT_EQ(lines.size(), 6u) << bytes.substr(0, 200);
    EXPECT_EQ(lines[0], "FLOW_CAL_VERSION:2");
    // 1001 entries lie 1000 steps apart, so at 0.005 the table spans 5.0.
    EXPECT_EQ(lines[1], "FLOW_CAL_STEP_VOLTAGE, 0.0050000000000000");
    for (size_t i : {2u, 3u})
    {
        const std::string& line = lines[i];
        // The key and each of the 1001 entries are followed by ", ".
        EXPECT_EQ(std::count(line.begin(), line.end(), ','), 1002) << i;
        EXPECT_EQ(line.substr(line.size() - 2), ", ");
    }
    // rfind with position 0 can match only at the very start, which makes it a prefix test.
    EXPECT_EQ(lines[2].rfind("FLOW_CAL_CONDUCTANCE_VCTR, ", 0), 0u);
    EXPECT_EQ(lines[3].rfind("RAW_CONDUCTANCE_VCTR, ", 0), 0u);
    EXPECT_EQ(lines[4].rfind("FLOW_CAL_COEFF_VCTR, ", 0), 0u);
    // One comma after the key and one after each of the five coefficients.
    EXPECT_EQ(std::count(lines[4].begin(), lines[4].end(), ','), 6);
    EXPECT_EQ(lines[5], "END_FLOW_CAL_FILE");
}

TEST_F(FlowHeadCalDlgTest, ANameWithoutExtensionAsksBeforeReplacingTheCalibrationFile)
{
    test_files::WriteFile(m_dir.Path() / "head.kymfcd", "an earlier calibration");
    struct Case
    {
        int answer;
        bool replaced;
    } cases[] = {{wxID_NO, false}, {wxID_YES, true}};
    // The order matters: answering No first leaves the earlier text in place, so the second pass
    // again finds a file to ask about.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.replaced);
        // Fresh for each pass, so the single message expected below is this pass's own question.
        CDialogAnswers answers;
        answers.answers.push_back([](wxDialog* dialog) {
            ClickButton(dialog, CFlowHeadCalDlg::ID_CALIBRATE);
            // Leaving with Cancel still leads to the file chooser, so saving depends on having
            // calibrated and not on OK.
            return static_cast<int>(wxID_CANCEL);
        });
        answers.answers.push_back(ChooseFile(PathOf("head")));
        answers.answers.push_back(CDialogAnswers::Reply(c.answer));
        Calibrate();
        ASSERT_EQ(answers.messages.size(), 1u);
        EXPECT_TRUE(answers.messages[0].Contains("head.kymfcd already exists")) << answers.messages[0];
        const std::string bytes = test_files::ReadFile(m_dir.Path() / "head.kymfcd");
        // Checks both directions: after No the old text must be intact, after Yes it must be gone.
        EXPECT_EQ(bytes == "an earlier calibration", !c.replaced);
        EXPECT_EQ(bytes.rfind("FLOW_CAL_VERSION:2\r\n", 0) == 0, c.replaced);
        EXPECT_FALSE(std::filesystem::exists(m_dir.Path() / "head"));
    }

    // A cancelled chooser writes nothing.
    CDialogAnswers answers;
    answers.answers.push_back([](wxDialog* dialog) {
        ClickButton(dialog, CFlowHeadCalDlg::ID_CALIBRATE);
        return static_cast<int>(wxID_CANCEL);
    });
    answers.answers.push_back(CDialogAnswers::Reply(wxID_CANCEL));
    Calibrate();
    EXPECT_FALSE(std::filesystem::exists(m_dir.Path() / "FlowHeadCalibration.kymfcd"));
    // Calibration dialog and chooser were both shown. Without this, the missing file would also
    // fit a run that never got as far as saving.
    EXPECT_EQ(answers.titles.size(), 2u);
}

}  // namespace FlowHeadCalDlgTestFile
