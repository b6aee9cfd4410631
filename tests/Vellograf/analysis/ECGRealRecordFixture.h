#pragma once
// A main frame that imports the real records of tests/fixtures/real as a user imports
// them and opens the ECG window on them.
#include "ECGWindowSteps.h"
#include "RealRecordFixture.h"

class CECGRealRecordFixture : public CRealRecordFixture
{
protected:
    // Advanced > Electrocardiogram (ECG) > Offline Calculations.
    CECGcalculationsdialog* OpenECGWindow()
    {
        Command(ECG_COMMAND);
        return dynamic_cast<CECGcalculationsdialog*>(m_frame->GetAnalysisDialog(CECGcalculationsdialog::KIND));
    }

    static constexpr int ECG_COMMAND = 11137;
};
