#include "metabolic/OnlineMCGraphSetupData.h"

#include "foundation/CLocaleTextOutputStream.h"
#include "foundation/DiagnosticLog.h"
#include "foundation/MemberLines.h"

#include <wx/arrstr.h>
#include <wx/intl.h>

#include <cmath>
#include <limits>
#include <string>

// Named apart from the other records' helpers, which share a unity batch.
namespace
{
const wxString GRAPH_BLOCK_BEGIN = wxS("BEGIN_MET_ONLINE_GRAPH_DATA");
const wxString GRAPH_BLOCK_END = wxS("END_MET_ONLINE_SETUP_DATA");
const wxString GRAPH_KEY_TIME_MAX = wxS("MET_GRAPH_TIMEMAX");
const wxString GRAPH_KEY_WIDTH = wxS("MET_GRAPH_WIDTH");
const wxString GRAPH_KEY_AXIS = wxS("MET_YAXIS");
const wxString GRAPH_SEPARATOR = wxS("^");
// A member larger than this is not a graph set-up.
constexpr size_t GRAPH_MAX_BLOCK_BYTES = size_t{4} << 20;

wxString GraphField(const std::vector<wxString>& fields, size_t i)
{
    return i < fields.size() ? fields[i].Strip(wxString::both) : wxString();
}

// An unsigned decimal; anything else (a sign, letters, too large) reads as 0.
int32_t GraphUnsigned(const wxString& text)
{
    int32_t value = 0;
    return ParseLeadingInt(text, value) && value >= 0 ? value : 0;
}

// A C-locale decimal that a float holds; anything else reads as 0.
float GraphFloat(const wxString& text)
{
    double value = 0.0;
    if (!ParseMemberDouble(text, value) || std::fabs(value) > std::numeric_limits<float>::max())
        return 0.0f;
    return static_cast<float>(value);
}

bool IsGraphLine(const wxString& line, const wxString& key)
{
    return line.Strip(wxString::both) == key;
}
} // namespace

bool YAxisEntry::operator==(const YAxisEntry& other) const
{
    return m_title == other.m_title && m_top == other.m_top && m_bottom == other.m_bottom &&
           m_colour == other.m_colour && m_variable == other.m_variable;
}

void COnlineMCGraphSetupData::Reset()
{
    m_axes.clear();
    m_time_max = DEFAULT_TIME_MAX;
    m_graph_width = DEFAULT_GRAPH_WIDTH;
}

bool COnlineMCGraphSetupData::operator==(const COnlineMCGraphSetupData& other) const
{
    return m_axes == other.m_axes && m_time_max == other.m_time_max && m_graph_width == other.m_graph_width;
}

int COnlineMCGraphSetupData::WriteFile(wxOutputStream& stream) const
{
    if (!stream.IsOk())
    {
        if (IsDiagnosticLogOn())
            WriteDiagnosticLog(wxS("COnlineMCGraphSetupData::WriteFile: Error creating file\n"));
        return WRITE_FAILED;
    }
    wxCLocaleTextOutputStream out(stream, wxEOL_DOS, wxConvUTF8);
    out << GRAPH_BLOCK_BEGIN << "\n";
    out << GRAPH_KEY_TIME_MAX << GRAPH_SEPARATOR << m_time_max << "\n";
    out << GRAPH_KEY_WIDTH << GRAPH_SEPARATOR << m_graph_width << "\n";
    for (const YAxisEntry& axis : m_axes)
    {
        // A "^" or a line end in the title would shift or split the line.
        out << GRAPH_KEY_AXIS << GRAPH_SEPARATOR << wxCLocaleTextOutputStream::FormatDouble(axis.m_top) << GRAPH_SEPARATOR
            << wxCLocaleTextOutputStream::FormatDouble(axis.m_bottom) << GRAPH_SEPARATOR << axis.m_variable << GRAPH_SEPARATOR
            << axis.m_colour.GetAsString(wxC2S_HTML_SYNTAX) << GRAPH_SEPARATOR << OneLineField(axis.m_title, GRAPH_SEPARATOR)
            << "\n";
    }
    out << GRAPH_BLOCK_END << "\n";
    return stream.IsOk() ? 0 : WRITE_FAILED;
}

int COnlineMCGraphSetupData::ReadFile(wxInputStream& stream, wxString* error)
{
    Reset();
    if (!stream.IsOk())
    {
        if (error)
            *error = _("the online graph set-up cannot be read");
        return READ_FAILED;
    }
    std::string bytes;
    char buffer[4096];
    while (stream.IsOk() && !stream.Eof())
    {
        stream.Read(buffer, sizeof buffer);
        bytes.append(buffer, stream.LastRead());
        if (bytes.size() > GRAPH_MAX_BLOCK_BYTES)
        {
            if (error)
                *error = _("the online graph set-up is too large");
            return DAMAGED;
        }
        if (stream.LastRead() == 0)
            break;
    }
    const wxString text = wxString::FromUTF8(bytes.data(), bytes.size());
    if (text.empty() && !bytes.empty())
    {
        if (error)
            *error = _("the online graph set-up is not UTF-8 text");
        return DAMAGED;
    }
    wxArrayString lines;
    for (wxString line : wxSplit(text, '\n', '\0'))
    {
        if (line.EndsWith(wxS("\r")))
            line.RemoveLast();
        lines.Add(line);
    }
    return ReadLines(lines, error);
}

int COnlineMCGraphSetupData::ReadLines(const wxArrayString& lines, wxString* error)
{
    Reset();
    const auto damaged = [&](const wxString& why) {
        Reset();
        if (error)
            *error = why;
        return DAMAGED;
    };
    size_t i = 0;
    while (i < lines.size() && lines[i].Strip(wxString::both).empty())
        ++i;
    // An empty member is what older documents hold: the defaults.
    if (i == lines.size())
        return 0;
    if (!IsGraphLine(lines[i], GRAPH_BLOCK_BEGIN))
        return damaged(wxString::Format(_("the online graph set-up does not begin with \"%s\""), GRAPH_BLOCK_BEGIN));
    // Keys are whole first fields and the end a whole line: a title holding a
    // key can neither start an entry nor end the block.
    for (++i; i < lines.size(); ++i)
    {
        const wxString& line = lines[i];
        if (IsGraphLine(line, GRAPH_BLOCK_END))
            return 0;
        const std::vector<wxString> f = SplitFields(line, wxT('^'));
        const wxString key = GraphField(f, 0);
        if (key == GRAPH_KEY_TIME_MAX)
            m_time_max = GraphUnsigned(GraphField(f, 1));
        else if (key == GRAPH_KEY_WIDTH)
            m_graph_width = GraphUnsigned(GraphField(f, 1));
        else if (key == GRAPH_KEY_AXIS)
        {
            if (m_axes.size() >= MAX_AXES)
                return damaged(wxString::Format(_("the online graph set-up holds more than %d axes"),
                                                static_cast<int>(MAX_AXES)));
            YAxisEntry axis;
            axis.m_top = GraphFloat(GraphField(f, 1));
            axis.m_bottom = GraphFloat(GraphField(f, 2));
            axis.m_variable = GraphUnsigned(GraphField(f, 3));
            // A colour the parser refuses leaves the entry black.
            wxColour colour;
            if (colour.Set(GraphField(f, 4)))
                axis.m_colour = colour;
            // The title as written: blanks inside it and at its ends belong to it.
            axis.m_title = f.size() > 5 ? f[5] : wxString();
            m_axes.push_back(axis);
        }
    }
    return damaged(wxString::Format(_("the online graph set-up ends before \"%s\""), GRAPH_BLOCK_END));
}
