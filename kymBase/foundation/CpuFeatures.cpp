/*
 * Answers which vector instructions hot loops may use, combining what the processor reports with
 * three switches that tests can set. The processor's answer is kept in a function-local static,
 * while the switches are read on each call, so a change also affects later calls. The switches
 * only take features away.
 */
#include "foundation/CpuFeatures.h"

#include <atomic>

namespace vgf
{
namespace
{
std::atomic<bool> g_limited{false};
std::atomic<bool> g_avx2_only{false};
std::atomic<bool> g_avx512_base_only{false};
}

bool HasAvx2Fma()
{
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    static const bool has = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    return has && !g_limited.load(std::memory_order_relaxed);
#else
    return false;
#endif
}

bool HasAvx512()
{
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    static const bool has = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq") &&
                            __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx2") &&
                            __builtin_cpu_supports("fma");
    // g_avx2_only is tested here but not in HasAvx2Fma, which therefore stays true under that
    // limit.
    return has && !g_limited.load(std::memory_order_relaxed) && !g_avx2_only.load(std::memory_order_relaxed);
#else
    return false;
#endif
}

bool HasAvx512Vbmi2()
{
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    static const bool has = __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512cd") &&
                            __builtin_cpu_supports("avx512vbmi2") && __builtin_cpu_supports("bmi2") &&
                            __builtin_cpu_supports("popcnt");
    // Going through HasAvx512 brings in its feature tests and both wider limits:
    // LimitToAvx2Vectors(true) makes this false too.
    return has && HasAvx512() && !g_avx512_base_only.load(std::memory_order_relaxed);
#else
    return false;
#endif
}

bool HasAvx512Vbmi()
{
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    static const bool has = __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vbmi");
    return has && HasAvx512() && !g_avx512_base_only.load(std::memory_order_relaxed);
#else
    return false;
#endif
}

void LimitToBaselineVectors(bool limit)
{
    // Relaxed order is enough because the flag publishes no other data.
    g_limited.store(limit, std::memory_order_relaxed);
}

void LimitToAvx2Vectors(bool limit)
{
    g_avx2_only.store(limit, std::memory_order_relaxed);
}

void LimitToAvx512BaseVectors(bool limit)
{
    g_avx512_base_only.store(limit, std::memory_order_relaxed);
}
} // namespace vgf
