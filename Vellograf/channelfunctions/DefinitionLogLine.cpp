/*
 * Writes the first four parameters of a definition as one line of text, and sends it to the
 * diagnostic log only when that log is on, so the line is not built for nothing.
 */
#include "channelfunctions/DefinitionLogLine.h"

#include "analysis/CompChannelSettings.h"
#include "foundation/DiagnosticLog.h"

#include <charconv>

namespace
{
// "%f" whatever the user's locale.
wxString Fixed6(double value)
{
    // The largest double takes 309 digits, a sign, a point and six decimals, 317 characters in
    // all, so the buffer suffices. to_chars adds no terminating null, hence the explicit length.
    char buffer[400];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    return wxString::FromAscii(buffer, static_cast<size_t>(end.ptr - buffer));
}
} // namespace

wxString DefinitionLogLine(const wxString& dialogClass, const CCompChannelSettings& d)
{
    wxString line = dialogClass + wxS("::GetCompChSettingsFromDialog:");
    for (int k = 0; k < 4; ++k)
        line << wxString::Format(wxS(" param%d = "), k + 1) << Fixed6(d.m_parameters[k]);
    return line + wxS("\n");
}

void LogDefinitionReadBack(const wxString& dialogClass, const CCompChannelSettings& definition)
{
    if (IsDiagnosticLogOn())
        WriteDiagnosticLog(DefinitionLogLine(dialogClass, definition));
}
