/*
 * Converts text between UTF-16, UTF-8 and the ANSI code page. The UTF-8 functions go through
 * UTF-16 and the two wide converters. Towards ANSI the result tells whether a character was lost;
 * from ANSI a failure shows only as an empty string.
 */
#include "Framework/AnsiName.h"

#include "TextLib/Utf.h"

#include <windows.h>

bool AfxAnsiNameFromWide(const wchar_t *text, int length, std::string &ansi)
{
    ansi.clear();
    if (length <= 0)
        return true;
    BOOL usedDefault = FALSE;
    // This call only measures. The length is explicit, so no terminator is counted.
    const int needed =
        WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text, length, nullptr, 0, nullptr, &usedDefault);
    if (needed <= 0)
        return false;
    ansi.resize(static_cast<size_t>(needed));
    usedDefault = FALSE;
    const int written =
        WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text, length, &ansi[0], needed, nullptr, &usedDefault);
    if (written != needed) {
        ansi.clear();
        return false;
    }
    // False with text left in ansi means replaced characters; false with ansi empty means the
    // conversion itself failed.
    return !usedDefault;
}

std::wstring AfxWideFromAnsi(const std::string &ansi)
{
    const int length = static_cast<int>(ansi.size());
    // MultiByteToWideChar treats a length of 0 as an error, so empty text skips the call.
    const int units = length > 0 ? MultiByteToWideChar(CP_ACP, 0, ansi.data(), length, nullptr, 0) : 0;
    std::wstring wide(static_cast<size_t>(units > 0 ? units : 0), L'\0');
    if (units > 0 && MultiByteToWideChar(CP_ACP, 0, ansi.data(), length, &wide[0], units) != units)
        wide.clear();
    return wide;
}

bool AfxAnsiFromUtf8(const std::string &utf8, std::string &ansi)
{
    const std::wstring wide = Utf8_ToUtf16String(utf8);
    return AfxAnsiNameFromWide(wide.c_str(), static_cast<int>(wide.size()), ansi);
}

std::string AfxUtf8FromAnsi(const std::string &ansi) { return Utf8_FromUtf16String(AfxWideFromAnsi(ansi)); }
