// The scale commands of a channel's menu, which follow the charts' online state.
#include "shared/AppResources.h"

#include "channels/ChartMenus.h"
#include "channels/DisplayChannel.h"
#include "charts/KymBaseChart.h"

// Returns true for an id it handles, so a caller can offer an id that got false to another
// handler. Set scale counts as handled whatever the user does in the dialog.
bool AppResources::ApplyScaleCommand(wxWindow* parent, CDisplayChannel& channel, int id)
{
    // The two autoscale commands take this state; the zoom and preferred-scale commands do without
    // it.
    const bool online = CkymBaseChart::IsOnline();
    switch (id)
    {
    case CChartMenus::ID_SET_SCALE: ShowChannelSetScaleDialog(parent, &channel); return true;
    case CChartMenus::ID_PREFERRED_SCALE: channel.SetPreferedScale(); return true;
    case CChartMenus::ID_ZOOM_IN: channel.ZoomIn(); return true;
    case CChartMenus::ID_AUTOSCALE: channel.AutoScale(online); return true;
    case CChartMenus::ID_AUTOSCALE_CURSORS: channel.AutoScaleBetweenCursors(online); return true;
    case CChartMenus::ID_ZOOM_OUT: channel.ZoomOut(); return true;
    default: return false;
    }
}
