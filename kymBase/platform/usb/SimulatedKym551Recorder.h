#pragma once
// A simulated KYM551 recorder: it answers its identification (13 serial
// characters from byte 4), keeps what the set-up requests choose (inputs,
// delay word, sync mode, bio-channel filter and gain stage, digital outputs),
// stores the bio-channel offsets (one pair for firmware 1, 16 slots after),
// plays both stimulators from the levels, requests and blocks it is sent
// (every bulk block is kept byte by byte), and streams sub-frames from the
// start request until the stop request at the rate of its delay word.
//
// The delay word (re)starts the stream: the recorder first sends the one
// sub-frame it holds as the word arrives (the words of sub-frame 0), which the
// host's transport skips; a start request alone (a sweep's restart) sends none.
// Sub-frame i lies at time i / rate from the delay word. Its words: each enabled analog input in
// ascending order, when output 1 is recorded the level code output 1 plays at
// that time (SimulatedPulseBlock.h; a custom waveform entry by entry), then the
// status word (digital inputs in bits 0-7, current within compliance bit 8,
// bit 9 while a pulse of the current output delivers) when output 2 or the
// digital inputs are recorded. A protocol plays from the moment it is fired on
// the recorder's clock (while the recorder samples, from the next sub-frame).
//
// Inputs, by what is plugged into them (SimulatedTestBench.h: by default they
// follow the hardware test's prompts the user confirms; SetInputs fixes them):
//   Signal   input k: 32768 + round(4000 sin(2 pi (k + 1) t)) + the bio offset
//            error (below), but input 10, which is wired to output 1, reads
//            output 1's level; digital inputs count seconds (bit 0 flips each 0.5 s)
//   Grounded every input a constant 32768 + the bio offset error + (i % 3) - 1
//   Fixture  output 1 looped back: inputs 3-10 read twice output 1's voltage as it plays,
//            bio input 1 a tenth of it and bio input 2 minus a tenth (over
//            ±1000 mV, shown through the 10/9 of firmware 2), the digital
//            inputs the crossed digital outputs
// Bio offset error: the bio inputs sit 700 counts per offset unit away from
// mid-scale, (applied offset - ideal offset) x 700, where the applied offset
// is the one stored for the stage the gain request chose and the ideal one
// is fixed per channel (firmware 1: 40 and 52; slots: 40 + slot).
#include "platform/usb/SimulatedOutputTrack.h"
#include "platform/usb/SimulatedSine.h"
#include "platform/usb/SimulatedTestBench.h"
#include "platform/usb/SimulatedUsbRecorder.h"

#include <array>
#include <functional>

class CSimulatedKym551Recorder : public CSimulatedUsbRecorder
{
public:
    static constexpr uint16_t PRODUCT_KYM551 = 0x0110;
    static constexpr uint8_t IN_PIPE = 0x81;
    static constexpr uint8_t OUT_PIPE = 0x02;
    static constexpr size_t SERIAL_CHARACTERS = 13;
    static constexpr double TIMER_CLOCK = 200000.0;
    static constexpr int OFFSET_COUNTS_PER_UNIT = 700;
    // The input (counted from 0) wired to output 1 while nothing else is plugged in.
    static constexpr int LOOPBACK_INPUT = 9;

    enum class Inputs
    {
        Signal,
        Grounded,
        Fixture
    };

    CSimulatedKym551Recorder(std::string family, std::string serial);

    // What the host has set.
    bool IsSampling() const;
    uint16_t GetStartValue() const;
    uint16_t GetStartIndex() const;
    uint16_t GetDelayWord() const;
    uint16_t GetSyncMode() const;
    uint16_t GetDigitalOutputs() const; // as the lines stand (nibbles swapped back)
    uint16_t GetLowPass(int channel) const; // request 11's value per bio channel
    uint16_t GetGainStage(int channel) const;
    uint16_t GetOutput1Level() const;
    bool IsOutput1Running() const;
    bool IsOutput2Delivering() const;
    int GetStoredOffset(int slot) const; // firmware 1: slots 0 and 1
    int GetFirmware() const { return m_firmware; }

    // Test hooks. SetInputs fixes the inputs: the test's prompts no longer change them.
    void SetInputs(Inputs inputs);
    void OnTestConnection(EUsbTestConnection connection) override;
    bool SetTestInputs(const std::string& option) override;
    EUsbTestConnection GetTestConnection() const;
    void SetCurrentInCompliance(bool inCompliance);
    void SetSyncInput(bool active);
    // The ideal offset of a bio channel (0 or 1) in every stage.
    static int IdealOffset(int channel, int slot, int firmware);
    // The deterministic words.
    static uint16_t SignalWord(int input, uint64_t subFrame, double rate);
    static uint16_t SignalWordOfSine(double sine);
    static uint8_t SignalDigital(uint64_t subFrame, double rate);
    // Sub-frame rate of a delay word for n analog inputs; 0 when it gives none.
    static double RateFromDelay(uint16_t delayWord, int analogInputs);

protected:
    bool OnVendorRequest(const UsbSetupPacket& setup, uint8_t* data, uint32_t& transferred) override;
    bool OnBulkWrite(const uint8_t* data, uint32_t length) override;
    void FillSubFrame(uint64_t index, uint8_t* out) const override;
    void FillSubFrames(uint64_t first, uint64_t count, uint8_t* out) const override;

private:
    Inputs InputsLocked() const;
    int AnalogInputsLocked() const;
    uint32_t SubFrameBytesLocked() const;
    void RestartStreamLocked();
    int AppliedOffsetLocked(int channel) const;
    int OffsetErrorLocked(int channel) const;
    uint16_t InputWordLocked(int input, uint64_t index) const;
    uint16_t StatusWordLocked(uint64_t index) const;
    // Status bits 8 and 9 while the current output delivers (its track's level 1).
    uint16_t CurrentFlagsLocked(uint16_t delivering) const;
    void StartCurrentLocked();

    int m_firmware = 5;
    bool m_sampling = false;
    bool m_timerSet = false;
    uint16_t m_startValue = 0;
    uint16_t m_startIndex = 0;
    uint16_t m_delayWord = 0;
    uint16_t m_syncMode = 0;
    uint16_t m_digitalOutputs = 0;
    std::array<uint16_t, 2> m_lowPass{};
    std::array<uint16_t, 2> m_gainStage{};
    std::array<int, 16> m_offsets{};
    uint16_t m_output1Level = 0x7FFF;
    bool m_output1Running = false;
    std::array<uint8_t, 64> m_output1Block{};
    bool m_haveOutput1Block = false;
    bool m_customAnnounced = false;
    uint16_t m_customValue = 0;   // the announce: entry count, bit 15 for timed entries
    uint16_t m_customDivider = 0; // its clock divider
    std::vector<uint8_t> m_customBlock;
    // What the outputs play: output 1's level code, output 2's delivering flag.
    CSimulatedOutputTrack m_output1Track{0x7FFF};
    CSimulatedOutputTrack m_output2Track{0.0};
    std::array<uint8_t, 64> m_output2Block{};
    bool m_output2Delivering = false;
    bool m_inCompliance = true;
    bool m_syncInput = false;
    CSimulatedTestBench m_bench;
    double m_streamRate = 0;
    // The stream's turn of sines and of each input's words, used with the lock held.
    mutable CSimulatedSine m_sines;
    mutable std::array<CSimulatedTurnWords<uint16_t>, 10> m_inputWords;
};
