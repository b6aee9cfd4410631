#pragma once
// The settings and selections of one offline analysis kind: its channels,
// numeric and text parameters, the result columns shown and the sweeps and
// groups selected. The data module keeps one per analysis type in the settings
// file; the same block alone in a file is the analysis template (".kymatf").
#include <wx/stream.h>
#include <wx/string.h>

#include <bitset>
#include <cstdint>
#include <vector>

class CTextLineReader;
class wxCLocaleTextOutputStream;

// The analyses that keep a record, in the order of the data module's list.
inline constexpr int32_t OFFLINE_ANALYSIS_TYPE_COUNT = 15;

class COfflineCalcData
{
public:
    static constexpr size_t COLUMN_BITS = 256;
    static constexpr int32_t MASK_WORDS = 8;
    // Bit of the column mask that holds the options dialog's time display mode.
    static constexpr size_t TIME_DISPLAY_MODE_BIT = 255;
    // Bounds on what a file may announce; more is a damaged file.
    static constexpr int32_t MAX_SELECTION_FLAGS = 10'000'000;
    static constexpr size_t MAX_TEXT_PARAMETERS = 100'000;
    static constexpr size_t MAX_VALUES = 1'000'000; // channels, numeric parameters
    // A template file larger than this is not an analysis template.
    static constexpr size_t MAX_TEMPLATE_BYTES = size_t{64} << 20;

    COfflineCalcData() { Reset(); }
    COfflineCalcData(const COfflineCalcData&) = default;
    COfflineCalcData& operator=(const COfflineCalcData&) = default;
    virtual ~COfflineCalcData() = default;
    bool operator==(const COfflineCalcData&) const = default;

    void Reset();

    // Writes the block; false when the stream failed.
    bool WriteSettings(wxOutputStream& out) const;
    void WriteSettings(wxCLocaleTextOutputStream& out) const;
    // Reads one block; line holds the last line read. True when the head line
    // was read (the rest of the block may be cut off by the end of the stream);
    // false when the block is missing, a line holds END_OFFLINE_ANALYSIS_SETTINGS
    // first, or the text is damaged beyond its bounds (error says why). The
    // record changes only when the result is true.
    bool ReadSettings(wxInputStream& in, wxString& line, wxString* error = nullptr);
    bool ReadSettings(CTextLineReader& in, wxString& line);

    // The template file: written atomically (the old file stays when writing
    // fails). Loading takes the record only when it reads and its analysis type
    // is expectedType, one of the analysis types; otherwise nothing changes and
    // error says why.
    bool SaveTemplate(const wxString& path, wxString& error) const;
    bool LoadTemplate(const wxString& path, int32_t expectedType, wxString& error);

    // Numeric parameter `index`; 0 when the record holds fewer parameters.
    double GetParameter(size_t index) const { return index < m_parameters.size() ? m_parameters[index] : 0.0; }

    // Mask word k: bits 32k to 32k + 31, bit 32k the least significant.
    uint32_t GetMaskWord(int32_t k) const;
    void SetMaskWord(int32_t k, uint32_t word);

    int32_t m_analysis_type = 0;
    std::bitset<COLUMN_BITS> m_column_mask;
    std::vector<int32_t> m_channels;
    std::vector<double> m_parameters;
    uint32_t m_option_word = 0;
    std::vector<wxString> m_text_parameters;
    std::vector<bool> m_group_selection;
    std::vector<bool> m_sweep_selection;
};
