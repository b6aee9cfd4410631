#include "datamodule/DataModule.h"

#include "acquisition/AcquisitionModule.h"
#include "acquisition/Device.h"
#include "foundation/DiagnosticLog.h"
#include "foundation/SharedConstants.h"

#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/utils.h>

#include <algorithm>
#include <array>
#include <new>

wxDEFINE_EVENT(DM_EVT_ACQ_SETTINGS_CHANGED, wxCommandEvent);
wxDEFINE_EVENT(DM_EVT_NEW_DATA, wxCommandEvent);
wxDEFINE_EVENT(DM_EVT_SHOW_IMAGE, wxCommandEvent);
wxDEFINE_EVENT(DM_EVT_RECORD_TOOL_OFF, wxCommandEvent);
wxDEFINE_EVENT(DM_EVT_RECORD_TOOL_ON, wxCommandEvent);
wxDEFINE_EVENT(DM_EVT_RECORDING_STOPPED, wxCommandEvent);
wxDEFINE_EVENT(DM_EVT_WORKER_ENDED, wxCommandEvent);
wxDEFINE_EVENT(DM_EVT_RECORD_BUTTON_ON, wxCommandEvent);
wxDEFINE_EVENT(DM_EVT_SWEEP_PART_DONE, wxCommandEvent);
wxDEFINE_EVENT(DM_EVT_REDRAW, wxCommandEvent);

std::atomic<CDataModule*> g_data_module{nullptr};

const wxString CDataModule::VALUE_FORMAT = wxT("%f ");
const wxString CDataModule::DEFAULT_SETTINGS_GROUP_PATH = wxT("Brindle/Brindle.kymgrp");

namespace {

constexpr std::array<DeviceModelName, CDataModule::DEVICE_MODEL_COUNT> DEVICE_MODELS = {{
    {0, "KYM369"},
    {1, "KYM361"},
    {2, "KYM569"},
    {3, "KYM539"},
    {4, "KYM331"},
    {5, "KYM339"},
    {6, "PO2-366"},
    {7, "KYM769"},
    {8, "KYM761"},
    {9, "KYM738"},
    {10, "OJU966"},
    {12, "KYM961"},
    {13, "KYM938"},
    {14, "KYM975"},
    {15, "KYM926"},
    {16, "KYM551"},
    {17, "KYM366"},
    {18, "QV-ECG35"},
    {19, "QV-BIO1"},
    {20, "QV-BIO9"},
    {21, "QV-QT-35"},
    {22, "QV-MU"},
    {23, "JZ-366"},
    {24, "QV-K7W"},
    {25, "QV-ECG35v2"},
    {26, "QV-BIO1v2"},
    {27, "QV-BIO9v2"},
    {28, "QV-SU-171"},
    {29, "QV-EEG"},
    {30, "KYM366P"},
    {31, "QV-366J"},
    {32, "Kymra Vesk"},
    {33, "Kymra VeskPro"},
    {34, "QV-GSR"},
    {35, "Durvanel Pleck"},
    {36, "QV-ECG8"},
    {37, "QVN-ECG"},
    {38, "QVN-ECGA"},
    {39, "QVN-K3"},
    {40, "QVN-K3A"},
    {41, "QVN-K5"},
    {42, "QVN-K5A"},
    {43, "Pelko-Acquisition"},
    {44, "Pelko-Stimulation"},
    {45, "Pelko-Control"},
    {46, "TALLO"},
    {47, "QV-MU-NIVO"},
    {48, "QV-SU2"},
    {49, "QV-SU2-T"},
    {50, "FILE"},
    {51, "QV-NIBP"},
    {52, "KYM261"},
    {53, "KYM238"},
    {54, "Kymra Vesk"},
    {55, "Kymra VeskPro"},
    {56, "Vesk Wireless"},
    {58, "QV-SU-89"},
    {59, "Kymra Vesk 5"},
    {60, "Kymra Vesk 5 Pro"},
    {62, "QV-ERP"},
    {200, "ZLT 331"},
    {201, "Quorbel9_38M"},
    {202, "Quorbel9_59M"},
    {203, "Quorbel1_59M"},
    {204, "Quorbel38_59M"},
    {205, "Stenvar 171"},
    {206, "Halvek 9366"},
    {300, "KYM961"},
    {500, "Brenvik"},
    {1000, "NIDEVICE"},
    {1001, "NIELVIS"},
}};

const char* const AUDIT_KINDS[] = {wxTRANSLATE("File"), wxTRANSLATE("Block"), wxTRANSLATE("Channel"),
                                   wxTRANSLATE("Mark"), wxTRANSLATE("Settings")};
const char* const CHANNEL_KINDS[] = {"Analog Input", "Stimulator Output", "Digital Input", "Calculated Channel"};

void Log(const wxString& line)
{
    if (IsDiagnosticLogOn())
        WriteDiagnosticLog(line);
}

wxString StartLogText(int mode)
{
    switch (mode)
    {
    case 0: return wxT("Recording Started: Chartmode");
    case 1: return wxT("Recording Started: Scope Rpetitive");
    case 2:
    case 3: return wxT("Recording Started: Scope mode");
    case 4: return wxT("Recording Started: multiple Chartmode");
    default: return wxString::Format(wxT("Recording Started: mode %d"), mode);
    }
}

} // namespace

std::span<const DeviceModelName> CDataModule::GetDeviceModelTable()
{
    return DEVICE_MODELS;
}

wxString CDataModule::GetDeviceModelName(int code)
{
    for (const DeviceModelName& row : DEVICE_MODELS)
        if (row.code == code)
            return wxString::FromUTF8(row.name);
    return wxString();
}

wxString CDataModule::GetAuditKindLabel(int kind)
{
    if (kind < 0 || kind >= static_cast<int>(std::size(AUDIT_KINDS)))
        return wxString();
    return wxGetTranslation(AUDIT_KINDS[kind]);
}

wxString CDataModule::GetChannelKindLabel(int kind)
{
    if (kind < 0 || kind >= static_cast<int>(std::size(CHANNEL_KINDS)))
        return wxString();
    return wxString::FromUTF8(CHANNEL_KINDS[kind]);
}

// ---------------------------------------------------------------------------
// Construction, reset, destruction

CDataModule::CDataModule() : m_acq_module(std::make_unique<CAcquisitionModule>())
{
    m_settings_group_path = DEFAULT_SETTINGS_GROUP_PATH;
    m_output_change_batch.reserve(OUTPUT_CHANGE_QUEUE_SIZE);
    Reset();
}

CDataModule::~CDataModule()
{
    // Never tear down the devices or the blocks under a running worker.
    if (IsAcquiring())
        Stop(false);
    else
        EndWorker();
    WritePreferenceFile();
    CDataModule* self = this;
    g_data_module.compare_exchange_strong(self, nullptr, std::memory_order_acq_rel);
}

void CDataModule::Reset()
{
    if (m_thread)
        EndWorker();
    g_data_module.store(this, std::memory_order_release);
    m_modified_flags = 0;
    m_status_text.clear();
    m_progress_percent.store(0, std::memory_order_release);
    m_status_changed.store(false, std::memory_order_release);
    m_run_flag.store(false, std::memory_order_release);
    m_record.store(0, std::memory_order_release);
    m_step_requests.store(0, std::memory_order_release);
    m_start_dacs_mask.store(0, std::memory_order_release);
    m_stop_dacs_mask.store(0, std::memory_order_release);
    m_start_dacs_option.store(false, std::memory_order_release);
    OutputParamChange dropped;
    while (m_output_changes.Pop(dropped))
    {
    }
    m_mark_message.Reset();
    m_display_paused.store(false, std::memory_order_release);
    m_online_buffer_length = DEFAULT_ONLINE_BUFFER_LENGTH;
    m_read_buffer_per_device = READ_BUFFER_PER_DEVICE;
    m_start_time = wxDateTime::Now();
    m_time_mode = 0;
    m_readout_kind = 0;
    m_block_list.clear();
    m_recording_block = nullptr;
    m_block_titles.clear();
    m_mark_list.clear();
    m_all_marks.clear();
    m_total_time = 0.0;
    m_last_block_start = 0.0;
    m_num_points.store(0, std::memory_order_release);
    m_end_code.store(0, std::memory_order_release);
}

int CDataModule::WritePreferenceFile()
{
    // The preference blocks come with the settings files; writing the display
    // block alone would replace a complete preference file with a partial one.
    return ERR_NOT_AVAILABLE;
}

void CDataModule::SetProgressWindows(std::function<void(const wxString&)> status, std::function<void(int)> gauge)
{
    m_status_sink = std::move(status);
    m_progress_sink = std::move(gauge);
}

void CDataModule::ShowStatus(const wxString& text)
{
    if (m_status_sink)
        m_status_sink(text);
}

void CDataModule::ShowProgress(int percent)
{
    if (m_progress_sink)
        m_progress_sink(percent);
}

void CDataModule::PostEvent(wxEventType type)
{
    wxQueueEvent(this, new wxCommandEvent(type, -1));
}

void CDataModule::WorkerSleep(int milliseconds) const
{
    if (m_worker_sleep)
        m_worker_sleep(milliseconds);
    else
        wxMilliSleep(static_cast<unsigned long>(milliseconds));
}

COnlineBlock* CDataModule::GetRecordingBlock()
{
    return m_block_list.empty() ? nullptr : &m_block_list.back();
}

wxString CDataModule::GetBlockFilesFolder() const
{
    if (!m_temp_folder.empty())
        return m_temp_folder;
    return m_working_folder + wxFileName::GetPathSeparator() + CUR_FILE_FOLDER;
}

// ---------------------------------------------------------------------------
// Devices

int CDataModule::FindDevices(int sensorMask)
{
    if (IsAcquiring())
        return vgf::ERR_RECORDING_MUST_STOP;
    int result = m_acq_module->FindDevices(sensorMask);
    if (result != 0)
        return result;
    if (m_acq_module->GetDeviceCount() > 0)
        result = m_acq_module->GetDeviceAcquisitionSettings(m_acq_settings);
    return result;
}

int CDataModule::PrepareDevices()
{
    m_read_buffer_per_device = READ_BUFFER_PER_DEVICE;
    const int result = m_acq_module->DeviceSetup(m_acq_settings, READ_BUFFER_PER_DEVICE);
    m_last_error = result;
    if (m_acq_settings.m_acquisition_mode == MODE_CHART)
        m_online_buffer_length = m_display_settings.m_max_online_display_length;
    else
        m_online_buffer_length = static_cast<int>(m_acq_settings.m_stop_time * m_acq_settings.m_speed + 10);
    return result;
}

// ---------------------------------------------------------------------------
// Start and stop

int CDataModule::LaunchWorker(int recordState)
{
    std::unique_ptr<CDataModuleThread> worker(new (std::nothrow) CDataModuleThread());
    if (!worker)
        return vgf::ERR_INSUFFICIENT_MEMORY;
    if (worker->Create() != wxTHREAD_NO_ERROR)
        return vgf::ERR_INSUFFICIENT_MEMORY;
    m_end_code.store(0, std::memory_order_release);
    m_step_count.store(0, std::memory_order_release);
    m_record.store(recordState | RECORD_ACQUIRING, std::memory_order_release);
    m_step_requests.store(0, std::memory_order_release);
    // The run flag is up before the worker exists, so a stop that comes before
    // the worker's first action is not lost: the worker sets it again only at entry.
    m_run_flag.store(true, std::memory_order_release);
    m_thread = std::move(worker);
    if (m_thread->Run() != wxTHREAD_NO_ERROR)
    {
        // A created thread that never ran can still be joined and freed.
        m_thread.reset();
        m_run_flag.store(false, std::memory_order_release);
        m_record.store(0, std::memory_order_release);
        return vgf::ERR_INSUFFICIENT_MEMORY;
    }
    return vgf::RESULT_OK;
}

void CDataModule::EndWorker()
{
    if (!m_thread)
        return;
    m_run_flag.store(false, std::memory_order_release);
    // Wait as long as it takes: the devices and the block are torn down only
    // after the worker has really ended. A step waits in 10 ms sleeps at most
    // while the run flag is set, so this is normally one pause slice.
    wxStopWatch watch;
    bool reported = false;
    while (m_thread->IsAlive() && (m_thread->IsRunning() || !m_thread->HasStarted()))
    {
        wxMilliSleep(1);
        if (!reported && watch.Time() > 2000)
        {
            Log(wxT("CDataModule::Stop: waiting for the acquisition worker to end\n"));
            reported = true;
        }
    }
    m_thread->Wait(wxTHREAD_WAIT_BLOCK);
    m_thread.reset();
}

int CDataModule::Start(int recordMode, double& displayWidth, bool continuation, const wxString& text)
{
    if (IsAcquiring() || m_thread)
        return vgf::ERR_RECORDING_MUST_STOP;
    m_display_width = displayWidth;
    if (!continuation)
    {
        m_acq_settings.m_start_delay_samples = 0;
        m_sweep_part = m_acq_settings.m_num_sweeps;
    }
    m_pc_user_name = wxGetUserId();
    m_acq_settings.m_pc_user_name = m_pc_user_name;
    m_acq_settings.m_start_text = text;

    int result = PrepareDevices();
    if (result != 0)
        return result;

    const int mode = m_acq_settings.m_acquisition_mode;
    Log(StartLogText(mode) + wxT("\n"));

    m_block_list.emplace_back(static_cast<const CBlock&>(m_online_block));
    COnlineBlock& block = m_block_list.back();
    const int index = static_cast<int>(m_block_list.size()) - 1;
    block.SetBlockNumber(index);
    block.SetupOnlineCalculations({}, static_cast<float>(m_acq_settings.m_speed));

    const wxString filesFolder = GetBlockFilesFolder();
    if (!wxFileName::DirExists(filesFolder))
        wxFileName::Mkdir(filesFolder, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    const wxString folder = filesFolder + wxFileName::GetPathSeparator() + wxString::Format("blk%d", index);
    m_record.store(recordMode & ~RECORD_ACQUIRING, std::memory_order_release);
    result = block.SetupChannels(m_acq_settings, folder, static_cast<int32_t>(m_display_points), m_display_channels,
                                 m_record, m_online_buffer_length, this, mode);
    if (result != 0)
    {
        m_last_error = result;
        block.EndRecording(m_display_channels);
        m_record.store(0, std::memory_order_release);
        return result;
    }
    block.SetStartTime();

    int pressure = -1;
    result = m_acq_module->StartAcquisition(m_acq_settings.m_start_outputs, nullptr, pressure, m_ext_devices);
    if (result != 0)
    {
        m_last_error = result;
        m_acq_module->Stop();
        block.EndRecording(m_display_channels);
        m_record.store(0, std::memory_order_release);
        return result;
    }
    m_acq_settings.SetStartBarometricPressure(pressure);
    block.GetAcquisitionSettings().SetStartBarometricPressure(pressure);
    block.SetDeviceLatency(CAcquisitionModule::GetPublishedFramesPerRead());

    const size_t devices = std::max<size_t>(1, m_acq_module->GetDevices().size());
    try
    {
        m_read_buffer.assign(devices * static_cast<size_t>(m_read_buffer_per_device), 0.0f);
    }
    catch (const std::bad_alloc&)
    {
        result = vgf::ERR_INSUFFICIENT_MEMORY;
    }
    m_num_points.store(0, std::memory_order_release);
    m_recording_block = &block;
    m_sweep_timer.Start();
    if (result == 0)
        result = LaunchWorker(m_record.load(std::memory_order_acquire));
    if (result != 0)
    {
        m_last_error = result;
        m_recording_block = nullptr;
        m_acq_module->Stop();
        block.EndRecording(m_display_channels);
        m_record.store(0, std::memory_order_release);
        return result;
    }
    block.AttachDisplayChannels(m_online_buffer_length, m_display_channels);
    PostEvent((m_record.load(std::memory_order_acquire) & RECORD_TO_FILE) ? DM_EVT_RECORD_TOOL_ON
                                                                         : DM_EVT_RECORD_TOOL_OFF);
    m_last_error = 0;
    return 0;
}

int CDataModule::StartHardwareTest()
{
    if (IsAcquiring() || m_thread)
        return vgf::ERR_RECORDING_MUST_STOP;
    Log(wxT("Testing Device \n"));
    m_acq_settings.m_acquisition_mode += CDataModuleThread::HARDWARE_TEST_MODE_OFFSET;
    m_recording_block = nullptr;
    const int result = LaunchWorker(RECORD_HARDWARE_TEST);
    if (result != 0)
        m_acq_settings.m_acquisition_mode -= CDataModuleThread::HARDWARE_TEST_MODE_OFFSET;
    return result;
}

int CDataModule::RunWorkerForTesting(int recordState)
{
    if (IsAcquiring() || m_thread)
        return vgf::ERR_RECORDING_MUST_STOP;
    return LaunchWorker(recordState);
}

int CDataModule::Stop(bool notify)
{
    m_run_flag.store(false, std::memory_order_release);
    if (!IsAcquiring())
    {
        EndWorker();
        return 0;
    }
    EndWorker();

    int result = 0;
    COnlineBlock* block = m_recording_block;
    m_recording_block = nullptr;
    if (block != nullptr)
        result = block->EndRecording(m_display_channels);
    m_acq_module->Stop();
    // Output changes the worker applied: the settings list follows the devices again.
    m_acq_module->UpdateDacSettings(m_acq_settings.m_output_settings);

    if (block != nullptr)
    {
        const int readResult = ReadBackBufferFiles(*block);
        if (result == 0)
            result = readResult;
        m_acq_settings.m_num_points = block->GetPointCount();
        m_num_points.store(block->GetPointCount(), std::memory_order_release);
    }
    m_record.store(0, std::memory_order_release);
    m_display_paused.store(false, std::memory_order_release);
    RebuildTotalTime();

    const int endCode = m_end_code.load(std::memory_order_acquire);
    if (endCode > 0 && endCode != vgf::ERR_RECORDING_MUST_STOP)
        m_last_error = endCode;
    else if (result != 0)
        m_last_error = result;
    if (notify)
        PostEvent(DM_EVT_RECORDING_STOPPED);
    return result;
}

int CDataModule::ReadBackBufferFiles(COnlineBlock& block)
{
    const wxString folder = block.GetWorkingFolder();
    int result = 0;
    int shortest = -1;
    for (CDataChannel* channel : block.GetChannels())
    {
        if (channel == nullptr || channel->GetChannelIndex() >= CAcquisitionSettings::FIRST_COMPUTED_CHANNEL)
            continue;
        if (!wxFileName::FileExists(channel->BufferFilePath(folder)))
            continue;
        channel->ClearData();
        int count = 0;
        const int r = channel->ReadChannelFile(folder, count, m_progress_sink);
        if (r != 0 && result == 0)
            result = r;
        if (shortest < 0 || count < shortest)
            shortest = count;
    }
    if (shortest >= 0)
        block.SetPointCount(shortest);
    return result;
}

void CDataModule::RebuildTotalTime()
{
    m_total_time = 0.0;
    m_last_block_start = 0.0;
    for (COnlineBlock& block : m_block_list)
    {
        m_last_block_start = m_total_time;
        const double rate = block.GetRate();
        if (rate > 0.0)
            m_total_time += block.GetPointCount() / rate;
    }
}

// ---------------------------------------------------------------------------
// Requests from the user interface

void CDataModule::RequestStartDacs(int mask)
{
    if (IsAcquiring())
        m_start_dacs_mask.fetch_or(mask, std::memory_order_acq_rel);
}

void CDataModule::RequestStopDacs(int mask)
{
    // ORed, not replaced: a request the worker has not yet taken is kept.
    if (IsAcquiring())
        m_stop_dacs_mask.fetch_or(mask, std::memory_order_acq_rel);
}

void CDataModule::RequestStartRecording()
{
    if (IsAcquiring())
        m_step_requests.fetch_or(STEP_REQUEST_RECORD, std::memory_order_acq_rel);
}

void CDataModule::RequestStopStep()
{
    if (IsAcquiring())
        m_step_requests.fetch_or(STEP_REQUEST_STOP, std::memory_order_acq_rel);
}

int CDataModule::AddMarkAt(const wxString& text, int channel, int position, int kind)
{
    if (m_display_paused.load(std::memory_order_acquire))
        return ERR_NOT_AVAILABLE; // marks at the display cursor come with the display services
    if (position < 0)
    {
        const double now = static_cast<double>(m_num_points.load(std::memory_order_acquire)) +
                           CAcquisitionModule::GetPublishedFramesPerRead();
        position = static_cast<int>((-static_cast<double>(position) - 1.0) * m_acq_settings.m_speed / 1000.0 + now);
    }
    return m_mark_message.Post(text, channel, position, kind);
}

int CDataModule::ChangeOutputSettings(OutputParamChangeList& changes)
{
    if (changes.empty())
        return 0;
    if (IsAcquiring())
    {
        size_t queued = 0;
        while (queued < changes.size() && m_output_changes.Push(changes[queued]))
            ++queued;
        changes.erase(changes.begin(), changes.begin() + static_cast<std::ptrdiff_t>(queued));
        return changes.empty() ? 0 : vgf::ERR_INSUFFICIENT_MEMORY;
    }
    const int result = m_acq_module->ApplyOutputChanges(changes);
    m_acq_module->UpdateDacSettings(m_acq_settings.m_output_settings);
    changes.clear();
    return result;
}

// ---------------------------------------------------------------------------
// Acquisition steps (worker thread)

void CDataModule::DrainOutputChanges()
{
    m_output_change_batch.clear();
    OutputParamChange change;
    while (m_output_change_batch.size() < m_output_change_batch.capacity() && m_output_changes.Pop(change))
        m_output_change_batch.push_back(change);
    if (!m_output_change_batch.empty())
        m_acq_module->ApplyOutputChanges(m_output_change_batch);
}

int CDataModule::BeginStep(bool chart)
{
    const int record = m_record.load(std::memory_order_acquire);
    if ((record & RECORD_ACQUIRING) == 0 || (record & RECORD_STOP_REQUESTED) != 0)
        return vgf::ERR_RECORDING_MUST_STOP;
    const int requests = m_step_requests.exchange(0, std::memory_order_acq_rel);
    if ((requests & STEP_REQUEST_STOP) != 0)
    {
        m_record.fetch_or(RECORD_STOP_REQUESTED, std::memory_order_acq_rel);
        return vgf::ERR_RECORDING_MUST_STOP;
    }
    if (chart && (requests & STEP_REQUEST_RECORD) != 0 && (record & RECORD_TO_FILE) == 0 &&
        m_recording_block != nullptr)
    {
        m_recording_block->StartRecording();
        m_record.fetch_or(RECORD_TO_FILE, std::memory_order_acq_rel);
        PostEvent(DM_EVT_RECORD_TOOL_ON);
    }
    const int start = m_start_dacs_mask.exchange(0, std::memory_order_acq_rel);
    const bool option = m_start_dacs_option.exchange(false, std::memory_order_acq_rel);
    if (start != 0)
        m_acq_module->StartDacs(static_cast<uint32_t>(start), option, false);
    const int stop = m_stop_dacs_mask.exchange(0, std::memory_order_acq_rel);
    if (stop != 0)
        m_acq_module->StopDacs(static_cast<uint32_t>(stop));
    DrainOutputChanges();
    return 0;
}

void CDataModule::AddPendingMarks(const CDeviceMark& deviceMark, int frames)
{
    if (m_recording_block == nullptr)
        return;
    const bool recording = (m_record.load(std::memory_order_acquire) & RECORD_TO_FILE) != 0;
    if (!recording)
        return; // a user's request waits in its slot; a device mark of a preview has no sample
    CMarkRequest::Request request;
    if (m_mark_message.Peek(request))
    {
        m_recording_block->AddMark(request.text, request.channel, request.position, true, request.kind);
        m_mark_message.Release();
    }
    if (deviceMark.IsSet() && frames > 0)
    {
        // The mark's frame within this read, counted on the block's samples.
        const int index = deviceMark.GetPosition() + m_recording_block->GetPointCount() - frames;
        m_recording_block->AddMark(deviceMark.GetText(), -1, std::max(0, index), true, MARK_KIND_DEVICE);
    }
}

int CDataModule::ReadAllDevices(int& frames, CDeviceMark& mark)
{
    // The first enabled device delivers what it has; every further device is
    // asked for exactly as many frames (it waits for them while the run flag
    // is set), so that the frames of all devices stay aligned and none is
    // dropped between steps.
    frames = 0;
    int result = 0;
    int lastFailure = 0;
    size_t slot = 0;
    const size_t stride = static_cast<size_t>(m_read_buffer_per_device);
    for (CDevice* device : m_acq_module->GetDevices())
    {
        if (device == nullptr || !device->IsEnabled())
            continue;
        if ((slot + 1) * stride > m_read_buffer.size())
            break;
        int wanted = slot == 0 ? 0 : frames;
        if (slot > 0 && wanted < 1)
            break;
        const int r = device->ReadData(m_read_buffer.data() + slot * stride, m_read_buffer_per_device, wanted,
                                       slot == 0 ? &mark : nullptr, &m_run_flag);
        if (slot == 0)
        {
            if (r != 0)
                return r;
            frames = wanted;
        }
        else if (r > 0)
        {
            lastFailure = r;
        }
        else if (wanted < frames)
        {
            frames = wanted; // the stop interrupted a wait: keep what all devices have
        }
        ++slot;
    }
    if (slot == 0)
        return vgf::ERR_NO_DEVICE;
    result = lastFailure;
    return result;
}

int CDataModule::AcquisitionStep(bool chart, bool multi)
{
    int result = BeginStep(chart);
    if (result != 0)
        return result;
    COnlineBlock* block = m_recording_block;
    if (block == nullptr)
        return vgf::ERR_RECORDING_MUST_STOP;
    int frames = 0;
    CDeviceMark mark;
    result = multi ? ReadAllDevices(frames, mark)
                   : m_acq_module->ReadData(m_read_buffer.data(), static_cast<int>(m_read_buffer.size()), frames,
                                            &mark, &m_run_flag);
    if (result > 0)
        return result;
    if (frames > 0)
    {
        int32_t count = 0;
        float* batch = m_read_buffer.data();
        const int stride = m_read_buffer_per_device;
        if (chart && multi)
            block->AddChartDataMulti(batch, stride, frames, count, m_record, 0);
        else if (chart)
            block->AddChartData(batch, frames, count, m_record, 0);
        else if (multi)
            block->AddScopeDataMulti(batch, stride, frames, count, m_record, 0);
        else
            block->AddScopeData(batch, frames, count, m_record, 0);
        m_num_points.store(count, std::memory_order_release);
        if (chart || multi)
            PostEvent(DM_EVT_NEW_DATA);
    }
    AddPendingMarks(mark, frames);
    if ((m_record.load(std::memory_order_acquire) & RECORD_COMPLETE) == 0)
        return result;
    if (chart)
        return vgf::ERR_RECORDING_MUST_STOP; // the record time is complete
    // The sweep is complete: the devices stop here, on the thread that reads
    // them, and the user interface continues with the next part.
    m_acq_module->Stop();
    m_run_flag.store(false, std::memory_order_release);
    PostEvent(DM_EVT_SWEEP_PART_DONE);
    wxMilliSleep(100);
    return 0;
}

int CDataModule::ChartStep()
{
    return AcquisitionStep(true, false);
}

int CDataModule::ChartStepMultiDevice()
{
    return AcquisitionStep(true, true);
}

int CDataModule::ScopeStep()
{
    return AcquisitionStep(false, false);
}

int CDataModule::ScopeStepMultiDevice()
{
    return AcquisitionStep(false, true);
}

int CDataModule::RunStep(CDataModuleThread::EStep step)
{
    switch (step)
    {
    case CDataModuleThread::EStep::CHART: return ChartStep();
    case CDataModuleThread::EStep::CHART_MULTI_DEVICE: return ChartStepMultiDevice();
    case CDataModuleThread::EStep::SCOPE: return ScopeStep();
    case CDataModuleThread::EStep::SCOPE_MULTI_DEVICE: return ScopeStepMultiDevice();
    }
    return vgf::ERR_RECORDING_MUST_STOP;
}
