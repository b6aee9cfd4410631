// Tools > Edit Block, Crop Data and DownSample: the data module runs the whole
// dialogue with the user through the frame's edit host and does the work; the
// frame redraws afterwards whatever the outcome, since a cancelled edit may
// still have moved the display.
#include "frame/MainFrame.h"
#include "frame/AppBlockEditHost.h"

#include "datamodule/DataModule.h"
#include "document/VgfDocument.h"
#include "mainwin/ProMainWindow.h"
#include "foundation/DiagnosticLog.h"

#include <wx/log.h>

namespace
{
constexpr int ID_EDIT_BLOCK = 11173;
constexpr int ID_CROP_DATA = 11174;
constexpr int ID_DOWN_SAMPLE = 11175;
constexpr int ID_EXPORT_EYE_TRACKING = 11160;
} // namespace

void CMainFrame::BindDataEditingCommands()
{
    if (m_doc)
    {
        m_block_edit_host = std::make_unique<CAppBlockEditHost>(this, m_doc->GetDataModule());
        m_doc->GetDataModule().SetBlockEditHost(m_block_edit_host.get());
    }
    Bind(wxEVT_MENU, &CMainFrame::OnEditBlock, this, ID_EDIT_BLOCK);
    Bind(wxEVT_MENU, &CMainFrame::CropData, this, ID_CROP_DATA);
    Bind(wxEVT_MENU, &CMainFrame::OnDownSample, this, ID_DOWN_SAMPLE);
    Bind(wxEVT_MENU, &CMainFrame::OnExportEyeTracking, this, ID_EXPORT_EYE_TRACKING);
}

// The data module must not keep a pointer to a host that goes with the frame.
void CMainFrame::ReleaseBlockEditHost()
{
    if (m_doc && m_block_edit_host)
        m_doc->GetDataModule().SetBlockEditHost(nullptr);
    m_block_edit_host.reset();
}

// The data module's edit runs to its end; then the sweep grid, which lists the
// blocks, must not offer sweeps that are gone, and the window is redrawn.
void CMainFrame::RunBlockEdit(const wchar_t* log_line, int (CDataModule::*edit)(), bool view_changed)
{
    WriteDiagnosticLog(log_line);
    if (!m_doc)
        return;
    (m_doc->GetDataModule().*edit)();
    // The cursors are placed in the display of the edited data, so it is filled first.
    m_doc->SetDisplayTime(-1.0);
    m_doc->GetDataModule().PlaceCursorsAfterEdit();
    if (m_pro_main_window)
        m_pro_main_window->UpdateSweepGrid();
    if (view_changed)
        ViewChanged();
    else
        RedrawActiveWindow(false);
}

void CMainFrame::OnEditBlock(wxCommandEvent&)
{
    RunBlockEdit(L"CMainFrame::OnEditBlock enter ", &CDataModule::EditBlock, false);
}

void CMainFrame::CropData(wxCommandEvent&)
{
    RunBlockEdit(L"CMainFrame::CropData enter ", &CDataModule::CropData, false);
}

// The sampling speeds and time axes of the views may have changed.
void CMainFrame::OnDownSample(wxCommandEvent&)
{
    RunBlockEdit(L"CMainFrame::OnDownSample enter ", &CDataModule::DownSampleBlock, true);
}
