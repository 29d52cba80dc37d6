/*
 * Converts single UTF-8 lines by walking them character by character and building a new string, so
 * the input stays as it was. The walk passes on each character's code point together with its byte
 * offset and length, which lets unchanged characters be copied as their original bytes while the
 * others are encoded anew. The code page conversions decide by the character's ANSI byte, and
 * Utf8ToAnsi collects these bytes first because it has to look ahead. The tab conversion uses the
 * same walk but keeps two running columns, one for the input and one for what is already written.
 */
#include "Editor/Edit/TextConvert.h"

#include "Editor/Edit/AnsiCodePage.h"

#include "TextLib/Utf.h"

#include <windows.h>

#include <vector>

namespace {

void AppendCodePoint(std::string &out, unsigned codePoint)
{
    char bytes[4];
    out.append(bytes, Utf8_Encode(bytes, codePoint));
}

// Walks a UTF-8 line one character at a time: fn(codePoint, byteOffset,
// byteLength).
template <class Fn>
void ForEachCodePoint(const std::string &line, Fn fn)
{
    const char *text = line.c_str();
    const int length = (int)line.size();
    for (int at = 0; at < length;) {
        unsigned codePoint = 0;
        // The length is limited by the bytes left, so a sequence cut off by the line's end is not
        // counted past it.
        int used = Utf8_SequenceLengthN(text + at, length - at);
        Utf8_Decode(text + at, codePoint);
        fn(codePoint, at, used);
        at += used;
    }
}

// The ANSI byte of a character, -1 when the code page has none.
int AnsiByte(unsigned codePoint)
{
    return AnsiCodePage_FromUnicode(codePoint);
}

// Decodes bytes[0..count) as exactly one UTF-8 sequence of two to four bytes
// in its shortest form and of a Unicode scalar value; 0 when it is none.
int DecodeStrictSequence(const unsigned char *bytes, int count, unsigned &codePoint)
{
    const int length = Utf8_SequenceLengthN((const char *)bytes, count);
    if (length < 2)
        return 0;
    // The fifth byte keeps a zero behind even a four-byte sequence, as Utf8_Decode is given no
    // length.
    char copy[5] = {};
    for (int i = 0; i < length; ++i)
        copy[i] = (char)bytes[i];
    Utf8_Decode(copy, codePoint);
    // Comparing with the encoded length rejects longer spellings: C1 81 would spell U+0041, which
    // needs one byte and not two.
    if (Utf8_EncodedLength(codePoint) != length || codePoint > 0x10FFFF ||
        (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        return 0;
    return length;
}

HighByteMap MapThrough(BOOL(WINAPI *convert)(LPCSTR, LPSTR, DWORD))
{
    HighByteMap map;
    char from[128];
    for (int i = 0; i < 128; ++i)
        from[i] = (char)(0x80 + i);
    // When the system call fails, the map leads every byte to itself, and mapping through it
    // changes nothing.
    if (!convert(from, (LPSTR)map.to, 128))
        for (int i = 0; i < 128; ++i)
            map.to[i] = (unsigned char)(0x80 + i);
    return map;
}

} // namespace

std::string TextConvert_AnsiToUtf8(const std::string &line)
{
    std::string out;
    out.reserve(line.size() * 2);
    ForEachCodePoint(line, [&](unsigned codePoint, int at, int used) {
        // Takes in ASCII as well as -1, so a character outside the code page is copied too.
        if (AnsiByte(codePoint) < 0x80) {
            out.append(line, at, used);
            return;
        }
        char bytes[4];
        const int count = Utf8_Encode(bytes, codePoint);
        for (int i = 0; i < count; ++i)
            AppendCodePoint(out, AnsiCodePage_ToUnicode((unsigned char)bytes[i]));
    });
    return out;
}

std::string TextConvert_Utf8ToAnsi(const std::string &line)
{
    // The characters with their ANSI bytes (-1: none), read ahead of the walk.
    struct Char {
        int at, used, byte;
    };
    std::vector<Char> chars;
    ForEachCodePoint(line, [&](unsigned codePoint, int at, int used) {
        chars.push_back(Char{at, used, AnsiByte(codePoint)});
    });
    std::string out;
    out.reserve(line.size());
    for (size_t i = 0; i < chars.size();) {
        const Char &lead = chars[i];
        if (lead.byte >= 0xC0) {
            unsigned char bytes[4] = {(unsigned char)lead.byte};
            int count = 1;
            // This may gather more than the sequence needs: for C3 A4 A4 count is 3, but the
            // decoded length is 2, and the walk goes on at the last A4.
            while (count < 4 && i + count < chars.size() && chars[i + count].byte >= 0x80 &&
                   chars[i + count].byte <= 0xBF) {
                bytes[count] = (unsigned char)chars[i + count].byte;
                ++count;
            }
            unsigned codePoint = 0;
            if (const int length = DecodeStrictSequence(bytes, count, codePoint)) {
                AppendCodePoint(out, codePoint);
                i += length;
                continue;
            }
        }
        out.append(line, lead.at, lead.used);
        ++i;
    }
    return out;
}

HighByteMap TextConvert_AnsiToOemMap()
{
    return MapThrough(CharToOemBuffA);
}

HighByteMap TextConvert_OemToAnsiMap()
{
    return MapThrough(OemToCharBuffA);
}

std::string TextConvert_MapHighBytes(const std::string &line, const HighByteMap &map)
{
    std::string out;
    out.reserve(line.size());
    ForEachCodePoint(line, [&](unsigned codePoint, int at, int used) {
        const int byte = AnsiByte(codePoint);
        if (byte < 0x80)
            out.append(line, at, used);
        else
            AppendCodePoint(out, AnsiCodePage_ToUnicode(map.to[byte - 0x80]));
    });
    return out;
}

std::string TextConvert_RewidthTabs(const std::string &line, int oldWidth, int newWidth, bool absorbBlanks)
{
    if (oldWidth < 1)
        oldWidth = 1;
    std::string out;
    out.reserve(line.size());
    int inColumn = 0, outColumn = 0;
    ForEachCodePoint(line, [&](unsigned codePoint, int at, int used) {
        if (codePoint == '\t') {
            inColumn = (inColumn / oldWidth + 1) * oldWidth;
            return;
        }
        if (codePoint == ' ' && absorbBlanks) {
            ++inColumn;
            return;
        }
        // Columns passed by tabs and absorbed blanks are owed until the next other character,
        // which is why a gap at the line's end is never written.
        if (inColumn > outColumn) {
            if (newWidth > 0 && inColumn - outColumn > 1) {
                // Counts the tab stops between the columns: from 3 to 10 with width 4 it is 2 - 0
                // = 2 tabs, reaching column 8, and two blanks follow.
                const int tabs = inColumn / newWidth - outColumn / newWidth;
                if (tabs > 0) {
                    out.append(tabs, '\t');
                    outColumn = inColumn / newWidth * newWidth;
                }
            }
            out.append(inColumn - outColumn, ' ');
            outColumn = inColumn;
        }
        out.append(line, at, used);
        ++inColumn;
        ++outColumn;
    });
    // Only blanks copied as characters, without absorbBlanks, can still stand at the end here.
    const size_t end = out.find_last_not_of(" \t");
    out.erase(end == std::string::npos ? 0 : end + 1);
    return out;
}
