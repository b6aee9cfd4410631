#pragma once
// Running mean over a fixed window that also reports the window's range.
#include <cstdint>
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
    // Slots of the window in the order they were written, their values falling
    // (for the maximum) or rising (for the minimum) from front to back: the front
    // is the window's extreme, so the range costs no scan of the window.
    struct SlotQueue
    {
        std::unique_ptr<int32_t[]> slots; // a ring of m_capacity entries (a power of two)
        int32_t front = 0;
        int32_t size = 0;
    };
    void ResetQueues();
    template <typename Before>
    void Push(SlotQueue& q, int32_t slot, Before before);

    std::unique_ptr<double[]> m_window;
    int32_t m_position = 0;
    double m_sum = 0.0;
    int32_t m_length = 0;
    // The queues' ring size: the least power of two that holds the window, so that
    // their positions wrap with a mask.
    int32_t m_capacity = 0;
    SlotQueue m_highs;
    SlotQueue m_lows;
};
