// The values of the spectrum function columns between the spectrum window's
// two cursor bins, and their line for the journal.
#include "datamodule/DataModule.h"

#include "analysis/SpectrumValues.h"

#include <algorithm>

// The result points at the module's own m_fft_results, which the next call clears and refills, so
// a caller that needs the texts for longer must copy them.
wxArrayString* CDataModule::CalculateSpectrumValues(const CDisplayChannel* channel, const std::vector<double>& spectrum,
                                                    int a, int b)
{
    std::vector<CSpectrumColumn> columns;
    for (const FnColumnInfo& column : m_fftwin_fns)
        columns.push_back({column.fn_group, column.fn_index, column.col_width, column.col_label});
    m_fft_results.clear();
    for (const wxString& text : spectrum::SpectrumValueTexts(columns, a, b, spectrum, m_current_max_speed,
                                                             VALUE_FORMAT, channel != nullptr))
        m_fft_results.Add(text);
    return &m_fft_results;
}

// The line is built in the caller's text and also returned. A separator follows every value, the
// last one included; without results the line is a bare newline.
wxString CDataModule::GetSpectrumValuesLine(wxString& text) const
{
    const wxString separator = GetExportSeparator();
    text.clear();
    for (const wxString& value : m_fft_results)
        text << value << separator;
    text << wxS("\n");
    return text;
}
