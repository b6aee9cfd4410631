#pragma once
// The Digilent Analog Discovery, a USB oscilloscope module driven through the
// WaveForms runtime: two analog inputs, each with eight range and low-pass
// modes, one digital-input word per recorded point, one analog output played
// as a stimulator (constant level, pulse, pulse train or sine) and eight
// digital output lines. The runtime is reached through IDwf only.
//
// When the runtime answers but no module can be opened, the device still
// stands in the list as "Emulated Analog Discovery" and opens a module when a
// recording starts; when the runtime itself is not there the search drops it.
//
// Threads: search, set-up, start and stop on the GUI thread; ReadData and the
// output commands on the acquisition worker, which runs only between start and
// stop. The sample buffers are touched by ReadData alone.
#include <array>
#include <cstdint>

#include "acquisition/Device.h"
#include "platform/Dwf.h"

class CRARizaDevice : public CDevice
{
public:
    static constexpr int MODEL_DISCOVERY = 1500;
    static constexpr int MODEL_DISCOVERY_MAX = 1501;
    static constexpr int SAMPLE_BUFFER = 10000; // samples of each input's buffer
    static constexpr int INPUT_BUFFERS = 2;
    static constexpr int MODES = 8;
    static constexpr int ENUMERATION_ATTEMPTS = 10;
    static constexpr float MAX_UNIT_RATE = 20000.0f;
    static constexpr int OFFERED_OUTPUT_MODES = 8207; // Off, Pulse, Train, Constant, SineWave
    static constexpr int MODE_SINE_WAVE = 13;

    // The mode table of every input: name, input range in volts (the hardware
    // code), display limit and low-pass corner in hertz.
    struct ModeRow
    {
        const char* name;
        int range;
        float limit;
        int corner;
    };
    static const std::array<ModeRow, MODES>& ModeTable();

    // The process's runtime (Dwf()).
    explicit CRARizaDevice(int deviceType);
    CRARizaDevice(int deviceType, IDwf& dwf);
    // The registry's simulated form: the emulated tables, no runtime call.
    CRARizaDevice(int deviceIndex, int model);
    ~CRARizaDevice() override;
    CRARizaDevice(const CRARizaDevice&) = delete;
    CRARizaDevice& operator=(const CRARizaDevice&) = delete;

    // Finds and opens a module and builds the channel tables: the model code
    // (1500, or 1501 for a "Max" unit; 1500 for the emulated device), or -1
    // when the runtime cannot enumerate (no table is built).
    int FindDevice();
    // Opens the first available module when none is held: 0, or 7.
    int EnsureOpen();
    // Sets the runtime's output up from output `output`'s stimulator settings. 0.
    int ApplyAnalogOutput(int output);

    int InitializeDevice() override;
    int CheckDevice() override;
    int PreStartSetup(wxStatusBar* statusBar) override;
    int StartAcquisition(int startArgument) override;
    // Whole frames of the new samples, each the mean of the oversampling
    // factor's filtered raw samples; never more than fit the input buffers,
    // the caller's capacity and the frames asked for (the rest stays in the
    // runtime for the next read). 0, -3 while less than one frame is there,
    // 17 when the module does not answer or hands fewer samples than it holds,
    // 19 when not one frame fits the caller's array. Samples the module lost
    // before a read are reported as a mark at its first frame.
    int ReadData(float* values, int capacity, int& frames, CDeviceMark* mark,
                 const std::atomic<bool>* runFlag) override;
    // Stops the output and the input: 0, or 17 when the module did not stop.
    int Stop() override;
    int RestartSweep(int value) override;
    int StopSweep() override;
    // Writes the eight lines: 0; 8 without a module; 9 when the write failed.
    int SetDigitalOutputs(int bits) override;
    int ChangeOutputCommand(const CSequenceMessage::Command& command) override;

    IDwf::Handle GetHandle() const { return m_hdwf; }
    bool IsEmulated() const { return m_emulated; }
    uint16_t GetDigitalOutputState() const { return m_digital_output_state; }

private:
    void BuildInputModes();
    void BuildOutputChannel();
    void BuildEmulatedTables();
    // The runtime's last failure as text.
    wxString LastError();

    IDwf& m_dwf;
    IDwf::Handle m_hdwf = 0;
    bool m_emulated = true;
    float m_output_range_min = -10.0f;
    float m_output_range_max = 10.0f;
    uint16_t m_digital_output_state = 0;
    int64_t m_unreported_losses = 0; // samples lost or corrupt not yet marked
    std::array<std::array<double, SAMPLE_BUFFER>, INPUT_BUFFERS> m_sample_buffer{};
};
