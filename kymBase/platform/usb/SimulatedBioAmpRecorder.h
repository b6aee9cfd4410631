#pragma once
// A simulated bio-amplifier recorder (K7W family, ECG35 family, EEG, Durvanel
// Pleck, Brenvik). It answers the identity request, keeps the 64-byte setup
// block that the host writes through the bulk pipe, drops nothing itself but
// sends 128 bytes for the host to discard after each arm, and streams one word
// per enabled input and sub-frame at 200000 / divider sub-frames per second
// (the divider from request 1, from request 2's index on the ECG35, from
// request 7 on the EEG) until request 3.
//
// What each input carries follows the setup block, as the front end would:
// inputs shorted (channel byte 0x61): a constant at mid-scale; on the internal
// test signal (0x65): a 1 Hz square wave of 2.0 mV peak to peak (3.75 mV on
// the EEG); the EEG's lead-off excitation per stage (byte 15 bit k-1 with byte
// 4 = 0x01): a 31 Hz square of 65 uV on the inputs whose converter input is k;
// lead-off detection (byte 4 = 0x0A): a 31.2 Hz sine whose size gives each
// input's electrode impedance; otherwise a 2 Hz sine whose size grows with the
// input number (20 mV steps on the EEG, 1/16 of the half range on the others). Sub-frame i lies at time i / rate.
#include "platform/usb/SimulatedSine.h"
#include "platform/usb/SimulatedUsbRecorder.h"

#include <array>

class CSimulatedBioAmpRecorder : public CSimulatedUsbRecorder
{
public:
    enum class Dialect
    {
        K7W,    // 16-bit words, divider in request 1
        ECG35,  // 16-bit words, requests without data stage, rate word in request 2
        EEG,    // signed 32-bit words (24-bit codes in the upper bits), request 7
        Pleck,  // unsigned 32-bit words with 24-bit codes
    };
    struct Variant
    {
        uint16_t productId;
        int model;
        Dialect dialect;
    };
    static constexpr uint8_t IN_PIPE = 0x81;
    static constexpr uint8_t OUT_PIPE = 0x02;
    static constexpr uint16_t IDENTIFICATION_VALUE = 0x0BF0;
    static constexpr size_t IDENTIFICATION_BYTES = 64;
    static constexpr double CONVERTER_CLOCK = 200000.0;
    static constexpr uint32_t DISCARD_BYTES = 128;
    // Peak-to-peak sizes in raw codes of the test signals.
    static constexpr uint32_t SQUARE_16 = 328;            // 2.0 mV at 400 mV over 65536
    static constexpr uint32_t SQUARE_24 = 83886;          // 2.0 mV at 400 mV over 16777216
    static constexpr int32_t EEG_SQUARE = 42949668;       // 3.75 mV at 187.5 mV over 2147483392
    static constexpr int32_t EEG_LEAD_OFF_SQUARE = 744461; // 65 uV
    // Model 24's input 1 (skin conductance) reads this when shorted or on the test signal.
    static constexpr uint16_t K7W_SKIN_LEVEL = 65000;

    // The variant of a family name ("k7w", "ecg35", "eeg", ...); false when unknown.
    static bool VariantOf(const std::string& family, Variant& variant);
    static const std::vector<std::string>& FamilyNames();

    CSimulatedBioAmpRecorder(std::string family, const Variant& variant, std::string serial);

    std::vector<uint8_t> GetIdentificationBlock() const;
    const Variant& GetVariant() const { return m_variant; }
    // The last setup block the host wrote (64 bytes; empty before any).
    std::vector<uint8_t> GetSetupBlock() const;
    uint32_t GetChannelMask() const;
    uint16_t GetDivider() const;
    uint16_t GetSyncRole() const;
    bool IsSampling() const;
    int WordBytes() const { return m_variant.dialect == Dialect::EEG || m_variant.dialect == Dialect::Pleck ? 4 : 2; }
    // Peak to peak of the 16-bit recorders' internal test signal in raw codes
    // (SQUARE_16 unless set): a weak or strong front end for the self-test.
    void SetTestSignalCodes(uint32_t peakToPeak);
    // Sync input level that request 5 / 13 reports.
    void SetSyncInput(bool seen);
    // The word of converter input b in sub-frame i at the current set-up.
    uint32_t InputWord(int input, uint64_t subFrame) const;
    // The input's simulated electrode impedance in kilohms during lead-off detection.
    static double LeadOffKilohms(int input) { return 5.0 + input; }
    // The converter-input digit (1..8) of EEG input n (0-based).
    static int EegConverterDigit(int input);

protected:
    bool OnVendorRequest(const UsbSetupPacket& setup, uint8_t* data, uint32_t& transferred) override;
    bool OnBulkWrite(const uint8_t* data, uint32_t length) override;
    void FillSubFrame(uint64_t index, uint8_t* out) const override;
    void FillSubFrames(uint64_t first, uint64_t count, uint8_t* out) const override;

private:
    uint32_t InputWordLocked(int input, uint64_t subFrame) const;
    // Whether the input records its 2 Hz sine (no test mode drives it), and the
    // word of that sine's value.
    bool RecordsSineLocked(int input) const;
    uint32_t RecordingWordOfSine(int input, double sine) const;
    void RestartLocked();
    int ChannelByteLocked(int input) const;

    const Variant m_variant;
    std::vector<uint8_t> m_block;
    uint32_t m_mask = 0;
    uint16_t m_divider = 0;
    uint16_t m_syncRole = 0;
    bool m_syncSeen = false;
    uint32_t m_square16 = SQUARE_16;
    bool m_sampling = false;
    double m_streamRate = 0;
    std::vector<int> m_inputs; // converter inputs in the stream, in order
    // The stream's turn of sines and of each stream input's words, used with the lock held.
    mutable CSimulatedSine m_sines;
    mutable std::array<CSimulatedTurnWords<uint32_t>, 32> m_inputWords;
    // Once armed, the next bulk reads carry 128 bytes of zeros first.
    uint32_t m_discardPending = 0;
};
