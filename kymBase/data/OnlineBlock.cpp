/*
 * Turns batches of raw device values into a running recording. SetupChannels has to come first: it
 * opens the files, sizes the rings and fills the tables that are indexed by channel number. The
 * chart and scope entry points wrap a batch in a frame source and hand it to a step loop, which
 * stores the values, runs the computed channels and checks trigger, stop time and events. The
 * loops are steered by the bits of an atomic record state, and news for the user interface leaves
 * as queued events. EndRecording closes the files and detaches the displays.
 */
#include "data/OnlineBlock.h"

#include "channels/DisplayChannel.h"
#include "channels/DisplayState.h"
#include "analysis/KymOnlineCalcData.h"
#include "computed/KymOnlineGenericCalcFn.h"
#include "computed/KymOnlineGenericFn.h"
#include "foundation/CLocaleTextOutputStream.h"
#include "foundation/CheckedFileOutputStream.h"
#include "foundation/DiagnosticLog.h"
#include "foundation/ErrorTexts.h"
#include "foundation/SampleStore.h"
#include "foundation/SharedConstants.h"

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/wfstream.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <span>

wxDEFINE_EVENT(BLOCK_EVT_EVENT_FIRED, wxCommandEvent);
wxDEFINE_EVENT(BLOCK_EVT_STATUS_TEXT, wxCommandEvent);
wxDEFINE_EVENT(BLOCK_EVT_MESSAGE, wxCommandEvent);

// CheckEvents compares this with event indices. -1 matches none; any other value makes that one
// event report its firing even if it runs no macro.
std::atomic<int32_t> g_macro_wait_event{-1};

namespace
{

// The pre-trigger buffer never grows beyond this many floats, whatever the settings ask.
constexpr int64_t MAX_PRETRIGGER_FLOATS = int64_t{1} << 28;

bool IsChartMode(int32_t mode) { return mode == RECORD_MODE_CHART || mode == RECORD_MODE_MULTIPLE_CHART; }

// One atomic step for read and write, so that a bit changed at the same moment by another thread
// is not lost, as it could be with a separate load and store.
void SetBits(CRecordState& record, int32_t bits) { record.fetch_or(bits, std::memory_order_acq_rel); }
void ClearBits(CRecordState& record, int32_t bits) { record.fetch_and(~bits, std::memory_order_acq_rel); }

wxString FolderFile(const wxString& folder, const wxString& name) { return wxFileName(folder, name).GetFullPath(); }

// The raw values of a one-device batch: frame after frame, in frame order.
class CSingleDeviceFrames
{
public:
    // The frames can be read channel by channel (Column, Skip).
    static constexpr bool COLUMNS = true;

    // m_frame stays null until the first BeginFrame, so Raw must not be called before it. Column
    // and Skip work from m_next instead and need no BeginFrame.
    CSingleDeviceFrames(const float* batch, int32_t width) : m_next(batch), m_width(width) {}
    void BeginFrame()
    {
        m_frame = m_next;
        m_next += m_width;
    }
    float Raw(int32_t c) const { return m_frame[c]; }
    // Channel c of the frames from the next one on: every Stride()-th float from here.
    const float* Column(int32_t c) const { return m_next + c; }
    size_t Stride() const { return static_cast<size_t>(m_width); }
    // The product is formed in ptrdiff_t, so that a long run of many channels does not overflow 32
    // bits where pointers are wider.
    void Skip(int32_t frames) { m_next += static_cast<std::ptrdiff_t>(frames) * m_width; }

private:
    const float* m_frame = nullptr;
    const float* m_next;
    int32_t m_width;
};

// The raw values of a several-device batch: each device's stretch holds its own
// frames; frame i of the recording is frame i of every device, in device order,
// gathered into the raw-value table under the channel numbers of the frame order.
class CMultiDeviceFrames
{
public:
    static constexpr bool COLUMNS = false;

    // The count, number and raw-value tables are held by reference and must outlive this object,
    // which is made anew for each batch.
    CMultiDeviceFrames(const float* batch, int32_t stride, const std::vector<int32_t>& counts,
                       const std::vector<int32_t>& order, const std::array<int32_t, BLOCK_CHANNEL_COUNT>& numbers,
                       std::array<float, BLOCK_CHANNEL_COUNT>& raw, int32_t realCount)
        : m_batch(batch), m_stride(stride), m_counts(counts), m_numbers(numbers), m_raw(raw),
          m_real_count(realCount)
    {
        // An order list of another length than the channel count is ignored, and the values then
        // count as being in channel order already.
        if (static_cast<int32_t>(order.size()) == realCount)
            m_order = &order;
    }
    void BeginFrame()
    {
        int32_t c = 0;
        for (size_t d = 0; d < m_counts.size(); ++d)
        {
            const int32_t n = m_counts[d];
            // Devices lie `stride` floats apart, and their frames follow each other inside the
            // stretch. With a stride of 100 and 2 channels on device 1, frame 3 starts at 100 + 3
            // * 2 = 106.
            const float* from = m_batch + static_cast<int64_t>(d) * m_stride + static_cast<int64_t>(m_frame) * n;
            for (int32_t k = 0; k < n && c < m_real_count; ++k, ++c)
            {
                // `c` counts the values as they arrive, `listed` is the place of that value in the
                // channel list. Storing under the channel number lets Raw answer in list order,
                // whatever the order of arrival.
                const int32_t listed = m_order ? (*m_order)[static_cast<size_t>(c)] : c;
                m_raw[static_cast<size_t>(m_numbers[static_cast<size_t>(listed)])] = from[k];
            }
        }
        ++m_frame;
    }
    float Raw(int32_t c) const { return m_raw[static_cast<size_t>(m_numbers[static_cast<size_t>(c)])]; }

private:
    const float* m_batch;
    int32_t m_stride;
    const std::vector<int32_t>& m_counts;
    const std::array<int32_t, BLOCK_CHANNEL_COUNT>& m_numbers;
    std::array<float, BLOCK_CHANNEL_COUNT>& m_raw;
    int32_t m_real_count;
    // Place in the channel list of each frame value; null: the same order.
    const std::vector<int32_t>* m_order = nullptr;
    int32_t m_frame = 0;
};
} // namespace

// ---------------------------------------------------------------------------
// Construction and copying

COnlineBlock::COnlineBlock() { ResetRecordingFields(); }

// Copying takes over the data of the block but none of its recording: the new object has empty
// tables, no status receiver and no events until it is set up itself.
COnlineBlock::COnlineBlock(const CBlock& block) : CBlock(block), wxEvtHandler() { ResetRecordingFields(); }

COnlineBlock::COnlineBlock(const COnlineBlock& block) : CBlock(block), wxEvtHandler() { ResetRecordingFields(); }

COnlineBlock::COnlineBlock(COnlineBlock&& block) noexcept : CBlock(std::move(block)), wxEvtHandler()
{
    // The base was moved in the initializer list. The reset gives the fields a defined state
    // first, and taking then reads only members that the base move did not touch.
    ResetRecordingFields();
    TakeRecordingFields(block);
}

COnlineBlock& COnlineBlock::operator=(COnlineBlock&& block) noexcept
{
    if (this != &block)
    {
        // The channels have to arrive before the fields are taken, because TakeRecordingFields
        // goes through this block's own channel and definition lists to redirect their pointers.
        CBlock::operator=(std::move(static_cast<CBlock&>(block)));
        TakeRecordingFields(block);
    }
    return *this;
}

void COnlineBlock::TakeRecordingFields(COnlineBlock& other)
{
    // The channels moved with their arrays, so the ring and store tables still hold.
    m_ring_length = other.m_ring_length;
    m_buffer_failure_told = other.m_buffer_failure_told;
    m_ring_position = other.m_ring_position;
    m_ring_written = other.m_ring_written;
    m_pretrigger_index = other.m_pretrigger_index;
    m_pretrigger_buffer = std::move(other.m_pretrigger_buffer);
    m_analog_count = other.m_analog_count;
    m_digital_input_count = other.m_digital_input_count;
    m_output_count = other.m_output_count;
    m_computed_count = other.m_computed_count;
    m_real_count = other.m_real_count;
    m_current_values = other.m_current_values;
    m_raw_values = other.m_raw_values;
    m_channel_numbers = other.m_channel_numbers;
    m_events = std::move(other.m_events);
    m_event_definitions = std::move(other.m_event_definitions);
    // An event set offered but not yet taken is dropped on the move, not carried over.
    m_event_hand_over.Drop();
    m_last_event_action.store(other.m_last_event_action.load());
    m_best_event_priority.store(other.m_best_event_priority.load());
    m_best_event_index.store(other.m_best_event_index.load());
    m_trigger = other.m_trigger;
    m_sweep_sample_count = other.m_sweep_sample_count;
    m_pretrigger_samples = other.m_pretrigger_samples;
    m_start_delay_samples = other.m_start_delay_samples;
    m_pretrigger_length = other.m_pretrigger_length;
    m_status = other.m_status;
    m_online_stores = std::move(other.m_online_stores);
    m_online_calcs = std::move(other.m_online_calcs);
    m_ring_table = other.m_ring_table;
    m_store_table = other.m_store_table;
    // The computed channels still point to the store list and the mark list of the other block.
    // Without this they would use that object after it has gone.
    for (CComputedDataChannel& channel : GetComputedChannels())
        channel.RetargetContext(&other.m_online_stores, &m_online_stores, &other.GetMarks(), &GetMarks());
    m_record_mode = other.m_record_mode;
    m_sample_limit = other.m_sample_limit;
    m_run_frames_before = other.m_run_frames_before;
    m_run_samples_before = other.m_run_samples_before;
    m_run_start = other.m_run_start;
    m_device_latency.store(other.m_device_latency.load());
    // The definitions hold the same kind of pointer. Only those that pointed to the other block's
    // list are changed.
    for (CCompChannelSettings& definition : GetAcquisitionSettings().m_comp_channels)
        if (definition.m_contextCalcData == &other.m_online_stores)
            definition.m_contextCalcData = &m_online_stores;
    // The source no longer owns the channels, so its counts and tables are emptied. Its step loops
    // then find no channel to touch.
    other.m_real_count = other.m_computed_count = 0;
    other.m_ring_table.fill(nullptr);
    other.m_store_table.fill(nullptr);
}

COnlineBlock& COnlineBlock::operator=(const CBlock& block)
{
    if (static_cast<const CBlock*>(this) != &block)
    {
        CBlock::operator=(block);
        // Without a receiver PostStatus returns at once, so this block posts nothing until
        // SetupChannels names a receiver again.
        m_status = nullptr;
    }
    return *this;
}

COnlineBlock& COnlineBlock::operator=(const COnlineBlock& block)
{
    return operator=(static_cast<const CBlock&>(block));
}

COnlineBlock::~COnlineBlock()
{
    // The calculations refer to the stores' data and go first. m_online_stores holds plain
    // pointers, so clearing it deletes no store.
    m_online_calcs.clear();
    m_online_stores.clear();
}

void COnlineBlock::ResetRecordingFields()
{
    m_ring_length = 0;
    m_buffer_failure_told = false;
    m_ring_position = 0;
    m_ring_written = 0;
    m_run_frames_before = 0;
    m_run_samples_before = 0;
    m_run_start = wxDateTime();
    m_pretrigger_index = 0;
    m_pretrigger_buffer.clear();
    m_analog_count = m_digital_input_count = m_output_count = 0;
    m_computed_count = m_real_count = 0;
    m_current_values.fill(0.0f);
    m_raw_values.fill(0.0f);
    // -1 marks an empty slot. Code that looks a number up tests it with IsChannelNumber before it
    // is used as an index.
    m_channel_numbers.fill(-1);
    m_events.clear();
    m_event_definitions.clear();
    m_event_hand_over.Drop();
    m_last_event_action.store(-1, std::memory_order_release);
    m_best_event_priority.store(-1, std::memory_order_release);
    m_best_event_index.store(-1, std::memory_order_release);
    m_trigger = CEvent();
    // -1 means that no sweep count is kept. EndRecording then leaves the point count as it is; a
    // value of 0 or more replaces it.
    m_sweep_sample_count = -1;
    m_pretrigger_samples = 0;
    m_start_delay_samples = 0;
    m_pretrigger_length = 0;
    m_status = nullptr;
    m_online_stores.clear();
    m_online_calcs.clear();
    m_ring_table.fill(nullptr);
    m_store_table.fill(nullptr);
    m_record_mode = RECORD_MODE_CHART;
    m_device_latency.store(0, std::memory_order_release);
    // These texts are translated once here, because the recording steps post them from inside
    // their frame loops.
    m_text_trigger_received = _("Trigger Received");
    m_text_sweep_acquired = _("Sweep Acquired");
    m_text_buffering = _("Buffering Data to Disk.");
}

// ---------------------------------------------------------------------------
// Reports to the user-interface thread

void COnlineBlock::PostStatus(const wxString& text) const
{
    if (!m_status)
        return;
    auto* event = new wxCommandEvent(BLOCK_EVT_STATUS_TEXT);
    event->SetString(wxString(text.wc_str())); // a copy of its own for the other thread
    event->SetInt(0);
    // The queue takes ownership of the event and deletes it after delivery, so it must neither be
    // deleted nor touched after this call.
    wxQueueEvent(m_status, event);
}

void COnlineBlock::PostUserMessage(const wxString& text) const
{
    // The log entry comes before the test of the receiver, so a message is kept even when nobody
    // can be shown it.
    WriteDiagnosticLog(text + "\n");
    if (!m_status)
        return;
    auto* event = new wxCommandEvent(BLOCK_EVT_MESSAGE);
    event->SetString(wxString(text.wc_str()));
    wxQueueEvent(m_status, event);
}

// ---------------------------------------------------------------------------
// Set-up

bool COnlineBlock::WriteBlockSettings() const
{
    // Written beside the target and renamed over it, so a failed write keeps the old file.
    const wxString path = FolderFile(GetWorkingFolder(), BLK_SETTING_FILE);
    const wxString temporary = path + ".tmp";
    bool written = false;
    {
        CCheckedFileOutputStream stream(temporary, "wb");
        if (stream.IsOk())
        {
            written = GetAcquisitionSettings().WriteSettings(stream, -1.0, 0, 0) == vgf::RESULT_OK;
            // Close is called first so that it runs even after a failed write, and its own result
            // counts too. The inner block ends before the rename because the file has to be closed
            // by then.
            written = stream.Close() && written;
        }
    }
    if (written && wxRenameFile(temporary, path, true))
        return true;
    // Reached when the write or the rename failed. The half-made file is removed, and the old
    // settings file is still in place.
    if (wxFileName::FileExists(temporary))
        wxRemoveFile(temporary);
    return false;
}

int32_t COnlineBlock::FinishChannels()
{
    int32_t result = vgf::RESULT_OK;
    // A failure is noted, but the loop goes on, so that one channel that cannot be finished does
    // not leave the files of the others open.
    for (CDataChannel* channel : GetChannels())
        if (channel->FinishRecording() != vgf::RESULT_OK)
            result = vgf::ERR_OPEN_FILE_WRITE;
    for (CComputedDataChannel& channel : GetComputedChannels())
        if (channel.FinishRecording() != vgf::RESULT_OK)
            result = vgf::ERR_OPEN_FILE_WRITE;
    // The ring table is emptied while the store table keeps its entries. After this,
    // AttachDisplayChannels has no ring to give out and CopyLiveTraces returns no traces.
    m_ring_table.fill(nullptr);
    return result;
}

int32_t COnlineBlock::SetupChannels(const CAcquisitionSettings& settings, const wxString& folder,
                                    int32_t /*displayPoints*/, std::vector<CDisplayChannel>& displays,
                                    CRecordState& record, int32_t ringLength, wxEvtHandler* status, int32_t mode)
{
    m_status = status;
    m_record_mode = mode;
    m_last_event_action.store(-1, std::memory_order_release);
    // Chart modes use -1 for "no sweep", scope modes start at 0 and get the real count when a
    // sweep is complete.
    m_sweep_sample_count = IsChartMode(mode) ? -1 : 0;
    // The averaged scope keeps the incoming sweep and the running sums beside the shown sweep.
    const int32_t ringMode = mode == RECORD_MODE_AVERAGED_SCOPE ? 3 : 0;

    if (IsDiagnosticLogOn())
        WriteDiagnosticLog("COnlineBlock::SetupChannels entered\n");
    PostStatus(_("Creating Buffer Files"));

    // A missing folder that cannot be made ends the set-up before the files and channels of an
    // earlier recording are touched. The status receiver and the mode have changed by then.
    if (!wxFileName::DirExists(folder) && !wxFileName::Mkdir(folder, wxS_DIR_DEFAULT))
        return vgf::ERR_CREATING_FOLDER;

    // Whatever a previous recording of this block left open goes first.
    FinishChannels();
    m_buffer_failure_told = false;
    SetWorkingFolder(folder);
    // The recording's stores keep their samples in files beside its buffer files.
    CSampleStore::SetSpillFolder(std::string(folder.utf8_str()));
    bool filesOk = true;
    {
        // Opening with "wb" drops the marks of an earlier recording in this folder. StoreMark
        // later appends to the file, so it has to start with what an empty mark list writes.
        CCheckedFileOutputStream stream(FolderFile(folder, MARKS_FILE), "wb");
        if (stream.IsOk())
        {
            wxCLocaleTextOutputStream out(stream, wxEOL_DOS);
            WriteMarks(out, CMarkList(), 0, 1);
            filesOk = stream.Close();
        }
        else
            filesOk = false;
    }

    GetMarks().clear();
    m_ring_position = 0;
    // The settings are copied as a whole, including any pointers in their computed-channel
    // definitions. Those are redirected to this block's stores in the loop over the computed
    // channels.
    GetAcquisitionSettings() = settings;
    // What an imported file said of its recording is not this recording's.
    GetAcquisitionSettings().m_identity = CRecordingIdentity();
    SetPointCount(0);

    PostStatus(_("Setting Up Channels"));
    CreateChannels();

    m_store_table.fill(nullptr);
    m_ring_table.fill(nullptr);
    m_channel_numbers.fill(-1);
    m_current_values.fill(0.0f);
    m_raw_values.fill(0.0f);
    // The counts are read after CreateChannels and hold for the recording. The step loops use them
    // instead of asking the lists, and code that ends the recording sets them to 0.
    m_analog_count = static_cast<int32_t>(GetAnalogChannels().size());
    m_digital_input_count = static_cast<int32_t>(GetDigitalChannels().size());
    m_output_count = static_cast<int32_t>(GetOutputChannels().size());
    m_real_count = static_cast<int32_t>(GetChannels().size());
    // A negative length becomes 0. AdvanceRing then keeps the position at 0, and GetRingFilled
    // answers 0.
    m_ring_length = std::max(ringLength, 0);
    // A live chart window starts empty: the rings are seeded with what was shown.
    DisplayState().m_online_filled = IsChartMode(mode) ? 0 : INT32_MAX;

    // The displays showing a channel number keep showing their old data until new samples arrive.
    // realNumber: the real channel's number from 1, 0 for a computed channel.
    auto seedAndRegister = [&](CDataChannel& channel, int32_t realNumber) {
        for (const CDisplayChannel& display : displays)
            if (display.GetChannelIndex() == channel.GetChannelIndex())
                channel.SeedDisplayRing(display.GetDisplayBuffer());
        if (realNumber > 0)
            PostStatus(wxString::Format(
                _("Setting Up Channels: Allocating Memory for Real Channel %d: Done copying old data"), realNumber));
        channel.ExposeRecordingBuffers(m_ring_table, m_store_table);
        if (realNumber > 0)
            PostStatus(wxString::Format(
                _("Setting Up Channels: Allocating Memory for Real Channel %d: Done getting vector"), realNumber));
    };

    PostStatus(_("Setting Up Channels: Allocating Memory"));
    int32_t slot = 0;
    for (int32_t i = 0; i < m_real_count; ++i)
    {
        CDataChannel& channel = RealChannel(i);
        PostStatus(wxString::Format(_("Setting Up Channels: Allocating Memory for Real Channel %d"), i + 1));
        if (channel.OpenBufferFile(folder) != vgf::RESULT_OK)
            filesOk = false;
        // The slots follow the order of the channels: real channels fill 0 to m_real_count - 1,
        // computed ones come right behind. With 3 real and 2 computed channels, slot 4 is the
        // second computed one. The recording steps rely on this when they look up slot
        // m_real_count + j.
        m_channel_numbers[static_cast<size_t>(slot++)] = channel.GetChannelIndex();
        // The ring gets its size before seedAndRegister copies the shown data into it and enters
        // it in the tables.
        channel.SetupDisplayRing(m_ring_length, ringMode);
        if (IsChartMode(mode))
            channel.ReserveForRecording(GetRate());
        PostStatus(wxString::Format(_("Setting Up Channels: Allocating Memory for Real Channel %d: Done Buffer"), i + 1));
        seedAndRegister(channel, i + 1);
    }

    // Computed channels beyond the 256-entry numbering cannot be held in the tables.
    auto& computed = GetComputedChannels();
    m_computed_count = 0;
    auto& definitions = GetAcquisitionSettings().m_comp_channels;
    for (size_t j = 0; j < computed.size() && slot < CHANNEL_TABLE_SIZE; ++j)
    {
        CComputedDataChannel& channel = computed[j];
        // The loop stops here and does not skip ahead. A gap would shift the later channels, and
        // slot m_real_count + j would no longer belong to computed channel j.
        if (!IsChannelNumber(channel.GetChannelIndex()))
            break;
        PostStatus(wxString::Format(_("Setting Up Channels: Allocating Memory for Computed Channels: %d"),
                                    static_cast<int>(j + 1)));
        channel.SetupDisplayRing(m_ring_length, ringMode);
        if (IsChartMode(mode))
            channel.ReserveForRecording(GetRate());
        m_channel_numbers[static_cast<size_t>(slot++)] = channel.GetChannelIndex();
        // A channel without a definition, or whose function is not available yet,
        // records zeros.
        if (j < definitions.size())
            definitions[j].m_contextCalcData = &m_online_stores;
        // The function is created from a copy, so that a channel without a definition can use a
        // default one. The pointer is therefore set on the copy as well as on the stored
        // definition.
        CCompChannelSettings definition = j < definitions.size() ? definitions[j] : CCompChannelSettings();
        definition.m_contextCalcData = &m_online_stores;
        const int32_t functionCode = channel.CreateOnlineFunction(definition, GetRate(), &GetMarks());
        // A failure is only reported. The channel stays registered and counted, which keeps the
        // slot numbering intact.
        if (functionCode != vgf::RESULT_OK)
            PostStatus(wxString::Format(_("Computed Channel %d: %s"), channel.GetChannelIndex(),
                                        GetErrorText(functionCode)));
        seedAndRegister(channel, 0);
        ++m_computed_count;
        PostStatus(wxString::Format(_("Setting Up Channels: Allocating Memory for Computed Channels: %d: done"),
                                    static_cast<int>(j + 1)));
    }
    PostStatus(_("Setting Up Channels: Allocating Memory: Done"));

    // The time is stamped before WriteBlockSettings, because that call puts it into the file. The
    // call also stands first in its condition, so that the file is written even when something
    // failed earlier.
    GetAcquisitionSettings().m_start_time = wxDateTime::UNow();
    filesOk = WriteBlockSettings() && filesOk;
    SetupTrigger(record);

    if (!filesOk)
    {
        // Nothing stays open: a recording without its files would lose its data at the stop.
        FinishChannels();
        // With both counts at 0 the step loops address no channel, and ReplaceComputedDefinition
        // refuses each index.
        m_real_count = m_computed_count = 0;
        PostUserMessage("COnlineBlock::SetupChannels: Error creating temporary Block Settings file at: " + folder);
        return vgf::ERR_BUFFER_FILE_WRITE;
    }

    const wxString& title = GetAcquisitionSettings().m_start_text;
    // Scope modes put the start text as a mark at the fixed index 5. Chart modes put none here.
    if (!IsChartMode(mode) && !title.empty())
        AddMark(title, -1, 5, false, MARK_KIND_EVENT);
    PostStatus(_("Setting Up Channels: Done"));
    if (IsDiagnosticLogOn())
        WriteDiagnosticLog("COnlineBlock::SetupChannels exit\n");
    return vgf::RESULT_OK;
}

int32_t COnlineBlock::ReplaceComputedDefinition(int32_t computedIndex, const CCompChannelSettings& definition)
{
    auto& computed = GetComputedChannels();
    // The test uses the channels registered at set-up, not just those in the list. After
    // EndRecording the count is 0 and the call is refused.
    if (computedIndex < 0 || computedIndex >= m_computed_count || static_cast<size_t>(computedIndex) >= computed.size())
        return vgf::ERR_CHANNEL_INFO_UNAVAILABLE;
    // The caller's definition may point to the stores of another block, so a copy is directed to
    // this block's list before it is offered.
    CCompChannelSettings copy(definition);
    copy.m_contextCalcData = &m_online_stores;
    return computed[static_cast<size_t>(computedIndex)].OfferDefinition(copy, GetRate(), &GetMarks());
}

void COnlineBlock::SettleComputedReplacements()
{
    for (CComputedDataChannel& channel : GetComputedChannels())
        channel.SettleReplacement();
}

int32_t COnlineBlock::SetupTrigger(CRecordState& record)
{
    SetPointCount(0);
    m_ring_position = 0;
    m_ring_written = 0;
    m_pretrigger_samples = 0;
    m_pretrigger_length = 0;
    m_pretrigger_buffer.clear();
    m_pretrigger_index = 0;

    const CAcquisitionSettings& settings = GetAcquisitionSettings();
    m_start_delay_samples = settings.m_start_delay_samples;
    // While this bit is set, ChartSteps shows frames without recording them and counts them to
    // measure the delay.
    if (m_start_delay_samples > 0)
        SetBits(record, RECORD_START_DELAY);

    const int32_t startMode = settings.m_start_mode;
    // This is the number of floats one frame takes in the pre-trigger buffer. It is also the
    // divisor of the limit below, where 0 is caught separately.
    const int32_t width = m_analog_count + m_digital_input_count + m_output_count;
    if (startMode >= START_MODE_DEVICE_TRIGGER)
    {
        // Truncated; a negative, absurd or non-finite time keeps no pre-trigger frames.
        const double frames = std::trunc(static_cast<double>(settings.m_pretrigger_ms) * settings.m_speed / 1000.0);
        // The limit is in frames: 2^28 floats shared by 16 channels leave 16777216 frames. For a
        // common case, 500 ms at 1000 samples per second ask for 500 frames, which is far below
        // it.
        const int64_t limit = width > 0 ? MAX_PRETRIGGER_FLOATS / width : 0;
        if (std::isfinite(frames) && frames > 0.0)
            m_pretrigger_samples = static_cast<int32_t>(std::min<double>(frames, static_cast<double>(limit)));
    }
    // Both tests compare start modes by size, so the numeric order of the constants matters. A new
    // mode has to be placed with that in mind.
    if (startMode >= START_MODE_CONDITION)
        SetBits(record, RECORD_REARM_TRIGGER | RECORD_WAIT_TRIGGER);
    if (m_pretrigger_samples > 0)
    {
        // The product fits 32 bits because the limit above keeps it at or below 2^28. The spare
        // entries lie behind the wrap point: the index returns to 0 at m_pretrigger_length, not at
        // the buffer's size.
        m_pretrigger_length = static_cast<uint32_t>(m_pretrigger_samples) * static_cast<uint32_t>(width);
        m_pretrigger_buffer.assign(m_pretrigger_length + RING_SPARE, 0.0f);
    }
    m_trigger = CEvent(settings.m_speed, settings.m_trigger_channel, settings.m_trigger_condition,
                       settings.m_trigger_high, settings.m_trigger_low, startMode != START_MODE_AT_ONCE,
                       EVENT_DEFAULT_PRIORITY);
    // Assignment keeps the running counts; a new recording's trigger starts afresh.
    m_trigger.ResetCounts();
    return vgf::RESULT_OK;
}

void COnlineBlock::SetupOnlineCalculations(const std::vector<CKymOnlineCalcData*>& stores, float rate)
{
    // The whole list is kept, also stores that get no calculation below. The computed channels
    // point to this vector itself, so they see the new content without being told. The stores stay
    // the caller's and have to live as long as the list is used.
    m_online_stores = stores;
    m_online_calcs.clear();
    for (CKymOnlineCalcData* store : m_online_stores)
    {
        if (!store || !store->m_switched_on)
            continue;
        if (store->m_kind < CKymOnlineCalcData::KIND_PV_LOOP || store->m_kind > CKymOnlineCalcData::KIND_OSB)
            continue;
        store->m_sampling_rate = rate;
        // A store for which no calculation could be made gives null and is passed over.
        if (auto calculation = CreateOnlineCalculation(*store, GetAcquisitionSettings().GetStartBarometricPressure()))
            m_online_calcs.push_back(std::move(calculation));
    }
}

void COnlineBlock::SetOnlineCalculationRange(const CKymOnlineCalcData* store, int32_t reference, double top,
                                             double bottom)
{
    for (const auto& calculation : m_online_calcs)
        if (&calculation->GetData() == store)
            calculation->TakeRange(reference, top, bottom);
}

void COnlineBlock::SetPendingCalibration(int32_t kind, int32_t index, double slope, double offset)
{
    const int32_t first = FirstChannelNumberOfKind(kind);
    if (first < 0 || index < 0)
        return;
    // The numbers of a kind are consecutive: if the first is 16, index 2 means channel 18. The
    // range of the kind is not tested, so an index that is too large can reach the numbers of
    // another kind.
    const int32_t number = first + index;
    for (CDataChannel* channel : GetChannels())
        if (channel != nullptr && channel->GetChannelIndex() == number)
            channel->SetPendingCalibration(slope, offset);
    for (CComputedDataChannel& channel : GetComputedChannels())
        if (channel.GetChannelIndex() == number)
            channel.SetPendingCalibration(slope, offset);
}

void COnlineBlock::TakeDisplayRange(int32_t channel, double top, double bottom)
{
    // Each function gets the channel number along with the range, since a computed channel may
    // draw on a channel other than its own. Channels without a function are passed over.
    for (CComputedDataChannel& computed : GetComputedChannels())
        if (CKymOnlineGenericFn* function = computed.GetFunction())
            function->TakeDisplayRange(channel, top, bottom);
}

void COnlineBlock::SetStartTime() { GetAcquisitionSettings().m_start_time = wxDateTime::UNow(); }

void COnlineBlock::StartRecording()
{
    // Samples taken before this moment are dropped, and the point count returns to 0. A settings
    // file that cannot be written is reported but does not stop the recording.
    ClearChannelData();
    SetStartTime();
    if (!WriteBlockSettings())
        PostUserMessage("COnlineBlock::StartRecording: " + GetErrorText(vgf::ERR_OPEN_FILE_WRITE) + ": " +
                    FolderFile(GetWorkingFolder(), BLK_SETTING_FILE));
}

void COnlineBlock::AttachDisplayChannels(int32_t displayLength, std::vector<CDisplayChannel>& displays)
{
    for (CDisplayChannel& display : displays)
    {
        const int32_t n = display.GetChannelIndex();
        // A display without a valid number keeps what it is attached to. A valid number without a
        // channel gets the null pointers of the tables.
        if (!IsChannelNumber(n))
            continue;
        display.AttachOnlineBuffer(m_ring_table[static_cast<size_t>(n)], displayLength, m_ring_length,
                                   m_store_table[static_cast<size_t>(n)]);
    }
}

void COnlineBlock::ClearChannelData()
{
    for (CDataChannel* channel : GetChannels())
        channel->ClearData();
    for (CComputedDataChannel& channel : GetComputedChannels())
        channel.ClearData();
    // The ring position and m_ring_written are left alone. A caller that also wants the ring to
    // start again resets them itself, as ChartSteps does before the pre-trigger replay.
    SetPointCount(0);
}

bool COnlineBlock::FlushBufferFiles()
{
    bool ok = true;
    // The flush stands before `ok` in the condition, so that the channels after a failing one are
    // flushed too.
    for (CDataChannel* channel : GetChannels())
        ok = channel->FlushBufferFile() && ok;
    if (!ok && !m_buffer_failure_told)
    {
        // Told once, when it happens: the user can still stop and save elsewhere.
        m_buffer_failure_told = true;
        PostStatus(BufferFailureStatus());
        PostUserMessage(wxString::Format(
            _("The buffer files of the recording in %s cannot be written (%s). The recording goes on in memory "
              "and keeps every sample; stop it when you can and save it onto another disk. Until it is saved, a "
              "crash of the program leaves only what the buffer files hold for the recovery: %s."),
            GetWorkingFolder(), ReasonText(BufferFileError()), RecoverableText()));
    }
    return ok;
}

wxString COnlineBlock::BufferFailureStatus() const
{
    return wxString::Format(_("Recording in memory: the buffer files cannot be written (%s)"),
                            ReasonText(BufferFileError()));
}

wxString COnlineBlock::ReasonText(int error)
{
    // An error number of 0 means that the system gave no reason, and a general text is used
    // instead.
    return error != 0 ? wxString::FromUTF8(std::strerror(error)) : wxString(_("the file could not be written"));
}

wxString COnlineBlock::RecoverableText() const
{
    // -1 stands for "no channel seen yet". A recovery needs the same stretch from each channel, so
    // the shortest buffer file decides.
    int64_t held = -1;
    for (const CDataChannel* channel : GetChannels())
        if (channel != nullptr)
            held = held < 0 ? channel->GetBufferFileSampleCount() : std::min(held, channel->GetBufferFileSampleCount());
    held = std::max<int64_t>(held, 0);
    // The lower bound of the rate avoids a division by zero. 90000 samples at 1000 per second are
    // 90 s and read "1 min 30 s"; 3725 s read "1 h 02 min 05 s".
    const double seconds = static_cast<double>(held) / std::max(static_cast<double>(GetRate()), 1e-9);
    const auto whole = static_cast<long long>(seconds);
    const wxString time = whole < 60 ? wxString::Format(_("%.1f s"), seconds)
                          : whole < 3600
                              ? wxString::Format(_("%lld min %02lld s"), whole / 60, whole % 60)
                              : wxString::Format(_("%lld h %02lld min %02lld s"), whole / 3600, whole / 60 % 60, whole % 60);
    return wxString::Format(_("the first %s of the recording (%lld samples per channel)"), time,
                            static_cast<long long>(held));
}

int COnlineBlock::BufferFileError() const
{
    // The first error in channel order is returned, and 0 when no real channel has one. Computed
    // channels are not asked.
    for (const CDataChannel* channel : GetChannels())
        if (const int error = channel->GetBufferFileError(); error != 0)
            return error;
    return 0;
}

void COnlineBlock::PauseDisplay()
{
    for (CDataChannel* channel : GetChannels())
        channel->PauseLiveDisplay();
    for (CComputedDataChannel& channel : GetComputedChannels())
        channel.PauseLiveDisplay();
}

void COnlineBlock::ResumeDisplay()
{
    for (CDataChannel* channel : GetChannels())
        channel->ResumeLiveDisplay();
    for (CComputedDataChannel& channel : GetComputedChannels())
        channel.ResumeLiveDisplay();
}

int32_t COnlineBlock::EndRecording(std::vector<CDisplayChannel>& displays)
{
    // In scope modes the last sweep taken for the file sets the count, since the ring may have
    // gone on with a further sweep after it.
    if (m_sweep_sample_count >= 0)
        SetPointCount(m_sweep_sample_count);
    m_best_event_priority.store(-1, std::memory_order_release);
    m_best_event_index.store(-1, std::memory_order_release);
    const int32_t result = FinishChannels();
    m_real_count = m_computed_count = 0;
    // The displays hold pointers into the rings and stores of this block and are detached here so
    // that they do not draw from them any longer.
    for (CDisplayChannel& display : displays)
        display.AttachOnlineBuffer(nullptr, 0, 0, nullptr);
    CDisplayChannel::SetBufferStartIndex(0, 0, false, 0);
    DisplayState().m_online_filled = INT32_MAX;
    // The texts below go through the channel list and not the counts, so they still work although
    // the counts are already 0.
    if (result != vgf::RESULT_OK)
        PostUserMessage(wxString::Format(_("Not every sample of the recording could be written to its buffer files in "
                                           "%s (%s). The recording keeps every sample in memory: save it onto "
                                           "another disk. Until then, a crash of the program leaves only what the "
                                           "buffer files hold for the recovery: %s."),
                                         GetWorkingFolder(), ReasonText(BufferFileError()), RecoverableText()));
    return result;
}

// ---------------------------------------------------------------------------
// Recording steps

int32_t COnlineBlock::GetRingFilled() const
{
    // m_ring_written goes on counting after the ring is full. With a length of 1000, 250 written
    // frames give 250 and 5000 give 1000.
    return static_cast<int32_t>(std::clamp<int64_t>(m_ring_written, 0, std::max(m_ring_length, 0)));
}

// Both step loops call this once per frame, after all channels have stored their value at the
// current position. The point count advances for frames that are only shown too, which lets it
// measure the start delay and the fill of the pre-trigger.
inline void COnlineBlock::AdvanceRing()
{
    ++m_ring_written;
    ++m_ring_position;
    if (static_cast<int64_t>(m_ring_position) >= m_ring_length)
        m_ring_position = 0;
    GetAcquisitionSettings().AdvancePointCount(1);
}

int32_t COnlineBlock::PlainRunLength(int32_t flags, int32_t available, int64_t stopAt) const
{
    // Anything that needs a look at single frames gives 0: a delay, a trigger wait, preview,
    // computed channels, online calculations or events. The caller then takes one frame the slow
    // way.
    if ((flags & (RECORD_START_DELAY | RECORD_WAIT_TRIGGER | RECORD_TO_FILE)) != RECORD_TO_FILE ||
        m_computed_count > 0 || !m_online_calcs.empty() || !m_events.empty())
        return 0;
    // The lower bound of 1 in the next steps lets the run reach the frame that triggers the stop.
    // With 500 frames available, 900 samples counted, no delay and a stop at 1000, at most 100 are
    // taken.
    int64_t run = std::min(available, PLAIN_RUN_FRAMES);
    // Nor beyond the most samples a block holds (the step stops there).
    run = std::min<int64_t>(run, std::max<int64_t>(1, m_sample_limit - GetPointCount()));
    // The run ends at the frame that completes the record time, where the step stops.
    if (stopAt >= 0)
        run = std::min<int64_t>(run, std::max<int64_t>(1, stopAt + GetLargestDelay() - GetPointCount()));
    return static_cast<int32_t>(run);
}

template <typename Frames>
void COnlineBlock::RecordPlainRun(Frames& frames, int32_t run)
{
    // The position is read once, and each channel stores its whole run from there. The ring may
    // therefore advance only after the last channel.
    const int pos = static_cast<int>(m_ring_position);
    for (int32_t c = 0; c < m_real_count; ++c)
        m_current_values[static_cast<size_t>(m_channel_numbers[static_cast<size_t>(c)])] =
            RealChannel(c).RecordSamples(frames.Column(c), frames.Stride(), run, pos, m_ring_length);
    frames.Skip(run);
    // As `run` calls of AdvanceRing.
    if (m_ring_length <= 0)
        m_ring_position = 0;
    else
    {
        uint64_t p = m_ring_position;
        uint64_t steps = static_cast<uint64_t>(run);
        // AdvanceRing sets a position beyond the end to 0 in its first step, which the remainder
        // alone would not. With length 100, position 95 and 10 steps lead to 5, whereas position
        // 120 and 10 steps lead to 9. `run` must be at least 1, or `steps` would wrap below zero.
        if (p >= static_cast<uint64_t>(m_ring_length))
        {
            p = 0; // the first step wraps
            --steps;
        }
        m_ring_position = static_cast<uint32_t>((p + steps) % static_cast<uint64_t>(m_ring_length));
    }
    m_ring_written += run;
    GetAcquisitionSettings().AdvancePointCount(run);
}

bool COnlineBlock::TriggerFires(int32_t deviceTrigger)
{
    // The device's flag holds for the whole batch, so the trigger falls on the first frame of the
    // batch for which it is asked. Other modes look at the current values, which the caller must
    // have filled for this frame.
    if (GetAcquisitionSettings().m_start_mode == START_MODE_DEVICE_TRIGGER)
        return deviceTrigger > 0;
    return m_trigger.Evaluate(std::span<const float>(m_current_values));
}

int64_t COnlineBlock::RecordTimeSamples() const
{
    // Counted in whole samples, so the step stops at exactly the sample count it reports.
    const CAcquisitionSettings& settings = GetAcquisitionSettings();
    const double limit = static_cast<double>(settings.m_stop_time) * settings.m_speed;
    // The negated comparison also catches a stop time that is not a number. -1 means that the
    // recording has no time limit.
    if (!(settings.m_stop_time > 0.0f) || !std::isfinite(limit))
        return -1;
    // After a seam the run's earlier blocks hold part of it.
    return std::max<int64_t>(static_cast<int64_t>(limit + 0.5) - m_run_frames_before, 0);
}

bool COnlineBlock::RecordTimeComplete() const
{
    const int64_t samples = RecordTimeSamples();
    // The largest channel delay is waited for on top of the record time. With 1000 samples and a
    // delay of 20, the time is complete at a count of 1020.
    return samples >= 0 && static_cast<int64_t>(GetPointCount()) - GetLargestDelay() >= samples;
}

int32_t COnlineBlock::LimitSampleCount() const
{
    const CAcquisitionSettings& settings = GetAcquisitionSettings();
    // The same rounding as in RecordTimeSamples, so that the reported count agrees with the one
    // that caused the stop. The step loops set the point count to it, which drops the extra frames
    // of the delay.
    const double limit =
        static_cast<double>(settings.m_stop_time) * settings.m_speed + 0.5 - static_cast<double>(m_run_frames_before);
    return static_cast<int32_t>(std::clamp<double>(limit, 0.0, std::numeric_limits<int32_t>::max()));
}

void COnlineBlock::ReplayPreTrigger()
{
    const int32_t frames = m_pretrigger_samples;
    const int32_t pos = 0;
    for (int32_t f = 0; f < frames; ++f)
    {
        // The index stands on the oldest frame, because each new frame overwrote the oldest one.
        // Reading m_pretrigger_samples frames from there gives them in time order and brings the
        // index back to where it was. This needs a full buffer, which the caller ensures by its
        // count test.
        for (int32_t c = 0; c < m_real_count; ++c)
            RealChannel(c).RecordSample(m_pretrigger_buffer[m_pretrigger_index++], pos);
        if (m_pretrigger_index >= m_pretrigger_length)
            m_pretrigger_index = 0;
    }
}

void COnlineBlock::ComputedChartFrame()
{
    const int pos = static_cast<int>(m_ring_position);
    for (int32_t j = 0; j < m_computed_count; ++j)
    {
        // Each result enters the table before the next channel is worked out. A computed channel
        // can therefore use an earlier one of the same frame, while it sees the previous frame's
        // value of a later one.
        const size_t n = static_cast<size_t>(m_channel_numbers[static_cast<size_t>(m_real_count + j)]);
        m_current_values[n] = GetComputedChannels()[static_cast<size_t>(j)].CalculateSample(m_current_values.data(), pos);
    }
    // The online calculations come last, when the table holds the real and the computed values of
    // this frame.
    for (const auto& calculation : m_online_calcs)
        calculation->Calculate(m_current_values.data());
}

// Runs the frames of a batch through recording, delay, trigger, stop and event checks, in that
// order. The return value carries two things: a plain ring position while the recording goes on,
// and the position plus the ring length once RECORD_COMPLETE was set by this call. `countOut` is
// set on each way out.
template <typename Frames>
uint32_t COnlineBlock::ChartSteps(Frames& frames, int32_t count, int32_t& countOut, CRecordState& record,
                                  int32_t deviceTrigger, bool stampTrigger)
{
    // A newly offered event set is taken only here, so the events do not change in the middle of a
    // batch.
    TakeOfferedEvents();
    m_reached_sample_limit = false;
    // The stop time is a setting of the recording: worked out once per batch, not per frame.
    const int64_t stopAt = RecordTimeSamples();
    for (int32_t i = 0; i < count; ++i)
    {
        // The bits are read afresh for each turn because another thread may change them. This copy
        // decides how the frame is stored; a second load afterwards decides what follows from it.
        const int32_t flags = record.load(std::memory_order_acquire);
        // A block counts its samples in 32 bits: one more frame would overflow it.
        if ((flags & (RECORD_TO_FILE | RECORD_START_DELAY | RECORD_WAIT_TRIGGER)) == RECORD_TO_FILE &&
            int64_t{GetPointCount()} >= m_sample_limit)
            return StopAtSampleLimit(countOut, record, i, count - i);
        int32_t run = 0;
        if constexpr (Frames::COLUMNS)
        {
            // Frames that need nothing but recording are recorded channel by channel;
            // the checks below then follow the run's last frame.
            run = PlainRunLength(flags, count - i, stopAt);
            if (run > 0)
            {
                RecordPlainRun(frames, run);
                // The loop adds one more itself, so `i` now stands on the last frame of the run. A
                // run of 100 from frame 20 leaves it at 119.
                i += run - 1;
            }
        }
        if (run == 0)
        {
            frames.BeginFrame();
            const int pos = static_cast<int>(m_ring_position);
            // Display only while the start delay runs and while waiting for the trigger
            // (remembering the frame when there is a pre-trigger); recorded otherwise,
            // unless previewing.
            const bool delayed = (flags & RECORD_START_DELAY) != 0;
            // The buffer gets raw values, not the returned ones, because ReplayPreTrigger feeds
            // them through RecordSample just like fresh device data.
            const bool remember = !delayed && m_pretrigger_samples > 0 && (flags & RECORD_WAIT_TRIGGER);
            const bool recorded = !delayed && (flags & RECORD_TO_FILE) && !(flags & RECORD_WAIT_TRIGGER);
            for (int32_t c = 0; c < m_real_count; ++c)
            {
                const float raw = frames.Raw(c);
                CDataChannel& channel = RealChannel(c);
                m_current_values[static_cast<size_t>(m_channel_numbers[static_cast<size_t>(c)])] =
                    recorded ? channel.RecordSample(raw, pos) : channel.Recalibrate(raw, pos);
                if (remember)
                    m_pretrigger_buffer[m_pretrigger_index++] = raw;
            }
            // The wrap is tested only after a whole frame, so a frame is never split between the
            // end and the start of the buffer.
            if (remember && m_pretrigger_index >= m_pretrigger_length)
                m_pretrigger_index = 0;
            if (m_computed_count > 0 || !m_online_calcs.empty())
                ComputedChartFrame();
            AdvanceRing();
        }

        const int32_t now = record.load(std::memory_order_acquire);
        if (now & RECORD_START_DELAY)
        {
            // The delay ran on the point count. ClearChannelData sets it back to 0 and drops what
            // was shown, so the recording and its start time begin with the next frame.
            if (GetPointCount() >= m_start_delay_samples)
            {
                ClearBits(record, RECORD_START_DELAY);
                ClearChannelData();
                SetBits(record, RECORD_TO_FILE);
                SetStartTime();
            }
        }
        else if ((now & RECORD_WAIT_TRIGGER) && GetPointCount() > m_pretrigger_samples)
        {
            // The trigger is first asked when more frames have passed than the pre-trigger keeps.
            // By then the buffer has been filled once and holds no zeros from its set-up.
            if (TriggerFires(deviceTrigger))
            {
                if (stampTrigger)
                    SetStartTime();
                ClearBits(record, RECORD_WAIT_TRIGGER);
                if (m_pretrigger_samples > 0)
                {
                    // The frames shown while waiting are dropped, and the remembered ones are
                    // recorded in their place. The replay passes position 0 for each frame and
                    // does not advance the ring.
                    ClearChannelData();
                    m_ring_position = 0;
                    m_ring_written = 0;
                    ReplayPreTrigger();
                }
                // The count starts at 0 with or without a replay, so record time and sample limit
                // run from the trigger. The `continue` passes over the event check for the
                // triggering frame.
                SetPointCount(0);
                PostStatus(m_text_trigger_received);
                continue;
            }
        }
        else if ((now & RECORD_TO_FILE) && stopAt >= 0 && int64_t{GetPointCount()} - GetLargestDelay() >= stopAt)
        {
            // The count is cut back to the record time before it is handed out, since the loop
            // went on for the largest delay. Frames left in the batch are not taken.
            SetPointCount(LimitSampleCount());
            countOut = GetPointCount();
            SetBits(record, RECORD_COMPLETE);
            return m_ring_position + static_cast<uint32_t>(m_ring_length);
        }
        // After a plain run there is nothing to check, as such a run is taken only when the list
        // is empty.
        if (!m_events.empty())
            CheckEvents();
    }
    countOut = GetPointCount();
    return m_ring_position;
}

uint32_t COnlineBlock::StopAtSampleLimit(int32_t& countOut, CRecordState& record, int32_t taken, int32_t left)
{
    // The data module goes on in a new block with the frames left, and says so.
    m_reached_sample_limit = true;
    // The current frame has not been recorded yet and counts among those left: a batch of 50 that
    // meets the limit at index 20 gives 20 taken and 30 left.
    m_limit_frames_taken = taken;
    m_limit_frames_left = left;
    countOut = GetPointCount();
    SetBits(record, RECORD_COMPLETE);
    return m_ring_position + static_cast<uint32_t>(m_ring_length);
}

wxString COnlineBlock::SampleLimitText(int64_t limit, double rate, int32_t nextBlock)
{
    // The lower bound keeps a rate of 0 from dividing by zero. 3600000 samples at 1000 per second
    // read as 1 h 00 min 00 s.
    const auto seconds = static_cast<int64_t>(static_cast<double>(limit) / std::max(rate, 1e-9));
    // What matters first: the status line shows the start of it.
    return wxString::Format(_("The recording goes on in block %d, no sample lost: block %d is full (a block holds "
                              "at most %lld samples per channel, %lld h %02lld min %02lld s at %g samples per "
                              "second)."),
                            static_cast<int>(nextBlock), static_cast<int>(nextBlock - 1),
                            static_cast<long long>(limit), static_cast<long long>(seconds / 3600),
                            static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60), rate);
}

COnlineBlock::CLiveTraces COnlineBlock::CopyLiveTraces() const
{
    CLiveTraces traces;
    const auto length = static_cast<int64_t>(m_ring_length);
    const int64_t n = GetRingFilled();
    if (n <= 0 || length <= 0)
        return traces;
    for (int32_t slot = 0; slot < m_real_count + m_computed_count && slot < CHANNEL_TABLE_SIZE; ++slot)
    {
        const int32_t number = m_channel_numbers[static_cast<size_t>(slot)];
        const CDisplayRing* ring = IsChannelNumber(number) ? m_ring_table[static_cast<size_t>(number)] : nullptr;
        // A ring may be longer than the display length, and then only its first part is read. A
        // shorter one would be read past its end and is left out.
        if (ring == nullptr || static_cast<int64_t>(ring->size()) < length)
            continue;
        // The newest sample stands just before the ring position.
        std::vector<float> trace(static_cast<size_t>(n));
        // Adding the length keeps the start from going negative. With length 100, position 30 and
        // 30 frames, the oldest is at 100, which wraps to 0; with a full ring at position 5 it is
        // at 105, which wraps to 5.
        const int64_t oldest = static_cast<int64_t>(m_ring_position) + length - n;
        for (int64_t k = 0; k < n; ++k)
            trace[static_cast<size_t>(k)] = LoadRingSample((*ring)[static_cast<size_t>((oldest + k) % length)]);
        traces.emplace_back(number, std::move(trace));
    }
    return traces;
}

bool COnlineBlock::ContinueRun(const COnlineBlock& full, int64_t fullFrames, const CLiveTraces& traces,
                               CRecordState& record)
{
    // The run is already under way, so delay and trigger must not apply again. SetupChannels may
    // have set these bits for the new block, so this call has to come after it.
    ClearBits(record, RECORD_START_DELAY | RECORD_WAIT_TRIGGER | RECORD_REARM_TRIGGER);
    m_pretrigger_samples = 0;
    m_pretrigger_length = 0;
    m_pretrigger_buffer.clear();
    m_pretrigger_index = 0;
    for (CDataChannel* channel : GetChannels())
        channel->SetSettlingCount(0);
    // Each trace ends at the ring's end, so that the first sample recorded (at ring
    // position 0) follows it; the charts count it as this run's.
    const auto length = static_cast<size_t>(std::max(m_ring_length, 0));
    int64_t seeded = 0;
    for (const auto& [number, trace] : traces)
    {
        CDisplayRing* ring = IsChannelNumber(number) ? m_ring_table[static_cast<size_t>(number)] : nullptr;
        if (ring == nullptr || ring->size() < length)
            continue;
        // Only the newest part of a trace that is longer than the ring is kept. In a ring of 1000,
        // a trace of 300 fills places 700 to 999.
        const size_t n = std::min(trace.size(), length);
        for (size_t k = 0; k < n; ++k)
            StoreRingSample((*ring)[length - n + k], trace[trace.size() - n + k]);
        seeded = std::max(seeded, static_cast<int64_t>(n));
    }
    m_ring_position = 0;
    // Counting the seeded frames as written makes GetRingFilled include them, so that
    // CopyLiveTraces can hand them on again. Where the traces differ in length, the longest sets
    // the count.
    m_ring_written = seeded;
    // Two sums are carried from block to block: the frames, which RecordTimeSamples subtracts from
    // the stop time, and the samples held by the blocks, which give the start time below.
    m_run_frames_before = full.m_run_frames_before + std::max<int64_t>(fullFrames, 0);
    m_run_samples_before = full.m_run_samples_before + full.GetPointCount();
    m_run_start = full.GetRunStartTime();
    // The time of day of its first sample, by the rule a mark's time is given.
    const double rate = GetRate();
    // The time is worked out from the start of the run and not from the previous block: 600000
    // samples at 1000 per second put this block 600 s after the run's start. The settings file was
    // written with another time at set-up, so it is written again.
    GetAcquisitionSettings().m_start_time =
        AddBlockSeconds(m_run_start, rate > 0.0 ? static_cast<double>(m_run_samples_before) / rate : 0.0);
    return WriteBlockSettings();
}

uint32_t COnlineBlock::AddChartData(const float* batch, int32_t frames, int32_t& countOut, CRecordState& record,
                                    int32_t deviceTrigger)
{
    // An empty batch changes nothing and still answers with the current count and position.
    // Otherwise the batch must hold `frames` times m_real_count floats, which cannot be tested
    // here.
    if (frames < 1 || !batch)
    {
        countOut = GetPointCount();
        return m_ring_position;
    }
    CSingleDeviceFrames source(batch, m_real_count);
    return ChartSteps(source, frames, countOut, record, deviceTrigger, true);
}

int32_t COnlineBlock::UsableMultiDeviceFrames(int32_t stride, int32_t frames) const
{
    // Only the frames that every device's stretch really holds are taken.
    const std::vector<int32_t>& counts = GetDeviceChannelCounts();
    int64_t usable = frames;
    int64_t total = 0;
    for (int32_t n : counts)
    {
        // A device without channels sets no bound, a negative count makes the batch unusable. With
        // a stride of 100, a device of 8 channels holds 12 whole frames and one of 3 channels 33,
        // so 12 are usable.
        if (n < 0)
            usable = 0;
        else if (n > 0)
            usable = std::min<int64_t>(usable, stride / n);
        total += n;
    }
    // The devices together have to supply exactly the real channels of the block. Otherwise values
    // would land in wrong channels, so no frame is taken.
    if (total != m_real_count || stride < 0)
        usable = 0;
    return static_cast<int32_t>(std::max<int64_t>(usable, 0));
}

uint32_t COnlineBlock::AddChartDataMulti(const float* batch, int32_t stride, int32_t frames, int32_t& countOut,
                                         CRecordState& record, int32_t deviceTrigger)
{
    const int32_t usable = UsableMultiDeviceFrames(stride, frames);
    if (usable < 1 || !batch)
    {
        countOut = GetPointCount();
        return m_ring_position;
    }
    CMultiDeviceFrames source(batch, stride, GetDeviceChannelCounts(), GetDeviceFrameOrder(), m_channel_numbers,
                              m_raw_values, m_real_count);
    // The trigger time of several devices stays the start time stamped at set-up.
    return ChartSteps(source, usable, countOut, record, deviceTrigger, false);
}

uint32_t COnlineBlock::AddScopeData(const float* batch, int32_t frames, int32_t& countOut, CRecordState& record,
                                    int32_t deviceTrigger)
{
    if (frames < 1 || !batch)
    {
        countOut = GetPointCount();
        return m_ring_position;
    }
    CSingleDeviceFrames source(batch, m_real_count);
    return ScopeSteps(source, frames, countOut, record, deviceTrigger);
}

// Fills the rings sweep by sweep and returns at the frame that completes one. The return value
// follows the same rule as in ChartSteps, with the ring length added for a finished sweep. Values
// go to the rings first; the channels' averages and files are updated once, at the end of the
// sweep.
template <typename Frames>
uint32_t COnlineBlock::ScopeSteps(Frames& source, int32_t frames, int32_t& countOut, CRecordState& record,
                                  int32_t deviceTrigger)
{
    TakeOfferedEvents();
    const bool averaged = m_record_mode == RECORD_MODE_AVERAGED_SCOPE;
    // In averaged mode the incoming sweep is stored one ring length further on, so that it does
    // not overwrite the sweep being shown.
    const int offset = averaged ? m_ring_length : 0;
    for (int32_t i = 0; i < frames; ++i)
    {
        source.BeginFrame();
        const int pos = static_cast<int>(m_ring_position);
        for (int32_t c = 0; c < m_real_count; ++c)
            m_current_values[static_cast<size_t>(m_channel_numbers[static_cast<size_t>(c)])] =
                RealChannel(c).StoreSweepSample(source.Raw(c), pos, offset);
        // The computed channels follow the real ones because they read the values just put into
        // the table.
        for (int32_t j = 0; j < m_computed_count; ++j)
        {
            const size_t n = static_cast<size_t>(m_channel_numbers[static_cast<size_t>(m_real_count + j)]);
            m_current_values[n] =
                GetComputedChannels()[static_cast<size_t>(j)].CalculateScaledSample(m_current_values.data(), pos, offset);
        }
        AdvanceRing();

        if ((record.load(std::memory_order_acquire) & RECORD_WAIT_TRIGGER) &&
            GetPointCount() > m_pretrigger_samples && TriggerFires(deviceTrigger))
        {
            // The sweep starts the pre-trigger frames before the trigger; they are in the rings.
            ClearBits(record, RECORD_WAIT_TRIGGER);
            // The count starts at the pre-trigger length, so those frames belong to the sweep.
            // With 200 of them, a record time of 1000 samples and no delay, the sweep needs 800
            // more frames.
            SetPointCount(m_pretrigger_samples);
            PostStatus(m_text_trigger_received);
        }
        const int32_t now = record.load(std::memory_order_acquire);
        // The bits were loaded again after the trigger test, so a trigger in this frame already
        // counts. A sweep still waiting for its trigger is never complete, however many frames
        // have passed.
        if (!(now & RECORD_WAIT_TRIGGER) && RecordTimeComplete())
        {
            PostStatus(m_text_sweep_acquired);
            SetPointCount(LimitSampleCount());
            countOut = GetPointCount();
            const int32_t count = GetPointCount();
            const int ringPos = static_cast<int>(m_ring_position);
            bool written = true;
            // The update stands before `written` in the condition, so a failure in one channel
            // does not keep the others from taking their sweep.
            for (CDataChannel* channel : GetChannels())
                written = channel->UpdateSweepAverage(count, ringPos, averaged) == vgf::RESULT_OK && written;
            for (CComputedDataChannel& channel : GetComputedChannels())
                written = channel.UpdateSweepAverage(count, ringPos, averaged) == vgf::RESULT_OK && written;
            if (!written)
                PostStatus(GetErrorText(vgf::ERR_OPEN_FILE_WRITE));
            if (now & RECORD_TO_FILE)
            {
                PostStatus(m_text_buffering);
                SetStartTime();
                // EndRecording restores this count. A sweep that was only previewed does not
                // change it.
                m_sweep_sample_count = count;
            }
            // With rearming, the wait for the next trigger begins in the same atomic step that
            // reports the sweep as complete, so no reader sees one without the other.
            SetBits(record, (now & RECORD_REARM_TRIGGER) ? (RECORD_COMPLETE | RECORD_WAIT_TRIGGER) : RECORD_COMPLETE);
            return m_ring_position + static_cast<uint32_t>(m_ring_length);
        }
        CheckEvents();
    }
    countOut = GetPointCount();
    return m_ring_position;
}

uint32_t COnlineBlock::AddScopeDataMulti(const float* batch, int32_t stride, int32_t frames, int32_t& countOut,
                                         CRecordState& record, int32_t deviceTrigger)
{
    // Each device's frames lie in its own stretch of the batch, as in the chart step.
    const int32_t usable = UsableMultiDeviceFrames(stride, frames);
    if (usable < 1 || !batch)
    {
        countOut = GetPointCount();
        return m_ring_position;
    }
    CMultiDeviceFrames source(batch, stride, GetDeviceChannelCounts(), GetDeviceFrameOrder(), m_channel_numbers,
                              m_raw_values, m_real_count);
    return ScopeSteps(source, usable, countOut, record, deviceTrigger);
}

void COnlineBlock::SetEvents(std::vector<CEvent> events)
{
    // A set offered earlier is dropped first, as it would otherwise replace this newer one at the
    // next batch.
    m_event_hand_over.Drop();
    // The definitions keep the events as they were given, while the working copies below start
    // with their counts reset.
    m_event_definitions = events;
    for (CEvent& event : events)
        event.ResetCounts();
    m_events = std::move(events);
}

void COnlineBlock::CheckEvents()
{
    const int32_t count = static_cast<int32_t>(m_events.size());
    const std::span<const float> values(m_current_values);
    for (int32_t j = 0; j < count; ++j)
    {
        CEvent& event = m_events[static_cast<size_t>(j)];
        if (!event.Evaluate(values))
            continue;
        // The index of the event serves as the id of the posted event, so a receiver finds the
        // definition by it. An event without a macro is posted only when its index is the one
        // waited for.
        if (event.RunsMacro() || j == g_macro_wait_event.load(std::memory_order_acquire))
        {
            auto* fired = new wxCommandEvent(BLOCK_EVT_EVENT_FIRED, j);
            fired->SetInt(event.GetAction());
            fired->SetString(event.GetMacroName());
            wxQueueEvent(this, fired);
        }
        // The index of -1 lets AddMark take the current sample, and the channel of -1 ties the
        // mark to no given channel.
        if (event.GetMarkRecord())
            AddMark(event.GetName(), -1, -1, false, MARK_KIND_EVENT);
        // With equal priority the event later in the list wins, and also one that fires in a later
        // frame. The stored priority is only raised here; EndRecording sets it back to -1.
        if (event.GetPriority() >= m_best_event_priority.load(std::memory_order_relaxed))
        {
            m_best_event_priority.store(event.GetPriority(), std::memory_order_release);
            const int32_t action = event.GetAction();
            // Actions above EVENT_ACTION_LAST_MACRO are stored as 0, so a reader of this field
            // never gets a larger number than that constant.
            m_last_event_action.store(action > EVENT_ACTION_LAST_MACRO ? 0 : action, std::memory_order_release);
            m_best_event_index.store(j, std::memory_order_release);
        }
        const int32_t reach = std::min(count, EVENT_MASK_BITS);
        // Bit k stands for event k: a mask of 5 enables events 0 and 2. Events beyond
        // EVENT_MASK_BITS cannot be reached, and bits beyond the list are ignored.
        if (const uint32_t enable = event.GetEnableEvents())
            for (int32_t k = 0; k < reach; ++k)
                if ((enable >> k) & 1u)
                    m_events[static_cast<size_t>(k)].SetEnabled(true);
        // Disabling comes second, so an event named in both masks ends up disabled. Events further
        // down the list see the change in this same frame, earlier ones in the next.
        if (const uint32_t disable = event.GetDisableEvents())
            for (int32_t k = 0; k < reach; ++k)
                if ((disable >> k) & 1u)
                    m_events[static_cast<size_t>(k)].SetEnabled(false);
    }
}

// ---------------------------------------------------------------------------
// Marks

void COnlineBlock::StoreMark(const CMark& mark)
{
    // The callers hold m_mark_lock, which protects this list. The method does not take the lock
    // itself, since a second lock by the same thread is not allowed for a plain mutex.
    GetMarks().push_back(mark);
    // A block without a folder (not set up for recording) keeps its marks in memory:
    // an empty folder would put "marks.txt" into whatever the current folder is.
    if (!GetWorkingFolder().empty())
    {
        // The mark is appended and the file closed again each time, so it does not stay in a
        // buffer of this program until the recording ends.
        CCheckedFileOutputStream stream(FolderFile(GetWorkingFolder(), MARKS_FILE), "ab+");
        if (stream.IsOk())
        {
            {
                wxCLocaleTextOutputStream out(stream, wxEOL_DOS);
                mark.Write(out, 0, 1);
            }
            // The block keeps the mark; only the folder's copy for a recovery lacks it.
            if (!stream.Close())
                WriteDiagnosticLog(stream.GetErrorText() + "\n");
        }
    }
    // The displayed list is separate from the block's own and has its own lock, held by `access`
    // until the end of the method. There may be no such list, in which case the mark is only kept
    // above.
    CSweepMarkAccess access = DisplayState().LockSweepsAndMarks();
    if (CMarkList* shown = access.Marks())
        shown->push_back(mark);
}

int32_t COnlineBlock::AddMark(const wxString& text, int32_t channel, int32_t index, bool /*flag*/, int32_t kind)
{
    // The lock is held over the whole call, so the marks made from one text stay together in the
    // list even when another thread adds marks.
    std::lock_guard<std::mutex> guard(m_mark_lock);
    if (index < 0)
    {
        // A negative index means "now". The latency is added for other kinds than raw samples:
        // with 5000 samples counted and a latency of 120, the mark goes to 5120.
        const int64_t now = GetPointCount() + (kind == MARK_KIND_RAW_SAMPLE ? 0 : int64_t{GetDeviceLatency()});
        index = static_cast<int32_t>(std::clamp<int64_t>(now, 0, std::numeric_limits<int32_t>::max()));
    }
    // Pieces between carets; empty pieces between two carets count, a trailing caret gives none.
    std::vector<wxString> pieces;
    // "a^^b" gives "a", an empty piece and "b", whereas "a^" gives only "a".
    size_t start = 0;
    for (size_t at = text.find('^'); at != wxString::npos; at = text.find('^', start))
    {
        pieces.push_back(text.Mid(start, at - start));
        start = at + 1;
    }
    if (start < text.length())
        pieces.push_back(text.Mid(start));

    const int32_t block = GetBlockNumber();
    if (pieces.size() < 2)
    {
        // The full text is used, not the single piece, so a trailing caret stays in the mark.
        StoreMark(CMark(text, block, index, channel, true, kind));
        return vgf::RESULT_OK;
    }
    // The first piece is the text of each mark and the others make one mark each: "note^1^2" at
    // 500 gives two marks "note" at 500 and 501. The 64-bit counter can step past the largest
    // index, which ends the loop without an overflow.
    int64_t at = index;
    for (size_t p = 1; p < pieces.size() && at <= std::numeric_limits<int32_t>::max(); ++p, ++at)
    {
        MarkTokenChannel(pieces[p], channel);
        StoreMark(CMark(pieces[0], block, static_cast<int32_t>(at), channel, true, kind));
    }
    return vgf::RESULT_OK;
}

size_t COnlineBlock::GetMarkCountLocked() const
{
    // AddMark may be extending the list on another thread at this moment, so even reading its size
    // needs the lock.
    std::lock_guard<std::mutex> guard(m_mark_lock);
    return GetMarks().size();
}
