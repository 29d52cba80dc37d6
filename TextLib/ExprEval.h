// Expression evaluator: the value of an arithmetic expression written as
// text, in 32-bit integers, 64-bit integers or doubles, for 8-bit and UTF-16
// text.  It reads C-style operators, parentheses, character literals and the
// integer notations of Num_ParseIntA (0x.., 16#.., ..h); the double forms
// also read floating-point numbers, the power operator (the apostrophe), the
// postfix squares and cubes, mathematical functions and the constants E and
// PI.  Names it does not know go to a caller's callback.
//
// Precedence, from loose to tight: "||" "&&"; comparisons; "&" "^" "|";
// "<<" ">>"; "+" "-"; "*" "/" "%"; the power operator.  Levels differ from
// C: 1 == 1 | 2 is 1 == (1 | 2).  The conditional '?' ':' is taken at every
// level and tests the value read so far at that level, so a + b ? c : d is
// a + (b ? c : d).  Integer arithmetic wraps; division truncates toward zero.
#pragma once

#include <stdint.h>
#include <wchar.h>

// The callback for names: it gets the text at the term and returns the
// number of characters it read as one term (storing its value), or 0 or
// less when it does not know the text.
template <typename Ch, typename V>
using ExprIdentFn = int (*)(void *context, const Ch *text, V *value);

// The ok cell: 0 on return means an error.  A cell of 0 on entry is made 1.
// EXPR_SKIPPING marks a conditional's branch that is only read to find its
// end: division by zero and the functions' domain errors substitute a
// harmless operand there instead of failing.
constexpr int32_t EXPR_SKIPPING = 0x7549B86A;

// Levels: callers read a whole expression at EXPR_LEVEL_WHOLE; the other two
// read the operands of a conditional.  A ')' ends a whole expression
// without being taken, so an enclosing reader (or the caller) sees it.
constexpr int EXPR_LEVEL_WHOLE = -1;
constexpr int EXPR_LEVEL_LAST = -2;   // the operand after ':'
constexpr int EXPR_LEVEL_MIDDLE = -3; // the operand between '?' and ':'

// Terms and operators nested deeper than this (parentheses, prefix
// operators, conditionals) are an error, never a stack overflow.
constexpr int EXPR_MAX_DEPTH = 512;

// Expression readers: read an expression at `level` from text, write its
// value (also on errors: the value reached so far) and return the characters
// taken, blanks and tabs after it included; on an error the count is where
// reading stopped.  `ok` may be null; `callback` may be null.
int Expr_EvalIntA(const char *text, int32_t *value, int32_t *ok, int level,
                  ExprIdentFn<char, int32_t> callback, void *context);
int Expr_EvalIntW(const wchar_t *text, int32_t *value, int32_t *ok, int level,
                  ExprIdentFn<wchar_t, int32_t> callback, void *context);
int Expr_EvalInt64A(const char *text, int64_t *value, int32_t *ok, int level,
                    ExprIdentFn<char, int64_t> callback, void *context);
int Expr_EvalInt64W(const wchar_t *text, int64_t *value, int32_t *ok, int level,
                    ExprIdentFn<wchar_t, int64_t> callback, void *context);
int Expr_EvalDoubleA(const char *text, double *value, int32_t *ok, int level,
                     ExprIdentFn<char, double> callback, void *context);
int Expr_EvalDoubleW(const wchar_t *text, double *value, int32_t *ok, int level,
                     ExprIdentFn<wchar_t, double> callback, void *context);

// Term readers: one operand with its prefix operators (and, in the double
// forms, a function with its argument), blanks and tabs after it included.
int Expr_TermIntA(const char *text, int32_t *value, int32_t *ok,
                  ExprIdentFn<char, int32_t> callback, void *context);
int Expr_TermIntW(const wchar_t *text, int32_t *value, int32_t *ok,
                  ExprIdentFn<wchar_t, int32_t> callback, void *context);
int Expr_TermInt64A(const char *text, int64_t *value, int32_t *ok,
                    ExprIdentFn<char, int64_t> callback, void *context);
int Expr_TermInt64W(const wchar_t *text, int64_t *value, int32_t *ok,
                    ExprIdentFn<wchar_t, int64_t> callback, void *context);
int Expr_TermDoubleA(const char *text, double *value, int32_t *ok,
                     ExprIdentFn<char, double> callback, void *context);
int Expr_TermDoubleW(const wchar_t *text, double *value, int32_t *ok,
                     ExprIdentFn<wchar_t, double> callback, void *context);
