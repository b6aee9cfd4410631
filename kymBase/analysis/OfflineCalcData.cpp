/*
 * Stores the settings of one offline analysis as a text block and reads them back, either from a
 * stream shared with other data or from a template file of its own. WriteSettings puts the mask,
 * option word and type on one head line, then writes a line or section for each list that is not
 * empty. ReadSettings looks for that head line, takes its fields by position and the later lines
 * by their key, in whatever order they come. Both it and LoadTemplate fill a local record and copy
 * it over this object as the last step, so a failed read leaves the object as it was.
 */
#include "analysis/OfflineCalcData.h"

#include "analysis/TextLineReader.h"
#include "foundation/CLocaleTextOutputStream.h"
#include "foundation/MemberLines.h"

#include <wx/intl.h>
#include <wx/log.h>
#include <wx/wfstream.h>

namespace {

const char* const HEAD_KEY = "BEGIN_OFFLINE_CALCULATION_DATA";
const char* const END_KEY = "END_OFFLINE_CALCULATION_DATA";
const char* const SECTION_END_KEY = "END_OFFLINE_ANALYSIS_SETTINGS";
const char* const CHANNELS_KEY = "OFFLINE_CALCULATION_CH_VCTR";
const char* const PARAMETERS_KEY = "OFFLINE_CALCULATION_PARAM_DOUBLE_VCTR";
const char* const TEXTS_BEGIN_KEY = "BEGIN_OFFLINE_CALCULATION_PARAM_STRING_VCTR";
const char* const TEXTS_END_KEY = "END_OFFLINE_CALCULATION_PARAM_STRING_VCTR";
const char* const SWEEPS_KEY = "BEGIN_OFFLINE_CALCULATION_SWEEP_SELECTION_VCTR";
const char* const GROUPS_KEY = "BEGIN_OFFLINE_CALCULATION_GROUP_SELECTION_VCTR";
const wxString OFFLINE_CALC_SEPARATORS = wxS(":,");

bool HasOfflineCalcKey(const wxString& line, const char* key)
{
    return LineHasKey(line, key, OFFLINE_CALC_SEPARATORS);
}

wxString WithoutLeadingBlanks(const wxString& piece)
{
    // Trim changes the string in place, so it works on a copy; only the left side is trimmed.
    wxString text(piece);
    return text.Trim(false);
}

// The unsigned 32-bit number with which the text begins (after blanks); false
// when no digit begins it or the number does not fit.
bool ParseLeadingUnsigned(const wxString& text, uint32_t& value)
{
    const wxString t = WithoutLeadingBlanks(text);
    uint64_t v = 0;
    size_t i = 0;
    for (; i < t.length() && t[i] >= '0' && t[i] <= '9'; ++i)
    {
        // The check after each digit keeps v below 2^32, so the 64-bit product cannot overflow.
        // 4294967295 is accepted, 4294967296 refused, and "12abc" gives 12.
        v = v * 10 + static_cast<uint64_t>(t[i] - '0');
        if (v > UINT32_MAX)
            return false;
    }
    // value is written only on success, so callers set it to 0 first and read a bad field as 0.
    if (i == 0)
        return false;
    value = static_cast<uint32_t>(v);
    return true;
}

// Writes the flag count and then the flags packed 32 to a word, with the first flag in the lowest
// bit.
void WriteSelection(wxCLocaleTextOutputStream& out, const char* key, const std::vector<bool>& flags)
{
    out << key << ", " << static_cast<int32_t>(flags.size()) << ", ";
    // A multiple of 32 gets one extra zero word: 40 flags make 2 words, 64 flags make 3.
    // ReadSelection stops at the count and ignores the extra one.
    const size_t words = flags.size() / 32 + 1;
    for (size_t w = 0; w < words; ++w)
    {
        uint32_t word = 0;
        for (size_t b = 0; b < 32 && 32 * w + b < flags.size(); ++b)
            if (flags[32 * w + b])
                word |= uint32_t{1} << b;
        out << word << ", ";
    }
    out << "\n";
}

// pieces[0] is the flag count, the rest the words that fill the flags.
bool ReadSelection(const std::vector<wxString>& pieces, std::vector<bool>& flags, CTextLineReader& in)
{
    int32_t count = 0;
    if (pieces.empty() || !ParseMemberInt(pieces[0], count) || count < 0)
        count = 0;
    // The bound is checked before the allocation below, so a damaged count cannot ask for huge
    // memory.
    if (count > COfflineCalcData::MAX_SELECTION_FLAGS)
    {
        in.Fail(wxString::Format(_("The file is damaged: a selection of %d flags (at most %d)."), count,
                                 COfflineCalcData::MAX_SELECTION_FLAGS));
        return false;
    }
    // All flags start false, so words cut off at the end of the line leave their flags unselected.
    flags.assign(static_cast<size_t>(count), false);
    size_t next = 0;
    for (size_t i = 1; i < pieces.size() && next < flags.size(); ++i)
    {
        // An unreadable word counts as 0 but still uses up its 32 flags, which keeps the later
        // words in their places.
        uint32_t word = 0;
        ParseLeadingUnsigned(pieces[i], word);
        for (size_t b = 0; b < 32 && next < flags.size(); ++b, ++next)
            flags[next] = (word >> b) & 1u;
    }
    return true;
}

} // namespace

void COfflineCalcData::Reset()
{
    m_analysis_type = 0;
    // All columns are shown by default.
    m_column_mask.set();
    m_channels.clear();
    m_parameters.clear();
    m_option_word = 0;
    m_text_parameters.clear();
    m_group_selection.clear();
    m_sweep_selection.clear();
}

uint32_t COfflineCalcData::GetMaskWord(int32_t k) const
{
    uint32_t word = 0;
    if (k < 0 || k >= MASK_WORDS)
        return word;
    for (size_t b = 0; b < 32; ++b)
        if (m_column_mask[32 * static_cast<size_t>(k) + b])
            word |= uint32_t{1} << b;
    return word;
}

// An index outside 0 to 7 is ignored. Word 7 covers bits 224 to 255, so its top bit is
// TIME_DISPLAY_MODE_BIT.
void COfflineCalcData::SetMaskWord(int32_t k, uint32_t word)
{
    if (k < 0 || k >= MASK_WORDS)
        return;
    for (size_t b = 0; b < 32; ++b)
        m_column_mask[32 * static_cast<size_t>(k) + b] = (word >> b) & 1u;
}

bool COfflineCalcData::WriteSettings(wxOutputStream& stream) const
{
    return WriteRecordText(stream, [this](wxCLocaleTextOutputStream& out) { WriteSettings(out); });
}

void COfflineCalcData::WriteSettings(wxCLocaleTextOutputStream& out) const
{
    // The order is fixed because the reader goes by position: mask word 0, option word, analysis
    // type, then mask words 1 to 7.
    out << "    " << HEAD_KEY << ": " << GetMaskWord(0) << ": " << m_option_word << ": " << m_analysis_type << ": ";
    for (int32_t k = 1; k < MASK_WORDS; ++k)
        out << GetMaskWord(k) << ": ";
    out << ": \n";
    // An empty list writes no line; the reader starts from an empty record, so it comes back
    // empty.
    if (!m_channels.empty())
    {
        out << CHANNELS_KEY << ", ";
        for (int32_t channel : m_channels)
            out << channel << ", ";
        out << "\n";
    }
    if (!m_parameters.empty())
    {
        out << PARAMETERS_KEY << ", ";
        for (double value : m_parameters)
        {
            out.WriteDouble(value);
            out << ", ";
        }
        out << "\n";
    }
    if (!m_text_parameters.empty())
    {
        out << TEXTS_BEGIN_KEY << "\n";
        for (const wxString& text : m_text_parameters)
        {
            // Each text must stay on one line, so line breaks become "^". "\r\n" is replaced
            // first, otherwise it would give two carets. On reading, all three kinds of break come
            // back as "\n".
            wxString line(text);
            line.Replace(wxS("\r\n"), wxS("^"));
            line.Replace(wxS("\n"), wxS("^"));
            line.Replace(wxS("\r"), wxS("^"));
            out << line << "\n";
        }
        out << TEXTS_END_KEY << "\n";
    }
    if (!m_sweep_selection.empty())
        WriteSelection(out, SWEEPS_KEY, m_sweep_selection);
    if (!m_group_selection.empty())
        WriteSelection(out, GROUPS_KEY, m_group_selection);
    out << END_KEY << " \n";
}

bool COfflineCalcData::ReadSettings(wxInputStream& stream, wxString& line, wxString* error)
{
    return ReadRecordText(stream, error, [&](CTextLineReader& in) { return ReadSettings(in, line); });
}

bool COfflineCalcData::ReadSettings(CTextLineReader& in, wxString& line)
{
    COfflineCalcData record;
    // A head line without a readable type keeps -1, which LoadTemplate refuses because it matches
    // no valid type.
    record.m_analysis_type = -1;

    // Find the head line; the end of the section ends the search.
    line.clear();
    if (!in.Next(line) || HasOfflineCalcKey(line, SECTION_END_KEY))
        return false;
    while (!HasOfflineCalcKey(line, HEAD_KEY))
    {
        if (!in.Next(line) || HasOfflineCalcKey(line, SECTION_END_KEY))
            return false;
    }

    // The mask is made of the eight words of the head line alone.
    record.m_column_mask.reset();
    // Piece 0 is the key. Pieces 1, 2 and 3 are mask word 0, the option word and the type; pieces
    // 4 to 10 are mask words 1 to 7, hence the index i - 3 below.
    std::vector<wxString> pieces = SplitFields(line, ':');
    for (size_t i = 1; i < pieces.size() && i <= 10; ++i)
    {
        const wxString piece = WithoutLeadingBlanks(pieces[i]);
        if (i == 3)
        {
            int32_t type = 0;
            if (ParseMemberInt(piece, type))
                record.m_analysis_type = type;
            continue;
        }
        uint32_t word = 0;
        ParseLeadingUnsigned(piece, word);
        if (i == 2)
            record.m_option_word = word;
        else
            record.SetMaskWord(i == 1 ? 0 : static_cast<int32_t>(i) - 3, word);
    }

    // The end of the stream also ends the loop, and what was read until then is accepted unless
    // the reader has failed.
    while (in.Next(line))
    {
        if (HasOfflineCalcKey(line, SECTION_END_KEY))
            return false;
        if (HasOfflineCalcKey(line, END_KEY))
            break;
        pieces = SplitFields(line, ',');
        if (HasOfflineCalcKey(line, CHANNELS_KEY))
        {
            // Entries that are not numbers are skipped, among them the blank piece after the last
            // comma. A repeated line adds to the list, whereas a repeated selection line replaces
            // the flags.
            for (size_t i = 1; i < pieces.size(); ++i)
            {
                int32_t channel = 0;
                if (ParseMemberInt(WithoutLeadingBlanks(pieces[i]), channel))
                    record.m_channels.push_back(channel);
            }
        }
        else if (HasOfflineCalcKey(line, PARAMETERS_KEY))
        {
            for (size_t i = 1; i < pieces.size(); ++i)
            {
                double value = 0;
                if (ParseMemberDouble(WithoutLeadingBlanks(pieces[i]), value))
                    record.m_parameters.push_back(value);
            }
        }
        else if (HasOfflineCalcKey(line, TEXTS_BEGIN_KEY))
        {
            wxString text;
            while (in.Next(text) && !HasOfflineCalcKey(text, TEXTS_END_KEY))
            {
                if (record.m_text_parameters.size() >= MAX_TEXT_PARAMETERS)
                {
                    in.Fail(wxString::Format(_("The file is damaged: more than %zu text parameters."),
                                             MAX_TEXT_PARAMETERS));
                    break;
                }
                text.Replace(wxS("^"), wxS("\n"));
                record.m_text_parameters.push_back(text);
            }
            // The caller is promised the last line read, which here is the end key or the last
            // text.
            line = text;
        }
        else if (HasOfflineCalcKey(line, SWEEPS_KEY) || HasOfflineCalcKey(line, GROUPS_KEY))
        {
            std::vector<bool>& flags = HasOfflineCalcKey(line, SWEEPS_KEY) ? record.m_sweep_selection : record.m_group_selection;
            // Without the key, the flag count becomes piece 0, as ReadSelection expects. Its
            // result can be dropped because a refusal is also recorded in the reader and checked
            // below.
            pieces.erase(pieces.begin());
            ReadSelection(pieces, flags, in);
        }
        if (record.m_channels.size() > MAX_VALUES || record.m_parameters.size() > MAX_VALUES)
            in.Fail(wxString::Format(_("The file is damaged: more than %zu values in a list."), MAX_VALUES));
        if (in.Failed())
            break;
    }
    // Tells damaged text from a stream that merely ended; only the first one rejects the record.
    if (in.Failed())
        return false;
    *this = record;
    return true;
}

bool COfflineCalcData::SaveTemplate(const wxString& path, wxString& error) const
{
    if (SaveFileAtomically(path, [this](wxOutputStream& out) { return WriteSettings(out); }))
        return true;
    error = wxString::Format(_("Error Saving Analysis Template file: %s\n"), path);
    return false;
}

bool COfflineCalcData::LoadTemplate(const wxString& path, int32_t expectedType, wxString& error)
{
    wxLogNull quiet; // the caller reports the result
    error.clear();
    wxFileInputStream file(path);
    if (!file.IsOk())
    {
        error = wxString::Format(_("Error Loading Analysis Template file: %s\n"), path);
        return false;
    }
    // The byte limit applies to the whole file, so a large file of another kind is not read to its
    // end.
    CTextLineReader in(file, MAX_TEMPLATE_BYTES);
    COfflineCalcData record;
    wxString line;
    if (!record.ReadSettings(in, line))
    {
        // A reader that has not failed means that no complete block was found, which needs a text
        // of its own.
        error = _("Error Loading Analysis Template file: \n\t ") +
                (in.Failed() ? in.GetError() : _("It holds no analysis settings.")) + wxS("\n");
        return false;
    }
    // The range test also refuses a file whose type equals an expectedType that is itself not a
    // valid analysis type.
    if (record.m_analysis_type != expectedType || expectedType < 0 || expectedType >= OFFLINE_ANALYSIS_TYPE_COUNT)
    {
        error = _("Error Loading Analysis Template file: \n\t Analysis types do not match.\n");
        return false;
    }
    *this = record;
    return true;
}
