/*
 * Finds the first chart slot bound to the given channel, renders the panel's charts to one bitmap
 * and scans that chart's rectangle for pixels of the channel's exact colour. A result with no
 * rows, no columns and an empty area means that the channel has no chart or the bitmap failed.
 */
#pragma once
// What the recording window's charts show of a channel: the rows of the chart's
// area in the window's chart picture that hold the channel's colour, and the
// number of columns holding it.
#include "channels/DisplayChannel.h"
#include "charts/KymChGraph.h"
#include "document/VgfDocument.h"
#include "frame/MainFrame.h"
#include "mainwin/MainChartPanel.h"
#include "mainwin/ProMainWindow.h"
#include "shared/MainWinChView.h"

#include <wx/bitmap.h>
#include <wx/image.h>

#include <set>

struct STraceRows
{
    // Picture coordinates, not chart ones: subtract area.y for a height within the chart.
    std::set<int> rows;
    int columns = 0;
    wxRect area;
};

inline STraceRows TraceRowsOfChannel(CMainFrame& frame, CVgfDocument& doc, int channel_index)
{
    STraceRows found;
    CMainChartPanel* panel = frame.GetProMainWindow()->GetChartPanel();
    const auto& list = doc.GetCurrentView().m_chart_channels;
    // The slot indexes both the panel's windows and the view's list, so it must stay below all
    // three counts.
    for (int slot = 0; slot < panel->GetBoundCount() && slot < panel->GetCreatedCount() &&
                       slot < static_cast<int>(list.size());
         ++slot)
    {
        const Dspl_Channel_info& entry = list[static_cast<size_t>(slot)];
        if (entry.m_display_channel == nullptr || entry.m_display_channel->GetChannelIndex() != channel_index)
            continue;
        wxBitmap bitmap;
        panel->GetChartsBitmap(bitmap);
        if (!bitmap.IsOk())
            return found;
        const wxImage image = bitmap.ConvertToImage();
        const wxColour colour = entry.m_display_channel->GetColour();
        // The chart's position is relative to its sash window: 20 inside a sash at 100 gives
        // picture row 120.
        found.area = wxRect(panel->GetSashWindow(slot)->GetPosition() + panel->GetChart(slot)->GetPosition(),
                            panel->GetChart(slot)->GetSize());
        // Keeps the pixel reads below inside the image when the chart extends past it.
        found.area.Intersect(wxRect(0, 0, image.GetWidth(), image.GetHeight()));
        for (int x = found.area.x; x < found.area.GetRight(); ++x)
        {
            bool in_column = false;
            for (int y = found.area.y; y <= found.area.GetBottom(); ++y)
                if (image.GetRed(x, y) == colour.Red() && image.GetGreen(x, y) == colour.Green() &&
                    image.GetBlue(x, y) == colour.Blue())
                {
                    found.rows.insert(y);
                    in_column = true;
                }
            // Counts a column once, however many of its rows match.
            found.columns += in_column ? 1 : 0;
        }
        return found;
    }
    return found;
}
