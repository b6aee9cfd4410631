// The numbers of the text exports against the C library's printf("%g") in the C
// locale: values at the edges of the fixed notation, next to rounding ties, and
// a long sweep of samples as recorders make them (floats of every magnitude).
#include "data/GeneralNumber.h"
#include "foundation/CpuFeatures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <locale.h>
#include <string>
#include <vector>

namespace GeneralNumberTestFile
{

namespace
{
std::string Ours(double value)
{
    char buffer[GENERAL_NUMBER_MAX];
    return std::string(buffer, WriteGeneralNumber(buffer, value));
}

// printf's own text, in the C locale whatever the process's.
class CPrintf
{
public:
    CPrintf() : m_c(newlocale(LC_ALL_MASK, "C", nullptr)) {}
    ~CPrintf() { freelocale(m_c); }
    std::string operator()(double value) const
    {
        const locale_t before = uselocale(m_c);
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%g", value);
        uselocale(before);
        return buffer;
    }

private:
    locale_t m_c;
};

// For each decimal exponent from `from` to `to`: mantissas at the edges of six
// digits (ties, values that round up to the next power of ten) and their
// neighbouring doubles, both signs.
std::vector<double> EdgesOfSixDigits(int from, int to)
{
    const double mantissas[] = {1.0, 1.0000005, 1.0000015, 1.5, 2.5, 5.0, 9.99999, 9.999994999, 9.999995,
                                9.9999950001, 9.9999995, 1.234565, 3.1415926535};
    std::vector<double> values;
    for (int exponent = from; exponent <= to; ++exponent)
        for (const double mantissa : mantissas)
        {
            const double value = mantissa * std::pow(10.0, exponent);
            for (const double v : {value, std::nextafter(value, 0.0), std::nextafter(value, HUGE_VAL)})
            {
                values.push_back(v);
                values.push_back(-v);
            }
        }
    return values;
}
} // namespace

TEST(GeneralNumberTest, EdgesAndTiesAsPrintf)
{
    const CPrintf printf;
    const double cases[] = {
        0.0, -0.0, 1.0, -1.0, 0.5, 0.1, 0.2, 0.3, 1e-4, 9.99999e-5, 0.000099999949, 0.00009999995, 1e-5,
        123456.0, 123456.4, 123456.5, 123456.6, 123457.5, 999999.0, 999999.4, 999999.5, 1e6, -1e6,
        99999.95, 99999.949999, 9.999995, 9.9999949, 1.0000005, 1.0000015, 0.12345650, 0.12345649999,
        2.5e-5, 3.14159265358979, -2.71828182845905, 1234.5678, 65535.0, -32768.0, 0.001, 0.0012345678,
        5e-324, 1e300, -1e-300, std::numeric_limits<double>::infinity(),
        -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN(),
        static_cast<double>(0.1f), static_cast<double>(1e-4f), static_cast<double>(123456.7f),
        static_cast<double>(-0.00033333333f), static_cast<double>(99999.99f)};
    for (const double value : cases)
        EXPECT_EQ(Ours(value), printf(value)) << "value " << value;
}

TEST(GeneralNumberTest, EverySampleOfASweepAsPrintf)
{
    const CPrintf printf;
    // Floats from 1e-7 to 1e8 of both signs, and times of a recording (index / rate).
    uint32_t noise = 12345;
    int wrong = 0;
    for (int i = 0; i < 400000 && wrong < 10; ++i)
    {
        noise = noise * 1664525u + 1013904223u;
        const double exponent = -7.0 + 15.0 * static_cast<double>(noise >> 8) / 16777216.0;
        noise = noise * 1664525u + 1013904223u;
        const double mantissa = 1.0 + 9.0 * static_cast<double>(noise >> 8) / 16777216.0;
        const float sample = static_cast<float>((i % 2 ? -1.0 : 1.0) * mantissa * std::pow(10.0, exponent));
        const double time = static_cast<double>(i) / 1000.0 + 0.5 * static_cast<double>(i % 3) / 3.0;
        for (const double value : {static_cast<double>(sample), time, static_cast<double>(i % 1000) - 500.0})
            if (Ours(value) != printf(value))
            {
                ADD_FAILURE() << "value " << value << ": " << Ours(value) << " instead of " << printf(value);
                ++wrong;
            }
    }
}

// A large table against printf: every decimal exponent a double has, each with
// mantissas at the edges of six digits (ties, values that round up to the next
// power of ten) and their neighbouring doubles, both signs; then arbitrary bit
// patterns (subnormals, huge and tiny exponents, infinities and NaNs among them).
TEST(GeneralNumberTest, AWideTableAsPrintf)
{
    const CPrintf printf;
    int wrong = 0;
    auto check = [&](double value) {
        if (wrong < 10 && Ours(value) != printf(value))
        {
            ADD_FAILURE() << "value " << value << ": " << Ours(value) << " instead of " << printf(value);
            ++wrong;
        }
    };
    for (const double v : EdgesOfSixDigits(-324, 308))
        check(v);
    // Six-digit values and a half, the tie itself and the doubles on either side.
    for (int exponent = -4; exponent <= 6; ++exponent)
        for (uint32_t digits = 100000; digits < 1000000; digits += 997)
        {
            const double tie = (static_cast<double>(digits) + 0.5) * std::pow(10.0, exponent - 5);
            for (const double v : {tie, std::nextafter(tie, 0.0), std::nextafter(tie, HUGE_VAL)})
                check(v);
        }
    uint64_t state = 0x9E3779B97F4A7C15ull;
    for (int i = 0; i < 300000; ++i)
    {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        double value = 0.0;
        std::memcpy(&value, &state, sizeof value);
        check(value);
    }
    for (const double value : {std::numeric_limits<double>::max(), std::numeric_limits<double>::min(),
                               std::numeric_limits<double>::denorm_min(), -std::numeric_limits<double>::quiet_NaN()})
        check(value);
}

// The values of the row tests: edges of six digits, ties and their neighbours,
// the fixed notation's ends, samples and times of recordings, bit patterns.
std::vector<double> RowValues()
{
    std::vector<double> values = EdgesOfSixDigits(-8, 8);
    for (int exponent = -4; exponent <= 6; ++exponent)
        for (uint32_t digits = 100000; digits < 1000000; digits += 4999)
        {
            const double tie = (static_cast<double>(digits) + 0.5) * std::pow(10.0, exponent - 5);
            for (const double v : {tie, std::nextafter(tie, 0.0), std::nextafter(tie, HUGE_VAL)})
                values.push_back(v);
        }
    uint32_t noise = 12345;
    uint64_t state = 0x9E3779B97F4A7C15ull;
    for (int i = 0; i < 60000; ++i)
    {
        noise = noise * 1664525u + 1013904223u;
        const double exponent = -6.0 + 13.0 * static_cast<double>(noise >> 8) / 16777216.0;
        values.push_back(static_cast<float>((i % 2 ? -1.0 : 1.0) * std::pow(10.0, exponent)));
        values.push_back(static_cast<double>(i) / 1000.0 + 1000.0);
        values.push_back(static_cast<double>(i % 1000) - 500.0);
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        double bits = 0.0;
        std::memcpy(&bits, &state, sizeof bits);
        values.push_back(bits);
    }
    for (const double v : {0.0, -0.0, 1e-4, 9.99999e-5, 999999.5, 999999.4, 1e6, -1e6, 5e-324,
                           std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                           std::numeric_limits<double>::quiet_NaN()})
        values.push_back(v);
    return values;
}

// `test` on the widest vectors the processor has, on AVX-512 without its byte
// compresses and on AVX2 where it has more, then on the baseline path.
template <typename Test> void OnEveryPath(Test test)
{
    const struct
    {
        bool baseline, avx2, avx512Base;
        const char* name;
    } paths[] = {{false, false, false, "widest"},
                 {false, false, true, "AVX-512 without byte compresses"},
                 {false, true, false, "AVX2 at most"},
                 {true, false, false, "baseline"}};
    for (const auto& path : paths)
    {
        vgf::LimitToBaselineVectors(path.baseline);
        vgf::LimitToAvx2Vectors(path.avx2);
        vgf::LimitToAvx512BaseVectors(path.avx512Base);
        test(path.name);
    }
    vgf::LimitToBaselineVectors(false);
    vgf::LimitToAvx2Vectors(false);
    vgf::LimitToAvx512BaseVectors(false);
}

// Rows of numbers written together (several at a time where the processor has
// AVX2, and on the baseline path) as printf writes them one by one with the
// separator between: the values of the tables above (edges of six digits,
// ties and their neighbours, the fixed notation's ends, times of recordings,
// bit patterns), in rows of every length up to 19.
TEST(GeneralNumberTest, RowsAsPrintfOnEveryPath)
{
    const CPrintf printf;
    const std::vector<double> values = RowValues();
    OnEveryPath([&](const char* path) {
        int wrong = 0;
        size_t at = 0;
        for (size_t length = 1; at < values.size() && wrong < 10; length = length % 19 + 1)
        {
            const size_t n = std::min(length, values.size() - at);
            const std::string separator = length % 2 ? "\t" : ", ";
            std::string expected;
            for (size_t k = 0; k < n; ++k)
                expected += (k > 0 ? separator : std::string()) + printf(values[at + k]);
            std::vector<char> buffer(n * (GENERAL_NUMBER_MAX + separator.size()));
            const std::string ours(buffer.data(), WriteGeneralNumbers(buffer.data(), values.data() + at, n, separator));
            if (ours != expected)
            {
                ADD_FAILURE() << path << " row from " << at << ": " << ours << " instead of " << expected;
                ++wrong;
            }
            at += n;
        }
    });
}

// Blocks of every row count up to 9 and every row length up to 19 over `values`,
// written together by WriteGeneralNumberRows with `separatorOf(columns, rows)`
// between values and `endOf(columns, rows)` after each row, into just the room it
// asks for, against printf row by row; at most `most` failures are reported, for
// `path`. The writer must not write past its room.
template <typename Separator, typename End>
void CheckBlocksOfRows(const CPrintf& printf, const std::vector<double>& values, const std::string& path,
                       Separator separatorOf, End endOf, int most)
{
    constexpr char GUARD = '\x7f';
    int wrong = 0;
    size_t at = 0;
    for (size_t columns = 1; columns <= 19 && wrong < most; ++columns)
        for (size_t rows = 1; rows <= 9 && wrong < most; ++rows)
        {
            if (at + rows * columns > values.size())
                at = 0;
            const std::string separator = separatorOf(columns, rows);
            const std::string end = endOf(columns, rows);
            std::string expected;
            for (size_t r = 0; r < rows; ++r)
            {
                for (size_t k = 0; k < columns; ++k)
                    expected += (k > 0 ? separator : std::string()) + printf(values[at + r * columns + k]);
                expected += end;
            }
            const size_t room = rows * (columns * (GENERAL_NUMBER_MAX + separator.size()) + end.size());
            std::vector<char> buffer(room + 64, GUARD);
            const std::string ours(buffer.data(), WriteGeneralNumberRows(buffer.data(), values.data() + at, rows,
                                                                         columns, separator, end));
            const bool guarded = std::all_of(buffer.begin() + static_cast<std::ptrdiff_t>(room), buffer.end(),
                                             [](char b) { return b == GUARD; });
            if (ours != expected || !guarded)
            {
                ADD_FAILURE() << path << " separator \"" << separator << "\" " << rows << " x " << columns << " from "
                              << at << ": " << ours << " instead of " << expected
                              << (guarded ? "" : " (written past its room)");
                ++wrong;
            }
            at += rows * columns;
        }
}

// Blocks of rows written together (the groups of numbers made side by side run
// across the rows' ends) as printf writes them row by row, with the separator
// between values and the end after each row: every row count up to 9 and every
// row length up to 19, over the values of the rows above, on every path.
TEST(GeneralNumberTest, BlocksOfRowsAsPrintfOnEveryPath)
{
    const CPrintf printf;
    const std::vector<double> values = RowValues();
    OnEveryPath([&](const char* path) {
        CheckBlocksOfRows(
            printf, values, path, [](size_t columns, size_t) { return columns % 2 ? "\t" : ", "; },
            [](size_t, size_t rows) { return rows % 2 ? "\r\n" : "\n"; }, 10);
    });
}

// Values of the fixed notation alone (no exact ties, nothing written with an
// exponent): every decimal exponent from -4 to 5 with one to six significant
// digits, both signs, and zeros of both signs among them, so that whole groups of
// numbers are laid out side by side without any going through the exact writer.
std::vector<double> FixedNotationValues()
{
    std::vector<double> values;
    uint32_t noise = 2463534242u;
    for (int i = 0; i < 40000; ++i)
    {
        noise ^= noise << 13;
        noise ^= noise >> 17;
        noise ^= noise << 5;
        const int exponent = static_cast<int>(noise % 10) - 4;
        const int digits = static_cast<int>(noise / 10 % 6) + 1;
        int64_t mantissa = static_cast<int64_t>(noise / 60 % 900000) + 100000;
        for (int d = digits; d < 6; ++d)
            mantissa /= 10;
        double value = static_cast<double>(mantissa) * std::pow(10.0, exponent - digits + 1);
        if (noise % 7 == 0)
            value = static_cast<double>(static_cast<float>(value)); // a float's neighbours of a short value
        if (noise % 97 == 0)
            value = 0.0;
        values.push_back(noise % 2 ? -value : value);
    }
    return values;
}

// Rows of fixed-notation numbers as printf writes them row by row, for each
// separator and row end (the short ones that are laid out by byte compresses
// where the processor has them, and longer ones), every row length up to 19 and
// every row count up to 9, on every path; the writer stays within the room it was
// given for them.
TEST(GeneralNumberTest, FixedNotationRowsAsPrintfOnEveryPath)
{
    const CPrintf printf;
    const std::vector<double> values = FixedNotationValues();
    const struct
    {
        const char* separator;
        const char* end;
    } cases[] = {{"\t", "\r\n"}, {",", "\n"}, {", ", "\r\n"}, {"\t", ""}, {" ; ", "\r\n"}, {"\t", "\r\n\r\n"}};
    OnEveryPath([&](const char* path) {
        for (const auto& c : cases)
            CheckBlocksOfRows(
                printf, values, path, [&](size_t, size_t) { return c.separator; },
                [&](size_t, size_t) { return c.end; }, 5);
    });
}

}  // namespace GeneralNumberTestFile
