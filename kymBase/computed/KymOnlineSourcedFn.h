#pragma once
// Shared base of the sensor, respiratory and cardiovascular channel functions: the
// definition's source channels are checked once, at construction, so that the
// per-sample code reads the frame without further tests; a source outside the frame
// reads as 0.
#include "computed/KymOnlineGenericFn.h"

#include <cmath>
#include <cstdint>
#include <limits>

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

    // trunc(x) toward zero, saturated to the int range; NaN gives 0. Definitions come
    // from files, so a huge or undefined number must not make the conversion undefined.
    static int32_t TruncToInt(double x)
    {
        if (std::isnan(x))
            return 0;
        if (x >= static_cast<double>(std::numeric_limits<int32_t>::max()))
            return std::numeric_limits<int32_t>::max();
        if (x <= static_cast<double>(std::numeric_limits<int32_t>::min()))
            return std::numeric_limits<int32_t>::min();
        return static_cast<int32_t>(x);
    }

private:
    // Frame index of each source, -1 for none or a number outside the frame.
    int32_t m_sources[4];
};
