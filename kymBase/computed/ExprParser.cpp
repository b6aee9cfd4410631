#include "computed/ExprParser.h"

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <new>
#include <string>
#include <vector>

namespace exprparser
{
enum : unsigned char
{
    OP_CONST = 1,
    OP_NEG = 2,
    OP_ADD = 3, // + - * / ^ follow in this order
    OP_FIRST_FUNCTION = 8,
    OP_FIRST_VARIABLE = 26,
};

constexpr const char* OPERATORS = "+-*/^";
constexpr const char* FUNCTIONS[] = {"abs",  "exp",  "ceil", "floor", "log",  "sqrt", "sin", "cos",
                                     "tan",  "asin", "acos", "atan",  "sinh", "cosh", "tanh"};
constexpr int FUNCTION_COUNT = static_cast<int>(sizeof FUNCTIONS / sizeof FUNCTIONS[0]);

// The C locale for number reading, made once: strtod alone would follow the user's
// locale and read "0.57735" as 0 under a comma locale.
locale_t CLocale()
{
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

bool IsOperator(char c)
{
    return c != '\0' && std::strchr(OPERATORS, c) != nullptr;
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The text without white space, as single bytes (characters beyond one byte become a
// byte no formula accepts), with the caller's position of every character.
struct CCompact
{
    std::string text;
    std::vector<int> origin;
    std::vector<unsigned char> inNumber; // characters inside a number after its first
    int sourceLength = 0;
};

// What compiling needs beside the parser.
struct CCompiler
{
    const CCompact& compact;
    const ExprParser& parser;
    bool store = false;
    int codeLength = 0;
    int constantCount = 0;
    int depth = 0;
    int deepest = 0;
    unsigned char* code = nullptr;
    double* constants = nullptr;
};

// Index of the longest function name starting at i, or -1; `length` gets its length.
int FunctionAt(const std::string& s, size_t i, size_t& length)
{
    int found = -1;
    length = 0;
    for (int f = 0; f < FUNCTION_COUNT; ++f)
    {
        const size_t n = std::strlen(FUNCTIONS[f]);
        if (n > length && s.compare(i, n, FUNCTIONS[f]) == 0)
        {
            found = f;
            length = n;
        }
    }
    return found;
}

int LetterIndex(const ExprParser& parser, char c)
{
    if (c == '\x01')
        return -1; // stands for a character beyond one byte
    for (int k = 0; k < parser.m_variableCount; ++k)
        if (parser.m_letters[static_cast<size_t>(k)] == static_cast<unsigned char>(c))
            return k;
    return -1;
}

// Reads the number at i in the C locale; the end index goes to `end`.
double ReadNumber(const std::string& s, size_t i, size_t& end)
{
    const char* begin = s.c_str() + i;
    char* stop = nullptr;
    const double value = strtod_l(begin, &stop, CLocale());
    end = i + static_cast<size_t>(stop - begin);
    return value;
}

// The syntax check over the compact text. Returns the compact error position, or -1.
// Marks the characters of every number, so that code generation never takes an
// exponent's sign for an operator.
int CheckSyntax(ExprParser& parser, CCompact& c)
{
    const std::string& s = c.text;
    const size_t n = s.size();
    size_t i = 0;
    int depth = 0;
    auto fail = [&parser](int code, size_t at) {
        parser.m_errorCode = code;
        return static_cast<int>(at);
    };
    for (;;)
    {
        // An operand.
        if (i < n && s[i] == '-')
            ++i;
        if (i >= n)
            return fail(EXPR_PARSER_SYNTAX, i);
        if (s[i] == ')' && i > 0 && s[i - 1] == '(')
            return fail(EXPR_PARSER_EMPTY_PARENTHESES, i);
        size_t nameLength = 0;
        if (FunctionAt(s, i, nameLength) >= 0)
        {
            i += nameLength;
            if (i >= n || s[i] != '(')
                return fail(EXPR_PARSER_SYNTAX, i);
        }
        if (s[i] == '(')
        {
            if (++depth > EXPR_PARSER_MAX_NESTING)
                return fail(EXPR_PARSER_TOO_DEEP, i);
            ++i;
            continue;
        }
        if (IsDigit(s[i]) || (s[i] == '.' && i + 1 < n && IsDigit(s[i + 1])))
        {
            size_t end = i;
            ReadNumber(s, i, end);
            std::fill(c.inNumber.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                      c.inNumber.begin() + static_cast<std::ptrdiff_t>(end), 1);
            i = end;
        }
        else if (LetterIndex(parser, s[i]) >= 0)
            ++i;
        else
            return fail(EXPR_PARSER_SYNTAX, i);
        // Closing parentheses, then an operator or the end.
        while (i < n && s[i] == ')')
        {
            if (--depth < 0)
                return fail(EXPR_PARSER_MISMATCHED, i);
            ++i;
        }
        if (i >= n)
        {
            if (depth == 0)
                return -1;
            return fail(EXPR_PARSER_MISSING_CLOSE, n);
        }
        if (!IsOperator(s[i]))
            return fail(EXPR_PARSER_OPERATOR_EXPECTED, i);
        ++i;
    }
}

void Emit(CCompiler& k, unsigned char op)
{
    if (k.store)
        k.code[k.codeLength] = op;
    ++k.codeLength;
}

void Push(CCompiler& k)
{
    if (++k.depth > k.deepest)
        k.deepest = k.depth;
}

// Index of the ')' matching the '(' at `open`, or -1 past `last`.
int MatchingClose(const std::string& s, int open, int last)
{
    int depth = 0;
    for (int i = open; i <= last; ++i)
    {
        if (s[static_cast<size_t>(i)] == '(')
            ++depth;
        else if (s[static_cast<size_t>(i)] == ')' && --depth == 0)
            return i;
    }
    return -1;
}

// Recursive descent over s[first..last] (inclusive) of a text that passed the syntax
// check; its nesting is bounded by the check and its length by the maximum length.
void CompileRange(CCompiler& k, int first, int last)
{
    const std::string& s = k.compact.text;
    auto at = [&s](int i) { return s[static_cast<size_t>(i)]; };
    // Parentheses around the whole range.
    while (first < last && at(first) == '(' && at(last) == ')' && MatchingClose(s, first, last) == last)
    {
        ++first;
        --last;
    }
    // A sign before a group or a call that ends the range.
    if (at(first) == '-' && first < last)
    {
        size_t nameLength = 0;
        const int f = FunctionAt(s, static_cast<size_t>(first + 1), nameLength);
        const int open = f >= 0 ? first + 1 + static_cast<int>(nameLength) : first + 1;
        if (open <= last && at(open) == '(' && MatchingClose(s, open, last) == last)
        {
            if (f >= 0)
                CompileRange(k, first + 1, last);
            else
                CompileRange(k, open + 1, last - 1);
            Emit(k, OP_NEG);
            return;
        }
    }
    // A function call that ends the range.
    {
        size_t nameLength = 0;
        const int f = FunctionAt(s, static_cast<size_t>(first), nameLength);
        const int open = first + static_cast<int>(nameLength);
        if (f >= 0 && open <= last && at(open) == '(' && MatchingClose(s, open, last) == last)
        {
            CompileRange(k, open + 1, last - 1);
            Emit(k, static_cast<unsigned char>(OP_FIRST_FUNCTION + f));
            return;
        }
    }
    // Two-operand operators, loosest first; the last one at depth 0 splits.
    for (int o = 0; OPERATORS[o] != '\0'; ++o)
    {
        int depth = 0;
        for (int i = last; i > first; --i)
        {
            const char c = at(i);
            if (c == ')')
                ++depth;
            else if (c == '(')
                --depth;
            if (depth != 0 || c != OPERATORS[o] || k.compact.inNumber[static_cast<size_t>(i)])
                continue;
            if (c == '-' && (IsOperator(at(i - 1)) || at(i - 1) == '('))
                continue; // a sign
            CompileRange(k, first, i - 1);
            CompileRange(k, i + 1, last);
            Emit(k, static_cast<unsigned char>(OP_ADD + o));
            --k.depth;
            return;
        }
    }
    // An operand: a number or a variable, perhaps with a sign.
    const bool negate = at(first) == '-';
    if (negate)
        ++first;
    Push(k);
    const char c = at(first);
    if (IsDigit(c) || c == '.')
    {
        size_t end = 0;
        const double value = ReadNumber(s, static_cast<size_t>(first), end);
        if (k.store)
            k.constants[k.constantCount] = value;
        ++k.constantCount;
        Emit(k, OP_CONST);
    }
    else
        Emit(k, static_cast<unsigned char>(OP_FIRST_VARIABLE + std::max(0, LetterIndex(k.parser, c))));
    if (negate)
        Emit(k, OP_NEG);
}

template <typename T>
std::unique_ptr<T[]> Allocate(int n)
{
    return std::unique_ptr<T[]>(new (std::nothrow) T[static_cast<size_t>(std::max(n, 1))]);
}

// Runs the code on one sample's values.
double Run(ExprParser& p, const double* values)
{
    const unsigned char* code = p.m_code.get();
    const unsigned char* const end = code + p.m_codeLength;
    const double* constant = p.m_constants.get();
    double* const bottom = p.m_stack.get();
    double* top = bottom - 1;
    auto fail = [&p](int error) {
        p.m_evaluationError = error;
        return 0.0;
    };
    for (; code != end; ++code)
    {
        switch (*code)
        {
        case OP_CONST: *++top = *constant++; break;
        case OP_NEG: *top = -*top; break;
        case 3: top[-1] += top[0]; --top; break;
        case 4: top[-1] -= top[0]; --top; break;
        case 5: top[-1] *= top[0]; --top; break;
        case 6:
            if (top[0] == 0.0)
                return fail(EXPR_EVAL_DIVISION_BY_ZERO);
            top[-1] /= top[0];
            --top;
            break;
        case 7: top[-1] = std::pow(top[-1], top[0]); --top; break;
        case 8: *top = std::fabs(*top); break;
        case 9: *top = std::exp(*top); break;
        case 10: *top = std::ceil(*top); break;
        case 11: *top = std::floor(*top); break;
        case 12:
            if (*top <= 0.0)
                return fail(EXPR_EVAL_LOG_DOMAIN);
            *top = std::log(*top);
            break;
        case 13:
            if (*top < 0.0)
                return fail(EXPR_EVAL_NEGATIVE_ROOT);
            *top = std::sqrt(*top);
            break;
        case 14: *top = std::sin(*top); break;
        case 15: *top = std::cos(*top); break;
        case 16: *top = std::tan(*top); break;
        case 17:
            if (*top < -1.0 || *top > 1.0)
                return fail(EXPR_EVAL_ARC_DOMAIN);
            *top = std::asin(*top);
            break;
        case 18:
            if (*top < -1.0 || *top > 1.0)
                return fail(EXPR_EVAL_ARC_DOMAIN);
            *top = std::acos(*top);
            break;
        case 19: *top = std::atan(*top); break;
        case 20: *top = std::sinh(*top); break;
        case 21: *top = std::cosh(*top); break;
        case 22: *top = std::tanh(*top); break;
        default: *++top = values[*code - OP_FIRST_VARIABLE]; break;
        }
    }
    return *bottom;
}
// Samples per step of the block evaluation: long enough that each operation's loop
// pays for the dispatch, short enough that the stack stays in the first-level cache.
constexpr size_t BLOCK = 256;

template <typename F>
void ForEach(double* x, size_t m, F f)
{
    for (size_t j = 0; j < m; ++j)
        x[j] = f(x[j]);
}

// A one-operand function with a domain check: the first failure of a sample is kept.
template <typename Bad, typename F>
void Checked(double* x, unsigned char* errors, size_t m, int error, Bad bad, F f)
{
    for (size_t j = 0; j < m; ++j)
    {
        if (bad(x[j]) && errors[j] == 0)
            errors[j] = static_cast<unsigned char>(error);
        x[j] = f(x[j]);
    }
}

// One block of at most BLOCK samples; the stack has one row of BLOCK per level.
void RunBlock(const ExprParser& p, const double* const* columns, size_t base, size_t m, double* results,
              unsigned char* errors, double* stack)
{
    const double* constant = p.m_constants.get();
    double* top = stack - BLOCK;
    for (int i = 0; i < p.m_codeLength; ++i)
    {
        const unsigned char op = p.m_code[static_cast<size_t>(i)];
        double* const below = top - BLOCK;
        switch (op)
        {
        case OP_CONST:
            top += BLOCK;
            std::fill(top, top + m, *constant++);
            break;
        case OP_NEG: ForEach(top, m, [](double x) { return -x; }); break;
        case 3: for (size_t j = 0; j < m; ++j) below[j] += top[j]; top = below; break;
        case 4: for (size_t j = 0; j < m; ++j) below[j] -= top[j]; top = below; break;
        case 5: for (size_t j = 0; j < m; ++j) below[j] *= top[j]; top = below; break;
        case 6:
            for (size_t j = 0; j < m; ++j)
            {
                if (top[j] == 0.0 && errors[j] == 0)
                    errors[j] = EXPR_EVAL_DIVISION_BY_ZERO;
                below[j] /= top[j];
            }
            top = below;
            break;
        case 7: for (size_t j = 0; j < m; ++j) below[j] = std::pow(below[j], top[j]); top = below; break;
        case 8: ForEach(top, m, [](double x) { return std::fabs(x); }); break;
        case 9: ForEach(top, m, [](double x) { return std::exp(x); }); break;
        case 10: ForEach(top, m, [](double x) { return std::ceil(x); }); break;
        case 11: ForEach(top, m, [](double x) { return std::floor(x); }); break;
        case 12:
            Checked(top, errors, m, EXPR_EVAL_LOG_DOMAIN, [](double x) { return x <= 0.0; },
                    [](double x) { return std::log(x); });
            break;
        case 13:
            Checked(top, errors, m, EXPR_EVAL_NEGATIVE_ROOT, [](double x) { return x < 0.0; },
                    [](double x) { return std::sqrt(x); });
            break;
        case 14: ForEach(top, m, [](double x) { return std::sin(x); }); break;
        case 15: ForEach(top, m, [](double x) { return std::cos(x); }); break;
        case 16: ForEach(top, m, [](double x) { return std::tan(x); }); break;
        case 17:
            Checked(top, errors, m, EXPR_EVAL_ARC_DOMAIN, [](double x) { return x < -1.0 || x > 1.0; },
                    [](double x) { return std::asin(x); });
            break;
        case 18:
            Checked(top, errors, m, EXPR_EVAL_ARC_DOMAIN, [](double x) { return x < -1.0 || x > 1.0; },
                    [](double x) { return std::acos(x); });
            break;
        case 19: ForEach(top, m, [](double x) { return std::atan(x); }); break;
        case 20: ForEach(top, m, [](double x) { return std::sinh(x); }); break;
        case 21: ForEach(top, m, [](double x) { return std::cosh(x); }); break;
        case 22: ForEach(top, m, [](double x) { return std::tanh(x); }); break;
        default:
        {
            top += BLOCK;
            const double* column = columns[op - OP_FIRST_VARIABLE];
            if (column)
                std::copy(column + base, column + base + m, top);
            else
                std::fill(top, top + m, 0.0);
            break;
        }
        }
    }
    for (size_t j = 0; j < m; ++j)
        results[base + j] = errors[j] != 0 ? 0.0 : stack[j];
}
} // namespace exprparser

using namespace exprparser;

void ExprParserInit(ExprParser* parser)
{
    *parser = ExprParser();
}

int ExprParserCompileLetters(ExprParser* parser, const wchar_t* text, int count, const int* letters)
{
    ExprParser& p = *parser;
    count = std::clamp(count, 0, EXPR_PARSER_MAX_VARIABLES);
    p.m_variableCount = count;
    p.m_letters = Allocate<unsigned char>(count);
    if (!p.m_letters)
    {
        p.m_variableCount = 0;
        p.m_errorCode = EXPR_PARSER_NO_MEMORY;
        return 0;
    }
    for (int k = 0; k < count; ++k)
        p.m_letters[static_cast<size_t>(k)] = static_cast<unsigned char>(letters[k] & 0xFF);

    // The compact text; a text beyond the bound is refused where it becomes too long.
    if (text == nullptr)
        text = L"";
    CCompact c;
    int length = 0;
    for (; text[length] != L'\0'; ++length)
    {
        if (length >= EXPR_PARSER_MAX_LENGTH)
        {
            p.m_errorCode = EXPR_PARSER_TOO_LONG;
            return EXPR_PARSER_MAX_LENGTH;
        }
        const wchar_t w = text[length];
        if (w == L' ' || w == L'\t' || w == L'\n' || w == L'\v' || w == L'\f' || w == L'\r')
            continue;
        // Only single-byte characters can be letters, digits or operators.
        c.text.push_back(w > 0 && w < 0x100 ? static_cast<char>(w) : '\x01');
        c.origin.push_back(length);
    }
    c.sourceLength = length;
    c.inNumber.assign(c.text.size(), 0);

    p.m_errorCode = EXPR_PARSER_OK;
    const int wrong = CheckSyntax(p, c);
    if (wrong >= 0)
        return wrong < static_cast<int>(c.origin.size()) ? c.origin[static_cast<size_t>(wrong)] : length;

    // Count, allocate, then store.
    p.m_code.reset();
    p.m_constants.reset();
    p.m_stack.reset();
    CCompiler counter{c, p};
    CompileRange(counter, 0, static_cast<int>(c.text.size()) - 1);
    p.m_code = Allocate<unsigned char>(counter.codeLength);
    p.m_constants = Allocate<double>(counter.constantCount);
    p.m_stack = Allocate<double>(counter.deepest);
    if (!p.m_code || !p.m_constants || !p.m_stack)
    {
        p.m_code.reset();
        p.m_constants.reset();
        p.m_stack.reset();
        p.m_codeLength = p.m_constantCount = p.m_stackSize = 0;
        p.m_errorCode = EXPR_PARSER_NO_MEMORY;
        return length + 1;
    }
    CCompiler writer{c, p, true};
    writer.code = p.m_code.get();
    writer.constants = p.m_constants.get();
    CompileRange(writer, 0, static_cast<int>(c.text.size()) - 1);
    p.m_codeLength = writer.codeLength;
    p.m_constantCount = writer.constantCount;
    p.m_stackSize = writer.deepest;
    p.m_depth = writer.depth;
    return -1;
}

double ExprParserEvaluateValues(ExprParser* parser, const double* values)
{
    parser->m_evaluationError = EXPR_EVAL_OK;
    if (!parser->m_code || parser->m_codeLength == 0 || !parser->m_stack)
        return 0.0;
    return Run(*parser, values);
}

size_t ExprParserBlockScratchSize(const ExprParser* parser)
{
    return static_cast<size_t>(std::max(parser->m_stackSize, 1)) * BLOCK;
}

void ExprParserEvaluateBlock(ExprParser* parser, const double* const* columns, size_t count, double* results,
                             unsigned char* errors, double* scratch)
{
    parser->m_evaluationError = EXPR_EVAL_OK;
    const bool compiled = parser->m_code && parser->m_codeLength > 0 && parser->m_stack;
    unsigned char blockErrors[BLOCK];
    for (size_t base = 0; base < count; base += BLOCK)
    {
        const size_t m = std::min(BLOCK, count - base);
        std::fill(blockErrors, blockErrors + m, 0);
        if (compiled)
            RunBlock(*parser, columns, base, m, results, blockErrors, scratch);
        else
            std::fill(results + base, results + base + m, 0.0);
        for (size_t j = 0; j < m; ++j)
            if (blockErrors[j] != 0)
                parser->m_evaluationError = blockErrors[j];
        if (errors)
            std::copy(blockErrors, blockErrors + m, errors + base);
    }
}

void ExprParserFree(ExprParser* parser)
{
    parser->m_letters.reset();
    parser->m_code.reset();
    parser->m_constants.reset();
    parser->m_stack.reset();
}

const wchar_t* ExprParserErrorText(const ExprParser* parser)
{
    switch (parser->m_errorCode)
    {
    case EXPR_PARSER_SYNTAX: return L"Syntax error";
    case EXPR_PARSER_MISMATCHED: return L"Mismatched parenthesis";
    case EXPR_PARSER_MISSING_CLOSE: return L"Missing ')'";
    case EXPR_PARSER_EMPTY_PARENTHESES: return L"Empty parentheses";
    case EXPR_PARSER_OPERATOR_EXPECTED: return L"Syntax error. Operator expected";
    case EXPR_PARSER_NO_MEMORY: return L"Not enough memory";
    case EXPR_PARSER_TOO_LONG: return L"Expression too long";
    case EXPR_PARSER_TOO_DEEP: return L"Parentheses nested too deeply";
    default: return nullptr;
    }
}
