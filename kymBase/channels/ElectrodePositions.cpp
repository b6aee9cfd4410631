/*
 * Reduces electrode names to one comparable key and finds the head position of the matching site;
 * SameSite and PositionOfSite both go through SiteKey, so they accept the same spellings.
 */
#include "channels/ElectrodePositions.h"

namespace electrodes
{
namespace
{
const char* const SITE_NAMES[TEN_TWENTY_SITES] = {"FP1", "FP2", "F7", "F3", "Fz", "F4", "F8", "T3", "C3", "Cz",
                                                  "C4",  "T4",  "T5", "P3", "Pz", "P4", "T6", "O1", "O2", "Oz"};

// Rows follow the order of SITE_NAMES, because PositionOfSite uses one index for both tables.
const std::array<float, 3> SITE_POSITIONS[TEN_TWENTY_SITES] = {
    {0.9511f, 0.3090f, 0.0001f},   {0.9511f, -0.3091f, 0.0f},    {0.5878f, 0.8090f, 0.0f},
    {0.6726f, 0.5399f, 0.5043f},   {0.7067f, 0.0f, 0.7067f},     {0.6726f, -0.5399f, 0.5043f},
    {0.5878f, -0.8090f, 0.0f},     {0.0f, 1.0f, 0.0f},           {0.0001f, 0.7066f, 0.7066f},
    {0.0002f, 0.0f, 1.0f},         {0.0001f, -0.7066f, 0.7066f}, {0.0f, -1.0f, 0.0f},
    {-0.5878f, 0.8090f, -0.0001f}, {-0.6724f, 0.5401f, 0.5045f}, {-0.7063f, 0.0f, 0.7065f},
    {-0.6724f, -0.5401f, 0.5045f}, {-0.5878f, -0.8090f, -0.0001f}, {-0.9511f, 0.3090f, 0.0f},
    {-0.9511f, -0.3090f, 0.0f},    {-1.0f, 0.0f, 0.0f}};

const struct
{
    const char* newer;
    const char* site;
} NEWER_NAMES[] = {{"T7", "T3"}, {"T8", "T4"}, {"P7", "T5"}, {"P8", "T6"}};
}   // namespace

const std::array<float, 3>& TenTwentyPosition(int site)
{
    // An index outside 0 to 19 falls back to row 0, so the reference returned is to a real entry.
    return SITE_POSITIONS[site >= 0 && site < TEN_TWENTY_SITES ? site : 0];
}

wxString SiteKey(const wxString& name)
{
    wxString site = name;
    site.Trim(true).Trim(false);
    // Raising the case before the prefix test lets "eeg fp1" lose its prefix too.
    site.MakeUpper();
    // EDF+ names an EEG signal's kind before the electrode ("EEG Fp1").
    if (site.StartsWith(wxS("EEG ")))
        site = site.Mid(4).Trim(false);
    for (const auto& alias : NEWER_NAMES)
        if (site == alias.newer)
            return wxString(alias.site).Upper();
    return site;
}

bool SameSite(const wxString& a, const wxString& b)
{
    const wxString key = SiteKey(a);
    return !key.empty() && key == SiteKey(b);
}

std::optional<std::array<float, 3>> PositionOfSite(const wxString& name)
{
    const wxString site = SiteKey(name);
    // The table holds mixed-case names such as "Fz" while the key is upper case, so each name is
    // raised before comparing.
    for (int i = 0; i < TEN_TWENTY_SITES; ++i)
        if (site == wxString(SITE_NAMES[i]).Upper())
            return SITE_POSITIONS[i];
    return std::nullopt;
}
}   // namespace electrodes
