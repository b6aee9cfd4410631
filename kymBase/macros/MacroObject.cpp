// Step record and its block of five lines.
#include "macros/MacroObject.h"

#include "data/StoredTextBlock.h"
#include "macros/MacroNumbers.h"

#include <wx/intl.h>

#include <climits>

const wxString g_macroStepKindNames[MACRO_KIND_COUNT] = {
    _("General"),  _("Wait"),      _("Stimulator"),  _("Digital Output"), _("Text"),
    _("Color"),    _("Image & Media"), _("Spreadsheet"), _("Loop"),       _("Parameter"),
    _("Message"),  _("Conditional"), _("Application"), _("Keyboard"),    _("Gas Switcher"),
    _("Send LSL Message")};

namespace
{
const wxString END_OBJECT = wxT("END_MACRO_OBJECT_SETTINGS");
const wxString INT_PARAM = wxT("MACRO_OBJECT_INT_PARAM");
const wxString FLOAT_PARAM = wxT("MACRO_OBJECT_FLOAT_PARAM");
const wxString STRING_PARAM = wxT("MACRO_OBJECT_STRING_PARAM");

// A step holds at most this many parameters of each list: a longer line is a
// damaged file and must not make the program allocate without bound.
constexpr size_t MAX_PARAMS = 256;

bool Opens(const wxString& line, const wxString& key)
{
    return CStoredTextBlock::LineOpensWith(line, key);
}

// A decimal 32-bit integer as the writer gives it (blanks around allowed).
bool IsMacroInt(const wxString& text)
{
    wxString t(text);
    t.Trim(true).Trim(false);
    size_t i = (t.StartsWith(wxT("-")) || t.StartsWith(wxT("+"))) ? 1 : 0;
    if (i >= t.length() || t.length() - i > 10)
        return false;
    for (; i < t.length(); ++i)
        if (t[i] < '0' || t[i] > '9')
            return false;
    long long value = 0;
    return t.ToLongLong(&value) && value >= INT32_MIN && value <= INT32_MAX;
}

void NoteNumber(const wxString& text, const wxString& what, wxString& problem)
{
    if (problem.empty() && !IsMacroInt(text))
        problem = wxString::Format(_("its %s \"%s\" is not a whole number of 32 bits"), what,
                                   text.length() > 24 ? text.Left(24) + wxT("...") : text);
}
}   // namespace

wxString EncodeMacroText(wxString text, bool lineBreaks)
{
    text.Replace(wxT("\r\n"), wxT("\n"));
    text.Replace(wxT("\r"), wxT("\n"));
    wxString out;
    out.reserve(text.length());
    for (wxUniChar c : text)
    {
        if (c == MACRO_ESCAPE)
            out << MACRO_ESCAPE << wxT('E');
        else if (c == MACRO_LINE_BREAK)
            out << MACRO_ESCAPE << wxT('F');
        else if (c == MACRO_FIELD_SEPARATOR)
            out << MACRO_ESCAPE << wxT('G');
        else if (c == wxT('\n'))
            out << (lineBreaks ? wxUniChar(MACRO_LINE_BREAK) : wxUniChar(wxT(' ')));
        else
            out << c;
    }
    return out;
}

wxString DecodeMacroText(const wxString& text, bool lineBreaks)
{
    wxString out;
    out.reserve(text.length());
    for (auto it = text.begin(); it != text.end(); ++it)
    {
        const wxUniChar c = *it;
        if (c == MACRO_ESCAPE)
        {
            auto next = it;
            ++next;
            if (next != text.end())
            {
                const wxUniChar e = *next;
                const wxChar meant = e == wxT('E') ? MACRO_ESCAPE
                                     : e == wxT('F') ? MACRO_LINE_BREAK
                                     : e == wxT('G') ? MACRO_FIELD_SEPARATOR
                                                     : 0;
                if (meant != 0)
                {
                    out << meant;
                    it = next;
                    continue;
                }
            }
            out << c;   // an escape character of no escape stays as it was
        }
        else if (lineBreaks && c == MACRO_LINE_BREAK)
            out << wxT('\n');
        else
            out << c;
    }
    return out;
}

std::vector<wxString> SplitMacroLine(const wxString& line, bool keepTrailingEmpty)
{
    std::vector<wxString> pieces;
    wxString piece;
    bool first = true;
    for (wxUniChar c : line)
    {
        if (c == MACRO_FIELD_SEPARATOR)
        {
            if (!first)
                pieces.push_back(piece);
            first = false;
            piece.clear();
        }
        else
            piece += c;
    }
    if (!first)
        pieces.push_back(piece);
    if (!keepTrailingEmpty)
        while (!pieces.empty() && pieces.back().empty())
            pieces.pop_back();
    return pieces;
}

void CMacroObject::Reset(int kind)
{
    m_floatParams.clear();
    m_stringParams.clear();
    m_intParams.clear();
    m_kind = kind;
    m_addMark = 0;
    m_markText.clear();
    if (kind == MACRO_GENERAL)
        m_intParams.push_back(0);
}

CMacroObject::SNeeds CMacroObject::GetNeeds(int kind)
{
    switch (kind)
    {
    case MACRO_GENERAL: return {1, 0, 0};
    case MACRO_WAIT: return {1, 2, 0};
    case MACRO_STIMULATOR: return {3, 1, 0};
    case MACRO_DIGITAL_OUTPUT: return {2, 0, 0};
    case MACRO_TEXT: return {4, 0, 0};
    case MACRO_COLOR: return {1, 0, 0};
    case MACRO_MEDIA: return {1, 0, 1};
    case MACRO_SHEET: return {2, 0, 1};
    case MACRO_LOOP: return {2, 0, 0};
    case MACRO_PARAMETER: return {3, 0, 0};
    case MACRO_MESSAGE: return {2, 0, 1};
    case MACRO_CONDITIONAL: return {4, 0, 0};
    case MACRO_APP: return {0, 0, 1};
    case MACRO_KEYBOARD: return {3, 0, 1};
    case MACRO_GAS_SWITCHER: return {2, 0, 0};
    case MACRO_LSL_MESSAGE: return {0, 0, 1};
    default: return {};
    }
}

bool CMacroObject::HasWhatItNeeds() const
{
    const SNeeds needs = GetNeeds(m_kind);
    return m_intParams.size() >= needs.ints && m_floatParams.size() >= needs.reals &&
           m_stringParams.size() >= needs.texts;
}

void CMacroObject::FillMissingParameters()
{
    const SNeeds needs = GetNeeds(m_kind);
    if (m_intParams.size() < needs.ints)
        m_intParams.resize(needs.ints, 0);
    if (m_floatParams.size() < needs.reals)
        m_floatParams.resize(needs.reals, 0.0f);
    if (m_stringParams.size() < needs.texts)
        m_stringParams.resize(needs.texts);
}

int CMacroObject::GetNestingChange() const
{
    if (m_intParams.size() < 2)
        return 0;
    if (m_kind == MACRO_LOOP && (m_intParams[0] == 0 || m_intParams[0] == 2))
        return 1;
    if (m_kind == MACRO_CONDITIONAL && m_intParams[0] == 0)
        return 1;
    if ((m_kind == MACRO_LOOP || m_kind == MACRO_CONDITIONAL) && m_intParams[0] == 1)
        return -1;
    return 0;
}

int CMacroObject::ReadMacroObjectSettings(const wxArrayString& lines, size_t& pos)
{
    wxString ignored;
    return ReadMacroObjectSettings(lines, pos, ignored);
}

int CMacroObject::ReadMacroObjectSettings(const wxArrayString& lines, size_t& pos, wxString& problem)
{
    Reset(-1);
    int result = -3;
    while (pos < lines.size())
    {
        const wxString& line = lines[pos++];
        if (Opens(line, MACRO_VECTOR_END))
            return -1000;
        if (Opens(line, END_OBJECT))
            break;
        // Every separator of the text line stands before one text, an empty one
        // at the end too; number lines end with a separator only when damaged.
        const bool texts = Opens(line, STRING_PARAM);
        const std::vector<wxString> pieces = SplitMacroLine(line, texts);
        if (Opens(line, MACRO_OBJECT_BEGIN))
        {
            m_kind = pieces.size() > 0 ? ParseMacroInt(pieces[0]) : 0;
            m_addMark = pieces.size() > 1 ? ParseMacroInt(pieces[1]) : 0;
            NoteNumber(pieces.size() > 0 ? pieces[0] : wxString(), _("kind"), problem);
            NoteNumber(pieces.size() > 1 ? pieces[1] : wxString(), _("mark flag"), problem);
            if (problem.empty() && (m_kind < 0 || m_kind >= MACRO_KIND_COUNT))
                problem = wxString::Format(_("its kind %d is no step kind (0 to %d)"), m_kind, MACRO_KIND_COUNT - 1);
            m_markText = pieces.size() > 2 ? DecodeMacroText(pieces[2], false) : wxString();
            ++result;
        }
        if (Opens(line, INT_PARAM))
        {
            for (size_t k = 0; k < pieces.size() && m_intParams.size() < MAX_PARAMS; ++k)
            {
                NoteNumber(pieces[k], _("whole-number parameter"), problem);
                m_intParams.push_back(ParseMacroInt(pieces[k]));
            }
            ++result;
        }
        if (Opens(line, FLOAT_PARAM))
        {
            for (size_t k = 0; k < pieces.size() && m_floatParams.size() < MAX_PARAMS; ++k)
                m_floatParams.push_back(static_cast<float>(ParseMacroReal(pieces[k])));
            ++result;
        }
        if (texts)
        {
            for (size_t k = 0; k < pieces.size() && m_stringParams.size() < MAX_PARAMS; ++k)
                m_stringParams.push_back(DecodeMacroText(pieces[k], true));
            ++result;
        }
    }
    // Wait steps of older files held their two times as text. Taken once the
    // block is read, whatever the order of its lines, so that the step reads the
    // same when it is written and read again.
    if (m_kind == MACRO_WAIT && m_stringParams.size() > 1 && m_floatParams.empty())
    {
        m_floatParams.push_back(ParseMacroStepDuration(m_stringParams[0]));
        m_floatParams.push_back(ParseMacroStepDuration(m_stringParams[1]));
    }
    return result;
}

void CMacroObject::WriteMacroObjectSettings(wxArrayString& lines) const
{
    const wxString sep(MACRO_FIELD_SEPARATOR);
    lines.Add(MACRO_OBJECT_BEGIN + wxT(":") + sep + FormatMacroInt(m_kind) + sep + FormatMacroInt(m_addMark) + sep +
              EncodeMacroText(m_markText, false));
    wxString ints = INT_PARAM + wxT(":");
    for (int32_t v : m_intParams)
        ints << sep << FormatMacroInt(v);
    lines.Add(ints);
    wxString floats = FLOAT_PARAM + wxT(":");
    for (float v : m_floatParams)
        floats << sep << FormatMacroReal(v);
    lines.Add(floats);
    wxString strings = STRING_PARAM + wxT(":");
    for (const wxString& s : m_stringParams)
        strings << sep << EncodeMacroText(s, true);
    lines.Add(strings);
    lines.Add(END_OBJECT + wxT(":"));
}

bool CMacroObject::operator==(const CMacroObject& other) const
{
    return m_kind == other.m_kind && m_addMark == other.m_addMark && m_markText == other.m_markText &&
           m_floatParams == other.m_floatParams && m_stringParams == other.m_stringParams &&
           m_intParams == other.m_intParams;
}
