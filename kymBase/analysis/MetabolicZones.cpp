/*
 * Sorts the rows of a test into five heart-rate zones and reports them as HTML. The data passes
 * through the members in a fixed order: UpdateBounds turns percentages into heart-rate limits,
 * AssignRows uses those limits to give rows a zone and to gather each zone's lowest and highest
 * values, and ZoneRows prints these summaries. Both HTML methods wrap the same ZoneRows table and
 * glossary, so a change there shows in both outputs.
 */
#include "analysis/MetabolicZones.h"

#include <wx/intl.h>

#include <cmath>

// ZoneRows repeats these colours as hex text (149 is 95 there), so a change has to be made in both
// places.
const std::array<std::array<unsigned char, 3>, CMetabolicZones::ZONES> CMetabolicZones::COLOURS = {
    {{0, 0, 255}, {0, 149, 0}, {255, 255, 0}, {255, 128, 0}, {255, 0, 0}}};

namespace
{
int ZoneTruncated(double v)
{
    if (!std::isfinite(v))
        return 0;
    return static_cast<int>(std::trunc(std::fmax(std::fmin(v, 2.0e9), -2.0e9)));
}

const char* ZONE_GLOSSARY =
    "<table>\n<tbody>\n"
    "<tr>\n<td>Heart Rate</td>\n<td>Heart Rate - number of beats per minute</td>\n</tr>\n"
    "<tr>\n<td>VO<sub>2&nbsp;</sub></td>\n<td>Volume of Oxygen in ml consumed per minute per Kg of body weight. "
    "<br>The higher your VO<sub>2&nbsp;</sub> the more efficiently your body is burning fat</td>\n</tr>\n"
    "<tr>\n<td>VCO<sub>2</sub></td>\n<td>Volume of Carbon-dioxide in ml produced per minute per Kg of body "
    "weight</td>\n</tr>\n"
    "<tr>\n<td>fat utilized</td>\n<td>Percentage of total fat calories burned during workout.<br> The more fat you "
    "burn at higher intensities the easier your workout feels.</td>\n</tr>\n"
    "<tr>\n<td>carbs utilized</td>\n<td>Percentage of carbohydrate calories burned during your workout. "
    "</td>\n</tr>\n"
    "<tr>\n<td>Calories</td>\n<td>Calories burned during your workout in kCal.min </td>\n</tr>\n"
    "</tbody>\n</table>\n";
} // namespace

void CMetabolicZones::UpdateBounds(int maxHeartRate, bool useThreshold, int hrAtThreshold)
{
    int reference = maxHeartRate;
    // A known heart rate at the threshold replaces the maximum as the reference. Without one
    // (below 1) the maximum stays, and the percentages are overwritten with even steps of ten;
    // being members, they keep these values after the call.
    if (useThreshold)
    {
        if (hrAtThreshold >= 1)
            reference = hrAtThreshold;
        else
        {
            low_percent = {50, 60, 70, 80, 90};
            high_percent = {60, 70, 80, 90, 100};
        }
    }
    for (int i = 0; i < ZONES; ++i)
    {
        // In 64 bits: a product that 32 bits cannot hold is cut, not wrapped.
        low_hr[i] = static_cast<int>(static_cast<int64_t>(reference) * low_percent[i] / 100);
        // The division drops the fraction: 70 percent of 185 is 129. Where one zone's upper
        // percentage equals the next one's lower, both round alike and no gap opens between them.
        high_hr[i] = static_cast<int>(static_cast<int64_t>(reference) * high_percent[i] / 100);
    }
}

void CMetabolicZones::AssignRows(const std::vector<std::vector<double>>& rows, const SColumns& c, int rowLimit,
                                 const std::function<void(int, int)>& paint)
{
    const int n = static_cast<int>(rows.size());
    if (static_cast<int>(row_zone.size()) != n)
        row_zone.assign(static_cast<size_t>(n), -1);
    // A column that is negative or beyond the end of a short row reads as 0.
    auto value = [&](int r, int col) {
        const std::vector<double>& row = rows[static_cast<size_t>(r)];
        return col >= 0 && static_cast<size_t>(col) < row.size() ? row[static_cast<size_t>(col)] : 0.0;
    };
    for (int r = 0; r < n; ++r)
    {
        const double h = value(r, c.hr);
        for (int z = 0; z < ZONES; ++z)
        {
            // The lower limit belongs to the zone and the upper one does not, so with zones of 90
            // to 108 and 108 to 126 a heart rate of 108 falls only into the second. A NaN matches
            // no zone. The loop goes on after a match: if zones overlap, the row is painted for
            // each, and row_zone keeps the last.
            if (!(low_hr[z] <= h && h < high_hr[z]))
                continue;
            if (paint)
                paint(r, z);
            // The position is the row's share of all rows: row 50 of 200 stands at 0.25.
            zone_series[z].emplace_back(static_cast<double>(static_cast<float>(r) / static_cast<float>(n)), 0.001);
            row_zone[static_cast<size_t>(r)] = z;
        }
    }
    // The summaries start afresh and take in only rows below rowLimit, while the loop above gave
    // zones to rows beyond it too.
    summaries.fill(ZoneSummary());
    for (int r = 0; r < std::min(rowLimit, n); ++r)
    {
        const int z = row_zone[static_cast<size_t>(r)];
        // As unsigned, the -1 of a row without a zone becomes a huge number, so one comparison
        // rejects it together with indices that are too high.
        if (static_cast<unsigned>(z) >= static_cast<unsigned>(ZONES))
            continue;
        ZoneSummary& s = summaries[static_cast<size_t>(z)];
        // The limits are stored without their fraction but compared with the full value: 63.9
        // followed by 63.2 leaves both at 63. A NaN fails both comparisons and changes nothing.
        auto widen = [](int& lo, int& hi, double v) {
            if (v < lo)
                lo = ZoneTruncated(v);
            if (v > hi)
                hi = ZoneTruncated(v);
        };
        widen(s.min_hr, s.max_hr, value(r, c.hr));
        widen(s.min_rel_vo2, s.max_rel_vo2, value(r, c.rel_vo2));
        widen(s.min_rel_vco2, s.max_rel_vco2, value(r, c.rel_vco2));
        widen(s.min_fat, s.max_fat, value(r, c.fat));
        // Calories keep their fraction, since the table shows them with one decimal.
        const double cal = value(r, c.calories);
        if (cal < s.min_calories)
            s.min_calories = static_cast<float>(cal);
        if (cal > s.max_calories)
            s.max_calories = static_cast<float>(cal);
    }
}

wxString CMetabolicZones::RangeText(int z) const
{
    return wxString::Format(_("%d to %d"), low_hr[z], high_hr[z]);
}

wxString CMetabolicZones::ZoneRows() const
{
    wxString out;
    out << "<tr>\n<th> </th><th>Zone1</th><th>Zone2</th><th>Zone3</th><th>Zone4</th><th>Zone5</th></tr>\n";
    out << "<tr>\n<td>Color</td><td bgcolor='#0000FF'> </td><td bgcolor='#009500'> </td><td bgcolor='#FFFF00'> "
           "</td><td bgcolor='#FF8000'> </td><td bgcolor='#FF0000'> </td></tr>\n";
    auto row = [&](const char* title, auto cell) {
        out << "<tr>\n<td>" << title << "</td>";
        // A zone without rows shows a dash, so that the start values of its summary never reach
        // the table.
        for (const ZoneSummary& s : summaries)
            out << (s.IsEmpty() ? wxString(wxS("<td> - </td>")) : cell(s));
        out << "</tr>\n";
    };
    auto ints = [](int a, int b) { return wxString::Format(wxS("<td>%d - %d</td>"), a, b); };
    row("Heart rate (bpm)", [&](const ZoneSummary& s) { return ints(s.min_hr, s.max_hr); });
    row("VO2 (ml/kg/min)", [&](const ZoneSummary& s) { return ints(s.min_rel_vo2, s.max_rel_vo2); });
    row("VCO2 (ml/kg/min)", [&](const ZoneSummary& s) { return ints(s.min_rel_vco2, s.max_rel_vco2); });
    row("Fat utilized (%)", [&](const ZoneSummary& s) { return ints(s.min_fat, s.max_fat); });
    // Carbohydrates are the rest to 100 percent, so the limits swap places: fat from 30 to 45
    // gives carbs from 55 to 70.
    row("Carbs utilized (%)", [&](const ZoneSummary& s) { return ints(100 - s.max_fat, 100 - s.min_fat); });
    row("Calories (kCal/min)", [&](const ZoneSummary& s) {
        // FromCDouble writes a decimal point whatever the user's locale.
        wxString cell = wxString::FromCDouble(s.min_calories, 1) + wxS(" - ") + wxString::FromCDouble(s.max_calories, 1);
        return wxS("<td>") + cell + wxS("</td>");
    });
    return out;
}

wxString CMetabolicZones::GetZonesHtml(bool hasHeartRate) const
{
    wxString out = wxS("<div class='panel panel-primary'>\n<div class='panel-heading'><h3 class='panel-title'>") +
                   _("Zones") + wxS("</h3></div>\n");
    // Only the outer panel is still open at this point, so a single closing div suffices; the full
    // table below needs two.
    if (!hasHeartRate)
        return out + wxS("Heart Rate channel not specified, so no Zone data was calculated.</div>");
    out << "<div class='panel-body'><table style='width: 100%;' border='1' cellpadding='1' cellspacing='1'>";
    out << ZoneRows() << "</table></div></div>\n" << ZONE_GLOSSARY;
    return out;
}

// Unlike GetZonesHtml this makes no check for a heart-rate channel; whether the table makes sense
// is left to the caller.
wxString CMetabolicZones::GetZonesWebHtml() const
{
    return wxS("<br><table border='1' cellpadding='1' cellspacing='1'>") + ZoneRows() + wxS("</table>\n") + ZONE_GLOSSARY;
}
