#pragma once
// A hidden frame to host charts, a clean display state and chart state, and pixel
// helpers for rendered bitmaps.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/image.h>

#include "channels/ChannelUnitsSettings.h"
#include "channels/DisplayChannel.h"
#include "channels/DisplayState.h"
#include "charts/KymBaseChart.h"

#include <memory>
#include <vector>

// A mouse event at (x, y), with or without the left button (and Ctrl) held.
inline wxMouseEvent Mouse(wxEventType type, int x, int y, bool leftDown, bool ctrl = false)
{
    wxMouseEvent event(type);
    event.m_x = x;
    event.m_y = y;
    event.m_leftDown = leftDown;
    event.m_controlDown = ctrl;
    return event;
}

class CChartTestBase : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetDisplayState();
        CkymBaseChart::ResetSharedState();
        CDisplaySettings& s = CkymBaseChart::SharedSettings();
        s.m_graph_background = *wxWHITE;
        s.m_grid_colour = wxColour(220, 220, 220);
        s.m_graph_line_width = 2;
        s.m_cursor_colour = wxColour(0, 0, 255);
        s.m_cursor_click_width = 5;
        m_frame = new wxFrame(nullptr, wxID_ANY, "charts");
        m_settings.SetTop(1.0);
        m_settings.SetBottom(0.0);
        m_settings.SetColour(wxColour(255, 0, 0));
    }
    void TearDown() override
    {
        m_frame->Destroy();
        DisplayState().SetMarkList(nullptr);
        ResetDisplayState();
        CkymBaseChart::ResetSharedState();
    }
    // A trace of the given samples (range 0..1, red) that is the display.
    std::unique_ptr<CDisplayChannel> MakeChannel(const std::vector<float>& samples, CChannelUnitsSettings* settings = nullptr)
    {
        auto channel = std::make_unique<CDisplayChannel>(1u, DISPLAY_KIND_ANALOG, settings ? settings : &m_settings);
        // A new channel starts with a few zero samples; the display is exactly these.
        channel->ResetDisplayBuffer(static_cast<int>(samples.size()), 1);
        for (float v : samples)
            channel->AppendValue(v);
        DisplayState().m_num_data_points = static_cast<int32_t>(samples.size());
        return channel;
    }
    static bool IsColour(const wxImage& image, int x, int y, const wxColour& c)
    {
        return image.GetRed(x, y) == c.Red() && image.GetGreen(x, y) == c.Green() && image.GetBlue(x, y) == c.Blue();
    }
    // Whether the colour appears in column x between rows y0 and y1 (inclusive).
    static bool ColumnHas(const wxImage& image, int x, int y0, int y1, const wxColour& c)
    {
        for (int y = std::max(y0, 0); y <= std::min(y1, image.GetHeight() - 1); ++y)
            if (IsColour(image, x, y, c))
                return true;
        return false;
    }
    // How many pixels of the picture have the colour.
    static int CountColour(const wxImage& image, const wxColour& c)
    {
        int count = 0;
        for (int y = 0; y < image.GetHeight(); ++y)
            for (int x = 0; x < image.GetWidth(); ++x)
                count += IsColour(image, x, y, c) ? 1 : 0;
        return count;
    }
    // A sawtooth over the whole height, one tooth every `period` samples.
    static std::vector<float> Sawtooth(size_t count, int period)
    {
        std::vector<float> samples(count);
        for (size_t i = 0; i < count; ++i)
            samples[i] = static_cast<float>(i % static_cast<size_t>(period)) / static_cast<float>(period);
        return samples;
    }
    // Whether the colour appears within r pixels of (x, y) (XY chart tests).
    static bool NearHas(const wxImage& image, int x, int y, int r, const wxColour& c)
    {
        for (int px = x - r; px <= x + r; ++px)
            for (int py = y - r; py <= y + r; ++py)
                if (px >= 0 && py >= 0 && px < image.GetWidth() && py < image.GetHeight() && IsColour(image, px, py, c))
                    return true;
        return false;
    }

    wxFrame* m_frame = nullptr;
    CChannelUnitsSettings m_settings;
};
