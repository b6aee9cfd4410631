// The channel panel with its top bar, value strip, axis and graph, on a document
// recorded from a simulated KYM366: binding, channel choice, function-value
// strip, scale commands, its menu and its picture.
#include "XYDocumentFixture.h"
#include "support/MenuDescription.h"

#include "channels/DisplayChannel.h"
#include "channels/DisplayState.h"
#include "charts/KymChGraph.h"
#include "frame/MainFrame.h"
#include "shared/AppResources.h"
#include "shared/KymBitmapButton.h"
#include "charts/AxisPanel.h"
#include "xy/XYwinChart.h"

#include <wx/combobox.h>
#include <wx/frame.h>
#include <wx/grid.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <map>
#include <string>
#include <vector>

namespace XYwinChartTestFile
{

namespace
{
// Restores the process-wide scale factor when a test changed it.
struct CScaleFactorGuard
{
    float saved = ui_scale_factor;
    ~CScaleFactorGuard() { ui_scale_factor = saved; }
};
}   // namespace

class XYwinChartTest : public CXYDocumentFixture
{
protected:
    void SetUp() override
    {
        CXYDocumentFixture::SetUp();
        ShowInFrame(wxDefaultPosition, wxSize(700, 300), [this](wxFrame* frame) {
            m_panel = new CXYwinChart(frame, 17276, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, "FFT");
            m_panel->SetDocument(m_doc.get());
            return m_panel;
        });
    }
    CDisplayChannel* RecordAndBind()
    {
        PlugRecorder();
        RecordAndShowSeconds(2);
        CDisplayChannel* channel = m_doc->FindDsplChannelByMappedIndex(0);
        m_panel->ChangeChannel(channel);
        return channel;
    }
    void Command(int id)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        m_panel->GetEventHandler()->ProcessEvent(event);
    }

    CXYwinChart* m_panel = nullptr;
};

TEST_F(XYwinChartTest, ControlsCarryTheirIdsAndTheTitle)
{
    EXPECT_EQ(m_panel->GetTitleLabel()->GetLabel(), "FFT");
    const std::vector<std::pair<const wxWindow*, int>> ids = {
        {m_panel->GetTopBar(), 17266},      {m_panel->GetMenuButton(), 13958}, {m_panel->GetTitleLabel(), 17267},
        {m_panel->GetChannelChoice(), 17268}, {m_panel->GetValueStrip(), 13824}, {m_panel->GetAxis(), 17269},
        {m_panel->GetGraph(), 13971}};
    for (const auto& [window, id] : ids)
        EXPECT_EQ(window->GetId(), id);
    EXPECT_EQ(m_panel->GetTopBar()->GetBackgroundColour(), wxColour(200, 200, 255));
    ASSERT_EQ(m_panel->GetChannelChoice()->GetCount(), 1u);
    EXPECT_EQ(m_panel->GetChannelChoice()->GetString(0), "Channel 1");
    EXPECT_EQ(m_panel->GetStripHeight(), m_panel->GetChannelChoice()->GetSize().GetHeight());
    EXPECT_TRUE(m_panel->GetAxis()->IsScaleMenuEnabled());
    EXPECT_EQ(m_panel->GetGraph()->m_y_axis, m_panel->GetAxis());
    EXPECT_EQ(m_panel->GetGraph()->m_x_axis, nullptr);
    // The default constructor and Create make the same panel, without a title.
    auto* plain = new CXYwinChart;
    ASSERT_TRUE(plain->Create(m_frame, wxID_ANY));
    EXPECT_EQ(plain->GetTitleLabel()->GetLabel(), "X Axis");
    EXPECT_TRUE(wxClassInfo::FindClass("CXYwinChart") != nullptr);
}

TEST_F(XYwinChartTest, MenuIconIsResampledAboveScaleOnePointTwo)
{
    const struct
    {
        double scale;
        int side;
    } cases[] = {{1.0, 16}, {1.2, 16}, {1.5, 24}, {2.0, 32}};
    for (const auto& c : cases)
    {
        const wxBitmap icon = CXYwinChart::MenuIcon(c.scale);
        EXPECT_EQ(icon.GetWidth(), c.side) << c.scale;
        EXPECT_EQ(icon.GetHeight(), c.side) << c.scale;
    }
    // Grey triangle on white: the middle of the top edge of the triangle is grey,
    // the corners are white.
    const wxImage image = CXYwinChart::MenuIcon(1.0).ConvertToImage();
    EXPECT_EQ(wxColour(image.GetRed(7, 6), image.GetGreen(7, 6), image.GetBlue(7, 6)), wxColour(128, 128, 128));
    EXPECT_EQ(wxColour(image.GetRed(0, 0), image.GetGreen(0, 0), image.GetBlue(0, 0)), *wxWHITE);
    EXPECT_EQ(wxColour(image.GetRed(15, 15), image.GetGreen(15, 15), image.GetBlue(15, 15)), *wxWHITE);

    // At scale 1.5 the menu button is 24 by 24 pixels.
    CScaleFactorGuard guard;
    ui_scale_factor = 1.5f;
    auto* scaled = new CXYwinChart(m_frame, wxID_ANY);
    EXPECT_EQ(scaled->GetMenuButton()->GetSize(), wxSize(24, 24));
}

TEST_F(XYwinChartTest, ChannelChoicesAndTheSelectedNumber)
{
    const std::map<int, wxString> titles = {{96, "Digital"}, {0, "Pressure"}, {65, "Output"}};
    const struct
    {
        int current;
        int selection;
    } cases[] = {{65, 1}, {0, 0}, {96, 2}, {-1, 0}, {7, wxNOT_FOUND}};
    for (const auto& c : cases)
    {
        m_panel->SetChannelChoices(titles, c.current);
        wxComboBox* choice = m_panel->GetChannelChoice();
        ASSERT_EQ(choice->GetCount(), 3u);
        EXPECT_EQ(choice->GetString(0), "Pressure");
        EXPECT_EQ(choice->GetString(1), "Output");
        EXPECT_EQ(choice->GetString(2), "Digital");
        EXPECT_EQ(choice->GetSelection(), c.selection) << c.current;
        // A number not in the list is kept all the same.
        EXPECT_EQ(m_panel->GetSelectedChannel(), c.current);
    }

    // The host sees the new number when the choice's event reaches it.
    int seenByHost = -100;
    m_frame->Bind(wxEVT_COMBOBOX, [&](wxCommandEvent&) { seenByHost = m_panel->GetSelectedChannel(); },
                  CXYwinChart::ID_CHANNEL_CHOICE);
    m_panel->SetChannelChoices(titles, 0);
    m_panel->GetChannelChoice()->SetSelection(2);
    wxCommandEvent chosen(wxEVT_COMBOBOX, CXYwinChart::ID_CHANNEL_CHOICE);
    chosen.SetEventObject(m_panel->GetChannelChoice());
    m_panel->GetChannelChoice()->GetEventHandler()->ProcessEvent(chosen);
    EXPECT_EQ(m_panel->GetSelectedChannel(), 96);
    EXPECT_EQ(seenByHost, 96);
}

TEST_F(XYwinChartTest, AHiddenPanelBindsNoChannel)
{
    PlugRecorder();
    RecordAndShowSeconds(2);
    CDisplayChannel* channel = m_doc->FindDsplChannelByMappedIndex(0);
    ASSERT_NE(channel, nullptr);
    m_panel->Hide();
    m_panel->ChangeChannel(channel);
    EXPECT_EQ(m_panel->GetChannel(), nullptr);
    EXPECT_FALSE(m_panel->GetGraph()->IsShown());
    // Without a channel the menu does not open and the commands change nothing.
    EXPECT_EQ(m_panel->BuildMenu(), nullptr);
    const double top = channel->GetYMax();
    Command(AppResources::ID_ZOOM_IN);
    EXPECT_DOUBLE_EQ(channel->GetYMax(), top);
    m_panel->SetFnGridStart(0);
    EXPECT_FALSE(m_panel->GetValueStrip()->IsShown());

    m_panel->Show();
    m_panel->ChangeChannel(channel);
    EXPECT_EQ(m_panel->GetChannel(), channel);
    EXPECT_TRUE(m_panel->GetGraph()->IsShown());
    EXPECT_EQ(m_panel->GetGraph()->GetDisplayChannel(), channel);
    EXPECT_EQ(m_panel->GetGraph()->GetCursorCount(), 2);
    EXPECT_EQ(m_panel->GetGraph()->GetCursorMode(), 1);
    EXPECT_EQ(m_panel->GetTitleLabel()->GetForegroundColour(), channel->GetColour());
    EXPECT_DOUBLE_EQ(m_panel->GetAxis()->GetMaximum(), channel->GetYMax());
    EXPECT_DOUBLE_EQ(m_panel->GetAxis()->GetMinimum(), channel->GetYMin());
    // An analog channel's bar takes the display settings' raw-channel colour.
    EXPECT_EQ(m_panel->GetTopBar()->GetBackgroundColour(), Module().GetDisplaySettings().m_raw_ch_bar);
}

TEST_F(XYwinChartTest, FunctionStripShowsColumnsFromTheFirstShownOne)
{
    CDisplayChannel* channel = RecordAndBind();
    ASSERT_NE(channel, nullptr);
    std::vector<FnColumnInfo>& columns = m_doc->GetFnColumns();
    columns.clear();
    for (int k = 0; k < 8; ++k)
        columns.push_back(FnColumnInfo{0, k, 40 + 5 * k, wxString::Format("F%d", k)});
    m_panel->SetFnGridStart(3);
    EXPECT_EQ(CXYwinChart::GetFnGridStart(), 3);
    wxGrid* strip = m_panel->GetValueStrip();
    ASSERT_TRUE(strip->IsShown());
    ASSERT_EQ(strip->GetNumberCols(), 8);
    EXPECT_EQ(strip->GetNumberRows(), 0);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(strip->GetColSize(k), 0) << k;
    for (int k = 3; k < 8; ++k)
        EXPECT_EQ(strip->GetColSize(k), 40 + 5 * k) << k;
    // The hidden columns keep their names; the shown ones carry the channel's
    // values of the same columns between the cursors.
    wxArrayString values;
    Module().UpdateCursorTimes(*channel, values);
    ASSERT_EQ(values.size(), 8u);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(strip->GetColLabelValue(k), wxString::Format("F%d", k)) << k;
    for (int k = 3; k < 8; ++k)
        EXPECT_EQ(strip->GetColLabelValue(k), values[static_cast<size_t>(k)]) << k;
    CXYwinChart::ResetFnGridStart();
}

TEST_F(XYwinChartTest, ScaleCommandsAndTheAxisNoticeSetTheChannelsRange)
{
    CDisplayChannel* channel = RecordAndBind();
    ASSERT_NE(channel, nullptr);
    channel->SetScale(4.0, -4.0);
    m_panel->RedrawAxis();
    // The axis panel's new range becomes the channel's displayed range.
    m_panel->GetAxis()->ApplyRange(5.0, -3.0);
    wxTheApp->ProcessPendingEvents();
    EXPECT_DOUBLE_EQ(channel->GetYMax(), 5.0);
    EXPECT_DOUBLE_EQ(channel->GetYMin(), -3.0);
    // The axis zooms about its middle: in halves the range, out makes it half as
    // large again (so the two do not undo each other).
    m_panel->GetAxis()->ZoomIn();
    wxTheApp->ProcessPendingEvents();
    EXPECT_DOUBLE_EQ(channel->GetYMax(), 3.0);
    EXPECT_DOUBLE_EQ(channel->GetYMin(), -1.0);
    m_panel->GetAxis()->ZoomOut();
    wxTheApp->ProcessPendingEvents();
    EXPECT_DOUBLE_EQ(channel->GetYMax(), 4.0);
    EXPECT_DOUBLE_EQ(channel->GetYMin(), -2.0);
    // The panel's own commands go through the channel and the axis follows.
    Command(AppResources::ID_ZOOM_IN);
    EXPECT_LT(channel->GetYMax() - channel->GetYMin(), 8.0);
    EXPECT_DOUBLE_EQ(m_panel->GetAxis()->GetMaximum(), channel->GetYMax());
    EXPECT_DOUBLE_EQ(m_panel->GetAxis()->GetMinimum(), channel->GetYMin());
    Command(AppResources::ID_ZOOM_OUT);
    EXPECT_DOUBLE_EQ(m_panel->GetAxis()->GetMaximum(), channel->GetYMax());
    Command(AppResources::ID_AUTOSCALE);
    EXPECT_DOUBLE_EQ(m_panel->GetAxis()->GetMaximum(), channel->GetYMax());
    EXPECT_DOUBLE_EQ(m_panel->GetAxis()->GetMinimum(), channel->GetYMin());
    // The graph's cursors go to the given points.
    m_panel->SetXRange(100, 300);
    EXPECT_FLOAT_EQ(m_panel->GetGraph()->m_cursor_pos[0], 100.0f);
    EXPECT_FLOAT_EQ(m_panel->GetGraph()->m_cursor_pos[1], 300.0f);
}

TEST_F(XYwinChartTest, MenuHoldsTheJournalGraphAndScaleItems)
{
    CDisplayChannel* channel = RecordAndBind();
    ASSERT_NE(channel, nullptr);
    const std::vector<std::string> expected = {"Add Ch. Data to Journal|11108|normal",
                                               "Add Title to Journal \tCtrl+T|11110|normal",
                                               "---",
                                               "Invert|11233|check",
                                               "Copy Graph|11107|normal",
                                               "Color...|11232|normal",
                                               "Scale|11516|sub{",
                                               "Set Scale...|11221|normal",
                                               "Preferred Scale|11222|normal",
                                               "Zoom In|11223|normal",
                                               "AutoScale|11224|normal",
                                               "Zoom Out|11226|normal",
                                               "}"};
    std::unique_ptr<wxMenu> menu(m_panel->BuildMenu());
    ASSERT_NE(menu, nullptr);
    std::vector<std::string> items;
    DescribeMenu(menu.get(), items);
    EXPECT_EQ(items, expected);
    // An inverted channel's menu has Invert ticked.
    channel->Invert();
    menu.reset(m_panel->BuildMenu());
    items.clear();
    DescribeMenu(menu.get(), items);
    EXPECT_EQ(items[3], "Invert|11233|checked");
    // The journal command travels on to the host.
    bool reachedHost = false;
    m_frame->Bind(wxEVT_MENU, [&](wxCommandEvent&) { reachedHost = true; }, CXYwinChart::ID_ADD_DATA_TO_JOURNAL);
    wxCommandEvent journal(wxEVT_MENU, CXYwinChart::ID_ADD_DATA_TO_JOURNAL);
    m_panel->GetEventHandler()->ProcessEvent(journal);
    EXPECT_TRUE(reachedHost);
}

// The picture has the top bar in its colour, the title in the channel's colour
// and the graph with its trace where the panel shows them.
TEST_F(XYwinChartTest, PictureShowsTheBarTitleAndTrace)
{
    CDisplayChannel* channel = RecordAndBind();
    ASSERT_NE(channel, nullptr);
    channel->AutoScale(false);
    m_panel->RedrawAxis();
    m_frame->Layout();
    const wxImage image = m_panel->GetChartBitmap().ConvertToImage();
    ASSERT_EQ(image.GetWidth(), m_panel->GetClientSize().x);
    ASSERT_EQ(image.GetHeight(), m_panel->GetClientSize().y);
    const auto colourAt = [&](wxPoint p) { return wxColour(image.GetRed(p.x, p.y), image.GetGreen(p.x, p.y), image.GetBlue(p.x, p.y)); };
    const wxPoint origin = m_panel->GetScreenPosition();
    // Pixels of the colour inside a child's place in the picture.
    const auto inkIn = [&](const wxWindow* child, const wxColour& colour) {
        const wxPoint at = child->GetScreenPosition() - origin;
        int count = 0;
        for (int x = at.x; x < at.x + child->GetSize().x; ++x)
            for (int y = at.y; y < at.y + child->GetSize().y; ++y)
                count += colourAt(wxPoint(x, y)) == colour;
        return count;
    };
    const wxPoint bar = m_panel->GetTopBar()->GetScreenPosition() - origin;
    const wxSize barSize = m_panel->GetTopBar()->GetSize();
    // The bar's right end lies under the strip; its left edge, past the button, is bare.
    EXPECT_EQ(colourAt(wxPoint(bar.x + m_panel->GetMenuButton()->GetSize().x + 1, bar.y + barSize.y - 1)),
              m_panel->GetTopBar()->GetBackgroundColour());
    // The trace in the graph, the title in the channel's colour.
    EXPECT_GT(inkIn(m_panel->GetGraph(), channel->GetColour()), m_panel->GetGraph()->GetSize().x / 2);
    EXPECT_GT(inkIn(m_panel->GetTitleLabel(), channel->GetColour()), 0);
}

}  // namespace XYwinChartTestFile
