#pragma once
// The Durvanel Pleck recorder (model 35): four inputs, channel 1 respiration
// and channels 2 to 4 ECG / bio-potential, unsigned 32-bit words holding
// 24-bit codes, 1000 samples per second at most with a converter running at
// 4000 or more. It answers no sync probe.
#include "devices/bioamp/kymBioAmpDevice.h"

class CkymDurvanelPleckDevice : public CkymBioAmpDevice
{
public:
    static constexpr int MODEL_DURVANEL_PLECK = 35;

    explicit CkymDurvanelPleckDevice(int deviceIndex);
    CkymDurvanelPleckDevice(int deviceIndex, int model);

    int PreStartSetup(wxStatusBar* statusBar) override;
    bool ProbeSync(int level, int drive, int release) override;
    int TestHardware(int a, int b, int c) override;
    int CommonInitialization(int model) override;

protected:
    // For the twin: the base only, no identification yet.
    struct Bare
    {
    };
    CkymDurvanelPleckDevice(Bare, int deviceIndex) : CkymBioAmpDevice(deviceIndex) {}
    bool AcceptsModel(int model) const override { return model == MODEL_DURVANEL_PLECK; }
    // The values and block shared with the Brenvik.
    void WideDeviceValues(const wxString& name);
};

// The Brenvik recorder (model 500): the Durvanel Pleck's twin with its own
// tables; channel 4 reads inverted and offers the "OV-556" level, which marks
// its input in the setup block.
class CkymBrenvikDevice : public CkymDurvanelPleckDevice
{
public:
    static constexpr int MODEL_BRENVIK = 500;

    explicit CkymBrenvikDevice(int deviceIndex);
    CkymBrenvikDevice(int deviceIndex, int model);

    int PreStartSetup(wxStatusBar* statusBar) override;
    int TestHardware(int a, int b, int c) override;
    int CommonInitialization(int model) override;

protected:
    bool AcceptsModel(int model) const override { return model == MODEL_BRENVIK; }
};
