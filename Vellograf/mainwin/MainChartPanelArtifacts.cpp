// The artifact commands of a chart's menu: the stretch between the cursors is
// marked or unmarked as an artifact for the chart's channel or for all channels,
// or every stretch outside a band of valid amplitudes is marked. The commands go
// on to the owner window afterwards, which redraws.
#include "mainwin/MainChartPanel.h"

#include "channelfunctions/ArtifactMarkingDialog.h"
#include "charts/KymChGraph.h"
#include "datamodule/DataModule.h"
#include "document/VgfDocument.h"
#include "shared/MainWinChView.h"

void CMainChartPanel::BindArtifactCommands()
{
    Bind(wxEVT_MENU, &CMainChartPanel::OnArtifactCommand, this, ID_ADD_ARTIFACT, ID_REMOVE_ARTIFACT_ALL);
    Bind(wxEVT_MENU, &CMainChartPanel::OnArtifactCommand, this, ID_DELETE_ALL_ARTIFACTS);
    Bind(wxEVT_MENU, &CMainChartPanel::OnAutoAddArtifactRegion, this, ID_AUTO_ADD_ARTIFACTS);
}

// Nothing is marked before anything was recorded.
void CMainChartPanel::OnArtifactCommand(wxCommandEvent& event)
{
    if (!m_doc || m_doc->GetTotalTime() == 0.0)
        return;
    CDataModule& data = m_doc->GetDataModule();
    auto* list = BoundList();
    const bool has_entry = list && m_current_slot >= 0 && m_current_slot < GetBoundCount();
    const int channel = has_entry ? (*list)[m_current_slot].m_channel : -1;
    switch (event.GetId())
    {
    case ID_ADD_ARTIFACT:
        if (!has_entry)
            return;
        data.AddArtifactBetweenCursors(channel);
        m_charts[m_current_slot]->Redraw();
        break;
    case ID_REMOVE_ARTIFACT:
        if (!has_entry)
            return;
        data.DeleteArtifactAtCursor(channel);
        m_charts[m_current_slot]->Redraw();
        break;
    case ID_ADD_ARTIFACT_ALL:
        data.AddArtifactBetweenCursors(-1);
        break;
    case ID_REMOVE_ARTIFACT_ALL:
        data.DeleteArtifactAtCursor(-1);
        break;
    case ID_DELETE_ALL_ARTIFACTS:
        data.ClearAllArtifacts();
        break;
    default:
        return;
    }
    event.Skip();
}

// The dialog starts with the chart's displayed range; after Cancel the command stops here.
void CMainChartPanel::OnAutoAddArtifactRegion(wxCommandEvent& event)
{
    if (!m_doc || m_doc->GetTotalTime() == 0.0)
        return;
    auto* list = BoundList();
    if (!list || m_current_slot < 0 || m_current_slot >= GetBoundCount())
        return;
    const Dspl_Channel_info& entry = (*list)[m_current_slot];
    // Without a displayed channel there is no band to start from.
    if (!entry.m_display_channel)
        return;
    float upper = static_cast<float>(entry.m_display_channel->GetYMax());
    float lower = static_cast<float>(entry.m_display_channel->GetYMin());
    CArtifactMarkingDialog dialog(this);
    dialog.SetLimits(upper, lower);
    if (dialog.ShowModal() != wxID_OK)
        return;
    dialog.GetLimits(upper, lower);
    m_doc->GetDataModule().MarkArtifactsOutsideRange(upper, lower, entry.m_channel);
    event.Skip();
}
