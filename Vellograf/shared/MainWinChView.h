#pragma once
// A view of the recording display: which channels the chart panel shows (in
// order, with their share of the height), which channels the meter panel
// shows, the XY channels, the display width applied on selection, the shown
// tool panels and the frame's docking layout. Views travel inside the
// document's "Views.txt" as BEGIN_VIEW ... END_VIEW text blocks.
#include <wx/clntdata.h>
#include <wx/string.h>

#include <cfloat>
#include <cstdint>
#include <vector>

class CDisplayChannel;
class wxInputStream;
class wxOutputStream;

// One displayed channel of a view: a chart entry uses the size factor, the
// channel and the second channel; a meter entry also the meter fields.
class Dspl_Channel_info : public wxClientData
{
public:
    static constexpr float DEFAULT_HIGH_LIMIT = FLT_MAX;
    static constexpr float DEFAULT_LOW_LIMIT = -FLT_MAX;
    static constexpr int32_t MAX_METER_FUNCTION = 6;

    Dspl_Channel_info() = default;
    explicit Dspl_Channel_info(int channel) : m_channel(channel) {}
    Dspl_Channel_info(const Dspl_Channel_info& other) = default;
    Dspl_Channel_info& operator=(const Dspl_Channel_info& other) = default;
    ~Dspl_Channel_info() override = default;

    // Every field back to its default.
    void Reset() { *this = Dspl_Channel_info(); }

    // The meter text of the entry's display channel. The meter functions of the
    // display channels are not part of the program yet: the text is empty and
    // value and position are left alone.
    wxString GetMeterReading(bool live, double& value, double& position) const;

    // Fields the meter compares when it refuses a duplicate.
    bool SameMeter(const Dspl_Channel_info& other) const
    {
        return m_channel == other.m_channel && m_meter_function == other.m_meter_function &&
               m_meter_window == other.m_meter_window && m_meter_alarm_mode == other.m_meter_alarm_mode;
    }

    float m_size_factor = 1.0f;        // share of the chart panel's free height (0: minimum height)
    int32_t m_channel = -1;            // mapped channel number, -1 none
    CDisplayChannel* m_display_channel = nullptr;        // bound at run time, never stored
    int32_t m_second_channel = -1;     // drawn in the same chart, -1 none
    CDisplayChannel* m_second_display_channel = nullptr; // bound at run time, never stored
    int32_t m_meter_function = 0;      // 0..6
    int32_t m_meter_window = 0;        // live window in seconds
    int32_t m_meter_alarm_mode = 0;
    float m_high_limit = DEFAULT_HIGH_LIMIT;
    float m_low_limit = DEFAULT_LOW_LIMIT;
};

class CMainWinChView
{
public:
    // View display time: leave the display as it is, or show every recorded sample.
    static constexpr double DISPLAY_TIME_UNCHANGED = -1.0;
    static constexpr double DISPLAY_TIME_SHOW_ALL = -3.0;
    // Mapped channel numbers are 0..MAX_CHANNEL.
    static constexpr int32_t MAX_CHANNEL = 255;
    // More entries on one line than there are channel numbers is a damaged block.
    static constexpr int32_t MAX_ENTRIES = MAX_CHANNEL + 1;

    CMainWinChView() = default;
    CMainWinChView(const CMainWinChView& other) = default;
    CMainWinChView& operator=(const CMainWinChView& other) = default;
    CMainWinChView(CMainWinChView&& other) noexcept = default;
    CMainWinChView& operator=(CMainWinChView&& other) noexcept = default;
    virtual ~CMainWinChView() = default;

    // Appends a copy unless an entry with the same channel, meter function,
    // meter window and alarm mode is there already: true when appended.
    bool AddMeterChannel(const Dspl_Channel_info& entry);
    // Removes the first chart entry of the channel; 0.
    int RemoveChannel(int channel);
    // add: appends a meter entry of the channel (no duplicate test); otherwise
    // removes the first meter entry of the channel. 0.
    int SetMeterChannel(int channel, bool add, CDisplayChannel* displayChannel);
    // Drops every chart and meter entry without a channel; the chart entries left.
    int RemoveUnassignedChannels();

    // Writes the view text block (CR LF line ends, C locale): 0, or
    // vgf::ERR_OPEN_FILE_WRITE when the stream fails.
    int WriteToZip(wxOutputStream& stream) const;
    // Reads one view text block from the stream's position up to and including
    // its "END_VIEW" line. Lists, display time and mask are cleared first; the
    // name, the XY channels and the perspective keep their values when the block
    // lacks them. 0 when a whole block was read; vgf::ERR_OPEN_FILE_READ for a
    // damaged block (a count that is negative, beyond MAX_ENTRIES or not matched
    // by the values on its line, a value that is not a number, no "END_VIEW"),
    // after which the view's lists are empty.
    int ReadFromText(wxInputStream& stream);

    // "View Info <name>: <charts> And <meters> And xy_channels X, Y\n" for the log.
    wxString ToText() const;
    wxString GetDescription() const { return ToText(); }

    wxString m_name;
    std::vector<Dspl_Channel_info> m_chart_channels;
    std::vector<Dspl_Channel_info> m_meter_channels;
    int32_t m_xy_channel_x = -1;
    int32_t m_xy_channel_y = -1;
    double m_display_time = DISPLAY_TIME_UNCHANGED;
    uint32_t m_shown_panels = 0;
    wxString m_perspective;

    // Bits of m_shown_panels (0x4, the metabolic bar, is never set).
    static constexpr uint32_t PANEL_XY = 0x1;
    static constexpr uint32_t PANEL_METERS = 0x2;
    static constexpr uint32_t PANEL_PV_LOOP = 0x8;
    static constexpr uint32_t PANEL_STIM_TOOLS = 0x10;
    static constexpr uint32_t PANEL_ERG = 0x20;
};
