// The frame's device status window and biofeedback pane in the real frame over a
// document that records from the simulated KYM366: Tools > Find Hardware lists the
// recorder found, device texts show as written (never as markup), the Advanced
// menu's "Bio Feedback" opens the pane on the score channel and the pane follows
// the recording; a cursor dragged in the recording window moves the XY pane's
// cursor points with it.
#include "../mainwin/FrameDocumentFixture.h"
#include "DialogAnswers.h"

#include "analysis/CompChannelSettings.h"
#include "channels/ChannelUnitsSettings.h"
#include "channels/DisplayState.h"
#include "charts/ChartEvents.h"
#include "channels/DataChannel.h"
#include "data/OnlineBlock.h"
#include "datamodule/DataModule.h"
#include "displays/BioFeedbackDisplay.h"
#include "frame/DeviceStatusDialog.h"
#include "shared/FrameIds.h"
#include "shared/HtmlMsgDialog.h"
#include "xy/OnlineXYpanel.h"
#include "charts/KymOnlineXYChart.h"
#include "foundation/Colours.h"
#include "support/ScreenShot.h"
#include "wx/PaintApart.h"

#include <wx/aui/aui.h>
#include <wx/button.h>
#include <wx/frame.h>

#include <cmath>

namespace LiveDisplaysFrameTestFile
{

namespace
{
constexpr int BIO_FEEDBACK_COMMAND = 11153;
constexpr int DIGITAL = 96;
constexpr int SCORE = 128;

class LiveDisplaysFrameTest : public CFrameDocumentFixture
{
protected:
    void SetUp() override
    {
        CFrameDocumentFixture::SetUp();
        m_file_ui.answer = ESaveAnswer::Cancel;
        MakeFrame(wxSize(1000, 700));
    }
    DeviceStatusDialog* Status() { return m_frame->GetDeviceStatusDialog(); }
    // One second recorded with a biofeedback score channel on the first input.
    void RecordScoredSecond()
    {
        ASSERT_NO_FATAL_FAILURE(PlugRecorder());
        CAcquisitionSettings& settings = Module().GetAcquisitionSettings();
        CCompChannelSettings score;
        score.m_functionType = CBioFeedbackDisplay::FUNCTION_TYPE;
        score.m_sourceChannels[0] = 0;
        score.SetParameter(1, 0.5);
        score.SetParameter(2, 2.0);
        score.SetParameter(3, 1.0);
        settings.m_comp_channels = {score};
        settings.m_comp_settings.assign(1, CChannelUnitsSettings());
        ASSERT_NO_FATAL_FAILURE(ShowEveryChannel());
        ASSERT_NO_FATAL_FAILURE(RecordAndShowSeconds(1));
    }
};
}   // namespace

TEST(DeviceStatusPageTest, OneEscapedLinePerDevice)
{
    const wxString head = wxT("<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\">"
                              "</head><body>");
    struct SCase
    {
        const char* what;
        std::vector<wxString> lines;
        wxString body;
    };
    const SCase cases[] = {
        {"no device", {}, wxT("")},
        {"two devices", {wxT("KYM366:2021B55N123F5"), wxT("Mu5")}, wxT("KYM366:2021B55N123F5<br>Mu5<br>")},
        // A recorder's name is its own text: markup in it is shown, not obeyed.
        {"markup", {wxT("<b>KYM</b> & <img src=\"x\">")},
         wxT("&lt;b&gt;KYM&lt;/b&gt; &amp; &lt;img src=&quot;x&quot;&gt;<br>")},
    };
    for (const SCase& c : cases)
    {
        wxArrayString lines;
        for (const wxString& line : c.lines)
            lines.Add(line);
        EXPECT_EQ(DeviceStatusDialog::BuildHardwarePage(lines), head + c.body + wxT("</body></html>")) << c.what;
    }
}

TEST_F(LiveDisplaysFrameTest, DeviceStatusListsTheRecorderFoundAndStaysWhenClosed)
{
    DeviceStatusDialog* status = Status();
    ASSERT_NE(status, nullptr);
    EXPECT_FALSE(status->IsShown());
    EXPECT_EQ(status->GetId(), ID_DEVICE_STATUS_DIALOG);
    EXPECT_EQ(status->GetTitle(), "DeviceStatusDialog");
    EXPECT_EQ(status->GetParent(), m_frame);
    EXPECT_TRUE(status->HasFlag(wxSTAY_ON_TOP));
    EXPECT_TRUE(status->HasFlag(wxRESIZE_BORDER));
    EXPECT_EQ(status->FindWindow(DeviceStatusDialog::ID_HTML_WINDOW), status->GetHtmlWindow());

    // The start-up search fills it without showing it.
    m_usb = std::make_unique<CScopedSimulatedUsb>("kym366:serial=2021B55N777F5,clock=manual");
    EXPECT_EQ(m_frame->FindHardwareAtStart(false), 0);
    EXPECT_FALSE(status->IsShown());
    EXPECT_TRUE(status->GetHtmlWindow()->ToText().Contains(wxT("2021B55N777F5"))) << status->GetHtmlWindow()->ToText();

    // Tools > Find Hardware shows it.
    Command(ID_FIND_HARDWARE);
    EXPECT_TRUE(status->IsShown());
    const wxString page = status->GetHtmlWindow()->ToText();
    EXPECT_EQ(page, wxT("KYM366:2021B55N777F5"));

    // OK and the close box hide it; shown again it keeps its page.
    ClickButton(status, wxID_OK);
    EXPECT_FALSE(status->IsShown());
    m_frame->ShowDeviceStatus();
    EXPECT_TRUE(status->IsShown());
    EXPECT_TRUE(status->Close());
    EXPECT_FALSE(status->IsShown());
    EXPECT_EQ(Status(), status) << "closing destroyed the window";
    m_frame->ShowDeviceStatus();
    EXPECT_EQ(status->GetHtmlWindow()->ToText(), page);
    status->Hide();

    // Texts with markup are shown as written.
    wxArrayString lines;
    lines.Add(wxT("<b>KYM</b> & co"));
    lines.Add(wxT("second"));
    EXPECT_EQ(status->SetHardwareList(lines), 0);
    EXPECT_EQ(status->GetHtmlWindow()->ToText(), wxT("<b>KYM</b> & co\nsecond"));
}

// Advanced > Bio Feedback with one score channel: the pane opens, the channel is
// selected with its message, and while recording each redraw shows the newest
// value of the source. After the stop it shows the score of the recording, which
// the test counts from the recorded source samples: the time above the tolerance
// in whole score periods.
TEST_F(LiveDisplaysFrameTest, BioFeedbackFollowsTheRecordingAndShowsItsScore)
{
    ASSERT_NO_FATAL_FAILURE(PlugRecorder());
    CAcquisitionSettings& settings = Module().GetAcquisitionSettings();
    CCompChannelSettings score;
    score.m_functionType = CBioFeedbackDisplay::FUNCTION_TYPE;
    score.m_functionOption = CBioFeedbackDisplay::FUNCTION_SUB_TYPE;
    score.m_sourceChannels[0] = DIGITAL;
    const double tolerance = 0.5, period = 0.3;
    score.SetParameter(1, tolerance);
    score.SetParameter(2, 2.0);
    score.SetParameter(3, period);
    score.SetParameter(4, 0.0);   // High: above the tolerance
    settings.m_comp_channels = {score};
    settings.m_comp_settings.assign(1, CChannelUnitsSettings());
    ASSERT_NO_FATAL_FAILURE(ShowEveryChannel());

    CBioFeedbackDisplay* display = m_frame->GetBioFeedbackDisplay();
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(display->GetId(), CBioFeedbackDisplay::ID_DISPLAY);
    EXPECT_FALSE(m_frame->IsBioFeedbackShown());
    const wxAuiPaneInfo& pane = m_frame->GetAuiManager().GetPane(display);
    ASSERT_TRUE(pane.IsOk());
    EXPECT_EQ(pane.name, "Biofeedback");
    EXPECT_EQ(pane.caption, "BioFeedback Display");

    CDialogAnswers dialogs;
    dialogs.answers.push_back(CDialogAnswers::Reply(wxID_OK));
    Command(BIO_FEEDBACK_COMMAND);
    EXPECT_TRUE(m_frame->IsBioFeedbackShown());
    EXPECT_EQ(display->GetChannel(), SCORE);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_TRUE(dialogs.messages[0].EndsWith(" selected")) << dialogs.messages[0];

    // Live: the newest sample of the digital input, high for the first half of
    // every second and low for the second.
    ASSERT_NO_FATAL_FAILURE(StartRecording());
    ASSERT_TRUE(Pump([&] { return m_frame->IsRecording(); }));
    const int paints = display->GetPaintCount();
    std::set<float> seen;
    for (int step = 0; step < 20; ++step)
    {
        m_usb->Recorders().front()->AdvanceClock(100 * 1000);
        const int64_t expected = 100 * (step + 1);
        ASSERT_TRUE(Pump([&] { return Module().GetRecordedPointCount() >= expected; }));
        ASSERT_TRUE(Pump([&] { return display->GetPaintCount() > paints + step; }));
        seen.insert(display->GetValue());
    }
    EXPECT_EQ(seen.size(), 2u) << "the value did not follow the input's two levels";
    ASSERT_EQ(m_doc->Stop(), 0);
    ASSERT_TRUE(Pump([&] { return !m_frame->IsRecording(); }));

    // The whole recording on the display, no cursor: the last displayed samples.
    ASSERT_FALSE(Module().GetBlockList().empty());
    COnlineBlock& block = Module().GetBlockList().back();
    const CDataChannel* input = block.FindDataChannel(DIGITAL);
    ASSERT_NE(input, nullptr);
    const CSampleStore& samples = input->GetSamples();
    ASSERT_GE(samples.size(), 2000u);
    size_t above = 0;
    for (float x : samples)
        above += x > tolerance;
    const double rate = block.GetRate();
    const float expectedScore = static_cast<float>(std::floor(static_cast<double>(above) / rate / period));
    ASSERT_GT(expectedScore, 0.0f);
    m_doc->SetDisplayStartTime(0.0);
    ASSERT_EQ(m_doc->SetDisplayTime(static_cast<double>(samples.size()) / rate), 0);
    DisplayState().m_cursor_mode = 0;
    m_frame->RedrawActiveWindow(true);
    EXPECT_FLOAT_EQ(display->GetScore(), expectedScore);
    EXPECT_FLOAT_EQ(display->GetValue(), samples.back());

    // Closed, the pane is no longer given values.
    const int before = display->GetPaintCount();
    m_frame->ShowBioFeedback(false);
    m_frame->RedrawActiveWindow(true);
    Pump([] { return false; }, 20);
    EXPECT_FALSE(m_frame->IsBioFeedbackShown());
    EXPECT_LE(display->GetPaintCount(), before + 1);
}

// A cursor dragged in a chart of the recording window reaches the frame, which
// redraws the XY pane's graph (its cursor points) with the meters.
TEST_F(LiveDisplaysFrameTest, CursorMovesRedrawTheXYPane)
{
    ASSERT_NO_FATAL_FAILURE(PlugRecorder());
    ASSERT_NO_FATAL_FAILURE(ShowEveryChannel());
    ASSERT_NO_FATAL_FAILURE(RecordAndShowSeconds(1));
    m_doc->GetCurrentView().m_xy_channel_x = 0;
    m_doc->GetCurrentView().m_xy_channel_y = 65;
    Command(11092);
    ASSERT_TRUE(m_frame->IsXYPaneShown());
    COnlineXYpanel* pane = m_frame->GetXYPanel();
    ASSERT_NE(pane->GetXDisplayChannel(), nullptr);
    const int before = pane->GetGraphUpdateCount();
    wxCommandEvent moved(wxEVT_CHART_CURSOR_MOVED, 13971);
    m_frame->GetEventHandler()->ProcessEvent(moved);
    EXPECT_EQ(pane->GetGraphUpdateCount(), before + 1);
    // Closed, it is not redrawn.
    Command(11092);
    ASSERT_FALSE(m_frame->IsXYPaneShown());
    const int closed = pane->GetGraphUpdateCount();
    m_frame->GetEventHandler()->ProcessEvent(moved);
    m_frame->RedrawActiveWindow(true);
    EXPECT_EQ(pane->GetGraphUpdateCount(), closed);
}

// The recording window fills its display anew at its own idle time (after a stop,
// for one): the XY pane and the biofeedback pane, which read the same display,
// are drawn again once it has drawn its charts.
TEST_F(LiveDisplaysFrameTest, PanesFollowTheRecordingWindowsOwnRedraw)
{
    ASSERT_NO_FATAL_FAILURE(RecordScoredSecond());
    m_doc->GetCurrentView().m_xy_channel_x = SCORE;
    m_doc->GetCurrentView().m_xy_channel_y = 0;
    Command(11092);
    CDialogAnswers dialogs;
    dialogs.answers.push_back(CDialogAnswers::Reply(wxID_OK));
    Command(BIO_FEEDBACK_COMMAND);
    ASSERT_TRUE(m_frame->IsXYPaneShown());
    ASSERT_TRUE(m_frame->IsBioFeedbackShown());
    COnlineXYpanel* pane = m_frame->GetXYPanel();
    CBioFeedbackDisplay* display = m_frame->GetBioFeedbackDisplay();
    Pump([] { return false; }, 20);

    const int graphs = pane->GetGraphUpdateCount();
    const int paints = display->GetPaintCount();
    m_frame->GetProMainWindow()->Redraw(false);
    ASSERT_TRUE(Pump([&] { return !m_frame->GetProMainWindow()->IsRedrawNeeded(); }));
    EXPECT_GT(pane->GetGraphUpdateCount(), graphs);
    ASSERT_TRUE(Pump([&] { return display->GetPaintCount() > paints; }));
}

// The biofeedback pane repaints itself thirty times a second in a window of its
// own, floating or docked (a pane moved is given a new window), so that none of
// the frames beneath it is drawn again each time; the screen shows what it draws,
// and the frame's own parts beside it (a docked pane's caption) still appear
// when a repaint reaches them.
TEST_F(LiveDisplaysFrameTest, TheBioFeedbackPaneRepaintsApartFromTheFramesBeneath)
{
    ASSERT_NO_FATAL_FAILURE(RecordScoredSecond());
    CDialogAnswers dialogs;
    dialogs.answers.push_back(CDialogAnswers::Reply(wxID_OK));
    Command(BIO_FEEDBACK_COMMAND);
    ASSERT_TRUE(m_frame->IsBioFeedbackShown());
    CBioFeedbackDisplay* display = m_frame->GetBioFeedbackDisplay();
    wxAuiManager& manager = m_frame->GetAuiManager();
    wxAuiPaneInfo& pane = manager.GetPane(display);
    ASSERT_TRUE(pane.IsFloating());

    auto onScreen = [&](const wxRect& rect) {
        return [&, rect] { return wxRect(display->GetParent()->ClientToScreen(rect.GetPosition()), rect.GetSize()); };
    };
    enum class EPlace { Floating, Docked, FloatingAgain };
    for (const EPlace place : {EPlace::Floating, EPlace::Docked, EPlace::FloatingAgain})
    {
        SCOPED_TRACE(static_cast<int>(place));
        if (place == EPlace::Docked)
            pane.Dock().Left().BestSize(300, 400);
        else if (place == EPlace::FloatingAgain)
            pane.Float();
        manager.Update();
        Pump([] { return false; }, 20);
        ASSERT_EQ(display->GetParent() == m_frame, place == EPlace::Docked);
        EXPECT_TRUE(PaintsApartFromParents(display));

        // A frame of the live display: the screen shows its bar as it draws it (its
        // texts, and the outline's corner, are drawn on the screen with other shades
        // at their edges). Without a window manager a floating frame may open
        // beneath the main frame.
        wxGetTopLevelParent(display)->Raise();
        display->UpdateValues(false);
        const wxSize size = display->GetClientSize();
        const wxRect bar = CBioFeedbackDisplay::ComputeLayout(size.x, size.y, 0.0f, 0.0f, 0.0f).frame;
        ASSERT_FALSE(bar.IsEmpty());
        const wxImage drawn = display->Render().ConvertToImage().GetSubImage(bar);
        const wxRect barOnScreen(display->GetPosition() + bar.GetPosition(), bar.GetSize());
        auto unlike = [&](const wxImage& shot) {
            if (!shot.IsOk() || shot.GetSize() != drawn.GetSize())
                return -1;
            int count = 0;
            for (int y = 0; y < shot.GetHeight(); ++y)
                for (int x = 0; x < shot.GetWidth(); ++x)
                    count += std::abs(shot.GetRed(x, y) - drawn.GetRed(x, y)) > 8 ||
                             std::abs(shot.GetGreen(x, y) - drawn.GetGreen(x, y)) > 8 ||
                             std::abs(shot.GetBlue(x, y) - drawn.GetBlue(x, y)) > 8;
            return count;
        };
        const wxImage screen = WaitForScreen(onScreen(barOnScreen), [] { return true; },
                                             [&](const wxImage& shot) { return unlike(shot) == 0; });
        EXPECT_EQ(unlike(screen), 0);
        if (place != EPlace::Docked)
            continue;
        // The docked pane's caption, above it, is the frame's own drawing: it is
        // drawn again, as a repaint of everything draws it, once a window that lay
        // over it and the display's top is gone.
        const int captionHeight = manager.GetArtProvider()->GetMetric(wxAUI_DOCKART_CAPTION_SIZE);
        const wxRect caption(display->GetPosition().x, display->GetPosition().y - captionHeight,
                             display->GetSize().x, captionHeight + 30);
        auto captionText = [&](const wxImage& shot) {
            int dark = 0;
            for (int y = 0; shot.IsOk() && y < captionHeight; ++y)
                for (int x = 0; x < shot.GetWidth(); ++x)
                    dark += shot.GetRed(x, y) < 100 && shot.GetGreen(x, y) < 100 && shot.GetBlue(x, y) < 100;
            return dark;
        };
        m_frame->Refresh();
        Pump([] { return false; }, 20);
        const wxImage whole = ScreenShot(onScreen(caption)());
        ASSERT_TRUE(whole.IsOk());
        EXPECT_GT(captionText(whole), 20);
        auto* cover = new wxFrame(m_frame, wxID_ANY, wxEmptyString, onScreen(caption)().GetPosition(),
                                  caption.GetSize(), wxBORDER_NONE | wxFRAME_NO_TASKBAR | wxFRAME_FLOAT_ON_PARENT);
        cover->SetBackgroundColour(*wxRED);
        cover->Show();
        WaitForScreen(onScreen(caption), [] { return true; }, [&](const wxImage& shot) {
            return shot.IsOk() && shot.GetRed(5, 5) == 255 && shot.GetGreen(5, 5) == 0;
        });
        cover->Destroy();
        const wxImage part = WaitForScreen(onScreen(caption), [] { return true; },
                                           [&](const wxImage& shot) { return DifferingPixels(whole, shot) == 0; });
        EXPECT_EQ(DifferingPixels(whole, part), 0);
        EXPECT_GT(captionText(part), 20);
    }
}

}  // namespace LiveDisplaysFrameTestFile

namespace LiveDisplaysFrameTestFile
{
// Advanced > Bio Feedback without a score channel says so, and no empty pane
// opens beside the message; with one added the command opens the pane.
TEST_F(LiveDisplaysFrameTest, BioFeedbackWithoutAScoreChannelOpensNoEmptyPane)
{
    ASSERT_NO_FATAL_FAILURE(PlugRecorder());
    ASSERT_NO_FATAL_FAILURE(ShowEveryChannel());
    CBioFeedbackDisplay* display = m_frame->GetBioFeedbackDisplay();
    ASSERT_NE(display, nullptr);
    {
        CDialogAnswers dialogs;
        dialogs.answers.push_back(CDialogAnswers::Reply(wxID_OK));
        Command(BIO_FEEDBACK_COMMAND);
        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_EQ(dialogs.messages[0], wxT("No BioFeedback Score Channels Detected"));
    }
    wxTheApp->Yield(true);
    EXPECT_FALSE(m_frame->IsBioFeedbackShown());
    EXPECT_FALSE(display->IsShownOnScreen());

    // With a score channel the same command opens it.
    CAcquisitionSettings& settings = Module().GetAcquisitionSettings();
    CCompChannelSettings score;
    score.m_functionType = CBioFeedbackDisplay::FUNCTION_TYPE;
    score.m_functionOption = CBioFeedbackDisplay::FUNCTION_SUB_TYPE;
    score.m_sourceChannels[0] = DIGITAL;
    settings.m_comp_channels = {score};
    settings.m_comp_settings.assign(1, CChannelUnitsSettings());
    ASSERT_NO_FATAL_FAILURE(ShowEveryChannel());
    {
        CDialogAnswers dialogs;
        dialogs.answers.push_back(CDialogAnswers::Reply(wxID_OK));
        Command(BIO_FEEDBACK_COMMAND);
    }
    EXPECT_TRUE(m_frame->IsBioFeedbackShown());
    EXPECT_TRUE(display->IsShownOnScreen());
}
} // namespace LiveDisplaysFrameTestFile
