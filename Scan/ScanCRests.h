// A function's rest in the C and C++ scanner: what follows the '(' after
// a head up to its body or ';', as a normalised text.
#pragma once

#include <string>

namespace ScanC {

enum MacroCall {
    MACRO_CALL_NONE,
    // A macro call: the rest of the line where its name ended goes with it.
    MACRO_CALL,
    // A macro call that a declaration keyword ends: parsing goes on at the
    // keyword.
    MACRO_CALL_BEFORE_DECLARATION,
    // A macro call that annotates the function after it, after template
    // parameters ('template <class T> DEPRECATED("x") int f(T)') or after a
    // type ('static void ATTR(1, 2) die(...)'): the statement goes on
    // without it.
    MACRO_ANNOTATION,
    // What was read of the rest does not tell yet.
    MACRO_UNDECIDED,
};

// True when a head is a bare name that may be a macro's: one identifier
// and not the name of the class whose constructor it would be.
bool IsBareName(const std::string &head, const char *className);
// Length of the identifier after a rest's first group, which starts at
// `word`; 0 when none follows.
int WordAfterFirstGroup(const std::string &rest, size_t &word, bool &noParameter);
// True when a function's rest holds "try" after its parameters.
bool IsFunctionTryBlock(const std::string &rest);
// The macro-call test on a function's rest, which ends at `restStop`.
MacroCall MacroCallOf(const std::string &head, const std::string &rest, int restStop, bool complete,
                      const char *className);
// True when a collected rest ends in a default argument.
bool EndsInDefaultArgument(const std::string &rest);
// True when a collected rest ends in a type or value name that braces
// after it initialise.
bool EndsInBracedInitialiserName(const std::string &rest);
// True when a collected rest ends in the name of a member or base that
// begins an item of a constructor's initialiser list.
bool EndsInMemberInitialiserName(const std::string &rest);
// True when a collected rest ends in a lambda's introducer and declarator.
bool EndsInLambdaDeclarator(const std::string &rest);
// The first `length` bytes of a rest with the literal, braces and groups
// open there closed.
std::string ClosedPrefix(const std::string &rest, size_t length);

} // namespace ScanC
