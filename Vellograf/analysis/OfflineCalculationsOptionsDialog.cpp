/*
 * Shows a list of parameter names and a time choice, and turns what the user picks into a 256-bit
 * mask and back. The constructor takes over the mask and the title table first, since Create leads
 * to CreateControls, which reads both to fill and preselect the controls. After that the controls
 * hold the state, and GetSettings rebuilds the mask from them. List row i stands for bit i + 1 in
 * both directions.
 */
#include "analysis/OfflineCalculationsOptionsDialog.h"

#include "shared/SetupDialogBase.h"
#include "shared/DialogScale.h"

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/intl.h>
#include <wx/listbox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <algorithm>

wxIMPLEMENT_DYNAMIC_CLASS(COfflineCalculationsOptionsDialog, wxDialog);

COfflineCalculationsOptionsDialog::COfflineCalculationsOptionsDialog(wxWindow* parent, const wxString* titles,
                                                                     int count, const std::bitset<256>& mask,
                                                                     wxWindowID id, const wxString& caption,
                                                                     const wxPoint& pos, const wxSize& size,
                                                                     long style)
    : m_mask(mask)
{
    Init();
    // Bits 1 to 254 are the only room for parameters besides the time choice.
    if (titles && count > 1)
    {
        m_titles = titles + 1;
        // A count of 5 offers 4 titles. A count of 300 is cut to 255 - 1 = 254, so the last row,
        // 253, maps to bit 254 and stays clear of the time bit.
        m_offered = std::min(count, static_cast<int>(TIME_OF_DAY_BIT)) - 1;
    }
    Create(parent, id, caption, pos, ScaledDialogSize(size), style);
}

bool COfflineCalculationsOptionsDialog::Create(wxWindow* parent, wxWindowID id, const wxString& caption,
                                               const wxPoint& pos, const wxSize& size, long style)
{
    // CreateControls makes children of this window, so it is passed as a callback to run once the
    // window exists.
    return CSetupDialogBase::CreateDialogWindow(*this, parent, id, caption, pos, size, style,
                                                [this] { CreateControls(); });
}

void COfflineCalculationsOptionsDialog::Init()
{
    m_list = nullptr;
    m_time = nullptr;
}

void COfflineCalculationsOptionsDialog::CreateControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(new wxStaticText(this, wxID_STATIC, _("Parameters to Display")), 0,
             wxALIGN_CENTER_HORIZONTAL | wxALL, 5);

    wxArrayString names;
    for (int i = 0; i < m_offered; ++i)
        names.Add(m_titles[i]);
    m_list = new wxListBox(this, ID_PARAMETERS, wxDefaultPosition, wxSize(-1, ScaledPixels(350)), names,
                           wxLB_EXTENDED | wxLB_ALWAYS_SB);
    // Needs the extended selection style: in a single-selection list each SetSelection would
    // replace the one before.
    for (int i = 0; i < m_offered; ++i)
        if (m_mask.test(static_cast<size_t>(i + 1)))
            m_list->SetSelection(i);
    top->Add(m_list, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);

    const wxString times[] = {_("Display Time from Selection Start"), _("Display Time of Day")};
    m_time = new wxComboBox(this, ID_TIME, times[0], wxDefaultPosition, wxDefaultSize, 2, times, wxCB_DROPDOWN);
    m_time->SetSelection(m_mask.test(TIME_OF_DAY_BIT) ? 1 : 0);
    top->Add(m_time, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);

    auto* buttons = new wxStdDialogButtonSizer;
    buttons->AddButton(new wxButton(this, wxID_OK, _("&OK")));
    buttons->AddButton(new wxButton(this, wxID_CANCEL, _("&Cancel")));
    buttons->Realize();
    top->Add(buttons, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    SetSizer(top);
}

// Needs the controls made by Create. Rows 0 and 2 selected with the time of day give bits 0, 1, 3
// and 255. The old mask is cleared first, so bits for parameters that were not offered do not
// survive.
std::bitset<256> COfflineCalculationsOptionsDialog::GetSettings()
{
    m_mask.reset();
    m_mask.set(0);
    for (int i = 0; i < m_offered; ++i)
        if (m_list->IsSelected(i))
            m_mask.set(static_cast<size_t>(i + 1));
    // A text of the user's own matches no entry: only the first entry means the
    // time from the selection start.
    const bool fromStart = m_time->GetSelection() == 0 && m_time->GetValue() == m_time->GetString(0);
    m_mask.set(TIME_OF_DAY_BIT, !fromStart);
    return m_mask;
}
