#pragma once
// Starting a device reader: a toolkit thread at the highest priority the
// system grants.
#include <wx/thread.h>

// Creates and runs the thread, asking for the highest priority; a priority the
// system refuses is no reason to fail. False when the thread cannot be created
// or started.
bool RunAtHighestPriority(wxThread& thread);
