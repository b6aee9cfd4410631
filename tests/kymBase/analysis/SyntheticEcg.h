#pragma once
// A synthetic ECG with beats at chosen sample indices, for the beat tests and the
// beat benchmark. On a triangle line (0 to 10 and back every 20 samples, so that the
// beat detector's guard against isolated jumps learns steps of 1) each beat adds a P
// wave (height 8, 40 samples either side) 150 samples before R, a QRS spike rising in
// steps of 15 to 75 at R (4 samples either side), and a T wave (height 20, 60 samples
// either side) 250 samples after R. The R sample is the largest within 150 samples.
#include <cstdint>
#include <cstdlib>
#include <vector>

template <class Queue>
Queue SyntheticEcg(int64_t n, const std::vector<int64_t>& beats)
{
    Queue q;
    for (int64_t i = 0; i < n; ++i)
    {
        const int64_t phase = i % 20;
        q.push_back(static_cast<float>(phase < 10 ? phase : 20 - phase));
    }
    const auto add = [&q, n](int64_t centre, int64_t half, float height)
    {
        for (int64_t k = -half + 1; k < half; ++k)
            if (centre + k >= 0 && centre + k < n)
                q[static_cast<size_t>(centre + k)] += height * static_cast<float>(half - std::llabs(k)) /
                                                      static_cast<float>(half);
    };
    for (int64_t r : beats)
    {
        add(r - 150, 40, 8.0f);
        add(r, 5, 75.0f);
        add(r + 250, 60, 20.0f);
    }
    return q;
}
