// Media files named by macros, the frozen display of a running recording, the
// settings taken again from the devices and the all-blocks mark bookkeeping.
#include "acquisition/AcquisitionModule.h"
#include "datamodule/DataModule.h"
#include "foundation/DiagnosticLog.h"
#include "foundation/ResultCodes.h"

#include <wx/filename.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/sound.h>
#include <wx/utils.h>

namespace
{
// Where a media file goes, by its extension (compared as written: "WAV" is no sound).
enum class EMediaKind
{
    SOUND,
    PLAYER,
    IMAGE
};

EMediaKind MediaKindOfExtension(const wxString& extension)
{
    if (extension == wxT("wav"))
        return EMediaKind::SOUND;
    for (const wxChar* player : {wxT("mp4"), wxT("avi"), wxT("mp3"), wxT("wmv")})
        if (extension == player)
            return EMediaKind::PLAYER;
    return EMediaKind::IMAGE;
}
} // namespace

bool CDataModule::PlayMediaFile(const wxString& name)
{
    const wxString path = FindMediaFile(name);
    if (path.empty())
        return false;
    // A macro's media step must not put up the toolkit's error boxes in front of the subject.
    wxLogNull quiet;
    const bool acquiring = IsAcquiring();
    switch (MediaKindOfExtension(wxFileName(path).GetExt()))
    {
    case EMediaKind::SOUND:
    {
        const bool played = m_sound_player ? m_sound_player(path) : wxSound::Play(path, wxSOUND_ASYNC);
        if (!played && !m_sound_player)
            wxBell();
        // The sound reaches the subject a little after the call: the mark follows it.
        if (acquiring)
            AddMarkAt(name, -1, MEDIA_SOUND_MARK_POSITION, MEDIA_MARK_KIND);
        return false;
    }
    case EMediaKind::PLAYER:
        m_media_file = path;
        PostEvent(wxEVT_PLAY_MEDIA);
        return false;
    case EMediaKind::IMAGE:
        break;
    }
    wxImage image;
    if (!image.LoadFile(path, wxBITMAP_TYPE_ANY) || !image.IsOk())
    {
        // A file that is no image is not handed to another program: the media
        // folders can be shared, and a macro must never start what lies in them.
        WriteDiagnosticLog(wxT("CDataModule::PlayMediaFile: not an image, not shown: ") + path + wxT("\n"));
        if (acquiring)
            AddMarkAt(name, -1, -1, MEDIA_MARK_KIND);
        return false;
    }
    if (image.HasAlpha())
        image.ClearAlpha();
    m_stimulus_image_name = name;
    m_stimulus_image = image;
    PostEvent(wxEVT_SHOW_STIMULUS_IMAGE);
    return true;
}

int CDataModule::PauseDisplay()
{
    if (!IsAcquiring() || m_display_paused.load(std::memory_order_acquire))
        return vgf::WARN_NO_RECORDING;
    // The worker stops following first, so the window stays where it was last drawn.
    m_display_paused.store(true, std::memory_order_release);
    if (m_recording_block != nullptr)
        m_recording_block->PauseDisplay();
    RebuildTotalTime();
    return vgf::RESULT_OK;
}

int CDataModule::ResumeDisplay()
{
    if (!IsAcquiring() || !m_display_paused.load(std::memory_order_acquire))
        return vgf::WARN_NO_RECORDING;
    if (m_recording_block != nullptr)
        m_recording_block->ResumeDisplay();
    m_display_paused.store(false, std::memory_order_release);
    return vgf::RESULT_OK;
}

int CDataModule::ReloadDeviceSettings(bool sendEvent)
{
    if (IsAcquiring())
        return vgf::ERR_RECORDING_MUST_STOP;
    if (m_acq_module->GetPrimaryDevice())
        TakeDeviceSettings();
    OnAcquisitionSettingsChanged(sendEvent);
    return vgf::RESULT_OK;
}

int CDataModule::RebuildAllMarks()
{
    // While recording, the block being recorded belongs to the worker until the stop.
    const COnlineBlock* recording = IsAcquiring() ? m_recording_block : nullptr;
    m_total_time = 0.0;
    m_last_block_start = 0.0;
    m_all_marks.clear();
    for (COnlineBlock& block : m_block_list)
    {
        if (&block == recording)
            break;
        m_last_block_start = m_total_time;
        block.CollectMarks(m_all_marks, m_total_time);
    }
    // The time axis still runs to the newest recorded sample.
    if (recording != nullptr)
        RebuildTotalTime();
    return vgf::RESULT_OK;
}

void CDataModule::RebuildBlockTimes()
{
    // The edited list goes back into the blocks, which then give the list again.
    ApplyMarkEntries(m_all_marks);
}
