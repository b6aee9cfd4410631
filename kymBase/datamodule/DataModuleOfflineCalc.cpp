// The offline-analysis records of the settings: read from and written to the
// section's stored text, so that a settings file that no analysis touched
// passes through byte for byte.
#include "datamodule/DataModule.h"

#include "analysis/TextLineReader.h"
#include "foundation/ByteOutputStream.h"
#include "foundation/CLocaleTextOutputStream.h"

#include <wx/mstream.h>

#include <array>

namespace {

using COfflineRecords = std::array<COfflineCalcData, OFFLINE_ANALYSIS_TYPE_COUNT>;

// Every record of the stored section, read as the settings file is: block
// after block while each reads and has a type of the list. Types the section
// lacks get a default record of their type.
COfflineRecords ReadOfflineRecords(const CStoredTextBlock& section)
{
    COfflineRecords records;
    for (int32_t type = 0; type < OFFLINE_ANALYSIS_TYPE_COUNT; ++type)
        records[type].m_analysis_type = type;

    wxString text;
    for (const wxString& line : section.GetLines())
        text << line << wxS("\n");
    const wxScopedCharBuffer bytes = text.utf8_str();
    wxMemoryInputStream stream(bytes.data(), bytes.length());
    CTextLineReader in(stream, CTextLineReader::DEFAULT_MAX_BYTES, CTextLineReader::DROP_UNREAD);
    for (;;)
    {
        COfflineCalcData record;
        wxString line;
        if (!record.ReadSettings(in, line) || record.m_analysis_type < 0 ||
            record.m_analysis_type >= OFFLINE_ANALYSIS_TYPE_COUNT)
            break;
        records[record.m_analysis_type] = record;
    }
    return records;
}

} // namespace

COfflineCalcData CDataModule::GetOfflineCalcData(int32_t type) const
{
    // A kind no dialog has gets the first record rather than an empty one.
    if (type < 0 || type >= OFFLINE_ANALYSIS_TYPE_COUNT)
        type = 0;
    return ReadOfflineRecords(m_offline_calc)[type];
}

bool CDataModule::SetOfflineCalcData(const COfflineCalcData& record)
{
    const int32_t type = record.m_analysis_type;
    if (type < 0 || type >= OFFLINE_ANALYSIS_TYPE_COUNT)
        return false;
    COfflineRecords records = ReadOfflineRecords(m_offline_calc);
    records[type] = record;

    CByteOutputStream memory;
    {
        wxCLocaleTextOutputStream out(memory, wxEOL_UNIX, wxConvUTF8);
        for (const COfflineCalcData& each : records)
            each.WriteSettings(out);
    }
    const std::string& bytes = memory.GetBytes();
    // One stored line per written line, without its line end.
    const wxString text = wxString::FromUTF8(bytes.data(), bytes.size());
    CStoredTextBlock section;
    size_t start = 0;
    for (size_t end = text.find('\n'); end != wxString::npos; end = text.find('\n', start))
    {
        section.AddLine(text.substr(start, end - start));
        start = end + 1;
    }
    m_offline_calc = section;
    return true;
}
