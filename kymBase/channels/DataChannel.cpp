#include "foundation/ResultCodes.h"
#include "channels/DataChannel.h"

#include "channels/DisplayRingAccess.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <type_traits>
#include <new>
#include <vector>

#include <wx/filefn.h>
#include <wx/filename.h>

#include "analysis/KymFilter.h"
#include "channels/ChannelUnitsSettings.h"
#include "channels/HardwareChannel.h"
#include "foundation/CpuFeatures.h"
#include "foundation/DiagnosticLog.h"
#include "foundation/Extended80.h"
#include "foundation/MemoryClaim.h"
#include "foundation/StridedLoad.h"

namespace
{

constexpr int IMPORT_FILTER_TAPS = 51;

void PutLittleEndian32(uint8_t* out, int32_t value)
{
    const auto u = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<uint8_t>(u >> (8 * i));
}

int32_t GetLittleEndian32(const uint8_t* in)
{
    uint32_t u = 0;
    for (int i = 3; i >= 0; --i)
        u = (u << 8) | in[i];
    return static_cast<int32_t>(u);
}

void CloseFile(std::FILE* file)
{
    if (file)
        std::fclose(file);
}
using CFileHandle = std::unique_ptr<std::FILE, decltype(&CloseFile)>;

CFileHandle OpenFile(const wxString& path, const char* mode)
{
    return CFileHandle(std::fopen(path.fn_str(), mode), &CloseFile);
}

// The header every buffer file starts with.
void PutBufferFileHeader(uint8_t* out)
{
    std::memset(out, 0, CDataChannel::BUFFER_FILE_HEADER_SIZE);
    PutLittleEndian32(out, 1);
}
} // namespace

// The buffer-file writer: 10-byte samples gathered in a buffer of
// BUFFER_FILE_BUFFER_SIZE bytes and one sample more. A full buffer goes to the file
// up to a boundary of the file's BUFFER_FILE_BUFFER_SIZE pieces, the few bytes after
// it staying for the next write: a write that ends inside a page costs the system as
// much again as the whole page (measured about 1.6 times the CPU of page-aligned
// writes of the same bytes), and whole aligned 64 KiB pieces let the system keep the
// file's cache in pieces of that size (measured about three quarters of the CPU of
// page-aligned writes that straddle them). Flush writes everything; the next write
// ends on a piece boundary again. A failed write is remembered, never silent.
class CChannelFileWriter
{
public:
    static std::unique_ptr<CChannelFileWriter> Create(const wxString& path)
    {
        auto writer = std::unique_ptr<CChannelFileWriter>(new CChannelFileWriter(path));
        if (!writer->Open())
            return nullptr;
        return writer;
    }

    ~CChannelFileWriter() { Close(); }

    void WriteValue(double unscaled)
    {
        if (m_used + EXTENDED80_SIZE > BUFFER_BYTES)
            Drain();
        DoubleToExtended80(unscaled, m_buffer.get() + m_used);
        m_used += EXTENDED80_SIZE;
        ++m_values;
    }

    // WriteValue for raw[0], raw[stride], ... (n values), with the same flushes.
    void WriteValues(const float* raw, size_t stride, size_t n)
    {
        while (n > 0)
        {
            if (m_used + EXTENDED80_SIZE > BUFFER_BYTES)
                Drain();
            const size_t room = (BUFFER_BYTES - m_used) / EXTENDED80_SIZE;
            const size_t k = std::min(n, room);
            FloatsToExtended80(raw, stride, k, m_buffer.get() + m_used);
            raw += k * stride;
            m_used += k * EXTENDED80_SIZE;
            m_values += static_cast<int64_t>(k);
            n -= k;
        }
    }

    // Room in the buffer for up to `n` more values (draining it first when it has
    // none), at most as many as fit: `n` is lowered to that. The caller writes the
    // values' 10-byte forms there and hands the count to Commit.
    uint8_t* Room(size_t& n)
    {
        if (m_used + EXTENDED80_SIZE > BUFFER_BYTES)
            Drain();
        n = std::min(n, (BUFFER_BYTES - m_used) / EXTENDED80_SIZE);
        return m_buffer.get() + m_used;
    }
    void Commit(size_t n)
    {
        m_used += n * EXTENDED80_SIZE;
        m_values += static_cast<int64_t>(n);
    }

    // Discards pending output and starts the file afresh with its header.
    bool Restart()
    {
        m_used = 0;
        m_values = 0;
        m_file.reset();
        return Open();
    }

    // Writes everything gathered.
    bool Flush()
    {
        Write(m_used);
        return !m_failed;
    }

    // Flushes and closes; false when any output since opening was lost.
    bool Close()
    {
        Flush();
        if (m_file)
        {
            if (std::fflush(m_file.get()) != 0 && !m_failed)
            {
                m_failed = true;
                m_error = errno;
            }
            if (std::fclose(m_file.release()) != 0 && !m_failed)
            {
                m_failed = true;
                m_error = errno;
            }
        }
        return !m_failed;
    }

    bool Failed() const { return m_failed; }
    // The system's reason for the first failed write (0: none known).
    int Error() const { return m_error; }
    // Whole samples that reached the file.
    int64_t OnDisk() const
    {
        return m_diskBytes <= CDataChannel::BUFFER_FILE_HEADER_SIZE
                   ? 0
                   : static_cast<int64_t>((m_diskBytes - CDataChannel::BUFFER_FILE_HEADER_SIZE) / EXTENDED80_SIZE);
    }
    // Samples handed to the file since it was (re)started.
    int64_t Written() const { return m_values; }

private:
    static constexpr size_t PIECE_BYTES = CDataChannel::BUFFER_FILE_BUFFER_SIZE;
    // A whole piece and the sample that completes it: a full buffer always reaches
    // the next piece boundary, wherever the last flush left the file's end.
    static constexpr size_t BUFFER_BYTES = PIECE_BYTES + EXTENDED80_SIZE;

    // Writes the gathered bytes up to the file's last piece boundary that they reach
    // (all of them when they reach none) and keeps the rest at the buffer's start.
    void Drain()
    {
        const size_t end = (m_fileBytes + m_used) / PIECE_BYTES * PIECE_BYTES;
        Write(end > m_fileBytes ? static_cast<size_t>(end - m_fileBytes) : m_used);
    }

    // Hands the first n gathered bytes to the file. After a failed write nothing more
    // goes to it: bytes after a gap would shift every later sample of the file, which
    // then holds exactly its first samples (the store keeps them all).
    void Write(size_t n)
    {
        if (n == 0)
            return;
        if (!m_broken)
        {
            const size_t written = m_file ? std::fwrite(m_buffer.get(), 1, n, m_file.get()) : 0;
            m_diskBytes += written;
            if (written != n)
            {
                if (!m_failed)
                {
                    m_error = m_file ? errno : 0;
                    // The other buffer files on this disk get the room the stores'
                    // files hold there.
                    CSampleStore::LeaveFilesOnDiskOf(std::string(wxFileName(m_path).GetPath().utf8_str()));
                }
                m_broken = m_failed = true;
            }
        }
        m_fileBytes += n;
        m_used -= n;
        if (m_used > 0)
            std::memmove(m_buffer.get(), m_buffer.get() + n, m_used);
    }

    explicit CChannelFileWriter(const wxString& path)
        : m_path(path), m_file(nullptr, &CloseFile),
          m_buffer(new uint8_t[BUFFER_BYTES])
    {
    }

    bool Open()
    {
        m_file = OpenFile(m_path, "wb");
        if (!m_file)
        {
            m_failed = true;
            return false;
        }
        // Our own buffer does the gathering; the stream's would only copy twice.
        std::setvbuf(m_file.get(), nullptr, _IONBF, 0);
        PutBufferFileHeader(m_buffer.get());
        m_used = CDataChannel::BUFFER_FILE_HEADER_SIZE;
        m_fileBytes = 0;
        m_diskBytes = 0;
        m_broken = false;
        return true;
    }

    wxString m_path;
    CFileHandle m_file;
    std::unique_ptr<uint8_t[]> m_buffer;
    size_t m_used = 0;
    // Bytes handed to the file since it was opened, and of those the bytes it took.
    uint64_t m_fileBytes = 0;
    uint64_t m_diskBytes = 0;
    int64_t m_values = 0;
    bool m_failed = false; // since the writer was made
    bool m_broken = false; // since the file was (re)started: nothing more goes to it
    int m_error = 0;
};

// ---------------------------------------------------------------------------
// Construction and copying

CDataChannel::CDataChannel() = default;

CDataChannel::CDataChannel(int index) : m_kind(KindFromIndex(index)), m_index(index) {}

CDataChannel::CDataChannel(const CDataChannel& other)
{
    CopyFrom(other);
    m_pendingSlope = m_slope;
    m_pendingOffset = m_offset;
}

CDataChannel& CDataChannel::operator=(const CDataChannel& other)
{
    if (this != &other)
    {
        CloseBufferFile();
        CopyFrom(other);
    }
    return *this;
}

CDataChannel::CDataChannel(CDataChannel&& other) noexcept
{
    MoveFrom(other);
}

CDataChannel& CDataChannel::operator=(CDataChannel&& other) noexcept
{
    if (this != &other)
    {
        CloseBufferFile();
        MoveFrom(other);
    }
    return *this;
}

CDataChannel::~CDataChannel()
{
    CloseBufferFile();
}

void CDataChannel::MoveFrom(CDataChannel& other) noexcept
{
    m_heldValue = other.m_heldValue;
    m_name = std::move(other.m_name);
    m_kind = other.m_kind;
    m_samples = std::move(other.m_samples);
    m_holdingStore = std::move(other.m_holdingStore);
    m_displayRing = std::move(other.m_displayRing);
    m_importFilter = std::move(other.m_importFilter);
    m_ringLength = other.m_ringLength;
    m_pendingSlope = other.m_pendingSlope;
    m_pendingOffset = other.m_pendingOffset;
    m_holdState.store(other.m_holdState.load(std::memory_order_acquire), std::memory_order_release);
    m_index = other.m_index;
    m_slope = other.m_slope;
    m_offset = other.m_offset;
    m_recordedCount = other.m_recordedCount;
    m_changed = other.m_changed;
    m_sweepCount = other.m_sweepCount;
    m_writer = std::move(other.m_writer);
    m_filePath = std::move(other.m_filePath);
    m_fileSamples = other.m_fileSamples;
    m_storeMatchesFile = other.m_storeMatchesFile;
    other.m_storeMatchesFile = false;
    m_fileIncomplete = other.m_fileIncomplete;
    m_fileError = other.m_fileError;
    other.m_fileIncomplete = false;
    m_decimation = other.m_decimation;
    m_decimationCounter = other.m_decimationCounter;
    m_settlingCount = other.m_settlingCount;
    // Moved-from stores are empty; the source's ring length and hold state say so too.
    other.m_ringLength = 0;
    other.m_holdState.store(HOLD_NONE, std::memory_order_release);
}

void CDataChannel::CopyFrom(const CDataChannel& other)
{
    m_kind = other.m_kind;
    m_index = other.m_index;
    m_slope = other.m_slope;
    m_offset = other.m_offset;
    m_name = other.m_name;
    m_ringLength = other.m_ringLength;
    m_recordedCount = other.m_recordedCount;
    m_samples = other.m_samples;
    m_decimation = other.m_decimation;
    m_settlingCount = other.m_settlingCount;
    m_changed = true;
    m_sweepCount = 0;
    m_holdState.store(HOLD_NONE, std::memory_order_release);
    m_holdingStore.clear();
    m_decimationCounter = 0;
    m_displayRing.clear();
    m_storeMatchesFile = false; // the file stays with the source
    // The file the copy's samples came from lacks some of them all the same.
    m_filePath = other.m_filePath;
    m_fileSamples = other.m_fileSamples;
    m_fileIncomplete = other.m_fileIncomplete;
    m_fileError = other.m_fileError;
}

int CDataChannel::KindFromIndex(int index)
{
    if (index >= 65 && index <= 95)
        return KIND_OUTPUT;
    if (index >= 96 && index <= 127)
        return KIND_DIGITAL;
    return KIND_ANALOG;
}

wxString CDataChannel::BufferFileName(int index)
{
    return wxString::Format("CH%03d.dat", index);
}

wxString CDataChannel::BufferFilePath(const wxString& folder) const
{
    return wxFileName(folder, BufferFileName(m_index)).GetFullPath();
}

// ---------------------------------------------------------------------------
// Calibration

int CDataChannel::InitCalibration(const CChannelUnitsSettings& settings, int index)
{
    m_index = index;
    m_slope = m_pendingSlope = settings.GetSlope();
    m_offset = m_pendingOffset = settings.GetOffset();
    const CHardwareChannel* hardware = settings.GetHardwareChannel();
    SetSettlingCount(hardware ? hardware->GetSettlingCount() : 0);
    return vgf::RESULT_OK;
}

int CDataChannel::SetCalibration(const CChannelUnitsSettings& settings, int index, bool force)
{
    if (index != m_index)
        return vgf::ERR_CHANNEL_INFO_UNAVAILABLE;
    m_pendingSlope = settings.GetSlope();
    m_pendingOffset = settings.GetOffset();
    if (!force && m_pendingSlope == m_slope && m_pendingOffset == m_offset)
        return vgf::RESULT_OK;
    m_changed = true;
    ApplyPendingCalibration();
    return vgf::RESULT_OK;
}

void CDataChannel::SetPendingCalibration(double slope, double offset)
{
    m_pendingSlope = slope;
    m_pendingOffset = offset;
}

namespace
{
// The unscaled value of a stored sample; a zero slope leaves nothing to recover, and
// 0 keeps the samples finite instead of turning them all into infinities.
inline double Unscale(double stored, double slope, double offset)
{
    return slope != 0.0 ? (stored - offset) / slope : 0.0;
}
} // namespace

void CDataChannel::ApplyPendingCalibration()
{
    Rescale(m_pendingSlope, m_pendingOffset);
}

void CDataChannel::Rescale(double newSlope, double newOffset)
{
    // Rescaled samples round differently from the file's values read at the new scale.
    if (!m_samples.empty() || !m_holdingStore.empty())
        m_storeMatchesFile = false;
    auto rescaled = [&](float v) { return static_cast<float>(Unscale(v, m_slope, m_offset) * newSlope + newOffset); };
    for (float& v : m_samples)
        v = rescaled(v);
    for (float& v : m_holdingStore)
        v = rescaled(v);
    // While recording the live charts read the ring: a calibration made then shows
    // on the samples already on screen too.
    for (float& v : m_displayRing)
        StoreRingSample(v, rescaled(LoadRingSample(v)));
    m_slope = newSlope;
    m_offset = newOffset;
}

// ---------------------------------------------------------------------------
// Bulk access

float CDataChannel::GetSample(int i) const
{
    if (i < 0 || i >= GetSampleCount())
        return 0.0f;
    return m_samples[static_cast<size_t>(i)];
}

float* CDataChannel::GetSampleAddress(int i)
{
    m_changed = false;
    m_storeMatchesFile = false;
    if (i < 0 || i >= GetSampleCount())
        return nullptr;
    return &m_samples[static_cast<size_t>(i)];
}

void CDataChannel::ClearData()
{
    // Only a store emptied before the file received anything still mirrors it.
    m_storeMatchesFile = m_storeMatchesFile && m_writer && m_writer->Written() == 0;
    m_samples.clear();
}

void CDataChannel::ReserveForRecording(double rate)
{
    if (!(rate > 0.0))
        return;
    const double wanted = std::min(rate * RECORDING_RESERVE_SECONDS, static_cast<double>(MAX_SAMPLE_COUNT));
    try
    {
        m_samples.reserve(m_samples.size() + static_cast<size_t>(wanted));
    }
    catch (const std::bad_alloc&)
    {
    }
}

void CDataChannel::Resize(int n)
{
    m_storeMatchesFile = false;
    m_samples.resize(static_cast<size_t>(std::max(n, 0)), 0.0f);
}

void CDataChannel::AppendScaledValue(double v)
{
    m_storeMatchesFile = false;
    m_samples.push_back(static_cast<float>(v * m_slope + m_offset));
}

void CDataChannel::AppendValues(const double* values, int n)
{
    if (!values || n <= 0)
        return;
    m_storeMatchesFile = false;
    for (int i = 0; i < n; ++i)
        m_samples.push_back(static_cast<float>(values[i]));
}

void CDataChannel::AppendFilteredValue(double v)
{
    m_storeMatchesFile = false;
    if (!m_importFilter)
        m_importFilter = std::make_unique<CKymFilter>();
    m_samples.push_back(static_cast<float>(m_importFilter->FilterSample(v * m_slope + m_offset)));
}

void CDataChannel::SetupImportFilter(int samplingRate, int cutoff)
{
    if (!m_importFilter)
        m_importFilter = std::make_unique<CKymFilter>();
    m_importFilter->DesignFIR(static_cast<float>(samplingRate), 0.0f, static_cast<float>(cutoff),
                              IMPORT_FILTER_TAPS, 0);
}

namespace
{
// The kept range [begin, end) of a crop to [first, last): the tail goes only when
// last is below the count, the head at most up to the end.
std::pair<size_t, size_t> CropRange(size_t count, int first, int last)
{
    size_t end = count;
    if (last < static_cast<int64_t>(count))
        end = static_cast<size_t>(std::max(last, 0));
    const size_t begin = std::min(static_cast<size_t>(std::max(first, 0)), end);
    return {begin, end};
}
} // namespace

void CDataChannel::CropToRange(int first, int last)
{
    m_storeMatchesFile = false;
    const auto [begin, end] = CropRange(m_samples.size(), first, last);
    m_samples.erase(m_samples.begin() + static_cast<ptrdiff_t>(end), m_samples.end());
    m_samples.erase(m_samples.begin(), m_samples.begin() + static_cast<ptrdiff_t>(begin));
    m_samples.shrink_to_fit();
}

int CDataChannel::ExposeForComputation(std::span<uint64_t> changedBits,
                                       std::span<CSampleStore*> sources,
                                       std::span<int32_t> factors)
{
    m_storeMatchesFile = false; // the computation gets the store to write
    if (m_index >= 0)
    {
        const auto index = static_cast<size_t>(m_index);
        if (index / 64 < changedBits.size())
        {
            const uint64_t bit = uint64_t{1} << (index % 64);
            if (m_changed)
                changedBits[index / 64] |= bit;
            else
                changedBits[index / 64] &= ~bit;
        }
        if (index < sources.size())
            sources[index] = &m_samples;
        if (index < factors.size())
            factors[index] = m_decimation;
    }
    m_changed = false;
    return GetSampleCount();
}

// ---------------------------------------------------------------------------
// Buffer files

int CDataChannel::ReadChannelFile(const wxString& folder, int& counter, const CProgressGauge& gauge)
{
    m_storeMatchesFile = false;
    m_fileIncomplete = false;
    m_decimation = 1;
    counter = 0;
    CFileHandle file = OpenFile(BufferFilePath(folder), "rb");
    if (!file)
        return vgf::ERR_OPEN_FILE_READ;

    if (std::fseek(file.get(), 0, SEEK_END) != 0)
        return vgf::ERR_BUFFER_FILE_READ;
    const long length = std::ftell(file.get());
    if (length < 0 || std::fseek(file.get(), 0, SEEK_SET) != 0)
        return vgf::ERR_BUFFER_FILE_READ;
    if (length < BUFFER_FILE_HEADER_SIZE)
        return vgf::ERR_BUFFER_FILE_READ; // not even a whole header

    uint8_t header[BUFFER_FILE_HEADER_SIZE];
    if (std::fread(header, 1, sizeof header, file.get()) != sizeof header)
        return vgf::ERR_BUFFER_FILE_READ;
    const int32_t factor = GetLittleEndian32(header);
    if (factor < 1 || factor > MAX_FILE_DECIMATION)
        return vgf::ERR_BUFFER_FILE_READ;

    const int64_t payload = length - BUFFER_FILE_HEADER_SIZE;
    const int64_t sampleCount = payload / EXTENDED80_SIZE;
    const bool partialSample = payload % EXTENDED80_SIZE != 0;
    // The file's length bounds what is stored; F multiplies it, so check before any append.
    if (static_cast<int64_t>(m_samples.size()) + sampleCount * factor > MAX_SAMPLE_COUNT)
        return vgf::ERR_INSUFFICIENT_MEMORY;
    // ... and the memory the machine has: a few kilobytes of packed file may ask
    // for gigabytes once every value is repeated F times.
    CMemoryClaim claim;
    if (!claim.Claim(static_cast<uint64_t>(sampleCount * factor) * sizeof(float)))
        return vgf::ERR_INSUFFICIENT_MEMORY;

    // One allocation for the whole file rather than growth on the way.
    m_samples.reserve(m_samples.size() + static_cast<size_t>(sampleCount * factor));
    m_decimation = factor;
    const int64_t step = std::max<int64_t>(0, (length / 10 - 12) / 1000);
    int gaugeValue = 0;
    int64_t sinceStep = 0;

    constexpr size_t chunkSamples = BUFFER_FILE_BUFFER_SIZE / EXTENDED80_SIZE;
    std::vector<uint8_t> chunk(chunkSamples * EXTENDED80_SIZE);
    int64_t remaining = sampleCount;
    while (remaining > 0)
    {
        const size_t want = static_cast<size_t>(std::min<int64_t>(remaining, chunkSamples));
        const size_t got = std::fread(chunk.data(), EXTENDED80_SIZE, want, file.get());
        for (size_t k = 0; k < got; ++k)
        {
            const double unscaled = Extended80ToDouble(chunk.data() + k * EXTENDED80_SIZE);
            const auto value = static_cast<float>(unscaled * m_slope + m_offset);
            if (factor <= 1)
            {
                m_samples.push_back(value);
                if (++sinceStep > step && gauge)
                {
                    gauge(++gaugeValue);
                    sinceStep = 0;
                }
            }
            else
                m_samples.insert(m_samples.end(), static_cast<size_t>(factor), value);
        }
        remaining -= static_cast<int64_t>(got);
        if (got < want)
            break; // the file shrank or could not be read: report it below
    }
    counter = GetSampleCount();
    return (remaining > 0 || partialSample) ? vgf::ERR_BUFFER_FILE_READ : vgf::RESULT_OK;
}

namespace
{
// Writes samples [begin, end) of a store, unscaled, as a complete buffer file at path
// through a temporary file in the same folder, so a failed write keeps the old file.
template <typename Iterator>
int WriteBufferFile(const wxString& path, Iterator begin, Iterator end, double slope, double offset)
{
    const wxString temporary = path + ".tmp";
    auto writer = CChannelFileWriter::Create(temporary);
    if (!writer)
        return vgf::ERR_OPEN_FILE_WRITE;
    for (Iterator it = begin; it != end; ++it)
        writer->WriteValue(Unscale(*it, slope, offset));
    if (!writer->Close() || !wxRenameFile(temporary, path, true))
    {
        wxRemoveFile(temporary);
        return vgf::ERR_OPEN_FILE_WRITE;
    }
    return vgf::RESULT_OK;
}
} // namespace

int CDataChannel::WriteChannelFile(const wxString& folder, bool onlyIfAbsent)
{
    const wxString path = BufferFilePath(folder);
    if (onlyIfAbsent && wxFileName::FileExists(path))
        return vgf::RESULT_OK;
    m_storeMatchesFile = false;
    m_decimation = 1;
    const int result = WriteBufferFile(path, m_samples.begin(), m_samples.end(), m_slope, m_offset);
    if (result == vgf::RESULT_OK && path == m_filePath)
        m_fileIncomplete = false;
    return result;
}

bool CDataChannel::SavesFromStore() const
{
    return m_fileIncomplete && !m_writer && static_cast<int64_t>(m_samples.size()) >= m_fileSamples;
}

bool CDataChannel::EncodeBufferFile(std::vector<uint8_t>& bytes) const
{
    try
    {
        bytes.resize(BUFFER_FILE_HEADER_SIZE + m_samples.size() * EXTENDED80_SIZE);
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
    PutBufferFileHeader(bytes.data());
    uint8_t* out = bytes.data() + BUFFER_FILE_HEADER_SIZE;
    for (const float v : m_samples)
    {
        DoubleToExtended80(Unscale(v, m_slope, m_offset), out);
        out += EXTENDED80_SIZE;
    }
    return true;
}

int CDataChannel::WriteRangeToFile(int first, int last, const wxString& path) const
{
    const auto [begin, end] = CropRange(m_samples.size(), first, last);
    return WriteBufferFile(path, m_samples.begin() + static_cast<ptrdiff_t>(begin),
                           m_samples.begin() + static_cast<ptrdiff_t>(end), m_slope, m_offset);
}

int CDataChannel::CropToRangeAndWrite(int first, int last, const wxString& folder)
{
    const auto [begin, end] = CropRange(m_samples.size(), first, last);
    const int result = WriteBufferFile(BufferFilePath(folder),
                                       m_samples.begin() + static_cast<ptrdiff_t>(begin),
                                       m_samples.begin() + static_cast<ptrdiff_t>(end), m_slope, m_offset);
    if (result != vgf::RESULT_OK)
        return result;
    m_decimation = 1;
    m_fileIncomplete = false;
    CropToRange(first, last);
    return vgf::RESULT_OK;
}

int CDataChannel::DownSampleAndWrite(int n, const wxString& folder)
{
    if (n < 1)
        return vgf::ERR_INVALID_POINT_COUNT;
    m_storeMatchesFile = false;
    // Every group of n samples becomes its mean; a shorter last group becomes its own
    // mean, so the end of the recording is not pulled towards zero.
    CSampleStore reduced;
    const size_t count = m_samples.size();
    reduced.reserve(count / static_cast<size_t>(n) + 1);
    for (size_t start = 0; start < count; start += static_cast<size_t>(n))
    {
        const size_t stop = std::min(count, start + static_cast<size_t>(n));
        double sum = 0.0;
        for (size_t i = start; i < stop; ++i)
            sum += m_samples[i];
        reduced.push_back(static_cast<float>(sum / static_cast<double>(stop - start)));
    }
    const int result = WriteBufferFile(BufferFilePath(folder), reduced.begin(), reduced.end(), m_slope, m_offset);
    if (result != vgf::RESULT_OK)
        return result;
    m_decimation = 1;
    m_fileIncomplete = false;
    m_samples.swap(reduced);
    return vgf::RESULT_OK;
}

// ---------------------------------------------------------------------------
// Recording

bool CDataChannel::FlushBufferFile()
{
    return !m_writer || m_writer->Flush();
}

int CDataChannel::GetBufferFileError() const
{
    return m_writer ? m_writer->Error() : m_fileError;
}

int64_t CDataChannel::GetBufferFileSampleCount() const
{
    const int64_t onDisk = m_writer ? m_writer->OnDisk() : m_fileSamples;
    return onDisk * std::max(m_decimation, 1);
}

int CDataChannel::OpenBufferFile(const wxString& folder)
{
    CloseBufferFile();
    m_decimation = 1;
    m_decimationCounter = 0;
    m_heldValue = 0.0f;
    m_filePath = BufferFilePath(folder);
    m_fileSamples = 0;
    m_fileIncomplete = false;
    m_fileError = 0;
    m_writer = CChannelFileWriter::Create(m_filePath);
    if (!m_writer)
    {
        // The recording goes on in memory; its samples are saved from the store.
        m_fileIncomplete = true;
        m_fileError = errno;
    }
    m_storeMatchesFile = m_writer && m_samples.empty() && m_holdingStore.empty();
    return m_writer ? vgf::RESULT_OK : vgf::ERR_OPEN_FILE_WRITE;
}

void CDataChannel::CloseBufferFile()
{
    if (m_writer)
    {
        m_writer->Close();
        m_writer.reset();
    }
}

void CDataChannel::SetupDisplayRing(int length, int mode)
{
    m_ringLength = std::max(length, 0);
    const size_t regions = mode > 1 ? 3 : 1;
    m_displayRing.resize(regions * static_cast<size_t>(m_ringLength) + 10, 0.0f);
    m_recordedCount = 0;
    m_holdState.store(HOLD_NONE, std::memory_order_release);
}

void CDataChannel::SeedDisplayRing(const CSampleStore& trace)
{
    m_recordedCount = 0;
    const size_t n = static_cast<size_t>(m_ringLength);
    const size_t m = std::min({n, trace.size(), m_displayRing.size()});
    const size_t first = std::min(n, m_displayRing.size()) - m;
    for (size_t k = 0; k < m; ++k)
        StoreRingSample(m_displayRing[first + k], trace[k]);
}

void CDataChannel::ExposeRecordingBuffers(std::span<CDisplayRing*> rings, std::span<CSampleStore*> stores)
{
    if (m_index < 0)
        return;
    const auto index = static_cast<size_t>(m_index);
    if (index < rings.size())
        rings[index] = &m_displayRing;
    if (index < stores.size())
        stores[index] = &m_samples;
}

void CDataChannel::ReleaseHoldingStore()
{
    m_samples.insert(m_samples.end(), m_holdingStore.begin(), m_holdingStore.end());
    m_holdingStore.clear();
    // The user-interface thread may have paused again meanwhile; then the pause stays.
    int32_t expected = HOLD_RELEASE;
    m_holdState.compare_exchange_strong(expected, HOLD_NONE, std::memory_order_acq_rel);
}

inline float CDataChannel::StoreRecorded(float value, const int& pos)
{
    const bool settled = m_recordedCount > m_settlingCount;
    const int32_t hold = m_holdState.load(std::memory_order_acquire);
    if (hold != HOLD_NONE)
    {
        if (settled)
            m_holdingStore.push_back(value);
        if (hold == HOLD_RELEASE)
            ReleaseHoldingStore();
    }
    else if (settled)
        m_samples.push_back(value);
    if (pos >= 0 && static_cast<size_t>(pos) < m_displayRing.size())
        StoreRingSample(m_displayRing[static_cast<size_t>(pos)], value);
    return value;
}

float CDataChannel::RecordSample(const float& raw, const int& pos)
{
    if (m_pendingSlope != m_slope || m_pendingOffset != m_offset) [[unlikely]]
        ApplyPendingCalibration();
    // Saturates: a long recording at a high rate must not wrap into "still settling".
    if (m_recordedCount < std::numeric_limits<int32_t>::max())
        ++m_recordedCount;
    if (m_recordedCount > m_settlingCount)
    {
        if (m_writer)
        {
            if (++m_decimationCounter >= m_decimation)
            {
                m_writer->WriteValue(raw);
                m_decimationCounter = 0;
                m_heldValue = raw;
            }
        }
        else
            m_heldValue = raw; // no buffer file: recording goes on into memory
    }
    return StoreRecorded(static_cast<float>(m_heldValue * m_slope + m_offset), pos);
}

namespace
{
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
// GCC 12's vector intrinsics start some results from an undefined vector and warn
// of it where they are inlined.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
// Eight samples at a time: the same products and sums in double as one at a time
// (separately rounded, no fused step), rounded to float alike. The count done.
__attribute__((target("avx512f,avx512dq,avx512vl,avx2"))) size_t ScaleEights(const float* in, size_t stride,
                                                                              size_t n, double slope, double offset,
                                                                              float* out)
{
    const __m512d s = _mm512_set1_pd(slope);
    const __m512d o = _mm512_set1_pd(offset);
    size_t j = 0;
    for (; j + 8 <= n; j += 8)
    {
        const __m512d d = _mm512_cvtps_pd(LoadEightStrided(in + j * stride, stride));
        _mm256_storeu_ps(out + j, _mm512_cvtpd_ps(_mm512_add_pd(_mm512_mul_pd(d, s), o)));
    }
    return j;
}
#pragma GCC diagnostic pop
#endif
} // namespace

void CDataChannel::ScaleSamples(const float* in, size_t stride, size_t n, double slope, double offset, float* out)
{
    size_t done = 0;
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    if (n >= 8 && vgf::HasAvx512())
        done = ScaleEights(in, stride, n, slope, offset, out);
#endif
    for (size_t j = done; j < n; ++j)
        out[j] = static_cast<float>(in[j * stride] * slope + offset);
}

float CDataChannel::RecordSamples(const float* raw, size_t stride, int count, int pos, int ringLength)
{
    auto next = [ringLength](int p) { return p + 1 >= ringLength ? 0 : p + 1; };
    float last = 0.0f;
    int k = 0;
    // One sample at a time while anything per sample is due: a new calibration, the
    // settling samples, a paused display, a decimating buffer file.
    while (k < count &&
           (m_pendingSlope != m_slope || m_pendingOffset != m_offset || m_recordedCount < m_settlingCount ||
            m_holdState.load(std::memory_order_acquire) != HOLD_NONE || (m_writer && m_decimation != 1)))
    {
        last = RecordSample(raw[static_cast<size_t>(k) * stride], pos);
        pos = next(pos);
        ++k;
    }
    if (k >= count)
        return last;

    // The rest in one pass over the values: each goes to the buffer file unscaled,
    // and scaled to the sample store and the display ring, in stretches that fit the
    // file's buffer and end at the end of the ring.
    const float* first = raw + static_cast<size_t>(k) * stride;
    const auto n = static_cast<size_t>(count - k);
    const double slope = m_slope;
    const double offset = m_offset;
    const size_t at = m_samples.size();
    m_samples.ResizeForOverwrite(at + n);
    float* out = m_samples.data() + at;
    float* ring = m_displayRing.data();
    const size_t ringSize = m_displayRing.size();
    // A position inside a ring that fits the display buffer (the usual case): whole
    // stretches up to the ring's end, with no test per sample. Otherwise each sample
    // is shown where its position lies inside the buffer.
    const bool wholeRing = pos >= 0 && pos < ringLength && static_cast<size_t>(ringLength) <= ringSize;
    // Everything the loop reads lives in its own locals: the stores into the samples
    // and the ring would otherwise make the compiler reload each of them per value.
    auto stretch = [stride, slope, offset, ring, ringSize, ringLength, &pos, &last](auto inRing, const float* in,
                                                                                  size_t count, float* stored) {
        int at = pos;
        ScaleSamples(in, stride, count, slope, offset, stored);
        for (size_t j = 0; j < count; ++j)
        {
            if constexpr (decltype(inRing)::value)
                StoreRingSample(ring[static_cast<size_t>(at) + j], stored[j]);
            else
            {
                if (at >= 0 && static_cast<size_t>(at) < ringSize)
                    StoreRingSample(ring[static_cast<size_t>(at)], stored[j]);
                at = at + 1 >= ringLength ? 0 : at + 1;
            }
        }
        if constexpr (decltype(inRing)::value)
            at = at + static_cast<int>(count) >= ringLength ? 0 : at + static_cast<int>(count);
        pos = at;
        last = count > 0 ? stored[count - 1] : 0.0f;
    };
    auto stretchTo = [&](const float* in, size_t count, float* stored) {
        if (wholeRing)
            stretch(std::true_type{}, in, count, stored);
        else
            stretch(std::false_type{}, in, count, stored);
    };
    for (size_t i = 0; i < n;)
    {
        size_t count = n - i;
        if (wholeRing)
            count = std::min(count, static_cast<size_t>(ringLength - pos));
        uint8_t* file = m_writer ? m_writer->Room(count) : nullptr;
        // The file's bytes first, in a pass of their own that runs eight values at a
        // time where it can; then the stored and shown values.
        if (file)
        {
            FloatsToExtended80(first + i * stride, stride, count, file);
            m_writer->Commit(count);
        }
        stretchTo(first + i * stride, count, out + i);
        i += count;
    }
    m_heldValue = first[(n - 1) * stride];
    m_recordedCount = static_cast<int32_t>(
        std::min<int64_t>(int64_t{m_recordedCount} + static_cast<int64_t>(n), std::numeric_limits<int32_t>::max()));
    return last;
}

float CDataChannel::Recalibrate(const float& raw, const int& pos)
{
    if (m_pendingSlope != m_slope || m_pendingOffset != m_offset) [[unlikely]]
        ApplyPendingCalibration();
    if (m_recordedCount < std::numeric_limits<int32_t>::max())
        ++m_recordedCount;
    return StoreRecorded(static_cast<float>(raw * m_slope + m_offset), pos);
}

float CDataChannel::StoreSweepSample(const float& raw, const int& pos, const int& base)
{
    const auto value = static_cast<float>(raw * m_slope + m_offset);
    const int64_t at = int64_t{pos} + base;
    if (at >= 0 && static_cast<uint64_t>(at) < m_displayRing.size())
        StoreRingSample(m_displayRing[static_cast<size_t>(at)], value);
    return value;
}

int CDataChannel::UpdateSweepAverage(int count, int pos, bool average)
{
    const size_t n = static_cast<size_t>(m_ringLength);
    if (n == 0 || m_displayRing.size() < (average ? 3 : 1) * n)
        return vgf::ERR_CHANNEL_INFO_UNAVAILABLE; // no sweep ring set up
    // Sweeps rewrite the store and go to the file unscaled from it.
    m_storeMatchesFile = false;
    const size_t m = static_cast<size_t>(std::clamp<int64_t>(count, 0, static_cast<int64_t>(n)));

    // The sweep's samples are the m ring positions before pos (the position the next
    // sample would take), oldest first; a sweep longer than the ring keeps its last N.
    const int64_t wrapped = ((int64_t{pos} % int64_t(n)) + int64_t(n)) % int64_t(n);
    size_t s = static_cast<size_t>((wrapped + int64_t(n) - int64_t(m)) % int64_t(n));
    auto next = [n](size_t p) { return p + 1 < n ? p + 1 : 0; };

    m_samples.resize(m);
    if (average)
    {
        const double divisor = static_cast<double>(m_sweepCount) + 1.0;
        for (size_t i = 0; i < m; ++i, s = next(s))
        {
            // Only this thread writes the ring: its own plain reads race with nothing.
            const float x = m_displayRing[n + s];
            float& sum = m_displayRing[2 * n + i];
            const float shown = m_sweepCount == 0 ? x : static_cast<float>((sum + x) / divisor);
            StoreRingSample(sum, m_sweepCount == 0 ? x : sum + x);
            StoreRingSample(m_displayRing[i], shown);
            m_samples[i] = shown;
        }
    }
    else
    {
        for (size_t i = 0; i < m; ++i, s = next(s))
            m_samples[i] = m_displayRing[s];
    }
    m_sweepCount = m_sweepCount == std::numeric_limits<int32_t>::max() ? 1 : m_sweepCount + 1;
    return WriteSweepToFile(average);
}

int CDataChannel::WriteSweepToFile(bool average)
{
    if (!m_writer)
        return vgf::RESULT_OK;
    // The averaged file always holds only the latest average.
    if (average && !m_writer->Restart())
        return vgf::ERR_OPEN_FILE_WRITE;
    m_decimationCounter = 0;
    for (float v : m_samples)
    {
        if (++m_decimationCounter >= m_decimation)
        {
            m_writer->WriteValue(Unscale(v, m_slope, m_offset));
            m_decimationCounter = 0;
        }
    }
    return m_writer->Failed() ? vgf::ERR_OPEN_FILE_WRITE : vgf::RESULT_OK;
}

void CDataChannel::ResetDisplayRing()
{
    m_displayRing.clear();
    m_recordedCount = 0;
}

int CDataChannel::FinishRecording()
{
    CDisplayRing().swap(m_displayRing);
    if (m_holdState.load(std::memory_order_acquire) != HOLD_NONE)
    {
        m_samples.insert(m_samples.end(), m_holdingStore.begin(), m_holdingStore.end());
        CSampleStore().swap(m_holdingStore);
        m_holdState.store(HOLD_NONE, std::memory_order_release);
    }
    int result = vgf::RESULT_OK;
    if (m_writer)
    {
        if (!m_writer->Close())
        {
            result = vgf::ERR_OPEN_FILE_WRITE;
            m_storeMatchesFile = false;
            m_fileIncomplete = true;
            m_fileError = m_writer->Error();
            m_fileSamples = m_writer->OnDisk();
        }
        else
            m_fileSamples = m_writer->Written();
        m_writer.reset();
    }
    return result;
}

bool CDataChannel::StoreMatchesBufferFile(const wxString& folder) const
{
    if (!m_storeMatchesFile || m_writer || m_decimation != 1 || m_filePath != BufferFilePath(folder) ||
        static_cast<int64_t>(m_samples.size()) != m_fileSamples)
        return false;
    // The file as it lies on disk: its header and exactly those samples.
    const wxULongLong size = wxFileName::GetSize(m_filePath);
    if (size == wxInvalidSize ||
        size != wxULongLong(static_cast<uint64_t>(BUFFER_FILE_HEADER_SIZE + m_fileSamples * EXTENDED80_SIZE)))
        return false;
    // The file holds a not-a-number as infinity: the block then takes the file's value.
    return std::none_of(m_samples.begin(), m_samples.end(), [](float v) { return std::isnan(v); });
}

int CDataChannel::SetDisplayDataSize(int& index)
{
    if (IsDiagnosticLogOn())
        WriteDiagnosticLog("CDataChannel::SetDisplayDataSize() entered\n");
    index = -1;
    const int result = FinishRecording();
    ClearData();
    if (IsDiagnosticLogOn())
        WriteDiagnosticLog("CDataChannel::SetDisplayDataSize() exit\n");
    return result;
}

void CDataChannel::PauseLiveDisplay()
{
    for (;;)
    {
        int32_t state = m_holdState.load(std::memory_order_acquire);
        if (state == HOLD_PAUSED)
            return;
        if (state == HOLD_NONE)
        {
            // The acquisition thread leaves the holding store alone while the state is 0.
            CSampleStore().swap(m_holdingStore);
            m_holdState.store(HOLD_PAUSED, std::memory_order_release);
            return;
        }
        // A release not yet taken: cancel it and keep what is held.
        if (m_holdState.compare_exchange_weak(state, HOLD_PAUSED, std::memory_order_acq_rel))
            return;
    }
}

void CDataChannel::ResumeLiveDisplay()
{
    int32_t expected = HOLD_PAUSED;
    m_holdState.compare_exchange_strong(expected, HOLD_RELEASE, std::memory_order_acq_rel);
}
