/*
 * Declares a thin dialog whose behaviour comes from CThreeSourceDlg, with only the ids, the
 * constructors and the entry point of its own.
 */
#pragma once
// The set-up dialog of the wall-stress channel: its pressure, chamber-diameter
// and wall-thickness source channels.
#include "channelfunctions/ThreeSourceDlg.h"

struct CFnSetupCall;

class CWallStressDlg : public CThreeSourceDlg
{
    wxDECLARE_DYNAMIC_CLASS(CWallStressDlg);

public:
    static constexpr int ID_DIALOG = 10489;
    // The constructors hand these three ids to the base, so they must differ from each other.
    static constexpr int ID_PRESSURE = 10490;
    static constexpr int ID_DIAMETER = 10491;
    static constexpr int ID_THICKNESS = 10492;

    CWallStressDlg();
    CWallStressDlg(wxWindow* parent, wxWindowID id = ID_DIALOG, const wxString& caption = wxEmptyString,
                   const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(400, 300),
                   long style = wxDEFAULT_DIALOG_STYLE);

    // Builds the dialog on the stack for one call and returns the base's result.
    static int Edit(CFnSetupCall& call);
};
