#pragma once
// The result store of one online calculation (pressure-volume loop, blood pressure,
// metabolic cart, mixing chamber, OSB, closed chamber). The data module owns one per
// kind; the recording block builds its calculation objects from the stores that are
// switched on. Only the fields the recording block reads are here so far.
#include <cstdint>

class CChannelUnitsSettings;
#include <vector>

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

    int32_t m_kind = 0;
    int32_t m_switched_on = 0;
    double m_sampling_rate = 0.0;

    // What the settings file carries of a set: export mode, window, the source
    // channels, the parameters, the result-table column widths and the results
    // chosen for display.
    int32_t m_exportMode = 0;
    int32_t m_window = 0;
    std::vector<int32_t> m_channels;
    std::vector<double> m_parameters;
    std::vector<int32_t> m_columnWidths;
    std::vector<int32_t> m_selectedResults;

    // Units settings of the channels whose displayed ranges give the percentage
    // thresholds (first and second thresholded channel), kept pointing at the
    // record's channels when the acquisition settings change; not owned.
    CChannelUnitsSettings* m_rangeSettings1 = nullptr;
    CChannelUnitsSettings* m_rangeSettings2 = nullptr;
    // The latest result row.
    std::vector<double> m_results;

    // Back to an empty setup: kind 0, no channels, parameters or results, no
    // export, 200 samples per second, window 1, no first range reference. Column
    // widths, selected results, the second reference and the switch are kept.
    void Reset()
    {
        m_kind = 0;
        m_channels.clear();
        m_parameters.clear();
        m_results.clear();
        m_exportMode = 0;
        m_sampling_rate = 200.0;
        m_rangeSettings1 = nullptr;
        m_window = 1;
    }
    // n zero results; the column widths fitted to n (new ones 50 pixels wide)
    // and every result selected in order.
    void SetResultCount(int count)
    {
        const size_t n = count > 0 ? static_cast<size_t>(count) : 0u;
        m_results.assign(n, 0.0);
        m_columnWidths.resize(n, 50);
        m_selectedResults.resize(n);
        for (size_t i = 0; i < n; ++i)
            m_selectedResults[i] = static_cast<int32_t>(i);
    }
};
