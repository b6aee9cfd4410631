// The set-up dialogs that exist, one registration each. The type and sub-type
// range must be those of the dialog's row in CFnSetupRegistry::RegisterBuiltIn.
#include "channelfunctions/ArithmeticSetupDlg.h"
#include "channelfunctions/AutoCorellationDialog.h"
#include "channelfunctions/BaselineSetupDialog.h"
#include "channelfunctions/CardiacDlg.h"
#include "channelfunctions/CrossTimeChannelSetupDlg.h"
#include "channelfunctions/DigInputSetupDlg.h"
#include "channelfunctions/EnergyEstimationDialog.h"
#include "channelfunctions/FnSetupRegistry.h"
#include "channelfunctions/MultiPointCalDlg.h"
#include "channelfunctions/RightResponseDialog.h"
#include "channelfunctions/WindowFilterDialog.h"

#include <wx/intl.h>

void RegisterChannelFunctionDialogs(CFnSetupRegistry& registry)
{
    constexpr int32_t LO = CFnSetupRegistry::ANY_LOW;
    constexpr int32_t HI = CFnSetupRegistry::ANY_HIGH;
    registry.RegisterDialog(14, LO, HI, wxTRANSLATE("Digital Inputs"), [](CFnSetupCall& call) {
        return CDigInputSetupDlg::Edit(call.parent, call.settings, call.index);
    });
    registry.RegisterDialog(7, 2, 2, wxTRANSLATE("Window Filter Dialog"), [](CFnSetupCall& call) {
        return CWindowFilterDialog::Edit(call.parent, call.title, call.settings, call.index);
    });
    registry.RegisterDialog(9, LO, HI, wxTRANSLATE("AutoCorrelation Dialog"),
                            [](CFnSetupCall& call) { return CAutoCorellationDialog::Edit(call); }, true);
    registry.RegisterDialog(11, LO, 4, wxTRANSLATE("Cardiac Setup"), [](CFnSetupCall& call) {
        return CCardiacDlg::Edit(call.parent, call.title, call.settings, call.index);
    });
    registry.RegisterDialog(24, 2, 2, wxTRANSLATE("Baseline Setup Dialog"), [](CFnSetupCall& call) {
        return CBaselineSetupDialog::Edit(call.parent, call.title, call.settings, call.index);
    });
    registry.RegisterDialog(6, LO, HI, wxTRANSLATE("Channel Math Setup Dialog"), [](CFnSetupCall& call) {
        return CArithmeticSetupDlg::Edit(call.parent, call.settings, call.index);
    });
    registry.RegisterDialog(15, LO, HI, wxTRANSLATE("Cross Time Channel Setup Dialog"), [](CFnSetupCall& call) {
        return CCrossTimeChannelSetupDlg::Edit(call.parent, call.settings, call.index);
    });
    registry.RegisterDialog(19, 4, 4, wxTRANSLATE("Correct Response Dialog"), [](CFnSetupCall& call) {
        return CRightResponseDialog::Edit(call.parent, call.settings, call.index);
    });
    registry.RegisterDialog(4, 6, 6, wxTRANSLATE("Metabolic Energy Estimation Dialog"), [](CFnSetupCall& call) {
        return CEnergyEstimationDialog::Edit(call.parent, call.settings, call.index);
    });
    registry.RegisterDialog(
        5, LO, HI, wxTRANSLATE("Multipoint Units Conversion Dialog"),
        [](CFnSetupCall& call) { return CMultiPointCalDlg::Edit(call.parent, call.settings, call.index, call.raw); },
        true);
}
