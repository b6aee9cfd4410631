#pragma once
// Exports the beat-to-beat (RR) intervals of one channel of every block to a CSV
// file. A heart-rate channel gives 60 / rate per beat; a pulsatile channel (ECG,
// pulse, pressure) is shown in the chart, whose two horizontal cursors set the levels
// each beat must cross (the upper one rising, the lower one falling).
#include <wx/dialog.h>
#include <wx/intl.h>

class CVgfDocument;
class CkymBaseChart;
class IFileCommandUi;
class wxChoice;
class wxStaticText;

class CRRIntervalExportDialog : public wxDialog
{
    wxDECLARE_DYNAMIC_CLASS(CRRIntervalExportDialog);
    wxDECLARE_EVENT_TABLE();

public:
    static constexpr int ID_DIALOG = 10000;
    static constexpr int ID_CHART = 10001;
    static constexpr int ID_CHANNEL = 10002;
    static constexpr int ID_TYPE = 10003;
    // Entries of the type choice.
    static constexpr int TYPE_HEART_RATE = 0;
    static constexpr int TYPE_PULSATILE = 1;

    static constexpr long STYLE = wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER | wxTAB_TRAVERSAL;

    // For creation by class name; Create completes it.
    CRRIntervalExportDialog();
    // The size is scaled by the user-interface scale factor.
    CRRIntervalExportDialog(wxWindow* parent, wxWindowID id = ID_DIALOG,
                            const wxString& caption = _("RR Interval Export Dialog"),
                            const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(400, 300),
                            long style = STYLE);
    bool Create(wxWindow* parent, wxWindowID id = ID_DIALOG, const wxString& caption = _("RR Interval Export Dialog"),
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(400, 300), long style = STYLE);

    // Lists the document's channels (the first selected), selects "ECG, Pulse, BP"
    // and shows the channel.
    void SetChannels(CVgfDocument* document);
    // Shows the chosen channel with the cursors at 85 % and 30 % of its displayed
    // range; hides the chart when the channel is not displayed.
    void ShowChannel();
    // The two levels from the cursors, each between 1 % and 99 % of the displayed
    // range: upper first.
    void GetLevels(double& upper, double& lower) const;
    // Asks for the file through `ui` (its path goes to `path`, empty when the user
    // cancels) and writes the intervals. 0 also after a cancel; the data module's
    // code otherwise.
    int ExportRRIntervals(IFileCommandUi& ui, wxString& path);

    int GetChannel() const { return m_channel; }
    wxChoice* GetChannelChoice() const { return m_channel_choice; }
    wxChoice* GetTypeChoice() const { return m_type_choice; }
    CkymBaseChart* GetChart() const { return m_chart; }

private:
    void Init();
    void CreateControls();
    void OnChannelSelected(wxCommandEvent& event);
    void OnTypeSelected(wxCommandEvent& event);

    CVgfDocument* m_doc = nullptr;
    int m_channel = -1;
    double m_top = 100.0;
    double m_bottom = 0.0;
    wxChoice* m_channel_choice = nullptr;
    wxChoice* m_type_choice = nullptr;
    wxStaticText* m_hint = nullptr;
    CkymBaseChart* m_chart = nullptr;
};
