#include "data/ExportParameters.h"

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/utils.h>

CReplacedFile::CReplacedFile(const wxString& target) : m_target(target)
{
    const wxFileName name(target);
    wxFileName temporary(name);
    // A leading dot and the process id keep it out of sight and apart from a
    // second export into the same folder.
    temporary.SetName(wxString::Format(".%s.%lu.part", name.GetName(), wxGetProcessId()));
    m_temporary = temporary.GetFullPath();
}

CReplacedFile::~CReplacedFile()
{
    if (!m_done && wxFileName::FileExists(m_temporary))
        wxRemoveFile(m_temporary);
}

bool CReplacedFile::Commit()
{
    m_done = true;
    if (wxRenameFile(m_temporary, m_target, true))
        return true;
    if (wxFileName::FileExists(m_temporary))
        wxRemoveFile(m_temporary);
    return false;
}

wxString CReplacedFile::Named(const wxString& failure) const
{
    wxString text = failure;
    text.Replace(m_temporary, m_target);
    return text;
}
