/*
 * Builds, fills and reads back a modal dialog whose 16 three-state boxes stand for two bit masks,
 * kept in parameters 0 and 1 of one computed channel; the any/all choice goes into parameter 2 and
 * the reset time into parameter 3. Edit runs the whole path: the constructor creates the controls,
 * SetSettings loads a channel and remembers its index, and GetSettings writes to that index after
 * OK. The control pointers are null until Create has run, so filling and reading must come after
 * it.
 */
#include "channelfunctions/DigInputSetupDlg.h"

#include <cmath>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include "acquisition/AcquisitionSettings.h"
#include "foundation/DiagnosticLog.h"
#include "foundation/TruncateToInt.h"
#include "shared/UiScale.h"

wxIMPLEMENT_DYNAMIC_CLASS(CDigInputSetupDlg, wxDialog);

wxBEGIN_EVENT_TABLE(CDigInputSetupDlg, wxDialog)
    EVT_CHECKBOX(CDigInputSetupDlg::ID_LEGEND_SELECT, CDigInputSetupDlg::OnLegendBox)
    EVT_CHECKBOX(CDigInputSetupDlg::ID_LEGEND_COMPLEMENT, CDigInputSetupDlg::OnLegendBox)
    EVT_CHECKBOX(CDigInputSetupDlg::ID_LEGEND_UNSELECTED, CDigInputSetupDlg::OnLegendBox)
wxEND_EVENT_TABLE()

namespace
{
// The fixed states of the three legend boxes.
constexpr wxCheckBoxState LEGEND_STATES[3] = {wxCHK_CHECKED, wxCHK_UNDETERMINED, wxCHK_UNCHECKED};

// The low 16 bits of a parameter truncated to an integer.
uint32_t Mask16(double value)
{
    // Masking after the conversion drops all bits above 15, sign bits included: 65537 gives 1 and
    // -1 gives 65535.
    return static_cast<uint32_t>(TruncateToInt32(value)) & 0xFFFFu;
}
} // namespace

// The run-time class information of wxWidgets creates objects through this constructor; such an
// object has no window and no controls until Create is called.
CDigInputSetupDlg::CDigInputSetupDlg() = default;

CDigInputSetupDlg::CDigInputSetupDlg(wxWindow* parent, int id, const wxString& caption, const wxPoint& pos,
                                     const wxSize& size, long style)
{
    Create(parent, id, caption, pos, size, style);
}

bool CDigInputSetupDlg::Create(wxWindow* parent, int id, const wxString& caption, const wxPoint& pos,
                               const wxSize& size, long style)
{
    // With a factor of 1.5 the default 400 x 300 becomes 600 x 450; Fit below then replaces this
    // size by what the controls need.
    const wxSize scaled(static_cast<int>(std::lround(size.GetWidth() * ui_scale_factor)),
                        static_cast<int>(std::lround(size.GetHeight() * ui_scale_factor)));
    // Command events the dialog leaves unhandled stop here instead of travelling on to the parent
    // window, whose handlers could use the same ids.
    SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
    if (!wxDialog::Create(parent, id, caption, pos, scaled, style, wxS("dialog")))
        return false;
    CreateControls();
    if (GetSizer())
    {
        GetSizer()->Fit(this);
        GetSizer()->SetSizeHints(this);
    }
    // Centring comes last because it needs the final size, known only after Fit.
    Centre(wxBOTH);
    return true;
}

void CDigInputSetupDlg::CreateControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);

    auto* resetRow = new wxBoxSizer(wxHORIZONTAL);
    top->Add(resetRow, 0, wxALIGN_LEFT | wxALL, 5);
    m_reset_label = new wxStaticText(this, ID_RESET_LABEL, _("Reset After"));
    resetRow->Add(m_reset_label, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    m_reset = new wxSpinCtrl(this, ID_RESET_SPIN, wxS("1"), wxDefaultPosition, wxDefaultSize,
                             wxSP_ARROW_KEYS, 1, 1000, 1);
    resetRow->Add(m_reset, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    m_reset_units = new wxStaticText(this, ID_RESET_UNITS, _("sec"));
    resetRow->Add(m_reset_units, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);

    // The list position is itself the stored value, 0 for any and 1 for all, so reordering these
    // texts would change what stored channels mean.
    const wxString conditions[] = {_("Any Bit is Set"), _("All Bits are Set")};
    m_condition = new wxComboBox(this, ID_CONDITION, conditions[0], wxDefaultPosition, wxDefaultSize, 2, conditions,
                                 wxCB_READONLY);
    m_condition->SetSelection(0);
    top->Add(m_condition, 0, wxALIGN_LEFT | wxALL, 5);

    // Seventeen columns, filled row by row: a heading cell, then bits 15 down to 0, first as
    // numbers and then as boxes. The empty text that opens the second row keeps each box under its
    // number.
    auto* grid = new wxFlexGridSizer(2, BITS + 1, 0, 0);
    top->Add(grid, 0, wxALIGN_LEFT | wxALL, 5);
    grid->Add(new wxStaticText(this, wxID_STATIC, _("Din")), 0, wxALIGN_CENTER | wxALL, 5);
    for (int bit = BITS - 1; bit >= 0; --bit)
    {
        m_bit_labels[static_cast<size_t>(bit)] =
            new wxStaticText(this, ID_FIRST_BIT_LABEL + bit, wxString::Format(wxS("%d"), bit));
        grid->Add(m_bit_labels[static_cast<size_t>(bit)], 0, wxALIGN_CENTER | wxALL, 5);
    }
    grid->Add(new wxStaticText(this, wxID_STATIC, wxEmptyString), 0, wxALIGN_CENTER | wxALL, 5);
    for (int bit = BITS - 1; bit >= 0; --bit)
    {
        // The second flag lets the user's clicks reach the third state; the legend boxes below do
        // without it.
        auto* box = new wxCheckBox(this, ID_FIRST_BIT + bit, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                   wxCHK_3STATE | wxCHK_ALLOW_3RD_STATE_FOR_USER);
        box->Set3StateValue(wxCHK_UNCHECKED);
        m_bits[static_cast<size_t>(bit)] = box;
        grid->Add(box, 0, wxALIGN_CENTER | wxALL, 2);
    }

    auto* legendBox = new wxStaticBox(this, wxID_ANY, _("Legend"));
    auto* legend = new wxStaticBoxSizer(legendBox, wxVERTICAL);
    top->Add(legend, 0, wxALIGN_LEFT | wxALL, 5);
    const wxString legendTexts[3] = {_("Select Input"), _("Complement Input before selecting"),
                                     _("Unselected Inputs")};
    for (int i = 0; i < 3; ++i)
    {
        // The boxes are children of the static box, and their clicks travel up from it to this
        // dialog's event table.
        m_legend[static_cast<size_t>(i)] = new wxCheckBox(legendBox, ID_LEGEND_SELECT + i, legendTexts[i],
                                                          wxDefaultPosition, wxDefaultSize, wxCHK_3STATE);
        m_legend[static_cast<size_t>(i)]->Set3StateValue(LEGEND_STATES[i]);
        legend->Add(m_legend[static_cast<size_t>(i)], 0, wxALIGN_LEFT | wxALL, 5);
    }

    auto* buttons = new wxStdDialogButtonSizer;
    buttons->AddButton(new wxButton(this, wxID_OK, _("&OK")));
    buttons->AddButton(new wxButton(this, wxID_CANCEL, _("&Cancel")));
    buttons->Realize();
    top->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 5);

    ShowResetRow(false);
}

void CDigInputSetupDlg::ShowResetRow(bool show)
{
    // Hidden controls take no room in a sizer, so the rows below find their new places only
    // through the Layout call that follows.
    m_reset_label->Show(show);
    m_reset->Show(show);
    m_reset_units->Show(show);
    Layout();
}

void CDigInputSetupDlg::OnLegendBox(wxCommandEvent& event)
{
    // The legend explains the states; the user cannot change it.
    const int i = event.GetId() - ID_LEGEND_SELECT;
    // The click has already changed the box when this runs, so the fixed state is put back;
    // Set3StateValue sends no event and cannot call the handler again.
    if (i >= 0 && i < 3)
        m_legend[static_cast<size_t>(i)]->Set3StateValue(LEGEND_STATES[i]);
}

void CDigInputSetupDlg::SetSettings(CAcquisitionSettings& settings, int index)
{
    // The index is kept even when it is out of range; GetSettings tests it again before writing,
    // so a bad index changes no channel.
    m_cur_ch_index = index;
    std::vector<CCompChannelSettings>& channels = settings.GetCompChannelSettings();
    if (index < 0 || static_cast<size_t>(index) >= channels.size())
        return;
    const CCompChannelSettings& r = channels[static_cast<size_t>(index)];
    const int condition = TruncateToInt32(r.m_parameters[2]);
    m_condition->SetSelection(condition == 1 ? 1 : 0); // anything but "All" reads as "Any"
    m_reset->SetValue(TruncateToInt32(r.m_parameters[3]));
    const uint32_t select = Mask16(r.m_parameters[0]);
    const uint32_t complement = Mask16(r.m_parameters[1]);
    for (int bit = 0; bit < BITS; ++bit)
    {
        const uint32_t b = uint32_t{1} << bit;
        // A bit set in both masks reads as selected. With select 5 and complement 6, bits 0 and 2
        // are checked and bit 1 gets the third state; reading back then gives 5 and 2.
        m_bits[static_cast<size_t>(bit)]->Set3StateValue(
            (select & b) ? wxCHK_CHECKED : ((complement & b) ? wxCHK_UNDETERMINED : wxCHK_UNCHECKED));
    }
    ShowResetRow(r.m_functionOption >= OPTION_COUNT);
}

void CDigInputSetupDlg::GetSettings(CAcquisitionSettings& settings)
{
    if (IsDiagnosticLogOn())
        WriteDiagnosticLog(wxString::Format(wxS("CDigInputSetupDlg::GetSettings: m_cur_ch_index = %d \n"),
                                            m_cur_ch_index));
    uint32_t select = 0;
    uint32_t complement = 0;
    for (int bit = 0; bit < BITS; ++bit)
    {
        // Each box adds its bit to one mask at most, so the two masks written below never overlap.
        const wxCheckBoxState state = m_bits[static_cast<size_t>(bit)]->Get3StateValue();
        if (state == wxCHK_CHECKED)
            select |= uint32_t{1} << bit;
        else if (state == wxCHK_UNDETERMINED)
            complement |= uint32_t{1} << bit;
    }
    std::vector<CCompChannelSettings>& channels = settings.GetCompChannelSettings();
    if (m_cur_ch_index < 0 || static_cast<size_t>(m_cur_ch_index) >= channels.size())
        return;
    CCompChannelSettings& r = channels[static_cast<size_t>(m_cur_ch_index)];
    r.m_parameters[0] = select;
    r.m_parameters[1] = complement;
    r.m_parameters[2] = m_condition->GetSelection();
    // The reset time is written for every function option, also while its row is hidden.
    r.m_parameters[3] = m_reset->GetValue();
    if (IsDiagnosticLogOn())
        WriteDiagnosticLog(wxString::Format(wxS("\t: param1 = %f param2 = %f param3 = %f param4 = %f\n"),
                                            r.m_parameters[0], r.m_parameters[1], r.m_parameters[2],
                                            r.m_parameters[3]));
}

int CDigInputSetupDlg::Edit(wxWindow* parent, CAcquisitionSettings& settings, int index)
{
    CDigInputSetupDlg dialog(parent);
    dialog.SetSettings(settings, index);
    // The settings are written only after OK, so any other way of closing leaves them as they
    // were.
    const int result = dialog.ShowModal();
    if (result == wxID_OK)
        dialog.GetSettings(settings);
    return result;
}
