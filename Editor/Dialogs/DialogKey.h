// The registry key where a dialog keeps its choices: its subkey of the
// application key below HKEY_CURRENT_USER, created when missing.
#pragma once

#include "SysLib/RegKeys.h"

inline bool DialogKey_Open(CRegKeys &keys, const char *name)
{
    return keys.OpenAppKey() && keys.OpenSubKey(name);
}

// A DWORD value; the default when it cannot be read.
inline int DialogKey_Read(CRegKeys &keys, const char *name, int defaultValue)
{
    int value = defaultValue;
    return keys.QueryDword(&value, name) ? value : defaultValue;
}
