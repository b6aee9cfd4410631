#pragma once
// What the processor offers beyond the baseline the program is compiled for, asked
// once. Hot loops that have a wider variant choose it with these.

namespace vgf
{
// AVX2 and FMA both present (x86-64 only; false elsewhere), and not limited below.
bool HasAvx2Fma();
// AVX-512 (foundation, double and quadword, vector length) as well, and not limited below.
bool HasAvx512();
// AVX-512 as above with byte and word steps, leading-zero counts and byte
// compresses (BW, CD, VBMI2) and BMI2 as well, and not limited below.
bool HasAvx512Vbmi2();
// AVX-512 as above with byte and word steps and byte permutes (BW, VBMI), and not
// limited below (LimitToAvx512BaseVectors limits it too).
bool HasAvx512Vbmi();
// Makes HasAvx2Fma and HasAvx512 answer false from now on (true) or answer the processor again
// (false): lets the tests run the baseline variants on any machine.
void LimitToBaselineVectors(bool limit);
// Makes HasAvx512 alone answer false from now on (true) or answer the processor again
// (false): lets the tests run the AVX2 variants on a processor with AVX-512.
void LimitToAvx2Vectors(bool limit);
// Makes HasAvx512Vbmi2 alone answer false from now on (true) or answer the processor
// again (false): lets the tests run the plain AVX-512 variants where it has more.
void LimitToAvx512BaseVectors(bool limit);
} // namespace vgf
