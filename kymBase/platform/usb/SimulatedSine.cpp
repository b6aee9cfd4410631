/*
 * Turns sub-frame numbers into sine values and half-cycle flags, singly or in runs. StepsOfTurn
 * chooses the way: whole steps of a turn, or a floating-point phase where it refuses the rate. Run
 * reads tables that Turn fills by the same symmetry as SineOfTurn, so the two must change together
 * to keep giving equal doubles. The tables are the only state and have no lock of their own.
 */
#include "platform/usb/SimulatedSine.h"

#include <cmath>
#include <numbers>

// n must not be 0. With n = 8, step 3 takes the sine of step 1, and steps 5 and 7 its negative.
double CSimulatedSine::SineOfTurn(uint64_t k, uint64_t n)
{
    auto sine = [n](uint64_t j) {
        return std::sin(2.0 * std::numbers::pi * (static_cast<double>(j) / static_cast<double>(n)));
    };
    if (n % 4 != 0)
        return sine(k % n);
    // The first quarter of the turn gives the other three, exactly symmetric.
    const uint64_t quarter = n / 4;
    k %= n;
    if (k <= quarter)
        return sine(k);
    if (k <= 2 * quarter)
        return sine(2 * quarter - k);
    if (k <= 3 * quarter)
        return -sine(k - 2 * quarter);
    return -sine(4 * quarter - k);
}

bool CSimulatedSine::StepsOfTurn(uint64_t q, double rate, uint64_t& steps)
{
    // The negated test also turns away NaN, and the product is checked as a double before the
    // integer multiplication could overflow.
    if (!(rate >= 1.0) || rate != std::floor(rate) || q == 0 || rate * static_cast<double>(q) > MAX_STEPS)
        return false;
    steps = static_cast<uint64_t>(rate) * q;
    return true;
}

double CSimulatedSine::Wave(uint64_t i, uint64_t p, uint64_t q, double rate)
{
    if (!(rate > 0.0) || q == 0)
        return 0.0;
    uint64_t n = 0;
    // At rate 1000 with p = 3 and q = 2, n is 2000 and sub-frame 700 falls on step 2100 mod 2000 =
    // 100.
    if (StepsOfTurn(q, rate, n))
        return SineOfTurn(StepOf(i, p, n), n);
    // The whole turns taken off keep the argument small for long runs.
    const double turns = static_cast<double>(i) / rate * static_cast<double>(p) / static_cast<double>(q);
    return std::sin(2.0 * std::numbers::pi * (turns - std::floor(turns)));
}

bool CSimulatedSine::InFirstHalf(uint64_t i, uint64_t p, uint64_t q, double rate)
{
    if (!(rate > 0.0) || q == 0)
        return false;
    uint64_t n = 0;
    if (StepsOfTurn(q, rate, n))
        return 2 * StepOf(i, p, n) < n;
    const double turns = static_cast<double>(i) / rate * static_cast<double>(p) / static_cast<double>(q);
    return turns - std::floor(turns) < 0.5;
}

// The pointer holds until its table is dropped: with two kept, a new step count removes the one
// made first, however recently it was used.
const double* CSimulatedSine::Turn(uint64_t n)
{
    for (const Table& table : m_tables)
        if (table.steps == n)
            return table.values.data();
    if (m_tables.size() >= 2)
        m_tables.erase(m_tables.begin());
    Table& table = m_tables.emplace_back();
    table.steps = n;
    table.values.resize(n);
    double* values = table.values.data();
    if (n % 4 != 0)
    {
        for (uint64_t k = 0; k < n; ++k)
            values[k] = SineOfTurn(k, n);
        return values;
    }
    // The first quarter computed, the rest by the symmetry SineOfTurn has.
    const uint64_t quarter = n / 4;
    for (uint64_t k = 0; k <= quarter; ++k)
        values[k] = SineOfTurn(k, n);
    for (uint64_t k = quarter + 1; k <= 2 * quarter; ++k)
        values[k] = values[2 * quarter - k];
    for (uint64_t k = 2 * quarter + 1; k < n; ++k)
        values[k] = -values[k - 2 * quarter];
    return values;
}

void CSimulatedSine::Run(uint64_t first, uint64_t count, uint64_t p, uint64_t q, double rate, double* out,
                         bool* firstHalf)
{
    uint64_t n = 0;
    if (!StepsOfTurn(q, rate, n))
    {
        for (uint64_t j = 0; j < count; ++j)
        {
            out[j] = Wave(first + j, p, q, rate);
            if (firstHalf)
                firstHalf[j] = InFirstHalf(first + j, p, q, rate);
        }
        return;
    }
    const double* values = Turn(n);
    const uint64_t step = p % n;
    uint64_t k = StepOf(first, p, n);
    for (uint64_t j = 0; j < count; ++j)
    {
        out[j] = values[k];
        if (firstHalf)
            firstHalf[j] = 2 * k < n;
        // step is below n, so one subtraction is enough to bring k back into the turn.
        k += step;
        if (k >= n)
            k -= n;
    }
}
