#pragma once
// The program-wide display preferences (colours, line widths, grid, voltmeter
// fonts, value-text precision and separator, display limits, start-up options,
// device history and a few window choices) and their text block
// BEGIN_DISPLAY_SETTINGS ... END_DISPLAY_SETTINGS, which is also the whole of a
// preferences export file (*.kympref).
#include <wx/colour.h>
#include <wx/font.h>
#include <wx/string.h>

#include <cstdint>
#include <deque>

class wxCLocaleTextOutputStream;
class wxCLocaleTextInputStream;

// The program-wide foreground colour of charts and axis panels (black at start-up).
// It is no member of the settings, but their text block carries it.
wxColour GetProgramForegroundColour();
void SetProgramForegroundColour(const wxColour& colour);

// Bar colours of computed channels, stimulator outputs and digital inputs.
extern const wxColour COMP_CHANNEL_BAR_COLOUR;
extern const wxColour DAC_CHANNEL_BAR_COLOUR;
extern const wxColour DIN_CHANNEL_BAR_COLOUR;

// Suggested file name and extension of a preferences export.
extern const wxString PREFERENCES_EXPORT_NAME;       // "Vellograf-Preferences"
extern const wxString PREFERENCES_EXPORT_EXTENSION;  // "kympref"

class CDisplaySettings
{
public:
    static constexpr int32_t VISIBLE_FUNCTION_COUNT = 26;
    static constexpr uint32_t ALL_VISIBLE_FUNCTIONS = 0x3FFFFFF;
    static constexpr uint32_t STANDARD_VISIBLE_FUNCTIONS = 0x741DDF;
    static constexpr uint32_t BASIC_VISIBLE_FUNCTIONS = 0x8F;
    static constexpr size_t MAX_DEVICE_HISTORY = 10;
    // Choices the preferences page offers: None, PVLoop, BP, ECG, Metabolic BYB,
    // Metabolic MC, Dose Response, Ca. Transients, Action Potential, ERG,
    // Respiration; and Mixing Chamber, Breath By Breath. Values read outside them
    // are ignored.
    static constexpr int32_t ANALYSIS_BUTTON_CHOICE_COUNT = 11;
    static constexpr int32_t METABOLIC_ANALYSIS_TYPE_COUNT = 2;
    static constexpr int32_t SOCKET_SERVER_DEFAULT_PORT = 3000;   // when switched on

    CDisplaySettings();
    CDisplaySettings(const CDisplaySettings& other);
    CDisplaySettings& operator=(const CDisplaySettings& other);
    virtual ~CDisplaySettings();

    // Copies every member; the background in use stays as it was.
    void Copy(const CDisplaySettings& other);
    // Factory values; the members the factory leaves alone keep theirs.
    void SetDefaults();

    // Writes the block (a journal column count of 0 or less is first set to 10).
    // Returns 0.
    int32_t WriteSettings(wxCLocaleTextOutputStream& out);
    // Defaults first, then the lines up to and including END_DISPLAY_SETTINGS (or
    // the end of the stream). Damaged values leave their field as it was. Returns 0.
    int32_t ReadSettings(wxCLocaleTextInputStream& in);

    // Preferences export and import: a file holding this block alone. The export
    // replaces the file only when the whole text was written; the import takes a
    // file only when it holds the whole block, start and end. Return 0, or 15
    // (cannot write) / 16 (cannot read, or no whole block: nothing changed).
    int32_t ExportPreferences(const wxString& path);
    int32_t ImportPreferences(const wxString& path);

    // Removes the code from the history, drops the oldest entry when 10 or more
    // remain, and puts the code in front.
    void AddDeviceToHistory(int32_t code);
    void SetLastUsedHardware(const wxString& name);
    // level > 0: all functions; 0: the standard set; < 0: the basic set. Returns
    // the standard mask for level 0, else the full mask.
    uint32_t SetDefaultVisibleFunctions(int32_t level);
    bool IsFunctionVisible(int32_t function) const;

    // Background in use: the graph background, or the disabled-graph background.
    const wxColour& GetBackground() const { return *m_background; }
    void UseDisabledBackground(bool disabled);
    bool IsDisabledBackgroundInUse() const { return m_background == &m_graph_disabled_background; }

    wxColour m_raw_ch_bar;
    wxColour m_comp_ch_bar;
    wxColour m_dac_ch_bar;
    wxColour m_din_ch_bar;
    wxColour m_graph_background;
    wxColour m_graph_disabled_background;
    wxColour m_grid_colour;
    int32_t m_grid_x_divisions = 8;
    int32_t m_grid_y_divisions = 8;
    int32_t m_minor_divisions = 2;
    int32_t m_minor_time_divisions = 0;
    int32_t m_display_scaling = 100;
    wxColour m_cursor_colour;
    int32_t m_cursor_width = 2;
    int32_t m_cursor_click_width = 5;
    wxColour m_block_separator_colour;
    int32_t m_block_separator_width = 3;
    wxColour m_mark_cursor_colour;
    int32_t m_mark_line_width = 1;
    wxFont m_voltmeter_font;
    wxFont m_voltmeter_value_font;
    int32_t m_voltmeter = 1;
    int32_t m_journal_columns = 26;
    int32_t m_data_precision = 3;
    uint32_t m_visible_functions = ALL_VISIBLE_FUNCTIONS;
    int32_t m_data_separator = 1;
    int32_t m_graph_line_width = 2;
    int32_t m_max_display_length = 300000;
    int32_t m_max_online_display_length = 300000;
    int32_t m_language = 1;
    bool m_show_tips = true;
    bool m_startup_option2 = true;
    int32_t m_tip_index = 0;
    bool m_startup_option3 = false;
    wxString m_last_used_hardware;
    std::deque<int32_t> m_device_history;   // newest first, at most 10
    int32_t m_analysis_button = 0;
    int32_t m_metabolic_analysis_type = 0;
    int32_t m_socket_server_port = 0;       // 0: socket server off

    // The voltmeter fonts' default: 12 pt, sans-serif, normal, bold.
    static wxFont DefaultVoltmeterFont();

private:
    wxColour* m_background;   // points at one of the two background colours, never elsewhere
};
