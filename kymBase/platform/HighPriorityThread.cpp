/*
 * Creates the thread, then raises its priority before Run, with refusals kept quiet.
 */
#include "platform/HighPriorityThread.h"

#include <wx/log.h>

bool RunAtHighestPriority(wxThread& thread)
{
    if (thread.Create() != wxTHREAD_NO_ERROR)
        return false;
    wxLogNull quiet;
    thread.SetPriority(wxPRIORITY_MAX);
    return thread.Run() == wxTHREAD_NO_ERROR;
}
