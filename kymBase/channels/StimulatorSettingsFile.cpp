#include "channels/StimulatorSettingsFile.h"

#include <vector>

#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>

#include "channels/DacChannelSettings.h"
#include "channels/StimulatorModes.h"
#include "foundation/MemberLines.h"

namespace
{
// A file of one record with the most custom points a line may hold stays far
// below this; anything larger is not a stimulator settings file.
constexpr wxFileOffset LARGEST_FILE = 8 * 1024 * 1024;
// Fields of the parameter line after its key, and which of them are whole numbers
// (1-based) and which is the file name (free text).
constexpr size_t PARAMETER_FIELDS = 27;
constexpr size_t MODE_FIELD = 17;
constexpr size_t NAME_FIELD = 21;

bool IsIntField(size_t n) { return n == 11 || n == 12 || n == 17 || n == 18 || n == 25 || n == 26 || n == 27; }

// Checks the two lines before the record reads them: the reader takes what it can
// and puts defaults in for the rest, which would pass a truncated file off as a
// protocol. `mode` is the mode field as written.
StimulatorFileResult CheckLines(const wxString& text, int32_t& mode)
{
    std::vector<wxString> lines = SplitFields(text, wxT('\n'));
    size_t next = 0;
    auto take = [&lines, &next]() {
        wxString line = next < lines.size() ? lines[next] : wxString();
        ++next;
        if (line.EndsWith(wxS("\r")))
            line.RemoveLast();
        return line;
    };
    wxString line = take();
    std::vector<wxString> fields = SplitFields(line, wxT(':'));
    if (!fields.empty() && fields.front().Contains(wxS("DAC_CUSTOM_PARAMETERS")))
    {
        for (size_t i = 1; i < fields.size(); ++i)
        {
            double value = 0.0;
            if (!ParseMemberDouble(fields[i], value))
                return StimulatorFileResult::DAMAGED;
        }
        line = take();
        fields = SplitFields(line, wxT(':'));
    }
    if (fields.empty() || !fields.front().Contains(wxS("DAC_PARAMETERS")) ||
        fields.front().Contains(wxS("DAC_CUSTOM_PARAMETERS")) || fields.size() < PARAMETER_FIELDS + 1)
        return StimulatorFileResult::DAMAGED;
    for (size_t n = 1; n <= PARAMETER_FIELDS; ++n)
    {
        if (n == NAME_FIELD)
            continue;
        bool ok = false;
        if (IsIntField(n))
        {
            int32_t value = 0;
            ok = ParseMemberInt(fields[n], value);
            if (n == MODE_FIELD)
                mode = value;
        }
        else
        {
            double value = 0.0;
            ok = ParseMemberDouble(fields[n], value);
        }
        if (!ok)
            return StimulatorFileResult::DAMAGED;
    }
    return StimulatorFileResult::OK;
}

StimulatorFileResult ReadText(const wxString& path, wxString& text)
{
    wxLogNull quiet;
    wxFFile file;
    if (!wxFileName::FileExists(path) || !file.Open(path, wxS("rb")))
        return StimulatorFileResult::UNREADABLE;
    const wxFileOffset length = file.Length();
    if (length < 0)
        return StimulatorFileResult::UNREADABLE;
    if (length > LARGEST_FILE)
        return StimulatorFileResult::DAMAGED;
    std::vector<char> bytes(static_cast<size_t>(length));
    if (length > 0 && file.Read(bytes.data(), bytes.size()) != bytes.size())
        return StimulatorFileResult::UNREADABLE;
    text = wxString::FromUTF8(bytes.data(), bytes.size());
    // Bytes that are not UTF-8 give an empty text: no parameter line.
    return StimulatorFileResult::OK;
}
} // namespace

StimulatorFileResult ImportStimulatorSettings(const CDacChannelSettings& current, const wxString& path,
                                              CDacChannelSettings& imported)
{
    imported = current;
    wxString text;
    StimulatorFileResult result = ReadText(path, text);
    if (result != StimulatorFileResult::OK)
        return result;
    int32_t mode = -1;
    result = CheckLines(text, mode);
    if (result != StimulatorFileResult::OK)
        return result;
    if (!OffersStimulatorMode(static_cast<uint32_t>(current.m_capabilities.offeredModes), mode))
        return StimulatorFileResult::MODE_NOT_OFFERED;
    // Reading a parameter line sets the steps shared by every output: only a
    // protocol that is taken may change them.
    const float frequencyStep = CDacChannelSettings::GetFrequencyStep();
    const float amplitudeStep = CDacChannelSettings::GetAmplitudeStep();
    const float timeStep = CDacChannelSettings::GetTimeStep();
    CDacChannelSettings copy(current);
    if (!copy.LoadFile(path))
    {
        CDacChannelSettings::SetSteps(frequencyStep, amplitudeStep, timeStep);
        return StimulatorFileResult::UNREADABLE;
    }
    if (copy.m_mode != mode)
    {
        CDacChannelSettings::SetSteps(frequencyStep, amplitudeStep, timeStep);
        return StimulatorFileResult::DAMAGED;
    }
    imported = copy;
    return StimulatorFileResult::OK;
}

StimulatorFileResult ExportStimulatorSettings(const CDacChannelSettings& record, const wxString& path)
{
    return record.SaveFile(path) ? StimulatorFileResult::OK : StimulatorFileResult::WRITE_FAILED;
}

wxString StimulatorFileMessage(StimulatorFileResult result, const wxString& path)
{
    const wxString name = wxFileName(path).GetFullName();
    switch (result)
    {
    case StimulatorFileResult::OK: return wxString();
    case StimulatorFileResult::UNREADABLE:
        return wxString::Format(_("The stimulator settings file \"%s\" could not be read. The settings were not changed."),
                                name);
    case StimulatorFileResult::DAMAGED:
        return wxString::Format(
            _("\"%s\" is not a complete stimulator settings file. The settings were not changed."), name);
    case StimulatorFileResult::MODE_NOT_OFFERED:
        return _("Stimulator does not support the chosen protocol, unable to copy settings");
    case StimulatorFileResult::WRITE_FAILED:
        return wxString::Format(_("The stimulator settings could not be written to \"%s\"."), path);
    }
    return wxString();
}

bool IsStimulatorSettingsFileName(const wxString& name)
{
    return name.Lower().EndsWith(wxS(".kymstim")) && name.length() > 8;
}
