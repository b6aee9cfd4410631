#pragma once
// The sine waves of the simulated recorders, defined on whole sub-frames. At a
// whole number R of sub-frames per second, sub-frame i of a wave of p / q cycles
// per second is at k / n of a turn with n = q R and k = i p mod n, and its sine is
// SineOfTurn(k, n): the same double whether computed alone (the recorders' word
// functions, which tests take as their reference) or looked up in the table a
// recorder keeps of one turn, which fills a stream's sub-frames without a sine
// call for every word. At other rates the phase is kept in floating point.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

class CSimulatedSine
{
public:
    // The most steps of a turn that a table holds (8 MiB of doubles); a longer turn
    // is computed word by word.
    static constexpr uint64_t MAX_STEPS = uint64_t{1} << 20;

    // sin(2 pi k / n).
    static double SineOfTurn(uint64_t k, uint64_t n);
    // The sine of sub-frame i of a wave of p / q cycles per second at `rate`
    // sub-frames per second (0 for a rate that is not positive).
    static double Wave(uint64_t i, uint64_t p, uint64_t q, double rate);
    // Whether sub-frame i of a square wave of p / q cycles per second is in the
    // first half of its cycle, on the same steps as Wave.
    static bool InFirstHalf(uint64_t i, uint64_t p, uint64_t q, double rate);
    // x rounded to the nearest whole number, halves away from zero, as std::lround
    // for |x| below 2^52, without its library call.
    static int64_t RoundHalfAway(double x)
    {
        const auto whole = static_cast<int64_t>(x); // towards zero, exact
        const double fraction = x - static_cast<double>(whole);
        return whole + (fraction >= 0.5 ? 1 : 0) - (fraction <= -0.5 ? 1 : 0);
    }

    // The whole number of steps n = q R of a turn of waves of 1 / q cycles per
    // second at the rate; false when the rate is not a whole number or the turn is
    // longer than a table holds.
    static bool StepsOfTurn(uint64_t q, double rate, uint64_t& steps);
    // The step of sub-frame i of a wave of p cycles per n-step turn: i p mod n.
    static uint64_t StepOf(uint64_t i, uint64_t p, uint64_t n) { return (i % n) * (p % n) % n; }
    // SineOfTurn(k, n) for every step k of an n-step turn (StepsOfTurn), made on
    // first use and kept.
    const double* Turn(uint64_t n);

    // Wave(i, p, q, rate) for i = first .. first + count - 1 into out, from a table
    // of the turn where the rate allows one (made on first use and kept for the
    // next runs at that rate and q).
    // With `firstHalf`, also InFirstHalf for each of them.
    void Run(uint64_t first, uint64_t count, uint64_t p, uint64_t q, double rate, double* out,
             bool* firstHalf = nullptr);

private:
    struct Table
    {
        uint64_t steps = 0;
        std::vector<double> values;
    };

    // At most two: the waves of one recorder use one or two values of q.
    std::vector<Table> m_tables;
};

// Filling one word's column of a run of sub-frames `stride` bytes apart, little-endian.
namespace simulated_columns
{
inline void Put16(uint8_t* at, uint16_t word)
{
    if constexpr (std::endian::native == std::endian::little)
        std::memcpy(at, &word, sizeof word);
    else
    {
        at[0] = static_cast<uint8_t>(word & 0xFF);
        at[1] = static_cast<uint8_t>(word >> 8);
    }
}

// word(j) for sub-frame j of the run.
template <typename Word>
void Fill16(uint8_t* at, size_t stride, uint64_t count, Word word)
{
    for (uint64_t j = 0; j < count; ++j, at += stride)
        Put16(at, static_cast<uint16_t>(word(j)));
}

// words[k] of a turn of n steps, k moving on by `step` each sub-frame.
template <typename Word>
void FillFromTurn16(uint8_t* at, size_t stride, uint64_t count, const Word* words, uint64_t k, uint64_t step,
                    uint64_t n)
{
    for (uint64_t j = 0; j < count; ++j, at += stride)
    {
        Put16(at, static_cast<uint16_t>(words[k]));
        k += step;
        if (k >= n)
            k -= n;
    }
}
} // namespace simulated_columns

// The words of one channel of a simulated recorder over the steps of a turn, made
// once by a function of the step: a stream is then filled by looking them up.
// The key stands for everything else the words depend on (amplitude, offset);
// another step count or key makes them afresh.
template <typename Word>
class CSimulatedTurnWords
{
public:
    template <typename Make>
    const Word* Get(uint64_t steps, uint64_t key, Make make)
    {
        if (steps != m_steps || key != m_key || m_words.size() != steps)
        {
            m_words.resize(steps);
            for (uint64_t k = 0; k < steps; ++k)
                m_words[k] = make(k);
            m_steps = steps;
            m_key = key;
        }
        return m_words.data();
    }

private:
    uint64_t m_steps = 0;
    uint64_t m_key = 0;
    std::vector<Word> m_words;
};
