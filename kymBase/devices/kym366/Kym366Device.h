#pragma once
// The KYM366: a single-channel bio-amplifier recorder (model code 17) with one
// analog input in five filter modes, one stimulator output, one digital input,
// a digital output byte and a synchronisation line. It speaks the classic
// vendor-request protocol (CClassicProtocol) and streams little-endian sample
// frames that ReadData turns into converted samples.
#include <array>
#include <cstdint>

#include "acquisition/Device.h"
#include "devices/kym366/ClassicProtocol.h"

class CKym366Device : public CDevice
{
public:
    static constexpr int MODEL_KYM366 = 17;
    static constexpr int SYNC_FAMILY = 2;
    static constexpr int BLOCK_CACHE_BYTES = 1024;

    CKym366Device();
    // Opens the recorder at the index and identifies it.
    explicit CKym366Device(int deviceIndex);
    // A negative index makes a simulated device: tables of the model only,
    // never any USB traffic. An index of 0 or more identifies the recorder.
    CKym366Device(int deviceIndex, int model);
    // The device base only.
    CKym366Device(const CKym366Device& other);
    CKym366Device& operator=(const CKym366Device& other);
    ~CKym366Device() override;

    // One parameter change of this device's output: applied to the settings the
    // output plays and sent at once (fired again, or stopped when it turns the
    // output off). Changes of other devices' outputs are not this device's.
    int ChangeOutputSetting(const OutputParamChange& change) override;
    // The step command of this device's output and the digital set/keep bits.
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
    int TestHardware(int a, int b, int c) override;
    int StartAcquisition(int startArgument) override;
    int InitializeDevice() override;

    // Builds the tables and device values of a model (only model 17 has tables).
    virtual void CommonInitialization(int model);
    // Sends the current mode's filters and gain (request 11) and scales the mode.
    int SetInputMode();
    // Loads output `output` with its stimulator settings: the 64-byte block
    // (or a refire when unchanged), the custom waveform when allowed, or off.
    // 0, or 31 when the block cannot be written.
    int SendDacParameters(int output, int fire, bool custom);
    int SendCustomDacParameters(int output);

    // Read from the identification.
    int GetBoardNumber() const { return m_board; }
    int GetYear() const { return m_year; }
    uint16_t GetReplyLength() const { return m_reply_length; }
    bool IsFilterStep() const { return m_filter_step; }
    uint16_t GetChannelWord() const { return m_channel_word; }
    uint16_t GetAnalogSelection() const { return m_analog_selection; }
    uint16_t GetTimerWord() const { return m_timer_word; }
    int GetBytesPerSecond() const { return m_bytes_per_second; }
    uint16_t GetDigitalOutputState() const { return m_digital_output_state; }

protected:
    // For a twin of the family: sets the identity and class name used in log
    // lines, and touches no USB (the twin identifies itself).
    CKym366Device(int deviceIndex, const wxString& className);

    // Values every model gets (sync family, timer word, parameters-sent flag, cache).
    void CommonValues();
    // The device name, one digital input line and channel, 2-byte words.
    void NameAndDigitalInput(const wxString& name);
    // The stimulator output with its "Record" mode and capabilities, and the rates.
    void AddOutputAndRates();
    // Closes and reopens the transport, checks the model code and reads the
    // identification: 0, 7 (another model) or 13 (no identification). Sets the
    // serial, board, year (withYear), firmware, reply length and channel masks.
    int OpenAndIdentify(int expectedModel, bool withYear);
    // Input range of a gain code in the mode's units, and the sign of the scale.
    virtual float RangeOfGain(int gainCode) const;
    virtual bool IsScaleInverted() const { return false; }
    // The year of manufacture moves the 2000 mHz high-pass corner (this model only).
    virtual bool UsesYearRule() const { return true; }

    // One classic request with the reply length L (or an explicit length).
    bool Request(uint8_t code, uint16_t value, uint16_t index);
    bool RequestWithLength(uint8_t code, uint16_t value, uint16_t index, uint16_t length, uint8_t* reply);
    int SubFrameRate() const;
    void ClearBlockCache() { m_block_cache.fill(0); }

    wxString m_class_name = wxS("CKym366Device");
    bool m_filter_step = true;
    uint16_t m_reply_length = 0;
    uint16_t m_channel_word = 0;
    uint16_t m_analog_selection = 0;
    uint16_t m_timer_word = 1;
    int m_bytes_per_second = 100;
    uint16_t m_digital_output_state = 0;
    int m_board = 0;
    int m_year = 0;
    bool m_parameters_sent = false;
    std::array<uint8_t, BLOCK_CACHE_BYTES> m_block_cache{};
    std::array<uint8_t, 64> m_scratch{};
};
