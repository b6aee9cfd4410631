#pragma once
// The KYM9xx family of multi-channel recorders (model codes 12, 13, 14, 15, 52,
// 53): 8 to 50 inputs of ±10 V sampled as 16-bit words, one ±10 V stimulator
// output, one digital-input channel and four digital output lines, 100000
// samples per second shared by the enabled inputs. It speaks the classic
// requests 0 to 7 (identify, start, timer, stop, sync mode, digital outputs,
// output off, refire) with a request length of 0 (firmware 1) or 8, streams
// the classic sample frame, and takes the output's parameters as a 64-byte
// bulk block, sent only when bytes 0-37 changed.
//
// The start request selects inputs 1 to 16 with its 16 index bits. The 32- and
// 50-input models take the inputs above 16 in groups of 16 from request 8 (value
// the group number g = 1, 2 or 3, index the bits of inputs 16g+1 to 16g+16), sent
// for every group of the model before each start request; the recorder keeps them
// for the start requests that follow.
#include <array>
#include <cstdint>

#include "devices/kym769/TenVoltRecorderDevice.h"

class CKym9xxDevice : public CTenVoltRecorderDevice
{
public:
    enum RequestCode : uint8_t
    {
        REQ_IDENTIFY = 0,
        REQ_START = 1,
        REQ_TIMER = 2,
        REQ_STOP = 3,
        REQ_SYNC_MODE = 4,
        REQ_DIGITAL_OUT = 5,
        REQ_OUTPUT_OFF = 6,
        REQ_FIRE = 7,
        REQ_SELECT_GROUP = 8,
    };
    static constexpr uint16_t STOP_VALUE = 0x7FFF;
    static constexpr uint16_t REPLY_LENGTH_NEW_FIRMWARE = 8;
    static constexpr size_t BLOCK_BYTES = 64;
    static constexpr size_t COMPARED_BYTES = 38;
    // Inputs per selection word (the start request's index, each group of request 8).
    static constexpr int SELECTABLE_INPUTS = 16;
    static constexpr int32_t MODE_CUSTOM = 7;

    // Inputs of a model of the family; 0 for any other code.
    static int InputCount(int model);
    // k - 200000 / c in 16 bits; false for a rate below 1 or above 200000.
    static bool InterSampleDelay(int enabledInputs, int conversionRate, uint16_t& word);

    CKym9xxDevice();
    explicit CKym9xxDevice(int deviceIndex);
    // A negative index makes a simulated device: the model's tables only.
    CKym9xxDevice(int deviceIndex, int model);
    CKym9xxDevice(const CKym9xxDevice& other);
    CKym9xxDevice& operator=(const CKym9xxDevice& other);
    ~CKym9xxDevice() override;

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

    void CommonInitialization(int model);
    // Loads output `output` (only 0 exists) with its settings: the block when it
    // changed, request 7 with the fire value when it did not. 0; 31 when the
    // bulk write fails; 43 for another output.
    int SendDacParameters(int output, int fireValue, bool custom);
    // The 64-byte block of the output's settings without sending it.
    bool BuildBlock(int output, int fireValue, std::array<uint8_t, BLOCK_BYTES>& block);

    uint16_t GetStartValue() const { return m_start_value; }
    uint16_t GetStartIndex() const { return m_start_index; }
    uint16_t GetInterSampleDelay() const { return m_delay_word; }
    int GetBytesPerSecond() const { return m_bytes_per_second; }
    bool AreDacParametersSent() const { return m_parameters_sent; }

protected:
    void BuildTables(int model) override { CommonInitialization(model); }
    int ModelChannels(int model) const override { return InputCount(model); }

private:
    void ClearBlockStore();

    uint16_t m_start_value = 0;
    uint16_t m_start_index = 10;
    uint16_t m_delay_word = 1;
    int m_bytes_per_second = 100;
    bool m_parameters_sent = false;
    bool m_block_stored = false;
    std::array<uint8_t, BLOCK_BYTES> m_block_store{};
};
