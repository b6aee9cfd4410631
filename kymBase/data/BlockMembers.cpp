// The block members of the zip data file: writing a block member by member,
// reading one member back into the block and its folder, reloading a block from
// its folder, writing a time range, and loading all blocks of an archive safely.
#include "data/BlockMembers.h"
#include "data/InflatedMember.h"
#include "data/ParallelZipMembers.h"
#include "data/ZipMemberStream.h"

#include "foundation/ByteOutputStream.h"
#include "foundation/CLocaleTextInputStream.h"
#include "foundation/CLocaleTextOutputStream.h"
#include "foundation/CheckedFile.h"
#include "foundation/CheckedFileOutputStream.h"
#include "foundation/DiagnosticLog.h"
#include "foundation/ErrorTexts.h"
#include "foundation/Extended80.h"
#include "foundation/MemoryClaim.h"
#include "foundation/ParallelFor.h"
#include "foundation/SharedConstants.h"

#include "foundation/Folders.h"

#include <wx/dir.h>
#include <wx/ffile.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/utils.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace
{
constexpr size_t COPY_CHUNK = 65536;
// Channel members are inflated in larger steps (fewer calls through the streams).
constexpr size_t MEMBER_CHUNK = size_t{1} << 18;
// The largest channel file a block can hold: header and 2^31 - 1 samples of 10 bytes.
constexpr uint64_t MAX_CHANNEL_FILE_BYTES = CDataChannel::BUFFER_FILE_HEADER_SIZE + uint64_t{INT32_MAX} * 10u;
constexpr uint64_t MAX_VIDEO_BYTES = uint64_t{16} << 30;
constexpr uint64_t MAX_DATA_TEXT_BYTES = uint64_t{4} << 30;

void Log(const wxString& text)
{
    if (IsDiagnosticLogOn())
        WriteDiagnosticLog(text);
}


// ---------------------------------------------------------------- writing members

template <typename Fill>
std::string MemberText(Fill&& fill)
{
    CByteOutputStream bytes;
    {
        wxCLocaleTextOutputStream out(bytes, wxEOL_DOS, wxConvUTF8);
        fill(out);
    }
    return bytes.TakeBytes();
}

int32_t WriteTextMember(wxZipOutputStream& zip, uint32_t& crc, const wxString& prefix, const wxString& name,
                        const std::string& text, const wxString& error)
{
    if (!CZipMemberStream::WriteWhole(zip, prefix + name, text.data(), text.size(), crc))
    {
        Log(error + prefix + name + "\n");
        return vgf::ERR_OPEN_FILE_WRITE;
    }
    return vgf::RESULT_OK;
}

// Copies a file of the folder into a member: 16 when the file does not open, 15 when
// the member cannot be written.
int32_t CopyFileMember(wxZipOutputStream& zip, uint32_t& crc, const wxString& prefix, const wxString& name,
                       const wxString& path, const wxString& error)
{
    wxFFile file(path, "rb");
    if (!file.IsOpened())
    {
        Log(error + path + "\n");
        return vgf::ERR_OPEN_FILE_READ;
    }
    file.Close();
    return CParallelZipMembers::CopyFile(zip, prefix + name, path, crc);
}

// The channel files of a folder, by name: only names the reader accepts ("CH%03d.dat").
std::vector<wxString> ChannelFiles(const wxString& folder)
{
    std::vector<wxString> names;
    wxDir dir(folder);
    if (!dir.IsOpened())
        return names;
    wxString name;
    for (bool more = dir.GetFirst(&name, "*" + CHANNEL_FILE_EXT, wxDIR_FILES); more; more = dir.GetNext(&name))
    {
        int32_t block = 0, channel = 0;
        CBlockMembers::EMember kind = CBlockMembers::MEMBER_NONE;
        wxString file;
        if (CBlockMembers::ParseMemberName("blk0/" + name, block, kind, file, channel) &&
            kind == CBlockMembers::MEMBER_CHANNEL)
            names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// ---------------------------------------------------------------- reading members

// Reads the rest of the member; false when it is larger than the limit or the stream
// reports an error (a damaged entry or a checksum the data does not match).
bool ReadAll(wxInputStream& in, uint64_t limit, std::string& out)
{
    out.clear();
    std::vector<char> buffer(COPY_CHUNK);
    for (;;)
    {
        in.Read(buffer.data(), buffer.size());
        const size_t n = in.LastRead();
        if (out.size() + n > limit)
            return false;
        out.append(buffer.data(), n);
        if (n == 0 || !in.IsOk())
            break;
    }
    return in.GetLastError() == wxSTREAM_EOF || in.GetLastError() == wxSTREAM_NO_ERROR;
}

// Writes a file of the folder through a temporary file beside it, so that a failed
// write leaves the old file. Fill gets the stream and answers false on failure.
template <typename Fill>
bool WriteFolderFile(const wxString& path, Fill&& fill)
{
    const wxString temporary = path + ".part";
    bool ok;
    {
        CCheckedFileOutputStream out(temporary, "wb");
        if (!out.IsOk())
            return false;
        ok = fill(static_cast<wxOutputStream&>(out)) && out.IsOk();
        ok = out.Close() && ok;
    }
    if (!ok || !wxRenameFile(temporary, path, true))
    {
        wxRemoveFile(temporary);
        return false;
    }
    return true;
}

bool WriteBytes(wxOutputStream& out, const std::string& bytes)
{
    out.Write(bytes.data(), bytes.size());
    return out.IsOk() && out.LastWrite() == bytes.size();
}

// Receives the bytes of a member as they are copied; false stops the copy (the
// bytes are damaged).
using CMemberSink = std::function<bool(const uint8_t* bytes, size_t n)>;

// Copies the rest of the member into a file of the folder, handing every chunk
// to `sink` too (when set) while it is in the cache. 16 when the file cannot be
// written; 29 when the member is damaged, larger than the limit or refused by the
// sink (no file is left).
int32_t CopyMemberToFile(wxInputStream& in, const wxString& path, uint64_t limit, const CMemberSink& sink = {})
{
    bool damaged = false;
    const bool written = WriteFolderFile(path, [&](wxOutputStream& out) {
        std::vector<uint8_t> buffer(sink ? MEMBER_CHUNK : COPY_CHUNK);
        uint64_t total = 0;
        for (;;)
        {
            in.Read(buffer.data(), buffer.size());
            const size_t n = in.LastRead();
            total += n;
            if (total > limit || (sink && n > 0 && !sink(buffer.data(), n)))
            {
                damaged = true;
                return false;
            }
            out.Write(buffer.data(), n);
            if (!out.IsOk())
                return false;
            if (n == 0 || !in.IsOk())
                break;
        }
        damaged = !(in.GetLastError() == wxSTREAM_EOF || in.GetLastError() == wxSTREAM_NO_ERROR);
        return !damaged;
    });
    if (damaged)
        return vgf::ERR_BUFFER_FILE_READ;
    return written ? vgf::RESULT_OK : vgf::ERR_OPEN_FILE_READ;
}

// A member whose bytes are not what the archive says (ChannelFileFault's form).
wxString DamagedMember()
{
    return _("is damaged: its bytes do not inflate to the length and CRC-32 that the archive gives.");
}

// The decimation factor of a channel file's header: its first four bytes, little-endian.
int32_t DecimationFactor(const uint8_t* header)
{
    return static_cast<int32_t>(uint32_t{header[0]} | uint32_t{header[1]} << 8 | uint32_t{header[2]} << 16 |
                                uint32_t{header[3]} << 24);
}

// What is wrong with a channel file of `length` bytes whose header gives
// `factor` (unused when the header is short), as the end of a sentence that
// starts with the member's name; empty when its layout holds.
wxString ChannelFileFault(uint64_t length, int32_t factor)
{
    constexpr uint64_t header = CDataChannel::BUFFER_FILE_HEADER_SIZE;
    if (length < header)
        return wxString::Format(_("holds %llu bytes, fewer than the %llu bytes of a channel file's header."),
                                static_cast<unsigned long long>(length), static_cast<unsigned long long>(header));
    if (factor < 1 || factor > CDataChannel::MAX_FILE_DECIMATION)
        return wxString::Format(_("gives %ld as its decimation factor (header bytes 1 to 4): it is not between 1 "
                                  "and %ld."),
                                static_cast<long>(factor), static_cast<long>(CDataChannel::MAX_FILE_DECIMATION));
    const uint64_t values = length - header;
    if (values % EXTENDED80_SIZE != 0)
        return wxString::Format(_("holds %llu bytes: after its %llu-byte header, %llu bytes are %llu samples of %d "
                                  "bytes and %llu bytes of a sample cut short."),
                                static_cast<unsigned long long>(length), static_cast<unsigned long long>(header),
                                static_cast<unsigned long long>(values),
                                static_cast<unsigned long long>(values / EXTENDED80_SIZE), EXTENDED80_SIZE,
                                static_cast<unsigned long long>(values % EXTENDED80_SIZE));
    return wxString();
}

// The same of a channel file the folder holds (an older form read back from there).
wxString ChannelFileFault(const wxString& path)
{
    wxLogNull quiet;
    wxFFile file(path, "rb");
    const wxFileOffset length = file.IsOpened() ? file.Length() : -1;
    if (length < 0)
        return wxString();
    uint8_t bytes[4] = {};
    const size_t got = file.Read(bytes, sizeof bytes);
    const int32_t factor = got == sizeof bytes ? DecimationFactor(bytes) : 0;
    return ChannelFileFault(static_cast<uint64_t>(length), factor);
}

// The samples of a channel file decoded as its bytes pass: the header's
// decimation factor checked, each 10-byte value scaled by the channel's
// calibration and stored, a value split between two pieces carried over. The
// result is the channel's own reader's, without reading the file a second time.
// When the file's length is known the samples are sized from it before a value
// is decoded and filled in place; else they are appended as they come.
class CChannelFileDecoder
{
public:
    // `length`: the file's length in bytes, or -1 when it is not known.
    CChannelFileDecoder(CDataChannel& channel, int64_t length)
        : m_channel(channel), m_slope(channel.GetSlope()), m_offset(channel.GetOffset()), m_length(length)
    {
        if (m_length < 0)
            m_values.reserve(VALUE_BATCH);
    }

    bool IsOutOfMemory() const { return m_out_of_memory; }
    // The header says a factor above 1: the channel's own reader reads such a file.
    bool IsOlderForm() const { return m_factor > 1; }
    // What is wrong with the file's layout (ChannelFileFault), once Take or Finish refused it.
    const wxString& GetFault() const { return m_fault; }

    // False for a header whose decimation factor no writer makes, a length that
    // is not a whole number of values, or samples beyond the machine's memory.
    bool Take(const uint8_t* bytes, size_t n)
    {
        m_taken += n;
        if (m_header_length < m_header.size())
        {
            const size_t take = std::min(n, m_header.size() - m_header_length);
            std::memcpy(m_header.data() + m_header_length, bytes, take);
            m_header_length += take;
            bytes += take;
            n -= take;
            if (m_header_length == m_header.size() && !BeginValues())
                return false;
        }
        // An older file with a factor above 1 is read back by the channel's reader.
        if (m_factor != 1 || n == 0)
            return true;
        if (m_out_of_memory)
            return false;
        if (m_carry_length > 0)
        {
            const size_t take = std::min(n, m_carry.size() - m_carry_length);
            std::memcpy(m_carry.data() + m_carry_length, bytes, take);
            m_carry_length += take;
            bytes += take;
            n -= take;
            if (m_carry_length < m_carry.size())
                return true;
            if (!Append(m_carry.data(), 1))
                return false;
            m_carry_length = 0;
        }
        const size_t whole = n / EXTENDED80_SIZE;
        if (!Append(bytes, whole))
            return false;
        bytes += whole * EXTENDED80_SIZE;
        n -= whole * EXTENDED80_SIZE;
        std::memcpy(m_carry.data(), bytes, n);
        m_carry_length = n;
        return true;
    }

    // After the last byte: 0, or 29 for a file shorter than its header, ending in
    // part of a value or short of its length. A factor above 1 reads the written
    // file of `folder` now.
    int32_t Finish(const wxString& folder)
    {
        if (!Flush())
            return vgf::ERR_INSUFFICIENT_MEMORY;
        if (m_header_length < m_header.size() || (m_factor == 1 && m_carry_length > 0) ||
            (m_samples != nullptr && m_decoded != m_count))
        {
            m_fault = ChannelFileFault(m_taken, m_factor);
            return vgf::ERR_BUFFER_FILE_READ;
        }
        if (m_factor == 1)
            return vgf::RESULT_OK;
        m_channel.ClearData();
        int count = 0;
        return m_channel.ReadChannelFile(folder, count);
    }

private:
    static constexpr size_t VALUE_BATCH = 4096;
    static constexpr size_t HEADER = CDataChannel::BUFFER_FILE_HEADER_SIZE;

    // The samples of a member of unknown length arrive as it is inflated, so
    // their memory is claimed as they come, a step at a time: a small member
    // that inflates to gigabytes stops at the memory the machine has, not after
    // taking it.
    static constexpr uint64_t CLAIM_STEP = uint64_t{16} << 20;

    // The header is complete: its factor checked and, for a file of known
    // length, the samples made room for.
    bool BeginValues()
    {
        m_factor = DecimationFactor(m_header.data());
        if (m_factor < 1 || m_factor > CDataChannel::MAX_FILE_DECIMATION)
        {
            m_fault = ChannelFileFault(m_length >= 0 ? static_cast<uint64_t>(m_length) : m_taken, m_factor);
            return false;
        }
        if (m_factor != 1 || m_length < 0)
            return true;
        const uint64_t values = static_cast<uint64_t>(m_length) - HEADER;
        if (values % EXTENDED80_SIZE != 0)
        {
            m_fault = ChannelFileFault(static_cast<uint64_t>(m_length), m_factor);
            return false;
        }
        m_count = static_cast<size_t>(values / EXTENDED80_SIZE);
        if (!m_claim.Claim(m_count * sizeof(float)))
        {
            m_out_of_memory = true;
            return false;
        }
        m_channel.GetSamplesForWriting().ResizeForOverwrite(m_count);
        m_samples = m_count > 0 ? m_channel.GetSamplesForWriting().data() : nullptr;
        return true;
    }

    // `n` whole values at `values`.
    bool Append(const uint8_t* values, size_t n)
    {
        if (m_length >= 0)
        {
            if (n > m_count - m_decoded)
                return false;
            float* const out = m_samples + m_decoded;
            for (size_t i = 0; i < n; ++i)
                out[i] = static_cast<float>(Extended80ToDouble(values + i * EXTENDED80_SIZE) * m_slope + m_offset);
            m_decoded += n;
            return true;
        }
        for (size_t i = 0; i < n; ++i)
        {
            m_values.push_back(Extended80ToDouble(values + i * EXTENDED80_SIZE) * m_slope + m_offset);
            if (m_values.size() == VALUE_BATCH && !Flush())
                return false;
        }
        return true;
    }

    // False when the samples would take more memory than the machine has.
    bool Flush()
    {
        if (m_out_of_memory)
            return false;
        if (m_values.empty())
            return true;
        const uint64_t needed = (static_cast<uint64_t>(m_channel.GetSampleCount()) + m_values.size()) * sizeof(float);
        const uint64_t deficit = needed > m_claim.GetBytes() ? needed - m_claim.GetBytes() : 0;
        // A whole step when it fits, else just what the samples need.
        if (deficit > 0 && !m_claim.Claim(std::max(CLAIM_STEP, deficit)) && !m_claim.Claim(deficit))
        {
            m_out_of_memory = true;
            return false;
        }
        m_channel.AppendValues(m_values.data(), static_cast<int>(m_values.size()));
        m_values.clear();
        return true;
    }

    CDataChannel& m_channel;
    const double m_slope;
    const double m_offset;
    const int64_t m_length;
    std::array<uint8_t, HEADER> m_header{};
    size_t m_header_length = 0;
    int32_t m_factor = 0;
    std::array<uint8_t, EXTENDED80_SIZE> m_carry{};
    size_t m_carry_length = 0;
    // Filled in place (known length).
    float* m_samples = nullptr;
    size_t m_count = 0;
    size_t m_decoded = 0;
    // Appended (unknown length).
    std::vector<double> m_values;
    CMemoryClaim m_claim;
    bool m_out_of_memory = false;
    uint64_t m_taken = 0;
    wxString m_fault;
};

// A channel member into its file `path` of `folder` and, when the block has a
// channel of that number, into the channel's samples in the same pass (the
// channel emptied first, and again on failure). Codes as CopyMemberToFile and the
// channel's reader. Touches nothing but the file and the channel: the members of
// an archive run through here side by side. `fault`, when given, receives what
// is wrong with a file whose layout does not hold (ChannelFileFault).
int32_t ReadChannelMember(wxInputStream& in, const wxString& folder, const wxString& path, CDataChannel* channel,
                          wxString* fault = nullptr)
{
    if (channel == nullptr)
        return CopyMemberToFile(in, path, MAX_CHANNEL_FILE_BYTES);
    channel->ClearData();
    CChannelFileDecoder decoder(*channel, -1);
    int32_t result = CopyMemberToFile(in, path, MAX_CHANNEL_FILE_BYTES,
                                      [&](const uint8_t* bytes, size_t n) { return decoder.Take(bytes, n); });
    if (result == vgf::RESULT_OK || decoder.IsOutOfMemory())
        result = decoder.Finish(folder);
    if (result != vgf::RESULT_OK)
    {
        channel->ClearData();
        if (fault != nullptr)
            *fault = !decoder.GetFault().empty() || result != vgf::ERR_BUFFER_FILE_READ ? decoder.GetFault()
                                                                                        : ChannelFileFault(path);
    }
    return result;
}

// The code of a member that did not stream through.
int32_t StreamedCode(CInflatedMember::EResult streamed)
{
    switch (streamed)
    {
    case CInflatedMember::INFLATED:
    case CInflatedMember::NOT_HANDLED: return vgf::RESULT_OK;
    case CInflatedMember::OUT_OF_MEMORY: return vgf::ERR_INSUFFICIENT_MEMORY;
    case CInflatedMember::DAMAGED: return vgf::ERR_BUFFER_FILE_READ;
    case CInflatedMember::READ_FAILED: return vgf::ERR_OPEN_FILE_READ;
    }
    return vgf::ERR_BUFFER_FILE_READ;
}

// A channel member inflated a piece at a time from the archive (CInflatedMember::
// Stream) and, when the block has a channel of that number, decoded into the
// channel's samples as the pieces pass: neither the member nor its compressed
// bytes are ever whole in memory, only the samples are, whatever the length. A
// channel's file in the usual form is not written into the folder: the archive
// holds it (`archived` says so, and the block keeps the member); anything else
// (no channel of that number, an older form) is written to `path`. Codes as
// ReadChannelMember; `handled` false when the member is the stream reader's
// (nothing done then).
int32_t DecodeChannelMember(const CArchiveFile& archive, const wxZipEntry& entry, const wxString& folder,
                            const wxString& path, CDataChannel* channel, bool& handled, bool& archived,
                            wxString& fault)
{
    handled = true;
    archived = false;
    CInflatedMember member;
    if (channel != nullptr)
    {
        channel->ClearData();
        CChannelFileDecoder decoder(*channel, entry.GetSize());
        const CInflatedMember::EResult streamed =
            member.Stream(archive, entry, MAX_CHANNEL_FILE_BYTES,
                          [&](const uint8_t* bytes, size_t n) { return decoder.Take(bytes, n) && !decoder.IsOlderForm(); });
        if (streamed == CInflatedMember::NOT_HANDLED)
        {
            handled = false;
            return vgf::RESULT_OK;
        }
        // An older form is written to the folder below and read from there.
        if (!decoder.IsOlderForm())
        {
            int32_t result = decoder.IsOutOfMemory() ? vgf::ERR_INSUFFICIENT_MEMORY : StreamedCode(streamed);
            if (result == vgf::RESULT_OK)
                result = decoder.Finish(folder);
            if (result == vgf::RESULT_OK)
                archived = true;
            else
            {
                channel->ClearData();
                fault = decoder.GetFault();
                if (fault.empty() && streamed == CInflatedMember::DAMAGED)
                    fault = DamagedMember();
            }
            return result;
        }
    }
    CInflatedMember::EResult streamed = CInflatedMember::DAMAGED;
    const bool written = WriteFolderFile(path, [&](wxOutputStream& out) {
        streamed = member.Stream(archive, entry, MAX_CHANNEL_FILE_BYTES, [&](const uint8_t* bytes, size_t n) {
            out.Write(bytes, n);
            return out.IsOk() && out.LastWrite() == n;
        });
        return streamed == CInflatedMember::INFLATED;
    });
    if (streamed == CInflatedMember::NOT_HANDLED)
    {
        handled = false;
        return vgf::RESULT_OK;
    }
    int32_t result = streamed != CInflatedMember::INFLATED ? StreamedCode(streamed)
                     : written                              ? vgf::RESULT_OK
                                                            : vgf::ERR_OPEN_FILE_READ;
    if (streamed == CInflatedMember::DAMAGED)
        fault = DamagedMember();
    if (result == vgf::RESULT_OK && channel != nullptr)
    {
        channel->ClearData();
        int read = 0;
        result = channel->ReadChannelFile(folder, read);
        if (result == vgf::ERR_BUFFER_FILE_READ)
            fault = ChannelFileFault(path);
    }
    if (result != vgf::RESULT_OK && channel != nullptr)
        channel->ClearData();
    return result;
}

// A text member: read whole (bounded), parsed through the C-locale text stream, then
// the folder's copy written from what was kept. 16 for a damaged or oversized
// member (nothing kept), 15 when the folder file cannot be written.
template <typename Parse, typename Write>
int32_t ReadTextMember(wxInputStream& zip, const wxString& path, Parse&& parse, Write&& write)
{
    std::string bytes;
    if (!ReadAll(zip, CBlockMembers::MAX_TEXT_MEMBER_BYTES, bytes))
        return vgf::ERR_OPEN_FILE_READ;
    {
        wxMemoryInputStream in(bytes.data(), bytes.size());
        wxCLocaleTextInputStream text(in, " \t", wxConvUTF8);
        parse(text);
    }
    const std::string out = MemberText(write);
    return WriteFolderFile(path, [&](wxOutputStream& o) { return WriteBytes(o, out); }) ? vgf::RESULT_OK
                                                                                        : vgf::ERR_OPEN_FILE_WRITE;
}

// Decimal digits only, no sign, no leading zero (except "0"), at most `digits` long.
bool ParseDecimal(const wxString& text, size_t digits, int64_t& value)
{
    if (text.empty() || text.length() > digits || (text.length() > 1 && text[0] == '0'))
        return false;
    value = 0;
    for (wxUniChar c : text)
    {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c.GetValue() - '0');
    }
    return true;
}

std::string SettingsBytes(const CAcquisitionSettings& settings, int32_t& result)
{
    CByteOutputStream bytes;
    result = settings.WriteSettings(bytes, -1.0, 0, 0);
    return bytes.TakeBytes();
}
} // namespace

// ====================================================================== names

bool CBlockMembers::IsBlockMemberName(const wxString& name)
{
    // Anything that mentions a block folder is the block reader's to accept or refuse.
    return name.Lower().Contains("blk");
}

bool CBlockMembers::ParseMemberName(const wxString& name, int32_t& block, EMember& kind, wxString& file,
                                    int32_t& channel)
{
    kind = MEMBER_NONE;
    channel = -1;
    if (!name.StartsWith("blk") || name.Contains("\\") || name.Contains(":") || name.Contains(wxString(wxUniChar(0))))
        return false;
    const size_t slash = name.find('/');
    if (slash == wxString::npos || name.find('/', slash + 1) != wxString::npos)
        return false;  // exactly one level: blk<N>/<member>
    int64_t n = 0;
    if (!ParseDecimal(name.substr(3, slash - 3), 5, n) || n >= MAX_BLOCKS)
        return false;
    file = name.substr(slash + 1);
    if (file == BLK_SETTING_FILE)
        kind = MEMBER_SETTINGS;
    else if (file == MARKS_FILE)
        kind = MEMBER_MARKS;
    else if (file == ARTIFACTS_FILE)
        kind = MEMBER_ARTIFACTS;
    else if (file == DATA_TXT_FILE)
        kind = MEMBER_DATA_TEXT;
    else if (file == VIDEO_FILE)
        kind = MEMBER_VIDEO;
    else if (file == VIDEOCAPTURE_FILE)
        kind = MEMBER_VIDEO_CAPTURE;
    else if (file == CGazePointData::BLOCK_MEMBER_FILE)
        kind = MEMBER_GAZEPOINT;
    else if (file.length() == 9 && file.StartsWith("CH") && file.EndsWith(CHANNEL_FILE_EXT))
    {
        const wxString digits = file.substr(2, 3);
        int64_t c = 0;
        bool ok = true;
        for (wxUniChar d : digits)
            ok = ok && d >= '0' && d <= '9';
        if (!ok)
            return false;
        for (wxUniChar d : digits)
            c = c * 10 + (d.GetValue() - '0');
        if (c >= BLOCK_CHANNEL_COUNT)
            return false;
        channel = static_cast<int32_t>(c);
        kind = MEMBER_CHANNEL;
    }
    else
        return false;
    block = static_cast<int32_t>(n);
    return true;
}

wxString CBlockMembers::Prefix(int32_t block)
{
    return wxString::Format("blk%d", block) + wxFileName::GetPathSeparator();
}

wxString CBlockMembers::FormatComment(uint32_t crc) { return wxString::Format("%u", crc); }

bool CBlockMembers::CheckComment(const wxString& comment, uint32_t crc)
{
    int64_t value = 0;
    if (!ParseDecimal(comment, 10, value) || value > int64_t{UINT32_MAX})
        return false;
    return static_cast<uint32_t>(value) == crc;
}

// ====================================================================== archived channel files

void CBlock::MoveWorkingFolder(const wxString& folder)
{
    if (m_archived_folder == m_working_folder)
        m_archived_folder = folder;
    m_working_folder = folder;
}

void CBlock::SetArchivedChannel(int32_t channel, CArchivedMember member)
{
    if (m_archived_folder != m_working_folder)
        m_archived_channels.clear();
    m_archived_folder = m_working_folder;
    m_archived_channels[channel] = std::move(member);
}

std::vector<std::pair<wxString, const CArchivedMember*>> CBlock::ChannelFileNames() const
{
    std::vector<std::pair<wxString, const CArchivedMember*>> names;
    if (m_working_folder.empty())
        return names;
    for (const wxString& name : ChannelFiles(m_working_folder))
        names.emplace_back(name, nullptr);
    // A file written into the folder since (a crop, a recalculation) wins over the archive.
    const size_t onDisk = names.size();
    if (m_archived_folder == m_working_folder)
        for (const auto& [channel, member] : m_archived_channels)
        {
            const wxString name = CDataChannel::BufferFileName(channel);
            if (std::none_of(names.begin(), names.begin() + static_cast<std::ptrdiff_t>(onDisk),
                             [&](const auto& named) { return named.first == name; }))
                names.emplace_back(name, &member);
        }
    std::sort(names.begin(), names.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return names;
}

int32_t CBlock::WriteArchivedChannelFiles()
{
    for (const auto& named : ChannelFileNames())
    {
        // Plain names, not a structured binding: the lambdas below capture them,
        // which clang 14 (the fuzz build's compiler) does not allow of a binding.
        const auto& name = named.first;
        const auto& archived = named.second;
        if (archived == nullptr)
            continue;
        // A piece at a time: a day's member is as large as the memory it would take.
        CInflatedMember member;
        CInflatedMember::EResult read = CInflatedMember::READ_FAILED;
        bool writeFailed = false;
        const bool written = WriteFolderFile(JoinPath(m_working_folder, name), [&](wxOutputStream& out) {
            read = member.Stream(*archived->archive, *archived->entry, MAX_CHANNEL_FILE_BYTES,
                                 [&](const uint8_t* bytes, size_t n) {
                                     out.Write(bytes, n);
                                     writeFailed = !out.IsOk() || out.LastWrite() != n;
                                     return !writeFailed;
                                 });
            return read == CInflatedMember::INFLATED;
        });
        if (writeFailed)
            return vgf::ERR_OPEN_FILE_WRITE;
        if (read == CInflatedMember::OUT_OF_MEMORY)
            return vgf::ERR_INSUFFICIENT_MEMORY;
        if (read == CInflatedMember::DAMAGED)
            return vgf::ERR_BUFFER_FILE_READ;
        if (read != CInflatedMember::INFLATED)
            return vgf::ERR_OPEN_FILE_READ;
        if (!written)
            return vgf::ERR_OPEN_FILE_WRITE;
    }
    // Every file is on the disk now: the archive is no longer needed.
    if (m_archived_folder == m_working_folder)
    {
        m_archived_channels.clear();
        wxLogNull quiet;
        wxRemoveFile(JoinPath(m_working_folder, CBlockMembers::ARCHIVED_CHANNELS_FILE));
    }
    return vgf::RESULT_OK;
}

int32_t CBlock::StoreEditsInFolder()
{
    if (m_working_folder.empty() || !wxFileName::DirExists(m_working_folder))
        return vgf::RESULT_OK;
    const std::string marks = MemberText([&](wxCLocaleTextOutputStream& out) { WriteMarks(out, m_marks, 0, 1); });
    const std::string artifacts =
        MemberText([&](wxCLocaleTextOutputStream& out) { WriteArtifacts(out, m_artifacts, 0, 1); });
    const auto write = [this](const wxString& name, const std::string& text) {
        return WriteFolderFile(JoinPath(m_working_folder, name), [&](wxOutputStream& o) { return WriteBytes(o, text); });
    };
    return write(MARKS_FILE, marks) && write(ARTIFACTS_FILE, artifacts) ? vgf::RESULT_OK : vgf::ERR_OPEN_FILE_WRITE;
}

// ---------------------------------------------------------------- the list of archived channel files

const wxString CBlockMembers::ARCHIVED_CHANNELS_FILE = wxT("archived_channels.txt");

namespace
{
constexpr const char* ARCHIVE_KEY = "ARCHIVE ";
constexpr const char* FILE_KEY = "FILE ";
// Far beyond the list of the most channels a block has.
constexpr uint64_t MAX_ARCHIVED_LIST_BYTES = 1u << 20;
} // namespace

bool CBlockMembers::WriteArchivedChannels(const wxString& folder, const CArchivedChannels& list)
{
    // The path is the rest of its line: one that holds a line end cannot be written.
    if (list.archive.empty() || list.archive.find_first_of("\r\n") != wxString::npos)
        return false;
    std::string text = ARCHIVE_KEY + list.archive.utf8_string() + "\r\n";
    for (const CArchivedChannelFile& file : list.files)
        text += FILE_KEY + file.name.utf8_string() + " " + std::to_string(file.crc) + " " + std::to_string(file.size) +
                "\r\n";
    return WriteFolderFile(JoinPath(folder, ARCHIVED_CHANNELS_FILE),
                           [&](wxOutputStream& out) { return WriteBytes(out, text); });
}

bool CBlockMembers::ReadArchivedChannels(const wxString& folder, CArchivedChannels& list)
{
    list = {};
    wxLogNull quiet;
    wxFFileInputStream in(JoinPath(folder, ARCHIVED_CHANNELS_FILE), "rb");
    std::string text;
    if (!in.IsOk() || !ReadAll(in, MAX_ARCHIVED_LIST_BYTES, text))
        return false;
    size_t at = 0;
    bool first = true;
    while (at < text.size())
    {
        size_t end = text.find('\n', at);
        if (end == std::string::npos)
            return false; // cut short
        std::string line = text.substr(at, end - at);
        at = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (first)
        {
            if (line.rfind(ARCHIVE_KEY, 0) != 0)
                return false;
            list.archive = wxString::FromUTF8(line.substr(std::strlen(ARCHIVE_KEY)));
            if (list.archive.empty() || !wxFileName(list.archive).IsAbsolute())
                return false;
            first = false;
            continue;
        }
        if (line.rfind(FILE_KEY, 0) != 0)
            return false;
        std::istringstream fields(line.substr(std::strlen(FILE_KEY)));
        std::string name, crc, size, more;
        fields >> name >> crc >> size;
        int64_t crcValue = 0, sizeValue = 0;
        int32_t block = 0, channel = -1;
        EMember kind = MEMBER_NONE;
        wxString member;
        if (!fields || (fields >> more) || !ParseDecimal(wxString::FromUTF8(crc), 10, crcValue) || crcValue > int64_t{UINT32_MAX} ||
            !ParseDecimal(wxString::FromUTF8(size), 18, sizeValue) || static_cast<uint64_t>(sizeValue) > MAX_CHANNEL_FILE_BYTES ||
            !ParseMemberName("blk0/" + wxString::FromUTF8(name), block, kind, member, channel) ||
            kind != MEMBER_CHANNEL)
            return false;
        list.files.push_back({member, static_cast<uint32_t>(crcValue), static_cast<uint64_t>(sizeValue)});
    }
    return !first;
}

std::vector<CArchivedMember> CBlockMembers::FindArchivedChannels(const CArchivedChannels& list)
{
    std::vector<CArchivedMember> found(list.files.size());
    wxLogNull quiet;
    const std::shared_ptr<const CArchiveFile> archive = CArchiveFile::Open(list.archive);
    wxFFileInputStream file(list.archive, "rb");
    if (!archive || !file.IsOk())
        return found;
    wxZipInputStream zip(file);
    size_t count = 0;
    for (std::unique_ptr<wxZipEntry> entry(zip.GetNextEntry()); entry && ++count <= MAX_MEMBERS;
         entry.reset(zip.GetNextEntry()))
    {
        int32_t block = 0, channel = -1;
        EMember kind = MEMBER_NONE;
        wxString name;
        if (!ParseMemberName(entry->GetInternalName(), block, kind, name, channel) || kind != MEMBER_CHANNEL ||
            entry->GetSize() < 0)
            continue;
        const std::shared_ptr<const wxZipEntry> shared(entry.release());
        for (size_t i = 0; i < list.files.size(); ++i)
            if (!found[i].entry && list.files[i].name == name && list.files[i].crc == shared->GetCrc() &&
                list.files[i].size == static_cast<uint64_t>(shared->GetSize()))
                found[i] = {archive, shared};
    }
    return found;
}

// ====================================================================== the block writer

int32_t CBlock::WriteDataToZippedFile(wxZipOutputStream& zip, const wxString& prefix, uint32_t& crc,
                                      const CStatusText& status)
{
    Log("CBlock::WriteDataToZippedFile: Enter \n");
    int32_t result = vgf::RESULT_OK;
    const std::string settings = SettingsBytes(m_acquisition_settings, result);
    if (result != vgf::RESULT_OK)
        return result;
    result = WriteTextMember(zip, crc, prefix, BLK_SETTING_FILE, settings,
                             "CBlock::WriteDataToZippedFile: Error opening Zip File :");
    if (result != vgf::RESULT_OK)
        return result;

    if (!m_working_folder.empty())
    {
        Log("CBlock::WriteDataToZippedFile: Save Channel Data \n");
        const auto files = ChannelFileNames();
        // The channel files are most of a save's work: they are deflated side by side
        // (those still in the archive they were opened from are copied as they are).
        std::vector<CParallelZipMembers::CJob> jobs;
        for (const auto& [name, archived] : files)
            jobs.push_back({prefix + name, JoinPath(m_working_folder, name), archived ? *archived : CArchivedMember{}});
        // A channel whose buffer file lacks samples (its disk filled while recording)
        // goes in from its store, which holds them all.
        for (const CDataChannel* channel : m_channels)
        {
            if (channel == nullptr || !channel->SavesFromStore())
                continue;
            const wxString member = prefix + CDataChannel::BufferFileName(channel->GetChannelIndex());
            auto job = std::find_if(jobs.begin(), jobs.end(), [&](const auto& j) { return j.memberName == member; });
            if (job == jobs.end())
                job = jobs.insert(std::upper_bound(jobs.begin(), jobs.end(), member,
                                                   [](const wxString& name, const auto& j) { return name < j.memberName; }),
                                  CParallelZipMembers::CJob{member, wxString(), CArchivedMember{}});
            job->archived = CArchivedMember{};
            job->make = [channel](std::vector<uint8_t>& bytes) { return channel->EncodeBufferFile(bytes); };
            job->makeSize = CDataChannel::BUFFER_FILE_HEADER_SIZE +
                            static_cast<uint64_t>(channel->GetSampleCount()) * EXTENDED80_SIZE;
        }
        result = CParallelZipMembers::Write(zip, jobs, crc, 0, CParallelZipMembers::MemoryBudget(),
                                            [&](const CParallelZipMembers::CJob& job) {
                                                if (status)
                                                    status(_("Saving") + " " + prefix + " " + _("Channel Data") +
                                                           ": " + job.memberName.AfterLast('/'));
                                                Log("CBlock::WriteDataToZippedFile: Save Channel Data:" +
                                                    job.memberName + "\n");
                                            });
        if (result != vgf::RESULT_OK)
        {
            Log("CBlock::WriteDataToZippedFile:1 Error writing channel data to Zip File :" + prefix + "\n");
            return result;
        }
        const wxString dataText = JoinPath(m_working_folder, DATA_TXT_FILE);
        if (files.empty() && wxFileName::FileExists(dataText))
        {
            result = CopyFileMember(zip, crc, prefix, DATA_TXT_FILE, dataText,
                                    "CBlock::WriteDataToZippedFile:2 Error opening Zip File :");
            if (result != vgf::RESULT_OK)
                return result;
        }
    }

    Log("CBlock::WriteDataToZippedFile: Save Mark Data \n");
    SortMarks(m_marks);
    result = WriteTextMember(zip, crc, prefix, MARKS_FILE,
                             MemberText([&](wxCLocaleTextOutputStream& out) { WriteMarks(out, m_marks, 0, 1); }),
                             "CBlock::WriteDataToZippedFile:3 Error writing mark to Zip File :");
    if (result != vgf::RESULT_OK)
        return result;
    result = WriteTextMember(
        zip, crc, prefix, ARTIFACTS_FILE,
        MemberText([&](wxCLocaleTextOutputStream& out) { WriteArtifacts(out, m_artifacts, 0, 1); }),
        "CBlock::WriteDataToZippedFile:3 Error writing artifact to Zip File :");
    if (result != vgf::RESULT_OK)
        return result;

    const wxString video = m_working_folder.empty() ? wxString() : JoinPath(m_working_folder, VIDEO_FILE);
    if (!video.empty() && wxFileName::FileExists(video))
    {
        Log("\t Save Video Data \n");
        result = CopyFileMember(zip, crc, prefix, VIDEO_FILE, video, "CBlock::WriteDataToZippedFile: video :");
        if (result == vgf::ERR_OPEN_FILE_WRITE)
            return result;
        result = WriteTextMember(
            zip, crc, prefix, VIDEOCAPTURE_FILE,
            MemberText([&](wxCLocaleTextOutputStream& out) { m_video_capture.WriteSettings(out); }),
            "CBlock::WriteDataToZippedFile: Error writing videocapture to Zip File :");
        if (result != vgf::RESULT_OK)
            return result;
    }
    // The gaze samples recorded with the block, with the settings they were taken under.
    if (!m_gaze_data.m_samples.empty() || m_gaze_data.m_start_time.IsValid())
    {
        result = WriteTextMember(
            zip, crc, prefix, CGazePointData::BLOCK_MEMBER_FILE,
            MemberText([&](wxCLocaleTextOutputStream& out) { m_gaze_data.WriteSettings(out, false); }),
            "CBlock::WriteDataToZippedFile: Error writing gaze data to Zip File :");
        if (result != vgf::RESULT_OK)
            return result;
    }
    Log("CBlock::WriteDataToZippedFile: Exit \n");
    return vgf::RESULT_OK;
}

// ====================================================================== the block reader

namespace
{
// The block's channel of that number; null when the settings name none (its
// file is then only extracted).
CDataChannel* FindChannel(CBlock& block, int32_t channelNumber)
{
    for (CDataChannel* c : block.GetChannels())
        if (c->GetChannelIndex() == channelNumber)
            return c;
    return nullptr;
}

// The status line, log line and gauge step of a channel read in `millis` ms.
void ReportChannelRead(const CBlock& block, int32_t channelNumber, long millis, const CProgressGauge& gauge,
                       const CStatusText& status)
{
    const wxString done = wxString::Format(_("Block %d: Done Reading Channel %ld time taken: %ld"),
                                           block.GetBlockNumber() + 1, static_cast<long>(channelNumber) + 1, millis);
    if (status)
        status(done);
    Log(done + "\n");
    const size_t channels = block.GetChannels().size();
    if (gauge && channels > 0)
        gauge(static_cast<int>(channelNumber * 100 / static_cast<int>(channels)));
}

long MillisSince(std::chrono::steady_clock::time_point start)
{
    return static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
}
} // namespace

int32_t CBlock::ReadDataFromZippedFile(wxZipInputStream& zip, const wxString& name, const wxString& folder,
                                       const CProgressGauge& gauge, const CStatusText& status)
{
    Log("CBlock::ReadDataFromZippedFile: Enter \t");
    int32_t number = 0, channelNumber = -1;
    CBlockMembers::EMember kind = CBlockMembers::MEMBER_NONE;
    wxString file;
    if (!CBlockMembers::ParseMemberName(name, number, kind, file, channelNumber))
    {
        Log(": refused member " + name + "\n");
        return vgf::ERR_INVALID_BLOCK;
    }
    if (!wxFileName::DirExists(folder) && !wxFileName::Mkdir(folder, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL))
        return vgf::ERR_CREATING_FOLDER;
    m_working_folder = folder;
    if (gauge)
        gauge(0);
    const int shown = m_block_number + 1;
    auto say = [&](const wxString& text) {
        if (status)
            status(text);
    };

    std::string bytes;
    switch (kind)
    {
    case CBlockMembers::MEMBER_SETTINGS:
    {
        Log(": Settings \t");
        say(wxString::Format(_("Reading Settings for Block %d"), shown));
        if (!ReadAll(zip, CBlockMembers::MAX_TEXT_MEMBER_BYTES, bytes))
            return vgf::ERR_OPEN_FILE_READ;
        {
            // The settings reader takes what it can of a header; the header's own
            // check of its channel count against the masks is a damaged member here.
            CAcquisitionSettings header;
            wxMemoryInputStream in(bytes.data(), bytes.size());
            const int32_t checked = header.ReadHeader(in);
            if (checked != vgf::RESULT_OK)
                return checked;
        }
        CAcquisitionSettings read;
        wxMemoryInputStream in(bytes.data(), bytes.size());
        const int32_t result = read.ReadSettings(in);
        if (result != vgf::RESULT_OK)
            return result;
        // A block's stimulator records are bound to no output: they stay as recorded.
        read.TakeOutputsAsWritten();
        if (!std::isfinite(read.GetSpeed()) || read.GetSpeed() <= 0.0)
            return vgf::ERR_NO_SAMPLING_RATE;  // a block without sampling rate
        if (read.GetPointCount() < 0)
            return vgf::ERR_INVALID_POINT_COUNT;
        read.m_calc_data_list = m_acquisition_settings.m_calc_data_list;
        int32_t largest = 0;
        for (const CDataChannel* channel : m_channels)
            largest = std::max(largest, channel->GetSampleCount());
        if (!m_channels.empty() && read.GetPointCount() < largest)
            read.SetPointCount(largest);
        int32_t written = vgf::RESULT_OK;
        const std::string text = SettingsBytes(read, written);
        if (written != vgf::RESULT_OK ||
            !WriteFolderFile(JoinPath(folder, BLK_SETTING_FILE), [&](wxOutputStream& out) { return WriteBytes(out, text); }))
            return vgf::ERR_OPEN_FILE_WRITE;
        m_acquisition_settings = read;
        CreateChannels();
        break;
    }
    case CBlockMembers::MEMBER_MARKS:
    {
        Log(": Mark \t");
        say(wxString::Format(_("Reading Marks for Block %d"), shown));
        // When the folder file cannot be written the marks stay in memory.
        const int32_t result = ReadTextMember(
            zip, JoinPath(folder, MARKS_FILE),
            [&](wxCLocaleTextInputStream& text) {
                CMarkList marks;
                ReadMarks(text, marks, m_block_number);
                SortMarks(marks);
                m_marks.swap(marks);
            },
            [&](wxCLocaleTextOutputStream& o) { WriteMarks(o, m_marks, 0, 1); });
        if (result != vgf::RESULT_OK)
            return result;
        break;
    }
    case CBlockMembers::MEMBER_ARTIFACTS:
    {
        Log(": Artifact \t");
        say(wxString::Format(_("Reading Artifacts for Block %d"), shown));
        const int32_t result = ReadTextMember(
            zip, JoinPath(folder, ARTIFACTS_FILE),
            [&](wxCLocaleTextInputStream& text) {
                CArtifactList artifacts;
                ReadArtifacts(text, artifacts);
                m_artifacts.swap(artifacts);
            },
            [&](wxCLocaleTextOutputStream& o) { WriteArtifacts(o, m_artifacts, 0, 1); });
        if (result != vgf::RESULT_OK)
            return result;
        break;
    }
    case CBlockMembers::MEMBER_DATA_TEXT:
    {
        Log(": Data \t");
        say(wxString::Format(_("Parsing Data for Block %d: Wait..."), shown));
        const int32_t entryCount = GetPointCount();
        const int32_t copied = CopyMemberToFile(zip, JoinPath(folder, DATA_TXT_FILE), MAX_DATA_TEXT_BYTES);
        if (copied != vgf::RESULT_OK)
            return copied;
        if (gauge)
            gauge(50);
        {
            wxFFileInputStream in(JoinPath(folder, DATA_TXT_FILE), "rb");
            if (!in.IsOk())
                return vgf::ERR_OPEN_FILE_READ;
            say(wxString::Format(_("Reading Header for Block %d:"), shown));
            CAcquisitionSettings header;
            header.ReadHeader(in);
            if (GetPointCount() < 0)
                SetPointCount(std::max(header.GetPointCount(), 0));
        }
        if (gauge)
            gauge(75);
        CreateChannels();
        if (gauge)
            gauge(0);
        say(wxString::Format(_("Reading Data for Block %d: %d points"), shown, entryCount));
        Log(": OnlineData \t");
        const int32_t result = ReadDataFiles(folder, gauge, -1);
        if (result != vgf::RESULT_OK)
            return result;
        break;
    }
    case CBlockMembers::MEMBER_CHANNEL:
    {
        Log(": ChannelData \t" + file + "\t");
        say(wxString::Format(_("Block %d: Copying "), shown) + file);
        CDataChannel* channel = FindChannel(*this, channelNumber);
        if (channel)
            say(wxString::Format(_("Block %d: Reading Channel %ld "), shown, static_cast<long>(channelNumber) + 1));
        const auto start = std::chrono::steady_clock::now();
        const int32_t result = ReadChannelMember(zip, folder, JoinPath(folder, file), channel);
        if (result != vgf::RESULT_OK)
            return result;
        if (channel)
            ReportChannelRead(*this, channelNumber, MillisSince(start), gauge, status);
        break;
    }
    case CBlockMembers::MEMBER_VIDEO:
    {
        Log(": Video Capture file \t");
        const int32_t copied = CopyMemberToFile(zip, JoinPath(folder, VIDEO_FILE), MAX_VIDEO_BYTES);
        if (copied != vgf::RESULT_OK)
            return copied;
        break;
    }
    case CBlockMembers::MEMBER_VIDEO_CAPTURE:
    {
        Log(": Video Capture Data \t");
        const int32_t result = ReadTextMember(
            zip, JoinPath(folder, VIDEOCAPTURE_FILE),
            [&](wxCLocaleTextInputStream& text) {
                CVideoCaptureData video;
                video.ReadSettings(text);
                m_video_capture = video;
            },
            [&](wxCLocaleTextOutputStream& o) { m_video_capture.WriteSettings(o); });
        if (result == vgf::ERR_OPEN_FILE_READ)
            return result;  // the folder copy is only a convenience
        break;
    }
    case CBlockMembers::MEMBER_GAZEPOINT:
    {
        Log(": Gaze Data \t");
        // The block's own samples; the user's settings come with the document's member.
        const int32_t result = ReadTextMember(
            zip, JoinPath(folder, CGazePointData::BLOCK_MEMBER_FILE),
            [&](wxCLocaleTextInputStream& text) { m_gaze_data.ReadSettings(text.GetInputStream(), nullptr); },
            [&](wxCLocaleTextOutputStream& o) { m_gaze_data.WriteSettings(o, false); });
        if (result == vgf::ERR_OPEN_FILE_READ)
            return result;
        break;
    }
    case CBlockMembers::MEMBER_NONE: break;
    }
    Log(": Exit \n");
    return vgf::RESULT_OK;
}

int32_t CBlock::ReadDataFiles(const wxString& folder, const CProgressGauge& gauge, int32_t mode)
{
    if (gauge)
    {
        gauge(1);
        gauge(2);
    }
    int display = mode;
    for (CDataChannel* channel : m_channels)
        channel->SetDisplayDataSize(display);
    if (mode >= 0 && display < 0)
        for (CDataChannel* channel : m_channels)
        {
            int again = display;
            channel->SetDisplayDataSize(again);
        }
    for (CComputedDataChannel& channel : m_computed_channels)
    {
        int again = display;
        channel.SetDisplayDataSize(again);
    }
    if (gauge)
        gauge(3);

    int32_t result = vgf::RESULT_OK;
    if (display < 0 && !m_channels.empty())
    {
        const wxString dataText = JoinPath(folder, DATA_TXT_FILE);
        if (wxFileName::FileExists(dataText))
        {
            wxFFileInputStream in(dataText, "rb");
            if (!in.IsOk())
                return vgf::ERR_OPEN_FILE_READ;
            CAcquisitionSettings header;
            header.ReadHeader(in);
            wxCLocaleTextInputStream text(in, " \t", wxConvUTF8);
            const int32_t frames = GetPointCount();
            const int64_t step = frames >= 1 ? std::max<int64_t>(frames / 10, 1) : 10000;
            int progress = frames >= 1 ? 0 : 0;
            bool more = true;
            for (int64_t f = 0; more && (frames < 1 || f < frames); ++f)
            {
                for (CDataChannel* channel : m_channels)
                {
                    const wxString word = text.ReadWord();
                    if (word.empty())
                    {
                        more = false;
                        break;
                    }
                    channel->AppendScaledValue(CLocaleStringToDouble(word, '.'));
                }
                if (gauge && f > 0 && f % step == 0)
                {
                    progress = frames >= 1 ? (progress + 6 > 99 ? 6 : progress + 6) : (progress + 1 > 99 ? 1 : progress + 1);
                    gauge(progress);
                }
                if (f >= CDataChannel::MAX_SAMPLE_COUNT - 1)
                    break;
            }
        }
        else
        {
            for (CDataChannel* channel : m_channels)
            {
                int count = 0;
                const int32_t read = channel->ReadChannelFile(folder, count, gauge);
                if (read != vgf::RESULT_OK && result == vgf::RESULT_OK)
                    result = read;
            }
        }
    }
    int32_t shortest = GetPointCount();
    for (const CDataChannel* channel : m_channels)
        shortest = std::min(shortest, channel->GetSampleCount());
    SetPointCount(std::max(shortest, 0));
    if (gauge)
        gauge(100);
    return result;
}

int32_t CBlock::ReloadFromFolder(const CProgressGauge& gauge, const wxString& folder, int32_t mode)
{
    if (gauge)
        gauge(0);
    // The folder's readers need every channel file on the disk.
    if (folder.empty() || folder == m_working_folder)
    {
        const int32_t written = WriteArchivedChannelFiles();
        if (written != vgf::RESULT_OK)
            return written;
    }
    if (!folder.empty())
        m_working_folder = folder;
    if (gauge)
        gauge(10);
    if (m_marks.empty())
    {
        wxFFileInputStream in(JoinPath(m_working_folder, MARKS_FILE), "rb");
        if (in.IsOk())
        {
            wxCLocaleTextInputStream text(in, " \t", wxConvUTF8);
            ReadMarks(text, m_marks, m_block_number);
            SortMarks(m_marks);
        }
    }
    if (gauge)
        gauge(20);
    return ReadDataFiles(m_working_folder, gauge, mode);
}

// ====================================================================== time range

int32_t CBlock::WriteSegmentToZippedFile(wxZipOutputStream& zip, const wxString& prefix, double& start,
                                         double& remaining, uint32_t& crc)
{
    const double rate = GetRate();
    const int32_t count = GetPointCount();
    const wxDateTime startTime = GetStartTime();
    const double duration = rate > 0.0 ? static_cast<double>(count) / rate - start : 0.0;
    const double first = std::clamp(std::trunc(start * rate), 0.0, static_cast<double>(count));
    const auto s = static_cast<int32_t>(std::isfinite(first) ? first : 0.0);
    int32_t e = count;
    if (remaining < duration)
    {
        const double end = std::trunc(s + remaining * rate);
        e = static_cast<int32_t>(std::clamp(std::isfinite(end) ? end : 0.0, static_cast<double>(s),
                                            static_cast<double>(count)));
    }
    SetPointCount(e - s);
    if (startTime.IsValid())
        m_acquisition_settings.SetStartTime(
            startTime + wxTimeSpan::Milliseconds(static_cast<wxLongLong_t>(std::trunc(start * 1000.0))));
    remaining -= duration;

    int32_t result = vgf::RESULT_OK;
    const std::string settings = SettingsBytes(m_acquisition_settings, result);
    if (result == vgf::RESULT_OK)
        result = WriteTextMember(zip, crc, prefix, BLK_SETTING_FILE, settings,
                                 "CBlock::WriteSegmentToZippedFile: Error opening Zip File :");
    if (result == vgf::RESULT_OK)
    {
        SortMarks(m_marks);
        result = WriteTextMember(
            zip, crc, prefix, MARKS_FILE,
            MemberText([&](wxCLocaleTextOutputStream& out) { WriteMarks(out, m_marks, s, 1); }),
            "CBlock::WriteSegmentToZippedFile: Error writing mark to Zip File :");
    }
    if (result == vgf::RESULT_OK)
        result = WriteTextMember(
            zip, crc, prefix, ARTIFACTS_FILE,
            MemberText([&](wxCLocaleTextOutputStream& out) { WriteArtifacts(out, m_artifacts, s, 1); }),
            "CBlock::WriteSegmentToZippedFile: Error writing artifact to Zip File :");
    // The gaze samples go with the segment whole: they are placed by wall-clock time,
    // so the segment's later start finds its own stretch of them.
    if (result == vgf::RESULT_OK && (!m_gaze_data.m_samples.empty() || m_gaze_data.m_start_time.IsValid()))
        result = WriteTextMember(
            zip, crc, prefix, CGazePointData::BLOCK_MEMBER_FILE,
            MemberText([&](wxCLocaleTextOutputStream& out) { m_gaze_data.WriteSettings(out, false); }),
            "CBlock::WriteSegmentToZippedFile: Error writing gaze data to Zip File :");
    if (result == vgf::RESULT_OK && !m_working_folder.empty())
    {
        const wxString dataText = JoinPath(m_working_folder, DATA_TXT_FILE);
        if (!wxFileName::FileExists(dataText))
        {
            for (const auto& [name, archived] : ChannelFileNames())
            {
                const CDataChannel* channel = nullptr;
                for (const CDataChannel* c : m_channels)
                    if (CDataChannel::BufferFileName(c->GetChannelIndex()) == name)
                        channel = c;
                if (channel == nullptr)
                    continue;  // only the block's own channels carry the range
                const wxString temporary = JoinPath(m_working_folder, name + ".segment");
                result = channel->WriteRangeToFile(s, e, temporary);
                if (result == vgf::RESULT_OK)
                    result = CopyFileMember(zip, crc, prefix, name, temporary,
                                            "CBlock::WriteSegmentToZippedFile: Error opening :");
                wxRemoveFile(temporary);
                if (result != vgf::RESULT_OK)
                    break;
            }
        }
        else
        {
            wxFFileInputStream in(dataText, "rb");
            if (!in.IsOk())
                result = vgf::ERR_OPEN_FILE_READ;
            else
            {
                wxCLocaleTextInputStream text(in, " \t", wxConvUTF8);
                wxString out;
                bool header = true, replaced = false;
                int64_t line = 0;
                for (;;)
                {
                    const wxString l = text.ReadLine();
                    if (l.empty() && in.Eof())
                        break;
                    if (header)
                    {
                        if (!replaced && l.Contains("NUM_CH_POINTS"))
                        {
                            out << "NUM_CH_POINTS  " << (e - s) << "\r\n";
                            replaced = true;
                        }
                        else
                            out << l << "\r\n";
                        header = !l.Contains("END_HEADER");
                    }
                    else
                    {
                        if (line >= s && line < e)
                            out << l << "\r\n";
                        ++line;
                    }
                }
                const wxScopedCharBuffer utf8 = out.utf8_str();
                result = WriteTextMember(zip, crc, prefix, DATA_TXT_FILE, std::string(utf8.data(), utf8.length()),
                                         "CBlock::WriteSegmentToZippedFile: Error writing data to Zip File :");
            }
        }
    }
    SetPointCount(count);
    m_acquisition_settings.SetStartTime(startTime);
    start = 0.0;
    return result;
}

// ====================================================================== whole archives

int32_t CBlockMembers::WriteBlocks(wxZipOutputStream& zip, const std::vector<CBlock*>& blocks, uint32_t& crc,
                                   const CStatusText& status)
{
    for (size_t n = 0; n < blocks.size(); ++n)
    {
        const int32_t result = blocks[n]->WriteDataToZippedFile(zip, Prefix(static_cast<int32_t>(n)), crc, status);
        if (result != vgf::RESULT_OK)
            return result;
    }
    return vgf::RESULT_OK;
}

int32_t CBlockMembers::SaveBlocks(const wxString& path, const std::vector<CBlock*>& blocks, const CStatusText& status)
{
    int32_t result = vgf::RESULT_OK;
    const bool saved = WriteFolderFile(path, [&](wxOutputStream& out) {
        wxZipOutputStream zip(out);
        uint32_t crc = 0;
        result = WriteBlocks(zip, blocks, crc, status);
        if (result != vgf::RESULT_OK)
            return false;
        zip.SetComment(FormatComment(crc));
        return zip.Close();
    });
    if (result != vgf::RESULT_OK)
        return result;
    return saved ? vgf::RESULT_OK : vgf::ERR_OPEN_FILE_WRITE;
}

namespace
{
wxString UniqueStagingFolder(const wxString& root)
{
    static std::atomic<unsigned> counter{0};
    for (;;)
    {
        const wxString folder =
            JoinPath(root, wxString::Format(".loading-%lu-%u", wxGetProcessId(), counter.fetch_add(1)));
        if (!wxFileName::DirExists(folder))
            return folder;
    }
}

bool RemoveTree(const wxString& folder)
{
    return !wxFileName::DirExists(folder) || wxFileName::Rmdir(folder, wxPATH_RMDIR_RECURSIVE);
}

CBlockLoadResult Fail(int32_t code, const wxString& detail)
{
    Log("CBlockMembers::LoadBlocks: " + detail + "\n");
    CBlockLoadResult failure;
    failure.code = code;
    failure.detail = detail;
    return failure;
}

// The failure with the write that caused it, when a checked file on this thread
// kept one since the last call.
CBlockLoadResult WithWriteFailure(CBlockLoadResult failure, const CCheckedFile::CFailure& written)
{
    failure.writeFailure = written.text;
    failure.writeError = written.error;
    return failure;
}

// A folder that could not be made, with the system's reason.
CBlockLoadResult FolderFailure(const wxString& folder, int error)
{
    CBlockLoadResult failure = Fail(vgf::ERR_CREATING_FOLDER, folder + ": cannot be made");
    if (error != 0)
    {
        failure.writeFailure = wxString::Format(_("Cannot make the folder %s: %s."), folder, wxSysErrorMsgStr(error));
        failure.writeError = error;
    }
    return failure;
}

// Moves the staged block folders over blockRoot/blk<N>; the folders they replace are
// kept aside until every move succeeded, and put back when one fails. The folder
// aside is made only when something is to be kept there.
bool CommitFolders(const wxString& staging, const wxString& root, size_t count)
{
    const wxString aside = JoinPath(staging, ".replaced");
    std::vector<wxString> movedAside, movedIn;
    bool ok = true;
    for (size_t n = 0; n < count && ok; ++n)
    {
        const wxString name = wxString::Format("blk%d", static_cast<int>(n));
        const wxString target = JoinPath(root, name);
        if (wxFileName::DirExists(target) || wxFileName::FileExists(target))
        {
            ok = (wxFileName::DirExists(aside) || wxFileName::Mkdir(aside, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL)) &&
                 wxRenameFile(target, JoinPath(aside, name), false);
            if (ok)
                movedAside.push_back(name);
        }
        if (ok)
        {
            ok = wxRenameFile(JoinPath(staging, name), target, false);
            if (ok)
                movedIn.push_back(name);
        }
    }
    if (!ok)
    {
        for (const wxString& name : movedIn)
            wxRenameFile(JoinPath(root, name), JoinPath(staging, name), false);
        for (const wxString& name : movedAside)
            wxRenameFile(JoinPath(aside, name), JoinPath(root, name), false);
    }
    return ok;
}
} // namespace

// One channel member of the archive being loaded: where it goes and how it went.
struct CBlockLoad::CChannelMember
{
    int32_t block;
    wxString name;
    int32_t channel;
    wxString folder;
    wxString target;
    std::unique_ptr<wxZipEntry> entry;
    CDataChannel* store = nullptr; // the block's channel of that number, if any
    long millis = 0;
    bool archived = false; // left in the archive, not written into the folder
    wxString fault = {};   // what is wrong with its layout, when that refused it
    CCheckedFile::CFailure written = {}; // the write into the folder that failed, if one did
};

CBlockLoad::CBlockLoad(const wxString& path, const wxString& blockRoot, const CProgressGauge& gauge,
                       const CStatusText& status, bool checkComment)
    : m_path(path), m_root(blockRoot), m_gauge(gauge), m_status(status), m_check_comment(checkComment)
{
}

CBlockLoad::~CBlockLoad()
{
    m_loaded.clear();
    if (!m_staging.empty())
    {
        wxLogNull quiet;
        RemoveTree(m_staging);
    }
}

bool CBlockLoad::Begin()
{
    wxFFileInputStream file(m_path, "rb");
    if (!file.IsOk())
    {
        m_failure = Fail(vgf::ERR_OPEN_FILE_READ, m_path + ": cannot be opened");
        return false;
    }
    // A folder that cannot be made is said with the system's reason (a full disk, say).
    wxLogNull quietFolders;
    errno = 0;
    if (!wxFileName::DirExists(m_root) && !wxFileName::Mkdir(m_root, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL))
    {
        m_failure = FolderFailure(m_root, errno);
        return false;
    }
    const wxString staging = UniqueStagingFolder(m_root);
    errno = 0;
    if (!wxFileName::Mkdir(staging, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL))
    {
        m_failure = FolderFailure(staging, errno);
        return false;
    }
    m_staging = staging;

    // Damage is reported through the result; the zip stream's own log messages would
    // only repeat it (as message boxes in the application).
    wxLogNull quiet;
    std::vector<std::vector<wxString>> seen;
    uint32_t crc = 0;
    CBlockLoadResult& failure = m_failure;
    {
        wxZipInputStream zip(file);
        size_t count = 0;
        for (std::unique_ptr<wxZipEntry> entry(zip.GetNextEntry()); entry; entry.reset(zip.GetNextEntry()))
        {
            if (++count > CBlockMembers::MAX_MEMBERS)
            {
                failure = Fail(vgf::ERR_OPEN_FILE_READ, m_path + ": more members than a recording has");
                break;
            }
            const wxString name = entry->GetInternalName();
            const wxString raw = entry->GetName(wxPATH_UNIX);
            if (!CBlockMembers::IsBlockMemberName(name) && !CBlockMembers::IsBlockMemberName(raw))
                continue;  // a document member
            int32_t n = 0, channel = -1;
            CBlockMembers::EMember kind = CBlockMembers::MEMBER_NONE;
            wxString member;
            if (name != raw || entry->IsDir() || !CBlockMembers::ParseMemberName(name, n, kind, member, channel))
            {
                failure = Fail(vgf::ERR_INVALID_BLOCK, raw + ": member name refused");
                break;
            }
            if (static_cast<size_t>(n) > m_loaded.size())
            {
                failure = Fail(vgf::ERR_INVALID_BLOCK, name + ": block number out of order");
                break;
            }
            if (static_cast<size_t>(n) == m_loaded.size())
            {
                if (kind != CBlockMembers::MEMBER_SETTINGS)
                {
                    failure = Fail(vgf::ERR_INVALID_BLOCK, name + ": block without settings first");
                    break;
                }
                m_loaded.push_back(std::make_unique<CBlock>(n));
                seen.emplace_back();
            }
            auto& names = seen[static_cast<size_t>(n)];
            if (std::find(names.begin(), names.end(), member) != names.end())
            {
                failure = Fail(vgf::ERR_INVALID_BLOCK, name + ": member given twice");
                break;
            }
            names.push_back(member);
            const wxString folder = JoinPath(staging, wxString::Format("blk%d", n));
            if (kind == CBlockMembers::MEMBER_CHANNEL)
            {
                // Inflating the channel files is most of an open: they are read
                // (file and samples) side by side once every name has passed.
                m_channels.push_back({n, name, channel, folder, JoinPath(folder, member),
                                      std::unique_ptr<wxZipEntry>(entry->Clone())});
                crc += entry->GetCrc();
                continue;
            }
            CCheckedFile::TakeLastFailureDetails();
            const int32_t result =
                m_loaded[static_cast<size_t>(n)]->ReadDataFromZippedFile(zip, name, folder, m_gauge, m_status);
            if (result != vgf::RESULT_OK)
            {
                failure = WithWriteFailure(Fail(result, name + ": " + GetErrorText(result).Strip(wxString::both)),
                                           CCheckedFile::TakeLastFailureDetails());
                break;
            }
            // A member read only in part (a checksum mismatch shows at its end) is damaged too.
            if (zip.GetLastError() == wxSTREAM_READ_ERROR)
            {
                failure = Fail(vgf::ERR_OPEN_FILE_READ, name + ": damaged member");
                break;
            }
            crc += entry->GetCrc();
        }
        if (failure.Ok())
        {
            if (zip.GetLastError() != wxSTREAM_EOF || count == 0)
                failure = Fail(vgf::ERR_OPEN_FILE_READ, m_path + ": not a complete zip archive");
            else if (m_check_comment && !CBlockMembers::CheckComment(zip.GetComment(), crc))
                failure = Fail(vgf::ERR_OPEN_FILE_READ, m_path + ": checksum total " +
                                                            CBlockMembers::FormatComment(crc) +
                                                            " does not match the comment");
        }
    }
    if (failure.Ok() && !m_channels.empty())
    {
        for (CChannelMember& member : m_channels)
            member.store = FindChannel(*m_loaded[static_cast<size_t>(member.block)], member.channel);
        if (m_status)
            m_status(_("Reading Channel Data"));
        // Read while the members are inflated, and kept open by the blocks (see
        // CArchiveFile). Not mapped: the pages of a mapping count in the
        // process's memory as they are read, the whole file by the end.
        m_archive = CArchiveFile::Open(m_path);
        if (!m_archive)
            failure = Fail(vgf::ERR_OPEN_FILE_READ, m_path + ": cannot be opened");
    }
    return failure.Ok();
}

size_t CBlockLoad::MostChannelsOfABlock() const
{
    std::map<int32_t, size_t> counts;
    size_t most = 0;
    for (const CChannelMember& member : m_channels)
        most = std::max(most, ++counts[member.block]);
    return most;
}

void CBlockLoad::InflateChannels()
{
    if (!m_failure.Ok() || m_channels.empty() || !m_archive)
        return;
    wxLogNull quiet;
    // Each channel's member is inflated and decoded into its samples (or written
    // to its file) on a worker; every worker touches only its own channel.
    std::vector<const wxZipEntry*> entries;
    for (CChannelMember& member : m_channels)
        entries.push_back(member.entry.get());
    const CArchiveFile& archive = *m_archive;
    // A member is inflated from start to end by one thread: with a member or two
    // more than there are cores, a few workers would inflate two in a row and the
    // open take twice as long. Up to twice the cores, each member has a thread of
    // its own and the cores share them.
    const size_t cores = UsableCores();
    const unsigned workers = static_cast<unsigned>(entries.size() <= 2 * cores ? entries.size() : cores);
    m_inflated = CParallelZipMembers::ForEachEntry(
        m_path, entries,
        [&](wxZipInputStream& in, size_t index) -> int32_t {
            CChannelMember& member = m_channels[index];
            const auto start = std::chrono::steady_clock::now();
            CCheckedFile::TakeLastFailureDetails();
            bool handled = false;
            int32_t read = DecodeChannelMember(archive, *member.entry, member.folder, member.target, member.store,
                                               handled, member.archived, member.fault);
            if (!handled)
            {
                read = ReadChannelMember(in, member.folder, member.target, member.store, &member.fault);
                // A member read only in part (a checksum mismatch shows at its end) is damaged too.
                if (read == vgf::RESULT_OK && in.GetLastError() == wxSTREAM_READ_ERROR)
                    read = vgf::ERR_OPEN_FILE_READ;
            }
            member.millis = MillisSince(start);
            if (read != vgf::RESULT_OK)
                member.written = CCheckedFile::TakeLastFailureDetails();
            return read;
        },
        m_inflate_failed, workers);
}

CBlockLoadResult CBlockLoad::Finish(std::vector<std::unique_ptr<CBlock>>& blocks)
{
    wxLogNull quiet;
    if (m_inflated != vgf::RESULT_OK && m_failure.Ok())
    {
        const CChannelMember& failed = m_channels[m_inflate_failed];
        m_failure = WithWriteFailure(
            Fail(m_inflated, failed.fault.empty()
                                 ? failed.name + ": " + GetErrorText(m_inflated).Strip(wxString::both)
                                 : wxString::Format(_("The member \"%s\" %s"), failed.name, failed.fault)),
            failed.written);
    }
    for (size_t i = 0; i < m_channels.size() && m_failure.Ok(); ++i)
        if (m_channels[i].store)
            ReportChannelRead(*m_loaded[static_cast<size_t>(m_channels[i].block)], m_channels[i].channel,
                              m_channels[i].millis, m_gauge, m_status);
    if (m_failure.Ok() && m_staging.empty())
        m_failure = Fail(vgf::ERR_OPEN_FILE_READ, m_path + ": not loaded");
    const wxString staging = std::exchange(m_staging, wxString());
    if (!m_failure.Ok())
    {
        m_loaded.clear();
        if (!staging.empty())
            RemoveTree(staging);
        return m_failure;
    }

    if (!CommitFolders(staging, m_root, m_loaded.size()))
    {
        RemoveTree(staging);
        m_failure = Fail(vgf::ERR_DELETING_FOLDER, m_root + ": block folders cannot be replaced");
        return m_failure;
    }
    RemoveTree(staging);
    for (size_t n = 0; n < m_loaded.size(); ++n)
    {
        CBlock& block = *m_loaded[n];
        block.SetWorkingFolder(JoinPath(m_root, wxString::Format("blk%d", static_cast<int>(n))));
        // Where a crash recovery finds the channel files the folder does not hold.
        CBlockMembers::CArchivedChannels list;
        wxFileName absolute(m_path);
        absolute.MakeAbsolute();
        list.archive = absolute.GetFullPath();
        for (CChannelMember& member : m_channels)
            if (member.archived && member.block == static_cast<int32_t>(n))
            {
                list.files.push_back({CDataChannel::BufferFileName(member.channel), member.entry->GetCrc(),
                                      static_cast<uint64_t>(member.entry->GetSize())});
                block.SetArchivedChannel(member.channel,
                                         {m_archive, std::shared_ptr<const wxZipEntry>(std::move(member.entry))});
            }
        if (!list.files.empty() && !CBlockMembers::WriteArchivedChannels(block.GetWorkingFolder(), list))
            Log("CBlockMembers::LoadBlocks: the list of archived channel files is not written: " +
                block.GetWorkingFolder() + "\n");
        int32_t shortest = block.GetPointCount();
        for (const CDataChannel* channel : block.GetChannels())
            shortest = std::min(shortest, channel->GetSampleCount());
        block.SetPointCount(std::max(shortest, 0));
    }
    blocks.swap(m_loaded);
    m_loaded.clear();
    return {};
}

CBlockLoadResult CBlockMembers::LoadBlocks(const wxString& path, const wxString& blockRoot,
                                           std::vector<std::unique_ptr<CBlock>>& blocks,
                                           const CProgressGauge& gauge, const CStatusText& status,
                                           bool checkComment)
{
    CBlockLoad load(path, blockRoot, gauge, status, checkComment);
    if (load.Begin())
        load.InflateChannels();
    return load.Finish(blocks);
}
