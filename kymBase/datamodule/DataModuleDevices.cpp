// The data module around the acquisition module: the hardware search, the
// description of the connected devices, the hardware code that picks settings
// files, and the accessors through which the windows read the device tables.
#include "datamodule/DataModule.h"

#include "acquisition/AcquisitionModule.h"
#include "foundation/DiagnosticLog.h"
#include "foundation/ErrorTexts.h"

#include <wx/arrstr.h>
#include <wx/intl.h>
#include <wx/log.h>

#include <vector>

namespace
{
wxString ModeName(const CChannelUnitsSettings& entry)
{
    const int option = entry.GetModeIndex() + 1;
    const wxArrayString& names = entry.GetOptionNames();
    if (option >= 0 && static_cast<size_t>(option) < names.size())
        return names[static_cast<size_t>(option)].Strip(wxString::both);
    return wxString::Format(wxS("%d"), option);
}

// What a channel shows of itself that the recorder does not name for it (the
// title the user gave, units, range and mode), where the fill changes it: one
// text a difference.
void AddChanges(const wxString& channel, const CChannelUnitsSettings& own, const CChannelUnitsSettings& filled,
                wxArrayString& differences)
{
    const auto change = [&](const wxString& what, const wxString& from, const wxString& to) {
        differences.Add(wxString::Format(_("%s: %s \"%s\" would become \"%s\""), channel, what, from, to));
    };
    if (own.GetUserTitle() != filled.GetUserTitle())
        change(_("title"), own.GetUserTitle(), filled.GetUserTitle());
    if (own.GetUnits() != filled.GetUnits())
        change(_("units"), own.GetUnits(), filled.GetUnits());
    if (own.GetTop() != filled.GetTop() || own.GetBottom() != filled.GetBottom())
        change(_("range"), wxString::Format(wxS("%g to %g"), own.GetBottom(), own.GetTop()),
               wxString::Format(wxS("%g to %g"), filled.GetBottom(), filled.GetTop()));
    if (own.GetModeIndex() != filled.GetModeIndex())
        change(_("mode"), ModeName(own), ModeName(filled));
}

void AddListChanges(const wxString& kind, const std::vector<CChannelUnitsSettings>& own, uint64_t ownUsed,
                    const std::vector<CChannelUnitsSettings>& filled, uint64_t filledUsed, wxArrayString& differences)
{
    for (size_t i = 0; i < own.size() && i < 64; ++i)
    {
        if (((ownUsed >> i) & 1u) == 0)
            continue;
        const wxString title = own[i].GetTitle();
        const wxString channel = title.empty() ? wxString::Format(wxS("%s %d"), kind, static_cast<int>(i + 1))
                                               : wxString::Format(wxS("%s %d (%s)"), kind, static_cast<int>(i + 1), title);
        if (i >= filled.size() || ((filledUsed >> i) & 1u) == 0)
            differences.Add(wxString::Format(_("%s: the connected recorder has no such channel"), channel));
        else
            AddChanges(channel, own[i], filled[i], differences);
    }
}

// What the settings the devices gave would change of the recorded channels as
// the document shows them; none when they keep every one.
wxArrayString RecordedChannelChanges(const CAcquisitionSettings& own, const CAcquisitionSettings& filled)
{
    wxArrayString differences;
    AddListChanges(_("input"), own.m_ain_settings, own.GetAnalogChannelBits(), filled.m_ain_settings,
                   filled.GetAnalogChannelBits(), differences);
    AddListChanges(_("output"), own.m_dac_settings, own.GetOutputChannelBits(), filled.m_dac_settings,
                   filled.GetOutputChannelBits(), differences);
    AddListChanges(_("digital input"), own.m_din_settings, own.GetDigitalInputChannelBits(), filled.m_din_settings,
                   filled.GetDigitalInputChannelBits(), differences);
    return differences;
}
} // namespace

int CDataModule::TakeDeviceSettings()
{
    if (m_block_list.empty())
    {
        m_acq_settings.m_output_settings_as_written.clear();
        // Leaving a document kept from another recorder (a new one): its channels
        // give way to the connected recorder's without a warning about settings
        // nobody opened.
        if (m_keeps_other_recorder_settings)
            m_acq_settings.m_device_names.clear();
        m_keeps_other_recorder_settings = false;
        if (!m_acq_module->GetPrimaryDevice())
            return vgf::ERR_NO_DEVICE;
        return m_acq_module->GetDeviceAcquisitionSettings(m_acq_settings);
    }
    m_keeps_other_recorder_settings = false;
    m_other_recorder_differences.clear();
    if (!m_acq_module->GetPrimaryDevice())
    {
        m_acq_settings.TakeOutputsAsWritten();
        return vgf::ERR_NO_DEVICE;
    }
    // A recorded document keeps its channels, titles and ranges whatever is
    // connected: the devices' settings are tried on a copy and taken only when
    // they change nothing recorded. The copy names no recorder, so that its
    // fill does not warn of channels it would drop.
    CAcquisitionSettings filled = m_acq_settings;
    filled.m_device_names.clear();
    const int result = m_acq_module->GetDeviceAcquisitionSettings(filled);
    if (result == vgf::RESULT_OK)
    {
        m_other_recorder_differences = RecordedChannelChanges(m_acq_settings, filled);
        if (m_other_recorder_differences.empty())
        {
            filled.m_device_names = m_acq_settings.m_device_names;
            filled.m_output_settings_as_written.clear();
            m_acq_settings = filled;
            return result;
        }
    }
    m_acq_settings.DetachHardwareChannels();
    m_acq_settings.TakeOutputsAsWritten();
    // The stimulator settings stay the document's: the outputs connected take
    // a copy, which they hold to their own limits.
    std::vector<CDacChannelSettings> outputs = m_acq_settings.m_output_settings;
    m_acq_module->SetDacSettings(outputs);
    m_keeps_other_recorder_settings = true;
    WriteDiagnosticLog(wxS("CDataModule::TakeDeviceSettings: the document keeps the channels of ") +
                       m_acq_settings.m_device_names + wxS("\n"));
    return result;
}

wxString CDataModule::GetOtherRecorderNote() const
{
    if (!m_keeps_other_recorder_settings)
        return {};
    wxString names, ids, firmware;
    m_acq_module->GetDeviceNames(names, ids, firmware);
    const wxString madeWith = RecorderNames(m_acq_settings.m_device_names);
    // The first few differences say why; a recorder of another family differs in most.
    constexpr size_t SHOWN = 6;
    wxString differences;
    for (size_t i = 0; i < m_other_recorder_differences.size() && i < SHOWN; ++i)
        differences += wxS("\n- ") + m_other_recorder_differences[i];
    if (m_other_recorder_differences.size() > SHOWN)
        differences += wxS("\n- ") + wxString::Format(_("and %d more"),
                                                       static_cast<int>(m_other_recorder_differences.size() - SHOWN));
    if (differences.empty())
        differences = wxS("\n- ") + _("the connected recorder gives no settings");
    const wxString keeps = _("The document keeps its own channels, titles and ranges. To record with the "
                             "connected recorder, start a new document (File > New).");
    const wxString connected = names.Strip(wxString::both);
    // A recording that names no recorder (imported from another program's file,
    // or made while none was found) gets no guess at where it came from.
    if (madeWith.empty())
        return wxString::Format(_("The connected recorder (%s) would change the channels of this recording:%s"),
                                connected, differences) +
               wxS("\n") + keeps;
    return wxString::Format(_("This recording was made with %s; the connected recorder (%s) would change its "
                              "channels:%s"),
                            madeWith, connected, differences) +
           wxS("\n") + keeps;
}

wxString CDataModule::RecorderNames(const wxString& stored)
{
    // The stored names are the recorders' own, each followed by ":" when there
    // were several; a device that answered to no model is named "None".
    wxString named;
    for (wxString name : wxSplit(stored, wxS(':'), wxS('\0')))
    {
        name = name.Strip(wxString::both);
        if (name.empty() || name == wxS("None") || name == _("None"))
            continue;
        named += (named.empty() ? wxString() : wxString(wxS(", "))) + name;
    }
    return named;
}

int CDataModule::FindDevices(int& count, int notify, wxArrayString& names, wxArrayString& messages)
{
    if (IsDiagnosticLogOn())
        WriteDiagnosticLog(wxS("CDataModule::FindDevices() entered\n"));
    count = 0;
    // Replacing the devices under a running worker would pull them from under it.
    if (IsAcquiring())
    {
        const wxString text = GetErrorText(vgf::ERR_RECORDING_MUST_STOP);
        messages.Add(text);
        return vgf::ERR_RECORDING_MUST_STOP;
    }
    wxString summary = _("None");

    m_last_error = m_acq_module->FindDevices(m_ext_devices);
    ForgetDeviceChannels();
    if (m_last_error != 0)
    {
        const wxString text = GetErrorText(m_last_error);
        WriteDiagnosticLog(text);
        messages.Add(text);
        return m_last_error;
    }

    count = m_acq_module->GetDeviceCount();
    if (count > 0)
    {
        for (int i = 0; i < count; ++i)
        {
            wxString nameSN;
            m_acq_module->GetDeviceNameSN(i, nameSN);
            names.Add(nameSN);

            wxString name;
            wxString id;
            int value = 0;
            m_last_error = m_acq_module->GetDeviceInfo(i, name, id, value);
            summary = name + wxS(":") + id;
            if (id.empty())
                wxLogMessage(wxS("%s"), wxString(wxS("Please Restart ") + name + wxS(", and click Tools Find Hardware.")));
            messages.Add(summary);
        }
        TakeDeviceSettings();
        OnAcquisitionSettingsChanged(notify != 0);
    }

    if (IsDiagnosticLogOn())
        WriteDiagnosticLog(wxString::Format(wxS("CDataModule::FindDevices:num_devices = %d,device_name = "), count) +
                           summary + wxS("\n"));
    return 0;
}

void CDataModule::ForgetDeviceChannels()
{
    m_acq_settings.DetachHardwareChannels();
    for (COnlineBlock& block : m_block_list)
        block.GetAcquisitionSettings().DetachHardwareChannels();
}

int CDataModule::GetDeviceInfo(wxString& names, wxString& ids, wxString& firmware)
{
    const int result = m_acq_module->GetDeviceNames(names, ids, firmware);
    const int model = m_acq_module->GetPrimaryModel();
    wxString report;
    m_acq_module->GetDeviceReport(report);
    // A document kept from another recorder goes on naming the one it was recorded
    // with; one whose blocks name no recorder (imported from another program's
    // file) is not given the connected one's name.
    const bool namesNoRecorder = !m_block_list.empty() && RecorderNames(m_acq_settings.m_device_names).empty();
    if (!m_keeps_other_recorder_settings && !namesNoRecorder)
        m_acq_settings.SetDeviceInfo(names, ids, wxString(), report);
    if (!names.empty() && !names.Contains(_("None")))
    {
        m_display_settings.SetLastUsedHardware(names);
        m_display_settings.AddDeviceToHistory(model);
    }
    return result;
}

void CDataModule::HardwareCodeOfModel(int model, wxString& code, wxString& family)
{
    struct Row
    {
        int model;
        const wchar_t* code;
        const wchar_t* family; // null keeps the starting family
    };
    static const Row rows[] = {
        {3, L"539", L"539"},          {10, L"OMY528", nullptr},     {11, L"OMY528", nullptr},
        {12, L"OMY528", nullptr},     {13, L"OMY528", nullptr},     {14, L"OMY528", nullptr},
        {15, L"OMY528", nullptr},     {1000, L"OMY528", nullptr},   {16, L"551", L"539"},
        {18, L"QVECG35", L"QVBIO"},   {25, L"QVECG35", L"QVBIO"},   {36, L"QVECG35", L"QVBIO"},
        {19, L"QVBIO", nullptr},      {20, L"QVBIO", nullptr},      {26, L"QVBIO", nullptr},
        {27, L"QVBIO", nullptr},      {22, L"QVMU", nullptr},       {23, L"JZ366", L"539"},
        {24, L"QVK7W", L"QVBIO"},     {28, L"QVSU", L"QVMU"},       {58, L"QVSU", L"QVMU"},
        {205, L"QVSU", L"QVMU"},      {29, L"QVEEG", L"QVMU"},      {32, L"QVVesk", nullptr},
        {33, L"QVVesk", nullptr},     {54, L"QVVesk", nullptr},     {55, L"QVVesk", nullptr},
        {34, L"QVGSR", L"QVK7W"},     {47, L"MUN", L"QVMU"},        {48, L"SU2", L"QVSU"},
        {49, L"SU2", L"QVSU"},        {59, L"QVVesk5", nullptr},    {60, L"QVVesk5", nullptr},
        {61, L"ERG", L"ERG"},         {1001, L"ELVIS", L"539"},     {1500, L"UQT", L"UQTVUI"},
        {1501, L"UQTVUI", L"UQT"},
    };
    code.clear();
    family = wxS("QVMU");
    for (const Row& row : rows)
    {
        if (row.model != model)
            continue;
        code = row.code;
        if (row.family)
            family = row.family;
        return;
    }
}

wxString CDataModule::GetHardwareCode(wxString& code, wxString& family) const
{
    HardwareCodeOfModel(m_acq_module->GetPrimaryModel(), code, family);
    return code;
}

std::vector<CDacChannelSettings>& CDataModule::GetDacSettings(bool refresh)
{
    if (refresh)
        m_acq_module->UpdateDacSettings(m_acq_settings.m_output_settings);
    return m_acq_settings.m_output_settings;
}

void CDataModule::GetHardwareSetup(int& setup) const
{
    setup = m_acq_module->GetHardwareSetup();
}

void CDataModule::WriteSettingsReport(wxString& text) const
{
    m_acq_settings.WriteSettingsReport(text, m_total_time);
}

// ---- external devices

namespace
{
constexpr int LAST_EXTERNAL_DEVICE = 18;

bool IsExternalDevice(int n)
{
    return n >= 0 && n <= LAST_EXTERNAL_DEVICE;
}
} // namespace

bool CDataModule::GetOptionFlag(int n) const
{
    return IsExternalDevice(n) && (static_cast<uint32_t>(m_ext_devices) >> n & 1u) != 0;
}

bool CDataModule::ToggleExternalDevice(int n)
{
    if (!IsExternalDevice(n))
        return false;
    if (IsAcquiring())
        return GetOptionFlag(n);
    m_ext_devices = static_cast<int>(static_cast<uint32_t>(m_ext_devices) ^ (1u << n));
    ApplyExternalDevices();
    return GetOptionFlag(n);
}

int CDataModule::SetupExternalDevice(int n)
{
    if (!IsExternalDevice(n))
        return vgf::ERR_FUNCTION_NOT_SUPPORTED;
    if (IsAcquiring())
        return vgf::ERR_RECORDING_MUST_STOP;
    bool enabled = GetOptionFlag(n);
    const int result = m_acq_module->SetupExternalDevice(n, enabled);
    const uint32_t bit = 1u << n;
    m_ext_devices = static_cast<int>(enabled ? (static_cast<uint32_t>(m_ext_devices) | bit)
                                             : (static_cast<uint32_t>(m_ext_devices) & ~bit));
    ApplyExternalDevices();
    return result;
}

void CDataModule::ApplyExternalDevices()
{
    m_acq_module->RemoveInternalDevices(m_ext_devices);
    if (m_acq_module->GetPrimaryDevice())
        TakeDeviceSettings();
    OnAcquisitionSettingsChanged(true);
}
