#pragma once
// The dialog over the delay between the sweeps of a multiple-sweep recording:
// it counts down to the next sweep, keeps the program's windows painted while
// the data module waits on the GUI thread, and its Cancel ends the run there.
// Only the dialog takes input meanwhile (it is application-modal).
#include <wx/progdlg.h>

#include <functional>
#include <memory>

class wxWindow;

class CSweepDelayProgress
{
public:
    // The dialog's parent is not owned and must outlive this object.
    explicit CSweepDelayProgress(wxWindow* parent);
    ~CSweepDelayProgress();
    CSweepDelayProgress(const CSweepDelayProgress&) = delete;
    CSweepDelayProgress& operator=(const CSweepDelayProgress&) = delete;

    // The data module's wait: elapsed and end in milliseconds since the sweep
    // started. Shows or updates the dialog, lets the windows repaint, and
    // returns false once the user cancelled.
    bool Wait(long elapsedMs, long endMs);
    // The wait is over: the dialog goes.
    void End();

    // The dialog while a wait shows it, else null.
    wxProgressDialog* GetDialog() const { return m_dialog.get(); }
    // Called after each update with the shown dialog (tests read and press it).
    std::function<void(wxProgressDialog&)> m_on_update;

    // The message for the seconds left.
    static wxString Message(long remainingMs);

private:
    wxWindow* m_parent;
    std::unique_ptr<wxProgressDialog> m_dialog;
    long m_first_elapsed = 0;   // where the dialog's bar starts
};
