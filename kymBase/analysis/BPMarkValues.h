#pragma once
// Values that users type into mark texts during a blood-pressure recording, read back
// into a cycle's result row: barometric pressure ("Baro.P.= 755 mmHg"), the room
// temperature ("Temp.= 22.5°C:"), and numbered sensors ("Temp3= 36.6°C",
// "Act2= 5#"). Numbers are read in the C locale whatever the user's locale, and
// the degree sign is matched as the character U+00B0 of the text.
#include <wx/string.h>

#include <optional>
#include <vector>

// The number at the start of `text` as the C library's atof reads it in the C locale
// (leading blanks, optional sign, digits with "." and an exponent; trailing text
// ignored); none when the text does not start with a finite number.
std::optional<double> ReadLeadingNumber(const wxString& text);

// Sets row entries 112 to 136 from the keys found in `label` (the texts of the marks
// inside one cycle); an entry whose key does not occur keeps its value, so the caller
// carries the previous cycle's values in. A barometric or "Temp.=" key followed by
// no number leaves its entry; a numbered key followed by no number gives 0. The
// numbered "Temp1=" is read after "Temp.=" and wins. A row shorter than 137 entries
// is left alone.
void ReadBPMarkValues(const wxString& label, std::vector<double>& row);
