/*
 * Carries the user's capture choices between a text file, the kept set-up and the dialog's
 * settings. TakeFrom stores each source as index and name, Write and Read move them through
 * caret-separated lines between a begin and an end key, and ApplyTo matches them with the sources
 * present now. Read fills a separate object and copies it over at the end, so a refused file
 * changes nothing. Indexes from the file get only a rough range check, and ApplyTo fits them to
 * the real lists.
 */
#include "videocapture/VideoCaptureSettings.h"

#include "foundation/CLocaleTextInputStream.h"
#include "foundation/CLocaleTextOutputStream.h"
#include "foundation/MemberLines.h"

#include <wx/filename.h>
#include <wx/tokenzr.h>
#include <wx/wfstream.h>

namespace VideoCaptureSettingsFile
{
const wxString BEGIN_KEY = wxT("BEGIN_VIDEOCAPTURE_SETUP");
const wxString END_KEY = wxT("END_VIDEOCAPTURE_SETUP");

// Names stay on their line and between their carets.
wxString OneField(const wxString& text)
{
    return OneLineField(text, wxT("^"));
}

int FindByName(const std::vector<CaptureSourceChoice>& sources, int index, const wxString& name)
{
    // The saved index is tried first, so of two sources with the same name the saved one wins. An
    // empty name lets the index decide alone.
    if (index >= 0 && index < static_cast<int>(sources.size()) &&
        (name.empty() || wxString(sources[static_cast<size_t>(index)].name) == name))
        return index;
    // For example, index 1 with name "B" and a list of "B", "A": entry 1 is "A", so the search
    // goes on by name and returns 0.
    for (size_t i = 0; i < sources.size(); ++i)
        if (!name.empty() && wxString(sources[i].name) == name)
            return static_cast<int>(i);
    return -1;
}

bool ReadInt(const wxString& text, int& value)
{
    int32_t v = 0;
    // -1 is let through because it stands for no format and no sound. On failure the caller's
    // value is untouched.
    if (!ParseMemberInt(text, v) || v < -1 || v > 100000)
        return false;
    value = v;
    return true;
}
} // namespace VideoCaptureSettingsFile

void CVideoCaptureSetup::ApplyTo(CVideoCaptureSettings& settings) const
{
    using namespace VideoCaptureSettingsFile;
    const int video = FindByName(settings.video_sources, video_source, video_name);
    // A camera that is not found gives way to the first in the list. The 0 is stored for an empty
    // list too, so callers must test for that before indexing.
    settings.video_source = video < 0 ? 0 : video;
    // A format index belongs to its camera: another camera starts without one.
    settings.video_format = video == video_source && video >= 0 ? video_format : -1;
    // A camera may now list fewer formats than when the choice was saved: index 7 with five texts
    // becomes -1, none chosen.
    if (video >= 0 && settings.video_format >= static_cast<int>(settings.video_sources[video].texts.size()))
        settings.video_format = -1;
    // Unlike the camera, a missing microphone is not replaced by another one: the result is -1, no
    // sound. A saved -1 skips the search altogether.
    settings.audio_source = audio_source < 0 ? -1 : FindByName(settings.audio_sources, audio_source, audio_name);
    settings.video_size = video_size >= 0 && video_size <= 3 ? video_size : 2;
}

void CVideoCaptureSetup::TakeFrom(const CVideoCaptureSettings& settings, bool record, int size)
{
    // An index outside its list is stored with an empty name, and FindByName then goes by the
    // index alone. The size is passed separately because the dialog keeps it in its own record.
    record_video = record;
    video_source = settings.video_source;
    video_name = settings.video_source >= 0 && settings.video_source < static_cast<int>(settings.video_sources.size())
                     ? wxString(settings.video_sources[static_cast<size_t>(settings.video_source)].name)
                     : wxString();
    video_format = settings.video_format;
    video_size = size;
    audio_source = settings.audio_source;
    audio_name = settings.audio_source >= 0 && settings.audio_source < static_cast<int>(settings.audio_sources.size())
                     ? wxString(settings.audio_sources[static_cast<size_t>(settings.audio_source)].name)
                     : wxString();
}

wxString CVideoCaptureSetup::FilePath(const wxString& folder)
{
    return wxFileName(folder, wxT("videocapture_setup.txt")).GetFullPath();
}

bool CVideoCaptureSetup::Write(const wxString& path, wxString& error) const
{
    using namespace VideoCaptureSettingsFile;
    wxTempFileOutputStream file(path);
    if (!file.IsOk())
    {
        error = wxString::Format(_("The video capture set-up cannot be saved to %s."), path);
        return false;
    }
    {
        // The scope closes the text stream before Commit puts the temporary file in place of the
        // old one.
        wxCLocaleTextOutputStream out(file, wxEOL_DOS, wxConvUTF8);
        out << BEGIN_KEY << wxString("\n");
        out << wxString("RECORD_VIDEO^") << static_cast<wxInt32>(record_video ? 1 : 0) << wxString("^\n");
        out << wxString("VIDEO_SOURCE^") << static_cast<wxInt32>(video_source) << wxString("^") << OneField(video_name)
            << wxString("^\n");
        out << wxString("VIDEO_FORMAT^") << static_cast<wxInt32>(video_format) << wxString("^\n");
        out << wxString("VIDEO_SIZE^") << static_cast<wxInt32>(video_size) << wxString("^\n");
        // Without sound the line reads "AUDIO_SOURCE^-1^^", which Read splits into an index of -1
        // and an empty name.
        out << wxString("AUDIO_SOURCE^") << static_cast<wxInt32>(audio_source) << wxString("^") << OneField(audio_name)
            << wxString("^\n");
        out << END_KEY << wxString("\n");
    }
    if (!file.IsOk() || !file.Commit())
    {
        error = wxString::Format(_("The video capture set-up cannot be saved to %s."), path);
        return false;
    }
    return true;
}

bool CVideoCaptureSetup::Read(const wxString& path, wxString& error)
{
    using namespace VideoCaptureSettingsFile;
    if (!wxFileName::FileExists(path))
        return true;
    wxFileInputStream file(path);
    if (!file.IsOk())
    {
        error = wxString::Format(_("The video capture set-up %s cannot be read."), path);
        return false;
    }
    // Starts from the defaults, so a key absent from the file gets its default and not the value
    // held before.
    CVideoCaptureSetup read;
    bool begun = false;
    bool ended = false;
    wxCLocaleTextInputStream in(file, wxT(" \t"), wxConvUTF8);
    while (file.IsOk() && !file.Eof())
    {
        const wxString line = in.ReadLine();
        if (line.StartsWith(BEGIN_KEY))
        {
            begun = true;
            continue;
        }
        if (line.StartsWith(END_KEY))
        {
            ended = true;
            break;
        }
        // Empty pieces are kept so that positions hold: "VIDEO_SOURCE^1^Cam^" gives the key, "1",
        // "Cam" and an empty last piece. Lines without a caret have one piece or none and are
        // skipped.
        const wxArrayString f = wxStringTokenize(line, wxT("^"), wxTOKEN_RET_EMPTY_ALL);
        if (f.size() < 2)
            continue;
        int value = 0;
        const bool number = ReadInt(f[1], value);
        if (f[0] == wxT("RECORD_VIDEO") && number)
            read.record_video = value == 1;
        else if (f[0] == wxT("VIDEO_SOURCE") && number && value >= 0)
        {
            // A negative camera index does not reach this branch. The line is passed over and
            // source 0 stays.
            read.video_source = value;
            read.video_name = f.size() > 2 ? f[2] : wxString();
        }
        else if (f[0] == wxT("VIDEO_FORMAT") && number)
            read.video_format = value;
        else if (f[0] == wxT("VIDEO_SIZE") && number && value <= 3)
            read.video_size = value < 0 ? 2 : value;
        else if (f[0] == wxT("AUDIO_SOURCE") && number)
        {
            read.audio_source = value;
            read.audio_name = f.size() > 2 ? f[2] : wxString();
        }
        else if (!number && f[0] != wxEmptyString)
        {
            // Only a second piece that ReadInt refuses gets here: "VIDEO_FORMAT^abc^" rejects the
            // whole file, while an unknown key with a good number is ignored.
            error = wxString::Format(_("The video capture set-up %s has a bad line: %s"), path, line);
            return false;
        }
    }
    // A file cut short lacks its end key and is refused, even if each line read so far was good.
    if (!begun || !ended)
    {
        error = wxString::Format(_("The video capture set-up %s is incomplete."), path);
        return false;
    }
    *this = read;
    return true;
}
