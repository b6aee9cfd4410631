// A text file of number columns, imported as blocks with parameters chosen by the
// first three bytes (decimal point, delimiters, starting row and column, one to
// four channels, file rate and time column); the blocks are written to the work
// folder.
#include "FuzzSupport.h"

#include "data/Block.h"
#include "data/TextImportParameters.h"

#include <wx/mstream.h>

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vgf::fuzz::Init();
    if (size < 3)
        return 0;
    CTextImportParameters parameters;
    const uint8_t a = data[0], b = data[1], c = data[2];
    parameters.m_channel_count = 1 + (a & 0x03);
    parameters.m_starting_row = (a >> 4) & 0x03;
    parameters.m_starting_column = (a >> 6) & 0x03;
    parameters.m_decimal_point = (b & 1) ? L',' : L'.';
    static const wxString delimiters[] = {wxS(""), wxS("\t"), wxS(";"), wxS(" ,")};
    parameters.m_delimiters = delimiters[(b >> 1) & 0x03];
    parameters.m_discontinuous = (b >> 3) & 1;
    // File rates from 1 to 128 lines a second into a block of 100 samples a second:
    // the lines converted to the block's rate, or taken as they are at 100.
    parameters.m_file_rate = static_cast<float>(1 + (c & 0x7F));
    {
        CAcquisitionSettings settings;
        settings.m_ain_settings.assign(4, CChannelUnitsSettings());
        for (CChannelUnitsSettings& channel : settings.m_ain_settings)
            channel.SetModeIndex(0);
        settings.UpdateChannelMasks(false);
        settings.m_speed = 100.0;
        wxMemoryInputStream in(data + 3, size - 3);
        wxString pending;
        bool more = true;
        wxDateTime start(static_cast<time_t>(0));
        // A time column may cut the file into many blocks; a few are enough.
        for (int n = 0; more && n < 3; ++n)
        {
            CBlock block(n);
            const wxString folder = vgf::fuzz::CFuzzFolder::Get().WorkPath() + wxString::Format("/blk%d", n);
            block.ImportFile(settings, parameters, folder, {}, {}, in, pending, more, start);
        }
    }
    vgf::fuzz::CFuzzFolder::Get().CheckWritesOnlyIn({"blk0", "blk1", "blk2"});
    vgf::fuzz::AfterCall();
    return 0;
}
