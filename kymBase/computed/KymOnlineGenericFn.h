#pragma once
// The per-sample function of a computed channel while a block is recorded: it
// computes the channel's next value from the current values of the block's
// channels (indexed by channel number). The functions themselves come with the
// computed channels; until a function type is available, the factory answers null
// and the recording block shows that channel as 0.
#include <cstdint>
#include <list>
#include <memory>

class CComputedDataChannel;
class CCompChannelSettings;
class CMark;
using CMarkList = std::list<CMark>;

class CKymOnlineGenericFn
{
public:
    virtual ~CKymOnlineGenericFn();
    // values: 256 current values by channel number; position: the display ring position;
    // offset: the ring offset of the incoming sweep (0 in the chart modes).
    virtual float Calculate(const float* values, uint32_t position, uint32_t offset) = 0;
};

// Builds the per-sample function of a computed channel from its definition; null when
// the definition's function is not available.
std::unique_ptr<CKymOnlineGenericFn> CreateOnlineFunction(CComputedDataChannel& channel,
                                                          CCompChannelSettings& settings, double rate,
                                                          CMarkList& marks);
