#include "app/TerminationEnd.h"

#include "document/VgfDocument.h"
#include "frame/MainFrame.h"

#include <wx/evtloop.h>

ETerminationEnd TerminationEndNow(int open_dialogs, bool started)
{
    // A modal dialog runs a loop of its own that nothing here can end; a long
    // pass that lets events run meanwhile (the ECG pass, a conversion) would go
    // on inside windows that closing the frame destroys under it.
    const wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    if (open_dialogs > 0 || (loop && loop->IsYielding()))
        return ETerminationEnd::ProcessEnds;
    // Before the start is through only a question of the start gets here
    // otherwise; without one the frame may not be whole yet.
    return started ? ETerminationEnd::FrameCloses : ETerminationEnd::Waits;
}

void StoreForTermination(CMainFrame* frame, CVgfDocument& doc, ETerminationEnd end)
{
    if (end == ETerminationEnd::Waits)
        return;
    if (frame)
        frame->EndForTermination(end == ETerminationEnd::FrameCloses);
    else
        doc.EndForTermination();
}
