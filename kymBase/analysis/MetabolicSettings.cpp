/*
 * Stateless helpers that prepare the inputs and corrections of a metabolic test. ChoiceItems turns
 * stored channel numbers or channel titles into list positions. BtpsFactor derives the volume
 * factor from BarometricPressure, and ApplyBtps multiplies it into the rows. Both row functions
 * change the rows in place, so a second ApplyBtps on the same rows would scale the volumes twice.
 * BuildTrend only computes positions and labels for the graphs.
 */
#include "analysis/MetabolicSettings.h"

#include "analysis/MetabolicColumns.h"

#include <cmath>
#include <limits>

namespace MetabolicSettings
{
namespace
{
bool HasAny(const wxString& title, std::initializer_list<const char*> words)
{
    for (const char* w : words)
        if (title.Contains(w))
            return true;
    return false;
}
} // namespace

std::array<int, CHOICES> ChoiceItems(const std::vector<std::pair<int, wxString>>& channels,
                                     const std::vector<int32_t>& stored)
{
    std::array<int, CHOICES> item;
    item.fill(-1);
    for (size_t k = 0; k < channels.size(); ++k)
    {
        const int number = channels[k].first;
        // Optional choices have "None" as item 0, so their channels sit one further down: the
        // channel at index 2 is item 2 for the volume but item 3 for the heart rate.
        const int plain = static_cast<int>(k), optional = plain + 1;
        if (stored.size() >= 2)
        {
            // Independent tests: one channel may stand in several choices.
            for (int c = 0; c < CHOICES; ++c)
            {
                // A record too short to hold this entry leaves the choice at -1, for the fallbacks
                // below.
                const size_t entry = static_cast<size_t>(CHANNEL_ENTRY[static_cast<size_t>(c)]);
                if (entry < stored.size() && stored[entry] == number)
                    item[static_cast<size_t>(c)] = c < FIRST_OPTIONAL ? plain : optional;
            }
            continue;
        }
        // The order of the rules matters: "CO2" contains "O2", so carbon dioxide has to be tested
        // before oxygen. A rule whose choice is already filled is skipped, and the title goes on
        // to the later ones. Choice 5 has no title rule and ends as "None".
        const wxString& t = channels[k].second;
        // The first rule that applies takes the channel.
        if (item[2] < 0 && HasAny(t, {"vol", "Vol"}))
            item[2] = plain;
        else if (item[1] < 0 && HasAny(t, {"CO2", "co2", "dioxide"}))
            item[1] = plain;
        else if (item[0] < 0 && HasAny(t, {"O2", "o2", "oxy", "Oxy"}))
            item[0] = plain;
        else if (item[3] < 0 && HasAny(t, {"rate", "Rate"}))
            item[3] = optional;
        else if (item[4] < 0 && HasAny(t, {"watt", "Watt"}))
            item[4] = optional;
        else if (item[6] < 0 && HasAny(t, {"Cadence", "cadence"}))
            item[6] = optional;
        else if (item[7] < 0 && HasAny(t, {"SMO2", "smo2"}))
            item[7] = optional;
    }
    // Fallbacks by position: the second channel for O2, the first for CO2, the fourth for volume,
    // or the first where there are too few. An empty channel list also gives 0, so a 0 does not
    // prove that a channel exists.
    const size_t n = channels.size();
    if (item[0] < 0)
        item[0] = n > 1 ? 1 : 0;
    if (item[1] < 0)
        item[1] = 0;
    if (item[2] < 0)
        item[2] = n >= 4 ? 3 : 0;
    for (int c = FIRST_OPTIONAL; c < CHOICES; ++c)
        if (item[static_cast<size_t>(c)] < 0)
            item[static_cast<size_t>(c)] = 0;
    return item;
}

double BarometricPressure(const std::vector<double>& extra, double measured)
{
    if (extra.size() <= 2)
        return std::numeric_limits<double>::quiet_NaN();
    if (extra.size() > 11 && extra[11] > 0)
        return measured > 400 ? measured : 760.0;
    return extra[0];
}

double BtpsFactor(const std::vector<double>& extra, double measured, double current)
{
    const double pb = BarometricPressure(extra, measured);
    // A pressure at or below the water-vapour pressure has no factor.
    if (!std::isfinite(pb) || pb <= 47.0)
        return current;
    // At 760 mmHg this gives 760 / 713, about 1.066.
    return pb / (pb - 47.0);
}

void ApplyBtps(std::vector<std::vector<double>>& rows, bool breathByBreath, double factor)
{
    static constexpr size_t TV = 11, VI = 13, VE = 14;
    for (std::vector<double>& row : rows)
    {
        if (row.size() > VE)
            row[VE] *= factor;
        // VI is the higher of the two columns, so this one size check covers TV too.
        if (breathByBreath && row.size() > VI)
        {
            row[TV] *= factor;
            row[VI] *= factor;
        }
    }
}

void BlankWithoutUptake(std::vector<std::vector<double>>& rows, bool breathByBreath)
{
    const CMetabolicColumns& c = MetabolicColumns(breathByBreath);
    for (std::vector<double>& row : rows)
    {
        // A negative column number becomes a huge size_t and fails the range check, which leaves
        // the row alone. A NaN uptake is not above 0, so such a row is blanked too.
        const size_t vo2 = static_cast<size_t>(c.abs_vo2);
        if (vo2 >= row.size() || row[vo2] > 0.0)
            continue;
        for (int32_t col : {c.rer, c.fat, c.carbs})
            if (col >= 0 && static_cast<size_t>(col) < row.size())
                row[static_cast<size_t>(col)] = NAN;
    }
}

STrend BuildTrend(const std::vector<STrendTest>& earlier, const STrendTest& current, double yMax, double yMin)
{
    STrend t;
    const size_t n = earlier.size();
    // Each test takes two units: a bar one unit wide and a gap, with two units free at either end.
    // One earlier test gives X = 7, with bars from 2/7 to 3/7 and from 4/7 to 5/7 and labels
    // centred at 2.5/7 and 4.5/7.
    t.x_max = 2.0 * static_cast<double>(n) + 5.0;
    const double X = t.x_max, span = yMax - yMin;
    auto add = [&](size_t k, const STrendTest& test) {
        const double left = (2.0 * static_cast<double>(k) + 2.0) / X, right = (2.0 * static_cast<double>(k) + 3.0) / X;
        for (size_t q = 0; q < 3; ++q)
        {
            // Equal axis limits would divide by zero; the points are still added as NaN, so each
            // quantity keeps two per test.
            const double y = span != 0.0 ? (test.values[q] - yMin) / span : NAN;
            t.points[q].emplace_back(left, y);
            t.points[q].emplace_back(right, y);
        }
        // A test without a valid date still gets a label, which keeps labels and label_positions
        // the same length.
        t.labels.push_back(test.date.IsValid() ? test.date.Format(wxS("%Y-%m-%d")) : wxString(wxS("-")));
        t.label_positions.push_back((2.0 * static_cast<double>(k) + 2.5) / X);
    };
    for (size_t k = 0; k < n; ++k)
        add(k, earlier[k]);
    add(n, current);
    return t;
}
} // namespace MetabolicSettings
