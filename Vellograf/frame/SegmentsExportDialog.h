#pragma once
// Asks which segments to export: the channel, the text of the marks a segment begins
// at, how long before its mark it starts and how long it lasts, and the text of
// marks that make a segment be left out. The frame then asks for the file.
#include "data/SegmentExportData.h"

#include <wx/dialog.h>
#include <wx/intl.h>

#include <map>

class wxComboBox;
class wxSpinCtrlDouble;
class wxTextCtrl;

class CSegmentsExportDialog : public wxDialog
{
    wxDECLARE_DYNAMIC_CLASS(CSegmentsExportDialog);
    wxDECLARE_EVENT_TABLE();

public:
    static constexpr int ID_DIALOG = 10000;
    static constexpr int ID_CHANNEL = 10001;
    static constexpr int ID_START_KIND = 10002;
    static constexpr int ID_MARK_TEXT = 10003;
    static constexpr int ID_OFFSET = 10004;
    static constexpr int ID_DURATION = 10005;
    static constexpr int ID_SKIP_TEXT = 10006;

    CSegmentsExportDialog() { Init(); }
    CSegmentsExportDialog(wxWindow* parent, wxWindowID id = ID_DIALOG, const wxString& caption = _("Segment Export Dialog"),
                          const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(400, 300),
                          long style = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER | wxTAB_TRAVERSAL);
    bool Create(wxWindow* parent, wxWindowID id = ID_DIALOG, const wxString& caption = _("Segment Export Dialog"),
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(400, 300),
                long style = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER | wxTAB_TRAVERSAL);

    // The channel list shows the titles by ascending channel number; the settings'
    // channel is selected when it is listed, else the first channel, so that the
    // channel shown is the one exported.
    void SetSettings(const std::map<int, wxString>& titles, const CSegmentExportData& settings);
    // The settings the controls show (read after OK).
    CSegmentExportData GetSettings();

    // OK is refused, with a message, while the duration is 0: every segment would
    // be empty.
    bool TransferDataFromWindow() override;

    wxComboBox* GetChannelChoice() const { return m_channel; }
    wxComboBox* GetStartKindChoice() const { return m_start_kind; }
    wxTextCtrl* GetMarkTextCtrl() const { return m_mark_text; }
    wxSpinCtrlDouble* GetOffsetCtrl() const { return m_offset; }
    wxSpinCtrlDouble* GetDurationCtrl() const { return m_duration; }
    wxTextCtrl* GetSkipTextCtrl() const { return m_skip_text; }

private:
    void Init();
    void CreateControls();

    CSegmentExportData m_settings;
    wxComboBox* m_channel = nullptr;
    wxComboBox* m_start_kind = nullptr;
    wxTextCtrl* m_mark_text = nullptr;
    wxSpinCtrlDouble* m_offset = nullptr;
    wxSpinCtrlDouble* m_duration = nullptr;
    wxTextCtrl* m_skip_text = nullptr;
};
