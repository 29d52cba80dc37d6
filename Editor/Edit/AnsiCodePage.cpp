#include "Editor/Edit/AnsiCodePage.h"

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
