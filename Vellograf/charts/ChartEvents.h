#pragma once
// Command events a chart queues on itself (with its window id) so that they reach
// its parents after the mouse handler has returned. They carry no data: receivers
// read the chart's members or the shared cursor state.
#include <wx/event.h>

// A cursor or a polygon edge was moved by a drag.
wxDECLARE_EVENT(wxEVT_CHART_CURSOR_MOVED, wxCommandEvent);
// The user released the button after dragging the editable rectangle of
// SetBarData; the chart's polygon, selected point and moved edges tell what changed.
wxDECLARE_EVENT(wxEVT_CHART_GRAPH_EDITED, wxCommandEvent);
// A left double click; the chart's m_dclick_x / m_dclick_y hold its position.
wxDECLARE_EVENT(wxEVT_CHART_DOUBLE_CLICK, wxCommandEvent);
// A vertical drag: the drag measure of cursor mode 3 or a channel graph's range shift.
wxDECLARE_EVENT(wxEVT_CHART_VERTICAL_DRAG, wxCommandEvent);
