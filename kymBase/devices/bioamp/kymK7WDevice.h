#pragma once
// The K7W family of bio-potential recorders: one driver for six models told
// apart by the model code reported at open (24 QV-K7W, 25 QV-ECG35v2, 26
// QV-BIO1v2, 27 QV-BIO9v2, 34 QV-GSR, 36 QV-ECG8). Its tables give every
// channel its ranges and filters; each mode's hardware code goes into the
// setup block before each recording.
#include "devices/bioamp/kymBioAmpDevice.h"
#include "devices/bioamp/kymBioAmpTables.h"

class CkymK7WDevice : public CkymBioAmpDevice
{
public:
    static constexpr int MODEL_K7W = 24;
    static constexpr int MODEL_ECG35V2 = 25;
    static constexpr int MODEL_BIO1V2 = 26;
    static constexpr int MODEL_BIO9V2 = 27;
    static constexpr int MODEL_GSR = 34;
    static constexpr int MODEL_ECG8 = 36;

    // Opens the recorder at the index and identifies it.
    explicit CkymK7WDevice(int deviceIndex);
    // A negative index makes a simulated device (tables only, no USB).
    CkymK7WDevice(int deviceIndex, int model);

    int PreStartSetup(wxStatusBar* statusBar) override;
    int TestHardware(int a, int b, int c) override;
    int CommonInitialization(int model) override;

    // Adds the rows to a channel's emptied mode list; the first becomes current.
    static void FillModes(CHardwareChannel& channel, const BioAmpModeRow* rows, size_t count);

protected:
    // For the reduced driver: the base only, no identification yet.
    struct Bare
    {
    };
    CkymK7WDevice(Bare, int deviceIndex) : CkymBioAmpDevice(deviceIndex) {}
    bool AcceptsModel(int model) const override;
    // The tables of a model; reduced: the GSR driver's shorter mode lists.
    void BuildTables(int model, bool reduced);
};

// The reduced driver of the same recorders: no QV-ECG8, shorter mode lists,
// and no option bits in the setup block. The acquisition module does not
// create it; it is a complete driver for whoever constructs it.
class CkymGSRDevice : public CkymK7WDevice
{
public:
    explicit CkymGSRDevice(int deviceIndex);
    CkymGSRDevice(int deviceIndex, int model);

    int PreStartSetup(wxStatusBar* statusBar) override;
    int TestHardware(int a, int b, int c) override;
    int CommonInitialization(int model) override;

protected:
    bool AcceptsModel(int model) const override;
};
