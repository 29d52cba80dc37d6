#include "Editor/App/InstanceRequest.h"

#include "Editor/App/AnsiNames.h"

#include <algorithm>

namespace {

void ReadAnsi(const char *data, DWORD size, std::string &text)
{
    DWORD length = 0;
    while (length < size && data[length] != '\0')
        ++length;
    text.assign(data, length);
}

// UTF-16 units up to the first zero unit, converted to the ANSI code page and
// cut to COPYDATA_TEXT_MAX - 1 bytes.  No look-alike takes the place of a
// character the code page lacks: a file name must not turn into the name of
// another file.
void ReadUnicode(const wchar_t *data, DWORD units, CopyDataText &result)
{
    DWORD length = 0;
    while (length < units && data[length] != L'\0')
        ++length;
    // Every unit gives at least one byte: the units beyond the bytes kept
    // need no converting.
    const DWORD kept = COPYDATA_TEXT_MAX - 1;
    const DWORD converted = std::min(length, kept);
    result.outsideCodePage = !AfxAnsiNameFromWide(data, static_cast<int>(converted), result.text);
    const bool cut = converted < length || result.text.size() > kept;
    if (result.text.size() > kept)
        result.text.resize(kept);
    result.exact = !cut && !result.outsideCodePage;
}

} // namespace

bool CopyData_IsServed(const COPYDATASTRUCT *record)
{
    if (!record)
        return false;
    switch (record->dwData & ~COPYDATA_UNICODE) {
    case COPYDATA_OPEN_FILE:
    case COPYDATA_IS_CURRENT_FILE:
        return record->cbData <= COPYDATA_PATH_MAX_BYTES;
    case COPYDATA_SET_STRING:
        return true;
    default:
        return false;
    }
}

bool CopyData_ReadText(const COPYDATASTRUCT *record, CopyDataText &result)
{
    result.code = 0;
    result.text.clear();
    result.exact = true;
    result.outsideCodePage = false;
    if (!record || (record->cbData != 0 && !record->lpData))
        return false;
    bool unicode = (record->dwData & COPYDATA_UNICODE) != 0;
    if (unicode && record->cbData % 2 != 0)
        return false;
    result.code = record->dwData & ~COPYDATA_UNICODE;
    if (unicode)
        ReadUnicode(static_cast<const wchar_t *>(record->lpData), record->cbData / 2, result);
    else
        ReadAnsi(static_cast<const char *>(record->lpData), record->cbData, result.text);
    return true;
}
