#pragma once
// The record of one online calculation (pressure-volume loop, blood pressure,
// metabolic cart, mixing chamber, OSB, gas calibration): its settings and its
// latest result row. The data module owns one per kind for the whole run; the
// recording block builds a calculation object for every record that is switched
// on, and that object writes the result row on the acquisition worker.
//
// Threads. While a calculation object exists, `m_results` and the parameters
// belong to the acquisition worker: the window reads the row through
// ReadResults (a sequence-locked copy that is never half old, half new) and
// changes settings through the data module, which queues them to the worker.
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CChannelUnitsSettings;

// The last published result row, readable from any thread while one thread
// publishes: a sequence lock over relaxed atomics, so a reader either gets one
// whole row or retries.
class CKymOnlineResultRow
{
public:
    static constexpr size_t CAPACITY = 32;

    CKymOnlineResultRow() = default;
    CKymOnlineResultRow(const CKymOnlineResultRow& other) { CopyFrom(other); }
    CKymOnlineResultRow& operator=(const CKymOnlineResultRow& other)
    {
        if (this != &other)
            CopyFrom(other);
        return *this;
    }

    // One writer at a time. Values beyond CAPACITY are not published.
    void Publish(const double* values, size_t count);
    // The whole row into out (resized; may allocate): the number of values.
    size_t Read(std::vector<double>& out) const;
    // Up to capacity values into out without allocating: the row's length.
    size_t Read(double* out, size_t capacity) const;
    // How many rows have been published since construction.
    uint32_t GetVersion() const { return m_sequence.load(std::memory_order_acquire) / 2u; }

private:
    void CopyFrom(const CKymOnlineResultRow& other);

    std::atomic<uint32_t> m_sequence{0}; // odd while a row is being written
    std::atomic<uint32_t> m_count{0};
    std::array<std::atomic<double>, CAPACITY> m_values{};
};

class CKymOnlineCalcData
{
public:
    // Kinds.
    static constexpr int32_t KIND_PV_LOOP = 1;
    static constexpr int32_t KIND_BP_FIRST = 2;
    static constexpr int32_t KIND_BP_LAST = 9;
    static constexpr int32_t KIND_METABOLIC_CART = 10;
    static constexpr int32_t KIND_MIXING_CHAMBER = 11;
    static constexpr int32_t KIND_OSB = 12;
    static constexpr int32_t KIND_CLOSED_CHAMBER = 13;

    // Export modes.
    static constexpr int32_t EXPORT_NONE = 0;
    static constexpr int32_t EXPORT_JOURNAL = 1;
    static constexpr int32_t EXPORT_FILE = 2;

    static constexpr int32_t DEFAULT_COLUMN_WIDTH = 50;

    // Entries of the watch row: what a running calculation has seen of the
    // channel it finds cycles in since it started.
    enum WatchEntry : size_t
    {
        WATCH_SAMPLES,   // samples fed
        WATCH_LOWEST,    // lowest and highest value
        WATCH_HIGHEST,
        WATCH_UPPER,     // the thresholds of the last sample
        WATCH_LOWER,
        WATCH_CROSSINGS, // upward crossings of the upper threshold
        WATCH_ROWS,      // result rows published
        WATCH_COUNT
    };

    // A new record is all zeros (window 0, rate 0), which is what the settings file
    // writes for a set nobody filled in; the data module's reset gives each of its
    // records the working defaults of Reset.
    CKymOnlineCalcData() = default;
    CKymOnlineCalcData(const CKymOnlineCalcData&) = default;
    CKymOnlineCalcData& operator=(const CKymOnlineCalcData&) = default;
    virtual ~CKymOnlineCalcData() = default;

    // Watched channels (analog inputs 0-63, computed channels from 128).
    std::vector<int32_t> m_channels;
    std::vector<double> m_parameters;
    // The latest result row; its length is fixed per kind by SetResultCount.
    std::vector<double> m_results;
    std::vector<int32_t> m_columnWidths;
    std::vector<int32_t> m_selectedResults;

    // Units settings of the channels whose displayed ranges give the percentage
    // thresholds (first and second thresholded channel), kept pointing at the
    // record's channels when the acquisition settings change; not owned.
    CChannelUnitsSettings* m_rangeSettings1 = nullptr;
    CChannelUnitsSettings* m_rangeSettings2 = nullptr;

    // Samples per second of the acquisition.
    double m_sampling_rate = 0.0;
    int32_t m_kind = 0;
    int32_t m_exportMode = EXPORT_NONE;
    // 0 off; 1 on, the export's header not yet written; 2 on, header written.
    int32_t m_switched_on = 0;
    // Above 0: cycles per result row; 0 or below: seconds (negated) per row; the
    // OSB calculation reads it as minutes per block.
    int32_t m_window = 0;
    std::wstring m_exportFile;
    // True while the record holds the set-up its bar proposed, which the
    // bar may propose again for other channels; a set-up the user confirmed
    // (or a settings file gave) is never replaced.
    bool m_proposed = false;

    // Back to an empty setup: kind 0, no channels, parameters or results, no
    // export, 200 samples per second, window 1, no first range reference. Column
    // widths, selected results, the second reference and the switch are kept.
    void Reset()
    {
        m_kind = 0;
        m_channels.clear();
        m_parameters.clear();
        m_results.clear();
        m_exportMode = EXPORT_NONE;
        m_sampling_rate = 200.0;
        m_rangeSettings1 = nullptr;
        m_window = 1;
        m_exportFile.clear();
        m_proposed = false;
        m_published.Publish(nullptr, 0);
        m_watch.Publish(nullptr, 0);
    }
    // n zero results; the column widths fitted to n (new ones 50 pixels wide)
    // and every result selected in order.
    void SetResultCount(int count)
    {
        const size_t n = count > 0 ? static_cast<size_t>(count) : 0u;
        m_results.assign(n, 0.0);
        m_columnWidths.resize(n, DEFAULT_COLUMN_WIDTH);
        m_selectedResults.resize(n);
        for (size_t i = 0; i < n; ++i)
            m_selectedResults[i] = static_cast<int32_t>(i);
        PublishResults();
    }

    // Worker side: hands the current `m_results` to the readers.
    void PublishResults() { m_published.Publish(m_results.data(), m_results.size()); }
    // Any thread: the last published row (the whole row, never a mix of two).
    size_t ReadResults(std::vector<double>& out) const { return m_published.Read(out); }
    // Any thread: rows published so far (grows by one per row).
    uint32_t GetResultVersion() const { return m_published.GetVersion(); }
    // Worker side: the watch row (WATCH_COUNT values).
    void PublishWatch(const double* values, size_t count) { m_watch.Publish(values, count); }
    // Any thread: the last watch row; empty when no calculation has run since the reset.
    size_t ReadWatch(std::vector<double>& out) const { return m_watch.Read(out); }

private:
    CKymOnlineResultRow m_published;
    CKymOnlineResultRow m_watch;
};
