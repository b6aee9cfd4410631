/*
 * Resolves sources 1 to 4 to checked frame indices once, leaving Source a single sign test per
 * sample.
 */
#include "computed/KymOnlineSourcedFn.h"

#include "analysis/CompChannelSettings.h"
#include "computed/OnlineSourceChannel.h"

CKymOnlineSourcedFn::CKymOnlineSourcedFn(CCompChannelSettings& definition) : CKymOnlineGenericFn(definition)
{
    for (int k = 1; k <= 4; ++k)
        m_sources[k - 1] = CheckedSourceChannel(definition, k);
}

CKymOnlineSourcedFn::~CKymOnlineSourcedFn() = default;
