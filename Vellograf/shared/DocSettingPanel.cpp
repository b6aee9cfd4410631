/*
 * Lays out four labelled controls in a two-column grid and copies a settings record into and out
 * of them. SetSettings stores the whole record and fills the controls; GetSettings lays their
 * current values over a copy of that record. The controls exist only after Create, so the default
 * constructor must be followed by it before a record is set or read.
 */
#include "shared/DocSettingPanel.h"

#include "shared/UiScale.h"

#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

wxIMPLEMENT_DYNAMIC_CLASS(CDocSettingPanel, wxPanel);

wxBEGIN_EVENT_TABLE(CDocSettingPanel, wxPanel)
wxEND_EVENT_TABLE()

CDocSettingPanel::CDocSettingPanel() = default;

CDocSettingPanel::CDocSettingPanel(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
{
    Create(parent, id, pos, size, style);
}

bool CDocSettingPanel::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
{
    wxPanel::Create(parent, id, pos, size, style, wxT("panel"));
    CreateControls();
    Centre();
    return true;
}

void CDocSettingPanel::CreateControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);
    auto* grid = new wxFlexGridSizer(2, 0, 0);
    grid->AddGrowableCol(1);
    // Rows count from 0, so 1 and 3 are Aim and Notes, the multi-line fields: they share the spare
    // height while Author and Difficulty keep theirs.
    grid->AddGrowableRow(1);
    grid->AddGrowableRow(3);
    top->Add(grid, 1, wxEXPAND | wxALL, 5);
    // Truncated to whole pixels: a factor of 1.25 gives 125.
    const int scaledWidth = [](int w) { return static_cast<int>(w * ui_scale_factor); }(100);

    grid->Add(new wxStaticText(this, wxID_STATIC, _("Author")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    m_author_text = new wxTextCtrl(this, ID_AUTHOR, wxEmptyString, wxDefaultPosition, wxSize(scaledWidth, -1));
    grid->Add(m_author_text, 1, wxEXPAND | wxALL, 5);

    grid->Add(new wxStaticText(this, wxID_STATIC, _("Aim")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    m_aim_text = new wxTextCtrl(this, ID_AIM, wxEmptyString, wxDefaultPosition,
                                wxSize(static_cast<int>(200 * ui_scale_factor), -1), wxTE_MULTILINE);
    grid->Add(m_aim_text, 1, wxEXPAND | wxALL, 5);

    grid->Add(new wxStaticText(this, wxID_STATIC, _("Difficulty"), wxDefaultPosition, wxDefaultSize,
                               wxALIGN_CENTRE_HORIZONTAL),
              0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    // Limits the difficulty to 1 to 10, starting at 1.
    m_difficulty_spin = new wxSpinCtrl(this, ID_DIFFICULTY, wxT("1"), wxDefaultPosition, wxDefaultSize,
                                       wxSP_ARROW_KEYS, 1, 10, 1, wxT("wxSpinCtrl"));
    grid->Add(m_difficulty_spin, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);

    grid->Add(new wxStaticText(this, wxID_STATIC, _("Notes")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    m_notes_text = new wxTextCtrl(this, ID_NOTES, wxEmptyString, wxDefaultPosition,
                                  wxSize(static_cast<int>(300 * ui_scale_factor), 70), wxTE_MULTILINE);
    grid->Add(m_notes_text, 1, wxEXPAND | wxALL, 5);
}

void CDocSettingPanel::SetSettings(const CSettingInfo& info)
{
    // Kept whole so that parts of the record without a control here come back unchanged from
    // GetSettings.
    m_info = info;
    // ChangeValue, unlike SetValue, sends no text event, so filling the panel does not look like
    // typing.
    m_author_text->ChangeValue(info.GetAuthor());
    m_aim_text->ChangeValue(info.GetAim());
    m_difficulty_spin->SetValue(info.GetDifficulty());
    m_notes_text->ChangeValue(info.GetNotes());
}

CSettingInfo CDocSettingPanel::GetSettings() const
{
    // m_info itself is not updated, so edits live only in the controls until a caller takes this
    // copy.
    CSettingInfo info = m_info;
    info.SetAim(m_aim_text->GetValue());
    info.SetNotes(m_notes_text->GetValue());
    info.SetAuthor(m_author_text->GetValue());
    info.SetDifficulty(m_difficulty_spin->GetValue());
    return info;
}

wxString CDocSettingPanel::GetText() const
{
    // Heading and labels are translated, so the text follows the interface language; line breaks
    // inside Aim or Notes go in as typed.
    wxString text = _("General Properties \n");
    text << _("Author") << wxT(": ") << m_author_text->GetValue() << wxT("\n");
    text << _("Aim") << wxT(": ") << m_aim_text->GetValue() << wxT("\n");
    text << _("Notes") << wxT(": ") << m_notes_text->GetValue() << wxT("\n");
    return text;
}
