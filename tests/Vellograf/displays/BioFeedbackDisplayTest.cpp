// The biofeedback panel over a document with the simulated KYM366's channels and
// biofeedback score channels on them: the bar's geometry for known values (worked
// by hand from the layout rules), the picture on a real window, the choice of the
// score channel with its messages, and the links after the data module has built
// its channels anew.
#include "../document/RecordedDocumentFixture.h"
#include "../frame/DialogAnswers.h"

#include "analysis/CompChannelSettings.h"
#include "channels/ChannelUnitsSettings.h"
#include "channels/DisplayChannel.h"
#include "channels/DisplayState.h"
#include "displays/BioFeedbackDisplay.h"
#include "support/ScreenShot.h"

#include <wx/frame.h>
#include <wx/image.h>
#include <wx/menu.h>
#include <wx/sizer.h>

#include <cmath>
#include <deque>
#include <map>
#include <vector>

namespace BioFeedbackDisplayTestFile
{

using EFill = CBioFeedbackDisplay::EFill;

namespace
{
constexpr int ANALOG = 0;
constexpr int DIGITAL = 96;
constexpr int FIRST_SCORE = 128;
constexpr int SECOND_SCORE = 129;

struct SExpectedFill
{
    EFill kind;
    int top, height;
};

// The score definition on a source, as the set-up dialog leaves it.
CCompChannelSettings ScoreOn(int source, double tolerance, double range, std::vector<double> colours = {})
{
    CCompChannelSettings score;
    score.m_functionType = CBioFeedbackDisplay::FUNCTION_TYPE;
    score.m_functionOption = CBioFeedbackDisplay::FUNCTION_SUB_TYPE;
    score.m_sourceChannels[0] = source;
    score.SetParameter(1, tolerance);
    score.SetParameter(2, range);
    score.SetParameter(3, 1.0);
    score.m_extraParameters = std::move(colours);
    return score;
}

bool Is(const wxImage& image, int x, int y, const wxColour& c)
{
    return image.GetRed(x, y) == c.Red() && image.GetGreen(x, y) == c.Green() && image.GetBlue(x, y) == c.Blue();
}

// The first and last rows of the column that hold the colour; -1, -1 without it.
std::pair<int, int> RowsOf(const wxImage& image, int x, const wxColour& c)
{
    int first = -1, last = -1;
    for (int y = 0; y < image.GetHeight(); ++y)
        if (Is(image, x, y, c))
        {
            if (first < 0)
                first = y;
            last = y;
        }
    return {first, last};
}
}   // namespace

// The bar for a client area of 300 x 250: room 200 below the text lines, top =
// 200 x 0.05 + 20 = 30, bar height 180, half 90, zero line at 120; the frame
// from x 100, 100 wide; the fills from x 102, 96 wide.
TEST(BioFeedbackLayoutTest, BarsForKnownValues)
{
    struct SCase
    {
        const char* what;
        float value, tolerance, range;
        float shown;   // the value after limiting
        bool scaled;
        std::vector<SExpectedFill> fills;
    };
    const SCase cases[] = {
        // Tolerance 1 of range 5: 18 px; value 3: 54 px. Green from 54 to 18 px
        // above the line, grey the 18 px just above it.
        {"above the band", 3.0f, 1.0f, 5.0f, 3.0f, true, {{EFill::High, 66, 36}, {EFill::Band, 102, 18}}},
        {"below the band", -3.0f, 1.0f, 5.0f, -3.0f, true, {{EFill::Low, 138, 36}, {EFill::Band, 120, 18}}},
        // -0.5: 9 px of grey just below the line, nothing coloured.
        {"inside below", -0.5f, 1.0f, 5.0f, -0.5f, true, {{EFill::Band, 120, 9}}},
        {"inside above", 0.5f, 1.0f, 5.0f, 0.5f, true, {{EFill::Band, 111, 9}}},
        // At the tolerance itself the value is still inside the band.
        {"at the tolerance", 1.0f, 1.0f, 5.0f, 1.0f, true, {{EFill::Band, 102, 18}}},
        // Beyond the range: drawn as the range, a full half bar.
        {"beyond the range", 12.0f, 1.0f, 5.0f, 5.0f, true, {{EFill::High, 30, 72}, {EFill::Band, 102, 18}}},
        {"below minus the range", -12.0f, 1.0f, 5.0f, -5.0f, true, {{EFill::Low, 138, 72}, {EFill::Band, 120, 18}}},
        {"zero", 0.0f, 1.0f, 5.0f, 0.0f, true, {}},
        // Range 0 (the set-up allows it) gives no scale: the outline only, the value kept.
        {"range 0", 3.0f, 1.0f, 0.0f, 3.0f, false, {}},
        {"range below 0", 3.0f, 1.0f, -5.0f, 3.0f, false, {}},
        {"range not a number", 3.0f, 1.0f, NAN, 3.0f, false, {}},
        // A value that is no number stands at the zero line.
        {"value not a number", NAN, 1.0f, 5.0f, 0.0f, true, {}},
        {"value infinite", INFINITY, 1.0f, 5.0f, 5.0f, true, {{EFill::High, 30, 72}, {EFill::Band, 102, 18}}},
        // No band below 0: all of the value beyond the line is coloured.
        {"tolerance below 0", 3.0f, -1.0f, 5.0f, 3.0f, true, {{EFill::High, 66, 54}}},
        // A band wider than the range: the value never leaves it.
        {"tolerance beyond the range", 5.0f, 6.0f, 5.0f, 5.0f, true, {{EFill::Band, 30, 90}}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        const CBioFeedbackDisplay::SBarLayout layout =
            CBioFeedbackDisplay::ComputeLayout(300, 250, c.value, c.tolerance, c.range);
        EXPECT_EQ(layout.frame, wxRect(100, 30, 100, 180));
        EXPECT_EQ(layout.scaled, c.scaled);
        if (std::isnan(c.shown))
            EXPECT_TRUE(std::isnan(layout.value));
        else
            EXPECT_FLOAT_EQ(layout.value, c.shown);
        ASSERT_EQ(layout.fills.size(), c.fills.size());
        for (size_t k = 0; k < c.fills.size(); ++k)
        {
            EXPECT_EQ(layout.fills[k].kind, c.fills[k].kind) << k;
            EXPECT_EQ(layout.fills[k].rect, wxRect(102, c.fills[k].top, 96, c.fills[k].height)) << k;
        }
    }
    // Too small for a bar: nothing but the texts.
    const CBioFeedbackDisplay::SBarLayout tiny = CBioFeedbackDisplay::ComputeLayout(300, 40, 3.0f, 1.0f, 5.0f);
    EXPECT_TRUE(tiny.frame.IsEmpty());
    EXPECT_TRUE(tiny.fills.empty());
}

// From one value to the next only the rows whose colour changes are drawn again
// (the rows as in the test above: 300 x 250, tolerance 1, range 5, the frame from
// x 100, 100 wide, rows 30 to 209).
TEST(BioFeedbackLayoutTest, RowsThatChangeFromOneValueToTheNext)
{
    struct SCase
    {
        const char* what;
        float from, to;
        int top, bottom;   // the rows drawn again; -1: none
    };
    const SCase cases[] = {
        {"the same value", 3.0f, 3.0f, -1, -1},
        {"the same rows", 3.0f, 3.01f, -1, -1},
        // Green 66..101 and grey 102..119, then only grey 111..119.
        {"down into the band", 3.0f, 0.5f, 66, 110},
        {"up out of the band", 0.5f, 3.0f, 66, 110},
        // Green 66..101 to red 138..173, the grey band moving from above the line to below it.
        {"across the line", 3.0f, -3.0f, 66, 173},
        // Grey 111..119, then grey 120..128: both change.
        {"across the line inside the band", 0.5f, -0.5f, 111, 128},
        {"to zero", -0.5f, 0.0f, 120, 128},
        // Green from row 66 to row 30: the full half bar.
        {"up to the range", 3.0f, 12.0f, 30, 65},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        const wxRect rows =
            CBioFeedbackDisplay::ChangedBarRows(CBioFeedbackDisplay::ComputeLayout(300, 250, c.from, 1.0f, 5.0f),
                                                CBioFeedbackDisplay::ComputeLayout(300, 250, c.to, 1.0f, 5.0f));
        if (c.top < 0)
            EXPECT_TRUE(rows.IsEmpty()) << rows.y << " " << rows.height;
        else
            EXPECT_EQ(rows, wxRect(100, c.top, 100, c.bottom - c.top + 1));
    }
    // Another outline (the window resized): all of both.
    EXPECT_EQ(CBioFeedbackDisplay::ChangedBarRows(CBioFeedbackDisplay::ComputeLayout(300, 250, 3.0f, 1.0f, 5.0f),
                                                  CBioFeedbackDisplay::ComputeLayout(150, 250, 3.0f, 1.0f, 5.0f)),
              wxRect(50, 30, 150, 180));
}

// Colours kept as 0x00BBGGRR in a double, as the set-up dialog stores them.
TEST(BioFeedbackLayoutTest, StoredColours)
{
    const wxColour fallback(1, 2, 3);
    EXPECT_EQ(CBioFeedbackDisplay::DecodeColour(65280.0, fallback), wxColour(0, 255, 0));
    EXPECT_EQ(CBioFeedbackDisplay::DecodeColour(255.0, fallback), wxColour(255, 0, 0));
    EXPECT_EQ(CBioFeedbackDisplay::DecodeColour(16711680.0, fallback), wxColour(0, 0, 255));
    EXPECT_EQ(CBioFeedbackDisplay::DecodeColour(65535.9, fallback), wxColour(255, 255, 0));
    for (double bad : {-1.0, 16777216.0, static_cast<double>(NAN), static_cast<double>(INFINITY)})
        EXPECT_EQ(CBioFeedbackDisplay::DecodeColour(bad, fallback), fallback) << bad;
}

class BioFeedbackDisplayTest : public CRecordedDocumentFixture
{
protected:
    void TearDown() override
    {
        delete m_frame;
        m_frame = nullptr;
        CRecordedDocumentFixture::TearDown();
    }
    // The recorder's channels with the given score channels (128 up), and the
    // display in a frame of its own.
    void Make(const std::vector<CCompChannelSettings>& scores, const wxSize& client = wxSize(300, 250))
    {
        ASSERT_NO_FATAL_FAILURE(PlugRecorder());
        SetScores(scores);
        m_frame = new wxFrame(nullptr, wxID_ANY, "biofeedback", wxPoint(300, 300), wxDefaultSize,
                              wxBORDER_NONE | wxFRAME_NO_TASKBAR);
        m_display = new CBioFeedbackDisplay(m_frame, CBioFeedbackDisplay::ID_DISPLAY, m_doc.get());
        m_display->SetBackgroundColour(*wxWHITE);
        m_frame->SetClientSize(client);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(m_display, 1, wxEXPAND);
        m_frame->SetSizer(sizer);
        m_frame->Show();
        m_frame->Layout();
        ASSERT_EQ(m_display->GetClientSize(), client);
    }
    void SetScores(const std::vector<CCompChannelSettings>& scores)
    {
        CAcquisitionSettings& settings = Module().GetAcquisitionSettings();
        settings.m_comp_channels = scores;
        settings.m_comp_settings.assign(scores.size(), CChannelUnitsSettings());
        ASSERT_EQ(Module().OnAcquisitionSettingsChanged(false), 0);
    }
    CDisplayChannel* Channel(int number) { return m_doc->FindDsplChannelByMappedIndex(number); }
    // Every displayed sample of the channel holds the value; no cursor shown, so
    // the display reads the last one.
    void Show(int number, float value)
    {
        CDisplayChannel* channel = Channel(number);
        ASSERT_NE(channel, nullptr);
        const int n = 200;
        channel->ResetDisplayBuffer(n, 1);
        channel->AppendValue(value, n);
        DisplayState().m_cursor_mode = 0;
    }
    // Selects with the message answered; the messages shown.
    std::vector<wxString> Select(std::deque<CDialogAnswers::Answer> answers = {})
    {
        CDialogAnswers dialogs;
        dialogs.answers = std::move(answers);
        dialogs.answers.push_back(CDialogAnswers::Reply(wxID_OK));
        m_display->SelectChannel();
        m_titles = dialogs.titles;
        return dialogs.messages;
    }

    wxFrame* m_frame = nullptr;
    CBioFeedbackDisplay* m_display = nullptr;
    std::vector<wxString> m_titles;
};

TEST_F(BioFeedbackDisplayTest, OneScoreChannelIsSelectedWithoutAsking)
{
    ASSERT_NO_FATAL_FAILURE(Make({ScoreOn(ANALOG, 1.0, 5.0)}));
    const std::vector<wxString> messages = Select();
    EXPECT_EQ(m_titles, (std::vector<wxString>{"Message"}));
    ASSERT_EQ(messages.size(), 1u);
    std::map<int, wxString> titles;
    m_doc->GetChannelTitleMap(titles);
    EXPECT_EQ(messages[0], "BioFeedback Channel: " + titles[FIRST_SCORE] + " selected");
    EXPECT_EQ(m_display->GetChannel(), FIRST_SCORE);
    EXPECT_EQ(m_display->GetScoreChannel(), Channel(FIRST_SCORE));
    EXPECT_EQ(m_display->GetValueChannel(), Channel(ANALOG));
    EXPECT_EQ(m_display->GetSettings(), Channel(FIRST_SCORE)->GetCompSettings());
}

// Two score channels: the user is asked, with the first preselected; the number
// kept is the chosen channel's, not its place in the list. A cancelled choice
// says there is none and keeps showing what was shown.
TEST_F(BioFeedbackDisplayTest, SeveralScoreChannelsAreChosenFromAList)
{
    ASSERT_NO_FATAL_FAILURE(Make({ScoreOn(ANALOG, 1.0, 5.0), ScoreOn(DIGITAL, 0.5, 2.0)}));
    std::map<int, wxString> titles;
    m_doc->GetChannelTitleMap(titles);
    int preselected = -1;
    const std::vector<wxString> messages = Select({[&](wxDialog* dialog) {
        auto* choice = dynamic_cast<wxSingleChoiceDialog*>(dialog);
        if (!choice)
            return static_cast<int>(wxID_CANCEL);
        preselected = choice->GetSelection();
        choice->SetSelection(1);
        return static_cast<int>(wxID_OK);
    }});
    ASSERT_EQ(m_titles.size(), 2u);
    EXPECT_EQ(m_titles[0], "BioFeedback Channel");
    EXPECT_EQ(preselected, 0);
    EXPECT_EQ(m_display->GetChannel(), SECOND_SCORE);
    EXPECT_EQ(m_display->GetValueChannel(), Channel(DIGITAL));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "BioFeedback Channel: " + titles[SECOND_SCORE] + " selected");

    const std::vector<wxString> cancelled = Select({CDialogAnswers::Reply(wxID_CANCEL)});
    EXPECT_EQ(m_display->GetChannel(), -1);
    ASSERT_EQ(cancelled.size(), 1u);
    EXPECT_EQ(cancelled[0], "No BioFeedback Score Channels Detected");
    EXPECT_EQ(m_display->GetScoreChannel(), Channel(SECOND_SCORE));
    EXPECT_EQ(m_display->GetValueChannel(), Channel(DIGITAL));
}

TEST_F(BioFeedbackDisplayTest, NoScoreChannelIsSaidAndChangesNothing)
{
    ASSERT_NO_FATAL_FAILURE(Make({}));
    const std::vector<wxString> messages = Select();
    EXPECT_EQ(messages, (std::vector<wxString>{"No BioFeedback Score Channels Detected"}));
    EXPECT_EQ(m_display->GetChannel(), -1);
    EXPECT_EQ(m_display->GetSettings(), nullptr);
    // Nothing linked: the panel stays empty.
    const wxImage picture = m_display->Render().ConvertToImage();
    for (int y = 0; y < picture.GetHeight(); y += 7)
        for (int x = 0; x < picture.GetWidth(); x += 7)
            ASSERT_TRUE(Is(picture, x, y, *wxWHITE)) << x << ", " << y;
}

// The picture for value 3 with tolerance 1 and range 5 on 300 x 250 (see the
// layout test): green from row 66 to 101, grey from 102 to 119, the outline's
// black at the frame's edges, the colours the score channel keeps when it keeps
// them, and the value and score on their lines.
TEST_F(BioFeedbackDisplayTest, PictureShowsTheValueItWasGiven)
{
    struct SCase
    {
        const char* what;
        std::vector<double> colours;
        wxColour high;
    };
    const SCase cases[] = {
        {"default colours", {}, wxColour(0, 255, 0)},
        {"the channel's colours", {16711680.0, 65535.0}, wxColour(0, 0, 255)},
    };
    ASSERT_NO_FATAL_FAILURE(Make({}));
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(SetScores({ScoreOn(ANALOG, 1.0, 5.0, c.colours)}));
        Select();
        ASSERT_NO_FATAL_FAILURE(Show(ANALOG, 3.0f));
        ASSERT_NO_FATAL_FAILURE(Show(FIRST_SCORE, 7.0f));
        m_display->UpdateValues(false);
        EXPECT_FLOAT_EQ(m_display->GetValue(), 3.0f);
        EXPECT_FLOAT_EQ(m_display->GetScore(), 7.0f);
        const wxImage picture = m_display->Render().ConvertToImage();
        EXPECT_EQ(m_display->GetHighColour(), c.high);
        const int x = 150;
        EXPECT_EQ(RowsOf(picture, x, c.high), std::make_pair(66, 101));
        EXPECT_EQ(RowsOf(picture, x, wxColour(192, 192, 192)), std::make_pair(102, 119));
        // Below the zero line the frame is empty (background), and the outline is black.
        EXPECT_TRUE(Is(picture, x, 125, *wxWHITE));
        EXPECT_TRUE(Is(picture, x, 30, *wxBLACK));
        EXPECT_TRUE(Is(picture, 100, 120, *wxBLACK));
        // Text on the value line and the score line, nothing beside the bar.
        int valueInk = 0, scoreInk = 0;
        for (int px = 0; px < 300; ++px)
        {
            for (int py = 0; py < 15; ++py)
                valueInk += !Is(picture, px, py, *wxWHITE);
            for (int py = 215; py < 250; ++py)
                scoreInk += !Is(picture, px, py, *wxWHITE);
        }
        EXPECT_GT(valueInk, 20);
        EXPECT_GT(scoreInk, 40);
        EXPECT_TRUE(Is(picture, 50, 120, *wxWHITE));
    }
}

// On the screen, value after value as a recording brings them: each update
// repaints only the bar and the value's text, and the screen shows the new bar
// with nothing left of the one before (see the layout test for the rows).
TEST_F(BioFeedbackDisplayTest, EachUpdateLeavesTheScreenShowingTheNewValue)
{
    ASSERT_NO_FATAL_FAILURE(Make({ScoreOn(ANALOG, 1.0, 5.0)}));
    Select();
    struct SStep
    {
        float value;
        std::pair<int, int> green, grey, red;
    };
    const SStep steps[] = {
        {3.0f, {66, 101}, {102, 119}, {-1, -1}},
        {-3.0f, {-1, -1}, {120, 137}, {138, 173}},
        {0.5f, {-1, -1}, {111, 119}, {-1, -1}},
        {12.0f, {30, 101}, {102, 119}, {-1, -1}},
    };
    for (const SStep& step : steps)
    {
        SCOPED_TRACE(step.value);
        ASSERT_NO_FATAL_FAILURE(Show(ANALOG, step.value));
        const int paints = m_display->GetPaintCount();
        m_display->UpdateValues(false);
        m_display->Update();
        const auto rows = [&](const wxImage& image, const wxColour& c) { return RowsOf(image, 150, c); };
        const wxImage screen = WaitForScreen(
            [&] { return wxRect(m_display->GetScreenPosition(), m_display->GetClientSize()); },
            [&] { return m_display->GetPaintCount() > paints; },
            [&](const wxImage& image) {
                return rows(image, wxColour(0, 255, 0)) == step.green &&
                       rows(image, wxColour(192, 192, 192)) == step.grey &&
                       rows(image, wxColour(255, 0, 0)) == step.red;
            });
        ASSERT_TRUE(screen.IsOk());
        EXPECT_EQ(rows(screen, wxColour(0, 255, 0)), step.green);
        EXPECT_EQ(rows(screen, wxColour(192, 192, 192)), step.grey);
        EXPECT_EQ(rows(screen, wxColour(255, 0, 0)), step.red);
    }
}

// A native window of its own is drawn straight to the screen: no step of a
// repaint may show there. While the next value's picture is being drawn, the
// screen still shows the last one whole, with its bar.
TEST_F(BioFeedbackDisplayTest, TheScreenNeverShowsAPictureHalfDrawn)
{
    ASSERT_NO_FATAL_FAILURE(Make({ScoreOn(ANALOG, 1.0, 5.0)}));
    Select();
    const auto screenOfDisplay = [&] { return wxRect(m_display->GetScreenPosition(), m_display->GetClientSize()); };
    const auto green = [](const wxImage& image) { return RowsOf(image, 150, wxColour(0, 255, 0)); };
    ASSERT_NO_FATAL_FAILURE(Show(ANALOG, 3.0f));
    m_display->UpdateValues(false);
    m_display->Update();
    const wxImage before = WaitForScreen(screenOfDisplay, [] { return true; },
                                         [&](const wxImage& image) { return green(image) == std::make_pair(66, 101); });
    ASSERT_EQ(green(before), std::make_pair(66, 101));

    std::vector<wxImage> during;
    m_display->SetBackgroundDrawnHook([&] { during.push_back(ScreenShot(screenOfDisplay())); });
    ASSERT_NO_FATAL_FAILURE(Show(ANALOG, -3.0f));
    const int paints = m_display->GetPaintCount();
    m_display->UpdateValues(false);
    m_display->Update();
    const wxImage after =
        WaitForScreen(screenOfDisplay, [&] { return m_display->GetPaintCount() > paints; }, [&](const wxImage& image) {
            return RowsOf(image, 150, wxColour(255, 0, 0)) == std::make_pair(138, 173);
        });
    m_display->SetBackgroundDrawnHook({});
    EXPECT_EQ(RowsOf(after, 150, wxColour(255, 0, 0)), std::make_pair(138, 173));
    ASSERT_FALSE(during.empty());
    for (const wxImage& shot : during)
    {
        ASSERT_TRUE(shot.IsOk());
        EXPECT_EQ(green(shot), std::make_pair(66, 101));
        EXPECT_EQ(RowsOf(shot, 150, wxColour(255, 0, 0)), std::make_pair(-1, -1));
    }
}

// Beyond the range: the paint draws the range, and the value kept afterwards is
// the range; the next paint shows it so.
TEST_F(BioFeedbackDisplayTest, AValueBeyondTheRangeIsKeptAsTheRange)
{
    ASSERT_NO_FATAL_FAILURE(Make({ScoreOn(ANALOG, 1.0, 5.0)}));
    Select();
    ASSERT_NO_FATAL_FAILURE(Show(ANALOG, 12.0f));
    m_display->UpdateValues(false);
    EXPECT_FLOAT_EQ(m_display->GetValue(), 12.0f);
    const wxImage picture = m_display->Render().ConvertToImage();
    EXPECT_FLOAT_EQ(m_display->GetValue(), 5.0f);
    EXPECT_EQ(RowsOf(picture, 150, wxColour(0, 255, 0)), std::make_pair(30, 101));
}

// Range 0, as a new score channel has it after OK: the outline and the texts,
// no fill, nothing fails.
TEST_F(BioFeedbackDisplayTest, RangeZeroDrawsAnEmptyBar)
{
    ASSERT_NO_FATAL_FAILURE(Make({ScoreOn(ANALOG, 0.0, 0.0)}));
    Select();
    ASSERT_NO_FATAL_FAILURE(Show(ANALOG, 3.0f));
    m_display->UpdateValues(false);
    const wxImage picture = m_display->Render().ConvertToImage();
    EXPECT_EQ(RowsOf(picture, 150, wxColour(0, 255, 0)), std::make_pair(-1, -1));
    EXPECT_EQ(RowsOf(picture, 150, wxColour(192, 192, 192)), std::make_pair(-1, -1));
    EXPECT_TRUE(Is(picture, 150, 30, *wxBLACK));
    EXPECT_FLOAT_EQ(m_display->GetValue(), 3.0f);
}

// The data module frees its display channels and builds them anew when the
// settings change: the panel reads the new ones, by channel number, and shows
// nothing once its channel is gone or is no score channel any more.
TEST_F(BioFeedbackDisplayTest, ChannelsBuiltAnewAreLinkedAgain)
{
    ASSERT_NO_FATAL_FAILURE(Make({ScoreOn(ANALOG, 1.0, 5.0), ScoreOn(DIGITAL, 1.0, 5.0)}));
    Select({CDialogAnswers::Choose(1)});
    ASSERT_EQ(m_display->GetChannel(), SECOND_SCORE);
    const uint32_t before = DisplayState().m_channel_generation;

    // Rebuilt with the second score channel now on the output.
    ASSERT_NO_FATAL_FAILURE(SetScores({ScoreOn(ANALOG, 1.0, 5.0), ScoreOn(65, 2.0, 4.0)}));
    ASSERT_NE(DisplayState().m_channel_generation, before);
    ASSERT_NO_FATAL_FAILURE(Show(65, 1.5f));
    m_display->UpdateValues(false);
    EXPECT_EQ(m_display->GetScoreChannel(), Channel(SECOND_SCORE));
    EXPECT_EQ(m_display->GetValueChannel(), Channel(65));
    EXPECT_FLOAT_EQ(m_display->GetValue(), 1.5f);
    m_display->Render();
    EXPECT_FLOAT_EQ(m_display->GetRange(), 4.0f);
    EXPECT_FLOAT_EQ(m_display->GetTolerance(), 2.0f);

    // The channel is gone: no links, an empty panel, the number kept.
    ASSERT_NO_FATAL_FAILURE(SetScores({ScoreOn(ANALOG, 1.0, 5.0)}));
    EXPECT_EQ(m_display->GetSettings(), nullptr);
    EXPECT_EQ(m_display->GetScoreChannel(), nullptr);
    EXPECT_EQ(m_display->GetValueChannel(), nullptr);
    m_display->UpdateValues(false);
    const wxImage empty = m_display->Render().ConvertToImage();
    EXPECT_TRUE(Is(empty, 150, 30, *wxWHITE));
    EXPECT_EQ(m_display->GetChannel(), SECOND_SCORE);

    // A channel of that number that computes something else is not shown either.
    CCompChannelSettings other = ScoreOn(ANALOG, 1.0, 5.0);
    other.m_functionType = 1;
    ASSERT_NO_FATAL_FAILURE(SetScores({ScoreOn(ANALOG, 1.0, 5.0), other}));
    ASSERT_NE(Channel(SECOND_SCORE), nullptr);
    EXPECT_EQ(m_display->GetSettings(), nullptr);
}

// Either mouse button opens the menu with its one item, "Setup...", which picks
// the channel again.
TEST_F(BioFeedbackDisplayTest, MenuOffersSetup)
{
    ASSERT_NO_FATAL_FAILURE(Make({ScoreOn(ANALOG, 1.0, 5.0)}));
    int menus = 0;
    m_display->SetMenuPopupHook([&](wxMenu& menu) {
        ++menus;
        ASSERT_EQ(menu.GetMenuItemCount(), 1u);
        EXPECT_EQ(menu.FindItemByPosition(0)->GetId(), CBioFeedbackDisplay::ID_SETUP);
        EXPECT_EQ(menu.FindItemByPosition(0)->GetItemLabelText(), "Setup...");
    });
    for (wxEventType type : {wxEVT_LEFT_DOWN, wxEVT_RIGHT_DOWN})
    {
        wxMouseEvent press(type);
        press.SetEventObject(m_display);
        m_display->GetEventHandler()->ProcessEvent(press);
    }
    EXPECT_EQ(menus, 2);
    CDialogAnswers dialogs;
    dialogs.answers.push_back(CDialogAnswers::Reply(wxID_OK));
    wxCommandEvent setup(wxEVT_MENU, CBioFeedbackDisplay::ID_SETUP);
    m_display->GetEventHandler()->ProcessEvent(setup);
    EXPECT_EQ(m_display->GetChannel(), FIRST_SCORE);
    EXPECT_EQ(dialogs.titles, (std::vector<wxString>{"Message"}));
}

}  // namespace BioFeedbackDisplayTestFile
