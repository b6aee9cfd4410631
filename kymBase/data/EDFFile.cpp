#include "data/EDFFile.h"

#include "data/EDFHeaderCheck.h"

#include <wx/filename.h>
#include <wx/intl.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
// A fixed-width header text as the library hands it over: 8-bit, blank padded.
wxString HeaderText(const char* text)
{
    wxString s(text, wxConvISO8859_1);
    s.Trim(true);
    return s;
}
// A header field holding a whole number, blank padded; -1 when it holds anything else.
int64_t HeaderNumber(const char* field, size_t width)
{
    std::string text(field, width);
    text.erase(text.find_last_not_of(' ') + 1);
    if (text.empty() || text.size() > 18 || text.find_first_not_of("0123456789") != std::string::npos)
        return -1;
    return std::strtoll(text.c_str(), nullptr, 10);
}

wxString Trimmed(const char* text, size_t width)
{
    return HeaderText(std::string(text, strnlen(text, width)).c_str());
}
} // namespace

CEDFFile::CEDFFile() = default;

CEDFFile::~CEDFFile()
{
    Close();
}

int CEDFFile::Open(const wxString& path)
{
    Close();
    m_open_error.clear();
    const wxScopedCharBuffer utf8 = path.utf8_str();
    if (edfopen_file_readonly(utf8.data(), &m_header, EDFLIB_DO_NOT_READ_ANNOTATIONS) != 0)
    {
        m_open_error = CEDFHeaderCheck::Describe(path, m_header.filetype);
        return -1;
    }
    m_open_header = &m_header;
    const wxULongLong size = wxFileName::GetSize(path);
    m_file_bytes = size == wxInvalidSize ? 0 : static_cast<int64_t>(size.GetValue());
    ConfirmRecordLayout(path);
    return 0;
}

void CEDFFile::ConfirmRecordLayout(const wxString& path)
{
    const edf_hdr_struct& h = *m_open_header;
    const bool bdf = h.filetype == EDFLIB_FILETYPE_BDF || h.filetype == EDFLIB_FILETYPE_BDFPLUS;
    const bool plus = h.filetype == EDFLIB_FILETYPE_EDFPLUS || h.filetype == EDFLIB_FILETYPE_BDFPLUS;
    if (h.filetype < 0 || h.edfsignals < 1 || h.edfsignals > EDFLIB_MAXSIGNALS || h.datarecords_in_file < 1)
        return;
    std::FILE* raw = std::fopen(path.utf8_str().data(), "rb");
    if (raw == nullptr)
        return;
    std::vector<char> header(256);
    int64_t ns = -1;
    if (std::fread(header.data(), 1, 256, raw) == 256)
        ns = HeaderNumber(header.data() + 252, 4);
    // Every signal takes 256 header bytes; the annotation signals come on top of the data signals.
    if (ns < h.edfsignals || ns > EDFLIB_MAXSIGNALS + 64 || HeaderNumber(header.data() + 184, 8) != 256 * (ns + 1) ||
        256 * (ns + 1) > m_file_bytes)
    {
        std::fclose(raw);
        return;
    }
    header.resize(static_cast<size_t>(256 * (ns + 1)));
    if (std::fread(header.data() + 256, 1, header.size() - 256, raw) != header.size() - 256)
    {
        std::fclose(raw);
        return;
    }
    m_sample_bytes = bdf ? 3 : 2;
    std::vector<SignalLayout> layout;
    int64_t offset = 0;
    bool agrees = true;
    for (int64_t i = 0; i < ns && agrees; ++i)
    {
        const char* label = header.data() + 256 + i * 16;
        const int64_t samples = HeaderNumber(header.data() + 256 + ns * 216 + i * 8, 8);
        agrees = samples >= 1 && samples <= 100000000;
        const bool annotation = plus && (std::memcmp(label, bdf ? "BDF Annotations " : "EDF Annotations ", 16) == 0);
        if (agrees && !annotation)
        {
            const size_t s = layout.size();
            const edf_param_struct* p = s < static_cast<size_t>(h.edfsignals) ? &h.signalparam[s] : nullptr;
            agrees = p != nullptr && p->smp_in_datarecord == samples &&
                     p->smp_in_file == samples * h.datarecords_in_file && p->dig_max > p->dig_min &&
                     Trimmed(label, 16) == Trimmed(p->label, sizeof p->label);
            if (agrees)
            {
                SignalLayout l;
                l.offset = offset;
                l.samples = static_cast<int>(samples);
                l.digital_min = p->dig_min;
                l.digital_max = p->dig_max;
                // The library's own scale, so that the values match its reads exactly.
                l.bit_value = (p->phys_max - p->phys_min) / static_cast<double>(p->dig_max - p->dig_min);
                l.digital_offset = p->phys_max / l.bit_value - p->dig_max;
                layout.push_back(l);
            }
        }
        offset += samples * m_sample_bytes;
    }
    const int64_t headerBytes = 256 * (ns + 1);
    agrees = agrees && static_cast<int>(layout.size()) == h.edfsignals && offset > 0 &&
             h.datarecords_in_file <= (m_file_bytes - headerBytes) / offset;
    if (!agrees)
    {
        std::fclose(raw);
        return;
    }
    m_raw = raw;
    m_layout = std::move(layout);
    m_header_bytes = headerBytes;
    m_record_bytes = offset;
    m_records = h.datarecords_in_file;
}

wxString CEDFFile::CheckImportable() const
{
    if (m_open_header == nullptr)
        return _("The file is not open.");
    const int signals = GetSignalCount();
    if (signals < 1)
        return _("The file holds annotations only: it has no signal to import.");
    // The header's counts come from outside: together they must fit into the
    // file, at two bytes a sample at least, before anything is sized by them.
    int64_t total = 0;
    for (int s = 0; s < signals; ++s)
    {
        const int64_t count = GetSamplesInFile(s);
        total += std::max<int64_t>(count, 0);
        if (count < 0 || total > m_file_bytes / 2)
            return wxString::Format(_("The header announces more samples (\"number of data records\" times the "
                                      "\"number of samples in each data record\" of signal %d, \"%s\") than the "
                                      "file holds."),
                                    s + 1, GetLabel(s));
        if (GetSampleRate(s) < 1)
            return wxString::Format(_("Signal %d (\"%s\") has %d samples in each data record of %g s: less than one "
                                      "sample a second (the header fields \"number of samples in each data record\" "
                                      "and \"duration of a data record\")."),
                                    s + 1, GetLabel(s), m_open_header->signalparam[s].smp_in_datarecord,
                                    static_cast<double>(m_open_header->datarecord_duration) /
                                        static_cast<double>(EDFLIB_TIME_DIMENSION));
    }
    return {};
}

int CEDFFile::GetSamplesPerRecord(int signal) const
{
    return HasRecordLayout() && IsSignal(signal) ? m_layout[static_cast<size_t>(signal)].samples : 0;
}

bool CEDFFile::ReadRecords(int64_t first, int64_t count, unsigned char* buffer)
{
    if (!HasRecordLayout() || first < 0 || count < 0 || count > m_records - first)
        return false;
    const auto bytes = static_cast<size_t>(count * m_record_bytes);
    return fseeko(m_raw, static_cast<off_t>(m_header_bytes + first * m_record_bytes), SEEK_SET) == 0 &&
           std::fread(buffer, 1, bytes, m_raw) == bytes;
}

void CEDFFile::Close()
{
    if (m_raw != nullptr)
        std::fclose(m_raw);
    m_raw = nullptr;
    m_layout.clear();
    if (m_open_header == nullptr)
        return;
    edfclose_file(m_open_header->handle);
    m_open_header = nullptr;
}

bool CEDFFile::IsSignal(int signal) const
{
    return m_open_header != nullptr && signal >= 0 && signal < m_open_header->edfsignals;
}

int CEDFFile::GetSignalCount() const
{
    return m_open_header == nullptr ? -1 : m_open_header->edfsignals;
}

int CEDFFile::GetSampleRate(int signal) const
{
    if (!IsSignal(signal) || m_open_header->datarecord_duration <= 0)
        return 1;
    return static_cast<int>(GetSignalRate(signal) + 0.5);
}

double CEDFFile::GetSignalRate(int signal) const
{
    if (!IsSignal(signal) || m_open_header->datarecord_duration <= 0)
        return 0.0;
    return static_cast<double>(m_open_header->signalparam[signal].smp_in_datarecord) *
           static_cast<double>(EDFLIB_TIME_DIMENSION) / static_cast<double>(m_open_header->datarecord_duration);
}

int64_t CEDFFile::GetSamplesInFile(int signal) const
{
    if (m_open_header == nullptr)
        return -1;
    const int signals = std::clamp(m_open_header->edfsignals, 0, EDFLIB_MAXSIGNALS);
    if (signal < 0)
    {
        int64_t largest = 0;
        for (int i = 0; i < signals; ++i)
            largest = std::max<int64_t>(largest, m_open_header->signalparam[i].smp_in_file);
        return largest;
    }
    if (signals == 0)
        return 1;
    // An index past the signals is the caller's mistake; it gets no memory beyond the header.
    return signal < signals ? m_open_header->signalparam[signal].smp_in_file : -1;
}

wxString CEDFFile::GetLabel(int signal) const
{
    return IsSignal(signal) ? HeaderText(m_open_header->signalparam[signal].label) : wxString();
}

wxString CEDFFile::GetPhysicalDimension(int signal) const
{
    return IsSignal(signal) ? HeaderText(m_open_header->signalparam[signal].physdimension) : wxString();
}

int CEDFFile::ReadPhysicalSamples(int signal, int count, double* buffer)
{
    if (m_open_header == nullptr)
        return -1;
    return edfread_physical_samples(m_open_header->handle, signal, count, buffer);
}
