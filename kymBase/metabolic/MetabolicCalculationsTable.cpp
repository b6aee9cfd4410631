#include "metabolic/MetabolicCalculationsTable.h"

#include "foundation/CFormat.h"
#include "foundation/TruncateToInt.h"

#include <wx/intl.h>

#include <algorithm>
#include <cmath>

namespace
{
int Truncated(double v)
{
    return TruncateToInt32(v);
}

wxString Int(int v)
{
    return wxString::Format(wxS("%d"), v);
}

wxString OneDecimal(double v)
{
    return FormatFixedCLocale(v, 1);
}

// A cell copied from the results sheet, read back as a number in the C locale; 0 when it is none.
double CellNumber(const wxString& text)
{
    double v = 0;
    wxString t(text);
    return t.Trim(true).Trim(false).ToCDouble(&v) && std::isfinite(v) ? v : 0.0;
}
} // namespace

wxString BuildMetabolicCalculationsTable(const SMetabolicCalculationsInput& in, SMetabolicCalculationsState& state,
                                         CSubject& subject)
{
    SubjectTimedData& current = subject.m_current_test;
    wxString html;
    const size_t rows = std::min({in.rel_vo2.size(), in.rel_vco2.size(), in.hr.size()});
    // What was not measured (no rows, no threshold, no row in the second zone)
    // shows blank rather than a value of 0 or of an earlier build.
    const bool measured = rows > 0;
    const bool threshold = measured && in.at_value > 0;
    bool base = false;
    if (in.has_hr_channel)
    {
        for (size_t r = 0; r < rows && r < in.zone.size(); ++r)
            if (in.zone[r] == 1)
            {
                state.hr_at_base = Truncated(in.hr[r]);
                state.vo2_at_base = in.rel_vo2[r];
                state.vco2_at_base = in.rel_vco2[r];
                base = true;
                break;
            }
        state.hr_at_threshold = -1;
        for (size_t r = 0; r < rows && threshold; ++r)
            if (in.rel_vo2[r] > in.at_value)
            {
                state.hr_at_threshold =
                    r == 0 ? Truncated(in.hr[0]) : Truncated((Truncated(in.hr[r - 1]) + in.hr[r]) * 0.5);
                break;
            }
        // Periods longer than a minute have no recovery row: left blank rather
        // than the same row's heart rate giving a recovery of 0.
        const int k = in.average_seconds > 0 ? 60 / in.average_seconds : 0;
        const long rec1 = k > 0 && in.max_hr_row >= 0 ? in.max_hr_row + k : -1;
        const long rec2 = k > 0 && in.max_hr_row >= 0 ? in.max_hr_row + 2L * k : -1;
        state.vco2_at_threshold = threshold ? in.lower_slope * in.at_value + in.lower_intercept : 0.0;
        auto known = [](const wxString& text, bool is) { return is ? text : wxString(); };

        const std::vector<SubjectTimedData>& history = subject.m_history;
        auto date = [](const wxDateTime& t) { return t.IsValid() ? t.Format(wxS("%Y-%m-%d")) : wxString(); };
        html << "<br><table style= border='1' cellpadding='1' cellspacing='1'>";
        html << "<tr><th>" << _("Calculation") << "</th><th>";
        for (const SubjectTimedData& h : history)
            html << date(h.m_start_time) << "</th><th>";
        html << date(in.test_start) << "</th><th>" << _("Units") << "</th></tr>\n";
        const wxString bpm = _("beats per min") + wxS("</td></tr>\n");
        const wxString perKg = wxS(" </td><td>ml/kg/min</td></tr>\n");
        const wxString noUnit = wxS("</td><td></td></tr>\n");
        auto row = [&](const wxString& label, auto historyCell, const wxString& thisCell) {
            html << "<tr><td>" << label << "</td><td>";
            for (const SubjectTimedData& h : history)
                html << historyCell(h) << "</td><td>";
            html << thisCell;
        };
        row(_("Maximum") + wxS(" ") + _("Heart Rate"), [](const SubjectTimedData& h) { return Int(h.m_max_hr); },
            known(Int(in.max_hr), measured) + wxS("</td><td>") + bpm);
        row(_("Heartrate at Threshold"), [](const SubjectTimedData& h) { return Int(h.m_hr_at_threshold); },
            known(Int(state.hr_at_threshold), state.hr_at_threshold >= 0) + wxS(" </td><td>") + bpm);
        row(_("Heartrate at aerobic base"), [](const SubjectTimedData& h) { return Int(h.m_hr_at_base); },
            known(Int(state.hr_at_base), base) + wxS(" </td><td>") + bpm);
        row(_("VO2 max"), [](const SubjectTimedData& h) { return OneDecimal(h.m_vo2_max); },
            known(OneDecimal(in.max_rel_vo2), measured) + perKg);
        row(_("VO2 at Threshold"), [](const SubjectTimedData& h) { return OneDecimal(h.m_vo2_at_at); },
            known(OneDecimal(in.at_value), threshold) + perKg);
        row(_("VO2 at aerobic base"), [](const SubjectTimedData& h) { return OneDecimal(h.m_vo2_at_base); },
            known(OneDecimal(state.vo2_at_base), base) + perKg);
        row(_("VCO2 max"), [](const SubjectTimedData& h) { return OneDecimal(h.m_vco2_max); },
            known(OneDecimal(in.max_rel_vco2), measured) + perKg);
        row(_("VCO2 at Threshold"), [](const SubjectTimedData& h) { return OneDecimal(h.m_vco2_at_threshold); },
            known(OneDecimal(state.vco2_at_threshold), threshold) + perKg);
        row(_("VCO2 at aerobic base"), [](const SubjectTimedData& h) { return OneDecimal(h.m_vco2_at_base); },
            known(OneDecimal(state.vco2_at_base), base) + perKg);
        struct SMean
        {
            const char* name;
            const wxString* cell;
            double SubjectTimedData::*field;
        };
        const SMean means[] = {{"RER", &in.mean_rer, &SubjectTimedData::m_mean_rer},
                               {"REE", &in.mean_ree, &SubjectTimedData::m_mean_ree},
                               {"METS", &in.mean_mets, &SubjectTimedData::m_mean_mets},
                               {"VE", &in.mean_ve, &SubjectTimedData::m_mean_ve}};
        for (const SMean& m : means)
        {
            row(_("Mean") + wxS(" ") + wxGetTranslation(m.name),
                [&m](const SubjectTimedData& h) { return OneDecimal(h.*m.field); }, *m.cell + noUnit);
            current.*m.field = CellNumber(*m.cell);
        }
        // A recovery without its row stays blank in the table and 0 in the summary.
        const long recovery[2] = {rec1, rec2};
        int32_t SubjectTimedData::*const recoveryField[2] = {&SubjectTimedData::m_hr_rec1, &SubjectTimedData::m_hr_rec2};
        const wxString recoveryName[2] = {_("One Minute Recovery Heartrate"), _("Two Minute Recovery Heartrate")};
        for (size_t k = 0; k < 2; ++k)
        {
            const bool has = recovery[k] >= 0 && recovery[k] < static_cast<long>(rows);
            current.*recoveryField[k] = has ? in.max_hr - Truncated(in.hr[static_cast<size_t>(recovery[k])]) : 0;
            int32_t SubjectTimedData::*const field = recoveryField[k];
            row(recoveryName[k], [field](const SubjectTimedData& h) { return Int(h.*field); },
                known(Int(current.*field), has) + wxS(" </td><td>") + bpm);
        }
        html << "</table>\n";
    }
    auto finite = [](double v) { return std::isfinite(v) ? v : 0.0; };
    current.m_start_time = in.test_start;
    current.m_vo2_at_at = finite(in.at_value);
    current.m_max_hr = in.max_hr;
    current.m_hr_at_threshold = state.hr_at_threshold;
    current.m_hr_at_base = state.hr_at_base;
    current.m_vo2_max = finite(in.max_rel_vo2);
    current.m_vo2_at_base = finite(state.vo2_at_base);
    current.m_vco2_max = finite(in.max_rel_vco2);
    current.m_vco2_at_threshold = finite(state.vco2_at_threshold);
    current.m_vco2_at_base = finite(state.vco2_at_base);
    return html;
}
