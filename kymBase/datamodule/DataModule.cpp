#include "datamodule/DataModule.h"
#include "platform/ScriptRunner.h"

#include "acquisition/AcquisitionModule.h"
#include "acquisition/Device.h"
#include "channels/DisplayState.h"
#include "devices/wt1/kymWT1Device.h"
#include "foundation/ErrorTexts.h"
#include "foundation/DiagnosticLog.h"
#include "foundation/SharedConstants.h"

#include <wx/filename.h>
#include <wx/log.h>
#include <wx/wfstream.h>
#include <wx/intl.h>
#include <wx/utils.h>

#include <algorithm>
#include <chrono>
#include <set>
#include <cmath>
#include <limits>
#include <array>
#include <new>

wxDEFINE_EVENT(wxEVT_RECORDING_STARTED, wxCommandEvent);
wxDEFINE_EVENT(wxEVT_ACQUISITION_STARTED, wxCommandEvent);
wxDEFINE_EVENT(wxEVT_RECORDING_BEGUN, wxCommandEvent);
wxDEFINE_EVENT(wxEVT_NEW_DATA, wxCommandEvent);
wxDEFINE_EVENT(wxEVT_PART_ACQUIRED, wxCommandEvent);
wxDEFINE_EVENT(wxEVT_RECORDING_STOPPED, wxCommandEvent);
wxDEFINE_EVENT(wxEVT_WORKER_ENDED, wxCommandEvent);
wxDEFINE_EVENT(wxEVT_BLOCK_FULL, wxCommandEvent);
wxDEFINE_EVENT(wxEVT_SHOW_STIMULUS_IMAGE, wxCommandEvent);
wxDEFINE_EVENT(wxEVT_PLAY_MEDIA, wxCommandEvent);
wxDEFINE_EVENT(wxEVT_ACQ_SETTINGS_CHANGED, wxCommandEvent);
wxDEFINE_EVENT(wxEVT_REDRAW, wxCommandEvent);
wxDEFINE_EVENT(wxEVT_PV_RESULTS_CHANGED, wxCommandEvent);
wxDEFINE_EVENT(wxEVT_BP_RESULTS_CHANGED, wxCommandEvent);
wxDEFINE_EVENT(wxEVT_METABOLIC_RESULTS_CHANGED, wxCommandEvent);
wxDEFINE_EVENT(wxEVT_OSB_RESULTS_CHANGED, wxCommandEvent);
wxDEFINE_EVENT(wxEVT_STIMULATOR_CHANGED, wxCommandEvent);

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

CDataModule::CDataModule()
    : m_acq_module(std::make_unique<CAcquisitionModule>()), m_wt1_device(std::make_unique<CkymWT1Device>())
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
    // The display state may still point at this module's mark list.
    bool linked = false;
    {
        CSweepMarkAccess access = DisplayState().LockSweepsAndMarks();
        linked = access.Marks() == &m_mark_list;
    }
    if (linked)
        DisplayState().SetMarkList(nullptr);
    if (DisplayState().m_parameter_list == &m_parameter_list)
        DisplayState().m_parameter_list = nullptr;
    // Charts built after this module is gone copy the display settings from there.
    if (DisplayState().m_display_settings == &m_display_settings)
        DisplayState().m_display_settings = nullptr;
    delete m_pending_dac_table.exchange(nullptr, std::memory_order_acq_rel);
    CDataModule* self = this;
    g_data_module.compare_exchange_strong(self, nullptr, std::memory_order_acq_rel);
}

// Reset: DataModuleReset.cpp.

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

int32_t CDataModule::RecalculateForDisplay(COnlineBlock& block)
{
    const int number = block.GetBlockNumber() + 1;
    // A copy: the watcher may be replaced while it runs (its dialog lets events through).
    const RecalculationWatcher watcher = m_recompute_watcher;
    m_recompute_progress.SetReport([this, number, watcher](int done, int total) {
        ShowStatus(wxString::Format(_("Calculated data for Block %d: Computed Channel %d of %d"), number, done, total));
        if (watcher && !watcher(number, done, total))
            m_recompute_progress.Cancel();
    });
    const int total = static_cast<int>(std::min<size_t>(m_acq_settings.m_comp_channels.size(), INT32_MAX));
    if (watcher && total > 0 && !watcher(number, 0, total))
        m_recompute_progress.Cancel();
    const int32_t code = block.CalculateComputedChannels(m_acq_settings, m_status_sink, &m_recompute_progress);
    if (watcher && total > 0)
        watcher(number, -1, total);
    return code;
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

CDiskRoomWatch::RoomSource& CDataModule::DefaultDiskRoomSource()
{
    static CDiskRoomWatch::RoomSource source = FreeDiskRoom;
    return source;
}

void CDataModule::SetDefaultDiskRoomSourceForTesting(CDiskRoomWatch::RoomSource source)
{
    DefaultDiskRoomSource() = std::move(source);
}

void CDataModule::PostUserMessage(const wxString& text)
{
    WriteDiagnosticLog(text + "\n");
    auto* event = new wxCommandEvent(BLOCK_EVT_MESSAGE, -1);
    // A copy of its own: the string crosses to the user-interface thread.
    event->SetString(wxString(text.wc_str()));
    wxQueueEvent(this, event);
}

uint64_t CDataModule::GetDeviceBytesTaken() const
{
    uint64_t taken = 0;
    for (CDevice* device : m_acq_module->GetDevices())
        taken += device->GetUsb().GetConsumed();
    return taken;
}

bool CDataModule::HasWaitingFrames() const
{
    for (CDevice* device : m_acq_module->GetDevices())
    {
        const int frameBytes = device->GetReadFrameBytes();
        if (frameBytes > 0 && device->GetUsb().GetBytesAvailable() >= frameBytes)
            return true;
    }
    return false;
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
    ForgetDeviceChannels();
    if (result != 0)
        return result;
    if (m_acq_module->GetDeviceCount() > 0)
        result = TakeDeviceSettings();
    return result;
}

int CDataModule::PrepareDevices()
{
    m_read_buffer_per_device = m_read_buffer_for_testing > 0 ? m_read_buffer_for_testing : READ_BUFFER_PER_DEVICE;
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

int CDataModule::LaunchWorker(int recordState, bool sameRun)
{
    std::unique_ptr<CDataModuleThread> worker(new (std::nothrow) CDataModuleThread());
    if (!worker)
        return vgf::ERR_INSUFFICIENT_MEMORY;
    if (worker->Create() != wxTHREAD_NO_ERROR)
        return vgf::ERR_INSUFFICIENT_MEMORY;
    m_end_code.store(0, std::memory_order_release);
    m_step_count.store(0, std::memory_order_release);
    // Requests are taken only from here on: none of an earlier run may fire in this
    // one. A worker that goes on with the run at a block seam takes what the user
    // asked for while the seam was made (an Apply, a macro's output step).
    if (!sameRun)
        SettleOutputRequests();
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
    // after the worker has really ended (a worker given up on after a timeout
    // would go on reading devices and writing a block that no longer exist).
    // A step waits in 10 ms sleeps at most while the run flag is set, so this
    // is normally one pause slice.
    wxStopWatch watch;
    bool reported = false;
    while (m_thread->IsAlive() && (m_thread->IsRunning() || !m_thread->HasStarted()))
    {
        wxMilliSleep(1);
        if (!reported && watch.Time() > 2000)
        {
            WriteDiagnosticLog(wxT("CDataModule::Stop: waiting for the acquisition worker to end\n"));
            reported = true;
        }
    }
    m_thread->Wait(wxTHREAD_WAIT_BLOCK);
    m_thread.reset();
    // A worker stopped before it took its device test leaves it: the next run records.
    m_device_test_mode.store(NO_DEVICE_TEST, std::memory_order_release);
}

void CDataModule::Audit(const wxString& text)
{
    WriteAuditTrail(0, wxGetTranslation(text));
}

void CDataModule::SetEvents(std::vector<CEvent> events)
{
    const bool same = std::equal(events.begin(), events.end(), m_events.begin(), m_events.end(),
                                 [](const CEvent& a, const CEvent& b) { return a.SameDefinition(b); });
    m_events = std::move(events);
    if (!same)
        SetModifiedFlags(MODIFIED_DOCUMENT);
    // The worker's list is its own: a running recording takes the new one over at
    // its next step.
    if (m_recording_block != nullptr && IsAcquiring())
        m_recording_block->OfferEvents(m_events);
}

void CDataModule::AppendRecordingBlock()
{
    m_block_list.emplace_back(static_cast<const CBlock&>(m_online_block));
    COnlineBlock& block = m_block_list.back();
    block.SetBlockNumber(static_cast<int>(m_block_list.size()) - 1);
    // Every set the result bars switched on gets its calculation object; they run on
    // the worker after the computed channels of each sample.
    block.SetupOnlineCalculations(m_online_calc_list, static_cast<float>(m_acq_settings.m_speed));
    // The worker evaluates the block's own copy, so the definitions stay free to
    // edit while it runs; every copy starts its counting afresh.
    block.SetEvents(m_events);
    // The live display draws the marks of the block being recorded, and only those:
    // marks of a block shown before would otherwise be shifted into the new one.
    DisplayState().m_mark_block = block.GetBlockNumber();
    CSweepMarkAccess access = DisplayState().LockSweepsAndMarks();
    m_mark_list.clear();
}

int CDataModule::Start(int recordMode, double& displayWidth, bool continuation, const wxString& text)
{
    WriteDiagnosticLog(wxT("CDataModule::Start() entered\n"));
    g_data_module.store(this, std::memory_order_release);
    if (m_thread && !IsAcquiring())
        EndWorker(); // a worker left from a failed start: never two at once
    m_acq_settings.m_start_text = text;

    if (IsAcquiring())
    {
        // A second start while running only asks a preview to become a recording.
        if ((GetRecordState() & RECORD_TO_FILE) == 0 && (recordMode & RECORD_TO_FILE) != 0)
        {
            RequestStartRecording();
            Audit(wxT("Switch from Preview to Record"));
        }
        return 0;
    }

    if (m_block_list.empty())
    {
        m_sweep_groups.clear();
        m_acq_settings.m_recording_index = 0;
    }

    // Channels of another recorder would be recorded with this one's inputs.
    if (m_keeps_other_recorder_settings)
    {
        m_last_error = vgf::WARN_SETTINGS_RECORDER_MISMATCH;
        return m_last_error;
    }
    m_current_max_speed = static_cast<float>(m_acq_settings.m_speed);
    if (!(m_current_max_speed > 0.0f) || !std::isfinite(m_current_max_speed))
    {
        m_last_error = vgf::ERR_NO_SAMPLING_RATE; // every time on the display divides by it
        return m_last_error;
    }
    if (displayWidth < 10.0 / m_current_max_speed)
        displayWidth = 10.0 / m_current_max_speed;
    m_display_points = displayWidth * m_acq_settings.m_speed;

    ShowStatus(_("Checking Device"));
    ShowProgress(0);
    WriteDiagnosticLog(wxString::Format(wxT("CDataModule::Start:m_current_max_speed = %f, m_display_points = %f, m_record = %d \n"),
                         m_current_max_speed, m_display_points, GetRecordState()));

    m_mark_message.Reset();
    if (!continuation)
        m_acq_settings.m_start_delay_samples = 0;
    PrepareDevices();
    if (m_online_buffer_length > 0 && m_display_points > m_online_buffer_length)
    {
        m_display_points = m_online_buffer_length;
        displayWidth = m_display_points / m_acq_settings.m_speed;
    }
    m_display_width = displayWidth;
    m_display_time = displayWidth;

    if (m_last_error == 0)
    {
        const wxString folder = GetBlockFilesFolder();
        if (!wxFileName::DirExists(folder) && !wxFileName::Mkdir(folder, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL))
        {
            m_last_error = vgf::ERR_CREATING_APP_FOLDER;
            return m_last_error;
        }

        ShowStatus(_("Starting Acquisition"));
        ShowProgress(0);
        const uint32_t blocks = (m_acq_settings.m_recording_index >> 16) + 1;
        m_acq_settings.m_recording_index = ((blocks & 0xFFFF) << 16) | 1;
        m_online_block.GetAcquisitionSettings().m_recording_index = m_acq_settings.m_recording_index;
        // What the display showed before, put back when the start fails.
        CMarkList shownBefore;
        const int32_t markBlockBefore = DisplayState().m_mark_block;
        {
            CSweepMarkAccess access = DisplayState().LockSweepsAndMarks();
            shownBefore.swap(m_mark_list);
        }
        AppendRecordingBlock();
        m_pc_user_name = wxGetUserId();
        m_acq_settings.m_pc_user_name = m_pc_user_name;
        // A recording killed before its first stop is recovered with the settings
        // it was made with (its channels, titles and views), not those stored before.
        if ((recordMode & RECORD_TO_FILE) != 0 && !continuation && m_recovery_store && !IsAcquiring())
            m_recovery_store();

        const int mode = m_acq_settings.m_acquisition_mode;
        switch (mode)
        {
        case MODE_CHART:
            m_acq_settings.m_num_sweeps = 1;
            m_last_error = StartChartAcquisition(recordMode);
            Audit(wxT("Recording Started: Chartmode"));
            break;
        case MODE_SCOPE_REPETITIVE:
            m_sweeps_left = 0;
            m_last_error = StartScopeRepetitiveAcquisition(recordMode);
            Audit(wxT("Recording Started: Scope Rpetitive"));
            break;
        case MODE_SCOPE_MULTIPLE:
        case MODE_SCOPE_AVERAGED:
            m_sweeps_left = m_acq_settings.m_num_sweeps;
            m_last_error = StartScopeMultipeSweepAcquisition(recordMode);
            Audit(wxT("Recording Started: Scope mode"));
            break;
        case MODE_MULTIPLE_CHART:
            if (!continuation)
                m_sweeps_left = m_acq_settings.m_num_sweeps;
            m_last_error = StartChartAcquisition(recordMode);
            Audit(wxT("Recording Started: multiple Chartmode"));
            break;
        default:
            // No start routine: nothing may stay behind of the block just added.
            m_last_error = vgf::ERR_FUNCTION_NOT_SUPPORTED;
            break;
        }

        if (m_last_error != 0)
        {
            // A failed start leaves no empty block behind and no devices running.
            m_record.fetch_and(~RECORD_ACQUIRING, std::memory_order_acq_rel);
            m_recording_block = nullptr;
            m_block_list.back().EndRecording(m_display_channels);
            m_block_list.pop_back();
            m_acq_settings.m_recording_index -= 0x10000;
            DisplayState().m_mark_block = markBlockBefore;
            CSweepMarkAccess access = DisplayState().LockSweepsAndMarks();
            m_mark_list.swap(shownBefore);
        }
        else
        {
            m_first_block_of_run = static_cast<int>(m_block_list.size()) - 1;
            ShowProgress(100);
            const bool recordsNow = (GetRecordState() & RECORD_TO_FILE) != 0 && m_acq_settings.m_start_delay_samples <= 0;
            PostEvent(recordsNow ? wxEVT_RECORDING_STARTED : wxEVT_ACQUISITION_STARTED);
            ShowStatus(_("Acquiring Data"));
            ShowProgress(0);
            // A preview keeps no samples: only a recording changes the document.
            if ((GetRecordState() & RECORD_TO_FILE) != 0)
                m_modified_flags |= MODIFIED_DOCUMENT;
        }
    }
    WriteDiagnosticLog(wxString::Format(wxT("CDataModule::Start:m_last_error = %d, m_record = %x \n"), m_last_error,
                         GetRecordState()));
    return m_last_error;
}

int CDataModule::StartChartAcquisition(int recordMode)
{
    return StartRoutine(recordMode, true);
}

int CDataModule::StartScopeMultipeSweepAcquisition(int recordMode)
{
    WriteDiagnosticLog(wxT("CDataModule::StartScopeMultipeSweepAcquisition entered\n"));
    StartSweepTimer();
    return StartRoutine(recordMode, false);
}

int CDataModule::StartScopeRepetitiveAcquisition(int recordMode)
{
    m_acq_settings.m_sweep_delay = 0.0f;
    m_acq_settings.m_save_every_blocks = 0;
    return StartRoutine(recordMode, false);
}

int CDataModule::StartRoutine(int recordMode, bool chart)
{
    COnlineBlock* block = GetRecordingBlock();
    if (block == nullptr)
        return vgf::ERR_INVALID_BLOCK;
    if (chart)
    {
        ShowProgress(10);
        StartSweepTimer();
    }
    m_record.store(recordMode & ~RECORD_ACQUIRING, std::memory_order_release);
    // A fresh run: frames left by a full block of an earlier one are not its own.
    m_seam_frame_count = 0;
    m_seam_mark_position = -1;
    const int result = SetUpRecordingBlock(*block, static_cast<int>(m_block_list.size()) - 1, chart);
    if (result != 0)
        return result;
    ShowProgress(40);
    return StartDevicesAndWorker(*block, chart);
}

namespace
{
// The most samples per channel a recorded block holds: CDataChannel::MAX_SAMPLE_COUNT,
// unless a test (or a tester, through VGF_BLOCK_SAMPLE_LIMIT) asks for fewer.
int32_t BlockSampleLimit(int32_t forTesting)
{
    if (forTesting > 0)
        return forTesting;
    wxString value;
    long samples = 0;
    if (wxGetEnv(wxT("VGF_BLOCK_SAMPLE_LIMIT"), &value) && value.ToCLong(&samples) && samples > 0 &&
        samples < CDataChannel::MAX_SAMPLE_COUNT)
        return static_cast<int32_t>(samples);
    return static_cast<int32_t>(CDataChannel::MAX_SAMPLE_COUNT);
}
} // namespace

int CDataModule::SetUpRecordingBlock(COnlineBlock& block, int index, bool chart)
{
    const wxString folder = GetBlockFilesFolder() + wxFileName::GetPathSeparator() + wxString::Format("blk%d", index);
    int result = block.SetupChannels(m_acq_settings, folder, static_cast<int32_t>(m_display_points),
                                     m_display_channels, m_record, m_online_buffer_length, this,
                                     m_acq_settings.m_acquisition_mode);
    ShowProgress(20);
    if (result != 0)
        return result;
    // The stores' files take the disk only above the room they leave to the buffer
    // files: on a small disk the buffer files alone fill it.
    m_disk_watch.Start(
        block.GetWorkingFolder(), CDiskRoomWatch::RecordingBytesPerSecond(m_acq_settings.m_speed, block.GetRealCount(), 0),
        CDiskRoomWatch::RecordingBytesPerSecond(m_acq_settings.m_speed, 0, block.GetRealCount() + block.GetComputedCount()),
        CSampleStore::DiskReserveFor(std::string(block.GetWorkingFolder().utf8_str())));
    block.SetSampleLimitForTesting(BlockSampleLimit(m_block_sample_limit_for_testing));

    m_acq_settings.m_num_points = 0;
    m_num_points.store(0, std::memory_order_release);
    block.SetBlockNumber(index);
    if (chart)
        block.SetStartTime();
    if (m_block_list.size() == 1)
    {
        m_start_time = block.GetStartTime();
        m_acq_settings.m_start_time = m_start_time;
    }
    const size_t devices = std::max<size_t>(1, m_acq_module->GetDevices().size());
    try
    {
        m_read_buffer.assign(devices * static_cast<size_t>(m_read_buffer_per_device), 0.0f);
    }
    catch (const std::bad_alloc&)
    {
        return vgf::ERR_INSUFFICIENT_MEMORY;
    }
    if (chart)
        ShowStatus(_("Resizing online Buffers: Done"));
    return 0;
}

int CDataModule::StartDevicesAndWorker(COnlineBlock& block, bool chart)
{
    // A programme a recorder refused would leave the recording without its
    // stimulus: the recording does not start, and the refusal is the result.
    int result = vgf::RESULT_OK;
    if (m_acq_settings.m_start_outputs != 0 &&
        m_acq_module->StartDacs(0xFFFFFFFFu, true, true) == vgf::ERR_STIM_BLOCK_WRITE)
        result = vgf::ERR_STIM_BLOCK_WRITE;
    if (chart)
        ShowStatus(_("Acquisition Module: Starting Recording"));
    int pressure = -1;
    if (result == vgf::RESULT_OK)
        result = m_acq_module->StartAcquisition(m_acq_settings.m_start_outputs, nullptr, pressure, m_ext_devices);
    m_acq_settings.SetStartBarometricPressure(pressure);
    block.GetAcquisitionSettings().SetStartBarometricPressure(pressure);
    ShowProgress(60);
    if (result != 0)
    {
        m_acq_module->Stop(); // devices that did start are stopped again
        if (chart)
            ShowStatus(_("Acquisition Module: Recording not started"));
        ShowProgress(0);
        return result;
    }
    if (chart)
        ShowStatus(_("Acquisition Module: Recording Started"));
    return LaunchRecordingWorker(block, chart);
}

int CDataModule::LaunchRecordingWorker(COnlineBlock& block, bool chart, bool sameRun)
{
    block.SetDeviceLatency(CAcquisitionModule::GetPublishedFramesPerRead());
    m_recording_block = &block;
    // The live charts draw as many samples as the display length says; the one
    // left by an empty or reviewed document would show the wrong part of the ring.
    DisplayState().ChangeDisplayLength(static_cast<int32_t>(m_online_buffer_length),
                                       static_cast<int32_t>(m_display_points));
    m_follow_points.store(static_cast<int32_t>(m_display_points), std::memory_order_release);
    m_frames_since_flush = 0;
    // Calibrations of a run that ended without finishing its block are not this block's.
    m_recording_calibrations.clear();
    m_recording_definitions.clear();
    const int result = LaunchWorker(m_record.load(std::memory_order_acquire), sameRun);
    if (result != 0)
    {
        m_recording_block = nullptr;
        m_acq_module->Stop();
        if (chart)
            ShowStatus(_("Acquisition Module: Recording not started"));
        ShowProgress(0);
        return result;
    }
    if (chart)
        ShowStatus(_("Acquisition Thread: Recording Started"));
    ShowProgress(80);
    block.AttachDisplayChannels(m_online_buffer_length, m_display_channels);
    if (chart)
        ShowStatus(_("Start Displaying online data"));
    ShowProgress(0);
    return 0;
}

int CDataModule::RestartScopeSweepAcquisition(int recordFlags)
{
    WriteDiagnosticLog(wxT("CDataModule::StartScopeMultipeSweepAcquisition entered\n"));
    StartSweepTimer();
    COnlineBlock* block = GetRecordingBlock();
    if (block == nullptr)
        return m_last_error = vgf::ERR_INVALID_BLOCK;
    m_record.store(recordFlags & ~RECORD_ACQUIRING, std::memory_order_release);
    m_last_error = block->SetupTrigger(m_record);
    ShowProgress(20);
    if (m_last_error == 0)
    {
        m_acq_settings.m_num_points = 0;
        m_num_points.store(0, std::memory_order_release);
        const size_t devices = std::max<size_t>(1, m_acq_module->GetDevices().size());
        try
        {
            m_read_buffer.assign(devices * static_cast<size_t>(m_read_buffer_per_device), 0.0f);
        }
        catch (const std::bad_alloc&)
        {
            m_last_error = vgf::ERR_INSUFFICIENT_MEMORY;
        }
        ShowProgress(40);
        if (m_last_error == 0)
            m_last_error = StartDevicesAndWorker(*block, false);
    }
    ShowProgress(0);
    return m_last_error;
}

int CDataModule::StartNextSweep(int partsLeft)
{
    m_sweeps_left = partsLeft;
    double width = m_display_points / m_current_max_speed;
    m_acq_settings.m_start_delay_samples = RemainingSweepDelaySamples();
    StartSweepTimer();
    return Start(RECORD_TO_FILE, width, true, wxString());
}

void CDataModule::StartSweepTimer()
{
    m_sweep_start_ms = SweepClockNow();
}

long CDataModule::SweepTimerMs() const
{
    return static_cast<long>(SweepClockNow() - m_sweep_start_ms);
}

int64_t CDataModule::SweepClockNow() const
{
    if (m_sweep_clock)
        return m_sweep_clock();
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

int32_t CDataModule::RemainingSweepDelaySamples()
{
    const long elapsed = SweepTimerMs();
    const double speed = m_acq_settings.m_speed;
    if (!(speed > 0.0))
        return 0;
    const float recorded = std::trunc(static_cast<float>(m_acq_settings.m_num_points / speed));
    const long target = static_cast<long>((recorded + m_acq_settings.m_sweep_delay) * 1000.0f);
    const long remaining = (target - elapsed) / 1000;
    const double samples = static_cast<double>(remaining) * speed;
    if (!(samples > 0.0))
        return 0;
    return static_cast<int32_t>(std::min<double>(samples, std::numeric_limits<int32_t>::max()));
}

bool CDataModule::WaitBetweenSweeps()
{
    const double speed = m_acq_settings.m_speed;
    const float recorded = speed > 0.0 ? std::trunc(static_cast<float>(m_acq_settings.m_num_points / speed)) : 0.0f;
    const long end = static_cast<long>((recorded + m_acq_settings.m_sweep_delay) * 1000.0f);
    // The delay counts from the end of the sweep's whole seconds: the status
    // shows the seconds waited of it, not the time since the sweep began.
    const long delayMs = end - static_cast<long>(recorded * 1000.0f);
    const int delay = static_cast<int>(m_acq_settings.m_sweep_delay);
    m_cancel_sweep_delay = false;
    m_in_sweep_delay = true;
    bool go = true;
    bool waited = false;
    for (long elapsed = SweepTimerMs(); elapsed < end; elapsed = SweepTimerMs())
    {
        // The wait (or a Stop called from the events it processes) may cancel.
        waited = waited || m_sweep_delay_wait;
        if (m_sweep_delay_wait && !m_sweep_delay_wait(elapsed, end))
            go = false;
        if (!go || m_cancel_sweep_delay)
            break;
        const long sinceSweep = std::clamp<long>(elapsed - (end - delayMs), 0, std::max(0L, delayMs));
        ShowStatus(wxString::Format(_("Delay Between Sweeps: %d of %d sec"), static_cast<int>(sinceSweep / 1000), delay));
        if (delay >= 1)
            ShowProgress(static_cast<int>(sinceSweep * 100 / delayMs));
        if (!m_sweep_delay_wait)
            wxMilliSleep(20);
    }
    go = go && !m_cancel_sweep_delay;
    if (waited && m_sweep_delay_ended)
        m_sweep_delay_ended();
    m_in_sweep_delay = false;
    m_cancel_sweep_delay = false;
    return go;
}

void CDataModule::OnPartMultipleSweepAcquired(int& partsOut)
{
    WriteDiagnosticLog(wxString::Format(wxT("CDataModule::OnPartMultipleSweepAcquired: sweeps_left = %d \n"), m_sweeps_left));
    --m_sweeps_left;
    partsOut = 0;
    double width = m_display_points / m_current_max_speed;
    const int mode = m_acq_settings.m_acquisition_mode;

    if (mode == MODE_CHART || mode == MODE_MULTIPLE_CHART)
    {
        Stop(true);
        if (m_sweeps_left <= 0)
            return;
        const int saveEvery = m_acq_settings.m_save_every_blocks;
        if (saveEvery != 0 && static_cast<int>(m_acq_settings.m_recording_index >> 16) >= saveEvery)
        {
            partsOut = m_sweeps_left;
            return;
        }
        m_acq_settings.m_start_delay_samples = RemainingSweepDelaySamples();
        StartSweepTimer();
        Start(RECORD_TO_FILE, width, true, wxString());
        return;
    }

    const bool sameBlock = mode == MODE_SCOPE_REPETITIVE || mode == MODE_SCOPE_AVERAGED;
    if (mode != MODE_SCOPE_REPETITIVE && m_sweeps_left <= 0)
    {
        Stop(true);
        return;
    }
    Stop(false);
    m_mark_message.Reset();
    PrepareDevices();
    if (!sameBlock)
        AppendRecordingBlock();

    if (!WaitBetweenSweeps())
    {
        // Cancelled: the run ends without the part that was never recorded.
        if (!sameBlock && !m_block_list.empty())
            m_block_list.pop_back();
        else if (COnlineBlock* block = GetRecordingBlock(); block != nullptr && sameBlock)
            FinishRecordingBlock(*block, true);
        m_sweeps_left = 0;
        if (mode == MODE_SCOPE_MULTIPLE)
            CreateRunSweepGroup();
        UpdateBlockList();
        NoteDocumentChange();
        ShowProgress(100);
        ShowStatus(_("Analysis Mode"));
        ShowProgress(0);
        PostEvent(wxEVT_RECORDING_STOPPED);
        return;
    }

    ShowStatus(_("Starting Sweep"));
    StartSweepTimer();
    int result = 0;
    if (sameBlock)
    {
        result = RestartScopeSweepAcquisition(RECORD_TO_FILE);
        // A sweep that cannot start ends the run: the open block is closed with what it holds.
        if (COnlineBlock* block = GetRecordingBlock(); result != 0 && block != nullptr)
        {
            FinishRecordingBlock(*block, true);
            UpdateBlockList();
        }
    }
    else
    {
        m_acq_settings.m_recording_index += 1;
        result = StartScopeMultipeSweepAcquisition(RECORD_TO_FILE);
        if (result != 0 && !m_block_list.empty())
        {
            m_block_list.back().EndRecording(m_display_channels);
            m_block_list.pop_back();
        }
    }
    if (result == 0)
    {
        WriteDiagnosticLog(wxT("CDataModule::OnPartMultipleSweepAcquired: After StartScopeMultipeSweepAcquisition \n"));
        ShowProgress(100);
        PostEvent(wxEVT_RECORDING_STARTED);
        ShowStatus(_("sending start event"));
        ShowProgress(0);
        m_modified_flags |= 1;
    }
    WriteDiagnosticLog(wxT("CDataModule::OnPartMultipleSweepAcquired: Exit \n"));
}

void CDataModule::NoteDocumentChange()
{
    m_modified_flags |= MODIFIED_DOCUMENT;
    if (m_recovery_store && !IsAcquiring())
        m_recovery_store();
}

void CDataModule::NoteBlockEdit(CBlock& block)
{
    if (block.StoreEditsInFolder() != vgf::RESULT_OK)
        WriteDiagnosticLog(wxT("CDataModule::NoteBlockEdit: ") + GetErrorText(vgf::ERR_OPEN_FILE_WRITE) + wxT(": ") +
                           block.GetWorkingFolder() + wxT("\n"));
    NoteDocumentChange();
}

void CDataModule::CreateRunSweepGroup()
{
    CSweepGroup group;
    group.SetGroupName(wxString::Format(_("Group%d"), static_cast<int>(m_sweep_groups.size()) + 1));
    const int last = static_cast<int>(m_block_list.size()) - 1;
    for (int i = std::max(0, m_first_block_of_run); i <= last; ++i)
        group.AddSweep(i);
    m_sweep_groups.push_back(group);
    WriteDiagnosticLog(wxT("\tCDataModule::Stop :  Groups Created\n"));
}

int CDataModule::FinishRecordingBlock(COnlineBlock& block, bool readBack)
{
    // Calibrations made while recording: the block's units settings take them, and
    // a channel whose worker saw no sample since then is rescaled here.
    for (const RecordingCalibration& change : m_recording_calibrations)
        block.SetCalibration(change.units, change.kind, change.index, false);
    m_recording_calibrations.clear();
    int result = block.EndRecording(m_display_channels);
    // Definitions changed while recording: a hand-over the worker did not take
    // counts from the block's end, and the block's own settings carry the change.
    block.SettleComputedReplacements();
    auto& ownDefinitions = block.GetAcquisitionSettings().m_comp_channels;
    auto& ownUnits = block.GetAcquisitionSettings().m_comp_settings;
    for (const RecordingDefinition& change : m_recording_definitions)
        if (change.index < ownDefinitions.size())
        {
            ownDefinitions[change.index] = change.definition;
            // Not the slope and offset: the calibrations above keep those.
            if (change.index < ownUnits.size() && change.index < m_acq_settings.m_comp_settings.size())
            {
                CChannelUnitsSettings units = m_acq_settings.m_comp_settings[change.index];
                units.SetSlope(ownUnits[change.index].GetSlope());
                units.SetOffset(ownUnits[change.index].GetOffset());
                ownUnits[change.index] = units;
            }
        }
    m_recording_definitions.clear();
    if (readBack)
    {
        const int readResult = ReadBackBufferFiles(block);
        if (result == 0)
            result = readResult;
    }
    block.KeepRecordedComputedChannels(m_acq_settings);
    return result;
}

int CDataModule::StartDeviceTest()
{
    if (IsAcquiring() || m_thread)
        return vgf::ERR_RECORDING_MUST_STOP;
    // The worker tests one device only; with none or several it would run a
    // recording step with the raised mode and leave the mode raised.
    const size_t devices = m_acq_module->GetDevices().size();
    if (devices == 0)
        return vgf::ERR_NO_DEVICE;
    if (devices != 1)
        return vgf::ERR_FUNCTION_NOT_SUPPORTED;
    WriteDiagnosticLog(wxT("Testing Device \n"));
    // The worker takes the raised mode from here; the settings keep the user's
    // mode, which the window reads while the test runs.
    m_device_test_mode.store(m_acq_settings.m_acquisition_mode + CDataModuleThread::HARDWARE_TEST_MODE_OFFSET,
                             std::memory_order_release);
    m_recording_block = nullptr;
    const int result = LaunchWorker(RECORD_HARDWARE_TEST);
    if (result != 0)
        m_device_test_mode.store(NO_DEVICE_TEST, std::memory_order_release);
    return result;
}

int CDataModule::RunWorkerForTesting(int recordState)
{
    if (IsAcquiring() || m_thread)
        return vgf::ERR_RECORDING_MUST_STOP;
    return LaunchWorker(recordState);
}

int CDataModule::Stop(bool endOfRun)
{
    WriteDiagnosticLog(wxT("CDataModule::Stop() entered\n"));
    m_run_flag.store(false, std::memory_order_release);
    Audit(wxT("Stop Recording"));
    if (m_in_sweep_delay && endOfRun)
        m_cancel_sweep_delay = true; // a stop during the delay between sweeps ends the run there
    if (!IsAcquiring())
    {
        EndWorker();
        SettleOutputRequests();
        WriteDiagnosticLog(wxT("CDataModule::Exiting Not Recording\n"));
        return 0;
    }
    EndWorker();
    SettleOutputRequests();
    ShowStatus(_("Stopping Acquisition"));
    ShowProgress(0);

    int result = 0;
    const int record = GetRecordState();
    const int mode = m_acq_settings.m_acquisition_mode;
    // A preview that became a recording has the bit by now.
    const bool recorded = (record & RECORD_TO_FILE) != 0 || mode == MODE_SCOPE_MULTIPLE;
    COnlineBlock* block = m_recording_block;
    m_recording_block = nullptr;
    if ((record & 0x100) == 0)
    {
        // The worker has ended: what it did not take is carried out here, so a
        // mark asked for just before the stop is not lost.
        if (block != nullptr && (record & RECORD_TO_FILE) != 0)
        {
            CDeviceMark none;
            m_recording_block = block;
            AddPendingMarks(none, 0);
            m_recording_block = nullptr;
        }
        DrainOutputChanges();
        m_mark_message.Reset();
        ShowProgress(20);
        // Without a device (a worker run alone) there is nothing to stop.
        if (m_acq_module->GetDeviceCount() > 0)
            result = m_acq_module->Stop();
        // Output changes the worker applied: the settings list follows the devices again.
        m_acq_module->UpdateDacSettings(m_acq_settings.m_output_settings);
        ShowStatus(_("Stopping Hardware..."));
        WriteDiagnosticLog(wxT("\tCDataModule::Stop :  Stopping Hardware...\n"));
        ShowProgress(30);

        if (block != nullptr && !m_block_list.empty())
        {
            const bool keepOpen = !endOfRun && (mode == MODE_SCOPE_REPETITIVE || mode == MODE_SCOPE_AVERAGED);
            if (!keepOpen)
            {
                // The samples went to the buffer files; the block holds them again from here on.
                const int finish = FinishRecordingBlock(*block, (record & RECORD_TO_FILE) != 0);
                if (result == 0)
                    result = finish;
            }
            ShowStatus(wxT("After m_block_list.back().Stop"));
            if ((record & RECORD_TO_FILE) != 0)
            {
                const double rate = block->GetRate();
                if (rate > 0.0 && block->GetPointCount() > 0)
                {
                    ShowProgress(50);
                    ShowStatus(_("Reading Data from BufferFile"));
                    m_acq_settings.m_num_points = block->GetPointCount();
                    WriteAcquisitionSettingsFile();
                    ShowProgress(80);
                    if (!keepOpen)
                        block->UpdateSampleCount(true);
                }
                else if (!keepOpen)
                {
                    m_block_list.pop_back();
                    if (!endOfRun && (m_acq_settings.m_recording_index & 0xFFFF) <= 1)
                        wxLogError("%s", GetErrorText(vgf::ERR_NO_DATA_RECORDED));
                }
            }
            else
            {
                m_block_list.pop_back();
                m_acq_settings.m_recording_index -= 0x10000;
            }
            ShowStatus(_("Updating Blocks..."));
            WriteDiagnosticLog(wxT("\tCDataModule::Stop :  Before UpdateBlockList\n"));
            UpdateBlockList();
            if (!m_block_list.empty())
                m_num_points.store(m_block_list.back().GetPointCount(), std::memory_order_release);
        }
    }
    // The output units are opened again by the next request.
    if (m_wt1_device->Close() != 0)
        wxLogWarning("%s", _("The digital-output unit could not be closed."));
    ShowStatus(_("Stopping Acquisition Thread"));
    m_record.store(0, std::memory_order_release);
    m_step_requests.store(0, std::memory_order_release);

    if (endOfRun)
    {
        if (mode == MODE_SCOPE_MULTIPLE)
            CreateRunSweepGroup();
        // The run's group and the block's marks are what a recovery would miss. A
        // preview kept nothing (its block is gone): nothing to save or recover.
        if (recorded)
            NoteDocumentChange();
        ShowProgress(100);
        ShowStatus(_("Analysis Mode"));
        ShowProgress(0);
        PostEvent(wxEVT_RECORDING_STOPPED);
    }
    WriteDiagnosticLog(wxT("\tCDataModule::Stop :  wxPostEvent Recording Stopped\n"));
    ShowStatus(_("Acquisition Thread Stopped"));
    if (recorded)
        m_modified_flags |= MODIFIED_DOCUMENT;
    ShowProgress(0);
    m_display_paused.store(false, std::memory_order_release);
    WriteDiagnosticLog(wxT("\tCDataModule::Stop :  Exit\n"));
    ShowStatus(wxString());

    const int endCode = m_end_code.load(std::memory_order_acquire);
    if (endCode > 0 && endCode != vgf::ERR_RECORDING_MUST_STOP)
        m_last_error = endCode;
    else
        m_last_error = result;
    return result;
}

void CDataModule::WriteAcquisitionSettingsFile()
{
    const wxString path = GetBlockFilesFolder() + wxFileName::GetPathSeparator() + wxT("acq_setting.txt");
    // On a full disk every write of the stream would log a line of its own, and
    // the stop's message drowned among them: the one line in the log says it.
    wxLogNull quiet;
    wxFileOutputStream stream(path);
    if (!stream.IsOk() || m_acq_settings.WriteSettings(stream, m_display_time, -1, -1) != 0 || !stream.Close())
        WriteDiagnosticLog(wxT("CDataModule::Stop: ") + GetErrorText(vgf::ERR_OPEN_FILE_WRITE) + wxT(": ") + path + wxT("\n"));
}

void CDataModule::ApplyMarkEntries(std::vector<MarkTimeEntry> entries)
{
    const bool acquiring = IsAcquiring();
    const COnlineBlock* recording = acquiring ? GetRecordingBlock() : nullptr;
    double start = 0.0;
    for (COnlineBlock& block : m_block_list)
    {
        // The worker owns the recording block's marks until the stop.
        if (&block == recording)
            break;
        block.UpdateMarks(entries, start);
    }
    if (!acquiring)
        UpdateBlockList();
}

void CDataModule::UpdateBlockList()
{
    // Blocks or marks changed by anything but a find run's own steps: the run's
    // indexes of the marks may no longer hold.
    CloseFindRun();
    m_block_list.sort([](const COnlineBlock& a, const COnlineBlock& b) { return a.GetBlockNumber() < b.GetBlockNumber(); });
    m_total_time = 0.0;
    m_last_block_start = 0.0;
    m_all_marks.clear();
    m_block_titles.clear();
    m_max_block_rate = 0.0f;
    m_max_sweep_time = 0.0;
    if (!m_block_list.empty())
    {
        m_start_time = m_block_list.front().GetStartTime();
        m_acq_settings.m_start_time = m_start_time;
    }
    for (COnlineBlock& block : m_block_list)
    {
        block.UpdateSampleCount(false);
        m_last_block_start = m_total_time;
        block.CollectMarks(m_all_marks, m_total_time);
        m_block_titles.Add(block.GetTitle());
        const double rate = block.GetRate();
        if (rate > m_max_block_rate)
            m_max_block_rate = static_cast<float>(rate);
        if (rate > 0.0)
            m_max_sweep_time = std::max(m_max_sweep_time, block.GetPointCount() / rate);
    }
    UpdateVideoReferences();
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
        if (!wxFileName::FileExists(channel->BufferFilePath(folder)) && !channel->SavesFromStore())
            continue;
        int count = channel->GetSampleCount();
        // A store that already holds exactly the file's samples is kept; reading
        // them again would only cost the time. So is one whose file lacks samples
        // (a full disk): the store is then the recording, and the file only its start.
        if (!channel->StoreMatchesBufferFile(folder) && !channel->SavesFromStore())
        {
            channel->ClearData();
            const int r = channel->ReadChannelFile(folder, count, m_progress_sink);
            if (r != 0 && result == 0)
                result = r;
        }
        if (shortest < 0 || count < shortest)
            shortest = count;
    }
    if (shortest >= 0)
        block.SetPointCount(shortest);
    return result;
}

void CDataModule::RebuildTotalTime()
{
    // Reads the blocks only: safe while the worker records into the last one.
    m_total_time = 0.0;
    m_last_block_start = 0.0;
    for (COnlineBlock& block : m_block_list)
    {
        m_last_block_start = m_total_time;
        m_total_time += block.GetDurationSeconds();
    }
}

// ---------------------------------------------------------------------------
// Requests from the user interface

void CDataModule::RequestStartDacs(int mask)
{
    if (IsAcquiring())
        m_start_dacs_request.fetch_or(static_cast<uint32_t>(mask), std::memory_order_acq_rel);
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
    // A frozen display: the mark goes where the user sees it, at the cursor.
    if (m_display_paused.load(std::memory_order_acquire))
        return AddMark(text, channel);
    if (position < 0)
    {
        const double now = static_cast<double>(m_num_points.load(std::memory_order_acquire)) +
                           CAcquisitionModule::GetPublishedFramesPerRead();
        const double at = (-static_cast<double>(position) - 1.0) * m_acq_settings.m_speed / 1000.0 + now;
        // A delay that lands beyond any sample number makes no mark.
        if (!(at >= 0.0 && at <= static_cast<double>(INT32_MAX)))
            return vgf::ERR_INVALID_MARK;
        position = static_cast<int>(at);
    }
    const int result = m_mark_message.PostMark(text, channel, position, kind);
    if (result == 0)
        WriteAuditTrail(3, _("Added Mark") + wxT(": ") + text);
    return result;
}

int CDataModule::AddMark(const wxString& text, int channel)
{
    int32_t first = -1;
    int32_t second = -1;
    DisplayState().GetCursorIndexRange(&first, &second);
    if (first < 0)
        return vgf::ERR_NO_CURSOR_FOR_MARK;
    WriteAuditTrail(3, _("Added Mark") + wxT(": ") + text);
    double t = m_current_max_speed > 0.0f ? first / static_cast<double>(m_current_max_speed) + m_display_start : 0.0;
    // While recording, the recording block belongs to the worker.
    const COnlineBlock* recording = IsAcquiring() ? m_recording_block : nullptr;
    m_total_time = 0.0;
    m_all_marks.clear();
    int result = 0;
    bool placed = false;
    COnlineBlock* changed = nullptr;
    for (COnlineBlock& block : m_block_list)
    {
        if (&block == recording)
            break;
        const double rate = block.GetRate();
        const double duration = rate > 0.0 ? block.GetPointCount() / rate : 0.0;
        if (!placed)
        {
            if (t < duration)
            {
                result = block.AddMarkAtTime(text, t, channel);
                placed = true;
                if (result == vgf::RESULT_OK)
                    changed = &block;
            }
            else
            {
                t -= duration;
            }
        }
        block.CollectMarks(m_all_marks, m_total_time);
    }
    // A mark is part of the recording: unsaved, it is a change.
    if (changed != nullptr)
        NoteBlockEdit(*changed);
    return result;
}

namespace
{
// The index-th mark of the shown list that has no channel and a text: the
// numbering of the mark labels below the charts.
const CMark* FindOpenMark(const CMarkList& marks, int index)
{
    int counter = -1;
    for (const CMark& entry : marks)
        if (entry.GetPosition() < 0 && entry.GetWidth() > 0 && ++counter == index)
            return &entry;
    return nullptr;
}
} // namespace

int CDataModule::DeleteMark(int index)
{
    const CMark* chosen = FindOpenMark(m_mark_list, index);
    if (chosen != nullptr && chosen->GetBlockNumber() >= 0 && !IsAcquiring())
    {
        const int32_t blockNumber = chosen->GetBlockNumber();
        const int32_t id = chosen->GetMarkId();
        for (COnlineBlock& block : m_block_list)
            if (block.DeleteMark(blockNumber, id) == 0)
            {
                NoteBlockEdit(block);
                return 0;
            }
    }
    // Nothing deleted: the all-blocks list is rebuilt all the same.
    const COnlineBlock* recording = IsAcquiring() ? m_recording_block : nullptr;
    m_total_time = 0.0;
    m_last_block_start = 0.0;
    m_all_marks.clear();
    for (COnlineBlock& block : m_block_list)
        if (&block != recording)
            block.CollectMarks(m_all_marks, m_total_time);
    return 0;
}

int CDataModule::SetMarkPosition(int index, int channel, double position)
{
    if (IsDiagnosticLogOn())
        WriteDiagnosticLog(wxString::Format(
            wxS("CDataModule::SetMarkPosition Enter :mark_index = %d ,mapped_ch_index = %d, ch_ypos = %f\n"), index,
            channel, position));
    if (IsAcquiring())
        return vgf::ERR_RECORDING_MUST_STOP;
    const CMark* chosen = FindOpenMark(m_mark_list, index);
    if (!chosen)
        return vgf::ERR_INVALID_MARK;
    const int32_t blockNumber = chosen->GetBlockNumber();
    const int32_t id = chosen->GetMarkId();
    for (COnlineBlock& block : m_block_list)
        if (block.SetMarkPosition(blockNumber, id, channel, position) == vgf::RESULT_OK)
        {
            NoteBlockEdit(block);
            // The shown list follows at once; the worker reads it under the lock.
            CSweepMarkAccess access = DisplayState().LockSweepsAndMarks();
            for (CMark& entry : m_mark_list)
                if (entry.GetBlockNumber() == blockNumber && entry.GetMarkId() == id)
                {
                    entry.SetChannel(channel);
                    entry.SetPosition(position);
                }
            return vgf::RESULT_OK;
        }
    return vgf::ERR_INVALID_MARK;
}

int CDataModule::SetMarkText(int index, const wxString& text)
{
    if (IsAcquiring())
        return 0;
    const CMark* chosen = FindOpenMark(m_mark_list, index);
    if (!chosen || chosen->GetBlockNumber() < 0)
        return 0;
    const int32_t blockNumber = chosen->GetBlockNumber();
    const int32_t id = chosen->GetMarkId();
    for (COnlineBlock& block : m_block_list)
        if (block.SetMarkText(blockNumber, id, text) == vgf::RESULT_OK)
        {
            NoteBlockEdit(block);
            break;
        }
    return 0;
}

void CDataModule::ResetMarkLocations()
{
    if (IsAcquiring())
        return;
    std::set<CBlock*> moved;
    {
        CSweepMarkAccess access = DisplayState().LockSweepsAndMarks();
        for (CMark& entry : m_mark_list)
        {
            for (COnlineBlock& block : m_block_list)
                if (block.SetMarkPosition(entry.GetBlockNumber(), entry.GetMarkId(), -1, -1.0) == vgf::RESULT_OK)
                {
                    if (entry.GetChannel() != -1 || entry.GetPosition() != -1.0)
                        moved.insert(&block);
                    break;
                }
            entry.SetChannel(-1);
            entry.SetPosition(-1.0);
        }
    }
    for (CBlock* block : moved)
        NoteBlockEdit(*block);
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

int CDataModule::PostOutputCommand(const CSequenceMessage::Command& command)
{
    if (IsAcquiring())
        return m_mark_message.PostCommand(command);
    return m_acq_module->ChangeOutputCommand(command);
}

// ---------------------------------------------------------------------------
// Acquisition steps (worker thread)

int CDataModule::SetOnlineCalcParameter(int number, int index, double value)
{
    const CKymOnlineCalcData* record = FindOnlineCalcSet(number);
    if (!record || index < 0 || static_cast<size_t>(index) >= record->m_parameters.size())
        return vgf::ERR_CHANNEL_INFO_UNAVAILABLE;
    return QueueOnlineCalcChange({number, index, value});
}

int CDataModule::OnlineCalcRangeChanged(int number)
{
    if (!FindOnlineCalcSet(number))
        return vgf::ERR_CHANNEL_INFO_UNAVAILABLE;
    return QueueOnlineCalcRanges(number, nullptr);
}

int CDataModule::QueueOnlineCalcRanges(int number, const CChannelUnitsSettings* units)
{
    const CKymOnlineCalcData* record = FindOnlineCalcSet(number);
    int result = 0;
    int reference = 0;
    for (const CChannelUnitsSettings* range : {record->m_rangeSettings1, record->m_rangeSettings2})
    {
        ++reference;
        if (range == nullptr || (units != nullptr && range != units))
            continue;
        const int queued = QueueOnlineCalcChange({number, -1, 0.0, reference, range->GetTop(), range->GetBottom()});
        if (result == 0)
            result = queued;
    }
    return result;
}

int CDataModule::OnDisplayRangeChanged(int channel)
{
    const CChannelUnitsSettings* units = m_acq_settings.GetChannelSettings(channel);
    if (units == nullptr)
        return vgf::ERR_INVALID_CHANNEL;
    // Before a recording the functions and calculations are built from the ranges
    // as they are then; only a running one must be told.
    if (!IsAcquiring())
        return 0;
    int result = m_display_range_changes.Push({channel, units->GetTop(), units->GetBottom()})
                     ? 0
                     : vgf::ERR_INSUFFICIENT_MEMORY;
    for (int number = 1; static_cast<size_t>(number) <= m_online_calc_list.size(); ++number)
    {
        const int queued = QueueOnlineCalcRanges(number, units);
        if (result == 0)
            result = queued;
    }
    return result;
}

int CDataModule::QueueOnlineCalcChange(const OnlineCalcChange& change)
{
    if (!IsAcquiring())
    {
        ApplyOnlineCalcChange(change);
        return 0;
    }
    return m_online_calc_changes.Push(change) ? 0 : vgf::ERR_INSUFFICIENT_MEMORY;
}

void CDataModule::ApplyOnlineCalcChange(const OnlineCalcChange& change)
{
    if (change.number < 1 || static_cast<size_t>(change.number) > m_online_calc_list.size())
        return;
    CKymOnlineCalcData* record = m_online_calc_list[static_cast<size_t>(change.number) - 1];
    if (!record)
        return;
    if (change.index >= 0 && static_cast<size_t>(change.index) < record->m_parameters.size())
        record->m_parameters[static_cast<size_t>(change.index)] = change.value;
    if (m_recording_block && change.reference > 0)
        m_recording_block->SetOnlineCalculationRange(record, change.reference, change.top, change.bottom);
}

void CDataModule::DrainOutputChanges()
{
    CalibrationChange calibration;
    while (m_calibration_changes.Pop(calibration))
        if (m_recording_block)
            m_recording_block->SetPendingCalibration(calibration.kind, calibration.index, calibration.slope,
                                                     calibration.offset);
    DisplayRangeChange rangeChange;
    while (m_display_range_changes.Pop(rangeChange))
        if (m_recording_block)
            m_recording_block->TakeDisplayRange(rangeChange.channel, rangeChange.top, rangeChange.bottom);
    OnlineCalcChange calcChange;
    while (m_online_calc_changes.Pop(calcChange))
        ApplyOnlineCalcChange(calcChange);
    m_output_change_batch.clear();
    OutputParamChange change;
    while (m_output_change_batch.size() < m_output_change_batch.capacity() && m_output_changes.Pop(change))
        m_output_change_batch.push_back(change);
    if (!m_output_change_batch.empty())
        m_acq_module->ApplyOutputChanges(m_output_change_batch);
    CSequenceMessage::Command command;
    if (m_mark_message.PeekCommand(command))
    {
        const int stepped = m_acq_module->ChangeOutputCommand(command);
        if (stepped != vgf::RESULT_OK)
            WriteDiagnosticLog(wxString::Format(wxT("CDataModule: the output command failed (%d)\n"), stepped));
        m_mark_message.ReleaseCommand();
    }
}

void CDataModule::AddPendingMarks(const CDeviceMark& deviceMark, int frames)
{
    if (m_recording_block == nullptr)
        return;
    const bool recording = (m_record.load(std::memory_order_acquire) & RECORD_TO_FILE) != 0;
    if (!recording)
        return; // a user's request waits in its slot; a device mark of a preview has no sample
    CSequenceMessage::Mark request;
    if (m_mark_message.PeekMark(request))
    {
        m_recording_block->AddMark(request.text, request.channel, request.position, true, request.kind);
        m_mark_message.ReleaseMark();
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

int CDataModule::TakeStepRequests(bool openFiles)
{
    const int requests = m_step_requests.exchange(0, std::memory_order_acq_rel);
    if (requests == 0)
        return 0;
    if ((requests & STEP_REQUEST_RECORD) != 0 && openFiles &&
        (m_record.load(std::memory_order_acquire) & RECORD_TO_FILE) == 0 && m_recording_block != nullptr)
    {
        m_recording_block->StartRecording();
        // The preview's count is not the recording's: nothing is recorded yet.
        m_num_points.store(0, std::memory_order_release);
        PostEvent(wxEVT_RECORDING_STARTED);
    }
    // The stop bit travels as the record state's own stop bit.
    m_record.fetch_or(requests & (STEP_REQUEST_RECORD | STEP_REQUEST_STOP), std::memory_order_acq_rel);
    return requests;
}

void CDataModule::TakeOutputRequests()
{
    const uint64_t request = m_start_dacs_request.exchange(0, std::memory_order_acq_rel);
    const uint32_t start = static_cast<uint32_t>(request);
    const bool option = (request & START_REQUEST_FLAG) != 0;
    // A new output table is published before its start mask, so it is seen here
    // no later than the start it belongs to.
    if (std::vector<CDacChannelSettings>* table = m_pending_dac_table.exchange(nullptr, std::memory_order_acq_rel))
    {
        m_worker_dac_table.reset(table);
        m_acq_module->SetDacSettings(*m_worker_dac_table);
    }
    if (start != 0)
    {
        // A programme a recorder refused leaves its output silent: the user is told.
        if (const int started = m_acq_module->StartDacs(start, option, false); started != vgf::RESULT_OK)
            PostUserMessage(GetErrorText(started));
    }
    const int stop = m_stop_dacs_mask.exchange(0, std::memory_order_acq_rel);
    if (stop != 0)
        m_acq_module->StopDacs(static_cast<uint32_t>(stop));
}

void CDataModule::SettleOutputRequests()
{
    // No worker runs: what it did not take is settled here. The last table the
    // user applied goes to the devices (the stop reads the devices' settings back
    // and would lose it); a start or stop asked for that run is dropped, so that
    // it never fires outside it.
    if (std::unique_ptr<std::vector<CDacChannelSettings>> table{
            m_pending_dac_table.exchange(nullptr, std::memory_order_acq_rel)})
    {
        if (m_acq_module->GetDeviceCount() > 0)
            m_acq_module->SetDacSettings(*table);
    }
    m_start_dacs_request.store(0, std::memory_order_release);
    m_stop_dacs_mask.store(0, std::memory_order_release);
}

bool CDataModule::HasPendingOutputRequests() const
{
    return m_start_dacs_request.load(std::memory_order_acquire) != 0 ||
           m_stop_dacs_mask.load(std::memory_order_acquire) != 0 ||
           m_pending_dac_table.load(std::memory_order_acquire) != nullptr;
}

void CDataModule::FollowDisplay(uint32_t writePosition, int32_t count, int32_t filled)
{
    if (m_display_paused.load(std::memory_order_acquire))
        return;
    const int32_t points = m_follow_points.load(std::memory_order_acquire);
    DisplayState().m_online_filled = filled;
    CDisplayChannel::SetBufferStartIndex(static_cast<int32_t>(writePosition) - points, points, true, count - points);
}

void CDataModule::FlushBufferFilesOnSchedule(COnlineBlock& block, int frames)
{
    // Counted in recorded frames: at low rates a 64 KiB buffer would otherwise
    // hold minutes of samples that a crash of the program takes with it.
    m_frames_since_flush += frames;
    if (static_cast<double>(m_frames_since_flush) < m_acq_settings.m_speed)
        return;
    m_frames_since_flush = 0;
    // The block tells the user once in a message; the status line says it while
    // the recording goes on.
    const bool told = block.HasToldBufferFailure();
    if (m_buffer_flush_hook)
        m_buffer_flush_hook();
    if (!block.FlushBufferFiles() && !told)
        ShowStatus(block.BufferFailureStatus());
    // The disk's last room went to the buffer files: the stores of other blocks
    // give their files back too, on the thread they belong to.
    if (const uint64_t requests = CSampleStore::LeaveRequests(); requests != m_leave_requests_seen)
    {
        m_leave_requests_seen = requests;
        CallAfter(&CDataModule::LeaveSampleFilesOfIdleBlocks);
    }
    // The disk is looked at on the same schedule: one question to the file system a second.
    if (const wxString warning = m_disk_watch.Check(m_disk_room_source); !warning.empty())
        PostUserMessage(warning);
}

void CDataModule::LeaveSampleFilesOfIdleBlocks()
{
    const COnlineBlock* recording = IsAcquiring() ? m_recording_block : nullptr;
    for (COnlineBlock& block : m_block_list)
    {
        if (&block == recording)
            continue;
        for (CDataChannel* channel : block.GetChannels())
            channel->LeaveSampleFilesIfAsked();
        for (CComputedDataChannel& channel : block.GetComputedChannels())
            channel.LeaveSampleFilesIfAsked();
    }
}

int CDataModule::AcquisitionStep(bool chart, bool multi)
{
    if ((m_record.load(std::memory_order_acquire) & (RECORD_ACQUIRING | RECORD_STOP_REQUESTED)) != RECORD_ACQUIRING)
        return vgf::ERR_RECORDING_MUST_STOP;
    COnlineBlock* block = m_recording_block;
    if (block == nullptr)
        return vgf::ERR_RECORDING_MUST_STOP;
    const bool oneDeviceChart = chart && !multi;
    if (oneDeviceChart)
        TakeOutputRequests();

    int frames = 0;
    CDeviceMark mark;
    int result = 0;
    // The frames a full block could not take are the first of the block after it.
    const bool carried = chart && m_seam_frame_count > 0;
    if (carried)
    {
        frames = m_seam_frame_count;
        m_seam_frame_count = 0;
        if (m_seam_mark_position >= 0)
            mark.Set(m_seam_mark_position, m_seam_mark_text);
        m_seam_mark_position = -1;
    }
    else
    {
        // Several devices are read into their own stretches in every mode: the scope
        // step takes each device's values from its stretch as the chart step does.
        result = multi ? ReadAllDevices(frames, mark)
                       : m_acq_module->ReadData(m_read_buffer.data(), static_cast<int>(m_read_buffer.size()), frames,
                                                &mark, &m_run_flag);
        if (result > 0 || frames <= 0)
            return result;
        if (oneDeviceChart && !m_run_flag.load(std::memory_order_acquire))
            return result;
    }

    if (!chart && TakeStepRequests(false) != 0 &&
        (m_record.load(std::memory_order_acquire) & RECORD_STOP_REQUESTED) == 0)
        return vgf::ERR_RECORDING_MUST_STOP; // a request ends a scope run
    if (!oneDeviceChart)
        TakeOutputRequests();

    const int before = m_record.load(std::memory_order_acquire);
    int32_t count = 0;
    float* batch = carried ? m_seam_frames.data() : m_read_buffer.data();
    const int stride = m_read_buffer_per_device;
    uint32_t position = 0;
    if (chart && multi)
        position = block->AddChartDataMulti(batch, stride, frames, count, m_record, 0);
    else if (chart)
        position = block->AddChartData(batch, frames, count, m_record, 0);
    else if (multi)
        position = block->AddScopeDataMulti(batch, stride, frames, count, m_record, 0);
    else
        position = block->AddScopeData(batch, frames, count, m_record, 0);
    FlushBufferFilesOnSchedule(*block, frames);
    // The recorded count is published last of all, after the buffer files and the
    // live window that hold its samples: a reader that sees the count (the time
    // axis, the readouts, a mark's time) finds them there too, however long the
    // disk takes.
    int32_t published = count;
    const auto publish = [this, &published] { m_num_points.store(published, std::memory_order_release); };
    int now = m_record.load(std::memory_order_acquire);

    if (chart)
    {
        if (!multi && (before & RECORD_START_DELAY) != 0 && (now & RECORD_START_DELAY) == 0 &&
            (now & RECORD_TO_FILE) != 0)
            PostEvent(wxEVT_RECORDING_BEGUN);
        DrainOutputChanges();
        // A full block took the batch's first frames only: a device mark counts on
        // those, or goes with the frames left to the next block.
        const bool full = (now & RECORD_COMPLETE) != 0 && block->ReachedSampleLimit();
        const int taken = full ? block->GetLimitFramesTaken() : frames;
        CDeviceMark later;
        if (full && mark.IsSet() && mark.GetPosition() >= taken)
        {
            later.Set(mark.GetPosition() - taken, mark.GetText());
            mark.Clear();
        }
        AddPendingMarks(mark, taken);
        if (full || (now & RECORD_COMPLETE) != 0)
        {
            publish();
            return full ? EndFullBlock(*block, batch, multi, later) : EndPart(false);
        }
        const bool previewing = (now & RECORD_TO_FILE) == 0;
        const bool requested = TakeStepRequests(true) != 0;
        if (requested)
            now = m_record.load(std::memory_order_acquire);
        // A preview that has become a recording here has recorded nothing yet.
        if (previewing && (now & RECORD_TO_FILE) != 0)
            published = 0;
        if (requested && multi && (now & RECORD_STOP_REQUESTED) == 0)
        {
            publish();
            return vgf::ERR_RECORDING_MUST_STOP; // with several devices a request ends the run
        }
        // The live window shows only what this run has put into the rings: what
        // they held before (the display shown at the start) has no time in it.
        FollowDisplay(position, count, block->GetRingFilled());
        publish();
        PostEvent(wxEVT_NEW_DATA);
        return (now & RECORD_STOP_REQUESTED) != 0 ? vgf::ERR_RECORDING_MUST_STOP : 0;
    }

    if ((now & RECORD_COMPLETE) != 0)
    {
        m_record.fetch_and(~RECORD_COMPLETE, std::memory_order_acq_rel);
        FollowDisplay(position, count);
        publish();
        if (!multi)
            return EndPart(true);
        PostEvent(wxEVT_NEW_DATA);
        if (m_sweeps_left > 0)
            return EndPart(true);
        // Scope:Repetitive with several devices: re-arm every device and go on.
        m_acq_module->StopSweep();
        m_progress_percent.store(0, std::memory_order_release);
        m_status_changed.store(true, std::memory_order_release);
        WorkerSleep(2);
        return m_acq_module->RestartSweep(0xFFFF);
    }
    publish();
    DrainOutputChanges();
    AddPendingMarks(mark, frames);
    const double sweep = static_cast<double>(m_acq_settings.m_stop_time) * m_acq_settings.m_speed;
    if ((now & RECORD_WAIT_TRIGGER) == 0 && sweep > 0.0)
        m_progress_percent.store(static_cast<int>(std::clamp(count * 100.0 / sweep, 0.0, 100.0)),
                                 std::memory_order_release);
    m_status_changed.store(true, std::memory_order_release);
    return (now & RECORD_STOP_REQUESTED) != 0 ? vgf::ERR_RECORDING_MUST_STOP : 0;
}

int CDataModule::EndPart(bool stopDevices)
{
    // The part is complete: this run of the worker ends here, so that the part
    // is announced exactly once; the user interface stops it and goes on. The
    // complete bit is taken with the announcement: left set, anything that looks
    // at the record state before the stop would see a part still to announce.
    m_record.fetch_and(~RECORD_COMPLETE, std::memory_order_acq_rel);
    m_run_flag.store(false, std::memory_order_release);
    if (stopDevices)
        m_acq_module->Stop();
    PostEvent(wxEVT_PART_ACQUIRED);
    WorkerSleep(100);
    return 0;
}

int CDataModule::EndFullBlock(const COnlineBlock& block, const float* batch, bool multi, const CDeviceMark& later)
{
    // Copied out of the batch, which is the read buffer or these very frames.
    const size_t taken = static_cast<size_t>(std::max(block.GetLimitFramesTaken(), 0));
    const size_t left = static_cast<size_t>(std::max(block.GetLimitFramesLeft(), 0));
    std::vector<float> waiting;
    if (left > 0)
    {
        waiting.assign(m_read_buffer.size(), 0.0f);
        const size_t stride = static_cast<size_t>(m_read_buffer_per_device);
        if (multi)
        {
            const std::vector<int32_t>& counts = block.GetDeviceChannelCounts();
            for (size_t d = 0; d < counts.size() && (d + 1) * stride <= waiting.size(); ++d)
            {
                const size_t n = static_cast<size_t>(std::max(counts[d], 0));
                std::copy_n(batch + d * stride + taken * n, left * n, waiting.begin() + static_cast<ptrdiff_t>(d * stride));
            }
        }
        else
        {
            const size_t n = static_cast<size_t>(block.GetRealCount());
            std::copy_n(batch + taken * n, left * n, waiting.begin());
        }
    }
    m_seam_frames.swap(waiting);
    m_seam_frame_count = static_cast<int>(left);
    m_seam_mark_position = left > 0 ? later.GetPosition() : -1;
    m_seam_mark_text = later.GetText();
    // The devices stream on: this run of the worker ends, the user interface goes on
    // in the next block with a new one.
    m_record.fetch_and(~RECORD_COMPLETE, std::memory_order_acq_rel);
    m_run_flag.store(false, std::memory_order_release);
    PostEvent(wxEVT_BLOCK_FULL);
    return 0;
}

int CDataModule::OnRecordingBlockFull()
{
    COnlineBlock* full = m_recording_block;
    // A stop that came first has finished the block and the run.
    if (full == nullptr || !IsAcquiring() || !m_thread || (GetRecordState() & RECORD_TO_FILE) == 0)
        return 0;
    EndWorker();
    // The output starts, stops and table the ended worker did not take wait for the
    // next one (LaunchWorker); a seam that fails settles them with its Stop.
    // What the worker did not take belongs to the full block, as at a stop.
    CDeviceMark none;
    AddPendingMarks(none, 0);
    DrainOutputChanges();
    const int32_t fullFrames = full->GetPointCount();
    const double rate = full->GetRate();
    const COnlineBlock::CLiveTraces traces = full->CopyLiveTraces();
    m_recording_block = nullptr;
    int result = FinishRecordingBlock(*full, true);
    m_acq_settings.m_num_points = full->GetPointCount();
    WriteAcquisitionSettingsFile();
    full->UpdateSampleCount(true);
    UpdateBlockList();

    // The next block, as a start makes it, with the devices streaming on.
    const int record = GetRecordState() & ~(RECORD_COMPLETE | RECORD_STOP_REQUESTED);
    const uint32_t blocks = (m_acq_settings.m_recording_index >> 16) + 1;
    m_acq_settings.m_recording_index = ((blocks & 0xFFFF) << 16) | 1;
    m_online_block.GetAcquisitionSettings().m_recording_index = m_acq_settings.m_recording_index;
    AppendRecordingBlock();
    COnlineBlock& next = m_block_list.back();
    const int index = static_cast<int>(m_block_list.size()) - 1;
    m_record.store(record, std::memory_order_release);
    if (result == 0)
        result = SetUpRecordingBlock(next, index, true);
    if (result == 0 && !next.ContinueRun(*full, fullFrames, traces, m_record))
        result = vgf::ERR_BUFFER_FILE_WRITE;
    if (result == 0)
        result = LaunchRecordingWorker(next, true, true);
    if (result != 0)
    {
        // The run ends with the full block, as Stop would end it; nothing of the next stays.
        m_seam_frame_count = 0;
        m_seam_mark_position = -1;
        next.EndRecording(m_display_channels);
        m_block_list.pop_back();
        m_acq_settings.m_recording_index -= 0x10000;
        m_record.store(record | RECORD_ACQUIRING, std::memory_order_release);
        PostUserMessage(wxString::Format(_("Block %d is full, and the recording could not go on in a new block (%s): "
                                           "it stopped. Everything recorded is kept."),
                                         index, GetErrorText(result)));
        Stop(true);
        return result;
    }
    ShowProgress(0);
    const wxString text = COnlineBlock::SampleLimitText(next.GetSampleLimit(), rate, index + 1);
    WriteDiagnosticLog(text + wxT("\n"));
    ShowStatus(text);
    m_modified_flags |= 1;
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
