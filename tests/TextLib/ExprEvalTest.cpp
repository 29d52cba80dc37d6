/*
 * Evaluates expressions given as text and checks the value, the ok cell and the number of
 * characters taken. EvalIntegers and EvalDouble run a text through the narrow and wide forms and
 * demand the same outcome, so a table needs to list a case only once. Further tests call the
 * evaluators directly where the integer widths differ, where the ok cell starts with a special
 * state, or where a callback supplies names. The rest bound the nesting depth and read single
 * operands.
 */
#include "TextLib/ExprEval.h"

#include "WideText.h"

#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <string>

namespace {

// Outcome of an integer evaluation on which all four forms agreed: the 64-bit value, the ok cell
// and the count of characters taken, which doubles as the stop position after an error.
struct Result {
    int64_t value;
    int32_t ok;
    int taken;
};

// Evaluates the text in both integer widths and both character widths; the
// four must agree, and the 32-bit value is the 64-bit one cut to 32 bits.
Result EvalIntegers(const std::string &text)
{
    const std::wstring wide = Widen(text);
    // The ok cells start at 0, so the evaluator itself has to raise them to 1 on success. The
    // values all start at the same -99, so they still compare equal if an error leaves them
    // unwritten.
    int32_t v32 = -99, w32 = -99, ok32 = 0, okW32 = 0, ok64 = 0, okW64 = 0;
    int64_t v64 = -99, w64 = -99;
    const int taken =
        Expr_EvalInt64A(text.c_str(), &v64, &ok64, EXPR_LEVEL_WHOLE, nullptr, nullptr);
    EXPECT_EQ(Expr_EvalInt64W(wide.c_str(), &w64, &okW64, EXPR_LEVEL_WHOLE, nullptr, nullptr),
              taken);
    EXPECT_EQ(Expr_EvalIntA(text.c_str(), &v32, &ok32, EXPR_LEVEL_WHOLE, nullptr, nullptr), taken);
    EXPECT_EQ(Expr_EvalIntW(wide.c_str(), &w32, &okW32, EXPR_LEVEL_WHOLE, nullptr, nullptr), taken);
    EXPECT_EQ(w64, v64);
    // Holds only while no step depends on the width. "1 << 33" is 2 in 32 bits, but its 64-bit
    // value cut to 32 bits is 0, so such texts are tested apart from this helper.
    EXPECT_EQ(v32, int32_t(v64));
    EXPECT_EQ(w32, v32);
    EXPECT_EQ(ok32, ok64);
    EXPECT_EQ(okW32, ok64);
    EXPECT_EQ(okW64, ok64);
    return {v64, ok64, taken};
}

TEST(ExprEval, IntegerPrecedenceAndNotations)
{
    // Some values traced: in "1 << 2 + 3 * 4" the sum binds first, giving 1 << 14. "0x10 + 0b11 +
    // 12h" is 16 + 3 + 18, and "16#FF + 8#17 + 0FFh" is 255 + 15 + 255. Division cuts towards zero
    // and the remainder takes the sign of the left operand, so -7 / 2 is -3 and -7 % 3 is -1.
    struct Case {
        const char *text;
        int64_t value;
    } const cases[] = {
        {"1 + 2 * 3", 7},
        {"(1 + 2) * 3", 9},
        {"1 << 2 + 3 * 4", 16384},
        {"10 - 4 - 3", 3},
        {"7 / 2", 3},
        {"-7 / 2", -3},
        {"-7 % 3", -1},
        {"7 % -3", 1},
        {"0x10 + 0b11 + 12h", 37},
        {"16#FF + 8#17 + 0FFh", 525},
        {"'A' + 1", 66},
        {"'\\n'", 10},
        {"'\\x41'", 65},
        {"1 == 1 | 2", 0}, // '|' binds more tightly than "=="
        {"1 < 2 == 1", 1}, // comparisons share a level, left to right
        {"3 >= 3 != 0", 1},
        {"6 & 3 ^ 1 | 8", 11},  // one level, left to right
        {"2 > 1 ? 10 : 20", 0}, // 2 > (1 ? 10 : 20)
        {"(1 ? 10 : 20)", 10},
        {"0 ? 10 : 20", 20},
        {"1 + 0 ? 5 : 6", 7}, // 1 + (0 ? 5 : 6)
        {"2 && 0 || 3", 1},
        {"!0 + !7", 1},
        {"~0", -1},
        {"- - 5", 5},
        {"+4", 4},
        {"-8 >> 1", -4},
        {"h", 0}, // a lone suffix letter is the number 0
        {"  12 \t", 12},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const Result r = EvalIntegers(c.text);
        EXPECT_EQ(r.value, c.value);
        EXPECT_EQ(r.ok, 1);
        // Blanks around the expression count as taken, so a fully read text gives its whole
        // length.
        EXPECT_EQ(r.taken, int(strlen(c.text)));
    }
}

TEST(ExprEval, IntegerWidthsWrapAndNeverTrap)
{
    int32_t v32, ok;
    int64_t v64;
    // The smallest value divided by -1 has no representable quotient, which is undefined for a
    // plain C++ division; the evaluator has to return the smallest value again and keep ok at 1.
    // 0x7FFFFFFF * 2 wraps to 0xFFFFFFFE, which is -2.
    struct Case32 {
        const char *text;
        int32_t value;
    } const cases32[] = {
        {"2147483647 + 1", INT32_MIN}, {"0x7FFFFFFF * 2", -2}, {"-2147483648 / -1", INT32_MIN},
        {"-2147483648 % -1", 0},       {"1 << 33", 2}, // the count's low 5 bits
        {"-2147483648 >> 31", -1},
    };
    for (const Case32 &c : cases32) {
        ok = 1;
        Expr_EvalIntA(c.text, &v32, &ok, EXPR_LEVEL_WHOLE, nullptr, nullptr);
        EXPECT_EQ(v32, c.value) << c.text;
        EXPECT_EQ(ok, 1) << c.text;
    }
    struct Case64 {
        const char *text;
        int64_t value;
    } const cases64[] = {
        {"9223372036854775807 + 1", INT64_MIN}, {"-9223372036854775808 / -1", INT64_MIN},
        {"-9223372036854775808 % -1", 0},       {"1 << 65", 2}, // the count's low 6 bits
        {"1 << 40", int64_t(1) << 40},
    };
    for (const Case64 &c : cases64) {
        ok = 1;
        Expr_EvalInt64A(c.text, &v64, &ok, EXPR_LEVEL_WHOLE, nullptr, nullptr);
        EXPECT_EQ(v64, c.value) << c.text;
        EXPECT_EQ(ok, 1) << c.text;
    }
}

TEST(ExprEval, ErrorsClearTheOkCellWhereReadingStops)
{
    struct Case {
        const char *text;
        // Index of the first character not taken. A zero divisor is read before it fails, so "1 /
        // 0" stops at 5, while an unknown operator is left in place, so "1 = 2" stops at 2. In
        // "'ab'" reading stops at the 'b', where the closing quote was due.
        int stop;
    } const cases[] = {
        {"1 / 0", 5},       {"5 % (2 - 2)", 11},
        {"(1 + 2", 6},      {"((1)", 4},
        {"1 +", 3},         {"", 0},
        {"abc", 0},         {"1 = 2", 2},
        {"1 ! 2", 2},       {"1 x", 2},
        {"1 : 2", 2},       {"1 ? 2", 5}, // no ':'
        {"1 ? (2 : 3)", 7},               // ':' inside parentheses
        {"1 ? 2) : 3", 5},                // ')' inside the middle operand
        {"''", 2},          {"'", 1},
        {"'ab'", 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const Result r = EvalIntegers(c.text);
        EXPECT_EQ(r.ok, 0);
        EXPECT_EQ(r.taken, c.stop);
    }

    // A stray ')' ends the expression without being taken: the count tells
    // the caller that text is left.
    const Result r = EvalIntegers("1 + 2) * 3");
    EXPECT_EQ(r.ok, 1);
    EXPECT_EQ(r.value, 3);
    EXPECT_EQ(r.taken, 5);
}

TEST(ExprEval, SkippedBranchesAreReadButCannotFail)
{
    // The third case nests: the inner condition selects 2 / 0, but the outer 0 already skips the
    // whole middle operand, so the leniency has to reach inwards.
    struct Case {
        const char *text;
        int64_t value;
    } const cases[] = {
        {"0 ? 1 / 0 : 5", 5},
        {"1 ? 5 : 1 % 0", 5},
        {"0 ? (1 ? 2 / 0 : 3) : 4", 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const Result r = EvalIntegers(c.text);
        EXPECT_EQ(r.ok, 1);
        EXPECT_EQ(r.value, c.value);
    }
    // The taken branch still fails.
    EXPECT_EQ(EvalIntegers("1 ? 1 / 0 : 5").ok, 0);
    // An unreadable skipped branch stops reading, and what follows is no operator.
    EXPECT_EQ(EvalIntegers("1 ? 5 : foo").ok, 0);

    // A caller's cell of 0 is made 1; a null cell is private.
    int32_t v, ok = 0;
    Expr_EvalIntA("2 * 3", &v, &ok, EXPR_LEVEL_WHOLE, nullptr, nullptr);
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(Expr_EvalIntA("2 * 3", &v, nullptr, EXPR_LEVEL_WHOLE, nullptr, nullptr), 5);
    EXPECT_EQ(v, 6);
    // A cell already marked as skipping makes the reader lenient.
    ok = EXPR_SKIPPING;
    Expr_EvalIntA("7 / 0", &v, &ok, EXPR_LEVEL_WHOLE, nullptr, nullptr);
    EXPECT_EQ(ok, EXPR_SKIPPING);
    // A division by 0 that is being skipped leaves the left operand as the value.
    EXPECT_EQ(v, 7);
}

// A callback that knows identifiers: "name" is 42, "x" is 2; it counts its
// calls and refuses everything else.
struct Names {
    // Counts refused lookups too, since LookUp adds to it before it looks at the text.
    int calls = 0;
};

template <typename Ch, typename V>
int LookUp(void *context, const Ch *text, V *value)
{
    // The context is the pointer handed to the evaluator, passed through untyped, so it must point
    // to a Names.
    static_cast<Names *>(context)->calls++;
    int n = 0;
    // The terminator lies outside 'a' to 'z' and ends the loop, so no length is needed.
    while ((text[n] >= 'a' && text[n] <= 'z'))
        n++;
    const std::string name(text, text + n);
    if (name == "name")
        *value = 42;
    else if (name == "x")
        *value = 2;
    else
        return 0;
    // The count tells the evaluator where to read on; 0 means the name is unknown and leads to an
    // error.
    return n;
}

TEST(ExprEval, UnknownNamesGoToTheCallback)
{
    Names names;
    int32_t v = 0, ok = 1;
    // Four of the 8 characters were consumed by the callback, so the total shows that its count is
    // added in.
    EXPECT_EQ(Expr_EvalIntA("name * 2", &v, &ok, EXPR_LEVEL_WHOLE, LookUp<char, int32_t>, &names),
              8);
    EXPECT_EQ(v, 84);
    EXPECT_EQ(ok, 1);

    int64_t v64 = 0;
    ok = 1;
    Expr_EvalInt64W(L"x << name", &v64, &ok, EXPR_LEVEL_WHOLE, LookUp<wchar_t, int64_t>, &names);
    EXPECT_EQ(v64, int64_t(2) << 42);
    EXPECT_EQ(ok, 1);

    ok = 1;
    Expr_EvalIntA("other + 1", &v, &ok, EXPR_LEVEL_WHOLE, LookUp<char, int32_t>, &names);
    EXPECT_EQ(ok, 0);

    // Both branches of a conditional are read, so the callback sees both.
    names.calls = 0;
    ok = 1;
    Expr_EvalIntA("1 ? x : name", &v, &ok, EXPR_LEVEL_WHOLE, LookUp<char, int32_t>, &names);
    EXPECT_EQ(v, 2);
    EXPECT_EQ(names.calls, 2);

    // The double forms ask it for what is no number and no known name.
    double d = 0;
    ok = 1;
    // PI is resolved by the evaluator itself, as LookUp would refuse capitals; x and name come
    // from the callback.
    Expr_EvalDoubleA("PI * x + name", &d, &ok, EXPR_LEVEL_WHOLE, LookUp<char, double>, &names);
    EXPECT_DOUBLE_EQ(d, 3.141592653589793 * 2 + 42);
    EXPECT_EQ(ok, 1);
}

struct DoubleResult {
    double value;
    int32_t ok;
};

DoubleResult EvalDouble(const char *text)
{
    const std::wstring wide = Widen(text);
    double narrow = -99, wideValue = -99;
    int32_t ok = 1, okWide = 1;
    const int taken = Expr_EvalDoubleA(text, &narrow, &ok, EXPR_LEVEL_WHOLE, nullptr, nullptr);
    EXPECT_EQ(
        Expr_EvalDoubleW(wide.c_str(), &wideValue, &okWide, EXPR_LEVEL_WHOLE, nullptr, nullptr),
        taken);
    EXPECT_EQ(okWide, ok);
    // After an error only the stop position and the ok cell must match between the widths. The
    // value is not compared, so a caller has to look at ok first.
    if (ok) {
        EXPECT_EQ(taken, int(strlen(text)));
        EXPECT_EQ(wideValue, narrow);
    }
    return {narrow, ok};
}

TEST(ExprEval, DoubleOperatorsFunctionsAndConstants)
{
    // In the double forms the quote is the power operator, not a character literal. It works from
    // left to right, so "2'3'2" is 8 squared, and binds before a leading minus, so "-2'2" is -4. A
    // function takes just the next operand: "SQRT 16 + 9" is 4 + 9. In "1e30 & 1" the left side is
    // held to 2^63 - 1, which is odd, hence 1.
    struct Case {
        const char *text;
        double value;
    } const cases[] = {
        {"2'10", 1024},
        {"2'3'2", 64}, // left to right
        {"-2'2", -4},
        {"-2 + 3", 1},
        {"3\xB2", 9},     // superscript two
        {"2\xB3 + 1", 9}, // superscript three
        {"2'3\xB2", 64},
        {"SQRT 16", 4},
        {"sqrt(16)", 4},
        {"SQRT 16 + 9", 13},
        {"ROOT2 16", 4},
        {"root3 27", 3},
        {"LOG2 8", 3},
        {"log10 1000", 3},
        {"log 100", 2},
        {"LN E", 1},
        {"ROUND 2.5", 3},
        {"FLOOR -2.5", -3},
        {"CEIL 2.1", 3},
        {"ABS -3", 3},
        {"SIN 0 + COS 0", 1},
        {"ATAN 1 * 4", 3.141592653589793},
        {"ACOT 1 * 4", 3.141592653589793},
        {"ASIN 1 * 2", 3.141592653589793},
        {"ACOS -1", 3.141592653589793},
        {"TAN 0", 0},
        {"COT (PI / 4)", 1},
        {"7 % 2.5", 2},
        {"-7 % 2.5", -2},
        {"1.5e3 / 3", 500},
        {".5 * 4", 2},
        {"PI", 3.141592653589793},
        {"!0", 1},
        {"!5", 0},
        {"0x10 + 12h", 34},
        {"5 & 3", 1},
        {"1 << 3", 8},
        {"~0", -1},
        {"1e30 & 1", 1}, // held to the 64-bit range before the '&'
        {"2 < 3", 1},
        {"1 ? 2.5 : 1 / 0", 2.5},
        {"0 ? SQRT -1 : 7", 7},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const DoubleResult r = EvalDouble(c.text);
        EXPECT_EQ(r.ok, 1);
        // The tolerance grows with the expected value but never falls below 1e-12, so a case
        // expecting 0 can pass too.
        EXPECT_NEAR(r.value, c.value, 1e-12 * (1 + fabs(c.value)));
    }
}

TEST(ExprEval, DoubleDomainErrors)
{
    // Besides arguments outside a function's domain, these hold logarithm bases 0 and 1, a root of
    // degree 0, an unknown name without a callback, and a decimal comma, which is no operator.
    const char *const texts[] = {
        "SQRT -1", "LN 0",    "LOG -5",   "ASIN 2", "ACOS -1.5", "LOG2 0", "LOG0 8",
        "LOG1 8",  "ROOT0 8", "ROOT2 -4", "1 / 0",  "5 % 0",     "FOO 1",  "1,5",
    };
    for (const char *text : texts)
        EXPECT_EQ(EvalDouble(text).ok, 0) << text;
}

TEST(ExprEval, DeepNestingIsAnErrorNotACrash)
{
    // Each text nests 10000 levels in its own way: parentheses, signs, or conditionals in the last
    // operand. The evaluator must give up with ok at 0 before the recursion uses up the stack.
    const int depth = 10000;
    const std::string parens = std::string(depth, '(') + "1" + std::string(depth, ')');
    const std::string minuses = std::string(depth, '-') + "1";
    // Each conditional's last operand holds the next one.
    std::string conditionals;
    for (int i = 0; i < depth; i++)
        conditionals += "0 ? 1 : ";
    conditionals += "1";
    for (const std::string &text : {parens, minuses, conditionals}) {
        int32_t v, ok = 1;
        Expr_EvalIntA(text.c_str(), &v, &ok, EXPR_LEVEL_WHOLE, nullptr, nullptr);
        EXPECT_EQ(ok, 0);
        double d;
        ok = 1;
        Expr_EvalDoubleA(text.c_str(), &d, &ok, EXPR_LEVEL_WHOLE, nullptr, nullptr);
        EXPECT_EQ(ok, 0);
    }

    // Nesting within the limit reads, and long chains of operators are no
    // nesting at all.
    const std::string fine = std::string(100, '(') + "1" + std::string(100, ')');
    EXPECT_EQ(EvalIntegers(fine).value, 1);
    std::string sum = "1";
    // Starting at 1 makes the sum hold exactly depth ones, so its value equals depth.
    for (int i = 1; i < depth; i++)
        sum += "+1";
    const Result r = EvalIntegers(sum);
    EXPECT_EQ(r.ok, 1);
    EXPECT_EQ(r.value, depth);
}

TEST(ExprEval, TermReadsOneOperand)
{
    int32_t v = 0, ok = 1;
    // A term ends before the first binary operator but takes the blank after the operand: "-3 " is
    // 3 characters, and "SQRT 9 " below is 7.
    EXPECT_EQ(Expr_TermIntA("-3 * 4", &v, &ok, nullptr, nullptr), 3);
    EXPECT_EQ(v, -3);
    EXPECT_EQ(ok, 1);
    double d = 0;
    EXPECT_EQ(Expr_TermDoubleW(L"SQRT 9 + 1", &d, &ok, nullptr, nullptr), 7);
    EXPECT_EQ(d, 3);
    int64_t v64 = 0;
    EXPECT_EQ(Expr_TermInt64A("(1 + 2) 5", &v64, &ok, nullptr, nullptr), 8);
    EXPECT_EQ(v64, 3);
    EXPECT_EQ(Expr_TermInt64W(L"~0", &v64, &ok, nullptr, nullptr), 2);
    EXPECT_EQ(v64, -1);
    EXPECT_EQ(Expr_TermIntW(L")", &v, &ok, nullptr, nullptr), 0);
    EXPECT_EQ(ok, 0);
    // Set again because the failed term above left 0 in the cell.
    ok = 1;
    EXPECT_EQ(Expr_TermDoubleA("2.5", &d, &ok, nullptr, nullptr), 3);
    EXPECT_EQ(d, 2.5);
}

} // namespace
