#include "Editor/Export/CLiteral.h"

#include "TextLib/Literal.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// The most a byte of text can become: a line feed's "\n" with the closing
// quote, CR LF and the next opening quote.
const size_t kMostPerByte = 6;
// The opening and closing quote and the terminator.
const size_t kFrame = 3;
// What follows a line feed's escape: the literal ends, the next begins on a
// new line.
const char kLineBreak[] = "\"\r\n\"";

bool StartsThreeQuestionMarks(const char *text, size_t index, size_t length)
{
    return index + 2 < length && text[index] == '?' && text[index + 1] == '?' && text[index + 2] == '?';
}

} // namespace

char *CLiteral_FromTextAlloc(const char *text, size_t length, size_t *outLength)
{
    if (outLength)
        *outLength = 0;
    if (length > (SIZE_MAX - kFrame) / kMostPerByte)
        return nullptr;
    char *out = static_cast<char *>(malloc(length * kMostPerByte + kFrame));
    if (!out)
        return nullptr;
    size_t n = 0;
    out[n++] = '"';
    bool empty = true; // the open literal has received nothing yet
    bool afterLineFeed = false;
    for (size_t i = 0; i < length; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // The text joins its lines with CR LF: one line break, written \n.
        if (c == '\r' && i + 1 < length && text[i + 1] == '\n')
            continue;
        empty = false;
        if (c == '"' || c == '\\' || (c == '?' && StartsThreeQuestionMarks(text, i, length))) {
            out[n++] = '\\';
            out[n++] = static_cast<char>(c);
        } else if (c < 32) {
            // Letter escapes, else three octal digits.
            n += static_cast<size_t>(Lit_FromCharA(c, out + n, 1));
        } else {
            out[n++] = static_cast<char>(c);
        }
        if (c == '\n') {
            memcpy(out + n, kLineBreak, sizeof kLineBreak - 1);
            n += sizeof kLineBreak - 1;
            empty = true;
            afterLineFeed = true;
        }
    }
    if (empty && afterLineFeed)
        --n; // the literal begun after the last line feed stays unwritten
    else
        out[n++] = '"';
    out[n] = 0;
    if (outLength)
        *outLength = n;
    return out;
}
