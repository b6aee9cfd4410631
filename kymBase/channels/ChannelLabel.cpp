#include "channels/ChannelLabel.h"

wxString ChannelLabel(int32_t channel)
{
    // Outputs from 65, digital inputs from 96, computed channels from 128.
    if (channel < 65)
        return wxString::Format(wxS("A%d"), channel + 1);
    if (channel < 96)
        return wxString::Format(wxS("S%d"), channel - 64);
    if (channel < 128)
        return wxString::Format(wxS("D%d"), channel - 95);
    return wxString::Format(wxS("C%d"), channel - 127);
}
