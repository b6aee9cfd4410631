#pragma once
// The panel that edits a settings-file information record: author, aim,
// difficulty and notes.
#include "foundation/SettingInfo.h"

#include <wx/panel.h>

class wxSpinCtrl;
class wxTextCtrl;

class CDocSettingPanel : public wxPanel
{
public:
    static constexpr int ID_AUTHOR = 17176;
    static constexpr int ID_AIM = 17177;
    static constexpr int ID_DIFFICULTY = 17178;
    static constexpr int ID_NOTES = 17179;

    CDocSettingPanel();
    CDocSettingPanel(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                     const wxSize& size = wxDefaultSize, long style = wxSUNKEN_BORDER | wxTAB_TRAVERSAL);
    bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = wxSUNKEN_BORDER | wxTAB_TRAVERSAL);
    void CreateControls();

    void SetSettings(const CSettingInfo& info);
    // The record given last with the controls' author, aim, notes and difficulty.
    CSettingInfo GetSettings() const;
    // The general properties as exported (the difficulty is not part of it).
    wxString GetText() const;

    wxTextCtrl* m_author_text = nullptr;
    wxTextCtrl* m_aim_text = nullptr;
    wxSpinCtrl* m_difficulty_spin = nullptr;
    wxTextCtrl* m_notes_text = nullptr;
    CSettingInfo m_info;

private:
    wxDECLARE_DYNAMIC_CLASS(CDocSettingPanel);
    wxDECLARE_EVENT_TABLE();
};
