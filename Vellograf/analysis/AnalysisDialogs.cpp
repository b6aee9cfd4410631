// The analysis windows the program has, by analysis kind. Each window's own
// source file defines its factory; one line here registers it.
#include "analysis/AnalysisDialogRegistry.h"
#include "analysis/bloodpressure/BPcalculationsdialog.h"

void RegisterBuiltInAnalysisDialogs(CAnalysisDialogRegistry& registry)
{
    // Pressure-volume loops (kind 0).
    void RegisterPVLoopCalculationsDialog(CAnalysisDialogRegistry & registry);
    RegisterPVLoopCalculationsDialog(registry);

    // Blood pressure (kind 1) registers here.
    registry.Register<CBPcalculationsdialog>(1);


    // ECG (kind 2) registers here.
    void RegisterECGCalculationsDialog(CAnalysisDialogRegistry & registry);
    RegisterECGCalculationsDialog(registry);

    // Lymphatic contractions (kind 12).
    void RegisterLymphContractionsCalcDialog(CAnalysisDialogRegistry & registry);
    RegisterLymphContractionsCalcDialog(registry);

    // Action potentials (kind 7).
    void RegisterAPcalculationsdialog(CAnalysisDialogRegistry & registry);
    RegisterAPcalculationsdialog(registry);

    // Respiration (kind 9).
    void RegisterRESPcalculationsdialog(CAnalysisDialogRegistry & registry);
    RegisterRESPcalculationsdialog(registry);
    // Metabolic analysis (kinds 3 and 4, one window).
    void RegisterMetabolicCalculationsDialog(CAnalysisDialogRegistry & registry);
    RegisterMetabolicCalculationsDialog(registry);
    // Dose response (kind 5).
    void RegisterDRcalculationsdialog(CAnalysisDialogRegistry & registry);
    RegisterDRcalculationsdialog(registry);

    // Calcium transients (kind 6).
    void RegisterCAcalculationsdialog(CAnalysisDialogRegistry & registry);
    RegisterCAcalculationsdialog(registry);
    // Spikes (kind 13).
    void RegisterSpikeCalculationsDialog(CAnalysisDialogRegistry & registry);
    RegisterSpikeCalculationsDialog(registry);

    // Event-related potentials (kind 10).
    void RegisterERPCalculationDialog(CAnalysisDialogRegistry & registry);
    RegisterERPCalculationDialog(registry);

    // Further analysis windows register below.
}
