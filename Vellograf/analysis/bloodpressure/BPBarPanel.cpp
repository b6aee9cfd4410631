/*
 * Shows the latest values of one online blood-pressure calculation and passes new rows on for
 * export. UpdateFnGrid looks up the record for the bar's index and builds the columns;
 * UpdateFnValues then works from that stored pointer, so the grid step has to come first.
 * OnCalculationSetup either rebuilds the grid only or opens the set-up dialog, then renews the
 * label and fits the grid.
 */
#include "analysis/bloodpressure/BPBarPanel.h"

#include "analysis/BPParameters.h"
#include "analysis/KymOnlineCalcData.h"
#include "shared/ResultsSheet.h"
#include "channelfunctions/OnlinePVLoopSetupDlg.h"
#include "channels/ChannelUnitsSettings.h"
#include "computed/KymOnlineCardioCalcs.h"
#include "datamodule/DataModule.h"
#include "document/VgfDocument.h"
#include "shared/FrameServices.h"

#include <wx/log.h>
#include <wx/scrolbar.h>
#include <wx/stattext.h>

namespace
{
constexpr COnlineResultBar::ControlIds BP_BAR_IDS = {CBPBarPanel::ID_MENU_BUTTON, CBPBarPanel::ID_LABEL,
                                                     CBPBarPanel::ID_SCROLL_BAR, CBPBarPanel::ID_SHEET};
} // namespace

wxIMPLEMENT_DYNAMIC_CLASS(CBPBarPanel, wxPanel);

// clang-format off
wxBEGIN_EVENT_TABLE(CBPBarPanel, wxPanel)
    VGF_RESULT_BAR_EVENTS(CBPBarPanel, CBPBarPanel::ID_MENU_BUTTON)
wxEND_EVENT_TABLE()
// clang-format on

CBPBarPanel::CBPBarPanel() : COnlineResultBar(BP_BAR_IDS) {}

CBPBarPanel::CBPBarPanel(int index, wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                         long style)
    : COnlineResultBar(BP_BAR_IDS), m_index(index)
{
    Create(parent, id, pos, size, style);
}

bool CBPBarPanel::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
{
    return CreateBar(parent, id, pos, size, style, _("BP. Calc:"));
}

CKymOnlineCalcData* CBPBarPanel::Record() const
{
    // Gives null while the bar has no document; the title and value code test for that.
    return m_document ? m_document->GetDataModule().GetOnlineCalcData(m_index + 2) : nullptr;
}

void CBPBarPanel::OnCalculationSetup(bool refreshOnly)
{
    TakeValueFormat();
    if (refreshOnly)
        UpdateFnGrid();
    else
    {
        // Fetched before the dialog opens, so the label below has a record to read its title from
        // even when the user cancels and UpdateFnGrid is not run.
        m_calc_data = Record();
        if (m_document &&
            COnlinePVLoopSetupDlg::Edit(this, *m_document, m_index + COnlinePVLoopSetupDlg::KIND_BP_FIRST, nullptr) ==
                wxID_OK)
            UpdateFnGrid();
    }
    wxString title;
    if (m_calc_data && m_calc_data->m_rangeSettings1)
        title = m_calc_data->m_rangeSettings1->GetTitle();
    m_label->SetLabel(title.empty() ? _("BP. Calc:") : _("BP") + wxS(": ") + title);
    m_fit_pending = true;
    FitGrid();
}

void CBPBarPanel::UpdateFnGrid()
{
    wxLogDebug("CBPBarPanel::UpdateFnGrid entered");
    m_calc_data = Record();
    BuildColumns(BPParameterShortNames(), MAX_COLUMNS);
    wxLogDebug("CBPBarPanel::UpdateFnGrid exited: numcolumn = %d, scroll_start_pos= %d", m_column_count,
               m_scroll_bar->GetThumbPosition());
}

void CBPBarPanel::UpdateFnValues()
{
    if (!m_calc_data)
        return;
    // The watch of the calculation that runs (or ran last): without one of
    // its rows there is no result to show, only, in time, the reason.
    const bool recording = m_document && m_document->GetDataModule().IsAcquiring();
    // The bar with m_index 1 counts as running only when the record's kind is KIND_BP_FIRST + 1.
    // Outside a recording a mismatch does not stop the row from being shown.
    const bool running = m_calc_data->m_kind == CKymOnlineCalcData::KIND_BP_FIRST + m_index;
    if (recording && !running)
    {
        ShowHint(_("No channel to find beats in: choose the pressure channel in this bar's Setup."));
        return;
    }
    if (ShowMissingCyclesHint(m_calc_data->m_rangeSettings1))
        return;
    // Copied into both lambdas, so the journal line is asked for by the index the row was shown
    // under, even if the public m_index changes before the posted call runs.
    const int index = m_index;
    ShowAndExportLatestRow(BPParameterShortNames(), [this, index] {
        // After this display update, as an event posted to the frame would arrive.
        CallAfter([this, index] {
            // This runs later than the update, so frame and document are looked at afresh; a
            // top-level window without IFrameServices yields null and nothing is written.
            auto* frame = dynamic_cast<IFrameServices*>(wxGetTopLevelParent(this));
            if (!frame || !m_document)
                return;
            wxString text;
            m_document->GetDataModule().GetBPResultsLine(text, index);
            if (!text.empty())
                frame->AddTextToJournal(text);
        });
    });
}

void CBPBarPanel::OnSetup(wxCommandEvent&)
{
    OnCalculationSetup(false);
    FitGrid();
}
