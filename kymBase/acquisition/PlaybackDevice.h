#pragma once
// The playback device: a device with no hardware behind it that replays the
// samples of a playback file (".kymply", a zip container whose member
// "playback.txt" holds the samples) as if a recorder delivered them. A pacing
// thread (CFileThread) releases file frames at the file's own speed while the
// device is acquiring; ReadData hands them out through the channels' sample
// path, and the data wraps to its start without end.
//
// Threads: the pacing thread only adds to the released-frame count and, when
// it ends, clears the playing flag; both are atomics. The acquisition worker
// owns everything else during a recording and reads without a lock.
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include <wx/event.h>
#include <wx/string.h>

#include "acquisition/Device.h"

class CFileThread;

// What a playback file may say of each of its channels beyond the mode name
// (header lines CH_NAMES, CH_UNITS and CH_RANGES): the channel's name, the
// units its values are in, and the range a chart opens on. A file without
// them plays as before: "Raw Ch" channels in Volts from -5 to +5.
struct PlaybackChannelInfo
{
    wxString name;   // empty: the channel keeps the recorder's default title
    wxString units;  // empty: "Volts"
    bool has_range = false;
    float top = 5.0f;
    float bottom = -5.0f;
};

// Posted to the playback device (id -1, the path as its text) when the user
// has chosen a playback file; the application takes it and does nothing more.
wxDECLARE_EVENT(FILE_DEVICE_EVT_FILE_CHOSEN, wxCommandEvent);

// What the playback device needs of the user interface: the open-file dialog.
// Without one installed no file is chosen (the device keeps its four default
// channels and an empty path).
class IPlaybackFileChooser
{
public:
    virtual ~IPlaybackFileChooser() = default;
    // Shows an open-file dialog for an existing file; true with the chosen path
    // when the user confirmed.
    virtual bool ChooseFile(const wxString& message, const wxString& wildcard, wxString& path) = 0;
};

class CKymFileDevice : public CDevice
{
public:
    static constexpr int MODEL_CODE = 50;
    // The playback text member and the extension of playback files.
    static constexpr const char* MEMBER_NAME = "playback.txt";
    static constexpr const char* FILE_EXTENSION = "kymply";
    static constexpr int DEFAULT_FILE_CHANNELS = 4;
    static constexpr int DEFAULT_SPEED = 1000;
    // Bounds on what a playback file may ask for: channels of one device's
    // analog table, a speed the pacing can release, and the values held in
    // memory (floats).
    static constexpr int MAX_FILE_CHANNELS = 64;
    static constexpr int MAX_SPEED = 1000000;
    static constexpr size_t MAX_SAMPLE_VALUES = size_t{1} << 26;
    // A channel's name or units from the file are cut to this many characters.
    static constexpr size_t MAX_TEXT_LENGTH = 100;

    CKymFileDevice();
    explicit CKymFileDevice(int deviceIndex);
    // A negative index runs the set-up step for the model; otherwise InitializeDevice.
    CKymFileDevice(int deviceIndex, int model);
    // Copies the device part; the playback members start empty.
    CKymFileDevice(const CKymFileDevice& other);
    CKymFileDevice& operator=(const CKymFileDevice&) = delete;
    ~CKymFileDevice() override;

    // ---- Device operations ----
    int InitializeDevice() override;          // 7 (there is no hardware to open)
    int ChangeOutputSetting(const OutputParamChange& change) override; // 0
    int CheckDevice() override;               // 0: the file is always there
    int SetDigitalOutputs(int bits) override; // 11
    int Stop() override;
    int StopOutputs() override;
    int StartDacs(uint32_t mask, bool fire, bool custom) override; // 0
    int StopDacs(uint32_t mask) override;     // 0
    int StopSweep() override;                 // 0
    int RestartSweep(int value) override;
    // Results: 0; -3 while playing with nothing released yet; 49 when stopped
    // and the released frames are used up; 14 when no channel is active.
    int ReadData(float* values, int capacity, int& frames, CDeviceMark* mark,
                 const std::atomic<bool>* runFlag) override;
    wxString GetFileName() override { return m_file_path; }
    // Reads the playback text of the member; 0, 7 when it holds no samples,
    // 22 when its header asks for an impossible channel count or speed, 23
    // when it holds more values than the device keeps. A failed load leaves
    // no samples and the default channels.
    int LoadPlaybackFile(wxInputStream& stream, const wxString& memberName) override;
    int StartAcquisition(int startArgument) override; // 0, or 23 without a thread

    // ---- Playback files ----
    // Opens a playback file (zip container) and loads its member "playback.txt";
    // other members are not read. 16 when the file cannot be opened or is not
    // a zip container, 7 when it has no such member, else LoadPlaybackFile's result.
    int LoadPlaybackContainer(const wxString& path);
    // Sets the chosen file (what the file dialog does).
    void SetFilePath(const wxString& path);
    // Whether a failed load tells the user (a load that only checks a file
    // leaves the telling to its caller).
    void SetReportErrors(bool report) { m_report_errors = report; }

    // ---- State, for the data module and tests ----
    bool IsPlaying() const { return m_playing.load(std::memory_order_acquire); }
    int GetTickMs() const { return m_tick_ms; }
    int GetFramesPerTick() const { return m_frames_per_tick; }
    int GetRepeatCount() const { return m_repeat_count; }
    int GetFileChannelCount() const { return m_file_channels; }
    int GetFileSpeed() const { return m_speed; }
    const std::vector<float>& GetSamples() const { return m_samples; }
    const std::vector<PlaybackChannelInfo>& GetChannelInfo() const { return m_channel_info; }
    int64_t GetFramesReady() const { return m_frames_ready.load(std::memory_order_acquire); }
    int64_t GetFramesDelivered() const { return m_frames_delivered; }

    // Manual pacing for tests: StartAcquisition starts no thread, and frames
    // are released only by StepPacing, each step one tick of a stepped clock.
    void SetManualPacing(bool manual) { m_manual_pacing = manual; }
    void StepPacing(int ticks);

    // The program's open-file dialog; null for none.
    static void SetFileChooser(IPlaybackFileChooser* chooser);
    static IPlaybackFileChooser* GetFileChooser();

private:
    friend class CFileThread;
    bool m_report_errors = true;

    // The set-up step of a simulated device of the model.
    void SetUpModel(int model);
    // The analog table of n channels, each with one mode; names[i] names the
    // mode of channel i when present (converter 3), else "BNC" (converter code);
    // info[i], when present, gives channel i its name, units and range.
    void BuildChannels(int count, const std::vector<wxString>& names, int defaultConverter,
                       const std::vector<PlaybackChannelInfo>& info = {});
    // Header and data words of the playback text; a result code.
    int ReadPlaybackText(wxInputStream& stream, std::vector<wxString>& modeNames,
                         std::vector<PlaybackChannelInfo>& info);
    // Releases the frames due by the file's speed at the start of the tick
    // that begins elapsedMs after the start (pacing thread or StepPacing).
    void ReleaseDue(int64_t elapsedMs);
    // Ends a pacing thread that still runs and waits for it.
    void EndPacingThread();
    void ResetPlayback();
    // A failed load: message, no samples, default channels.
    int FailLoad(int code, const wxString& why);

    std::atomic<bool> m_playing{false};
    int m_tick_ms = 10;
    int m_frames_per_tick = 1;
    int m_repeat_count = 0;
    int m_file_channels = DEFAULT_FILE_CHANNELS;
    int m_speed = DEFAULT_SPEED;
    std::vector<float> m_samples;
    std::vector<PlaybackChannelInfo> m_channel_info;
    std::atomic<int64_t> m_frames_ready{0};
    size_t m_sample_pos = 0;
    int64_t m_frames_delivered = 0;
    std::unique_ptr<CFileThread> m_thread;
    wxString m_file_path;
    bool m_manual_pacing = false;
    int64_t m_paced_ms = 0; // manual pacing: the stepped clock
};
