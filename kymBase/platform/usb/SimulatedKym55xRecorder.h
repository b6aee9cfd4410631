#pragma once
// A simulated 556 or 553 recorder. It answers its identity (15 serial
// characters from byte 2), the barometer coefficients and reading (556: a
// sensor of kind 0, 1 or 2, or another kind that gives no reading), the
// calibration block (marked 'Y' unless told otherwise), the sensor-port
// module codes and the self-test; it keeps what the set-up requests choose
// (channel groups, divider, start word, front-end configuration, sync role,
// digital outputs, output levels and starts) and captures the output blocks
// that come between requests 104 and 105, byte by byte.
//
// The sampling set-up (request 3) starts a stream whose first bytes the host
// drains; the start request (5) starts it afresh from sub-frame 0; the stop
// request (4) ends it. A sub-frame holds one 16-bit word per enabled channel and sub-frame (analog
// inputs, then outputs, then the digital input) at 200000 / divider
// sub-frames per second. The words are deterministic: analog input k of
// sub-frame i is (1000 (k + 1) + 37 i) mod 65536, the digital input is i mod
// 256 (but input 4, a +-10 V input wired to S1, reads S1's voltage), and a
// recorded output's word is its monitor: the code the output plays
// at that time. S1 and S2 rest at their calibrated zero code (calibration
// words 48 and 52), the current stimulator and the digital port at 0; request
// 15 sets S1's or S2's level, request 9 the digital port's lines, and request
// 16 starts the outputs of its mask with the programmes loaded, as the start
// request (5) does for those of the start word (bits 0-3 of request 3's
// index): after the
// header's delay at its rest level, the table's (level, ticks) entries as
// often as its repeat word says (0: until stopped), then its end level, in
// ticks of 50 us times its multiplier.
#include "platform/usb/SimulatedOutputTrack.h"
#include "platform/usb/SimulatedUsbRecorder.h"

#include <array>
#include <map>

class CSimulatedKym55xRecorder : public CSimulatedUsbRecorder
{
public:
    static constexpr uint16_t PRODUCT_556 = 0x0556;
    static constexpr uint16_t PRODUCT_SU171 = 0x0553;
    static constexpr uint16_t PRODUCT_SU89 = 0x0589;
    static constexpr uint16_t PRODUCT_STENVAR171 = 0x0571;
    static constexpr uint8_t IN_PIPE = 0x81;
    static constexpr uint8_t OUT_PIPE = 0x02;
    static constexpr double TIMER_CLOCK = 200000.0;
    // The input (counted from 0) wired to S1.
    static constexpr int LOOPBACK_INPUT = 3;

    CSimulatedKym55xRecorder(std::string family, uint16_t productId, std::string serial);

    bool Is556() const { return GetProductId() == PRODUCT_556; }

    // What the recorder answers (set by tests; sensible defaults).
    void SetCalibrationBlock(const std::array<uint8_t, 64>& block);
    std::array<uint8_t, 64> GetCalibrationBlock() const;
    void SetBarometerReply(const std::array<uint8_t, 8>& reply);
    void SetCoefficientReply(const std::array<uint8_t, 16>& reply);
    void SetModuleCodes(const std::array<uint8_t, 8>& codes);
    // The self-test result bytes and how many bytes of reply 14 are sent
    // (64 = a whole reply; fewer = a short reply).
    void SetSelfTestResult(const std::array<uint8_t, 8>& result, uint32_t replyBytes = 64);
    void SetSyncSeen(bool seen);

    // What the host chose.
    uint16_t GetChannelGroup(uint16_t index) const;
    uint16_t GetDivider() const;
    uint16_t GetStartWord() const;
    uint16_t GetSyncRole() const;
    uint16_t GetFrontEndValue() const;
    uint16_t GetFrontEndIndex() const;
    uint16_t GetDigitalOutputs() const;
    bool IsSelfTestRun() const;
    // The words the host wrote with request 15, by index.
    std::map<uint16_t, uint16_t> GetOutputLevels() const;
    // The block captured for a request-104 index (header 256 o, table 256 o + 1,
    // digital header 4, digital table 3), as the bulk write brought it.
    std::vector<uint8_t> GetCapturedBlock(uint16_t index) const;
    // The announced length of the last block at an index.
    uint16_t GetAnnouncedLength(uint16_t index) const;
    // Words per sub-frame of the current set-up.
    int WordsPerSubFrame() const;

    // The word of channel position w of sub-frame i for a set-up of the given
    // counts (independent of the stream, for tests).
    static uint16_t Word(uint64_t subFrame, int position, int analog, int outputs);

protected:
    bool OnVendorRequest(const UsbSetupPacket& setup, uint8_t* data, uint32_t& transferred) override;
    bool OnBulkWrite(const uint8_t* data, uint32_t length) override;
    void FillSubFrame(uint64_t index, uint8_t* out) const override;
    void FillSubFrames(uint64_t first, uint64_t count, uint8_t* out) const override;

private:
    int AnalogCountLocked() const;
    int OutputCountLocked() const;
    int DinCountLocked() const;
    void StartLocked();
    void ResetOutputsLocked();
    uint16_t StimulatorZeroLocked(int output) const;
    void StartOutputsLocked(uint16_t mask);
    uint16_t LoopbackWordLocked(uint16_t s1) const;

    std::array<uint8_t, 64> m_calibration{};
    std::array<uint8_t, 8> m_barometer{};
    std::array<uint8_t, 16> m_coefficients{};
    std::array<uint8_t, 8> m_moduleCodes{};
    std::array<uint8_t, 8> m_selfTest{};
    uint32_t m_selfTestBytes = 64;
    bool m_selfTestRun = false;
    bool m_syncSeen = false;
    std::array<uint16_t, 4> m_analogGroups{};
    uint16_t m_outputGroup = 0;
    uint16_t m_dinGroup = 0;
    uint16_t m_divider = 0;
    uint16_t m_startWord = 0;
    uint16_t m_syncRole = 0;
    uint16_t m_frontEndValue = 0;
    uint16_t m_frontEndIndex = 0;
    uint16_t m_digitalOutputs = 0;
    std::map<uint16_t, uint16_t> m_levels;
    int m_announced = -1; // index of the block being announced
    std::map<uint16_t, std::vector<uint8_t>> m_blocks;
    std::map<uint16_t, uint16_t> m_lengths;
    int m_words = 0;
    int m_analogCount = 0;
    int m_outputCount = 0;
    std::vector<int> m_analogOrder; // the enabled inputs in frame order
    std::vector<int> m_outputOrder; // the recorded outputs in frame order
    // What S1, S2, the current stimulator and the digital port play.
    std::array<CSimulatedOutputTrack, 4> m_tracks;
};
