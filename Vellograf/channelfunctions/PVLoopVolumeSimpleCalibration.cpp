/*
 * Edits the alpha, rho, length and parallel value that turn a measured signal into a volume, for
 * one entry of the computed channel list. EditFromCall runs the exchange: it builds the dialog for
 * a mode, fills it through SetSettings, shows it and calls GetSettings after OK. WriteTo derives
 * the scale factor and rho' from the fields, and FillFrom undoes the rho conversion when a stored
 * entry is shown. A measurement of the parallel value works on a copy of the settings, and its
 * source channels wait in m_measured_channels until GetSettings stores them.
 */
#include "channelfunctions/PVLoopVolumeSimpleCalibration.h"

#include "acquisition/AcquisitionSettings.h"
#include "analysis/CompChannelSettings.h"
#include "channelfunctions/FnSetupRegistry.h"
#include "shared/OkCancelRow.h"
#include "channelfunctions/PvloopVolCalDlg.h"
#include "shared/SetupDialogBase.h"
#include "document/VgfDocument.h"
#include "shared/DialogScale.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/dcmemory.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include <cmath>

wxIMPLEMENT_DYNAMIC_CLASS(CPVLoopVolumeSimpleCalibration, wxDialog);

wxBEGIN_EVENT_TABLE(CPVLoopVolumeSimpleCalibration, wxDialog)
    EVT_BUTTON(CPVLoopVolumeSimpleCalibration::ID_CALCULATE, CPVLoopVolumeSimpleCalibration::OnCalculateButtonClick)
    EVT_BUTTON(wxID_OK, CPVLoopVolumeSimpleCalibration::OnOk)
wxEND_EVENT_TABLE()

namespace
{
constexpr double SPIN_MAX = 1000000.0;
// Upper limit of the parallel field in volume mode; in conductance mode the same field goes up to
// SPIN_MAX.
constexpr double PARALLEL_VOLUME_MAX = 100000.0;
constexpr double SPIN_STEP = 0.001;
// Extra parameters: alpha, rho', electrode length, Rho unit.
constexpr size_t EXTRA_COUNT = 4;
// Part of the conductance scale factor. CheckEntries and WriteTo both compute that factor, so a
// change to the formula has to be made in both.
constexpr double LENGTH_FACTOR = 0.00001;

// A stored number for a field: one that is none shows as 0.
double Shown(double value)
{
    return std::isfinite(value) ? value : 0.0;
}
} // namespace

// The control pointers stay null until Create has run, so filling or reading the fields has to
// wait for it.
CPVLoopVolumeSimpleCalibration::CPVLoopVolumeSimpleCalibration()
{
    Init();
}

CPVLoopVolumeSimpleCalibration::CPVLoopVolumeSimpleCalibration(wxWindow* parent, int mode, wxWindowID id,
                                                               const wxString& caption, const wxPoint& pos,
                                                               const wxSize& size, long style)
{
    Init();
    // The mode has to be set before Create, because CreateControls reads it to choose the fields.
    // Any value other than MODE_CONDUCTANCE becomes MODE_VOLUME.
    m_mode = mode == MODE_CONDUCTANCE ? MODE_CONDUCTANCE : MODE_VOLUME;
    Create(parent, id, caption, pos, size, style);
}

bool CPVLoopVolumeSimpleCalibration::Create(wxWindow* parent, wxWindowID id, const wxString& caption,
                                            const wxPoint& pos, const wxSize& size, long style)
{
    return CSetupDialogBase::CreateDialogWindow(*this, parent, id, caption, pos, ScaledDialogSize(size), style,
                                                [this] { CreateControls(); });
}

// In volume mode the rho, length and unit pointers keep this null for the dialog's whole life, and
// the other methods test them before use.
void CPVLoopVolumeSimpleCalibration::Init()
{
    m_alpha = m_rho = m_length = m_parallel = nullptr;
    m_rho_unit = nullptr;
}

wxString CPVLoopVolumeSimpleCalibration::DefaultTitle()
{
    return _("PVLoop Volume Simple Calibration");
}

wxBitmap CPVLoopVolumeSimpleCalibration::CatheterPicture()
{
    // A conductance catheter in the ventricle: the outer electrodes drive the
    // current, the inner pair senses the voltage over the length L, in blood of
    // resistivity rho.
    wxBitmap bitmap(PICTURE_WIDTH, PICTURE_HEIGHT, 24);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    dc.SetPen(wxPen(wxColour(180, 60, 60), 2));
    dc.SetBrush(wxBrush(wxColour(250, 225, 225)));
    dc.DrawEllipse(20, 10, 235, 95);
    dc.SetPen(wxPen(wxColour(90, 90, 90), 1));
    dc.SetBrush(wxBrush(wxColour(200, 200, 200)));
    dc.DrawRoundedRectangle(5, 52, 265, 10, 4);
    dc.SetBrush(*wxBLACK_BRUSH);
    // Centres of the four electrodes. The dimension line for L and the letters below are drawn at
    // fixed positions that match them (the inner pair at 100 and 175), so they have to move
    // together.
    const int electrodes[4] = {45, 100, 175, 230};
    for (int x : electrodes)
        dc.DrawRectangle(x - 3, 49, 6, 16);
    dc.SetPen(*wxBLACK_PEN);
    dc.DrawLine(100, 40, 175, 40);
    dc.DrawLine(100, 36, 100, 44);
    dc.DrawLine(175, 36, 175, 44);
    dc.SetTextForeground(*wxBLACK);
    dc.DrawText(wxS("L"), 134, 22);
    dc.DrawText(wxS("I"), 41, 68);
    dc.DrawText(wxS("I"), 226, 68);
    dc.DrawText(wxS("V"), 95, 68);
    dc.DrawText(wxS("V"), 170, 68);
    dc.DrawText(wxString::FromUTF8("\xCF\x81"), 134, 78);
    dc.DrawText(wxString::FromUTF8("G = V / I"), 100, 112);
    // The bitmap has to be released from the device context before it is returned, so that the
    // drawing is complete and the bitmap can be used elsewhere.
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}

void CPVLoopVolumeSimpleCalibration::CreateControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);
    const bool conductance = m_mode == MODE_CONDUCTANCE;
    if (conductance)
        top->Add(new wxStaticBitmap(this, ID_PICTURE, CatheterPicture(), wxDefaultPosition,
                                    wxSize(PICTURE_WIDTH, PICTURE_HEIGHT)),
                 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    // Three columns: label, field, unit. Cells fill in the order of the Add calls, so a row
    // without a unit still needs an empty text in its third cell.
    auto* grid = new wxFlexGridSizer(3, 0, 0);
    top->Add(grid, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    const int cell = wxALIGN_CENTER_HORIZONTAL | wxALIGN_CENTER_VERTICAL | wxALL;
    // Creates a field and adds it to the grid at once, so the place of the call decides its cell.
    // The minimum is 0, so no field can hold a negative number.
    auto spin = [&](int id, double max) {
        auto* field = new CSpinDouble(this, id, 0.0, 0.0, max, SPIN_STEP);
        field->SetTextWidth(ScaledPixels(80));
        grid->Add(field, 0, cell, 5);
        return field;
    };
    grid->Add(new wxStaticText(this, wxID_STATIC, _("Alpha")), 0, cell, 5);
    m_alpha = spin(ID_ALPHA, SPIN_MAX);
    grid->Add(new wxStaticText(this, wxID_STATIC, wxEmptyString), 0, cell, 5);
    if (conductance)
    {
        grid->Add(new wxStaticText(this, ID_RHO_LABEL, _("Rho")), 0, cell, 5);
        m_rho = spin(ID_RHO, SPIN_MAX);
        // The line number chosen here is what WriteTo stores and what is compared with the UNIT_
        // constants, so the order of these texts must stay in step with them.
        const wxString units[] = {_("Ohm-cm"), _("uS"), _("mS")};
        m_rho_unit = new wxChoice(this, ID_RHO_UNIT, wxDefaultPosition, wxDefaultSize, 3, units);
        m_rho_unit->SetSelection(UNIT_OHM_CM);
        grid->Add(m_rho_unit, 0, cell, 5);
        grid->Add(new wxStaticText(this, ID_LENGTH_LABEL, _("Length")), 0, cell, 5);
        m_length = spin(ID_LENGTH, SPIN_MAX);
        grid->Add(new wxStaticText(this, wxID_STATIC, _("mm")), 0, wxEXPAND | wxALL, 5);
    }
    grid->Add(new wxStaticText(this, ID_PARALLEL_LABEL, conductance ? _("Parallel Conductance") : _("Parallel Volume")),
              0, cell, 5);
    m_parallel = spin(ID_PARALLEL, conductance ? SPIN_MAX : PARALLEL_VOLUME_MAX);
    grid->Add(new wxStaticText(this, ID_PARALLEL_UNITS, conductance ? _("uMho") : wxString()), 0, wxEXPAND | wxALL, 5);

    top->Add(new wxButton(this, ID_CALCULATE,
                          conductance ? _("Calculate Parallel Conductance from Channel Data")
                                      : _("Calculate Parallel Volume from Channel Data")),
             0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    AddOkCancelRow(this, top, wxEXPAND);
}

// Keeps a pointer to the settings for a later measurement, so they must outlive the dialog's use.
// An index outside the list leaves the fields as they are, and GetSettings then writes nothing.
void CPVLoopVolumeSimpleCalibration::SetSettings(CAcquisitionSettings& settings, int index)
{
    m_settings = &settings;
    m_index = index;
    m_measured_channels.reset();
    const auto& list = settings.GetCompChannelSettings();
    if (index >= 0 && static_cast<size_t>(index) < list.size())
        FillFrom(list[static_cast<size_t>(index)]);
}

// Each group of fields is filled only when the stored list is long enough to hold it, so an entry
// with no extra parameters leaves the fields at their start values.
void CPVLoopVolumeSimpleCalibration::FillFrom(const CCompChannelSettings& definition)
{
    const std::vector<double>& x = definition.m_extraParameters;
    if (!x.empty())
    {
        m_alpha->SetValue(Shown(x[0]));
        m_parallel->SetValue(Shown(definition.m_parameters[0]));
    }
    // With three stored values there is no unit, so rho' is shown as it stands. A fourth value
    // makes the next block replace it.
    if (x.size() >= 3 && m_rho && m_length)
    {
        m_rho->SetValue(Shown(x[1]));
        m_length->SetValue(Shown(x[2]));
    }
    if (x.size() >= 4 && m_rho && m_rho_unit)
    {
        // A number that is not finite becomes -1, which matches no unit: the choice keeps its line
        // and rho' is shown unconverted.
        const double unit = std::isfinite(x[3]) ? std::trunc(x[3]) : -1.0;
        if (unit >= UNIT_OHM_CM && unit <= UNIT_MILLISIEMENS)
            m_rho_unit->SetSelection(static_cast<int>(unit));
        // The stored rho' back in the unit it was typed in.
        double rho = x[1];
        if (unit == UNIT_OHM_CM)
            rho = x[1] / 100.0;
        else if (unit == UNIT_MICROSIEMENS)
            rho = 1000000.0 / x[1];
        else if (unit == UNIT_MILLISIEMENS)
            rho = 1000.0 / x[1];
        m_rho->SetValue(Shown(rho));
    }
}

// Rho' from the typed rho and its unit. 2 Ohm-cm, 5000 uS and 5 mS all give 200. A conductivity of
// 0 gives no finite result, which is why CheckEntries tests it first.
double CPVLoopVolumeSimpleCalibration::ConvertedRho() const
{
    const double rho = m_rho ? m_rho->GetValue() : 0.0;
    switch (m_rho_unit ? m_rho_unit->GetSelection() : UNIT_OHM_CM)
    {
    case UNIT_MICROSIEMENS: return 1000000.0 / rho;
    case UNIT_MILLISIEMENS: return 1000.0 / rho;
    default: return rho * 100.0;
    }
}

// Returns the reason the entries can't be used, or an empty text when they can. The negated
// comparisons also catch a value that is not a number.
wxString CPVLoopVolumeSimpleCalibration::CheckEntries() const
{
    if (!(m_alpha->GetValue() > 0.0))
        return _("Alpha must be greater than 0: the volume is the signal divided by alpha.");
    if (m_mode == MODE_CONDUCTANCE && m_rho && m_length)
    {
        const int unit = m_rho_unit ? m_rho_unit->GetSelection() : UNIT_OHM_CM;
        if (unit != UNIT_OHM_CM && !(m_rho->GetValue() > 0.0))
            return _("Rho must be greater than 0 when it is given as a conductivity (uS or mS).");
        const double rho = ConvertedRho();
        const double factor = m_length->GetValue() * rho * m_length->GetValue() * LENGTH_FACTOR / m_alpha->GetValue();
        if (!std::isfinite(rho) || !std::isfinite(factor))
            return _("Rho, Length and Alpha give no finite conversion factor.");
    }
    return wxString();
}

// Needs entries that passed CheckEntries, since it divides by alpha. In volume mode the rho,
// length and unit slots keep what was stored, or 0 when they are new.
void CPVLoopVolumeSimpleCalibration::WriteTo(CCompChannelSettings& definition) const
{
    std::vector<double>& x = definition.m_extraParameters;
    x.resize(EXTRA_COUNT, 0.0);
    const double alpha = m_alpha->GetValue();
    x[0] = alpha;
    definition.m_parameters[0] = m_parallel->GetValue();
    // The scale for volume mode: alpha 0.8 gives 1.25. Conductance mode replaces it below.
    definition.m_parameters[1] = 1.0 / alpha;
    if (m_mode == MODE_CONDUCTANCE && m_rho && m_length)
    {
        const double rho = ConvertedRho();
        const double length = m_length->GetValue();
        x[1] = rho;
        x[2] = length;
        x[3] = m_rho_unit ? m_rho_unit->GetSelection() : UNIT_OHM_CM;
        // Length 10, rho 150 Ohm-cm (rho' 15000) and alpha 1 give 10 * 15000 * 10 * 0.00001 = 15.
        definition.m_parameters[1] = length * rho * length * LENGTH_FACTOR / alpha;
    }
}

// Checks the index and the entries again, and leaves the settings untouched if either fails. The
// source channels change only when a measurement was accepted in this dialog.
void CPVLoopVolumeSimpleCalibration::GetSettings(CAcquisitionSettings& settings)
{
    auto& list = settings.GetCompChannelSettings();
    if (m_index < 0 || static_cast<size_t>(m_index) >= list.size() || !CheckEntries().empty())
        return;
    CCompChannelSettings& definition = list[static_cast<size_t>(m_index)];
    WriteTo(definition);
    if (m_measured_channels)
    {
        definition.m_sourceChannels[0] = (*m_measured_channels)[0];
        definition.m_sourceChannels[1] = (*m_measured_channels)[1];
    }
}

// Skip passes the click on to wxDialog, which closes with wxID_OK. Returning without it keeps the
// dialog open so the entries can be corrected.
void CPVLoopVolumeSimpleCalibration::OnOk(wxCommandEvent& event)
{
    const wxString why = CheckEntries();
    if (!why.empty())
    {
        wxMessageBox(why, _("Message"), wxOK | wxICON_WARNING | wxCENTRE, this);
        return;
    }
    event.Skip();
}

void CPVLoopVolumeSimpleCalibration::OnCalculateButtonClick(wxCommandEvent&)
{
    if (!m_settings || m_index < 0 || static_cast<size_t>(m_index) >= m_settings->GetCompChannelSettings().size())
        return;
    wxMessageBox(_("Please set the alpha value before calculating the parallel volume."), _("Message"),
                 wxOK | wxCENTRE, this);
    if (!(m_alpha->GetValue() > 0.0))
        return;
    // The measurement sees the entries as they stand, in a copy: the channel's
    // own settings change only with this dialog's OK.
    CAcquisitionSettings scratch = *m_settings;
    // A reference into the copy's list, so what the calibration writes to this entry is read back
    // through it further down.
    CCompChannelSettings& working = scratch.GetCompChannelSettings()[static_cast<size_t>(m_index)];
    // If the entries fail the check, the copy keeps its stored values and the measurement still
    // runs, with alpha passed separately.
    if (CheckEntries().empty())
        WriteTo(working);
    // A repeated measurement starts from the channels of the last accepted one, which the dialog's
    // own settings do not hold yet.
    if (m_measured_channels)
    {
        working.m_sourceChannels[0] = (*m_measured_channels)[0];
        working.m_sourceChannels[1] = (*m_measured_channels)[1];
    }
    CPvloopVolCalDlg calibration(this, m_mode, ID_DIALOG, CPvloopVolCalDlg::DefaultTitle(), wxDefaultPosition,
                                 wxSize(400, 300), wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER | wxTAB_TRAVERSAL);
    if (m_find_display)
        calibration.SetDisplayFinder(m_find_display);
    calibration.SetSettings(scratch, m_index, static_cast<float>(m_alpha->GetValue()));
    if (calibration.ShowModal() != wxID_OK)
        return;
    // Has to be taken before FillFrom changes the fields. If the entries were never written to the
    // copy, filling from it would replace what the user typed with stored values, so only the
    // parallel value is taken over.
    const bool entriesWritten = CheckEntries().empty();
    calibration.GetSettings(scratch);
    m_measured_channels = std::array<int, 2>{working.m_sourceChannels[0], working.m_sourceChannels[1]};
    if (entriesWritten)
        FillFrom(working);
    else
        m_parallel->SetValue(Shown(working.m_parameters[0]));
    // The field holds no value below 0: a measured one is not changed unseen.
    const double measured = working.m_parameters[0];
    if (measured < 0.0)
        wxMessageBox(wxString::Format(_("The measured parallel value is %g, below 0: the cursors may not hold the "
                                        "saline bolus, or the channels may not be the pressure and the volume. "
                                        "The field shows 0."),
                                      measured),
                     _("Message"), wxOK | wxICON_WARNING | wxCENTRE, this);
}

// The finder keeps the document pointer, which is used only while the dialog lives inside this
// call. Without a document no finder is set. On any result other than OK the caller's settings are
// not written.
int CPVLoopVolumeSimpleCalibration::EditFromCall(CFnSetupCall& call)
{
    const int mode = call.definition.m_functionOption == MODE_CONDUCTANCE ? MODE_CONDUCTANCE : MODE_VOLUME;
    CPVLoopVolumeSimpleCalibration dialog(call.parent, mode, ID_DIALOG, call.title);
    if (CVgfDocument* document = call.document)
        dialog.SetDisplayFinder([document](int channel) { return document->FindDsplChannelByMappedIndex(channel); });
    dialog.SetSettings(call.settings, call.index);
    const int result = dialog.ShowModal();
    if (result == wxID_OK)
        dialog.GetSettings(call.settings);
    return result;
}
