#pragma once
// Asks for the band of valid amplitudes of one channel (lower < valid amplitude <
// upper); the chart panel then has every stretch of that channel outside the band
// marked as an artifact. The dialog keeps nothing after it closes.
#include <wx/dialog.h>
#include <wx/intl.h>

#include "shared/SetupDialogBase.h"

class CArtifactMarkingDialog : public wxDialog
{
    wxDECLARE_DYNAMIC_CLASS(CArtifactMarkingDialog);
    wxDECLARE_EVENT_TABLE();

public:
    static constexpr int ID_DIALOG = 10663;
    static constexpr int ID_UPPER = 10452;
    static constexpr int ID_LOWER = 10453;
    static constexpr int ID_BAND_LABEL = 10449;

    CArtifactMarkingDialog() = default;
    CArtifactMarkingDialog(wxWindow* parent, wxWindowID id = ID_DIALOG,
                           const wxString& caption = _("Artifact Marking Dialog"),
                           const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(400, 300),
                           long style = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER | wxTAB_TRAVERSAL);
    bool Create(wxWindow* parent, wxWindowID id = ID_DIALOG, const wxString& caption = _("Artifact Marking Dialog"),
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(400, 300),
                long style = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER | wxTAB_TRAVERSAL);

    // Both controls range over at least twice either bound (and at least
    // +-100000), so neither is clipped; each shows "%g" of its bound. 0.
    int SetLimits(const float& upper, const float& lower);
    // The values the controls show. 0.
    int GetLimits(float& upper, float& lower) const;

    CSpinDouble* GetUpperCtrl() const { return m_upper_ctrl; }
    CSpinDouble* GetLowerCtrl() const { return m_lower_ctrl; }

private:
    void CreateControls();

    CSpinDouble* m_lower_ctrl = nullptr;
    CSpinDouble* m_upper_ctrl = nullptr;
};
