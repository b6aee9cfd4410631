// The units commands of a chart's menu: the two-point conversion of the chart's
// channel into user units, applied to the recorded blocks and, when asked, to the
// settings of the next recording.
#include "mainwin/MainChartPanel.h"

#include "channelfunctions/AdvancedUnitsConversionDialog.h"
#include "channelfunctions/SimpleUnitsDlg.h"
#include "channels/ChannelUnitsSettings.h"
#include "channels/ChartMenus.h"
#include "channels/DisplayChannel.h"
#include "charts/KymChGraph.h"
#include "datamodule/DataModule.h"
#include "document/VgfDocument.h"
#include "foundation/ErrorTexts.h"
#include "shared/MainWinChView.h"

#include <wx/intl.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>

void CMainChartPanel::BindUnitsCommands()
{
    Bind(wxEVT_MENU, &CMainChartPanel::OnSimpleUnits, this, CChartMenus::ID_UNITS_SIMPLE);
    Bind(wxEVT_MENU, &CMainChartPanel::OnAdvancedUnits, this, ID_ADVANCED_UNITS);
    Bind(wxEVT_MENU, &CMainChartPanel::OnUnitsOffAllBlocks, this, CChartMenus::ID_UNITS_OFF);
    Bind(wxEVT_MENU, &CMainChartPanel::OnOffsetChannel, this, CChartMenus::ID_UNITS_SET_OFFSET);
}

// Moves the channel's calibration so that its mean between the cursors takes the
// value the user gives (the document asks and applies).
void CMainChartPanel::OnOffsetChannel(wxCommandEvent&)
{
    CDisplayChannel* channel = SlotChannel(m_current_slot);
    if (!m_doc || !channel)
        return;
    int32_t start = -1, end = -1;
    GetCursorIndexRange(start, end);
    if (start < 0 || end < 0)
    {
        wxLogMessage(_("Please Select a region with 2 cursors"));
        return;
    }
    if (m_doc->GetTotalTime() > 0.0)
        m_doc->ApplyOffset(channel, channel->GetMappedIndex(), start, end);
    RefreshSlotChannel(*channel);
}

// Back to the recorder's own units in every block and the next recording; the
// displayed range keeps showing the same stretch of signal.
void CMainChartPanel::OnUnitsOffAllBlocks(wxCommandEvent&)
{
    CDisplayChannel* channel = SlotChannel(m_current_slot);
    if (!m_doc || !channel || !channel->GetSettings())
        return;
    CChannelUnitsSettings record = *channel->GetSettings();
    record.RescaleRange(1.0, 0.0, record.GetHardwareUnits().Strip(wxString::leading));
    ApplyUnits(*channel, record, -1, -1, true, true, _("Off (all blocks)"));
}

// The current chart's channel when it has units settings (else null), and the
// cursor pair of the first chart; no pair while nothing is recorded, as the
// cursors then name no block.
CDisplayChannel* CMainChartPanel::UnitsChannel(int32_t& start, int32_t& end)
{
    start = end = -1;
    CDisplayChannel* channel = SlotChannel(m_current_slot);
    if (!m_doc || !channel || !channel->GetSettings())
        return nullptr;
    GetCursorIndexRange(start, end);
    if (m_doc->GetTotalTime() == 0.0)
        start = end = -1;
    return channel;
}

// Slope and offset typed or taken from two points, for the blocks the
// dialog's check boxes choose.
void CMainChartPanel::OnSimpleUnits(wxCommandEvent& event)
{
    int32_t start = -1, end = -1;
    CDisplayChannel* channel = UnitsChannel(start, end);
    if (!channel)
        return;
    CChannelUnitsSettings record = *channel->GetSettings();
    CSimpleUnitsDlg dialog(this, channel, start, end);
    if (dialog.ShowModal() != wxID_OK)
        return;
    dialog.ComputeConversion();
    record.RescaleRange(dialog.GetSlope(), dialog.GetOffset(), dialog.GetUnitsName());
    ApplyUnits(*channel, record, start, end, dialog.IsAllBlocksChecked(), dialog.IsNewDataChecked(),
               dialog.GetTitle());
    event.Skip();
}

void CMainChartPanel::OnAdvancedUnits(wxCommandEvent&)
{
    int32_t start = -1, end = -1;
    CDisplayChannel* channel = UnitsChannel(start, end);
    if (!channel)
        return;
    CChannelUnitsSettings record = *channel->GetSettings();

    CAdvancedUnitsConversionDialog dialog(this);
    // While recording the data module applies the record to the running block
    // whatever the cursors say.
    dialog.SetRegionRequired(!m_doc->GetDataModule().IsAcquiring());
    dialog.SetSettings(channel, start, end);
    if (dialog.ShowModal() != wxID_OK)
        return;
    dialog.GetSettings(record);
    ApplyUnits(*channel, record, start, end, dialog.IsAllBlocksChecked(), dialog.IsNextBlockChecked(),
               dialog.GetTitle());
}

// Hands the record to the data module for the blocks the arguments name, says
// so when it is refused, and shows the channel as it now is.
void CMainChartPanel::ApplyUnits(CDisplayChannel& channel, const CChannelUnitsSettings& record, int32_t start,
                                 int32_t end, bool allBlocks, bool nextBlock, const wxString& caption)
{
    const int kind = channel.GetKind();
    const int index = channel.GetMappedIndex() - CVgfDocument::ChannelKindBase(kind);
    if (const int result = m_doc->SetCalibrationFunction(record, kind, index, start, end, allBlocks, nextBlock);
        result != 0)
        wxMessageBox(_("The units were not applied.\n") + GetErrorText(result), caption, wxOK | wxICON_ERROR, this);
    RefreshSlotChannel(channel);
}

void CMainChartPanel::RefreshSlotChannel(CDisplayChannel& channel)
{
    channel.OnChannelSettingsChanged();
    UpdateSlotAxis(m_current_slot);
    m_charts[m_current_slot]->Redraw();
}
