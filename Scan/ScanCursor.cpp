// A read position of the parsers over the lines of a text.
#include "Scan/ScanCursor.h"

#include "Scan/ScanText.h"

namespace {

// Literal copies stop growing here; the literal is read on.
const size_t maxCopiedText = 8192;

} // namespace

void ScanCursor::Step()
{
    if (!rd.text)
        return;
    if (pos < rd.length) {
        ++pos;
    } else {
        rd.NextNonEmptyLine();
        pos = 0;
    }
}

void ScanCursor::Begin()
{
    rd.Reset();
    rd.NextNonEmptyLine();
    pos = 0;
}

void ScanCursor::SkipComment()
{
    if (NextChar() == '/') {
        ToLineEnd();
        return;
    }
    pos += 2;
    while (rd.text) {
        int star = pos + Str_IndexOfCharNA(rd.text + pos, '*', rd.length - pos);
        if (star + 1 < rd.length && rd.text[star] == '*' && rd.text[star + 1] == '/') {
            pos = star + 2;
            return;
        }
        if (star < rd.length) {
            pos = star + 1;
            continue;
        }
        ToLineEnd();
        Step();
    }
}

void ScanCursor::SkipBlanks()
{
    for (;;) {
        int c = Cur();
        if (c == '\n')
            Step();
        else if (c != endOfText && (CharClassTable[c] & SCAN_BLANK))
            pos += Str_SpanClassNA(rd.text + pos, SCAN_BLANK, rd.length - pos);
        else if (Scan_IsPageBreak(c))
            ++pos;
        else
            return;
    }
}

void ScanCursor::SkipDirective()
{
    ++pos;
    while (rd.text) {
        if (pos >= rd.length) {
            if (rd.length > 0 && rd.text[rd.length - 1] == '\\') {
                Step();
                continue;
            }
            break;
        }
        const char c = rd.text[pos];
        if (c == '/' && NextChar() == '*') {
            SkipComment();
        } else if (c == '/' && NextChar() == '/') {
            break;
        } else if ((c == '"' || c == '\'') && directiveText == DIRECTIVE_LITERALS) {
            SkipLiteral();
        } else {
            ++pos;
        }
    }
    ToLineEnd();
}

void ScanCursor::SkipBlanksAndComments()
{
    for (;;) {
        SkipBlanks();
        if (AtComment())
            SkipComment();
        else if (Cur() == '#')
            SkipDirective();
        else
            return;
    }
}

void ScanCursor::SkipLiteral(std::string *copy)
{
    int quote = Cur();
    int start = pos++;
    while (rd.text) {
        if (pos >= rd.length)
            break;
        char c = rd.text[pos];
        if (c == quote) {
            ++pos;
            break;
        }
        if (c == '\\' && pos + 1 >= rd.length) {
            if (copy && copy->size() < maxCopiedText)
                copy->append(rd.text + start, rd.length - start);
            ToLineEnd();
            Step();
            start = 0;
            continue;
        }
        pos += c == '\\' ? 2 : 1;
    }
    if (copy && rd.text && copy->size() < maxCopiedText)
        copy->append(rd.text + start, pos - start);
}
