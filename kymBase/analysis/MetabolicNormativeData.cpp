/*
 * Holds the VO2max reference cells as ready-made HTML text and writes them in two layouts.
 * GetPanelHtml wraps the female and male tables in nested panel divs, while GetWebRowsHtml returns
 * bare table rows that need an open four-column table around them. Both build their tables with
 * NormativeHeading and NormativeRows, so a change to a cell, band or category shows in both
 * outputs.
 */
#include "analysis/MetabolicNormativeData.h"

#include <wx/intl.h>

// Column order of FEMALE and MALE: the position of a name here is the position of its cell in each
// row.
const std::array<const char*, 6> CMetabolicNormativeData::CATEGORIES = {"Very Poor", "Poor",      "Fair",
                                                                       "Good",      "Excellent", "Superior"};
// Row order of both tables: MALE[1][2], "36.5 - 42.4", is band 20-29 in category Fair.
const std::array<const char*, 6> CMetabolicNormativeData::AGE_BANDS = {"13-19", "20-29", "30-39",
                                                                      "40-49", "50-59", "60+"};
const char* CMetabolicNormativeData::CITATION =
    "OLVENAR, V. (2006) The Physical Fitness Specialist Manual, The Cooper Institute for Aerobics Research, Dallas "
    "TX, revised 2005. In: OLVENAR, V (2006) Advanced Fitness Assessment and Exercise Prescription, Fifth Edition, "
    "Champaign, IL: Human Kinetics.";

// Cells as shown: the first an upper limit, the last a lower limit.
const std::array<std::array<const char*, 6>, 6> CMetabolicNormativeData::FEMALE = {{
    {"&lt;25.0", "25.0 - 30.9", "31.0 - 34.9", "35.0 - 38.9", "39.0 - 41.9", "&gt;41.9"},
    {"&lt;23.6", "23.6 - 28.9", "29.0 - 32.9", "33.0 - 36.9", "37.0 - 41.0", "&gt;41.0"},
    {"&lt;22.8", "22.8 - 26.9", "27.0 - 31.4", "31.5 - 35.6", "35.7 - 40.0", "&gt;40.0"},
    {"&lt;21.0", "21.0 - 24.4", "24.5 - 28.9", "29.0 - 32.8", "32.9 - 36.9", "&gt;36.9"},
    {"&lt;20.2", "20.2 - 22.7", "22.8 - 26.9", "27.0 - 31.4", "31.5 - 35.7", "&gt;35.7"},
    {"&lt;17.5", "17.5 - 20.1", "20.2 - 24.4", "24.5 - 30.2", "30.3 - 31.4", "&gt;31.4"},
}};
// The cells go into the page unescaped, so a comparison sign must stand here as its HTML entity.
const std::array<std::array<const char*, 6>, 6> CMetabolicNormativeData::MALE = {{
    {"&lt;35.0", "35.0 - 38.3", "38.4 - 45.1", "45.2 - 50.9", "51.0 - 55.9", "&gt;55.9"},
    {"&lt;33.0", "33.0 - 36.4", "36.5 - 42.4", "42.5 - 46.4", "46.5 - 52.4", "&gt;52.4"},
    {"&lt;31.5", "31.5 - 35.4", "35.5 - 40.9", "41.0 - 44.9", "45.0 - 49.4", "&gt;49.4"},
    {"&lt;30.2", "30.2 - 33.5", "33.6 - 38.9", "39.0 - 43.7", "43.8 - 48.0", "&gt;48.0"},
    {"&lt;26.1", "26.1 - 30.9", "31.0 - 35.7", "35.8 - 40.9", "41.0 - 45.3", "&gt;45.3"},
    {"&lt;20.5", "20.5 - 26.0", "26.1 - 32.2", "32.3 - 36.4", "36.5 - 44.2", "&gt;44.2"},
}};

namespace
{
using Table = std::array<std::array<const char*, 6>, 6>;

// The caller chooses the cell tags. The age column comes first, so the heading has seven cells,
// matching the band name plus six values in each row of NormativeRows.
wxString NormativeHeading(const char* cell, const char* close)
{
    wxString out = wxS("<tr>");
    out << cell << "Age" << close;
    for (const char* c : CMetabolicNormativeData::CATEGORIES)
        out << cell << c << close;
    return out + wxS("</tr>\n");
}

// Pairs table[band] with AGE_BANDS[band], so both must keep the same number and order of rows.
wxString NormativeRows(const Table& table)
{
    wxString out;
    for (size_t band = 0; band < table.size(); ++band)
    {
        out << "<tr><td >" << CMetabolicNormativeData::AGE_BANDS[band] << "</td>";
        for (const char* c : table[band])
            out << "<td>" << c << "</td>";
        out << "</tr>\n";
    }
    return out;
}

const char* NORMATIVE_TABLE_OPEN =
    "<table style='width: 100%;' border='1' cellpadding='1' cellspacing='1'>";
} // namespace

wxString CMetabolicNormativeData::GetPanelHtml()
{
    wxString out = wxS("<div class='panel panel-primary'>\n<div class='panel-heading'><h3 class='panel-title'>"
                       "Normative data for VO2max (Olvenar 2006)</h3></div>\n<P>Female (values in ml/kg/min)</P>\n"
                       "<div class='panel-body'>");
    out << NORMATIVE_TABLE_OPEN << NormativeHeading("<th>", "</th>") << NormativeRows(FEMALE) << "</table> \n ";
    out << "<P>Male (values in ml/kg/min)</P> \n ";
    out << "<div class='panel-body'>" << NORMATIVE_TABLE_OPEN << " \n ";
    out << NormativeHeading("<td  >", "</td>") << NormativeRows(MALE) << "</table> \n ";
    out << CITATION << "\n ";
    // Closes the outer panel and both panel-body divs: the one opened before the female table is
    // still open here, so the male part is nested in it.
    out << "</div></div></div>";
    return out;
}

wxString CMetabolicNormativeData::GetWebRowsHtml()
{
    // Takes finished HTML and inserts it as it is, in one cell across the four columns of the
    // surrounding table.
    auto fullRow = [](const wxString& content) {
        return wxS("<tr><td  style='background-color:transparent' colspan='4' rowspan='1'>") + content +
               wxS("</td></tr>\n");
    };
    wxString out = wxS("<tr>\n<td style='background-color: rgb(66, 139, 202);' colspan='4' rowspan='1' ><big ><big>") +
                   _("Normative data for VO2max (Olvenar 2006)") + wxS("</big></big></td>\n</tr>\n");
    out << fullRow(wxS("Female (values in ml/kg/min) "));
    out << fullRow(wxString(NORMATIVE_TABLE_OPEN) + NormativeHeading("<th>", "</th>") + NormativeRows(FEMALE) +
                   wxS("</table>"));
    out << fullRow(wxS("Male (values in ml/kg/min) "));
    out << fullRow(wxString(NORMATIVE_TABLE_OPEN) + NormativeHeading("<th>", "</th>") + NormativeRows(MALE) +
                   wxS("</table>"));
    wxString citation = wxString(CITATION);
    // The search text must match the citation exactly, blanks included; after a change of wording
    // that breaks the match, the line break is simply not inserted.
    citation.Replace(wxS(" In: "), wxS("<br>In: "));
    out << fullRow(citation);
    out << "<tr><td colspan='4' style='height: 10px;'></td></tr>\n";
    return out;
}
