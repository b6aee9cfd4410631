/*
 * Shows a modal dialog for the online calculation of kind 12 and carries its values between the
 * controls and the data module's record. Edit drives the whole path: the window and its controls
 * are built, SetSettings fills them from the stored record, and after OK GetSettings writes them
 * into the record that TakeOver passes to its callback. The controls exist only once Create has
 * run, so filling and reading have to come after it.
 */
#include "channelfunctions/OnlineOSBSetupDlg.h"

#include "acquisition/AcquisitionSettings.h"
#include "analysis/KymOnlineCalcData.h"
#include "shared/OkCancelRow.h"
#include "channelfunctions/OnlineCalcSetup.h"
#include "shared/SetupDialogBase.h"
#include "computed/KymOnlineMetabolicCalcs.h"
#include "datamodule/DataModule.h"
#include "document/VgfDocument.h"
#include "foundation/TruncateToInt.h"
#include "shared/DialogScale.h"

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/listbox.h>
#include <wx/log.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cstdint>

// Creation by class name goes through the default constructor, so that constructor makes no window
// and leaves this to a later call of Create.
wxIMPLEMENT_DYNAMIC_CLASS(COnlineOSBSetupDlg, wxDialog);

// Combo box events come from the user's choice. SetSelection sends none, so filling in a record
// that exports to a file does not open the file chooser.
wxBEGIN_EVENT_TABLE(COnlineOSBSetupDlg, wxDialog)
    EVT_COMBOBOX(COnlineOSBSetupDlg::ID_EXPORT, COnlineOSBSetupDlg::OnExportChoice)
    EVT_BUTTON(COnlineOSBSetupDlg::ID_BROWSE, COnlineOSBSetupDlg::OnBrowse)
    EVT_COMBOBOX(COnlineOSBSetupDlg::ID_CO2_CHANNEL, COnlineOSBSetupDlg::OnChannelSelected)
    EVT_COMBOBOX(COnlineOSBSetupDlg::ID_SPO2_CHANNEL, COnlineOSBSetupDlg::OnChannelSelected)
    EVT_COMBOBOX(COnlineOSBSetupDlg::ID_PULSE_CHANNEL, COnlineOSBSetupDlg::OnChannelSelected)
wxEND_EVENT_TABLE()

namespace
{
// Threshold and tolerance are values 2 and 3 of the four parameters.
constexpr size_t OSB_PARAMETERS = 4;
constexpr size_t OSB_THRESHOLD = 1;
constexpr size_t OSB_TOLERANCE = 2;
} // namespace

COnlineOSBSetupDlg::COnlineOSBSetupDlg()
{
    Init();
}

COnlineOSBSetupDlg::COnlineOSBSetupDlg(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                                       const wxSize& size, long style)
{
    Init();
    Create(parent, id, caption, pos, size, style);
}

bool COnlineOSBSetupDlg::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                                const wxSize& size, long style)
{
    return CSetupDialogBase::CreateDialogWindow(*this, parent, id, caption, pos, ScaledDialogSize(size), style,
                                                [this] { CreateControls(); });
}

void COnlineOSBSetupDlg::Init()
{
    m_kind = KIND_OSB;
    m_document = nullptr;
}

wxString COnlineOSBSetupDlg::DefaultTitle()
{
    return _("Online Calculation Setup");
}

// The names are built on the first call and kept, so they stay in the language active then. Their
// order is the order of the rows in the results list.
const std::vector<wxString>& COnlineOSBSetupDlg::CalculationNames()
{
    static const std::vector<wxString> names = [] {
        std::vector<wxString> n{wxS("#")};
        for (const char* name : {"Time (min)", "Heart Rate", "RR (msec)", "ETCO2", "SpO2", "Pulse Amplitude",
                                 "Resp. Rate", "HRV Low", "HRV High"})
            n.push_back(wxGetTranslation(wxString::FromUTF8(name)));
        return n;
    }();
    return names;
}

void COnlineOSBSetupDlg::CreateControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);

    auto* upper = new wxBoxSizer(wxHORIZONTAL);
    top->Add(upper, 0, wxEXPAND | wxALL, 0);
    auto* channels = new wxFlexGridSizer(2, 0, 0);
    upper->Add(channels, 0, wxALIGN_TOP | wxALL, 5);
    auto channelRow = [&](int id, const char* what) {
        return OnlineCalcSetup::AddChannelRow(
            this, *channels, wxGetTranslation(wxString::FromUTF8(what)) + wxS(" ") + _("Channel"), id,
            wxALIGN_CENTER_HORIZONTAL);
    };
    m_co2_list = channelRow(ID_CO2_CHANNEL, "CO2");
    m_spo2_list = channelRow(ID_SPO2_CHANNEL, "SpO2");
    m_pulse_list = channelRow(ID_PULSE_CHANNEL, "Pulse");

    auto* calculations = new wxStaticBoxSizer(new wxStaticBox(this, wxID_ANY, _("Calculations")), wxVERTICAL);
    upper->Add(calculations, 1, wxEXPAND | wxALL, 5);
    m_calculations = new wxListBox(calculations->GetStaticBox(), ID_CALCULATIONS, wxDefaultPosition,
                                   wxSize(-1, ScaledPixels(150)), 0, nullptr, wxLB_EXTENDED);
    m_calculations->SetMinSize(wxSize(-1, ScaledPixels(150)));
    calculations->Add(m_calculations, 1, wxEXPAND | wxALL, 5);

    auto* averageRow = new wxBoxSizer(wxHORIZONTAL);
    top->Add(averageRow, 0, wxALIGN_LEFT | wxALL, 0);
    averageRow->Add(new wxStaticText(this, wxID_STATIC, _("Average every")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    // The range starts at 1, so the dialog does not offer an interval of zero minutes.
    m_average = new wxSpinCtrl(this, ID_AVERAGE, wxS("1"), wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS, 1,
                               1000, 1);
    SetFieldWidth(m_average, 80);
    averageRow->Add(m_average, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    averageRow->Add(new wxStaticText(this, wxID_STATIC, _("minutes")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);

    auto* exportRow = new wxBoxSizer(wxHORIZONTAL);
    top->Add(exportRow, 0, wxEXPAND | wxALL, 0);
    // The index of the chosen entry is itself the stored export mode, so the order here has to
    // follow the EXPORT_ constants.
    const wxString exports[] = {_("No Export"), _("Export to Journal"), _("Export to File")};
    m_export_choice = new wxComboBox(this, ID_EXPORT, exports[0], wxDefaultPosition, wxDefaultSize, 3, exports,
                                     wxCB_READONLY);
    m_export_choice->SetSelection(CKymOnlineCalcData::EXPORT_NONE);
    exportRow->Add(m_export_choice, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    // The field can be edited: GetSettings takes the text it holds, whether typed or chosen with
    // Browse.
    m_file_field = new wxTextCtrl(this, ID_FILE, wxEmptyString);
    exportRow->Add(m_file_field, 1, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    m_browse = new wxButton(this, ID_BROWSE, _("Browse"));
    exportRow->Add(m_browse, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);

    const wxString ofGraph = wxS("% ") + _("of data viewed in graph");
    auto percentRow = [&](const wxString& label, int id, int low, int high, int value, int width) {
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        top->Add(row, 0, wxALIGN_LEFT | wxALL, 0);
        row->Add(new wxStaticText(this, wxID_STATIC, label), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
        auto* field = new wxSpinCtrl(this, id, wxString::Format("%d", value), wxDefaultPosition, wxDefaultSize,
                                     wxSP_ARROW_KEYS, low, high, value);
        SetFieldWidth(field, width);
        row->Add(field, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
        row->Add(new wxStaticText(this, wxID_STATIC, ofGraph), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
        return field;
    };
    // The starting values 60 and 1 stay in place for a record with fewer than four parameters,
    // because SetSettings then leaves both fields alone.
    m_threshold = percentRow(_("Threshold"), ID_THRESHOLD, 1, 99, 60, 80);
    m_tolerance = percentRow(_("Tolerance"), ID_TOLERANCE, 0, 100, 1, 75);

    AddOkCancelRow(this, top, wxALIGN_RIGHT);
}

void COnlineOSBSetupDlg::SetSettings(CVgfDocument& document, int)
{
    m_document = &document;
    std::map<int, wxString> titles;
    document.GetChannelTitleMap(titles);
    SetSettings(titles, *document.GetDataModule().GetOnlineCalcData(KIND_OSB));
}

void COnlineOSBSetupDlg::SetSettings(const std::map<int, wxString>& titles, const CKymOnlineCalcData& record)
{
    OnlineCalcSetup::FillResultList(*m_calculations, CalculationNames(), record);

    int co2 = DEFAULT_CO2, spo2 = DEFAULT_SPO2, pulse = DEFAULT_PULSE;
    // The record keeps its channels in the order pulse, CO2, SpO2, which is not the order on
    // screen: {3, 1, 2} means pulse on 3, CO2 on 1 and SpO2 on 2, the same as the defaults. A
    // shorter list is passed over as a whole, not used for the channels it does name.
    if (record.m_channels.size() >= 3)
    {
        pulse = record.m_channels[0];
        co2 = record.m_channels[1];
        spo2 = record.m_channels[2];
    }
    const std::pair<wxComboBox*, int> lists[] = {{m_co2_list, co2}, {m_spo2_list, spo2}, {m_pulse_list, pulse}};
    for (const auto& [list, channel] : lists)
    {
        OnlineCalcSetup::FillChannelList(*list, titles);
        // Last, so that the first channel stays the proposal: a recording
        // without a pulse or an SpO2 input gets no values made from another one.
        list->Append(_("None"), reinterpret_cast<void*>(static_cast<intptr_t>(CKymOnlineOSBCalc::NO_CHANNEL)));
        // Index 0 exists even without any channel, since None has just been added. Set after
        // SelectChannel, it would undo the stored choice.
        list->SetSelection(0);
        OnlineCalcSetup::SelectChannel(*list, channel);
    }

    // A mode outside the known range is pulled to the nearer end, as the list needs an existing
    // index.
    m_export_choice->SetSelection(
        std::clamp(record.m_exportMode, CKymOnlineCalcData::EXPORT_NONE, CKymOnlineCalcData::EXPORT_FILE));
    m_file_field->ChangeValue(wxString(record.m_exportFile));
    if (record.m_parameters.size() >= OSB_PARAMETERS)
    {
        // The fields hold whole numbers, so a stored 60.7 shows as 60 and is written back as 60
        // after OK.
        m_threshold->SetValue(TruncateToInt32(record.m_parameters[OSB_THRESHOLD]));
        m_tolerance->SetValue(TruncateToInt32(record.m_parameters[OSB_TOLERANCE]));
    }
    m_average->SetValue(record.m_window);
}

void COnlineOSBSetupDlg::GetSettings(CKymOnlineCalcData& record,
                                     const std::function<CChannelUnitsSettings*(int)>& units)
{
    const int pulse = OnlineCalcSetup::SelectedChannel(*m_pulse_list);
    const int co2 = OnlineCalcSetup::SelectedChannel(*m_co2_list);
    const int spo2 = OnlineCalcSetup::SelectedChannel(*m_spo2_list);
    // This has to stay the order in which SetSettings reads the channels.
    record.m_channels = {pulse, co2, spo2};

    OnlineCalcSetup::ReadResultList(*m_calculations, record);

    // With nothing selected GetSelection gives -1, which is stored as 0, the first entry.
    record.m_exportMode = std::max(m_export_choice->GetSelection(), 0);
    record.m_exportFile = m_file_field->GetValue().ToStdWstring();

    // The resize comes before the two writes by index, which need existing elements. Values
    // already there are kept and new ones start at 0: an empty list with 60 and 1 in the fields
    // becomes {0, 60, 1, 0}, and a longer list is cut to four.
    record.m_parameters.resize(OSB_PARAMETERS, 0.0);
    // Without a lookup both range settings are cleared, so none from an earlier set-up stays
    // behind.
    record.m_rangeSettings1 = units ? units(pulse) : nullptr;
    record.m_rangeSettings2 = units ? units(co2) : nullptr;
    record.m_kind = KIND_OSB;
    record.m_parameters[OSB_THRESHOLD] = m_threshold->GetValue();
    record.m_parameters[OSB_TOLERANCE] = m_tolerance->GetValue();
    record.m_window = m_average->GetValue();
}

// Choosing the file export asks for the file at once. Cancelling that leaves the choice on file
// export and the path in the field as it was.
void COnlineOSBSetupDlg::OnExportChoice(wxCommandEvent& event)
{
    if (m_export_choice->GetSelection() == CKymOnlineCalcData::EXPORT_FILE)
        OnBrowse(event);
}

void COnlineOSBSetupDlg::OnBrowse(wxCommandEvent&)
{
    wxString path = m_file_field->GetValue();
    if (OnlineCalcSetup::ChooseExportFile(this, _("Online") + wxS(" ") + _("OSB Data"), path))
        m_file_field->ChangeValue(path);
}

// Nothing of its own to do: the event goes on.
void COnlineOSBSetupDlg::OnChannelSelected(wxCommandEvent& event)
{
    event.Skip();
}

// Blocks until the dialog is closed. A result other than wxID_OK returns before TakeOver, so the
// record stays untouched.
int COnlineOSBSetupDlg::Edit(wxWindow* parent, CVgfDocument& document, wxWindowID id)
{
    COnlineOSBSetupDlg dialog(parent, id, DefaultTitle());
    dialog.SetSettings(document, KIND_OSB);
    const int result = dialog.ShowModal();
    if (result != wxID_OK)
        return result;
    CVgfDocument* doc = &document;
    // The callback refers to the local dialog, so it has to run before Edit returns. The controls
    // can still be read after ShowModal, because the window lives as long as the dialog object.
    OnlineCalcSetup::TakeOver(document.GetDataModule(), KIND_OSB, [&](CKymOnlineCalcData& edited) {
        dialog.GetSettings(edited,
                           [doc](int channel) { return doc->GetAcquisitionSettings().GetChannelSettings(channel); });
        // The user typed or chose this file for the export.
        if (edited.m_exportMode == CKymOnlineCalcData::EXPORT_FILE)
            OnlineCalcSetup::NoteChosenExportFile(wxString(edited.m_exportFile));
    });
    return result;
}
