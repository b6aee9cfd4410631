#include "analysis/OfflineCalculationsOptionsDialog.h"

#include <wx/checklst.h>
#include <wx/radiobox.h>
#include <wx/sizer.h>

#include <algorithm>

COfflineCalculationsOptionsDialog::COfflineCalculationsOptionsDialog(wxWindow* parent, const wxString* titles,
                                                                     int count, const std::bitset<256>& mask,
                                                                     wxWindowID id, const wxString& caption,
                                                                     const wxPoint& pos, const wxSize& size,
                                                                     long style)
    : wxDialog(parent, id, caption, pos, size, style), m_mask(mask), m_count(std::clamp(count, 0, 255))
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    m_list = new wxCheckListBox(this, wxID_ANY);
    for (int i = 1; i < m_count; ++i)
    {
        const wxString title = titles ? titles[i] : wxString::Format(wxS("P%d"), i);
        m_list->Append(title);
        m_list->Check(static_cast<unsigned>(i - 1), mask.test(static_cast<size_t>(i)));
    }
    sizer->Add(m_list, 1, wxEXPAND | wxALL, 5);
    const wxString choices[] = {_("Display Time from Selection Start"), _("Display Time of Day")};
    m_time = new wxRadioBox(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, 2, choices, 1);
    m_time->SetSelection(mask.test(255) ? 1 : 0);
    sizer->Add(m_time, 0, wxEXPAND | wxALL, 5);
    sizer->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 5);
    SetSizer(sizer);
    Layout();
}

std::bitset<256> COfflineCalculationsOptionsDialog::GetSettings() const
{
    std::bitset<256> mask = m_mask;
    for (int i = 1; i < m_count; ++i)
        mask.set(static_cast<size_t>(i), m_list->IsChecked(static_cast<unsigned>(i - 1)));
    mask.set(0);
    mask.set(255, m_time->GetSelection() == 1);
    return mask;
}
