// The C and C++ scanner's preprocessor lines: conditionals passed over
// inside blocks, and macros alone on their line that belong to no head.
#include "Scan/ScanCParser.h"

#include "Scan/ScanCHeads.h"
#include "Scan/ScanCRests.h"

#include "TextLib/StrBound.h"

#include <cstring>

namespace ScanC {

namespace {

// True when a line's text begins with words that make a declaration
// visible (ExportPrefixEnd), its blanks read as a head's.
bool BeginsVisibleDeclaration(const char *text, int length)
{
    std::string words;
    for (int i = 0; i < length; ++i) {
        if (!(Scan_ClassOf(text[i]) & SCAN_SPACE))
            words += text[i];
        else if (!words.empty() && words.back() != ' ')
            words += ' ';
    }
    return ExportPrefixEnd(words, 0) > 0;
}

// True when a line holds nothing but blanks, tabs, form feeds and vertical
// tabs: it parts two heads as an empty line does (GNU sources put a form
// feed alone on the line between the parts of a file).
bool IsBlankLine(const char *text, int length)
{
    for (int i = 0; i < length; ++i) {
        if (!(Scan_ClassOf(text[i]) & SCAN_BLANK) && !Scan_IsPageBreak((unsigned char)text[i]))
            return false;
    }
    return true;
}

// Words that may follow a macro alone on its line: they begin a
// declaration, so the macro ends at its line.
const char *const macroLineFollowers[] = {
    "namespace", "class",  "struct",    "union",     "enum",     "template",
    "typedef",   "using",  "extern",    "inline",    "static",   "static_assert",
    "constexpr", "friend", "virtual",   "explicit",  "public",   "protected",
    "private",
};

} // namespace

// Inside blocks, "#else" and "#elif" pass over the rest of the conditional,
// so only its first branch is read.
void CParser::SkipBlockDirective()
{
    int word = pos + 1 + Str_SpanClassNA(rd.text + pos + 1, SCAN_SPACE, rd.length - pos - 1);
    int room = rd.length - word;
    if (room >= 4 && (std::memcmp(rd.text + word, "else", 4) == 0 ||
                      std::memcmp(rd.text + word, "elif", 4) == 0))
        SkipConditionalRest();
    else
        SkipDirective();
}

// Passes over lines up to the "#endif" that closes the current conditional,
// counting nested "#if" directives.
void CParser::SkipConditionalRest()
{
    int nesting = 0;
    for (;;) {
        ToLineEnd();
        Step();
        if (!rd.text)
            return;
        int hash = Str_SpanClassNA(rd.text, SCAN_SPACE, rd.length);
        if (hash >= rd.length || rd.text[hash] != '#')
            continue;
        int word = hash + 1 + Str_SpanClassNA(rd.text + hash + 1, SCAN_SPACE, rd.length - hash - 1);
        int room = rd.length - word;
        if (room >= 5 && std::memcmp(rd.text + word, "endif", 5) == 0) {
            if (nesting-- == 0) {
                ToLineEnd();
                return;
            }
        } else if (room >= 2 && std::memcmp(rd.text + word, "if", 2) == 0) {
            ++nesting;
        }
    }
}

// A macro alone on its line before a declaration, such as
// 'LIB_BEGIN_NAMESPACE_VERSION' above 'class Box {': a name in capitals
// with nothing but blanks or a comment after it on its line, followed by a
// word that begins a declaration or by words that make one visible
// ('_STD_BEGIN' above '_EXPORT_STD template <class T>' or 'export class
// Box'), perhaps after more such lines, or by a directive or an empty line
// ('WARNINGS_BEGIN' above '#include <cmath>'), which no head spans.  Before
// a directive or an empty line any other name alone on its line ends there
// too, such as a word being typed ('x' above '#include <a>'), except a type
// name or a word that begins a declaration ('int' above '#if A' and
// 'main(...)') and a return type before a conditional whose first line
// names the function ('iterator' above '#if X' and 'insert(...)').  Other
// names alone on a line ('BOOL' above 'WINAPI Start(...)') stay part of
// the statement.  Reads ahead and returns to the position.
bool CParser::AtMacroLine()
{
    const Mark start = Here();
    if (macroRunNext < macroRunMarks.size() && macroRunMarks[macroRunNext].line == start.line &&
        macroRunMarks[macroRunNext].pos == start.pos) {
        ++macroRunNext;
        return macroRunFound;
    }
    macroRunMarks.clear();
    macroRunNext = 0;
    bool macro = false;
    for (NameAlone name; (name = NameAloneOnLine()) != NAME_NONE; macroRunMarks.push_back(Here())) {
        if (!HeadGoesOn()) {
            macro = name == NAME_MACRO || !FunctionNameAfterConditional();
            break;
        }
        if (name != NAME_MACRO)
            break;
        SkipBlanksAndComments();
        const int wordStart = pos;
        if (!SkipIdentifier())
            break;
        const int wordLength = pos - wordStart;
        if (IsWordOf(rd.text + wordStart, wordLength, macroLineFollowers) ||
            BeginsVisibleDeclaration(rd.text + wordStart, rd.length - wordStart)) {
            macro = true;
            break;
        }
        pos = wordStart;
    }
    Rewind(start);
    macroRunFound = macro;
    return macro;
}

// Passes over a name that stands alone on the rest of its line (blanks
// and a comment may follow) and tells what it is written as; NAME_NONE,
// with the position anywhere on the line, when none stands there or it is
// a type name.
CParser::NameAlone CParser::NameAloneOnLine()
{
    // Read here rather than through the library's span functions, since
    // every statement begins with this look.
    const int nameStart = pos;
    while (pos < rd.length && IsIdent((unsigned char)rd.text[pos]))
        ++pos;
    const int nameLength = pos - nameStart;
    if (nameLength == 0 || (rd.text[nameStart] >= '0' && rd.text[nameStart] <= '9'))
        return NAME_NONE;
    while (pos < rd.length && (CharClassTable[(unsigned char)rd.text[pos]] & SCAN_BLANK))
        ++pos;
    if ((pos < rd.length && !AtComment()) || IsTypeName(rd.text + nameStart, nameLength))
        return NAME_NONE;
    if (IsMacroName(std::string(rd.text + nameStart, nameLength)))
        return NAME_MACRO;
    return IsWordOf(rd.text + nameStart, nameLength, macroLineFollowers) ? NAME_NONE : NAME_WORD;
}

// True when what follows the position, blanks and comments passed over, is
// a conditional directive ('#if X', '#ifdef X') and the line after it
// begins with a function's name and its '(' ('insert(iterator pos)',
// 'Box::~Box()', 'operator++(int)'): a return type alone on its line
// before such a conditional begins the function.  Reads ahead and
// returns to the position.
bool CParser::FunctionNameAfterConditional()
{
    const Mark start = Here();
    bool found = false;
    SkipBlanksAndCommentsOnly();
    if (Cur() == '#') {
        const int word = pos + 1 + Str_SpanClassNA(rd.text + pos + 1, SCAN_SPACE, rd.length - pos - 1);
        if (rd.length - word >= 2 && std::memcmp(rd.text + word, "if", 2) == 0) {
            SkipDirective();
            SkipBlanksAndCommentsOnly();
            bool named;
            int wordStart;
            for (;;) {
                if (Cur() == '~')
                    ++pos;
                wordStart = pos;
                named = SkipIdentifier();
                if (!named || Cur() != ':' || NextChar() != ':')
                    break;
                pos += 2;
            }
            const bool op = named && pos - wordStart == 8 && std::memcmp(rd.text + wordStart, "operator", 8) == 0;
            while (named && (Cur() == ' ' || Cur() == '\t'))
                ++pos;
            if (op)
                SkipOperatorSymbols();
            found = named && Cur() == '(';
        }
    }
    Rewind(start);
    return found;
}

// Passes over the symbols that name an operator after the word "operator"
// ('++', '()', '[]', '<=>'), and the blanks after them.
void CParser::SkipOperatorSymbols()
{
    if (Cur() == '(' && NextChar() == ')')
        pos += 2;
    for (int c = Cur(); c > 0 && std::strchr("+-*/%^&|~!=<>,[] \t", c); c = Cur())
        ++pos;
}

// True when the head goes on after the position: a name or symbol follows
// on the same line or the next ones, with nothing but blanks and comments
// between, and no directive and no empty line.  Reads ahead and returns to
// the position.
bool CParser::HeadGoesOn()
{
    const Mark start = Here();
    bool goesOn = false;
    for (int32_t line = rd.line;;) {
        const int c = Cur();
        if (c == '\n') {
            Step();
            if (!rd.text || rd.line != line + 1 || IsBlankLine(rd.text, rd.length))
                break;
            line = rd.line;
        } else if (c != endOfText && ((CharClassTable[c] & SCAN_BLANK) || Scan_IsPageBreak(c))) {
            ++pos;
        } else if (AtComment()) {
            SkipComment();
            line = rd.line;
        } else {
            goesOn = c != endOfText && c != '#';
            break;
        }
    }
    Rewind(start);
    return goesOn;
}

// True when a macro's parenthesised group, which opens at `group`, has
// words after it in the rest that an empty line or a directive parts from
// it: the head is a bare name, or the group holds no parameter.  Reads from
// the group and returns to the position.
bool CParser::FollowedByPartedWords(const std::string &head, const std::string &rest, const Mark &group)
{
    size_t word = 0;
    bool noParameter = false;
    if (WordAfterFirstGroup(rest, word, noParameter) == 0 || !(noParameter || IsBareName(head, BodyName())))
        return false;
    const Mark end = Here();
    Rewind(group);
    const bool parted = SkipMacroArguments() && !HeadGoesOn();
    Rewind(end);
    return parted;
}

} // namespace ScanC
