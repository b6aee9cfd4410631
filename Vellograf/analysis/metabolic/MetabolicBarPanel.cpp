#include "analysis/metabolic/MetabolicBarPanel.h"

#include "analysis/KymOnlineCalcData.h"
#include "analysis/ResultsSheet.h"
#include "channelfunctions/OnlineMBSetupDlg.h"
#include "datamodule/DataModule.h"
#include "document/VgfDocument.h"
#include "foundation/DiagnosticLog.h"

#include <wx/scrolbar.h>


namespace
{
constexpr COnlineResultBar::ControlIds METABOLIC_BAR_IDS = {
    CMetabolicBarPanel::ID_MENU_BUTTON, CMetabolicBarPanel::ID_LABEL, CMetabolicBarPanel::ID_SCROLL_BAR,
    CMetabolicBarPanel::ID_SHEET};

// The column headers of a kind, "#" for the result count.
std::vector<wxString> Headers(int kind)
{
    std::vector<wxString> headers = kind == CMetabolicBarPanel::KIND_MIXING_CHAMBER
                                        ? CDataModule::GetMixingChamberNames()
                                        : CDataModule::GetMetabolicCartNames();
    if (!headers.empty())
        headers[0] = wxS("#");
    return headers;
}
} // namespace

wxIMPLEMENT_DYNAMIC_CLASS(CMetabolicBarPanel, wxPanel);

CMetabolicBarPanel::CMetabolicBarPanel() : COnlineResultBar(METABOLIC_BAR_IDS) {}

CMetabolicBarPanel::CMetabolicBarPanel(wxWindow* parent, int kind, wxWindowID id, const wxPoint& pos,
                                       const wxSize& size, long style)
    : COnlineResultBar(METABOLIC_BAR_IDS), m_kind(kind == KIND_MIXING_CHAMBER ? KIND_MIXING_CHAMBER : KIND_BREATHS)
{
    Create(parent, id, pos, size, style);
}

bool CMetabolicBarPanel::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
{
    if (!CreateBar(parent, id, pos, size, style, _("Metabolic")))
        return false;
    if (GetParent())
        CentreOnParent();
    return true;
}

void CMetabolicBarPanel::ShowSetupDialog(bool updateOnly)
{
    if (!m_document)
        return;
    m_calc_data = m_document->GetDataModule().GetOnlineCalcData(m_kind);
    if (updateOnly)
        UpdateFnGrid();
    else if (ConlineMBsetupdlg::Edit(this, *m_document, m_kind, nullptr) == wxID_OK)
        UpdateFnGrid();
    m_fit_pending = true;
    FitGrid();
    TakeValueFormat();
}

void CMetabolicBarPanel::UpdateFnGrid()
{
    WriteDiagnosticLog(wxT("CMetabolicBarPanel::UpdateFnGrid entered\n"));
    m_column_count = 0;
    if (m_document)
        m_calc_data = m_document->GetDataModule().GetOnlineCalcData(m_kind);
    BuildColumns(Headers(m_kind), m_kind == KIND_MIXING_CHAMBER ? ConlineMBsetupdlg::LISTED_MIXING_CHAMBER
                                                                 : ConlineMBsetupdlg::LISTED_BREATHS);
    WriteDiagnosticLog(wxString::Format(wxT("CMetabolicBarPanel::UpdateFnGrid exited: numcolumn = %d, "
                                            "scroll_start_pos= %d\n"),
                                        m_column_count, m_scroll_bar->GetThumbPosition()));
}

void CMetabolicBarPanel::UpdateResults()
{
    if (!m_calc_data)
        return;
    // One whole row: while recording the worker may be writing the next one.
    std::vector<double> values;
    if (!ShowLatestRow(values, m_last_count))
        return;
    // Handled after this update; no window binds it, so it reaches the
    // application, which has the frame add the results line to the journal.
    auto* event = new wxCommandEvent(wxEVT_METABOLIC_RESULTS_CHANGED, wxID_ANY);
    event->SetInt(m_kind);
    wxQueueEvent(this, event);
}

void CMetabolicBarPanel::OnSetup(wxCommandEvent&)
{
    ShowSetupDialog(false);
}
