#pragma once
// The dialog that shows a long recalculation of computed channels and lets the
// user cancel it. The data module calls Watch on the GUI thread as it walks each
// block's computed channels; a cancel leaves the block as it was.
#include <wx/progdlg.h>
#include <wx/stopwatch.h>
#include <wx/string.h>

#include <memory>

class wxWindow;

class CRecalculationProgress
{
public:
    // The dialog's parent is not owned and must outlive this object.
    explicit CRecalculationProgress(wxWindow* parent);
    ~CRecalculationProgress();
    CRecalculationProgress(const CRecalculationProgress&) = delete;
    CRecalculationProgress& operator=(const CRecalculationProgress&) = delete;

    // The data module's recalculation watcher: done 0 starts a block's walk, done k
    // of total follows channel k, done -1 ends it. False once the user cancelled.
    bool Watch(int block, int done, int total);

    // A walk that ends before this many milliseconds shows no dialog, so that
    // scrolling through unchanged data does not flash one. 0 shows it at once.
    void SetShowDelay(long milliseconds) { m_show_delay = milliseconds; }
    long GetShowDelay() const { return m_show_delay; }

    // The dialog while a walk shows it, else null.
    wxProgressDialog* GetDialog() const { return m_dialog.get(); }

    static constexpr long DEFAULT_SHOW_DELAY = 500;

private:
    void Open(const wxString& message);
    static wxString Message(int block, int done, int total);

    wxWindow* m_parent;
    std::unique_ptr<wxProgressDialog> m_dialog;
    wxStopWatch m_clock;
    long m_show_delay = DEFAULT_SHOW_DELAY;
    bool m_cancelled = false;
};
