#pragma once
// The short label of a channel number in channel lists and mark texts: "A"
// with the analog input's number from 1, "S" for an output, "D" for a digital
// input and "C" for a computed channel. Not translated.
#include <cstdint>

#include <wx/string.h>

wxString ChannelLabel(int32_t channel);
