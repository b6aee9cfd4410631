// The analysis windows the program has, by analysis kind. Each window's own
// source file defines its factory; one line here registers it.
#include "analysis/AnalysisDialogRegistry.h"
#include "analysis/ecg/ECGCalculationsDialog.h"

void RegisterBuiltInAnalysisDialogs(CAnalysisDialogRegistry& registry)
{
    (void)registry;

    // Blood pressure (kind 1) registers here.


    // ECG (kind 2) registers here.
    registry.Register(2, [](wxWindow* parent, int id, const wxString& title, const wxSize& size, long style, int) {
        return new CECGcalculationsdialog(parent, id, title, wxDefaultPosition, size, style);
    });


    // Further analysis windows register below.
}
