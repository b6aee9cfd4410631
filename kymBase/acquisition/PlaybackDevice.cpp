#include "acquisition/PlaybackDevice.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include <wx/intl.h>
#include <wx/log.h>
#include <wx/stream.h>
#include <wx/tokenzr.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include "acquisition/FileThread.h"
#include "foundation/CLocaleTextInputStream.h"
#include "foundation/ResultCodes.h"

wxDEFINE_EVENT(FILE_DEVICE_EVT_FILE_CHOSEN, wxCommandEvent);

namespace
{
std::atomic<IPlaybackFileChooser*> g_file_chooser{nullptr};

// Base-10 integer from the leading digits of a word (an optional sign first);
// 0 when it starts with none. Saturates instead of overflowing.
int LeadingInteger(const wxString& word)
{
    size_t i = 0;
    bool negative = false;
    if (i < word.length() && (word[i] == '-' || word[i] == '+'))
    {
        negative = word[i] == '-';
        ++i;
    }
    int64_t value = 0;
    for (; i < word.length() && word[i] >= '0' && word[i] <= '9'; ++i)
    {
        value = value * 10 + (word[i] - '0');
        if (value > INT32_MAX)
            value = INT32_MAX;
    }
    return static_cast<int>(negative ? -value : value);
}

// The words of a header line, split at blanks and tabs.
wxArrayString HeaderWords(const wxString& line)
{
    return wxStringTokenize(line, wxS(" \t"), wxTOKEN_STRTOK);
}

// The fields after a header line's first word: split at tabs when a tab
// follows that word anywhere (names and units may hold blanks), else at
// blanks; each field without surrounding white space and cut to `limit`
// characters.
std::vector<wxString> HeaderFields(const wxString& line, size_t limit)
{
    wxString rest = line;
    rest.Trim(false);
    const size_t end = rest.find_first_of(wxS(" \t"));
    rest = end == wxString::npos ? wxString() : rest.substr(end);
    const bool tabs = rest.Contains(wxS("\t"));
    rest.Trim(false);
    rest.Trim(true);
    std::vector<wxString> fields;
    if (rest.empty())
        return fields;
    const wxArrayString parts =
        wxStringTokenize(rest, tabs ? wxS("\t") : wxS(" "), tabs ? wxTOKEN_RET_EMPTY_ALL : wxTOKEN_STRTOK);
    for (wxString part : parts)
    {
        part.Trim(false);
        part.Trim(true);
        fields.push_back(part.Left(limit));
    }
    return fields;
}

int SecondWordAsInteger(const wxArrayString& words)
{
    return words.size() > 1 ? LeadingInteger(words[1]) : 0;
}

// A member name a reader may use: relative, without a parent step.
bool IsSafeMemberName(const wxString& name)
{
    if (name.empty() || name.StartsWith(wxS("/")) || name.StartsWith(wxS("\\")))
        return false;
    if (name.length() > 1 && name[1] == ':')
        return false;
    wxString normal = name;
    normal.Replace(wxS("\\"), wxS("/"));
    const wxArrayString parts = wxStringTokenize(normal, wxS("/"), wxTOKEN_STRTOK);
    for (const wxString& part : parts)
        if (part == wxS(".."))
            return false;
    return true;
}
} // namespace

// ---------------------------------------------------------------------------
// Construction

CKymFileDevice::CKymFileDevice() = default;

CKymFileDevice::CKymFileDevice(int deviceIndex) : CDevice(deviceIndex)
{
    InitializeDevice();
}

CKymFileDevice::CKymFileDevice(int deviceIndex, int model) : CDevice(deviceIndex)
{
    if (deviceIndex < 0)
        SetUpModel(model);
    else
        InitializeDevice();
}

CKymFileDevice::CKymFileDevice(const CKymFileDevice& other) : CDevice(other)
{
}

CKymFileDevice::~CKymFileDevice()
{
    EndPacingThread();
}

void CKymFileDevice::SetFileChooser(IPlaybackFileChooser* chooser)
{
    g_file_chooser.store(chooser, std::memory_order_release);
}

IPlaybackFileChooser* CKymFileDevice::GetFileChooser()
{
    return g_file_chooser.load(std::memory_order_acquire);
}

void CKymFileDevice::SetFilePath(const wxString& path)
{
    m_file_path = path;
    SetSerial(path);
}

// ---------------------------------------------------------------------------
// Set-up

void CKymFileDevice::SetUpModel(int model)
{
    m_sync_family = 0;
    if (model != MODEL_CODE)
        return;
    m_max_rate_is_aggregate = false;
    m_file_path.clear();

    if (IPlaybackFileChooser* chooser = g_file_chooser.load(std::memory_order_acquire))
    {
        wxString path;
        if (chooser->ChooseFile(_("Open a Kymra Playback file"), _("Kymra PlayBack file (*.kymply)|*.kymply"), path))
        {
            m_file_path = path;
            auto* event = new wxCommandEvent(FILE_DEVICE_EVT_FILE_CHOSEN, -1);
            event->SetString(path);
            wxQueueEvent(this, event);
        }
    }

    m_output_channels.clear();
    m_din_channels.clear();
    m_samples.clear();
    SetDeviceName(wxS("KYMFile"));
    SetSerial(m_file_path);
    m_frames_per_tick = 1;
    m_num_digital_inputs = 0;
    m_num_digital_outputs = 0;
    m_bytes_per_sample = 2;
    m_file_channels = DEFAULT_FILE_CHANNELS;
    m_max_rate = 100.0f;
    m_single_base_rate = 100.0f;
    m_min_hw_rate = 100.0f;
    BuildChannels(m_file_channels, {}, 0);
}

void CKymFileDevice::BuildChannels(int count, const std::vector<wxString>& names, int defaultConverter,
                                   const std::vector<PlaybackChannelInfo>& info)
{
    // Rebuilding the table invalidates the active list that DeviceSetup made
    // from it: the device reads nothing until it is set up again.
    m_active_analog.clear();
    m_active_outputs.clear();
    m_active_dins.clear();
    m_active_total = 0;
    m_active_analog_count = 0;
    m_active_output_count = 0;
    m_active_din_count = 0;
    m_analog_mask = 0;
    m_enabled = false;

    m_analog_channels.clear();
    m_analog_channels.resize(static_cast<size_t>(std::max(count, 0)));
    for (size_t i = 0; i < m_analog_channels.size(); ++i)
    {
        CAnalogInChannel& channel = m_analog_channels[i];
        channel.SetModeCount(1, 0);
        const PlaybackChannelInfo given = i < info.size() ? info[i] : PlaybackChannelInfo{};
        const wxString units = given.units.empty() ? wxString(wxS("Volts")) : given.units;
        if (!given.name.empty())
            channel.SetName(given.name);
        // One file value per unit: the file's values arrive unchanged.
        const ChannelModeInfo mode{given.top, given.bottom, 1.0, 1.0, 0.0, 0.0, 1, units, wxS("BNC"), 1};
        if (i < names.size())
            channel.AddMode(mode, units, names[i], -1, -1, 0, 3);
        else if (defaultConverter == 0)
            channel.AppendMode(mode);
        else
            channel.AddMode(mode, units, wxS("BNC"), -1, -1, 0, defaultConverter);
    }
}

int CKymFileDevice::InitializeDevice()
{
    Log(wxS("CKymFileDevice::InitializeDevice() entered\n"));
    m_model = MODEL_CODE;
    m_firmware_version = 0;
    SetUpModel(MODEL_CODE);
    m_playing.store(false, std::memory_order_release);
    return vgf::ERR_NO_DEVICE;
}

// ---------------------------------------------------------------------------
// Playback text

int CKymFileDevice::FailLoad(int code, const wxString& why)
{
    Log(wxString::Format(wxS("CKymFileDevice::LoadPlaybackFile() %s\n"), why));
    m_samples.clear();
    m_samples.shrink_to_fit();
    m_channel_info.clear();
    m_repeat_count = 0;
    m_file_channels = DEFAULT_FILE_CHANNELS;
    m_speed = DEFAULT_SPEED;
    m_max_rate = m_single_base_rate = m_min_hw_rate = static_cast<float>(m_speed);
    m_frames_per_tick = m_speed / 100;
    m_tick_ms = 10;
    BuildChannels(m_file_channels, {}, 3);
    if (IDeviceUserInterface* ui = GetUserInterface(); ui && m_report_errors)
        ui->ShowMessage(_("Error reading playback file"), _("Message"));
    return code;
}

int CKymFileDevice::ReadPlaybackText(wxInputStream& stream, std::vector<wxString>& modeNames,
                                     std::vector<PlaybackChannelInfo>& info)
{
    // The channels a line speaks of, as many as a file may have.
    const auto describe = [&info](size_t count) {
        if (info.size() < std::min(count, static_cast<size_t>(MAX_FILE_CHANNELS)))
            info.resize(std::min(count, static_cast<size_t>(MAX_FILE_CHANNELS)));
        return info.size();
    };
    // UTF-8 as every text of the system: ASCII then costs no converter call per
    // character, and a text held in memory is read in runs.
    wxCLocaleTextInputStream text(stream, wxS(" \t"), wxConvUTF8);

    // Header, up to and including the END_HEADER line.
    while (stream.IsOk())
    {
        const wxString line = text.ReadLine();
        const wxArrayString words = HeaderWords(line);
        if (line.Contains(wxS("END_HEADER")))
            break;
        // The descriptions of the channels are known by their first word, so
        // that a name or unit that holds an older key's word is no such line;
        // readers of before skip them, as every line they do not know.
        const wxString key = words.empty() ? wxString() : words[0];
        if (key == wxS("CH_NAMES") || key == wxS("CH_UNITS"))
        {
            const std::vector<wxString> fields = HeaderFields(line, MAX_TEXT_LENGTH);
            const size_t n = describe(fields.size());
            for (size_t i = 0; i < n && i < fields.size(); ++i)
                (key == wxS("CH_NAMES") ? info[i].name : info[i].units) = fields[i];
            continue;
        }
        if (key == wxS("CH_RANGES"))
        {
            // Top and bottom of each channel in turn; a pair that is not two
            // finite numbers in order leaves its channel at -5 to +5.
            const size_t pairs = (words.size() - 1) / 2;
            const size_t n = std::min(describe(pairs), pairs);
            for (size_t i = 0; i < n; ++i)
            {
                double top = 0.0, bottom = 0.0;
                if (words[1 + 2 * i].ToCDouble(&top) && words[2 + 2 * i].ToCDouble(&bottom) && std::isfinite(top) &&
                    std::isfinite(bottom) && top > bottom && std::fabs(top) < 1e9 && std::fabs(bottom) < 1e9)
                {
                    info[i].has_range = true;
                    info[i].top = static_cast<float>(top);
                    info[i].bottom = static_cast<float>(bottom);
                }
            }
            continue;
        }
        if (line.Contains(wxS("SPEED")))
            m_speed = SecondWordAsInteger(words);
        else if (line.Contains(wxS("REPEAT_COUNT")))
            m_repeat_count = SecondWordAsInteger(words);
        else if (line.Contains(wxS("NUM_CHANNELS")))
            m_file_channels = SecondWordAsInteger(words);
        else if (line.Contains(wxS("CH_OPTIONS")))
        {
            modeNames.clear();
            for (size_t i = 1; i < words.size(); ++i)
                modeNames.push_back(words[i]);
        }
    }

    // The pacing divides by the speed and the channel table is sized by the
    // channel count: both must be sane before anything is sized by them.
    if (m_file_channels < 1 || m_file_channels > MAX_FILE_CHANNELS)
        return vgf::ERR_CHANNEL_INFO_UNAVAILABLE;
    if (m_speed < 1 || m_speed > MAX_SPEED)
        return vgf::ERR_CHANNEL_INFO_UNAVAILABLE;

    // Data words; anything that is not a finite number in the C locale is skipped.
    while (stream.IsOk())
    {
        const wxString word = text.ReadWord();
        if (word.empty())
            continue;
        double value = 0.0;
        if (!word.ToCDouble(&value))
            continue;
        const float sample = static_cast<float>(value);
        if (!std::isfinite(sample))
            continue;
        if (m_samples.size() >= MAX_SAMPLE_VALUES)
            return vgf::ERR_INSUFFICIENT_MEMORY;
        m_samples.push_back(sample);
    }
    // Only a text read to its end plays: a damaged member (a checksum
    // mismatch, a broken deflate stream) would play shifted or cut short.
    if (stream.GetLastError() != wxSTREAM_EOF)
        return vgf::ERR_OPEN_FILE_READ;
    return vgf::RESULT_OK;
}

int CKymFileDevice::LoadPlaybackFile(wxInputStream& stream, const wxString& memberName)
{
    EndPacingThread();
    m_repeat_count = 0;
    m_samples.clear();
    m_file_channels = DEFAULT_FILE_CHANNELS;
    m_speed = DEFAULT_SPEED;
    ResetPlayback();

    std::vector<wxString> modeNames;
    m_channel_info.clear();
    if (memberName.Contains(wxString::FromUTF8(MEMBER_NAME)) && stream.IsOk())
    {
        int result = vgf::RESULT_OK;
        try
        {
            result = ReadPlaybackText(stream, modeNames, m_channel_info);
        }
        catch (const std::bad_alloc&)
        {
            result = vgf::ERR_INSUFFICIENT_MEMORY;
        }
        if (result == vgf::ERR_CHANNEL_INFO_UNAVAILABLE)
            return FailLoad(result, wxString::Format(wxS("header out of range: NUM_CHANNELS %d, SPEED %d"),
                                                     m_file_channels, m_speed));
        if (result == vgf::ERR_OPEN_FILE_READ)
            return FailLoad(result, wxS("the member is damaged"));
        if (result != vgf::RESULT_OK)
            return FailLoad(result, wxS("too many sample values"));
    }

    // A trailing partial frame would shift every column after the wrap to the
    // start: only whole frames are played.
    m_samples.resize(m_samples.size() - m_samples.size() % static_cast<size_t>(m_file_channels));
    if (m_samples.empty())
        return FailLoad(vgf::ERR_NO_DEVICE, wxS("no samples"));
    m_samples.shrink_to_fit();

    SetDeviceName(wxS("KYMFile"));
    SetSerial(m_file_path);
    m_max_rate = m_single_base_rate = m_min_hw_rate = static_cast<float>(m_speed);
    BuildChannels(m_file_channels, modeNames, 3, m_channel_info);
    if (m_speed <= 100)
    {
        m_frames_per_tick = 1;
        m_tick_ms = 1000 / m_speed;
    }
    else
    {
        m_frames_per_tick = m_speed / 100;
        m_tick_ms = 10;
    }
    return vgf::RESULT_OK;
}

int CKymFileDevice::LoadPlaybackContainer(const wxString& path)
{
    SetFilePath(path);
    wxLogNull quiet; // a damaged container is reported by the result, not by log pop-ups
    wxFFileInputStream file(path);
    if (!file.IsOk())
        return FailLoad(vgf::ERR_OPEN_FILE_READ, wxS("cannot open ") + path);
    wxZipInputStream zip(file);
    if (!zip.IsOk())
        return FailLoad(vgf::ERR_OPEN_FILE_READ, wxS("not a zip container: ") + path);

    const wxString wanted = wxString::FromUTF8(MEMBER_NAME);
    bool anyEntry = false;
    std::unique_ptr<wxZipEntry> entry;
    while (entry.reset(zip.GetNextEntry()), entry)
    {
        anyEntry = true;
        const wxString name = entry->GetName(wxPATH_UNIX);
        if (!IsSafeMemberName(name) || name != wanted)
            continue;
        if (!zip.OpenEntry(*entry))
            return FailLoad(vgf::ERR_OPEN_FILE_READ, wxS("cannot open the member ") + name);
        return LoadPlaybackFile(zip, name);
    }
    if (!anyEntry && zip.GetLastError() != wxSTREAM_EOF)
        return FailLoad(vgf::ERR_OPEN_FILE_READ, wxS("not a zip container: ") + path);
    return FailLoad(vgf::ERR_NO_DEVICE, wxS("no member playback.txt in ") + path);
}

// ---------------------------------------------------------------------------
// Acquisition

void CKymFileDevice::ResetPlayback()
{
    m_frames_ready.store(0, std::memory_order_release);
    m_sample_pos = 0;
    m_frames_delivered = 0;
    m_paced_ms = 0;
}

void CKymFileDevice::ReleaseDue(int64_t elapsedMs)
{
    // Frames due at the start of the tick that begins at elapsedMs, by the
    // file's speed: the release keeps the file's pace exactly, whatever the
    // rounding of the whole frames per tick and however late a wake-up comes.
    // The first tick releases at least its whole frames, as the tick promises.
    const int64_t due = std::max<int64_t>((elapsedMs + m_tick_ms) * m_speed / 1000, m_frames_per_tick);
    if (due > m_frames_ready.load(std::memory_order_relaxed))
        m_frames_ready.store(due, std::memory_order_release);
}

void CKymFileDevice::StepPacing(int ticks)
{
    for (int i = 0; i < ticks && IsPlaying(); ++i)
    {
        ReleaseDue(m_paced_ms);
        m_paced_ms += m_tick_ms;
    }
}

void CKymFileDevice::EndPacingThread()
{
    if (!m_thread)
        return;
    m_playing.store(false, std::memory_order_release);
    m_thread->Wake();
    m_thread->Wait();
    m_thread.reset();
}

int CKymFileDevice::StartAcquisition(int /*startArgument*/)
{
    EndPacingThread();
    ResetPlayback();
    m_playing.store(true, std::memory_order_release);
    if (!m_manual_pacing)
    {
        try
        {
            m_thread = std::make_unique<CFileThread>(*this);
        }
        catch (const std::bad_alloc&)
        {
            m_playing.store(false, std::memory_order_release);
            return vgf::ERR_INSUFFICIENT_MEMORY;
        }
        if (m_thread->Create() != wxTHREAD_NO_ERROR)
        {
            m_thread.reset();
            m_playing.store(false, std::memory_order_release);
            return vgf::ERR_INSUFFICIENT_MEMORY;
        }
        m_thread->SetPriority(wxPRIORITY_MAX);
        if (m_thread->Run() != wxTHREAD_NO_ERROR)
        {
            m_thread.reset();
            m_playing.store(false, std::memory_order_release);
            return vgf::ERR_INSUFFICIENT_MEMORY;
        }
    }
    Log(wxS("CKymFileDevice::StartAcquisition() entered\n"));
    return vgf::RESULT_OK;
}

int CKymFileDevice::Stop()
{
    Log(wxS("CKymFileDevice::Stop() entered\n"));
    m_playing.store(false, std::memory_order_release);
    EndPacingThread();
    m_read_buffer.clear();
    m_read_buffer.shrink_to_fit();
    return vgf::RESULT_OK;
}

int CKymFileDevice::StopOutputs()
{
    Log(wxS("CKymFileDevice::Stop() entered\n"));
    m_playing.store(false, std::memory_order_release);
    if (m_thread)
        m_thread->Wake();
    return vgf::RESULT_OK;
}

int CKymFileDevice::RestartSweep(int /*value*/)
{
    return StartAcquisition(0);
}

int CKymFileDevice::ChangeOutputSetting(const OutputParamChange& /*change*/)
{
    return vgf::RESULT_OK;
}

int CKymFileDevice::CheckDevice()
{
    return vgf::RESULT_OK;
}

int CKymFileDevice::SetDigitalOutputs(int /*bits*/)
{
    return vgf::ERR_FUNCTION_NOT_SUPPORTED;
}

int CKymFileDevice::StartDacs(uint32_t /*mask*/, bool /*fire*/, bool /*custom*/)
{
    return vgf::RESULT_OK;
}

int CKymFileDevice::StopDacs(uint32_t /*mask*/)
{
    return vgf::RESULT_OK;
}

int CKymFileDevice::StopSweep()
{
    return vgf::RESULT_OK;
}

int CKymFileDevice::ReadData(float* values, int capacity, int& frames, CDeviceMark* /*mark*/,
                             const std::atomic<bool>* /*runFlag*/)
{
    const int wantedIn = frames;
    frames = 0;
    // Without an active channel there is no frame to fill (and nothing to
    // divide the capacity by): the device has to be set up again.
    const size_t activeCount = m_active_analog.size();
    if (m_active_total < 1 || activeCount == 0)
        return vgf::ERR_NO_CHANNELS_SELECTED;

    const int64_t available = m_frames_ready.load(std::memory_order_acquire) - m_frames_delivered;
    if (available < 1)
        return IsPlaying() ? vgf::WARN_WAITING_FOR_DATA : vgf::ERR_RECORDING_MUST_STOP;
    if (m_samples.empty() || values == nullptr || capacity < 1)
        return vgf::RESULT_OK;

    int64_t wanted = std::min<int64_t>(available, capacity / m_active_total);
    if (wantedIn >= 1)
        wanted = std::min<int64_t>(wanted, wantedIn);

    const size_t fileChannels = static_cast<size_t>(m_file_channels);
    const size_t sampleCount = m_samples.size();
    const int oversampling = std::max(m_oversampling, 1);
    const CAnalogInChannel* table = m_analog_channels.data();
    float* out = values;
    for (int64_t f = 0; f < wanted; ++f)
    {
        for (int o = 0; o < oversampling; ++o)
        {
            // The samples hold whole frames: after the last one the data
            // starts again at its first frame.
            if (m_sample_pos + fileChannels > sampleCount)
                m_sample_pos = 0;
            const float* frame = m_samples.data() + m_sample_pos;
            // Each active channel plays its own column of the file.
            for (CAnalogInChannel* channel : m_active_analog)
            {
                const size_t column = static_cast<size_t>(channel - table);
                if (column < fileChannels)
                    channel->AddFloatSample(frame[column]);
            }
            m_sample_pos += fileChannels;
        }
        for (CAnalogInChannel* channel : m_active_analog)
            *out++ = static_cast<float>(channel->TakeAverage());
        ++m_frames_delivered;
        ++frames;
    }
    return vgf::RESULT_OK;
}
