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
// The position of a site named as recordings of other programs name it too:
// any case ("Fp1", "FP1"), and the newer names of the temporal and parietal
// sites (T7, T8, P7, P8 for T3, T4, T5, T6). Nothing for another name.
std::optional<std::array<float, 3>> PositionOfSite(const wxString& name);
}   // namespace electrodes
