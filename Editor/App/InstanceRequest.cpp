#include "Editor/App/InstanceRequest.h"

#include <vector>

namespace {

void ReadAnsi(const char *data, DWORD size, std::string &text)
{
    DWORD length = 0;
    while (length < size && data[length] != '\0')
        ++length;
    text.assign(data, length);
}

// UTF-16 units up to the first zero unit, converted to the ANSI code page and
// cut to COPYDATA_TEXT_MAX - 1 bytes.  No best-fit mapping: a file name must
// not turn into the name of another file.
bool ReadUnicode(const wchar_t *data, DWORD units, std::string &text)
{
    int length = 0;
    while (static_cast<DWORD>(length) < units && data[length] != L'\0')
        ++length;
    text.clear();
    if (length == 0)
        return true;
    BOOL lossy = FALSE;
    int needed = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, data, length, nullptr, 0, nullptr, &lossy);
    if (needed <= 0)
        return false;
    std::vector<char> converted(needed);
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, data, length, converted.data(), needed, nullptr, &lossy);
    bool cut = needed > COPYDATA_TEXT_MAX - 1;
    text.assign(converted.data(), cut ? COPYDATA_TEXT_MAX - 1 : needed);
    return !cut && !lossy;
}

} // namespace

bool CopyData_ReadText(const COPYDATASTRUCT *record, CopyDataText &result)
{
    result.code = 0;
    result.text.clear();
    result.exact = true;
    if (!record || (record->cbData != 0 && !record->lpData))
        return false;
    bool unicode = (record->dwData & COPYDATA_UNICODE) != 0;
    if (unicode && record->cbData % 2 != 0)
        return false;
    result.code = record->dwData & ~COPYDATA_UNICODE;
    if (unicode)
        result.exact = ReadUnicode(static_cast<const wchar_t *>(record->lpData),
                                   record->cbData / 2, result.text);
    else
        ReadAnsi(static_cast<const char *>(record->lpData), record->cbData, result.text);
    return true;
}
