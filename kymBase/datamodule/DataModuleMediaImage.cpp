// The stimulus image named by the marks under the middle of the display, the
// colour sent to the eye tracker, and the user-data link it goes through.
//
// Mark texts come from data files, which may come from anywhere: a name that
// is not a plain file name, or a file that resolves outside the media folder
// (a symbolic link), is never read.
#include "datamodule/DataModule.h"

#include "foundation/Folders.h"
#include "foundation/ResultCodes.h"
#include "foundation/SharedConstants.h"

#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/log.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <memory>

namespace
{
constexpr int MEDIA_COLOUR_MARK_KIND = 2002;

// A name that stays in the folder it is joined to: no separator, not "." or "..".
bool IsPlainMediaName(const wxString& name)
{
    return !name.empty() && name != wxS(".") && name != wxS("..") && name.find_first_of(wxS("/\\")) == wxString::npos &&
           name.find(wxUniChar(0)) == wxString::npos;
}

// The resolved path (symbolic links followed); empty when it does not exist.
wxString ResolvedMediaPath(const wxString& path)
{
    std::unique_ptr<char, decltype(&std::free)> real(realpath(path.fn_str(), nullptr), &std::free);
    return real ? wxString(real.get(), wxConvFile) : wxString();
}

// True when the path, resolved, is a regular file inside the resolved folder.
bool IsFileInsideMediaFolder(const wxString& folder, const wxString& path)
{
    const wxString root = ResolvedMediaPath(folder);
    const wxString file = ResolvedMediaPath(path);
    if (root.empty() || file.empty() || !wxFileName::FileExists(file))
        return false;
    return file.StartsWith(root + wxS("/"));
}

// The first entry (in name order) of the folder whose name contains the name.
wxString FindMediaEntryContaining(const wxString& folder, const wxString& name)
{
    wxLogNull quiet;
    wxDir dir(folder);
    if (!dir.IsOpened())
        return wxString();
    std::vector<wxString> matches;
    wxString entry;
    for (bool more = dir.GetFirst(&entry, wxEmptyString, wxDIR_FILES | wxDIR_DIRS | wxDIR_HIDDEN); more;
         more = dir.GetNext(&entry))
        if (entry.Contains(name))
            matches.push_back(entry);
    if (matches.empty())
        return wxString();
    return *std::min_element(matches.begin(), matches.end());
}
} // namespace

wxString CDataModule::GetMediaFolder() const
{
    return JoinPath(GetBlockFilesFolder(), MEDIA_FOLDER);
}

const wxImage& CDataModule::LoadMediaImage(const wxRect& area)
{
    m_media_bitmap = wxImage();
    if (m_all_marks.empty())
        return m_media_bitmap;
    DisplayState().m_media_marker_position = 0.5f;
    const double middle = m_display_start + 0.5 * m_display_width;
    int lastKind = 0;
    wxString imageName;
    for (const MarkTimeEntry& mark : m_all_marks)
    {
        if (mark.m_time >= middle)
            break;
        if (mark.m_kind == MEDIA_MARK_KIND)
            imageName = mark.m_mark_value;
        if (mark.m_kind == MEDIA_MARK_KIND || mark.m_kind == MEDIA_COLOUR_MARK_KIND)
            lastKind = mark.m_kind;
    }
    if (lastKind != MEDIA_MARK_KIND || !IsPlainMediaName(imageName))
        return m_media_bitmap;
    const wxString folder = GetMediaFolder();
    wxString path = JoinPath(folder, imageName);
    if (!wxFileName::Exists(path))
    {
        const wxString entry = FindMediaEntryContaining(folder, imageName);
        if (entry.empty())
            return m_media_bitmap;
        path = JoinPath(folder, entry);
    }
    if (!IsFileInsideMediaFolder(folder, path))
        return m_media_bitmap;
    wxLogNull quiet;
    if (!wxImage::CanRead(path))
        return m_media_bitmap;
    wxImage image;
    image.SetOption(wxIMAGE_OPTION_MAX_WIDTH, area.GetWidth());
    image.SetOption(wxIMAGE_OPTION_MAX_HEIGHT, area.GetHeight());
    if (!image.LoadFile(path, wxBITMAP_TYPE_ANY) || !image.IsOk())
        return m_media_bitmap;
    // The frame draws it as a 24-bit bitmap.
    if (image.HasAlpha())
        image.ClearAlpha();
    m_media_bitmap = image;
    return m_media_bitmap;
}

int CDataModule::SendUserData(const wxString& text)
{
    if (!m_user_data_sender)
        return ERR_NOT_AVAILABLE;
    return m_user_data_sender(text) ? vgf::RESULT_OK : vgf::ERR_HARDWARE_COMMUNICATION;
}

// The colour's name as the toolkit's colour database spells it, else its CSS
// form. The stock stimulus colours are named here, so that they are named also
// where the database does not exist (the base library without a display).
static wxString StimulusColourName(const wxColour& colour)
{
    struct NamedColour
    {
        unsigned char r, g, b;
        const wchar_t* name;
    };
    static const NamedColour NAMES[] = {{0, 0, 0, L"BLACK"},        {0, 0, 255, L"BLUE"},   {0, 255, 255, L"CYAN"},
                                        {0, 255, 0, L"GREEN"},      {255, 255, 0, L"YELLOW"},
                                        {192, 192, 192, L"LIGHT GREY"}, {255, 0, 0, L"RED"}, {255, 255, 255, L"WHITE"}};
    for (const NamedColour& n : NAMES)
        if (colour.Red() == n.r && colour.Green() == n.g && colour.Blue() == n.b)
            return n.name;
    if (wxTheColourDatabase)
        return colour.GetAsString(wxC2S_NAME | wxC2S_CSS_SYNTAX);
    return wxString::Format(wxS("rgb(%d, %d, %d)"), colour.Red(), colour.Green(), colour.Blue());
}

wxColour CDataModule::SendColorUserData()
{
    if (IsAcquiring() && m_eye_link_on)
        SendUserData(wxS("COLOR:") + StimulusColourName(m_stimulus_colour));
    return m_stimulus_colour;
}
