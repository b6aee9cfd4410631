#pragma once
// One line of the audit trail read back: user, time, category and message.
// The file holds one line per audited action, its four fields separated by the
// group separator U+001D.
#include <wx/datetime.h>
#include <wx/string.h>

#include <vector>

class CAuditTrailEntry
{
public:
    // Empty texts; the time is the moment of creation.
    CAuditTrailEntry();

    wxString m_user;
    wxDateTime m_time;       // parsed from m_time_text, else the moment of reading
    wxString m_time_text;    // the second field as read
    wxString m_category;
    wxString m_message;
};

using CAuditTrailTable = std::vector<CAuditTrailEntry>;

// Reads the audit file into the table (emptied first), one entry per line in
// file order; a file whose last line ends with a line break gives one more,
// empty entry. True when the file was read or does not exist yet (nothing has
// been audited); false for an empty path and for a file that exists but cannot
// be read (then the table stays empty).
bool ReadAuditTrail(CAuditTrailTable& table, const wxString& path);
