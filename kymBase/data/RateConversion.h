#pragma once
// Conversion of a signal's samples to a block's sampling rate by repeating or
// skipping samples: both rates lose their common factors 2 and 5, leaving the read
// step L (block) and emit step O (signal). On a tick counter a sample is read when
// the read threshold (L, 2L, ...) lies below the tick, and the current sample is
// emitted when the emit threshold (O, 2O, ...) does; reads come first within a tick.
// The conversion stops when a read falls due and the signal has no sample left.
// A text file's lines take capped steps: when L x O exceeds 1,000,000 the steps
// become 1,000,000 / O and 1,000,000 / L, and equal steps become 1.
// Emit j therefore happens at tick (j + 1) O + 1 and carries sample
// floor((j + 1) O / L) - 1, which lets the loop run over the emits alone.
#include <algorithm>
#include <cstdint>

class CRateConversion
{
public:
    // Rates in whole samples per second, both at least 1.
    CRateConversion(int64_t signalRate, int64_t blockRate)
    {
        int64_t o = signalRate;
        int64_t l = blockRate;
        while (o % 2 == 0 && l % 2 == 0)
        {
            o /= 2;
            l /= 2;
        }
        while (o % 5 == 0 && l % 5 == 0)
        {
            o /= 5;
            l /= 5;
        }
        m_emit_step = o;
        m_read_step = l;
    }

    // The steps of a text import, whose rates may be large and unrelated.
    static CRateConversion Capped(int64_t signalRate, int64_t blockRate)
    {
        CRateConversion conversion(signalRate, blockRate);
        const int64_t o = conversion.m_emit_step;
        const int64_t l = conversion.m_read_step;
        if (l * o > CAP)
        {
            conversion.m_read_step = std::max<int64_t>(1, CAP / o);
            conversion.m_emit_step = std::max<int64_t>(1, CAP / l);
        }
        if (conversion.m_read_step == conversion.m_emit_step)
            conversion.m_read_step = conversion.m_emit_step = 1;
        return conversion;
    }

    int64_t GetReadStep() const { return m_read_step; }
    int64_t GetEmitStep() const { return m_emit_step; }
    bool IsCopy() const { return m_read_step == m_emit_step; }

    // Calls emit(value) for each emitted sample of the n values, at most `limit` times;
    // the number emitted.
    template <typename Emit>
    int64_t Run(const double* values, int64_t n, int64_t limit, Emit&& emit) const
    {
        int64_t next = 0;
        int64_t emitted = 0;
        if (n > 0)
            Resume(next, emitted, n, n, limit, [values](int64_t index) { return values[index]; }, emit);
        return emitted;
    }

    // The same emits for a signal of n samples that arrive in pieces: emits until the
    // next one needs a sample at or past `available` (the samples read so far), and
    // keeps its place in `next` and `emitted` (both 0 at the start) for the next call.
    // value(index) gives sample `index`.
    template <typename Value, typename Emit>
    void Resume(int64_t& next, int64_t& emitted, int64_t available, int64_t n, int64_t limit, Value&& value,
                Emit&& emit) const
    {
        // The tick of emit `next` as a multiple of the read step and a remainder, stepped
        // on without a division per sample.
        const int64_t stepQuotient = m_emit_step / m_read_step;
        const int64_t stepRemainder = m_emit_step % m_read_step;
        int64_t quotient = (next + 1) * m_emit_step / m_read_step;
        int64_t remainder = (next + 1) * m_emit_step % m_read_step;
        for (; emitted < limit; ++next)
        {
            // The tick lies at or past (n + 1) L exactly when its quotient does.
            if (quotient >= n + 1)
                break;
            const int64_t index = quotient - 1;
            if (index >= available)
                break; // its sample has not been read yet
            if (index >= 0)
            {
                emit(value(index));
                ++emitted;
            }
            quotient += stepQuotient;
            remainder += stepRemainder;
            if (remainder >= m_read_step)
            {
                remainder -= m_read_step;
                ++quotient;
            }
        }
    }

private:
    static constexpr int64_t CAP = 1000000;
    int64_t m_read_step = 1;
    int64_t m_emit_step = 1;
};
