#pragma once
// Shared base of the sensor, respiratory and cardiovascular channel functions: the
// definition's source channels are checked once, at construction, so that the
// per-sample code reads the frame without further tests; a source outside the frame
// reads as 0.
#include "computed/KymOnlineGenericFn.h"
#include "foundation/TruncateToInt.h"

#include <cstdint>

class CKymOnlineSourcedFn : public CKymOnlineGenericFn
{
public:
    explicit CKymOnlineSourcedFn(CCompChannelSettings& definition);
    ~CKymOnlineSourcedFn() override;

protected:
    // Source k (1 to 4) of the frame; 0 for a source that is not a channel number.
    float Source(const float* frame, int k) const
    {
        const int32_t channel = m_sources[k - 1];
        return channel >= 0 ? frame[channel] : 0.0f;
    }

private:
    // Frame index of each source, -1 for none or a number outside the frame.
    int32_t m_sources[4];
};
