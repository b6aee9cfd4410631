#pragma once
// A simulated letter-request recorder: the KYM331 (eight inputs, two outputs,
// digital lines) or the KYM539 / KYM339 (four inputs, one output driven by a
// segment table). It answers 'H' with its firmware and serial bytes, keeps
// what the set-up requests choose (channel list 'K'/'L', recording mask 'U',
// timer 'M', input modes 'N', output levels 'O'/'Q', segment start 'P',
// digital outputs 'T'), captures the stimulator blocks byte by byte, and from
// 'J' streams sub-frames of 16-bit words at 100000 / (timer + n - 1)
// sub-frames per second: the listed inputs, the recorded outputs, the digital
// word. A read request sent as a write (or the other way round), or a letter
// the model does not know, fails.
//
// The signal is deterministic: input k (0-based) is a sine of k + 1 Hz and
// 12000 codes around 32768, but the last input of the KYM331 (input 8) and
// input 4 of the KYM539 and KYM339, wired to output 1, read its voltage; an output word is its monitor, the 12-bit level
// code the output plays at that time (0x800, 0 V, until it is given one), with
// bit 15 set in the one sub-frame chosen by SetTriggerSubFrame; the digital
// word counts (sub-frame / 10) modulo 16. Sub-frame i lies at time i / rate.
//
// 'O' and 'Q' hold an output at a level. The KYM331's block starts both its
// outputs: after the delay (less the 0.1 s the host adds) at the holding
// level, each train's pulses, each pulse two phases of the width count at the
// pulse's two levels and the time off after each but the train's last, which
// the gap field follows instead; a Step plays its steps by the increment. Its
// times count 20 kHz ticks. The KYM539's 'P' plays its segment table after the
// delay at the level the output held: its count of segments, as often as the
// train count says, then the last segment's level, in 10 us steps.
#include "platform/usb/SimulatedOutputTrack.h"
#include "platform/usb/SimulatedSine.h"
#include "platform/usb/SimulatedUsbRecorder.h"

#include <array>

class CSimulatedLetterRecorder : public CSimulatedUsbRecorder
{
public:
    enum class EModel
    {
        Kym331,
        Kym539,
        Kym339,
    };
    static constexpr uint16_t PRODUCT_KYM331 = 0x0304;
    static constexpr uint16_t PRODUCT_KYM539 = 0x0303;
    static constexpr uint16_t PRODUCT_KYM339 = 0x0305;
    static constexpr uint8_t IN_PIPE = 0x81;
    static constexpr uint8_t OUT_PIPE = 0x02;
    static constexpr uint16_t IDENTIFICATION_VALUE = 0x0BF0;
    static constexpr double TIMER_CLOCK = 100000.0;

    // serial: "YYYY-A-B" gives the reply bytes YYYY - 2000, A and B; any other
    // text gives 20, its number after 'N' and its number after the last 'F'
    // as firmware (5 without one).
    CSimulatedLetterRecorder(std::string family, EModel model, std::string serial);

    EModel GetModel() const { return m_model; }
    // The 8 bytes 'H' answers.
    std::array<uint8_t, 8> GetIdentificationReply() const;

    bool IsSampling() const;
    std::array<uint8_t, 8> GetChannelList() const;
    uint16_t GetRecordingMask() const;
    uint16_t GetTimerWord() const;
    uint16_t GetChannelCountWord() const;
    uint16_t GetInputModeIndex() const;
    uint16_t GetOutputLevel(int output) const;
    uint16_t GetDigitalOutputs() const;
    uint16_t GetDigitalOutputFlag() const;
    UsbSetupPacket GetSegmentRequest() const;
    // Sets bit 15 of the output words of sub-frame i (none: UINT64_MAX).
    void SetTriggerSubFrame(uint64_t index);

    // Input k's word of sub-frame i at a sub-frame rate.
    static uint16_t AnalogWord(int input, uint64_t subFrame, double rate);
    static uint16_t AnalogWordOfSine(double sine);
    // Sub-frame rate of a timer word for n inputs; 0 when it gives none.
    static double RateFromTimer(uint16_t timerWord, int inputs);
    // The input a channel code stands for; -1 for none.
    int InputOfCode(uint8_t code) const;

protected:
    bool OnVendorRequest(const UsbSetupPacket& setup, uint8_t* data, uint32_t& transferred) override;
    bool OnBulkWrite(const uint8_t* data, uint32_t length) override;
    void FillSubFrame(uint64_t index, uint8_t* out) const override;
    void FillSubFrames(uint64_t first, uint64_t count, uint8_t* out) const override;
    // The recorded outputs' and the digital input's words after the inputs
    // (without `outputs`, the outputs' places are skipped).
    void PutTrailingWordsLocked(uint64_t index, uint8_t* out, bool outputs) const;

private:
    bool Is331() const { return m_model == EModel::Kym331; }
    int InputsLocked() const { return m_countWord & 0xFF; }
    int OutputWordsLocked() const;
    bool DigitalWordLocked() const { return Is331() && (m_recording & 0x400) != 0; }
    void RestartStreamLocked();
    CSimulatedOutputProgram SegmentProgramLocked() const;
    // The input (counted from 0) wired to output 1, and its word for a level of output 1.
    int LoopbackInput() const;
    uint16_t LoopbackWordLocked(uint16_t output) const;

    const EModel m_model;
    std::array<uint8_t, 8> m_identification{};
    std::array<uint8_t, 8> m_list{};
    uint16_t m_recording = 0;
    uint16_t m_timerWord = 0;
    uint16_t m_countWord = 0;
    bool m_timerSet = false;
    bool m_sampling = false;
    uint16_t m_inputMode = 0;
    std::array<uint16_t, 2> m_levels{0x800, 0x800};
    uint16_t m_digitalOutputs = 0;
    uint16_t m_digitalFlag = 0;
    UsbSetupPacket m_segmentRequest{};
    std::vector<uint8_t> m_segments; // the KYM539's last segment table
    std::array<CSimulatedOutputTrack, 2> m_tracks{CSimulatedOutputTrack(0x800), CSimulatedOutputTrack(0x800)};
    uint64_t m_trigger = UINT64_MAX;
    double m_streamRate = 0;
    int m_streamInputs = 0;
    // The stream's turn of sines and words (the same amplitude for every input), used
    // with the lock held.
    mutable CSimulatedSine m_sines;
    mutable CSimulatedTurnWords<uint16_t> m_words;
};
