#pragma once
// Program events that devices queue to themselves; no device handles them, so
// they go on to the application's event table, which acts on the GUI thread.
//   EVT_DEVICE_TEST_REPORT     a self-test changed its report text
//                              (CDevice::GetTestReport)
//   EVT_STIM_CONTROLS_CHANGED  the recorder's stimulator front-panel controls
//                              changed the output settings
#include <wx/event.h>

wxDECLARE_EVENT(EVT_DEVICE_TEST_REPORT, wxCommandEvent);
wxDECLARE_EVENT(EVT_STIM_CONTROLS_CHANGED, wxCommandEvent);
