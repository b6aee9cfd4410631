#pragma once
// The block being recorded: a CBlock that also carries what a running acquisition
// needs - the current value of every channel, the display rings, the trigger with
// its pre-trigger buffer, the block's events, the online calculations and the
// buffer files in the block's folder - and an event handler on which it queues the
// events of a recording (nobody binds them on the block, so they travel on to the
// application object).
//
// Threads: SetupChannels, SetupOnlineCalculations, SetStartTime and
// AttachDisplayChannels run on the user-interface thread before the worker starts
// (or once it runs); the Add*Data steps, CheckEvents, StartRecording and
// EndRecording run on the acquisition worker (or after it has stopped). The record
// state word is shared with the user-interface thread and is atomic; the worker
// reads it at the start of every frame and changes it bit by bit. Status texts and
// messages never touch a window from here: they are queued as events on the status
// handler given at set-up. AddMark may be called from both threads.
#include "data/Block.h"
#include "data/Event.h"
#include "data/EventHandOver.h"

#include <wx/event.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class CDisplayChannel;
class CKymOnlineCalcData;
class CKymOnlineGenericCalcFn;
class CKymOnlineGenericFn;

// Bits of the record state word that the data module, its worker and the block share.
enum ERecordStateBits : int32_t
{
    RECORD_TO_FILE = 0x001,        // samples go to the buffer files (clear while previewing)
    RECORD_REARM_TRIGGER = 0x002,  // re-arm the trigger after each scope sweep
    RECORD_WAIT_TRIGGER = 0x004,   // waiting for the trigger
    RECORD_COMPLETE = 0x008,       // record time or sweep length complete
    RECORD_ACQUIRING = 0x010,      // acquisition running
    RECORD_STOP_REQUESTED = 0x020, // stop requested
    RECORD_START_DELAY = 0x200     // start delay pending
};
// The record state word (release on store, acquire on load).
using CRecordState = std::atomic<int32_t>;

// Record modes (the ACQUISITION_MODE value).
enum ERecordMode : int32_t
{
    RECORD_MODE_CHART = 0,
    RECORD_MODE_REPETITIVE_SCOPE = 1,
    RECORD_MODE_SCOPE = 2,
    RECORD_MODE_AVERAGED_SCOPE = 3,
    RECORD_MODE_MULTIPLE_CHART = 4
};

// First START_MODE values as the trigger set-up and the steps read them.
constexpr int32_t START_MODE_AT_ONCE = 0;
constexpr int32_t START_MODE_CONDITION = 1;      // trigger condition, no pre-trigger
constexpr int32_t START_MODE_DEVICE_TRIGGER = 2; // device's trigger signal, with pre-trigger

// Queued on the block when one of its events fires; the window id is the event's index,
// the integer its action and the string the name of the macro it runs, both as the
// worker's list held them when it fired (the definitions may have been replaced since).
wxDECLARE_EVENT(BLOCK_EVT_EVENT_FIRED, wxCommandEvent);
// Queued on the status handler: a status text (string) for field GetInt() of the status bar.
wxDECLARE_EVENT(BLOCK_EVT_STATUS_TEXT, wxCommandEvent);
// Queued on the status handler: a message (string) to show in an OK box captioned "Message".
wxDECLARE_EVENT(BLOCK_EVT_MESSAGE, wxCommandEvent);

// The index of the event a running macro waits for, -1 when none. Set by the macro
// runner on the user-interface thread, read by CheckEvents on the worker.
extern std::atomic<int32_t> g_macro_wait_event;

class COnlineBlock : public CBlock, public wxEvtHandler
{
public:
    static constexpr int32_t CHANNEL_TABLE_SIZE = BLOCK_CHANNEL_COUNT;
    // The display rings hold this many floats beyond their regions.
    static constexpr int32_t RING_SPARE = 10;

    COnlineBlock();
    // Copies the block part (template: settings, number, folder, device counts); the
    // recording fields start at their initial values.
    explicit COnlineBlock(const CBlock& block);
    COnlineBlock(const COnlineBlock& block);
    // A move takes the data, the open buffer files and the recording fields; events
    // queued on the source stay with it.
    COnlineBlock(COnlineBlock&& block) noexcept;
    // Copies the block part; the status handler becomes null. Self-assignment does nothing.
    COnlineBlock& operator=(const CBlock& block);
    COnlineBlock& operator=(const COnlineBlock& block);
    COnlineBlock& operator=(COnlineBlock&& block) noexcept;
    ~COnlineBlock() override;

    // ---- Set-up and end (see the thread notes above) ----

    // Prepares the block for a new acquisition in the folder: channels, display rings,
    // buffer files, "marks.txt", "blk_setting.txt" and the trigger. 0; 47 when the
    // folder is missing and cannot be made; 28 when a file of the block folder cannot
    // be created or written (the buffer files made so far are then closed again).
    // displayPoints is not used. status may be null.
    int32_t SetupChannels(const CAcquisitionSettings& settings, const wxString& folder, int32_t displayPoints,
                          std::vector<CDisplayChannel>& displays, CRecordState& record, int32_t ringLength,
                          wxEvtHandler* status, int32_t mode);
    // Trigger, pre-trigger and start delay; also called before a further part of a
    // multiple recording. Returns 0.
    int32_t SetupTrigger(CRecordState& record);
    // User-interface thread, while recording: replaces the definition of computed
    // channel `computedIndex` (counted from 0 in list order) with a copy of
    // `definition`; the worker takes it over at its next frame and the old one is
    // freed on a later call (or when the channel goes). Returns the factory's code,
    // or vgf::ERR_CHANNEL_INFO_UNAVAILABLE for an index outside the channels set up.
    int32_t ReplaceComputedDefinition(int32_t computedIndex, const CCompChannelSettings& definition);
    // After the worker has left the block: every computed channel settles a
    // replacement it was offered (see CComputedDataChannel::SettleReplacement).
    void SettleComputedReplacements();
    // Rebuilds the online calculations from the data module's stores (not owned).
    void SetupOnlineCalculations(const std::vector<CKymOnlineCalcData*>& stores, float rate);
    // Worker side, while recording: the calculations of one store take the new
    // displayed range of their range reference 1 or 2.
    void SetOnlineCalculationRange(const CKymOnlineCalcData* store, int32_t reference, double top, double bottom);
    // Worker side, while recording: channel `index` of `kind` (0 analog input, 1
    // output, 2 digital input, 3 computed) takes a new slope and offset at its next
    // sample; its samples recorded so far are rescaled then.
    void SetPendingCalibration(int32_t kind, int32_t index, double slope, double offset);
    // Worker side, while recording: the computed channels whose thresholds follow the
    // displayed range of channel number `channel` take its new range.
    void TakeDisplayRange(int32_t channel, double top, double bottom);
    void SetStartTime();
    // Preview to recording: drops the preview's samples and rewrites "blk_setting.txt".
    void StartRecording();
    void AttachDisplayChannels(int32_t displayLength, std::vector<CDisplayChannel>& displays);
    void ClearChannelData();
    // Every real channel's gathered samples to its buffer file (worker thread); false
    // when a buffer file can no longer be written (a full disk, say). The recording
    // then goes on in the stores, and the user is told once (a status text and a
    // message), when it happens.
    bool FlushBufferFiles();
    // The status text for a recording whose buffer files failed (worker thread).
    wxString BufferFailureStatus() const;
    // Whether the user has been told that the buffer files failed (worker thread).
    bool HasToldBufferFailure() const { return m_buffer_failure_told; }
    void PauseDisplay();
    void ResumeDisplay();
    // Closes the buffer files and detaches the displays. Safe to call more than once.
    // Returns 0, or 15 when a buffer file lost output during the recording.
    int32_t EndRecording(std::vector<CDisplayChannel>& displays);

    // ---- Recording steps (worker) ----
    // batch: frames x real count raw values, frame after frame in frame order.
    // Returns the ring position after the batch, or that plus the ring length when
    // the record time or the sweep length was complete (bit RECORD_COMPLETE is then set).
    uint32_t AddChartData(const float* batch, int32_t frames, int32_t& countOut, CRecordState& record,
                          int32_t deviceTrigger);
    // batch: one stretch of `stride` floats per device, each holding frames of the
    // device's channel count (GetDeviceChannelCounts()).
    uint32_t AddChartDataMulti(const float* batch, int32_t stride, int32_t frames, int32_t& countOut,
                               CRecordState& record, int32_t deviceTrigger);
    uint32_t AddScopeData(const float* batch, int32_t frames, int32_t& countOut, CRecordState& record,
                          int32_t deviceTrigger);
    // stride is not used: the same as AddScopeData.
    uint32_t AddScopeDataMulti(const float* batch, int32_t stride, int32_t frames, int32_t& countOut,
                               CRecordState& record, int32_t deviceTrigger);
    // Evaluates the block's events on the current values (after every frame).
    void CheckEvents();
    // Adds one or more marks while recording ("Text^A1^S2" forms); index < 0 means now
    // (the sample count plus the device latency, except for kind 2005). Returns 0.
    int32_t AddMark(const wxString& text, int32_t channel, int32_t index, bool flag, int32_t kind);
    // The number of marks, safe to ask while the worker may be adding one.
    size_t GetMarkCountLocked() const;

    // ---- Accessors ----
    int32_t GetRingLength() const { return m_ring_length; }
    uint32_t GetRingPosition() const { return m_ring_position; }
    // Samples written into the rings since the run began, at most the ring length.
    int32_t GetRingFilled() const;
    // Whether the last chart step ended the block because it holds the most samples
    // a channel may hold (CDataChannel::MAX_SAMPLE_COUNT). The step then took the
    // first GetLimitFramesTaken() frames of its batch; the GetLimitFramesLeft() frames
    // after them belong to the block the recording goes on in.
    bool ReachedSampleLimit() const { return m_reached_sample_limit; }
    int32_t GetLimitFramesTaken() const { return m_limit_frames_taken; }
    int32_t GetLimitFramesLeft() const { return m_limit_frames_left; }
    // What the user is told when the recording goes on in block `nextBlock` (counted
    // from 1): `limit` samples per channel, and the time they take at `rate`.
    static wxString SampleLimitText(int64_t limit, double rate, int32_t nextBlock);
    // A block set up to take over from the full block `full` of the same run, the
    // device streaming on: its first sample is the one after the full block's last,
    // so it records from its first frame on (no start delay, no trigger to wait for,
    // no settling: the driver's filters settled in the earlier block), it starts at
    // the run's start plus the samples of the run's earlier blocks at the rate
    // (counted from the run's first block, so that the rounding to milliseconds of a
    // start time never adds up), and a record time counts the run's earlier frames.
    // The live charts go on where they were: the display rings start with `traces`,
    // what the full block's rings showed (CopyLiveTraces), as samples of this run.
    // `full` has finished its recording (its samples read back); it took `fullFrames`
    // frames. False when "blk_setting.txt" could not be rewritten.
    using CLiveTraces = std::vector<std::pair<int32_t, std::vector<float>>>;
    bool ContinueRun(const COnlineBlock& full, int64_t fullFrames, const CLiveTraces& traces, CRecordState& record);
    // The samples of this run each display ring holds, oldest first, by channel number
    // (the worker is not running).
    CLiveTraces CopyLiveTraces() const;
    // The frames of the run recorded in the blocks before this one (0 but after a seam).
    int64_t GetRunFramesBefore() const { return m_run_frames_before; }
    // The start of the run's first block, and the samples of the run's blocks before this one.
    wxDateTime GetRunStartTime() const { return m_run_start.IsValid() ? m_run_start : GetStartTime(); }
    int64_t GetRunSamplesBefore() const { return m_run_samples_before; }
    // Tests: a lower limit than CDataChannel::MAX_SAMPLE_COUNT, so that reaching it
    // takes a few frames instead of hours.
    void SetSampleLimitForTesting(int32_t limit) { m_sample_limit = limit; }
    int64_t GetSampleLimit() const { return m_sample_limit; }
    int32_t GetRecordMode() const { return m_record_mode; }
    int32_t GetRealCount() const { return m_real_count; }
    int32_t GetComputedCount() const { return m_computed_count; }
    int32_t GetAnalogCount() const { return m_analog_count; }
    int32_t GetDigitalInputCount() const { return m_digital_input_count; }
    int32_t GetOutputCount() const { return m_output_count; }
    int32_t GetEventCount() const { return static_cast<int32_t>(m_events.size()); }
    int32_t GetPreTriggerSamples() const { return m_pretrigger_samples; }
    uint32_t GetPreTriggerBufferLength() const { return m_pretrigger_length; }
    int32_t GetStartDelaySamples() const { return m_start_delay_samples; }
    int32_t GetSweepSampleCount() const { return m_sweep_sample_count; }
    int32_t GetOnlineCalculationCount() const { return static_cast<int32_t>(m_online_calcs.size()); }
    float GetCurrentValue(int32_t channel) const
    {
        return IsChannelNumber(channel) ? m_current_values[static_cast<size_t>(channel)] : 0.0f;
    }
    // The display ring of a channel number; null when none is set up.
    const CDisplayRing* GetDisplayRing(int32_t channel) const
    {
        return IsChannelNumber(channel) ? m_ring_table[static_cast<size_t>(channel)] : nullptr;
    }
    // The channel numbers of the real channels in frame order, then of the computed channels.
    const std::array<int32_t, CHANNEL_TABLE_SIZE>& GetChannelNumbers() const { return m_channel_numbers; }

    // The block's events: the data module copies its definitions in before each start
    // (SetEvents) and hands new ones over while the worker records (OfferEvents).
    // GetEvents is the worker's running list: the user-interface thread reads it only
    // while the worker is not running.
    std::vector<CEvent>& GetEvents() { return m_events; }
    // Before the worker starts: the running list, counting afresh.
    void SetEvents(std::vector<CEvent> events);
    // User-interface thread, while recording: the worker evaluates `events` from the
    // start of its next step on; an event defined as before keeps its running state.
    void OfferEvents(std::vector<CEvent> events) { m_event_hand_over.Offer(std::move(events)); }
    // Whether an offered list still waits for the worker.
    bool IsEventListWaiting() const { return m_event_hand_over.IsWaiting(); }
    const std::vector<CEvent>& GetEvents() const { return m_events; }
    const CEvent& GetTrigger() const { return m_trigger; }
    // Of the events fired so far: the best one's action (0 when above 9999), priority, index.
    int32_t GetLastEventAction() const { return m_last_event_action.load(std::memory_order_acquire); }
    int32_t GetBestEventPriority() const { return m_best_event_priority.load(std::memory_order_acquire); }
    int32_t GetBestEventIndex() const { return m_best_event_index.load(std::memory_order_acquire); }

    // Samples between a device's start and its first delivered frame (the primary
    // device's frames per read), added to marks placed at "now". The data module sets
    // it once the devices have started.
    void SetDeviceLatency(int32_t samples) { m_device_latency.store(samples, std::memory_order_release); }
    int32_t GetDeviceLatency() const { return m_device_latency.load(std::memory_order_acquire); }

    wxEvtHandler* GetStatusHandler() const { return m_status; }

private:
    void ResetRecordingFields();
    // Worker, at the start of each step: takes an offered event list.
    void TakeOfferedEvents() { m_event_hand_over.TakeInto(m_events, m_event_definitions); }
    // Takes the recording fields of a block that is moved from.
    void TakeRecordingFields(COnlineBlock& other);
    // The real channels in frame order (after set-up).
    CDataChannel& RealChannel(int32_t i) { return *GetChannels()[static_cast<size_t>(i)]; }
    // Computed channels (display only) and online calculations of one chart frame.
    void ComputedChartFrame();
    // The trigger test of the chart and scope steps.
    bool TriggerFires(int32_t deviceTrigger);
    // Replays the pre-trigger buffer into the channels as recorded samples.
    void ReplayPreTrigger();
    // The chart step of both batch layouts; Frames gives the raw values of each frame.
    template <typename Frames>
    uint32_t ChartSteps(Frames& frames, int32_t count, int32_t& countOut, CRecordState& record,
                        int32_t deviceTrigger, bool stampTrigger);
    // The frames of a several-device batch that every device's stretch holds
    // (0 when the stretches do not match the block's channels).
    int32_t UsableMultiDeviceFrames(int32_t stride, int32_t frames) const;
    // The scope step of both batch layouts.
    template <typename Frames>
    uint32_t ScopeSteps(Frames& frames, int32_t count, int32_t& countOut, CRecordState& record,
                        int32_t deviceTrigger);
    // Frames from here on that the chart step may record as one run, channel by
    // channel: the record state says recording (no start delay, no trigger to wait
    // for), no computed channel, online calculation or event needs each frame, and
    // the run stops at the frame that completes the record time. 0 when none.
    int32_t PlainRunLength(int32_t flags, int32_t available, int64_t stopAt) const;
    // Records `run` frames as the chart step would one by one, and advances the ring.
    template <typename Frames>
    void RecordPlainRun(Frames& frames, int32_t run);
    // The longest run: the record state is looked at again after at most this many frames.
    static constexpr int32_t PLAIN_RUN_FRAMES = 1024;
    // Whether the record time (sweep length) is complete, counted after the largest channel delay.
    // The stop time in samples, or -1 when the recording has none.
    int64_t RecordTimeSamples() const;
    bool RecordTimeComplete() const;
    // The record time (sweep length) in samples, rounded.
    int32_t LimitSampleCount() const;
    void AdvanceRing();
    // Ends a block that is full after `taken` frames of the step's batch, `left`
    // frames of it still to record; the step's return value.
    uint32_t StopAtSampleLimit(int32_t& countOut, CRecordState& record, int32_t taken, int32_t left);
    void PostStatus(const wxString& text) const;
    // The system's text for an error number, or a plain one for none.
    static wxString ReasonText(int error);
    // What a recovery after a crash would get back of this recording now: the time
    // its buffer files hold ("the first 29.4 s of the recording").
    wxString RecoverableText() const;
    // The error number of the first channel whose buffer file failed (0: none known).
    int BufferFileError() const;
    void PostUserMessage(const wxString& text) const;
    // Writes the data-file header and settings block to "blk_setting.txt" through a
    // temporary file; false when it cannot be created or written (the old file stays).
    bool WriteBlockSettings() const;
    // Appends the mark to the block, to "marks.txt" and to the shown mark list.
    void StoreMark(const CMark& mark);
    // Stops every channel's recording; 0, or 15 when a buffer file lost output.
    int32_t FinishChannels();

    int32_t m_ring_length = 0;
    uint32_t m_ring_position = 0;
    int64_t m_ring_written = 0;
    bool m_reached_sample_limit = false;
    int32_t m_limit_frames_taken = 0;
    int32_t m_limit_frames_left = 0;
    int64_t m_sample_limit = CDataChannel::MAX_SAMPLE_COUNT;
    int64_t m_run_frames_before = 0;
    int64_t m_run_samples_before = 0;
    wxDateTime m_run_start; // invalid: this block starts the run
    uint32_t m_pretrigger_index = 0;
    std::vector<float> m_pretrigger_buffer;
    int32_t m_analog_count = 0;
    int32_t m_digital_input_count = 0;
    int32_t m_output_count = 0;
    int32_t m_computed_count = 0;
    int32_t m_real_count = 0;
    std::array<float, CHANNEL_TABLE_SIZE> m_current_values{};
    std::array<float, CHANNEL_TABLE_SIZE> m_raw_values{};
    std::array<int32_t, CHANNEL_TABLE_SIZE> m_channel_numbers{};
    std::vector<CEvent> m_events;
    std::vector<CEvent> m_event_definitions;   // m_events as given, before they ran
    CEventHandOver m_event_hand_over;
    std::atomic<int32_t> m_last_event_action{-1};
    std::atomic<int32_t> m_best_event_priority{-1};
    std::atomic<int32_t> m_best_event_index{-1};
    CEvent m_trigger;
    int32_t m_sweep_sample_count = -1;
    int32_t m_pretrigger_samples = 0;
    int32_t m_start_delay_samples = 0;
    uint32_t m_pretrigger_length = 0;
    wxEvtHandler* m_status = nullptr; // borrowed; receives status texts and messages
    std::vector<CKymOnlineCalcData*> m_online_stores; // not owned
    std::vector<std::unique_ptr<CKymOnlineGenericCalcFn>> m_online_calcs;
    std::array<CDisplayRing*, CHANNEL_TABLE_SIZE> m_ring_table{};
    std::array<CSampleStore*, CHANNEL_TABLE_SIZE> m_store_table{};
    int32_t m_record_mode = RECORD_MODE_CHART;
    std::atomic<int32_t> m_device_latency{0};
    // Status texts, translated on the user-interface thread at set-up.
    wxString m_text_trigger_received;
    wxString m_text_sweep_acquired;
    wxString m_text_buffering;
    bool m_buffer_failure_told = false; // worker's own while recording
    // Serialises AddMark between the worker and the user-interface thread.
    mutable std::mutex m_mark_lock;
};
