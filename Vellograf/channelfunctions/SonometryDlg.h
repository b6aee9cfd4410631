/*
 * Adds to the three-source dialog its own control ids, a constructor that builds the window and a
 * static entry that runs it for a set-up call.
 */
#pragma once
// The set-up dialog of the sonometry volume: its long-axis and two short-axis
// source channels.
#include "channelfunctions/ThreeSourceDlg.h"

struct CFnSetupCall;

class CSonometryDlg : public CThreeSourceDlg
{
    wxDECLARE_DYNAMIC_CLASS(CSonometryDlg);

public:
    static constexpr int ID_DIALOG = 10000;
    static constexpr int ID_LONG_AXIS = 10001;
    static constexpr int ID_SHORT_AXIS1 = 10002;
    static constexpr int ID_SHORT_AXIS2 = 10003;

    // Makes no window; wxWidgets' run-time class creation needs a constructor without arguments.
    CSonometryDlg();
    CSonometryDlg(wxWindow* parent, wxWindowID id = ID_DIALOG, const wxString& caption = wxEmptyString,
                  const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(500, 300),
                  long style = wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);

    static int Edit(CFnSetupCall& call);
};
