#include "app/TerminationEnd.h"

#include "document/VgfDocument.h"
#include "frame/MainFrame.h"

#include <wx/evtloop.h>

#include <dlfcn.h>

namespace
{
// How deep the toolkit's dispatches nest on this thread (GLib's g_main_depth,
// looked up at run time: the program has no GLib headers): 1 in a handler that
// the main loop runs, more inside a loop that such a handler runs itself (a
// context menu's, a dialog's, a yield's). 0 when it cannot be known.
int DispatchDepth()
{
    using CDepth = int (*)();
    static const auto depth = reinterpret_cast<CDepth>(dlsym(RTLD_DEFAULT, "g_main_depth"));
    return depth ? depth() : 0;
}
}   // namespace

ETerminationEnd TerminationEndNow(int open_dialogs, bool started)
{
    // A modal dialog or a context menu runs a loop of its own inside the handler
    // that opened it: closing the frame destroys that handler's window under it
    // (a context menu's loop then never ends), and a long pass that lets events
    // run meanwhile (the ECG pass, a conversion) would go on inside windows that
    // are gone. The start runs no main loop, so there its questions and yields
    // are told apart by what the toolkit knows of them.
    const wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    if (open_dialogs > 0 || (loop && loop->IsYielding()) || DispatchDepth() > 1)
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
