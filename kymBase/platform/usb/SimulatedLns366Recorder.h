#pragma once
// A simulated JZ-366 flow and voltage recorder (model code 23): it answers its
// identification (13 serial characters from byte 4), keeps what the set-up
// requests choose (start index word, clock code and divider, digital outputs),
// captures the output's segment table with the words announced around it, and
// streams sub-frames from the start request until the stop request at
// 200000 / divider sub-frames per second.
//
// The signal is deterministic: inputs k = 0 to 1 carry a 1 Hz sine of
// 4000 + 2000 k codes around 32768, shifted by k / 8 s; input 2 is wired to the
// output and reads its voltage; input 3, the flow input (-5 to 5 L/s over the
// codes), the flow of a subject breathing on an exercise test
// (SimulatedBreathing.h), each recording from its start; the recorded output
// word the segment word the output plays at that time, with its level-flag
// bits above the 12-bit code (0x37FF, 0 V, until fired and after a stop or
// request 6): request 7 plays the loaded table from the announced delay at
// its level, the end request's count of segments as often as its repeat byte
// says, then its holding level, in ticks the refire value gives; the
// digital-input word a 4-bit count that steps every quarter second.
// Sub-frame i lies at time i / rate.
#include "platform/usb/SimulatedBreathing.h"
#include "platform/usb/SimulatedOutputTrack.h"
#include "platform/usb/SimulatedSine.h"
#include "platform/usb/SimulatedUsbRecorder.h"

#include <array>

class CSimulatedLns366Recorder : public CSimulatedUsbRecorder
{
public:
    static constexpr uint16_t PRODUCT_LNS366 = 0x0A17;
    static constexpr uint8_t IN_PIPE = 0x81;
    static constexpr uint8_t OUT_PIPE = 0x02;
    static constexpr size_t IDENTIFICATION_BYTES = 64;
    static constexpr size_t SERIAL_CHARACTERS = 13;
    static constexpr double CLOCK = 200000.0;
    static constexpr size_t TABLE_BYTES = 1024;
    static constexpr uint16_t ZERO_VOLT_WORD = 0x37FF;
    // The input (counted from 0) wired to the output.
    static constexpr int LOOPBACK_INPUT = 2;

    CSimulatedLns366Recorder(std::string family, std::string serial);

    bool IsSampling() const;
    uint16_t GetStartIndex() const;
    uint16_t GetClockCode() const;
    uint16_t GetClockDivider() const;
    uint16_t GetDigitalOutputs() const;
    bool IsOutputPlaying() const;
    // The last table loaded (empty before the first) and the words of the
    // announce (delay level, delay ticks) and end (holding level, count x 256 + repeat).
    std::vector<uint8_t> GetTable() const;
    std::array<uint16_t, 4> GetTableWords() const;
    uint16_t GetRefireValue() const;

    static constexpr int FLOW_INPUT = 3;

    // The sine inputs' words (the flow input's come from the subject).
    static uint16_t AnalogWord(int input, uint64_t subFrame, double rate);
    // The flow input's word for a flow in litres/s.
    static uint16_t FlowWord(double litresPerSecond);
    static uint16_t AnalogWordOfSine(int input, double sine);
    static uint16_t DigitalWord(uint64_t subFrame, double rate);
    // The wired input's word for a word of the output.
    static uint16_t LoopbackWord(uint16_t output);

protected:
    bool OnVendorRequest(const UsbSetupPacket& setup, uint8_t* data, uint32_t& transferred) override;
    bool OnBulkWrite(const uint8_t* data, uint32_t length) override;
    void FillSubFrame(uint64_t index, uint8_t* out) const override;
    void FillSubFrames(uint64_t first, uint64_t count, uint8_t* out) const override;

private:
    int InputsLocked() const;
    uint32_t SubFrameBytesLocked() const;
    void RestartStreamLocked();
    CSimulatedOutputProgram ProgramLocked() const;

    bool m_sampling = false;
    uint16_t m_startIndex = 0;
    bool m_clockSet = false;
    uint16_t m_clockCode = 0;
    uint16_t m_clockDivider = 0;
    uint16_t m_digitalOutputs = 0;
    bool m_playing = false;
    std::vector<uint8_t> m_pendingTable;
    std::vector<uint8_t> m_table;
    std::array<uint16_t, 4> m_tableWords{};
    uint16_t m_refire = 0;
    CSimulatedOutputTrack m_track{ZERO_VOLT_WORD};
    double m_streamRate = 0;
    // The stream's turn of sines and of each input's words, used with the lock held.
    mutable CSimulatedSine m_sines;
    mutable std::array<CSimulatedTurnWords<uint16_t>, 4> m_inputWords;
    // The subject on the flow input, used with the lock held.
    CSimulatedBreathing m_breathing;
};
