#pragma once
// The descriptive record of a settings or data file: author, aim, notes and a
// difficulty level. It travels in the file as the member "info.txt" holding one
// BEGIN_DOC_INFO block.
#include <wx/stream.h>
#include <wx/string.h>

#include <cstdint>

class CSettingInfo
{
public:
    static constexpr int32_t DEFAULT_DIFFICULTY = 3;

    CSettingInfo();
    // Copies author, aim, notes, difficulty and file path; a copy starts not loaded.
    CSettingInfo(const CSettingInfo& other);
    CSettingInfo& operator=(const CSettingInfo& other);
    virtual ~CSettingInfo();

    void Reset();
    // Writes the block to the member the caller has opened on the stream:
    // 0, or 28 when the stream is not in a good state (nothing written).
    int WriteFile(wxOutputStream& stream);
    // Reads the block: 0, or 29 when the stream is not in a good state at the
    // start (the record then stays as it was). A stream without the block gives
    // the reset record and 0.
    int ReadFile(wxInputStream& stream);
    // Reads the record from the first member of a settings or data file whose
    // name contains "info.txt": ReadFile's result, or 16 for an empty path, a
    // file that does not open, is no zip archive or has no such member.
    int LoadFile(const wxString& path);

    bool IsLoaded() const { return m_loaded; }
    const wxString& GetAuthor() const { return m_author; }
    const wxString& GetAim() const { return m_aim; }
    const wxString& GetNotes() const { return m_notes; }
    int32_t GetDifficulty() const { return m_difficulty; }
    const wxString& GetFilePath() const { return m_file_path; }
    void SetAuthor(const wxString& author) { m_author = author; }
    void SetAim(const wxString& aim) { m_aim = aim; }
    void SetNotes(const wxString& notes) { m_notes = notes; }
    void SetDifficulty(int32_t difficulty) { m_difficulty = difficulty; }

    // Equal when author, aim, notes, difficulty and file path are equal.
    bool operator==(const CSettingInfo& other) const;

private:
    bool m_loaded = false;
    wxString m_author;
    wxString m_aim;
    wxString m_notes;
    int32_t m_difficulty = DEFAULT_DIFFICULTY;
    wxString m_file_path;
};
