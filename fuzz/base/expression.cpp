// A formula text as a computed-channel definition carries it (bytes as characters
// 0 to 255). Besides surviving any text, evaluating a formula that compiles must give
// the same values and errors sample by sample as in a block.
#include "FuzzSupport.h"

#include "computed/ExprParser.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace
{
bool SameValue(double a, double b)
{
    return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof a) == 0 || a == b;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vgf::fuzz::Init();
    std::wstring text;
    for (size_t i = 0; i < size; ++i)
        text.push_back(static_cast<wchar_t>(data[i]));
    ExprParser parser;
    ExprParserInit(&parser);
    const int wrong = ExprParserCompile(&parser, text.c_str(), 9, 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'T');
    if (wrong != -1)
    {
        if (wrong < 0 || static_cast<size_t>(wrong) > text.size() + 1 || ExprParserErrorText(&parser) == nullptr)
            vgf::fuzz::Fail("a compile error without its position or text");
    }
    else
    {
        constexpr size_t n = 300; // a whole block and a partial one
        std::vector<std::vector<double>> columns(9, std::vector<double>(n));
        for (size_t k = 0; k < 9; ++k)
            for (size_t i = 0; i < n; ++i)
                columns[k][i] = static_cast<double>(static_cast<int>((i * (k + 3)) % 11) - 5) * 0.5;
        std::vector<const double*> pointers;
        for (const auto& c : columns)
            pointers.push_back(c.data());
        std::vector<double> results(n), scratch(ExprParserBlockScratchSize(&parser));
        std::vector<unsigned char> errors(n);
        ExprParserEvaluateBlock(&parser, pointers.data(), n, results.data(), errors.data(), scratch.data());
        for (size_t i = 0; i < n; ++i)
        {
            double values[9];
            for (size_t k = 0; k < 9; ++k)
                values[k] = columns[k][i];
            const double value = ExprParserEvaluateValues(&parser, values);
            if (!SameValue(value, results[i]) || parser.m_evaluationError != errors[i])
                vgf::fuzz::Fail("the block and the sample-by-sample evaluation differ");
        }
    }
    ExprParserFree(&parser);
    vgf::fuzz::AfterCall();
    return 0;
}
