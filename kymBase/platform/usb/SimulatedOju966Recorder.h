#pragma once
// A simulated OJU966 recorder (also as its variant 969) or PO2-366 pulse
// oximeter, speaking requests 80 to 85, all device to host: 84 answers the
// identification block (13 serial characters at bytes 4, 6, ... 28), 85
// enters (value 1) or leaves (value 0) the offset measurement and answers 0 in
// byte 0 (or 255 when told to refuse), 82 starts sampling with the channel
// code and the timer reload, 80 stops, 83 sets the four digital outputs (OJU
// only). A stimulator block or another request fails.
//
// Sampling: e = 24000000 / (65536 - reload) conversions per second (a tenth
// of that when the value carries 0x0A00), shared by the listed inputs; one
// sub-frame holds the listed inputs in ascending order, then (OJU, value bit
// 4) the digital word. Words are deterministic: during the offset measurement
// input k reads 32768 + 64 (k + 1); otherwise input k is a sine of k + 1 Hz and
// 12000 codes around 32768, except the oximeter's saturation input 1, which
// reads 96 + (whole seconds modulo 3) percent; the digital word counts
// (sub-frame / 10) modulo 16. Sub-frame i lies at time i / rate.
#include "platform/usb/SimulatedSine.h"
#include "platform/usb/SimulatedUsbRecorder.h"

class CSimulatedOju966Recorder : public CSimulatedUsbRecorder
{
public:
    enum class EModel
    {
        Oju966,
        Oju969,
        Po2366,
    };
    static constexpr uint16_t PRODUCT_OJU966 = 0x030A;
    static constexpr uint16_t PRODUCT_OJU969 = 0x030B;
    static constexpr uint16_t PRODUCT_PO2366 = 0x0306;
    static constexpr uint8_t IN_PIPE = 0x81;
    static constexpr uint8_t OUT_PIPE = 0x02;
    static constexpr size_t SERIAL_CHARACTERS = 13;

    CSimulatedOju966Recorder(std::string family, EModel model, std::string serial);

    EModel GetModel() const { return m_model; }
    std::vector<uint8_t> GetIdentificationBlock() const;
    void RefuseOffsetMeasurement(bool refuse);
    bool IsMeasuringOffsets() const;
    uint16_t GetSamplingCode() const;
    uint16_t GetTimerReload() const;
    uint16_t GetDigitalOutputs() const;

    static uint16_t OffsetWord(int input) { return static_cast<uint16_t>(32768 + 64 * (input + 1)); }
    static uint16_t SignalWord(int input, uint64_t subFrame, double rate);
    static uint16_t SignalWordOfSine(double sine);
    static uint16_t SaturationWord(uint64_t subFrame, double rate);
    // Conversions per second of a request 82; 0 when none.
    static double ConversionsPerSecond(uint16_t value, uint16_t reload);

protected:
    bool OnVendorRequest(const UsbSetupPacket& setup, uint8_t* data, uint32_t& transferred) override;
    bool OnBulkWrite(const uint8_t* data, uint32_t length) override;
    void FillSubFrame(uint64_t index, uint8_t* out) const override;
    void FillSubFrames(uint64_t first, uint64_t count, uint8_t* out) const override;

private:
    bool IsOximeter() const { return m_model == EModel::Po2366; }
    uint16_t InputMaskLocked() const { return static_cast<uint16_t>(m_code & (IsOximeter() ? 0x3 : 0xF)); }
    bool DigitalWordLocked() const { return !IsOximeter() && (m_code & 0x10) != 0; }

    const EModel m_model;
    bool m_refuse = false;
    bool m_measuring = false;
    uint16_t m_code = 0;
    uint16_t m_reload = 0;
    uint16_t m_digitalOutputs = 0;
    double m_streamRate = 0;
    // The stream's turn of sines and words, used with the lock held.
    mutable CSimulatedSine m_sines;
    mutable CSimulatedTurnWords<uint16_t> m_words;
};
