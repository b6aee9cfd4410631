#include "analysis/metabolic/MetabolicBarPanel.h"

#include "analysis/KymOnlineCalcData.h"
#include "shared/ResultsSheet.h"
#include "analysis/metabolic/MetabolicSubjectDialog.h"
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

// clang-format off
wxBEGIN_EVENT_TABLE(CMetabolicBarPanel, wxPanel)
    VGF_RESULT_BAR_EVENTS(CMetabolicBarPanel, CMetabolicBarPanel::ID_MENU_BUTTON)
wxEND_EVENT_TABLE()
// clang-format on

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
    // The mixing-chamber test is set up as a whole: subject, channels, graphs
    // and the analyser.
    if (m_kind == KIND_MIXING_CHAMBER)
        RunSetup(updateOnly, [this] { return CMetabolicSubjectDialog::Edit(this, *m_document, m_kind); });
    else
        RunSetup(updateOnly, [this] { return ConlineMBsetupdlg::Edit(this, *m_document, m_kind, nullptr); });
}

void CMetabolicBarPanel::UpdateFnGrid()
{
    RebuildFromRecord(m_kind, Headers(m_kind),
                      m_kind == KIND_MIXING_CHAMBER ? ConlineMBsetupdlg::LISTED_MIXING_CHAMBER
                                                    : ConlineMBsetupdlg::LISTED_BREATHS,
                      wxS("CMetabolicBarPanel"));
}

void CMetabolicBarPanel::UpdateResults()
{
    if (!m_calc_data)
        return;
    if (m_kind == KIND_BREATHS && ShowMissingCyclesHint(m_calc_data->m_rangeSettings1, true))
        return;
    // One whole row: while recording the worker may be writing the next one.
    std::vector<double> values;
    if (!ShowLatestRow(values))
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
