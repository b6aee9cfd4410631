#pragma once
// The toolkit's own complaints (GTK's criticals and warnings on stderr) while a
// test opens a window, and what a test needs to see them: a window's first
// drawing (GTK lays a window out just before it draws it) and the windows that
// were given less room than GTK needs to draw them, the usual cause.
//
// GTK logs through GLib's structured log, which reaches only the program's one
// log writer: the window-test program installs it at its start
// (InstallGtkMessageWriter); it keeps what a watch asks for and writes every
// message on as before. The toolkit is reached in the running process, so that
// the tests need no toolkit headers beyond wxWidgets.
#include <wx/string.h>
#include <wx/window.h>

#include <chrono>
#include <vector>

// Once, at the program's start, before the toolkit starts.
void InstallGtkMessageWriter();

// While it lives, keeps the criticals and warnings of the "Gtk" and "Gdk"
// domains, each as "Domain-LEVEL: message", and with each message logged on
// the GUI thread, the windows of the shown top-level windows (hidden ones
// inside them included) that had less room than GTK's least size at that
// moment: the candidates for what GTK complained about. One watch at a time.
class CGtkMessageWatch
{
public:
    CGtkMessageWatch();
    ~CGtkMessageWatch();
    CGtkMessageWatch(const CGtkMessageWatch&) = delete;
    CGtkMessageWatch& operator=(const CGtkMessageWatch&) = delete;

    // Whether the writer is in place: without it nothing would be seen.
    static bool IsAvailable();
    std::vector<wxString> Messages() const;
    std::vector<wxString> Squeezed() const;
};

// Handles events until the top-level window has been drawn on the screen at
// least `draws` times after the call (false when that did not come within
// `limit`), then until nothing is left to do.
bool WaitUntilDrawn(wxWindow& window, int draws = 1, std::chrono::seconds limit = std::chrono::seconds(60));

// The shown windows inside `window` (itself included) that GTK was given less
// room for than its least size, each as "class 'name' #id (label) in parent
// class #id: WxH, least wxh".
std::vector<wxString> SqueezedWindows(wxWindow& window);
