#pragma once
// The KYM366P: the microvolt amplifier of the KYM366 family (model code 30).
// It speaks the same classic protocol and records, stimulates, sweeps and
// synchronises exactly as the KYM366; it differs in its input (two modes read
// in microvolts with the sign reversed), its initialisation and a hardware
// test that measures the amplifier's noise, high-pass filters and gain stages
// with the recorder's own stimulator, asking the user to plug the test cables
// through the device user interface.
#include <array>
#include <cstdint>
#include <vector>

#include "devices/kym366/Kym366Device.h"

class CKym366PDevice : public CKym366Device
{
public:
    static constexpr int MODEL_KYM366P = 30;
    // The hardware test's captures: 10240 words at 10000 samples/s.
    static constexpr uint32_t CAPTURE_BYTES = 20480;
    static constexpr size_t TEST_BUFFER_BYTES = 1048575;
    // Bytes 0 to 43 of the test stimulus block (the rest are 0): width and
    // time off 125 ticks, start level 0x8041, rest levels 0x7FFF, delay 50
    // ticks, clock divider 800 (a tick of 4 ms), fired.
    static const std::array<uint8_t, 64>& TestBlock();

    // Opens the recorder at the index and identifies it.
    explicit CKym366PDevice(int deviceIndex);
    // A negative index makes a simulated device (tables only, no USB).
    CKym366PDevice(int deviceIndex, int model);

    int InitializeDevice() override;
    void CommonInitialization(int model) override;
    // Noise, high-pass and gain measurements; the report goes to the test
    // report text. Always 0: the verdict is in the report.
    int TestHardware(int a, int b, int c) override;

protected:
    float RangeOfGain(int gainCode) const override;
    bool IsScaleInverted() const override { return true; }
    bool UsesYearRule() const override { return false; }

private:
    // One measurement: optionally the test block, the input word, start at
    // 10000 samples/s, a synchronous read of CAPTURE_BYTES, stop. False when
    // fewer bytes arrived (the rest of the buffer keeps what it held).
    bool Capture(uint16_t inputWord, bool writeBlock, const std::array<uint8_t, 64>& block);
    // Sample i of the last capture.
    uint16_t Sample(size_t i) const;
    bool NoiseAttempt(wxString& rows);
    bool HighPassStage();
    bool GainStage();
    void Append(const wxString& text);

    std::vector<uint8_t> m_test_buffer;
};
