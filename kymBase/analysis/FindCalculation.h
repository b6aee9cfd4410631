#pragma once
// The settings of AutoFind: the rule that moves each cursor, the channel and
// thresholds it searches, the marks added at the found positions, how often
// the search repeats and where its results go. Kept by the data module for the
// document and saved alone as a find settings file (".kymfind").
#include <wx/stream.h>
#include <wx/string.h>

#include <cstdint>

class CTextLineReader;
class wxCLocaleTextOutputStream;

class CFindCalculation
{
public:
    // A find settings file larger than this is not one.
    static constexpr size_t MAX_FILE_BYTES = size_t{1} << 20;

    CFindCalculation() { SetDefaults(); }
    // Copies every field but the dialog mode (a copy starts in mode 0, an
    // assignment keeps the target's), restarts the run counter and raises
    // negative channel numbers to 0.
    CFindCalculation(const CFindCalculation& other);
    CFindCalculation& operator=(const CFindCalculation& other);
    virtual ~CFindCalculation() = default;

    void SetDefaults();

    // Writes the block; false when the stream failed.
    bool WriteSettings(wxOutputStream& out) const;
    void WriteSettings(wxCLocaleTextOutputStream& out) const;
    // Reads one block (to END_FIND_SETTING or the end of the text). Fields the
    // text does not give keep their defaults. False only for a damaged text
    // (beyond the reader's bounds): the settings then stay as they were and
    // error says why.
    bool ReadSettings(wxInputStream& in, wxString* error = nullptr);
    bool ReadSettings(CTextLineReader& in);

    // The find settings file: saved atomically; loading changes nothing unless
    // the file reads.
    bool SaveFile(const wxString& path, wxString& error) const;
    bool LoadFile(const wxString& path, wxString& error);

    // Cursor k's rule (k = 1, 2).
    struct Cursor
    {
        int32_t channel = 0;
        float high_threshold = 0.0f;
        float low_threshold = 0.0f;
        float time = 0.0f;
        int32_t rule = 0;
        wxString mark_text;
        bool operator==(const Cursor&) const = default;
    };

    Cursor m_cursor1;
    Cursor m_cursor2;
    int32_t m_repeat_mode = 0;  // 0 number, 1 block limits, 2 document limits
    int32_t m_repeat_count = 1;
    int32_t m_run_counter = 0;  // run-time state of the search; never stored
    wxString m_mark_label1;
    wxString m_mark_label2;
    bool m_add_mark1 = false;
    bool m_add_mark2 = false;
    wxString m_export_file_name;
    int32_t m_dialog_mode = 0;  // 0 time, 1 mark, 2 advanced

private:
    void CopyFrom(const CFindCalculation& other);
    void TakeFields(const CFindCalculation& other);
};
