#pragma once
// What a termination request (the desktop session ends: SIGTERM, or SIGINT) does
// once the GUI thread acts on it.
class CMainFrame;
class CVgfDocument;

enum class ETerminationEnd
{
    Waits,          // nothing is done yet: the request is for the main loop
    FrameCloses,    // what has to be kept is stored, then the frame closes
    ProcessEnds,    // what has to be kept is stored, then the process ends at once
};

// `open_dialogs`: modal dialogs on the screen; `started`: the start is through.
// Asked from inside the event loop that is running now.
ETerminationEnd TerminationEndNow(int open_dialogs, bool started);

// Stores what has to be kept for `end` (not Waits): the frame, when there is one,
// stores the journal and ends the document, and closes for FrameCloses; without
// a frame the document ends alone.
void StoreForTermination(CMainFrame* frame, CVgfDocument& doc, ETerminationEnd end);
