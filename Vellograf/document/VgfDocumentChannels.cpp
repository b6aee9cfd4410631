// Channel operations through the document: the windows never change a
// channel's definition or calibration themselves. The document asks where a
// change affects every view, changes the recorded data and keeps the views in
// step.
//
// While a recording runs the worker reads the recording block's channels
// without a lock, so nothing here touches that block: changes are refused or go
// to the settings of the next recording.
#include "document/VgfDocument.h"
#include "shared/DialogParent.h"

#include "channels/ChannelUnitsSettings.h"
#include "foundation/DiagnosticLog.h"
#include "foundation/ErrorTexts.h"
#include "foundation/ResultCodes.h"
#include "shared/MainWinChView.h"

#include <wx/intl.h>
#include <wx/msgdlg.h>
#include <wx/utils.h>

#include <algorithm>

namespace
{
// The units copy moved so that a channel whose mean between the cursors is
// `mean` reads `target` there; the displayed range moves with it.
CChannelUnitsSettings Shifted(const CChannelUnitsSettings& units, double mean, double target)
{
    CChannelUnitsSettings copy = units;
    const double shift = target - mean;
    copy.SetOffset(copy.GetOffset() + shift);
    copy.SetTop(copy.GetTop() + shift);
    copy.SetBottom(copy.GetBottom() + shift);
    return copy;
}
// The units the stored samples of the block under the cursors are calibrated
// with; the chart's settings are the next recording's, which may differ after a
// change of single blocks. The chart's settings while recording or without a block.
CChannelUnitsSettings RecordedUnits(CDataModule& module, const CDisplayChannel& channel, int kind, int index, int c1,
                                    int c2)
{
    const CChannelUnitsSettings& shown = *channel.GetSettings();
    if (module.IsAcquiring() || index < 0)
        return shown;
    int block = -1;
    double early = 0.0, late = 0.0;
    module.FindCursorBlock(c1, c2, block, early, late);
    auto& blocks = module.GetBlockList();
    if (block < 0 || static_cast<size_t>(block) >= blocks.size())
        return shown;
    CAcquisitionSettings& settings = std::next(blocks.begin(), block)->GetAcquisitionSettings();
    const std::vector<CChannelUnitsSettings>* list = kind == 0   ? &settings.m_ain_settings
                                                     : kind == 1 ? &settings.m_dac_settings
                                                     : kind == 2 ? &settings.m_din_settings
                                                     : kind == 3 ? &settings.m_comp_settings
                                                                 : nullptr;
    if (!list || static_cast<size_t>(index) >= list->size())
        return shown;
    return (*list)[static_cast<size_t>(index)];
}
} // namespace

int CVgfDocument::ChannelKindBase(int kind)
{
    return kind >= 0 && kind < 4 ? DISPLAY_KIND_BASES[kind] : 0;
}

bool CVgfDocument::AskChannelQuestion(const wxString& text, const wxString& caption)
{
    if (m_channel_question)
        return m_channel_question(text, caption);
    return wxMessageBox(text, caption, wxYES_NO | wxICON_QUESTION, DialogParent()) == wxYES;
}

std::vector<CDisplayChannel*> CVgfDocument::CurrentViewChannels()
{
    std::vector<CDisplayChannel*> channels;
    if (m_main_window_view.empty())
        return channels;
    // Entries are linked again by number: a link may be older than the last
    // rebuild of the display channels.
    for (const Dspl_Channel_info& entry : GetCurrentView().m_chart_channels)
    {
        if (entry.m_channel < 0)
            continue;
        if (CDisplayChannel* channel = m_data_module.FindDsplChannelByMappedIndex(entry.m_channel))
            channels.push_back(channel);
    }
    return channels;
}

int CVgfDocument::HideChannel(int mappedNumber)
{
    WriteDiagnosticLog(wxString::Format(wxT("CVgfDocument::HideChannel:ch_mapped_index = %d \n"), mappedNumber));
    CMainWinChView& view = GetCurrentView();
    if (!IsDefaultViewCurrent())
    {
        view.RemoveChannel(mappedNumber);
        ResolveViewChannels();
        return 0;
    }
    if (!AskChannelQuestion(_("Hiding a Channel in Default view will disable the channel for all view\n Do you want to continue ?"),
                            _("Hide Channel Dialog")))
        return 0;
    // The channel set belongs to the worker while it runs.
    if (m_data_module.IsAcquiring())
        return vgf::ERR_RECORDING_MUST_STOP;
    m_data_module.HideChannel(mappedNumber, true);
    if (mappedNumber >= 0 && mappedNumber < ChannelKindBase(DISPLAY_KIND_OUTPUT))
        m_data_module.GetAcquisitionSettings().SetAnalogChannelUsed(mappedNumber, false);
    view.RemoveChannel(mappedNumber);
    for (auto it = view.m_meter_channels.begin(); it != view.m_meter_channels.end(); ++it)
        if (it->m_channel == mappedNumber)
        {
            view.m_meter_channels.erase(it);
            break;
        }
    m_data_module.OnAcquisitionSettingsChanged(true);
    OnAcquisitionSettingsChanged();
    return 0;
}

void CVgfDocument::InvertChannel(int kind, int mappedNumber)
{
    WriteDiagnosticLog(wxString::Format(wxT("CVgfDocument::InvertChannel:ch_type = %d, mapped_index= %d \n"), kind,
                                        mappedNumber));
    wxBusyCursor busy;
    // The block being recorded is the worker's; its data stays as recorded and
    // the chart that asked inverts only its own display.
    m_data_module.InvertChannel(kind, mappedNumber);
}

int CVgfDocument::DeleteChannel(int compIndex)
{
    if (!AskChannelQuestion(_("Are you sure you want to delete this Computed Channel?"), _("Delete Channel")))
        return 0;
    const int result = m_data_module.DeleteCompChannel(compIndex);
    OnAcquisitionSettingsChanged();
    return result;
}

int CVgfDocument::SetCalibrationFunction(const CChannelUnitsSettings& units, int kind, int index, int c1, int c2,
                                         bool allBlocks, bool nextBlock)
{
    wxBusyCursor busy;
    const int result = m_data_module.SetCalibrationFunction(units, kind, index, c1, c2, allBlocks, nextBlock);
    RefreshDisplay();
    return result;
}

int CVgfDocument::SetBaselineForAllSweeps(int mappedNumber, int c1, int c2, double value, int kind)
{
    const int index = mappedNumber < 0 ? -1 : mappedNumber - ChannelKindBase(kind);
    const int result = m_data_module.SetBaselineForAllSweeps(index, c1, c2, value, kind);
    RefreshDisplay();
    return result;
}

void CVgfDocument::RefreshDisplay()
{
    double start = m_data_module.GetDisplayStart();
    double width = m_data_module.GetDisplayWidth();
    if (width > 0.0 && !m_data_module.IsAcquiring())
        m_data_module.FillDisplayChannels(start, width);
}

int CVgfDocument::ApplyOffset(CDisplayChannel* channel, int mappedNumber, int c1, int c2)
{
    if (channel == nullptr || channel->GetSettings() == nullptr)
        return vgf::ERR_CHANNEL_INFO_UNAVAILABLE;
    const int kind = channel->GetKind();
    const int index = mappedNumber - ChannelKindBase(kind);
    const CChannelUnitsSettings units = RecordedUnits(m_data_module, *channel, kind, index, c1, c2);
    const double mean = channel->GetMeanBetween(c1, c2);

    double target = mean;
    bool nextBlock = false;
    int choice = 0;
    if (!m_offset_dialog || !m_offset_dialog(mean, target, nextBlock, choice))
        return 0;
    switch (choice)
    {
    case 0:
    case 1:
        return SetCalibrationFunction(Shifted(units, mean, target), kind, index, c1, c2, choice == 1, nextBlock);
    case 2:
        return SetBaselineForAllSweeps(mappedNumber, c1, c2, target, kind);
    case 3:
        // Every channel of the view is moved by its own mean to the target.
        for (CDisplayChannel* shown : CurrentViewChannels())
        {
            if (shown->GetSettings() == nullptr)
                continue;
            const int ownKind = shown->GetKind();
            const int ownIndex = shown->GetMappedIndex() - ChannelKindBase(ownKind);
            const CChannelUnitsSettings own = RecordedUnits(m_data_module, *shown, ownKind, ownIndex, c1, c2);
            SetCalibrationFunction(Shifted(own, shown->GetMeanBetween(c1, c2), target), ownKind, ownIndex, c1, c2,
                                   false, nextBlock);
        }
        return 0;
    default:
        return 0;
    }
}

void CVgfDocument::SetInputMode(int rawChannel, int mode)
{
    WriteDiagnosticLog(wxString::Format(wxT("CVgfDocument::SetInputMode: raw_ch = %d, mode = %d \n"), rawChannel, mode));
    m_data_module.SetInputMode(rawChannel, mode);
}

void CVgfDocument::AutoScaleAllChannels(bool wholeRecord)
{
    if (m_data_module.GetAcquisitionSettings().m_displayed.none() || m_main_window_view.empty())
        return;
    const bool acquiring = m_data_module.IsAcquiring();
    for (const Dspl_Channel_info& entry : m_main_window_view.front().m_chart_channels)
        if (CDisplayChannel* channel = entry.m_channel >= 0 ? m_data_module.FindDsplChannelByMappedIndex(entry.m_channel)
                                                            : nullptr)
        {
            double lo = 0.0, hi = 0.0;
            if (wholeRecord && !acquiring && m_data_module.RecordedValueRange(entry.m_channel, lo, hi))
                channel->AutoScaleTo(lo, hi);
            else
                channel->AutoScale(acquiring);
        }
}

// ---------------------------------------------------------------------------
// Plain data-module services

CDisplayChannel* CVgfDocument::FindDsplChannelByMappedIndex(int mappedNumber)
{
    return m_data_module.FindDsplChannelByMappedIndex(mappedNumber);
}

void CVgfDocument::GetChannelTitleMap(std::map<int, wxString>& titles)
{
    wxBusyCursor busy;
    m_data_module.GetChannelTitleMap(titles);
}

CCompChannelSettings& CVgfDocument::MakeCompChannelSettings(CCompChannelSettings& settings, int functionType,
                                                            int sourceChannel, CChannelUnitsSettings& units)
{
    wxBusyCursor busy;
    settings = m_data_module.GetAcquisitionSettings().MakeCompChannelSettings(functionType, sourceChannel, units);
    return settings;
}

std::vector<CDisplayChannel*>& CVgfDocument::GetDisplayChannelList(std::vector<CDisplayChannel*>& list)
{
    list = m_data_module.GetDisplayChannelList();
    return list;
}

CAcquisitionSettings& CVgfDocument::GetAcquisitionSettings()
{
    return m_data_module.GetAcquisitionSettings();
}

float CVgfDocument::GetSamplingRate() const
{
    return static_cast<float>(m_data_module.GetAcquisitionSettings().m_speed);
}

double CVgfDocument::GetTotalTime() const
{
    return m_data_module.GetTotalTime();
}

std::vector<CDacChannelSettings>& CVgfDocument::GetDacSettings(bool refresh)
{
    return m_data_module.GetDacSettings(refresh);
}

void CVgfDocument::SetOutputSettings(const std::vector<CDacChannelSettings>& outputs, int mask, bool start)
{
    wxBusyCursor busy;
    // Without a recorder there is nothing to refuse; a programme a recorder refused
    // leaves its output silent, and the user is told.
    const int result = m_data_module.SetOutputSettings(outputs, mask, start);
    if (result != vgf::RESULT_OK && result != vgf::ERR_NO_DEVICE)
        ReportMessage(GetErrorText(result));
    // The devices take the table in their own time; the cursor shows it.
    wxMilliSleep(10);
}

wxString CVgfDocument::GetHardwareCode(wxString& code, wxString& family)
{
    return m_data_module.GetHardwareCode(code, family);
}

std::vector<FnColumnInfo>& CVgfDocument::GetFnColumns()
{
    return m_data_module.GetAwinFns();
}

std::vector<CSweepGroup>& CVgfDocument::GetSweepGroups(std::vector<CSweepGroup>& list)
{
    wxBusyCursor busy;
    list = m_data_module.GetSweepGroups();
    return list;
}

void CVgfDocument::SetSweepGroups(const std::vector<CSweepGroup>& list)
{
    wxBusyCursor busy;
    std::vector<CSweepGroup>& groups = m_data_module.GetSweepGroups();
    const bool same = std::equal(groups.begin(), groups.end(), list.begin(), list.end(),
                                 [](const CSweepGroup& a, const CSweepGroup& b) {
                                     return a.GetGroupName() == b.GetGroupName() && a.GetSweeps() == b.GetSweeps();
                                 });
    groups = list;
    if (!same)
        m_data_module.NoteDocumentChange();
}

void CVgfDocument::SetProgressWindows(std::function<void(const wxString&)> status, std::function<void(int)> gauge)
{
    if (gauge)
        gauge(0);
    m_data_module.SetProgressWindows(std::move(status), std::move(gauge));
}
