#include "EEGTestFixture.h"

#include "eeg/KymEEGHeadImpedanceView.h"
#include "shared/MainWinChView.h"

namespace KymEEGHeadImpedanceViewTestFile
{

class KymEEGHeadImpedanceViewTest : public CEEGTestBase
{
protected:
    CKymEEGHeadImpedanceView* MakeView(int w, int h)
    {
        auto* view = new CKymEEGHeadImpedanceView(m_host, 11200, wxPoint(0, 0), wxSize(w, h));
        view->SetSize(w, h);
        view->ApplySize(w, h);
        return view;
    }
    // A display view with a chart entry for each electrode, in order.
    CMainWinChView ViewOfElectrodes()
    {
        CMainWinChView view;
        for (size_t i = 0; i < m_electrodes.size(); ++i)
        {
            Dspl_Channel_info entry(static_cast<int>(i));
            entry.m_display_channel = m_electrodes[i].display.get();
            view.m_chart_channels.push_back(entry);
        }
        return view;
    }
};

// Only inputs with a head position are shown, in view order, labelled with their
// titles; opening the pane again (a second SetChannels) never doubles them.
TEST_F(KymEEGHeadImpedanceViewTest, ElectrodesWithHeadPositionsOnceEach)
{
    AddElectrode("FP1", 0.9511f, 0.309f, 0.0001f);
    AddElectrode("ECG", 1000.0f, 1000.0f, 1000.0f);
    AddElectrode("T4", 0.0f, -1.0f, 0.0f);
    AddElectrode("AUX", 0.1f, 0.1f, 0.1f, false);
    CKymEEGHeadImpedanceView* view = MakeView(300, 400);
    const CMainWinChView chView = ViewOfElectrodes();
    for (int open = 1; open <= 3; ++open)
    {
        SCOPED_TRACE(open);
        EXPECT_EQ(view->SetChannels(&chView), 0);
        ASSERT_EQ(view->GetElectrodes().size(), 2u);
        EXPECT_EQ(view->GetElectrodes()[0].m_label, "FP1");
        EXPECT_FLOAT_EQ(view->GetElectrodes()[0].m_y, 0.309f);
        EXPECT_EQ(view->GetElectrodes()[1].m_label, "T4");
    }
    view->SetChannels(nullptr);
    EXPECT_TRUE(view->GetElectrodes().empty());
}

// Means of the last second of live samples, cut toward zero (a small negative mean
// reads 0, not -0); 0 before any data.
TEST_F(KymEEGHeadImpedanceViewTest, ImpedancesAreWholeMeans)
{
    struct Case
    {
        float mean;
        const char* label;
    };
    const Case cases[] = {{12.7f, "12"}, {-3.4f, "-3"}, {0.2f, "0"}, {-0.4f, "0"}, {250.0f, "250"}};
    for (const Case& c : cases)
        AddElectrode(c.label, 0.5f, 0.5f, 0.5f);
    CKymEEGHeadImpedanceView* view = MakeView(300, 400);
    const CMainWinChView chView = ViewOfElectrodes();
    view->SetChannels(&chView);
    view->UpdateImpedances();
    for (const auto& electrode : view->GetElectrodes())
        EXPECT_EQ(electrode.m_label, "0");

    std::vector<float> means;
    for (const Case& c : cases)
        means.push_back(c.mean);
    FillRings(means, 400, 100.0f);
    view->UpdateImpedances();
    ASSERT_EQ(view->GetElectrodes().size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(view->GetElectrodes()[i].m_label, cases[i].label);
}

// The picture: nothing but white without electrodes; with them the head, "Gnd"
// and each label where a site seen from above lies, nose up and the left ear on
// the viewer's left. For 300 x 400: centre (150, 180), rx 120, ry 140.
TEST_F(KymEEGHeadImpedanceViewTest, LabelsWhereTheSitesLieSeenFromAbove)
{
    CKymEEGHeadImpedanceView* view = MakeView(300, 400);
    const wxImage blank = view->CopyToBitmap().ConvertToImage();
    ASSERT_EQ(blank.GetWidth(), 300);
    EXPECT_FALSE(BoxHas(blank, 0, 0, 299, 399, BLACK, 200));

    AddElectrode("T3", 0.0f, 1.0f, 0.0f);       // left ear: (30, 180)
    AddElectrode("T4", 0.0f, -1.0f, 0.0f);      // right ear: (270, 180)
    AddElectrode("Oz", -1.0f, 0.0f, 0.0f);      // back: (150, 320)
    AddElectrode("FP1", 0.9511f, 0.309f, 0.0f); // front left: (112.9, 46.9)
    const CMainWinChView chView = ViewOfElectrodes();
    view->SetChannels(&chView);
    const wxImage image = view->CopyToBitmap().ConvertToImage();
    struct Site
    {
        const char* name;
        int x, y;
    };
    const Site sites[] = {{"T3", 30, 180}, {"T4", 270, 180}, {"Oz", 150, 320}, {"FP1", 113, 47}, {"Gnd", 150, 61}};
    for (const Site& s : sites)
    {
        SCOPED_TRACE(s.name);
        // The text's top left corner is at the site: ink just right of and below it,
        // none just left of and above it.
        EXPECT_TRUE(BoxHas(image, s.x, s.y, s.x + 14, s.y + 14, BLACK, 90));
        EXPECT_FALSE(BoxHas(image, s.x - 12, s.y - 12, s.x - 2, s.y - 2, BLACK, 90));
    }
    // The head picture fills the client area: its outline is not white.
    int tinted = 0;
    for (int x = 0; x < 300; ++x)
        tinted += !Near(Pixel(image, x, 200), WHITE, 6);
    EXPECT_GT(tinted, 2);
}

// The head keeps the picture's proportions (140 x 185) in a pane of any shape,
// centred: docked wide and low above the video pane (600 x 200) it is drawn
// 151.4 x 200 from x 224.3, centre (300, 90), rx 0.4 x 151.4 = 60.5 and
// ry 0.35 x 200 = 70; tall and narrow (200 x 600) 200 x 264.3 from y 167.9,
// centre (100, 286.8), rx 80, ry 92.5. Stretched, the wide head put the ears
// at x 60 and 540.
TEST_F(KymEEGHeadImpedanceViewTest, TheHeadKeepsItsProportionsInAPaneOfAnyShape)
{
    struct SSite
    {
        const char* name;
        int x, y;
    };
    struct SRow
    {
        int w, h;
        SSite sites[3];
        wxRect blank;   // left of (or above) the head: no picture there
    };
    const SRow rows[] = {
        {600, 200, {{"T3", 240, 90}, {"T4", 360, 90}, {"Oz", 300, 160}}, wxRect(0, 0, 200, 200)},
        {200, 600, {{"T3", 20, 287}, {"T4", 180, 287}, {"Oz", 100, 379}}, wxRect(0, 0, 200, 150)},
    };
    for (const SRow& row : rows)
    {
        SCOPED_TRACE(row.w);
        CKymEEGHeadImpedanceView* view = MakeView(row.w, row.h);
        AddElectrode("T3", 0.0f, 1.0f, 0.0f);
        AddElectrode("T4", 0.0f, -1.0f, 0.0f);
        AddElectrode("Oz", -1.0f, 0.0f, 0.0f);
        const CMainWinChView chView = ViewOfElectrodes();
        view->SetChannels(&chView);
        const wxImage image = view->CopyToBitmap().ConvertToImage();
        ASSERT_EQ(image.GetWidth(), row.w);
        for (const SSite& site : row.sites)
        {
            SCOPED_TRACE(site.name);
            EXPECT_TRUE(BoxHas(image, site.x, site.y, site.x + 14, site.y + 14, BLACK, 90));
            EXPECT_FALSE(BoxHas(image, site.x - 12, site.y - 12, site.x - 2, site.y - 2, BLACK, 90));
        }
        int tinted = 0;
        for (int x = row.blank.x; x < row.blank.GetRight(); ++x)
            for (int y = row.blank.y; y < row.blank.GetBottom(); ++y)
                tinted += !Near(Pixel(image, x, y), WHITE, 6);
        EXPECT_EQ(tinted, 0) << "the head is stretched over the pane";
        view->Destroy();
        wxTheApp->ProcessIdle();
        m_electrodes.clear();
    }
}

// A size event with an empty client area keeps the last size.
TEST_F(KymEEGHeadImpedanceViewTest, EmptyClientAreaKeepsTheLastSize)
{
    CKymEEGHeadImpedanceView* view = MakeView(300, 400);
    view->ApplySize(0, 250);
    view->ApplySize(120, 0);
    EXPECT_EQ(view->GetViewWidth(), 300);
    EXPECT_EQ(view->GetViewHeight(), 400);
}

}  // namespace KymEEGHeadImpedanceViewTestFile
