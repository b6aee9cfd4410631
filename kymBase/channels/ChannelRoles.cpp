/*
 * Guesses a channel's role from lower-cased units and title text, keeping no state between calls.
 * The LooksLike functions judge one channel; the Find functions apply them along a list, where
 * list order breaks ties, and return one of the caller's own pointers. Entries without settings
 * are passed over like null ones.
 */
#include "channels/ChannelRoles.h"

#include "channels/ChannelUnitsSettings.h"
#include "channels/DisplayChannel.h"

#include <wx/tokenzr.h>

// Applies one test per call, not both: "Airway pressure" in V fails with byUnits true and passes
// with it false.
bool LooksLikePressure(const CChannelUnitsSettings& channel, bool byUnits)
{
    if (byUnits)
    {
        const wxString u = channel.GetUnits().Strip(wxString::both).Lower();
        return u == wxS("mmhg") || u == wxS("cmh2o") || u == wxS("kpa");
    }
    const wxString title = channel.GetTitle().Lower();
    if (title.Contains(wxS("pressure")))
        return true;
    // Short abbreviations must match whole words: "BP-1" splits into "bp" and "1" and matches,
    // while "BPM" does not.
    for (const wxString& word : wxStringTokenize(title, wxS(" \t:()-_/.,")))
        if (word == wxS("bp") || word == wxS("abp") || word == wxS("nibp"))
            return true;
    return false;
}

const CDisplayChannel* FindPressureChannel(const std::vector<const CDisplayChannel*>& channels)
{
    // The pressures proposed are blood and ventricular pressures: one in mmHg
    // comes before a spirometer's or an airway's cmH2O on an earlier input.
    for (const CDisplayChannel* channel : channels)
        if (channel && channel->GetSettings() &&
            channel->GetSettings()->GetUnits().Strip(wxString::both).Lower() == wxS("mmhg"))
            return channel;
    // The test is the outer loop, so units on a later channel beat a title on an earlier one: with
    // "Pressure" in V first and a kPa channel second, the second is returned.
    for (const bool byUnits : {true, false})
        for (const CDisplayChannel* channel : channels)
            if (channel && channel->GetSettings() && LooksLikePressure(*channel->GetSettings(), byUnits))
                return channel;
    return nullptr;
}

bool LooksLikePulseWave(const CChannelUnitsSettings& channel)
{
    const wxString title = channel.GetTitle().Lower();
    // Must come before the word tests, or "Pulse rate" would pass on its word "pulse".
    if (title.Contains(wxS("rate")))
        return false;
    if (title.Contains(wxS("pleth")))
        return true;
    for (const wxString& word : wxStringTokenize(title, wxS(" \t:()-_/.,")))
        if (word == wxS("ppg") || word == wxS("pulse"))
            return true;
    return false;
}

const CDisplayChannel* FindPulsatileChannel(const std::vector<const CDisplayChannel*>& channels)
{
    // A pressure wins wherever it stands in the list, even behind a channel titled PPG.
    if (const CDisplayChannel* pressure = FindPressureChannel(channels))
        return pressure;
    for (const CDisplayChannel* channel : channels)
        if (channel && channel->GetSettings() && LooksLikePulseWave(*channel->GetSettings()))
            return channel;
    return nullptr;
}

bool LooksLikeVolume(const CChannelUnitsSettings& channel)
{
    // Tested before the title, so "Tidal volume" in L/s is no volume. Any slash rules a channel
    // out, mL/kg included.
    const wxString units = channel.GetUnits().Strip(wxString::both).Lower();
    if (units.Contains(wxS("/")))
        return false;
    const wxString title = channel.GetTitle().Lower();
    if (title.Contains(wxS("volume")))
        return true;
    // A whole word again, so that "Volts" is not taken for "Vol".
    for (const wxString& word : wxStringTokenize(title, wxS(" \t:()-_/.,")))
        if (word == wxS("vol"))
            return true;
    return units == wxS("l") || units == wxS("ml") || units == wxS("ul") || units == wxString::FromUTF8("\u00b5l");
}

const CDisplayChannel* FindVolumeChannel(const std::vector<const CDisplayChannel*>& channels,
                                         const CDisplayChannel* except)
{
    for (const CDisplayChannel* channel : channels)
        if (channel && channel != except && channel->GetSettings() && LooksLikeVolume(*channel->GetSettings()))
            return channel;
    // This fallback ignores units and title, so a non-null result does not prove that the channel
    // is a volume.
    for (const CDisplayChannel* channel : channels)
        if (channel && channel != except && channel->GetSettings())
            return channel;
    return nullptr;
}

bool LooksLikeBreathing(const CChannelUnitsSettings& channel)
{
    // Decided before the blood test below, so a channel in plain mL counts whatever its title.
    if (LooksLikeVolume(channel))
        return true;
    const wxString title = channel.GetTitle().Lower();
    // A blood flow probe also gives mL/min.
    if (title.Contains(wxS("blood")))
        return false;
    // These are matched anywhere in the title, so "Airflow" and "Respiration" both pass.
    for (const char* word : {"resp", "breath", "spiro", "flow", "tidal"})
        if (title.Contains(word))
            return true;
    const wxString units = channel.GetUnits().Strip(wxString::both).Lower();
    // The part before the slash must be a volume: "L/min" gives "l" and passes, "mmHg/s" gives
    // "mmhg" and fails.
    const wxString volume = units.BeforeFirst('/');
    return units.Contains(wxS("/")) &&
           (volume == wxS("l") || volume == wxS("ml") || volume == wxS("ul") || volume == wxString::FromUTF8("\u00b5l"));
}

const CDisplayChannel* FindBreathingChannel(const std::vector<const CDisplayChannel*>& channels)
{
    // Two passes let a volume beat an earlier flow: with "Airflow" in L/s first and "Volume" in L
    // second, the second is returned.
    for (const bool volumeOnly : {true, false})
        for (const CDisplayChannel* channel : channels)
            if (channel && channel->GetSettings() &&
                (volumeOnly ? LooksLikeVolume(*channel->GetSettings()) : LooksLikeBreathing(*channel->GetSettings())))
                return channel;
    return nullptr;
}
