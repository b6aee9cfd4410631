// Hardware search and the start and stop of recordings through the document.
#include "document/VgfDocument.h"
#include "shared/DialogParent.h"

#include "acquisition/AcquisitionModule.h"
#include "acquisition/PlaybackDevice.h"
#include "foundation/ResultCodes.h"
#include "shared/HardwareSelDlg.h"

#include <wx/intl.h>
#include <wx/log.h>
#include <wx/utils.h>

#include <vector>

namespace {

// Model of the simulated device that stands in when nothing is connected, and
// of the playback device, which counts as hardware.
constexpr int STAND_IN_MODEL = 1500;

bool IsMissingDevice(int result)
{
    return result == vgf::ERR_NO_DEVICE || result == vgf::ERR_SENDING_COMMAND;
}

// Answers the playback device's file dialog with a file the user has already
// chosen, for as long as it lives.
class CChosenPlaybackFile : public IPlaybackFileChooser
{
public:
    explicit CChosenPlaybackFile(const wxString& path)
        : m_path(path), m_previous(CKymFileDevice::GetFileChooser())
    {
        CKymFileDevice::SetFileChooser(this);
    }
    ~CChosenPlaybackFile() override { CKymFileDevice::SetFileChooser(m_previous); }
    CChosenPlaybackFile(const CChosenPlaybackFile&) = delete;
    CChosenPlaybackFile& operator=(const CChosenPlaybackFile&) = delete;
    bool ChooseFile(const wxString&, const wxString&, wxString& path) override
    {
        path = m_path;
        return true;
    }

private:
    wxString m_path;
    IPlaybackFileChooser* m_previous;
};

} // namespace

int CVgfDocument::FindHardware(wxArrayString& lines, int update, int /*unused*/)
{
    m_no_hardware = false;
    int count = 0;
    wxArrayString names;
    // A failed search leaves the count at 0 and is treated like an empty one.
    m_data_module.FindDevices(count, update, names, lines);
    if (count < 1)
    {
        CAcquisitionModule& acquisition = m_data_module.GetAcquisitionModule();
        wxString file;
        if (acquisition.CreateDummyDevice({STAND_IN_MODEL}, file) == vgf::RESULT_OK &&
            acquisition.GetPrimaryDevice())
        {
            acquisition.GetDeviceAcquisitionSettings(m_data_module.GetAcquisitionSettings());
            if (file.empty())
                m_data_module.OnAcquisitionSettingsChanged(update != 0);
            wxLogStatus(wxS("%s %s"), _("Created Dummy Hardware:"), acquisition.GetPrimaryDeviceName());
        }
        if (acquisition.GetPrimaryModel() != CAcquisitionModule::PLAYBACK_MODEL)
            m_no_hardware = true;
        if (!file.empty())
            LoadFile(file, nullptr, true, false);
        return 0;
    }
    // Without a user to answer (an unattended run has no document UI) the
    // recorders keep the order of the search instead of waiting on a dialog.
    if (count >= 2 && m_ui)
    {
        CHardwareSelDlg dialog(DialogParent(), &names, 10000, _("Hardware Selection"), wxDefaultPosition, wxSize(400, 300),
                               wxCAPTION | wxSTAY_ON_TOP | wxCLOSE_BOX | wxSYSTEM_MENU | wxRESIZE_BORDER);
        if (dialog.ShowModal() == wxID_OK)
            m_data_module.SetupDevice(names);
        // The report names the recorders in the order the user left them,
        // applied or not.
        lines.Clear();
        for (const wxString& name : names)
            lines.Add(name);
    }
    return count;
}

int CVgfDocument::UsePlaybackDevice(const wxString& path)
{
    if (m_data_module.IsAcquiring())
        return vgf::ERR_RECORDING_MUST_STOP;
    CAcquisitionModule& acquisition = m_data_module.GetAcquisitionModule();
    if (CDevice* primary = acquisition.GetPrimaryDevice();
        primary && primary->GetModel() == CAcquisitionModule::PLAYBACK_MODEL)
    {
        static_cast<CKymFileDevice*>(primary)->SetFilePath(path);
        return vgf::RESULT_OK;
    }
    CChosenPlaybackFile chosen(path);
    wxString file;
    return MakePlaybackDevice(file);
}

int CVgfDocument::ChoosePlaybackDevice(wxString& file)
{
    file.clear();
    if (m_data_module.IsAcquiring())
        return vgf::ERR_RECORDING_MUST_STOP;
    const int result = MakePlaybackDevice(file);
    if (result == vgf::RESULT_OK && !file.empty())
        return vgf::RESULT_OK;
    // No file chosen: back to the stand-in of a search that found nothing, the
    // live settings bound to it again (the playback device they named is gone).
    wxString none;
    CAcquisitionModule& acquisition = m_data_module.GetAcquisitionModule();
    acquisition.CreateDummyDevice({STAND_IN_MODEL}, none);
    m_data_module.ForgetDeviceChannels();
    if (acquisition.GetPrimaryDevice())
        acquisition.GetDeviceAcquisitionSettings(m_data_module.GetAcquisitionSettings());
    m_no_hardware = true;
    return result == vgf::RESULT_OK ? vgf::ERR_NO_DEVICE : result;
}

int CVgfDocument::MakePlaybackDevice(wxString& file)
{
    CAcquisitionModule& acquisition = m_data_module.GetAcquisitionModule();
    const int result = acquisition.CreateDummyDevice({CAcquisitionModule::PLAYBACK_MODEL}, file);
    m_data_module.ForgetDeviceChannels();
    if (result != vgf::RESULT_OK)
        return result;
    if (!acquisition.GetPrimaryDevice())
        return vgf::ERR_NO_DEVICE;
    m_no_hardware = false;
    // Until its file is loaded the device has its default inputs, all recorded.
    const int inputs = static_cast<CKymFileDevice*>(acquisition.GetPrimaryDevice())->GetFileChannelCount();
    CAcquisitionSettings& settings = m_data_module.GetAcquisitionSettings();
    settings.SetAnalogChannelBits((uint64_t{1} << inputs) - 1);
    acquisition.GetDeviceAcquisitionSettings(settings);
    wxLogStatus(wxS("%s %s"), _("Created Dummy Hardware:"), acquisition.GetPrimaryDeviceName());
    return vgf::RESULT_OK;
}

bool CVgfDocument::IsRecordingEnabled(bool explain)
{
    CAcquisitionModule& acquisition = m_data_module.GetAcquisitionModule();
    m_no_hardware = acquisition.IsHardwareAbsent();
    if (!m_analysis_only && !m_no_hardware)
        return true;
    if (!m_no_hardware || !explain)
        return false;
    if (acquisition.GetPrimaryDevice() && acquisition.GetPrimaryDeviceFlag())
        wxLogMessage(wxS("%s"), _("Nivo Wireless device not found: \nPlease check that.\n  The USB dongle is "
                                  "connected\n  The wireless recording device is awake\n "));
    else
        wxLogMessage(wxS("%s"), _("No Recording Hardware connected: Please check the Recording Hardware."));
    return false;
}

int CVgfDocument::Start(int mode, wxString name)
{
    // Held from here to Stop whatever the start gives; a machine that cannot
    // be kept awake still records.
    m_sleep_inhibitor.Acquire(_("Recording"));
    int result = m_data_module.Start(mode, m_dspl_time, false, name);
    if (IsMissingDevice(result))
    {
        // The recorder may have been unplugged and plugged in again: one fresh
        // search, and one more start only when it found exactly one device.
        wxArrayString lines;
        if (FindHardware(lines, 1) == 1)
        {
            wxMilliSleep(m_start_retry_delay_ms);
            ++m_start_retry_count;
            result = m_data_module.Start(mode, m_dspl_time, false, name);
        }
    }
    return result;
}

int CVgfDocument::Stop()
{
    m_sleep_inhibitor.Release();
    return m_data_module.Stop(true);
}
