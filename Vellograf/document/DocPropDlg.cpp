#include "document/DocPropDlg.h"
#include "foundation/CheckedFileOutputStream.h"
#include "shared/FrameServices.h"

#include "datamodule/DataModule.h"
#include "document/VgfDocument.h"
#include "shared/DialogScale.h"
#include "shared/DocSettingPanel.h"
#include "shared/PropTreeItemData.h"

#include <wx/button.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/grid.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>
#include <wx/txtstrm.h>
#include <wx/wfstream.h>


wxIMPLEMENT_DYNAMIC_CLASS(CDocPropDlg, wxDialog);

wxBEGIN_EVENT_TABLE(CDocPropDlg, wxDialog)
    EVT_TREE_SEL_CHANGED(CDocPropDlg::ID_TREE, CDocPropDlg::OnTreeSelChanged)
    EVT_BUTTON(CDocPropDlg::ID_EXPORT, CDocPropDlg::OnExport)
wxEND_EVENT_TABLE()

CDocPropDlg::CDocPropDlg() = default;

CDocPropDlg::CDocPropDlg(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                         const wxSize& size, long style, CVgfDocument* document)
{
    Create(parent, id, caption, pos, ScaledDialogSize(size), style, document);
}

bool CDocPropDlg::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                         const wxSize& size, long style, CVgfDocument* document)
{
    SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
    wxDialog::Create(parent, id, caption, pos, size, style, wxT("dialog"));
    CreateControls();
    Centre(wxBOTH);
    m_document = document;
    if (!m_document)
        m_document = IApplicationDocument::Get();
    FillTree();
    // The general properties first: the table beside them would be squeezed to a sliver.
    m_tree->SelectItem(m_general_item);
    ShowGeneral();
    return true;
}

void CDocPropDlg::CreateControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    top->Add(row, 1, wxEXPAND | wxALL, 5);
    // Wide enough for "Acquisition" and "Audit Trail".
    m_tree = new wxTreeCtrl(this, ID_TREE, wxDefaultPosition, ScaledDialogSize(wxSize(130, 100)),
                            wxTR_HAS_BUTTONS | wxTR_EDIT_LABELS | wxTR_HIDE_ROOT, wxDefaultValidator,
                            wxT("treeCtrl"));
    row->Add(m_tree, 0, wxEXPAND | wxALL, 5);
    m_general_panel = new CDocSettingPanel(this, ID_GENERAL_PANEL, wxDefaultPosition, wxDefaultSize,
                                           wxSUNKEN_BORDER | wxTAB_TRAVERSAL);
    row->Add(m_general_panel, 1, wxEXPAND | wxALL, 5);
    m_sheet = new wxGrid(this, ID_SHEET, wxDefaultPosition, wxDefaultSize, wxSUNKEN_BORDER | wxTAB_TRAVERSAL,
                         wxT("wxSheet"));
    m_sheet->CreateGrid(0, 4);
    m_sheet->EnableEditing(false);
    row->Add(m_sheet, 1, wxEXPAND, 0);
    m_settings_text = new wxTextCtrl(this, ID_SETTINGS_TEXT, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                     wxTE_MULTILINE | wxTE_READONLY, wxDefaultValidator, wxT("text"));
    row->Add(m_settings_text, 1, wxEXPAND | wxALL, 5);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    top->Add(buttons, 0, wxEXPAND, 0);
    buttons->Add(new wxButton(this, ID_EXPORT, _("Export"), wxDefaultPosition, wxDefaultSize, 0,
                              wxDefaultValidator, wxT("Export")),
                 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    buttons->Add(5, 5, 1, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    auto* standard = new wxStdDialogButtonSizer;
    standard->AddButton(new wxButton(this, wxID_CANCEL, _("&Cancel")));
    standard->AddButton(new wxButton(this, wxID_OK, _("&OK")));
    standard->Realize();
    buttons->Add(standard, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
}

CSettingInfo CDocPropDlg::GetSettingInfo() const
{
    return m_general_panel->GetSettings();
}

void CDocPropDlg::FillTree()
{
    if (m_document)
        m_general_panel->SetSettings(m_document->GetDataModule().GetSettingInfo());
    m_tree->DeleteAllItems();
    const wxTreeItemId root = m_tree->AddRoot(wxT("Root"), -1, -1, new CPropTreeItemData(CPropTreeItemData::ROOT));
    m_general_item = m_tree->AppendItem(root, _("General"), -1, -1, new CPropTreeItemData(CPropTreeItemData::GENERAL));
    m_acquisition_item =
        m_tree->AppendItem(root, _("Acquisition"), -1, -1, new CPropTreeItemData(CPropTreeItemData::ACQUISITION));
    m_block_items.clear();
    if (m_document)
    {
        const wxArrayString names = m_document->GetSweepList();
        for (size_t i = 0; i < names.size(); ++i)
            m_block_items.push_back(
                m_tree->AppendItem(root, names[i], -1, -1, new CPropTreeItemData(static_cast<int32_t>(i))));
    }
    m_audit_item = m_tree->AppendItem(root, _("Audit Trail"), -1, -1, new CPropTreeItemData(CPropTreeItemData::AUDIT));

    static const CAuditTrailTable none;
    m_audit_entries = m_document ? &m_document->GetDataModule().GetAuditTrail() : &none;
    const CAuditTrailTable& entries = *m_audit_entries;
    if (m_sheet->GetNumberRows() > 0)
        m_sheet->DeleteRows(0, m_sheet->GetNumberRows());
    m_sheet->AppendRows(static_cast<int>(entries.size()));
    const wxString labels[] = {_("User"), _("Time"), _("Category"), _("Message")};
    for (int c = 0; c < 4; ++c)
        m_sheet->SetColLabelValue(c, labels[c]);
    for (size_t i = 0; i < entries.size(); ++i)
    {
        const int r = static_cast<int>(i);
        m_sheet->SetCellValue(r, 0, entries[i].m_user);
        m_sheet->SetCellValue(r, 1, entries[i].m_time_text);
        m_sheet->SetCellValue(r, 2, entries[i].m_category);
        m_sheet->SetCellValue(r, 3, entries[i].m_message);
    }
}

void CDocPropDlg::ShowGeneral()
{
    m_general_panel->Show();
    m_settings_text->Hide();
    m_sheet->Hide();
    Layout();
}

void CDocPropDlg::ShowAuditTrail()
{
    m_general_panel->Hide();
    m_settings_text->Hide();
    m_sheet->Show();
    Layout();
}

void CDocPropDlg::ShowSettings(int index)
{
    m_general_panel->Hide();
    m_sheet->Hide();
    m_settings_text->Show();
    wxString report;
    if (m_document)
        m_document->GetDataModule().DescribeSettings(report, index);
    m_settings_text->SetValue(report);
}

void CDocPropDlg::OnTreeSelChanged(wxTreeEvent& event)
{
    const wxTreeItemId item = event.GetItem();
    if (!item.IsOk())
        return;
    if (item == m_general_item)
    {
        ShowGeneral();
        return;
    }
    if (item == m_audit_item)
    {
        ShowAuditTrail();
        return;
    }
    if (item == m_acquisition_item)
        ShowSettings(-1);
    else if (auto* data = dynamic_cast<CPropTreeItemData*>(m_tree->GetItemData(item)); data && data->GetValue() >= 0)
        ShowSettings(data->GetValue());
    Layout();
}

bool CDocPropDlg::WriteExport(const wxString& path)
{
    wxLogNull quiet;
    CCheckedFileOutputStream file(path, "wb");
    if (!file.IsOk())
        return false;
    {
        wxTextOutputStream out(file, wxEOL_DOS, wxConvUTF8);
        out << m_general_panel->GetText();
        wxString report;
        if (m_document)
            m_document->GetDataModule().DescribeSettings(report, -1);
        out << wxT("\n\n\n") << _("Acquisition Settings") << wxT("\n\n") << report;
        if (m_document)
        {
            const wxArrayString names = m_document->GetSweepList();
            for (size_t i = 0; i < names.size(); ++i)
            {
                wxString block;
                m_document->GetDataModule().DescribeSettings(block, static_cast<int>(i));
                out << wxT("\n\n\n") << _("Settings for Block") << wxT(" ") << names[i] << wxT("\n\n") << block;
            }
        }
        out << wxT("\n\n\n") << _("Audit Trail") << wxT("\n\n");
        out << _("Username") << wxT(", ") << _("Time") << wxT(", ") << _("Category") << wxT(", ") << _("Message")
            << wxT("\n");
        if (m_document)
        {
            for (const CAuditTrailEntry& entry : m_document->GetDataModule().GetAuditTrail())
                out << entry.m_user << wxT(", ") << entry.m_time_text << wxT(", ") << entry.m_category << wxT(", ")
                    << entry.m_message << wxT("\n");
        }
    }
    return file.Close();
}

void CDocPropDlg::OnExport(wxCommandEvent&)
{
    wxString path;
    if (m_choose_export_path)
        path = m_choose_export_path(this);
    else
    {
        wxFileDialog dialog(this, _("Choose a file"), wxEmptyString, _("Export Document Properties"),
                            _("Text File (*.txt)|*.txt"), wxFD_SAVE, wxDefaultPosition, wxDefaultSize,
                            wxT("filedlg"));
        if (dialog.ShowModal() != wxID_OK)
            return;
        path = dialog.GetPath();
    }
    if (path.empty())
        return;
    if (!WriteExport(path))
        wxLogError(_("The document properties could not be written to %s."), path);
}
