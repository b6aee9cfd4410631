#pragma once
// One step of a macro: its kind, the mark it leaves and three parameter lists
// whose meaning the kind fixes. A plain value, copied freely.
#include <wx/arrstr.h>
#include <wx/string.h>

#include <cstdint>
#include <vector>

// The lines that open and close a macro and a step in a macro text.
inline const wxString MACRO_VECTOR_BEGIN = wxT("BEGIN_MACRO_VECTOR_SETTINGS");
inline const wxString MACRO_VECTOR_END = wxT("END_MACRO_VECTOR_SETTINGS");
inline const wxString MACRO_OBJECT_BEGIN = wxT("BEGIN_MACRO_OBJECT_SETTINGS");

// Step kinds.
enum EMacroStepKind : int32_t
{
    MACRO_GENERAL = 0,
    MACRO_WAIT = 1,
    MACRO_STIMULATOR = 2,
    MACRO_DIGITAL_OUTPUT = 3,
    MACRO_TEXT = 4,
    MACRO_COLOR = 5,
    MACRO_MEDIA = 6,
    MACRO_SHEET = 7,
    MACRO_LOOP = 8,
    MACRO_PARAMETER = 9,
    MACRO_MESSAGE = 10,
    MACRO_CONDITIONAL = 11,
    MACRO_APP = 12,
    MACRO_KEYBOARD = 13,
    MACRO_GAS_SWITCHER = 14,
    MACRO_LSL_MESSAGE = 15,
    MACRO_KIND_COUNT = 16
};

// The names of the step kinds, by kind.
extern const wxString g_macroStepKindNames[MACRO_KIND_COUNT];

class CMacroObject
{
public:
    CMacroObject() { Reset(-1); }
    explicit CMacroObject(int kind) { Reset(kind); }
    virtual ~CMacroObject() = default;
    CMacroObject(const CMacroObject&) = default;
    CMacroObject& operator=(const CMacroObject&) = default;

    // Empties the lists and the mark; a General step starts as Start Recording.
    void Reset(int kind);
    // +1 for a step that opens a loop or an If, -1 for one that closes it.
    int GetNestingChange() const;
    // The one-line text of the macro page's step list. Not const: a Wait step of
    // an older form is brought to the current one, and a stimulator parameter or
    // operation index that names nothing is set to 0, in the step itself (both
    // once: a described step is not changed again).
    wxString GetDescription();

    // The least number of entries of each list a step of the kind needs to do
    // anything at all; a step with fewer is passed over when it runs.
    struct SNeeds
    {
        size_t ints = 0;
        size_t reals = 0;
        size_t texts = 0;
    };
    static SNeeds GetNeeds(int kind);
    bool HasWhatItNeeds() const;
    // Pads the lists up to what the kind needs with zeros and empty texts, so
    // that a step the user left short still runs with those values.
    void FillMissingParameters();

    // Reads one step block from lines[pos...], leaving pos after the last line
    // read. -3 plus the number of the block's lines recognised (1 for a whole
    // block), or -1000 when the macro's end line came first.
    int ReadMacroObjectSettings(const wxArrayString& lines, size_t& pos);
    // The same; a kind that is no step kind, or a kind, mark flag or whole-number
    // parameter that is not a decimal 32-bit number, is described in `problem`
    // (when it is still empty), for a reader that refuses such a file.
    int ReadMacroObjectSettings(const wxArrayString& lines, size_t& pos, wxString& problem);
    // Appends the five lines of the step block.
    void WriteMacroObjectSettings(wxArrayString& lines) const;

    bool operator==(const CMacroObject& other) const;

    int32_t m_kind = -1;
    int32_t m_addMark = 0;
    wxString m_markText;
    std::vector<float> m_floatParams;
    std::vector<wxString> m_stringParams;
    std::vector<int32_t> m_intParams;
};

// Field separator of the step and macro lines, the stand-in for a line break
// inside a text parameter, and the escape that lets a text hold either: in a
// text on its line, ESC 'E' stands for ESC, ESC 'F' for code 28 and ESC 'G' for
// code 29. An ESC followed by anything else is read as it stands, so that texts
// written before the escape existed read as they did.
inline constexpr wxChar MACRO_FIELD_SEPARATOR = wxChar(29);
inline constexpr wxChar MACRO_LINE_BREAK = wxChar(28);
inline constexpr wxChar MACRO_ESCAPE = wxChar(27);

// The pieces after the key of a macro line. Empty pieces count; those after the
// last piece that is not empty only with keepTrailingEmpty.
std::vector<wxString> SplitMacroLine(const wxString& line, bool keepTrailingEmpty = false);
// A text as it goes into its field: the escapes above, and each line break (CR
// LF, CR or LF) as code 28 with lineBreaks (text parameters), else as a blank
// (names and mark texts are one line).
wxString EncodeMacroText(wxString text, bool lineBreaks);
// The text of a field: the escapes undone, and with lineBreaks code 28 as LF.
wxString DecodeMacroText(const wxString& text, bool lineBreaks);
