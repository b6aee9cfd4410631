/*
 * Lets the user edit an EMG frequency ratio definition. CEmgWindowLengthList handles the window
 * length and averaging rows, while this class adds four spin controls for the band limits and
 * exchanges them with m_extraParameters. One index k, 0 to 3, links a limit's id, start value,
 * control and stored parameter, so all four must keep the same order.
 */
#include "channelfunctions/EMGFrequencyRatioDialog.h"

#include "analysis/CompChannelSettings.h"
#include "channelfunctions/DefinitionLogLine.h"
#include "shared/OkCancelRow.h"
#include "foundation/TruncateToInt.h"

#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>

wxIMPLEMENT_DYNAMIC_CLASS(EMGFrequencyRatioDialog, wxDialog);

namespace
{
// Upper end of the range of all four spin controls; the lower end is 0.
constexpr int MOST_HZ = 10000;
constexpr int BAND_IDS[4] = {EMGFrequencyRatioDialog::ID_LOW_FROM, EMGFrequencyRatioDialog::ID_LOW_TO,
                             EMGFrequencyRatioDialog::ID_HIGH_FROM, EMGFrequencyRatioDialog::ID_HIGH_TO};
// Shown until a definition with at least four stored limits replaces them.
constexpr int BAND_START[4] = {30, 250, 250, 1000};
} // namespace

EMGFrequencyRatioDialog::EMGFrequencyRatioDialog(wxWindow* parent, const wxString& title)
{
    CreateSetup(parent, ID_DIALOG, title.empty() ? _("EMG Frequency Ratio Dialog") : title, wxSize(400, 300),
                STYLE_TABBING, true);
}

void EMGFrequencyRatioDialog::CreateControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);
    auto* bands = new wxFlexGridSizer(2, 3, 0, 0);
    top->Add(bands, 0, wxALL, 5);
    const wxString names[2] = {_("<=  Low Frequency Band <="), _("<=  High Frequency Band <=")};
    for (int k = 0; k < 4; ++k)
    {
        // The toolkit's own width: GTK's spin buttons leave nothing of a narrower field.
        m_bands[k] = new wxSpinCtrl(this, BAND_IDS[k], wxString::Format("%d", BAND_START[k]), wxDefaultPosition,
                                    wxDefaultSize, wxSP_ARROW_KEYS, 0, MOST_HZ, BAND_START[k]);
        bands->Add(m_bands[k], 0, wxALIGN_CENTER | wxALL, 5);
        // The name follows each lower limit and so lands in the middle of the three columns: k = 0
        // takes names[0], k = 2 takes names[1].
        if (k % 2 == 0)
            bands->Add(new wxStaticText(this, wxID_STATIC, names[k / 2]), 0, wxALIGN_CENTER | wxALL, 5);
    }

    auto* grid = new wxFlexGridSizer(2, 2, 0, 0);
    top->Add(grid, 0, wxALL, 5);
    m_rows.CreateRows(this, *grid, ID_LENGTH, ID_POINTS);
    AddCancelOkRow(this, top);
}

void EMGFrequencyRatioDialog::SetCompChSettingsToDialog(const CCompChannelSettings& d)
{
    m_rows.Show(d);
    // Fewer than four limits stored: the usual bands.
    if (d.m_extraParameters.size() >= 4)
        for (int k = 0; k < 4; ++k)
            m_bands[k]->SetValue(TruncateToInt32(d.m_extraParameters[static_cast<size_t>(k)]));
    GetSizer()->SetSizeHints(this);
}

void EMGFrequencyRatioDialog::GetCompChSettingsFromDialog(CCompChannelSettings& d)
{
    m_rows.Read(d);
    // Resizes to exactly four whatever was there, so the indexed writes below are valid even for
    // an empty vector, and a longer one loses its surplus.
    d.m_extraParameters.assign(4, 0.0);
    for (int k = 0; k < 4; ++k)
        d.m_extraParameters[static_cast<size_t>(k)] = m_bands[k]->GetValue();
    LogDefinitionReadBack(wxS("EMGFrequencyRatioDialog"), d);
}

int EMGFrequencyRatioDialog::Edit(wxWindow* parent, const wxString& title, CAcquisitionSettings& settings, int index)
{
    EMGFrequencyRatioDialog dialog(parent, title);
    // The qualified call avoids the static Edit, which hides the inherited one.
    return dialog.CSetupDialogBase::Edit(settings, index);
}
