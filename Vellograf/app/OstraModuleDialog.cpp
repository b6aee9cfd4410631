/*
 * Builds one drop-down list per port from COstraHelper::KnownTypeCodes and translates between list
 * positions and type codes. The lists are filled in the order of the known codes, so position i
 * stands for known[i]; GetTypeCodes and SetTypeCode both rest on that order staying the same while
 * the dialog lives. Create has to run before them, as it fills m_choices.
 */
#include "app/OstraModuleDialog.h"

#include "devices/ostra/OstraDev.h"
#include "devices/ostra/OstraHelper.h"

#include <wx/choice.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

COstraModuleDialog::COstraModuleDialog(wxWindow* parent, int ports)
{
    Create(parent, ports);
}

bool COstraModuleDialog::Create(wxWindow* parent, int ports)
{
    if (!wxDialog::Create(parent, wxID_ANY, _("Simulated Sensor Modules"), wxDefaultPosition, wxDefaultSize,
                          wxDEFAULT_DIALOG_STYLE))
        return false;
    CreateControls(ports);
    return true;
}

void COstraModuleDialog::CreateControls(int ports)
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* grid = new wxFlexGridSizer(2, 5, 10);
    wxArrayString names;
    for (int code : COstraHelper::KnownTypeCodes())
        names.Add(code == 0 ? _("None") : COstraDev::NameOfType(code));
    // Ports beyond MAX_PORTS get no list, so GetTypeCodes can return fewer codes than the ports
    // asked for.
    for (int p = 0; p < ports && p < COstraHelper::MAX_PORTS; ++p)
    {
        grid->Add(new wxStaticText(this, wxID_ANY, wxString::Format(_("Port %d"), p + 1)), 0,
                  wxALIGN_CENTER_VERTICAL);
        auto* choice = new wxChoice(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, names);
        choice->SetSelection(0);
        grid->Add(choice, 1, wxEXPAND);
        // The dialog owns the lists as child windows; m_choices only points to them, with port p
        // at index p.
        m_choices.push_back(choice);
    }
    top->Add(grid, 1, wxALL | wxEXPAND, 10);
    top->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxALL | wxEXPAND, 10);
    SetSizerAndFit(top);
    Centre();
}

std::vector<int> COstraModuleDialog::GetTypeCodes() const
{
    const std::vector<int>& known = COstraHelper::KnownTypeCodes();
    std::vector<int> codes;
    for (const wxChoice* choice : m_choices)
    {
        const int at = choice->GetSelection();
        // Position 0 and no selection (-1) both give 0. With known codes 0, 4, 7 a selection of 2
        // gives 7.
        codes.push_back(at > 0 && at < static_cast<int>(known.size()) ? known[static_cast<size_t>(at)] : 0);
    }
    return codes;
}

// Ports count from 0 here, while the labels show p + 1.
bool COstraModuleDialog::SetTypeCode(int port, int typeCode)
{
    const std::vector<int>& known = COstraHelper::KnownTypeCodes();
    if (port < 0 || port >= static_cast<int>(m_choices.size()))
        return false;
    for (size_t i = 0; i < known.size(); ++i)
        if (known[i] == typeCode)
        {
            m_choices[static_cast<size_t>(port)]->SetSelection(static_cast<int>(i));
            return true;
        }
    return false;
}

wxChoice* COstraModuleDialog::GetPortChoice(int port) const
{
    return port >= 0 && port < static_cast<int>(m_choices.size()) ? m_choices[static_cast<size_t>(port)] : nullptr;
}
