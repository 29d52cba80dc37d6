// The system's 8-bit text is windows-1252 (the ANSI code page of this
// program): the characters of its bytes, and the byte of a character.  The
// five bytes the code page leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D)
// stand for the control characters of the same value, so that every byte has
// a character and goes back to the same byte.
#pragma once

// The character (code point) of a byte.
unsigned AnsiCodePage_ToUnicode(unsigned char byte);
// The byte of a character; AnsiCodePage_NO_BYTE for a character the code
// page does not hold.
int AnsiCodePage_FromUnicode(unsigned codePoint);
const int AnsiCodePage_NO_BYTE = -1;
// The byte of a character, 0xFF for one the code page does not hold (the
// rule of narrowed text).
char AnsiCodePage_Narrow(unsigned codePoint);

#include <string>

// The UTF-8 form of `length` bytes of 8-bit text, or of a terminated one
// (empty for null).
std::string AnsiCodePage_ToUtf8(const char *text, int length);
std::string AnsiCodePage_ToUtf8(const char *text);

// The characters of a text that the code page does not hold, each once and
// in the order they first appear, as UTF-16 (a character beyond the 16-bit
// range keeps its pair); empty when it holds them all.
std::wstring AnsiCodePage_UnheldUtf16(const wchar_t *text, int units);
// The same for a UTF-8 text, added to those of `unheld` that are not there
// yet (so that the lines of a text give one list).
void AnsiCodePage_CollectUnheldUtf8(const char *text, int length, std::wstring &unheld);
// The text without the characters the code page does not hold.
std::wstring AnsiCodePage_KeepHeldUtf16(const wchar_t *text, int units);
std::string AnsiCodePage_KeepHeldUtf8(const std::string &text);
