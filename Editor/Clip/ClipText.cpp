#include "Editor/Clip/ClipText.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <cwchar>

namespace {

// Another program may hold the clipboard for a moment: try a few times.
const int kOpenAttempts = 10;
const DWORD kOpenRetryMs = 20;

bool OpenClipboardRetrying()
{
    for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
        if (OpenClipboard(nullptr))
            return true;
        Sleep(kOpenRetryMs);
    }
    return false;
}

// A movable global copy of `size` bytes; null when memory runs out.
HGLOBAL GlobalCopy(const void *data, size_t size)
{
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
    void *target = block ? GlobalLock(block) : nullptr;
    if (!target) {
        if (block)
            GlobalFree(block);
        return nullptr;
    }
    std::memcpy(target, data, size);
    GlobalUnlock(block);
    return block;
}

// The text as both formats' global blocks; false when memory runs out.
bool MakeBlocks(const wchar_t *text, int units, HGLOBAL &wide, HGLOBAL &narrow)
{
    wide = narrow = nullptr;
    wchar_t *terminated = (wchar_t *)malloc(((size_t)units + 1) * sizeof(wchar_t));
    if (!terminated)
        return false;
    std::memcpy(terminated, text, (size_t)units * sizeof(wchar_t));
    terminated[units] = 0;
    wide = GlobalCopy(terminated, ((size_t)units + 1) * sizeof(wchar_t));
    const int bytes = WideCharToMultiByte(CP_ACP, 0, terminated, units + 1, nullptr, 0, nullptr, nullptr);
    char *ansi = bytes > 0 ? (char *)malloc((size_t)bytes) : nullptr;
    if (ansi && WideCharToMultiByte(CP_ACP, 0, terminated, units + 1, ansi, bytes, nullptr, nullptr) == bytes)
        narrow = GlobalCopy(ansi, (size_t)bytes);
    free(ansi);
    free(terminated);
    if (wide && narrow)
        return true;
    if (wide)
        GlobalFree(wide);
    if (narrow)
        GlobalFree(narrow);
    wide = narrow = nullptr;
    return false;
}

wchar_t *WideCopy(const wchar_t *text, size_t units)
{
    wchar_t *copy = (wchar_t *)malloc((units + 1) * sizeof(wchar_t));
    if (copy) {
        std::memcpy(copy, text, units * sizeof(wchar_t));
        copy[units] = 0;
    }
    return copy;
}

wchar_t *AnsiToWide(const char *text, size_t bytes, int *units)
{
    const int count = bytes ? MultiByteToWideChar(CP_ACP, 0, text, (int)bytes, nullptr, 0) : 0;
    wchar_t *copy = (wchar_t *)malloc(((size_t)count + 1) * sizeof(wchar_t));
    if (!copy)
        return nullptr;
    if (count > 0 && MultiByteToWideChar(CP_ACP, 0, text, (int)bytes, copy, count) != count) {
        free(copy);
        return nullptr;
    }
    copy[count] = 0;
    *units = count;
    return copy;
}

} // namespace

ClipTextResult ClipText_Put(const wchar_t *text, int units)
{
    if (!text || units <= 0)
        return CLIPTEXT_NO_TEXT;
    HGLOBAL wide = nullptr, narrow = nullptr;
    if (!MakeBlocks(text, units, wide, narrow))
        return CLIPTEXT_NO_MEMORY;
    if (!OpenClipboardRetrying()) {
        GlobalFree(wide);
        GlobalFree(narrow);
        return CLIPTEXT_BUSY;
    }
    ClipTextResult result = CLIPTEXT_REFUSED;
    if (EmptyClipboard()) {
        // The clipboard owns a block once it took it.
        const bool wideTaken = SetClipboardData(CF_UNICODETEXT, wide) != nullptr;
        if (!wideTaken)
            GlobalFree(wide);
        const bool narrowTaken = SetClipboardData(CF_TEXT, narrow) != nullptr;
        if (!narrowTaken)
            GlobalFree(narrow);
        if (wideTaken)
            result = CLIPTEXT_OK;
    } else {
        GlobalFree(wide);
        GlobalFree(narrow);
    }
    CloseClipboard();
    return result;
}

wchar_t *ClipText_FromGlobalAlloc(HGLOBAL block, UINT format, int *units)
{
    *units = 0;
    const SIZE_T size = block ? GlobalSize(block) : 0;
    const void *data = size ? GlobalLock(block) : nullptr;
    if (!data)
        return nullptr;
    wchar_t *copy = nullptr;
    if (format == CF_UNICODETEXT) {
        const wchar_t *text = (const wchar_t *)data;
        const size_t capacity = size / sizeof(wchar_t);
        const wchar_t *end = std::wmemchr(text, 0, capacity);
        const size_t count = end ? (size_t)(end - text) : capacity;
        if (count <= (size_t)INT_MAX - 1) {
            copy = WideCopy(text, count);
            *units = copy ? (int)count : 0;
        }
    } else if (format == CF_TEXT) {
        const char *text = (const char *)data;
        const void *end = std::memchr(text, 0, size);
        const size_t count = end ? (size_t)((const char *)end - text) : size;
        if (count <= (size_t)INT_MAX - 1)
            copy = AnsiToWide(text, count, units);
    }
    GlobalUnlock(block);
    return copy;
}

ClipTextResult ClipText_GetAlloc(wchar_t **text, int *units)
{
    *text = nullptr;
    *units = 0;
    const UINT format = IsClipboardFormatAvailable(CF_UNICODETEXT) ? CF_UNICODETEXT
                        : IsClipboardFormatAvailable(CF_TEXT)      ? CF_TEXT
                                                                   : 0;
    if (!format)
        return CLIPTEXT_NO_TEXT;
    if (!OpenClipboardRetrying())
        return CLIPTEXT_BUSY;
    HANDLE data = GetClipboardData(format);
    *text = data ? ClipText_FromGlobalAlloc(data, format, units) : nullptr;
    CloseClipboard();
    if (!*text)
        return CLIPTEXT_BAD_DATA;
    if (*units == 0) {
        free(*text);
        *text = nullptr;
        return CLIPTEXT_NO_TEXT;
    }
    return CLIPTEXT_OK;
}

const char *ClipText_ErrorText(ClipTextResult result)
{
    switch (result) {
    case CLIPTEXT_BUSY:
        return "Die Zwischenablage wird von einem anderen Programm benutzt. Bitte versuchen Sie es noch einmal.";
    case CLIPTEXT_BAD_DATA:
        return "Der Inhalt der Zwischenablage kann nicht als Text gelesen werden.";
    case CLIPTEXT_NO_MEMORY:
        return "Für die Zwischenablage ist nicht genug Speicher frei.";
    case CLIPTEXT_REFUSED:
        return "Die Zwischenablage hat den Text nicht angenommen.";
    default:
        return "";
    }
}
