#pragma once
// Running mean over a fixed window that also reports the window's range.
#include <cstdint>
#include <cstdlib>
#include <memory>

class MovingAverageFilter
{
public:
    // Longest window accepted; longer lengths are clamped (a second at the top rate).
    static constexpr int32_t MAX_LENGTH = 1 << 22;

    MovingAverageFilter();                // no window until SetLength
    explicit MovingAverageFilter(int n);
    virtual ~MovingAverageFilter();
    MovingAverageFilter(const MovingAverageFilter& other);
    MovingAverageFilter& operator=(const MovingAverageFilter& other);

    // A length below 1 leaves no window: Add then returns its input unchanged.
    void SetLength(int n);
    double Add(double x);
    // Largest minus smallest of all window slots (unwritten slots hold 0);
    // negative infinity without a window.
    double GetRange() const;
    int32_t GetLength() const { return m_length; }

private:
    // Memory from calloc: a large block is fresh zero pages that cost nothing until
    // a sample reaches them, so converters that a set-up makes and throws away (a
    // second's window at 100 kHz each) touch none.
    struct FreeDeleter
    {
        void operator()(void* p) const { std::free(p); }
    };
    using Buffer = std::unique_ptr<double[], FreeDeleter>;

    // The ring's slots from m_position to its end still hold the previous pass over
    // it: their extremes are that pass's suffix extremes, made once when the pass
    // ended. The slots before m_position hold the current pass, whose extremes run
    // along. No step depends on how the values compare: on a noisy signal a
    // mispredicted branch a sample would cost more than all the rest of a step.
    void EndPass();

    Buffer m_window;
    Buffer m_suffixHighs; // of the previous pass: the largest of slots k .. end
    Buffer m_suffixLows;
    bool m_passEnded = false; // the suffix extremes hold more than calloc's zeros
    int32_t m_position = 0;
    double m_sum = 0.0;
    int32_t m_length = 0;
    double m_prefixHigh = 0.0; // of the current pass's slots 0 .. m_position - 1
    double m_prefixLow = 0.0;
};
