#pragma once
// Zip member names from outside are untrusted: these checks decide whether a
// name may be used at all, and join a checked name to a folder so that the
// result can never leave that folder.
#include <wx/string.h>

#include <cstdint>

// True for a relative member name in internal form ("/" between the parts):
// not empty, at most MAX_ZIP_MEMBER_NAME characters, no leading "/", no "\\",
// no ":" (drive), no control characters, no empty, "." or ".." part. A single
// trailing "/" (a directory entry) is allowed.
constexpr size_t MAX_ZIP_MEMBER_NAME = 1024;
bool IsSafeZipMemberName(const wxString& name);

// True for a plain file name (one part, no "/"), safe to place in a folder:
// IsSafeZipMemberName holds and the name holds no separator.
bool IsSafeZipFileName(const wxString& name);

// Joins folder and a relative member name ("Media/a.png" style, "/" between the
// parts) with the platform's separator. False, and `path` untouched, when the
// name is not safe: a checked name never leads out of `folder`.
bool JoinZipMemberPath(const wxString& folder, const wxString& memberName, wxString& path);
