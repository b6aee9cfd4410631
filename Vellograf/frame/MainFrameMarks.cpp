// View > Marks: the marks dialog, adding a typed mark, hiding the image marks,
// and the preset marks of the keys F1 to F12 (and the rest of their command
// range).
#include "shared/FrameIds.h"
#include "frame/MainFrame.h"
#include "frame/MarksDialog.h"

#include "channels/Mark.h"
#include "datamodule/DataModule.h"
#include "document/VgfDocument.h"
#include "foundation/DiagnosticLog.h"
#include "mainwin/ProMainWindow.h"

#include <wx/textdlg.h>

#include <algorithm>
#include <map>
#include <vector>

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
    // The menu item, the tool and the recording window's Marks menu.
    Bind(wxEVT_MENU, &CMainFrame::OnMarks, this, ID_MARKS_DIALOG);
    Bind(wxEVT_BUTTON, &CMainFrame::OnMarks, this, ID_MARKS_DIALOG);
}

void CMainFrame::OnMarks(wxCommandEvent&)
{
    WriteDiagnosticLog(wxT("CMainFrame::OnMarks enter"));
    // The blocks' marks belong to the worker while it records.
    if (!m_doc || RefuseWhileAcquiring())
        return;
    CDataModule& module = m_doc->GetDataModule();
    std::vector<MarkTimeEntry> marks = m_doc->GetMarks(true);
    std::map<int, wxString> channels;
    m_doc->GetChannelTitleMap(channels);
    wxArrayString presets = m_doc->GetPresetMarks();
    CMarksDialog dialog(this, CMarksDialog::ID_DIALOG, _("Marks Dialog"), wxDefaultPosition, wxSize(800, 600),
                        wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER);
    dialog.FillMarksTable(marks, channels, module.GetStartTime(), presets, m_file_path);
    if (dialog.ShowModal() != wxID_OK)
        return;
    dialog.UpdateDocumentMarks(marks, presets);
    m_doc->ApplyMarks(marks);
    if (dialog.HasChanges())
        module.SetModifiedFlags(CDataModule::MODIFIED_DOCUMENT);
    // Two marks: the stretch between them; one: the display centred on it.
    const double from = std::min(dialog.m_goto_start, dialog.m_goto_end);
    const double to = std::max(dialog.m_goto_start, dialog.m_goto_end);
    if (dialog.m_goto_end > 0.0 && to > from && from >= 0.0)
    {
        m_doc->SetDisplayStartTime(from);
        m_doc->SetDisplayTime(to - from);
    }
    else if (dialog.m_goto_start > 0.0)
    {
        m_doc->SetDisplayStartTime(dialog.m_goto_start - 0.5 * m_doc->GetDisplayTime());
        m_doc->SetDisplayTime(-1.0);
    }
    module.SetPresetMarks(presets);
    if (m_pro_main_window)
        m_pro_main_window->UpdatePresetMarkDropdown();
    RedrawActiveWindow(false);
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
