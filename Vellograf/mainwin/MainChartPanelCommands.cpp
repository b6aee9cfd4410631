// The commands of a chart's channel, units and function-button menus that act
// on the chart's display channel: its scale, picture, title, colour, value
// display, input mode and audio. Items whose window is not in this version say
// so (AppResources::ShowLater).
#include "mainwin/MainChartPanel.h"

#include "channels/ChannelUnitsSettings.h"
#include "channels/ChartMenus.h"
#include "channels/DisplayChannel.h"
#include "channels/DisplayState.h"
#include "charts/KymBaseChart.h"
#include "charts/KymChGraph.h"
#include "datamodule/DataModule.h"
#include "document/VgfDocument.h"
#include "foundation/ErrorTexts.h"
#include "shared/AppResources.h"
#include "shared/DefaultApplication.h"

#include <wx/clipbrd.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/textdlg.h>

namespace
{
// The mapped index of the first computed channel; lower ones are not computed. Mapped index 130 is
// therefore computed channel 2, counted from 0.
constexpr int FIRST_COMPUTED_OF_MENU = 128;
} // namespace

// Brings one chart up to date after its channel was edited. Axis and trace colour are taken over
// first, so that the redraw already uses them. A slot without a chart is ignored.
void CMainChartPanel::RedrawSlot(int slot)
{
    if (slot < 0 || slot >= m_created)
        return;
    UpdateSlotAxis(slot);
    m_charts[slot]->UpdateTraceColour();
    m_charts[slot]->Redraw();
}

// Records a change made directly on a channel object as a change of the document. Handlers call it
// only once a value really differs, so confirming an unchanged title or colour leaves the document
// unmodified.
void CMainChartPanel::NoteChannelEdit()
{
    if (m_doc)
        m_doc->GetDataModule().NoteDocumentChange();
}

// Call it after the command, with the limits read before it. If the range was 5 to -5 and is now
// 10 to -10 the edit is noted; if it is still 5 to -5 nothing is.
void CMainChartPanel::NoteRangeEdit(const CDisplayChannel& channel, double top, double bottom)
{
    if (channel.GetYMax() != top || channel.GetYMin() != bottom)
        NoteChannelEdit();
}

void CMainChartPanel::OnScaleCommand(wxCommandEvent& event)
{
    // Kept in a local so that the chart redrawn at the end is the one whose channel was scaled,
    // even if the current slot changes meanwhile.
    const int slot = m_current_slot;
    CDisplayChannel* channel = SlotChannel(slot);
    if (!channel)
        return;
    const double top = channel->GetYMax();
    const double bottom = channel->GetYMin();
    // False means there is nothing to take over, so the edit is neither noted nor drawn.
    if (!AppResources::ApplyScaleCommand(this, *channel, event.GetId()))
        return;
    NoteRangeEdit(*channel, top, bottom);
    RedrawSlot(slot);
}

void CMainChartPanel::OnChannelCommand(wxCommandEvent& event)
{
    const int slot = m_current_slot;
    CDisplayChannel* channel = SlotChannel(slot);
    // SlotChannel checks the slot against the bound channels, the second test against the created
    // charts; the picture and the redraw need both.
    if (!channel || slot >= m_created)
        return;
    switch (event.GetId())
    {
    case CChartMenus::ID_COPY_GRAPH:
        if (wxTheClipboard->Open())
        {
            // The clipboard takes ownership of the data object, so it is not deleted here. If the
            // clipboard cannot be opened, the command ends without a copy.
            wxTheClipboard->SetData(new wxBitmapDataObject(GetSlotBitmap(slot)));
            wxTheClipboard->Close();
        }
        break;
    case CChartMenus::ID_DELETE:
        // Only computed channels can be deleted from the chart; for any other the command does
        // nothing.
        if (!m_doc || channel->GetMappedIndex() < FIRST_COMPUTED_OF_MENU)
            return;
        if (IsRecording())
        {
            wxLogError(_("Stop recording before changing a channel function."));
            return;
        }
        // DeleteChannel counts computed channels from 0, so mapped index 130 is passed as 2. The
        // channel pointer is not used after this call, and the view is rebuilt whether or not the
        // call succeeded.
        if (const int result = m_doc->DeleteChannel(channel->GetMappedIndex() - FIRST_COMPUTED_OF_MENU); result != 0)
            wxLogError("%s", GetErrorText(result));
        ChangeView();
        Refresh();
        break;
    case CChartMenus::ID_TITLE:
    {
        wxTextEntryDialog dialog(this, _("Title"), _("Channel Title"), channel->GetTitle());
        // Cancel and an unchanged text both leave before the edit is noted. An emptied title
        // counts as a change and is stored.
        if (dialog.ShowModal() != wxID_OK || dialog.GetValue() == channel->GetTitle())
            return;
        channel->SetTitle(dialog.GetValue());
        NoteChannelEdit();
        RedrawSlot(slot);
        break;
    }
    case CChartMenus::ID_COLOUR:
    {
        const wxColour chosen = AppResources::ChooseColour(this, channel->GetColour());
        if (chosen == channel->GetColour())
            return;
        channel->SetColour(chosen);
        NoteChannelEdit();
        RedrawSlot(slot);
        break;
    }
    default: break;
    }
}

// Sets which value of the channel is displayed. The menu ids run on from ID_FIRST_CHART_FUNCTION,
// so the third item gives index 2.
void CMainChartPanel::OnValueKind(wxCommandEvent& event)
{
    const int slot = m_current_slot;
    CDisplayChannel* channel = SlotChannel(slot);
    if (!channel || !channel->GetSettings())
        return;
    const int index = event.GetId() - CChartMenus::ID_FIRST_CHART_FUNCTION;
    // Choosing the kind already set is no edit of the document, but the chart and the values are
    // still refreshed below.
    if (channel->GetSettings()->GetChartFunctionIndex() != index)
    {
        channel->GetSettings()->SetChartFunctionIndex(index);
        NoteChannelEdit();
    }
    RedrawSlot(slot);
    UpdateFnValues();
}

// Switches the input mode of an analog channel from the option list; other kinds are left alone.
// On an error the message is logged and neither the document nor the view is told of a change.
void CMainChartPanel::OnInputOption(wxCommandEvent& event)
{
    CDisplayChannel* channel = SlotChannel(m_current_slot);
    if (!m_doc || !channel || channel->GetKind() != DISPLAY_KIND_ANALOG)
        return;
    // Option 0 is "Off", option p the hardware's mode p - 1.
    const int mode = event.GetId() - CChartMenus::ID_FIRST_OPTION - 1;
    // The item at ID_FIRST_OPTION arrives as mode -1, which is "Off", and the item at
    // ID_FIRST_OPTION + 3 as mode 2.
    const int result = m_doc->GetDataModule().SetInputMode(channel->GetMappedIndex(), mode);
    if (result != 0)
    {
        wxLogError("%s", GetErrorText(result));
        return;
    }
    // The document hears of the new settings first, then the view is rebuilt from them.
    m_doc->OnAcquisitionSettingsChanged();
    ChangeView();
}

// Lets the user edit the list of input modes of an analog channel, then hands list and chosen mode
// on. If the dialog returns false, none of the later steps run.
void CMainChartPanel::OnInputManager(wxCommandEvent&)
{
    CDisplayChannel* channel = SlotChannel(m_current_slot);
    if (!m_doc || !channel || !channel->GetSettings() || channel->GetKind() != DISPLAY_KIND_ANALOG)
        return;
    CChannelUnitsSettings* units = channel->GetSettings();
    const int mapped = channel->GetMappedIndex();
    if (!AppResources::ShowInputManager(this, CChartMenus::ConverterType(*units), units, units))
        return;
    // The recorder's channel takes the edited list too: a mode it does not hold
    // would be refused at the start and the recording would run in its old mode.
    units->SetModes(units->GetModes(), true);
    // The mode shown at OK goes to the recorder, as a choice in the option list does.
    const int result = m_doc->GetDataModule().SetInputMode(mapped, units->GetModeIndex());
    if (result != 0)
    {
        wxLogError("%s", GetErrorText(result));
        return;
    }
    m_doc->OnAcquisitionSettingsChanged();
    ChangeView();
}

// Returns true only if the file was written. A failure has already been shown to the user here, so
// callers just stop without a message of their own.
bool CMainChartPanel::ExportSlotSound(CDisplayChannel& channel, const wxString& path)
{
    int result = 0;
    {
        // The inner block ends the busy cursor before a message box can open.
        wxBusyCursor busy;
        result = channel.ExportSound(path, false);
    }
    if (result == 0)
        return true;
    wxMessageBox(wxString::Format(_("The sound file %s was not written: %s"), path, GetErrorText(result).Trim()),
                 _("Message"), wxOK | wxICON_ERROR | wxCENTRE, this);
    return false;
}

// Exports the sound to a file the user picks, or plays it. Every id other than ID_EXPORT_WAV takes
// the playing path.
void CMainChartPanel::OnAudioCommand(wxCommandEvent& event)
{
    CDisplayChannel* channel = SlotChannel(m_current_slot);
    if (!channel)
        return;
    if (event.GetId() == CChartMenus::ID_EXPORT_WAV)
    {
        // The dialog itself asks before an existing file is chosen, so the export that follows
        // does not ask again.
        wxFileDialog dialog(this, _("Choose a file"), wxEmptyString, wxS("Ch_sound.wav"), _("Audio file (*.wav)|*.wav"),
                            wxFD_SAVE | wxFD_OVERWRITE_PROMPT, wxDefaultPosition, wxDefaultSize, wxS("filedlg"));
        if (dialog.ShowModal() != wxID_OK)
            return;
        if (ExportSlotSound(*channel, dialog.GetPath()))
            wxMessageBox(_("File Exported"), _("Message"), wxOK | wxCENTRE, this);
        return;
    }
    // The cursor range goes to one file of the working folder, written anew each
    // time; only a file just written is handed to the desktop's player.
    const wxString folder = m_doc && !m_doc->GetWorkingFolder().empty() ? m_doc->GetWorkingFolder()
                                                                         : wxFileName::GetTempDir();
    const wxString path = folder + wxFileName::GetPathSeparator() + wxS("temp_ch_sound.wav");
    if (!ExportSlotSound(*channel, path))
        return;
    // The file stays in the folder when no player starts, which is why the message gives its path.
    if (!default_application::Open(path))
        wxMessageBox(wxString::Format(_("The sound was written to %s, but no program to play it could be started."),
                                      path),
                     _("Message"), wxOK | wxICON_WARNING | wxCENTRE, this);
}

void CMainChartPanel::OnLaterCommand(wxCommandEvent& event)
{
    // Each names the window the item opens.
    wxString window;
    switch (event.GetId())
    {
    case CChartMenus::ID_ADD_METER:
    {
        CDisplayChannel* channel = SlotChannel(m_current_slot);
        // The dialog starts from the channel of the current chart, or from -1 when the slot has
        // none.
        Dspl_Channel_info meter(channel ? channel->GetMappedIndex() : -1);
        wxString name;
        if (!m_doc)
            return;
        // The default view's meters are the recorder's own.
        if (m_doc->IsDefaultViewCurrent())
        {
            wxMessageBox(_("The Default View cannot be edited"), wxEmptyString, wxOK, this);
            return;
        }
        if (!AppResources::ShowAddMeterDialog(this, meter, name))
            return;
        // The meter enters the view without a channel pointer; ResolveViewChannels runs once it
        // has been added.
        meter.m_display_channel = nullptr;
        // If the view does not take the meter, the document is not marked as modified.
        if (m_doc->GetCurrentView().AddMeterChannel(meter))
        {
            m_doc->ResolveViewChannels();
            m_doc->GetDataModule().SetModifiedFlags(CDataModule::MODIFIED_DOCUMENT);
        }
        return;
    }
    default: return;
    }
    AppResources::ShowLater(this, window);
}
