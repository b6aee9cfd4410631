#pragma once
// The ANT+ network key. It is never part of the program: the user enters it
// in the ANT+ device set-up, and it is kept in a file of its own in the
// working folder, readable by the user only. Without it the ANT+ devices are
// not offered for recording.
#include <array>
#include <cstdint>

#include <wx/string.h>

using AntNetworkKey = std::array<uint8_t, 8>;

// The key's file in the working folder.
constexpr const char* ANT_NETWORK_KEY_FILE = "antplus_network_key.txt";

// Reads eight bytes as 16 hexadecimal digits, optionally grouped by blanks,
// ':', '-' or ',' between whole bytes ("B9A521FBBD72C345", "B9 A5 21 FB BD 72
// C3 45"). False, with the key untouched and the reason in error, otherwise.
bool ParseAntNetworkKey(const wxString& text, AntNetworkKey& key, wxString& error);
// "B9 A5 21 FB BD 72 C3 45".
wxString FormatAntNetworkKey(const AntNetworkKey& key);

// The key stored in a folder; false (key untouched) when there is none or the
// file does not hold one.
bool LoadAntNetworkKey(const wxString& folder, AntNetworkKey& key);
// Stores the key in the folder (written to a temporary file and renamed over
// the old one); an empty text removes the stored key. 0, or 15 when the file
// could not be written.
int SaveAntNetworkKey(const wxString& folder, const wxString& text);
