/*
 * Keeps the metabolic report template and turns it into a text file and into HTML. A report writes
 * its header keys and then lets each section write its own block; reading follows the same nesting
 * on one shared stream, each reader consuming lines up to its own end key. Texts of several lines
 * are protected by a backslash scheme, so the writing and reading of a section must change
 * together. The HTML functions produce rows for a four-column table that MetabolicWebHeaderHtml
 * opens.
 */
#include "analysis/MetabolicReport.h"

#include "analysis/MetabolicNormativeData.h"
#include "analysis/TextLineReader.h"
#include "foundation/CLocaleTextInputStream.h"
#include "foundation/CLocaleTextOutputStream.h"
#include "foundation/DiagnosticLog.h"
#include "foundation/HtmlEscape.h"
#include "foundation/MemberLines.h"

#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/wfstream.h>

#include <algorithm>

namespace
{
// The section names of the default report, in section order.
const char* const SECTION_NAMES[CMetabolicReport::SECTIONS] = {
    "Introduction", "Test Conditions", "Zones", "Results", "Normative Data", "Graph: RER,VO2,VCO2 vs Time",
    "Graph: VCO2 vs VO2", "Graph: VE vs VO2", "Graph: VE vs VCO2", "Graph: HR,VCO2 vs VO2", "Graph: TV vs VE",
    "Graph: VE vs Watts", "Graph: HR,VO2 vs Watts", "Graph: VO2,VCO2 vs Watts", "Graph: VE,VO2,VCO2 vs Watts",
    "Graph: REE vs Watts", "Graph: % Fat", "Graph: % Fat vs HR", "Graph: Custom", "Graph: Trend HR",
    "Graph: Trend VO2", "Graph: Trend VCO2", "Table"};

// These keys are the file format: after a change to one, existing templates lose that entry when
// read.
const char* const REPORT_BEGIN = "BEGIN_METABOLIC_REPORT";
const char* const REPORT_END = "END_METABOLIC_REPORT";
const char* const KEY_LOGO = "METABOLIC_REPORT_LOGO_FILENAME";
const char* const KEY_SELECTION = "METABOLIC_REPORT_SELECTION";
const char* const KEY_WIDTH = "METABOLIC_REPORT_GRAPH_WIDTH";
const char* const KEY_TITLE = "METABOLIC_REPORT_TITLE";
const char* const KEY_ADDRESS = "METABOLIC_REPORT_ADDRESS";
const char* const SECTION_BEGIN = "BEGIN_METABOLIC_SECTION";
const char* const SECTION_END = "END_METABOLIC_SECTION";
const char* const KEY_NAME = "METABOLIC_SECTION_NAME";

struct STextKeys
{
    const char* begin;
    const char* end;
};
// In the order before, beside, after: WriteFile and ReadFile of a section pair entry k with their
// own texts[k], so the three lists must keep the same order.
const STextKeys TEXT_KEYS[3] = {{"METABOLIC_SECTION_PRETEXT_BEGIN", "METABOLIC_SECTION_PRETEXT_END"},
                                {"METABOLIC_SECTION_SIDETEXT_BEGIN", "METABOLIC_SECTION_SIDETEXT_END"},
                                {"METABOLIC_SECTION_POSTTEXT_BEGIN", "METABOLIC_SECTION_POSTTEXT_END"}};

wxString Trimmed(const wxString& text)
{
    wxString copy(text);
    return copy.Trim(true).Trim(false);
}

// Keys match whole lines (blanks around them and a final "^" allowed), so that a
// text mentioning a key never ends its block early.
bool IsKeyLine(const wxString& line, const char* key)
{
    // The rest is not trimmed again once the caret is gone, so a key directly followed by "^"
    // matches, while one with a blank before the "^" does not.
    wxString t = Trimmed(line);
    if (t.EndsWith(wxS("^")))
        t.RemoveLast();
    return t == key;
}

// A text line that reads as its block's end key is written with one more
// backslash in front, and read with one less, so every text comes back as it went.
bool IsEscapedKeyLine(const wxString& line, const char* key)
{
    wxString t = Trimmed(line);
    if (!t.StartsWith(wxS("\\")))
        return false;
    // Any number of backslashes counts, as a text may itself hold an escaped key: \KEY is stored
    // as \\KEY and comes back as \KEY.
    while (t.StartsWith(wxS("\\")))
        t.Remove(0, 1);
    if (t.EndsWith(wxS("^")))
        t.RemoveLast();
    return t == key;
}

wxString EscapeTextLine(const wxString& line, const char* key)
{
    if (!IsKeyLine(line, key) && !IsEscapedKeyLine(line, key))
        return line;
    // The backslash goes after the leading blanks, which keeps the indentation. A position is
    // found because a line that gets here holds the key.
    const size_t at = line.find_first_not_of(wxS(" \t"));
    return line.substr(0, at) + wxS("\\") + line.substr(at);
}

wxString UnescapeTextLine(const wxString& line, const char* key)
{
    if (!IsEscapedKeyLine(line, key))
        return line;
    const size_t at = line.find('\\');
    return line.substr(0, at) + line.substr(at + 1);
}

// One stored line: line breaks become blanks.
wxString OneLine(const wxString& text)
{
    return OneLineField(text, wxString());
}

wxString NormalisedBreaks(const wxString& text)
{
    wxString t(text);
    // The pair must go first: replacing single returns first would make two breaks out of one
    // "\r\n".
    t.Replace(wxS("\r\n"), wxS("\n"));
    t.Replace(wxS("\r"), wxS("\n"));
    return t;
}

// The text after the first "^" of the line, whole: a title keeps a "^" of its own.
wxString AfterCaret(const wxString& line)
{
    const size_t at = line.find('^');
    return at == wxString::npos ? wxString() : line.substr(at + 1);
}

// A decimal field up to its "^"; 0 for anything that is not a number.
uint64_t UnsignedField(const wxString& line)
{
    const std::vector<wxString> f = SplitFields(line, wxT('^'));
    if (f.size() < 2)
        return 0;
    const wxString t = Trimmed(f[1]);
    // Digits alone pass, so a sign or a decimal point gives 0. Nineteen digits reach at most
    // 9999999999999999999, which fits 64 bits; twenty might not.
    if (t.empty() || t.find_first_not_of(wxS("0123456789")) != wxString::npos || t.length() > 19)
        return 0;
    unsigned long long v = 0;
    return t.ToULongLong(&v) ? v : 0;
}

// Can turn false while the last line, one without a line break, is being returned, so the reading
// loops handle a line before they test the stream again.
bool StreamUsable(wxCLocaleTextInputStream& in)
{
    return in.GetInputStream().IsOk();
}

// FULL_ROW and HALF_CELL leave their cell open and ROW_END closes cell and row, so a row of two
// halves has to close its first cell itself.
const wxString FULL_ROW = wxS("<tr><td  style='background-color:transparent' colspan='4' rowspan='1'>");
const wxString HALF_CELL = wxS("<td  style='background-color:transparent' colspan='2' rowspan='1'>");
const wxString ROW_END = wxS("</td></tr>");

// A number in %g, whatever the locale.
wxString ReportNumber(double v)
{
    // At most six significant digits and no trailing zeros: 180 / 2.54 gives 70.8661.
    wxString s = wxString::Format(wxS("%g"), v);
    s.Replace(wxS(","), wxS("."));
    return s;
}
} // namespace

// Returns 28 when the stream is bad at the start, otherwise 0; a failure during the writing is
// left for the report's WriteFile, which tests the stream at its end.
int CMetabolicReportSection::WriteFile(wxCLocaleTextOutputStream& out) const
{
    if (!out.GetOutputStream().IsOk())
    {
        if (IsDiagnosticLogOn())
            WriteDiagnosticLog(wxS("CMetabolicReportSection::WriteFile: Error creating file"));
        return 28;
    }
    out << SECTION_BEGIN << " \n";
    out << KEY_NAME << "^ " << OneLine(m_name) << "\n";
    const wxString* texts[3] = {&m_text_before, &m_text_beside, &m_text_after};
    for (size_t k = 0; k < 3; ++k)
    {
        wxString body;
        // The '\0' switches off wxSplit's escape character, by default a backslash, which would
        // join a line ending in one to the next line.
        const wxArrayString lines = wxSplit(NormalisedBreaks(*texts[k]), '\n', '\0');
        for (size_t i = 0; i < lines.size(); ++i)
            body << (i ? wxS("\n") : wxString()) << EscapeTextLine(lines[i], TEXT_KEYS[k].end);
        // ReadFile takes the blank before the body off again, so a text that starts with a blank
        // keeps its own. The blank after the end key lands in front of the next key line, which is
        // one reason why keys are compared trimmed.
        out << TEXT_KEYS[k].begin << "^\n " << body << "\n" << TEXT_KEYS[k].end << "^\n ";
    }
    out << SECTION_END << " \n";
    return 0;
}

// Expects the begin key to be consumed already and reads up to the section's end key. Name and
// texts are cleared first because the report reads its sections into one reused object. Gives 29
// for a stream unusable at the start; input that ends later gives 0 with what was read.
int CMetabolicReportSection::ReadFile(wxCLocaleTextInputStream& in)
{
    m_text_before.clear();
    m_text_beside.clear();
    m_text_after.clear();
    m_name.clear();
    if (!StreamUsable(in))
        return 29;
    wxString* texts[3] = {&m_text_before, &m_text_beside, &m_text_after};
    while (StreamUsable(in))
    {
        const wxString line = in.ReadLine();
        if (LineKey(Trimmed(line), wxS("^")) == KEY_NAME)
        {
            wxString name = AfterCaret(line);
            if (name.StartsWith(wxS(" ")))
                name.Remove(0, 1);
            m_name = name;
            continue;
        }
        bool wasText = false;
        for (size_t k = 0; k < 3 && !wasText; ++k)
        {
            if (!IsKeyLine(line, TEXT_KEYS[k].begin))
                continue;
            wasText = true;
            wxString text;
            bool first = true;
            while (StreamUsable(in))
            {
                const wxString l = in.ReadLine();
                // An empty line at the end of the input is not part of the text, but a last line
                // without a break is kept.
                if (IsKeyLine(l, TEXT_KEYS[k].end) || (!StreamUsable(in) && l.empty()))
                    break;
                wxString piece = UnescapeTextLine(l, TEXT_KEYS[k].end);
                if (first && piece.StartsWith(wxS(" ")))
                    piece.Remove(0, 1);
                text << (first ? wxString() : wxS("\n")) << piece;
                first = false;
            }
            *texts[k] = text;
        }
        if (!wasText && IsKeyLine(line, SECTION_END))
            break;
    }
    return 0;
}

// Content, when given, takes the place of the image and is inserted as finished HTML, while name,
// texts and image path are escaped. The text beside shares a row with the content or image and
// gets a full row when there is neither. A width below 1 leaves the image at its own size; 300
// gives "width: 300px".
wxString CMetabolicReportSection::GetHtml(const wxString& imagePath, const wxString& content, int width) const
{
    wxString out = wxS("<tr>\n<td style='background-color: rgb(66, 139, 202);' colspan='4' rowspan='1' ><big ><big>") +
                   EscapeHtml(m_name) + wxS("</big></big></td>\n</tr>");
    if (!m_text_before.empty())
        out << FULL_ROW << EscapeHtml(m_text_before) << ROW_END;
    const wxString beside = EscapeHtml(m_text_beside);
    if (!content.empty())
    {
        if (!m_text_beside.empty())
            out << "<tr>" << HALF_CELL << beside << "</td>" << HALF_CELL << content << ROW_END;
        else
            out << FULL_ROW << content << ROW_END;
    }
    else if (!m_text_beside.empty() && !imagePath.empty())
    {
        out << "<tr>" << HALF_CELL << beside << "</td>";
        out << (width < 1 ? wxString(wxS("<td colspan='2' rowspan='1'><img src='"))
                          : wxString::Format(wxS("<td colspan='2' rowspan='1'><img style='width: %dpx;' src='"), width));
        out << EscapeHtml(imagePath) << "'></td></tr>";
    }
    else
    {
        if (!m_text_beside.empty())
            out << FULL_ROW << beside << ROW_END;
        if (!imagePath.empty())
        {
            out << FULL_ROW
                << (width < 1 ? wxString(wxS("<img src='"))
                              : wxString::Format(wxS("<img style='width: %dpx;' src='"), width));
            out << EscapeHtml(imagePath) << "'></td></tr>";
        }
    }
    if (!m_text_after.empty())
        out << FULL_ROW << EscapeHtml(m_text_after) << ROW_END;
    out << "<tr><td  style='background-color:transparent; height: 10px;' colspan='4' rowspan='1'>" << ROW_END;
    return out;
}

void CMetabolicReport::CreateDefaultReport()
{
    m_logo_image_path.clear();
    m_address.clear();
    m_graph_width = 300;
    m_title = _("Fitness Assessment Report");
    m_section_flags = 0xFFFFFFFFu;
    m_sections.assign(SECTIONS, CMetabolicReportSection());
    for (int i = 0; i < SECTIONS; ++i)
        m_sections[static_cast<size_t>(i)].m_name = wxGetTranslation(SECTION_NAMES[i]);
    m_sections[0].m_text_before =
        _("Congratulations, you have just taken the first step towards making your metabolism work for you!.");
    // Bits follow the numbering of SECTION_NAMES: the graphs against watts, the custom graph and
    // the trends start switched off, which leaves 0xFFC307FF.
    for (int bit : {11, 12, 13, 14, 15, 18, 19, 20, 21})
        m_section_flags &= ~(1u << bit);
    m_sections[22].m_offers_text_beside = false;
}

int CMetabolicReport::WriteFile(wxOutputStream& stream)
{
    if (!stream.IsOk())
    {
        if (IsDiagnosticLogOn())
            WriteDiagnosticLog(wxS("CMetabolicReport::WriteFile: Error creating file"));
        return 28;
    }
    wxCLocaleTextOutputStream out(stream, wxEOL_DOS, wxConvUTF8);
    out << REPORT_BEGIN << "\n";
    out << KEY_LOGO << "^" << OneLine(m_logo_file) << "\n";
    out << KEY_SELECTION << "^" << m_section_flags << "^\n";
    out << KEY_WIDTH << "^" << m_graph_width << "^\n";
    out << KEY_TITLE << "^" << OneLine(m_title) << "\n";
    // The address has to fit on one line, so its breaks become break tags. The member itself is
    // changed and keeps this form after saving; MetabolicAddressHtml accepts both forms.
    m_address = NormalisedBreaks(m_address);
    m_address.Replace(wxS("\n"), wxS("<br>"));
    out << KEY_ADDRESS << "^" << m_address << "\n";
    for (const CMetabolicReportSection& s : m_sections)
    {
        if (!stream.IsOk())
        {
            if (IsDiagnosticLogOn())
                WriteDiagnosticLog(wxS("CMetabolicReportSection::WriteFile: Error creating file"));
            continue;
        }
        s.WriteFile(out);
    }
    out << REPORT_END << " \n";
    return stream.IsOk() ? 0 : 28;
}

int CMetabolicReport::ReadFile(wxInputStream& stream, bool* foundBlock)
{
    if (foundBlock)
        *foundBlock = false;
    // The defaults stand in for a title, width, selection or address the file lacks. The section
    // list is then emptied, so it ends up with just the sections read, and a bad stream leaves it
    // empty.
    CreateDefaultReport();
    m_sections.clear();
    if (!stream.IsOk())
        return 29;
    wxCLocaleTextInputStream in(stream, wxT(" \t"), wxConvUTF8);
    CMetabolicReportSection section;
    while (StreamUsable(in))
    {
        const wxString line = in.ReadLine();
        const wxString key = LineKey(Trimmed(line), wxS("^"));
        if (foundBlock && IsKeyLine(line, REPORT_BEGIN))
            *foundBlock = true;
        // Both numbers are cut to their range: a selection of 4294967296 becomes 0xFFFFFFFF, and
        // the width stops at MAX_GRAPH_WIDTH. Keys count even before the begin key; foundBlock
        // alone tells whether that was seen.
        if (key == KEY_LOGO)
            m_logo_file = AfterCaret(line);
        else if (key == KEY_TITLE)
            m_title = AfterCaret(line);
        else if (key == KEY_SELECTION)
            m_section_flags = static_cast<uint32_t>(std::min<uint64_t>(UnsignedField(line), 0xFFFFFFFFu));
        else if (key == KEY_WIDTH)
            m_graph_width = static_cast<int32_t>(std::min<uint64_t>(UnsignedField(line), MAX_GRAPH_WIDTH));
        else if (key == KEY_ADDRESS)
            m_address = AfterCaret(line);
        else if (IsKeyLine(line, SECTION_BEGIN))
        {
            // The section is read before the size test, so the lines of one beyond MAX_SECTIONS
            // are consumed here and not taken for report keys.
            if (section.ReadFile(in) == 0 && m_sections.size() < MAX_SECTIONS)
                m_sections.push_back(section);
        }
        else if (IsKeyLine(line, REPORT_END))
            break;
    }
    return 0;
}

bool CMetabolicReport::SaveFile(const wxString& path, wxString& error)
{
    const bool ok = SaveFileAtomically(path, [this](wxOutputStream& out) { return WriteFile(out) == 0; });
    if (!ok)
        error = wxString::Format(_("Could not write the report template %s."), path);
    return ok;
}

bool CMetabolicReport::LoadFile(const wxString& path, wxString& error)
{
    // Keeps wxWidgets from logging its own message when opening fails; the caller gets the text in
    // error instead.
    wxLogNull quiet;
    wxFileInputStream file(path);
    if (!file.IsOk())
    {
        error = wxString::Format(_("Could not open the report template %s."), path);
        return false;
    }
    // Reading works on a copy, as ReadFile resets its object before it knows whether the file
    // holds a report.
    CMetabolicReport read(*this);
    bool found = false;
    read.ReadFile(file, &found);
    // A file without a report block leaves the report as it was.
    if (!found)
    {
        error = wxString::Format(_("%s holds no metabolic report template."), path);
        return false;
    }
    // ReadFile cleared this path through CreateDefaultReport and the file has no key for it, so
    // the current one is carried over.
    read.m_logo_image_path = m_logo_image_path;
    *this = read;
    return true;
}

wxString CMetabolicReport::GetSectionHtml(int i, const wxString& imagePath, const wxString& content, int width) const
{
    if (i < 0 || static_cast<size_t>(i) >= m_sections.size())
        return wxString();
    return m_sections[static_cast<size_t>(i)].GetHtml(imagePath, content, width);
}

wxString CMetabolicReport::GetNormativeDataHtml()
{
    return CMetabolicNormativeData::GetWebRowsHtml();
}

wxString MetabolicAddressHtml(const wxString& address)
{
    wxString t = NormalisedBreaks(address);
    // A saved address holds break tags as text; without this step the escape would make them
    // visible on the page.
    t.Replace(wxS("<br>"), wxS("\n"));
    t.Replace(wxS("<BR>"), wxS("\n"));
    // The escape turns the line breaks into <br>.
    return EscapeHtml(t);
}

wxString MetabolicTemplateTextHtml(const wxString& text)
{
    // Escapes everything and then restores the listed tags in their plain form, so a lower-case b
    // tag works, while a capital one or one with attributes stays visible text.
    wxString html = EscapeHtml(text);
    for (const char* tag : {"h1", "h2", "h3", "b", "i", "u"})
    {
        const wxString name = wxString::FromAscii(tag);
        html.Replace(wxS("&lt;") + name + wxS("&gt;"), wxS("<") + name + wxS(">"));
        html.Replace(wxS("&lt;/") + name + wxS("&gt;"), wxS("</") + name + wxS(">"));
    }
    return html;
}

// Leaves html and body open for the caller to close. The thead style lets a browser repeat the
// rows of MetabolicWebHeaderHtml on each printed page.
wxString MetabolicWebPageHead()
{
    return wxS("<!DOCTYPE html>\n<html><head><meta charset='utf-8'>  <meta content='IE=edge' "
               "http-equiv='X-UA-Compatible'>  <meta content='width=device-width, initial-scale=1' name='viewport'>  "
               "<title>Metabolic Results</title>  \n<style> td{word-wrap:break-word;} thead { display: "
               "table-header-group; }tfoot { display: table-footer-group; } </style></head>\n<body>\n");
}

// Writes two header rows of four cells and leaves table and tbody open, so that section rows can
// follow; the caller closes them.
wxString MetabolicWebHeaderHtml(const SMetabolicWebHeader& h)
{
    wxString out = wxS("<table><thead>\n<tr>\n<td style='text-align: center;'><img src='") + EscapeHtml(h.logo_path) +
                   wxS("'></td>\n");
    // The placeholder carries its own break tag and so bypasses the escape.
    const wxString address = h.address.empty() ? _("Your address here<br>") : MetabolicAddressHtml(h.address);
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
