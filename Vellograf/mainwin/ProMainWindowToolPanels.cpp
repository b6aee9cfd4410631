// The tool panels of the main recording window: which of the bars above the
// controls and which panel of the splitter are shown, the queries the frame
// asks for its check marks, and the bits of the document's tool-bar mask that
// belong to this window. The result bars show their online calculations, the
// stimulator tool panel the document's outputs, the ERG stimulator panel the
// ERG light stimulator's settings and runs.
#include "mainwin/ProMainWindow.h"

#include "analysis/bloodpressure/BPBarPanel.h"
#include "analysis/metabolic/MetabolicBarPanel.h"
#include "analysis/osb/OSBBarPanel.h"
#include "analysis/pvloop/PVLoopBarPanel.h"

#include "channels/DacChannelSettings.h"
#include "document/VgfDocument.h"
#include "erg/ERGStimulatorPanel.h"
#include "shared/UiScale.h"
#include "mainwin/MainChartPanel.h"
#include "shared/MainWinChView.h"
#include "mainwin/StimToolBarPanel.h"

#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/splitter.h>
#include <wx/stattext.h>

#include <algorithm>

namespace
{
// Width of the ERG stimulator panel beside the charts, before scaling.
constexpr int TOOL_PANEL_ERG_SASH = 410;
} // namespace

bool CProMainWindow::IsStimToolbarShown() const
{
    return m_stim_toolbar_panel && m_stim_toolbar_panel->IsShown();
}

bool CProMainWindow::IsPVLoopPanelShown() const
{
    return m_pv_loop_bar->IsShown();
}

bool CProMainWindow::IsOSBPanelShown() const
{
    return m_osb_bar->IsShown();
}

wxPanel* CProMainWindow::GetPVLoopBar() const
{
    return m_pv_loop_bar;
}

void CProMainWindow::PutInPlace(wxWindow* made, wxSizerItem*& place)
{
    made->Hide();
    wxSizer* sizer = GetSizer();
    const size_t index = static_cast<size_t>(sizer->GetChildren().IndexOf(place));
    sizer->Replace(index, new wxSizerItem(made, 0, wxEXPAND | wxALL, 0, nullptr));
    place = sizer->GetItem(index);
}

wxPanel* CProMainWindow::GetBPBar(int i)
{
    wxPanel*& bar = m_bp_bars.at(static_cast<size_t>(i));
    if (bar)
        return bar;
    auto* made = new CBPBarPanel(i, this, ID_BP_BAR_FIRST + i, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
    made->SetDocument(m_doc);
    PutInPlace(made, m_bp_bar_places[static_cast<size_t>(i)]);
    // Keyboard order as if made with the window: after the bars above it.
    wxWindow* above = m_pv_loop_bar;
    for (int j = 0; j < i; ++j)
        if (m_bp_bars[static_cast<size_t>(j)])
            above = m_bp_bars[static_cast<size_t>(j)];
    made->MoveAfterInTabOrder(above);
    bar = made;
    return bar;
}

CStimToolBarPanel* CProMainWindow::GetStimToolbarPanel()
{
    if (!m_stim_toolbar_panel)
    {
        m_stim_toolbar_panel =
            new CStimToolBarPanel(this, ID_STIM_TOOLBAR, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
        PutInPlace(m_stim_toolbar_panel, m_stim_toolbar_place);
        // First of the bars, as if made with the window.
        m_stim_toolbar_panel->MoveBeforeInTabOrder(m_pv_loop_bar);
    }
    return m_stim_toolbar_panel;
}

wxPanel* CProMainWindow::GetOSBBar() const
{
    return m_osb_bar;
}

bool CProMainWindow::IsERGStimPanelShown() const
{
    return m_erg_panel && m_splitter->IsSplit() && m_splitter->GetWindow1() == m_erg_panel && m_erg_panel->IsShown();
}

int CProMainWindow::GetToolBarsVisibility() const
{
    int bits = 0;
    for (int i = 0; i < BP_BAR_COUNT; ++i)
        if (const wxPanel* bar = m_bp_bars[static_cast<size_t>(i)]; bar && bar->IsShown())
            bits |= 1 << i;
    return bits;
}

bool CProMainWindow::IsValueGridShown() const
{
    return m_chart_panel->IsValueGridShown();
}

bool CProMainWindow::FillStimToolbar()
{
    std::vector<CDacChannelSettings> outputs;
    if (m_doc)
        outputs = m_doc->GetDacSettings(false);
    // Made once there is an output to offer: without one it would stay hidden.
    if (!m_stim_toolbar_panel && !CStimToolBarPanel::Offers(outputs))
        return false;
    return GetStimToolbarPanel()->SetDacSettings(
        std::move(outputs),
        m_doc ? m_doc->GetAcquisitionSettings().GetOutputUnitsSettings() : std::vector<CChannelUnitsSettings>{});
}

void CProMainWindow::ShowToolPanel(wxWindow* panel, bool show)
{
    panel->Show(show);
    Layout();
    Refresh();
}

bool CProMainWindow::ShowStimToolbar(bool show)
{
    const bool offered = FillStimToolbar();
    if (!m_stim_toolbar_panel)
        return false; // never offered anything, so never shown
    ShowToolPanel(m_stim_toolbar_panel, show && offered);
    return m_stim_toolbar_panel->IsShown();
}

// A bar that newly appears rebuilds its grid from its record.
bool CProMainWindow::ShowPVLoopPanel(bool show, bool)
{
    const bool appears = show && !m_pv_loop_bar->IsShown();
    ShowToolPanel(m_pv_loop_bar, show);
    if (appears)
    {
        // A bar nobody set up watches a pressure and a volume it finds.
        if (m_doc)
            m_doc->GetDataModule().ProposePVLoopCalculation();
        m_pv_loop_bar->SetDocument(m_doc);
        if (!m_pv_loop_bar->ShowSetupDialog(true))
            m_pv_loop_bar->Hide();
        Layout();
        Refresh();
    }
    return m_pv_loop_bar->IsShown();
}

bool CProMainWindow::ShowBPPanel(int index, bool show, bool)
{
    if (index < 0 || index >= BP_BAR_COUNT)
        return false;
    if (!show && !m_bp_bars[static_cast<size_t>(index)])
        return false; // never made, so never shown
    auto* bar = static_cast<CBPBarPanel*>(GetBPBar(index));
    ShowToolPanel(bar, show);
    if (show)
    {
        // A bar nobody set up watches the pressure it finds, so that its first
        // recording has results.
        if (m_doc)
            m_doc->GetDataModule().ProposeBPCalculation(index);
        bar->SetDocument(m_doc);
        bar->OnCalculationSetup(true);
        Layout();
    }
    return show;
}

bool CProMainWindow::ShowOSBPanel(bool show, bool)
{
    const bool appears = show && !m_osb_bar->IsShown();
    ShowToolPanel(m_osb_bar, show);
    if (appears)
    {
        m_osb_bar->SetDocument(m_doc);
        if (!m_osb_bar->ShowSetupDialog(true))
            m_osb_bar->Hide();
        Layout();
        Refresh();
    }
    return m_osb_bar->IsShown();
}

bool CProMainWindow::IsMetabolicPanelShown() const
{
    return m_metabolic_bars[0] && m_metabolic_bars[0]->IsShown();
}

bool CProMainWindow::IsMixingChamberPanelShown() const
{
    return m_metabolic_bars[1] && m_metabolic_bars[1]->IsShown();
}

// The breath-by-breath bar; it shows the record's chosen results at once.
bool CProMainWindow::ShowMetabolicPanel(bool show)
{
    return ShowMetabolicBar(m_metabolic_bars[0], show);
}

bool CProMainWindow::ShowMixingChamberPanel(bool show)
{
    return ShowMetabolicBar(m_metabolic_bars[1], show);
}

bool CProMainWindow::ShowMetabolicBar(CMetabolicBarPanel* bar, bool show)
{
    ShowToolPanel(bar, show);
    if (show)
    {
        bar->SetDocument(m_doc);
        bar->ShowSetupDialog(true);
        Layout();
    }
    return show;
}

int CProMainWindow::ErgPanelWidth() const
{
    // Wide enough for the panel's controls, leaving the charts at least half.
    const int least = static_cast<int>(TOOL_PANEL_ERG_SASH * ui_scale_factor);
    return std::max(least, std::min(m_erg_panel->GetContentWidth(), GetClientSize().x / 2));
}

wxPanel* CProMainWindow::GetErgPanel()
{
    return GetErgStimulatorPanel();
}

CERGStimulatorPanel* CProMainWindow::GetErgStimulatorPanel()
{
    // Its many controls take a noticeable share of building the window, and
    // most recordings never show it.
    if (!m_erg_panel)
    {
        m_erg_panel = new CERGStimulatorPanel(m_splitter, ID_PLACEHOLDER, wxDefaultPosition, wxDefaultSize,
                                              wxBORDER_RAISED | wxTAB_TRAVERSAL, m_doc);
        m_erg_panel->Hide();
    }
    return m_erg_panel;
}

void CProMainWindow::GiveErgRecordToRecording()
{
    if (!m_doc || !m_erg_panel)
        return;
    // The record sets outputs 0 to 3 and the sweeps: a panel that is neither
    // shown nor running a recording of its own leaves them to their owners.
    const int run = m_erg_panel->GetRunState();
    if (!IsERGStimPanelShown() && run != CERGStimulatorPanel::RUN_RECORD && run != CERGStimulatorPanel::RUN_CHART)
        return;
    m_doc->GetAcquisitionSettings().SetERGStimParameters(m_erg_panel->GetStimSettings());
}

void CProMainWindow::TellErgPanelRecordingStopped()
{
    if (!m_erg_panel)
        return;
    const bool shown = IsERGStimPanelShown();
    // A run started from the panel ends also while the panel is hidden, so
    // that a chart-mode run's saved settings come back.
    m_erg_panel->OnRecordingStopped();
    if (shown)
        m_erg_panel->TurnOffBackground();
}

bool CProMainWindow::ShowERGStimulationPanel(bool show)
{
    if (show)
    {
        CERGStimulatorPanel* panel = GetErgStimulatorPanel();
        if (!m_splitter->IsSplit())
            m_splitter->SplitVertically(panel, m_chart_host, ErgPanelWidth());
    }
    else if (m_erg_panel && m_splitter->IsSplit() && m_splitter->GetWindow1() == m_erg_panel)
        m_splitter->Unsplit(m_erg_panel);
    if (m_erg_panel)
        m_erg_panel->Show(show);
    Layout();
    Refresh();
    return show;
}

bool CProMainWindow::ShowValueGrids(int value)
{
    return m_chart_panel->ShowValueGrids(value);
}

void CProMainWindow::HideOnlineBars()
{
    ShowPVLoopPanel(false, true);
    m_metabolic_bars[0]->Hide();
    m_metabolic_bars[1]->Hide();
    ShowOSBPanel(false, true);
}

void CProMainWindow::ApplyToolBarsVisibility()
{
    if (!m_doc)
        return;
    const uint32_t mask = m_doc->GetDocumentKeys().toolbarVisible;
    ShowStimToolbar((mask & CDocumentKeys::LAYOUT_STIM_TOOLS) != 0);
    ShowPVLoopPanel((mask & CDocumentKeys::LAYOUT_PV_LOOP) != 0, true);
    m_chart_panel->ShowValueGrids((mask & CDocumentKeys::LAYOUT_VALUE_GRIDS_HIDDEN) ? 0 : 1);
}

// Bits are only added here: the mask as a whole belongs to the frame.
void CProMainWindow::SaveToolBarsVisibility()
{
    if (!m_doc)
        return;
    uint32_t& mask = m_doc->GetDocumentKeys().toolbarVisible;
    if (IsStimToolbarShown())
        mask |= CDocumentKeys::LAYOUT_STIM_TOOLS;
    if (IsPVLoopPanelShown())
        mask |= CDocumentKeys::LAYOUT_PV_LOOP;
    if (!IsValueGridShown())
        mask |= CDocumentKeys::LAYOUT_VALUE_GRIDS_HIDDEN;
}

void CProMainWindow::ApplyViewPanels()
{
    if (!m_doc)
        return;
    const uint32_t panels = m_doc->GetCurrentView().m_shown_panels;
    ShowStimToolbar((panels & CMainWinChView::PANEL_STIM_TOOLS) != 0);
    ShowPVLoopPanel((panels & CMainWinChView::PANEL_PV_LOOP) != 0, true);
    ShowERGStimulationPanel((panels & CMainWinChView::PANEL_ERG) != 0);
    SaveToolBarsVisibility();
}

void CProMainWindow::UpdateStimToolbar()
{
    if (m_doc && IsStimToolbarShown())
        m_stim_toolbar_panel->UpdateSettings(m_doc->GetDacSettings(true));
}
