// A read position of the parsers over the lines of a text.
#include "Scan/ScanCursor.h"

#include "Scan/ScanText.h"

#include <cstring>

namespace {

// Literal copies stop growing here; the literal is read on.
const size_t maxCopiedText = 8192;
// A raw string literal's delimiter has at most this many characters.
const int maxRawDelimiter = 16;
// The prefixes of a raw string literal before its 'R'.
const char *const rawEncodings[] = {"", "u8", "u", "U", "L"};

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
        } else if ((c == '"' || c == '\'') && syntax == C_SYNTAX) {
            // A directive ends with its line, so no raw literal spans lines.
            SkipQuoted(nullptr);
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
    const int delimiterLength = RawDelimiterLength();
    if (delimiterLength < 0) {
        SkipQuoted(copy);
        return;
    }
    if (copy && copy->size() < maxCopiedText)
        copy->append("\"...\"");
    SkipRaw(delimiterLength);
}

int ScanCursor::RawDelimiterLength() const
{
    if (syntax != C_SYNTAX || Cur() != '"' || pos == 0 || rd.text[pos - 1] != 'R')
        return -1;
    int prefix = pos - 1;
    while (prefix > 0 && Scan_IsClassAt(rd.text, prefix - 1, rd.length, SCAN_IDENT))
        --prefix;
    const int encodingLength = pos - 1 - prefix;
    bool known = false;
    for (const char *encoding : rawEncodings)
        known = known || ((int)std::strlen(encoding) == encodingLength &&
                          std::memcmp(rd.text + prefix, encoding, encodingLength) == 0);
    if (!known)
        return -1;
    for (int i = pos + 1; i < rd.length && i <= pos + 1 + maxRawDelimiter; ++i) {
        const char c = rd.text[i];
        if (c == '(')
            return i - pos - 1;
        if (c == ')' || c == '\\' || c == ' ' || c == '\t' || Scan_IsPageBreak((unsigned char)c))
            return -1;
    }
    return -1;
}

// From the quote of a raw string literal to just past its ')', delimiter
// and quote, across lines.
void ScanCursor::SkipRaw(int delimiterLength)
{
    const std::string closing = ")" + std::string(rd.text + pos + 1, delimiterLength) + "\"";
    pos += delimiterLength + 2;
    while (rd.text) {
        for (int at = pos; at < rd.length;) {
            at += Str_IndexOfCharNA(rd.text + at, ')', rd.length - at);
            if (at >= rd.length)
                break;
            if (rd.length - at >= (int)closing.size() &&
                std::memcmp(rd.text + at, closing.data(), closing.size()) == 0) {
                pos = at + (int)closing.size();
                return;
            }
            ++at;
        }
        ToLineEnd();
        Step();
    }
}

// A ' that a number's word stands before and a digit of some base after
// ('0x10'00', '0b1000'0000u', '1'000.5', '1'000'000'), as C++14 writes
// them; a character literal's prefix ('u8'x'', 'L'x'') is no number.  The
// word ends at a separator passed over before, which began a number too.
bool ScanCursor::AtDigitSeparator() const
{
    if (syntax != C_SYNTAX || Cur() != '\'' || pos == 0 ||
        !Scan_IsClassAt(rd.text, pos + 1, rd.length, CC_DIGIT | CC_HEXLETTER))
        return false;
    int start = pos;
    while (start > 0 && (Scan_IsClassAt(rd.text, start - 1, rd.length, SCAN_IDENT) || rd.text[start - 1] == '.'))
        --start;
    if (start == pos)
        return false;
    if (start >= 2 && rd.text[start - 1] == '\'' && Scan_IsClassAt(rd.text, start - 2, rd.length, SCAN_IDENT))
        return true;
    const int digit = rd.text[start] == '.' ? start + 1 : start;
    return digit < pos && Scan_IsClassAt(rd.text, digit, rd.length, CC_DIGIT);
}

void ScanCursor::SkipQuoted(std::string *copy)
{
    if (AtDigitSeparator()) {
        ++pos;
        return;
    }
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
