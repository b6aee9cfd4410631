// The set-up dialogs that exist, one registration each. The type and sub-type
// range must be those of the dialog's row in CFnSetupRegistry::RegisterBuiltIn.
#include "channelfunctions/ArithmeticSetupDlg.h"
#include "channelfunctions/CrossTimeChannelSetupDlg.h"
#include "channelfunctions/DigInputSetupDlg.h"
#include "channelfunctions/FnSetupRegistry.h"

#include <wx/intl.h>

void RegisterChannelFunctionDialogs(CFnSetupRegistry& registry)
{
    constexpr int32_t LO = CFnSetupRegistry::ANY_LOW;
    constexpr int32_t HI = CFnSetupRegistry::ANY_HIGH;
    registry.RegisterDialog(14, LO, HI, wxTRANSLATE("Digital Inputs"), [](CFnSetupCall& call) {
        return CDigInputSetupDlg::Edit(call.parent, call.settings, call.index);
    });
    registry.RegisterDialog(6, LO, HI, wxTRANSLATE("Channel Math Setup Dialog"), [](CFnSetupCall& call) {
        return CArithmeticSetupDlg::Edit(call.parent, call.settings, call.index);
    });
    registry.RegisterDialog(15, LO, HI, wxTRANSLATE("Cross Time Channel Setup Dialog"), [](CFnSetupCall& call) {
        return CCrossTimeChannelSetupDlg::Edit(call.parent, call.settings, call.index);
    });
}
