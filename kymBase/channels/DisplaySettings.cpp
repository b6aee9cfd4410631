/*
 * Turns the display preferences into a block of "KEY: value: value" lines and back, and uses that
 * block for preference files. Writing emits the keys in a fixed order. Reading sets defaults
 * first, then splits each line into tokens, classifies it by its key and lets a switch store the
 * range-checked values, so line order does not matter and unknown keys are skipped. Export writes
 * through a temporary file; import checks the whole file in a first pass, reads it into a copy of
 * the settings and copies the result back. The program foreground colour lives outside the
 * settings object, yet travels in the same block.
 */
#include "foundation/ResultCodes.h"
#include "channels/DisplaySettings.h"

#include <wx/convauto.h>   // used by the stream headers' default arguments

#include "foundation/CLocaleTextInputStream.h"
#include "foundation/CLocaleTextOutputStream.h"
#include "foundation/Folders.h"

#include <wx/filefn.h>
#include <wx/log.h>
#include <wx/tokenzr.h>
#include <wx/wfstream.h>

#include <algorithm>
#include <limits>
#include <vector>

// These constants get external linkage from the extern declarations in the header; without that
// include, a const at namespace scope would be local to this file and other users would fail to
// link.
const wxColour COMP_CHANNEL_BAR_COLOUR(200, 255, 200);
const wxColour DAC_CHANNEL_BAR_COLOUR(255, 200, 200);
const wxColour DIN_CHANNEL_BAR_COLOUR(120, 120, 255);

const wxString PREFERENCES_EXPORT_NAME = wxT("Vellograf-Preferences");
const wxString PREFERENCES_EXPORT_EXTENSION = wxT("kympref");

namespace
{

// The writer and the import scan use these two strings, while the reading loop recognises the end
// through its own literal in KEY_ORDER. The spellings must stay equal, or a written block would no
// longer be ended where it should.
const wxString BEGIN_KEY = wxT("BEGIN_DISPLAY_SETTINGS");
const wxString END_KEY = wxT("END_DISPLAY_SETTINGS");

// Sane ranges of the values a damaged or foreign file may carry; a value outside
// its range leaves the field as it was. Lengths and counts drive allocations and
// format widths elsewhere, so they are bounded here once.
constexpr int32_t MAX_LINE_WIDTH = 100;
// Counts divisions as held in memory. The file stores the main grid counts less one, so the reader
// accepts 0 to 99 there and gets 1 to 100.
constexpr int32_t MAX_GRID_DIVISIONS = 100;
constexpr int32_t MAX_DATA_PRECISION = 15;
constexpr int32_t MAX_DISPLAY_POINTS = 20000000;
constexpr int32_t MAX_JOURNAL_COLUMNS = 1024;
constexpr int32_t MAX_DISPLAY_SCALING = 1000;
constexpr int32_t MAX_PORT = 65535;
// The default bounds of NextInt and Read: with them only numbers that do not fit 32 bits are
// refused.
constexpr int32_t INT32_LOW = std::numeric_limits<int32_t>::min();
constexpr int32_t INT32_HIGH = std::numeric_limits<int32_t>::max();

// A function-local static is built on the first call, so the colour can be used even while globals
// of other source files are still being initialised.
wxColour& ForegroundColour()
{
    static wxColour colour(0, 0, 0);
    return colour;
}

// The values of one "KEY: v1: v2: ..." line, taken one token at a time.
class CValueLine
{
public:
    explicit CValueLine(const wxString& line)
    {
        // With a delimiter that is not white space, the tokenizer returns empty tokens in the
        // middle but none for trailing colons. "GRID: 1:: 3:" gives "GRID", " 1", "" and " 3", so
        // a blank value keeps its position and the closing colon adds nothing.
        wxStringTokenizer tokens(line, wxT(":"));
        while (tokens.HasMoreTokens())
            m_tokens.push_back(tokens.GetNextToken());
    }

    // The key token, to classify the line by.
    wxString Key() const { return m_tokens.empty() ? wxString() : m_tokens[0]; }
    // Also right for an empty line: there are no tokens, and m_next starts at 1, so the comparison
    // is false.
    bool HasMore() const { return m_next < m_tokens.size(); }

    // The next token as a decimal integer in [low, high]; false (and the target
    // untouched by the caller) for a missing token, no number or a value outside.
    bool NextInt(int32_t& value, int32_t low = INT32_LOW, int32_t high = INT32_HIGH)
    {
        if (!HasMore())
            return false;
        // The token is used up before it is checked. A damaged value therefore costs only its own
        // field, and the values after it still reach the right ones.
        wxString token = m_tokens[m_next++];
        token.Trim(false).Trim(true);
        long parsed = 0;
        // ToCLong parses by C locale rules and succeeds only when the whole token is a number, so
        // "12abc" is refused. The range check matters for the cast below as well: long has 64 bits
        // on some platforms, and the bounds guarantee that the value fits in 32.
        if (token.empty() || !token.ToCLong(&parsed) || parsed < low || parsed > high)
            return false;
        value = static_cast<int32_t>(parsed);
        return true;
    }

    // Sets the target only when the next token holds a value in range.
    void Read(int32_t& target, int32_t low = INT32_LOW, int32_t high = INT32_HIGH)
    {
        int32_t value = 0;
        if (NextInt(value, low, high))
            target = value;
    }

    // The next token without leading blanks.
    wxString NextText()
    {
        // A missing token and an empty one both come back as an empty string. Trailing blanks are
        // kept, unlike in NextInt.
        if (!HasMore())
            return wxString();
        wxString token = m_tokens[m_next++];
        return token.Trim(false);
    }

    // Red, green, blue, each cut to 8 bits; a missing component keeps its value.
    void ReadColour(wxColour& colour)
    {
        // Starts from the current colour, so a bad or missing component falls back to its old
        // value. With 200, 200, 255 before, the line values "10: x: 30" give 10, 200, 30.
        int32_t rgb[3] = {colour.Red(), colour.Green(), colour.Blue()};
        for (int32_t& component : rgb)
        {
            int32_t value = 0;
            // Out-of-range numbers are not refused here but reduced to their low 8 bits: 256
            // becomes 0, 300 becomes 44 and -1 becomes 255.
            if (NextInt(value))
                component = value & 0xFF;
        }
        colour.Set(static_cast<unsigned char>(rgb[0]), static_cast<unsigned char>(rgb[1]),
                   static_cast<unsigned char>(rgb[2]), wxALPHA_OPAQUE);
    }

private:
    std::vector<wxString> m_tokens;
    // Index of the next unread token. It only moves forward, by one for each value asked for, so
    // callers must ask in the order the writer put the values.
    size_t m_next = 1;   // the key is skipped
};

// The keys in the order lines are classified by; the first found decides.
enum class EKey
{
    // None stands for a line without a known key and has no entry in KEY_ORDER. A new setting
    // needs an enumerator, a table entry, a case in ReadSettings, a line in WriteSettings and a
    // line in Copy.
    End, RawChBar, CompChBar, DacChBar, DinChBar, Foreground, GraphBackground, GraphDisabledBackground,
    Grid, MainCursor, BlockSeparator, MarkCursor, Voltmeter, DataPrecision, DataSeparator, Language,
    VisibleFunctions, MaxDisplayLength, MaxOnlineDisplayLength, StartupOptions, StartupTipIndex,
    LastUsedHardware, AnalysisButton, SocketServerPort, MetabolicType, JournalColumns, DisplayScaling,
    DeviceHistory, None
};

struct SKeyName
{
    EKey key;
    const wxChar* name;
};

// The lookup is a substring search in table order. No name here is contained in another, and a new
// one must keep to that, or the earlier entry would catch the other's lines.
const SKeyName KEY_ORDER[] = {
    {EKey::End, wxT("END_DISPLAY_SETTINGS")},
    {EKey::RawChBar, wxT("RAW_CH_BAR")},
    {EKey::CompChBar, wxT("COMP_CH_BAR")},
    {EKey::DacChBar, wxT("DAC_CH_BAR")},
    {EKey::DinChBar, wxT("DIN_CH_BAR")},
    {EKey::Foreground, wxT("FOREGROUND_COLOUR")},
    {EKey::GraphBackground, wxT("GRAPH_BACKGROUND")},
    {EKey::GraphDisabledBackground, wxT("GRAPH_DISABLED_BACKGROUND")},
    {EKey::Grid, wxT("GRID")},
    {EKey::MainCursor, wxT("MAIN_CURSOR")},
    {EKey::BlockSeparator, wxT("BLOCK_SEPARATOR")},
    {EKey::MarkCursor, wxT("MARK_CURSOR")},
    {EKey::Voltmeter, wxT("VOLTMETER")},
    {EKey::DataPrecision, wxT("DATA_PRECISION")},
    {EKey::DataSeparator, wxT("DATA_SEPARATOR")},
    {EKey::Language, wxT("LANGUAGE")},
    {EKey::VisibleFunctions, wxT("VISIBLE_FUNCTIONS")},
    {EKey::MaxDisplayLength, wxT("MAX_DISPLAY_LENGTH")},
    {EKey::MaxOnlineDisplayLength, wxT("MAX_ONLINE_DISPLAY_LENGTH")},
    {EKey::StartupOptions, wxT("STARTUP_DISPLAY_OPTIONS")},
    {EKey::StartupTipIndex, wxT("STARTUP_TIP_INDEX")},
    {EKey::LastUsedHardware, wxT("LAST_USED_HARDWARE")},
    {EKey::AnalysisButton, wxT("ANALYSIS_BUTTON_INDEX")},
    {EKey::SocketServerPort, wxT("SOCKET_SERVER_PORT")},
    {EKey::MetabolicType, wxT("METABOLIC_ANALYSIS_TYPE")},
    {EKey::JournalColumns, wxT("NUM_COLUMN_IN_JOURNAL_SHEET")},
    {EKey::DisplayScaling, wxT("DISPLAY_SCALING")},
    {EKey::DeviceHistory, wxT("DEVICE_HISTORY_ARRAY")},
};

// Keys are looked for in the key part of the line only (before the first colon),
// so a value such as a hardware name cannot pass for another key or end the block.
EKey Classify(const wxString& keyToken)
{
    // Contains instead of equality lets blanks or other characters around the key pass. An empty
    // line has an empty key, matches nothing and yields None.
    for (const SKeyName& entry : KEY_ORDER)
        if (keyToken.Contains(entry.name))
            return entry.key;
    return EKey::None;
}

// Leaves out the closing separator, so a caller can either end the line or append more values, as
// the grid and cursor lines do.
void WriteColourValues(wxCLocaleTextOutputStream& out, const wxColour& colour)
{
    out << static_cast<int32_t>(colour.Red()) << wxT(": ") << static_cast<int32_t>(colour.Green()) << wxT(": ")
        << static_cast<int32_t>(colour.Blue());
}

// Makes a whole line such as "RAW_CH_BAR: 200: 200: 255:".
void WriteColourLine(wxCLocaleTextOutputStream& out, const wxChar* key, const wxColour& colour)
{
    out << key << wxT(": ");
    WriteColourValues(out, colour);
    out << wxT(":\n");
}

// A text value must stay on its own line.
wxString OneLine(const wxString& text)
{
    // Each line-break character becomes one blank, so "\r\n" turns into two. A break left in would
    // push the rest of the text onto a line of its own, where it would be classified as a key.
    wxString line = text;
    line.Replace(wxT("\r"), wxT(" "));
    line.Replace(wxT("\n"), wxT(" "));
    return line;
}

// Bits of a string of 0 and 1 as the standard bit-set reads it: at most the first
// `count` characters, the last one used is bit 0. Any other character rejects the
// whole text (the standard bit set would throw).
bool ParseBits(const wxString& text, int32_t count, uint32_t& bits)
{
    // Longer text is cut at the end: with a count of 26, the 27th character and later ones are
    // neither used nor checked.
    const size_t used = std::min<size_t>(text.length(), static_cast<size_t>(count));
    uint32_t value = 0;
    for (size_t i = 0; i < used; ++i)
    {
        const wxUniChar c = text[i];
        if (c != '0' && c != '1')
            return false;
        // Shifting in from the right makes the first character the highest bit: "101" runs through
        // 1, 2 and 5. Text shorter than the count leaves the upper bits 0.
        value = (value << 1) | (c == '1' ? 1u : 0u);
    }
    // Stored only after every used character has passed, so a refused text leaves the caller's
    // mask alone.
    bits = value;
    return true;
}

void ApplyFontDescription(wxFont& font, const wxString& description)
{
    if (description.empty())
        return;
    // The description is tried on a copy, because a failed parse must not spoil the font in use.
    // An empty or unusable description keeps the old font.
    wxFont candidate(font);
    if (candidate.SetNativeFontInfo(description) && candidate.IsOk())
        font = candidate;
}
}  // namespace

wxColour GetProgramForegroundColour()
{
    return ForegroundColour();
}

void SetProgramForegroundColour(const wxColour& colour)
{
    ForegroundColour() = colour;
}

// ---------------------------------------------------------------------------

wxFont CDisplaySettings::DefaultVoltmeterFont()
{
    return wxFont(wxFontInfo(12).Family(wxFONTFAMILY_SWISS).Style(wxFONTSTYLE_NORMAL).Bold().Underlined(false));
}

// The order matters: SetDefaults runs first, and the lines after it fill in what it leaves out and
// override its journal column count, 10, with 26. A new object thus has 26 columns, while reading
// a block without that key gives 10.
CDisplaySettings::CDisplaySettings() : m_background(&m_graph_background)
{
    SetDefaults();
    m_voltmeter = 1;
    m_journal_columns = 26;
    m_grid_x_divisions = 8;
    m_grid_y_divisions = 8;
    m_minor_divisions = 2;
    m_minor_time_divisions = 0;
    m_data_separator = 1;
    m_graph_line_width = 2;
    m_language = 1;
    m_visible_functions = ALL_VISIBLE_FUNCTIONS;
    m_analysis_button = 0;
    m_metabolic_analysis_type = 0;
    m_socket_server_port = 0;
    m_display_scaling = 100;
}

// A copy uses the same one of its own two backgrounds as the original.
CDisplaySettings::CDisplaySettings(const CDisplaySettings& other)
    : m_background(other.IsDisabledBackgroundInUse() ? &m_graph_disabled_background : &m_graph_background)
{
    // The pointer is set above and not by Copy. A compiler-generated copy would take over the
    // other object's pointer and so refer to a colour inside that object, which dangles once it is
    // destroyed.
    Copy(other);
}

CDisplaySettings& CDisplaySettings::operator=(const CDisplaySettings& other)
{
    if (this != &other)
        Copy(other);
    return *this;
}

CDisplaySettings::~CDisplaySettings() = default;

// The member list is kept by hand. A member left out here is lost in copy construction, assignment
// and preference import, as all three go through this method. The colour objects are assigned in
// place, so m_background stays valid and GetBackground shows the new colour at once.
void CDisplaySettings::Copy(const CDisplaySettings& other)
{
    if (this == &other)
        return;
    m_raw_ch_bar = other.m_raw_ch_bar;
    m_comp_ch_bar = other.m_comp_ch_bar;
    m_dac_ch_bar = other.m_dac_ch_bar;
    m_din_ch_bar = other.m_din_ch_bar;
    m_graph_background = other.m_graph_background;
    m_graph_disabled_background = other.m_graph_disabled_background;
    m_grid_colour = other.m_grid_colour;
    m_grid_x_divisions = other.m_grid_x_divisions;
    m_grid_y_divisions = other.m_grid_y_divisions;
    m_minor_divisions = other.m_minor_divisions;
    m_minor_time_divisions = other.m_minor_time_divisions;
    m_display_scaling = other.m_display_scaling;
    m_cursor_colour = other.m_cursor_colour;
    m_cursor_width = other.m_cursor_width;
    m_cursor_click_width = other.m_cursor_click_width;
    m_block_separator_colour = other.m_block_separator_colour;
    m_block_separator_width = other.m_block_separator_width;
    m_mark_cursor_colour = other.m_mark_cursor_colour;
    m_mark_line_width = other.m_mark_line_width;
    m_voltmeter_font = other.m_voltmeter_font;
    m_voltmeter_value_font = other.m_voltmeter_value_font;
    m_voltmeter = other.m_voltmeter;
    m_journal_columns = other.m_journal_columns;
    m_data_precision = other.m_data_precision;
    m_visible_functions = other.m_visible_functions;
    m_data_separator = other.m_data_separator;
    m_graph_line_width = other.m_graph_line_width;
    m_max_display_length = other.m_max_display_length;
    m_max_online_display_length = other.m_max_online_display_length;
    m_language = other.m_language;
    m_show_tips = other.m_show_tips;
    m_startup_option2 = other.m_startup_option2;
    m_tip_index = other.m_tip_index;
    m_startup_option3 = other.m_startup_option3;
    m_last_used_hardware = other.m_last_used_hardware;
    m_device_history = other.m_device_history;
    m_analysis_button = other.m_analysis_button;
    m_metabolic_analysis_type = other.m_metabolic_analysis_type;
    m_socket_server_port = other.m_socket_server_port;
}

// Not a full reset: grid divisions, line width, language, separator, visible functions, voltmeter
// choice, last hardware and device history keep their values. It does switch back to the normal
// graph background. ReadSettings calls it first, so keys absent from a block end up with these
// values where one is set here.
void CDisplaySettings::SetDefaults()
{
    m_raw_ch_bar = wxColour(200, 200, 255);
    m_comp_ch_bar = COMP_CHANNEL_BAR_COLOUR;
    m_dac_ch_bar = DAC_CHANNEL_BAR_COLOUR;
    m_din_ch_bar = DIN_CHANNEL_BAR_COLOUR;
    m_graph_background = wxColour(255, 255, 255);
    m_graph_disabled_background = wxColour(240, 240, 240);
    m_background = &m_graph_background;
    m_grid_colour = wxColour(210, 210, 210);
    m_display_scaling = 100;
    m_cursor_colour = wxColour(255, 0, 0);
    m_cursor_width = 2;
    m_cursor_click_width = 5;
    m_block_separator_colour = wxColour(0, 0, 0);
    m_block_separator_width = 3;
    m_mark_cursor_colour = wxColour(0, 0, 0);
    m_mark_line_width = 1;
    m_voltmeter_font = DefaultVoltmeterFont();
    m_voltmeter_value_font = DefaultVoltmeterFont();
    m_journal_columns = 10;
    m_data_precision = 3;
    m_max_display_length = 300000;
    m_max_online_display_length = 300000;
    m_show_tips = true;
    m_startup_option2 = true;
    m_tip_index = 0;
    m_startup_option3 = false;
    m_analysis_button = 0;
    m_metabolic_analysis_type = 0;
    m_socket_server_port = 0;
}

// Only redirects the pointer to the other member; neither colour changes.
void CDisplaySettings::UseDisabledBackground(bool disabled)
{
    m_background = disabled ? &m_graph_disabled_background : &m_graph_background;
}

void CDisplaySettings::AddDeviceToHistory(int32_t code)
{
    // Removing the code first avoids duplicates and makes sure that using a known device again
    // pushes no other one out. With 5, 7, 9 stored, adding 7 gives 7, 5, 9; with ten others
    // stored, the last is dropped and the size stays 10.
    m_device_history.erase(std::remove(m_device_history.begin(), m_device_history.end(), code),
                           m_device_history.end());
    if (m_device_history.size() >= MAX_DEVICE_HISTORY)
        m_device_history.pop_back();
    m_device_history.push_front(code);
}

void CDisplaySettings::SetLastUsedHardware(const wxString& name)
{
    m_last_used_hardware = name;
}

uint32_t CDisplaySettings::SetDefaultVisibleFunctions(int32_t level)
{
    if (level > 0)
        m_visible_functions = ALL_VISIBLE_FUNCTIONS;
    else if (level == 0)
        m_visible_functions = STANDARD_VISIBLE_FUNCTIONS;
    else
        m_visible_functions = BASIC_VISIBLE_FUNCTIONS;
    return level == 0 ? STANDARD_VISIBLE_FUNCTIONS : ALL_VISIBLE_FUNCTIONS;
}

bool CDisplaySettings::IsFunctionVisible(int32_t function) const
{
    // The check comes before the shift because shifting by a negative count, or by 32 or more, is
    // undefined for a 32-bit value.
    if (function < 0 || function >= VISIBLE_FUNCTION_COUNT)
        return false;
    // With the basic mask 0x8F, whose set bits are 0 to 3 and 7, function 7 is visible and
    // function 4 is not.
    return (m_visible_functions >> function) & 1u;
}

// ---------------------------------------------------------------------------

int32_t CDisplaySettings::WriteSettings(wxCLocaleTextOutputStream& out)
{
    // The correction is stored in the member, not just written, which is why this method and
    // ExportPreferences are not const.
    if (m_journal_columns <= 0)
        m_journal_columns = 10;

    out << BEGIN_KEY << wxT("\n");
    WriteColourLine(out, wxT("RAW_CH_BAR"), m_raw_ch_bar);
    WriteColourLine(out, wxT("COMP_CH_BAR"), m_comp_ch_bar);
    WriteColourLine(out, wxT("DAC_CH_BAR"), m_dac_ch_bar);
    WriteColourLine(out, wxT("DIN_CH_BAR"), m_din_ch_bar);
    WriteColourLine(out, wxT("FOREGROUND_COLOUR"), GetProgramForegroundColour());

    out << wxT("GRAPH_BACKGROUND: ");
    WriteColourValues(out, m_graph_background);
    out << wxT(": ") << m_graph_line_width << wxT(":\n");

    out << wxT("GRID: ");
    // Both division counts go out less one and the reader adds it back: 8 is written as 7 and read
    // as 8. Change both sides together.
    WriteColourValues(out, m_grid_colour);
    out << wxT(": ") << static_cast<int32_t>(m_grid_x_divisions - 1) << wxT(": ")
        << static_cast<int32_t>(m_grid_y_divisions - 1) << wxT(": ") << m_minor_divisions << wxT(": ")
        << m_minor_time_divisions << wxT(":\n");

    out << wxT("MAIN_CURSOR: ");
    WriteColourValues(out, m_cursor_colour);
    out << wxT(": ") << m_cursor_width << wxT(": ") << m_cursor_click_width << wxT(":\n");

    out << wxT("BLOCK_SEPARATOR: ");
    WriteColourValues(out, m_block_separator_colour);
    out << wxT(": ") << m_block_separator_width << wxT(":\n");

    out << wxT("MARK_CURSOR: ");
    WriteColourValues(out, m_mark_cursor_colour);
    out << wxT(": ") << m_mark_line_width << wxT(":\n");

    // The value font comes before the voltmeter font. The reader takes them by position, so
    // swapping them on one side would exchange the fonts.
    out << wxT("VOLTMETER: ") << m_voltmeter << wxT(": ") << m_voltmeter_value_font.GetNativeFontInfoDesc()
        << wxT(": ") << m_voltmeter_font.GetNativeFontInfoDesc() << wxT(":\n");

    out << wxT("DATA_PRECISION: ") << m_data_precision << wxT("\n");
    out << wxT("DATA_SEPARATOR: ") << m_data_separator << wxT("\n");
    out << wxT("LANGUAGE: ") << m_language << wxT("\n");

    wxString bits;
    // Runs from the highest bit down, to match ParseBits, which takes the first character as the
    // highest. The mask 0x8F is written as 18 zeros followed by 10001111.
    for (int32_t bit = VISIBLE_FUNCTION_COUNT - 1; bit >= 0; --bit)
        bits += ((m_visible_functions >> bit) & 1u) ? wxT('1') : wxT('0');
    out << wxT("VISIBLE_FUNCTIONS: ") << VISIBLE_FUNCTION_COUNT << wxT(": ") << bits << wxT("\n");

    out << wxT("MAX_DISPLAY_LENGTH: ") << m_max_display_length << wxT("\n");
    out << wxT("MAX_ONLINE_DISPLAY_LENGTH: ") << m_max_online_display_length << wxT("\n");
    // Packs three flags into one number: 1 for the tips, 2 and 4 for the other two. The defaults
    // true, true, false give 3.
    const int32_t startup = (m_show_tips ? 1 : 0) + (m_startup_option2 ? 2 : 0) + (m_startup_option3 ? 4 : 0);
    out << wxT("STARTUP_DISPLAY_OPTIONS: ") << startup << wxT("\n");
    out << wxT("STARTUP_TIP_INDEX: ") << m_tip_index << wxT("\n");
    out << wxT("LAST_USED_HARDWARE: ") << OneLine(m_last_used_hardware) << wxT("\n");
    WriteColourLine(out, wxT("GRAPH_DISABLED_BACKGROUND"), m_graph_disabled_background);
    out << wxT("ANALYSIS_BUTTON_INDEX: ") << m_analysis_button << wxT("\n");
    out << wxT("SOCKET_SERVER_PORT: ") << m_socket_server_port << wxT("\n");
    out << wxT("METABOLIC_ANALYSIS_TYPE: ") << m_metabolic_analysis_type << wxT("\n");
    out << wxT("NUM_COLUMN_IN_JOURNAL_SHEET: ") << m_journal_columns << wxT("\n");
    out << wxT("DISPLAY_SCALING: ") << m_display_scaling << wxT("\n");
    out << wxT("DEVICE_HISTORY_ARRAY: ");
    // Newest first, as stored; the reader appends in the same order. An empty history leaves just
    // the key and a blank, which reads back as no codes.
    for (int32_t code : m_device_history)
        out << code << wxT(":");
    out << wxT("\n");
    out << END_KEY << wxT("\n");
    return 0;
}

// Expects the stream to stand after the start marker, though a start line met here would only be
// skipped as unknown. A field with neither a default in SetDefaults nor a line in the block keeps
// the value it had before the call.
int32_t CDisplaySettings::ReadSettings(wxCLocaleTextInputStream& in)
{
    SetDefaults();
    m_voltmeter_font = DefaultVoltmeterFont();
    m_voltmeter_value_font = DefaultVoltmeterFont();
    m_language = 1;

    wxInputStream& raw = in.GetInputStream();
    // A last line without its line end is still delivered (and used) once; the
    // loop ends after the end marker or once the stream reports its end or an error.
    for (;;)
    {
        const wxString line = in.ReadLine();
        CValueLine values(line);
        const EKey key = Classify(values.Key());
        // Tested outside the switch, since a break in there would leave only the switch and not
        // the loop.
        if (key == EKey::End)
            break;
        switch (key)
        {
        case EKey::RawChBar: values.ReadColour(m_raw_ch_bar); break;
        case EKey::CompChBar: values.ReadColour(m_comp_ch_bar); break;
        case EKey::DacChBar: values.ReadColour(m_dac_ch_bar); break;
        case EKey::DinChBar: values.ReadColour(m_din_ch_bar); break;
        case EKey::Foreground:
        {
            // Changes the program-wide colour at once, even when this object is only a temporary
            // one, as during an import. A block without this line leaves that colour alone.
            wxColour colour = GetProgramForegroundColour();
            values.ReadColour(colour);
            SetProgramForegroundColour(colour);
            break;
        }
        case EKey::GraphBackground:
        {
            values.ReadColour(m_graph_background);
            // The width may be absent, which gives 2. It is read without bounds so that a number
            // outside 1 to 10 can be told from a missing one: 25 gives 1, while "abc" gives 2.
            m_graph_line_width = 2;
            int32_t width = 0;
            if (values.NextInt(width))
                m_graph_line_width = (width < 1 || width > 10) ? 1 : width;
            break;
        }
        case EKey::GraphDisabledBackground: values.ReadColour(m_graph_disabled_background); break;
        case EKey::Grid:
        {
            values.ReadColour(m_grid_colour);
            int32_t divisions = 0;
            // The upper bound is one less than the maximum because 1 is added: 99 becomes 100
            // divisions, and 100 is refused.
            if (values.NextInt(divisions, 0, MAX_GRID_DIVISIONS - 1))
                m_grid_x_divisions = divisions + 1;
            if (values.NextInt(divisions, 0, MAX_GRID_DIVISIONS - 1))
                m_grid_y_divisions = divisions + 1;
            // The two minor counts are reset before they are read, so a line without them, or with
            // bad ones, gives 2 and 0 instead of the earlier values. The click width of the main
            // cursor is treated the same way, with 5.
            m_minor_divisions = 2;
            values.Read(m_minor_divisions, 0, MAX_GRID_DIVISIONS);
            m_minor_time_divisions = 0;
            values.Read(m_minor_time_divisions, 0, MAX_GRID_DIVISIONS);
            break;
        }
        case EKey::MainCursor:
            values.ReadColour(m_cursor_colour);
            values.Read(m_cursor_width, 0, MAX_LINE_WIDTH);
            m_cursor_click_width = 5;
            values.Read(m_cursor_click_width, 0, MAX_LINE_WIDTH);
            break;
        case EKey::BlockSeparator:
            values.ReadColour(m_block_separator_colour);
            values.Read(m_block_separator_width, 0, MAX_LINE_WIDTH);
            break;
        case EKey::MarkCursor:
            values.ReadColour(m_mark_cursor_colour);
            values.Read(m_mark_line_width, 0, MAX_LINE_WIDTH);
            break;
        case EKey::Voltmeter:
            values.Read(m_voltmeter);
            ApplyFontDescription(m_voltmeter_value_font, values.NextText());
            ApplyFontDescription(m_voltmeter_font, values.NextText());
            break;
        case EKey::DataPrecision: values.Read(m_data_precision, 0, MAX_DATA_PRECISION); break;
        case EKey::DataSeparator: values.Read(m_data_separator, 0, DATA_SEPARATOR_COUNT - 1); break;
        case EKey::Language: values.Read(m_language); break;
        case EKey::VisibleFunctions:
        {
            int32_t unusedCount = 0;
            // Called only to step over the count token; the bit text is always read against the
            // program's own count.
            values.NextInt(unusedCount);
            uint32_t bits = 0;
            if (ParseBits(values.NextText(), VISIBLE_FUNCTION_COUNT, bits))
                m_visible_functions = bits;
            break;
        }
        case EKey::MaxDisplayLength:
        {
            int32_t length = 0;
            // A stored length of exactly 100000 is raised to 300000, so that value does not
            // survive writing and reading. Neighbours such as 99999 are kept, and the online
            // length below has no such rule.
            if (values.NextInt(length, 1, MAX_DISPLAY_POINTS))
                m_max_display_length = length == 100000 ? 300000 : length;
            break;
        }
        case EKey::MaxOnlineDisplayLength: values.Read(m_max_online_display_length, 1, MAX_DISPLAY_POINTS); break;
        case EKey::StartupOptions:
        {
            int32_t options = 0;
            if (values.NextInt(options))
            {
                m_show_tips = (options & 1) != 0;
                m_startup_option2 = (options & 2) != 0;
                m_startup_option3 = (options & 4) != 0;
            }
            break;
        }
        case EKey::StartupTipIndex: values.Read(m_tip_index, 0, INT32_HIGH); break;
        case EKey::LastUsedHardware:
        {
            // The whole rest of the line, without the blank(s) after the key's
            // colon: the name comes back exactly as written, colons included.
            const int colon = line.Find(wxT(':'));
            // For "LAST_USED_HARDWARE: Unit: 2" this gives "Unit: 2", where the tokens would have
            // split the name. A line without a colon clears it.
            wxString name = colon == wxNOT_FOUND ? wxString() : line.Mid(static_cast<size_t>(colon) + 1);
            m_last_used_hardware = name.Trim(false);
            break;
        }
        case EKey::AnalysisButton: values.Read(m_analysis_button, 0, ANALYSIS_BUTTON_CHOICE_COUNT - 1); break;
        case EKey::SocketServerPort: values.Read(m_socket_server_port, 0, MAX_PORT); break;
        case EKey::MetabolicType: values.Read(m_metabolic_analysis_type, 0, METABOLIC_ANALYSIS_TYPE_COUNT - 1); break;
        case EKey::JournalColumns:
        {
            int32_t columns = 0;
            // Small and large values are treated differently: 0 or -5 becomes 10, while 2000 is
            // ignored and leaves the count as it was.
            if (values.NextInt(columns) && columns <= MAX_JOURNAL_COLUMNS)
                m_journal_columns = columns < 1 ? 10 : columns;
            break;
        }
        case EKey::DisplayScaling: values.Read(m_display_scaling, 1, MAX_DISPLAY_SCALING); break;
        case EKey::DeviceHistory:
            // Cleared only when the line is present, as SetDefaults does not touch the history.
            m_device_history.clear();
            // The loop ends even on bad input because NextInt uses up a token on every call. The
            // limit counts accepted codes, so refused tokens take no place in the history.
            while (values.HasMore() && m_device_history.size() < MAX_DEVICE_HISTORY)
            {
                int32_t code = 0;
                if (values.NextInt(code))
                    m_device_history.push_back(code);
            }
            break;
        case EKey::End:
        case EKey::None: break;
        }
        if (!raw.IsOk())
            break;
    }
    // The block does not say which background is in use, so a direct read ends with the normal
    // one. An import is not affected, because Copy leaves the target's pointer as it is.
    m_background = &m_graph_background;
    return 0;
}

// ---------------------------------------------------------------------------

int32_t CDisplaySettings::ExportPreferences(const wxString& path)
{
    // Written beside the target and renamed over it only when complete, so a
    // failed export keeps the old file.
    wxLogNull quiet;   // the caller reports the result
    wxTempFileOutputStream file(path);
    if (!file.IsOk())
        return vgf::ERR_OPEN_FILE_WRITE;
    {
        // The inner scope ends the text stream before the file is checked and committed, so
        // nothing can be written through it afterwards.
        wxCLocaleTextOutputStream out(file, wxEOL_NATIVE, wxConvUTF8);
        WriteSettings(out);
    }
    // Commit runs only if all writes went well, and may fail itself when the temporary file cannot
    // replace the target. Both cases discard the temporary file and return the same code.
    if (!file.IsOk() || !file.Commit())
    {
        file.Discard();
        return vgf::ERR_OPEN_FILE_WRITE;
    }
    return 0;
}

int32_t CDisplaySettings::ImportPreferences(const wxString& path)
{
    wxLogNull quiet;   // the caller reports the result
    if (!wxFileExists(path))
        return vgf::ERR_OPEN_FILE_READ;
    // Only a file that holds the whole block is taken: one cut short (no end
    // marker after the start) or anything else changes nothing.
    {
        wxFileInputStream scan(path);
        if (!scan.IsOk())
            return vgf::ERR_OPEN_FILE_READ;
        wxCLocaleTextInputStream lines(scan, wxT(" \t"), wxConvUTF8);
        bool begun = false;
        bool ended = false;
        // The conditions are tested between lines, so an end marker on a last line without a line
        // end still counts. The end marker is looked for only after the start has been seen; one
        // that stands earlier is passed over.
        while (!ended && scan.IsOk() && !scan.Eof())
        {
            const wxString line = lines.ReadLine();
            if (!begun)
                begun = line.Contains(BEGIN_KEY);
            else
                ended = line.Contains(END_KEY);
        }
        if (!ended)
            return vgf::ERR_OPEN_FILE_READ;
    }
    // The scan has used up its stream, so the file is opened again and read forward to the line
    // after the start marker.
    wxFileInputStream file(path);
    if (!file.IsOk())
        return vgf::ERR_OPEN_FILE_READ;
    wxCLocaleTextInputStream in(file, wxT(" \t"), wxConvUTF8);
    bool found = false;
    while (!found && file.IsOk() && !file.Eof())
        found = in.ReadLine().Contains(BEGIN_KEY);
    if (!found)
        return vgf::ERR_OPEN_FILE_READ;
    // Begins as a copy of the current settings, so fields that the block omits and SetDefaults
    // leaves alone keep their present values when the result is copied back.
    CDisplaySettings imported(*this);
    imported.ReadSettings(in);
    Copy(imported);
    return 0;
}
