// The stimulator page's settings files (".kymstim" import and export of the
// current output's protocol) and the custom table's copy and paste.
#include "prefs/StimPrefPanel.h"

#include "channels/StimulatorSettingsFile.h"
#include "charts/XYDataChart.h"
#include "charts/AxisPanel.h"
#include "foundation/SharedConstants.h"
#include "shared/FileDialogFilter.h"
#include "shared/GridClipboard.h"
#include "shared/KymGrid.h"

#include <wx/filedlg.h>
#include <wx/intl.h>
#include <wx/menu.h>

// Needs the chart, the axis panel and the custom table already created: m_axis is copied into the
// chart as it stands, and the chart and the table are dereferenced.
void CStimPrefPanel::BindFilesAndPreview()
{
    // The chart draws its value grid at the axis panel's ticks, and no cursors.
    m_chart->m_y_axis = m_axis;
    m_chart->SetCursorMode(0, 0, 1, CkymBaseChart::IsOnline());
    Bind(wxEVT_BUTTON, &CStimPrefPanel::OnImportClick, this, ID_IMPORT);
    Bind(wxEVT_BUTTON, &CStimPrefPanel::OnExportClick, this, ID_EXPORT);
    Bind(wxEVT_GRID_CELL_RIGHT_CLICK, &CStimPrefPanel::OnTableRightClick, this, ID_CUSTOM_TABLE);
    Bind(wxEVT_MENU, &CStimPrefPanel::OnCopy, this, ID_COPY);
    Bind(wxEVT_MENU, &CStimPrefPanel::OnPaste, this, ID_PASTE);
    // Bound on the table itself because key events, unlike the command, menu and grid events
    // above, do not travel up to the parent window.
    m_custom_table->Bind(wxEVT_KEY_DOWN, &CStimPrefPanel::OnTableKey, this);
}

wxString CStimPrefPanel::ChooseSettingsFile(bool save)
{
    // Export asks before replacing a file; import accepts only a file that exists.
    const long style = save ? wxFD_SAVE | wxFD_OVERWRITE_PROMPT : wxFD_OPEN | wxFD_FILE_MUST_EXIST;
    // The import lists "*.kymstim" in any case.
    wxFileDialog dialog(this, save ? _("Export Stimulator Settings") : _("Import Stimulator Settings"), wxEmptyString,
                        save ? _("Stim_settings") : wxString(),
                        save ? STIMULATOR_FILE_FILTER : AnyCaseFilter(STIMULATOR_FILE_FILTER), style,
                        wxDefaultPosition, wxDefaultSize, wxT("filedlg"));
    if (dialog.ShowModal() != wxID_OK)
        return wxString();
    return dialog.GetPath();
}

void CStimPrefPanel::OnImportClick(wxCommandEvent&)
{
    const wxString path = ChooseSettingsFile(false);
    if (!path.empty())
        ImportSettingsFile(path);
}

void CStimPrefPanel::OnExportClick(wxCommandEvent&)
{
    const wxString path = ChooseSettingsFile(true);
    if (!path.empty())
        ExportSettingsFile(path);
}

void CStimPrefPanel::ImportSettingsFile(const wxString& path)
{
    if (!m_current)
        return;
    // A copy, never a new record: a default-made record would set the shared
    // toolbar steps back to their defaults.
    CDacChannelSettings imported(*m_current);
    // The file is read into the copy while the live record serves as input, so a refused file
    // leaves the current protocol as it was.
    const StimulatorFileResult result = ImportStimulatorSettings(*m_current, path, imported);
    if (result != StimulatorFileResult::OK)
    {
        ShowLimitMessage(StimulatorFileMessage(result, path), wxT("Message"));
        return;
    }
    *m_current = imported;
    // The record is now newer than the controls. Without this the next idle read-back would store
    // the old control values over the imported ones.
    SetSettingsToControls();
}

// Writes the record, not the controls, so an edit reaches the file once the read-back has stored
// it.
void CStimPrefPanel::ExportSettingsFile(const wxString& path)
{
    if (!m_current)
        return;
    const StimulatorFileResult result = ExportStimulatorSettings(*m_current, path);
    if (result != StimulatorFileResult::OK)
        ShowLimitMessage(StimulatorFileMessage(result, path), _("Export Stimulator Settings"));
}

// The ids must match the wxEVT_MENU bindings in BindFilesAndPreview. The caller owns the menu.
std::unique_ptr<wxMenu> CStimPrefPanel::BuildTableMenu() const
{
    auto menu = std::make_unique<wxMenu>();
    menu->Append(ID_COPY, _("Copy"), wxEmptyString);
    menu->Append(ID_PASTE, _("Paste"), wxEmptyString);
    return menu;
}

void CStimPrefPanel::OnTableRightClick(wxGridEvent&)
{
    const std::unique_ptr<wxMenu> menu = BuildTableMenu();
    // PopupMenu returns only after the menu has closed and does not take ownership, so the local
    // pointer can free the menu afterwards.
    PopupMenu(menu.get());
}

// The modifiers are compared for equality, so Ctrl+Shift+C is not a copy. Skip passes other keys
// on to the grid, which needs them for moving and typing.
void CStimPrefPanel::OnTableKey(wxKeyEvent& event)
{
    // The usual keys do what the menu does.
    if (event.GetModifiers() == wxMOD_CONTROL && event.GetKeyCode() == 'C')
        CopyGridCells(*m_custom_table);
    else if (event.GetModifiers() == wxMOD_CONTROL && event.GetKeyCode() == 'V')
        PasteGridCells(*m_custom_table);
    else
        event.Skip();
}

void CStimPrefPanel::OnCopy(wxCommandEvent&)
{
    CopyGridCells(*m_custom_table);
}

void CStimPrefPanel::OnPaste(wxCommandEvent&)
{
    PasteGridCells(*m_custom_table);
}
