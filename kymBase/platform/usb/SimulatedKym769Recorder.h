#pragma once
// A simulated recorder of the KYM769 family (one model code per recorder: 7,
// 8, 9, 202, 203, 204 or 206). It answers the identification (13 serial
// characters from byte 4), the channel-availability request, the output
// requests (stop 3, fire 5), digital outputs (7), the sync line (12, 13) and
// the input mode (11); it keeps each output's 64-byte parameter block as it
// arrived, and streams from request 9 until request 10, at 200000 / (reload +
// 1) sub-frames per second, one 32-bit little-endian word per enabled input
// and then per recorded output, as the latest blocks of the outputs lay them
// out (byte 43: input in use, byte 44: output recorded).
//
// The signal is deterministic: input ch (0-based) carries
// (8 - 0.4 ch) V x sin(2 pi (1 + ch) t) at t = sub-frame / rate, coded with +10
// V at 805306368 and -10 V at 268435456, bit 0 clear except on trigger
// sub-frames; the last input, wired to output 1, reads output 1's voltage
// instead (unless a test's source replaces the inputs); a recorded output carries its monitor, the level code it plays
// at that time (0x7FFF, 0 V, until fired): request 5 plays the latest block of
// each output it fires, request 3 stops the outputs it names at 0 V.
#include "platform/usb/SimulatedOutputTrack.h"
#include "platform/usb/SimulatedSine.h"
#include "platform/usb/SimulatedUsbRecorder.h"

#include <array>
#include <functional>
#include <set>

class CSimulatedKym769Recorder : public CSimulatedUsbRecorder
{
public:
    static constexpr uint8_t IN_PIPE = 0x81;
    static constexpr uint8_t OUT_PIPE = 0x02;
    static constexpr uint16_t IDENTIFICATION_VALUE = 0x0BF0;
    static constexpr size_t IDENTIFICATION_BYTES = 64;
    static constexpr size_t SERIAL_CHARACTERS = 13;
    static constexpr size_t BLOCK_BYTES = 64;
    static constexpr double TIMER_CLOCK = 200000.0;
    static constexpr double ZERO_VOLT_RAW = 536870912.0;
    static constexpr double RAW_PER_VOLT = 26843545.6;

    // The product id of a model of the family; 0 for any other code.
    static uint16_t ProductIdOf(int model);
    static int ChannelsOf(int model);

    CSimulatedKym769Recorder(std::string family, int model, std::string serial);

    int GetModel() const { return m_model; }
    std::vector<uint8_t> GetIdentificationBlock() const;

    // Channels the availability request reports (default: all of the model).
    void SetAvailability(uint16_t mask);
    // Sub-frames whose input words carry the trigger flag (bit 0).
    void SetTriggerSubFrames(std::set<uint64_t> subFrames);
    // Replaces the sine of the inputs: the word (trigger flag aside) of input
    // ch at sub-frame i; null restores the sine.
    using AnalogSource = std::function<uint32_t(int channel, uint64_t subFrame)>;
    void SetAnalogSource(AnalogSource source);
    // Reply byte 0 of request 12 (the sync line as the recorder senses it).
    void SetSyncLine(uint8_t value);

    bool IsSampling() const;
    uint16_t GetTimerReload() const;
    uint16_t GetChannelOffMask() const;
    uint16_t GetInputModeValue() const;
    uint16_t GetWordCount() const;
    uint16_t GetDigitalOutputs() const;
    uint16_t GetLastFireMask() const;
    uint16_t GetStoppedOutputsWord() const;
    // The last block received for an output (empty when none).
    std::vector<uint8_t> GetOutputBlock(int output) const;

    // The word of input ch at sub-frame i and rate r, without the trigger flag.
    static uint32_t AnalogWord(int channel, uint64_t subFrame, double rate);
    static uint32_t AnalogWordOfSine(int channel, double sine);
    // The last input's word for a level code of output 1.
    static uint32_t LoopbackWord(uint16_t output);
    static double RateFromReload(uint16_t reload) { return TIMER_CLOCK / (static_cast<double>(reload) + 1.0); }

protected:
    bool OnVendorRequest(const UsbSetupPacket& setup, uint8_t* data, uint32_t& transferred) override;
    bool OnBulkWrite(const uint8_t* data, uint32_t length) override;
    void FillSubFrame(uint64_t index, uint8_t* out) const override;
    void FillSubFrames(uint64_t first, uint64_t count, uint8_t* out) const override;

private:
    void LayOutLocked();

    const int m_model;
    const int m_channels;
    uint16_t m_availability = 0;
    std::set<uint64_t> m_triggers;
    AnalogSource m_source;
    uint8_t m_syncLine = 0;
    bool m_sampling = false;
    uint16_t m_reload = 0;
    uint16_t m_offMask = 0xFFFF;
    uint16_t m_inputMode = 0;
    uint16_t m_wordCount = 0;
    uint16_t m_digitalOutputs = 0;
    uint16_t m_fireMask = 0;
    uint16_t m_stoppedWord = 0;
    std::array<std::array<uint8_t, BLOCK_BYTES>, 16> m_blocks{};
    std::array<bool, 16> m_haveBlock{};
    // The stream's turn of sines and of each input's words, used with the lock held.
    mutable CSimulatedSine m_sines;
    mutable std::array<CSimulatedTurnWords<uint32_t>, 16> m_inputWords;
    std::vector<int> m_inputs;  // sub-frame order
    std::vector<int> m_outputs;
    double m_streamRate = 0;
    std::array<CSimulatedOutputTrack, 16> m_tracks;
};
