/*
 * Binds a channel, the display start and a sampling rate into a callable that fetches recorded
 * samples. Those three are fixed when the callable is made, while the block list is asked of the
 * module afresh at each call.
 */
#include "channelfunctions/RecordedRegionReader.h"

#include "channelfunctions/FnSetupRegistry.h"
#include "channels/DisplayChannel.h"
#include "channels/DisplayState.h"
#include "data/RecordedStretch.h"
#include "datamodule/DataModule.h"
#include "document/VgfDocument.h"

RecordedRegionReader MakeRecordedRegionReader(const CFnSetupCall& call)
{
    CDisplayChannel* raw = call.raw;
    CDataModule* module = call.document ? &call.document->GetDataModule() : nullptr;
    if (!raw || !module || module->GetBlockList().empty() || module->IsAcquiring())
        return {};
    const int32_t channel = raw->GetChannelIndex();
    const double start = module->GetDisplayStart();
    const double rate = DisplayState().m_sampling_rate;
    // The module is held by plain pointer, so the callable must not be used after the document is
    // gone.
    return [module, channel, start, rate](int32_t first, int32_t end, std::vector<double>& values) {
        CRecordedStretch stretch;
        // On failure `values` keeps whatever the caller had in it.
        if (ReadRecordedStretch(module->GetBlockList(), channel, start, rate, first, end, stretch) != 0)
            return false;
        values.assign(stretch.samples.begin(), stretch.samples.end());
        return true;
    };
}
