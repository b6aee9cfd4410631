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
    std::unique_ptr<double[]> m_window;
    int32_t m_position = 0;
    double m_sum = 0.0;
    int32_t m_length = 0;
};
