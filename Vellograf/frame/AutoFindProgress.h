#pragma once
// The dialog over a long Auto Find run: how far through the recording the
// search has come and how many regions it has found. Its Cancel ends the run,
// which then takes back every mark it placed. A run that ends before the show
// delay shows no dialog; the dialog is application-modal, so that nothing
// else changes the recording meanwhile.
#include <wx/progdlg.h>
#include <wx/stopwatch.h>
#include <wx/string.h>

#include <functional>
#include <memory>

class wxWindow;

class CAutoFindProgress
{
public:
    static constexpr long DEFAULT_SHOW_DELAY = 500;
    static constexpr long STATUS_MS = 100;

    // The dialog's parent is not owned and must outlive this object.
    explicit CAutoFindProgress(wxWindow* parent);
    ~CAutoFindProgress();
    CAutoFindProgress(const CAutoFindProgress&) = delete;
    CAutoFindProgress& operator=(const CAutoFindProgress&) = delete;

    // A run begins: the clock starts, nothing is shown yet.
    void Start();
    // After each region: its number and where it ends on the recording of
    // `total` seconds. False once the user cancelled.
    bool Update(int cycle, double position, double total);
    // Whether the cycle count is due on the status bar again: at the first
    // region, then at most every STATUS_MS.
    bool IsStatusDue();
    // The run is over: the dialog goes.
    void End();

    void SetShowDelay(long milliseconds) { m_show_delay = milliseconds; }
    long GetShowDelay() const { return m_show_delay; }
    // The dialog while a run shows it, else null.
    wxProgressDialog* GetDialog() const { return m_dialog.get(); }
    // Called after each update of the shown dialog (tests read and press it).
    std::function<void(wxProgressDialog&)> m_on_update;

    static wxString Message(int cycle);

private:
    wxWindow* m_parent;
    std::unique_ptr<wxProgressDialog> m_dialog;
    wxStopWatch m_clock;
    long m_show_delay = DEFAULT_SHOW_DELAY;
    long m_last_update = 0;
    long m_last_status = -1;
    bool m_cancelled = false;
};
