// A read position in a text that the parsers read line by line through the
// state's reader.  Lines carry no line break: the cursor shows the end of a
// line as '\n' and steps from there to the next non-empty line.
#pragma once

#include "Scan/ScanState.h"

#include <string>

class ScanCursor {
public:
    static const int endOfText = -1;

    // What a directive line holds besides comments: C and C++ directives
    // hold string and character literals (a "//" or "/*" inside one starts
    // no comment), C# directives free text such as a region's name.
    enum DirectiveText { DIRECTIVE_FREE_TEXT, DIRECTIVE_LITERALS };

    explicit ScanCursor(ScanLineReader &reader, DirectiveText directiveText = DIRECTIVE_FREE_TEXT)
        : rd(reader), directiveText(directiveText)
    {
    }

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
    // DIRECTIVE_LITERALS its literals are skipped as SkipLiteral skips them.
    void SkipDirective();
    // Blanks, comments and directives.
    void SkipBlanksAndComments();
    // A literal from its quote to the next unescaped equal quote; a
    // backslash at the end of a line continues it on the next line, else it
    // ends with its line.  Appends the literal's bytes to `copy` when given.
    void SkipLiteral(std::string *copy = nullptr);

protected:
    ScanLineReader &rd;
    int pos = 0;

private:
    DirectiveText directiveText;
};
