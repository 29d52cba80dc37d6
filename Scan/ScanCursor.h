// A read position in a text that the parsers read line by line through the
// state's reader.  Lines carry no line break: the cursor shows the end of a
// line as '\n' and steps from there to the next non-empty line.
#pragma once

#include "Scan/ScanState.h"

#include <string>

class ScanCursor {
public:
    static const int endOfText = -1;

    // The literals and directives of a language.  C and C++ directives hold
    // string and character literals (a "//" or "/*" inside one starts no
    // comment), and a raw string literal ('R"(...)"', 'u8R"x(...)x"') runs
    // to its closing delimiter across lines; C# directives hold free text
    // such as a region's name.
    enum Syntax { CSHARP_SYNTAX, C_SYNTAX };

    explicit ScanCursor(ScanLineReader &reader, Syntax syntax = CSHARP_SYNTAX) : rd(reader), syntax(syntax) {}

    // The character at the position, '\n' at the end of the line,
    // endOfText after the last line.
    int Cur() const
    {
        if (!rd.text)
            return endOfText;
        return pos < rd.length ? (unsigned char)rd.text[pos] : '\n';
    }
    int NextChar() const { return pos + 1 < rd.length ? (unsigned char)rd.text[pos + 1] : '\n'; }
    bool AtEnd() const { return rd.text == nullptr; }
    bool AtComment() const { return Cur() == '/' && (NextChar() == '/' || NextChar() == '*'); }
    // One character on, or from the end of the line to the next line.
    void Step();
    void ToLineEnd() { pos = rd.length; }
    // Moves to the first non-empty line from line 0.
    void Begin();

    // "//" to the end of the line, "/*" to just past its "*/".
    void SkipComment();
    // Blanks, tabs, form feeds, vertical tabs and line ends.
    void SkipBlanks();
    // A directive from '#' to the end of its line; a backslash at the end
    // continues it, and a block comment inside may cross lines.  With
    // C_SYNTAX its literals are skipped as quoted literals.
    void SkipDirective();
    // Blanks, comments and directives.
    void SkipBlanksAndComments();
    // A literal from its quote: a raw string literal (C_SYNTAX) to its
    // closing delimiter, any other to the next unescaped equal quote.
    // Appends the literal to `copy` when given: a raw one as '"..."' after
    // its prefix, since its text may hold quotes and line breaks that a
    // reader of the copy would take for code.
    void SkipLiteral(std::string *copy = nullptr);

protected:
    ScanLineReader &rd;
    int pos = 0;

private:
    // A quoted literal: a backslash at the end of a line continues it on
    // the next line, else it ends with its line.  A digit separator
    // (C_SYNTAX) is passed over alone and not copied.
    void SkipQuoted(std::string *copy);
    // True when the ' at the position separates two digits of a number.
    bool AtDigitSeparator() const;
    // Length of the delimiter of the raw string literal whose quote stands
    // at the position, -1 when none opens there.
    int RawDelimiterLength() const;
    void SkipRaw(int delimiterLength);

    Syntax syntax;
};
