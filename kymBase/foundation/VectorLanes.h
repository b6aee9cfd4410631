#pragma once
// GCC's vector types for the scans written lane by lane (a trace's pixel columns,
// the values between the cursors): named by element and lane count. A function
// that takes or returns one of the wider ones is compiled for the target that
// holds it (see CpuFeatures.h), and wants -Wpsabi quiet around it.
typedef float LaneF2 __attribute__((vector_size(8)));
typedef float LaneF4 __attribute__((vector_size(16)));
typedef float LaneF8 __attribute__((vector_size(32)));
typedef float LaneF16 __attribute__((vector_size(64)));
typedef int LaneI4 __attribute__((vector_size(16)));
typedef int LaneI8 __attribute__((vector_size(32)));
typedef int LaneI16 __attribute__((vector_size(64)));
typedef double LaneD2 __attribute__((vector_size(16)));
typedef double LaneD4 __attribute__((vector_size(32)));
typedef double LaneD8 __attribute__((vector_size(64)));
typedef long long LaneL4 __attribute__((vector_size(32)));
typedef long long LaneL8 __attribute__((vector_size(64)));
typedef unsigned long long LaneU4 __attribute__((vector_size(32)));
typedef unsigned long long LaneU8 __attribute__((vector_size(64)));
