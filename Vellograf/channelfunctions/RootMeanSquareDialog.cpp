/*
 * Edits four parameters of a timed EMG definition and can try them out on the source channel's
 * displayed samples before they are accepted. Filling the dialog copies the samples, range and
 * colour and drops any earlier preview. Preview reads the controls into a temporary definition,
 * runs the matching function over the copy and keeps the result with its extremes; the MVC button
 * takes its value from there. The caller's definition changes only when the controls are read back
 * after OK.
 */
#include "channelfunctions/RootMeanSquareDialog.h"

#include "analysis/CompChannelSettings.h"
#include "channelfunctions/DefinitionLogLine.h"
#include "channelfunctions/FnSetupRegistry.h"
#include "shared/OkCancelRow.h"
#include "channelfunctions/PreviewSeries.h"
#include "channels/DisplayChannel.h"
#include "charts/KymBaseChart.h"
#include "computed/KymOnlineEMGFunctions.h"
#include "foundation/TruncateToInt.h"
#include "shared/DialogScale.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

wxIMPLEMENT_DYNAMIC_CLASS(CRootMeanSquareDialog, wxDialog);

wxBEGIN_EVENT_TABLE(CRootMeanSquareDialog, wxDialog)
    EVT_BUTTON(CRootMeanSquareDialog::ID_PREVIEW, CRootMeanSquareDialog::OnPreviewButtonClick)
    EVT_BUTTON(CRootMeanSquareDialog::ID_MVC_BUTTON, CRootMeanSquareDialog::OnMvcButtonClick)
wxEND_EVENT_TABLE()

namespace
{
// Upper limit of the number fields; the moving-average control takes whole numbers and gets it
// cast to int.
constexpr double MOST = 1000000.0;
// Sub-types of the timed EMG functions.
constexpr int RMS = 0;
constexpr int ARV = 1;
constexpr int TKE = 2;
// Decides whether the MVC group is shown. Preview has no branch of its own for it and uses the RMS
// function.
constexpr int MVC = 4;
} // namespace

CRootMeanSquareDialog::CRootMeanSquareDialog(wxWindow* parent, const wxString& title)
{
    // An empty title is replaced by the general one, so a caller need not supply any.
    CreateSetup(parent, ID_DIALOG, title.empty() ? _("Timed EMG Analysis Dialog") : title, wxSize(400, 300),
                STYLE_TABBING, true);
}

void CRootMeanSquareDialog::CreateControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);

    auto* grid = new wxFlexGridSizer(3, 3, 0, 0);
    top->Add(grid, 0, wxEXPAND | wxALL, 5);
    const int field = ScaledPixels(80);
    // Adds exactly three cells, which is one full row of the three-column grid. Adding more or
    // fewer here would shift all the rows after it.
    auto spin = [&](const wxString& before, int id, const wxString& after) {
        grid->Add(new wxStaticText(this, wxID_STATIC, before), 0, wxALIGN_CENTER | wxALL, 5);
        auto* control = new CSpinDouble(this, id, 0.0, 0.0, MOST, 1.0);
        control->SetTextWidth(field);
        grid->Add(control, 0, wxALIGN_CENTER | wxALL, 5);
        grid->Add(new wxStaticText(this, wxID_STATIC, after), 0, wxALIGN_CENTER | wxALL, 5);
        return control;
    };
    m_window = spin(_("Window Length"), ID_WINDOW, _("ms"));
    m_zero = spin(_("Use first"), ID_ZERO, _("sec as zero"));
    grid->Add(new wxStaticText(this, wxID_STATIC, _("Moving Average")), 0, wxALIGN_CENTER | wxALL, 5);
    // The toolkit's own width: GTK's spin buttons leave nothing of a narrower field.
    m_points = new wxSpinCtrl(this, ID_POINTS, wxS("0"), wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS, 0,
                              static_cast<int>(MOST), 0);
    grid->Add(m_points, 0, wxALIGN_CENTER | wxALL, 5);
    grid->Add(new wxStaticText(this, wxID_STATIC, _("points")), 0, wxALIGN_CENTER | wxALL, 5);
    // Column 1, the one with the controls, takes the spare width; the texts beside it keep theirs.
    grid->AddGrowableCol(1);

    m_preview = new wxButton(this, ID_PREVIEW, _("Preview"));
    top->Add(m_preview, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    m_chart = new CkymBaseChart(this, ID_CHART, wxDefaultPosition, wxSize(ScaledPixels(500), ScaledPixels(150)),
                                wxSUNKEN_BORDER);
    top->Add(m_chart, 1, wxEXPAND | wxALL, 5);

    m_mvc_group = new wxStaticBoxSizer(wxVERTICAL, this, _("Maximal Voluntary Contraction"));
    top->Add(m_mvc_group, 0, wxEXPAND | wxALL, 5);
    // The controls of the group are children of the static box, not of the dialog, as wxWidgets
    // expects for a static box sizer.
    wxStaticBox* box = m_mvc_group->GetStaticBox();
    m_mvc_button = new wxButton(box, ID_MVC_BUTTON, _("Calculate MVC from current data"));
    m_mvc_group->Add(m_mvc_button, 0, wxALIGN_LEFT | wxALL, 5);
    auto* mvcRow = new wxBoxSizer(wxHORIZONTAL);
    m_mvc_group->Add(mvcRow, 0, wxALL, 0);
    mvcRow->Add(new wxStaticText(box, wxID_STATIC, _("RMS value for Maximal Voluntary Contraction =")), 0,
                wxALIGN_CENTER_VERTICAL | wxALL, 5);
    // Goes down to -1, while the other fields start at 0.
    m_mvc = new CSpinDouble(box, ID_MVC, 0.0, -1.0, MOST, 1.0);
    m_mvc->SetTextWidth(field);
    mvcRow->Add(m_mvc, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);

    AddCancelOkRow(this, top);
}

// Fills the dialog and puts all preview state back to its start. A null channel gives a dialog for
// the numbers alone: the preview button and the chart are hidden and the MVC button is disabled.
void CRootMeanSquareDialog::SetCompChSettingsToDialog(const CCompChannelSettings& d, const CDisplayChannel* channel)
{
    // Rate and sub-type have no control. They are kept here because Preview needs them for its
    // temporary definition.
    m_rate = static_cast<float>(d.m_samplingRate);
    m_sub_type = d.m_functionOption;
    m_window->SetValue(d.m_parameters[0]);
    m_zero->SetValue(d.m_parameters[1]);
    m_points->SetValue(TruncateToInt32(d.m_parameters[2]));
    m_mvc->SetValue(d.m_parameters[3]);
    m_top = 1.0f;
    m_bottom = -1.0f;
    m_has_preview = false;
    m_max = 0.0f;
    m_min = 0.0f;
    m_result.clear();

    // Hiding the group does not empty its field: the fourth parameter is still read back from it
    // for the other sub-types.
    GetSizer()->Show(m_mvc_group, m_sub_type == MVC, true);

    m_has_channel = channel != nullptr;
    m_source.clear();
    if (channel)
    {
        // Range, colour and samples must all be set before ShowSource, which draws from these
        // members.
        m_top = static_cast<float>(channel->GetYMax());
        m_bottom = static_cast<float>(channel->GetYMin());
        m_colour = channel->GetColour();
        const CSampleStore& shown = channel->GetDisplayBuffer();
        m_source.assign(shown.begin(), shown.end());
        m_chart->SetCursorMode(0, 0, 2, false);
        ShowSource();
    }
    m_preview->Show(m_has_channel);
    m_chart->Show(m_has_channel);
    // Without displayed samples there is no maximum to take.
    m_mvc_button->Enable(m_has_channel);
    Layout();
    // The minimum size is taken after the showing and hiding above, so hidden parts claim no room
    // in the dialog.
    GetSizer()->SetSizeHints(this);
    Fit();
}

// Writes the four parameters only. Function type, option and sampling rate of the definition stay
// as they are, so a caller starting from an empty definition has to set them itself, as Preview
// does.
void CRootMeanSquareDialog::GetCompChSettingsFromDialog(CCompChannelSettings& d)
{
    d.m_parameters[0] = m_window->GetValue();
    d.m_parameters[1] = m_zero->GetValue();
    d.m_parameters[2] = m_points->GetValue();
    d.m_parameters[3] = m_mvc->GetValue();
    LogDefinitionReadBack(wxS("CRootMeanSquareDialog"), d);
}

void CRootMeanSquareDialog::TransferToControls(const CCompChannelSettings& definition)
{
    SetCompChSettingsToDialog(definition, nullptr);
}

void CRootMeanSquareDialog::TransferFromControls(CCompChannelSettings& definition)
{
    GetCompChSettingsFromDialog(definition);
}

void CRootMeanSquareDialog::ShowSource()
{
    const float bottom = m_bottom;
    const float height = m_top - m_bottom;
    // The source has the band from 0 to 1 to itself here; Preview redraws it into 0 to 0.5 to make
    // room for the result.
    ReduceForChart(m_source, CHART_COLUMNS, m_source_series, [bottom, height](float v) {
        return ScaleIntoBand(v, bottom, height, 0.0f, 1.0f);
    });
    // Drops the curve of an earlier preview, which would no longer belong to the samples shown.
    m_result_series.clear();
    m_chart->SetDataSeries({&m_source_series}, {m_colour});
}

// Runs the calculation anew on each call, with a new function object, so nothing carries over from
// the preview before. It leaves m_result unscaled and scales only the series meant for the chart.
void CRootMeanSquareDialog::Preview()
{
    // The dialog's values on a definition of its own: the channel's is not touched.
    CCompChannelSettings temporary;
    GetCompChSettingsFromDialog(temporary);
    // The read-back above filled only the parameters. Type, option and rate must be in place
    // before a function is constructed from this definition.
    temporary.m_functionType = 25;
    temporary.m_functionOption = m_sub_type;
    temporary.m_samplingRate = m_rate;
    // The MVC channel previews its plain RMS: the value the MVC is taken from.
    std::unique_ptr<CKymOnlineGenericFn> function;
    if (m_sub_type == ARV)
        function = std::make_unique<CKymOnlineEMGtimedARVFn>(temporary);
    else if (m_sub_type == TKE)
        function = std::make_unique<CKymOnlineEMGtimedTKEFn>(temporary);
    else
        function = std::make_unique<CKymOnlineEMGtimedRMSFn>(temporary);
    function->CalculateBlock(m_source, m_result);
    function.reset();
    // Cuts the result or pads it with zeros to one value per source sample, so both curves are
    // reduced from the same number of samples and stay aligned.
    m_result.resize(m_source.size(), 0.0f);

    // The maximum starts at 0 and the minimum at the largest float, as the
    // channel's MVC pick-up expects; infinities are no values to scale by.
    float lowest = 0.0f, highest = 0.0f;
    LowestAndHighest(m_result.begin(), m_result.end(), lowest, highest);
    // A result that is negative throughout, say -3 to -1, gives a maximum of 0, not -1.
    highest = std::isfinite(highest) ? std::max(highest, 0.0f) : 0.0f;
    lowest = std::isfinite(lowest) ? lowest : FLT_MAX;
    m_max = highest;
    m_min = lowest;
    m_has_preview = true;

    // Source in the lower half over the displayed range, result in the upper half
    // over its own span.
    const float bottom = m_bottom;
    const float height = m_top - m_bottom;
    // Reduced again from m_source, since m_source_series may still hold the full-height version
    // from ShowSource.
    ReduceForChart(m_source, CHART_COLUMNS, m_source_series, [bottom, height](float v) {
        return ScaleIntoBand(v, bottom, height, 0.0f, 0.5f);
    });
    const float span = highest - lowest;
    ReduceForChart(m_result, CHART_COLUMNS, m_result_series, [lowest, span](float v) {
        return ScaleIntoBand(v, lowest, span, 0.5f, 0.5f);
    });
    m_chart->SetDataSeries({&m_source_series, &m_result_series}, {m_colour, *wxBLACK});
}

void CRootMeanSquareDialog::OnPreviewButtonClick(wxCommandEvent& /*event*/)
{
    Preview();
}

// Uses the maximum of the latest preview and runs one only if there has been none since the dialog
// was filled.
void CRootMeanSquareDialog::OnMvcButtonClick(wxCommandEvent& /*event*/)
{
    // Without a channel m_source is empty and there is nothing to take a maximum from.
    if (!m_has_channel)
        return;
    // The MVC is the largest value of the displayed contraction: preview it first
    // when the user has not.
    if (!m_has_preview)
        Preview();
    // A channel without displayed samples gives an empty result; the MVC value already entered
    // then stays.
    if (!m_result.empty())
        m_mvc->SetValue(m_max);
}

// Runs the dialog modally and returns its result code. On anything but OK the definition in the
// call is left untouched.
int CRootMeanSquareDialog::Edit(CFnSetupCall& call)
{
    CRootMeanSquareDialog dialog(call.parent, call.title);
    dialog.SetCompChSettingsToDialog(call.definition, call.raw);
    const int result = dialog.ShowModal();
    if (result == wxID_OK)
        dialog.GetCompChSettingsFromDialog(call.definition);
    return result;
}
