#pragma once
// A simulated recorder of the classic vendor-request family (KYM366, KYM366P):
// it answers the identification request with its serial text, keeps what the
// set-up requests choose (channels, sampling timer, input mode, sync mode,
// digital outputs, stimulator state), streams sub-frames from the start
// request until the stop request at the rate of the timer word, and records
// the stimulator blocks written to its bulk pipe.
//
// The signal is deterministic: analog input 0 carries a 1 Hz sine of 8000
// codes around 32768, the recorded output word the stimulator's start level
// while it runs (its off level, or 32767 for 0 V, otherwise), and digital
// input 0 a 1 Hz square wave on bit 0. Sub-frame i lies at time i / rate.
//
// For a hardware test, what is plugged into the input (SimulatedTestBench.h)
// replaces the sine: grounding (shorting) plugs give a quiet mid-scale word
// (a count either side); the test cable gives a healthy KYM366P's answer to
// the test pulse, which starts 200 ms into each capture (the pulse block's
// delay) and lasts 500 ms, as the amplifier's input word (request 11's index)
// shapes it:
//   high-pass settings (a +/-50 mV window): a drop of A mV at the pulse that
//   recovers as a critically damped high-pass of time constant tau,
//   A exp(-x) (1 - x) below mid-scale with x the time since the pulse / tau:
//     0x04 (0.05 Hz) A 20, tau 3.18 s   0x24 (0.5 Hz) A 20, tau 0.56 s
//     0x64 (5 Hz)    A 20, tau 40 ms    0xA4 (30 Hz)  A 19, tau 7.5 ms
//     0xE4 (100 Hz)  A 13, tau 3 ms
//   gain settings: the pulse itself, 0.6 + 0.28 (b - 1) mV for the low byte b
//   of the block's start level (2.0 mV at 6, 0.6 mV at 1), centred on
//   mid-scale in the setting's span: 0x08 50 mV, 0x0C 20, 0x10 10, 0x14 5,
//   0x18 2, 0x1C 1 mV.
// Any other input word reads mid-scale.
#include "platform/usb/SimulatedSine.h"
#include "platform/usb/SimulatedTestBench.h"
#include "platform/usb/SimulatedUsbRecorder.h"

#include <array>
#include <functional>

class CSimulatedClassicRecorder : public CSimulatedUsbRecorder
{
public:
    static constexpr uint16_t PRODUCT_KYM366 = 0x0109;
    static constexpr uint16_t PRODUCT_KYM366P = 0x0114;
    static constexpr uint8_t IN_PIPE = 0x81;
    static constexpr uint8_t OUT_PIPE = 0x02;
    static constexpr uint16_t IDENTIFICATION_VALUE = 0x0BF0;
    static constexpr size_t IDENTIFICATION_BYTES = 64;
    static constexpr size_t SERIAL_CHARACTERS = 13;
    // The timer counts this many ticks per second.
    static constexpr double TIMER_CLOCK = 200000.0;

    // The serial text is cut to the 13 characters the identification block holds.
    CSimulatedClassicRecorder(std::string family, uint16_t productId, std::string serial);

    // The 64 bytes the recorder answers to the identification request.
    std::array<uint8_t, IDENTIFICATION_BYTES> GetIdentificationBlock() const;

    // What the host has set.
    bool IsSampling() const;
    uint16_t GetChannelWord() const;
    uint16_t GetAnalogSelection() const;
    bool IsTimerSet() const;
    uint16_t GetTimerWord() const;
    uint16_t GetSyncMode() const;
    uint16_t GetDigitalOutputs() const;
    uint16_t GetLowPassIndex() const;
    uint16_t GetGainHighPassWord() const;
    bool IsOutputRunning() const;
    // The level the external side puts on the synchronisation input.
    void SetSyncInput(bool active);
    // The level the recorder drives on its Sync Out line: -1 while it does not drive it.
    int GetSyncOutputLevel() const;

    // Replaces the signal of analog input 0 (a test cable, a shorted input): the
    // word of sub-frame i of the current stream, given the input-mode word
    // (request 11's index) in force. An empty source restores the sine.
    using AnalogSource = std::function<uint16_t(uint64_t subFrame, uint16_t inputWord)>;
    void SetAnalogSource(AnalogSource source);

    // What is plugged into the input for a hardware test (see above).
    void OnTestConnection(EUsbTestConnection connection) override;
    bool SetTestInputs(const std::string& option) override;
    EUsbTestConnection GetTestConnection() const;
    // The word of the test cable's answer at sub-frame i for an input word,
    // the pulse block's start-level low byte and the sub-frame rate.
    static uint16_t TestCableWord(uint64_t subFrame, uint16_t inputWord, uint8_t pulseByte, double rate);

    // The deterministic signal at a given rate.
    static uint16_t AnalogWord(uint64_t subFrame, double rate);
    static uint16_t DigitalWord(uint64_t subFrame, double rate);

    // Sub-frame rate chosen by a timer word for n analog inputs; 0 when the
    // word gives no valid rate.
    static double RateFromTimer(uint16_t timerWord, int analogInputs);

protected:
    bool OnVendorRequest(const UsbSetupPacket& setup, uint8_t* data, uint32_t& transferred) override;
    bool OnBulkWrite(const uint8_t* data, uint32_t length) override;
    void FillSubFrame(uint64_t index, uint8_t* out) const override;
    void FillSubFrames(uint64_t first, uint64_t count, uint8_t* out) const override;

private:
    static uint16_t AnalogWordOfSine(double sine);
    int AnalogInputsLocked() const;
    uint32_t SubFrameBytesLocked() const;
    void RestartStreamLocked();
    uint16_t OutputWordLocked() const;

    bool m_sampling = false;
    uint16_t m_channelWord = 0;
    uint16_t m_analogSelection = 0;
    bool m_timerSet = false;
    uint16_t m_timerWord = 0;
    uint16_t m_syncMode = 0;
    uint16_t m_digitalOutputs = 0;
    uint16_t m_lowPassIndex = 0;
    uint16_t m_gainHighPass = 0;
    bool m_outputRunning = false;
    bool m_syncInput = false;
    bool m_syncDriven = false;
    bool m_syncLevel = false;
    std::array<uint8_t, 64> m_parameterBlock{};
    bool m_haveParameterBlock = false;
    double m_streamRate = 0; // rate the current stream's sub-frames were sampled at
    AnalogSource m_analogSource;
    CSimulatedTestBench m_bench;
    // The stream's turn of sines and analog words, used with the lock held.
    mutable CSimulatedSine m_sines;
    mutable CSimulatedTurnWords<uint16_t> m_analogWords;
};
