#pragma once
// The data module: the one controller of the recorded data and of acquisition.
// It owns the recorded blocks and the template of the block being recorded, the
// acquisition module with its devices, the acquisition and display settings
// and the display channels; it starts and stops recordings, owns the
// acquisition worker while one runs, carries the user interface's requests to
// the worker, and is the sender of the program's own acquisition events.
//
// Threads. Built, reset, started and stopped on the user-interface thread.
// While the worker runs, the two threads share only these fields: the run flag,
// the record state word, the step request bits, the start- and stop-outputs
// masks with their option, the published point count, the end code (atomics),
// the queued output changes (a single-producer single-consumer queue) and the
// one-slot mark request. The worker is the only writer of the record state word
// while it runs; the user interface asks for changes through the request bits.
// Events are the worker's only message to the user interface.
//
// Settings files and the preference file belong to a later stage: the
// operations that would read or write them answer ERR_NOT_AVAILABLE and touch
// no file.
#include "acquisition/AcquisitionSettings.h"
#include "channels/DisplayChannel.h"
#include "channels/DisplaySettings.h"
#include "channels/OutputParamChange.h"
#include "data/Mark.h"
#include "data/OnlineBlock.h"
#include "datamodule/AcquisitionWorker.h"
#include "datamodule/MarkRequest.h"
#include "datamodule/SpscQueue.h"
#include "foundation/ResultCodes.h"

#include <wx/arrstr.h>
#include <wx/datetime.h>
#include <wx/event.h>
#include <wx/stopwatch.h>
#include <wx/string.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <memory>
#include <span>
#include <vector>

class CAcquisitionModule;
class CDeviceMark;
class CDataModule;

// The program's own acquisition events, each posted as an empty command event
// (id -1) to the data module, which handles none of them: they go on to the
// application object's event table on the user-interface thread.
wxDECLARE_EVENT(DM_EVT_ACQ_SETTINGS_CHANGED, wxCommandEvent);
wxDECLARE_EVENT(DM_EVT_NEW_DATA, wxCommandEvent);
wxDECLARE_EVENT(DM_EVT_SHOW_IMAGE, wxCommandEvent);
wxDECLARE_EVENT(DM_EVT_RECORD_TOOL_OFF, wxCommandEvent);
wxDECLARE_EVENT(DM_EVT_RECORD_TOOL_ON, wxCommandEvent);
wxDECLARE_EVENT(DM_EVT_RECORDING_STOPPED, wxCommandEvent);
wxDECLARE_EVENT(DM_EVT_WORKER_ENDED, wxCommandEvent);
wxDECLARE_EVENT(DM_EVT_RECORD_BUTTON_ON, wxCommandEvent);
wxDECLARE_EVENT(DM_EVT_SWEEP_PART_DONE, wxCommandEvent);
wxDECLARE_EVENT(DM_EVT_REDRAW, wxCommandEvent);

// The one data module of the process, set by CDataModule::Reset and cleared by
// its destructor. The worker reaches the data module through it.
extern std::atomic<CDataModule*> g_data_module;

// One row of the device model table.
struct DeviceModelName
{
    int code;
    const char* name;
};

class CDataModule : public wxEvtHandler
{
public:
    // The record state word of a hardware test (bits: ERecordStateBits).
    static constexpr int RECORD_HARDWARE_TEST = 0x150;

    // Step request bits, set by the user interface, taken by the next step.
    static constexpr int STEP_REQUEST_RECORD = 0x001; // switch a preview to recording
    static constexpr int STEP_REQUEST_STOP = 0x020;   // end the run with 49

    // Acquisition modes of the settings.
    static constexpr int MODE_CHART = 0;
    static constexpr int MODE_MULTIPLE_CHART = 4;

    // Sizes fixed by the design.
    static constexpr int READ_BUFFER_PER_DEVICE = 131071;
    static constexpr int DEFAULT_ONLINE_BUFFER_LENGTH = 1048575;
    static constexpr int MAX_RECENT_FILES = 10;
    static constexpr size_t OUTPUT_CHANGE_QUEUE_SIZE = 256;

    // Result of the operations whose files come with a later stage.
    static constexpr int ERR_NOT_AVAILABLE = vgf::ERR_BASE_CLASS_CALLED;

    // Static tables.
    static constexpr size_t DEVICE_MODEL_COUNT = 71;
    static std::span<const DeviceModelName> GetDeviceModelTable();
    // The model's name; empty for a code the table does not hold.
    static wxString GetDeviceModelName(int code);
    // Translated "File", "Block", "Channel", "Mark", "Settings"; empty outside 0..4.
    static wxString GetAuditKindLabel(int kind);
    // "Analog Input", "Stimulator Output", "Digital Input", "Calculated Channel"; empty outside 0..3.
    static wxString GetChannelKindLabel(int kind);
    // The value format of the cursor readouts and the spectrum table.
    static const wxString VALUE_FORMAT;
    static const wxString DEFAULT_SETTINGS_GROUP_PATH;

    CDataModule();
    ~CDataModule() override;
    CDataModule(const CDataModule&) = delete;
    CDataModule& operator=(const CDataModule&) = delete;

    // Start values; sets g_data_module to this object. Not while acquiring.
    void Reset();

    // Recording. Start and Stop run on the user-interface thread.
    // 0, or the set-up or device result; 23 when the worker cannot be had.
    int Start(int recordMode, double& displayWidth, bool continuation, const wxString& text);
    int StartHardwareTest();
    // Ends the worker (waiting until it has really ended), ends the recording
    // block, stops the devices and reads the buffer files back into the block.
    // Posts DM_EVT_RECORDING_STOPPED when notify is set. 0, or the first failure
    // of reading the buffer files back.
    int Stop(bool notify = true);
    int PrepareDevices();
    // Devices found by a search, with the settings built from them (0 or the module's result).
    int FindDevices(int sensorMask);

    // The four acquisition steps (worker thread). 0 or below: go on; above 0: end.
    int ChartStep();
    int ChartStepMultiDevice();
    int ScopeStep();
    int ScopeStepMultiDevice();
    int RunStep(CDataModuleThread::EStep step);

    // Requests from the user interface to the running worker.
    void RequestStartDacs(int mask);
    void RequestStopDacs(int mask);
    // Switch a running preview to recording at the next step.
    void RequestStartRecording();
    // End the run with 49 at the next step.
    void RequestStopStep();
    // A mark at a sample position while recording; a negative position p is the
    // present sample plus (-p - 1) milliseconds. 0, or the slot's refusal.
    int AddMarkAt(const wxString& text, int channel, int position, int kind);
    // Applies the changes at once, or queues them for the worker while acquiring;
    // empties the caller's list. 0, ERR_INSUFFICIENT_MEMORY when the queue is
    // full (the changes not queued stay in the list), or the module's result.
    int ChangeOutputSettings(OutputParamChangeList& changes);

    // Settings and preference files (a later stage).
    int WritePreferenceFile();

    // State.
    int GetRecordState() const { return m_record.load(std::memory_order_acquire); }
    bool IsAcquiring() const { return (GetRecordState() & RECORD_ACQUIRING) != 0; }
    // 1 while the worker is to loop, 0 to end it.
    int GetRunFlag() const { return m_run_flag.load(std::memory_order_acquire) ? 1 : 0; }
    void SetRunFlag(int value) { m_run_flag.store(value > 0, std::memory_order_release); }
    const std::atomic<bool>& RunFlag() const { return m_run_flag; }
    const CDataModuleThread* GetThread() const { return m_thread.get(); }
    int GetLastError() const { return m_last_error; }
    // The code that ended the last run from inside (a step's end code, 23 for
    // out of memory), 0 when it was stopped from outside.
    int GetEndCode() const { return m_end_code.load(std::memory_order_acquire); }
    void SetEndCode(int code) { m_end_code.store(code, std::memory_order_release); }
    // Samples per channel recorded so far, readable while the worker runs.
    int32_t GetRecordedPointCount() const { return m_num_points.load(std::memory_order_acquire); }
    // Steps taken by the current or last run (for tests and diagnostics).
    int64_t GetStepCount() const { return m_step_count.load(std::memory_order_acquire); }

    // Members.
    CAcquisitionModule& GetAcquisitionModule() { return *m_acq_module; }
    CAcquisitionSettings& GetAcquisitionSettings() { return m_acq_settings; }
    const CAcquisitionSettings& GetAcquisitionSettings() const { return m_acq_settings; }
    CDisplaySettings& GetDisplaySettings() { return m_display_settings; }
    std::vector<CDisplayChannel>& GetDisplayChannels() { return m_display_channels; }
    std::list<COnlineBlock>& GetBlockList() { return m_block_list; }
    COnlineBlock& GetOnlineBlockTemplate() { return m_online_block; }
    // The last block of the list (the one a start records into); null when none.
    COnlineBlock* GetRecordingBlock();
    const wxString& GetWorkingFolder() const { return m_working_folder; }
    void SetWorkingFolder(const wxString& folder) { m_working_folder = folder; }
    // Folder that holds the block folders ("cur_file" in the working folder unless set).
    wxString GetBlockFilesFolder() const;
    void SetTempFolder(const wxString& folder) { m_temp_folder = folder; }
    const wxString& GetSettingsGroupPath() const { return m_settings_group_path; }
    double GetTotalTime() const { return m_total_time; }
    const wxDateTime& GetStartTime() const { return m_start_time; }
    int GetOnlineBufferLength() const { return m_online_buffer_length; }
    void SetOnlineBufferLength(int length) { m_online_buffer_length = length; }
    double GetDisplayPoints() const { return m_display_points; }
    void SetDisplayPoints(double points) { m_display_points = points; }
    float GetCurrentMaxSpeed() const { return m_current_max_speed; }
    int GetTimeMode() const { return m_time_mode; }
    int GetReadoutKind() const { return m_readout_kind; }
    int GetModifiedFlags() const { return m_modified_flags; }
    const float* GetErpWindowStarts() const { return m_erp_window_starts; }
    const float* GetErpWindowEnds() const { return m_erp_window_ends; }

    // Borrowed progress outputs of long operations (may be empty).
    void SetProgressWindows(std::function<void(const wxString&)> status, std::function<void(int)> gauge);

    // Posts an empty command event of the type (id -1) to this data module.
    void PostEvent(wxEventType type);

    // Tests: a step that replaces the chosen one, and a sleep that replaces the
    // worker's pause slices (for a simulated clock). Set before a start.
    using StepFunction = std::function<int(CDataModule&)>;
    using SleepFunction = std::function<void(int milliseconds)>;
    void SetStepOverrideForTesting(StepFunction step) { m_step_override = std::move(step); }
    const StepFunction& GetStepOverride() const { return m_step_override; }
    void SetWorkerSleepForTesting(SleepFunction sleep) { m_worker_sleep = std::move(sleep); }
    void WorkerSleep(int milliseconds) const;
    // Creates and runs the worker with the record state given (tests of the
    // worker without devices). 0 or 23.
    int RunWorkerForTesting(int recordState);

private:
    friend class CDataModuleThread;

    // Creates, stores and runs the worker with the record state: 0 or 23.
    int LaunchWorker(int recordState);
    // Waits for the worker to end, joins and deletes it.
    void EndWorker();
    // Common head of the steps: 49 when not acquiring or a stop was asked;
    // carries out the pending output requests (and, in the chart steps, the
    // switch from preview to recording).
    int BeginStep(bool chart);
    // The user's pending mark (while recording) and a device's mark.
    void AddPendingMarks(const CDeviceMark& deviceMark, int frames);
    void DrainOutputChanges();
    // The four steps in one: chart or scope, one device or several.
    int AcquisitionStep(bool chart, bool multi);
    // Reads every enabled device into its stretch of the read buffer.
    int ReadAllDevices(int& frames, CDeviceMark& mark);
    // Reads the buffer files of the block's real channels back into the block: 0
    // or the first read failure.
    int ReadBackBufferFiles(COnlineBlock& block);
    void RebuildTotalTime();
    void ShowStatus(const wxString& text);
    void ShowProgress(int percent);

    int m_modified_flags = 0;
    wxString m_status_text;
    std::atomic<int> m_progress_percent{0};
    std::atomic<bool> m_status_changed{false};
    std::atomic<bool> m_run_flag{false};
    wxStopWatch m_sweep_timer;
    wxString m_user_name;
    wxString m_user_email;
    wxString m_ip_address;
    float m_current_max_speed = 1000.0f;
    double m_display_start = 0.0;
    double m_display_width = 0.0;
    COnlineBlock m_online_block;
    wxDateTime m_start_time;
    CMarkList m_mark_list;
    std::vector<MarkTimeEntry> m_all_marks;
    std::unique_ptr<CAcquisitionModule> m_acq_module;
    int m_last_error = 0;
    wxString m_working_folder;
    CMarkRequest m_mark_message;
    std::vector<float> m_read_buffer;
    int m_read_buffer_per_device = READ_BUFFER_PER_DEVICE;
    CRecordState m_record{0};
    double m_total_time = 0.0;
    double m_last_block_start = 0.0;
    std::vector<CDisplayChannel> m_display_channels;
    std::unique_ptr<CDataModuleThread> m_thread;
    std::atomic<int> m_step_requests{0};
    std::function<void(const wxString&)> m_status_sink;
    std::function<void(int)> m_progress_sink;
    int m_time_mode = 0;
    wxString m_temp_folder;
    double m_display_points = 0.0;
    std::atomic<bool> m_display_paused{false};
    wxArrayString m_preset_marks;
    CDisplaySettings m_display_settings;
    wxArrayString m_block_titles;
    int m_sweep_part = 0;
    CAcquisitionSettings m_acq_settings;
    std::list<COnlineBlock> m_block_list;
    // The block the running worker records into (the last of the list); set
    // before the worker starts, cleared after it has ended.
    COnlineBlock* m_recording_block = nullptr;
    std::atomic<int> m_start_dacs_mask{0};
    std::atomic<int> m_stop_dacs_mask{0};
    std::atomic<bool> m_start_dacs_option{false};
    wxString m_settings_group_path;
    std::deque<wxString> m_recent_files;
    wxString m_last_settings_path;
    int m_online_buffer_length = DEFAULT_ONLINE_BUFFER_LENGTH;
    int m_ext_devices = 0;
    wxString m_pc_user_name;
    int m_readout_kind = 0;
    float m_erp_window_starts[4] = {100, 200, 300, 400};
    float m_erp_window_ends[4] = {200, 300, 400, 500};
    CSpscQueue<OutputParamChange, OUTPUT_CHANGE_QUEUE_SIZE> m_output_changes;
    // Worker-side list the queue is drained into (reserved once; no allocation per step).
    OutputParamChangeList m_output_change_batch;

    // Published by the worker, read by the user interface.
    std::atomic<int32_t> m_num_points{0};
    std::atomic<int> m_end_code{0};
    std::atomic<int64_t> m_step_count{0};

    StepFunction m_step_override;
    SleepFunction m_worker_sleep;
};
