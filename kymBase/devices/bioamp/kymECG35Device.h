#pragma once
// The first bio-amplifier generation: QV-ECG35 (model 18), QV-BIO1 (19) and
// QV-BIO9 (20). Requests go without a data stage, the setup block starts one
// register earlier than the K7W's and never carries the channels' modes (the
// four modes differ only in software filters), the rate goes in request 2's
// index, the sync role has its own encoding and the sync probe uses requests
// 14 (drive) and 13 (read). The highest rate is shared by the enabled inputs.
#include "devices/bioamp/kymBioAmpDevice.h"

class CkymECG35Device : public CkymBioAmpDevice
{
public:
    static constexpr int MODEL_ECG35 = 18;
    static constexpr int MODEL_BIO1 = 19;
    static constexpr int MODEL_BIO9 = 20;

    explicit CkymECG35Device(int deviceIndex);
    CkymECG35Device(int deviceIndex, int model);

    int PreStartSetup(wxStatusBar* statusBar) override;
    int TestHardware(int a, int b, int c) override;
    int CommonInitialization(int model) override;

    // The role word of request 4: 0 without sync; first recorder: 1 for mode
    // 1; later ones: 3 for mode 2, 2 for mode 3; else 0.
    static uint16_t SyncRole(bool syncEnabled, bool first, int syncMode);
    // Writes the block and waits the front end's full second. 0.
    int WriteSetupBlockSettled();

protected:
    bool AcceptsModel(int model) const override;
    IdentifyStyle GetIdentifyStyle() const override { return {4, 13, false, false}; }
    bool SendSyncProbe(uint16_t value, bool release) override;
};
