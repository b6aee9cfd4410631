/*
 * Edits one gain-telegraph definition: two linked lists choose the amplifier, two more the signal
 * and telegraph channels. SetSettings loads the definition at an index and fills the lists, a
 * change of maker refills the model list, TransferDataFromWindow refuses OK while a choice is
 * open, and GetSettings writes the selections back to the same index. The maker is kept as a list
 * position in m_functionOption, the model as one in m_parameters[0], and the channels in
 * m_sourceChannels[0] and [1].
 */
#include "channelfunctions/GainTelegraphDialog.h"

#include "acquisition/AcquisitionSettings.h"
#include "analysis/CompChannelSettings.h"
#include "channelfunctions/ExpressionKeypad.h"
#include "computed/GainTelegraphTables.h"
#include "foundation/DiagnosticLog.h"
#include "foundation/TruncateToInt.h"

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <iterator>

wxIMPLEMENT_DYNAMIC_CLASS(CGainTelegraphDialog, wxDialog);

// Only the maker list has a handler, because the model list depends on it; the other lists are
// read when the dialog is checked and stored.
wxBEGIN_EVENT_TABLE(CGainTelegraphDialog, wxDialog)
    EVT_COMBOBOX(CGainTelegraphDialog::ID_MAKER, CGainTelegraphDialog::OnMakerSelected)
wxEND_EVENT_TABLE()

namespace gt = vgf::gain_telegraph;

CGainTelegraphDialog::CGainTelegraphDialog(wxWindow* parent, int id, const wxString& title, const wxSize& size,
                                           long style)
{
    CreateSetup(parent, id, title, size, style);
}

bool CGainTelegraphDialog::Create(wxWindow* parent, int id, const wxString& title, const wxSize& size, long style)
{
    return CreateSetup(parent, id, title, size, style);
}

// Serves as a default argument, which is evaluated at each call, so the title follows the language
// set at that moment.
wxString CGainTelegraphDialog::DefaultTitle()
{
    return _("Gain Telegraph Dialog");
}

void CGainTelegraphDialog::CreateControls()
{
    auto* grid = new wxFlexGridSizer(2, 0, 0);
    SetSizer(grid);
    const int labelFlags = wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL | wxALL;
    const int listFlags = wxALIGN_CENTER_VERTICAL | wxALL;
    auto row = [&](const wxString& label, int id) {
        grid->Add(new wxStaticText(this, wxID_STATIC, label), 0, labelFlags, 5);
        auto* combo = new wxComboBox(this, id, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0, nullptr,
                                     wxCB_READONLY);
        grid->Add(combo, 0, listFlags, 5);
        return combo;
    };
    m_maker_combo = row(wxS("Manufacturer"), ID_MAKER);
    for (const char* maker : gt::MAKER_NAMES)
        m_maker_combo->Append(wxString::FromAscii(maker));
    // This first content lasts until FillModelList replaces it with the models of the selected
    // maker.
    m_model_combo = row(wxS("Amplifier"), ID_MODEL);
    for (const char* model : gt::WARNER_MODELS)
        m_model_combo->Append(wxString::FromAscii(model));
    m_signal_combo = row(_("Signal") + wxS(" ") + _("Channel"), ID_SIGNAL);
    m_telegraph_combo = row(_("Gain Telegraph") + wxS(" ") + _("Channel"), ID_TELEGRAPH);

    grid->Add(new wxButton(this, wxID_CANCEL, _("&Cancel")), 0, wxALIGN_CENTER | wxALL, 5);
    auto* ok = new wxButton(this, wxID_OK, _("&OK"));
    ok->SetDefault();
    grid->Add(ok, 0, wxALIGN_CENTER | wxALL, 5);
}

void CGainTelegraphDialog::FillModelList()
{
    m_model_combo->Clear();
    std::size_t count = 0;
    const char* const* names = gt::ModelNames(m_maker_combo->GetSelection(), count);
    for (std::size_t i = 0; i < count; ++i)
        m_model_combo->Append(wxString::FromAscii(names[i]));
    // The cast to int keeps a negative model negative here. Compared as unsigned, -1 would become
    // a huge number and be reset to 0, selecting the first model instead of none.
    if (m_model >= static_cast<int>(count))
        m_model = 0;
    // A negative model (from a settings file) selects nothing.
    m_model_combo->SetSelection(m_model >= 0 ? m_model : wxNOT_FOUND);
    Layout();
    Refresh();
}

void CGainTelegraphDialog::OnMakerSelected(wxCommandEvent&)
{
    FillModelList();
}

void CGainTelegraphDialog::SetSettings(CAcquisitionSettings& settings, int index)
{
    m_index = index;
    auto& definitions = settings.GetCompChannelSettings();
    if (index < 0 || static_cast<size_t>(index) >= definitions.size())
        return;
    const CCompChannelSettings& d = definitions[static_cast<size_t>(index)];
    const std::map<int, wxString> offered = CExpressionKeypad::ChannelsBefore(settings, index);
    m_signal_filler.Fill(*m_signal_combo, offered, d.m_sourceChannels[0], CChannelListFiller::Policy::NoLine);
    m_telegraph_filler.Fill(*m_telegraph_combo, offered, d.m_sourceChannels[1], CChannelListFiller::Policy::NoLine);
    const int maker = d.m_functionOption;
    // An unknown stored maker leaves the list without a selection, and GetSettings then leaves the
    // stored number alone.
    m_maker_combo->SetSelection(maker >= 0 && maker < static_cast<int>(std::size(gt::MAKER_NAMES)) ? maker
                                                                                                  : wxNOT_FOUND);
    // The maker selection and m_model must both be set before FillModelList, which reads them. The
    // explicit call is needed because SetSelection sends no EVT_COMBOBOX. A stored 2.0 becomes
    // model 2, the third line if the maker has that many.
    m_model = TruncateToInt32(d.m_parameters[0]);
    FillModelList();
}

bool CGainTelegraphDialog::TransferDataFromWindow()
{
    wxString problem;
    // Only the first gap is reported, the amplifier before the channels. wxDialog closes on OK
    // only when this method returns true, so false keeps the dialog open with the choices intact.
    if (m_maker_combo->GetSelection() == wxNOT_FOUND || m_model_combo->GetSelection() == wxNOT_FOUND)
        problem = _("Choose the manufacturer and the amplifier: without them the gain cannot be decoded.");
    else if (m_signal_combo->GetSelection() == wxNOT_FOUND)
        problem = _("Choose the channel that records the amplifier's signal.");
    else if (m_telegraph_combo->GetSelection() == wxNOT_FOUND)
        problem = _("Choose the channel that records the amplifier's gain telegraph.");
    if (!problem.empty())
    {
        wxMessageBox(problem, GetTitle(), wxOK | wxICON_ERROR, this);
        return false;
    }
    return wxDialog::TransferDataFromWindow();
}

void CGainTelegraphDialog::GetSettings(CAcquisitionSettings& settings)
{
    auto& definitions = settings.GetCompChannelSettings();
    if (m_index < 0 || static_cast<size_t>(m_index) >= definitions.size())
        return;
    if (IsDiagnosticLogOn())
        WriteDiagnosticLog(
            wxString::Format(wxS("CGainTelegraphDialog::GetSettings: m_cur_ch_index = %d \n"), m_index));
    CCompChannelSettings& d = definitions[static_cast<size_t>(m_index)];
    // A list without a choice keeps what was stored rather than writing 0 or -1.
    d.m_sourceChannels[0] = m_signal_filler.Selected(*m_signal_combo, d.m_sourceChannels[0]);
    d.m_sourceChannels[1] = m_telegraph_filler.Selected(*m_telegraph_combo, d.m_sourceChannels[1]);
    // The list position is the stored code, so the order of MAKER_NAMES and of each maker's models
    // is part of the saved data: a name inserted in the middle would change what existing
    // definitions mean.
    if (const int maker = m_maker_combo->GetSelection(); maker != wxNOT_FOUND)
        d.m_functionOption = maker;
    if (const int model = m_model_combo->GetSelection(); model != wxNOT_FOUND)
        d.m_parameters[0] = model;
    if (IsDiagnosticLogOn())
        WriteDiagnosticLog(wxString::Format(
            wxS("\t: sub_fn_type = %d ch1 = %d ch2 = %d ch3 = %d ch4 = %d  param1 = %f param2 = %f param3 = %f "
                "param4 = %f\n"),
            d.m_functionOption, d.m_sourceChannels[0], d.m_sourceChannels[1], d.m_sourceChannels[2],
            d.m_sourceChannels[3], d.m_parameters[0], d.m_parameters[1], d.m_parameters[2], d.m_parameters[3]));
}

int CGainTelegraphDialog::Edit(wxWindow* parent, CAcquisitionSettings& settings, int index)
{
    CGainTelegraphDialog dialog(parent);
    // The qualified name is required: this class's static Edit hides the inherited one that takes
    // only settings and index.
    return dialog.CSetupDialogBase::Edit(settings, index);
}
