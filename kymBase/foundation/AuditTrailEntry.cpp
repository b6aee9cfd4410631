/*
 * Loads the audit trail file into a table, one entry per line. Entries collect in a local table
 * that is swapped in only after the last line, so a failure midway leaves the caller's table empty
 * rather than partly filled.
 */
#include "foundation/AuditTrailEntry.h"

#include <wx/convauto.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/tokenzr.h>
#include <wx/txtstrm.h>
#include <wx/wfstream.h>

CAuditTrailEntry::CAuditTrailEntry() : m_time(wxDateTime::Now())
{
}

bool ReadAuditTrail(CAuditTrailTable& table, const wxString& path)
{
    table.clear();
    if (path.empty())
        return false;
    // Keeps the toolkit from logging its own messages until the function returns.
    wxLogNull quiet;
    if (!wxFileName::Exists(path))
        return true;
    // Exists also accepts a directory, which therefore has to be refused separately.
    if (wxFileName::DirExists(path))
        return false;
    wxFFileInputStream file(path, wxT("rb"));
    if (!file.IsOk())
        return false;
    CAuditTrailTable read;
    wxTextInputStream text(file, wxT(" \t"), wxConvAuto());
    while (!file.Eof())
    {
        const wxString line = text.ReadLine();
        // Reaching the end of the file is normal on the last line; other stream errors discard
        // everything read.
        const wxStreamError error = file.GetLastError();
        if (error != wxSTREAM_NO_ERROR && error != wxSTREAM_EOF)
            return false;
        // With a separator that is not white space, the tokenizer's default mode also returns
        // empty fields, so an empty user does not shift the time into its place. A short line
        // leaves the remaining members at their defaults.
        wxStringTokenizer fields(line, wxString(wxUniChar(0x1D)));
        CAuditTrailEntry entry;
        if (fields.HasMoreTokens())
            entry.m_user = fields.GetNextToken();
        if (fields.HasMoreTokens())
        {
            entry.m_time_text = fields.GetNextToken();
            wxDateTime parsed;
            wxString::const_iterator end;
            // The fixed form the audit trail is written in first, then the toolkit's free form.
            if ((parsed.ParseFormat(entry.m_time_text, wxT("%a %b %d %H:%M:%S %Y"), &end) ||
                 parsed.ParseDateTime(entry.m_time_text, &end)) &&
                parsed.IsValid())
                entry.m_time = parsed;
        }
        if (fields.HasMoreTokens())
            entry.m_category = fields.GetNextToken();
        if (fields.HasMoreTokens())
            entry.m_message = fields.GetNextToken();
        read.push_back(entry);
    }
    table.swap(read);
    return true;
}
