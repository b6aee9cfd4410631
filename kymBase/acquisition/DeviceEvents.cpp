#include "acquisition/DeviceEvents.h"

wxDEFINE_EVENT(EVT_DEVICE_TEST_REPORT, wxCommandEvent);
wxDEFINE_EVENT(EVT_STIM_CONTROLS_CHANGED, wxCommandEvent);
