/*
 * Shows a recorder's hardware options, which arrive packed in one word, and packs the user's
 * changes back into it. ReadSettingsFromDocument takes the word from the data module, hides the
 * groups whose capability bits are clear, fills the controls and remembers what they then display.
 * SaveSettingsToDocument compares the controls with those remembered values and sends a word in
 * which just the changed fields differ. The reset and update buttons bypass the word and act at
 * once on the acquisition module of the document kept by the last read. Create must have built the
 * controls before settings are read or saved.
 */
#include "prefs/HardwareSetupPanel.h"
#include "shared/DialogParent.h"

#include "prefs/PrefControls.h"

#include "acquisition/AcquisitionModule.h"
#include "datamodule/DataModule.h"
#include "document/VgfDocument.h"
#include "foundation/DiagnosticLog.h"
#include "foundation/ResultCodes.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

wxIMPLEMENT_DYNAMIC_CLASS(CHardwareSetupPanel, wxPanel);

// Only the buttons have handlers: the choices and the spin control are read when the settings are
// saved.
wxBEGIN_EVENT_TABLE(CHardwareSetupPanel, wxPanel)
    EVT_BUTTON(CHardwareSetupPanel::ID_RESET_WIRELESS, CHardwareSetupPanel::OnResetWirelessConnection)
    EVT_BUTTON(CHardwareSetupPanel::ID_UPDATE_FIRMWARE, CHardwareSetupPanel::OnUpdateFirmware)
    EVT_BUTTON(CHardwareSetupPanel::ID_UPDATE_HOST, CHardwareSetupPanel::OnUpdateHostFirmware)
    EVT_BUTTON(CHardwareSetupPanel::ID_UPDATE_PERIPHERAL, CHardwareSetupPanel::OnUpdatePeripheralFirmware)
wxEND_EVENT_TABLE()

namespace
{
// Fields of the word below the device's own byte: shift and width mask.
struct SSetupField
{
    // The mask applies after shifting down, so it gives the field's width and not its place in the
    // word.
    int shift;
    uint32_t mask;
};
// In the word 0x00226402 these four give split 2, maximum 0x64 = 100, encoder type 2 and control
// step 2. They must not overlap, or writing one would change another.
constexpr SSetupField DIGITAL_IO_FIELD{0, 0xFF};
constexpr SSetupField INTENSITY_MAX_FIELD{8, 0xFF};
constexpr SSetupField ENCODER_TYPE_FIELD{16, 0x0F};
constexpr SSetupField CONTROL_STEP_FIELD{20, 0x0F};

constexpr int INTENSITY_MAX_LOWEST = 1;
constexpr int INTENSITY_MAX_HIGHEST = 250;
constexpr int INTENSITY_MAX_START = 100;
constexpr int CONTROL_STEP_START = 2; // 0.1

// The word is unsigned, so a set top bit is not smeared into the field by the right shift.
int FieldOf(uint32_t word, SSetupField field)
{
    return static_cast<int>((word >> field.shift) & field.mask);
}

// Clears the field's bits, then puts the new value in, leaving the rest of the word as it was.
// Setting the maximum to 200 (0xC8) turns 0x00226402 into 0x0022C802. A value wider than the mask
// loses its upper bits instead of spilling into the next field.
uint32_t WithField(uint32_t word, SSetupField field, int value)
{
    return (word & ~(field.mask << field.shift)) | ((static_cast<uint32_t>(value) & field.mask) << field.shift);
}

// These three results get the same message to the user; any other failure is left to the caller.
bool IsMissingDevice(int result)
{
    return result == vgf::ERR_NO_DEVICE || result == vgf::ERR_SENDING_COMMAND ||
           result == vgf::ERR_HARDWARE_COMMUNICATION;
}

void AddRowItem(wxSizer* row, wxWindow* item)
{
    row->Add(item, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
}
}   // namespace

// For two-step creation: no window or control exists until Create is called.
CHardwareSetupPanel::CHardwareSetupPanel()
{
    Init();
}

CHardwareSetupPanel::CHardwareSetupPanel(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                                         long style)
{
    Init();
    Create(parent, id, pos, size, style);
}

bool CHardwareSetupPanel::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
{
    if (!wxPanel::Create(parent, id, pos, size, style, wxT("panel")))
        return false;
    // The controls are children of this panel, so they can be made only once the base window
    // exists. If that creation fails, the control pointers stay null.
    CreateControls();
    // The size hints are worked out while every group is still shown; groups are hidden later,
    // when settings are read.
    if (GetSizer())
        GetSizer()->SetSizeHints(this);
    Centre();
    return true;
}

void CHardwareSetupPanel::Init()
{
    m_digital_io = nullptr;
    m_encoder_box = nullptr;
    m_encoder_sizer = nullptr;
    m_encoder_type = nullptr;
    m_intensity_max = nullptr;
    m_control_step = nullptr;
    m_wireless_box = nullptr;
    m_reset_button = nullptr;
    m_reset_status = nullptr;
    m_firmware_box = nullptr;
    m_firmware_button = nullptr;
    m_update_box = nullptr;
    m_host_button = nullptr;
    m_peripheral_button = nullptr;
}

void CHardwareSetupPanel::CreateControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);

    auto* digital_row = new wxBoxSizer(wxHORIZONTAL);
    top->Add(digital_row, 0, wxEXPAND | wxALL, 5);
    AddRowItem(digital_row, new wxStaticText(this, wxID_STATIC, _("Digital I/O Setup")));
    // The position in this list is the number stored in the word, so 2 means 4 outputs and 12
    // inputs. Reordering the entries would change the setup that is sent.
    const wxString splits[] = {_("8 Output and 8 Inputs"), _("12 Outputs and 4 Inputs"), _("4 Outputs and  12 Inputs"),
                               _("16 Inputs")};
    m_digital_io = new wxChoice(this, ID_DIGITAL_IO, wxDefaultPosition, wxDefaultSize, WXSIZEOF(splits), splits);
    m_digital_io->SetSelection(0);
    AddRowItem(digital_row, m_digital_io);

    m_encoder_sizer = new wxStaticBoxSizer(wxVERTICAL, this, _("Encoder"));
    m_encoder_box = m_encoder_sizer->GetStaticBox();
    top->Add(m_encoder_sizer, 0, wxEXPAND | wxALL, 5);
    auto* type_row = new wxBoxSizer(wxHORIZONTAL);
    m_encoder_sizer->Add(type_row, 0, wxEXPAND | wxALL, 5);
    AddRowItem(type_row, new wxStaticText(m_encoder_box, wxID_STATIC, _("Encoder type")));
    // As with the splits, the position, here 0 to 6, is what the word stores; a new entry belongs
    // at the end, and the field has room up to 15.
    const wxString functions[] = {_("Intensity Meter"),          _("Control S1 Amplitude"),
                                  _("Control S1 Number of Pulses"), _("Control S2 Amplitude"),
                                  _("Control S2 Number of Pulses"), _("Control HVS Amplitude"),
                                  _("Control HVS Number of Pulses")};
    m_encoder_type = new wxChoice(m_encoder_box, ID_ENCODER_TYPE, wxDefaultPosition, wxDefaultSize,
                                  WXSIZEOF(functions), functions);
    m_encoder_type->SetSelection(0);
    AddRowItem(type_row, m_encoder_type);
    auto* max_row = new wxBoxSizer(wxHORIZONTAL);
    m_encoder_sizer->Add(max_row, 0, wxEXPAND | wxALL, 5);
    AddRowItem(max_row, new wxStaticText(m_encoder_box, wxID_STATIC, _("Intensity Meter Max Value")));
    m_intensity_max = new wxSpinCtrl(m_encoder_box, ID_INTENSITY_MAX, wxEmptyString, wxDefaultPosition,
                                     wxDefaultSize, wxSP_ARROW_KEYS, INTENSITY_MAX_LOWEST, INTENSITY_MAX_HIGHEST,
                                     INTENSITY_MAX_START);
    AddRowItem(max_row, m_intensity_max);
    auto* step_row = new wxBoxSizer(wxHORIZONTAL);
    m_encoder_sizer->Add(step_row, 0, wxEXPAND | wxALL, 5);
    AddRowItem(step_row, new wxStaticText(m_encoder_box, wxID_STATIC, _("Control Step")));
    m_control_step = new wxChoice(m_encoder_box, ID_CONTROL_STEP);
    // The word stores the position, not the step itself: 0 stands for 0.001, 2 for 0.1 and 4 for
    // 10.
    for (const double step : {0.001, 0.01, 0.1, 1.0, 10.0})
        m_control_step->Append(wxString::Format(wxT("%g"), step));
    m_control_step->SetSelection(CONTROL_STEP_START);
    AddRowItem(step_row, m_control_step);

    auto* wireless = new wxStaticBoxSizer(wxHORIZONTAL, this, _("NIVO Wireless Connection"));
    m_wireless_box = wireless->GetStaticBox();
    top->Add(wireless, 0, wxEXPAND | wxALL, 5);
    m_reset_button = new wxButton(m_wireless_box, ID_RESET_WIRELESS, _("Reset NIVO Wireless Connection"));
    AddRowItem(wireless, m_reset_button);
    m_reset_status = new wxStaticText(m_wireless_box, ID_RESET_STATUS, wxEmptyString);
    AddRowItem(wireless, m_reset_status);

    auto* firmware = new wxStaticBoxSizer(wxHORIZONTAL, this, _("Update Firmware"));
    m_firmware_box = firmware->GetStaticBox();
    top->Add(firmware, 0, wxEXPAND | wxALL, 5);
    m_firmware_button = new wxButton(m_firmware_box, ID_UPDATE_FIRMWARE, _("Update Firmware"));
    AddRowItem(firmware, m_firmware_button);

    auto* update = new wxStaticBoxSizer(wxHORIZONTAL, this, _("NIVO Wireless Update"));
    m_update_box = update->GetStaticBox();
    top->Add(update, 0, wxEXPAND | wxALL, 5);
    m_host_button = new wxButton(m_update_box, ID_UPDATE_HOST, _("Start BLE Host Update"));
    AddRowItem(update, m_host_button);
    m_peripheral_button = new wxButton(m_update_box, ID_UPDATE_PERIPHERAL, _("Start BLE Peripheral Update"));
    AddRowItem(update, m_peripheral_button);
}

void CHardwareSetupPanel::ReadSettingsFromDocument(CVgfDocument& doc)
{
    WriteDiagnosticLog(wxT("CHardwareSetupPanel::ReadSettingsFromDocument entered\n"));
    // Kept for the button handlers, which get no document of their own, so it must outlive their
    // use of it.
    m_doc = &doc;
    // Should the call leave this at 0, no capability bit is set and all the optional groups are
    // hidden.
    int word = 0;
    doc.GetDataModule().GetHardwareSetup(word);
    m_hardware_setup = static_cast<uint32_t>(word);
    const uint32_t setup = m_hardware_setup;

    const bool encoder = (setup & HAS_ENCODER) != 0;
    m_encoder_box->Show(encoder);
    m_encoder_sizer->ShowItems(encoder);
    // The label of the split stays, whatever the device offers.
    m_digital_io->Show((setup & HAS_DIGITAL_SPLIT) != 0);

    // The fields can hold more values than the lists have entries, for example encoder type 9
    // where seven functions are listed, so a word may carry a value that has nothing to select.
    SelectIfListed(m_digital_io, FieldOf(setup, DIGITAL_IO_FIELD));
    SelectIfListed(m_encoder_type, FieldOf(setup, ENCODER_TYPE_FIELD));
    SelectIfListed(m_control_step, FieldOf(setup, CONTROL_STEP_FIELD));
    m_intensity_max->SetValue(FieldOf(setup, INTENSITY_MAX_FIELD));
    // Read back from the controls rather than taken from the word: where a control cannot show the
    // stored value, the difference must not look like an edit by the user.
    m_shown_digital_io = m_digital_io->GetSelection();
    m_shown_encoder_type = m_encoder_type->GetSelection();
    m_shown_control_step = m_control_step->GetSelection();
    m_shown_intensity_max = m_intensity_max->GetValue();

    const bool reset = (setup & CAN_RESET_WIRELESS) != 0;
    m_reset_button->Show(reset);
    m_wireless_box->Show(reset);
    const bool firmware = (setup & CAN_UPDATE_FIRMWARE) != 0;
    m_firmware_button->Show(firmware);
    m_firmware_box->Show(firmware);
    const bool host = (setup & CAN_UPDATE_HOST) != 0;
    const bool peripheral = (setup & CAN_UPDATE_PERIPHERAL) != 0;
    m_host_button->Show(host);
    m_peripheral_button->Show(peripheral);
    // The two updates share one box, which stays as long as the device offers either.
    m_update_box->Show(host || peripheral);
    // Hidden controls give up their space only when the sizers run again.
    Layout();
}

// Starts from the word as read, so the capability bits and any stored value without a list entry
// survive if the user leaves them alone. Because the base is that word and not the last one saved,
// changing a control, saving, changing it back and saving again gives the original field value.
uint32_t CHardwareSetupPanel::EditedHardwareSetup() const
{
    uint32_t word = m_hardware_setup;
    auto take = [&word](SSetupField field, int value, int shown) {
        // A list with no selection reports -1, which the mask would turn into all ones, such as 15
        // for the encoder type; the second test keeps that out of the word.
        if (value != shown && value >= 0)
            word = WithField(word, field, value);
    };
    take(DIGITAL_IO_FIELD, m_digital_io->GetSelection(), m_shown_digital_io);
    take(ENCODER_TYPE_FIELD, m_encoder_type->GetSelection(), m_shown_encoder_type);
    take(CONTROL_STEP_FIELD, m_control_step->GetSelection(), m_shown_control_step);
    take(INTENSITY_MAX_FIELD, m_intensity_max->GetValue(), m_shown_intensity_max);
    return word;
}

// Needs an earlier read, since the word sent is built on the one fetched there. It is sent even
// when nothing was edited, and a failure goes to the log without a message to the user.
void CHardwareSetupPanel::SaveSettingsToDocument(CVgfDocument& doc)
{
    WriteDiagnosticLog(wxT("CHardwareSetupPanel::SaveSettingsToDocument entered\n"));
    const int result = doc.GetDataModule().SetHardwareSetup(static_cast<int>(EditedHardwareSetup()));
    if (result != vgf::RESULT_OK)
        WriteDiagnosticLog(wxString::Format(wxT("CHardwareSetupPanel::SaveSettingsToDocument : result %d\n"), result));
}

void CHardwareSetupPanel::ReportMissingDevice()
{
    // Tells apart having no device at all from having one that failed to answer, as the advice
    // differs: connect a recorder, or check the one that was in use.
    const bool none = !m_doc || !m_doc->GetDataModule().GetAcquisitionModule().GetPrimaryDevice();
    const wxString text = none ? _("No recorder is connected.\nConnect one, choose Tools > Find Hardware and try again.")
                               : _("The recorder did not answer: it may have been unplugged or switched off.\n"
                                   "Connect it, choose Tools > Find Hardware and try again.");
    wxMessageDialog box(wxGetTopLevelParent(this), text, _("Hardware"), wxOK | wxICON_WARNING);
    box.ShowModal();
}

// A missing device is reported and the button stays for another try. Any other failure hides the
// button, until a later read finds the capability bit set and shows it again.
void CHardwareSetupPanel::OnResetWirelessConnection(wxCommandEvent&)
{
    if (!m_doc)
        return;
    const int result = m_doc->GetDataModule().GetAcquisitionModule().ResetWirelessConnection();
    if (result == vgf::RESULT_OK)
        m_reset_status->SetLabel(_("NIVO connection reset"));
    else if (IsMissingDevice(result))
        ReportMissingDevice();
    else
        m_reset_button->Hide();
    // Both the new label and a hidden button change the width the row needs.
    Layout();
}

void CHardwareSetupPanel::OnUpdateFirmware(wxCommandEvent&)
{
    if (!m_doc)
        return;
    // Only Yes starts it: No, Escape and the close box leave the firmware alone.
    wxMessageDialog question(DialogParent(this), _("Would you like to Update the Firmware?\n"), _("Update Firmware"),
                             wxYES_NO | wxICON_QUESTION);
    if (question.ShowModal() != wxID_YES)
        return;
    // The device is looked up after the question is answered, so the check reflects the state at
    // the start of the update and not when the dialog opened.
    CAcquisitionModule& acquisition = m_doc->GetDataModule().GetAcquisitionModule();
    // The driver tells its own failures; only a missing device is told here.
    if (!acquisition.GetPrimaryDevice())
    {
        ReportMissingDevice();
        return;
    }
    acquisition.UpdateFirmware();
}

// Starts without a question, unlike the recorder's own firmware update. Only the missing-device
// results bring up a message here.
void CHardwareSetupPanel::OnUpdateHostFirmware(wxCommandEvent&)
{
    if (!m_doc)
        return;
    const int result = m_doc->GetDataModule().GetAcquisitionModule().UpdateHostFirmware();
    if (IsMissingDevice(result))
        ReportMissingDevice();
}

// Same course as the host update, with the peripheral's own call.
void CHardwareSetupPanel::OnUpdatePeripheralFirmware(wxCommandEvent&)
{
    if (!m_doc)
        return;
    const int result = m_doc->GetDataModule().GetAcquisitionModule().UpdatePeripheralFirmware();
    if (IsMissingDevice(result))
        ReportMissingDevice();
}
