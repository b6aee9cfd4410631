#pragma once
// The frame of a channel's batch sample path: the words of `samples` results of
// `subFrames` words each are converted in batches of BATCH into scratch on the
// stack; each value is handed to add(double), and take() is stored after every
// `subFrames` values (once for each result when a result has no words).
#include <algorithm>
#include <cstddef>

// convert(first, n, values) fills values[0..n) for the words first..first+n-1.
template <size_t BATCH, class Convert, class Add, class Take>
void GatherWordBatches(int samples, int subFrames, float* out, size_t outStride, Convert convert, Add add, Take take)
{
    if (samples <= 0)
        return;
    const size_t perResult = subFrames > 0 ? static_cast<size_t>(subFrames) : 0;
    const size_t total = static_cast<size_t>(samples) * perResult;
    double values[BATCH];
    size_t inResult = 0;
    size_t taken = 0;
    for (size_t done = 0; done < total;)
    {
        const size_t n = std::min(BATCH, total - done);
        convert(done, n, values);
        for (size_t i = 0; i < n; ++i)
        {
            add(values[i]);
            if (++inResult == perResult)
            {
                out[taken++ * outStride] = static_cast<float>(take());
                inResult = 0;
            }
        }
        done += n;
    }
    for (; taken < static_cast<size_t>(samples); ++taken)
        out[taken * outStride] = static_cast<float>(take());
}
