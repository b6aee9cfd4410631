#pragma once
// A mark placed on a block: a label at one sample of one channel (or of all
// channels), with the list order, the "marks.txt" member line format and the
// record of the all-blocks mark list.
#include <wx/string.h>
#include <wx/datetime.h>

#include <atomic>
#include <cstdint>
#include <list>

class wxCLocaleTextOutputStream;
class wxCLocaleTextInputStream;

// What made a mark and how it is shown.
constexpr int32_t MARK_KIND_USER = 0;            // typed or preset texts, block editing, marks by time
constexpr int32_t MARK_KIND_DEVICE = 1;          // at a sample a device reported
constexpr int32_t MARK_KIND_HIDDEN = 3;          // never drawn, left out of joined label texts
constexpr int32_t MARK_KIND_REMOTE = 4;          // remote-control commands
constexpr int32_t MARK_KIND_EVENT = 5;           // an event that fired; the text is the event's name
constexpr int32_t MARK_KIND_RANGE_START = 900;   // opens an artifact stretch on the mark's channel
constexpr int32_t MARK_KIND_RANGE_END = 901;     // closes it
constexpr int32_t MARK_KIND_ROOM_AIR = 990;      // chamber calibration step "Room Air"
constexpr int32_t MARK_KIND_CAL_AIR = 991;       // chamber calibration step "Cal Air"
constexpr int32_t MARK_KIND_IMAGE_FIRST = 2000;  // this kind and above: shown only while image marks are shown
constexpr int32_t MARK_KIND_MEDIA = 2001;        // image, colour, sound and media marks
constexpr int32_t MARK_KIND_IMAGE_DISPLAY = 2002;
constexpr int32_t MARK_KIND_MACRO = 2003;
constexpr int32_t MARK_KIND_RAW_SAMPLE = 2005;   // placed at the raw sample count, without display offset

// The character that separates the values of one member line.
constexpr wchar_t MARK_FIELD_SEPARATOR = 0x1D;

struct MarkTimeEntry;

class CMark
{
public:
    // "Mark" on all channels, width 4, no block, no sample, id -1.
    CMark();
    // A text with no channel given (channel < 0) may name its channel after a caret:
    // "^A n" analog n, "^S n" output n, "^D n" digital input n, "^C n" computed channel n;
    // the caret and what follows are cut from the text. With `newId` the process-wide
    // counter is raised first; the mark takes the counter's value either way.
    CMark(const wxString& text, int32_t block, int32_t index, int32_t channel, bool newId, int32_t kind);
    CMark(const CMark&) = default;
    CMark& operator=(const CMark&) = default;
    virtual ~CMark() = default;

    // Back to the default mark; the extra text keeps its value.
    void Reset();

    // The process-wide mark counter (shared by the acquisition thread and the user interface).
    static int32_t GetCounter();
    static void SetCounter(int32_t value);
    // Raises the counter and returns its new value; wraps to 1, never negative.
    static int32_t NextId();

    // Image marks (kinds from 2000) are drawn only while this process-wide switch is on.
    static bool GetImageMarksShown();
    static void SetImageMarksShown(bool shown);

    // Texts never hold the member's separator or a line end: those characters become a
    // blank whenever a text enters a mark, so a mark always writes exactly one line.
    static wxString CleanText(const wxString& text);

    const wxString& GetMarkValue() const { return m_mark_value; }
    // Text and width (its length).
    void SetText(const wxString& text);
    // Appends "; " and the text; an empty text changes nothing. The width is kept.
    void AppendText(const wxString& text);
    const wxString& GetExtraText() const { return m_extra_text; }
    void SetExtraText(const wxString& text) { m_extra_text = CleanText(text); }
    int32_t GetExtraValue() const { return m_extra_value; }
    void SetExtraValue(int32_t value) { m_extra_value = value; }

    int32_t GetBlockNumber() const { return m_block_number; }
    void SetBlockNumber(int32_t block) { m_block_number = block; }
    int32_t GetDatapointIndex() const { return m_datapoint_index; }
    void SetDatapointIndex(int32_t index) { m_datapoint_index = index; }
    int32_t GetChannel() const { return m_channel; }
    // A number outside 0..255 means no channel and is stored as -1.
    void SetChannel(int32_t channel);
    double GetPosition() const { return m_position; }
    // Stores the position when the mark has a channel, else -1.
    void SetPosition(double position) { m_position = m_channel >= 0 ? position : -1.0; }
    int32_t GetWidth() const { return m_width; }
    void SetWidth(int32_t width) { m_width = width; }
    int32_t GetKind() const { return m_kind; }
    void SetKind(int32_t kind) { m_kind = kind; }
    int32_t GetColourIndex() const { return m_colour_index; }
    void SetColourIndex(int32_t colour) { m_colour_index = colour; }
    int32_t GetMarkId() const { return m_mark_id; }
    void SetMarkId(int32_t id) { m_mark_id = id; }

    int32_t GetDisplayIndex() const { return m_display_index; }
    void SetDisplayIndex(int32_t index) { m_display_index = index; }
    // Index relative to a new display start; -1 when the mark is in another block
    // (a negative block means any block).
    void UpdateDisplayIndex(int32_t start, int32_t block);

    // Width 0 and kinds 3, 900, 901 are never shown; kinds from 2000 follow the image switch.
    bool IsVisible() const;
    static bool IsVisible(int32_t width, int32_t kind);
    // The first |width| characters of the text (empty for width 0); returns the width.
    int32_t GetDisplayText(wxString& out) const;

    // Appends the text and the separator when the kind is not 3 and from <= index < to.
    bool AppendLabelIfInRange(int32_t from, int32_t to, wxString& out, const wxString& separator) const;
    // When index > after and the text equals (exact) or contains `text`, copies the text and
    // channel out and returns the index; otherwise -1 and nothing is copied.
    int32_t FindAfter(int32_t after, const wxString& text, wxString& foundText, int32_t& channel, bool exact) const;
    // Whole-text match, * for any run and ? for one character, case-sensitive.
    bool MatchesPattern(const wxString& pattern) const;

    // Fills the fields of the entry that come from the mark; the index goes out separately.
    // The entry's time, date-time and channel value are the block's to fill.
    void ToTimeEntry(MarkTimeEntry& entry, int32_t& index) const;
    // Takes the edited fields of the entry with this mark's id; false (nothing changed) else.
    bool UpdateFromTimeEntry(const MarkTimeEntry& entry);

    // Numbers carried by annotation texts ("Lactate ...", "power ..."); -1 when there is none.
    double GetLactateValue() const;
    double GetPowerValue() const;

    bool operator==(const CMark& other) const { return m_mark_id == other.m_mark_id; }

    // The header line of "marks.txt".
    static void WriteHeader(wxCLocaleTextOutputStream& out);
    // One member line with the index written as (index - offset) / step; false (writes
    // nothing) for a mark before the offset or a step below 1.
    bool Write(wxCLocaleTextOutputStream& out, int32_t offset, int32_t step) const;
    // Fills the mark from one member line (current 0x1D form or the older comma form);
    // false for the header, an empty line or a line that is not a usable mark. The mark
    // takes the given block number and a fresh id.
    bool Read(const wxString& line, int32_t block);

private:
    bool ReadSeparated(const wxString& line);
    bool ReadCommaForm(const wxString& line);

    int32_t m_display_index = -1;
    int32_t m_datapoint_index = -1;
    int32_t m_block_number = -1;
    double m_position = -1.0;
    int32_t m_channel = -1;
    int32_t m_width = 4;
    wxString m_mark_value = "Mark";
    int32_t m_mark_id = -1;
    int32_t m_kind = MARK_KIND_USER;
    int32_t m_colour_index = 0;
    int32_t m_extra_value = 0;
    wxString m_extra_text;

    static std::atomic<int32_t> s_counter;
    static std::atomic<bool> s_image_marks_shown;
};

using CMarkList = std::list<CMark>;

// The mark order: true when `a` comes first, by block number and then by data-point
// index. Whatever walks a block's marks in time order sorts them with it first.
bool CompareMarks(const CMark& a, const CMark& b);
void SortMarks(CMarkList& marks);
// Header line, then one line per mark in list order.
void WriteMarks(wxCLocaleTextOutputStream& out, const CMarkList& marks, int32_t offset, int32_t step);
// Appends the marks of the member text in file order; returns the number of lines that
// looked like mark lines but could not be used (they are skipped).
int32_t ReadMarks(wxCLocaleTextInputStream& in, CMarkList& marks, int32_t block);

// One row of the all-blocks mark list read by the charts, the marks dialog and the exports.
struct MarkTimeEntry
{
    double m_time = 0.0;         // seconds from the start of the recording (filled by the block)
    wxString m_mark_value;
    int32_t m_channel = -1;
    int32_t m_width = 0;
    wxDateTime m_date_time;      // invalid until the block fills it in
    int32_t m_mark_id = -1;
    double m_value = 0.0;        // the channel's value at the mark (filled by the block)
    int32_t m_kind = 0;
    int32_t m_colour_index = 0;
    int32_t m_extra_value = 0;
    wxString m_extra_text;

    bool IsVisible() const { return CMark::IsVisible(m_width, m_kind); }
};
