// Views in the frame: the views tool bar with one radio tool per view, the
// views pop-up, new, duplicate, rename and delete, the layout a view keeps
// (shown panels and docking perspective), and the document's layout flags
// word that records which panes and tool bars are shown.
#include "frame/MainFrame.h"

#include "displays/VideoPlaybackPanel.h"
#include "displays/VoltText.h"
#include "document/VgfDocument.h"
#include "eeg/EEGDisplay.h"
#include "foundation/DiagnosticLog.h"
#include "shared/MainWinChView.h"
#include "mainwin/ProMainWindow.h"
#include "shared/AppResources.h"
#include "xy/OnlineXYpanel.h"

#include <wx/aui/auibar.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/menu.h>

#include <algorithm>
#include <vector>

namespace
{
constexpr int VIEWS_CMD_SAVE = 11560;
constexpr int VIEWS_CMD_DUPLICATE = 11561;
constexpr int VIEWS_CMD_NEW = 11562;
constexpr int VIEWS_CMD_DELETE = 11563;
constexpr int VIEWS_CMD_RENAME = 11564;
constexpr int VIEWS_CMD_EDIT = 11565;
constexpr int VIEWS_LAST_TOOL_ID = 11582;
// Tool ids above the selectable sixteen belong to other commands: no view gets one.
constexpr int VIEWS_TOOL_COUNT = 16;

constexpr int VIEWS_CMD_PV_LOOP_BAR = 11045;
constexpr int VIEWS_CMD_FIRST_BP_BAR = 11046;
constexpr int VIEWS_CMD_LAST_BP_BAR = 11053;
constexpr int VIEWS_CMD_METABOLIC_BAR = 11055;
constexpr int VIEWS_CMD_MIXING_CHAMBER_BAR = 11056;
constexpr int VIEWS_CMD_ERG_PANEL = 11057;
constexpr int VIEWS_CMD_OSB_BAR = 11058;
constexpr int VIEWS_CMD_CHANNEL_BARS = 11093;


// The display-pane commands of the panes the frame has built.
constexpr int VIEWS_PANE_IMAGE = 11095;
constexpr int VIEWS_PANE_EYE_TRACKING = 11096;
constexpr int VIEWS_PANE_IMU = 11155;
constexpr int VIEWS_PANE_CHAMBER = 11156;

void ViewsShowPane(wxAuiManager& manager, wxWindow* window, bool show)
{
    if (!window)
        return;
    wxAuiPaneInfo& pane = manager.GetPane(window);
    if (pane.IsOk())
        pane.Show(show);
}

void ViewsSetBit(uint32_t& word, uint32_t bit, bool set)
{
    if (set)
        word |= bit;
    else
        word &= ~bit;
}

// Whether a saved layout shows the pane of that name.
bool LayoutShowsPane(wxAuiManager& manager, const wxString& perspective, const wxString& name)
{
    const wxString key = wxT("name=") + name + wxT(";");
    size_t at = 0;
    while ((at = perspective.find(key, at)) != wxString::npos && at > 0 && perspective[at - 1] != '|')
        at += key.length();
    if (at == wxString::npos)
        return false;
    // A pane's part ends at the first '|' that its texts do not escape.
    size_t end = at;
    while ((end = perspective.find('|', end)) != wxString::npos && perspective[end - 1] == '\\')
        ++end;
    wxAuiPaneInfo info;
    manager.LoadPaneInfo(perspective.substr(at, end == wxString::npos ? wxString::npos : end - at), info);
    return info.IsShown();
}
}   // namespace

void CMainFrame::BindViewCommands()
{
    Bind(wxEVT_MENU, &CMainFrame::OnViewsMenu, this, ID_VIEWS_MENU);
    Bind(wxEVT_MENU, &CMainFrame::OnSetView, this, ID_FIRST_VIEW, VIEWS_LAST_TOOL_ID);
    Bind(wxEVT_MENU, &CMainFrame::OnSaveView, this, VIEWS_CMD_SAVE);
    Bind(wxEVT_MENU, &CMainFrame::OnDeleteView, this, VIEWS_CMD_DELETE);
    Bind(wxEVT_MENU, &CMainFrame::OnNewView, this, VIEWS_CMD_NEW);
    Bind(wxEVT_MENU, &CMainFrame::OnDuplicateView, this, VIEWS_CMD_DUPLICATE);
    Bind(wxEVT_MENU, &CMainFrame::OnRenameView, this, VIEWS_CMD_RENAME);
    Bind(wxEVT_BUTTON, &CMainFrame::OnViewButton, this, ID_FIRST_METER);
    Bind(wxEVT_MENU, &CMainFrame::OnToggleChannelBar, this, VIEWS_CMD_CHANNEL_BARS);
    Bind(wxEVT_MENU, &CMainFrame::OnPVLoopPanel, this, VIEWS_CMD_PV_LOOP_BAR);
    Bind(wxEVT_MENU, &CMainFrame::OnBPPanel, this, VIEWS_CMD_FIRST_BP_BAR, VIEWS_CMD_LAST_BP_BAR);
    Bind(wxEVT_MENU, &CMainFrame::OnMetabolicPanel, this, VIEWS_CMD_METABOLIC_BAR);
    Bind(wxEVT_MENU, &CMainFrame::OnMixingChamberPanel, this, VIEWS_CMD_MIXING_CHAMBER_BAR);
    Bind(wxEVT_MENU, &CMainFrame::OnERGStimulationPanel, this, VIEWS_CMD_ERG_PANEL);
    Bind(wxEVT_MENU, &CMainFrame::OnOSBPanel, this, VIEWS_CMD_OSB_BAR);
    Bind(wxEVT_UPDATE_UI, &CMainFrame::OnUpdateBarItem, this, VIEWS_CMD_PV_LOOP_BAR, VIEWS_CMD_LAST_BP_BAR);
    for (int id : {VIEWS_CMD_METABOLIC_BAR, VIEWS_CMD_MIXING_CHAMBER_BAR, VIEWS_CMD_OSB_BAR, VIEWS_CMD_CHANNEL_BARS})
        Bind(wxEVT_UPDATE_UI, &CMainFrame::OnUpdateBarItem, this, id);
    m_aui_manager.Bind(wxEVT_AUI_PANE_CLOSE, &CMainFrame::OnPaneClose, this);
    (void)VIEWS_CMD_EDIT;   // "Edit View" opens the preferences (MainFramePreferences.cpp)
}

// ---- the views tool bar

void CMainFrame::UpdateViewToolBar()
{
    wxLogDebug("CMainFrame::UpdateViewToolBar entered");
    if (!m_views_toolbar || !m_doc)
        return;
    wxAuiPaneInfo& pane = m_aui_manager.GetPane(m_views_toolbar);
    if (pane.IsOk())
        pane.Fixed().Resizable();
    const std::vector<CMainWinChView>& views = m_doc->GetViews();
    const int n = std::min(static_cast<int>(views.size()), VIEWS_TOOL_COUNT);
    const int t = static_cast<int>(m_views_toolbar->GetToolCount());
    for (int k = 0; k < std::min(t - 1, n); ++k)
        m_views_toolbar->SetToolLabel(ID_FIRST_VIEW + k, views[static_cast<size_t>(k)].m_name);
    wxBitmap image = m_views_toolbar->GetToolBitmap(ID_FIRST_VIEW);
    if (!image.IsOk())
        image = m_views_toolbar->GetToolBitmap(ID_VIEWS_MENU);
    for (int k = std::max(t - 1, 0); k < n; ++k)
        m_views_toolbar->AddTool(ID_FIRST_VIEW + k, views[static_cast<size_t>(k)].m_name, image, wxEmptyString,
                                 wxITEM_RADIO);
    for (int k = n; k < t - 1; ++k)
        m_views_toolbar->DeleteTool(ID_FIRST_VIEW + k);
    // Only the current view's tool is pressed; a current view without a tool
    // leaves none pressed.
    const int current = m_doc->GetCurrentViewIndex();
    for (int k = 0; k < n; ++k)
        if (wxAuiToolBarItem* tool = m_views_toolbar->FindTool(ID_FIRST_VIEW + k))
        {
            const int state = tool->GetState() & ~wxAUI_BUTTON_STATE_CHECKED;
            tool->SetState(k == current ? state | wxAUI_BUTTON_STATE_CHECKED : state);
        }
    m_views_toolbar->Realize();
    m_views_toolbar->Refresh(false);
    // The pane's gripper and border come on top of the tools' own width.
    m_views_tool_bar_width = m_views_toolbar->GetBestSize().GetWidth() + m_tool_bar_height / 2;
    if (pane.IsOk())
    {
        pane.BestSize(m_views_tool_bar_width, m_tool_bar_height).Fixed();
        if (wxAuiPaneInfo& main = m_aui_manager.GetPane(m_main_toolbar); main.IsOk())
            main.best_size = wxDefaultSize;
    }
    FitToolBarPanes(false);
    PlaceMacroToolBar();
    m_aui_manager.Update();
    wxLogDebug("CMainFrame::UpdateViewToolBar exit");
}

void CMainFrame::PlaceMacroToolBar()
{
    if (!m_macro_toolbar || !m_doc)
        return;
    wxAuiPaneInfo& pane = m_aui_manager.GetPane(m_macro_toolbar);
    if (!pane.IsOk())
        return;
    if (!(m_doc->GetDocumentKeys().toolbarVisible & CDocumentKeys::LAYOUT_MACRO_TOOLBAR))
    {
        pane.Hide();
        return;
    }
    pane.Show();
    const wxRect bar = m_macro_toolbar->GetRect();
    if (bar.GetX() + bar.GetWidth() - 1 > GetClientSize().GetWidth())
    {
        pane.Row(3).Position(1);
        m_aui_manager.Update();
    }
}

void CMainFrame::OnSetView(wxCommandEvent& event)
{
    wxLogDebug("CMainFrame::OnSetView entered");
    const int index = event.GetId() - ID_FIRST_VIEW;
    if (!m_doc || index < 0 || index >= VIEWS_TOOL_COUNT)
        return;
    m_doc->SetCurrentView(index);
    ViewChanged(true);
    // A command that came from elsewhere than the tool itself presses it too.
    UpdateViewToolBar();
}

// ---- the views pop-up

std::unique_ptr<wxMenu> CMainFrame::BuildViewsMenu()
{
    auto menu = std::make_unique<wxMenu>();
    if (IsAcquiring())
        return menu;
    menu->AppendSeparator();
    menu->Append(VIEWS_CMD_EDIT, _("Edit View"));
    menu->Append(VIEWS_CMD_SAVE, _("Save View"));
    if (m_doc && m_doc->GetCurrentViewIndex() > 0)
        menu->Append(VIEWS_CMD_DELETE, _("Delete View"));
    return menu;
}

void CMainFrame::LoadViewPerspective(const wxString& perspective)
{
    if (perspective.empty())
        return;
    // A pane not made yet that the layout shows is made first, to take its place.
    if (m_journal_pending && LayoutShowsPane(m_aui_manager, perspective, wxT("Journal")))
        CreateJournalPane();
    if (m_xy_pending && LayoutShowsPane(m_aui_manager, perspective, wxT("XY")))
        CreateXYPane();
    if (m_eeg_pending && LayoutShowsPane(m_aui_manager, perspective, wxT("EEG Montage")))
        CreateEEGDisplayPane();
    if (m_chamber_pending && LayoutShowsPane(m_aui_manager, perspective, wxT("RARA System")))
        CreateChamberPane();
    wxAuiPaneInfoArray& panes = m_aui_manager.GetAllPanes();
    std::vector<wxAuiPaneInfo> before;
    for (size_t i = 0; i < panes.GetCount(); ++i)
        before.push_back(panes[i]);
    const bool read = m_aui_manager.LoadPerspective(perspective, false);
    if (!read)
        wxLogDebug("CMainFrame::LoadViewPerspective: the view's layout was not read");
    // The layout comes from the data file: a pane it turns into another kind,
    // or puts at no valid place, keeps the state it had.
    for (size_t i = 0; i < panes.GetCount(); ++i)
    {
        wxAuiPaneInfo& pane = panes[i];
        const auto old = std::find_if(before.begin(), before.end(),
                                      [&pane](const wxAuiPaneInfo& info) { return info.window == pane.window; });
        if (old == before.end())
            continue;
        const bool sane = read && pane.dock_direction >= wxAUI_DOCK_NONE && pane.dock_direction <= wxAUI_DOCK_CENTER &&
                          pane.dock_layer >= 0 && pane.dock_row >= 0 && pane.dock_pos >= 0 &&
                          pane.dock_proportion >= 0 && pane.IsToolbar() == old->IsToolbar() &&
                          (pane.dock_direction == wxAUI_DOCK_CENTER) == (old->dock_direction == wxAUI_DOCK_CENTER) && pane.IsValid();
        if (!sane)
            pane = *old;
    }
}

void CMainFrame::OnViewsMenu(wxCommandEvent&)
{
    std::unique_ptr<wxMenu> menu = BuildViewsMenu();
    PopupMenu(menu.get(), ScreenToClient(wxGetMousePosition()));
}

void CMainFrame::OnSaveView(wxCommandEvent&)
{
    SaveViewPerspective();
}

void CMainFrame::SaveViewPerspective()
{
    wxLogDebug("CMainFrame::SaveViewPerspective entered");
    if (m_doc && !m_doc->GetViews().empty())
    {
        CMainWinChView& view = m_doc->GetCurrentView();
        uint32_t mask = 0;
        ViewsSetBit(mask, CMainWinChView::PANEL_XY, IsXYPaneShown());
        ViewsSetBit(mask, CMainWinChView::PANEL_METERS, m_meter_panel_shown);
        // The metabolic bar (0x4) is never kept in a view.
        if (m_pro_main_window)
        {
            ViewsSetBit(mask, CMainWinChView::PANEL_STIM_TOOLS, m_pro_main_window->IsStimToolbarShown());
            ViewsSetBit(mask, CMainWinChView::PANEL_PV_LOOP, m_pro_main_window->IsPVLoopPanelShown());
            ViewsSetBit(mask, CMainWinChView::PANEL_ERG, m_pro_main_window->IsERGStimPanelShown());
        }
        view.m_shown_panels = mask;
        FitToolBarPanes(false);
        view.m_perspective = m_aui_manager.SavePerspective();
        m_doc->GetDataModule().SetModifiedFlags(CDataModule::MODIFIED_DOCUMENT);
    }
    wxLogDebug("CMainFrame::SaveViewPerspective exited");
}

void CMainFrame::OnDeleteView(wxCommandEvent&)
{
    if (!m_doc)
        return;
    // The default view is never deleted; the document refuses it too.
    if (m_doc->GetCurrentViewIndex() <= 0)
        return;
    m_doc->DeleteCurrentView();
    UpdateViewToolBar();
    ViewChanged();
}

void CMainFrame::OnNewView(wxCommandEvent&)
{
    if (!m_doc)
        return;
    m_doc->CreateNewView();
    RenameView();
    ViewChanged();
}

void CMainFrame::OnDuplicateView(wxCommandEvent&)
{
    if (!m_doc)
        return;
    m_doc->DuplicateView();
    RenameView();
    UpdateViewToolBar();
    ViewChanged();
}

void CMainFrame::OnRenameView(wxCommandEvent&)
{
    RenameView();
}

bool CMainFrame::AskViewName(wxString& name)
{
    return AppResources::AskViewName(this, name);
}

void CMainFrame::RenameView()
{
    wxLogDebug("CMainFrame::RenameView entered");
    if (!m_doc || m_doc->GetViews().empty())
        return;
    CMainWinChView& view = m_doc->GetCurrentView();
    wxString name = view.m_name;
    // An empty name is taken as it is.
    if (AskViewName(name) && name != view.m_name)
    {
        view.m_name = name;
        m_doc->GetDataModule().NoteDocumentChange();
    }
    UpdateViewToolBar();
}

// ---- the default view stays as the recorder's channels make it

bool CMainFrame::ApplyDefaultViewRule()
{
    if (!m_doc)
        return false;
    if (!m_doc->IsDefaultViewCurrent())
        return true;
    if (m_doc->GetViews().size() > 1)
    {
        ShowPlainMessage(_("Default View cannot be modified. Please choose a different View."), _("Edit View"));
        return false;
    }
    ShowPlainMessage(_("Default View Cannot be modified. Creating a new View."), _("Create View"));
    m_doc->DuplicateView();
    UpdateViewToolBar();
    return true;
}

void CMainFrame::EditView(int channel)
{
    if (!ApplyDefaultViewRule())
        return;
    wxLogDebug("CMainFrame::EditView: channel %d", channel);
    ShowNotAvailable(_("The meter set-up"));
}

void CMainFrame::OnViewButton(wxCommandEvent&)
{
    if (!ApplyDefaultViewRule())
        return;
    // Every meter sends the same command id: the meter clicked last recorded its own.
    const int index = kymVoltText::s_last_edit_id - ID_FIRST_METER;
    if (index < 0 || index >= METER_COUNT ||
        static_cast<int>(m_doc->GetCurrentView().m_meter_channels.size()) < index + 1)
        return;
    ShowNotAvailable(_("The meter set-up"));
}

// ---- the layout flags word

void CMainFrame::ApplyLayoutFlags()
{
    if (!m_doc)
        return;
    // The recording window shows its own bars from its bits of the word.
    if (m_pro_main_window)
        m_pro_main_window->ApplyToolBarsVisibility();
    const uint32_t word = m_doc->GetDocumentKeys().toolbarVisible;
    // A pane the word shows is made first when it was not yet.
    if (word & CDocumentKeys::LAYOUT_CHAMBER)
        GetChamberPanel();
    if (word & CDocumentKeys::LAYOUT_XY)
        GetXYPanel();
    if (word & CDocumentKeys::LAYOUT_EEG_MONTAGE)
        GetEEGDisplay();
    // The journal, EEG, media and biofeedback panes come with their
    // subsystems: their bits stay in the word until then.
    ViewsShowPane(m_aui_manager, DisplayPaneFor(VIEWS_PANE_IMU), (word & CDocumentKeys::LAYOUT_IMU) != 0);
    ViewsShowPane(m_aui_manager, DisplayPaneFor(VIEWS_PANE_CHAMBER), (word & CDocumentKeys::LAYOUT_CHAMBER) != 0);
    ViewsShowPane(m_aui_manager, DisplayPaneFor(VIEWS_PANE_EYE_TRACKING), (word & CDocumentKeys::LAYOUT_EYE_TRACKING) != 0);
    ViewsShowPane(m_aui_manager, m_xy_panel, (word & CDocumentKeys::LAYOUT_XY) != 0);
    ViewsShowPane(m_aui_manager, DisplayPaneFor(VIEWS_PANE_IMAGE), (word & CDocumentKeys::LAYOUT_IMAGE) != 0);
    const bool eeg_was_hidden = !IsEEGDisplayShown();
    ViewsShowPane(m_aui_manager, m_eeg_display, (word & CDocumentKeys::LAYOUT_EEG_MONTAGE) != 0);
    if (eeg_was_hidden && (word & CDocumentKeys::LAYOUT_EEG_MONTAGE) != 0 && m_eeg_display)
        m_eeg_display->UpdateFromDocument(m_doc);
    ViewsShowPane(m_aui_manager, m_main_toolbar, (word & CDocumentKeys::LAYOUT_MAIN_TOOLBAR) != 0);
    ViewsShowPane(m_aui_manager, m_views_toolbar, (word & CDocumentKeys::LAYOUT_VIEWS_TOOLBAR) != 0);
    ViewsShowPane(m_aui_manager, m_macro_toolbar,
                  (word & CDocumentKeys::LAYOUT_MACRO_TOOLBAR) != 0 && m_macro_toolbar && m_macro_toolbar->GetToolCount() > 0);
}

void CMainFrame::StoreLayoutFlags()
{
    if (!m_doc)
        return;
    uint32_t word = m_doc->GetDocumentKeys().toolbarVisible;
    if (m_pro_main_window)
    {
        ViewsSetBit(word, CDocumentKeys::LAYOUT_STIM_TOOLS, m_pro_main_window->IsStimToolbarShown());
        ViewsSetBit(word, CDocumentKeys::LAYOUT_PV_LOOP, m_pro_main_window->IsPVLoopPanelShown());
        ViewsSetBit(word, CDocumentKeys::LAYOUT_VALUE_GRIDS_HIDDEN, !m_pro_main_window->IsValueGridShown());
    }
    ViewsSetBit(word, CDocumentKeys::LAYOUT_METERS, m_meter_panel_shown);
    ViewsSetBit(word, CDocumentKeys::LAYOUT_XY, IsXYPaneShown());
    ViewsSetBit(word, CDocumentKeys::LAYOUT_IMAGE, IsDisplayPaneShown(VIEWS_PANE_IMAGE));
    ViewsSetBit(word, CDocumentKeys::LAYOUT_EEG_MONTAGE, IsEEGDisplayShown());
    ViewsSetBit(word, CDocumentKeys::LAYOUT_IMU, IsDisplayPaneShown(VIEWS_PANE_IMU));
    ViewsSetBit(word, CDocumentKeys::LAYOUT_CHAMBER, IsDisplayPaneShown(VIEWS_PANE_CHAMBER));
    ViewsSetBit(word, CDocumentKeys::LAYOUT_MEDIA, IsMediaPaneShown());
    ViewsSetBit(word, CDocumentKeys::LAYOUT_EYE_TRACKING, IsDisplayPaneShown(VIEWS_PANE_EYE_TRACKING));
    m_doc->GetDocumentKeys().toolbarVisible = word;
}

void CMainFrame::UpdateVoltmeterVisibility()
{
    wxLogDebug("CMainFrame::UpdateVoltmeterVisibility entered");
    if (!m_doc || m_doc->GetViews().empty())
        return;
    const uint32_t mask = m_doc->GetCurrentView().m_shown_panels;
    m_meter_panel_shown = (mask & CMainWinChView::PANEL_METERS) != 0;
    if (m_meter_panel_shown != IsDisplayPaneShown(ID_METER_PANEL))
        ShowDisplayPane(ID_METER_PANEL, m_meter_panel_shown);
    ApplyViewToXYPane();
    // Another view may list other meter entries under the same shown bit.
    UpdateMeters();
    StoreLayoutFlags();
    wxLogDebug("CMainFrame::UpdateVoltmeterVisibility exit");
}

void CMainFrame::OnPaneClose(wxAuiManagerEvent& event)
{
    if (m_video_panel && event.GetPane() && event.GetPane()->window == m_video_panel)
        OnVideoPaneClosed();
    // Closed by its button, the XY pane is closed for the view too: else the
    // next change of settings (a channel function added) opens it again.
    if (m_xy_panel && event.GetPane() && event.GetPane()->window == m_xy_panel && m_doc && !m_doc->GetViews().empty())
        m_doc->GetCurrentView().m_shown_panels &= ~CMainWinChView::PANEL_XY;
    // The pane is still shown while its close event runs.
    CallAfter([this] { StoreLayoutFlags(); });
    event.Skip();
}

// ---- bars of the recording window

void CMainFrame::OnToggleChannelBar(wxCommandEvent&)
{
    WriteDiagnosticLog(wxT("CMainFrame::OnToggleChannelBar entered"));
    if (m_current_window != ACTIVE_MAIN || !m_pro_main_window)
        return;
    m_pro_main_window->ShowValueGrids(-1);
    StoreLayoutFlags();
}

// Each bar command shows its bar when hidden and hides it when shown; the
// word then records what the user sees.
void CMainFrame::OnPVLoopPanel(wxCommandEvent&)
{
    WriteDiagnosticLog(wxT("CMainFrame::OnPVLoopPanel entered"));
    if (!m_pro_main_window)
        return;
    const bool shown = m_pro_main_window->ShowPVLoopPanel(!m_pro_main_window->IsPVLoopPanelShown(), true);
    // The current view keeps the bar as the user left it: the view's panels are
    // applied again when a recording's settings arrive, which must not take the
    // bar away while it shows live results.
    if (m_doc && !m_doc->GetViews().empty())
        ViewsSetBit(m_doc->GetCurrentView().m_shown_panels, CMainWinChView::PANEL_PV_LOOP, shown);
    StoreLayoutFlags();
}

void CMainFrame::OnBPPanel(wxCommandEvent& event)
{
    WriteDiagnosticLog(wxT("CMainFrame::OnBPPanel entered"));
    if (!m_pro_main_window)
        return;
    const int bar = event.GetId() - VIEWS_CMD_FIRST_BP_BAR;
    const bool shown = (m_pro_main_window->GetToolBarsVisibility() & (1 << bar)) != 0;
    m_pro_main_window->ShowBPPanel(bar, !shown, true);
}

void CMainFrame::OnMetabolicPanel(wxCommandEvent&)
{
    WriteDiagnosticLog(wxT("CMainFrame::OnMetabolicPanel entered"));
    if (m_pro_main_window)
        m_pro_main_window->ShowMetabolicPanel(!m_pro_main_window->IsMetabolicPanelShown());
}

void CMainFrame::OnMixingChamberPanel(wxCommandEvent&)
{
    WriteDiagnosticLog(wxT("CMainFrame::OnMixingChamberPanel entered"));
    if (m_pro_main_window)
        m_pro_main_window->ShowMixingChamberPanel(!m_pro_main_window->IsMixingChamberPanelShown());
}

void CMainFrame::OnERGStimulationPanel(wxCommandEvent&)
{
    WriteDiagnosticLog(wxT("CMainFrame::OnERGStimulationPanel entered"));
    if (!m_pro_main_window)
        return;
    const bool shown = m_pro_main_window->ShowERGStimulationPanel(!m_pro_main_window->IsERGStimPanelShown());
    // The view keeps it, so that the next rebuild of the views (a chart-mode
    // run's settings) leaves it where the user put it.
    if (m_doc && !m_doc->GetViews().empty())
        ViewsSetBit(m_doc->GetCurrentView().m_shown_panels, CMainWinChView::PANEL_ERG, shown);
}

void CMainFrame::OnOSBPanel(wxCommandEvent&)
{
    WriteDiagnosticLog(wxT("CMainFrame::OnOSBPanel entered"));
    if (m_pro_main_window)
        m_pro_main_window->ShowOSBPanel(!m_pro_main_window->IsOSBPanelShown(), true);
}

void CMainFrame::OnUpdateBarItem(wxUpdateUIEvent& event)
{
    const int id = event.GetId();
    if (!m_pro_main_window)
    {
        event.Check(false);
        return;
    }
    const int bars = m_pro_main_window->GetToolBarsVisibility();
    if (id == VIEWS_CMD_PV_LOOP_BAR)
        event.Check(m_pro_main_window->IsPVLoopPanelShown());
    else if (id == VIEWS_CMD_FIRST_BP_BAR)
        event.Check(bars != 0);   // the first item stands for all eight bars
    else if (id > VIEWS_CMD_FIRST_BP_BAR && id <= VIEWS_CMD_LAST_BP_BAR)
        event.Check((bars & (1 << (id - VIEWS_CMD_FIRST_BP_BAR))) != 0);
    else if (id == VIEWS_CMD_OSB_BAR)
        event.Check(m_pro_main_window->IsOSBPanelShown());
    else if (id == VIEWS_CMD_CHANNEL_BARS)
        event.Check(m_pro_main_window->IsValueGridShown());
    else if (id == VIEWS_CMD_METABOLIC_BAR)
        event.Check(m_pro_main_window->IsMetabolicPanelShown());
    else if (id == VIEWS_CMD_MIXING_CHAMBER_BAR)
        event.Check(m_pro_main_window->IsMixingChamberPanelShown());
    else
        event.Check(false);
}
