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
// Operations of the code.
constexpr unsigned char OP_CONST = 1;
constexpr unsigned char OP_NEG = 2;
constexpr unsigned char OP_ADD = 3; // + - * / ^ follow in this order
constexpr unsigned char OP_FIRST_FUNCTION = 8;
constexpr unsigned char OP_FIRST_VARIABLE = 26;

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
    // A letter that is part of the formula's own syntax cannot be a variable, and
    // '\x01' stands for a character beyond one byte.
    if (c == '\x01' || c == '\0' || c == '.' || c == '(' || c == ')' || IsDigit(c) || IsOperator(c))
        return -1;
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
    if (first > last)
    {
        // Cannot follow from a text that passed the check; a 0 keeps the code whole.
        Push(k);
        if (k.store)
            k.constants[k.constantCount] = 0.0;
        ++k.constantCount;
        Emit(k, OP_CONST);
        return;
    }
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

// Operations of the evaluation program. The code's operations 2 to 22 keep their
// numbers; a number or variable that feeds a two-operand operation is fused into it.
constexpr unsigned char P_END = 0;
constexpr unsigned char P_CONSTANT = 1;
constexpr unsigned char P_TWO_OPERAND = 3;      // 3 to 7: s op t from the stack
constexpr unsigned char P_VARIABLE = 23;
constexpr unsigned char P_WITH_CONSTANT = 24;   // 24 to 28: top op c
constexpr unsigned char P_WITH_VARIABLE = 29;   // 29 to 33: top op v
constexpr unsigned char P_VARIABLE_CONSTANT = 34; // 34 to 38: push v op c
constexpr unsigned char P_VARIABLE_VARIABLE = 39; // 39 to 43: push v op w
constexpr unsigned char P_COUNT = 44;

bool IsTwoOperand(unsigned char code)
{
    return code >= OP_ADD && code < OP_ADD + 5;
}

// The evaluation program of the code, ended by P_END; false when it cannot be allocated.
bool BuildProgram(ExprParser& p)
{
    p.m_program.reset();
    p.m_programLength = 0;
    auto program = Allocate<ExprParserOp>(p.m_codeLength + 1);
    if (!program)
        return false;
    const unsigned char* code = p.m_code.get();
    const int length = p.m_codeLength;
    auto at = [code, length](int i) { return i < length ? code[static_cast<size_t>(i)] : P_END; };
    int n = 0;
    int constant = 0;
    for (int i = 0; i < length; ++i)
    {
        const unsigned char b = at(i);
        ExprParserOp& op = program[static_cast<size_t>(n++)];
        op = ExprParserOp();
        if (b == OP_CONST)
        {
            op.constant = p.m_constants[static_cast<size_t>(constant++)];
            if (IsTwoOperand(at(i + 1)))
                op.op = static_cast<unsigned char>(P_WITH_CONSTANT + at(++i) - OP_ADD);
            else
                op.op = P_CONSTANT;
        }
        else if (b >= OP_FIRST_VARIABLE)
        {
            op.variable = static_cast<unsigned char>(b - OP_FIRST_VARIABLE);
            const unsigned char next = at(i + 1);
            if (next == OP_CONST && IsTwoOperand(at(i + 2)))
            {
                op.constant = p.m_constants[static_cast<size_t>(constant++)];
                op.op = static_cast<unsigned char>(P_VARIABLE_CONSTANT + at(i + 2) - OP_ADD);
                i += 2;
            }
            else if (next >= OP_FIRST_VARIABLE && IsTwoOperand(at(i + 2)))
            {
                op.second = static_cast<unsigned char>(next - OP_FIRST_VARIABLE);
                op.op = static_cast<unsigned char>(P_VARIABLE_VARIABLE + at(i + 2) - OP_ADD);
                i += 2;
            }
            else if (IsTwoOperand(next))
            {
                op.op = static_cast<unsigned char>(P_WITH_VARIABLE + next - OP_ADD);
                ++i;
            }
            else
                op.op = P_VARIABLE;
        }
        else
            op.op = b;
    }
    program[static_cast<size_t>(n++)] = ExprParserOp();
    p.m_program = std::move(program);
    p.m_programLength = n;
    return true;
}

// One-operand functions; the domain is checked by the caller.
inline double Apply(unsigned char f, double x)
{
    switch (f)
    {
    case 8: return std::fabs(x);
    case 9: return std::exp(x);
    case 10: return std::ceil(x);
    case 11: return std::floor(x);
    case 12: return std::log(x);
    case 13: return std::sqrt(x);
    case 14: return std::sin(x);
    case 15: return std::cos(x);
    case 16: return std::tan(x);
    case 17: return std::asin(x);
    case 18: return std::acos(x);
    case 19: return std::atan(x);
    case 20: return std::sinh(x);
    case 21: return std::cosh(x);
    default: return std::tanh(x);
    }
}

// The evaluation error of function f at x, or 0.
inline int DomainError(unsigned char f, double x)
{
    if (f == 12 && x <= 0.0)
        return EXPR_EVAL_LOG_DOMAIN;
    if (f == 13 && x < 0.0)
        return EXPR_EVAL_NEGATIVE_ROOT;
    if ((f == 17 || f == 18) && (x < -1.0 || x > 1.0))
        return EXPR_EVAL_ARC_DOMAIN;
    return EXPR_EVAL_OK;
}

// Runs the program on one sample's values. The top of the stack stays in a register
// (`x`) and only the values below it go to memory. Each operation jumps straight to
// the next one's handler (one indirect jump per handler, which the processor predicts
// per place) instead of returning to one shared switch.
double Run(ExprParser& p, const double* values)
{
    static const void* const handlers[P_COUNT] = {
        &&end, &&constant, &&negate, &&add, &&subtract, &&multiply, &&divide, &&power,
        &&function, &&function, &&function, &&function, &&function, &&function, &&function, &&function,
        &&function, &&function, &&function, &&function, &&function, &&function, &&function,
        &&variable, &&addC, &&subtractC, &&multiplyC, &&divideC, &&powerC,
        &&addV, &&subtractV, &&multiplyV, &&divideV, &&powerV,
        &&vAddC, &&vSubtractC, &&vMultiplyC, &&vDivideC, &&vPowerC,
        &&vAddV, &&vSubtractV, &&vMultiplyV, &&vDivideV, &&vPowerV};
    const ExprParserOp* op = p.m_program.get();
    // The first push stores the empty register below the first value: the stack needs
    // as many places as the code's deepest stack.
    double* below = p.m_stack.get() - 1;
    double x = 0.0;
    int error = EXPR_EVAL_OK;
#define EXPR_NEXT goto* handlers[(++op)->op]
    goto* handlers[op->op];
constant:
    *++below = x;
    x = op->constant;
    EXPR_NEXT;
variable:
    *++below = x;
    x = values[op->variable];
    EXPR_NEXT;
negate:
    x = -x;
    EXPR_NEXT;
add:
    x = *below-- + x;
    EXPR_NEXT;
subtract:
    x = *below-- - x;
    EXPR_NEXT;
multiply:
    x = *below-- * x;
    EXPR_NEXT;
divide:
    if (x == 0.0)
        goto divisionByZero;
    x = *below-- / x;
    EXPR_NEXT;
power:
    x = std::pow(*below--, x);
    EXPR_NEXT;
function:
    if ((error = DomainError(op->op, x)) != EXPR_EVAL_OK)
        goto failed;
    x = Apply(op->op, x);
    EXPR_NEXT;
addC:
    x += op->constant;
    EXPR_NEXT;
subtractC:
    x -= op->constant;
    EXPR_NEXT;
multiplyC:
    x *= op->constant;
    EXPR_NEXT;
divideC:
    if (op->constant == 0.0)
        goto divisionByZero;
    x /= op->constant;
    EXPR_NEXT;
powerC:
    x = std::pow(x, op->constant);
    EXPR_NEXT;
addV:
    x += values[op->variable];
    EXPR_NEXT;
subtractV:
    x -= values[op->variable];
    EXPR_NEXT;
multiplyV:
    x *= values[op->variable];
    EXPR_NEXT;
divideV:
    if (values[op->variable] == 0.0)
        goto divisionByZero;
    x /= values[op->variable];
    EXPR_NEXT;
powerV:
    x = std::pow(x, values[op->variable]);
    EXPR_NEXT;
vAddC:
    *++below = x;
    x = values[op->variable] + op->constant;
    EXPR_NEXT;
vSubtractC:
    *++below = x;
    x = values[op->variable] - op->constant;
    EXPR_NEXT;
vMultiplyC:
    *++below = x;
    x = values[op->variable] * op->constant;
    EXPR_NEXT;
vDivideC:
    if (op->constant == 0.0)
        goto divisionByZero;
    *++below = x;
    x = values[op->variable] / op->constant;
    EXPR_NEXT;
vPowerC:
    *++below = x;
    x = std::pow(values[op->variable], op->constant);
    EXPR_NEXT;
vAddV:
    *++below = x;
    x = values[op->variable] + values[op->second];
    EXPR_NEXT;
vSubtractV:
    *++below = x;
    x = values[op->variable] - values[op->second];
    EXPR_NEXT;
vMultiplyV:
    *++below = x;
    x = values[op->variable] * values[op->second];
    EXPR_NEXT;
vDivideV:
    if (values[op->second] == 0.0)
        goto divisionByZero;
    *++below = x;
    x = values[op->variable] / values[op->second];
    EXPR_NEXT;
vPowerV:
    *++below = x;
    x = std::pow(values[op->variable], values[op->second]);
    EXPR_NEXT;
#undef EXPR_NEXT
end:
    return x;
divisionByZero:
    error = EXPR_EVAL_DIVISION_BY_ZERO;
failed:
    p.m_evaluationError = error;
    return 0.0;
}

// Samples per step of the block evaluation: long enough that each operation's loop
// pays for the dispatch, short enough that the stack stays in the first-level cache.
// Every loop runs over a whole step, so the compiler can vectorise it.
constexpr size_t BLOCK = 256;

template <typename F>
inline void Each(double* __restrict s, F f)
{
    for (size_t j = 0; j < BLOCK; ++j)
        s[j] = f(s[j]);
}

template <typename F>
inline void Pairs(double* __restrict s, const double* __restrict t, F f)
{
    for (size_t j = 0; j < BLOCK; ++j)
        s[j] = f(s[j], t[j]);
}

// s op= t over a step; a division records the first failure of each sample.
inline void CombineRows(unsigned char o, double* __restrict s, const double* __restrict t,
                        unsigned char* __restrict errors)
{
    switch (o)
    {
    case 0: Pairs(s, t, [](double a, double b) { return a + b; }); break;
    case 1: Pairs(s, t, [](double a, double b) { return a - b; }); break;
    case 2: Pairs(s, t, [](double a, double b) { return a * b; }); break;
    case 3:
        for (size_t j = 0; j < BLOCK; ++j)
            if (t[j] == 0.0 && errors[j] == 0)
                errors[j] = EXPR_EVAL_DIVISION_BY_ZERO;
        Pairs(s, t, [](double a, double b) { return a / b; });
        break;
    default:
        for (size_t j = 0; j < BLOCK; ++j)
            s[j] = std::pow(s[j], t[j]);
        break;
    }
}

// s op= c over a step.
inline void CombineConstant(unsigned char o, double* __restrict s, double c, unsigned char* __restrict errors)
{
    switch (o)
    {
    case 0: Each(s, [c](double a) { return a + c; }); break;
    case 1: Each(s, [c](double a) { return a - c; }); break;
    case 2: Each(s, [c](double a) { return a * c; }); break;
    case 3:
        if (c == 0.0)
            for (size_t j = 0; j < BLOCK; ++j)
                if (errors[j] == 0)
                    errors[j] = EXPR_EVAL_DIVISION_BY_ZERO;
        Each(s, [c](double a) { return a / c; });
        break;
    default:
        for (size_t j = 0; j < BLOCK; ++j)
            s[j] = std::pow(s[j], c);
        break;
    }
}

// One step: variable k of sample j is rows[k][j]; the stack has one row per level.
void RunBlock(const ExprParser& p, const double* const* rows, double* stack, unsigned char* errors)
{
    double* top = stack - BLOCK;
    for (const ExprParserOp* op = p.m_program.get(); op->op != P_END; ++op)
    {
        const unsigned char code = op->op;
        if (code == P_CONSTANT)
        {
            top += BLOCK;
            std::fill(top, top + BLOCK, op->constant);
        }
        else if (code == P_VARIABLE)
        {
            top += BLOCK;
            std::copy(rows[op->variable], rows[op->variable] + BLOCK, top);
        }
        else if (code == OP_NEG)
            Each(top, [](double x) { return -x; });
        else if (code < OP_FIRST_FUNCTION)
        {
            CombineRows(static_cast<unsigned char>(code - P_TWO_OPERAND), top - BLOCK, top, errors);
            top -= BLOCK;
        }
        else if (code < P_VARIABLE)
            for (size_t j = 0; j < BLOCK; ++j)
            {
                const int error = DomainError(code, top[j]);
                if (error != 0 && errors[j] == 0)
                    errors[j] = static_cast<unsigned char>(error);
                top[j] = Apply(code, top[j]);
            }
        else if (code < P_WITH_VARIABLE)
            CombineConstant(static_cast<unsigned char>(code - P_WITH_CONSTANT), top, op->constant, errors);
        else if (code < P_VARIABLE_CONSTANT)
            CombineRows(static_cast<unsigned char>(code - P_WITH_VARIABLE), top, rows[op->variable], errors);
        else
        {
            top += BLOCK;
            std::copy(rows[op->variable], rows[op->variable] + BLOCK, top);
            if (code < P_VARIABLE_VARIABLE)
                CombineConstant(static_cast<unsigned char>(code - P_VARIABLE_CONSTANT), top, op->constant, errors);
            else
                CombineRows(static_cast<unsigned char>(code - P_VARIABLE_VARIABLE), top, rows[op->second], errors);
        }
    }
}
} // namespace exprparser


void ExprParserInit(ExprParser* parser)
{
    *parser = ExprParser();
}

int ExprParserCompileLetters(ExprParser* parser, const wchar_t* text, int count, const int* letters)
{
    ExprParser& p = *parser;
    count = std::clamp(count, 0, EXPR_PARSER_MAX_VARIABLES);
    p.m_variableCount = count;
    p.m_letters = exprparser::Allocate<unsigned char>(count);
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
    exprparser::CCompact c;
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
    const int wrong = exprparser::CheckSyntax(p, c);
    if (wrong >= 0)
        return wrong < static_cast<int>(c.origin.size()) ? c.origin[static_cast<size_t>(wrong)] : length;

    // Count, allocate, then store.
    p.m_code.reset();
    p.m_constants.reset();
    p.m_stack.reset();
    p.m_program.reset();
    p.m_programLength = 0;
    exprparser::CCompiler counter{c, p};
    exprparser::CompileRange(counter, 0, static_cast<int>(c.text.size()) - 1);
    p.m_code = exprparser::Allocate<unsigned char>(counter.codeLength);
    p.m_constants = exprparser::Allocate<double>(counter.constantCount);
    p.m_stack = exprparser::Allocate<double>(counter.deepest);
    if (!p.m_code || !p.m_constants || !p.m_stack)
    {
        p.m_code.reset();
        p.m_constants.reset();
        p.m_stack.reset();
        p.m_codeLength = p.m_constantCount = p.m_stackSize = 0;
        p.m_errorCode = EXPR_PARSER_NO_MEMORY;
        return length + 1;
    }
    exprparser::CCompiler writer{c, p, true};
    writer.code = p.m_code.get();
    writer.constants = p.m_constants.get();
    exprparser::CompileRange(writer, 0, static_cast<int>(c.text.size()) - 1);
    p.m_codeLength = writer.codeLength;
    p.m_constantCount = writer.constantCount;
    p.m_stackSize = writer.deepest;
    p.m_depth = writer.depth;
    if (!exprparser::BuildProgram(p))
    {
        p.m_errorCode = EXPR_PARSER_NO_MEMORY;
        return length + 1;
    }
    return -1;
}

double ExprParserEvaluateValues(ExprParser* parser, const double* values)
{
    parser->m_evaluationError = EXPR_EVAL_OK;
    if (!parser->m_program || parser->m_programLength <= 1 || !parser->m_stack)
        return 0.0;
    return exprparser::Run(*parser, values);
}

double ExprParserEvaluateFew(ExprParser* parser, const double* values, int count)
{
    double all[EXPR_PARSER_MAX_VARIABLES] = {};
    std::copy(values, values + std::clamp(count, 0, EXPR_PARSER_MAX_VARIABLES), all);
    return ExprParserEvaluateValues(parser, all);
}

size_t ExprParserBlockScratchSize(const ExprParser* parser)
{
    using exprparser::BLOCK;
    // The stack, a row of zeros, and a row per variable for the last, partial step.
    return (static_cast<size_t>(std::max(parser->m_stackSize, 1)) + 1 + static_cast<size_t>(parser->m_variableCount)) *
           BLOCK;
}

void ExprParserEvaluateBlock(ExprParser* parser, const double* const* columns, size_t count, double* results,
                             unsigned char* errors, double* scratch)
{
    using exprparser::BLOCK;
    ExprParser& p = *parser;
    p.m_evaluationError = EXPR_EVAL_OK;
    if (!p.m_program || p.m_programLength <= 1 || !p.m_stack)
    {
        std::fill(results, results + count, 0.0);
        if (errors)
            std::fill(errors, errors + count, 0);
        return;
    }
    double* const stack = scratch;
    double* const zeros = stack + static_cast<size_t>(std::max(p.m_stackSize, 1)) * BLOCK;
    double* const tails = zeros + BLOCK;
    std::fill(zeros, zeros + BLOCK, 0.0);
    const double* rows[EXPR_PARSER_MAX_VARIABLES];
    unsigned char stepErrors[BLOCK];
    for (size_t base = 0; base < count; base += BLOCK)
    {
        const size_t m = std::min(BLOCK, count - base);
        for (int k = 0; k < p.m_variableCount; ++k)
        {
            const double* column = columns[k];
            if (!column)
                rows[k] = zeros;
            else if (m == BLOCK)
                rows[k] = column + base;
            else
            {
                // The last step reads no further than the columns reach.
                double* tail = tails + static_cast<size_t>(k) * BLOCK;
                std::copy(column + base, column + base + m, tail);
                std::fill(tail + m, tail + BLOCK, 0.0);
                rows[k] = tail;
            }
        }
        std::fill(stepErrors, stepErrors + BLOCK, 0);
        exprparser::RunBlock(p, rows, stack, stepErrors);
        // Most steps have no error: their values go across in one copy.
        unsigned char any = 0;
        for (size_t j = 0; j < BLOCK; ++j)
            any |= stepErrors[j];
        if (any == 0)
            std::copy(stack, stack + m, results + base);
        else
            for (size_t j = 0; j < m; ++j)
            {
                results[base + j] = stepErrors[j] != 0 ? 0.0 : stack[j];
                if (stepErrors[j] != 0)
                    p.m_evaluationError = stepErrors[j];
            }
        if (errors)
            std::copy(stepErrors, stepErrors + m, errors + base);
    }
}

void ExprParserFree(ExprParser* parser)
{
    parser->m_letters.reset();
    parser->m_code.reset();
    parser->m_constants.reset();
    parser->m_stack.reset();
    parser->m_program.reset();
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
