#include "Editor/Doc/FormatKey.h"

#include <cstring>

namespace {

bool IsBoundary(char c) { return c == '.' || c == '\\' || c == '/'; }

// Start of the component that ends at end (the index after its boundary).
int ComponentStart(const char *path, int end)
{
    while (end > 0 && !IsBoundary(path[end - 1]))
        --end;
    return end;
}

// A '.' at index dot that is not the first character of the path.
bool IsExtensionDot(const char *path, int dot) { return dot > 0 && path[dot] == '.'; }

bool AllDigits(const char *text, int length)
{
    if (length == 0)
        return false;
    for (int i = 0; i < length; ++i)
        if (text[i] < '0' || text[i] > '9')
            return false;
    return true;
}

bool IsBackupExtension(const char *text)
{
    return _stricmp(text, "keep") == 0 || _stricmp(text, "save") == 0;
}

} // namespace

std::string FormatKey_FromPath(const char *path)
{
    int length = static_cast<int>(strlen(path));
    int last = ComponentStart(path, length);
    if (!IsExtensionDot(path, last - 1))
        return std::string("#") + (path + last);
    if (!IsBackupExtension(path + last))
        return std::string(".") + (path + last);

    // The extension before ".keep" or ".save", over one all-digit component.
    int end = last - 1;
    int start = ComponentStart(path, end);
    if (AllDigits(path + start, end - start) && IsExtensionDot(path, start - 1)) {
        end = start - 1;
        start = ComponentStart(path, end);
    }
    if (start == end || !IsExtensionDot(path, start - 1))
        return std::string(".") + (path + last);
    std::string key = "." + std::string(path + start, end - start);
    if (static_cast<int>(key.size()) > FORMAT_KEY_MAX)
        key.resize(FORMAT_KEY_MAX);
    return key;
}
