// The set-up dialogs that exist, one registration each. The type and sub-type
// range must be those of the dialog's row in CFnSetupRegistry::RegisterBuiltIn.
#include "channelfunctions/AdVolCalcDialog.h"
#include "channelfunctions/ArithmeticSetupDlg.h"
#include "channelfunctions/AutoCorellationDialog.h"
#include "channelfunctions/BaselineSetupDialog.h"
#include "channelfunctions/BioFeedbackSetupDialog.h"
#include "channelfunctions/CardiacDlg.h"
#include "channelfunctions/CrossTimeChannelSetupDlg.h"
#include "channelfunctions/DigInputSetupDlg.h"
#include "channelfunctions/EEGIndexSetupDialog.h"
#include "channelfunctions/EMGFrequencyAnalysisDialog.h"
#include "channelfunctions/EMGFrequencyRatioDialog.h"
#include "channelfunctions/EnergyEstimationDialog.h"
#include "channelfunctions/EyeTrackingSetupDialogs.h"
#include "channelfunctions/FilterDlg.h"
#include "channelfunctions/FnSetupRegistry.h"
#include "channelfunctions/GainTelegraphDialog.h"
#include "channelfunctions/IntegralPrefDialog.h"
#include "channelfunctions/MultiPointCalDlg.h"
#include "channelfunctions/Mu5PulseOxDlg.h"
#include "channelfunctions/NotchFilterDialog.h"
#include "channelfunctions/OnlineMBSetupDlg.h"
#include "channelfunctions/OnlinePVLoopSetupDlg.h"
#include "channelfunctions/PVLoopVolumeSimpleCalibration.h"
#include "channelfunctions/PeriodicSetupDlg.h"
#include "channelfunctions/PowerDlg.h"
#include "channelfunctions/QRSRateSetupDlg.h"
#include "channelfunctions/RERDialog.h"
#include "channelfunctions/RightResponseDialog.h"
#include "channelfunctions/RootMeanSquareDialog.h"
#include "channelfunctions/SmoothingDialog.h"
#include "channelfunctions/SonometryDlg.h"
#include "channelfunctions/SpiroCalSetupDialog.h"
#include "channelfunctions/TemplateDialog.h"
#include "channelfunctions/ThresholdDialog.h"
#include "channelfunctions/TransducerCalDialog.h"
#include "channelfunctions/VO2CalculationDialog.h"
#include "channelfunctions/WallStressDlg.h"
#include "channelfunctions/WindowFilterDialog.h"

#include <wx/intl.h>

// Each call gives the registry a channel type, the lowest and highest sub-type, a name and the
// callable that opens the dialog and returns its result. Ranges of one type may overlap: sub-type
// 1 of type 7 lies in the notch filter's range and also in the general one. Cutting a general
// range down to the sub-types left over would make it differ from its row, so a change of range
// has to be made in both places.
void RegisterChannelFunctionDialogs(CFnSetupRegistry& registry)
{
    // These leave a side of the range open: LO to HI takes in each sub-type of a type, and LO to 4
    // those up to and including 4. A single sub-type is written with the same number twice.
    constexpr int32_t LO = CFnSetupRegistry::ANY_LOW;
    constexpr int32_t HI = CFnSetupRegistry::ANY_HIGH;
    // wxTRANSLATE only marks the text for the message catalogue and yields it unchanged, so the
    // registry gets the English literal and translating is left to the code that displays it. The
    // lambda captures nothing; the parent, settings and channel index all come in with the call.
    registry.RegisterDialog(14, LO, HI, wxTRANSLATE("Digital Inputs"), [](CFnSetupCall& call) {
        return CDigInputSetupDlg::Edit(call.parent, call.settings, call.index);
    });
    // Type 7 is shared by three dialogs: sub-type 2 has this one, 1 the notch filter, and the
    // general filter dialog is registered for the whole range.
    registry.RegisterDialog(7, 2, 2, wxTRANSLATE("Window Filter Dialog"), [](CFnSetupCall& call) {
        return CWindowFilterDialog::Edit(call.parent, call.title, call.settings, call.index);
    });
    // Edit gets the whole call here, not single fields picked out of it. The final true is an
    // argument that most entries leave at its default, so it must not get lost when an entry is
    // copied or rewritten.
    registry.RegisterDialog(9, LO, HI, wxTRANSLATE("AutoCorrelation Dialog"),
                            [](CFnSetupCall& call) { return CAutoCorellationDialog::Edit(call); }, true);
    // Type 11 is split three ways: up to 4 here, 9 for the QRS rate and the whole range for the
    // periodic dialog. Sub-type 3 thus lies in this range and the general one, and 7 in the
    // general one only.
    registry.RegisterDialog(11, LO, 4, wxTRANSLATE("Cardiac Setup"), [](CFnSetupCall& call) {
        return CCardiacDlg::Edit(call.parent, call.title, call.settings, call.index);
    });
    // Type 24 has an entry for sub-type 2 here and one for 0 at the end of the function, but none
    // for the whole range, so sub-type 1 gets no dialog from this function.
    registry.RegisterDialog(24, 2, 2, wxTRANSLATE("Baseline Setup Dialog"), [](CFnSetupCall& call) {
        return CBaselineSetupDialog::Edit(call.parent, call.title, call.settings, call.index);
    });
    registry.RegisterDialog(6, LO, HI, wxTRANSLATE("Channel Math Setup Dialog"), [](CFnSetupCall& call) {
        return CArithmeticSetupDlg::Edit(call.parent, call.settings, call.index);
    });
    registry.RegisterDialog(15, LO, HI, wxTRANSLATE("Cross Time Channel Setup Dialog"), [](CFnSetupCall& call) {
        return CCrossTimeChannelSetupDlg::Edit(call.parent, call.settings, call.index);
    });
    registry.RegisterDialog(13, LO, HI, wxTRANSLATE("Gain Telegraph Dialog"), [](CFnSetupCall& call) {
        return CGainTelegraphDialog::Edit(call.parent, call.settings, call.index);
    });
    // One entry serves two sub-types, 0 and 1, with the same dialog.
    registry.RegisterDialog(21, 0, 1, wxTRANSLATE("Transducer Calibration Dialog"),
                            [](CFnSetupCall& call) { return CTransducerCalDialog::Edit(call); }, true);
    registry.RegisterDialog(16, LO, HI, wxTRANSLATE("Template Match Dialog"),
                            [](CFnSetupCall& call) { return CTemplateDialog::Edit(call); }, true);
    // Types 102 and 103 open the same dialog class, and the kind constant tells it which of the
    // two set-ups to present. Type and constant have to be changed together.
    registry.RegisterDialog(102, LO, HI, wxTRANSLATE("Online Metabolic Calculations Setup"), [](CFnSetupCall& call) {
        return ConlineMBsetupdlg::EditFromCall(call, ConlineMBsetupdlg::KIND_BREATHS);
    });
    registry.RegisterDialog(103, LO, HI, wxTRANSLATE("Online Metabolic Calculations Setup"), [](CFnSetupCall& call) {
        return ConlineMBsetupdlg::EditFromCall(call, ConlineMBsetupdlg::KIND_MIXING_CHAMBER);
    });
    // Types 100 and 101 share a dialog class in the same way, told apart by the kind.
    registry.RegisterDialog(100, LO, HI, wxTRANSLATE("Online Calculation Setup"), [](CFnSetupCall& call) {
        return COnlinePVLoopSetupDlg::EditFromCall(call, COnlinePVLoopSetupDlg::KIND_PV_LOOP);
    });
    registry.RegisterDialog(101, LO, HI, wxTRANSLATE("Online Calculation Setup"), [](CFnSetupCall& call) {
        return COnlinePVLoopSetupDlg::EditFromCall(call, COnlinePVLoopSetupDlg::KIND_BP_FIRST);
    });
    // Type 17 is divided by sub-type: up to 1 here, 2 to 4 for the admittance volume, and the
    // whole range for the wall stress dialog. Sub-type 5 therefore lies in the wall stress range
    // only.
    registry.RegisterDialog(17, LO, 1, wxTRANSLATE("PVLoop Volume Simple Calibration"),
                            [](CFnSetupCall& call) { return CPVLoopVolumeSimpleCalibration::EditFromCall(call); });
    // Only sub-type 16 of type 12 is given a dialog in this function.
    registry.RegisterDialog(12, 16, 16, wxTRANSLATE("EEG Index Setup Dialog"), [](CFnSetupCall& call) {
        return CEEGIndexSetupDialog::Edit(call.parent, call.title, call.settings, call.index);
    });
    // Each sub-type of type 23 has a dialog of its own and there is no general entry, so a
    // sub-type 3 would need a registration of its own.
    registry.RegisterDialog(23, 1, 1, wxTRANSLATE("Eye Tracking Area of Interest Setup Dialog"),
                            [](CFnSetupCall& call) {
                                return CEyeTrackingAOISetupDlg::Edit(call.parent, call.title, call.settings,
                                                                     call.index);
                            });
    registry.RegisterDialog(23, 2, 2, wxTRANSLATE("Eye Tracking Pupil Diameter Setup Dialog"),
                            [](CFnSetupCall& call) {
                                return CEyeTrackingPupilDiaSetupDlg::Edit(call.parent, call.title, call.settings,
                                                                          call.index);
                            });
    registry.RegisterDialog(7, 1, 1, wxTRANSLATE("Notch Filter Dialog"), [](CFnSetupCall& call) {
        return CNotchFilterDialog::Edit(call.parent, call.title, call.settings, call.index);
    });
    // The range includes sub-types 1 and 2, although these also have entries of their own, so that
    // it stays equal to its row.
    registry.RegisterDialog(7, LO, HI, wxTRANSLATE("Filter Setup Dialog"), [](CFnSetupCall& call) {
        return CFilterDlg::Edit(call.parent, call.title, call.settings, call.index);
    });
    registry.RegisterDialog(8, LO, HI, wxTRANSLATE("Smoothing Dialog"), [](CFnSetupCall& call) {
        return CSmoothingDialog::Edit(call.parent, call.title, call.settings, call.index);
    });
    // Named because two entries use it. The sub-types of this dialog are 0 to 2 and 4, and an
    // entry holds one unbroken range; a single range of 0 to 4 would take in 3, which belongs to
    // the threshold dialog.
    const auto timedEmg = [](CFnSetupCall& call) { return CRootMeanSquareDialog::Edit(call); };
    registry.RegisterDialog(25, 0, 2, wxTRANSLATE("Timed EMG Analysis Dialog"), timedEmg);
    registry.RegisterDialog(25, 4, 4, wxTRANSLATE("Timed EMG Analysis Dialog"), timedEmg);
    registry.RegisterDialog(25, 3, 3, wxTRANSLATE("ThresholdDialog"),
                            [](CFnSetupCall& call) { return ThresholdDialog::Edit(call); });
    registry.RegisterDialog(25, 10, 10, wxTRANSLATE("EMG Frequency Ratio Dialog"), [](CFnSetupCall& call) {
        return EMGFrequencyRatioDialog::Edit(call.parent, call.title, call.settings, call.index);
    });
    // The general entry of type 25: sub-type 5 lies in this range only, while 10 is also in the
    // range of the frequency ratio dialog.
    registry.RegisterDialog(25, LO, HI, wxTRANSLATE("EMG Frequency Analysis Dialog"), [](CFnSetupCall& call) {
        return EMGFrequencyAnalysisDialog::Edit(call.parent, call.title, call.settings, call.index);
    });
    registry.RegisterDialog(2, LO, HI, wxTRANSLATE("Integral Setup"), [](CFnSetupCall& call) {
        return CIntegralPrefDialog::Edit(call.parent, call.title, call.settings, call.index);
    });
    registry.RegisterDialog(19, 4, 4, wxTRANSLATE("Correct Response Dialog"), [](CFnSetupCall& call) {
        return CRightResponseDialog::Edit(call.parent, call.settings, call.index);
    });
    // Type 4 has four dialogs: 6 here, 3 to 4 for the metabolic calculation, 5 for RER and the
    // whole range for the spirometer calibration. Sub-type 2 lies in the last range only.
    registry.RegisterDialog(4, 6, 6, wxTRANSLATE("Metabolic Energy Estimation Dialog"), [](CFnSetupCall& call) {
        return CEnergyEstimationDialog::Edit(call.parent, call.settings, call.index);
    });
    // This is the one lambda that passes call.raw as an argument of its own, next to the settings
    // and the index.
    registry.RegisterDialog(
        5, LO, HI, wxTRANSLATE("Multipoint Units Conversion Dialog"),
        [](CFnSetupCall& call) { return CMultiPointCalDlg::Edit(call.parent, call.settings, call.index, call.raw); },
        true);
    // The periodic family, and the cardiac functions that detect cycles as it does
    // (the latter keep their row's need of the first source's display).
    const auto periodic = [](CFnSetupCall& call) { return CPeriodicSetupDlg::Edit(call); };
    registry.RegisterDialog(1, LO, HI, wxTRANSLATE("Periodic Setup"), periodic);
    registry.RegisterDialog(11, LO, HI, wxTRANSLATE("Periodic Setup"), periodic);
    // This single sub-type comes after the general entry of type 11, while those of type 7 come
    // before theirs: the list follows no order from narrow to wide ranges.
    registry.RegisterDialog(11, 9, 9, wxTRANSLATE("QRS Rate Setup"),
                            [](CFnSetupCall& call) { return CQRSRateSetupDlg::Edit(call); });
    registry.RegisterDialog(10, LO, HI, wxTRANSLATE("Power Setup Dialog"),
                            [](CFnSetupCall& call) { return CPowerDlg::Edit(call); });
    // Sub-types 2 to 4 continue where the simple calibration of type 17 ends at 1.
    registry.RegisterDialog(17, 2, 4, wxTRANSLATE("Admittance Volume Calculation Dialog"),
                            [](CFnSetupCall& call) { return CAdVolCalcDialog::Edit(call); });
    registry.RegisterDialog(17, LO, HI, wxTRANSLATE("Wall Stress Dialog"),
                            [](CFnSetupCall& call) { return CWallStressDlg::Edit(call); });
    registry.RegisterDialog(20, 0, 0, wxTRANSLATE("Sonometry Dialog"),
                            [](CFnSetupCall& call) { return CSonometryDlg::Edit(call); });
    // The name is a plain literal without the wxTRANSLATE mark, so it is not collected for the
    // message catalogue.
    registry.RegisterDialog(22, 1, 1, "Mu5_spo2", [](CFnSetupCall& call) { return CMu5PulseOxDlg::Edit(call); });
    registry.RegisterDialog(4, 3, 4, wxTRANSLATE("Metabolic Calculation Dialog"), [](CFnSetupCall& c) { return CVO2CalculationDialog::Edit(c); });
    registry.RegisterDialog(4, 5, 5, wxTRANSLATE("RER Calculation Dialog"), [](CFnSetupCall& c) { return CRERDialog::Edit(c); });
    // The static method is passed directly, without a lambda around it, so its signature has to
    // stay one the registry can call with a CFnSetupCall reference.
    registry.RegisterDialog(4, LO, HI, wxTRANSLATE("Spirometer Calibration Dialog"), CSpiroCalDlg::Edit, true);
    registry.RegisterDialog(24, 0, 0, wxTRANSLATE("BioFeedback Setup Dialog"),
                            [](CFnSetupCall& call) { return CBioFeedbackSetupDialog::Edit(call); });
}
