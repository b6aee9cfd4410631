#pragma once
// The QV-NIBP continuous blood-pressure sensor (model code 51). The program
// uses it for its calibration only: it takes the subject's first reference
// pair and the local date and time, analyses the pulse waveform and hands
// back a 512-byte calibration table, which the subject record keeps. Before
// every recording the sensor is given the reference block and the table
// again. It offers no recording channels, so a start on it alone is refused
// as one without channels.
//
// Commands are vendor requests whose code is an ASCII digit, with their block
// as the data stage; the questions are plain vendor requests.
#include <array>
#include <cstdint>
#include <functional>

#include <wx/datetime.h>

#include "acquisition/Device.h"

class CSubject;

class CkymPPGDevice : public CDevice
{
public:
    static constexpr int MODEL_QV_NIBP = 51;

    static constexpr uint8_t CMD_REFERENCE = '6';
    static constexpr uint8_t CMD_START_CALIBRATION = '7';
    static constexpr uint8_t CMD_TABLE_BLOCK = '8';
    static constexpr uint8_t REQ_READY = 2;
    static constexpr uint8_t REQ_PROGRESS = 3;
    static constexpr uint8_t REQ_FINISHED = 4;
    static constexpr uint8_t REQ_TABLE_BLOCK = 5;
    static constexpr uint16_t BLOCK_BYTES = 64;
    static constexpr uint16_t START_BYTES = 16;
    static constexpr uint16_t TABLE_BLOCKS = 8;
    static constexpr int POLL_MS = 100;
    static constexpr int PROGRESS_RANGE = 110;
    static constexpr int WAVEFORM_COUNTER_TOP = 101;

    using Block = std::array<uint8_t, BLOCK_BYTES>;
    using Clock = std::function<wxDateTime()>;
    using Pause = std::function<void(int milliseconds)>;

    // Opens the sensor at the index and identifies it.
    explicit CkymPPGDevice(int deviceIndex);
    // A negative index makes a simulated device (tables only, no USB).
    CkymPPGDevice(int deviceIndex, int model);
    ~CkymPPGDevice() override;

    int InitializeDevice() override;
    int CalibrateSensor() override;
    int PreStartSetup(wxStatusBar* statusBar) override;
    int StartAcquisition(int startArgument) override;
    int Stop() override;

    int CommonInitialization(int model);

    // The reference block: systolic and diastolic of the first pair, the date
    // as year x 10000 + month (0 for January) x 100 + day and the time as
    // hour x 10000 + minute x 100 + second, little-endian 32-bit; zeros after.
    static Block ReferenceBlock(const CSubject& subject, const wxDateTime& now);

    // The local time the blocks carry; tests set a fixed one (empty: the wall clock).
    static void SetClock(Clock clock);
    // The wait between two questions to the sensor (empty: sleeps).
    static void SetPause(Pause pause);

private:
    wxDateTime Now() const;
    static void Wait(int milliseconds);
    bool AskByte(uint8_t request, uint8_t& answer);
    bool SendReference(const CSubject& subject);
    // Logs the failure, shows it to the user and returns `result`.
    int FailCalibration(int result, const wxString& text);
};
