#pragma once
// Numbers of the text exports: what printf's "%g" writes (six significant digits,
// trailing zeros dropped, an exponent only below 1e-4 or from 1e6 on), in the C
// locale whatever the process's locale.
//
// An export writes tens of millions of them, so the usual case (a value with at
// most six digits before the point and no exponent) is made here from one scaled
// integer, without loops or divisions per digit; a value that falls next to a
// rounding tie, needs an exponent or is not finite goes through std::to_chars,
// which rounds exactly.

#include <cstddef>
#include <string_view>

// Room for any number written.
inline constexpr int GENERAL_NUMBER_MAX = 32;

// Writes `value` at `out` (at least GENERAL_NUMBER_MAX bytes free); the end.
char* WriteGeneralNumber(char* out, double value);

// Writes values[0 .. n) at `out` with `separator` between each two (room for n
// numbers and separators); the end. The same text as WriteGeneralNumber for each,
// several numbers at a time where the processor has AVX2 (eight with AVX-512,
// and with its byte compresses, VBMI2, also placed eight at a time where the
// separator and the row's end have at most two bytes).
char* WriteGeneralNumbers(char* out, const double* values, size_t n, std::string_view separator);

// Writes `rows` rows of `columns` values each (row after row in `values`), with
// `separator` between each two values of a row and `end` after every row (room
// for all of them); the end. Rows written together keep the groups of numbers
// made side by side full across the rows' ends.
char* WriteGeneralNumberRows(char* out, const double* values, size_t rows, size_t columns,
                             std::string_view separator, std::string_view end);
