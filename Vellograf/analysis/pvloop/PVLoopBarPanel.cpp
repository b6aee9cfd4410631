/*
 * Fits the shared result bar to the pressure-volume loop kind and adds a guard against opening a
 * second set-up. One flag, common to all bars, is raised while the dialog runs; ShowSetupDialog
 * reads it and turns a further request into a grid rebuild. New rows pass through a check for
 * missing cycles before they reach the grid and the journal event.
 */
#include "analysis/pvloop/PVLoopBarPanel.h"

#include "analysis/KymOnlineCalcData.h"
#include "channelfunctions/OnlinePVLoopSetupDlg.h"
#include "datamodule/DataModule.h"
#include "document/VgfDocument.h"

namespace
{
constexpr COnlineResultBar::ControlIds PV_LOOP_BAR_IDS = {CPVLoopBarPanel::ID_MENU_BUTTON, CPVLoopBarPanel::ID_LABEL,
                                                          CPVLoopBarPanel::ID_SCROLL_BAR, CPVLoopBarPanel::ID_SHEET};
// A plain flag and not a count: the last SetSetupBusy call decides, whoever made the earlier ones.
bool s_setup_busy = false;

// Clears the busy flag however the set-up ends.
struct CSetupBusy
{
    CSetupBusy() { CPVLoopBarPanel::SetSetupBusy(true); }
    ~CSetupBusy() { CPVLoopBarPanel::SetSetupBusy(false); }
};
} // namespace

wxIMPLEMENT_DYNAMIC_CLASS(CPVLoopBarPanel, wxPanel);

// clang-format off
wxBEGIN_EVENT_TABLE(CPVLoopBarPanel, wxPanel)
    VGF_RESULT_BAR_EVENTS(CPVLoopBarPanel, CPVLoopBarPanel::ID_MENU_BUTTON)
wxEND_EVENT_TABLE()
// clang-format on

CPVLoopBarPanel::CPVLoopBarPanel() : COnlineResultBar(PV_LOOP_BAR_IDS) {}

CPVLoopBarPanel::CPVLoopBarPanel(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
    : COnlineResultBar(PV_LOOP_BAR_IDS)
{
    Create(parent, id, pos, size, style);
}

bool CPVLoopBarPanel::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
{
    if (!CreateBar(parent, id, pos, size, style, _("PVLoop")))
        return false;
    if (GetParent())
        CentreOnParent();
    return true;
}

const std::vector<wxString>& CPVLoopBarPanel::ResultNames()
{
    static const std::vector<wxString> names = [] {
        std::vector<wxString> n = CDataModule::GetPVLoopNames();
        if (!n.empty())
            n[0] = wxS(" # ");
        return n;
    }();
    return names;
}

void CPVLoopBarPanel::SetSetupBusy(bool busy)
{
    s_setup_busy = busy;
}

bool CPVLoopBarPanel::IsSetupBusy()
{
    return s_setup_busy;
}

bool CPVLoopBarPanel::ShowSetupDialog(bool updateOnly)
{
    if (m_document)
        m_calc_data = m_document->GetDataModule().GetOnlineCalcData(KIND);
    return RunSetup(updateOnly || s_setup_busy, [this] {
        // Raised inside the callback, so a call that only rebuilds the grid leaves the flag as it
        // was. The object lives until Edit has returned or thrown.
        const CSetupBusy busy;
        return COnlinePVLoopSetupDlg::Edit(this, *m_document, KIND, nullptr, COnlinePVLoopSetupDlg::ID_DIALOG);
    });
}

void CPVLoopBarPanel::UpdateFnGrid()
{
    RebuildFromRecord(KIND, ResultNames(), static_cast<int>(ResultNames().size()), wxS("CPVLoopBarPanel"));
}

void CPVLoopBarPanel::UpdateResults()
{
    // Without calculation data the hint is given a null pointer. When it returns true, the row is
    // neither shown nor exported.
    if (ShowMissingCyclesHint(m_calc_data ? m_calc_data->m_rangeSettings1 : nullptr))
        return;
    ShowAndExportLatestRow(ResultNames(), QueueJournalEvent(wxEVT_PV_RESULTS_CHANGED));
}

void CPVLoopBarPanel::OnSetup(wxCommandEvent&)
{
    ShowSetupDialog(false);
    FitGrid();
}
