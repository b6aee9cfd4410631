#pragma once
// The five training zones of a metabolic test: heart-rate bounds from
// percentages of a reference heart rate (the maximum, or the heart rate at the
// anaerobic threshold), the zone of every result row, what the rows of each zone
// span, and the two zone tables of the reports. Plain data, no window.
#include <wx/string.h>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

struct ZoneSummary
{
    int min_hr = 1000, max_hr = 0;
    int min_rel_vo2 = 100000, max_rel_vo2 = 0;
    int min_rel_vco2 = 100000, max_rel_vco2 = 0;
    float min_calories = 100000.0f, max_calories = 0.0f;
    int min_fat = 100, max_fat = 0;
    bool IsEmpty() const { return min_hr == 1000 && max_hr == 0; }
};

class CMetabolicZones
{
public:
    static constexpr int ZONES = 5;
    // Zone colours, zone 1 first.
    static const std::array<std::array<unsigned char, 3>, ZONES> COLOURS;

    // Where a row keeps the quantities the summaries read.
    struct SColumns
    {
        int hr = 16, rel_vo2 = 4, rel_vco2 = 5, fat = 17, calories = 19;
    };

    // Bounds from the percentages: with `useThreshold` and a heart rate at the
    // threshold of 1 or more, that rate is the reference and the percentages
    // stand; with `useThreshold` and none, the maximum is the reference and the
    // percentages fall back to 50-60 ... 90-100. Products truncate toward zero.
    void UpdateBounds(int maxHeartRate, bool useThreshold, int hrAtThreshold);
    // The zone of each row whose heart rate h satisfies low <= h < high (the last
    // matching zone wins; a row that matches none keeps its index). `paint` (may be
    // empty) is told every row and zone matched. Then the summaries over the rows
    // below rowLimit.
    void AssignRows(const std::vector<std::vector<double>>& rows, const SColumns& columns, int rowLimit,
                    const std::function<void(int row, int zone)>& paint);
    // "%d to %d" of zone z's bounds.
    wxString RangeText(int z) const;
    // The report page's zones panel; without a heart-rate channel the panel says so.
    wxString GetZonesHtml(bool hasHeartRate) const;
    // The web page's zones table.
    wxString GetZonesWebHtml() const;

    std::array<int, ZONES> low_percent{50, 60, 70, 80, 90};
    std::array<int, ZONES> high_percent{60, 70, 80, 90, 100};
    std::array<int, ZONES> low_hr{};
    std::array<int, ZONES> high_hr{};
    std::vector<int> row_zone;
    // Relative row positions (row / rows, 0.001) of the rows of each zone.
    std::array<std::vector<std::pair<double, double>>, ZONES> zone_series;
    std::array<ZoneSummary, ZONES> summaries{};

private:
    wxString ZoneRows() const;
};
