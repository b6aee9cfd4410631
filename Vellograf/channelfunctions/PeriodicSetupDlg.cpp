/*
 * Edits a detection band in one of two forms, percent of the source's range or levels in its
 * units. Either fill path copies the stored parameters into m_work, sets the spins and radio
 * buttons from it and draws the preview. In m_work, elements 0 and 1 are the upper and lower
 * level, 2 and 3 the threshold and tolerance in percent, and a negative element 2 on loading marks
 * a band given as levels. After that the spins and the chosen button hold the user's entries, and
 * the read-back after OK works from them, not from m_work.
 */
#include "channelfunctions/PeriodicSetupDlg.h"

#include "acquisition/AcquisitionSettings.h"
#include "channelfunctions/DefinitionLogLine.h"
#include "channelfunctions/DisplaySnapshot.h"
#include "channelfunctions/FnSetupRegistry.h"
#include "channelfunctions/SourceChannelTitles.h"
#include "channels/DisplayChannel.h"
#include "charts/ChartEvents.h"
#include "charts/KymBaseChart.h"
#include "document/VgfDocument.h"

#include <algorithm>
#include <cmath>

#include <wx/combobox.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>

wxIMPLEMENT_DYNAMIC_CLASS(CPeriodicSetupDlg, wxDialog);

wxBEGIN_EVENT_TABLE(CPeriodicSetupDlg, wxDialog)
    EVT_RADIOBUTTON(CPeriodicSetupDlg::ID_USE_PERCENT, CPeriodicSetupDlg::OnUsePercentage)
    EVT_RADIOBUTTON(CPeriodicSetupDlg::ID_USE_ABSOLUTE, CPeriodicSetupDlg::OnUseAbsoluteValues)
    EVT_COMBOBOX(CPeriodicSetupDlg::ID_SOURCE, CPeriodicSetupDlg::OnSourceChannelSelected)
    EVT_COMMAND(CPeriodicSetupDlg::ID_CHART, wxEVT_CHART_CURSOR_MOVED, CPeriodicSetupDlg::OnCursorsMoved)
    EVT_SPINCTRLDOUBLE(CPeriodicSetupDlg::ID_THRESHOLD, CPeriodicSetupDlg::OnThresholdChanged)
    EVT_SPINCTRLDOUBLE(CPeriodicSetupDlg::ID_TOLERANCE, CPeriodicSetupDlg::OnThresholdChanged)
wxEND_EVENT_TABLE()

CPeriodicSetupDlg::CPeriodicSetupDlg() : CRateSetupDlgBase(IdsOf<CPeriodicSetupDlg>(60.0, 60.0)) {}

CPeriodicSetupDlg::CPeriodicSetupDlg(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                                     const wxSize& size, long style)
    : CRateSetupDlgBase(IdsOf<CPeriodicSetupDlg>(60.0, 60.0))
{
    // Called from this class's own constructor body, so a virtual call made during the set-up
    // reaches the AddSourceRow and AddModeButtons below; from the base constructor it would not.
    CreateRateDialog(parent, id, caption.empty() ? _("Periodic Setup") : caption, pos, size, style);
}

void CPeriodicSetupDlg::AddSourceRow(wxBoxSizer* top)
{
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    top->Add(row, 0, wxEXPAND, 0);
    m_source_label = new wxStaticText(this, wxID_STATIC, _("Get Periodic Timing Data from Channel:"));
    row->Add(m_source_label, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    // The box is not read-only, so its text may match no channel. Each call of Selected therefore
    // passes the channel to keep in that case.
    m_source_list = new wxComboBox(this, ID_SOURCE, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0, nullptr,
                                   wxCB_DROPDOWN);
    row->Add(m_source_list, 1, wxALIGN_CENTER_VERTICAL | wxALL, 5);
}

void CPeriodicSetupDlg::AddModeButtons(wxBoxSizer* column)
{
    // wxRB_GROUP starts the group and the next button joins it, so setting one clears the other.
    m_use_percent = new wxRadioButton(this, ID_USE_PERCENT, _("Use percentage of Max and Min"), wxDefaultPosition,
                                      wxDefaultSize, wxRB_GROUP);
    m_use_percent->SetValue(true);
    column->Add(m_use_percent, 0, wxALL, 5);
    m_use_absolute = new wxRadioButton(this, ID_USE_ABSOLUTE, _("Use absolute values"));
    column->Add(m_use_absolute, 0, wxALL, 5);
}

bool CPeriodicSetupDlg::IsPercentMode() const
{
    return m_use_percent->GetValue();
}

// Setting a radio button from code sends no event, so the mode handlers do not run and convert
// numbers that are already in the right form.
void CPeriodicSetupDlg::SelectMode(bool percent)
{
    (percent ? m_use_percent : m_use_absolute)->SetValue(true);
}

void CPeriodicSetupDlg::EnableModes()
{
    m_use_percent->Enable(HasRange());
    m_use_absolute->Enable(HasRange());
}

void CPeriodicSetupDlg::SetSourceChannels(CAcquisitionSettings& settings, CVgfDocument* document, int index)
{
    m_settings = &settings;
    m_document = document;
    m_index = index;
    m_source_fixed = false;
    auto& list = settings.GetCompChannelSettings();
    // With an index outside the list the dialog keeps its empty source list and default band; only
    // the pointers and the index are stored.
    if (index < 0 || static_cast<size_t>(index) >= list.size())
        return;
    const CCompChannelSettings& d = list[static_cast<size_t>(index)];
    m_source = d.m_sourceChannels[1];
    // A working copy: clamping and conversion change m_work, while the stored definition stays as
    // it was if the user cancels.
    std::copy(d.m_parameters, d.m_parameters + CCompChannelSettings::PARAMETER_COUNT, m_work);
    TakeExtraParameters(d);
    m_sources.Fill(*m_source_list, SourceChannelTitles(settings, index), m_source, CChannelListFiller::Policy::NoLine);
    m_source_label->Show();
    m_source_list->Show();
    UpdateGraph();
}

void CPeriodicSetupDlg::ShowAbsoluteBand()
{
    // The stored form is two levels, the shown form a centre and a full width: levels 80 and 60
    // give a threshold of 70 and a tolerance of 20.
    const float t = static_cast<float>((m_work[0] + m_work[1]) / 2.0);
    const float w = static_cast<float>(m_work[0] - m_work[1]);
    UseLevelSpins(t, w);
    // Without a range there are no percentages: the working band stays absolute.
    if (HasRange())
    {
        m_work[2] = LevelToPercent(t);
        m_work[3] = WidthToPercent(w);
    }
    SelectMode(false);
}

void CPeriodicSetupDlg::UpdateGraph()
{
    // Without a document or a matching display channel, the units and limits keep their earlier
    // values and the preview is hidden.
    CDisplayChannel* display = m_document ? m_document->FindDsplChannelByMappedIndex(m_source) : nullptr;
    if (display)
    {
        m_units = display->GetUnitsText();
        m_top = static_cast<float>(display->GetYMax());
        m_bottom = static_cast<float>(display->GetYMin());
    }
    if (m_work[2] < 0.0)
        ShowAbsoluteBand();
    else
    {
        UsePercentSpins(0.0, 100.0, 0.0, 100.0);
        // The clamped values go back into m_work so that spins and lines agree. A threshold of 2
        // becomes 5, one of 98 becomes 95, and a tolerance of 0 becomes 0.2.
        if (m_work[2] <= 5.0)
            m_work[2] = 5.0;
        if (m_work[2] >= 95.0)
            m_work[2] = 95.0;
        if (m_work[3] <= 0.2)
            m_work[3] = 0.2;
        m_threshold->SetValue(m_work[2]);
        m_tolerance->SetValue(m_work[3]);
        SelectMode(true);
    }
    EnableModes();
    if (display)
    {
        CDisplaySnapshot shown;
        shown.Take(display);
        // The sign is tested again after this because ShowAbsoluteBand may have filled in
        // percentages. If it could not, for want of a range, the two lines meet at 50.
        ShowPreview(shown.normalized.data(), shown.normalized.size(), display->GetColour());
        if (m_work[2] >= 0.0)
            PlaceLines(m_work[2], m_work[3]);
        else
            PlaceLines(50.0, 0.0);
    }
    else
        HidePreview();
    Refit();
}

void CPeriodicSetupDlg::SetCompChSettingsToDialog(const CCompChannelSettings& d, wxString units, float top,
                                                  float bottom, const float* samples, int count)
{
    // Makes the read-back leave the source channel alone, as the hidden list holds no choice to
    // read.
    m_source_fixed = true;
    m_source_label->Hide();
    m_source_list->Hide();
    m_units = std::move(units);
    m_top = top;
    m_bottom = bottom;
    m_source = d.m_sourceChannels[1];
    std::copy(d.m_parameters, d.m_parameters + CCompChannelSettings::PARAMETER_COUNT, m_work);
    TakeExtraParameters(d);
    // The line positions are in percent even for a band of levels, so they are taken again once
    // ShowAbsoluteBand has converted it, with 50 and 0 where no percentage came out.
    double t = m_work[2], w = m_work[3];
    if (m_work[2] < 0.0)
    {
        ShowAbsoluteBand();
        t = m_work[2] >= 0.0 ? m_work[2] : 50.0;
        w = m_work[2] >= 0.0 ? m_work[3] : 0.0;
    }
    else
    {
        UsePercentSpins(1.0, 99.0, 0.0, 40.0);
        m_threshold->SetValue(m_work[2]);
        m_tolerance->SetValue(m_work[3]);
        SelectMode(true);
    }
    EnableModes();
    if (count > 0 && samples)
    {
        ShowPreview(samples, static_cast<size_t>(count), wxColour(200, 100, 100));
        PlaceLines(t, w);
    }
    else
        HidePreview();
    Refit();
}

// Writes all four band parameters in either mode, so the levels in 0 and 1 can be used without
// knowing the mode.
void CPeriodicSetupDlg::GetCompChSettingsFromDialog(CCompChannelSettings& d)
{
    const double t = m_threshold->GetValue();
    const double w = m_tolerance->GetValue();
    if (IsPercentMode())
    {
        d.m_parameters[2] = t;
        d.m_parameters[3] = w;
        const double r = Range();
        // Half the tolerance goes to each side of the threshold. With a range of 200 from a bottom
        // of 20, a threshold of 50 and a tolerance of 10 give a = 120 and h = 10, so the levels
        // are 130 and 110.
        const double a = r * t / 100.0 + m_bottom;
        const double h = r * w / 100.0 * 0.5;
        d.m_parameters[0] = a + h;
        d.m_parameters[1] = a - h;
    }
    else
    {
        // The negative value is the mark that both fill paths test to open in absolute mode again.
        // The levels below undo the split in ShowAbsoluteBand: 70 and 20 give 80 and 60.
        d.m_parameters[2] = -1.0;
        d.m_parameters[3] = -1.0;
        d.m_parameters[0] = t + w * 0.5;
        d.m_parameters[1] = t - w * 0.5;
    }
    // A typed text that names no listed channel keeps the stored source.
    if (!m_source_fixed)
        d.m_sourceChannels[1] = m_sources.Selected(*m_source_list, d.m_sourceChannels[1]);
    PutExtraParameters(d);
    LogDefinitionReadBack(wxS("CPeriodicSetupDlg"), d);
}

void CPeriodicSetupDlg::OnUsePercentage(wxCommandEvent&)
{
    if (!HasRange())
        return;
    // The button has already changed, but the spins still hold levels. They are read before the
    // percent limits are set, which a level such as 150 would not fit.
    const double t = LevelToPercent(m_threshold->GetValue());
    const double w = WidthToPercent(m_tolerance->GetValue());
    UsePercentSpins(0.0, 100.0, 0.0, 100.0);
    m_threshold->SetValue(t);
    m_tolerance->SetValue(w);
}

void CPeriodicSetupDlg::OnUseAbsoluteValues(wxCommandEvent&)
{
    if (!HasRange())
        return;
    const double t = m_threshold->GetValue();
    const double w = m_tolerance->GetValue();
    UseLevelSpins(PercentToLevel(t), PercentToWidth(w));
}

// Entries in the spins are not part of m_work, so a new source starts from the working band again.
void CPeriodicSetupDlg::OnSourceChannelSelected(wxCommandEvent&)
{
    m_source = m_sources.Selected(*m_source_list, m_source);
    UpdateGraph();
}

void CPeriodicSetupDlg::OnCursorsMoved(wxCommandEvent&)
{
    double t = 0.0, w = 0.0;
    // The dragged band comes in percent, and PlaceLines takes percent in both modes, so in
    // absolute mode just the spin values are converted.
    DraggedBand(t, w);
    if (IsPercentMode())
    {
        m_threshold->SetValue(t);
        m_tolerance->SetValue(w);
        // The lines show what OK stores: the band as the spins hold it.
        t = m_threshold->GetValue();
        w = m_tolerance->GetValue();
    }
    else if (HasRange())
    {
        m_threshold->SetValue(PercentToLevel(t));
        m_tolerance->SetValue(PercentToWidth(w));
    }
    PlaceLines(t, w);
}

// Serves both spins, since a change of either the threshold or the tolerance moves the lines.
void CPeriodicSetupDlg::OnThresholdChanged(wxSpinDoubleEvent&)
{
    PlaceLinesFromFields(IsPercentMode());
}

int CPeriodicSetupDlg::Edit(CFnSetupCall& call)
{
    CPeriodicSetupDlg dialog(call.parent, ID_DIALOG, call.title);
    CCompChannelSettings& d = call.definition;
    if (d.m_functionType == 1)
    {
        if (call.document)
            dialog.SetSourceChannels(call.settings, call.document, call.index);
        else
        {
            dialog.FillFromOwnUnits(call.settings, call.index, d);
        }
    }
    else
    {
        // The cardiac functions detect on their first source's displayed samples;
        // the dispatcher refuses them without that channel.
        if (!call.raw)
            return wxID_CANCEL;
        CDisplaySnapshot shown;
        shown.Take(call.raw);
        dialog.SetCompChSettingsToDialog(d, call.raw->GetUnitsText(), static_cast<float>(call.raw->GetYMax()),
                                         static_cast<float>(call.raw->GetYMin()), shown.normalized.data(),
                                         shown.Size());
    }
    // The definition is written in place after OK; any other result leaves it as it came.
    const int result = dialog.ShowModal();
    if (result == wxID_OK)
        dialog.GetCompChSettingsFromDialog(d);
    return result;
}
