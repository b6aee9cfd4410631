#include "metabolic/MetabolicCalculationsTable.h"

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
    return std::isfinite(v) ? wxString::FromCDouble(v, 1) : wxString();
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
    if (in.has_hr_channel)
    {
        for (size_t r = 0; r < rows && r < in.zone.size(); ++r)
            if (in.zone[r] == 1)
            {
                state.hr_at_base = Truncated(in.hr[r]);
                state.vo2_at_base = in.rel_vo2[r];
                state.vco2_at_base = in.rel_vco2[r];
                break;
            }
        state.hr_at_threshold = -1;
        for (size_t r = 0; r < rows; ++r)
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
        state.vco2_at_threshold = in.lower_slope * in.at_value + in.lower_intercept;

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
            Int(in.max_hr) + wxS("</td><td>") + bpm);
        row(_("Heartrate at Threshold"), [](const SubjectTimedData& h) { return Int(h.m_hr_at_threshold); },
            Int(state.hr_at_threshold) + wxS(" </td><td>") + bpm);
        row(_("Heartrate at aerobic base"), [](const SubjectTimedData& h) { return Int(h.m_hr_at_base); },
            Int(state.hr_at_base) + wxS(" </td><td>") + bpm);
        row(_("VO2 max"), [](const SubjectTimedData& h) { return OneDecimal(h.m_vo2_max); },
            OneDecimal(in.max_rel_vo2) + perKg);
        row(_("VO2 at Threshold"), [](const SubjectTimedData& h) { return OneDecimal(h.m_vo2_at_at); },
            OneDecimal(in.at_value) + perKg);
        row(_("VO2 at aerobic base"), [](const SubjectTimedData& h) { return OneDecimal(h.m_vo2_at_base); },
            OneDecimal(state.vo2_at_base) + perKg);
        row(_("VCO2 max"), [](const SubjectTimedData& h) { return OneDecimal(h.m_vco2_max); },
            OneDecimal(in.max_rel_vco2) + perKg);
        row(_("VCO2 at Threshold"), [](const SubjectTimedData& h) { return OneDecimal(h.m_vco2_at_threshold); },
            OneDecimal(state.vco2_at_threshold) + perKg);
        row(_("VCO2 at aerobic base"), [](const SubjectTimedData& h) { return OneDecimal(h.m_vco2_at_base); },
            OneDecimal(state.vco2_at_base) + perKg);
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
        if (rec1 >= 0 && rec1 < static_cast<long>(rows))
        {
            current.m_hr_rec1 = in.max_hr - Truncated(in.hr[static_cast<size_t>(rec1)]);
            row(_("One Minute Recovery Heartrate"), [](const SubjectTimedData& h) { return Int(h.m_hr_rec1); },
                Int(current.m_hr_rec1) + wxS(" </td><td>") + bpm);
        }
        if (rec2 >= 0 && rec2 < static_cast<long>(rows))
        {
            current.m_hr_rec2 = in.max_hr - Truncated(in.hr[static_cast<size_t>(rec2)]);
            row(_("Two Minute Recovery Heartrate"), [](const SubjectTimedData& h) { return Int(h.m_hr_rec2); },
                Int(current.m_hr_rec2) + wxS(" </td><td>") + bpm);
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
