/*
 * Gives the chart's four event types their one definition in the program.
 */
#include "charts/ChartEvents.h"

wxDEFINE_EVENT(wxEVT_CHART_CURSOR_MOVED, wxCommandEvent);
wxDEFINE_EVENT(wxEVT_CHART_DOUBLE_CLICK, wxCommandEvent);
wxDEFINE_EVENT(wxEVT_CHART_VERTICAL_DRAG, wxCommandEvent);
wxDEFINE_EVENT(wxEVT_CHART_GRAPH_EDITED, wxCommandEvent);
