/*
 * Writes an experiment's settings as lines of text led by key words and reads them back into the
 * same fields. The helpers in the unnamed namespace each handle one text shape (column list,
 * calculation set, begin/end block, run of records), and the class methods call them in file
 * order. Readers share one CMemberText that moves forward, so a block must be read in the order in
 * which it was written. A reader returns at the first failure and may have replaced some fields by
 * then, so a snapshot is fit for use only when its reads returned Ok. Comparison reuses the
 * writers.
 */
#include "datamodule/ExperimentSettings.h"

#include "eeg/BuiltInMontages.h"
#include "eeg/EEGSettings.h"

#include "foundation/ByteOutputStream.h"
#include "foundation/CLocaleTextOutputStream.h"
#include "foundation/MemberLines.h"
#include "foundation/ResultCodes.h"

#include <wx/intl.h>
#include <wx/mstream.h>

#include <algorithm>
#include <cmath>

namespace {

// A member whose content must not be used: an absurd count or an overlong list.
constexpr int32_t ERR_DAMAGED = vgf::ERR_CHANNEL_INFO_UNAVAILABLE;

// Key words around one column list: count stands before the number of columns, end on the line
// after the last column. Reader and writer share them, so a changed word no longer matches text
// already saved.
struct FnListKeys
{
    const char* count;
    const char* end;
};
constexpr FnListKeys AWIN_KEYS{"NUM_AWIN_FN_STRUCT", "AWIN_FN_STRUCT_END"};
constexpr FnListKeys XYWIN_KEYS{"NUM_XYWIN_FN_STRUCT", "XYWIN_FN_STRUCT_END"};
constexpr FnListKeys FFTWIN_KEYS{"NUM_FFTWIN_FN_STRUCT", "FFTWIN_FN_STRUCT_END"};
constexpr FnListKeys ONLINEXY_KEYS{"NUM_ONLINEXY_FN_STRUCT", "ONLINEXY_FN_STRUCT_END"};

// Key words of one online calculation set. The header line carries three integers, the next four
// keys each open a line of numbers, and end closes the set.
struct SetKeys
{
    const char* header;
    const char* channels;
    const char* parameters;
    const char* widths;
    const char* used;
    const char* end;
};
constexpr SetKeys PVLOOP_KEYS{"NUM_ONLINE_PVLOOP_STRUCT", "NUM_ONLINE_PVLOOP_CH_VCTR", "NUM_ONLINE_PVLOOP_PARAM_VCTR",
                              "NUM_ONLINE_PVLOOP_WIDTH_VCTR", "NUM_ONLINE_PVLOOP_VALUES_USED_VCTR",
                              "ONLINE_PVLOOP_STRUCT_END"};
// The blood-pressure sets share these keys. Only the header differs between them, through the
// suffix that BpHeader adds, so a set's vector lines can be told apart only by the header before
// them.
constexpr SetKeys BP_KEYS{"NUM_ONLINE_BP_STRUCT", "NUM_ONLINE_BP_CH_VCTR", "NUM_ONLINE_BP_PARAM_VCTR",
                          "NUM_ONLINE_BP_WIDTH_VCTR", "NUM_ONLINE_BP_VALUES_USED_VCTR", "ONLINE_BP_STRUCT_END"};
constexpr SetKeys METABOLIC_KEYS{"NUM_ONLINE_METABOLIC_STRUCT", "NUM_ONLINE_METABOLIC_CH_VCTR",
                                 "NUM_ONLINE_METABOLIC_PARAM_VCTR", "NUM_ONLINE_METABOLIC_WIDTH_VCTR",
                                 "NUM_ONLINE_METABOLIC_VALUES_USED_VCTR", "ONLINE_METABOLIC_STRUCT_END"};
constexpr SetKeys MIXING_KEYS{"NUM_ONLINE_MIXING_CHAMBER_STRUCT", "NUM_ONLINE_MIXING_CHAMBER_CH_VCTR",
                              "NUM_ONLINE_MIXING_CHAMBER_PARAM_VCTR", "NUM_ONLINE_MIXING_CHAMBER_WIDTH_VCTR",
                              "NUM_ONLINE_MIXING_CHAMBER_VALUES_USED_VCTR", "ONLINE_MIXING_CHAMBER_STRUCT_END"};
constexpr SetKeys OSB_KEYS{"NUM_ONLINE_OSB_STRUCT", "NUM_ONLINE_OSB_CH_VCTR", "NUM_ONLINE_OSB_PARAM_VCTR",
                           "NUM_ONLINE_OSB_WIDTH_VCTR", "NUM_ONLINE_OSB_VALUES_USED_VCTR", "ONLINE_OSB_STRUCT_END"};
constexpr SetKeys RARA_KEYS{"NUM_ONLINE_RARA_STRUCT", "NUM_ONLINE_RARA_CH_VCTR", "NUM_ONLINE_RARA_PARAM_VCTR",
                            "NUM_ONLINE_RARA_WIDTH_VCTR", "NUM_ONLINE_RARA_VALUES_USED_VCTR", "ONLINE_RARA_STRUCT_END"};

// The largest size_t, so a test such as "size < usedLimit" holds for any real list and nothing is
// cut off.
constexpr size_t NO_LIMIT = static_cast<size_t>(-1);

const char* const OFFLINE_BEGIN = "BEGIN_OFFLINE_ANALYSIS_SETTINGS";
const char* const OFFLINE_END = "END_OFFLINE_ANALYSIS_SETTINGS";

// Failure for a list or record over its limit; what is the key word, or a plain word for a whole
// member, that the message shows.
CSettingsFileResult TooLong(const char* what)
{
    return CSettingsFileResult::Error(ERR_DAMAGED, wxString::Format("the list \"%s\" is too long", what));
}

// Trims the left side only. The copy is needed because Trim changes the string it is called on.
wxString TrimLeading(const wxString& text)
{
    wxString copy(text);
    return copy.Trim(false);
}

// Fields split at any of the separators, empty fields counting.
std::vector<wxString> SplitAtAny(const wxString& line, const wxString& separators)
{
    // Starts with one empty field, so a line without separators yields one field and an empty line
    // yields one empty field. With ";," as separators, "a;b,,c" gives "a", "b", "" and "c".
    std::vector<wxString> fields(1);
    for (const wxUniChar c : line)
    {
        if (separators.Find(c) != wxNOT_FOUND)
            fields.emplace_back();
        else
            fields.back() += c;
    }
    return fields;
}

// A field's leading integer, 0 when it has none.
int32_t LeadingIntOrZero(const wxString& text)
{
    // Zeroed again on failure, so the result does not depend on what a failed parse leaves in
    // value.
    int32_t value = 0;
    if (!ParseLeadingInt(text, value))
        value = 0;
    return value;
}

// Writes the count line, one "group, index, width, label, " line per column and the end line. The
// blank after each comma ends up in front of the label, which is why ReadFnList trims the label's
// left side.
void WriteFnList(wxCLocaleTextOutputStream& out, const FnListKeys& keys, const std::vector<FnColumnInfo>& list)
{
    out << keys.count << " " << static_cast<int32_t>(list.size()) << "\n";
    for (const FnColumnInfo& column : list)
        out << column.fn_group << ", " << column.fn_index << ", " << column.col_width << ", " << column.col_label
            << ", \n";
    out << keys.end << " \n";
}

// Replaces the list when its count key is found. A missing key is no failure and leaves the list
// as it was, while an announced count of 0 empties it.
CSettingsFileResult ReadFnList(CMemberText& in, const FnListKeys& keys, std::vector<FnColumnInfo>& list)
{
    if (!in.FindWord(keys.count))
        return {};
    const int32_t count = in.ReadInt();
    // Checked before the list is cleared, so a refused count leaves the old columns in place.
    // 100000 is still accepted.
    if (count < 0 || count > CExperimentSettings::MAX_LIST_ENTRIES)
        return CSettingsFileResult::Error(
            ERR_DAMAGED, wxString::Format("\"%s\" announces %d columns", keys.count, static_cast<int>(count)));
    list.clear();
    // The announced count is an upper bound. With 3 announced but only two lines before the end
    // key, the list gets two columns.
    for (int32_t i = 0; i < count && !in.AtEnd(); ++i)
    {
        const wxString line = in.ReadLine();
        if (line.Contains(keys.end))
            break;
        const std::vector<wxString> fields = SplitFields(line, ',');
        FnColumnInfo column;
        // Fields missing at the end of a short line become 0 or an empty label, so the line "2, 5"
        // gives group 2, index 5, width 0 and no label.
        column.fn_group = fields.size() > 0 ? LeadingIntOrZero(fields[0]) : 0;
        column.fn_index = fields.size() > 1 ? LeadingIntOrZero(fields[1]) : 0;
        column.col_width = fields.size() > 2 ? LeadingIntOrZero(fields[2]) : 0;
        column.col_label = fields.size() > 3 ? TrimLeading(fields[3]) : wxString();
        list.push_back(column);
    }
    return {};
}

// Writes the header line with its three integers, then one line for each vector and the end line.
// The header is passed apart from keys because the blood-pressure sets number theirs. An empty
// vector still gets its key line, which makes ReadSet empty that vector instead of keeping old
// values.
void WriteSet(wxCLocaleTextOutputStream& out, const SetKeys& keys, const wxString& header,
              const CKymOnlineCalcData& set, size_t usedLimit)
{
    out << header << " " << set.m_kind << ", " << set.m_exportMode << ", " << set.m_window << "\n";
    out << keys.channels << ", ";
    for (int32_t channel : set.m_channels)
        out << channel << ", ";
    out << "\n" << keys.parameters << ", ";
    for (double parameter : set.m_parameters)
    {
        out.WriteDouble(parameter);
        out << ", ";
    }
    out << "\n" << keys.widths << ", ";
    for (int32_t width : set.m_columnWidths)
        out << width << ", ";
    out << "\n" << keys.used << ", ";
    // Selected results beyond usedLimit are left out, the same cut that ReadSet makes.
    for (size_t i = 0; i < set.m_selectedResults.size() && i < usedLimit; ++i)
        out << set.m_selectedResults[i] << ", ";
    out << "\n" << keys.end << " \n";
}

// The number pieces of a vector line (its key skipped).
std::vector<wxString> VectorPieces(const wxString& line)
{
    // The comma is a separator as well as the blank, so the key comes off without its comma.
    // "NUM_ONLINE_BP_WIDTH_VCTR, 50, 60, " splits into the key, "50" and "60", and the two numbers
    // remain.
    std::vector<wxString> pieces = SplitTokens(line, wxT(", \t\r\n"));
    if (!pieces.empty())
        pieces.erase(pieces.begin());
    return pieces;
}

// Reads the set after its header key when found; false when not found.
CSettingsFileResult ReadSet(CMemberText& in, const SetKeys& keys, const wxString& header, CKymOnlineCalcData& set,
                            size_t widths, size_t usedLimit, bool& found)
{
    // When the header is missing the set stays untouched and the result is still Ok; the caller
    // learns of it only through found.
    found = in.FindWord(header);
    if (!found)
        return {};
    set.m_kind = in.ReadInt();
    set.m_exportMode = in.ReadInt();
    set.m_window = in.ReadInt();
    const auto bounded = [](size_t size) { return size <= static_cast<size_t>(CExperimentSettings::MAX_LIST_ENTRIES); };
    // The vector lines may come in any order, and a vector whose line is missing keeps its earlier
    // content. Lines without a known key are passed over.
    while (!in.AtEnd())
    {
        const wxString line = in.ReadLine();
        if (line.Contains(keys.end))
            break;
        const std::vector<wxString> pieces = VectorPieces(line);
        // Tested before a vector is cleared. The limit counts pieces, whether or not they parse as
        // numbers.
        if (!bounded(pieces.size()))
            return TooLong(keys.header);
        int32_t integer = 0;
        double number = 0.0;
        if (line.Contains(keys.channels))
        {
            set.m_channels.clear();
            // Pieces that are not numbers are skipped, so the numbers after them move up one
            // place.
            for (const wxString& piece : pieces)
                if (ParseMemberInt(piece, integer))
                    set.m_channels.push_back(integer);
        }
        if (line.Contains(keys.parameters))
        {
            set.m_parameters.clear();
            for (const wxString& piece : pieces)
                if (ParseMemberDouble(piece, number))
                    set.m_parameters.push_back(number);
        }
        if (line.Contains(keys.widths))
        {
            set.m_columnWidths.clear();
            for (const wxString& piece : pieces)
                if (ParseMemberInt(piece, integer))
                    set.m_columnWidths.push_back(integer);
            // Brings the list to exactly the set's column count. For a set of 17, a line with 15
            // widths gets two more of 50, and a line with 20 loses its last three.
            set.m_columnWidths.resize(widths, CExperimentSettings::DEFAULT_COLUMN_WIDTH);
        }
        if (line.Contains(keys.used))
        {
            set.m_selectedResults.clear();
            // Numbers past usedLimit are dropped without a failure.
            for (const wxString& piece : pieces)
                if (ParseMemberInt(piece, integer) && set.m_selectedResults.size() < usedLimit)
                    set.m_selectedResults.push_back(integer);
        }
    }
    return {};
}

// Set 0 has the bare header and the others a suffix, so set 3 is headed "NUM_ONLINE_BP_STRUCT_3".
// Writing and reading both take the header from here and so stay in step.
wxString BpHeader(int set)
{
    return set == 0 ? wxString(BP_KEYS.header) : wxString::Format("%s_%d", BP_KEYS.header, set);
}

// One mark per line, with no quoting. ReadMarks takes each line between the two keys as one mark,
// so an empty mark keeps its place as an empty line.
void WriteMarks(wxCLocaleTextOutputStream& out, const wxArrayString& marks)
{
    out << "BEGIN_MARKS\n";
    for (const wxString& mark : marks)
        out << mark << "\n";
    out << "END_MARKS\n";
}

// Hands every line after one holding beginKey to take, up to one holding
// endKey; at most MAX_LIST_ENTRIES lines.
template <typename Take>
CSettingsFileResult ReadBetween(CMemberText& in, const char* beginKey, const char* endKey, Take&& take)
{
    bool inside = false;
    size_t count = 0;
    while (!in.AtEnd())
    {
        const wxString line = in.ReadLine();
        // The end key is tested before anything else, so it also ends the search when no begin
        // line came before it. Without either key the text is read through to its end.
        if (line.Contains(endKey))
            break;
        if (inside)
        {
            // Counts every line handed over, including those that take then ignores. 100000 lines
            // pass and the next one fails.
            if (++count > static_cast<size_t>(CExperimentSettings::MAX_LIST_ENTRIES))
                return TooLong(beginKey);
            take(line);
        }
        else if (line.Contains(beginKey))
            inside = true;
    }
    return {};
}

// The marks are cleared first, so a text without a marks block leaves an empty list, unlike the
// column lists, which keep their content.
CSettingsFileResult ReadMarks(CMemberText& in, wxArrayString& marks)
{
    marks.Clear();
    return ReadBetween(in, "BEGIN_MARKS", "END_MARKS", [&](const wxString& line) { marks.Add(line); });
}

void WriteEventVector(wxCLocaleTextOutputStream& out, const std::vector<CEvent>& events)
{
    out << "BEGIN_EVENT_VECTOR\n";
    for (const CEvent& event : events)
        event.Write(out);
    out << "END_EVENT_VECTOR\n";
}

// Replaces the events. A line that CEvent::Read refuses is dropped, and the reading goes on with
// the next one.
CSettingsFileResult ReadEventVector(CMemberText& in, std::vector<CEvent>& events)
{
    events.clear();
    return ReadBetween(in, "BEGIN_EVENT_VECTOR", "END_EVENT_VECTOR", [&](const wxString& line) {
        CEvent event;
        if (event.Read(line))
            events.push_back(event);
    });
}

// Reads records that each run from a line holding beginKey to one holding
// endKey, skipping other lines, until a line holding stopKey (not consumed) or
// the end. A record cut off by the end of the text is dropped.
CSettingsFileResult ReadRecords(CMemberText& in, const char* beginKey, const char* endKey, const char* stopKey,
                                std::vector<CStoredTextBlock>& records, bool stopAtOtherLine, bool keysOpenLines = false)
{
    // With keysOpenLines a key counts only at the start of a line. That lets a record hold free
    // text that mentions a key further along the line without being split there.
    const auto has = [keysOpenLines](const wxString& line, const char* key) {
        return keysOpenLines ? CStoredTextBlock::LineOpensWith(line, key) : line.Contains(key);
    };
    while (!in.AtEnd())
    {
        // Only peeked at, so the stop line stays for the caller, and a begin line stays to become
        // the first line of its record.
        const wxString next = in.PeekLine();
        if (has(next, stopKey))
            return {};
        if (!has(next, beginKey))
        {
            // With stopAtOtherLine the first line that opens no record ends the run, and it has
            // been consumed by then. Otherwise such lines are skipped.
            in.ReadLine();
            if (stopAtOtherLine)
                return {};
            continue;
        }
        // Tested before the next record is read, so 100000 records are accepted and the begin line
        // of one more is a failure.
        if (records.size() >= static_cast<size_t>(CExperimentSettings::MAX_LIST_ENTRIES))
            return TooLong(beginKey);
        CStoredTextBlock record;
        // The end key is matched in the same way as the begin key, so both follow keysOpenLines.
        if (!record.ReadUntil(in, endKey, keysOpenLines))
            return {};
        records.push_back(record);
    }
    return {};
}

// Runs one of the Write methods into memory and returns its text. This lets settings be compared
// without a separate comparison for every record type.
wxString WrittenText(const CExperimentSettings& settings,
                     void (CExperimentSettings::*write)(wxCLocaleTextOutputStream&) const)
{
    // Declared outside the inner block, which destroys the text stream before the bytes are taken,
    // so the stream is finished with its output by then.
    CByteOutputStream memory;
    {
        wxCLocaleTextOutputStream out(memory, wxEOL_DOS, wxConvUTF8);
        (settings.*write)(out);
    }
    const std::string& bytes = memory.GetBytes();
    return wxString::FromUTF8(bytes.data(), bytes.size());
}

} // namespace

// ---- the data module's block of "Views.txt"

void CExperimentSettings::WriteViewsBlock(wxCLocaleTextOutputStream& out) const
{
    // This order is the file format. ReadViewsBlock searches forward for the same keys in the same
    // sequence, so a block moved here must be moved there too.
    WriteFnList(out, AWIN_KEYS, m_awin_fns);
    WriteGenPref(out);
    WriteFnList(out, XYWIN_KEYS, m_xywin_fns);
    WriteFnList(out, FFTWIN_KEYS, m_fftwin_fns);
    WriteFnList(out, ONLINEXY_KEYS, m_onlinexy_fns);
    // The times stand on the begin line itself, separated by tabs, and the reader takes them from
    // that one line.
    out << "DISPLAY_TIMES_SAVED_BEGIN \t";
    for (double time : m_saved_display_times)
    {
        out.WriteDouble(time);
        out << "\t ";
    }
    out << "\n";
    out << "DISPLAY_TIMES_SAVED_END \n";
    WriteSet(out, PVLOOP_KEYS, PVLOOP_KEYS.header, m_pvloop_calc, NO_LIMIT);
    WriteSet(out, BP_KEYS, BpHeader(0), m_bp_calc[0], BP_SIZE);
    WriteSet(out, METABOLIC_KEYS, METABOLIC_KEYS.header, m_metabolic_calc, METABOLIC_SIZE);
    WriteSet(out, MIXING_KEYS, MIXING_KEYS.header, m_mixing_chamber_calc, MIXING_CHAMBER_SIZE);
    WriteSet(out, OSB_KEYS, OSB_KEYS.header, m_osb_calc, OSB_SIZE);
    out << OFFLINE_BEGIN << " \n";
    m_offline_calc.Write(out);
    out << OFFLINE_END << " \n";
    // Sets 1 to 7 come after the offline block, apart from set 0, and the reader follows the same
    // split.
    for (int n = 1; n < BP_SET_COUNT; ++n)
        WriteSet(out, BP_KEYS, BpHeader(n), m_bp_calc[n], BP_SIZE);
    m_stim_resp_imu_settings.Write(out);
    WriteSet(out, RARA_KEYS, RARA_KEYS.header, m_rara_calc, RARA_SIZE);
    out << "END_FILE\n";
}

// Reads in the order of WriteViewsBlock and returns at the first failure, leaving the fields read
// before it already replaced. A calculation set that is not found is no failure.
CSettingsFileResult CExperimentSettings::ReadViewsBlock(CMemberText& in)
{
    CSettingsFileResult result = ReadFnList(in, AWIN_KEYS, m_awin_fns);
    if (!result.Ok())
        return result;
    result = ReadGenPref(in);
    if (!result.Ok())
        return result;
    for (const auto& [keys, list] : {std::pair{XYWIN_KEYS, &m_xywin_fns}, std::pair{FFTWIN_KEYS, &m_fftwin_fns},
                                     std::pair{ONLINEXY_KEYS, &m_onlinexy_fns}})
    {
        result = ReadFnList(in, keys, *list);
        if (!result.Ok())
            return result;
    }

    wxString line;
    if (in.FindLine("DISPLAY_TIMES_SAVED_BEGIN", line))
    {
        m_saved_display_times.clear();
        std::vector<wxString> pieces = SplitTokens(line, wxT(" \t\r\n"));
        if (pieces.size() > static_cast<size_t>(MAX_LIST_ENTRIES))
            return TooLong("DISPLAY_TIMES_SAVED_BEGIN");
        // Piece 0 is the key, so the times start at 1. The key counts toward the size tested
        // above, which leaves room for 99999 times. Pieces that do not parse are skipped.
        for (size_t i = 1; i < pieces.size(); ++i)
        {
            double value = 0.0;
            if (ParseMemberDouble(pieces[i], value))
                m_saved_display_times.push_back(value);
        }
    }

    bool found = false;
    result = ReadSet(in, PVLOOP_KEYS, PVLOOP_KEYS.header, m_pvloop_calc, PVLOOP_WIDTHS, NO_LIMIT, found);
    if (!result.Ok())
        return result;
    // Fewer than three parameters are replaced as a whole, not topped up: a set read with only
    // {2.0} becomes {1.0, 60.0, 50.0}. A set that was not found is left alone.
    if (found && m_pvloop_calc.m_parameters.size() < 3)
        m_pvloop_calc.m_parameters = {1.0, 60.0, 50.0};
    struct SetRead
    {
        const SetKeys* keys;
        CKymOnlineCalcData* set;
        size_t size;
    };
    // Listed in the order in which the sets are written, since the search only goes forward. Each
    // size serves both as the number of widths and as the limit of selected results.
    for (const SetRead& read : {SetRead{&BP_KEYS, &m_bp_calc[0], BP_SIZE},
                                SetRead{&METABOLIC_KEYS, &m_metabolic_calc, METABOLIC_SIZE},
                                SetRead{&MIXING_KEYS, &m_mixing_chamber_calc, MIXING_CHAMBER_SIZE},
                                SetRead{&OSB_KEYS, &m_osb_calc, OSB_SIZE}})
    {
        const wxString header = read.keys == &BP_KEYS ? BpHeader(0) : wxString(read.keys->header);
        result = ReadSet(in, *read.keys, header, *read.set, read.size, read.size, found);
        if (!result.Ok())
            return result;
    }

    // The offline-analysis records are kept as written: taken only when the
    // block is complete.
    if (in.FindWord(OFFLINE_BEGIN))
    {
        // Moves past the rest of the begin line, which would otherwise become the first line of
        // the records.
        in.FinishLine();
        CStoredTextBlock records;
        if (records.ReadUntil(in, OFFLINE_END))
        {
            wxArrayString lines = records.GetLines();
            // ReadUntil stores the end line as the last line. It is removed because
            // WriteViewsBlock writes that line itself, and keeping it would add one more at each
            // save.
            lines.RemoveAt(lines.size() - 1);
            m_offline_calc.SetLines(lines);
        }
        else if (records.GetLines().size() >= CStoredTextBlock::MAX_LINES)
            return TooLong(OFFLINE_BEGIN);
    }

    // Set anew on each pass, so after the loop it tells whether the last set, number 7, was found.
    // Only then is the reading position known to be where the kept blocks begin.
    bool lastBpFound = false;
    for (int n = 1; n < BP_SET_COUNT; ++n)
    {
        result = ReadSet(in, BP_KEYS, BpHeader(n), m_bp_calc[n], BP_SIZE, BP_SIZE, found);
        if (!result.Ok())
            return result;
        lastBpFound = found;
    }

    // The stimulus-response and IMU blocks stand between the last
    // blood-pressure set and the closed-chamber set.
    if (lastBpFound)
    {
        CStoredTextBlock between;
        bool complete = false;
        while (!in.AtEnd())
        {
            // Peeking leaves the header line in the text for the ReadSet call at the end of this
            // method.
            const wxString next = in.PeekLine();
            if (next.Contains(RARA_KEYS.header))
            {
                complete = true;
                break;
            }
            // Reaching the end of the block, or of the text, before the next set's header leaves
            // complete false. The lines gathered so far are then discarded and the earlier
            // settings stay.
            if (next.Contains("END_FILE"))
                break;
            if (between.GetLines().size() >= CStoredTextBlock::MAX_LINES)
                return TooLong("BEGIN_StimRespMeasurementSettings");
            between.AddLine(in.ReadLine());
        }
        if (complete)
            m_stim_resp_imu_settings = between;
    }
    return ReadSet(in, RARA_KEYS, RARA_KEYS.header, m_rara_calc, RARA_SIZE, RARA_SIZE, found);
}

// ---- settings-text tail

void CExperimentSettings::WriteGenPref(wxCLocaleTextOutputStream& out) const
{
    WriteMarks(out, m_preset_marks);
    WriteSweepGroups(out, m_sweep_groups);
}

// Both lists are replaced, not merged: marks and sweep groups are emptied even when their blocks
// are missing.
CSettingsFileResult CExperimentSettings::ReadGenPref(CMemberText& in)
{
    CSettingsFileResult result = ReadMarks(in, m_preset_marks);
    if (!result.Ok())
        return result;
    m_sweep_groups.clear();
    wxString line;
    if (!in.FindLine("BEGIN_SWEEP_GROUPS", line))
        return {};
    while (!in.AtEnd())
    {
        CSweepGroup group;
        // The first line that is not a sweep group ends the list, so no end key has to be known
        // here. That line is consumed.
        if (!group.ReadLine(in.ReadLine()))
            break;
        if (m_sweep_groups.size() >= static_cast<size_t>(MAX_LIST_ENTRIES))
            return TooLong("BEGIN_SWEEP_GROUPS");
        m_sweep_groups.push_back(group);
    }
    return {};
}

// ---- "out_seq.txt" and "event.txt"

void CExperimentSettings::WriteSequences(wxCLocaleTextOutputStream& out) const
{
    // The reader searches straight for the states block and does not look at this number.
    out << "VERSION:\t" << static_cast<int32_t>(4) << "\n";
    out << "BEGIN_STATES\n";
    for (const auto& [key, state] : m_output_states)
        out << state.m_kind << ",\t" << state.m_index << ",\t" << state.m_name << ",\t" << state.m_value << ",\t"
            << state.m_aux << "\n";
    out << "END_STATES\n";
    for (const CStoredTextBlock& sequence : m_output_sequences)
        sequence.Write(out);
    out << "END_ALL_SEQUENCES\n";
    // The event text forms the tail, including the closing "END_FILE", so no end line is written
    // here.
    WriteEvents(out);
}

CSettingsFileResult CExperimentSettings::ReadSequences(CMemberText& in)
{
    // Output states are merged into the catalogue: states the member does not
    // name keep their values.
    wxString line;
    if (in.FindLine("BEGIN_STATES", line))
    {
        size_t count = 0;
        while (!in.AtEnd())
        {
            line = in.ReadLine();
            if (line.Contains("END_STATES"))
                break;
            // Counts lines, including those skipped further down, so the limit bounds the work as
            // well as the number of states.
            if (++count > static_cast<size_t>(MAX_LIST_ENTRIES))
                return TooLong("BEGIN_STATES");
            // Either separator is accepted, although WriteSequences writes commas. Tabs after the
            // commas stay in the fields, hence the trimming of name and value.
            const std::vector<wxString> fields = SplitAtAny(line, wxT(";,"));
            COutputState state;
            int32_t value = 0;
            // A field that is missing or has no leading number leaves the default of a new
            // COutputState.
            if (fields.size() > 0 && ParseLeadingInt(fields[0], value))
                state.m_kind = value;
            if (fields.size() > 1 && ParseLeadingInt(fields[1], value))
                state.m_index = value;
            if (fields.size() > 2)
                state.m_name = TrimLeading(fields[2]);
            if (fields.size() > 3)
                state.m_value = TrimLeading(fields[3]);
            if (fields.size() > 4 && ParseLeadingInt(fields[4], value))
                state.m_aux = value;
            // For kind 49 the name and value from the file are not used: index 0 gets the text in
            // the language now in use, and any other index is turned into -1 before the validity
            // check below.
            if (state.m_kind == 49)
            {
                if (state.m_index != 0)
                    state.m_index = -1;
                else
                    state.m_name = state.m_value = wxGetTranslation("Enable Gazepoint Messages");
            }
            // An index of 1000 or more, or a kind whose key overflows, would land
            // on another state's key.
            if (!state.IsValid() || state.m_index >= 1000 || state.m_kind > INT32_MAX / 1000 - 1 ||
                state.m_kind == 32)
                continue;
            // Skips a value that is just the numbered default name in the current language, such
            // as "Sound3.wav" for index 2 in English, so the catalogue's own entry stays.
            if (state.m_kind == 41 &&
                state.m_value == wxString::Format("%s%d.wav", wxGetTranslation("Sound"), state.m_index + 1))
                continue;
            // A state with the same key is overwritten, so of two lines for one state the later
            // wins.
            m_output_states[state.Key()] = state;
        }
    }
    m_output_sequences.clear();
    // The run ends at the first line that opens no sequence, which in text from WriteSequences is
    // "END_ALL_SEQUENCES". That line is consumed, and the event part follows directly.
    CSettingsFileResult result =
        ReadRecords(in, "BEGIN_SEQUENCE", "END_SEQUENCE", "\x01", m_output_sequences, true);
    if (!result.Ok())
        return result;
    return ReadEvents(in);
}

void CExperimentSettings::WriteEvents(wxCLocaleTextOutputStream& out) const
{
    WriteMarks(out, m_preset_marks);
    WriteEventVector(out, m_events);
    out << "END_FILE\n";
}

// Serves the event text on its own and as the tail of the sequences. The preset marks are also
// part of WriteGenPref's text, so the text read last decides them.
CSettingsFileResult CExperimentSettings::ReadEvents(CMemberText& in)
{
    CSettingsFileResult result = ReadMarks(in, m_preset_marks);
    if (!result.Ok())
        return result;
    return ReadEventVector(in, m_events);
}

// ---- "eeg_montage.txt"

void CExperimentSettings::WriteEEG(wxCLocaleTextOutputStream& out) const
{
    // Only the user's montages are written; the built-in ones are made anew.
    int32_t userCount = 0;
    for (const CEEGMontage& montage : m_montages)
        userCount += montage.IsUserMontage() ? 1 : 0;
    // The current montage is an index into the whole list, built-in montages included, while the
    // count covers the user's montages only.
    out << "BEGIN_ACQUISITION_EEG_SETTINGS:\t" << m_current_montage << "\t" << userCount << "\n";
    for (const CEEGMontage& montage : m_montages)
        if (montage.IsUserMontage())
            WriteEEGMontageSettings(montage, out, m_eeg_reference_channel);
    out << "END_ACQUISITION_EEG_SETTINGS:\n";
    out << "BEGIN_ACQUISITION_ERP_TOPOGRAPHIC_SETTINGS:\t" << m_erp_topographic_index << "\n";
    for (int row = 0; row < 2; ++row)
    {
        for (int i = 0; i < 4; ++i)
        {
            // Two rows of four: row 0 holds elements 0 to 3 and row 1 elements 4 to 7, so row 1,
            // column 2 is element 6.
            const float value = m_erp_topographic_values[row * 4 + i];
            // Whole numbers only; a value beyond 32 bits is written at the limit.
            const double clamped = std::isfinite(value) ? std::clamp<double>(std::trunc(value), INT32_MIN, INT32_MAX) : 0.0;
            if (i > 0)
                out << "\t";
            // The cast is defined because the value is finite and within range by now: 12.9 is
            // written as 12, -2.7 as -2 and NaN as 0.
            out << static_cast<int32_t>(clamped);
        }
        out << "\n";
    }
    out << "END_ACQUISITION_ERP_TOPOGRAPHIC_SETTINGS:\n";
}

// Looks for the two blocks in whatever order they come. A missing block leaves its fields as they
// were.
CSettingsFileResult CExperimentSettings::ReadEEG(CMemberText& in)
{
    while (!in.AtEnd())
    {
        const wxString line = in.ReadLine();
        if (line.Contains("BEGIN_ACQUISITION_EEG_SETTINGS"))
        {
            const std::vector<wxString> tokens = SplitTokens(line, wxT(" \t\r\n"));
            // Kept aside until the user's montages have been appended, since it may point at one
            // of them. An index outside the finished list becomes 0.
            const int32_t current = tokens.size() > 1 ? LeadingIntOrZero(tokens[1]) : 0;
            const int32_t count = tokens.size() > 2 ? LeadingIntOrZero(tokens[2]) : 0;
            // Starting again from the built-in montages keeps a second read from adding the user's
            // montages twice, and puts them after the built-in ones, as the index expects.
            ResetToBuiltInMontages(m_montages);
            // The count only says whether montages follow; the blocks decide how many.
            if (count > 0)
            {
                // Lets the montage reader draw lines from this same text, so that reading goes on
                // here from where it stopped.
                const CEEGLineSource next = [&in](wxString& text) {
                    if (in.AtEnd())
                        return false;
                    text = in.ReadLine();
                    return true;
                };
                CEEGMontage scratch;
                int32_t read = 0;
                while (ReadEEGMontageSettings(scratch, next, m_eeg_reference_channel))
                {
                    // The built-in montages are already in the list, so one found in the text is
                    // passed over and not counted.
                    if (!scratch.IsUserMontage())
                        continue;
                    if (++read > MAX_LIST_ENTRIES)
                        return TooLong("BEGIN_ACQUISITION_EEG_SETTINGS");
                    m_montages.push_back(scratch);
                }
            }
            // The current montage indexes the montage list.
            m_current_montage = current >= 0 && static_cast<size_t>(current) < m_montages.size() ? current : 0;
        }
        else if (line.Contains("BEGIN_ACQUISITION_ERP_TOPOGRAPHIC_SETTINGS"))
        {
            const std::vector<wxString> tokens = SplitTokens(line, wxT(" \t\r\n"));
            m_erp_topographic_index = tokens.size() > 1 ? LeadingIntOrZero(tokens[1]) : 0;
            // The display kind indexes the four kinds' values.
            if (m_erp_topographic_index < 0 || m_erp_topographic_index >= EEG_DISPLAY_KIND_COUNT)
                m_erp_topographic_index = EEG_DISPLAY_KIND_POWER;
            for (int row = 0; row < 2; ++row)
            {
                const wxString values = in.ReadLine();
                // An end line in place of a row finishes the reading, and the values not yet
                // reached keep what they had.
                if (values.Contains("END_ACQUISITION_ERP_TOPOGRAPHIC_SETTINGS"))
                    return {};
                const std::vector<wxString> pieces = SplitTokens(values, wxT(" \t\r\n"));
                // Takes at most four numbers from a row; a shorter row leaves the remaining values
                // unchanged. A piece without a leading integer sets its value to 0.
                for (size_t i = 0; i < 4 && i < pieces.size(); ++i)
                    m_erp_topographic_values[row * 4 + i] = static_cast<float>(LeadingIntOrZero(pieces[i]));
            }
        }
    }
    return {};
}

// ---- "macro.txt"

void CExperimentSettings::WriteMacros(wxCLocaleTextOutputStream& out) const
{
    // The count comes third on this line, after the key and the 1, which is where ReadMacros looks
    // for it.
    out << "BEGIN_ALL_MACRO_SETTINGS:\t" << static_cast<int32_t>(1) << "\t" << static_cast<int32_t>(m_macros.size())
        << "\n";
    for (const CStoredTextBlock& macro : m_macros)
        macro.Write(out);
    out << "END_ALL_MACRO_SETTINGS:\n";
}

CSettingsFileResult CExperimentSettings::ReadMacros(CMemberText& in)
{
    while (!in.AtEnd())
    {
        const wxString line = in.ReadLine();
        // Also ends the loop after the records have been read, because ReadRecords leaves this
        // line unconsumed.
        if (CStoredTextBlock::LineOpensWith(line, "END_ALL_MACRO_SETTINGS"))
            break;
        if (!CStoredTextBlock::LineOpensWith(line, "BEGIN_ALL_MACRO_SETTINGS"))
            continue;
        const std::vector<wxString> tokens = SplitTokens(line, wxT(" \t\r\n"));
        // Only tells whether records follow. How many are taken depends on the records themselves.
        const int32_t count = tokens.size() > 2 ? LeadingIntOrZero(tokens[2]) : 0;
        // Cleared once the begin line is seen, so a count of 0 empties the list, while a text
        // without that line keeps the macros.
        m_macros.clear();
        if (count >= 1)
        {
            // A macro's lines hold the user's texts: only a line that begins with a
            // key is one.
            CSettingsFileResult result = ReadRecords(in, "BEGIN_MACRO_VECTOR_SETTINGS", "END_MACRO_VECTOR_SETTINGS",
                                                     "END_ALL_MACRO_SETTINGS", m_macros, false, true);
            if (!result.Ok())
                return result;
        }
    }
    return {};
}

// ---- "metabolic_protocol.txt"

void CExperimentSettings::WriteMetabolicProtocols(wxCLocaleTextOutputStream& out) const
{
    WriteProtocolList(out, m_user_protocols);
}

CSettingsFileResult CExperimentSettings::ReadMetabolicProtocols(CMemberText& in)
{
    CStoredTextBlock text;
    if (!text.ReadAll(in))
        return TooLong(PROTOCOL_LIST_END);
    // Parsed into a local list and taken over only on success, so a failure leaves the user's
    // protocols untouched.
    std::vector<CMetabolicProtocol> protocols;
    wxString error;
    if (!ReadProtocolList(text.GetLines(), protocols, error))
        return CSettingsFileResult::Error(ERR_DAMAGED, error);
    m_user_protocols = protocols;
    return {};
}

// ---- the online graph set-up

CSettingsFileResult CExperimentSettings::ReadOnlineGraphSetup(CMemberText& in)
{
    CStoredTextBlock text;
    if (!text.ReadAll(in))
        return TooLong("member");
    // Filled apart from the member for the same reason: ReadLines reports failure with a result
    // other than 0, and the current setup must then stay.
    COnlineMCGraphSetupData read;
    wxString error;
    if (read.ReadLines(text.GetLines(), &error) != 0)
        return CSettingsFileResult::Error(ERR_DAMAGED, error);
    m_online_graph_setup = read;
    return {};
}

// ---- members kept whole

void CExperimentSettings::WriteWhole(wxCLocaleTextOutputStream& out, const CStoredTextBlock& text)
{
    text.Write(out);
}

// The caller passes the field to fill. It is assigned only once the whole text has been read, so a
// text that is too long does not change it.
CSettingsFileResult CExperimentSettings::ReadWhole(CMemberText& in, CStoredTextBlock& text)
{
    CStoredTextBlock read;
    if (!read.ReadAll(in))
        return TooLong("member");
    text = read;
    return {};
}

// Settings are equal when the five writers below produce the same text and the four fields
// compared at the end match. A new field counts here only if one of those writers puts it out or
// it is added to the final comparison.
bool CExperimentSettings::operator==(const CExperimentSettings& other) const
{
    // Compared by what each writes: records without their own comparison
    // (events, sweep groups) are equal when they write the same text.
    for (auto write : {&CExperimentSettings::WriteViewsBlock, &CExperimentSettings::WriteSequences,
                       &CExperimentSettings::WriteEEG, &CExperimentSettings::WriteMacros,
                       &CExperimentSettings::WriteMetabolicProtocols})
        if (WrittenText(*this, write) != WrittenText(other, write))
            return false;
    // The first three are in none of the texts compared above. The topographic values are compared
    // again because WriteEEG drops their fractions: 1.2 and 1.7 are both written as 1.
    return m_online_graph_setup == other.m_online_graph_setup && m_gaze_point_data == other.m_gaze_point_data &&
           m_setting_info == other.m_setting_info && m_erp_topographic_values == other.m_erp_topographic_values;
}
