#include "frame/RecordingMessageDialog.h"

#include "shared/DialogParent.h"

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace
{
constexpr int TEXT_WIDTH = 520;
}

CRecordingMessageDialog::CRecordingMessageDialog(wxWindow* parent, const std::vector<wxString>& said)
    : wxDialog(parent, wxID_ANY, _("Vellograf Warning"), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER)
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticBitmap(this, wxID_ANY, wxArtProvider::GetBitmap(wxART_WARNING, wxART_MESSAGE_BOX)), 0,
             wxALL, 10);
    m_newest = new wxStaticText(this, wxID_ANY, wxString());
    row->Add(m_newest, 1, wxTOP | wxRIGHT | wxBOTTOM | wxEXPAND, 10);
    top->Add(row, 0, wxEXPAND);
    m_earlier_title = new wxStaticText(this, wxID_ANY, _("Said before (newest first):"));
    top->Add(m_earlier_title, 0, wxLEFT | wxRIGHT, 10);
    m_earlier = new wxTextCtrl(this, wxID_ANY, wxString(), wxDefaultPosition, FromDIP(wxSize(TEXT_WIDTH, 90)),
                               wxTE_MULTILINE | wxTE_READONLY | wxTE_WORDWRAP);
    top->Add(m_earlier, 1, wxALL | wxEXPAND, 10);
    top->Add(CreateSeparatedButtonSizer(wxOK), 0, wxALL | wxEXPAND, 10);
    SetSizer(top);
    Bind(wxEVT_BUTTON, &CRecordingMessageDialog::OnOk, this, wxID_OK);
    SetEscapeId(wxID_OK);
    SetTexts(said);
}

void CRecordingMessageDialog::SetTexts(const std::vector<wxString>& said)
{
    m_newest->SetLabel(said.empty() ? wxString() : said.back());
    m_newest->Wrap(FromDIP(TEXT_WIDTH));
    wxString earlier;
    for (size_t i = said.size() > 1 ? said.size() - 1 : 0; i-- > 0;)
        earlier += (earlier.empty() ? wxString() : wxString(wxT("\n\n"))) + said[i];
    m_earlier->ChangeValue(earlier);
    const bool any = said.size() > 1;
    m_earlier_title->Show(any);
    m_earlier->Show(any);
    GetSizer()->SetSizeHints(this);
    Fit();
}

wxString CRecordingMessageDialog::GetNewestText() const
{
    // As the user reads it: the lines the window broke it into, joined again.
    wxString text = m_newest->GetLabel();
    text.Replace(wxT("\n"), wxT(" "));
    return text;
}

wxString CRecordingMessageDialog::GetEarlierText() const
{
    return m_earlier->IsShown() ? m_earlier->GetValue() : wxString();
}

void CRecordingMessageDialog::OnOk(wxCommandEvent&)
{
    if (IsModal())
        EndModal(wxID_OK);
    else
        Hide();
}

CRecordingMessages::~CRecordingMessages()
{
    if (m_dialog)
        m_dialog->Destroy();
}

void CRecordingMessages::Say(const wxString& text)
{
    m_said.push_back(text);
    if (m_said.size() > KEPT)
        m_said.erase(m_said.begin());
    CRecordingMessageDialog* dialog = m_dialog.get();
    // Shown modally already: the new text takes the old one's place there.
    if (dialog && dialog->IsModal())
    {
        dialog->SetTexts(m_said);
        dialog->Raise();
        return;
    }
    // A modal dialog the user works in keeps every other window from the input:
    // the text comes up modal above it. Otherwise it stays beside the frame.
    wxWindow* parent = DialogParent();
    const auto* open = dynamic_cast<wxDialog*>(parent);
    const bool modal = open != nullptr && open->IsModal() && open != dialog;
    if (!modal && dialog && dialog->GetParent() == m_frame)
    {
        dialog->SetTexts(m_said);
        dialog->Show();
        dialog->Raise();
        return;
    }
    if (dialog)
        dialog->Destroy();
    dialog = new CRecordingMessageDialog(modal ? parent : m_frame, m_said);
    m_dialog = dialog;
    dialog->CentreOnParent();
    if (modal)
        ShowModalLater(dialog);
    else
    {
        dialog->Show();
        dialog->Raise();
    }
}

void CRecordingMessages::ShowModalLater(CRecordingMessageDialog* dialog)
{
    // After the event that brought the text: whoever sent it does not wait for the user.
    wxWeakRef<CRecordingMessageDialog> later(dialog);
    dialog->CallAfter([later] {
        if (!later)
            return;
        later->ShowModal();
        if (later)
            later->Destroy();
    });
}
