#pragma once
// Asks which segments to export: the channel, the text of the marks a segment begins
// at, where it starts relative to its mark and how long it lasts, and the text of
// marks that make a segment be left out. The frame then asks for the file.
#include "data/SegmentExportData.h"

#include <wx/dialog.h>
#include <wx/intl.h>

#include <map>

class wxChoice;
class wxTextCtrl;

class CSegmentsExportDialog : public wxDialog
{
public:
    static constexpr int ID_DIALOG = 10000;
    static constexpr int ID_CHANNEL = 10001;
    static constexpr int ID_MARK_TEXT = 10002;
    static constexpr int ID_START = 10003;
    static constexpr int ID_DURATION = 10004;
    static constexpr int ID_SKIP_TEXT = 10005;

    CSegmentsExportDialog(wxWindow* parent, wxWindowID id = ID_DIALOG, const wxString& caption = _("CSegmentsExportDialog"),
                          const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(400, 300),
                          long style = wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER | wxTAB_TRAVERSAL);

    // The channel choice lists the titles by channel number; the fields show the
    // settings, and the settings' channel is selected when it is listed (else the first).
    void SetSettings(const std::map<int, wxString>& titles, const CSegmentExportData& settings);
    // The settings the controls show (read after OK).
    CSegmentExportData GetSettings() const;

    // OK is refused, with a message, while a time is not a number or the duration is
    // not above 0.
    bool TransferDataFromWindow() override;

    wxChoice* GetChannelChoice() const { return m_channel; }
    wxTextCtrl* GetMarkTextCtrl() const { return m_mark_text; }
    wxTextCtrl* GetStartCtrl() const { return m_start; }
    wxTextCtrl* GetDurationCtrl() const { return m_duration; }
    wxTextCtrl* GetSkipTextCtrl() const { return m_skip_text; }

private:
    void CreateControls();

    wxChoice* m_channel = nullptr;
    wxTextCtrl* m_mark_text = nullptr;
    wxTextCtrl* m_start = nullptr;
    wxTextCtrl* m_duration = nullptr;
    wxTextCtrl* m_skip_text = nullptr;
    // The channel remembered when the choice lists nothing.
    int m_fallback_channel = 0;
};
