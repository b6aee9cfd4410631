/*
 * Gives the shared three-source dialog its wall-stress titles, control ids and log text, and runs
 * it for one computed channel.
 */
#include "channelfunctions/WallStressDlg.h"

#include "channelfunctions/FnSetupRegistry.h"
#include "shared/DialogScale.h"

#include <wx/intl.h>

wxIMPLEMENT_DYNAMIC_CLASS(CWallStressDlg, wxDialog);

namespace
{
// Titles, ids and the three log numbers follow one order. wxTRANSLATE only marks the titles for
// translation and leaves the text as it is.
const CThreeSourceDlg::Kind WALL_STRESS_KIND = {
    "CWallStressDlg",
    {wxTRANSLATE("Pressure"), wxTRANSLATE("Chamber Diameter"), wxTRANSLATE("Wall Thickness")},
    {CWallStressDlg::ID_PRESSURE, CWallStressDlg::ID_DIAMETER, CWallStressDlg::ID_THICKNESS},
    wxALIGN_RIGHT,
    "\t: pressure = %d diameter = %d  thickness = %d\n"};
} // namespace

CWallStressDlg::CWallStressDlg() : CThreeSourceDlg(WALL_STRESS_KIND) {}

CWallStressDlg::CWallStressDlg(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                               const wxSize& size, long style)
    : CThreeSourceDlg(WALL_STRESS_KIND)
{
    CreateDialogWindow(*this, parent, id, caption.empty() ? _("Wall Stress Dialog") : caption, pos,
                       ScaledDialogSize(size), style, [this] { CreateControls(); });
}

int CWallStressDlg::Edit(CFnSetupCall& call)
{
    CWallStressDlg dialog(call.parent, ID_DIALOG, call.title);
    // The base name is needed because the static Edit of this class hides the inherited one.
    return dialog.CSetupDialogBase::Edit(call.settings, call.index);
}
