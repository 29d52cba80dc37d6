#include "WinKit/Clipboard.h"

#include <cstring>

namespace {

// Calls `use(text, length)` with the clipboard text while the clipboard is
// open; false when there is no text.
template <typename Use>
bool WithClipboardText(Use use)
{
    if (!OpenClipboard(nullptr))
        return false;
    bool found = false;
    HANDLE data = GetClipboardData(CF_TEXT);
    const char *text = data ? static_cast<const char *>(GlobalLock(data)) : nullptr;
    if (text) {
        // The block may be larger than the text; stop at the NUL within it.
        SIZE_T capacity = GlobalSize(data);
        const void *end = std::memchr(text, 0, capacity);
        int length = static_cast<int>(end ? static_cast<const char *>(end) - text : capacity);
        if (length > 0) {
            use(text, length);
            found = true;
        }
        GlobalUnlock(data);
    }
    CloseClipboard();
    return found;
}

} // namespace

char *Clip_GetText(int *length)
{
    char *copy = nullptr;
    int copied = 0;
    WithClipboardText([&](const char *text, int size) {
        copy = static_cast<char *>(HeapAlloc(GetProcessHeap(), 0, size + 1));
        if (copy) {
            std::memcpy(copy, text, size);
            copy[size] = '\0';
            copied = size;
        }
    });
    if (length)
        *length = copied;
    return copy;
}

int Clip_GetTextInto(char *buffer, int size)
{
    if (!buffer || size <= 0)
        return 0;
    buffer[0] = '\0';
    int copied = 0;
    WithClipboardText([&](const char *text, int length) {
        copied = length < size - 1 ? length : size - 1;
        std::memcpy(buffer, text, copied);
        buffer[copied] = '\0';
    });
    return copied;
}

int Clip_SetText(const char *text, int length)
{
    if (!text)
        return 0;
    if (length < 0)
        length = static_cast<int>(std::strlen(text));
    if (length == 0 || !OpenClipboard(nullptr))
        return 0;
    int result = 0;
    HGLOBAL block = GlobalAlloc(GMEM_DDESHARE | GMEM_MOVEABLE, static_cast<SIZE_T>(length) + 1);
    char *target = block ? static_cast<char *>(GlobalLock(block)) : nullptr;
    if (target) {
        std::memcpy(target, text, length);
        target[length] = '\0';
        GlobalUnlock(block);
        EmptyClipboard();
        if (SetClipboardData(CF_TEXT, block))
            result = length;
        else
            GlobalFree(block);
    } else if (block) {
        GlobalFree(block);
    }
    CloseClipboard();
    return result;
}
