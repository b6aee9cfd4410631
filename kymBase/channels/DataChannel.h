#pragma once
// The samples of one channel of one recorded block, its calibration, and, while the
// block is recorded, the display ring read by the live charts and the buffer file
// "CH%03d.dat" that receives every recorded sample unscaled.
//
// Buffer file layout (little-endian header, big-endian samples):
//   offset 0    int32  decimation factor F (every writer stores 1)
//   offset 4    31 reserved int32 words, written 0, ignored when read
//   offset 128  n samples of 10 bytes each, the unscaled value as an 80-bit
//               extended number (foundation/Extended80.h); no sample count.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>
#include <wx/string.h>

#include "channels/DisplayRingAccess.h"
#include "foundation/SampleStore.h"

class CChannelUnitsSettings;
class CKymFilter;
class CChannelFileWriter;

// Receives the progress of a long file read (1, 2, 3, ...); may be empty.
using CProgressGauge = std::function<void(int)>;

class CDataChannel
{
public:
    // Channel kinds, from the channel index.
    enum { KIND_ANALOG = 0, KIND_OUTPUT = 1, KIND_DIGITAL = 2, KIND_COMPUTED = 3 };
    // Hold states of the live display.
    enum { HOLD_NONE = 0, HOLD_RELEASE = 1, HOLD_PAUSED = 2 };

    static constexpr int BUFFER_FILE_HEADER_SIZE = 128;
    static constexpr int BUFFER_FILE_BUFFER_SIZE = 65536;
    // Files written by this system always hold F = 1; a larger factor from an old file
    // is accepted up to this bound, anything beyond marks the file as damaged.
    static constexpr int32_t MAX_FILE_DECIMATION = 1000;
    // Sample counts are 32-bit throughout the system.
    static constexpr int64_t MAX_SAMPLE_COUNT = INT32_MAX;

    CDataChannel();
    explicit CDataChannel(int index);
    // A copy takes the samples and calibration, never the open buffer file, which
    // stays with the source (a file has one writer).
    CDataChannel(const CDataChannel& other);
    CDataChannel& operator=(const CDataChannel& other);
    // A move takes everything, the open buffer file included; the source is left
    // without samples and without buffer file. The target's own file is closed first.
    CDataChannel(CDataChannel&& other) noexcept;
    CDataChannel& operator=(CDataChannel&& other) noexcept;
    virtual ~CDataChannel();

    static int KindFromIndex(int index);
    // "CH%03d.dat" for the index, and that name joined to a folder.
    static wxString BufferFileName(int index);
    wxString BufferFilePath(const wxString& folder) const;

    // Calibration.
    int InitCalibration(const CChannelUnitsSettings& settings, int index);
    // 22 when index is not this channel's; otherwise rescales the stored samples to
    // the settings' slope and offset (unless unchanged and not forced). Returns 0.
    int SetCalibration(const CChannelUnitsSettings& settings, int index, bool force);
    // The calibration the next RecordSample/Recalibrate brings into effect.
    void SetPendingCalibration(double slope, double offset);

    // Plain fields.
    int GetChannelIndex() const { return m_index; }
    int GetKind() const { return m_kind; }
    const wxString& GetName() const { return m_name; }
    void SetName(const wxString& name) { m_name = name; }
    double GetSlope() const { return m_slope; }
    double GetOffset() const { return m_offset; }
    double GetPendingSlope() const { return m_pendingSlope; }
    double GetPendingOffset() const { return m_pendingOffset; }
    float GetHeldValue() const { return m_heldValue; }
    int GetRingLength() const { return m_ringLength; }
    int GetRecordedCount() const { return m_recordedCount; }
    bool IsChanged() const { return m_changed; }
    // Puts back a changed flag that a cancelled recomputation had taken.
    void RestoreChanged(bool changed) { m_changed = changed; }
    int GetSweepCount() const { return m_sweepCount; }
    void SetSweepCount(int count) { m_sweepCount = count; }
    int GetDecimation() const { return m_decimation; }
    int GetSettlingCount() const { return m_settlingCount; }
    void SetSettlingCount(int count) { m_settlingCount = count < 0 ? 0 : count; }

    // Bulk access.
    int GetSampleCount() const { return static_cast<int>(m_samples.size()); }
    // 0 outside the store.
    float GetSample(int i) const;
    // Clears the changed flag; null outside the store. The samples are contiguous; the
    // pointer lasts until the store next grows.
    float* GetSampleAddress(int i);
    const CSampleStore& GetSamples() const { return m_samples; }
    // Direct access for the block-wise computations, which size and fill the store in place.
    CSampleStore& GetSamplesForWriting()
    {
        m_storeMatchesFile = false;
        return m_samples;
    }
    const CDisplayRing& GetDisplayRing() const { return m_displayRing; }
    const CSampleStore& GetHoldingStore() const { return m_holdingStore; }
    float ScaleValue(float raw) const { return static_cast<float>(raw * m_slope + m_offset); }

    // Empties the store and keeps its memory for the samples that come next.
    void ClearData();
    // Room for the first RECORDING_RESERVE_SECONDS of a recording at `rate` samples
    // per second, taken before the first sample arrives: a fast channel then starts in
    // a mapping of its own (huge pages, grown without copying) instead of climbing
    // through heap blocks, each copied into fresh small pages. Untouched room costs
    // address space only; where the system refuses it, the store grows as before.
    static constexpr double RECORDING_RESERVE_SECONDS = 60.0;
    void ReserveForRecording(double rate);
    void Resize(int n);
    void AppendScaledValue(double v);
    void AppendValues(const double* values, int n);
    void AppendFilteredValue(double v);
    void SetupImportFilter(int samplingRate, int cutoff);
    // Keeps samples [first, last) and gives back the memory the rest held.
    void CropToRange(int first, int last);
    // Sets or clears bit <index> in changedBits per the changed flag (and clears the
    // flag), puts the sample store and F into the tables at the index; returns the
    // sample count. An index outside a table leaves that table alone.
    int ExposeForComputation(std::span<uint64_t> changedBits, std::span<CSampleStore*> sources,
                             std::span<int32_t> factors);

    // Buffer files. All return 0 on success.
    // 16 when the file cannot be opened; 29 for a damaged file (shorter than its header,
    // a trailing partial sample, or a decimation factor outside 1..MAX_FILE_DECIMATION);
    // 23 when the samples would exceed MAX_SAMPLE_COUNT or the memory the machine has
    // (CMemoryClaim), checked before anything is stored. Whole samples read before a
    // partial one are kept; on the other errors the store is unchanged.
    int ReadChannelFile(const wxString& folder, int& counter, const CProgressGauge& gauge = {});
    // 15 when the file cannot be created or written (the old file is then left as it was).
    int WriteChannelFile(const wxString& folder, bool onlyIfAbsent);
    // Writes samples [first, last) (limited to the store) as a complete buffer file at
    // path, leaving the channel unchanged. 15 when the file cannot be written.
    int WriteRangeToFile(int first, int last, const wxString& path) const;
    // 15 when the file cannot be created (the store is then untouched) or written.
    int CropToRangeAndWrite(int first, int last, const wxString& folder);
    // 18 for n < 1 (nothing changes); 15 as CropToRangeAndWrite.
    int DownSampleAndWrite(int n, const wxString& folder);

    // Recording (the block being recorded, on the acquisition thread).
    // 15 when the file cannot be created; recording then keeps going into memory.
    int OpenBufferFile(const wxString& folder);
    bool HasBufferFile() const { return m_writer != nullptr; }
    // Hands the gathered samples to the file now, so that they survive a crash; false
    // once a write to it has failed (the file then holds its first samples only, and
    // the recording goes on in the store).
    bool FlushBufferFile();
    // The system's error number of the buffer file's first failure (0: none known).
    int GetBufferFileError() const;
    // The whole samples of the recording its buffer file holds on the disk (at the
    // recording's rate: a decimating file's count times its factor).
    int64_t GetBufferFileSampleCount() const;
    // The stores' files asked to go (CSampleStore) move into memory now: for the
    // owner of a channel nothing records into.
    void LeaveSampleFilesIfAsked()
    {
        m_samples.LeaveFileIfAsked();
        m_holdingStore.LeaveFileIfAsked();
    }
    void SetupDisplayRing(int length, int mode);
    void SeedDisplayRing(const CSampleStore& trace);
    void ExposeRecordingBuffers(std::span<CDisplayRing*> rings, std::span<CSampleStore*> stores);
    float RecordSample(const float& raw, const int& pos);
    // Records raw[0], raw[stride], ... raw[(count - 1) x stride] as that many calls of
    // RecordSample would, at ring positions pos and on (each next position as the
    // recording block's ring advances: 0 after ringLength - 1). Returns the last value
    // stored (0 for count < 1). Changes of the hold state from the user-interface
    // thread take effect at the next call.
    float RecordSamples(const float* raw, size_t stride, int count, int pos, int ringLength);
    // out[j] = float(in[j x stride] x slope + offset) for j < n, each as one sample
    // is scaled (eight at a time where the processor has AVX-512, the same values).
    static void ScaleSamples(const float* in, size_t stride, size_t n, double slope, double offset, float* out);
    float Recalibrate(const float& raw, const int& pos);
    float StoreSweepSample(const float& raw, const int& pos, const int& base);
    // Returns 0, or 15 when the buffer file could not be written.
    virtual int UpdateSweepAverage(int count, int pos, bool average);
    void ResetDisplayRing();
    // Returns 0, or 15 when buffered output to the buffer file failed at any point of
    // the recording (the file is then incomplete).
    int FinishRecording();
    // After FinishRecording: true when the store holds exactly what reading the
    // recording's buffer file in `folder` back would give (every sample recorded in
    // order at one calibration, the file complete and of that length, no value the
    // file cannot hold), so that the stop may keep the store instead. Any doubt says false.
    bool StoreMatchesBufferFile(const wxString& folder) const;
    // After FinishRecording: the buffer file lacks samples that the store holds (a
    // write failed, a full disk say, or the file could not be made): the store is the
    // recording, and a save takes the channel's samples from it.
    bool IsBufferFileIncomplete() const { return m_fileIncomplete; }
    bool SavesFromStore() const;
    // The bytes of a complete buffer file of the store (as WriteChannelFile writes
    // it); false when memory refuses them.
    bool EncodeBufferFile(std::vector<uint8_t>& bytes) const;
    int SetDisplayDataSize(int& index);

    // Live display pause and resume (user-interface thread, while recording).
    int GetHoldState() const { return m_holdState.load(std::memory_order_acquire); }
    // Empties the holding store (only while no pause is in effect) and sets state 2.
    void PauseLiveDisplay();
    // Sets state 1 when paused; the next recorded sample completes the release.
    void ResumeLiveDisplay();

protected:
    // Derived channels that are not known from their number (computed channels).
    void SetKind(int32_t kind) { m_kind = kind; }

private:
    void CopyFrom(const CDataChannel& other);
    void MoveFrom(CDataChannel& other) noexcept;
    void ApplyPendingCalibration();
    void Rescale(double newSlope, double newOffset);
    float StoreRecorded(float value, const int& pos);
    void ReleaseHoldingStore();
    void CloseBufferFile();
    int WriteStoreTo(const wxString& path, std::unique_ptr<CChannelFileWriter>& writer);
    int WriteSweepToFile(bool average);

    float m_heldValue = 0.0f;
    wxString m_name;
    int32_t m_kind = KIND_ANALOG;
    CSampleStore m_samples;
    CSampleStore m_holdingStore;
    CDisplayRing m_displayRing;
    std::unique_ptr<CKymFilter> m_importFilter;
    int32_t m_ringLength = 0;
    double m_pendingSlope = 1.0;
    double m_pendingOffset = 0.0;
    // Written by the user-interface thread while the acquisition thread records.
    std::atomic<int32_t> m_holdState{HOLD_NONE};
    int32_t m_index = -1;
    double m_slope = 1.0;
    double m_offset = 0.0;
    int32_t m_recordedCount = 0;
    bool m_changed = false;
    int32_t m_sweepCount = 0;
    std::unique_ptr<CChannelFileWriter> m_writer;
    // The buffer file of the last recording and the samples it received; whether the
    // store still holds exactly those, unchanged by anything but the recording.
    wxString m_filePath;
    int64_t m_fileSamples = 0;
    bool m_storeMatchesFile = false;
    // The file lacks samples of the store (see IsBufferFileIncomplete), and why.
    bool m_fileIncomplete = false;
    int m_fileError = 0;
    int32_t m_decimation = 1;
    int32_t m_decimationCounter = 0;
    int32_t m_settlingCount = 0;
};
