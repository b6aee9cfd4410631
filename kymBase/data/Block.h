#pragma once
// One block of a recording in memory: its acquisition settings, the samples of
// every recorded and computed channel, its marks and artifacts, the eye-tracking
// data and video recorded with it, and the working folder holding its members.
#include "foundation/ResultCodes.h"
#include "acquisition/AcquisitionSettings.h"
#include "channels/DataChannel.h"
#include "computed/ComputedDataChannel.h"
#include "data/ArchiveFile.h"
#include "data/Artifact.h"
#include "computed/GazePointData.h"
#include "channels/Mark.h"
#include "data/SegmentExportData.h"
#include "data/VideoCaptureData.h"

#include <wx/datetime.h>
#include <wx/string.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <unordered_map>
#include <span>
#include <vector>

class CCheckedFile;
class CDisplayChannel;
class CMarkWindowIndex;
class CDoseResponseData;
class CERPGroupData;
class COfflineCalcData;
class CStimRespMeasurementSettings;
struct CChamberGasResult;
struct CERGSweepSummary;
class IAutoMarkProgress;
struct CBPLeftOut;
struct CPressureRange;
class CRecomputeProgress;
struct SpikeRecord;
struct ECGBeatRecord;
class wxOutputStream;
class CDisplaySettings;
class CPeakAnalysisSettings;
class wxZipOutputStream;
class wxZipInputStream;
class CEDFFile;
class CTextImportParameters;
class wxInputStream;
struct ExportParameters;
struct ExportReport;

// Receives a status text of a long block operation (a status bar field); may be empty.
using CStatusText = std::function<void(const wxString&)>;

// Channel kinds as the block's scaling operations take them.
enum EChannelKind : int32_t
{
    CHANNEL_KIND_ANALOG = 0,
    CHANNEL_KIND_OUTPUT = 1,
    CHANNEL_KIND_DIGITAL = 2,
    CHANNEL_KIND_COMPUTED = 3
};
// The first channel number of a kind; -1 for a value that names no kind.
int32_t FirstChannelNumberOfKind(int32_t kind);

// Channel numbers index 256-entry per-block tables; anything else means no channel.
constexpr int32_t BLOCK_CHANNEL_COUNT = CAcquisitionSettings::CHANNEL_TABLE_SIZE;
inline bool IsChannelNumber(int32_t channel) { return channel >= 0 && channel < BLOCK_CHANNEL_COUNT; }
// The channel a mark-text token names: a letter and the number right after it (A n:
// analog n - 1, S n: output n + 64, D n: digital n + 95, C n: computed n + 127; -1
// outside the numbering). False, channel unchanged, for a letter that names no group.
bool MarkTokenChannel(const wxString& token, int32_t& channel);

// Start time plus seconds, added in whole milliseconds counted in one step (the
// milliseconds below, as the time of day at a cursor reads); invalid for an
// invalid start or a seconds value that is not finite.
wxDateTime AddBlockSeconds(const wxDateTime& start, double seconds);

// The rules of CBlock::FindPosition.
enum EFindPositionRule : int32_t
{
    FIND_NEXT_MAXIMUM = 5,
    FIND_PREVIOUS_MAXIMUM = 6,
    FIND_NEXT_MINIMUM = 7,
    FIND_PREVIOUS_MINIMUM = 8,
    FIND_NEXT_POSITIVE_THRESHOLD = 9,
    FIND_NEXT_NEGATIVE_THRESHOLD = 10,
    FIND_PREVIOUS_POSITIVE_THRESHOLD = 11,
    FIND_PREVIOUS_NEGATIVE_THRESHOLD = 12
};

class CBlock
{
public:
    CBlock();
    explicit CBlock(int32_t number);
    // Copy the block's template (settings, number, folder, device counts, decimation,
    // calculation state), not its data.
    CBlock(const CBlock& other);
    CBlock& operator=(const CBlock& other);
    // Moves take everything, the data and the channels' open buffer files included,
    // so a block list that grows never loses a block's samples or files.
    CBlock(CBlock&& other) noexcept;
    CBlock& operator=(CBlock&& other) noexcept;
    virtual ~CBlock();

    // Settings and the values kept in them.
    CAcquisitionSettings& GetAcquisitionSettings() { return m_acquisition_settings; }
    const CAcquisitionSettings& GetAcquisitionSettings() const { return m_acquisition_settings; }
    double GetRate() const;
    int32_t GetPointCount() const;
    void SetPointCount(int32_t count);
    wxDateTime GetStartTime() const;
    // Seconds the block lasts on the recording's axis: samples over rate; 0 for a
    // block without a usable rate, which therefore holds no time of the axis.
    double GetDurationSeconds() const;

    int32_t GetBlockNumber() const { return m_block_number; }
    void SetBlockNumber(int32_t number) { m_block_number = number; }
    const wxString& GetWorkingFolder() const { return m_working_folder; }
    void SetWorkingFolder(const wxString& folder) { m_working_folder = folder; }
    // The working folder renamed whole: the channel files an open left in their
    // archive go with it.
    void MoveWorkingFolder(const wxString& folder);
    // Channel `channel`'s file is the member of an opened archive, not written into
    // the working folder (it would only repeat the archive). It counts as the
    // folder's file while the folder is the one it was set for and holds no file of
    // that name itself: a save copies the member, WriteArchivedChannelFiles writes it.
    void SetArchivedChannel(int32_t channel, CArchivedMember member);
    // The channel files of the working folder by name, sorted, each with the archived
    // member that stands for it (null: the file is on the disk).
    std::vector<std::pair<wxString, const CArchivedMember*>> ChannelFileNames() const;
    // Writes the channel files that are still only archived into the working folder,
    // checked against their CRC-32, for readers of the folder: 0, or 16/29 (the
    // archive no longer reads back), 15 (no room).
    int32_t WriteArchivedChannelFiles();
    std::vector<int32_t>& GetDeviceChannelCounts() { return m_device_channel_counts; }
    const std::vector<int32_t>& GetDeviceChannelCounts() const { return m_device_channel_counts; }
    // For each value of the devices' frames in turn (device by device: its
    // inputs, outputs, digital inputs), its place in the channel list (all
    // inputs, then all outputs, then all digital inputs); empty: the same order.
    const std::vector<int32_t>& GetDeviceFrameOrder() const { return m_device_frame_order; }
    int32_t GetSettlingCount() const { return m_settling_count; }
    void SetSettlingCount(int32_t count) { m_settling_count = count; }
    int32_t GetDecimation(int32_t channel) const { return IsChannelNumber(channel) ? m_decimation[channel] : 1; }
    int32_t GetLastCalcResult() const { return m_last_calc_result; }
    // The largest start delay (samples) of the block's analog channels.
    int32_t GetLargestDelay() const { return m_settling_count; }
    // The delay in samples the last recalculation entered for a channel (0 outside 0..255).
    int32_t GetChannelDelay(int32_t channel) const { return IsChannelNumber(channel) ? m_delays[channel] : 0; }
    bool IsChannelChanged(int32_t channel) const;
    double GetTimeOffset() const { return m_time_offset; }

    // Channels. The channel list and the computation table point into the four
    // arrays: after changing an array, call RebuildChannelList (CreateChannels
    // reserves each array's final size, so set-up itself never moves a channel).
    std::vector<CDataChannel>& GetAnalogChannels() { return m_analog_channels; }
    std::vector<CDataChannel>& GetOutputChannels() { return m_dac_channels; }
    std::vector<CDataChannel>& GetDigitalChannels() { return m_din_channels; }
    std::vector<CComputedDataChannel>& GetComputedChannels() { return m_computed_channels; }
    const std::vector<CDataChannel*>& GetChannels() const { return m_channels; }
    // The data channel with that number (recorded or computed), null when the block holds none.
    CDataChannel* FindDataChannel(int32_t channel);
    const CDataChannel* FindDataChannel(int32_t channel) const;
    // found[k] = FindDataChannel(channels[k]) for every k, in one pass over the
    // channel list (each channel of the list read once, not once a lookup).
    void FindDataChannels(std::span<const int32_t> channels, std::span<const CDataChannel*> found) const;
    // Rebuilds the channel list from the analog, output and digital arrays, discards
    // the computed channels, clears the changed bits and the last calculation result,
    // and lowers the point count to the shortest listed channel.
    void RebuildChannelList();
    // True while every entry of the channel list points at the array element it was
    // built from (nothing was added to or removed from an array since).
    bool IsChannelListCurrent() const;
    // Builds the block's channels from its acquisition settings (in-use masks, device
    // boundaries, units settings, computed-channel definitions). Returns 0.
    int32_t CreateChannels();
    // Recomputes the computed channels from the definitions of the given settings
    // (which receive the settings' barometric pressure and calculation records).
    // 0, or the first positive code of the computed-channel routines that differs
    // from the previous recalculation's. With `progress`, reports after each channel
    // and, when cancelled, puts back every channel, the definitions, the channel table,
    // the changed bits and flags and the delays as they were, and returns
    // RECOMPUTE_CANCELLED (the last calculation result is then kept).
    // The samples of a channel number as the block analyses read them (the store the last
    // recalculation registered, else the data channel's own); null when neither exists.
    const CSampleStore* AnalysisSamples(int32_t channel) { return ChannelStore(channel); }
    int32_t CalculateComputedChannels(CAcquisitionSettings& settings, const CStatusText& status = {},
                                      CRecomputeProgress* progress = nullptr);
    // Once its recording has ended: the computed channels keep the samples their
    // functions yielded while recording, as computed from the definitions of
    // `settings`; the next recalculation recomputes only what changes after this.
    // Channels that yielded nothing are left to it.
    void KeepRecordedComputedChannels(const CAcquisitionSettings& settings);
    // The sample store the last recalculation registered for a channel number, null
    // when none (or after a rebuild).
    const CSampleStore* GetRegisteredStore(int32_t channel) const
    {
        return IsChannelNumber(channel) ? m_channel_data[channel] : nullptr;
    }

    // Scaling of stored samples. Index within the kind (see EChannelKind).
    // Moves the channel's offset so that the mean of [start, end) seconds becomes the
    // baseline. 0; 22 when the index is beyond the kind's units settings.
    int32_t SetBaseline(int32_t index, double start, double end, double baseline, int32_t kind);
    // Stores the settings at the index and rescales that channel. 0; 22 for an index
    // beyond the kind's units settings; other kinds 0.
    int32_t SetCalibration(const CChannelUnitsSettings& settings, int32_t kind, int32_t index, bool force);
    // Inverts the units settings of the channel number and rescales its samples.
    void InvertChannel(int32_t kind, int32_t channel, bool force);

    // Marks.
    CMarkList& GetMarks() { return m_marks; }
    const CMarkList& GetMarks() const { return m_marks; }
    // Returns 0; 44 (nothing added) for a negative sample. See the mark token rules.
    int32_t AddMark(const wxString& text, int32_t sample, int32_t channel);
    // Returns 0; 44 (nothing added) when the time gives no sample index of this block's range.
    // A mark already at that sample takes the text after its own instead.
    int32_t AddMarkAtTime(const wxString& text, double seconds, int32_t channel);
    // The same for a caller that places many marks in a row (Auto Find): the
    // index, kept by the caller, finds the mark at a sample without a walk of
    // the whole list; it is built on first use and again whenever the list's
    // length is not the one it last saw.
    struct SMarkSampleIndex
    {
        size_t count = SIZE_MAX;
        std::unordered_map<int32_t, CMark*> at;
    };
    int32_t AddMarkAtTime(const wxString& text, double seconds, int32_t channel, SMarkSampleIndex& index);
    void AddLactateMarks(const std::map<float, float>& lactate);
    // Appends one table entry per mark inside the block; offset (seconds) in and out.
    void CollectMarks(std::vector<MarkTimeEntry>& table, double& offset);
    // The way back: every entry whose time, less `start`, lies within the block is
    // handed to the block's marks until one takes it (same mark number); a taken
    // entry whose date-time is invalid removes that mark. `start` (seconds, in and
    // out) then grows by the block's duration.
    void UpdateMarks(const std::vector<MarkTimeEntry>& entries, double& start);
    // Rewrites the marks and artifacts files of the block's folder from what the
    // block holds, so that the folder (what a recovery after an unclean end
    // packs) has the edits made since the recording; nothing without a folder.
    // 0 or 15.
    int32_t StoreEditsInFolder();
    // 0, 39 (another block's number) or 44 (no such mark).
    int32_t DeleteMark(int32_t block, int32_t identifier);
    int32_t SetMarkPosition(int32_t block, int32_t identifier, int32_t channel, double position);
    // The mark with the mark's number (this block only) loses its channel.
    void ClearMarkChannel(int32_t block, const CMark& mark);
    // 0, 39 (another block's number) or 44 (no such mark).
    int32_t SetMarkText(int32_t block, int32_t identifier, const wxString& text);
    int32_t FindMark(int32_t after, const wxString& text, wxString& foundText, int32_t& foundChannel, bool exact) const;
    bool FindPosition(double& seconds, int32_t channel, int32_t rule, float high, float low) const;

    // Offline analyses, one block at a time (kymBase/data/BlockAnalyses.cpp,
    // BlockSegments.cpp). Channel numbers select the store the last recalculation
    // registered, else the data channel's own; results are appended to the caller's
    // lists, which are never cleared.
    // Action potentials of the record's channel 0 (channel 1: the stimulus): one window,
    // parameter row, label and mark text per action potential, or one average per
    // block. 0; 43 (nothing appended) when channel 0 is not in the block; 20 (nothing
    // appended) when averaging found no window that fits inside the channel.
    int32_t AnalyzeActionPotentials(const COfflineCalcData& settings, std::vector<CSampleStore>& traces,
                                    std::vector<std::vector<double>>& rows, std::vector<wxString>& markTexts,
                                    std::vector<wxString>& labels);
    // Blood pressure by selections of fixed length: per selection one averaged cycle
    // of pressure channel 1 (trace), its 149-value row with the environment values of
    // the marks, and the texts of the marks of its cycles. `status` (may be null) shows
    // its current text followed by the selection's count of cycles. A cycle that
    // crosses a stretch without a pulse to measure (a flush, a line without a pulse, a
    // pressure outside `range`) is not averaged; those stretches inside the selections
    // are added to `leftOut` (may be null). Returns 0.
    int32_t AnalyzeBloodPressure(const COfflineCalcData& settings, std::vector<CSampleStore>& traces,
                                 std::vector<std::vector<double>>& rows, std::vector<wxString>& markTexts,
                                 IAutoMarkProgress* status, const wxDateTime& documentStart,
                                 const CPressureRange* range = nullptr, CBPLeftOut* leftOut = nullptr);
    // Lymphatic contractions of channel 0: one parameter vector and one text of the
    // marks inside it per cycle. 0; 43 when channel 0 is not in the block.
    int32_t AnalyzeLymphContractions(const COfflineCalcData& settings, std::vector<std::vector<double>>& rows,
                                     std::vector<wxString>& labels);
    // Metabolic segments of the channels the record names by position (0 O2, 1 CO2, 2
    // volume, 3 heart rate, 4 power, 8 respiratory rate, 10 cadence, 11 SmO2; a
    // position the record lacks means channel 0), labelled with the block's marks.
    // 0; nothing calculated when the O2, CO2 or volume channel is not in the block.
    int32_t AnalyzeSegments(const COfflineCalcData& record, std::vector<std::vector<double>>& results,
                            std::vector<wxString>& labels, int32_t breathByBreath, IAutoMarkProgress* status);
    // R waves of one channel in [start, end); the block's time handed on is the seconds
    // from `referenceStart` to the block's start when parameter 0 is 2, else 0. The
    // R-wave engine's result; 0 and nothing found when the block holds no such channel.
    int32_t AnalyzeHeartRate(int32_t channel, std::vector<ECGBeatRecord>& records, std::vector<CSampleStore>& windows,
                             int32_t start, int32_t end, const std::vector<double>& parameters,
                             const wxDateTime& referenceStart, IAutoMarkProgress* progress);
    // Spikes of one channel; 0, nothing detected when the block holds no such channel.
    int32_t AnalyzeSpikes(int32_t channel, std::vector<int32_t>& positions, std::vector<SpikeRecord>& records,
                          std::vector<CSampleStore>& waveforms, int32_t start, int32_t end,
                          const std::vector<double>& parameters, IAutoMarkProgress* status, double timeOffset);

    // Artifacts.
    CArtifactList& GetArtifacts() { return m_artifacts; }
    const CArtifactList& GetArtifacts() const { return m_artifacts; }
    void AddArtifact(int32_t start, int32_t end, int32_t channel);
    void RemoveArtifactAt(int32_t sample, int32_t channel);
    bool HasArtifactWithin(int32_t first, int32_t last, int32_t channel) const;
    void ClearArtifacts() { m_artifacts.clear(); }
    int32_t AddArtifactsOutsideRange(float upper, float lower, int32_t channel);
    void ArtifactsFromMarks();

    // Title and sample count.
    wxString GetTitle() const;
    void UpdateSampleCount(bool trim);

    // Appends this block's share of a display window to the traces and the display's
    // mark list (kymBase/data/BlockDisplayFill.cpp). With `marksIndex`, an index of
    // this block's marks, the window's marks are found through it while it matches
    // them (else the whole list is walked).
    int32_t FillDisplayChannels(double& start, double& remaining, float displayRate,
                                std::vector<CDisplayChannel>& traces, CMarkList& displayMarks,
                                int32_t& displayPosition, const CMarkWindowIndex* marksIndex = nullptr);
    // The block sample a window starting `seconds` into the block shows first: the one
    // at or before that time, a time that names a sample exactly (29.82 s at 250/s is
    // sample 7455, though 29.82 * 250 comes out below it) being that sample's.
    static double FirstShownSample(double seconds, double rate)
    {
        return std::floor(std::max(seconds, 0.0) * rate + 1e-6);
    }
    // The same in two steps, for traces filled apart (each on a thread of its own):
    // the plan moves start, remaining and the position and appends the marks as the
    // whole fill does (the traces' points begin at the position); then each trace
    // takes its points from the plan.
    struct CDisplayFillPlan
    {
        bool shown = false;
        int32_t first = 0;     // first sample of the block in the window
        int32_t count = 0;     // samples the window covers in this block
        int32_t even = 0;      // count without its odd last sample
        int32_t points = 0;    // points appended to every trace
        int32_t consumed = 0;  // samples consumed
        float pps = 1.0f;      // display points per block sample
    };
    CDisplayFillPlan PlanDisplayFill(double& start, double& remaining, float displayRate, CMarkList& displayMarks,
                                     int32_t& displayPosition) const;
    void FillDisplayTrace(CDisplayChannel& trace, const CDisplayFillPlan& plan) const;
    // The same from the trace's data channel of this block, found beforehand.
    static void FillDisplayTrace(CDisplayChannel& trace, const CDataChannel* data, const CDisplayFillPlan& plan);

    // Block members of the data file (kymBase/data/BlockMembers.cpp). The prefix is
    // "blk%d" and a path separator; crc adds each member's CRC-32.
    // 0; 15 a member could not be written; 16 a file of the folder did not open.
    int32_t WriteDataToZippedFile(wxZipOutputStream& zip, const wxString& prefix, uint32_t& crc,
                                  const CStatusText& status = {});
    // Handles one member (name from "blk" on), extracting it into the folder. Names
    // other than "blk<N>/<known member>" are refused with 39. 0; 15/16 a folder file
    // could not be written; 47 the folder cannot be made; 25/29/32/34 damaged member.
    int32_t ReadDataFromZippedFile(wxZipInputStream& zip, const wxString& name, const wxString& folder,
                                   const CProgressGauge& gauge = {}, const CStatusText& status = {});
    // Loads the samples of the real channels from the folder ("CH%03d.dat", or an
    // older block's "data.txt"); mode -1 as the callers pass it. 0 or the first
    // channel file's error.
    int32_t ReadDataFiles(const wxString& folder, const CProgressGauge& gauge = {}, int32_t mode = -1);
    // Reloads marks (when the block has none) and samples from the folder (empty: the
    // block's own folder).
    int32_t ReloadFromFolder(const CProgressGauge& gauge, const wxString& folder, int32_t mode = -1);
    // Writes the part of the block from start on, at most remaining seconds, as block
    // members. start becomes 0 and remaining shrinks by what this block held.
    int32_t WriteSegmentToZippedFile(wxZipOutputStream& zip, const wxString& prefix, double& start,
                                     double& remaining, uint32_t& crc);

    // Editing (kymBase/data/BlockCrop.cpp, BlockDownSample.cpp). Both write the new
    // members beside their targets first and rename them over the targets only when
    // every one was written, so a failed write leaves the block and its files as
    // they were.
    enum ECropKind : int32_t
    {
        CROP_DELETE_BEFORE = 2, // keep from start on
        CROP_DELETE_AFTER = 3,  // keep up to start + duration
        CROP_KEEP_BETWEEN = 4   // keep start .. start + duration
    };
    // Keeps one stretch (seconds from the first sample) and writes it into the folder
    // "<working folder><suffix>", which becomes the block's folder; samples, marks,
    // artifacts, point count and start time follow. Other kinds do nothing. 0; 15 a
    // member could not be written; 47 the folder cannot be made.
    int32_t Crop(const CProgressGauge& gauge, const CStatusText& status, int32_t kind, double start,
                 double duration, const wxString& suffix);
    // Lowers the rate by the whole factor F = old / new, truncated (means of groups of
    // F samples), and rewrites the members in the working folder; marks and artifacts
    // follow in memory too. The stored rate is old / F, the chosen one only when it
    // divides the old rate. 0; 15 a member could not be written; 22 a rate that is not below
    // the block's own or not positive.
    int32_t DownSample(float rate, const CProgressGauge& gauge, const CStatusText& status);
    // The whole factor F DownSample uses on a block of `rate` samples per second for
    // the chosen rate; the block then runs at rate / F. 0 when the chosen rate is
    // above `rate` or not positive; 1 (nothing would change) below twice the chosen rate.
    static int32_t DownSampleFactor(double rate, float chosen);
    // Row exports (kymBase/data/BlockExports.cpp), block by block into one open file,
    // with the platform's line end and numbers in the C locale.
    // One line per mark whose text begins with the record's mark text: the mark's time
    // of day, then the segment's samples ("%f,"), "0," for each position before the
    // first sample; segments holding a skip mark are left out. 0, 43 no such channel,
    // 15 the stream refused the text.
    int32_t ExportSegments(wxOutputStream& stream, const CSegmentExportData& data);
    // Mode set: the seconds between successive cycles of the channel ("%g", thresholds
    // as the periodic analysis reads them). Mode clear: the channel holds a heart rate
    // in beats per minute and each beat gives 60 / rate ("%f"), the next sample looked
    // at one interval later; rates not above 0 are passed over. 0, 15 the stream
    // refused the text; a missing channel writes nothing.
    int32_t ExportRRIntervals(double upper, double lower, int32_t channel, wxOutputStream& stream, bool cycles);
    // The stimulus-response table of one stimulus (its header first when the flag is
    // set, which is then cleared): one row per matching mark, one cell per response.
    // 0; 20 (nothing written) for a stimulus index outside the list; 15 the stream
    // refused the text.
    int32_t ExportStimulusResponses(wxOutputStream& stream, const CStimRespMeasurementSettings& settings,
                                   int32_t stimulus, bool& header);
    // Writes the one or two channels of the traces at the two indices (negative:
    // none) from `start` seconds on, at most `duration` seconds, as a simulation file,
    // each converted from its unit (V, mV, uV, nV; another unit as millivolts) to the
    // file's microvolts. The writer's result (the report, when given, gets the file
    // written and notes of a unit that is no voltage and of values the file cannot
    // hold); 0 and no file when the range holds no sample or no trace is given.
    int32_t ExportSimulationFile(const wxString& path, const std::vector<CDisplayChannel*>& traces, double start,
                                 double duration, int32_t first, int32_t second, ExportReport* report = nullptr);
    // Peak analysis (kymBase/data/BlockPeaks.cpp). Finds the request's stretch in this
    // block (between its start and end marks, which set the request's met flags) and
    // measures the peaks in it. Returns 0.
    int32_t AutoMarkPeaks(CPeakAnalysisSettings& settings, wxString& output, const CDisplaySettings& display,
                          uint8_t& firstBlock);
    // Finds peaks in [start, end) of the request's channel, measures each, places the
    // requested marks and appends the table's rows (its header first when firstBlock
    // is set, which is then cleared) with the display's precision and separator.
    // Returns 0; a missing channel writes nothing.
    int32_t MeasurePeaks(CPeakAnalysisSettings& settings, wxString& output, int32_t start, int32_t end,
                         const CDisplaySettings& display, uint8_t& firstBlock);
    // Analysis passes over the whole block (kymBase/data/BlockPasses.cpp); each
    // appends its results to lists the analysis window owns.
    // One record per mark found and listed channel: the response curve after the mark
    // less its baseline, with baseline and response as the record's settings ask.
    // `record` carries the dose from mark to mark and block to block. Returns 0.
    int32_t GatherDoseResponse(std::vector<CDoseResponseData>& results, CDoseResponseData& record,
                               const COfflineCalcData& settings, const CStatusText& progress = {});
    // The epochs around the marks of every stimulus kind, with the numbers of the
    // accepted ones (numbers index the group's epoch list across blocks). 0; 43 when
    // the signal channel is missing.
    int32_t GatherERPEpochs(const COfflineCalcData& settings, std::vector<CERPGroupData>& groups);
    // Appends the signal's samples and the sweep's summary; `reference` (in and out)
    // is the previous sweep's start time and becomes this block's. 0, nothing
    // appended when the signal channel is missing.
    int32_t SummarizeERGSweep(const COfflineCalcData& settings, wxDateTime& reference,
                              std::vector<CSampleStore>& signals, std::vector<CERGSweepSummary>& summaries);
    // The O2 fall and CO2 rise of a closed chamber (channels: O2, CO2), two minutes
    // dropped at both ends. Returns 0; nothing appended without both channels, a
    // mark, or more than four minutes of samples.
    int32_t MeasureChamberGas(const std::vector<int32_t>& channels, std::vector<CChamberGasResult>& results);
    // Takes the other block's number, settings, data channels, marks, device counts,
    // calculation state and folder, then rebuilds the channel list.
    void AssignFrom(const CBlock& other);

    // Eye tracking and video.
    CGazePointData& GetGazeData() { return m_gaze_data; }
    CVideoCaptureData& GetVideoCapture() { return m_video_capture; }
    const CVideoCaptureData& GetVideoCapture() const { return m_video_capture; }

    // Whole-file imports and exports (kymBase/data/BlockEDF.cpp, BlockFileExports.cpp).
    // Fills the block's analog channels, in order, from the file's signals `chosen`
    // (file indexes from 0; without a list, every signal of at least one sample a
    // second) at the settings' rate, and writes it as a block folder through a
    // staging folder, so a failure leaves the folder as it was. Which signals are
    // left out is the caller's to say. A signal at that rate is copied sample for
    // sample; a status or trigger signal of another rate is held step by step, any
    // other converted by the band-limited resampler. `notes` (and the diagnostic
    // log) get a line for each conversion, for each signal with values outside its
    // declared digital range (kept through its scale), for what of the file was not
    // read, and for annotations that are no marks. The block lasts as long as the
    // longest signal. 0; 47 the folder cannot be made; 15 the folder's files cannot
    // be written; 16 a signal cannot be read or converted, or the records of an
    // EDF+D file do not follow one another; 40 a signal below 1 sample per second;
    // 23 too many samples for a block; 43 a chosen index outside the signals.
    int32_t ImportEDFFile(const CAcquisitionSettings& settings, CEDFFile& file, const wxString& folder,
                          const CStatusText& status = {}, const CProgressGauge& gauge = {},
                          std::vector<wxString>* notes = nullptr, const std::vector<int>* chosen = nullptr);
    // The whole block as an EDF+ file (a BDF+ file of 24-bit samples with `bdf`), its
    // marks as annotations with their whole texts, written beside the target and
    // renamed over it. The physical range of each signal is the range of its samples,
    // each sample the nearest 16-bit (24-bit) step, the units in EDF's standard
    // spelling. The header's start is the whole second, the records' time-keeping
    // annotations hold the start's milliseconds; an imported file's patient and
    // recording identification, transducers and prefiltering are carried. The records
    // are cut so that the file holds the recorded samples only; where no record
    // length allows that, the last record is filled with zeros, and the file (an
    // annotation at the block's end and the recording field) and the report's notes
    // say so, as they say the channels whose steps the samples cannot keep apart. 0
    // (the report, when given, gets the file; no file for a block without samples or
    // channels); 15 when the file cannot be written (the target stays as it was); 40
    // for a rate that one record of at most 60 s cannot hold; 22 for more than 640
    // channels. The window then shrinks by the block and start becomes 0.
    int32_t ExportEDF(const wxString& path, const std::vector<CDisplayChannel*>& channels, double& start,
                      double& duration, ExportReport* report = nullptr, bool bdf = false);
    // The channels whose recorded steps (a 24-bit recorder's or file's) an EDF+ file
    // (a BDF+ file with `bdf`) would not keep apart: one text each, naming the
    // channel, its steps and how far its values would move (moved, once `written`).
    std::vector<wxString> EDFStepLosses(const std::vector<CDisplayChannel*>& channels, bool bdf,
                                        bool written = false);
    // Delimited rows of the window into the stream. 0; 15 when the stream refused them.
    int32_t ExportText(wxOutputStream& stream, const wxString& separator, const std::vector<CDisplayChannel*>& channels,
                       double& start, double& duration, const ExportParameters& options);
    // DADiSP's ASCII series file, written beside the target and renamed over it.
    // 0; 15 when it cannot be written.
    int32_t ExportDADiSP(const wxString& path, const std::vector<CDisplayChannel*>& channels, double& start,
                         double& duration, int32_t mode, int32_t count, bool titles, bool time);
    // One matrix "b<position>" and one struct per mark of the window into an open MAT
    // file. 0; 15 when the file refused the data.
    int32_t ExportMatlab(CCheckedFile& file, const std::vector<CDisplayChannel*>& channels, double& start,
                         double& duration, int32_t position, int32_t& markCounter, int32_t mode, int32_t count);
    // One block from the lines of a delimited text file (kymBase/data/BlockTextImport.cpp)
    // at the settings' rate: one sample a line when that is the parameters' file rate;
    // at another rate the lines are converted by the band-limited resampler and
    // `notes` (and the diagnostic log) name each column converted and both rates.
    // With a time column, a jump of more than two file sample intervals ends the
    // block: the line is handed back in `pending`, `more` is set and `start` advances
    // to the next block's start. The block folder is written through a staging
    // folder. 0; 47 the folder cannot be made; 28 the marks file; 15 the folder's
    // files; 40 a rate below 1; 16 the resampler refused the lines.
    int32_t ImportFile(const CAcquisitionSettings& settings, CTextImportParameters parameters,
                       const wxString& folder, const CStatusText& status, const CProgressGauge& gauge,
                       wxInputStream& in, wxString& pending, bool& more, wxDateTime& start,
                       std::vector<wxString>* notes = nullptr);
    // The columns of the parameters' text file as analog channels m_first_channel
    // onward of this block (titles, units and the units settings of those channels
    // from `settings`), at the block's own rate: one sample a line when the file has
    // it, converted by the band-limited resampler (and said in `notes`) when not. A
    // file shorter than the block is padded with the scaled value 0; lines past the
    // block's end are not read. The block's other channels
    // and marks stay. The file is read and the new files written before the block
    // changes: on failure it is as it was. 0; 16 the file cannot be opened; 22 the
    // channels do not fit into the settings' analog inputs or one of them holds data
    // in the block; 39 the block has no folder; 40 a rate below 1; 15 the folder's
    // files.
    int32_t ImportAppendFile(const CAcquisitionSettings& settings, CTextImportParameters parameters,
                             const CStatusText& status, const CProgressGauge& gauge,
                             std::vector<wxString>* notes = nullptr);

    // Block times, filled by the data module's block-time pass.
    float m_duration = 0.0f;
    float m_video_document_offset = 0.0f;
    wxDateTime m_start_time;
    double m_video_delay = 0.0;
    float m_video_offset = 0.0f;

private:
    // An imported block takes the settings it is given, but its channels come from a
    // file, not from devices: every channel in use is created, however many inputs
    // the connected recorder has.
    void TakeImportedSettings(const CAcquisitionSettings& settings);
    // The part of copying that is not the data: number, folder, settings, device
    // counts, largest delay, delays and channel states; rebuilds the channel list.
    void CopyCommon(const CBlock& other);
    void MoveFrom(CBlock& other) noexcept;
    // The samples of a channel number for exports and analyses: the store the last recalculation
    // registered, else the data channel's own; null when neither exists.
    const CSampleStore* ChannelStore(int32_t channel);
    // The time of day of a sample index, "%Y-%m-%d %H:%M:%S.%l" in local time.
    wxString TimeOfDay(double index) const;
    // The channel of a kind and number (computed channels included), null when none.
    CDataChannel* FindChannelOfKind(int32_t kind, int32_t channel);
    std::vector<CChannelUnitsSettings>* UnitsSettingsOfKind(int32_t kind);
    void ApplyUnitsSettings(int32_t kind, int32_t channel, const CChannelUnitsSettings& settings, bool force);
    // The first mark with the identifier: 0, 39 (another block's number) or 44 (none).
    int32_t FindMarkById(int32_t block, int32_t identifier, CMarkList::iterator& found);
    void RebuildChannelPointers();
    // Sample index of a time in seconds; false when it is not a valid 32-bit index.
    bool SecondsToSample(double seconds, int32_t& sample) const;

    CAcquisitionSettings m_acquisition_settings;
    std::vector<CDataChannel> m_din_channels;
    std::vector<CDataChannel> m_dac_channels;
    std::vector<CDataChannel> m_analog_channels;
    std::vector<CComputedDataChannel> m_computed_channels;
    std::vector<CDataChannel*> m_channels;
    std::array<uint64_t, BLOCK_CHANNEL_COUNT / 64> m_changed_channels{};
    CArtifactList m_artifacts;
    CMarkList m_marks;
    int32_t m_block_number = -1;
    // Filled by the computed-channel pass; points into the channels' stores.
    std::array<CSampleStore*, BLOCK_CHANNEL_COUNT> m_channel_data{};
    // The channel states (buffer-file factors) registered by the last recalculation.
    std::array<int32_t, BLOCK_CHANNEL_COUNT> m_decimation{};
    std::array<int32_t, BLOCK_CHANNEL_COUNT> m_delays{};
    wxString m_working_folder;
    // Channel files still in the archive they were opened from, by channel number,
    // and the working folder they belong to.
    std::map<int32_t, CArchivedMember> m_archived_channels;
    wxString m_archived_folder;
    std::vector<int32_t> m_device_channel_counts;
    std::vector<int32_t> m_device_frame_order;
    CGazePointData m_gaze_data;
    CVideoCaptureData m_video_capture;
    int32_t m_settling_count = 0;
    std::vector<int32_t> m_calc_state;
    double m_time_offset = 0.0;
    int32_t m_last_calc_result = 0;
};
