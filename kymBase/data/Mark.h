#pragma once
// A mark placed on a block: a label at one sample of one channel (or of all
// channels), with the list order, the "marks.txt" member line format and the
// entry of the document-wide mark table.
#include <wx/string.h>
#include <wx/datetime.h>

#include <atomic>
#include <cstdint>
#include <list>
#include <vector>

class wxCLocaleTextOutputStream;
class wxCLocaleTextInputStream;

// Kinds with a meaning of their own; 0 is an ordinary mark.
constexpr int32_t MARK_KIND_NOT_JOINED = 3;      // left out of joined mark texts
constexpr int32_t MARK_KIND_RANGE_START = 900;   // opens a marked interval or artifact
constexpr int32_t MARK_KIND_RANGE_END = 901;     // closes it

// The character that separates the values of one member line.
constexpr wchar_t MARK_FIELD_SEPARATOR = 0x1D;

class CMark
{
public:
    CMark() = default;
    // With `numbering` the global counter is raised by one and its new value becomes
    // the mark number; otherwise the mark takes the counter's current value.
    CMark(const wxString& label, int32_t block, int32_t index, int32_t channel, bool numbering, int32_t kind);

    // The global mark counter (shared by the acquisition thread and the user interface).
    static int32_t GetCounter();
    static void SetCounter(int32_t value);
    static int32_t NextNumber();

    // Labels never hold the member's separator or a line end: those characters are
    // replaced by a blank when a text enters a mark, so a mark always writes one line.
    static wxString CleanText(const wxString& text);

    const wxString& GetText() const { return m_text; }
    void SetText(const wxString& text) { m_text = CleanText(text); }
    const wxString& GetSecondText() const { return m_second_text; }
    void SetSecondText(const wxString& text) { m_second_text = CleanText(text); }
    int32_t GetBlock() const { return m_block; }
    void SetBlock(int32_t block) { m_block = block; }
    int32_t GetIndex() const { return m_index; }
    void SetIndex(int32_t index) { m_index = index; }
    int32_t GetChannel() const { return m_channel; }
    // A number outside 0..255 means no channel and is stored as -1.
    void SetChannel(int32_t channel);
    double GetPosition() const { return m_position; }
    // Stores the position when the mark has a channel, else -1.
    void SetPosition(double position) { m_position = m_channel >= 0 ? position : -1.0; }
    double GetWidth() const { return m_width; }
    void SetWidth(double width) { m_width = width; }
    int32_t GetKind() const { return m_kind; }
    void SetKind(int32_t kind) { m_kind = kind; }
    int32_t GetNumber() const { return m_number; }
    void SetNumber(int32_t number) { m_number = number; }
    int32_t GetFlag() const { return m_flag; }
    void SetFlag(int32_t flag) { m_flag = flag; }
    int32_t GetDisplayPosition() const { return m_display_position; }

    void SetDisplayPosition(int32_t position) { m_display_position = position; }
    // Stores the position when the mark has a channel, else -1.
    void SetDisplayPositionForChannel(int32_t position) { m_display_position = m_channel >= 0 ? position : -1; }
    // Display position relative to a new display start; -1 when the mark is in another block.
    void Shift(int32_t offset, int32_t block);

    // Appends "; " and the text to the label; an empty text changes nothing.
    void AppendLabel(const wxString& text);
    // When index > after and the label contains (exact: equals) the text, copies the
    // label and channel out and returns the index; otherwise -1 and nothing is copied.
    int32_t MatchText(int32_t after, const wxString& text, wxString& outText, int32_t& outChannel, bool exact) const;
    // Appends the label and the separator when the kind is not 3 and from <= index < to.
    bool AppendLabelIfInRange(int32_t from, int32_t to, wxString& out, const wxString& separator) const;
    // Whole-text match, * for any run and ? for one character, case-sensitive.
    bool MatchesPattern(const wxString& pattern) const;

    // List order: block number, then data-point index.
    static bool ListOrder(const CMark& a, const CMark& b);

    // One member line with the index written as (index - offset) / divisor; returns
    // false (writes nothing) for a mark before the offset or a divisor below 1.
    bool Write(wxCLocaleTextOutputStream& out, int32_t offset, int32_t divisor) const;
    // Fills the mark from one member line; false for the header, an empty line or a
    // malformed line (the mark is then unchanged). The mark takes the given block
    // number and a fresh mark number.
    bool ReadLine(const wxString& line, int32_t block);

private:
    wxString m_text;
    wxString m_second_text;
    int32_t m_block = -1;
    int32_t m_index = 0;
    int32_t m_channel = -1;
    double m_position = -1.0;
    double m_width = 0.0;
    int32_t m_kind = 0;
    int32_t m_number = 0;
    int32_t m_flag = 0;
    int32_t m_display_position = -1;

    static std::atomic<int32_t> s_counter;
};

using CMarkList = std::list<CMark>;

void SortMarks(CMarkList& marks);
// Header line, then one line per mark in list order.
void WriteMarks(wxCLocaleTextOutputStream& out, const CMarkList& marks, int32_t offset, int32_t divisor);
// Appends the marks of the member text; returns the number of malformed lines skipped.
int32_t ReadMarks(wxCLocaleTextInputStream& in, CMarkList& marks, int32_t block);

// One row of the document-wide mark table.
class CMarkTableEntry
{
public:
    CMarkTableEntry() = default;
    explicit CMarkTableEntry(const CMark& mark);

    wxString m_text;
    wxString m_second_text;
    int32_t m_channel = -1;
    double m_width = 0.0;
    int32_t m_number = 0;
    int32_t m_kind = 0;
    int32_t m_flag = 0;
    int32_t m_block = -1;
    int32_t m_index = 0;
    double m_position = -1.0;
    // Filled by the caller.
    double m_time = 0.0;  // seconds into the document
    wxDateTime m_date_time;
    double m_value = 0.0;
};
