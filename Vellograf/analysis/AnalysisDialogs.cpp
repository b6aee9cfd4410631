// The analysis windows the program has, by analysis kind. Each window's own
// source file defines its factory; one line here registers it.
#include "analysis/AnalysisDialogRegistry.h"

void RegisterBuiltInAnalysisDialogs(CAnalysisDialogRegistry& registry)
{
    (void)registry;

    // Blood pressure (kind 1) registers here.


    // ECG (kind 2) registers here.
    void RegisterECGCalculationsDialog(CAnalysisDialogRegistry & registry);
    RegisterECGCalculationsDialog(registry);

    // Further analysis windows register below.
}
