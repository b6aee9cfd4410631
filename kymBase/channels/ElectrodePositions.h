#pragma once
// Head positions of the 10-20 electrode sites on the unit sphere of the head
// model: x toward the nose, y toward the left ear, z upward.
#include <wx/string.h>

#include <array>
#include <optional>

namespace electrodes
{
// The twenty sites the EEG amplifier records, in its input order.
constexpr int TEN_TWENTY_SITES = 20;
const std::array<float, 3>& TenTwentyPosition(int site);
// One key for the ways recordings name an electrode, so that the montages
// (10-20 names such as "FP1", "T3") find the inputs of any writer: blanks at
// either end and an "EEG " prefix dropped, upper case ("Fp1", "EEG FP1" and
// "fp1" are "FP1"), and the 10-10 names of the temporal and parietal sites
// taken as the 10-20 names of the same places (T7, T8, P7, P8 as T3, T4, T5,
// T6). Empty for a name that is empty once the prefix and blanks are gone.
wxString SiteKey(const wxString& name);
// True when both names stand for the same electrode (their keys are equal and
// not empty).
bool SameSite(const wxString& a, const wxString& b);
// The position of a site named in any of those ways. Nothing for another name.
std::optional<std::array<float, 3>> PositionOfSite(const wxString& name);
}   // namespace electrodes
