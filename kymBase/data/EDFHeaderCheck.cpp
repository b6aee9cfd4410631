#include "data/EDFHeaderCheck.h"

#include <edflib.h>
#include <wx/ffile.h>
#include <wx/intl.h>
#include <wx/log.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <vector>

namespace
{
constexpr size_t FIXED_HEADER_BYTES = 256;
constexpr size_t SIGNAL_HEADER_BYTES = 256;

// A header field's text as the user may read it in a message (non-printable
// bytes shown as "?", blanks at the end dropped, at most 40 characters).
wxString Shown(const std::string& text)
{
    std::string shown;
    for (char c : text)
        shown += (c >= 32 && c <= 126) ? c : '?';
    shown.erase(shown.find_last_not_of(' ') + 1);
    if (shown.size() > 40)
    {
        shown.resize(40);
        shown += "...";
    }
    return wxString::FromUTF8(shown);
}

bool Printable(const std::string& text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= 32 && c <= 126; });
}

std::string Trim(const std::string& text)
{
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// A whole number (an optional minus sign, then digits), blanks around it allowed.
std::optional<int64_t> WholeNumber(const std::string& field)
{
    const std::string text = Trim(field);
    const size_t digits = !text.empty() && text[0] == '-' ? 1 : 0;
    if (text.size() <= digits || text.size() > 18 || text.find_first_not_of("0123456789", digits) != std::string::npos)
        return std::nullopt;
    return std::strtoll(text.c_str(), nullptr, 10);
}

// A decimal number (sign, digits, at most one point), blanks around it allowed.
std::optional<double> DecimalNumber(const std::string& field)
{
    const std::string text = Trim(field);
    size_t at = !text.empty() && (text[0] == '-' || text[0] == '+') ? 1 : 0;
    bool digit = false, point = false;
    for (; at < text.size(); ++at)
    {
        if (text[at] >= '0' && text[at] <= '9')
            digit = true;
        else if (text[at] == '.' && !point)
            point = true;
        else
            return std::nullopt;
    }
    if (!digit)
        return std::nullopt;
    // Only digits, sign and point: the C library reads it the same in every locale.
    return std::strtod(text.c_str(), nullptr);
}

// "dd.mm.yy" or "hh.mm.ss": three pairs of digits with points between.
bool DottedTriple(const std::string& text)
{
    if (text.size() != 8 || text[2] != '.' || text[5] != '.')
        return false;
    for (size_t i : {0, 1, 3, 4, 6, 7})
        if (text[i] < '0' || text[i] > '9')
            return false;
    return true;
}

// The walk over one header, field by field, in the order the format lays them out.
class CHeaderWalk
{
public:
    CHeaderWalk(const std::string& header, int64_t fileBytes) : m_header(header), m_file_bytes(fileBytes) {}

    wxString Run()
    {
        if (m_header.size() < FIXED_HEADER_BYTES)
            return wxString::Format(_("The file holds %lld bytes: less than the 256 bytes of an EDF or BDF header."),
                                    static_cast<long long>(std::max<int64_t>(m_file_bytes, 0)));
        const std::string version = m_header.substr(0, 8);
        m_bdf = version == std::string("\xFF") + "BIOSEMI";
        if (!m_bdf && version != "0       ")
            return Fixed(_("version"), 0, 8, _("is neither \"0\" (EDF) nor \"BIOSEMI\" (BDF)"));
        const struct
        {
            const char* name;
            size_t offset, width;
        } fields[] = {{wxTRANSLATE("patient identification"), 8, 80},
                      {wxTRANSLATE("recording identification"), 88, 80},
                      {wxTRANSLATE("start date"), 168, 8},
                      {wxTRANSLATE("start time"), 176, 8},
                      {wxTRANSLATE("number of bytes in the header"), 184, 8},
                      {wxTRANSLATE("reserved"), 192, 44},
                      {wxTRANSLATE("number of data records"), 236, 8},
                      {wxTRANSLATE("duration of a data record"), 244, 8},
                      {wxTRANSLATE("number of signals"), 252, 4}};
        for (const auto& f : fields)
            if (!Printable(m_header.substr(f.offset, f.width)))
                return Fixed(wxGetTranslation(f.name), f.offset, f.width,
                             _("holds a character that is not printable ASCII"));
        if (!DottedTriple(m_header.substr(168, 8)))
            return Fixed(_("start date"), 168, 8, _("is not a date written dd.mm.yy"));
        if (!DottedTriple(m_header.substr(176, 8)))
            return Fixed(_("start time"), 176, 8, _("is not a time written hh.mm.ss"));
        const std::optional<int64_t> headerBytes = WholeNumber(m_header.substr(184, 8));
        if (!headerBytes)
            return Fixed(_("number of bytes in the header"), 184, 8, _("is not a whole number"));
        const std::string reserved = m_header.substr(192, 44);
        m_plus = reserved.rfind(m_bdf ? "BDF+" : "EDF+", 0) == 0;
        if (m_plus && reserved.compare(4, 1, "D") == 0)
            return Fixed(_("reserved"), 192, 44,
                         _("marks a discontinuous recording (\"+D\"), which cannot be imported"));
        const std::optional<int64_t> records = WholeNumber(m_header.substr(236, 8));
        if (!records)
            return Fixed(_("number of data records"), 236, 8, _("is not a whole number"));
        if (*records < 1)
            return Fixed(_("number of data records"), 236, 8, _("is not above 0"));
        const std::optional<double> duration = DecimalNumber(m_header.substr(244, 8));
        if (!duration)
            return Fixed(_("duration of a data record"), 244, 8, _("is not a number of seconds"));
        // EDFlib takes no record of no duration either (it says only "format error").
        if (!(*duration > 0.0))
            return Fixed(_("duration of a data record"), 244, 8, _("is not a positive number of seconds"));
        const std::optional<int64_t> ns = WholeNumber(m_header.substr(252, 4));
        if (!ns)
            return Fixed(_("number of signals"), 252, 4, _("is not a whole number"));
        if (*ns < 1 || *ns > EDFLIB_MAXSIGNALS)
            return Fixed(_("number of signals"), 252, 4,
                         wxString::Format(_("is not between 1 and %d"), EDFLIB_MAXSIGNALS));
        m_signals = static_cast<size_t>(*ns);
        const auto needed = static_cast<int64_t>(FIXED_HEADER_BYTES + SIGNAL_HEADER_BYTES * m_signals);
        if (*headerBytes != needed)
            return Fixed(_("number of bytes in the header"), 184, 8,
                         wxString::Format(_("does not match the %zu signals, which need %lld bytes"), m_signals,
                                          static_cast<long long>(needed)));
        if (m_file_bytes < needed || static_cast<int64_t>(m_header.size()) < needed)
            return wxString::Format(_("The file ends inside the headers of its %zu signals (%lld bytes of %lld)."),
                                    m_signals, static_cast<long long>(m_file_bytes), static_cast<long long>(needed));
        if (const wxString fault = SignalFields(); !fault.empty())
            return fault;
        const int64_t bytesPerSample = m_bdf ? 3 : 2;
        int64_t recordBytes = 0;
        for (int64_t samples : m_samples)
            recordBytes += samples * bytesPerSample;
        if (*records > (INT64_MAX - needed) / std::max<int64_t>(recordBytes, 1))
            return Fixed(_("number of data records"), 236, 8, _("is far larger than any file"));
        const int64_t expected = needed + *records * recordBytes;
        if (m_file_bytes != expected)
            return wxString::Format(_("The file holds %lld bytes, but its header (\"number of data records\" %lld "
                                      "of %lld bytes each) announces %lld."),
                                    static_cast<long long>(m_file_bytes), static_cast<long long>(*records),
                                    static_cast<long long>(recordBytes), static_cast<long long>(expected));
        return {};
    }

private:
    // A field of the first 256 bytes: its name, its bytes (counted from 1), what it holds.
    wxString Fixed(const wxString& name, size_t offset, size_t width, const wxString& fault) const
    {
        return wxString::Format(_("The header field \"%s\" (bytes %zu to %zu) holds \"%s\": it %s."), name, offset + 1,
                                offset + width, Shown(m_header.substr(offset, width)), fault);
    }

    wxString Signal(const wxString& name, size_t signal, const std::string& value, const wxString& fault) const
    {
        return wxString::Format(_("The header field \"%s\" of signal %zu (\"%s\") holds \"%s\": it %s."), name,
                                signal + 1, Shown(m_header.substr(FIXED_HEADER_BYTES + signal * 16, 16)),
                                Shown(value), fault);
    }

    wxString SignalFields()
    {
        const struct
        {
            const char* name;
            size_t width;
        } fields[] = {{wxTRANSLATE("label"), 16},
                      {wxTRANSLATE("transducer type"), 80},
                      {wxTRANSLATE("physical dimension"), 8},
                      {wxTRANSLATE("physical minimum"), 8},
                      {wxTRANSLATE("physical maximum"), 8},
                      {wxTRANSLATE("digital minimum"), 8},
                      {wxTRANSLATE("digital maximum"), 8},
                      {wxTRANSLATE("prefiltering"), 80},
                      {wxTRANSLATE("number of samples in each data record"), 8},
                      {wxTRANSLATE("reserved"), 32}};
        const int64_t lowest = m_bdf ? -8388608 : -32768;
        const int64_t highest = m_bdf ? 8388607 : 32767;
        std::vector<double> physicalMinimum(m_signals);
        std::vector<int64_t> digitalMinimum(m_signals);
        m_samples.assign(m_signals, 0);
        bool annotations = false;
        size_t offset = FIXED_HEADER_BYTES;
        for (const auto& f : fields)
        {
            const wxString name = wxGetTranslation(f.name);
            const std::string field = f.name;
            for (size_t s = 0; s < m_signals; ++s, offset += f.width)
            {
                const std::string value = m_header.substr(offset, f.width);
                if (!Printable(value))
                    return Signal(name, s, value, _("holds a character that is not printable ASCII"));
                if (field == "label" && m_plus && Trim(value) == (m_bdf ? "BDF Annotations" : "EDF Annotations"))
                    annotations = true;
                if (field == "physical minimum" || field == "physical maximum")
                {
                    const std::optional<double> number = DecimalNumber(value);
                    if (!number)
                        return Signal(name, s, value, _("is not a number"));
                    if (field == "physical minimum")
                        physicalMinimum[s] = *number;
                    else if (*number == physicalMinimum[s])
                        return Signal(name, s, value, _("equals the physical minimum"));
                }
                else if (field == "digital minimum" || field == "digital maximum")
                {
                    const std::optional<int64_t> number = WholeNumber(value);
                    if (!number)
                        return Signal(name, s, value, _("is not a whole number"));
                    if (*number < lowest || *number > highest)
                        return Signal(name, s, value,
                                      wxString::Format(_("lies outside %lld to %lld"), static_cast<long long>(lowest),
                                                       static_cast<long long>(highest)));
                    if (field == "digital minimum")
                        digitalMinimum[s] = *number;
                    else if (*number <= digitalMinimum[s])
                        return Signal(name, s, value, _("is not above the digital minimum"));
                }
                else if (field == "number of samples in each data record")
                {
                    const std::optional<int64_t> number = WholeNumber(value);
                    if (!number)
                        return Signal(name, s, value, _("is not a whole number"));
                    if (*number < 1)
                        return Signal(name, s, value, _("is not above 0"));
                    m_samples[s] = *number;
                }
            }
        }
        if (m_plus && !annotations)
            return wxString::Format(_("The header field \"reserved\" (bytes 193 to 236) says %s, but no signal is "
                                      "labelled \"%s\"."),
                                    m_bdf ? "BDF+" : "EDF+", m_bdf ? "BDF Annotations" : "EDF Annotations");
        return {};
    }

    const std::string& m_header;
    const int64_t m_file_bytes;
    bool m_bdf = false;
    bool m_plus = false;
    size_t m_signals = 0;
    std::vector<int64_t> m_samples;
};
} // namespace

wxString CEDFHeaderCheck::FindFault(const std::string& header, int64_t fileBytes)
{
    return CHeaderWalk(header, fileBytes).Run();
}

wxString CEDFHeaderCheck::LibraryErrorText(int libraryError)
{
    switch (libraryError)
    {
    case EDFLIB_NO_SUCH_FILE_OR_DIRECTORY:
        return _("The file cannot be opened.");
    case EDFLIB_FILE_READ_ERROR:
        return _("The file cannot be read.");
    case EDFLIB_FILE_IS_DISCONTINUOUS:
        return _("The recording is discontinuous (EDF+D or BDF+D), which cannot be imported.");
    case EDFLIB_NUMBER_OF_SIGNALS_INVALID:
        return _("The number of signals of the file is not valid.");
    case EDFLIB_MALLOC_ERROR:
        return _("There is not enough memory to open the file.");
    case EDFLIB_MAXFILES_REACHED:
    case EDFLIB_FILE_ALREADY_OPENED:
        return _("Too many EDF files are open at once; close one and try again.");
    default:
        return wxString::Format(_("The file does not follow the EDF or BDF format (EDFlib error %d)."),
                                libraryError);
    }
}

wxString CEDFHeaderCheck::Describe(const wxString& path, int libraryError)
{
    std::string header;
    int64_t fileBytes = 0;
    {
        wxLogNull quiet; // a file that does not open is told by the library's reason
        wxFFile file(path, "rb");
        if (file.IsOpened())
        {
            fileBytes = file.Length();
            // The fixed part first, then as many signal headers as it announces (at most the limit).
            header.resize(FIXED_HEADER_BYTES);
            header.resize(file.Read(header.data(), header.size()));
            const std::optional<int64_t> ns =
                header.size() == FIXED_HEADER_BYTES ? WholeNumber(header.substr(252, 4)) : std::nullopt;
            if (ns && *ns >= 1 && *ns <= EDFLIB_MAXSIGNALS)
            {
                std::string signals(static_cast<size_t>(*ns) * SIGNAL_HEADER_BYTES, '\0');
                signals.resize(file.Read(signals.data(), signals.size()));
                header += signals;
            }
        }
        else
            return LibraryErrorText(libraryError);
    }
    const wxString fault = FindFault(header, fileBytes);
    return fault.empty() ? LibraryErrorText(libraryError) : fault;
}
