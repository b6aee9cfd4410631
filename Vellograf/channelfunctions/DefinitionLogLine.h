#pragma once
// The diagnostic log line a set-up dialog writes after reading back into a
// definition: "<class>::GetCompChSettingsFromDialog: param1 = ... param4 = ...",
// six decimals in the C locale, so that logs compare across machines.
#include <wx/string.h>

class CCompChannelSettings;

// The line itself (ends with "\n").
wxString DefinitionLogLine(const wxString& dialogClass, const CCompChannelSettings& definition);
// Appends the line while the diagnostic log is on; nothing otherwise.
void LogDefinitionReadBack(const wxString& dialogClass, const CCompChannelSettings& definition);
