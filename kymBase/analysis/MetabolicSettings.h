#pragma once
// What the metabolic analysis keeps beside its result rows: the first choice of
// its eight channels from the channel titles, the STPD-to-BTPS factor from the
// volume channel's barometric pressure, the BTPS correction of the rows, and the
// bars of the trend graphs over a subject's tests. Plain data, no window.
#include <wx/datetime.h>
#include <wx/string.h>

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

namespace MetabolicSettings
{
// Choices in the order O2, CO2, volume, heart rate, energy, respiratory rate,
// cadence, SmO2; the optional ones (from heart rate on) start with "None".
constexpr int CHOICES = 8;
constexpr int FIRST_OPTIONAL = 3;
// Where the settings record keeps each choice's channel.
constexpr std::array<int, CHOICES> CHANNEL_ENTRY = {0, 1, 2, 3, 4, 8, 10, 11};

// The item each choice selects for channels `numbers` (in ascending channel
// number, the order of the choices' items): by number when `stored` has 2 or more
// entries, else by title (first matching rule per channel), then the fallbacks
// for choices nothing selected.
std::array<int, CHOICES> ChoiceItems(const std::vector<std::pair<int, wxString>>& channels,
                                     const std::vector<int32_t>& stored);

// PB / (PB - 47) with PB the barometric pressure (mmHg) that a volume channel's
// extra parameters carry (entry 0, or the measured pressure `measured` when entry
// 11 asks for it: above 400, else 760); `current` when the list holds 2 entries
// or fewer or PB is not above 47.
double BtpsFactor(const std::vector<double>& extra, double measured, double current);

// That barometric pressure (mmHg); NaN when the list holds 2 entries or fewer.
double BarometricPressure(const std::vector<double>& extra, double measured);

// Breath volumes to BTPS: TV, VI and VE breath by breath, only VE in the mixing
// chamber's layout (its columns 11 and 13 are calories and FeCO2).
void ApplyBtps(std::vector<std::vector<double>>& rows, bool breathByBreath, double factor);

// Rows without an oxygen uptake (Abs.VO2 not above 0) have no exchange ratio and
// no fuel split: RER, fat and carbohydrate percentages become NaN, which tables
// show blank and statistics leave out.
void BlankWithoutUptake(std::vector<std::vector<double>>& rows, bool breathByBreath);

// One test on a trend graph: its date and its three quantities.
struct STrendTest
{
    wxDateTime date;
    std::array<double, 3> values{};
};
struct STrend
{
    double x_max = 5;  // 2n + 5 with n earlier tests
    // Per quantity, two points per test: a flat top from (2k+2)/X to (2k+3)/X.
    std::array<std::vector<std::pair<double, double>>, 3> points;
    std::vector<wxString> labels;
    std::vector<double> label_positions;
};
// The earlier tests in list order, then the current one; y = (v - yMin) / (yMax - yMin).
STrend BuildTrend(const std::vector<STrendTest>& earlier, const STrendTest& current, double yMax, double yMin);
} // namespace MetabolicSettings
