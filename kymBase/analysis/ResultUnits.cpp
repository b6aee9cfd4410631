/*
 * Cuts each unit into words at its separators, swaps whole words only, and copies the separators
 * through, so the result keeps the table's order and length.
 */
#include "analysis/ResultUnits.h"

namespace
{
bool IsUnitSeparator(wxUniChar c)
{
    return c == '/' || c == '.' || c == '*' || c == ' ';
}

wxString Substituted(const wxString& unit, const std::vector<std::pair<wxString, wxString>>& words)
{
    wxString out, word;
    auto flush = [&] {
        for (const auto& [from, to] : words)
            if (word == from)
            {
                // Stopping here keeps a replacement from being replaced in turn: with mN to mV and
                // mV to V, "mN" gives "mV".
                word = to;
                break;
            }
        out += word;
        word.clear();
    };
    for (wxUniChar c : unit)
    {
        if (IsUnitSeparator(c))
        {
            flush();
            out += c;
        }
        else
            word += c;
    }
    // No separator follows the last word; without this, "mN/sec" would lose its "sec".
    flush();
    return out;
}
} // namespace

std::vector<wxString> UnitsOfChannels(const std::vector<wxString>& table,
                                      const std::vector<std::pair<wxString, wxString>>& words)
{
    std::vector<wxString> units;
    units.reserve(table.size());
    for (const wxString& unit : table)
        units.push_back(Substituted(unit, words));
    return units;
}
