/*
 * Reads format names from a registry key that the caller has opened. The functions share the
 * caller's CRegKeys, whose current level decides what a query sees, so a reader that descends into
 * a subkey has to climb back before going on. Listing walks the subkeys; the lookup by path reads
 * a value of the top level instead.
 */
#include "Editor/Formats/FormatList.h"

#include "SysLib/PathNames.h"
#include "SysLib/RegKeys.h"

#include <windows.h>

#include <cstdlib>

const char FORMAT_STANDARD[] = ".Standard";
const char FORMAT_COLORS_KEY[] = "Colors";

namespace {

// Longest extension taken from a path for the lookup.
const int kMaxExtension = 14;

// A string value of the top level, empty when it is missing.
std::string QueryText(CRegKeys &keys, const char *name)
{
    void *data = nullptr;
    if (!keys.QueryValueAlloc(&data, name, REG_SZ))
        return std::string();
    // Copied before the block, which the caller of QueryValueAlloc owns, is freed.
    std::string text = static_cast<const char *>(data);
    free(data);
    return text;
}

} // namespace

bool FormatList_OpenMachineKey(CRegKeys &keys)
{
    return keys.Open(HKEY_LOCAL_MACHINE, nullptr, 0) && keys.OpenSubKey("Text", true);
}

std::vector<FormatListEntry> FormatList_Read(CRegKeys &text)
{
    std::vector<FormatListEntry> formats;
    for (int index = 0;; ++index) {
        const char *name = text.EnumSubKey(index);
        if (!name)
            break;
        std::string key = name;
        if (_stricmp(key.c_str(), FORMAT_COLORS_KEY) == 0)
            continue;
        std::string display;
        if (text.OpenSubKey(key.c_str(), true)) {
            display = QueryText(text, "FileType");
            // Back to the format key, since the next EnumSubKey must count its subkeys.
            text.CloseKey();
        }
        // Covers a missing and an empty FileType.
        if (display.empty())
            display = key + " Format";
        formats.push_back(FormatListEntry{key, display});
    }
    return formats;
}

std::string FormatList_KeyForPath(CRegKeys &text, const char *path)
{
    char extension[kMaxExtension + 1] = "";
    Path_GetExtensionA(extension, path ? path : "", sizeof extension);
    // "a.cpp" reads the value ".cpp".
    std::string alias = extension[0] ? std::string(".") + extension : std::string(FORMAT_STANDARD);
    return QueryText(text, alias.c_str());
}
