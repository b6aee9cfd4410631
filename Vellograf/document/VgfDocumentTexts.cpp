// Title and value lines of the displayed channels for the journal and AutoFind:
// one field per channel or function, each followed by the export separator, so
// that a spreadsheet receives aligned columns.
#include "document/VgfDocument.h"

#include "foundation/DiagnosticLog.h"
#include "foundation/Folders.h"

#include <wx/intl.h>
#include <wx/utils.h>

// Carriage return plus line feed whatever the platform. GetMenuChannelFnValuesText and both
// Compose functions end their lines with it, so the title and value texts can be joined without
// mixed line ends.
const wxString CVgfDocument::TEXT_LINE_END = wxT("\r\n");

namespace
{
constexpr int WINDOW_MAIN = 0;
constexpr int WINDOW_XY = 3;
constexpr int WINDOW_FFT = 4;

bool UsesAnalysisFunctions(int kind)
{
    return kind == 1 || kind == 2;
}

// Puts the separator after each field, the last one included, so lists appended one after another
// need no joining logic. With "," and the fields A and B the result is "A,B,".
void AppendFields(wxString& out, const std::vector<wxString>& fields, const wxString& sep)
{
    for (const wxString& field : fields)
        out << field << sep;
}
} // namespace

// Builds text from the collected input alone and reads no document state. The main window lists
// channel titles and the FFT window function names. The remaining layouts depend on wide and
// one_row, where either one asks for a single values line for all channels.
wxString CVgfDocument::ComposeTitlesText(int kind, bool wide, const ValueTextInput& in)
{
    const wxString& sep = in.separator;
    wxString out;
    if (kind == WINDOW_MAIN)
    {
        AppendFields(out, in.titles, sep);
        return out + TEXT_LINE_END;
    }
    if (kind == WINDOW_FFT)
    {
        AppendFields(out, in.fn_names, sep);
        return out + TEXT_LINE_END;
    }
    // A window kind without titles gets an empty text, with not even a line end, so the caller
    // adds no blank line to its output.
    if (!UsesAnalysisFunctions(kind) && kind != WINDOW_XY)
        return out;
    if (wide || in.one_row)
    {
        // Line 1 names the channel over each of its function columns, line 2 the functions.
        for (const wxString& title : in.titles)
        {
            // Two channels with three functions give six fields on each line: the first line holds
            // the first title three times, then the second title three times. The XY window puts
            // the function names on this line too, in place of repeated titles.
            if (kind == WINDOW_XY)
                AppendFields(out, in.fn_names, sep);
            else
                for (size_t i = 0; i < in.fn_names.size(); ++i)
                    out << title << sep;
        }
        out << TEXT_LINE_END;
        for (size_t c = 0; c < in.titles.size(); ++c)
            AppendFields(out, in.fn_names, sep);
        return out + TEXT_LINE_END;
    }
    // Heads the title field that ComposeFnValuesText writes at the start of each channel's row.
    // Without it the function names would stand one column too far left.
    if (kind != WINDOW_XY)
        out << _("Title") << sep;
    AppendFields(out, in.fn_names, sep);
    return out + TEXT_LINE_END;
}

// The counterpart of ComposeTitlesText: it must follow the same channel order and function order,
// since both texts are written from separate calls and meet again only in the reader's columns.
wxString CVgfDocument::ComposeFnValuesText(int kind, bool wide, const ValueTextInput& in)
{
    const wxString& sep = in.separator;
    const bool oneLine = wide || in.one_row;
    wxString out;
    if (kind == WINDOW_MAIN)
    {
        for (size_t c = 0; c < in.titles.size(); ++c)
        {
            // A channel without a collected text still gets its field, left blank, so the fields
            // after it keep their places.
            out << in.titles[c] << sep << (c < in.value_texts.size() ? in.value_texts[c] : wxString());
            out << (oneLine ? sep : TEXT_LINE_END);
        }
    }
    else if (UsesAnalysisFunctions(kind))
    {
        for (size_t c = 0; c < in.titles.size(); ++c)
        {
            // In the wide layout the titles stand on the heading line already, so the values
            // follow each other without them.
            if (!wide)
                out << in.titles[c] << sep;
            if (c < in.values.size())
                AppendFields(out, in.values[c], sep);
            if (!oneLine)
                out << TEXT_LINE_END;
        }
    }
    else if (kind == WINDOW_FFT)
    {
        AppendFields(out, in.fft_values, sep);
        return out + TEXT_LINE_END;
    }
    else
    {
        return out; // the XY window has no values line
    }
    // In the layout of one row per channel the loop has ended each line itself. The single line is
    // ended here once, and with no channels the text stays empty.
    if (oneLine && !in.titles.empty())
        out << TEXT_LINE_END;
    return out;
}

// Takes a snapshot of all that the Compose functions need. Titles, value texts and values are
// filled in step, so index c means the same channel in each of the three. Collecting is not
// passive: it has each channel format its value again, even when only the titles are wanted.
CVgfDocument::ValueTextInput CVgfDocument::CollectValueTextInput(int kind, const std::vector<CDisplayChannel*>& channels)
{
    ValueTextInput in;
    const CDisplaySettings& display = m_data_module.GetDisplaySettings();
    in.separator = GetDataSeparator(display.m_data_separator);
    in.one_row = display.m_startup_option3; // the third bit of the start-up options
    const std::vector<FnColumnInfo>* fns = nullptr;
    if (UsesAnalysisFunctions(kind))
        fns = &m_data_module.GetAwinFns();
    else if (kind == WINDOW_XY)
        fns = &m_data_module.GetXYWinFns();
    else if (kind == WINDOW_FFT)
        fns = &m_data_module.GetFFTWinFns();
    if (fns != nullptr)
        for (const FnColumnInfo& fn : *fns)
            in.fn_names.push_back(fn.col_label);
    if (kind == WINDOW_FFT)
        for (const wxString& value : m_data_module.GetFFTResults())
            in.fft_values.push_back(value);
    for (CDisplayChannel* channel : channels)
    {
        in.titles.push_back(channel->GetTitle());
        // Measured now, between the cursors the find or the user put (live while recording).
        channel->FormatFunctionValue(m_data_module.IsAcquiring());
        in.value_texts.push_back(channel->GetValueText());
        wxArrayString values;
        if (UsesAnalysisFunctions(kind) || kind == WINDOW_XY)
            m_data_module.UpdateCursorTimes(*channel, values);
        // Added for every window kind, empty where no function values were asked for, because
        // values[c] has to belong to titles[c].
        in.values.emplace_back(values.begin(), values.end());
    }
    return in;
}

wxString CVgfDocument::GetTitlesText(int windowKind, bool wide)
{
    wxBusyCursor busy;
    const wxString text = ComposeTitlesText(windowKind, wide, CollectValueTextInput(windowKind, CurrentViewChannels()));
    WriteDiagnosticLog(text);
    return text;
}

wxString CVgfDocument::GetFnValuesText(int windowKind, bool wide)
{
    wxBusyCursor busy;
    const wxString text =
        ComposeFnValuesText(windowKind, wide, CollectValueTextInput(windowKind, CurrentViewChannels()));
    WriteDiagnosticLog(text);
    return text;
}

// Text for the one channel the menu was opened on. Without such a channel, or when its number no
// longer finds a display channel, the result is empty.
wxString CVgfDocument::GetMenuChannelFnValuesText(int windowKind)
{
    wxBusyCursor busy;
    if (m_menu_channel < 0)
        return wxString();
    CDisplayChannel* channel = m_data_module.FindDsplChannelByMappedIndex(m_menu_channel);
    if (channel == nullptr)
        return wxString();
    const ValueTextInput in = CollectValueTextInput(windowKind, {channel});
    wxString out;
    // Index 0 exists because exactly one channel was handed to CollectValueTextInput, which adds
    // one title and one value list per channel.
    out << in.titles[0] << in.separator;
    // Kinds 1 to 3 are those for which function values were collected. For other kinds the text
    // ends after the title and its separator, without a line end.
    if (windowKind >= 1 && windowKind <= 3)
    {
        AppendFields(out, in.values[0], in.separator);
        out << TEXT_LINE_END;
    }
    return out;
}

wxArrayString CVgfDocument::GetSweepList()
{
    wxArrayString names;
    for (const COnlineBlock& block : m_data_module.GetBlockList())
        names.Add(block.GetTitle());
    return names;
}
