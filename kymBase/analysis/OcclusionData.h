#pragma once
// One saved occlusion run of the pressure-volume loop analysis, read back from
// its occlusion file (".kymocc") for comparison: the end-systolic and
// end-diastolic relation texts, a display text, the run's name, the raw and
// averaged loop points and the run's fitted values and slope-offset pairs.
#include <wx/string.h>

#include <cstdint>
#include <vector>

class CTextLineReader;

class COcclusionData
{
public:
    // Bounds on what a file may hold; more is a damaged file.
    static constexpr size_t MAX_POINTS = 4'000'000; // in each of the two point lists
    static constexpr size_t MAX_FILE_BYTES = size_t{512} << 20;
    static constexpr double UNSET_VALUE = -1000000.0;

    COcclusionData() { Reset(); }
    COcclusionData(const COcclusionData&) = default;
    COcclusionData& operator=(const COcclusionData&) = default;
    virtual ~COcclusionData() = default;
    bool operator==(const COcclusionData&) const = default;

    // The defaults; the name and the display text stay.
    void Reset();

    // Reads the occlusion file; the name becomes the file's name without
    // folder and extension. True when the file held the end-systolic relation
    // and the end-diastolic relation or the display text. A file that cannot
    // be opened or is damaged beyond the bounds above changes nothing; a file
    // without the relations leaves what was read. error says why on false.
    bool ReadFile(const wxString& path, wxString* error = nullptr);
    bool ReadFile(CTextLineReader& in);

    struct SlopeOffset
    {
        double slope = 0.0;
        double offset = 0.0;
        bool operator==(const SlopeOffset&) const = default;
    };

    wxString m_espvr_text;
    wxString m_edpvr_text;
    wxString m_display_text;
    wxString m_name;
    std::vector<double> m_raw_x;
    std::vector<double> m_raw_y;
    std::vector<double> m_average_x;
    std::vector<double> m_average_y;
    double m_v0_intercept = UNSET_VALUE;
    double m_esv_maximum = UNSET_VALUE;
    double m_edv_maximum = UNSET_VALUE;
    SlopeOffset m_prsw;
    SlopeOffset m_dpedv;
    SlopeOffset m_pvaesp;
    SlopeOffset m_pvaedv;
};
