#include "Framework/AnsiName.h"

#include <windows.h>

bool AfxAnsiNameFromWide(const wchar_t *text, int length, std::string &ansi)
{
    ansi.clear();
    if (length <= 0)
        return true;
    BOOL usedDefault = FALSE;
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
    return !usedDefault;
}
