#pragma once
// The JZ-366 flow and voltage recorder (model code 23): three ±5 V inputs, a
// flow input shown in litres per second, one ±5 V output played from a table
// of 256 level-and-duration segments, four digital inputs and four digital
// outputs. Classic vendor requests (CLns366Protocol) with length 8; the
// sampling clock comes from a table; samples are unsigned 16-bit words, the
// recorded output word carries a 12-bit code.
#include <array>
#include <cstdint>

#include "acquisition/Device.h"
#include "devices/lns366/Lns366Protocol.h"

class CKymLNS366Device : public CDevice
{
public:
    static constexpr int MODEL_LNS366 = CLns366Protocol::MODEL;

    // Opens the recorder at the index and identifies it.
    explicit CKymLNS366Device(int deviceIndex);
    // A negative index makes a simulated device (tables only, no USB).
    CKymLNS366Device(int deviceIndex, int model);
    // The device base only.
    CKymLNS366Device(const CKymLNS366Device& other);
    CKymLNS366Device& operator=(const CKymLNS366Device& other);
    ~CKymLNS366Device() override;

    int ChangeOutputSetting(const OutputParamChange& change) override;
    int ChangeOutputCommand(const CSequenceMessage::Command& command) override;
    int SetDigitalOutputs(int bits) override;
    int Stop() override;
    int StopOutputs() override;
    int StartDacs(uint32_t mask, bool fire, bool custom) override;
    int StopDacs(uint32_t mask) override;
    int RestartSweep(int value) override;
    int StopSweep() override;
    bool ProbeSync(int level, int drive, int readOnly) override;
    int PreStartSetup(wxStatusBar* statusBar) override;
    int ReadData(float* values, int capacity, int& frames, CDeviceMark* mark,
                 const std::atomic<bool>* runFlag) override;
    int StartAcquisition(int startArgument) override;
    int InitializeDevice() override;

    int CommonInitialization(int model);
    // Loads the output's segment table (only when the table or its announced
    // words changed) and fires it when asked. 0, or 31 when the table cannot
    // be written.
    int SendDacParameters(int output, int fire, bool load);

    uint16_t GetStartIndexWord() const { return m_start_index; }
    uint16_t GetStartValueWord() const { return m_start_value; }
    uint16_t GetTimerWord() const { return m_timer_word; }
    int GetBytesPerSecond() const { return m_bytes_per_second; }
    uint16_t GetDigitalOutputState() const { return m_digital_output_state; }

private:
    bool Request(uint8_t code, uint16_t value, uint16_t index);
    int SubFrameRate() const;
    void ClearCache();

    uint16_t m_start_index = 10;
    uint16_t m_start_value = 0;
    uint16_t m_timer_word = 1;
    int m_bytes_per_second = 100;
    uint16_t m_digital_output_state = 0;
    // The last table written and the words announced with it.
    CLns366Protocol::Table m_table_cache{};
    std::array<uint16_t, 4> m_words_cache{};
    bool m_cache_valid = false;
    std::array<uint8_t, CLns366Protocol::IDENTIFY_LENGTH> m_scratch{};
};
