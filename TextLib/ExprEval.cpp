// Expression evaluator by recursive descent: a term reader for one operand
// with its prefix operators, and an expression reader that folds binary
// operators by precedence.  One template serves the three value types and
// both character widths; the double forms differ in their terms (numbers,
// names, functions) and in a few operators.
#include "TextLib/ExprEval.h"

#include "TextLib/CharClass.h"
#include "TextLib/CharUnit.h"
#include "TextLib/FloatText.h"
#include "TextLib/Literal.h"
#include "TextLib/NumParse.h"

#include <math.h>

#include <type_traits>

namespace {

using textlib::LenBound;
using textlib::Unit;

const double kE = 2.718281828459045;
const double kPi = 3.141592653589793;

const unsigned kSquare = 0xB2; // the Latin-1 superscript two
const unsigned kCube = 0xB3;   // the Latin-1 superscript three

// A number term of the double forms is measured within this many characters.
const int kNumberMeasureMax = 256;

const uint32_t kNameClasses =
    CC_UPPER | CC_LOWER | CC_DIGIT | CC_UNDERSCORE | CC_HIGH | CC_LATIN1_UPPER | CC_LATIN1_LOWER;

// Class of a character; a UTF-16 unit above 255 is CC_OTHER.
inline uint32_t ClassOf(unsigned c) { return c < 256 ? CharClassTable[c] : CC_OTHER; }
inline bool IsDigit(unsigned c) { return (ClassOf(c) & CC_DIGIT) != 0; }
inline unsigned Upper(unsigned c) { return c >= 'a' && c <= 'z' ? c - 32 : c; }

template <typename Ch>
int SkipBlanks(const Ch *text, int i)
{
    while (ClassOf(Unit(text[i])) & (CC_SPACE | CC_TAB))
        i++;
    return i;
}

// Clears the ok cell and gives the position where reading stopped.
inline int Fail(int32_t *ok, int position)
{
    *ok = 0;
    return position;
}

// The library readers for each character width and value type.
inline int32_t ParseAny(const char *text, int *used, int32_t *)
{
    return Num_ParseIntA(text, NUM_MODE_ANY, used);
}
inline int32_t ParseAny(const wchar_t *text, int *used, int32_t *)
{
    return Num_ParseIntW(text, NUM_MODE_ANY, used);
}
inline int64_t ParseAny(const char *text, int *used, int64_t *)
{
    return Num_ParseInt64A(text, NUM_MODE_ANY, used);
}
inline int64_t ParseAny(const wchar_t *text, int *used, int64_t *)
{
    return Num_ParseInt64W(text, NUM_MODE_ANY, used);
}
inline int DecodeEscape(const char *text, int *used) { return Lit_DecodeEscapeA(text, used); }
inline int DecodeEscape(const wchar_t *text, int *used) { return Lit_DecodeEscapeW(text, used); }
inline double ParseDouble(const char *text, int *used, uint32_t flags)
{
    return Num_ParseDoubleA(text, used, flags);
}
inline double ParseDouble(const wchar_t *text, int *used, uint32_t flags)
{
    return Num_ParseDoubleW(text, used, flags);
}
inline int MeasureFloat(const char *text, int length, uint32_t flags, FloatPositions *positions)
{
    return Num_MeasureFloatExNA(text, length, flags, positions);
}
inline int MeasureFloat(const wchar_t *text, int length, uint32_t flags, FloatPositions *positions)
{
    return Num_MeasureFloatExNW(text, length, flags, positions);
}

// A double as a 64-bit integer for the bitwise operators: truncated, held
// to the integer's range, NaN as 0.
int64_t ToInt64(double value)
{
    if (!(value == value))
        return 0;
    if (value >= 9223372036854775807.0)
        return INT64_MAX;
    if (value <= -9223372036854775808.0)
        return INT64_MIN;
    return int64_t(value);
}

enum class Op {
    Or, And,                          // logical
    Eq, Ne, Lt, Le, Gt, Ge,           // comparisons
    BitAnd, BitXor, BitOr, Shl, Shr,  // bitwise and shifts
    Add, Sub, Mul, Div, Mod, Pow,     // arithmetic
};

struct Operator {
    Op op;
    int precedence;
    int length; // 0: no operator
};

// The binary operator at the text.  A lone '=' or '!' is none.
template <typename Ch>
Operator ReadOperator(const Ch *text, bool withPower)
{
    const unsigned c = Unit(text[0]), next = Unit(text[1]);
    switch (c) {
    case '|': return next == '|' ? Operator{Op::Or, 1, 2} : Operator{Op::BitOr, 3, 1};
    case '&': return next == '&' ? Operator{Op::And, 1, 2} : Operator{Op::BitAnd, 3, 1};
    case '^': return {Op::BitXor, 3, 1};
    case '=':
        if (next == '=')
            return {Op::Eq, 2, 2};
        break;
    case '!':
        if (next == '=')
            return {Op::Ne, 2, 2};
        break;
    case '<':
        if (next == '<')
            return {Op::Shl, 4, 2};
        return next == '=' ? Operator{Op::Le, 2, 2} : Operator{Op::Lt, 2, 1};
    case '>':
        if (next == '>')
            return {Op::Shr, 4, 2};
        return next == '=' ? Operator{Op::Ge, 2, 2} : Operator{Op::Gt, 2, 1};
    case '+': return {Op::Add, 5, 1};
    case '-': return {Op::Sub, 5, 1};
    case '*': return {Op::Mul, 6, 1};
    case '/': return {Op::Div, 6, 1};
    case '%': return {Op::Mod, 6, 1};
    case '\'':
        if (withPower)
            return {Op::Pow, 7, 1};
        break;
    }
    return {Op::Or, 0, 0};
}

// Bitwise and shift operators on an integer type; shift counts use as many
// low bits as the type's width needs, right shifts are arithmetic.
template <typename I>
I Bitwise(Op op, I a, I b)
{
    typedef typename std::make_unsigned<I>::type U;
    const unsigned count = unsigned(b) & (sizeof(I) * 8 - 1);
    switch (op) {
    case Op::BitAnd: return a & b;
    case Op::BitXor: return a ^ b;
    case Op::BitOr: return a | b;
    case Op::Shl: return I(U(a) << count);
    default: return a >> count;
    }
}

// Applies a binary operator to the value.  Division and remainder by zero
// fail, except in a skipped branch, where the divisor counts as 1.
template <typename V>
bool Combine(Op op, V *value, V b, bool skipping)
{
    V &a = *value;
    switch (op) {
    case Op::Or: a = V(a != 0 || b != 0); break;
    case Op::And: a = V(a != 0 && b != 0); break;
    case Op::Eq: a = V(a == b); break;
    case Op::Ne: a = V(a != b); break;
    case Op::Lt: a = V(a < b); break;
    case Op::Le: a = V(a <= b); break;
    case Op::Gt: a = V(a > b); break;
    case Op::Ge: a = V(a >= b); break;
    case Op::BitAnd:
    case Op::BitXor:
    case Op::BitOr:
    case Op::Shl:
    case Op::Shr:
        if constexpr (std::is_floating_point<V>::value)
            a = double(Bitwise(op, ToInt64(a), ToInt64(b)));
        else
            a = Bitwise(op, a, b);
        break;
    case Op::Pow:
        if constexpr (std::is_floating_point<V>::value)
            a = pow(a, b);
        break;
    case Op::Div:
    case Op::Mod:
        if (b == 0) {
            if (!skipping)
                return false;
            b = 1;
        }
        if constexpr (std::is_floating_point<V>::value) {
            a = op == Op::Div ? a / b : fmod(a, b);
        } else if (b == -1) {
            // The smallest value divided by -1 would trap: it wraps instead.
            typedef typename std::make_unsigned<V>::type U;
            a = op == Op::Div ? V(U(0) - U(a)) : 0;
        } else {
            a = op == Op::Div ? a / b : a % b;
        }
        break;
    default: {
        // Sums and products wrap in the integer forms.
        if constexpr (std::is_floating_point<V>::value) {
            a = op == Op::Add ? a + b : op == Op::Sub ? a - b : a * b;
        } else {
            typedef typename std::make_unsigned<V>::type U;
            a = V(op == Op::Add ? U(a) + U(b) : op == Op::Sub ? U(a) - U(b) : U(a) * U(b));
        }
        break;
    }
    }
    return true;
}

// Where a function or a base is defined.  Outside, a skipped branch
// substitutes an operand inside: 0 for the first two, 1 for the others.
enum class Domain { All, UnitInterval, NonNegative, Positive, NonZero, LogBase };

// Whether the operand lies in the domain; when it does not, it is replaced by
// the substitute, and only a skipped branch goes on with that.
bool InDomain(Domain domain, double *operand, bool skipping)
{
    const double x = *operand;
    bool inside = true;
    switch (domain) {
    case Domain::All: break;
    case Domain::UnitInterval: inside = x >= -1 && x <= 1; break;
    case Domain::NonNegative: inside = x >= 0; break;
    case Domain::Positive: inside = x > 0; break;
    case Domain::NonZero: inside = x != 0; break;
    // A logarithm to the base 1 would divide by log 1 = 0.
    case Domain::LogBase: inside = x != 0 && x != 1; break;
    }
    if (inside)
        return true;
    *operand = domain == Domain::UnitInterval || domain == Domain::NonNegative ? 0 : 1;
    return skipping;
}

double Cot(double x) { return tan(kPi / 2 - x); }
double Acot(double x) { return kPi / 2 - atan(x); }
double Round(double x) { return floor(x + 0.5); }
double LogTo(double base, double x) { return log(x) / log(base); }
double RootOf(double n, double x) { return pow(x, 1 / n); }

struct Constant {
    const char *name;
    double value;
};
const Constant kConstants[] = {{"E", kE}, {"PI", kPi}};

struct Function {
    const char *name;
    double (*apply)(double);
    Domain domain;
};
const Function kFunctions[] = {
    {"ABS", fabs, Domain::All},           {"SIN", sin, Domain::All},
    {"COS", cos, Domain::All},            {"TAN", tan, Domain::All},
    {"COT", Cot, Domain::All},            {"ATAN", atan, Domain::All},
    {"ACOT", Acot, Domain::All},          {"ASIN", asin, Domain::UnitInterval},
    {"ACOS", acos, Domain::UnitInterval}, {"SQRT", sqrt, Domain::NonNegative},
    {"LN", log, Domain::Positive},        {"LOG", log10, Domain::Positive},
    {"ROUND", Round, Domain::All},        {"FLOOR", floor, Domain::All},
    {"CEIL", ceil, Domain::All},
};

// The functions whose base follows the name directly: LOG2, ROOT3.
struct BasedFunction {
    const char *name;
    double (*apply)(double base, double x);
    Domain baseDomain;
    Domain domain;
};
const BasedFunction kBasedFunctions[] = {
    {"LOG", LogTo, Domain::LogBase, Domain::Positive},
    {"ROOT", RootOf, Domain::NonZero, Domain::NonNegative},
};

// Whether the first `length` characters are the name, in either case.
template <typename Ch>
bool IsName(const Ch *text, int length, const char *name)
{
    int n = 0;
    for (; n < length && name[n]; n++)
        if (Upper(Unit(text[n])) != unsigned(char(name[n])))
            return false;
    return n == length && !name[n];
}

template <typename Ch, typename V>
class Evaluator {
public:
    Evaluator(ExprIdentFn<Ch, V> callback, void *context)
        : m_callback(callback), m_context(context) {}

    int Expression(const Ch *text, V *value, int32_t *ok, int level);
    int Term(const Ch *text, V *value, int32_t *ok);

private:
    static constexpr bool kDouble = std::is_floating_point<V>::value;

    // Counts how deeply terms and expressions are nested while one is read.
    class Nesting {
    public:
        explicit Nesting(int &depth) : m_depth(++depth) {}
        ~Nesting() { --m_depth; }
        bool TooDeep() const { return m_depth > EXPR_MAX_DEPTH; }

    private:
        int &m_depth;
    };

    int PrefixOperand(const Ch *text, V *value, int32_t *ok, int doubleLevel);
    int Parenthesis(const Ch *text, V *value, int32_t *ok);
    int CharLiteral(const Ch *text, V *value, int32_t *ok);
    int Operand(const Ch *text, V *value, int32_t *ok);
    bool ReadInteger(const Ch *text, V *value, int *taken);
    bool ReadNumber(const Ch *text, V *value, int *taken);
    bool ReadName(const Ch *text, V *value, int32_t *ok, int *taken);
    bool AskCallback(const Ch *text, V *value, int *taken);
    int Conditional(const Ch *text, V *value, int32_t *ok);

    ExprIdentFn<Ch, V> m_callback;
    void *m_context;
    int m_depth = 0;
};

template <typename Ch, typename V>
int Evaluator<Ch, V>::Term(const Ch *text, V *value, int32_t *ok)
{
    *value = 0;
    Nesting nesting(m_depth);
    if (nesting.TooDeep())
        return Fail(ok, 0);

    int i = SkipBlanks(text, 0);
    V operand = 0;
    switch (Unit(text[i])) {
    case '!':
        i += 1 + PrefixOperand(text + i + 1, &operand, ok, 1);
        *value = V(operand == 0);
        break;
    case '~':
        i += 1 + PrefixOperand(text + i + 1, &operand, ok, 3);
        if constexpr (kDouble)
            *value = double(~ToInt64(operand));
        else
            *value = ~operand;
        break;
    case '-':
        i += 1 + PrefixOperand(text + i + 1, &operand, ok, 5);
        if constexpr (kDouble)
            *value = -operand;
        else
            *value = V(0 - static_cast<typename std::make_unsigned<V>::type>(operand));
        break;
    case '+': i += 1 + PrefixOperand(text + i + 1, value, ok, 5); break;
    case '(': i += Parenthesis(text + i, value, ok); break;
    case '\'': i += CharLiteral(text + i, value, ok); break;
    default: i += Operand(text + i, value, ok); break;
    }
    if (*ok)
        i = SkipBlanks(text, i);
    return i;
}

// The operand of a prefix operator: the next term in the integer forms; in
// the double forms an expression at the given level, so that a minus
// applies to a whole product or power (-2'2 is -4).
template <typename Ch, typename V>
int Evaluator<Ch, V>::PrefixOperand(const Ch *text, V *value, int32_t *ok, int doubleLevel)
{
    if constexpr (kDouble)
        return Expression(text, value, ok, doubleLevel);
    else
        return Term(text, value, ok);
}

template <typename Ch, typename V>
int Evaluator<Ch, V>::Parenthesis(const Ch *text, V *value, int32_t *ok)
{
    int i = 1 + Expression(text + 1, value, ok, EXPR_LEVEL_WHOLE);
    if (!*ok)
        return i;
    if (Unit(text[i]) != ')')
        return Fail(ok, i);
    return i + 1;
}

// A character or escape between apostrophes, cut to 8 bits.
template <typename Ch, typename V>
int Evaluator<Ch, V>::CharLiteral(const Ch *text, V *value, int32_t *ok)
{
    if (text[1] == 0)
        return Fail(ok, 1);
    int used = 0;
    *value = V(DecodeEscape(text + 1, &used) & 0xFF);
    if (used < 1 || Unit(text[1 + used]) != '\'')
        return Fail(ok, 1 + used);
    return used + 2;
}

// A number, a known name or the callback's term.  The integer forms ask the
// callback first unless a digit starts the text; the double forms ask it
// for what is no number and no known name.
template <typename Ch, typename V>
int Evaluator<Ch, V>::Operand(const Ch *text, V *value, int32_t *ok)
{
    int taken = 0;
    if constexpr (kDouble) {
        if (ReadNumber(text, value, &taken) || ReadName(text, value, ok, &taken) ||
            AskCallback(text, value, &taken))
            return taken;
    } else {
        if ((!IsDigit(Unit(text[0])) && AskCallback(text, value, &taken)) ||
            ReadInteger(text, value, &taken))
            return taken;
    }
    *value = 0;
    return Fail(ok, 0);
}

template <typename Ch, typename V>
bool Evaluator<Ch, V>::ReadInteger(const Ch *text, V *value, int *taken)
{
    *value = ParseAny(text, taken, value);
    return *taken > 0;
}

// A number of the double forms: without a fraction and an exponent it is an
// integer in every notation the integer forms read (0x10, 12h, 16#FF).
template <typename Ch, typename V>
bool Evaluator<Ch, V>::ReadNumber(const Ch *text, V *value, int *taken)
{
    const unsigned c = Unit(text[0]);
    if (!IsDigit(c) && c != '.')
        return false;
    FloatPositions positions;
    MeasureFloat(text, LenBound(text, kNumberMeasureMax), FLT_SIGN | FLT_EXPONENT, &positions);
    if (!positions.fraction && !positions.exponent) {
        int64_t integer = 0;
        integer = ParseAny(text, taken, &integer);
        *value = V(integer);
    } else {
        *value = V(ParseDouble(text, taken, FLT_SIGN | FLT_EXPONENT | FLT_DECIMAL_COMMA));
    }
    return *taken > 0;
}

// A constant, or a function with its argument, the one term that follows.
// False when the text starts with no known name; true when it does, even if
// the argument then failed.
template <typename Ch, typename V>
bool Evaluator<Ch, V>::ReadName(const Ch *text, V *value, int32_t *ok, int *taken)
{
    int length = 0;
    while (ClassOf(Unit(text[length])) & kNameClasses)
        length++;
    for (const Constant &constant : kConstants)
        if (IsName(text, length, constant.name)) {
            *value = constant.value;
            *taken = length;
            return true;
        }

    const Function *function = nullptr;
    const BasedFunction *based = nullptr;
    double base = 0;
    int i = 0;
    for (const Function &candidate : kFunctions)
        if (IsName(text, length, candidate.name)) {
            function = &candidate;
            i = length;
        }
    for (const BasedFunction &candidate : kBasedFunctions) {
        const int nameLength = LenBound(candidate.name, length);
        if (!function && IsName(text, nameLength, candidate.name) &&
            IsDigit(Unit(text[nameLength]))) {
            based = &candidate;
            int used = 0;
            base = ParseDouble(text + nameLength, &used, 0);
            i = nameLength + used;
        }
    }
    if (!function && !based)
        return false;

    V argument = 0;
    i = SkipBlanks(text, i);
    i += Term(text + i, &argument, ok);
    *taken = i;
    if (!*ok)
        return true;
    const bool skipping = *ok == EXPR_SKIPPING;
    double x = double(argument);
    bool inside;
    if (function) {
        inside = InDomain(function->domain, &x, skipping);
        *value = V(function->apply(x));
    } else {
        inside = InDomain(based->baseDomain, &base, skipping);
        inside = InDomain(based->domain, &x, skipping) && inside;
        *value = V(based->apply(base, x));
    }
    if (!inside)
        *ok = 0;
    return true;
}

template <typename Ch, typename V>
bool Evaluator<Ch, V>::AskCallback(const Ch *text, V *value, int *taken)
{
    if (!m_callback)
        return false;
    V named = 0;
    *taken = m_callback(m_context, text, &named);
    if (*taken < 1)
        return false;
    *value = named;
    return true;
}

template <typename Ch, typename V>
int Evaluator<Ch, V>::Expression(const Ch *text, V *value, int32_t *ok, int level)
{
    Nesting nesting(m_depth);
    if (nesting.TooDeep()) {
        *value = 0;
        return Fail(ok, 0);
    }

    int i = Term(text, value, ok);
    while (*ok) {
        i = SkipBlanks(text, i);
        const unsigned c = Unit(text[i]);
        if (c == 0)
            break;
        if (c == '?') {
            i += Conditional(text + i, value, ok);
            continue;
        }
        if (c == ')' || c == ':') {
            // ')' ends every level but a conditional's middle operand, which
            // ':' ends; the operators inside a middle operand end at ':' too.
            if (c == ')' ? level == EXPR_LEVEL_MIDDLE
                         : level == EXPR_LEVEL_WHOLE || level == EXPR_LEVEL_LAST)
                *ok = 0;
            break;
        }
        if constexpr (kDouble) {
            if (c == kSquare || c == kCube) {
                if (level > 6)
                    break;
                *value = c == kSquare ? *value * *value : *value * *value * *value;
                i++;
                continue;
            }
        }
        const Operator op = ReadOperator(text + i, kDouble);
        if (op.length == 0) {
            *ok = 0;
            break;
        }
        if (level >= op.precedence)
            break;
        V right = 0;
        i += op.length;
        i += Expression(text + i, &right, ok, op.precedence);
        if (*ok && !Combine(op.op, value, right, *ok == EXPR_SKIPPING))
            *ok = 0;
    }
    return i;
}

// The conditional after the value read so far: both operands are read to
// the end, the one not taken with a private cell that marks it skipped.
template <typename Ch, typename V>
int Evaluator<Ch, V>::Conditional(const Ch *text, V *value, int32_t *ok)
{
    const bool first = *value != 0;
    int32_t skipMiddle = EXPR_SKIPPING, skipLast = EXPR_SKIPPING;
    V unused = 0;
    int i = 1 + Expression(text + 1, first ? value : &unused, first ? ok : &skipMiddle,
                           EXPR_LEVEL_MIDDLE);
    if (!*ok)
        return i;
    if (Unit(text[i]) != ':')
        return Fail(ok, i);
    i++;
    return i +
           Expression(text + i, first ? &unused : value, first ? &skipLast : ok, EXPR_LEVEL_LAST);
}

// A null cell is a private one; 0 on entry means "no error yet".
inline int32_t *OkCell(int32_t *ok, int32_t *own)
{
    if (!ok)
        ok = own;
    if (*ok == 0)
        *ok = 1;
    return ok;
}

template <typename Ch, typename V>
int Eval(const Ch *text, V *value, int32_t *ok, int level, ExprIdentFn<Ch, V> callback,
         void *context)
{
    int32_t own = 1;
    return Evaluator<Ch, V>(callback, context).Expression(text, value, OkCell(ok, &own), level);
}

template <typename Ch, typename V>
int ReadTerm(const Ch *text, V *value, int32_t *ok, ExprIdentFn<Ch, V> callback, void *context)
{
    int32_t own = 1;
    return Evaluator<Ch, V>(callback, context).Term(text, value, OkCell(ok, &own));
}

} // namespace

int Expr_EvalIntA(const char *text, int32_t *value, int32_t *ok, int level,
                  ExprIdentFn<char, int32_t> callback, void *context)
{
    return Eval(text, value, ok, level, callback, context);
}
int Expr_EvalIntW(const wchar_t *text, int32_t *value, int32_t *ok, int level,
                  ExprIdentFn<wchar_t, int32_t> callback, void *context)
{
    return Eval(text, value, ok, level, callback, context);
}
int Expr_EvalInt64A(const char *text, int64_t *value, int32_t *ok, int level,
                    ExprIdentFn<char, int64_t> callback, void *context)
{
    return Eval(text, value, ok, level, callback, context);
}
int Expr_EvalInt64W(const wchar_t *text, int64_t *value, int32_t *ok, int level,
                    ExprIdentFn<wchar_t, int64_t> callback, void *context)
{
    return Eval(text, value, ok, level, callback, context);
}
int Expr_EvalDoubleA(const char *text, double *value, int32_t *ok, int level,
                     ExprIdentFn<char, double> callback, void *context)
{
    return Eval(text, value, ok, level, callback, context);
}
int Expr_EvalDoubleW(const wchar_t *text, double *value, int32_t *ok, int level,
                     ExprIdentFn<wchar_t, double> callback, void *context)
{
    return Eval(text, value, ok, level, callback, context);
}

int Expr_TermIntA(const char *text, int32_t *value, int32_t *ok,
                  ExprIdentFn<char, int32_t> callback, void *context)
{
    return ReadTerm(text, value, ok, callback, context);
}
int Expr_TermIntW(const wchar_t *text, int32_t *value, int32_t *ok,
                  ExprIdentFn<wchar_t, int32_t> callback, void *context)
{
    return ReadTerm(text, value, ok, callback, context);
}
int Expr_TermInt64A(const char *text, int64_t *value, int32_t *ok,
                    ExprIdentFn<char, int64_t> callback, void *context)
{
    return ReadTerm(text, value, ok, callback, context);
}
int Expr_TermInt64W(const wchar_t *text, int64_t *value, int32_t *ok,
                    ExprIdentFn<wchar_t, int64_t> callback, void *context)
{
    return ReadTerm(text, value, ok, callback, context);
}
int Expr_TermDoubleA(const char *text, double *value, int32_t *ok,
                     ExprIdentFn<char, double> callback, void *context)
{
    return ReadTerm(text, value, ok, callback, context);
}
int Expr_TermDoubleW(const wchar_t *text, double *value, int32_t *ok,
                     ExprIdentFn<wchar_t, double> callback, void *context)
{
    return ReadTerm(text, value, ok, callback, context);
}
