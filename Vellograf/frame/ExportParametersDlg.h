#pragma once
// The dialogs of File > Export: the options of a table export (value mode, every n
// points, titles, time columns, one file per block) and the two traces of a
// simulator file. The frame sets and reads the controls directly.
#include <wx/dialog.h>
#include <wx/intl.h>

#include <vector>

class wxCheckBox;
class wxChoice;
class wxSpinCtrl;
class CDisplayChannel;

class CExportParametersDlg : public wxDialog
{
public:
    static constexpr int ID_DIALOG = 10000;
    static constexpr int ID_EXPORT_MODE = 10001;
    static constexpr int ID_EVERY = 10002;
    static constexpr int ID_TITLES = 10003;
    static constexpr int ID_TIME = 10004;
    static constexpr int ID_TIME_OF_DAY = 10005;
    static constexpr int ID_SEPARATE = 10006;

    CExportParametersDlg(wxWindow* parent, wxWindowID id = ID_DIALOG, const wxString& caption = _("Export Parameters"),
                         const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(400, 300),
                         long style = wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);

    // "Export": 0 value at, 1 mean, 2 max, 3 min of every n points.
    wxChoice* m_export_mode = nullptr;
    wxSpinCtrl* m_every = nullptr;
    wxCheckBox* m_titles = nullptr;
    wxCheckBox* m_time = nullptr;
    wxCheckBox* m_time_of_day = nullptr;
    wxCheckBox* m_separate = nullptr;

private:
    void CreateControls();
};

class ExportSimulationDataFile : public wxDialog
{
public:
    static constexpr int ID_DIALOG = 10000;
    static constexpr int ID_CHANNEL_1 = 10001;
    static constexpr int ID_CHANNEL_2 = 10002;

    ExportSimulationDataFile(wxWindow* parent, wxWindowID id = ID_DIALOG,
                             const wxString& caption = _("Export as Kymra Simulation"),
                             const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(400, 300),
                             long style = wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER | wxTAB_TRAVERSAL);

    // Both choices list "None" and then the channels' titles; the first two channels
    // are selected (the second choice shows "None" when there is only one).
    void SetChannels(const std::vector<CDisplayChannel*>& channels);
    // The chosen channels as positions in the list given to SetChannels: the
    // second is -1 for "None"; with nothing selected the first is -1, the second -2.
    void GetChannels(int& first, int& second) const;

    wxChoice* m_channel_1 = nullptr;
    wxChoice* m_channel_2 = nullptr;
};
