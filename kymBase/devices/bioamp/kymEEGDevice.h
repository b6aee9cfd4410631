#pragma once
// The 24-input EEG recorder (model 29, "QV-EEG"): three eight-channel
// converters configured by one register image, signed 32-bit words with the
// 24-bit code in the upper bits, 500 samples per second at most, the rate in a
// request of its own (7) and a 24-bit channel mask split over request 1's
// value and index. Channel 1's "Lead OFF All Channels" switches the front end
// to lead-off detection and every EEG input to its impedance reading.
#include "devices/bioamp/kymBioAmpDevice.h"

class CkymEEGDevice : public CkymBioAmpDevice
{
public:
    static constexpr int MODEL_EEG = 29;
    static constexpr size_t CHANNELS = 24;
    static constexpr int LEAD_OFF_MODE = 2;      // the third mode of channels 1 to 22
    static constexpr uint32_t TEST_BUFFER_BYTES = 0x1FFFFF;

    explicit CkymEEGDevice(int deviceIndex);
    CkymEEGDevice(int deviceIndex, int model);

    int PreStartSetup(wxStatusBar* statusBar) override;
    int RestartSweep(int value) override;
    int TestHardware(int a, int b, int c) override;
    int CommonInitialization(int model) override;

    // Rebuilds register bytes 1 to 31, applies channel 1's lead-off choice
    // (every EEG input follows it into and out of lead-off) and writes the block.
    int ConfigureLeadOff();
    // Register bytes 1 to 31 back to their defaults.
    void ResetSetupBlock();

    // The converter input of inputs 1 to 24 ("C1", "C2", "B3", ...).
    static const char* ConverterLabel(int input);

protected:
    bool AcceptsModel(int model) const override { return model == MODEL_EEG; }
    IdentifyStyle GetIdentifyStyle() const override { return {2, 14, true, true}; }
    bool SignedWords() const override { return true; }

private:
    struct EegStats
    {
        double mean = 0, max = 0, min = 0;
    };
    // Per input over frames skip .. skip + count - 1 of 24 signed words, in the unit of `scale`.
    std::vector<EegStats> Statistics(int skip, int count, double scale) const;
    // Request 1, request 7, request 4 and the 128-byte read, in the phase's order.
    void ArmForTest(bool discardBeforeRole);

    // Mode each EEG input had before channel 1 switched them all to lead-off,
    // so that leaving lead-off gives each its own mode back.
    std::vector<int> m_modes_before_lead_off;
};
