// The C and C++ scanner's reading of the characters between its
// statements: what it passes over (literals, comments, directives, groups
// and blocks, initialisers) and the normalised text of what it keeps.
#include "Scan/ScanCParser.h"

#include "TextLib/StrBound.h"

#include <cstring>

namespace ScanC {

namespace {

// What the skippers look for; the end of a line is handled apart, since
// lines carry no line break.
constexpr CharSet blockSet = Scan_MakeCharSet("\"#'/{}");
constexpr CharSet bracketSet = Scan_MakeCharSet("\"#'/;[]{}");
constexpr CharSet initialiserSet = Scan_MakeCharSet("\"#'(),/;{}");
constexpr CharSet functionRestSet = Scan_MakeCharSet("\"#'(),/:;{}");

// True when `text` begins with a '=' that no other '=' follows before
// `end`: an assignment or a default, not "==".
bool IsLoneEquals(const char *text, const char *end)
{
    return text < end && text[0] == '=' && (text + 1 == end || text[1] != '=');
}

} // namespace

// Passes over a line end, literal, comment or directive at the position;
// false when none stands there.  Inside blocks only the first branch of a
// conditional is read.
bool CParser::SkipNoise(int c, bool inBlock)
{
    if (c == '\n')
        Step();
    else if (c == '"' || c == '\'')
        SkipLiteral();
    else if (AtComment())
        SkipComment();
    else if (c == '#' && inBlock)
        SkipBlockDirective();
    else if (c == '#')
        SkipDirective();
    else
        return false;
    return true;
}

// From an opening character to just past its matching closing one.  It
// stops early, on the character, at one of the stops (and, with
// stopAtColon, at a single ':'); a '{' that is none of them opens a block
// that is passed over.  True when the group was closed.
bool CParser::SkipGroup(int open, int close, const char *stops, bool stopAtColon, bool inBlock,
                        const CharSet &set)
{
    int depth = 0;
    for (;;) {
        int c = Cur();
        if (c == endOfText || (c != 0 && std::strchr(stops, c)) || (stopAtColon && AtSingleColon()))
            return false;
        if (c == open) {
            ++depth;
            ++pos;
        } else if (c == close) {
            ++pos;
            if (--depth <= 0)
                return true;
        } else if (c == '{') {
            SkipBlock();
        } else if (!SkipNoise(c, inBlock)) {
            SkipOrdinary(set);
        }
    }
}

// From '{' to its matching '}'.
void CParser::SkipBlock()
{
    SkipGroup('{', '}', "", false, true, blockSet);
}

// From '[' to its matching ']'; it stops early at the end of the line, ';',
// '{' or '}'.
void CParser::SkipBrackets()
{
    SkipGroup('[', ']', "\n;{}", false, true, bracketSet);
}

// From '(' to its matching ')'; it stops at ';', '{', '}' or a single ':'.
void CParser::SkipParens()
{
    SkipGroup('(', ')', ";{}", true, false, functionRestSet);
}

// A macro's arguments from '(' to its matching ')', across the ':' they
// may hold ('__pragma(warning(disable : 4996))') and the brace blocks that
// a function's rest keeps ('MACRO(T, { {1, "a"} })'); it stops at ';' or
// '}'.  True when the group was closed.
bool CParser::SkipMacroArguments()
{
    return SkipGroup('(', ')', ";}", false, false, functionRestSet);
}

// Braces inside parentheses that a ',' or ')' follows hold a default
// argument ('locale_ref loc = {}'), an initialiser ('tag<3> {}'), a
// lambda's body or a braced list ('f({1, 2})'): passes over them and true.
// Inside template arguments or parameters (`inTemplateArguments`) braces
// after a name or a '>' initialise a value also when a '>' or an operator
// follows them ('S<T{}>', 'is_enum<T>{} && ...'); neither follows a
// class's or a function's body (a '*' or a single '&' may, as a
// declarator's).  Otherwise, or when they hold a ';' and
// `statementsAllowed` is false, the '{' begins a body after a list left
// open, and the position stays.
bool CParser::SkipArgumentBraces(bool statementsAllowed, bool inTemplateArguments)
{
    const Mark start = Here();
    bool closed = true;
    if (statementsAllowed)
        SkipBlock();
    else
        closed = SkipGroup('{', '}', ";", false, true, bracketSet);
    SkipBlanksAndComments();
    const int c = Cur();
    const bool goesOn = c == ',' || c == ')' ||
                        (inTemplateArguments && c > 0 &&
                         (std::strchr(">?.|=!+-/%^<", c) != nullptr || (c == '&' && NextChar() == '&')));
    if (closed && goesOn)
        return true;
    Rewind(start);
    return false;
}

// From the position (a leading '=' passed over) to just past the ';' that
// ends an initialiser; a declarator's also ends just past a ',' or the '}'
// that closes the braces it opened.  A '}' of an enclosing body ends it
// without being taken.
void CParser::SkipInitialiser(Initialiser kind)
{
    const bool declarator = kind == INITIALISER_OF_DECLARATOR;
    if (Cur() == '=')
        ++pos;
    int braces = 0, parens = 0;
    for (;;) {
        int c = Cur();
        if (c == endOfText)
            return;
        if (c == '{') {
            ++braces;
            ++pos;
        } else if (c == '}') {
            if (braces == 0)
                return;
            ++pos;
            if (--braces == 0 && declarator)
                return;
        } else if (c == ';' && braces == 0) {
            ++pos;
            return;
        } else if (c == ',' && declarator && braces == 0 && parens == 0) {
            ++pos;
            return;
        } else if (c == '(') {
            ++parens;
            ++pos;
        } else if (c == ')') {
            if (parens > 0)
                --parens;
            ++pos;
        } else if (!SkipNoise(c, false)) {
            SkipOrdinary(initialiserSet);
        }
    }
}

// From '(' over a parameter list and what follows it: a body is skipped as
// a block; ';' or ',' outside parentheses and '}' end it, and so does an
// access label ("public:") or "signals:", before its word.
void CParser::SkipFunctionRest()
{
    int depth = 0;
    for (;;) {
        int c = Cur();
        if (c == endOfText || c == '}')
            return;
        if (c == '(') {
            ++depth;
            ++pos;
        } else if (c == ')') {
            if (depth > 0)
                --depth;
            ++pos;
        } else if (c == '{') {
            SkipBlock();
            if (depth == 0)
                return;
        } else if (c == ';') {
            if (depth == 0)
                ++pos;
            return;
        } else if (c == ',' && depth == 0) {
            ++pos;
            return;
        } else if (depth == 0 && AtSingleColon()) {
            int end = pos - Str_SpanClassBackNA(rd.text + pos, SCAN_SPACE, pos);
            int start = end - Str_SpanClassBackNA(rd.text + end, SCAN_IDENT, end);
            std::string word(rd.text + start, end - start);
            if (word == "signals" || word == "public" || word == "protected" || word == "private") {
                pos = start;
                return;
            }
            ++pos;
        } else if (!SkipNoise(c, false)) {
            SkipOrdinary(functionRestSet);
        }
    }
}

// Appends the normalised text up to the first stop character outside
// literals, comments and directives, and returns that character (the
// position stays on it), or endOfText.  Blanks survive only between two
// identifier characters, comments and directives count as blanks, literals
// are copied with their quotes, and "__declspec(...)" is dropped.  Once the
// text holds `limit` bytes it returns moreText after a whole word, symbol
// or literal, so that a later call goes on where this one stopped.
int CParser::Collect(std::string &out, const char *stops, size_t limit)
{
    bool blank = false;
    auto append = [&](const char *text, int length) {
        if (blank && !out.empty() &&
            ((IsIdent((unsigned char)out.back()) && IsIdent((unsigned char)text[0])) ||
             (out.back() == '>' && IsLoneEquals(text, rd.text + rd.length))))
            out += ' ';
        blank = false;
        lastCollected = text[length - 1];
        if (out.size() < maxStatementText)
            out.append(text, length);
    };
    for (;;) {
        int c = Cur();
        if (c == endOfText)
            return endOfText;
        if (!blank && out.size() >= limit)
            return moreText;
        if (c == '\n') {
            blank = true;
            Step();
        } else if ((CharClassTable[c] & SCAN_BLANK) || Scan_IsPageBreak(c)) {
            blank = true;
            SkipBlanks();
        } else if (c != 0 && std::strchr(stops, c)) {
            return c;
        } else if (AtComment()) {
            SkipComment();
            blank = true;
        } else if (c == '#') {
            SkipDirective();
            blank = true;
        } else if (c == '"' || c == '\'') {
            blank = false;
            lastCollected = (char)c;
            SkipLiteral(&out);
        } else if (IsIdent(c)) {
            int length = Str_SpanClassNA(rd.text + pos, SCAN_IDENT, rd.length - pos);
            if (length == 10 && std::memcmp(rd.text + pos, "__declspec", 10) == 0) {
                pos += length;
                SkipBlanksAndComments();
                if (Cur() == '(')
                    SkipParens();
                blank = true;
            } else {
                append(rd.text + pos, length);
                pos += length;
            }
        } else {
            append(rd.text + pos, 1);
            ++pos;
        }
    }
}

bool CParser::SkipIdentifier()
{
    const int start = pos;
    if (rd.text)
        pos = Scan_SkipClass(rd.text, pos, rd.length, SCAN_IDENT);
    return pos > start;
}

// From the '{' of a function's try block over it and the handlers after
// it ('catch (...) { }'), which belong to the function.
void CParser::SkipTryBlock()
{
    SkipBlock();
    for (;;) {
        const Mark handler = Here();
        SkipBlanksAndComments();
        if (!rd.text || !Scan_IsKeywordAt(rd.text, pos, rd.length, "catch", false)) {
            Rewind(handler);
            return;
        }
        pos += 5;
        SkipBlanksAndComments();
        if (Cur() == '(')
            SkipGroup('(', ')', ";{}", false, false, functionRestSet);
        SkipBlanksAndComments();
        if (Cur() != '{')
            return;
        SkipBlock();
    }
}

} // namespace ScanC
