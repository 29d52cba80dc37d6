#include "Editor/Edit/AnsiCodePage.h"

#include "Editor/Edit/ByteRuns.h"
#include "TextLib/Utf.h"

namespace {

// The characters of the bytes 0x80 to 0x9F; the others are their own.
const unsigned short kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

} // namespace

unsigned AnsiCodePage_ToUnicode(unsigned char byte)
{
    return byte >= 0x80 && byte < 0xA0 ? kHighControls[byte - 0x80] : byte;
}

std::string AnsiCodePage_ToUtf8(const char *text, int length)
{
    std::string utf8;
    for (int i = 0; i < length; ++i) {
        char encoded[4];
        utf8.append(encoded, (size_t)Utf8_Encode(encoded, AnsiCodePage_ToUnicode((unsigned char)text[i])));
    }
    return utf8;
}

std::string AnsiCodePage_ToUtf8(const char *text)
{
    return text ? AnsiCodePage_ToUtf8(text, (int)strlen(text)) : std::string();
}

int AnsiCodePage_FromUnicode(unsigned codePoint)
{
    if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF))
        return static_cast<int>(codePoint);
    for (int i = 0; i < 32; ++i)
        if (kHighControls[i] == codePoint)
            return 0x80 + i;
    return AnsiCodePage_NO_BYTE;
}

char AnsiCodePage_Narrow(unsigned codePoint)
{
    int byte = AnsiCodePage_FromUnicode(codePoint);
    return static_cast<char>(byte == AnsiCodePage_NO_BYTE ? 0xFF : byte);
}

namespace {

bool Holds(unsigned codePoint) { return AnsiCodePage_FromUnicode(codePoint) != AnsiCodePage_NO_BYTE; }

// Calls visit(codePoint, first unit, units) for every character of a UTF-16
// text; a pair cut by the end counts as its single unit.
template <class Visit> void ForEachUtf16(const wchar_t *text, int units, Visit visit)
{
    for (int i = 0; i < units;) {
        unsigned codePoint = 0;
        const int n = Utf16_SequenceLengthN(text + i, units - i);
        if (n == 2)
            Utf16_Decode(text + i, codePoint);
        else
            codePoint = (unsigned short)text[i];
        visit(codePoint, text + i, n);
        i += n;
    }
}

// The same for a UTF-8 text.
template <class Visit> void ForEachUtf8(const char *text, int length, Visit visit)
{
    for (int i = 0; i < length;) {
        unsigned codePoint = 0;
        // A sequence cut by the end counts as the byte's own character.
        int n = Utf8_SequenceLengthN(text + i, length - i);
        if (n == Utf8_SequenceLength(text + i)) {
            Utf8_Decode(text + i, codePoint);
        } else {
            codePoint = (unsigned char)text[i];
            n = 1;
        }
        visit(codePoint, text + i, n);
        i += n;
    }
}

void AddUnheld(std::wstring &unheld, unsigned codePoint)
{
    if (Holds(codePoint))
        return;
    wchar_t units[2];
    const int n = Utf16_Encode(units, codePoint);
    if (unheld.find(std::wstring(units, (size_t)n)) == std::wstring::npos)
        unheld.append(units, (size_t)n);
}

// The leading bytes below 128: ASCII characters, which the code page holds
// all.  Most lines are nothing else, and the check of a whole text before
// it is saved passes them eight bytes a step.
int AsciiPrefix(const char *text, int length)
{
    int i = 0;
    for (; i + 8 <= length; i += 8)
        if (ByteRuns::Load(text + i) & ByteRuns::kHighBits)
            break;
    while (i < length && static_cast<unsigned char>(text[i]) < 0x80)
        ++i;
    return i;
}

} // namespace

std::wstring AnsiCodePage_UnheldUtf16(const wchar_t *text, int units)
{
    std::wstring unheld;
    ForEachUtf16(text, units, [&](unsigned codePoint, const wchar_t *, int) { AddUnheld(unheld, codePoint); });
    return unheld;
}

void AnsiCodePage_CollectUnheldUtf8(const char *text, int length, std::wstring &unheld)
{
    const int ascii = AsciiPrefix(text, length);
    ForEachUtf8(text + ascii, length - ascii,
                [&](unsigned codePoint, const char *, int) { AddUnheld(unheld, codePoint); });
}

std::wstring AnsiCodePage_KeepHeldUtf16(const wchar_t *text, int units)
{
    std::wstring kept;
    ForEachUtf16(text, units, [&](unsigned codePoint, const wchar_t *at, int n) {
        if (Holds(codePoint))
            kept.append(at, (size_t)n);
    });
    return kept;
}

std::string AnsiCodePage_KeepHeldUtf8(const std::string &text)
{
    std::string kept;
    ForEachUtf8(text.data(), (int)text.size(), [&](unsigned codePoint, const char *at, int n) {
        if (Holds(codePoint))
            kept.append(at, (size_t)n);
    });
    return kept;
}
