// View > Marks: adding a typed mark, hiding the image marks, and the preset
// marks of the keys F1 to F12 (and the rest of their command range). The marks
// dialog itself is not part of the program yet: its command stays in the
// "not available" table.
#include "frame/FrameIds.h"
#include "frame/MainFrame.h"

#include "channels/Mark.h"
#include "datamodule/DataModule.h"
#include "document/VgfDocument.h"
#include "foundation/DiagnosticLog.h"
#include "mainwin/ProMainWindow.h"

#include <wx/textdlg.h>

void CMainFrame::BindMarksCommands()
{
    Bind(wxEVT_MENU, &CMainFrame::OnAddMark, this, ID_ADD_MARK);
    Bind(wxEVT_MENU, &CMainFrame::OnHideImageMarks, this, ID_HIDE_IMAGE_MARKS);
    Bind(
        wxEVT_UPDATE_UI,
        [this](wxUpdateUIEvent& event) {
            event.Check(m_doc && (m_doc->GetDataModule().GetOptionFlags() & CDataModule::OPTION_IMAGE_MARKS_HIDDEN));
        },
        ID_HIDE_IMAGE_MARKS);
    Bind(wxEVT_MENU, &CMainFrame::OnPresetMark, this, ID_FIRST_PRESET_MARK, ID_LAST_PRESET_MARK);
}

void CMainFrame::OnAddMark(wxCommandEvent&)
{
    wxTextEntryDialog dialog(this, _("Please enter the Mark text"), _("Add Mark Dialog"), _("mark"),
                             wxOK | wxCANCEL | wxCENTRE);
    if (dialog.ShowModal() != wxID_OK)
        return;
    // An emptied entry is the plain "mark", as in the recording window's own question.
    wxString text = dialog.GetValue().empty() ? _("mark") : dialog.GetValue();
    if (m_pro_main_window)
        m_pro_main_window->EditMarkText(text);
    RedrawActiveWindow(false);
}

void CMainFrame::OnHideImageMarks(wxCommandEvent&)
{
    if (!m_doc)
        return;
    CDataModule& module = m_doc->GetDataModule();
    const uint32_t flags = module.GetOptionFlags() ^ CDataModule::OPTION_IMAGE_MARKS_HIDDEN;
    module.SetOptionFlags(flags);
    CMark::SetImageMarksShown((flags & CDataModule::OPTION_IMAGE_MARKS_HIDDEN) == 0);
    RedrawActiveWindow(false);
}

void CMainFrame::OnPresetMark(wxCommandEvent& event)
{
    WriteDiagnosticLog(wxT("CMainFrame::Preset Mark Fire entered"));
    if (m_doc)
        m_doc->GetDataModule().AddPresetMark(event.GetId() - ID_FIRST_PRESET_MARK);
}
