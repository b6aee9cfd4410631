#pragma once
// Conversion of a signal's samples to a block's sampling rate by repeating or
// skipping samples: both rates lose their common factors 2 and 5, leaving the read
// step L (block) and emit step O (signal). On a tick counter a sample is read when
// the read threshold (L, 2L, ...) lies below the tick, and the current sample is
// emitted when the emit threshold (O, 2O, ...) does; reads come first within a tick.
// The conversion stops when a read falls due and the signal has no sample left.
// Emit j therefore happens at tick (j + 1) O + 1 and carries sample
// floor((j + 1) O / L) - 1, which lets the loop run over the emits alone.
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

    int64_t GetReadStep() const { return m_read_step; }
    int64_t GetEmitStep() const { return m_emit_step; }
    bool IsCopy() const { return m_read_step == m_emit_step; }

    // Calls emit(value) for each emitted sample of the n values, at most `limit` times;
    // the number emitted.
    template <typename Emit>
    int64_t Run(const double* values, int64_t n, int64_t limit, Emit&& emit) const
    {
        int64_t emitted = 0;
        if (n <= 0)
            return 0;
        for (int64_t j = 0; emitted < limit; ++j)
        {
            const int64_t tick = (j + 1) * m_emit_step;
            if (tick >= (n + 1) * m_read_step)
                break;
            const int64_t index = tick / m_read_step - 1;
            if (index < 0)
                continue; // nothing read yet
            emit(values[index]);
            ++emitted;
        }
        return emitted;
    }

private:
    int64_t m_read_step = 1;
    int64_t m_emit_step = 1;
};
