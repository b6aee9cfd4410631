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
// The preference file "vellograf.ini" is read by Initialize and written by the
// destructor (atomically, into the working folder).
#include "datamodule/ScriptingInfo.h"
#include "eeg/EEGMontage.h"
#include "eeg/EEGSettings.h"
#include "acquisition/AcquisitionSettings.h"
#include "analysis/OfflineCalcData.h"
#include "channels/DisplayChannel.h"
#include "channels/DisplayState.h"
#include "channels/DisplaySettings.h"
#include "channels/OutputParamChange.h"
#include "data/ExportParameters.h"
#include "channels/Mark.h"
#include "data/TextImportParameters.h"
#include "data/SegmentExportData.h"
#include "data/SweepGroup.h"
#include "data/MarkWindowIndex.h"
#include "data/OnlineBlock.h"
#include "datamodule/AnalysisRange.h"
#include "datamodule/AcquisitionWorker.h"
#include "datamodule/DiskRoomWatch.h"
#include "datamodule/ExperimentSettings.h"
#include "datamodule/IMUSettings.h"
#include "channels/SequenceMessage.h"
#include "channels/OutputState.h"
#include "analysis/KymOnlineCalcData.h"
#include "computed/RecomputeProgress.h"
#include "data/Event.h"
#include "datamodule/SpscQueue.h"
#include "foundation/AuditTrailEntry.h"
#include "foundation/Folders.h"
#include "foundation/ResultCodes.h"
#include "foundation/SettingInfo.h"
#include "analysis/FindCalculation.h"
#include "analysis/StimRespMeasurementSettings.h"

#include <wx/colour.h>

#include <wx/arrstr.h>
#include <wx/datetime.h>
#include <wx/event.h>
#include <wx/image.h>
#include <wx/stopwatch.h>
#include <wx/stream.h>
#include <wx/string.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

class CAcquisitionModule;
struct SEDFSignalSummary;
class CkymWT1Device;
class CBlockEditHost;
class CSegmentExportData;
class CStimRespMeasurementSettings;
class IAutoMarkProgress;
struct CBPLeftOut;
struct CPressureRange;
struct ECGBeatRecord;
struct SpikeRecord;
class wxZipOutputStream;
class CDeviceMark;
class CDataModule;
class CScriptRunner;
class wxMenu;

// The program's own acquisition events, each posted with wxQueueEvent as an
// empty command event (id -1) to the data module, which handles none of them:
// they go on to the application object's event table on the user-interface thread.
wxDECLARE_EVENT(wxEVT_RECORDING_STARTED, wxCommandEvent);   // recording begins at once; next part of a scope run
wxDECLARE_EVENT(wxEVT_ACQUISITION_STARTED, wxCommandEvent); // preview, or recording after a start delay
wxDECLARE_EVENT(wxEVT_RECORDING_BEGUN, wxCommandEvent);     // the start delay of a chart recording ended
wxDECLARE_EVENT(wxEVT_NEW_DATA, wxCommandEvent);            // new samples: redraw the live views
wxDECLARE_EVENT(wxEVT_PART_ACQUIRED, wxCommandEvent);       // a part or sweep is complete: OnPartMultipleSweepAcquired
wxDECLARE_EVENT(wxEVT_RECORDING_STOPPED, wxCommandEvent);   // end of a run
wxDECLARE_EVENT(wxEVT_WORKER_ENDED, wxCommandEvent);        // the worker ended the run itself (GetEndCode)
wxDECLARE_EVENT(wxEVT_BLOCK_FULL, wxCommandEvent);          // the recording block is full: OnRecordingBlockFull
wxDECLARE_EVENT(wxEVT_SHOW_STIMULUS_IMAGE, wxCommandEvent);
wxDECLARE_EVENT(wxEVT_PLAY_MEDIA, wxCommandEvent);
wxDECLARE_EVENT(wxEVT_ACQ_SETTINGS_CHANGED, wxCommandEvent);
wxDECLARE_EVENT(wxEVT_REDRAW, wxCommandEvent);
// Posted by the result bars of the main recording window (GUI thread) and by a
// recorder with a built-in stimulator after sending new stimulator settings.
wxDECLARE_EVENT(wxEVT_PV_RESULTS_CHANGED, wxCommandEvent);
wxDECLARE_EVENT(wxEVT_BP_RESULTS_CHANGED, wxCommandEvent);   // the result set's index in its integer
wxDECLARE_EVENT(wxEVT_METABOLIC_RESULTS_CHANGED, wxCommandEvent);
wxDECLARE_EVENT(wxEVT_OSB_RESULTS_CHANGED, wxCommandEvent);
wxDECLARE_EVENT(wxEVT_STIMULATOR_CHANGED, wxCommandEvent);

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

    // Start values of an empty document; sets g_data_module to this object.
    // 0, or ERR_RECORDING_MUST_STOP while acquiring (then nothing changes).
    int Reset();

    // Recording. Start and Stop run on the user-interface thread.
    // 0, or the set-up or device result; 23 when the worker cannot be had.
    int Start(int recordMode, double& displayWidth, bool continuation, const wxString& text);
    // Runs the one device's self-test on the worker (wxEVT_WORKER_ENDED at its
    // end): 0; 7 without a device and 11 with several (nothing changes then);
    // 49 while acquiring; 23 when the worker cannot be had.
    int StartDeviceTest();
    // Ends the worker (waiting until it has really ended), then stops the
    // devices and ends the recording block, whose samples it reads back from the
    // buffer files so that the block holds them. With end of run: the sweep group
    // of a Scope:Multiple run and wxEVT_RECORDING_STOPPED. 0 when nothing was
    // acquiring, else the devices' stop result or the first read-back failure.
    int Stop(bool endOfRun = true);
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
    // A start, stop or output table the worker has not taken yet.
    bool HasPendingOutputRequests() const;
    // Switch a running preview to recording at the next step.
    void RequestStartRecording();
    // End the run with 49 at the next step.
    void RequestStopStep();
    // A mark at a sample position while recording; a negative position p is the
    // present sample plus (-p - 1) milliseconds. 0, or the slot's refusal.
    int AddMarkAt(const wxString& text, int channel, int position, int kind);
    // True when a mark posted now would not wait for the worker (the slot is
    // filled only from the user-interface thread).
    bool IsMarkSlotFree() const { return !m_mark_message.IsMarkPending(); }
    // Applies the changes at once, or queues them for the worker while acquiring;
    // empties the caller's list. 0, ERR_INSUFFICIENT_MEMORY when the queue is
    // full (the changes not queued stay in the list), or the module's result.
    int ChangeOutputSettings(OutputParamChangeList& changes);
    // The output command (digital bits to set and to keep, one step command per
    // output): handed to the worker while acquiring (0, or the slot's refusal
    // when a command is still pending), sent by the devices at once otherwise.
    int PostOutputCommand(const CSequenceMessage::Command& command);

    // Writes "vellograf.ini" in the working folder: 0, or ERR_OPEN_FILE_WRITE.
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
    // Clears the given bits of the changed-document flag word (after a save or a load).
    void ClearModifiedFlags(int bits) { m_modified_flags &= ~bits; }
    // Sets bits of the changed-document flag word (bit 0: the document asks to be saved).
    void SetModifiedFlags(int bits) { m_modified_flags |= bits; }
    // What a saved file holds beside the samples changed (sweep groups, marks,
    // views): the document counts as changed and, with nothing recording, the
    // recovery store runs, so that the buffer folder keeps what a recovery after
    // an unclean end needs.
    void NoteDocumentChange();
    // A block's marks or artifacts changed with nothing recording: its folder's
    // files follow and the document counts as changed.
    void NoteBlockEdit(CBlock& block);
    void SetRecoveryStore(std::function<void()> store) { m_recovery_store = std::move(store); }
    const float* GetErpWindowStarts() const { return m_band_limits.m_start.data(); }
    const float* GetErpWindowEnds() const { return m_band_limits.m_stop.data(); }

    // Borrowed progress outputs of long operations (may be empty).
    void SetProgressWindows(std::function<void(const wxString&)> status, std::function<void(int)> gauge);
    // Any thread (or the status output, while it runs): stops the recalculation of
    // computed channels behind the display that is being filled, before its next
    // channel. Each block keeps what it held; the display shows that.
    void CancelRecalculation() { m_recompute_progress.Cancel(); }
    // That recalculation's progress: channel k of n of the block being recalculated.
    const CRecomputeProgress& GetRecalculationProgress() const { return m_recompute_progress; }
    // Watches that recalculation, on the thread filling the display: called with
    // done 0 when a block's walk starts, after each of its `total` channels, and with
    // done -1 when it ends (finished or cancelled). Returning false cancels it, as
    // CancelRecalculation does. Block numbers count from 1. Empty: nobody watches.
    using RecalculationWatcher = std::function<bool(int block, int done, int total)>;
    void SetRecalculationWatcher(RecalculationWatcher watcher) { m_recompute_watcher = std::move(watcher); }

    // Posts an empty command event of the type (id -1) to this data module.
    void PostEvent(wxEventType type);
    // Posts a text for the user (BLOCK_EVT_MESSAGE, the text in its string) to this
    // data module, from any thread; the diagnostic log keeps it too.
    void PostUserMessage(const wxString& text);

    // Tests: where the worker learns the free room of the recording's disk (the file
    // system by default). Set before a start.
    void SetDiskRoomSourceForTesting(CDiskRoomWatch::RoomSource source) { m_disk_room_source = std::move(source); }
    // Tests: the source of every data module made afterwards (the file system's unless
    // set), so that a test run does not depend on the room left on its machine's disk.
    static void SetDefaultDiskRoomSourceForTesting(CDiskRoomWatch::RoomSource source);

    // Tests: a step that replaces the chosen one, and a sleep that replaces the
    // worker's pause slices (for a simulated clock). Set before a start.
    using StepFunction = std::function<int(CDataModule&)>;
    using SleepFunction = std::function<void(int milliseconds)>;
    void SetStepOverrideForTesting(StepFunction step) { m_step_override = std::move(step); }
    const StepFunction& GetStepOverride() const { return m_step_override; }
    void SetWorkerSleepForTesting(SleepFunction sleep) { m_worker_sleep = std::move(sleep); }
    void WorkerSleep(int milliseconds) const;
    // Tests: the worker's read buffer holds this many samples per device from the
    // next start on (0: the usual 131071).
    void SetReadBufferForTesting(int samplesPerDevice) { m_read_buffer_for_testing = samplesPerDevice; }
    // Tests: every block recorded from the next start on is full at this many samples
    // per channel (0: CDataChannel::MAX_SAMPLE_COUNT, or $VGF_BLOCK_SAMPLE_LIMIT when set).
    void SetBlockSampleLimitForTesting(int32_t samples) { m_block_sample_limit_for_testing = samples; }
    // Tests: called on the worker just before each scheduled flush of the buffer
    // files (a slow disk can be made to hold it there). Set before a start.
    void SetBufferFlushHookForTesting(std::function<void()> hook) { m_buffer_flush_hook = std::move(hook); }

    // For the worker: the bytes the devices' transports have handed to their
    // drivers so far, and whether a whole frame of some device is waiting already.
    uint64_t GetDeviceBytesTaken() const;
    bool HasWaitingFrames() const;
    // Creates and runs the worker with the record state given (tests of the
    // worker without devices). 0 or 23.
    int RunWorkerForTesting(int recordState);

    // Block editing and block-wise recomputation.
    // Block editing ("Crop Data", "Edit Block...", "DownSample"), on the user-interface
    // thread with no acquisition running. The selection comes from the host's
    // cursors, questions go to the host; without a host nothing is done. Each
    // returns 0: failures of the block operations are reported by the blocks, and
    // a block whose files could not be written stays as it was.
    void SetBlockEditHost(CBlockEditHost* host) { m_block_edit_host = host; }
    int CropData();
    int EditBlock();
    int DownSampleBlock();
    // The downsampling rates offered below a rate, in the table's order.
    static std::vector<int> GetDownSampleRatesBelow(float rate);
    // The block holding t seconds of the recording's axis and t's offset in it (the
    // first block when t lies beyond all of them); end() when there is no block.
    std::list<COnlineBlock>::iterator FindBlockAtTime(double t, double& offset);
    // After an edit the cursors stand at the moments they marked where those are still
    // in the data and on the display, else at one and two thirds of the data on show
    // (one cursor: its middle). Call once the display shows the edited data; without
    // an edit since the last call nothing changes.
    void PlaceCursorsAfterEdit();

    // Sweep and artifact editing (DataModuleSweepEditing.cpp), on the user-interface
    // thread. A sweep is a block, counted from 0 in the block list. Questions and
    // the cursors come from the block-edit host; cursor indices become seconds as
    // index / GetCurrentMaxSpeed() + GetDisplayStart(). While acquiring nothing is
    // changed (deletions then return 49).
    // 0 deleted, 250 not confirmed (or no host), -6 index outside the blocks. The
    // sweep groups drop the sweep and renumber the sweeps behind it.
    int DeleteSweep(int index);
    // 0 deleted, 250 not confirmed (or no host), -6 index outside the groups.
    int DeleteSweepGroup(int index);
    // The block's title becomes the text the user enters; always 0.
    int EditSweepTitle(int index);
    // The block's title becomes the text: 0, -6 outside the blocks, or
    // ERR_RECORDING_MUST_STOP while acquiring (nothing changed).
    int SetSweepTitle(int index, const wxString& title);
    // The stretch between the two cursors becomes an artifact of the channel (-1
    // all channels) in every block it touches; always 0.
    int AddArtifactBetweenCursors(int channel);
    // Removes the channel's artifact at the smaller cursor; always 0.
    int DeleteArtifactAtCursor(int channel);
    // Every block forgets its artifacts; always 0.
    int ClearAllArtifacts();
    // Each block recalculates its computed channels, then marks the channel's runs
    // of samples above upper or below lower as artifacts; always 0.
    int MarkArtifactsOutsideRange(float upper, float lower, int channel);

    // Display window limits (DataModuleSweepEditing.cpp): turns the requested window
    // (newStart, newWidth, seconds of the recording) into the one to show (start,
    // width), keeping it inside the recording and within maxPoints points of the
    // fastest block it covers; while acquiring or with nothing recorded, the width
    // follows from 10..maxSamples display points. May set the display points.
    void LimitDisplayWindow(double& start, double& width, double& newStart, double& newWidth, int maxPoints,
                            int maxSamples);
    // The display commands' window: limited when both limits are above 0, else the
    // requested one as it stands.
    void ApplyDisplayWindowLimits(double& start, double& span, double newStart, double newSpan, int maxPoints,
                                  int maxSamples);

    // Offline analyses over every block, in order (kymBase/datamodule/DataModuleBlockAnalyses.cpp).
    // Before each block the progress (may be null) shows "Analyzing Block: %d" (1 for
    // the first) and the block's computed channels are recalculated; the block's pass
    // then appends to the caller's lists. The block being recorded is left out while
    // acquiring. Each returns 0; the blocks' own results are not looked at.
    int AnalyzeBlocks(const COfflineCalcData& settings, std::vector<CSampleStore>& traces,
                      std::vector<std::vector<double>>& rows, std::vector<wxString>& markTexts,
                      std::vector<wxString>& labels, IAutoMarkProgress* progress);
    // The blood-pressure run: `range` the pressures pressure 1 can make (none for a pulse
    // wave); the stretches left out are added to `leftOut` (may be null).
    int AnalyzeBlocksCardiac(const COfflineCalcData& settings, std::vector<CSampleStore>& traces,
                             std::vector<std::vector<double>>& rows, std::vector<wxString>& markTexts,
                             IAutoMarkProgress* status, const CPressureRange* range = nullptr,
                             CBPLeftOut* leftOut = nullptr);
    int AnalyzeBlocksLymph(const COfflineCalcData& settings, std::vector<std::vector<double>>& rows,
                           std::vector<wxString>& labels, IAutoMarkProgress* progress);
    int AnalyzeBlocksSegments(const COfflineCalcData& settings, std::vector<std::vector<double>>& results,
                              std::vector<wxString>& labels, int32_t breathByBreath, IAutoMarkProgress* progress);
    // The block times of the R-wave pass count from the first block's start.
    int AnalyzeBlocksHeartRate(int32_t channel, std::vector<ECGBeatRecord>& records,
                               std::vector<CSampleStore>& windows, const std::vector<double>& parameters,
                               IAutoMarkProgress* progress);
    int AnalyzeBlocksSpikes(int32_t channel, std::vector<int32_t>& positions, std::vector<SpikeRecord>& records,
                            std::vector<CSampleStore>& waveforms, const std::vector<double>& parameters,
                            IAutoMarkProgress* progress);
    // The runs of the analysis dialogs. Parameter 0 is the analysis range: 2 runs the
    // walks above over every block (`start` the first block's start), any other value
    // the samples between the cursors, which are display positions mapped to each
    // block's own samples (DisplayRangePieces); with either cursor not placed (< 0) the
    // whole block under the display's left edge (none: 0, nothing touched). Heart rate
    // takes the first block the selection touches; spikes every one, in order.
    // Heart rate: `start` becomes the block's start moved on to cursor a; the block's
    // result. Spikes: the lists are emptied first; `blockStart` the block's start on
    // the recording's axis and `start` the block's start moved on to the display's
    // left edge; the block's result.
    int AnalyzeBlocksHeartRate(wxDateTime& start, int32_t channel, std::vector<ECGBeatRecord>& records,
                               std::vector<CSampleStore>& windows, int32_t cursorA, int32_t cursorB,
                               const std::vector<double>& parameters, IAutoMarkProgress* progress);
    int AnalyzeBlocksSpikes(wxDateTime& start, int32_t channel, std::vector<int32_t>& positions,
                            std::vector<SpikeRecord>& records, std::vector<CSampleStore>& waveforms, int32_t cursorA,
                            int32_t cursorB, const std::vector<double>& parameters, IAutoMarkProgress* progress,
                            double& blockStart);

    // The ranges the analysis windows ask for (kymBase/datamodule/DataModuleAnalysisRange.cpp),
    // as pieces of the blocks' own samples at their own rates; the block being recorded
    // is left out while acquiring. A display position counts points at the display's
    // rate from its left edge.
    double DisplayPositionSeconds(double position) const;
    // The display position of a moment (seconds on the recording's axis).
    double DisplayPositionOf(double seconds) const;
    // When a moment of the recording's axis was recorded, for a result row's time.
    SRowTime RowTimeAt(double seconds) const;
    // A block's start on the recording's axis, seconds (the durations before it summed).
    double BlockAxisStart(const COnlineBlock& block) const;
    // The samples from `from` to `to` seconds of the recording, block by block.
    std::vector<SAnalysisPiece> RangePieces(double from, double to);
    // Between two display positions in either order; none when either is below 0.
    std::vector<SAnalysisPiece> DisplayRangePieces(double first, double second);
    // The whole block under the display's left edge, or every block.
    std::vector<SAnalysisPiece> BlockRangePieces(bool everyBlock);
    // The pieces of a cursor run: between the cursors (display positions), or the whole
    // block under the display's left edge when either is not placed (< 0).
    std::vector<SAnalysisPiece> CursorRunPieces(int32_t cursorA, int32_t cursorB);
    // The channel's samples of the piece's block, its computed channels brought up to
    // date first; null when the block has no such channel.
    const CSampleStore* PieceSamples(const SAnalysisPiece& piece, int32_t channel);
    // The channel's samples over the pieces, end to end. ERR_INSUFFICIENT_DATA for no
    // samples, ERR_SAMPLING_RATE_TOO_LOW when the pieces run at different rates,
    // ERR_INVALID_CHANNEL when a block lacks the channel (`out` then empty).
    int ReadRangeSamples(const std::vector<SAnalysisPiece>& pieces, int32_t channel, CRangeSamples& out);

    // Further runs over the blocks (kymBase/datamodule/DataModuleAnalysisRuns.cpp).
    // The electroretinogram sweeps: every block is a sweep, shown as "Analyzing Sweep:
    // %d" and ended with "Finished Analyzing %d Sweeps." (nothing shown without
    // blocks); the sweep times count from the recording's start. Returns 0.
    int AnalyzeSweeps(const COfflineCalcData& settings, std::vector<CSampleStore>& signals,
                      IAutoMarkProgress* progress, std::vector<CERGSweepSummary>& summaries);
    // The metabolic segments of the block under the display's centre; its start goes
    // to `blockStart`. The block's result; 0 with `blockStart` untouched when the
    // centre lies beyond the last block.
    int AnalyzeMetabolicBlock(const COfflineCalcData& settings, std::vector<std::vector<double>>& results,
                              std::vector<wxString>& labels, wxDateTime& blockStart, int32_t option,
                              IAutoMarkProgress* status);
    // The closed chamber's gas slopes of every block, from the channels of the
    // closed-chamber online calculation (O2, CO2). Returns 0.
    int AnalyzeClosedChamberBlocks(std::vector<CChamberGasResult>& results);
    // Marks the peaks from the settings' start mark (-1: the first block's
    // beginning) to their end mark, block by block until the end mark was met, and
    // appends the measurements to `output`; the all-blocks mark list is rebuilt
    // afterwards. Returns 0; 49 while acquiring (nothing done).
    int AutoMarkPeaks(CPeakAnalysisSettings& settings, wxString& output);
    // The event-related epochs of every block after its recalculation. Returns 0.
    int AnalyzeBlocksERP(const COfflineCalcData& settings, std::vector<CERPGroupData>& groups);
    // The dose-response records of every block; `record` carries the dose on. Returns 0.
    int GatherDoseResponseData(std::vector<CDoseResponseData>& results, CDoseResponseData& record,
                               const COfflineCalcData& settings);
    // One line of blood-pressure result set `row` (0 to 7): the selected values
    // ("%f", each followed by the export separator), the names before them while
    // the set's header is still to be written. Empty for another row.
    wxString GetBPResultsLine(wxString& text, int row);

    // AutoFind (kymBase/datamodule/DataModuleFind.cpp): the next region of the find
    // settings, from the display's cursors. `count` counts this call as a region
    // asked for. 0 with the region's times in seconds of the recording; 21 nothing
    // recorded; 56 the search is over; 57 nothing more in this block (the times are
    // just after its end: call again); 59 the region lies outside the recording;
    // 49 while acquiring.
    // A counted step that finds nothing more ends the run (FinishFindRun).
    int FindNext(bool count, double& cursor1, double& cursor2);
    // The end of a counted run: the block folders of the blocks the run marked take
    // their marks as they stand, and the run's last region is forgotten (the next
    // run starts where the cursors are). A caller that stops a run early (a cancel, after
    // putting its marks back) calls it; more calls change nothing.
    void FinishFindRun();
    // The run's indexes of the blocks' marks go and later display fills walk the
    // marks again: FinishFindRun does it, and a caller that changes the marks
    // before that (a cancel putting them back) calls it first.
    void CloseFindRun();

    // Start, stop, worker steps, start preparation, marks and output changes.
    // Acquisition modes of the settings (with MODE_CHART and MODE_MULTIPLE_CHART).
    static constexpr int MODE_SCOPE_REPETITIVE = 1;
    static constexpr int MODE_SCOPE_MULTIPLE = 2;
    static constexpr int MODE_SCOPE_AVERAGED = 3;
    // The start routines of the record modes (GUI thread): 0 or the failing step's code.
    int StartChartAcquisition(int recordMode);
    int StartScopeMultipeSweepAcquisition(int recordMode);
    int StartScopeRepetitiveAcquisition(int recordMode);
    // The next sweep into the open recording block: 0, the failing step's code, 23.
    int RestartScopeSweepAcquisition(int recordFlags);
    // The next part of a multiple chart run after the caller saved the file.
    int StartNextSweep(int partsLeft);
    // Handler of wxEVT_PART_ACQUIRED (GUI thread): stops the part, waits out the
    // delay between sweeps and starts the next part, or ends the run. partsOut: the
    // parts the caller continues with through StartNextSweep (0: nothing to do).
    void OnPartMultipleSweepAcquired(int& partsOut);
    // Handler of wxEVT_BLOCK_FULL (GUI thread): the recording block holds the most
    // samples a block may. With the devices streaming on, the full block is finished
    // as a stop would, the next block of the document is set up as a start would and
    // a new worker records into it, beginning with the frames the full block could not
    // take, so that no sample is lost or repeated. The user is told on the status line.
    // When the next block cannot be set up the run stops there, as Stop would.
    // 0, or the code of the step that failed. Does nothing when the run has stopped.
    int OnRecordingBlockFull();
    // The wait between sweeps (the application shows its progress dialog here):
    // called repeatedly with the elapsed and the target milliseconds; false cancels
    // the run. `ended` follows once after a wait that called it (the dialog goes).
    // Without one the data module sleeps; Stop cancels the wait either way.
    using SweepDelayFunction = std::function<bool(long elapsedMs, long endMs)>;
    void SetSweepDelayWait(SweepDelayFunction wait, std::function<void()> ended = {})
    {
        m_sweep_delay_wait = std::move(wait);
        m_sweep_delay_ended = std::move(ended);
    }
    bool IsWaitingBetweenSweeps() const { return m_in_sweep_delay; }
    // The clock the sweeps and the delay between them are timed on, in
    // milliseconds: the steady clock, or one a test gives (a simulated recorder's,
    // which moves only when the test moves it).
    using SweepClockFunction = std::function<int64_t()>;
    void SetSweepClock(SweepClockFunction clock) { m_sweep_clock = std::move(clock); }
    // Sorts the blocks, rebuilds the total time, the all-blocks marks and the titles;
    // closes a find run (CloseFindRun), as the blocks may have changed.
    void UpdateBlockList();
    // Carries edited rows of the all-blocks mark list (as GetAllMarks gave them) back
    // into the blocks' marks - a row without date-time deletes its mark - and then
    // rebuilds the list. While acquiring, the block being recorded is left alone and
    // the list is rebuilt at the stop.
    void ApplyMarkEntries(std::vector<MarkTimeEntry> entries);
    // A mark at the first display cursor of the recorded data: 0, or 50 without a cursor.
    int AddMark(const wxString& text, int channel);
    // Deletes the index-th listed mark entry (not while acquiring); always 0.
    int DeleteMark(int index);
    // The index-th mark shown without a channel (marks with a channel and
    // marks without text do not count) goes onto the channel at the height (0
    // top, 1 bottom of its graph): 0, 44 when no mark or block has it, 49
    // while acquiring (the worker owns the block being recorded).
    int SetMarkPosition(int index, int channel, double position);
    // The index-th mark shown without a channel gets the text in its block
    // (not while acquiring); always 0.
    int SetMarkText(int index, const wxString& text);
    // Every shown mark leaves its channel again (not while acquiring).
    void ResetMarkLocations();
    int GetSweepsLeft() const { return m_sweeps_left; }
    int GetFirstBlockOfRun() const { return m_first_block_of_run; }
    std::vector<CSweepGroup>& GetSweepGroups() { return m_sweep_groups; }
    const std::vector<MarkTimeEntry>& GetAllMarks() const { return m_all_marks; }
    CMarkList& GetMarkList() { return m_mark_list; }
    double GetDisplayTime() const { return m_display_time; }

    // Settings file and auxiliary members.
    // The settings file (".kymset") is the experiment's zip container without
    // the recorded blocks, "jrnl_table.txt" and "audit.txt"; the data module's
    // own block stands in "Views.txt".
    // Writes the content of the member of the kind (SettingsMemberKind) that the
    // caller has opened. 0; 28 or 30 when the stream is not good; ERR_NOT_AVAILABLE
    // for the kinds whose owner is not part of the program (6 playback settings,
    // 2 blocks: the block members are written by CBlockMembers).
    int WriteSettingsFile(wxOutputStream& stream, uint32_t& sizeTotal, int kind);
    // Reads one member into a copy of the state and takes the copy only when
    // everything read is sound. 0; 49 while acquiring; otherwise the reader's
    // error, and nothing has changed.
    int ReadSettingsFile(wxInputStream& stream, int kind, const wxString& memberName, bool keepBlocks);
    // Writes the whole settings file atomically (temporary file in the target's
    // folder, renamed over it). 0; 49 while acquiring; 15 when it cannot be written
    // (the old file stays).
    int SaveSettingsFile(const wxString& path, bool withSequences = true);
    // Reads a whole settings file: every member name checked, every member read
    // into a fresh state, the current settings replaced only when all of it is
    // sound. On failure a clear error and nothing changed (49 while acquiring).
    CSettingsFileResult LoadSettingsFile(const wxString& path, bool keepBlocks = false);
    // Reads several members (kind and bytes, in container order) into one copy of
    // the state; with commit the copy is taken when every member was sound, without
    // it the members are only checked. On failure nothing has changed.
    CSettingsFileResult ReadSettingsMembers(const std::vector<std::pair<int, std::string>>& members, bool keepBlocks,
                                            bool commit);

    // The auxiliary members.
    int WriteSequenceFile(wxOutputStream& stream);   // 0 or 30
    int ReadSequenceFile(wxInputStream& stream);     // 0, 29 or a damaged-member code; 49 while acquiring
    int WriteEventFile(wxOutputStream& stream);      // 0 or 30
    int ReadEventFile(wxInputStream& stream);        // 0 or 29; 49 while acquiring
    int WriteGenPrefFile(wxOutputStream& stream);    // 0 or 28
    int WriteEEGSettings(wxOutputStream& stream);
    int ReadEEGSettings(wxInputStream& stream);
    int WriteMacros(wxOutputStream& stream);
    int ReadMacros(wxInputStream& stream);
    int WriteMetabolicProtocols(wxOutputStream& stream);
    int ReadMetabolicProtocols(wxInputStream& stream);
    int WriteOnlineGraphSetup(wxOutputStream& stream);
    int ReadOnlineGraphSetup(wxInputStream& stream);
    // The set-up of the online metabolic graphs (not touched by Reset).
    COnlineMCGraphSetupData& GetOnlineGraphSetup() { return m_online_graph_setup; }
    int WriteGazePointSettings(wxOutputStream& stream);
    int ReadGazePointSettings(wxInputStream& stream);
    // The blocks of a stretch of the recording (seconds on its axis, the blocks laid
    // end to end; a negative duration: all of it) as the folders blk0, blk1, ... of
    // the archive, counted from the first block written; a start beyond every block
    // starts at the beginning. sizeTotal goes to each block writer unchanged. The
    // last block writer's result (0 when nothing was written); 49 while acquiring.
    int WriteBlocksInRange(wxZipOutputStream& zip, uint32_t& sizeTotal, double start, double duration);

    // Everything the settings file carries besides the acquisition settings,
    // as one snapshot (tests, the document's comparisons).
    CExperimentSettings CaptureExperimentSettings() const;
    // Takes a snapshot's values (the output states are merged into the catalogue;
    // the online records keep what the file does not carry). Not while acquiring.
    void ApplyExperimentSettings(const CExperimentSettings& settings);
    std::vector<FnColumnInfo>& GetAwinFns() { return m_awin_fns; }
    std::vector<FnColumnInfo>& GetXYWinFns() { return m_xywin_fns; }
    std::vector<FnColumnInfo>& GetFFTWinFns() { return m_fftwin_fns; }
    std::vector<FnColumnInfo>& GetOnlineXYFns() { return m_onlinexy_fns; }
    std::vector<CStoredTextBlock>& GetOutputSequences() { return m_output_sequences; }
    std::vector<CStoredTextBlock>& GetMacros() { return m_macros; }
    // When the document has no macro, one macro per output sequence of an older
    // file, in the order of the sequences.
    void MakeMacrosFromSequences();
    // The stimulator names of the macro editors follow the outputs' titles.
    void UpdateMacroStimulatorNames() const;
    // The offline-analysis record of a type (0 to 14) as the settings hold it;
    // a default record of that type when they hold none. Any other type gets
    // the record of type 0.
    COfflineCalcData GetOfflineCalcData(int32_t type) const;
    // Replaces the record of the record's type (false, nothing changed, for a
    // type outside 0 to 14). The section is written again from the fifteen
    // records in type order; until a record is set the text read is kept as it was.
    bool SetOfflineCalcData(const COfflineCalcData& record);

    // Preference file, initialisation, working folders, audit trail.
    static constexpr int32_t SCRIPT_EXPORT_MODE_COUNT = 5;
    // Entries of a preference file beyond these are not read (a damaged or hostile
    // file); of those read, only the first ScriptingInfo::MAX_ENTRIES get menu items.
    static constexpr size_t MAX_PATH_VALUES = 1000;
    static constexpr size_t MAX_SCRIPTS = 1000;
    // A preference file larger than this is not read at all.
    static constexpr size_t MAX_PREFERENCE_FILE_SIZE = 4 * 1024 * 1024;
    // External-device bit that never survives a restart.
    static constexpr uint32_t EXT_DEVICE_NOT_KEPT_BIT = 1u << 11;

    // Start-up: fixes the working folder (created when missing, its parent is
    // not), empties "cur_file", reads "vellograf.ini", takes the login name and
    // builds the media search path. 0, or ERR_CREATING_APP_FOLDER (46). The
    // machine's address is not probed: the program keeps no connection to
    // outside hosts, so the address stays "0.0.0.0".
    int Initialize(wxString folder);
    // The working folder of the current user: $XDG_DATA_HOME/Vellograf, or
    // ~/.local/share/Vellograf when that variable is unset or not absolute.
    static wxString GetDefaultWorkingFolder();

    // Preference file "vellograf.ini" in the working folder.
    // Reads the display settings block, then the preference blocks. 0, or
    // ERR_OPEN_FILE_READ when the file is missing, too large or unreadable
    // (values unchanged then).
    int ReadPreferenceFile();
    // WritePreferenceFile (above) writes the display settings block and the
    // preference blocks to a temporary file beside the target and renames it
    // over "vellograf.ini": 0, or ERR_OPEN_FILE_WRITE (the old file stays).
    // The preference blocks alone (path values, value lines, file history, scripts).
    int WritePrefFile(wxOutputStream& stream) const;
    int ReadPrefFile(wxInputStream& stream);
    wxString GetPreferenceFilePath() const;

    const wxArrayString& GetPathValues() const { return m_path_values; }
    void SetPathValues(const wxArrayString& values) { m_path_values = values; }
    const wxString& GetUserName() const { return m_user_name; }
    void SetUserName(const wxString& name) { m_user_name = name; }
    const wxString& GetUserEmail() const { return m_user_email; }
    void SetUserEmail(const wxString& email) { m_user_email = email; }
    const wxString& GetLastSettingPath() const { return m_last_settings_path; }
    // Why the last SaveSettingsFile failed: the step, the file and the system's reason.
    const wxString& GetSettingsFileFailure() const { return m_settings_file_failure; }
    void SetLastSettingPath(const wxString& folder) { m_last_settings_path = folder; }
    void SetSettingsGroupPath(const wxString& path) { m_settings_group_path = path; }
    uint32_t GetExternalDevices() const { return static_cast<uint32_t>(m_ext_devices); }
    // Option bits of the user's choices (0x1000: image marks hidden). GUI thread only.
    static constexpr uint32_t OPTION_IMAGE_MARKS_HIDDEN = 0x1000;
    uint32_t GetOptionFlags() const { return m_option_flags; }
    void SetOptionFlags(uint32_t flags) { m_option_flags = flags; }
    // External-device switch n (0 to 18): whether it is on.
    bool GetOptionFlag(int n) const;
    // Flips switch n (0 to 18), rebuilds the external devices of the device
    // list and applies the settings; the new state. Nothing changes for another
    // n, or while an acquisition runs (the worker reads the device list).
    bool ToggleExternalDevice(int n);
    // Runs the set-up of external device n and keeps whether it is on
    // afterwards, as ToggleExternalDevice does; 0, or 11 when the program has
    // no set-up for that device, 49 while acquiring.
    int SetupExternalDevice(int n);
    void SetExternalDevices(uint32_t bits) { m_ext_devices = static_cast<int>(bits); }
    // Recently used files, the newest first, at most MAX_RECENT_FILES.
    const std::deque<wxString>& GetFileHistory() const { return m_recent_files; }
    // Puts the path in front (moving it when already listed) and drops the oldest beyond the bound.
    void AddFileToHistory(const wxString& path);
    const std::vector<ScriptingInfo>& GetScripts() const { return m_scripts; }
    void SetScripts(const std::vector<ScriptingInfo>& scripts) { m_scripts = scripts; }

    const wxString& GetTempFolder() const { return m_temp_folder; }
    const wxArrayString& GetMediaSearchPath() const { return m_media_search_path; }
    // The full path of the first media file of that name in the media search path;
    // empty when none holds it. An absolute name counts by its last part only.
    wxString FindMediaFile(const wxString& name) const;
    const wxString& GetIpAddress() const { return m_ip_address; }
    const wxString& GetLoginName() const { return m_pc_user_name; }
    void SetLoginName(const wxString& name) { m_pc_user_name = name; }

    // Working folders. Each deletes only inside the working folder and never
    // follows a symbolic link.
    // Empties "cur_file" (created again) and deletes the journal files of the
    // working folder: 0; 46 when "cur_file" cannot be made; 48 when the
    // buffer-file folder lies outside the working folder (nothing deleted).
    int ClearWorkingFolder();
    // Display settings to factory values, then the folder deleted: the result of
    // DeleteDirectoryTree; 48 without deleting anything when the folder is not
    // the working folder or inside it.
    int SetFactoryDefaults(const wxString& folder);
    // The same, but the folder stays and the entries directly in it whose
    // names `keep` accepts are left alone (DeleteFolderContents).
    int SetFactoryDefaults(const wxString& folder, const std::function<bool(const wxString& name)>& keep);
    // True when the path is the working folder or lies inside it.
    bool IsInsideWorkingFolder(const wxString& path) const;
    // Removes computed channel index (definition and units) and moves the shown
    // bits of the computed channels behind it down one, then applies the
    // settings. 0, ERR_INVALID_CHANNEL (43) for no such channel, or
    // ERR_RECORDING_MUST_STOP while acquiring (nothing changed in either case).
    int DeleteCompChannel(int index);
    // The online calculation set by number (1 pressure-volume loop, 2..9 blood
    // pressure, 10 metabolic cart, 11 mixing chamber, 12 OSB, 13 closed chamber);
    // null for a number outside the list (GetOnlineCalcData never gives null).
    const CKymOnlineCalcData* FindOnlineCalcSet(int number) const
    {
        if (number < 1 || static_cast<size_t>(number) > m_online_calc_list.size())
            return nullptr;
        return m_online_calc_list[static_cast<size_t>(number) - 1];
    }
    // Sets parameter `index` of calculation set `number` (an index the set does not
    // hold changes nothing); while acquiring the worker applies it between two
    // samples. 0, ERR_CHANNEL_INFO_UNAVAILABLE for no such set or parameter, or
    // ERR_INSUFFICIENT_MEMORY when the queue to the worker is full.
    int SetOnlineCalcParameter(int number, int index, double value);
    // The displayed range of a set's thresholded channel has changed: its running
    // calculation takes the range again (at its next sample while acquiring).
    int OnlineCalcRangeChanged(int number);
    // User-interface thread: the displayed range of channel number `channel` has
    // changed (any scale command on its trace). While acquiring, the computed
    // channels and online calculation sets whose thresholds follow that range take
    // the new one between two of the worker's steps. 0, ERR_INVALID_CHANNEL for a
    // channel without units settings, or ERR_INSUFFICIENT_MEMORY when the queue to
    // the worker is full (the next change carries the range again).
    int OnDisplayRangeChanged(int channel);
    // User-interface thread, while acquiring: takes over the computed-channel
    // definitions and units settings of `edited` (a copy of the acquisition settings
    // that a set-up dialog changed) where they differ from the current ones. Each
    // changed definition travels to the worker through its channel's hand-over slot
    // and computes the channel from the worker's next sample on; what was recorded
    // before, and the real channels, stay as they are. The settings of the next
    // recording take the change at once, the recorded block's own settings when the
    // worker has left it. Nothing else of `edited` is looked at. 0;
    // ERR_RECORDING_MUST_STOP when not acquiring, or when `edited` has another
    // number of computed channels (a channel cannot join or leave a block being
    // recorded), nothing changed then; otherwise the first failure of a hand-over.
    int ChangeComputedChannelsWhileRecording(const CAcquisitionSettings& edited);

    // Audit trail "audit.txt" in the buffer-file folder: one line per entry.
    // False when the path cannot be built, the kind is outside 0..4 or the line
    // cannot be written.
    bool WriteAuditTrail(int kind, wxString text);
    // The audit file path from the buffer-file folder (empty when that is unknown).
    void UpdateAuditFilePath();
    const wxString& GetAuditFilePath() const { return m_audit_file_path; }
    // Set by every entry written; the audit view clears it when it reloads.
    bool IsAuditChanged() const { return m_audit_changed; }
    void SetAuditChanged(bool changed) { m_audit_changed = changed; }
    // The audit-trail table; read again from the audit file when an entry was
    // written since the last read or the file has moved.
    const CAuditTrailTable& GetAuditTrail();

    // The current experiment's information record (the "info.txt" member).
    CSettingInfo GetSettingInfo() const;
    void SetSettingInfo(const CSettingInfo& info);
    // Appends the full settings report: index -1 the settings in force, 0 and
    // up those stored with that block (nothing when there is no such block).
    void DescribeSettings(wxString& text, int index) const;
    // The connected recorder's hardware type, 0 without one.
    int GetHardwareType() const;

    // Reset to defaults and responses to setting changes.
    static constexpr int ONLINE_CALC_COUNT = 13;
    static constexpr int BP_CALC_COUNT = 8;
    static constexpr int DEFAULT_OUTPUT_STATE_COUNT = 1013;
    static constexpr double DEFAULT_DISPLAY_TIME = 10.0;
    static constexpr double DEFAULT_DISPLAY_POINTS = 1000.0;
    static constexpr float DEFAULT_MAX_SPEED = 200.0f;
    // Bit of the changed-document flag word set when the document changed.
    static constexpr int MODIFIED_DOCUMENT = 0x1;
    // Rebuilds what derives from the acquisition settings: channel masks, display
    // channels, computed-channel labels and source references, the devices' output
    // tables and the online calculations' channel references. With sendEvent it
    // refreshes the display and posts wxEVT_ACQ_SETTINGS_CHANGED. 0, or
    // ERR_RECORDING_MUST_STOP while acquiring (then nothing changes).
    int OnAcquisitionSettingsChanged(bool sendEvent);
    // A new empty document: 0, ERR_RECORDING_MUST_STOP while acquiring, or the
    // working folder's preparation error.
    int NewFile();
    // The last step of every file load (blocks read, settings taken from the
    // devices, derived state rebuilt). 0, or ERR_RECORDING_MUST_STOP while acquiring.
    int OnDoneReadingFile();
    // After a change of the display rate from previousRate: the cursors stand
    // at the times they stood at.
    void KeepCursorTimesAtNewRate(float previousRate);
    COutputStateMap& GetOutputStates() { return m_output_states; }
    const COutputStateMap& GetOutputStates() const { return m_output_states; }
    // PV loop, BP 1..8, metabolic cart, mixing chamber, OSB, RARA.
    const std::vector<CKymOnlineCalcData*>& GetOnlineCalcList() const { return m_online_calc_list; }
    // The event definitions (user-interface thread). Replace them with SetEvents,
    // which also hands them to a recording that runs.
    std::vector<CEvent>& GetEvents() { return m_events; }
    void SetEvents(std::vector<CEvent> events);
    wxArrayString& GetPresetMarks() { return m_preset_marks; }
    wxArrayString& GetXYResults() { return m_xy_results; }
    wxArrayString& GetOnlineXYResults() { return m_onlinexy_results; }
    wxArrayString& GetFFTResults() { return m_fft_results; }
    std::vector<double>& GetSavedDisplayTimes() { return m_saved_display_times; }
    double GetFindHitStart() const { return m_find_hit_start; }
    double GetFindHitEnd() const { return m_find_hit_end; }
    void SetFindHit(double start, double end) { m_find_hit_start = start; m_find_hit_end = end; }
    int GetFileCursorStart() const { return m_file_cursor_start; }
    int GetFileCursorEnd() const { return m_file_cursor_end; }
    void SetFileCursors(int start, int end) { m_file_cursor_start = start; m_file_cursor_end = end; }
    float GetMaxBlockRate() const { return m_max_block_rate; }
    double GetMaxSweepTime() const { return m_max_sweep_time; }
    int GetReadChunk() const { return m_read_buffer_per_device; }
    int GetCurrentMontage() const { return m_current_montage; }

    // EEG montages: the built-in montages first, then the user's. The list is
    // bound to the display channels whenever they are rebuilt.
    CEEGMontageList& GetMontages() { return m_montages; }
    const CEEGMontageList& GetMontages() const { return m_montages; }
    // Takes a copy of the list and binds every montage to the display channels.
    void SetMontages(const CEEGMontageList& montages);
    // Binds every montage to the current display channels again.
    void UpdateMontages();
    // The list becomes the built-in montages alone.
    void ResetMontages();
    // The montage the EEG display shows; an index outside the list is taken as 0.
    void SetCurrentMontage(int index);
    int GetBuiltInMontageCount() const { return m_builtin_montage_count; }
    // The band limits of the EEG display kinds (saved with g_eeg_display_kind).
    CEEGBandLimits& GetBandLimits() { return m_band_limits; }
    const CEEGBandLimits& GetBandLimits() const { return m_band_limits; }
    void SetBandLimits(const CEEGBandLimits& limits) { m_band_limits = limits; }
    // Channel numbers of the first display channel labelled exactly "Cz" and of
    // the one numbered g_eeg_reference_channel; -1 when there is none.
    void FindEEGReferenceChannels(int& czChannel, int& referenceChannel) const;

    // Display time axis, display fill and lookup, device search and information, settings report.
    // Time axis. The blocks of the list (kept in the order of their start
    // date-times) lie end to end, each lasting its samples divided by its rate; a
    // block without a rate lasts 0 s. Everything here runs on the user-interface thread.
    struct BlockTime
    {
        const COnlineBlock* block = nullptr; // null when nothing is recorded
        wxDateTime start;                    // the block's start (m_start_time without block)
        double seconds = 0.0;                // seconds into the block
    };
    // The block that holds an axis time and the seconds into it; beyond all blocks
    // the last block (while acquiring, the time past its start).
    BlockTime WalkBlocks(double axisTime) const;
    // Seconds from the time origin to the block's start.
    double TimeOfFileOffset(const wxDateTime& blockStart) const;
    void PositionToBlockTime(int position, wxDateTime& blockStart, double& seconds) const;
    double PositionToElapsedTime(int position) const;
    // The date and time of the sample at a display position: its block's start plus
    // the seconds into it, in whole milliseconds (a sample time that names a
    // millisecond keeps it). Invalid when nothing is recorded.
    wxDateTime DateTimeAtPosition(double position) const;
    // Axis time of the time of day m_start_time + seconds (0 without blocks).
    double TimeOfDayToPosition(int seconds) const;
    // Shows one whole block: 0, 14 (no display channel) or 40 (block without rate).
    int ShowBlock(int& block, double& start, double& span);
    // Five labels at 0, 1/4, 1/2, 3/4 of the display and at its last point. While
    // recording they count back from the newest recorded sample, so the part of
    // the live window before the recording began reads negative times.
    void GetTimeAxisLabels(wxArrayString& labels) const;
    // The labels of a live window whose newest sample lies `newest` seconds after
    // the time origin (block start in block mode), `points` samples wide at `rate`.
    static void FormatLiveTimeAxisLabels(double newest, double points, double rate, const wxDateTime& origin,
                                         int timeMode, int precision, wxArrayString& labels);
    // Applies a display window of span seconds from start (both clamped, written
    // back). While the display follows a recording: points = acquisition speed x
    // span, at most the online buffer length (the span shrinks to fit) and at
    // least 10; the live window takes the new length at once and keeps ending at
    // the newest sample; start is not changed; rate out the acquisition speed.
    // Otherwise the pending scroll moves start back, the display is filled, rate
    // out the display rate, and a changed span marks the document modified and
    // posts wxEVT_REDRAW. 0, ERR_NO_SAMPLING_RATE, or the fill's result.
    int SetDisplayTime(double& start, double& span, float& rate);
    // Cursor readout of the main recording window; returns the value.
    wxString GetCursorReadout(wxString& label, wxString& value) const;
    // The video record of the block under the display centre (display start plus
    // half the span on the file's time line), with `seconds` the video time there:
    // the centre's time within the block minus the video's start in the block.
    // Null, seconds untouched, when the centre lies after the last block. Puts the
    // media cursor at the middle of the display.
    CVideoCaptureData* GetVideoAtDisplayCentre(double& seconds);
    // Recomputes the total time, the last block's start and the time origin (the
    // first block's start) after the block list changed.
    void UpdateTimeAxis();
    void SetTimeMode(int mode) { m_time_mode = mode; }
    void SetReadoutKind(int kind) { m_readout_kind = kind; }
    // Colour of the running acquisition on the charts: record (true) or preview colour.
    void SetRecordColour(bool record) { m_record_colour = record; }
    bool IsRecordColour() const { return m_record_colour; }
    double GetDisplayStart() const { return m_display_start; }
    double GetDisplayWidth() const { return m_display_width; }
    void SetDisplayWidth(double width) { m_display_width = width; }
    void SetDisplayStart(double start) { m_display_start = start; }
    double GetLastBlockStart() const { return m_last_block_start; }
    // Decimals of the time readouts: 5 above 10000 samples/s, 4 above 1000, else 3.
    int GetReadoutPrecision() const;

    // Exports and imports of files (kymBase/datamodule/DataModuleExports.cpp).
    // Writes the channels over [start, start + duration) seconds of the recording
    // (duration below 0: all of it) in the format of the name's extension: "txt" or
    // "xls" text (tab for "xls"), "mat", "dat" (DADiSP), "edf", "bdf", "kymsim" (the simulator
    // file of the parameters' two traces, indices into channels; none chosen: nothing
    // written). Per-block files carry the block's position in the export after the base
    // name when the export spans more than one block. Every file is written beside its
    // target and renamed over it. 0 (also for an extension no writer knows: nothing
    // written); 15 a file cannot be written; or the first block writer's code.
    int Export(const wxString& path, int& blockCount, const std::vector<CDisplayChannel*>& channels, double& start,
               double& duration, const ExportParameters& parameters);
    // Before an EDF export (a BDF one with `bdf`) of the same range: the channels of
    // each block whose recorded steps the file would not keep apart, one text each
    // (CBlock::EDFStepLosses, with the block's position when there are several).
    std::vector<wxString> EDFExportLosses(const std::vector<CDisplayChannel*>& channels, double start,
                                          double duration, bool bdf);
    // Each block is one sweep: the sweeps whose selection entry is not 0 (one entry
    // per block), each over [start, start + duration) of its own, into file n of the
    // export (n from 1) for "txt", "xls" (tab) and "dat", or one MAT-file with one
    // matrix per sweep and "n" the number of sweeps written. Other extensions write
    // nothing. 0; 15 a file cannot be written; or the first block writer's code.
    int ExportScopeData(const wxString& path, int& sweepCount, const std::vector<CDisplayChannel*>& channels,
                        double start, double duration, const std::vector<int>& selection,
                        const ExportParameters& parameters);
    // The files the last Export or ExportScopeData wrote, in order (those of a
    // failed one included: they stay), and what the user must be told about them.
    const ExportReport& GetLastExportReport() const { return m_last_export; }
    // Signals of one file a document holds: its analog inputs, numbers 0 to 63 (the
    // other numbers are outputs, digital inputs and computed channels, which hold
    // no signal of a file).
    static constexpr int MOST_IMPORTED_SIGNALS = 64;
    // Appends the EDF or BDF file as a new block, with analog inputs 0, 1, ...
    // named and unitised from the signals `chosen` (file indexes from 0, at most
    // MOST_IMPORTED_SIGNALS; without a list, the first that many of at least one
    // sample a second), at the rate of the fastest of them, which keeps its samples
    // as they are (a slower one is converted). GetLastImportNotes names every
    // signal left out and why, each conversion, and values outside a signal's
    // declared range. Everything is read and written before the block list and the
    // settings change: on failure both stay as they were. True when imported; false
    // with the code in result (16 cannot be opened or holds no signal; 43 a chosen
    // signal that cannot be a channel; the block import's codes otherwise) and, for
    // a file refused for what it holds, the reason in reason (naming the header
    // field at fault and its bytes).
    bool ImportEDFFile(const wxString& path, int32_t* result = nullptr, wxString* reason = nullptr,
                       const std::vector<int>* chosen = nullptr);
    // Whether ImportEDFFile would take the file as its header describes it: false
    // with the reason (the header field at fault) for a file it refuses; `signals`
    // receives each data signal of a file it takes. Asked before anything of the
    // open document gives way to an import.
    bool CheckEDFFile(const wxString& path, wxString* reason = nullptr,
                      std::vector<SEDFSignalSummary>* signals = nullptr) const;
    // What the last EDF, BDF or text import did to what it read and the user must
    // be told (a signal converted to the block's rate, annotations that could not
    // become marks), one text each; empty when
    // every sample was taken as it stands, or when the import failed.
    const std::vector<wxString>& GetLastImportNotes() const { return m_last_import_notes; }
    // Appends the text file of the parameters as one or more new blocks at the
    // parameters' block rate (a jump in its time column starts the next). The blocks
    // join the list only when every one was read and written and they hold a sample.
    // In the append-channels mode the file's columns become further channels of the
    // last block instead (CBlock::ImportAppendFile; a new block when there is none).
    // 0; 16 the file cannot be opened; 21 the file has no data line; the block
    // imports' codes otherwise, and then nothing changed.
    int ImportTextFile(CTextImportParameters parameters);
    // Row exports (kymBase/datamodule/DataModuleRowExports.cpp), each file written
    // beside its target and renamed over it; a failed export leaves the old file.
    // The segments after the record's marks, every block into one file; the host asks
    // whether to append (Yes) or overwrite (No); Cancel writes nothing and gives 0.
    // 0; 250 without a host to ask; 15 the file cannot be written; 43 no such channel.
    int ExportSegments(const wxString& path, const CSegmentExportData& data);
    // The settings of the last segment export asked for (defaults before any); the
    // next segment export dialog starts from them.
    const CSegmentExportData& GetSegmentExport() const { return m_segment_export; }
    // 11: the blocks hold no eye-tracking samples to write; nothing is written.
    int ExportEyeTracking(const wxString& path);
    // Keeps the settings as the module's record, then writes one file
    // <folder>/<base>_<stimulus>.csv per stimulus; an existing file is appended to
    // or overwritten as the host's answer says, Cancel ends the export (no further
    // file, no message). A stimulus name with a path separator or ".." is refused
    // and a file that cannot be written is skipped: the others are still written,
    // the host is told which files were not, and the result is 15. No stimulus:
    // 20, said so. 0 and the message of success only when every file was written.
    int ExportStimulusResponses(const wxString& folder, const wxString& baseName,
                                const CStimRespMeasurementSettings& settings);
    // The stimulus-response measurement as last used or read with the settings file.
    const CStimRespMeasurementSettings& GetStimRespSettings() const { return m_stim_resp_settings; }
    void SetStimRespSettings(const CStimRespMeasurementSettings& settings) { m_stim_resp_settings = settings; }
    // The RR intervals of the channel in every block (mode not 0: from the beat
    // detection with the two thresholds; 0: from a heart-rate channel), in seconds
    // under the heading "RR (s)". 0; 15.
    int ExportRRIntervals(double firstThreshold, double secondThreshold, int channel, const wxString& path, int mode);

    // Display fill and lookup. Fills the display channels for [start, start + span)
    // seconds of the axis, across blocks: 0, 14 (no display channel) or 40 (rate 0).
    int FillDisplayChannels(double& start, double& span);
    // Negative: the first display channel; null when none has the mapped index.
    CDisplayChannel* FindDsplChannelByMappedIndex(const int& mappedIndex);
    // The smallest and largest value of the channel (mapped index) over every
    // block, its computed channels brought up to date; false when it has none
    // (not numbers are passed over).
    bool RecordedValueRange(int32_t channel, double& lo, double& hi);
    std::vector<CDisplayChannel*> GetDisplayChannelList();
    // Titles of the blocks shown by the last fill (one per block shown).
    const wxArrayString& GetBlockTitles() const { return m_block_titles; }
    // Mapped indices of the "Cz" channel and of the montage reference channel among
    // the display channels that have a source; -1 when absent.
    static void FindEEGReferenceChannels(const std::vector<CDisplayChannel>& channels, int referenceMappedIndex,
                                         int& czIndex, int& referenceIndex);
    // The measurements of the analysis window's columns between the cursors (a
    // cursor outside the display first placed at a third or two thirds of it),
    // one text per column; texts is emptied first. 0.
    int UpdateCursorTimes(CDisplayChannel& channel, wxArrayString& texts);
    // The same for several channels, texts[i] for channels[i]; a long display's
    // channels are measured on several threads.
    void UpdateCursorTimes(std::span<CDisplayChannel* const> channels, std::vector<wxArrayString>& texts);
    void GetCursorTimeTexts(wxString& cursor1, wxString& cursor2, wxString& difference) const;
    // The eye-tracking record of the block at x seconds from the display's left
    // edge; null with nothing recorded.
    CGazePointData* GetGazeDataAtTime(double& seconds, wxDateTime& blockStart, float x);

    // Devices. A search: 0 (also when nothing was found) or the acquisition
    // module's failure code (count 0, its text in messages).
    int FindDevices(int& count, int notify, wxArrayString& names, wxArrayString& messages);
    // After the devices were replaced: the live settings and the recorded blocks
    // let go of the channels of the devices that are gone (the next device found
    // binds the live settings again).
    void ForgetDeviceChannels();
    // Fills the live settings from the connected devices. A document that holds
    // recordings takes them only when they keep every recorded channel with its
    // title, units and range; otherwise it keeps its own, unbound, and refuses
    // to record with them until a matching recorder is found. The fill's result,
    // or 7 without a device.
    int TakeDeviceSettings();
    // True while the document keeps channels that the connected recorder lacks.
    bool KeepsOtherRecorderSettings() const { return m_keeps_other_recorder_settings; }
    // What the user is told then (empty otherwise).
    wxString GetOtherRecorderNote() const;
    // The recorders a recording's settings name, without the placeholder of a
    // device that named none ("None"), joined by ", "; empty when none is named.
    static wxString RecorderNames(const wxString& stored);
    // Names, identifiers and firmware of the connected devices: 0, or 7 without one.
    int GetDeviceInfo(wxString& names, wxString& ids, wxString& firmware);
    // Code and family texts of the primary device's model; returns the code.
    wxString GetHardwareCode(wxString& code, wxString& family) const;
    static void HardwareCodeOfModel(int model, wxString& code, wxString& family);
    int GetAcquisitionMode() const { return m_acq_settings.m_acquisition_mode; }
    std::bitset<CAcquisitionSettings::CHANNEL_TABLE_SIZE> GetChannelsUsedMask() const { return m_acq_settings.m_displayed; }
    void GetChannelTitleMap(std::map<int, wxString>& titles) { m_acq_settings.GetChannelTitleMap(titles); }
    // With refresh, first refilled from every device's output channel table.
    std::vector<CDacChannelSettings>& GetDacSettings(bool refresh);
    // The primary device's hardware setup word, 0 without a device.
    void GetHardwareSetup(int& setup) const;
    // The short settings report with the document's total recorded time.
    void WriteSettingsReport(wxString& text) const;

    // Setters of the document, the windows, the dialogs and the macro runner;
    // preset marks, scripts and journal texts (DataModuleSetters.cpp,
    // DataModulePresets.cpp, ScriptRunner.cpp). All on the user-interface thread.
    // Copies the record and applies it: 0, or ERR_RECORDING_MUST_STOP while
    // acquiring (the worker reads the settings; nothing changes).
    int SetAcquisitionSettings(const CAcquisitionSettings& settings, bool sendEvent);
    // The two cursors of a calibration lie in different blocks.
    static constexpr int ERR_CURSORS_IN_DIFFERENT_BLOCKS = 77;
    // Copies the record into online calculation set `kind` (1 PV loop, 2..9 blood
    // pressure 1..8, 10 metabolic cart, 11 mixing chamber, 12 OSB, 13 closed
    // chamber). 0; ERR_CHANNEL_INFO_UNAVAILABLE for another kind;
    // ERR_RECORDING_MUST_STOP while acquiring (parameters of a running set go
    // through SetOnlineCalcParameter).
    int SetOnlineCalcData(const CKymOnlineCalcData& record, int kind);
    CFindCalculation& SetFindCalculation(const CFindCalculation& find);
    const CFindCalculation& GetFindCalculation() const { return m_find_calculation; }
    int SetPresetMarks(const wxArrayString& marks);
    // Acquisition settings to their defaults, then Reset: Reset's result.
    int CreateDefaultSettings();
    // The devices named become the device list and their settings are applied:
    // the module's result; ERR_RECORDING_MUST_STOP while acquiring.
    int SetupDevice(const wxArrayString& names);
    // The master device's hardware setup value (kept also when there is no
    // device): 0, or ERR_RECORDING_MUST_STOP while acquiring (nothing changes).
    // Input mode of analog channel `channel` (-1: none; else an index of its mode
    // list), then the settings applied with the event. 0; ERR_INVALID_CHANNEL for
    // no such channel or mode; ERR_RECORDING_MUST_STOP while acquiring.
    int SetInputMode(int channel, int mode);
    int SetHardwareSetup(int value);
    int GetHardwareSetupValue() const { return m_hardware_setup; }
    void SetLanguage(int language) { m_language = language; }
    int GetLanguage() const { return m_language; }
    // Display positions of the two cursors.
    void SetCursorPositions(int first, int second);
    // Seconds of the recording's axis to cursor positions (truncated toward zero): 0.
    int SetCursorTimes(double first, double second);
    // Stock colour 0..7 (black, blue, cyan, green, yellow, light grey, red, white);
    // another index leaves the colour as it is and returns false.
    bool SetStimulusColour(int index);
    void SetStimulusColourValue(const wxColour& colour) { m_stimulus_colour = colour; }
    const wxColour& GetStimulusColour() const { return m_stimulus_colour; }
    // 0 done, 11 when the device has no colour light, 7 without a master device.
    int ApplyColourToDevice();
    // The FTDI digital-output units of the macros: sets then clears bits of
    // their 32-bit output word. 0; 7 when no unit is found; 17 when a unit's
    // pins could not be set.
    int SetDigitalOutputs(int setMask, int clearMask);
    int SetUnitDigitalOutputs(int setMask, int clearMask) { return SetDigitalOutputs(setMask, clearMask); }
    CkymWT1Device& GetDigitalOutputUnit() { return *m_wt1_device; }
    // Record (true) or preview colour of the display.
    void SelectDisplayColour(bool record) { SetRecordColour(record); }
    // The display settings block alone, saved atomically: 0 or ERR_OPEN_FILE_WRITE.
    int ExportTheme(const wxString& path);
    // Reads a display-settings block from an existing readable file; anything
    // else is ignored.
    void ImportTheme(const wxString& path);
    // The document's own copy of the settings and files inside the working folder
    // do not change the remembered paths.
    void SetSettingsFilePath(const wxString& path);
    // The ranges of the cursors (display positions) in the blocks. Both times fall
    // in one block: its index and offsets (seconds, earlier first); false otherwise.
    bool FindCursorBlock(int first, int second, int& block, double& early, double& late) const;
    // The channel's offset moved in every block so that the mean between the
    // cursors' offsets in their block becomes the baseline. 0; 22 negative index;
    // 39 a cursor not set; 77 the cursors in different blocks; 0 and nothing
    // changed while acquiring.
    int SetBaselineForAllSweeps(int index, int first, int second, double baseline, int kind);
    // Units settings for every block, or the block of the earlier cursor, and, with
    // nextBlock, for the blocks recorded from now on. While acquiring the block being
    // recorded takes them (the worker rescales it between two of its steps, the
    // samples already recorded included) and so do the blocks recorded after it,
    // whatever the flags say. 0; 22; 39; ERR_INSUFFICIENT_MEMORY when the queue to the
    // worker is full (nothing changed).
    int SetCalibrationFunction(const CChannelUnitsSettings& units, int kind, int index, int first, int second,
                               bool allBlocks, bool nextBlock);
    // New stimulator output table. Idle: copied to the devices and the outputs of
    // startMask started at once. Acquiring: the table and the start request go to
    // the worker, which applies them at its next step. 0, or the devices' start
    // result.
    int SetOutputSettings(const std::vector<CDacChannelSettings>& outputs, int startMask, bool startOption);
    // Shows one whole block (or, while acquiring, resizes the live window): the
    // block index, start and span are written back, rate out the display rate.
    int SetDisplaySpan(int& block, double& start, double& span, float& rate);
    // The saved span `index` around the middle of the window; nothing for an index
    // outside the list.
    int ApplySavedScopeDisplayTime(int index, int& block, double& start, double& span, float& rate);
    // Preset-mark key n (0..22): its stored text, else F1..F12, Alt0..Alt9 or Mark23.
    wxString GetPresetMarkText(int key) const;
    // Adds the preset mark of the key (now while acquiring, else at the first
    // cursor) and audits it: 0.
    int AddPresetMark(int key);
    // Starts the user's script `index` for `count` exported files without
    // waiting: always 0. StartScript: 0 started, ERR_CHANNEL_INFO_UNAVAILABLE for
    // no such entry, else CScriptRunner::EStartResult (why it did not start).
    int RunScript(int index, int count);
    int StartScript(int index, int count);
    // Seconds a script may run before it is ended (default 600).
    void SetScriptTimeLimit(int seconds) { m_script_time_limit = seconds; }
    // Scripts started and not yet ended.
    int GetRunningScriptCount() const;
    // The argument vector and working folder of script `info` for `count` files.
    static std::vector<wxString> BuildScriptArguments(const ScriptingInfo& info, int count, wxString& folder);
    // Text and DADiSP exports reach a script as numbered files: "<name><m>.<ext>",
    // without the folder (the script runs in the export folder).
    static bool HasNumberedScriptFiles(const wxString& exportFile);
    static wxString NumberedScriptFileName(const wxString& exportFile, int m);
    // Separator of exported columns (display settings' data separator).
    wxString GetExportSeparator() const;
    // Titles of a window's function columns (1, 2 analysis; 3 XY; 4 spectrum).
    wxString GetFunctionTitlesText(int kind, const wxString& text, int mode) const;
    // The journal line of the display channel with the mapped index: its units and the
    // separator; for window kinds 1 to 3 (analysis, scope, XY) then each analysis
    // column's value between the cursors with the separator, and "\n". "" for no channel.
    wxString GetChannelJournalText(int mappedIndex, int windowKind);
    // Marks of the recording leave their channels (ResetMarkLocations).
    void ResetMarkChannels() { ResetMarkLocations(); }
    // The origin from which the display labels its time axis: today at local
    // midnight plus the milliseconds (user-interface thread only).
    static void SetTimeAxisOrigin(int64_t milliseconds);
    static const wxDateTime& GetTimeAxisOrigin();
    // Places every block's video on the block and on the file's time line (the
    // derived fields of its CVideoCaptureData): after a file is read, when
    // acquisition stops, after a block is edited and for a new file. It is the
    // block-list update, which ends with this derivation.
    void UpdateVideoRecords() { UpdateBlockList(); }
    // The derivation alone: a video that reached a block folder since (the
    // capture's) is found.
    void UpdateVideoReferences();
    // The blocks' video records, in block order; valid until the block list changes.
    std::vector<CVideoCaptureData*> GetVideoRecords();
    // The window between the two cursors (cursors then at a third and two thirds
    // of it); without a cursor pair the window is applied again as it is.
    void OnDisplayZoom(double& start, double& span);
    // Twice the span around the same middle; the whole recording from the start.
    // limit1 is the most points to show and limit2 the online buffer length (the
    // display settings'); the window then goes through LimitDisplayWindow. A limit
    // not above 0 leaves the requested window unlimited.
    int DoubleDisplayTime(double& start, double& span, int limit1, int limit2);
    int ShowWholeRecording(double& start, double& span, int limit1, int limit2);

    // Media files of macros, the frozen live display, settings taken again from
    // the devices and the all-blocks mark bookkeeping (DataModuleOutputs.cpp).
    // Mark kind of the marks a macro's media step places while recording.
    static constexpr int MEDIA_MARK_KIND = 2001;
    // A sound's mark lies 199 ms after the present sample (AddMarkAt's position code).
    static constexpr int MEDIA_SOUND_MARK_POSITION = -200;
    // The media step of macros, for a name looked up in the media search path:
    // "wav" plays as a sound, "mp4", "avi", "mp3" and "wmv" go to the frame's
    // player (wxEVT_PLAY_MEDIA), anything else is shown when it loads as an image
    // (wxEVT_SHOW_STIMULUS_IMAGE) and otherwise only marked; no file is ever
    // opened with another program. True only when an image was loaded.
    bool PlayMediaFile(const wxString& name);
    const wxString& GetMediaFile() const { return m_media_file; }
    const wxString& GetStimulusImageName() const { return m_stimulus_image_name; }
    // The image as loaded, without alpha (the frame draws it as a 24-bit bitmap).
    const wxImage& GetStimulusImage() const { return m_stimulus_image; }
    // Plays a sound file asynchronously: false when it cannot (tests, other
    // back ends). Without one the toolkit plays it and beeps when it cannot.
    using SoundPlayer = std::function<bool(const wxString& path)>;
    void SetSoundPlayer(SoundPlayer player) { m_sound_player = std::move(player); }
    // Freezes the live display while recording goes on, and lets it follow
    // again: 0, or WARN_NO_RECORDING (-8) when nothing is acquiring or the
    // display is already so.
    int PauseDisplay();
    int ResumeDisplay();
    bool IsDisplayPaused() const { return m_display_paused.load(std::memory_order_acquire); }
    // Takes the devices' acquisition settings again and applies them: 0, or
    // ERR_RECORDING_MUST_STOP while acquiring.
    int ReloadDeviceSettings(bool sendEvent);
    // The all-blocks mark list and the total time from the blocks (the block
    // being recorded is left to the worker): 0.
    int RebuildAllMarks();
    // Carries the all-blocks mark list, as edited (EditAllMarks), back into the
    // blocks and rebuilds it; a row without date-time deletes its mark.
    void RebuildBlockTimes();
    std::vector<MarkTimeEntry>& EditAllMarks() { return m_all_marks; }
    // The scope display (DataModuleSweeps.cpp): the sweep (block) at sweepIndex,
    // clamped and written back, from startInBlock for displayTime seconds, with
    // every other block whose selection entry is not 0 drawn as a further sweep
    // from the same time into it, averaged into one when asked. The window is kept
    // within the longest sweep; the times, the rate (speed) and the block's start
    // on the recording's axis are written back. Returns the longest sweep's duration.
    double UpdateScopeDisplayGraph(bool average, int& sweepIndex, double& blockStartTime, double& startInBlock,
                                   double& displayStartTime, double& displayTime, float& speed,
                                   const std::vector<int32_t>& selection);
    // Display position at which each sweep of the last scope display starts.
    const std::vector<int32_t>& GetScopeSweepStarts() const { return m_scope_sweep_starts; }
    // The spectrum window's column commands on the FFT column list: a parameter
    // command (first ids FFT_COLUMN_COMMANDS) puts its column (group, parameter,
    // width 70, the parameter's name) in place of column `column`, or appends it
    // when there is no such column; -1 deletes column `column` when it exists.
    // False when the command names no parameter (the list is then unchanged).
    static constexpr int FFT_COLUMN_COMMANDS[2] = {21524, 21725};
    static constexpr int FFT_COLUMN_COMMAND_END = 22226;
    bool LookupRangeLabel(int command, int column) { return LookupRangeLabel(m_fftwin_fns, command, column); }
    static bool LookupRangeLabel(std::vector<FnColumnInfo>& columns, int command, int column);

    // Online calculation result stores and their result lines
    // (DataModuleResultStores.cpp). The store of a kind, never null: 2..9 the
    // blood-pressure stores, 10 metabolic cart, 11 mixing chamber (its channel
    // list first taken again from the mixing-chamber analysis record), 12 OSB,
    // 13 closed chamber, any other kind the pressure-volume loop store.
    CKymOnlineCalcData* GetOnlineCalcData(int kind);
    // Blood-pressure store `index` (0 to 7) when nobody set it up, or it holds
    // a proposal the user never confirmed: the first shown channel in mmHg
    // (else one titled as a pressure, else the first shown input), beats at
    // 50 % of its displayed range and back below 40 %, one beat a row. False
    // while recording, for a store the user set up, or with no channel shown.
    bool ProposeBPCalculation(int index);
    // The pressure-volume store when nobody set it up, or it holds a proposal
    // the user never confirmed: the pressure as for the blood-pressure stores,
    // the first other shown channel that looks like a volume (else the first
    // other input), thresholds learned from the pressure's first seconds, one
    // beat a row. False while recording, for a store the user set up, or
    // without two shown inputs.
    bool ProposePVLoopCalculation();
    // One line of the store's selected results, each followed by the export
    // separator, preceded by the names line when the store's header is still to
    // be written (which it then is). The values are the last published row.
    wxString GetMetabolicCartResultsLine();
    wxString GetMixingChamberResultsLine();
    wxString GetOSBResultsLine();
    // As above with "%g" values; in file mode (export mode 2 or more) the line,
    // ", "-separated, is appended to the store's results file instead and the
    // result is empty.
    wxString GetPVLoopResultsLine();
    // The parameter names of the metabolic cart (23), mixing chamber (22), OSB
    // (10) and pressure-volume loop (31) results, by parameter number.
    static const std::vector<wxString>& GetMetabolicCartNames();
    static const std::vector<wxString>& GetMixingChamberNames();
    static const std::vector<wxString>& GetOSBNames();
    static const std::vector<wxString>& GetPVLoopNames();

    // Window function columns and recent files (DataModuleRecentFiles.cpp).
    // fn_id -1 removes column `column` (when there is one); another id puts its
    // function in place of column `column`, or appends it when there is no such column.
    void AddReplaceAwinFn(int fn_id, int column);
    // The analysis window's function groups, which its column menus offer: group
    // g's first command id (items follow it), its title and its names.
    static int AnalysisFnGroupCount();
    static int AnalysisFnFirstId(int group);
    static wxString AnalysisFnGroupTitle(int group);
    static std::vector<wxString> AnalysisFnNames(int group);
    // The inertial-sensor set-up: one record of channel slots per unit and the
    // display's full-scale acceleration.
    CIMUSetup& GetIMUSetup() { return m_imu_settings; }
    // Per unit, the display channel of each slot (none for an empty slot or a
    // channel not displayed).
    std::vector<std::array<CDisplayChannel*, IMUSettings::SLOT_COUNT>> GetIMUDisplayChannels();
    void AddReplaceFftFn(int fn_id, int column);
    // The column of a function id of the analysis (true) or spectrum window:
    // group -1, index 0 and no name for an id outside the window's ranges.
    static FnColumnInfo FunctionColumn(int fn_id, bool analysis);
    // A data file (extension exactly "kymdata") to the front of the recent files.
    void AddRecentFile(const wxString& path);
    // Recent file n, the newest first; empty outside the list.
    wxString GetRecentFile(int n) const;

    // Spectrum function values (DataModuleSpectrumValues.cpp): one text per
    // spectrum function column between cursor bins a and b; every text "-"
    // without a channel, with an empty spectrum or a negative bin.
    wxArrayString* CalculateSpectrumValues(const CDisplayChannel* channel, const std::vector<double>& spectrum, int a,
                                           int b);
    // The last values, each followed by the export separator, and a line break.
    wxString GetSpectrumValuesLine(wxString& text) const;

    // Media image and stimulus colour (DataModuleMediaImage.cpp).
    // The media folder: working folder, "cur_file", "Media".
    wxString GetMediaFolder() const;
    // The image named by the last image mark before the middle of the display,
    // read from the media folder and kept within the area's size; the empty
    // image when there is none, when a colour mark came after it, or when the
    // name would leave the media folder.
    const wxImage& LoadMediaImage(const wxRect& area);
    const wxImage& GetMediaImage() const { return m_media_bitmap; }
    // The eye tracker's user-data link: the sender is the link's (false when
    // the text did not go out); without one nothing can be sent.
    using UserDataSender = std::function<bool(const wxString& text)>;
    void SetUserDataSender(UserDataSender sender) { m_user_data_sender = std::move(sender); }
    void SetEyeLinkOn(bool on) { m_eye_link_on = on; }
    CGazePointData& GetEyeTrackerData() { return m_eye_tracker_data; }
    bool IsEyeLinkOn() const { return m_eye_link_on; }
    // 0 sent; ERR_NOT_AVAILABLE without a link, 17 when the link refused it.
    int SendUserData(const wxString& text);
    // While acquiring with the eye link on, "COLOR:" and the colour's name go to
    // the eye tracker. Returns the stimulus colour either way.
    wxColour SendColorUserData();

    // Services for the document and the windows (DataModuleServices.cpp).
    wxString GetJournalFilePath() const;
    wxString GetJournalTableFilePath() const;
    // The error text of the last error (also to the diagnostic log).
    wxString GetLastErrorText() const;
    void SetLastError(int code) { m_last_error = code; }
    // Recorded data with a change not saved.
    bool IsModified() const;
    // The export file, export points and export choice (export mode - 1) of
    // script entry n: 0, or 75 for no such entry (outputs untouched).
    int GetScriptInfo(int n, wxString& exportFile, int& points, int& choice) const;
    // The current media image (a mark names it while acquiring, and the eye
    // tracker hears of it when its link is on); the pending path is then used up.
    void SetMediaPath(const wxString& path) { m_media_path = path; }
    const wxString& GetMediaPath() const { return m_media_path; }
    const wxImage& TakeMediaImage(int x, int y);
    // Copy of output n with the file loaded into it, taken only when the output
    // allows the file's stimulator mode: the output's settings, or null.
    CDacChannelSettings* LoadOutputSettingsFile(int n, const wxString& path);
    // The channel (shared numbering) is no longer shown; with disable it is also
    // switched off (its mode index -1). 0, or ERR_RECORDING_MUST_STOP while
    // acquiring (the worker reads the channel set; nothing changes).
    int HideChannel(int mappedNumber, bool disable);
    // Inverts the channel in every block, recomputed, and asks for a redraw.
    // While acquiring nothing changes: the block being recorded is the worker's.
    int InvertChannel(int kind, int index);
    // One plain item per script entry, ids from firstId on, at most `limit`.
    void AppendScriptMenuItems(wxMenu* menu, int firstId, int limit = static_cast<int>(ScriptingInfo::MAX_ENTRIES)) const;
    // The all-blocks mark list, first rebuilt from the blocks when asked.
    const std::vector<MarkTimeEntry>& GetAllMarks(bool rebuild)
    {
        if (rebuild)
            RebuildAllMarks();
        return m_all_marks;
    }
    // The exercise-test protocols: the built-in ones first, the user's after them.
    std::vector<CMetabolicProtocol>& GetMetabolicProtocols() { return m_protocols; }
    size_t GetBuiltInProtocolCount() const { return m_builtin_protocol_count; }
    // The list holds the built-in protocols only.
    void ResetProtocols();

private:
    wxString m_media_file;
    wxString m_stimulus_image_name;
    wxImage m_stimulus_image;
    SoundPlayer m_sound_player;
    std::vector<int32_t> m_scope_sweep_starts;

private:
    friend class CDataModuleThread;

    // The blocks an export of [start, start + duration) covers (a duration below 0:
    // the whole recording, start and duration set to it): the first, the offset into
    // it and how many from it on.
    std::list<COnlineBlock>::iterator ExportedBlocks(double& start, double& duration, double& offset, int& blockCount);

    // FindNext's search step.
    int FindNextRegion(bool count, double& cursor1, double& cursor2);
    // The folders of the blocks the run marked since the last call take their marks.
    void NoteFindEdits();
    // A mark of the run at `seconds` into the block (its index told of it); 0 when placed.
    int32_t PlaceFindMark(CBlock& block, const wxString& text, double seconds);
    // The index a display fill of the block uses: only while a counted run is open.
    const CMarkWindowIndex* FindRunMarkIndex(const CBlock& block);

    // Block editing and block-wise recomputation.
    // Turns the host's cursors into seconds: false (after "Please position the
    // cursors properly.") when needed cursors are missing. count: cursors placed.
    bool ReadEditCursors(int& first, int& second, int& count);
    double CursorSeconds(int index) const;
    void WriteBlockAudit(const wxString& text);
    // Keeps the cursors' moments for PlaceCursorsAfterEdit, as they will lie once the
    // stretches `removed` (seconds of the recording before the edit, in order, apart)
    // are gone: a moment inside one is lost, a later one moves forward by what went
    // before it.
    void KeepCursorTimes(const std::vector<std::pair<double, double>>& removed);
    // Whether the chosen rate can be reached by averaging the blocks (the user is told
    // when not, or asked when only another rate can be).
    bool AgreeDownSampleRate(const std::vector<COnlineBlock*>& blocks, int chosen);
    CBlockEditHost* m_block_edit_host = nullptr;
    bool m_cursors_after_edit_pending = false;
    std::array<std::optional<double>, 2> m_cursors_after_edit;
    // Walks the blocks for the offline analyses (progress text, recalculation, pass);
    // the text is a translated format with the block's number (empty: "Analyzing
    // Block: %d"); the recalculation reports to `recalculation` (none by default).
    // Returns the number of blocks analysed.
    // Where a block's heart-rate pass will put its first beat, and the beats it put there
    // on: they count their times from the block's start on the recording's axis.
    static size_t NextBeatIndex(const std::vector<ECGBeatRecord>& records);
    static void PlaceBeatsOnAxis(std::vector<ECGBeatRecord>& records, size_t first, double blockStart);
    // Whether an analysis may read the block now: not the block being recorded, and with a rate.
    bool IsAnalysable(const COnlineBlock& block) const;
    int ForEachBlockAnalyzed(IAutoMarkProgress* progress, const std::function<void(COnlineBlock&)>& pass,
                             const wxString& format = wxString(), const CStatusText& recalculation = {});

    // Start, stop, worker steps, start preparation, marks and output changes.
    // The sequence the three start routines share.
    int StartRoutine(int recordMode, bool chart);
    // Its set-up of the block (list index `index`) into its folder "blk<index>", the
    // record state already stored: 0 or the failing step's code.
    int SetUpRecordingBlock(COnlineBlock& block, int index, bool chart);
    // The sweep's time: from StartSweepTimer, on the sweep clock.
    void StartSweepTimer();
    long SweepTimerMs() const;
    int64_t SweepClockNow() const;
    // Rest of the sweep interval as a start delay in samples (never negative).
    int32_t RemainingSweepDelaySamples();
    // Waits out the delay between sweeps: false when cancelled (by the wait or by Stop).
    bool WaitBetweenSweeps();
    void AppendRecordingBlock();
    void Audit(const wxString& text);
    // Starts the devices into the block and runs the worker: 0 or the failing code.
    int StartDevicesAndWorker(COnlineBlock& block, bool chart);
    // Its second half, the devices running: the worker records into the block and
    // the displays show it. 0 or the failing code (the devices are then stopped).
    // sameRun: the block takes over at a seam, the run's output requests go on.
    int LaunchRecordingWorker(COnlineBlock& block, bool chart, bool sameRun = false);
    // Ends the block's recording and reads its samples back from the buffer files.
    int FinishRecordingBlock(COnlineBlock& block, bool readBack);
    void CreateRunSweepGroup();
    void WriteAcquisitionSettingsFile();
    // Worker side: the step requests (merged into the record state; openFiles: a
    // preview becomes a recording), the output start and stop requests, the
    // display's following, the end of a part.
    int TakeStepRequests(bool openFiles);
    void TakeOutputRequests();
    // With no worker running: a pending table to the devices, pending starts
    // and stops dropped.
    void SettleOutputRequests();
    // filled: samples of this run in the rings (INT32_MAX: all of the window counts).
    void FollowDisplay(uint32_t writePosition, int32_t count, int32_t filled = INT32_MAX);
    // At least once per recorded second the buffer files get what the channels gathered.
    void FlushBufferFilesOnSchedule(COnlineBlock& block, int frames);
    // The user-interface thread's part when the stores' files on a disk are asked to
    // go: the stores of the blocks nothing records into (the worker moves the
    // recording's stores itself).
    void LeaveSampleFilesOfIdleBlocks();
    int EndPart(bool stopDevices);
    // Worker: the block is full (COnlineBlock::ReachedSampleLimit). The frames of the
    // batch it did not take wait for the next block, with the device mark `later`
    // among them (counted from the first of them); wxEVT_BLOCK_FULL goes to the user
    // interface and the run of the worker ends, the devices streaming on.
    int EndFullBlock(const COnlineBlock& block, const float* batch, bool multi, const CDeviceMark& later);
    int m_sweeps_left = 0;
    int m_first_block_of_run = 0;
    double m_display_time = 0.0;
    std::vector<CSweepGroup> m_sweep_groups;
    SweepDelayFunction m_sweep_delay_wait;
    std::function<void()> m_sweep_delay_ended;
    std::function<void()> m_recovery_store;
    bool m_in_sweep_delay = false;
    bool m_cancel_sweep_delay = false;

    // Settings file and auxiliary members.
    // One settings read in progress: the copies it fills.
    struct SettingsReadState;
    void BeginSettingsRead(SettingsReadState& state) const;
    CSettingsFileResult ReadMemberInto(SettingsReadState& state, const std::string& bytes, int kind, bool keepBlocks);
    void CommitSettingsRead(SettingsReadState& state);
    // Reads the stimulus-response block out of the settings file's lines between
    // the blood-pressure and closed-chamber sets and keeps the other lines.
    void TakeStimRespBlock(const wxArrayString& lines);
    std::vector<FnColumnInfo> m_awin_fns;
    CIMUSetup m_imu_settings;
    std::vector<FnColumnInfo> m_xywin_fns;
    std::vector<FnColumnInfo> m_fftwin_fns;
    std::vector<FnColumnInfo> m_onlinexy_fns;
    // The analysis window's columns as the display state reads them.
    CAnalysisWindowParameterList m_parameter_list;
    // Kept as the text read until their owners are part of the program.
    CStoredTextBlock m_offline_calc;
    // The settings file's lines between the blood-pressure and closed-chamber sets
    // besides the stimulus-response block (the IMU settings), kept as read.
    CStoredTextBlock m_stim_resp_imu_settings;
    CStimRespMeasurementSettings m_stim_resp_settings;
    std::vector<CStoredTextBlock> m_output_sequences;
    CEEGMontageList m_montages;
    int32_t m_builtin_montage_count = 0;
    CEEGBandLimits m_band_limits;
    std::vector<CStoredTextBlock> m_macros;
    std::vector<CMetabolicProtocol> m_protocols = CreateBuiltInProtocols();
    size_t m_builtin_protocol_count = CMetabolicProtocol::BUILT_IN_COUNT;
    COnlineMCGraphSetupData m_online_graph_setup;
    // The data module's eye-tracking record: the tracker's identification and
    // screen; with the program's eye-tracker settings it is "gazepoint_set.txt".
    CGazePointData m_eye_tracker_data;
    CStoredTextBlock m_setting_info;

    // Preference file, initialisation, working folders, audit trail.
    wxArrayString m_path_values;
    std::vector<ScriptingInfo> m_scripts;
    wxArrayString m_media_search_path;
    wxString m_audit_file_path;
    bool m_audit_changed = true;
    CAuditTrailTable m_audit_entries;
    wxString m_audit_entries_path;
    // Steps 1 to 5 of the start-up: working folder and "cur_file". 0 or 46.
    int PrepareWorkingFolders(const wxString& folder);
    void BuildMediaSearchPath();

    // Reset to defaults and responses to setting changes.
    // Resets the online calculation records and lists them in their fixed order.
    void ResetOnlineCalculations();
    // Points the online calculations' range settings at their channels' units settings.
    void ResolveOnlineCalcReferences();
    void RebuildDisplayChannels();
    CKymOnlineCalcData m_pvloop_calc;
    CKymOnlineCalcData m_bp_calc[BP_CALC_COUNT];
    CKymOnlineCalcData m_metabolic_calc;
    CKymOnlineCalcData m_mixing_chamber_calc;
    CKymOnlineCalcData m_osb_calc;
    CKymOnlineCalcData m_rara_calc;
    std::vector<CKymOnlineCalcData*> m_online_calc_list;
    COutputStateMap m_output_states;
    std::vector<CEvent> m_events;
    wxArrayString m_xy_results;
    wxArrayString m_onlinexy_results;
    wxArrayString m_fft_results;
    std::vector<double> m_saved_display_times;
    double m_find_hit_start = -1.0;
    double m_find_hit_end = -1.0;
    // The marks of the blocks an Auto Find run marks, by sample; made afresh at
    // the start of each run.
    std::map<const CBlock*, CBlock::SMarkSampleIndex> m_find_mark_index;
    // While a counted run is open (from its first step to its end) nothing but the
    // run changes the blocks' marks: the display fills of its regions find a
    // block's marks through its index here, made at the block's first fill of the
    // run and told of every mark the run places. A fill without it walks the
    // block's whole list, which made a run of many marked regions quadratic.
    bool m_find_run_open = false;
    std::map<const CBlock*, CMarkWindowIndex> m_find_window_index;
    std::set<CBlock*> m_find_edited_blocks;
    int m_file_cursor_start = -1;
    int m_file_cursor_end = -1;
    float m_max_block_rate = 0.0f;
    double m_max_sweep_time = 0.0;
    int m_current_montage = 0;

    // Display time axis, display fill and lookup, device search and information, settings report.
    // Sets the display origin date-time for a block start and an offset into it.
    void SetDisplayOrigin(const wxDateTime& blockStart, double offset);
    // Formats the start of the readout time of a cursor: the block walk's seconds,
    // plus the time-of-file offset when addOffset; the block start in mode 2.
    wxString FormatCursorTime(const BlockTime& at, bool addOffset, int precision) const;
    // Seconds of a block time as the readouts count them (file time adds the
    // block's offset in the file).
    double CursorSeconds(const BlockTime& at, bool addOffset) const;
    // The time on the display's axis of a display position.
    double CursorAxisTime(int32_t position) const;

    // Creates, stores and runs the worker with the record state: 0 or 23. At a
    // block seam (sameRun) the output requests not yet taken are the new worker's.
    int LaunchWorker(int recordState, bool sameRun = false);
    // Waits for the worker to end, joins and deletes it.
    void EndWorker();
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
    // The blocks' time axis without touching the blocks (also while recording).
    void RebuildTotalTime();
    void ShowStatus(const wxString& text);
    // Recalculates a block's computed channels before it is displayed, showing
    // "Calculated data for Block <its number>: Computed Channel k of n" after each
    // channel; a cancel leaves the block as it was. Returns the block's code.
    int32_t RecalculateForDisplay(COnlineBlock& block);
    void ShowProgress(int percent);

    int m_modified_flags = 0;
    wxString m_status_text;
    std::atomic<int> m_progress_percent{0};
    std::atomic<bool> m_status_changed{false};
    std::atomic<bool> m_run_flag{false};
    SweepClockFunction m_sweep_clock;
    int64_t m_sweep_start_ms = 0;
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
    // Lives for the whole run; closed at the end of every recording.
    std::unique_ptr<CkymWT1Device> m_wt1_device;
    int m_last_error = 0;
    bool m_keeps_other_recorder_settings = false;
    // Then: what of the recorded channels the connected recorder would change, a line each.
    wxArrayString m_other_recorder_differences;
    wxString m_working_folder;
    CSequenceMessage m_mark_message;
    std::vector<float> m_read_buffer;
    int m_read_buffer_per_device = READ_BUFFER_PER_DEVICE;
    CRecordState m_record{0};
    double m_total_time = 0.0;
    double m_last_block_start = 0.0;
    std::vector<CDisplayChannel> m_display_channels;
    std::unique_ptr<CDataModuleThread> m_thread;
    std::atomic<int> m_step_requests{0};
    std::function<void(const wxString&)> m_status_sink;
    // Rearmed by each display fill; cancelled through CancelRecalculation.
    CRecomputeProgress m_recompute_progress;
    RecalculationWatcher m_recompute_watcher;
    std::function<void(int)> m_progress_sink;
    int m_time_mode = 0;
    bool m_record_colour = true;   // GUI thread only
    wxString m_temp_folder;
    double m_display_points = 0.0;
    std::atomic<bool> m_display_paused{false};
    // The live window's length in samples: written on the user-interface thread
    // (start, display-time changes), read by the worker as it follows the newest data.
    std::atomic<int32_t> m_follow_points{0};
    // start + span + rate of the last offline display-time call (for its log line).
    double m_display_time_sum = 0.0;
    wxArrayString m_preset_marks;
    CDisplaySettings m_display_settings;
    wxArrayString m_block_titles;
    int m_sweep_part = 0;
    CAcquisitionSettings m_acq_settings;
    std::list<COnlineBlock> m_block_list;
    // The block the running worker records into (the last of the list); set
    // before the worker starts, cleared after it has ended.
    COnlineBlock* m_recording_block = nullptr;
    CSegmentExportData m_segment_export;
    ExportReport m_last_export;
    std::vector<wxString> m_last_import_notes;
    // The pending start: the output mask in the low 32 bits and the start flag in
    // START_REQUEST_FLAG, one word so that the worker never takes a mask with
    // another request's flag.
    static constexpr uint64_t START_REQUEST_FLAG = uint64_t{1} << 32;
    std::atomic<uint64_t> m_start_dacs_request{0};
    std::atomic<int> m_stop_dacs_mask{0};
    wxString m_settings_group_path;
    std::deque<wxString> m_recent_files;
    wxString m_last_settings_path;
    wxString m_settings_file_failure;
    int m_online_buffer_length = DEFAULT_ONLINE_BUFFER_LENGTH;
    int m_ext_devices = 0;
    // The device list and the settings follow the external-device switches.
    void ApplyExternalDevices();
    wxString m_pc_user_name;
    int m_readout_kind = 0;
    CSpscQueue<OutputParamChange, OUTPUT_CHANGE_QUEUE_SIZE> m_output_changes;
    // Changes of online calculation sets on their way to the worker: set number,
    // parameter index (-1: only the ranges changed) and value.
    // A displayed range travels as values (reference 1 or 2 of the set; 0: none):
    // the worker never reads the units settings that the window writes.
    struct OnlineCalcChange
    {
        int32_t number = 0;
        int32_t index = -1;
        double value = 0.0;
        int32_t reference = 0;
        double top = 0.0;
        double bottom = 0.0;
    };
    CSpscQueue<OnlineCalcChange, OUTPUT_CHANGE_QUEUE_SIZE> m_online_calc_changes;
    void ApplyOnlineCalcChange(const OnlineCalcChange& change);
    int QueueOnlineCalcChange(const OnlineCalcChange& change);
    // The sets' range changes of one units settings record (1: range reference 1, ...).
    int QueueOnlineCalcRanges(int number, const CChannelUnitsSettings* units);
    // New displayed ranges of channels on their way to the worker's computed channels.
    struct DisplayRangeChange
    {
        int32_t channel = -1;
        double top = 0.0;
        double bottom = 0.0;
    };
    CSpscQueue<DisplayRangeChange, OUTPUT_CHANGE_QUEUE_SIZE> m_display_range_changes;
    // A calibration made while recording, on its way to the block being recorded;
    // kind and index as SetCalibrationFunction takes them.
    struct CalibrationChange
    {
        int32_t kind = 0;
        int32_t index = -1;
        double slope = 1.0;
        double offset = 0.0;
    };
    CSpscQueue<CalibrationChange, OUTPUT_CHANGE_QUEUE_SIZE> m_calibration_changes;
    // User-interface side of the same changes: the recording block's own units
    // settings take them once the worker has left the block.
    struct RecordingCalibration
    {
        int32_t kind;
        int32_t index;
        CChannelUnitsSettings units;
    };
    std::vector<RecordingCalibration> m_recording_calibrations;
    // Computed-channel definitions changed while recording (entry index, definition
    // as handed to the worker): the recorded block's own settings take them at its end.
    struct RecordingDefinition
    {
        size_t index;
        CCompChannelSettings definition;
    };
    std::vector<RecordingDefinition> m_recording_definitions;
    // Worker-side list the queue is drained into (reserved once; no allocation per step).
    OutputParamChangeList m_output_change_batch;

    // Published by the worker, read by the user interface.
    std::atomic<int32_t> m_num_points{0};
    int64_t m_frames_since_flush = 0; // worker only, reset before it starts
    // CSampleStore::LeaveRequests when the worker last looked (worker only).
    uint64_t m_leave_requests_seen = 0;
    // The room left on the recording's disk, looked at with each flush (worker only
    // while it runs; set up with each new block).
    CDiskRoomWatch m_disk_watch;
    CDiskRoomWatch::RoomSource m_disk_room_source = DefaultDiskRoomSource();
    static CDiskRoomWatch::RoomSource& DefaultDiskRoomSource();
    std::atomic<int> m_end_code{0};
    std::atomic<int64_t> m_step_count{0};
    // The raised mode of a device test the next worker runs (StartDeviceTest), taken
    // by that worker; NO_DEVICE_TEST otherwise.
    static constexpr int NO_DEVICE_TEST = -1;
    std::atomic<int> m_device_test_mode{NO_DEVICE_TEST};

    // Setters, preset marks and scripts.
    CFindCalculation m_find_calculation;
    uint32_t m_option_flags = 0;
    int m_hardware_setup = 0;
    int m_language = 0;
    wxColour m_stimulus_colour{0, 0, 0};
    int m_script_time_limit = 600;
    std::unique_ptr<CScriptRunner> m_script_runner;
    // A new output table on its way to the worker (published before the start
    // mask that goes with it; the worker takes it, applies it and keeps it).
    std::atomic<std::vector<CDacChannelSettings>*> m_pending_dac_table{nullptr};
    std::unique_ptr<std::vector<CDacChannelSettings>> m_worker_dac_table;
    // The live window's new span (shared by SetDisplayTime and SetDisplaySpan).
    int ApplyLiveDisplaySpan(double& span, float& rate);
    // The channels whose range waits for their first values take it from
    // them: the values shown (online: the live window once it holds two
    // seconds, or is full).
    void TakeRangesFromFirstValues(bool online);

    StepFunction m_step_override;
    SleepFunction m_worker_sleep;
    std::function<void()> m_buffer_flush_hook;
    int m_read_buffer_for_testing = 0;
    int32_t m_block_sample_limit_for_testing = 0;
    // The frames a full block could not take, laid out as the read buffer (one
    // stretch per device); the next block's first step records them before it reads
    // the devices. Written by a worker that then ends and read by the next one.
    std::vector<float> m_seam_frames;
    int m_seam_frame_count = 0;
    // A device mark among them: its frame counted from the first of them (-1: none), its text.
    int m_seam_mark_position = -1;
    wxString m_seam_mark_text;

    // AutoFind and the runs at a time of the recording: the first block, in list
    // order, whose duration exceeds t less the durations before it, with its start
    // and end on the axis and t's seconds into it; no block beyond the last.
    struct AxisBlock
    {
        COnlineBlock* block = nullptr;
        double start = 0.0;
        double end = 0.0;
        double into = 0.0;
    };
    AxisBlock BlockAtAxisTime(double t);
    // Result lines, spectrum values, media image and services.
    wxString BuildResultsLine(CKymOnlineCalcData& store, const std::vector<wxString>& names,
                              const wxString& separator, const wxString& format);
    wxImage m_media_bitmap;
    wxString m_media_path;
    bool m_eye_link_on = false;
    UserDataSender m_user_data_sender;
};
