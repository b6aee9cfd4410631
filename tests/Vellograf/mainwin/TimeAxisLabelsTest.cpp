// The time-axis labels under the charts stand at the times they name: a label
// reading t seconds of a display of W seconds lies t / W of the way along the
// graphs (which run from the graphs' left edge to the chart host panel's right
// edge), the first label starting there, the last ending there and the others
// centred on it. The times are read from the labels' own texts.
#include "mainwin/ProMainWindow.h"

#include "../frame/SweepDocumentFixture.h"
#include "support/TimeText.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/panel.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace TimeAxisLabelsTestFile
{

namespace
{
// Seconds of a label: "2.500 sec", "500 ms" or a bare number of seconds; NaN
// when it does not start with a number.
double LabelSeconds(const wxString& label)
{
    return SecondsOfTimeText(label);
}

class TimeAxisLabelsTest : public CSweepDocumentFixture
{
protected:
    void SetUp() override
    {
        CSweepDocumentFixture::SetUp();
        AddCountingSweeps(3);
        // Chart mode: the three 10 s blocks one after the other.
        CAcquisitionSettings settings = Module().GetAcquisitionSettings();
        settings.m_acquisition_mode = 0;
        m_doc->SetAcquisitionSettings(settings, false, true);
        ChartChannelZero();
        m_frame->Show();
        m_window = m_frame->GetProMainWindow();
    }

    // Shows `width` seconds from `start` and lets the window lay itself out.
    void ShowWindow(double start, double width)
    {
        m_doc->SetDisplayStartTime(start);
        m_doc->SetDisplayTime(width);
        m_window->OnViewChanged();
        m_window->DrawGraph(false);
        wxTheApp->ProcessPendingEvents();
    }

    // The first label names the display's start (in the window's time format)
    // and the last its last sample, 0.01 s before its end at 100 Hz.
    void CheckLabels()
    {
        const double start = LabelSeconds(m_window->GetTimeAxisLabel(0)->GetLabel());
        const double width =
            LabelSeconds(m_window->GetTimeAxisLabel(CProMainWindow::TIME_AXIS_LABEL_COUNT - 1)->GetLabel()) + 0.01 -
            start;
        ASSERT_GT(width, 0.0);
        const int hostWidth = m_window->GetChartHost()->GetClientSize().GetWidth();
        const int stripX = m_window->FindWindow(CProMainWindow::ID_MARK_STRIP)->GetPosition().x;
        const double left = stripX + m_window->GetGraphLeft();
        const double usable = hostWidth - m_window->GetGraphLeft();
        int previousRight = -1;
        for (int i = 0; i < CProMainWindow::TIME_AXIS_LABEL_COUNT; ++i)
        {
            wxStaticText* label = m_window->GetTimeAxisLabel(i);
            SCOPED_TRACE(label->GetLabel());
            ASSERT_TRUE(label->IsShownOnScreen());
            const double at = LabelSeconds(label->GetLabel());
            ASSERT_FALSE(std::isnan(at));
            const double x = left + usable * (at - start) / width;
            const wxRect rect = label->GetRect();
            EXPECT_EQ(rect.GetWidth(), label->GetBestSize().x);
            if (i == 0)
                EXPECT_NEAR(rect.x, x, 1.0);
            else if (i == CProMainWindow::TIME_AXIS_LABEL_COUNT - 1)
                EXPECT_NEAR(rect.x + rect.width, x, 1.0 + usable * 0.01 / width);
            else
                EXPECT_NEAR(rect.x + rect.width / 2.0, x, 1.0);
            EXPECT_GT(rect.x, previousRight);
            previousRight = rect.GetRight();
        }
    }

    CProMainWindow* m_window = nullptr;
};
} // namespace

TEST_F(TimeAxisLabelsTest, LabelsStandUnderTheTimesTheyName)
{
    struct Case
    {
        double start, width;
        int frameWidth;
    };
    // The labels name 0, 1/4, 1/2, 3/4 of the display and its last sample
    // (0.01 s before the end at 100 Hz), each display inside one block: the
    // window's time format counts from the block's start.
    const Case cases[] = {{0.0, 10.0, 800}, {10.0, 10.0, 800}, {12.0, 5.0, 1100}, {20.0, 2.0, 640}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.frameWidth);
        ResizeFrameAndWait(wxSize(c.frameWidth, 600),
                           [&] { return std::abs(m_window->GetSize().GetWidth() - c.frameWidth) < 40; });
        ShowWindow(c.start, c.width);
        CheckLabels();
    }
}

TEST_F(TimeAxisLabelsTest, OnANarrowGraphTheMiddleLabelsGiveWayRatherThanOverlap)
{
    // The QV-ERG panel, which the view shows, takes 410 pixels of a narrow
    // window beside the charts.
    m_doc->GetCurrentView().m_shown_panels |= 0x20;
    m_window->OnViewChanged();
    ResizeFrameAndWait(wxSize(700, 500), [&] { return m_window->GetChartHost()->GetClientSize().GetWidth() < 320; });
    ShowWindow(0.0, 10.0);
    m_window->PlaceTimeAxisLabels();
    ASSERT_LT(m_window->GetChartHost()->GetClientSize().GetWidth(), 320);
    std::vector<wxRect> shown;
    for (int i = 0; i < CProMainWindow::TIME_AXIS_LABEL_COUNT; ++i)
        if (m_window->GetTimeAxisLabel(i)->IsShownOnScreen())
            shown.push_back(m_window->GetTimeAxisLabel(i)->GetRect());
    EXPECT_TRUE(m_window->GetTimeAxisLabel(0)->IsShownOnScreen());
    EXPECT_TRUE(m_window->GetTimeAxisLabel(CProMainWindow::TIME_AXIS_LABEL_COUNT - 1)->IsShownOnScreen());
    EXPECT_LT(shown.size(), static_cast<size_t>(CProMainWindow::TIME_AXIS_LABEL_COUNT));
    for (size_t i = 1; i < shown.size(); ++i)
        EXPECT_GT(shown[i].x, shown[i - 1].GetRight()) << i;
}

}  // namespace TimeAxisLabelsTestFile
