/*
 * Checks the formula parser from compile to result: a formula and its list of letters are
 * compiled, the compiled code is evaluated with values given in the order of those letters, and
 * the outcome is compared with values worked by hand or by plain C++ math. A compile returns -1 on
 * success, otherwise the zero-based position of the fault, and leaves its code in the parser. An
 * evaluation returns the value and stores a separate error code, with 0 as the value whenever that
 * code reports a failure. Block evaluation must give the same values and codes for each sample as
 * single calls do.
 */
#include "computed/ExprParser.h"

#include "support/CommaLocale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace ExprParserTestFile
{

namespace
{
// A compiled parser over the letters A, B (values 3 and 5 unless a case says).
struct CParser
{
    // Left public because the tests pass its address to the parser functions and read the error
    // codes, letters and variable count straight from it.
    ExprParser p;
    CParser() { ExprParserInit(&p); }
    // Runs also when a failed ASSERT leaves the test early, so no case has to free its parser by
    // hand.
    ~CParser() { ExprParserFree(&p); }
    // A copy would have its own destructor, and ExprParserFree would then run on the same contents
    // twice.
    CParser(const CParser&) = delete;
    CParser& operator=(const CParser&) = delete;
};

TEST(ExprParserTest, EvaluatesFormulas)
{
    struct Case
    {
        const wchar_t* text;
        // Passed in letter order, a for A and b for B; formulas without letters ignore them.
        double a, b;
        double expected; // by hand
    };
    const Case cases[] = {
        // Precedence and grouping.
        {L"1+2*3", 0, 0, 7.0},
        {L"(1+2)*3", 0, 0, 9.0},
        {L"2^3^2", 0, 0, 64.0},          // chains group from the left
        {L"A-B-1", 3, 5, -3.0},
        {L"A-B+1", 3, 5, -1.0},          // (A-B)+1
        {L"12/A/2", 3, 5, 2.0},
        {L"12/A*2", 3, 5, 8.0},          // (12/A)*2
        {L"A*B/2", 3, 5, 7.5},
        {L"-A^2", 3, 5, 9.0},            // the sign binds tighter than ^
        {L"2*-3", 0, 0, -6.0},
        {L"2^-1", 0, 0, 0.5},
        {L"-(A)+1", 0, 0, 1.0},
        {L"-(A+B)*2", 3, 5, -16.0},
        {L"(2)", 0, 0, 2.0},
        {L"((2))", 0, 0, 2.0},
        {L"A  + B", 3, 5, 8.0},          // spaces are ignored
        {L" A\t*\nB ", 3, 5, 15.0},
        {L".5+1.", 0, 0, 1.5},
        {L"1e-5*100000", 0, 0, 1.0},     // an exponent's sign is part of the number
        {L"2.5E+1-B", 0, 5, 20.0},
        {L"0.57735*3", 0, 0, 0.57735 * 3},
        // Functions.
        {L"-sin(A)+1", 0, 0, 1.0},
        {L"sin(1)", 0, 0, std::sin(1.0)},
        {L"sinh(1)", 0, 0, std::sinh(1.0)},
        {L"cosh(1)", 0, 0, std::cosh(1.0)},
        {L"tanh(1)", 0, 0, std::tanh(1.0)},
        {L"abs(-A)+exp(0)+ceil(1.2)+floor(1.8)", 3, 0, 3.0 + 1.0 + 2.0 + 1.0},
        {L"log(exp(2))+sqrt(16)", 0, 0, 6.0},
        {L"cos(0)+tan(0)+asin(1)*2+acos(1)+atan(1)*4", 0, 0, 1.0 + M_PI + M_PI},
        {L"sqrt(A*A+B*B-(A-B)^2)", 3, 5, std::sqrt(30.0)},
        {L"-sqrt(4)*2", 0, 0, -4.0},
        // Overflow and a fractional power of a negative base are not errors.
        {L"exp(1000)", 0, 0, HUGE_VAL},
    };
    // A new parser for each case, so neither code nor error state carries over. As c is a
    // reference into the array, &c - cases is the index of the case and names it in a failure
    // message.
    for (const Case& c : cases)
    {
        CParser parser;
        // ASSERT rather than EXPECT: without compiled code the checks below would say nothing
        // about the formula.
        ASSERT_EQ(ExprParserCompile(&parser.p, c.text, 2, 'A', 'B'), -1) << std::wstring(c.text).size();
        EXPECT_EQ(parser.p.m_errorCode, EXPR_PARSER_OK);
        const double value = ExprParserEvaluate(&parser.p, c.a, c.b);
        EXPECT_DOUBLE_EQ(value, c.expected) << "case " << (&c - cases);
        EXPECT_EQ(parser.p.m_evaluationError, EXPR_EVAL_OK) << "case " << (&c - cases);
    }
    // NaN needs its own check because it compares unequal even to itself, so it can't stand in the
    // table above. The root of -4 written as a power is NaN with an OK code, whereas sqrt of a
    // negative number is reported as an error and gives 0.
    CParser nan;
    ASSERT_EQ(ExprParserCompile(&nan.p, L"A^0.5", 1, 'A'), -1);
    EXPECT_TRUE(std::isnan(ExprParserEvaluate(&nan.p, -4.0)));
    EXPECT_EQ(nan.p.m_evaluationError, EXPR_EVAL_OK);
}

// Every way an operand can reach an operation (numbers and letters straight into it,
// or from the stack), with A = 2 and B = 3, then with B = 0 for the divisions; each
// evaluated sample by sample and in a block.
TEST(ExprParserTest, EveryOperandFormPerSampleAndInBlocks)
{
    struct Case
    {
        const wchar_t* text;
        double expected;    // A = 2, B = 3, by hand
        // The value is 0 wherever errorAtZero is set, even if part of the formula was fine:
        // 1/B+sqrt(B-1) fails at the division, and the later root of -1 must not replace that
        // code.
        double atZero;      // A = 2, B = 0, by hand
        int errorAtZero;
    };
    const Case cases[] = {
        {L"A+1", 3, 3, 0},          {L"A-1", 1, 1, 0},           {L"A*4", 8, 8, 0},
        {L"A/4", 0.5, 0.5, 0},      {L"A^3", 8, 8, 0},           {L"A+B", 5, 2, 0},
        {L"A-B", -1, 2, 0},         {L"A*B", 6, 0, 0},           {L"A/B", 2.0 / 3.0, 0, EXPR_EVAL_DIVISION_BY_ZERO},
        {L"A^B", 8, 1, 0},          {L"(A+1)+B", 6, 3, 0},       {L"(A+1)-B", 0, 3, 0},
        {L"(A+1)*B", 9, 0, 0},      {L"(A+1)/B", 1, 0, EXPR_EVAL_DIVISION_BY_ZERO},
        {L"(A+1)^B", 27, 1, 0},     {L"(A+1)+2", 5, 5, 0},       {L"(A+1)-2", 1, 1, 0},
        {L"(A+1)*2", 6, 6, 0},      {L"(A+1)/2", 1.5, 1.5, 0},   {L"(A+1)^2", 9, 9, 0},
        {L"(A+1)/(B*1)", 1, 0, EXPR_EVAL_DIVISION_BY_ZERO},      {L"A/0", 0, 0, EXPR_EVAL_DIVISION_BY_ZERO},
        {L"(A+1)/0", 0, 0, EXPR_EVAL_DIVISION_BY_ZERO},          {L"2^A", 4, 4, 0},
        {L"2+A*(3-B)", 2, 8, 0},    {L"(2)*(A)-(B)", 1, 4, 0},   {L"-B+A", -1, 2, 0},
        {L"sqrt(B-1)", std::sqrt(2.0), 0, EXPR_EVAL_NEGATIVE_ROOT},
        {L"A*B/B", 2, 0, EXPR_EVAL_DIVISION_BY_ZERO},            // A*(B/B)
        {L"1/B+sqrt(B-1)", 1.0 / 3.0 + std::sqrt(2.0), 0, EXPR_EVAL_DIVISION_BY_ZERO}, // the first failure counts
    };
    for (const Case& c : cases)
    {
        CParser parser;
        ASSERT_EQ(ExprParserCompile(&parser.p, c.text, 2, 'A', 'B'), -1) << "case " << (&c - cases);
        // Comparing with a std::wstring compares the characters, not the pointers. These two
        // formulas divide by a literal 0, so they fail for B = 3 as well; the other cases must
        // succeed there.
        const int errorThree = c.text == std::wstring(L"A/0") || c.text == std::wstring(L"(A+1)/0")
                                   ? EXPR_EVAL_DIVISION_BY_ZERO
                                   : EXPR_EVAL_OK;
        EXPECT_DOUBLE_EQ(ExprParserEvaluate(&parser.p, 2.0, 3.0), c.expected) << "case " << (&c - cases);
        EXPECT_EQ(parser.p.m_evaluationError, errorThree) << "case " << (&c - cases);
        EXPECT_DOUBLE_EQ(ExprParserEvaluate(&parser.p, 2.0, 0.0), c.atZero) << "case " << (&c - cases);
        EXPECT_EQ(parser.p.m_evaluationError, c.errorAtZero) << "case " << (&c - cases);
        // In a block: B alternates 3, 0 over 300 samples (two steps, the second short).
        const size_t n = 300;
        std::vector<double> a(n, 2.0), b(n), results(n);
        std::vector<unsigned char> errors(n);
        // Good and failing samples sit next to each other, so an error that spread to a neighbour,
        // or a code kept for the whole block, would show. For A/B the results must run 2/3, 0,
        // 2/3, 0 and so on.
        for (size_t i = 0; i < n; ++i)
            b[i] = i % 2 == 0 ? 3.0 : 0.0;
        // One column per letter, in the order the letters were given to the compile.
        const double* columns[] = {a.data(), b.data()};
        // The size is asked of the compiled parser, so this has to come after the compile.
        std::vector<double> scratch(ExprParserBlockScratchSize(&parser.p));
        ExprParserEvaluateBlock(&parser.p, columns, n, results.data(), errors.data(), scratch.data());
        for (size_t i = 0; i < n; ++i)
        {
            EXPECT_DOUBLE_EQ(results[i], i % 2 == 0 ? c.expected : c.atZero) << "case " << (&c - cases) << " " << i;
            EXPECT_EQ(errors[i], i % 2 == 0 ? errorThree : c.errorAtZero) << "case " << (&c - cases) << " " << i;
        }
    }
}

TEST(ExprParserTest, ReportsCompileErrorsAtTheirPosition)
{
    struct Case
    {
        const wchar_t* text;
        // Zero-based index into the text with spaces counted. When the text ends too early it
        // equals the length, as for "(2" with 2; in "--3" the first sign is accepted and the
        // second, at 1, is the fault.
        int position;
        int code;
    };
    const Case cases[] = {
        {L"--3", 1, EXPR_PARSER_SYNTAX},
        {L"2)", 1, EXPR_PARSER_MISMATCHED},
        {L"(2", 2, EXPR_PARSER_MISSING_CLOSE},
        {L"2(3)", 1, EXPR_PARSER_OPERATOR_EXPECTED},
        {L"sin 2", 4, EXPR_PARSER_SYNTAX},        // the position counts the space
        {L"sin", 3, EXPR_PARSER_SYNTAX},
        {L"1+()", 3, EXPR_PARSER_EMPTY_PARENTHESES},
        {L"sin()", 4, EXPR_PARSER_EMPTY_PARENTHESES},
        {L"", 0, EXPR_PARSER_SYNTAX},
        {L"   ", 3, EXPR_PARSER_SYNTAX},
        {L"A+", 2, EXPR_PARSER_SYNTAX},
        {L"A +  C", 5, EXPR_PARSER_SYNTAX},        // C is not a letter of the list
        {L"a", 0, EXPR_PARSER_SYNTAX},             // letters are case-sensitive
        {L"A B", 2, EXPR_PARSER_OPERATOR_EXPECTED},
        {L"A*(B+1", 6, EXPR_PARSER_MISSING_CLOSE},
        {L"(A))", 3, EXPR_PARSER_MISMATCHED},
        {L"A%B", 1, EXPR_PARSER_OPERATOR_EXPECTED},
        {L"A+\u00e9", 2, EXPR_PARSER_SYNTAX},
        {L"A+\u4e00", 2, EXPR_PARSER_SYNTAX},      // beyond one byte
        {L"A+B\u0141", 3, EXPR_PARSER_OPERATOR_EXPECTED},
    };
    for (const Case& c : cases)
    {
        CParser parser;
        EXPECT_EQ(ExprParserCompile(&parser.p, c.text, 2, 'A', 'B'), c.position) << "case " << (&c - cases);
        EXPECT_EQ(parser.p.m_errorCode, c.code) << "case " << (&c - cases);
        ASSERT_NE(ExprParserErrorText(&parser.p), nullptr);
    }
    // Characters of the formula's own syntax are never variables.
    for (const int letter : {'+', '-', '(', ')', '.', '^'})
    {
        CParser odd;
        const wchar_t text[] = {static_cast<wchar_t>(letter), L'\0'};
        EXPECT_NE(ExprParserCompile(&odd.p, text, 1, letter), -1) << static_cast<char>(letter);
        // One character alone could fail for other reasons. Three of them would read as letter,
        // operator, letter if "-" were taken as a variable, so "---" must fail too.
        const std::wstring three = std::wstring(3, static_cast<wchar_t>(letter));
        EXPECT_NE(ExprParserCompile(&odd.p, three.c_str(), 1, letter), -1) << static_cast<char>(letter);
    }
    CParser digit;
    // With 1 as a letter, a digit still starts a number: "11" is eleven, and the 5 passed for the
    // letter is not used.
    ASSERT_EQ(ExprParserCompile(&digit.p, L"11", 1, '1'), -1);
    EXPECT_EQ(ExprParserEvaluate(&digit.p, 5.0), 11.0); // a number, not the letter's value
    CParser none;
    EXPECT_EQ(ExprParserCompile(&none.p, L"1+x", 0), 2); // no letters at all
    EXPECT_EQ(std::wstring(ExprParserErrorText(&none.p)), L"Syntax error");
    // The same parser is used again after its failure: a good compile must clear the old error, so
    // the error text becomes null.
    EXPECT_EQ(ExprParserCompile(&none.p, L"1+2", 0), -1);
    EXPECT_EQ(ExprParserErrorText(&none.p), nullptr);
    EXPECT_EQ(ExprParserEvaluate(&none.p), 3.0);
}

TEST(ExprParserTest, ErrorTexts)
{
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {L"x", L"Syntax error"},          {L"1)", L"Mismatched parenthesis"},
        {L"(1", L"Missing ')'"},          {L"()", L"Empty parentheses"},
        {L"A A", L"Syntax error. Operator expected"},
    };
    for (const auto& [text, message] : cases)
    {
        CParser parser;
        // The returned position is ignored here; the text comes from the error the parser keeps.
        // Only A is a letter, so x is a syntax error.
        ExprParserCompile(&parser.p, text, 1, 'A');
        EXPECT_EQ(std::wstring(ExprParserErrorText(&parser.p)), message);
    }
}

TEST(ExprParserTest, EvaluationErrorsGiveZero)
{
    struct Case
    {
        const wchar_t* text;
        int error;
    };
    const Case cases[] = {
        {L"1/0", EXPR_EVAL_DIVISION_BY_ZERO}, {L"log(0)", EXPR_EVAL_LOG_DOMAIN},
        {L"log(-A)", EXPR_EVAL_LOG_DOMAIN},   {L"sqrt(-1)", EXPR_EVAL_NEGATIVE_ROOT},
        {L"asin(2)", EXPR_EVAL_ARC_DOMAIN},   {L"acos(-1.5)", EXPR_EVAL_ARC_DOMAIN},
        {L"5+1/(A-1)", EXPR_EVAL_DIVISION_BY_ZERO},
    };
    for (const Case& c : cases)
    {
        CParser parser;
        ASSERT_EQ(ExprParserCompile(&parser.p, c.text, 1, 'A'), -1);
        // A is 1, so log(-A) takes the log of -1 and 5+1/(A-1) divides by 0. The last one must
        // give 0 and not 5: a failure discards the whole result, not just the failing term.
        EXPECT_EQ(ExprParserEvaluate(&parser.p, 1.0), 0.0) << "case " << (&c - cases);
        EXPECT_EQ(parser.p.m_evaluationError, c.error) << "case " << (&c - cases);
        // The next good evaluation clears the error.
        if (c.error == EXPR_EVAL_DIVISION_BY_ZERO && c.text[0] == L'5')
        {
            // With A = 2 the same code gives 5 + 1/1 = 6.
            EXPECT_EQ(ExprParserEvaluate(&parser.p, 2.0), 6.0);
            EXPECT_EQ(parser.p.m_evaluationError, EXPR_EVAL_OK);
        }
    }
}

TEST(ExprParserTest, LeadFormulasWithLettersXAndY)
{
    CParser lead;
    ASSERT_EQ(ExprParserCompile(&lead.p, L"(2*y-x)*0.57735", 2, 'x', 'y'), -1);
    EXPECT_NEAR(ExprParserEvaluate(&lead.p, 1.0, 2.0), 3.0 * 0.57735, 1e-12);
    CParser axis;
    // For x = y = 1 the quotient is 1/1.7320508 = 0.57735, whose arc tangent is 30 degrees;
    // 57.29578 converts from radians.
    ASSERT_EQ(ExprParserCompile(&axis.p, L"57.29578*atan((2*y-x)/(x*1.7320508))", 2, 'x', 'y'), -1);
    EXPECT_NEAR(ExprParserEvaluate(&axis.p, 1.0, 1.0), 30.0, 1e-4);
    // The letter order gives the value order; a letter list shorter than the count given is cut.
    CParser order;
    // y is listed first, so it takes 3 and x takes 1, giving 2; order by alphabet or by use in the
    // text would not be tested by a list that runs x, y.
    ASSERT_EQ(ExprParserCompile(&order.p, L"y-x", 2, 'y', 'x'), -1);
    EXPECT_EQ(ExprParserEvaluate(&order.p, 3.0, 1.0), 2.0);
    // Fewer values than letters: the missing ones read as 0.
    ASSERT_EQ(ExprParserCompile(&order.p, L"x+y*10+z*100", 3, 'x', 'y', 'z'), -1);
    EXPECT_EQ(ExprParserEvaluate(&order.p, 1.0), 1.0);
    EXPECT_EQ(ExprParserEvaluate(&order.p, 1.0, 2.0), 21.0);
    EXPECT_EQ(ExprParserEvaluate(&order.p, 1.0, 2.0, 3.0), 321.0);
    // Five letters are announced but only y is given, so x is unknown and the compile stops at its
    // position, 2. The count is cut to 1 even though the compile fails.
    EXPECT_EQ(ExprParserCompile(&order.p, L"y-x", 5, 'y'), 2);
    EXPECT_EQ(order.p.m_variableCount, 1);
}

TEST(ExprParserTest, ReadsNumbersInTheCLocale)
{
    // Set before compiling, because that is when the digits are read: a conversion following the
    // locale would stop at the point in 0.57735.
    CScopedCommaLocale comma;
    VGF_REQUIRE_COMMA_LOCALE(comma);
    CParser parser;
    ASSERT_EQ(ExprParserCompile(&parser.p, L"(2*y-x)*0.57735", 2, 'x', 'y'), -1);
    EXPECT_NEAR(ExprParserEvaluate(&parser.p, 1.0, 2.0), 1.73205, 1e-12);
    // A comma is never a decimal separator.
    EXPECT_EQ(ExprParserCompile(&parser.p, L"0,5", 0), 1);
    EXPECT_EQ(parser.p.m_errorCode, EXPR_PARSER_OPERATOR_EXPECTED);
}

TEST(ExprParserTest, BoundsLengthAndNesting)
{
    CParser parser;
    // Deep nesting is refused where it becomes too deep, without recursion.
    const std::wstring deep(100000, L'(');
    // This text breaks both limits, and the length limit is the one reported, at the first
    // position past the longest text allowed.
    EXPECT_EQ(ExprParserCompile(&parser.p, deep.c_str(), 1, 'A'), EXPR_PARSER_MAX_LENGTH);
    EXPECT_EQ(parser.p.m_errorCode, EXPR_PARSER_TOO_LONG);
    const std::wstring nested = std::wstring(EXPR_PARSER_MAX_NESTING + 1, L'(') + L"A" +
                                std::wstring(EXPR_PARSER_MAX_NESTING + 1, L')');
    // The brackets start at position 0, so the first one too many stands at index
    // EXPR_PARSER_MAX_NESTING.
    EXPECT_EQ(ExprParserCompile(&parser.p, nested.c_str(), 1, 'A'), EXPR_PARSER_MAX_NESTING);
    EXPECT_EQ(parser.p.m_errorCode, EXPR_PARSER_TOO_DEEP);
    EXPECT_NE(ExprParserErrorText(&parser.p), nullptr);
    // The deepest nesting allowed, through functions too, still compiles and evaluates.
    std::wstring deepest;
    // Each round opens two levels, one for the function and one for the bracket after the sign, so
    // half the limit in rounds reaches it. With A = -2 the innermost pair gives abs(2) = 2, and
    // each further pair negates and restores it, leaving 2.
    for (int i = 0; i < EXPR_PARSER_MAX_NESTING / 2; ++i)
        deepest += L"abs(-(";
    deepest += L"A";
    deepest += std::wstring(EXPR_PARSER_MAX_NESTING, L')');
    ASSERT_EQ(ExprParserCompile(&parser.p, deepest.c_str(), 1, 'A'), -1);
    EXPECT_EQ(ExprParserEvaluate(&parser.p, -2.0), 2.0);
    // The longest text allowed: a chain of 512 terms.
    std::wstring chain = L"A";
    while (chain.size() + 2 <= static_cast<size_t>(EXPR_PARSER_MAX_LENGTH))
        chain += L"-A";
    ASSERT_EQ(ExprParserCompile(&parser.p, chain.c_str(), 1, 'A'), -1);
    // The length is always odd, one letter plus two characters per subtraction, so half of it,
    // rounded down, is the number of subtractions. For 512 terms that is 1 - 511 = -510, which
    // also proves grouping from the left.
    EXPECT_EQ(ExprParserEvaluate(&parser.p, 1.0), 1.0 - static_cast<double>(chain.size() / 2));
    chain += L"-A";
    EXPECT_EQ(ExprParserCompile(&parser.p, chain.c_str(), 1, 'A'), EXPR_PARSER_MAX_LENGTH);
}

TEST(ExprParserTest, FailedCompileKeepsTheCodeAndReplacesTheLetters)
{
    CParser parser;
    ASSERT_EQ(ExprParserCompile(&parser.p, L"A*2", 1, 'A'), -1);
    // The text ends where an operand is due, at position 2. By then the letter list is already B,
    // while the code of A*2 stays; code refers to a value by its place in the list, so 4 still
    // gives 8.
    EXPECT_EQ(ExprParserCompile(&parser.p, L"B*", 1, 'B'), 2);
    EXPECT_EQ(parser.p.m_letters[0], 'B');
    EXPECT_EQ(ExprParserEvaluate(&parser.p, 4.0), 8.0); // the old code with the new values
    // The destructor frees this parser once more at the end of the test, so freeing twice has to
    // be harmless, as does evaluating in between.
    ExprParserFree(&parser.p);
    EXPECT_EQ(ExprParserEvaluate(&parser.p, 4.0), 0.0); // no code
    EXPECT_EQ(parser.p.m_evaluationError, EXPR_EVAL_OK);
}

TEST(ExprParserTest, BlockEvaluationMatchesSampleBySample)
{
    CParser parser;
    ASSERT_EQ(ExprParserCompile(&parser.p, L"A*2-sqrt(B)/(A-3)+log(B+1)^2-(-C)", 3, 'A', 'B', 'C'), -1);
    const size_t n = 1000; // four blocks, the last one short
    std::vector<double> a(n), b(n), results(n, -1.0);
    // The fill values -1 and 99 make entries stand out that the block call fails to write.
    std::vector<unsigned char> errors(n, 99);
    for (size_t i = 0; i < n; ++i)
    {
        // The periods 7 and 11 share no factor, so every pairing of the a and b values turns up
        // within 77 samples, including a = 3 together with a negative b.
        a[i] = static_cast<double>(i % 7);
        b[i] = static_cast<double>(i % 11) - 2.0; // negative roots now and then
    }
    // A null column reads as 0 for every sample, so -(-C) adds nothing here.
    const double* columns[] = {a.data(), b.data(), nullptr};
    std::vector<double> scratch(ExprParserBlockScratchSize(&parser.p));
    ExprParserEvaluateBlock(&parser.p, columns, n, results.data(), errors.data(), scratch.data());
    int failed = 0;
    for (size_t i = 0; i < n; ++i)
    {
        // Independent value of the same formula with C = 0.
        int error = EXPR_EVAL_OK;
        double expected = 0.0;
        // The order of these tests follows the order of evaluation, since the first failure
        // counts. At i = 45, a is 3 and b is -1: the root fails before the division by 0 is
        // reached. At i = 3, b is 1, so the division is what fails.
        if (b[i] < 0.0)
            error = EXPR_EVAL_NEGATIVE_ROOT;
        else if (a[i] == 3.0)
            error = EXPR_EVAL_DIVISION_BY_ZERO;
        else if (b[i] + 1.0 <= 0.0)
            error = EXPR_EVAL_LOG_DOMAIN;
        else
            expected = a[i] * 2.0 - std::sqrt(b[i]) / (a[i] - 3.0) + std::pow(std::log(b[i] + 1.0), 2.0);
        EXPECT_EQ(errors[i], error) << i;
        EXPECT_DOUBLE_EQ(results[i], expected) << i;
        failed += error != EXPR_EVAL_OK;
        EXPECT_DOUBLE_EQ(ExprParserEvaluate(&parser.p, a[i], b[i], 0.0), expected) << i;
        EXPECT_EQ(parser.p.m_evaluationError, error) << i;
    }
    // Makes sure the data really produced failures; otherwise the comparison of error codes would
    // prove little.
    EXPECT_GT(failed, 0);
}
} // namespace

}  // namespace ExprParserTestFile
