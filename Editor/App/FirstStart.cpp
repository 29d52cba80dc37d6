/*
 * Detects a first start from the registry and from configuration files in a folder; neither check
 * changes anything.
 */
#include "Editor/App/FirstStart.h"

#include "SysLib/RegKeys.h"

#include <windows.h>

#include <string>

namespace {

bool HasSecondFormatKey(HKEY root)
{
    CRegKeys keys;
    // Subkeys count from 0, so index 1 asks for the second. A key that cannot be opened counts as
    // having none.
    return keys.Open(root, nullptr, 0) && keys.OpenSubKey("Text", true) &&
           keys.EnumSubKey(1) != nullptr;
}

} // namespace

bool FirstStart_NoFormats()
{
    return !HasSecondFormatKey(HKEY_LOCAL_MACHINE) && !HasSecondFormatKey(HKEY_CURRENT_USER);
}

bool FirstStart_HasConfigFiles(const char *folder)
{
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((std::string(folder) + "QW_Editor_*.reg").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return false;
    FindClose(search);
    return true;
}
