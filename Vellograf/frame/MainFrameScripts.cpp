// The user's scripts in the Advanced menu: each entry may export the active
// window's data, then starts its program on the exported files.
#include "frame/MainFrame.h"

#include "datamodule/DataModule.h"
#include "document/VgfDocument.h"
#include "foundation/DiagnosticLog.h"
#include "spectrum/FFTWindow.h"

#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/menu.h>

void CMainFrame::OnManageScripts(wxCommandEvent&)
{
    WriteDiagnosticLog(wxT("CMainFrame::OnManageScripts enter: \n"));
    if (m_doc)
        m_doc->ManageScripts();
    UpdateAdvancedMenu();
}

void CMainFrame::UpdateScriptMenuItems()
{
    if (!m_advanced_menu)
        return;
    for (int id = ID_FIRST_SCRIPT; id <= ID_LAST_SCRIPT; ++id)
        if (m_advanced_menu->FindItem(id))
            m_advanced_menu->Destroy(id);
    if (!m_doc)
        return;
    m_doc->GetDataModule().AppendScriptMenuItems(m_advanced_menu, ID_FIRST_SCRIPT, ID_LAST_SCRIPT - ID_FIRST_SCRIPT + 1);
}

void CMainFrame::OnExecuteScript(wxCommandEvent& event)
{
    WriteDiagnosticLog(wxT("CMainFrame::OnExecuteScript enter: \n"));
    if (!m_doc)
        return;
    CDataModule& data = m_doc->GetDataModule();
    const int n = event.GetId() - ID_FIRST_SCRIPT;
    const std::vector<ScriptingInfo>& scripts = data.GetScripts();
    if (n < 0 || n >= static_cast<int>(scripts.size()))
        return;
    const ScriptingInfo script = scripts[static_cast<size_t>(n)];
    int files = 0;
    if (script.m_exportMode > 0 && !script.m_exportFilePath.empty())
    {
        if (m_fft_window != nullptr && m_fft_window->IsShown())
        {
            // The spectrum is written, but the script is handed no file name.
            if (m_fft_window->Export(script.m_exportFilePath) != CFFTWindow::EXPORT_OK)
                wxLogError(_("The spectrum could not be exported to %s."), script.m_exportFilePath);
        }
        else
        {
            // Text and DADiSP files are handed over numbered; the one file holds
            // every block.
            wxString path = script.m_exportFilePath;
            if (CDataModule::HasNumberedScriptFiles(path))
                path = wxFileName(path).GetPathWithSep() + CDataModule::NumberedScriptFileName(path, 1);
            int blocks = 0;
            if (m_doc->ExportRecording(path, &blocks) == vgf::RESULT_OK)
                files = 1;
            else
                wxLogError("%s", m_doc->GetLastFileError());
        }
    }
    if (data.StartScript(n, files) != 0)
        wxLogError(_("The program of \"%s\" could not be started: %s"), script.m_menuText, script.m_programPath);
}
