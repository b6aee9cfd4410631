#pragma once
// A simulated recorder of the KYM9xx family (one model code per recorder: 12,
// 13, 14, 15, 52 or 53). It answers the identification (13 serial characters
// from byte 4) and the requests 1 to 7, keeps the 64-byte output block as it
// arrived, and streams from the start request (1) until the stop request (3)
// at the rate of its inter-sample delay word (200000 / (k - word) sub-frames
// per second for k selected inputs), one 16-bit little-endian word per
// selected input (ascending), then the output's word (value bit 0) and the
// digital inputs' word (value bit 1). Inputs 1 to 16 are selected by the index
// bits of request 1; the 32- and 50-input models also answer request 8, which
// selects inputs 16g+1 to 16g+16 for its value g (1 to 3, within the model) by
// its index bits and keeps them until the next request 8 for that group.
//
// The signal is deterministic: input ch (0-based) carries
// (8 - 0.1 ch) V x sin(2 pi (1 + ch / 4) t) coded with -10 V at 0 and +10 V at
// 65535, but input 8, wired to the output, reads the output's voltage; the output word is its monitor, the level code the output plays at
// that time (0x7FFF, 0 V, until fired and after a stop or request 6): a block
// whose fire byte is set, or request 7 with a block loaded, plays it as the
// classic parameter block is played (SimulatedPulseBlock.h, without its
// leading byte); the digital word is (sub-frame / 100) mod 16.
#include "platform/usb/SimulatedOutputTrack.h"
#include "platform/usb/SimulatedSine.h"
#include "platform/usb/SimulatedUsbRecorder.h"

#include <array>

class CSimulatedKym9xxRecorder : public CSimulatedUsbRecorder
{
public:
    static constexpr uint8_t IN_PIPE = 0x81;
    static constexpr uint8_t OUT_PIPE = 0x02;
    static constexpr uint16_t IDENTIFICATION_VALUE = 0x0BF0;
    static constexpr size_t IDENTIFICATION_BYTES = 64;
    static constexpr size_t SERIAL_CHARACTERS = 13;
    static constexpr size_t BLOCK_BYTES = 64;
    static constexpr double TIMER_CLOCK = 200000.0;
    // The input (counted from 0) wired to the output: the last of the 8-input models.
    static constexpr int LOOPBACK_INPUT = 7;

    static uint16_t ProductIdOf(int model);
    static int InputsOf(int model);

    CSimulatedKym9xxRecorder(std::string family, int model, std::string serial);

    int GetModel() const { return m_model; }
    std::vector<uint8_t> GetIdentificationBlock() const;

    bool IsSampling() const;
    uint16_t GetChannelWord() const;
    uint16_t GetAnalogSelection() const;
    // Every selected input, bit i = input i + 1.
    uint64_t GetInputSelection() const;
    uint16_t GetDelayWord() const;
    uint16_t GetSyncMode() const;
    uint16_t GetDigitalOutputs() const;
    bool IsOutputOn() const;
    uint16_t GetLastFireValue() const;
    // The last block received (empty when none).
    std::vector<uint8_t> GetOutputBlock() const;

    static uint16_t AnalogWord(int channel, uint64_t subFrame, double rate);
    static uint16_t AnalogWordOfSine(int channel, double sine);
    // The wired input's word for a level code of the output.
    static uint16_t LoopbackWord(uint16_t output);
    // Sub-frame rate of a delay word for k inputs; 0 when it gives none.
    static double RateFromDelay(uint16_t word, int inputs);

protected:
    bool OnVendorRequest(const UsbSetupPacket& setup, uint8_t* data, uint32_t& transferred) override;
    bool OnBulkWrite(const uint8_t* data, uint32_t length) override;
    void FillSubFrame(uint64_t index, uint8_t* out) const override;
    void FillSubFrames(uint64_t first, uint64_t count, uint8_t* out) const override;

private:
    int SelectedInputsLocked() const;
    void RestartStreamLocked();

    const int m_model;
    bool m_sampling = false;
    bool m_delaySet = false;
    uint16_t m_channelWord = 0;
    uint64_t m_selection = 0;
    uint16_t m_delayWord = 0;
    uint16_t m_syncMode = 0;
    uint16_t m_digitalOutputs = 0;
    bool m_outputOn = false;
    uint16_t m_fireValue = 0;
    bool m_haveBlock = false;
    std::array<uint8_t, BLOCK_BYTES> m_block{};
    CSimulatedOutputTrack m_track{0x7FFF};
    double m_streamRate = 0;
    // The stream's turn of sines and of each input's words, used with the lock held.
    mutable CSimulatedSine m_sines;
    mutable std::array<CSimulatedTurnWords<uint16_t>, 64> m_inputWords;
};
