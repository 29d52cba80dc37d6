// A function's rest in the C and C++ scanner: what follows the '(' after
// a head up to its body or ';'.  Its first words tell a declaration from
// a macro's call, and where braces in it initialise a value.
#include "Scan/ScanCRests.h"

#include "Scan/ScanCHeads.h"
#include "Scan/ScanCTemplates.h"
#include "Scan/ScanCTerms.h"

#include "TextLib/CaseMap.h"
#include "TextLib/StrBound.h"

namespace ScanC {

namespace {

constexpr CharSet macroCallStops = Scan_MakeCharSet("():{}~");

// Words that begin a declaration.  After a parenthesised group they end a
// macro call written without ';', as in 'SUPPRESS(4251) namespace x {'.
const char *const declarationKeywords[] = {
    "namespace", "class", "struct", "union", "enum", "template", "extern", "typedef", "using",
};
// Of those, the ones that may also begin the parameter declarations of an
// old-style definition: 'int area(p) struct point *p; {'.
const char *const taggedTypeKeywords[] = {"struct", "union", "enum"};
// Words after a parameter list that belong to the function, with an
// argument in parentheses or not: 'void swap(Buffer&) noexcept(true)'.
const char *const functionSuffixes[] = {"noexcept", "throw", "requires", "__attribute__"};

} // namespace

// True when a head is a bare name that may be a macro's: one identifier
// and not the name of the class or struct (without template arguments)
// whose constructor it would be.
bool IsBareName(const std::string &head, const char *className)
{
    for (char c : head) {
        if (!IsIdent((unsigned char)c))
            return false;
    }
    const char *arguments = std::strchr(className, '<');
    const size_t nameLength = arguments ? (size_t)(arguments - className) : std::strlen(className);
    return !head.empty() && head.compare(0, std::string::npos, className, nameLength) != 0;
}

namespace {

// What a test on the beginning of a function's rest found.
enum Reading {
    READS_NO,
    READS_YES,
    // The test reached the end of what was read.
    READS_OPEN,
};

// Whether the text from `from` reads as the head of a function: two names
// or more ('inline int next', 'unsigned long checksum'), a qualified name
// counting once, with template arguments, '*' and '&' between them, the
// last one directly before '('.  An operator's symbols belong to its name
// ('bool operator<=(').
Reading DeclaresFunction(const std::string &text, size_t from)
{
    int names = 0;
    bool afterName = false, qualified = false;
    for (size_t i = from; i < text.size();) {
        const char c = text[i];
        if (IsIdent((unsigned char)c)) {
            if (!qualified)
                ++names;
            const size_t word = i;
            i += Str_SpanClassNA(text.data() + i, SCAN_IDENT, (int)(text.size() - i));
            if (IsWordAt(text, word, "operator")) {
                if (text.compare(i, 2, "()") == 0)
                    i += 2;
                while (i < text.size() && text[i] != 0 && std::strchr("+-*/%^&|~!=<>,[]\"", text[i]))
                    ++i;
            }
            afterName = true;
            qualified = false;
        } else if (c == '<') {
            i = GroupEnd(text, i);
            if (i == std::string::npos)
                return READS_OPEN;
            afterName = false;
        } else if (c == ':' || c == '*' || c == '&' || c == ' ') {
            qualified = c == ':';
            afterName = afterName && c == ' ';
            ++i;
        } else {
            return c == '(' && afterName && names >= 2 ? READS_YES : READS_NO;
        }
    }
    return READS_OPEN;
}

// True when the head, after its template parameters, is a single name
// that is not the current class's (whose constructor it would be).
bool IsAnnotatedTemplateHead(const std::string &head, const char *className)
{
    const size_t declared = DeclarationStart(head);
    return declared != std::string::npos && declared > 0 && IsBareName(head.substr(declared), className);
}

// Position of the ')' that closes a rest's first parenthesised group, npos
// when a ';', '{' or '}' comes first or the group stays open.  Braces that
// the rest kept as "{}" are passed over ('MACRO(T, {})').  `noParameter`
// tells whether an item of the group begins with a number or a literal,
// which no parameter declaration does.  A '<' after a name opens template
// arguments, whose ',' begins no item ('X<s, 0>'); one still open when the
// parentheses around it close was a comparison.
size_t FirstGroupEnd(const std::string &rest, bool &noParameter)
{
    const size_t n = rest.size();
    int depth = 0, angles = 0, anglesDepth = 0;
    bool itemStart = false;
    noParameter = false;
    for (size_t i = 0; i < n; ++i) {
        char c = rest[i];
        if (itemStart && (c == '"' || c == '\'' || (c >= '0' && c <= '9')))
            noParameter = true;
        itemStart = false;
        if (c == '"' || c == '\'') {
            for (++i; i < n && rest[i] != c; ++i) {
                if (rest[i] == '\\')
                    ++i;
            }
        } else if (c == '<' && i > 0 && IsIdent((unsigned char)rest[i - 1]) &&
                   (angles == 0 || anglesDepth == depth)) {
            anglesDepth = depth;
            ++angles;
        } else if (c == '>' && angles > 0 && anglesDepth == depth && rest[i - 1] != '-') {
            --angles;
        } else if (c == '(') {
            itemStart = ++depth == 1;
        } else if (c == ',') {
            itemStart = depth == 1 && angles == 0;
        } else if (c == ')') {
            if (depth == anglesDepth)
                angles = 0;
            if (--depth == 0)
                return i;
        } else if (c == '{' && i + 1 < n && rest[i + 1] == '}') {
            ++i;
        } else if (c == ';' || c == '{' || c == '}') {
            return std::string::npos;
        }
    }
    return std::string::npos;
}

// End of the attributes in double brackets at `from` ('[[nodiscard]]'),
// `from` when none begins there; the end of the text while one is open.
size_t AttributesEnd(const std::string &text, size_t from)
{
    size_t i = from;
    while (text.compare(i, 2, "[[") == 0) {
        int depth = 0;
        do {
            if (text[i] == '[')
                ++depth;
            else if (text[i] == ']')
                --depth;
            ++i;
        } while (depth > 0 && i < text.size());
    }
    return i;
}

// Length of the identifier that follows a rest's first group (blanks and
// attributes in double brackets passed over), which starts at `word`; 0
// when none follows.  `close` is where that group ends (npos while it is
// open).
int WordAfterFirstGroup(const std::string &rest, size_t &word, bool &noParameter, size_t &close)
{
    close = FirstGroupEnd(rest, noParameter);
    if (close == std::string::npos)
        return 0;
    const size_t n = rest.size();
    word = close + 1 + Str_SpanClassNA(rest.data() + close + 1, SCAN_BLANK, (int)(n - close - 1));
    word = AttributesEnd(rest, word);
    return Str_SpanClassNA(rest.data() + word, SCAN_IDENT | CC_HIGH, (int)(n - word));
}

} // namespace

int WordAfterFirstGroup(const std::string &rest, size_t &word, bool &noParameter)
{
    size_t close;
    return WordAfterFirstGroup(rest, word, noParameter, close);
}

// True when a function's rest holds the word "try" after its parameters
// ('void f() try {', 'S(int a) try : v(a) {'): the body is a try block,
// and handlers follow it.
bool IsFunctionTryBlock(const std::string &rest)
{
    bool noParameter = false;
    const size_t close = FirstGroupEnd(rest, noParameter);
    if (close == std::string::npos)
        return false;
    for (size_t at = rest.find("try", close); at != std::string::npos; at = rest.find("try", at + 1)) {
        if (IsWordAt(rest, at, "try"))
            return true;
    }
    return false;
}

// The macro-call test on a function's rest (what follows the head up to the
// first '{', '}' or ';' outside parentheses, which is `restStop`).  After
// its first parenthesised group, whatever ':' it holds ('__pragma(warning(
// disable : 4996))'), comes an identifier:
// - a declaration keyword ends a macro call there;
// - after a group of numbers or literals, which holds no parameter, an
//   identifier with one of '(', ')', ':', '{', '}' or '~' after it names
//   the function that an attribute macro after a type annotates ('static
//   void ATTR(1, 2) die(...)');
// - "const...", a type name or a function suffix make a declaration;
// - any other identifier with one of those characters after it is a macro
//   call after a bare name ('IMPLEMENT_DYNAMIC(CView, CBase) BEGIN_X(y)'),
//   and an annotation of the function after a declarator with a type or
//   qualifier ('void Draw() LOCKS_EXCLUDED(mu_)').
// A rest that is only read in part (`complete` false, `restStop` not yet
// known) gives MACRO_UNDECIDED where the answer depends on what follows
// it, so that a run of macro calls is told apart by its first words
// instead of being read to the next ';' or '{' at every call.
MacroCall MacroCallOf(const std::string &head, const std::string &rest, int restStop, bool complete,
                      const char *className)
{
    const size_t n = rest.size();
    size_t i = 0, close = 0;
    bool noParameter = false;
    const int wordLength = WordAfterFirstGroup(rest, i, noParameter, close);
    if (!complete && (close == std::string::npos || i + wordLength >= n))
        return MACRO_UNDECIDED;
    if (wordLength == 0)
        return MACRO_CALL_NONE;
    const char *word = rest.data() + i;
    const size_t after = i + wordLength;
    const bool callAfterWord =
        CharSet_CSpanNA(rest.data() + after, &macroCallStops, (int)(n - after)) < (int)(n - after);
    // Without such a character in what was read, one may follow.
    const bool callKnown = callAfterWord || complete;
    if (IsWordOf(word, wordLength, declarationKeywords)) {
        if (!IsWordOf(word, wordLength, taggedTypeKeywords))
            return MACRO_CALL_BEFORE_DECLARATION;
        if (!complete)
            return MACRO_UNDECIDED;
        if (restStop != ';')
            return MACRO_CALL_BEFORE_DECLARATION;
    }
    const bool bare = IsBareName(head, className);
    if (noParameter && !bare && !callKnown)
        return MACRO_UNDECIDED;
    if (noParameter && callAfterWord && !bare)
        return MACRO_ANNOTATION;
    const Reading declares = DeclaresFunction(rest, i);
    if (declares == READS_OPEN && !complete)
        return MACRO_UNDECIDED;
    if (declares == READS_YES) {
        if (bare)
            return MACRO_CALL_BEFORE_DECLARATION;
        if (IsAnnotatedTemplateHead(head, className))
            return MACRO_ANNOTATION;
    }
    if (wordLength >= 5 && Str_CompareNoCaseNA(word, "const", 5) == 0)
        return MACRO_CALL_NONE;
    if (IsTypeName(word, wordLength) || IsWordOf(word, wordLength, functionSuffixes) || !bare)
        return MACRO_CALL_NONE;
    if (!callKnown)
        return MACRO_UNDECIDED;
    return callAfterWord ? MACRO_CALL : MACRO_CALL_NONE;
}

// True when a collected rest ends in a default argument: the parameter
// that it ends in (after the last '(' or ',' of its own level) holds a '='
// that is no comparison.
bool EndsInDefaultArgument(const std::string &rest)
{
    int depth = 0;
    for (size_t i = rest.size(); i > 0; --i) {
        const char c = rest[i - 1];
        if (c == ')' || c == ']') {
            ++depth;
        } else if (c == '(' || c == '[') {
            if (depth-- == 0)
                return false;
        } else if (c == ',' && depth == 0) {
            return false;
        } else if (c == '=' && depth == 0) {
            const char before = i >= 2 ? rest[i - 2] : ' ';
            const char after = i < rest.size() ? rest[i] : ' ';
            if (after != '=' && before != '=' && before != '<' && before != '>' && before != '!')
                return true;
        }
    }
    return false;
}

namespace {

// Words that a '{' may follow without initialising them: the keywords
// that begin a body ('MACRO(x, struct { int a; })', 'do {').
const char *const bodyKeywords[] = {"struct", "union", "class", "enum", "namespace", "do", "try", "else"};

// Start of the name, with its qualifiers and template arguments, that ends
// a collected rest ('std::vector<int>'), npos when none ends it or it is a
// keyword that begins a body.
size_t QualifiedNameAtEnd(const std::string &rest)
{
    size_t end = rest.size();
    size_t start = NameStart(rest, end);
    if (start == end || IsWordOf(rest.data() + start, (int)(end - start), bodyKeywords))
        return std::string::npos;
    while (start >= 2 && rest.compare(start - 2, 2, "::") == 0) {
        end = start - 2;
        start = NameStart(rest, end);
    }
    return start;
}

} // namespace

// True when a collected rest ends in a type or value name that braces
// after it initialise ('priority_tag<3> {}', 'std::string{}', 'Pair{a, b}'):
// the name, with its qualifiers and template arguments, stands after the
// '(' or ',' that begins its argument or after an operator.  After ')' or
// '->' ('f(int a) const {', '[](int a) -> int {') the braces hold a body or
// a macro's argument instead.
bool EndsInBracedInitialiserName(const std::string &rest)
{
    const size_t start = QualifiedNameAtEnd(rest);
    return start != std::string::npos && start > 0 &&
           std::strchr("(,=!&|?:+-*/%^~<[", rest[start - 1]) != nullptr;
}

// True when a collected rest ends in the name of a member or base that
// begins an item of a constructor's initialiser list, after its ':' or a
// ',' ('T() : v{1, 2}, Base<T>{x}'): braces after it initialise it.
bool EndsInMemberInitialiserName(const std::string &rest)
{
    const size_t start = QualifiedNameAtEnd(rest);
    return start != std::string::npos && start > 0 && (rest[start - 1] == ':' || rest[start - 1] == ',');
}

namespace {

// Words that may stand between a lambda's parameters and its body.
const char *const lambdaSpecifiers[] = {"mutable", "constexpr", "consteval", "noexcept", "static"};

// End of the lambda declarator that follows an introducer's ']' at `from`:
// template parameters, parameters and specifiers ('noexcept(true)'), each
// perhaps missing; npos when something else stands there.
size_t LambdaSpecifiersEnd(const std::string &rest, size_t from)
{
    size_t i = from;
    const size_t n = rest.size();
    if (i < n && rest[i] == '<')
        i = GroupEnd(rest, i);
    if (i < n && rest[i] == '(')
        i = GroupEnd(rest, i);
    while (i < n) {
        if (rest[i] == ' ') {
            ++i;
            continue;
        }
        const int length = Str_SpanClassNA(rest.data() + i, SCAN_IDENT, (int)(n - i));
        if (length == 0 || !IsWordOf(rest.data() + i, length, lambdaSpecifiers))
            break;
        i += length;
        if (i < n && rest[i] == '(')
            i = GroupEnd(rest, i);
    }
    return i;
}

} // namespace

// True when a collected rest ends in a lambda's introducer and declarator
// ('[&]', '[](int x) mutable', '[]<class T>(T x) -> bool'), so that braces
// after it hold its body.  The introducer is the last '[...]' outside
// parentheses, and it begins an expression: no name, ')' or ']' stands
// before it, as one would before a subscript.
bool EndsInLambdaDeclarator(const std::string &rest)
{
    size_t close = std::string::npos;
    int parens = 0;
    for (size_t i = rest.size(); i > 0 && close == std::string::npos; --i) {
        const char c = rest[i - 1];
        if (c == ')')
            ++parens;
        else if (c == '(' && parens-- == 0)
            return false;
        else if (c == ']' && parens == 0)
            close = i - 1;
    }
    if (close == std::string::npos)
        return false;
    int brackets = 0;
    size_t open = close + 1;
    do {
        --open;
        if (rest[open] == ']')
            ++brackets;
        else if (rest[open] == '[')
            --brackets;
    } while (brackets > 0 && open > 0);
    if (brackets > 0 || (open > 0 && (IsIdent((unsigned char)rest[open - 1]) || rest[open - 1] == ')' ||
                                      rest[open - 1] == ']')))
        return false;
    size_t i = LambdaSpecifiersEnd(rest, close + 1);
    if (i == std::string::npos || i == rest.size())
        return i == rest.size();
    // A trailing return type: names, qualifiers, template arguments,
    // "decltype(...)", '*' and '&'.
    if (rest.compare(i, 2, "->") != 0)
        return false;
    for (i += 2; i < rest.size();) {
        const char c = rest[i];
        if (c == '<' || c == '(')
            i = GroupEnd(rest, i);
        else if (IsIdent((unsigned char)c) || c == ':' || c == '*' || c == '&' || c == ' ')
            ++i;
        else
            return false;
        if (i == std::string::npos)
            return false;
    }
    return true;
}

// The first `length` bytes of a rest whose first group is longer than
// that, with the literal, braces and groups that are open there closed:
// what follows the group then still finds room in the text.
std::string ClosedPrefix(const std::string &rest, size_t length)
{
    std::string prefix = rest.substr(0, length);
    char quote = 0;
    size_t literal = 0;
    int depth = 0;
    for (size_t i = 0; i < prefix.size(); ++i) {
        const char c = prefix[i];
        if (quote != 0) {
            if (c == '\\')
                ++i;
            else if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
            literal = i;
        } else if (c == '(') {
            ++depth;
        } else if (c == ')' && depth > 0) {
            --depth;
        }
    }
    if (quote != 0)
        prefix.erase(literal);
    if (!prefix.empty() && prefix.back() == '{')
        prefix.pop_back();
    prefix.append(depth, ')');
    return prefix;
}

} // namespace ScanC
