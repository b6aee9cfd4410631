#pragma once
// The report of a recorder's hardware test (Help > About with Shift and Ctrl
// held), in a window of its own: the whole report as the test writes it, its
// verdict in large type above, and buttons to save the report as a text file,
// print it and close the window. The window stays open after the test so that
// the user can read it at leisure.
//
// The test replaces its report text now and then and appends to it otherwise;
// every text it shows is handed here (AddReportText), and the window keeps
// all of them in order: a text that continues the previous one adds its new
// lines, any other starts a new section.
#include <wx/dialog.h>

#include <functional>

class wxStaticText;
class wxTextCtrl;
class wxButton;

class CDeviceTestReportDialog : public wxDialog
{
public:
    static constexpr int ID_DIALOG = 11209;
    static constexpr int ID_SAVE = 11210;
    static constexpr int ID_PRINT = 11211;

    enum class EVerdict
    {
        Running,   // the test goes on
        Passed,
        Failed,
        None       // the test ended without a verdict (the user stopped it)
    };

    explicit CDeviceTestReportDialog(wxWindow* parent);

    // A new test of the named recorder: the report is emptied and the window shown.
    void Begin(const wxString& device);
    // The test's report text as it stands now.
    void AddReportText(const wxString& text);
    // The test has ended (its worker is over).
    void End();

    bool IsRunning() const { return m_running; }
    const wxString& GetReport() const { return m_report; }
    EVerdict GetVerdict() const;
    // What the verdict line above the report says.
    wxString GetVerdictText() const;
    // The words of the saved and printed report: a heading with the recorder,
    // the date and the verdict, then the report.
    wxString GetDocumentText() const;
    wxTextCtrl* GetReportControl() const { return m_text; }
    wxStaticText* GetVerdictControl() const { return m_verdict; }

    // The verdict a report gives: its last verdict line, if any.
    static EVerdict VerdictOf(const wxString& report);
    // The whole report after the next text of the test.
    static wxString Merge(const wxString& report, const wxString& previous, const wxString& text);

    // Writes the document text (UTF-8, CR LF) atomically; false when it failed.
    bool SaveTo(const wxString& path) const;

    // Set by the owner: the chosen path for Save (empty when cancelled), the
    // printing of a titled text, and messages to the user.
    std::function<wxString(const wxString& default_name)> m_choose_save_path;
    std::function<void(const wxString& title, const wxString& text)> m_print;
    std::function<void(const wxString& text)> m_show_message;

    void OnSave(wxCommandEvent& event);
    void OnPrint(wxCommandEvent& event);

private:
    void CreateControls();
    void ShowState();
    void OnClose(wxCloseEvent& event);

    wxStaticText* m_verdict = nullptr;
    wxTextCtrl* m_text = nullptr;
    wxString m_device;
    wxString m_report;
    wxString m_previous;   // the test's last text
    wxString m_started;    // when the test began, as the user reads it
    bool m_running = false;
};
