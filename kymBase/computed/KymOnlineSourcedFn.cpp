#include "computed/KymOnlineSourcedFn.h"

#include "computed/CompChannelSettings.h"

CKymOnlineSourcedFn::CKymOnlineSourcedFn(CCompChannelSettings& definition) : CKymOnlineGenericFn(definition)
{
    for (int k = 1; k <= 4; ++k)
    {
        const int32_t channel = definition.GetSource(k);
        m_sources[k - 1] = channel >= 0 && channel < FRAME_SIZE ? channel : -1;
    }
}

CKymOnlineSourcedFn::~CKymOnlineSourcedFn() = default;
