#pragma once
// The choice of simulated sensor-port modules for a simulated recorder: one
// drop-down list per port, "None" or a module kind. The base library asks
// for it through its module chooser; CDeviceDialogs shows it.
#include <vector>

#include <wx/dialog.h>

class wxChoice;

class COstraModuleDialog : public wxDialog
{
public:
    COstraModuleDialog() = default;
    COstraModuleDialog(wxWindow* parent, int ports);
    bool Create(wxWindow* parent, int ports);

    // The chosen type code of each port (0 for none).
    std::vector<int> GetTypeCodes() const;
    // Chooses a type code for a port; false when the code is not offered.
    bool SetTypeCode(int port, int typeCode);
    wxChoice* GetPortChoice(int port) const;

private:
    void CreateControls(int ports);

    std::vector<wxChoice*> m_choices;
};
