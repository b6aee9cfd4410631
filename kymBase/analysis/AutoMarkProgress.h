#pragma once
// What a long cycle search tells its caller while it runs. The base library has no
// windows: the application implements this by putting the text on a status label
// and letting the toolkit repaint (a safe yield with its windows disabled, so that
// no user command interleaves with the search).
#include <wx/string.h>

class IAutoMarkProgress
{
public:
    virtual ~IAutoMarkProgress() = default;
    // Called after each accepted mark; `text` is the translated "Found cycle# %d"
    // with `found`, the number of marks so far (1 for the first).
    virtual void ShowFoundCycles(const wxString& text, int found) = 0;
    // The status line of passes that show stages of their own (the ECG beat pass, segments,
    // spikes, blood-pressure selections, and the data module's walks over the blocks):
    // its current text, and a new text shown at once. A caller without such a line
    // keeps the defaults, which show nothing.
    virtual wxString GetStatusText() const { return wxString(); }
    virtual void ShowStatus(const wxString& /*text*/) {}
};
