// The analysis launchers: one command per analysis kind and the analysis button
// that runs one of them by a display setting. A modeless dialog is built the
// first time its kind is launched, kept in the frame's slot of that kind until
// it is closed, and bound again to the document on every launch; ERG is modal
// and lives for one call.
#include "shared/AnalysisCommandUi.h"
#include "shared/FrameIds.h"
#include "frame/MainFrame.h"
#include "shared/AnalysisButtonNames.h"

#include "analysis/OfflineCalcData.h"
#include "analysis/metabolic/AddLactateDataDialog.h"
#include "analysis/metabolic/ProtocolEditorDialog.h"
#include "analysis/StimRespMeasurementSettings.h"
#include "datamodule/DataModule.h"
#include "document/VgfDocument.h"
#include "foundation/ErrorTexts.h"

#include <wx/filedlg.h>
#include <wx/log.h>
#include <wx/utils.h>

#include <cmath>

namespace
{
constexpr int ANALYSIS_DIALOG_BASE_ID = 11028;
constexpr int ANALYSIS_ERG_DIALOG_ID = 10040;
constexpr int ANALYSIS_KIND_METABOLIC = 4;   // the slot both metabolic launchers share
constexpr int ANALYSIS_KIND_ERG = 8;
constexpr int ANALYSIS_EEG_MONTAGE_COMMAND = 11149;

constexpr long ANALYSIS_DIALOG_STYLE = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxMINIMIZE_BOX | wxMAXIMIZE_BOX |
                                       wxRESIZE_BORDER | wxTAB_TRAVERSAL;
// The spike dialog cannot be closed or minimised from its frame.
constexpr long ANALYSIS_SPIKE_STYLE = wxCAPTION | wxSYSTEM_MENU | wxMAXIMIZE_BOX | wxRESIZE_BORDER | wxTAB_TRAVERSAL;
constexpr long ANALYSIS_ERG_STYLE = wxCAPTION | wxMAXIMIZE_BOX | wxRESIZE_BORDER | wxTAB_TRAVERSAL;

// One analysis kind as its launcher builds it.
struct SAnalysisKind
{
    const char* handler;   // the launcher's name in the diagnostic log
    const char* first;     // the title: first piece, translated
    const char* second;    // and the second one after a blank (null: none)
    const char* window;    // what the user is told while the dialog is not built
    bool log_exit;         // "entered"/"exited" lines instead of " enter "
};

const SAnalysisKind ANALYSIS_KINDS[CMainFrame::ANALYSIS_KIND_COUNT] = {
    {"OnOfflinePVLoopCalc", "PVLoop", "Calculations Dialog", "The PV loop analysis window", false},
    {"OnOfflineBPCalc", "Blood Pressure", "Calculations Dialog", "The blood pressure analysis window", false},
    {"OnOfflineECGCalc", "ECG Calculations Dialog :", nullptr, "The ECG analysis window", true},
    {"OnOfflineMetabolicCalc", "Metabolic", "Calculations Dialog", "The metabolic analysis window", false},
    {"OnOfflineMetabolicCalc", "Metabolic", "Calculations Dialog", "The metabolic analysis window", false},
    {"OnOfflineDRCalc", "Dose Response", "Calculations Dialog", "The dose-response analysis window", false},
    {"OnOfflineCACalc", "Calcium Transients", "Calculations Dialog", "The calcium transient analysis window", false},
    {"OnOfflineActionPotentialCalc", "Action Potential", "Calculations Dialog",
     "The action potential analysis window", false},
    {"OnOfflineERGCalc", "ERG", "Calculations Dialog", "The ERG analysis window", false},
    {"OnOfflineRespiratoryCalc", "Respiratory", "Calculations Dialog", "The respiration analysis window", false},
    {"OnOfflineERPCalc", "ERPSetupPanel", nullptr, "The ERP analysis window", true},
    {"OnEEGViewMontage", "EEG", nullptr, "The EEG montage view", false},
    {"OnOfflineLymphaticContractionsCalc", "Action Potential", "Calculations Dialog", "The lymph analysis window",
     false},
    {"OnOfflineSpikeCalc", "Spike", "Calculations Dialog", "The spike analysis window", true},
};

wxString AnalysisTitle(const SAnalysisKind& kind)
{
    wxString title = wxGetTranslation(kind.first);
    if (kind.second)
        title << wxS(" ") << wxGetTranslation(kind.second);
    return title;
}

// The analysis button's choices 1 to 13: the kind each runs (-1 nothing, -2 the
// EEG montage view). The mixing-chamber choice (5) is the metabolic kind.
constexpr int ANALYSIS_BUTTON_KINDS[15] = {-1, 0, 1, 2, 4, 4, 5, 6, 7, 8, 9, -1, -2, 12, -1};

// The menu commands and the kinds they launch (the metabolic command 11138 is
// in the frame's event table and reaches the frame from the application too).
const struct
{
    int command;
    int kind;
} ANALYSIS_COMMANDS[] = {
    {11135, 0}, {11136, 1}, {11137, 2}, {11140, 5}, {11141, 6}, {11142, 7},
    {11143, 8}, {11144, 9}, {11151, 10}, {11152, 12}, {11145, 13},
};
} // namespace

wxString IAnalysisCommandUi::ChooseStimulusResponseFile(wxWindow* parent)
{
    wxFileDialog dialog(parent, _("Export Stimulus Responses"), wxEmptyString, wxEmptyString,
                        _("Comma Separated Text File (*.csv)|*.csv"), wxFD_SAVE, wxDefaultPosition,
                        wxDefaultSize, wxS("filedlg"));
    return dialog.ShowModal() == wxID_OK ? dialog.GetPath() : wxString();
}

void CMainFrame::BindAnalysisCommands()
{
    for (const auto& row : ANALYSIS_COMMANDS)
    {
        const int kind = row.kind;
        auto launch = [this, kind](wxCommandEvent&) { LaunchAnalysis(kind); };
        Bind(wxEVT_MENU, launch, row.command);
        if (kind == ANALYSIS_KIND_ERG)
            Bind(wxEVT_BUTTON, launch, row.command);
    }
    Bind(wxEVT_MENU, &CMainFrame::OnAnalysisButton, this, ID_ANALYSIS_BUTTON_TOOL);
    Bind(wxEVT_BUTTON, &CMainFrame::OnAnalysisButton, this, ID_ANALYSIS_BUTTON_TOOL);
    Bind(wxEVT_MENU, &CMainFrame::OnAutoFind, this, 11121);
    Bind(wxEVT_MENU, &CMainFrame::OnAutoMarkPeakAnalysis, this, CVgfDocument::ID_AUTOMARK_PEAKS);
    Bind(wxEVT_MENU, &CMainFrame::OnCalcSpiroData, this, 13486);
    Bind(wxEVT_MENU, &CMainFrame::OnCalcECGData, this, 13487);
    Bind(wxEVT_MENU, &CMainFrame::OnCalcBPData, this, 13488);
    Bind(wxEVT_MENU, &CMainFrame::OnCalcPeakData, this, 13489);
    Bind(wxEVT_MENU, &CMainFrame::OnFlowHeadCalibration, this, CVgfDocument::ID_CALIBRATE_FLOWHEAD);
    Bind(wxEVT_MENU, &CMainFrame::OnCalibrateGases, this, CVgfDocument::ID_CALIBRATE_GASES);
    Bind(wxEVT_MENU, &CMainFrame::OnStimulusResponse, this, CVgfDocument::ID_STIMULUS_RESPONSE);
    Bind(wxEVT_MENU, &CMainFrame::OnAddLactateData, this, CVgfDocument::ID_ADD_LACTATE_DATA);
    Bind(
        wxEVT_MENU,
        [this](wxCommandEvent&) {
            if (!m_doc)
                return;
            CMetabolicProtocolEditorDialog dialog(this, wxID_ANY, _("Exercise Protocols"));
            int index = 0;
            dialog.SetSettings(m_doc, &index);
            if (dialog.ShowModal() == wxID_OK)
                dialog.GetSettings(m_doc, &index);
        },
        CVgfDocument::ID_METABOLIC_PROTOCOLS);
}

IAnalysisCommandUi& CMainFrame::AnalysisUi()
{
    if (m_analysis_ui)
        return *m_analysis_ui;
    if (!m_own_analysis_ui)
        m_own_analysis_ui = std::make_shared<IAnalysisCommandUi>();
    return *m_own_analysis_ui;
}

bool CMainFrame::RefuseWhileAcquiring()
{
    if (!IsAcquiring())
        return false;
    wxLogMessage("%s", GetErrorText(vgf::ERR_RECORDING_MUST_STOP).Trim());
    return true;
}

wxWindow* CMainFrame::GetAnalysisDialog(int kind) const
{
    return kind >= 0 && kind < ANALYSIS_KIND_COUNT ? m_analysis_dialogs[static_cast<size_t>(kind)] : nullptr;
}

void CMainFrame::LaunchAnalysis(int kind, int metabolicType)
{
    if (kind < 0 || kind >= ANALYSIS_KIND_COUNT || !m_doc)
        return;
    const SAnalysisKind& info = ANALYSIS_KINDS[kind];
    wxLogDebug("CMainFrame::%s %s", info.handler, info.log_exit ? "entered" : "enter ");
    if (RefuseWhileAcquiring())
        return;
    if (!m_doc->HasData(true))
        return;

    if (kind == ANALYSIS_KIND_ERG)
    {
        COfflineCalcData record = m_doc->GetDataModule().GetOfflineCalcData(ANALYSIS_KIND_ERG);
        const EAnalysisDialogResult result = AnalysisUi().RunErgDialog(this, AnalysisTitle(info), *m_doc, record);
        if (result == EAnalysisDialogResult::Missing)
        {
            ShowNotAvailable(wxGetTranslation(info.window));
            return;
        }
        if (result == EAnalysisDialogResult::Ok)
            m_doc->GetDataModule().SetOfflineCalcData(record);
        RedrawActiveWindow(false);
        return;
    }

    // Both metabolic launchers share one dialog: whichever builds it fixes its mode.
    const int slot = kind == 3 ? ANALYSIS_KIND_METABOLIC : kind;
    if (!HasAnalysisSlot(slot))
        return;
    wxWindow*& dialog = m_analysis_dialogs[static_cast<size_t>(slot)];
    // A dialog that went without its close handler telling the frame is no
    // longer among the frame's children (or is on its way out): build anew.
    if (dialog && (!GetChildren().Find(dialog) || dialog->IsBeingDeleted()))
        dialog = nullptr;
    if (!dialog)
    {
        const bool spike = kind == 13;
        dialog = AnalysisUi().CreateAnalysisDialog(this, kind, ANALYSIS_DIALOG_BASE_ID + slot, AnalysisTitle(info),
                                                    wxSize(800, 600),
                                                    spike ? ANALYSIS_SPIKE_STYLE : ANALYSIS_DIALOG_STYLE,
                                                    metabolicType);
        if (!dialog)
        {
            ShowNotAvailable(wxGetTranslation(info.window));
            return;
        }
    }
    AnalysisUi().BindAnalysisDialog(dialog, slot, *m_doc);
    dialog->Show();
    if (kind != 13)
    {
        if (auto* top = wxDynamicCast(dialog, wxTopLevelWindow))
            top->Maximize();
    }
    if (info.log_exit)
        wxLogDebug("CMainFrame::%s exited", info.handler);
}

void CMainFrame::OnOfflinePVLoopCalc(wxCommandEvent&) { LaunchAnalysis(0); }
void CMainFrame::OnOfflineBPCalc(wxCommandEvent&) { LaunchAnalysis(1); }
void CMainFrame::OnOfflineECGCalc(wxCommandEvent&) { LaunchAnalysis(2); }
void CMainFrame::OnOfflineDRCalc(wxCommandEvent&) { LaunchAnalysis(5); }
void CMainFrame::OnOfflineCACalc(wxCommandEvent&) { LaunchAnalysis(6); }
void CMainFrame::OnOfflineActionPotentialCalc(wxCommandEvent&) { LaunchAnalysis(7); }
void CMainFrame::OnOfflineERGCalc(wxCommandEvent&) { LaunchAnalysis(ANALYSIS_KIND_ERG); }
void CMainFrame::OnOfflineRespiratoryCalc(wxCommandEvent&) { LaunchAnalysis(9); }
void CMainFrame::OnOfflineERPCalc(wxCommandEvent&) { LaunchAnalysis(10); }
void CMainFrame::OnOfflineLymphaticContractionsCalc(wxCommandEvent&) { LaunchAnalysis(12); }
void CMainFrame::OnOfflineSpikeCalc(wxCommandEvent&) { LaunchAnalysis(13); }

// The metabolic command takes the dialog's mode from the document's display
// settings: 1 breath by breath, anything else the mixing chamber.
void CMainFrame::OnOfflineMetabolicCalc(wxCommandEvent&)
{
    ++m_counts.offline_metabolic;
    const int type = m_doc ? m_doc->GetDataModule().GetDisplaySettings().m_metabolic_analysis_type : 0;
    LaunchAnalysis(type == 1 ? 3 : ANALYSIS_KIND_METABOLIC, type);
}

void CMainFrame::OnOfflineMixingChamberCalc(wxCommandEvent&)
{
    LaunchAnalysis(ANALYSIS_KIND_METABOLIC, 0);
}

// The button's tool tip, which names the analysis it opens; empty when it opens none.
wxString CMainFrame::AnalysisButtonHelp() const
{
    const int choice = m_analysis_button_choice;
    if (choice < 0 || choice > 14 || ANALYSIS_BUTTON_KINDS[choice] == -1)
        return wxString();
    return _("Advanced Analysis") + wxS(": ") + wxGetTranslation(ANALYSIS_BUTTON_NAMES[choice]);
}

void CMainFrame::OnAnalysisButton(wxCommandEvent& event)
{
    const int choice = m_analysis_button_choice;
    if (choice < 0 || choice > 14)
        return;
    const int kind = ANALYSIS_BUTTON_KINDS[choice];
    if (kind == -2)
    {
        wxCommandEvent montage(wxEVT_MENU, ANALYSIS_EEG_MONTAGE_COMMAND);
        montage.SetEventObject(this);
        ProcessWindowEvent(montage);
    }
    else if (choice == 4)
        OnOfflineMetabolicCalc(event);
    else if (choice == 5)
        OnOfflineMixingChamberCalc(event);
    else if (kind >= 0)
        LaunchAnalysis(kind);
}

// The lactate values typed for an exercise test become lactate marks of the
// last block (time from the block's start), where the mixing-chamber analysis
// reads them for its Lactate column.
void CMainFrame::OnAddLactateData(wxCommandEvent&)
{
    if (!m_doc || RefuseWhileAcquiring())
        return;
    CDataModule& module = m_doc->GetDataModule();
    if (module.GetBlockList().empty())
    {
        wxLogMessage(_("Record the exercise test before adding its lactate values."));
        return;
    }
    CAddLactateDataDialog dialog(this);
    if (dialog.ShowModal() != wxID_OK)
        return;
    COnlineBlock& block = module.GetBlockList().back();
    // A time past the end of the block has no sample to carry its mark.
    const double rate = block.GetRate();
    const double samples = static_cast<double>(block.GetPointCount());
    std::map<float, float> values;
    int outside = 0;
    for (const auto& [seconds, lactate] : dialog.GetLactateData())
    {
        if (std::floor(static_cast<double>(seconds) * rate) < samples)
            values[seconds] = static_cast<float>(lactate);
        else
            ++outside;
    }
    if (!values.empty())
    {
        block.AddLactateMarks(values);
        module.SetModifiedFlags(CDataModule::MODIFIED_DOCUMENT);
        module.RebuildAllMarks();
    }
    if (outside > 0)
        wxLogMessage(_("%d of the lactate values lie after the end of the last block (%.1f s) and were not added."),
                     outside, block.GetDurationSeconds());
    RedrawActiveWindow(false);
}
