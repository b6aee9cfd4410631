#pragma once
// A small compiler and stack machine for arithmetic formulas over single-letter
// variables, such as "(2*x-y)*0.57735" or "A+B*sin(T)". A formula is compiled once
// with the list of letters that may occur in it, then evaluated many times with one
// value per letter, in letter order:
//
//     ExprParser parser;
//     ExprParserInit(&parser);
//     if (ExprParserCompile(&parser, L"(2*x-y)*0.57735", 2, 'x', 'y') == -1)
//         value = ExprParserEvaluate(&parser, 1.0, 2.0);
//     ExprParserFree(&parser);
//
// Numbers are read in the C locale whatever the user's locale is. The text is bounded
// in length (EXPR_PARSER_MAX_LENGTH characters) and in the nesting of parentheses
// (EXPR_PARSER_MAX_NESTING), so a hostile text neither exhausts the stack nor memory.
// Operators bind as: + and - loosest, then * and /, then ^; chains group from the
// left (2^3^2 is 64); a sign binds tighter than ^ (-a^2 is (-a)^2).
// Functions (radians): abs exp ceil floor log sqrt sin cos tan asin acos atan sinh
// cosh tanh. Spaces are ignored; error positions count them.
//
// Evaluation allocates nothing; a record is used by one thread at a time.
#include <cstddef>
#include <memory>

// Compile error codes (ExprParser::m_errorCode); -1 is no error.
constexpr int EXPR_PARSER_OK = -1;
constexpr int EXPR_PARSER_SYNTAX = 0;            // an operand is missing or not allowed
constexpr int EXPR_PARSER_MISMATCHED = 1;        // a ')' without its '('
constexpr int EXPR_PARSER_MISSING_CLOSE = 2;     // the text ends inside parentheses
constexpr int EXPR_PARSER_EMPTY_PARENTHESES = 3; // "()"
constexpr int EXPR_PARSER_OPERATOR_EXPECTED = 4; // an operand follows an operand
constexpr int EXPR_PARSER_NO_MEMORY = 5;
constexpr int EXPR_PARSER_TOO_LONG = 6;          // more than EXPR_PARSER_MAX_LENGTH characters
constexpr int EXPR_PARSER_TOO_DEEP = 7;          // more than EXPR_PARSER_MAX_NESTING open parentheses

// Evaluation errors (ExprParser::m_evaluationError); the result is then 0.
constexpr int EXPR_EVAL_OK = 0;
constexpr int EXPR_EVAL_DIVISION_BY_ZERO = 1;
constexpr int EXPR_EVAL_NEGATIVE_ROOT = 2;
constexpr int EXPR_EVAL_LOG_DOMAIN = 3;   // log of zero or a negative number
constexpr int EXPR_EVAL_ARC_DOMAIN = 4;   // asin or acos outside -1 to 1

constexpr int EXPR_PARSER_MAX_LENGTH = 1024;
constexpr int EXPR_PARSER_MAX_NESTING = 64;
// Variables are coded as one byte from 26 on.
constexpr int EXPR_PARSER_MAX_VARIABLES = 229;

// One operation of the program that evaluation runs: the code with the numbers and
// variables that feed a two-operand operation straight away fused into it.
struct ExprParserOp
{
    unsigned char op = 0;
    unsigned char variable = 0;
    unsigned char second = 0; // a second variable
    double constant = 0.0;
};

struct ExprParser
{
    int m_variableCount = 0;
    int m_errorCode = EXPR_PARSER_OK;
    int m_evaluationError = EXPR_EVAL_OK;
    std::unique_ptr<unsigned char[]> m_letters; // one byte per variable, in the order given
    std::unique_ptr<unsigned char[]> m_code;    // postfix operations, one byte each
    int m_codeLength = 0;
    std::unique_ptr<double[]> m_constants;      // taken in order by the push operations
    int m_constantCount = 0;
    std::unique_ptr<double[]> m_stack;          // as deep as the code needs
    int m_stackSize = 0;
    int m_depth = 0;                            // used while compiling
    std::unique_ptr<ExprParserOp[]> m_program;  // derived from the code
    int m_programLength = 0;
};

// Variable count 0, no error, no arrays.
void ExprParserInit(ExprParser* parser);

// Compiles `text` with the letters given (their low byte). -1 on success, else the
// position (from 0, in the caller's text) where the text is wrong; m_errorCode says
// what is wrong. The letters are always replaced; the code only when the text parses.
int ExprParserCompileLetters(ExprParser* parser, const wchar_t* text, int count, const int* letters);

template <typename... Letters>
int ExprParserCompile(ExprParser* parser, const wchar_t* text, int count, Letters... letters)
{
    const int given[] = {static_cast<int>(letters)..., 0};
    return ExprParserCompileLetters(parser, text, count < static_cast<int>(sizeof...(letters)) ? count
                                                                                             : static_cast<int>(sizeof...(letters)),
                                    given);
}

// The formula's value for one value per variable (m_variableCount of them, in letter
// order); sets m_evaluationError. Without compiled code the result is 0.
double ExprParserEvaluateValues(ExprParser* parser, const double* values);

// As ExprParserEvaluateValues with `count` values; variables beyond them read as 0.
double ExprParserEvaluateFew(ExprParser* parser, const double* values, int count);

template <typename... Values>
double ExprParserEvaluate(ExprParser* parser, Values... values)
{
    constexpr int count = static_cast<int>(sizeof...(values));
    const double given[] = {static_cast<double>(values)..., 0.0};
    if (parser->m_variableCount <= count)
        return ExprParserEvaluateValues(parser, given);
    return ExprParserEvaluateFew(parser, given, count);
}

// Evaluates `count` samples at once: variable k of sample i is columns[k][i] (a null
// column reads as 0). results[i] is the value of sample i, or 0 when its evaluation
// fails; `errors`, when not null, receives each sample's evaluation error, and
// m_evaluationError is that of the last failing sample (0 when none failed).
// `scratch` holds ExprParserBlockScratchSize(parser) doubles. The results equal
// those of ExprParserEvaluateValues sample by sample; the interpretation is paid once
// per run of samples instead of once per sample (block-wise recomputation).
size_t ExprParserBlockScratchSize(const ExprParser* parser);
void ExprParserEvaluateBlock(ExprParser* parser, const double* const* columns, size_t count, double* results,
                             unsigned char* errors, double* scratch);

// Releases the code, constants, stack and letters; the counts stay.
void ExprParserFree(ExprParser* parser);

// The message of the compile error, or null when there is none.
const wchar_t* ExprParserErrorText(const ExprParser* parser);
