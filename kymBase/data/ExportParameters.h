#pragma once
// The options of a data export, as the export-parameters dialog fills them, what
// the export wrote, and the temporary file beside an export's target that becomes
// the target only when it was written whole.
#include <wx/string.h>

#include <cstdint>
#include <vector>

struct ExportParameters
{
    // Reduction of each group of `every_points` samples to one row.
    enum : int32_t
    {
        VALUE_AT = 0,
        MEAN_VALUE = 1,
        MAX_VALUE = 2,
        MIN_VALUE = 3
    };

    bool include_titles = true;
    bool include_time = true;
    bool include_time_of_day = false;
    bool separate_files = false;
    int32_t export_type = VALUE_AT;
    int32_t every_points = 1;
    int32_t sim_channel_1 = -1;
    int32_t sim_channel_2 = -1;
};

// What an export wrote: the files, in the order written, and what the user must be
// told about them. Of an export that failed writing: the file it was writing and
// the system's reason ("No space left on device"); both empty when the export
// failed for another cause or the system gave no reason.
struct ExportReport
{
    std::vector<wxString> files;
    std::vector<wxString> notes;
    wxString failed_file;
    wxString failure;
};

// A file written under a temporary name in the target's folder; Commit renames it
// over the target. Dropped without a commit, the temporary file is removed and the
// target is as it was.
class CReplacedFile
{
public:
    explicit CReplacedFile(const wxString& target);
    ~CReplacedFile();
    CReplacedFile(const CReplacedFile&) = delete;
    CReplacedFile& operator=(const CReplacedFile&) = delete;

    // Where the writer writes. It keeps the target's extension, for writers that look at it.
    const wxString& GetTemporaryPath() const { return m_temporary; }
    // False when the rename failed (the temporary file is then removed).
    bool Commit();
    // A failure's text that names the temporary file, naming the target instead.
    wxString Named(const wxString& failure) const;

private:
    wxString m_target;
    wxString m_temporary;
    bool m_done = false;
};
