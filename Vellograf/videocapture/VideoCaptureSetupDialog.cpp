/*
 * Shows the capture choices and narrows a camera's formats by frame width. SetSettings copies the
 * source lists into m_settings and fills the controls; RebuildVideoFormats then fills the format
 * list from the selected camera and size, and runs again whenever either changes. Because the
 * filter shifts positions, each entry carries its index in the camera's full list, and GetSettings
 * returns that index. The microphone list has "None" in front, so its positions are one higher
 * than the source indexes.
 */
#include "videocapture/VideoCaptureSetupDialog.h"

#include "shared/SetupDialogBase.h"
#include "shared/DialogScale.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/tokenzr.h>

wxIMPLEMENT_DYNAMIC_CLASS(CVideoCaptureSetupDialog, wxDialog);

// One handler serves both controls, because a change in either calls for a new format list.
wxBEGIN_EVENT_TABLE(CVideoCaptureSetupDialog, wxDialog)
    EVT_CHOICE(CVideoCaptureSetupDialog::ID_VIDEO_SOURCE, CVideoCaptureSetupDialog::OnSourceOrSize)
    EVT_CHOICE(CVideoCaptureSetupDialog::ID_VIDEO_SIZE, CVideoCaptureSetupDialog::OnSourceOrSize)
wxEND_EVENT_TABLE()

namespace VideoCaptureSetupDialogFile
{
// The frame width of a format text: its second piece when cut at ':' and ','.
bool FrameWidth(const wxString& text, long& width)
{
    // Empty pieces are kept so that the second piece stays the second: ":640" gives an empty piece
    // and "640". "X: 640 px, 30" gives " 640 px" as its second piece.
    const wxArrayString pieces = wxStringTokenize(text, wxT(":,"), wxTOKEN_RET_EMPTY_ALL);
    if (pieces.size() < 2)
        return false;
    const wxString piece = pieces[1].Strip(wxString::leading);
    // Digits only as far as they go: "640 px" still gives 640.
    size_t end = 0;
    while (end < piece.length() && wxIsdigit(piece[end]))
        ++end;
    // A piece that does not begin with a digit gives false, and the caller then lists the format
    // under every size.
    return end > 0 && piece.Left(end).ToLong(&width);
}

int SizeClass(long width)
{
    // The results equal the positions of Small, Med and Large in the size control: 639 gives 1,
    // 640 and 1023 give 2, and 1024 gives 3.
    if (width < 640)
        return 1;
    return width < 1024 ? 2 : 3;
}
} // namespace VideoCaptureSetupDialogFile

CVideoCaptureSetupDialog::CVideoCaptureSetupDialog(wxWindow* parent, wxWindowID id, const wxString& caption,
                                                   const wxPoint& pos, const wxSize& size, long style)
{
    // wxDefaultSize is -1 by -1 and asks for a size to be chosen, so it is passed on unscaled.
    Create(parent, id, caption, pos, size == wxDefaultSize ? size : ScaledDialogSize(size), style);
}

bool CVideoCaptureSetupDialog::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                                      const wxSize& size, long style)
{
    return CSetupDialogBase::CreateDialogWindow(*this, parent, id, caption, pos, size, style,
                                                [this] { CreateControls(); });
}

void CVideoCaptureSetupDialog::CreateControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    m_record = new wxCheckBox(this, ID_RECORD_VIDEO, _("Record Video"));
    m_record->SetValue(false);
    top->Add(m_record, 0, wxALL, 5);

    auto* grid = new wxFlexGridSizer(2, 0, 0);
    grid->AddGrowableCol(1);
    top->Add(grid, 0, wxEXPAND | wxALL, 5);
    const int wide = ScaledPixels(300);

    grid->Add(new wxStaticText(this, ID_LABEL, _("Video Source")), 0, wxALIGN_CENTER | wxALL, 5);
    m_video_source = new wxChoice(this, ID_VIDEO_SOURCE, wxDefaultPosition, wxSize(wide, -1));
    grid->Add(m_video_source, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);

    grid->Add(new wxStaticText(this, ID_LABEL, _("Video Size")), 0, wxALIGN_CENTER | wxALL, 5);
    // The order matters: RebuildVideoFormats takes position 0 as no filter and compares the others
    // with SizeClass.
    const wxString sizes[] = {_("All"), _("Small"), _("Med"), _("Large")};
    m_video_size = new wxChoice(this, ID_VIDEO_SIZE, wxDefaultPosition, wxSize(wide, -1), 4, sizes);
    m_video_size->SetSelection(2);
    grid->Add(m_video_size, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);

    grid->Add(new wxStaticText(this, ID_LABEL, _("Video Parameters")), 0, wxALIGN_CENTER | wxALL, 5);
    m_video_format = new wxChoice(this, ID_VIDEO_FORMAT);
    grid->Add(m_video_format, 0, wxEXPAND | wxALIGN_CENTER_VERTICAL | wxALL, 5);

    grid->Add(new wxStaticText(this, ID_LABEL, _("Audio Source")), 0, wxALIGN_CENTER | wxALL, 5);
    m_audio_source = new wxChoice(this, ID_AUDIO_SOURCE);
    grid->Add(m_audio_source, 0, wxEXPAND | wxALIGN_CENTER_VERTICAL | wxALL, 5);

    auto* buttons = new wxStdDialogButtonSizer;
    auto* ok = new wxButton(this, wxID_OK, _("&OK"));
    ok->SetDefault();
    buttons->AddButton(ok);
    buttons->AddButton(new wxButton(this, wxID_CANCEL, _("&Cancel")));
    buttons->Realize();
    top->Add(buttons, 0, wxEXPAND | wxALL, 5);
    SetSizer(top);
}

void CVideoCaptureSetupDialog::SetSettings(const CVideoCaptureSettings& settings, bool recordVideo)
{
    // The record that GetOwnSettings returns may be passed back in; its lists are then in place
    // already.
    if (&settings != &m_settings)
    {
        m_settings.video_sources = settings.video_sources;
        m_settings.audio_sources = settings.audio_sources;
    }
    m_settings.video_source = settings.video_source;
    m_settings.audio_source = settings.audio_source;
    m_settings.video_size = settings.video_size;
    m_settings.video_format = settings.video_format;

    m_video_source->Clear();
    m_audio_source->Clear();
    for (const CaptureSourceChoice& source : m_settings.video_sources)
        m_video_source->Append(wxString(source.name));
    // "None" takes position 0, so a source index of -1 becomes 0 and index 0 becomes 1.
    m_audio_source->Append(_("None"));
    for (const CaptureSourceChoice& source : m_settings.audio_sources)
        m_audio_source->Append(wxString(source.name));

    if (m_settings.video_source >= 0 && m_settings.video_source < static_cast<int>(m_video_source->GetCount()))
        m_video_source->SetSelection(m_settings.video_source);
    else if (m_video_source->GetCount() > 0)
    {
        // An index outside the list falls back to the first camera, in the record as well as in
        // the control.
        m_settings.video_source = 0;
        m_video_source->SetSelection(0);
    }
    const int audio = m_settings.audio_source + 1;
    // A microphone index beyond the list shows as "None".
    m_audio_source->SetSelection(audio >= 0 && audio < static_cast<int>(m_audio_source->GetCount()) ? audio : 0);
    if (m_settings.video_size > 0 && m_settings.video_size < 4)
        m_video_size->SetSelection(m_settings.video_size);
    // Must follow the selections above, since the rebuild reads camera and size from the controls
    // and not from the record.
    RebuildVideoFormats();
    m_record->SetValue(recordVideo);
}

void CVideoCaptureSetupDialog::RebuildVideoFormats()
{
    using namespace VideoCaptureSetupDialogFile;
    const int selected = m_video_source->GetSelection();
    // The selected camera is written back to the record, which OnSourceOrSize later compares with
    // a new selection.
    m_settings.video_source = selected == wxNOT_FOUND ? 0 : selected;
    m_video_format->Clear();
    const int size = m_video_size->GetSelection();
    const int chosen = m_settings.video_format;
    int fallback = chosen >= 0 ? chosen : -1;
    // The format list has been cleared by now, so without a camera it stays empty.
    if (m_settings.video_sources.empty() ||
        m_settings.video_source >= static_cast<int>(m_settings.video_sources.size()))
        return;
    const std::vector<std::wstring>& texts = m_settings.video_sources[static_cast<size_t>(m_settings.video_source)].texts;
    for (size_t j = 0; j < texts.size(); ++j)
    {
        const wxString text(texts[j]);
        // The index in the full list travels as client data. If the filter leaves only formats 3
        // and 4, they stand at positions 0 and 1 but still carry 3 and 4.
        void* data = reinterpret_cast<void*>(static_cast<intptr_t>(j));
        if (static_cast<int>(j) == chosen)
        {
            // The chosen format is listed and selected whatever the size filter says, so narrowing
            // the list does not lose it.
            m_video_format->SetSelection(m_video_format->Append(text, data));
            continue;
        }
        long width = 0;
        // A format whose width cannot be read passes every filter, as it could not be picked under
        // any size otherwise.
        if (!FrameWidth(text, width) || size == 0 || size == SizeClass(width))
            m_video_format->Append(text, data);
        if (fallback < 0 && text.find(wxT("640"), 1) != wxString::npos)
            fallback = static_cast<int>(m_video_format->GetCount()) - 1;
    }
    if (chosen < 0 && m_video_format->GetCount() > 0 && fallback >= 0)
        m_video_format->SetSelection(fallback);
}

void CVideoCaptureSetupDialog::GetSettings(CVideoCaptureSettings& settings, bool& recordVideo)
{
    if (m_video_source->GetCount() == 0)
        return;
    const int source = m_video_source->GetSelection();
    settings.video_source = source == wxNOT_FOUND ? 0 : source;
    // Takes "None" off again: position 0 gives -1, position 1 gives source 0.
    settings.audio_source = m_audio_source->GetSelection() - 1;
    const int format = m_video_format->GetSelection();
    if (format != wxNOT_FOUND)
        settings.video_format = static_cast<int>(reinterpret_cast<intptr_t>(m_video_format->GetClientData(format)));
    // The size goes into the dialog's own record and not into the caller's settings;
    // ShowSetupDialog fetches it from there.
    m_settings.video_size = m_video_size->GetSelection();
    recordVideo = m_record->GetValue();
}

void CVideoCaptureSetupDialog::OnSourceOrSize(wxCommandEvent& event)
{
    // Another camera's formats are its own: a format index of the one before means nothing here.
    if (event.GetId() == ID_VIDEO_SOURCE && event.GetSelection() != m_settings.video_source)
        m_settings.video_format = -1;
    // The rebuild stores the new camera in m_settings, so the comparison above has to come before
    // it. A change of size alone leaves the chosen format in force.
    RebuildVideoFormats();
}
