// The units commands of a chart's menu: the two-point conversion of the chart's
// channel into user units, applied to the recorded blocks and, when asked, to the
// settings of the next recording.
#include "mainwin/MainChartPanel.h"

#include "channelfunctions/AdvancedUnitsConversionDialog.h"
#include "channels/ChannelUnitsSettings.h"
#include "channels/ChartMenus.h"
#include "channels/DisplayChannel.h"
#include "charts/KymChGraph.h"
#include "datamodule/DataModule.h"
#include "document/VgfDocument.h"
#include "foundation/ErrorTexts.h"
#include "mainwin/MainWinChView.h"

#include <wx/intl.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>

void CMainChartPanel::BindUnitsCommands()
{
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
    channel->OnChannelSettingsChanged();
    UpdateSlotAxis(m_current_slot);
    m_charts[m_current_slot]->Redraw();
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
    const int kind = channel->GetKind();
    const int index = channel->GetMappedIndex() - CVgfDocument::ChannelKindBase(kind);
    if (const int result = m_doc->SetCalibrationFunction(record, kind, index, -1, -1, true, true); result != 0)
        wxMessageBox(_("The units were not applied.\n") + GetErrorText(result), _("Off (all blocks)"),
                     wxOK | wxICON_ERROR, this);
    channel->OnChannelSettingsChanged();
    UpdateSlotAxis(m_current_slot);
    m_charts[m_current_slot]->Redraw();
}

void CMainChartPanel::OnAdvancedUnits(wxCommandEvent&)
{
    auto* list = BoundList();
    if (!m_doc || !list || m_current_slot < 0 || m_current_slot >= GetBoundCount())
        return;
    const Dspl_Channel_info& entry = (*list)[static_cast<size_t>(m_current_slot)];
    CDisplayChannel* channel = entry.m_display_channel;
    if (!channel || !channel->GetSettings())
        return;
    int32_t start = -1, end = -1;
    GetCursorIndexRange(start, end);
    // Nothing recorded: the cursors name no block.
    if (m_doc->GetTotalTime() == 0.0)
        start = end = -1;
    CChannelUnitsSettings record = *channel->GetSettings();

    CAdvancedUnitsConversionDialog dialog(this);
    // While recording the data module applies the record to the running block
    // whatever the cursors say.
    dialog.SetRegionRequired(!m_doc->GetDataModule().IsAcquiring());
    dialog.SetSettings(channel, start, end);
    if (dialog.ShowModal() != wxID_OK)
        return;
    dialog.GetSettings(record);
    const int kind = channel->GetKind();
    const int index = channel->GetMappedIndex() - CVgfDocument::ChannelKindBase(kind);
    const int result = m_doc->SetCalibrationFunction(record, kind, index, start, end, dialog.IsAllBlocksChecked(),
                                                     dialog.IsNextBlockChecked());
    if (result != 0)
        wxMessageBox(_("The units were not applied.\n") + GetErrorText(result), dialog.GetTitle(),
                     wxOK | wxICON_ERROR, this);
    channel->OnChannelSettingsChanged();
    UpdateSlotAxis(m_current_slot);
    m_charts[m_current_slot]->Redraw();
}
