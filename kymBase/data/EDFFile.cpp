#include "data/EDFFile.h"

#include <wx/filename.h>

#include <algorithm>

namespace
{
// A fixed-width header text as the library hands it over: 8-bit, blank padded.
wxString HeaderText(const char* text)
{
    wxString s(text, wxConvISO8859_1);
    s.Trim(true);
    return s;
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
    const wxScopedCharBuffer utf8 = path.utf8_str();
    if (edfopen_file_readonly(utf8.data(), &m_header, EDFLIB_DO_NOT_READ_ANNOTATIONS) != 0)
        return -1;
    m_open_header = &m_header;
    const wxULongLong size = wxFileName::GetSize(path);
    m_file_bytes = size == wxInvalidSize ? 0 : static_cast<int64_t>(size.GetValue());
    return 0;
}

void CEDFFile::Close()
{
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
    const double rate = static_cast<double>(m_open_header->signalparam[signal].smp_in_datarecord) *
                        static_cast<double>(EDFLIB_TIME_DIMENSION) /
                        static_cast<double>(m_open_header->datarecord_duration);
    return static_cast<int>(rate + 0.5);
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
