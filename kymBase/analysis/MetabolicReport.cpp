#include "analysis/MetabolicReport.h"

#include "foundation/HtmlEscape.h"

#include <wx/intl.h>

namespace
{
// The section titles of the web page, in section order.
const char* const SECTION_TITLES[CMetabolicReport::SECTIONS] = {
    "Introduction", "Test Conditions", "Zones", "Calculations", "Normative Data", "Metabolic Graph",
    "VCO2 vs VO2", "VE vs VO2", "VE vs VCO2", "HR,VCO2 vs VO2", "TV vs VE", "VE vs Watts", "HR,VO2 vs Watts",
    "VO2,VCO2 vs Watts", "VE,VO2,VCO2 vs Watts", "REE vs Watts", "% Fat vs HR", "% Fat & Carb", "Custom Graph",
    "Trend HR", "Trend VO2", "Trend VCO2", "Results Table"};

// A number in %g, whatever the locale.
wxString ReportNumber(double v)
{
    wxString s = wxString::Format(wxS("%g"), v);
    s.Replace(wxS(","), wxS("."));
    return s;
}
} // namespace

void CMetabolicReport::Reset()
{
    m_logo_file.clear();
    m_address.clear();
    m_title = wxS("Fitness Assessment Report");
    m_graph_width = 300;
    for (int i = 0; i < SECTIONS; ++i)
        m_sections[static_cast<size_t>(i)] = {wxGetTranslation(SECTION_TITLES[i]), {}, {}, {}};
    m_sections[0].before =
        wxS("Congratulations, you have just taken the first step towards making your metabolism work for you!.");
    m_section_flags = 0xFFFFFFFFu;
    for (int bit : {11, 12, 13, 14, 15, 18, 19, 20, 21})
        m_section_flags &= ~(1u << bit);
}

wxString CMetabolicReport::GetSectionHtml(int i, const wxString& imagePath, const wxString& content, int width) const
{
    if (i < 0 || i >= SECTIONS)
        return wxString();
    const CMetabolicReportSection& s = m_sections[static_cast<size_t>(i)];
    const wxString cell4 = wxS("<tr><td  style='background-color:transparent' colspan='4' rowspan='1'>");
    const wxString cell2 = wxS("<td  style='background-color:transparent' colspan='2' rowspan='1'>");
    wxString out = wxS("<tr>\n<td style='background-color: rgb(66, 139, 202);' colspan='4' rowspan='1' ><big ><big>") +
                   EscapeHtml(s.title) + wxS("</big></big></td>\n</tr>");
    if (!s.before.empty())
        out << cell4 << EscapeHtml(s.before) << "</td></tr>";
    wxString shown;
    if (!content.empty())
        shown = content;
    else if (!imagePath.empty())
        shown = width >= 1 ? wxString::Format(wxS("<img style='width: %dpx;' src='"), width) + EscapeHtml(imagePath) +
                                 wxS("'>")
                           : wxS("<img src='") + EscapeHtml(imagePath) + wxS("'>");
    if (!shown.empty())
    {
        if (!s.side.empty())
            out << "<tr>" << cell2 << shown << "</td>" << cell2 << EscapeHtml(s.side) << "</td></tr>";
        else
            out << cell4 << shown << "</td></tr>";
    }
    else if (!s.side.empty())
        out << cell4 << EscapeHtml(s.side) << "</td></tr>";
    if (!s.after.empty())
        out << cell4 << EscapeHtml(s.after) << "</td></tr>";
    out << "<tr><td colspan='4' style='height: 10px;'></td></tr>\n";
    return out;
}

wxString MetabolicWebPageHead()
{
    return wxS("<!DOCTYPE html>\n<html><head><meta charset='utf-8'>  <meta content='IE=edge' "
               "http-equiv='X-UA-Compatible'>  <meta content='width=device-width, initial-scale=1' name='viewport'>  "
               "<title>Metabolic Results</title>  \n<style> td{word-wrap:break-word;} thead { display: "
               "table-header-group; }tfoot { display: table-footer-group; } </style></head>\n<body>\n");
}

wxString MetabolicWebHeaderHtml(const SMetabolicWebHeader& h)
{
    wxString out = wxS("<table><thead>\n<tr>\n<td style='text-align: center;'><img src='") + EscapeHtml(h.logo_path) +
                   wxS("'></td>\n");
    // The escape turns the address's line breaks into <br>.
    const wxString address = h.address.empty() ? _("Your address here<br>") : EscapeHtml(h.address);
    out << "<td>" << address << "</td>\n";
    out << "<td style='text-align: center;'><big><big><span style='font-weight: bold;'>" << EscapeHtml(h.title)
        << "</span></big></big></td>\n";
    out << "<td style='text-align: right'><img style='width: 85px; height: 71px;' src='" << EscapeHtml(h.mark_path)
        << "'></td>\n</tr>\n";
    out << "<tr>\n<td>" << EscapeHtml(h.name) << "&emsp;" << EscapeHtml(h.sex) << ",&emsp;"
        << wxString::Format(wxS("%d "), h.age) << _("yrs") << "</td>";
    out << "<td>Height:" << ReportNumber(h.height_cm) << " cm (" << ReportNumber(h.height_cm / 2.54) << " in)</td>";
    out << "<td>Weight:" << ReportNumber(h.weight_kg) << " kg (" << ReportNumber(h.weight_kg * 2.2) << " lb)</td>\n";
    out << "<td style='text-align: right;'>Date:" << EscapeHtml(h.date) << "</td>\n</tr>\n</thead>";
    out << "<tbody>";
    return out;
}
