#pragma once
// A set of block-folder files replaced together: each new file is first written
// complete into a staging folder inside the target folder; only when every one was
// written are they renamed over their targets (a rename within one file system,
// which replaces a file whole; targets replaced before a failing rename are put
// back). On failure, or when the set is dropped without a commit, the staged files
// are removed and the targets stay as they were.
#include "foundation/CLocaleTextOutputStream.h"

#include <wx/string.h>

class wxOutputStream;

#include <functional>
#include <vector>

class CMemberStaging
{
public:
    // Staging folder ".staging" in `folder`; Ok() is false when it cannot be made.
    explicit CMemberStaging(const wxString& folder);
    ~CMemberStaging();
    CMemberStaging(const CMemberStaging&) = delete;
    CMemberStaging& operator=(const CMemberStaging&) = delete;

    bool Ok() const { return m_ok; }
    const wxString& GetStagingFolder() const { return m_staging; }
    // A UTF-8 text member written through the C-locale stream; false when it failed.
    bool WriteText(const wxString& name, const std::function<void(wxCLocaleTextOutputStream&)>& fill);
    // A member written by `fill` (false: failed) into a plain stream.
    bool WriteFile(const wxString& name, const std::function<bool(wxOutputStream&)>& fill);
    // A file some other writer put into the staging folder under that name.
    void Adopt(const wxString& name) { m_names.push_back(name); }
    // Records a failure of an adopted write.
    void Fail() { m_ok = false; }
    // Renames every staged file over its target; false when a write had failed or a
    // rename fails, and then every target is as it was before.
    bool Commit();

private:
    void Discard();

    wxString m_folder;
    wxString m_staging;
    std::vector<wxString> m_names;
    bool m_ok = true;
    bool m_done = false;
};
