#pragma once
// Index-tested reads of a sample queue for the per-cycle measurements: an index
// outside the queue throws CSampleIndexOutside, so that a measurement that would read
// past its data ends as a whole instead of reading memory or returning half a result.
#include "analysis/AutoMarkCalculation.h"

#include <cmath>
#include <cstdint>
#include <stdexcept>

class CSampleIndexOutside : public std::out_of_range
{
public:
    CSampleIndexOutside() : std::out_of_range("sample index outside the data") {}
};

class CCheckedSamples
{
public:
    explicit CCheckedSamples(const CAutoMarkQueue& samples) : m_samples(samples) {}

    float operator()(int64_t i) const
    {
        if (i < 0 || i >= Size())
            throw CSampleIndexOutside();
        return m_samples[static_cast<size_t>(i)];
    }
    int64_t Size() const { return static_cast<int64_t>(m_samples.size()); }
    const CAutoMarkQueue& Samples() const { return m_samples; }

private:
    const CAutoMarkQueue& m_samples;
};

// A sample index computed in double precision, truncated toward zero and held inside
// the 32-bit range (0 for a value that is not a number), so that settings of any size
// give an index the searches can compare safely.
inline int64_t TruncatedIndex(double x)
{
    if (std::isnan(x))
        return 0;
    if (x >= 2147483647.0)
        return 2147483647;
    if (x <= -2147483648.0)
        return -2147483648LL;
    return static_cast<int64_t>(x);
}
