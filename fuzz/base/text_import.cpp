// A text file of number columns, imported with parameters chosen by the first
// two bytes (decimal point, delimiters, starting row and column, channel count).
#include "FuzzSupport.h"

#include "data/TextColumnsFile.h"
#include "data/TextImportParameters.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vgf::fuzz::Init();
    if (size < 2)
        return 0;
    CTextImportParameters parameters;
    const uint8_t a = data[0], b = data[1];
    parameters.m_channel_count = 1 + (a & 0x0F);
    parameters.m_starting_row = (a >> 4) & 0x03;
    parameters.m_starting_column = (a >> 6) & 0x03;
    parameters.m_decimal_point = (b & 1) ? L',' : L'.';
    static const wxString delimiters[] = {wxS(""), wxS("\t"), wxS(";"), wxS(" ,")};
    parameters.m_delimiters = delimiters[(b >> 1) & 0x03];
    const std::string bytes(reinterpret_cast<const char*>(data) + 2, size - 2);
    std::vector<std::vector<double>> columns;
    wxString error;
    CTextColumnsFile::Parse(bytes, parameters, columns, error);
    vgf::fuzz::AfterCall();
    return 0;
}
