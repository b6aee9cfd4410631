// View > Channel Bars as the user meets it on a recording of the simulated
// KYM366: a bar above every chart names its channel and input mode, zooms and
// auto-scales it, and shows its chosen value; the menu item hides all bars at
// once (each chart then writes its own title) and shows them again, its check
// mark and the document's layout word (0x10: bars hidden) follow, and the
// picture of a chart (Copy Graph) carries the bar the user sees.
#include "FrameDocumentFixture.h"

#include "../frame/DialogAnswers.h"
#include "channels/DisplayChannel.h"
#include "charts/KymChGraph.h"
#include "datamodule/DataModule.h"
#include "mainwin/ChannelBar.h"
#include "mainwin/MainChartPanel.h"

#include <wx/laywin.h>

namespace ChannelBarsTestFile
{

namespace
{
constexpr int CHANNEL_BARS = 11093;

class ChannelBarsTest : public CFrameDocumentFixture
{
protected:
    void SetUp() override
    {
        CFrameDocumentFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(RecordOneBlock());
        m_window = MakeRecordingWindowFrame();
        ASSERT_NO_FATAL_FAILURE(ShowEveryChannel());
        m_panel = m_window->GetChartPanel();
        Pump([] { return false; }, 20);
        ASSERT_GE(m_panel->GetBoundCount(), 2);
    }
    void TearDown() override
    {
        // The bars' state is the program's: the next test starts with them shown.
        if (m_panel && !m_panel->IsValueGridShown())
            m_panel->ShowValueGrids(1);
        CFrameDocumentFixture::TearDown();
    }
    void Press(int slot, int part)
    {
        CChannelBar* bar = m_panel->GetChannelBar(slot);
        wxCommandEvent press(wxEVT_BUTTON, part);
        press.SetEventObject(bar->GetPart(part));
        bar->GetPart(part)->ProcessWindowEvent(press);
    }

    CProMainWindow* m_window = nullptr;
    CMainChartPanel* m_panel = nullptr;
};
}   // namespace

TEST_F(ChannelBarsTest, BarsShowAtStartAndTheMenuItemHidesAndShowsThemAll)
{
    EXPECT_TRUE(MenuChecked(CHANNEL_BARS));
    for (int slot = 0; slot < m_panel->GetBoundCount(); ++slot)
    {
        SCOPED_TRACE(slot);
        CChannelBar* bar = m_panel->GetChannelBar(slot);
        ASSERT_NE(bar, nullptr);
        const CDisplayChannel* channel = m_panel->GetChart(slot)->GetDisplayChannel();
        ASSERT_NE(channel, nullptr);
        EXPECT_TRUE(bar->IsShown());
        EXPECT_TRUE(bar->GetTitleText().EndsWith(channel->GetTitle())) << bar->GetTitleText();
        // The chart leaves its title to the bar and lies below it.
        EXPECT_FALSE(m_panel->GetChart(slot)->IsTitleShown());
        EXPECT_GT(bar->GetSize().y, 0);
        EXPECT_GE(m_panel->GetChart(slot)->GetPosition().y, bar->GetRect().GetBottom());
        // The value the channel's chart function gives between the cursors.
        EXPECT_TRUE(bar->GetValueText().StartsWith("V2-V1")) << bar->GetValueText();
    }
    // The analog input's bar names its input mode.
    EXPECT_FALSE(m_panel->GetChannelBar(0)->GetModeText().empty());
    EXPECT_EQ(m_doc->GetDocumentKeys().toolbarVisible & 0x10u, 0u);

    const int chartTop = m_panel->GetChart(0)->GetPosition().y;
    const int chartHeight = m_panel->GetChart(0)->GetSize().y;
    Command(CHANNEL_BARS);
    Pump([] { return false; }, 10);
    EXPECT_FALSE(MenuChecked(CHANNEL_BARS));
    EXPECT_NE(m_doc->GetDocumentKeys().toolbarVisible & 0x10u, 0u);
    for (int slot = 0; slot < m_panel->GetBoundCount(); ++slot)
    {
        SCOPED_TRACE(slot);
        EXPECT_FALSE(m_panel->GetChannelBar(slot)->IsShown());
        EXPECT_TRUE(m_panel->GetChart(slot)->IsTitleShown());
    }
    // The chart takes the bar's rows.
    EXPECT_LT(m_panel->GetChart(0)->GetPosition().y, chartTop);
    EXPECT_GT(m_panel->GetChart(0)->GetSize().y, chartHeight);

    Command(CHANNEL_BARS);
    Pump([] { return false; }, 10);
    EXPECT_TRUE(MenuChecked(CHANNEL_BARS));
    EXPECT_EQ(m_doc->GetDocumentKeys().toolbarVisible & 0x10u, 0u);
    EXPECT_TRUE(m_panel->GetChannelBar(0)->IsShown());
    EXPECT_EQ(m_panel->GetChart(0)->GetPosition().y, chartTop);
}

// The picture of a chart (Copy Graph) shows the bar above it: the bar's
// colour across its rows; hidden, those rows are the chart's.
TEST_F(ChannelBarsTest, ThePictureOfAChartCarriesItsBar)
{
    CChannelBar* bar = m_panel->GetChannelBar(0);
    const wxColour colour = bar->GetBackgroundColour();
    const int row = bar->GetPosition().y + bar->GetSize().y / 2;
    // Right of the last part, where the bar shows only its colour.
    const int x = m_panel->GetSashWindow(0)->GetClientSize().x - 5;
    auto barColourAt = [&](const wxImage& image) {
        return image.GetRed(x, row) == colour.Red() && image.GetGreen(x, row) == colour.Green() &&
               image.GetBlue(x, row) == colour.Blue();
    };
    EXPECT_TRUE(barColourAt(m_panel->GetSlotBitmap(0).ConvertToImage()));
    Command(CHANNEL_BARS);
    Pump([] { return false; }, 10);
    EXPECT_FALSE(barColourAt(m_panel->GetSlotBitmap(0).ConvertToImage()));
}

// Zoom In halves the displayed range about its middle, Zoom Out doubles it,
// AutoScale fits it to the trace; the title part edits the title, which the
// bar then shows.
TEST_F(ChannelBarsTest, TheBarsPartsActOnTheirChartsChannel)
{
    CDisplayChannel* channel = m_panel->GetChart(0)->GetDisplayChannel();
    channel->SetScale(8.0, -4.0);
    Press(0, CChannelBar::ID_ZOOM_IN);
    EXPECT_DOUBLE_EQ(channel->GetYMax(), 5.0);
    EXPECT_DOUBLE_EQ(channel->GetYMin(), -1.0);
    Press(0, CChannelBar::ID_ZOOM_OUT);
    EXPECT_DOUBLE_EQ(channel->GetYMax(), 8.0);
    EXPECT_DOUBLE_EQ(channel->GetYMin(), -4.0);
    // The other chart's channel is left alone.
    const CDisplayChannel* other = m_panel->GetChart(1)->GetDisplayChannel();
    const double otherTop = other->GetYMax();

    channel->SetScale(1000.0, -1000.0);
    Press(0, CChannelBar::ID_AUTOSCALE);
    EXPECT_LT(channel->GetYMax() - channel->GetYMin(), 2000.0);
    EXPECT_DOUBLE_EQ(other->GetYMax(), otherTop);

    CDialogAnswers answers;
    answers.answers = {CDialogAnswers::EnterText("Left ventricle")};
    Press(0, CChannelBar::ID_TITLE);
    ASSERT_EQ(answers.titles.size(), 1u);
    EXPECT_EQ(channel->GetTitle(), "Left ventricle");
    EXPECT_TRUE(m_panel->GetChannelBar(0)->GetTitleText().EndsWith("Left ventricle"))
        << m_panel->GetChannelBar(0)->GetTitleText();
}

}  // namespace ChannelBarsTestFile
