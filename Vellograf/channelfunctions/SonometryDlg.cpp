/*
 * Turns the general three-source dialog into the sonometry one by handing its constructor a
 * constant description, then creates the window and lets the base class run it.
 */
#include "channelfunctions/SonometryDlg.h"

#include "channelfunctions/FnSetupRegistry.h"
#include "shared/DialogScale.h"

#include <wx/intl.h>

wxIMPLEMENT_DYNAMIC_CLASS(CSonometryDlg, wxDialog);

namespace
{
// Labels and ids belong together by position. wxTRANSLATE only marks the labels for the message
// catalogue; the text held here stays untranslated.
const CThreeSourceDlg::Kind SONOMETRY_KIND = {
    "CSonometryDlg",
    {wxTRANSLATE("Long Axis"), wxTRANSLATE("Short Axis1"), wxTRANSLATE("Short Axis2")},
    {CSonometryDlg::ID_LONG_AXIS, CSonometryDlg::ID_SHORT_AXIS1, CSonometryDlg::ID_SHORT_AXIS2},
    wxALIGN_LEFT,
    "\t: ch1 = %d ch2 = %d  ch3 = %d \n"};
} // namespace

CSonometryDlg::CSonometryDlg() : CThreeSourceDlg(SONOMETRY_KIND) {}

CSonometryDlg::CSonometryDlg(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                             const wxSize& size, long style)
    : CThreeSourceDlg(SONOMETRY_KIND)
{
    CreateDialogWindow(*this, parent, id, caption.empty() ? _("Sonometry Dialog") : caption, pos,
                       ScaledDialogSize(size), style, [this] { CreateControls(); });
}

int CSonometryDlg::Edit(CFnSetupCall& call)
{
    CSonometryDlg dialog(call.parent, ID_DIALOG, call.title);
    return dialog.CSetupDialogBase::Edit(call.settings, call.index);
}
