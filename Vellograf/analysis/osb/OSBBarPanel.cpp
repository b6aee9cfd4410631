/*
 * Binds the shared result bar, COnlineResultBar, to one calculation kind by giving it control ids,
 * a title, column names and an event type. A set-up request first looks up the calculation data of
 * that kind in the document, then leaves the choice between dialog and rebuild to the base's
 * RunSetup. Both the grid rebuild and each new row take their headers from the same name list.
 */
#include "analysis/osb/OSBBarPanel.h"

#include "analysis/KymOnlineCalcData.h"
#include "channelfunctions/OnlineOSBSetupDlg.h"
#include "datamodule/DataModule.h"
#include "document/VgfDocument.h"

namespace
{
constexpr COnlineResultBar::ControlIds OSB_BAR_IDS = {COSBBarPanel::ID_MENU_BUTTON, COSBBarPanel::ID_LABEL,
                                                      COSBBarPanel::ID_SCROLL_BAR, COSBBarPanel::ID_SHEET};
} // namespace

wxIMPLEMENT_DYNAMIC_CLASS(COSBBarPanel, wxPanel);

// clang-format off
wxBEGIN_EVENT_TABLE(COSBBarPanel, wxPanel)
    VGF_RESULT_BAR_EVENTS(COSBBarPanel, COSBBarPanel::ID_MENU_BUTTON)
wxEND_EVENT_TABLE()
// clang-format on

COSBBarPanel::COSBBarPanel() : COnlineResultBar(OSB_BAR_IDS) {}

COSBBarPanel::COSBBarPanel(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
    : COnlineResultBar(OSB_BAR_IDS)
{
    Create(parent, id, pos, size, style);
}

bool COSBBarPanel::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
{
    if (!CreateBar(parent, id, pos, size, style, _("OSB:")))
        return false;
    if (GetParent())
        CentreOnParent();
    return true;
}

const std::vector<wxString>& COSBBarPanel::ResultNames()
{
    // Built on the first call and kept for the program's life, so the returned reference stays
    // valid. An empty list is left empty, as it has no first header to replace.
    static const std::vector<wxString> names = [] {
        std::vector<wxString> n = CDataModule::GetOSBNames();
        if (!n.empty())
            n[0] = wxS("#");
        return n;
    }();
    return names;
}

bool COSBBarPanel::ShowSetupDialog(bool updateOnly)
{
    if (m_document)
        m_calc_data = m_document->GetDataModule().GetOnlineCalcData(KIND);
    return RunSetup(updateOnly, [this] { return COnlineOSBSetupDlg::Edit(this, *m_document); });
}

void COSBBarPanel::UpdateFnGrid()
{
    RebuildFromRecord(KIND, ResultNames(), static_cast<int>(ResultNames().size()), wxS("COSBBarPanel"));
}

void COSBBarPanel::UpdateResults()
{
    ShowAndExportLatestRow(ResultNames(), QueueJournalEvent(wxEVT_OSB_RESULTS_CHANGED));
}

void COSBBarPanel::OnSetup(wxCommandEvent&)
{
    ShowSetupDialog(false);
    // Runs after a cancelled dialog too, since the result above is not looked at.
    FitGrid();
}
