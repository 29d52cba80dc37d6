// Whole-line conversions of the text's characters: between the ANSI and the
// UTF-8 reading of 8-bit text, between the ANSI and the OEM code page, and
// tabs re-laid for another tab width.  Lines are UTF-8; the ANSI code page
// is the program's (AnsiCodePage.h).
#pragma once

#include <string>

// Every character of the ANSI code page above ASCII becomes the characters
// whose ANSI bytes spell its UTF-8 form (U+00E4 becomes U+00C3 U+00A4).
std::string TextConvert_AnsiToUtf8(const std::string &line);
// Each run of characters whose ANSI bytes form one well-formed UTF-8
// sequence of two to four bytes becomes the character it encodes; any other
// character stays.  The reverse of TextConvert_AnsiToUtf8.
std::string TextConvert_Utf8ToAnsi(const std::string &line);

// A map of the ANSI bytes 0x80 to 0xFF (index byte - 0x80) to other bytes.
struct HighByteMap {
    unsigned char to[128];
};
// The maps of the system's code pages: ANSI to OEM and OEM to ANSI.
HighByteMap TextConvert_AnsiToOemMap();
HighByteMap TextConvert_OemToAnsiMap();
// Every character whose ANSI byte is 0x80 or above becomes the character of
// the mapped byte; the others stay.
std::string TextConvert_MapHighBytes(const std::string &line, const HighByteMap &map);

// Lays out the line's blanks and tabs anew: tabs of oldWidth (below 1
// counts as 1) and, with absorbBlanks, blanks too are read as the columns
// they cover; they are written as tabs of newWidth (0: blanks only) and
// blanks before the next other character.  A tab is written only where
// a gap of more than one column crosses a tab stop.  Whitespace at the end
// of the line goes.
std::string TextConvert_RewidthTabs(const std::string &line, int oldWidth, int newWidth, bool absorbBlanks);
