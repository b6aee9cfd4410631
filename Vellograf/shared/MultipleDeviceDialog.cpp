/*
 * Shows a column of read-only boxes and turns the choices into an ordered list of model codes.
 * Init sets the empty state and must run before Create, whose callback CreateControls fills
 * m_boxes. GetDeviceList then reads the boxes from the top, relying on the item order that
 * CreateControls set up.
 */
#include "shared/MultipleDeviceDialog.h"

#include "shared/SetupDialogBase.h"
#include "shared/DialogScale.h"

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

wxIMPLEMENT_DYNAMIC_CLASS(CMultipleDeviceDialog, wxDialog);

CMultipleDeviceDialog::CMultipleDeviceDialog()
{
    Init();
}

CMultipleDeviceDialog::CMultipleDeviceDialog(wxWindow* parent, wxWindowID id, const wxString& caption,
                                             const wxPoint& pos, const wxSize& size, long style)
{
    Init();
    // Only this constructor scales the size; a direct call of Create uses the size as given.
    Create(parent, id, caption, pos, ScaledDialogSize(size), style);
}

bool CMultipleDeviceDialog::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                                   const wxSize& size, long style)
{
    return CSetupDialogBase::CreateDialogWindow(*this, parent, id, caption, pos, size, style,
                                                [this] { CreateControls(); });
}

void CMultipleDeviceDialog::Init()
{
    m_boxes.fill(nullptr);
    m_kind_count = 1;
    m_first_model = 10;
    m_devices.clear();
}

void CMultipleDeviceDialog::CreateControls()
{
    // Replaces the start value from Init, so that item 0 stands for code 1500.
    m_first_model = DISCOVERY_MODEL;
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);
    top->Add(new wxStaticText(this, wxID_STATIC, _("Choose the Hardware devices \nin the order they will be used.")),
             0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    // m_kind_count says how many of these names are offered, so it must never exceed the length of
    // this array. It is also the position of "None".
    const wxString kinds[] = {_("Discovery Studio")};
    const wxString none = _("None");
    for (size_t i = 0; i < m_boxes.size(); ++i)
    {
        // The first device is always there; the others may be left out.
        wxArrayString items(static_cast<size_t>(m_kind_count), kinds);
        if (i > 0)
            items.Add(none);
        const wxString& selected = i == 0 ? kinds[0] : none;
        m_boxes[i] = new wxComboBox(this, ID_FIRST_DEVICE + static_cast<int>(i), selected, wxDefaultPosition,
                                    wxDefaultSize, items, wxCB_READONLY);
        m_boxes[i]->SetStringSelection(selected);
        top->Add(m_boxes[i], 0, wxALL, 2);
    }
    auto* buttons = new wxStdDialogButtonSizer;
    buttons->AddButton(new wxButton(this, wxID_OK, _("&OK")));
    buttons->Realize();
    top->Add(buttons, 0, wxEXPAND | wxALL, 5);
}

std::vector<int> CMultipleDeviceDialog::GetDeviceList()
{
    // Built afresh on each call. Choices of device, device, "None", device give {1500, 1500}: the
    // fourth box is not reached. Before Create the boxes are null and the list is empty.
    m_devices.clear();
    for (wxComboBox* box : m_boxes)
    {
        const int position = box ? box->GetSelection() : wxNOT_FOUND;
        // "None" sits just after the device kinds; the list ends at it.
        if (position == wxNOT_FOUND || position >= m_kind_count)
            break;
        m_devices.push_back(m_first_model + position);
    }
    return m_devices;
}
