#include "WinKit/Clipboard.h"

#include "Framework/WinApp.h"
#include "SysLib/SysFunctions.h"

#include <cstring>

ClipCalls Clip_Calls = {OpenClipboard, EmptyClipboard, SetClipboardData, 2000};

namespace {

// The pause between two tries: another program holds the clipboard for
// moments far shorter.
const DWORD kRetryPauseMs = 10;

// Whether a window of this thread owns the clipboard.
bool OwnedHere()
{
    return GetWindowThreadProcessId(GetClipboardOwner(), nullptr) == GetCurrentThreadId();
}

// Waits between two tries.  A program that empties the clipboard sends its
// owner WM_DESTROYCLIPBOARD first and holds the clipboard open until it has
// the answer: while a window of this thread owns the clipboard, what other
// programs send is answered meanwhile, as during a wait for another program
// (the main frame then runs no command and no close).
void PauseBetweenTries()
{
    if (!OwnedHere()) {
        Sleep(kRetryPauseMs);
        return;
    }
    const CProgramWait waiting;
    Sys_WaitAnsweringSent(0, nullptr, kRetryPauseMs);
}

// Whether the tries that began at `start` may go on.
bool PatienceLeft(DWORD start)
{
    return GetTickCount() - start < Clip_Calls.patienceMs;
}

// Calls `use(text, length)` with the clipboard text while the clipboard is
// open; false when there is no text.
template <typename Use>
bool WithClipboardText(Use use)
{
    // Reading may wait for the owner, which answers what other programs
    // send meanwhile: the whole read counts as a wait for another program.
    const CProgramWait waiting;
    if (!Clip_OwnerAnswers() || !Clip_Open(nullptr))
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

bool Clip_Open(HWND owner)
{
    const DWORD start = GetTickCount();
    while (!Clip_Calls.openClipboard(owner)) {
        if (!PatienceLeft(start))
            return false;
        PauseBetweenTries();
    }
    return true;
}

bool Clip_OwnerAnswers()
{
    HWND owner = GetClipboardOwner();
    if (!owner || !IsWindow(owner) || OwnedHere())
        return true;
    DWORD_PTR result = 0;
    return SendMessageTimeoutA(owner, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, Clip_Calls.patienceMs, &result) != 0;
}

ClipPutResult Clip_PutBlocks(HWND owner, const UINT *formats, HANDLE *blocks, int count)
{
    if (count <= 0 || !blocks[0])
        return CLIPPUT_REFUSED;
    // Emptying the clipboard waits for its owner's answer, and a pause
    // between two tries answers what other programs send: the whole put
    // counts as a wait for another program.
    const CProgramWait waiting;
    const DWORD start = GetTickCount();
    for (;;) {
        ClipPutResult result = CLIPPUT_BUSY;
        if (Clip_Calls.openClipboard(owner)) {
            result = CLIPPUT_REFUSED;
            if (Clip_Calls.emptyClipboard() && Clip_Calls.setClipboardData(formats[0], blocks[0])) {
                blocks[0] = nullptr;
                for (int i = 1; i < count; ++i)
                    if (blocks[i] && Clip_Calls.setClipboardData(formats[i], blocks[i]))
                        blocks[i] = nullptr;
                result = CLIPPUT_OK;
            }
            CloseClipboard();
        }
        if (result == CLIPPUT_OK || !PatienceLeft(start))
            return result;
        PauseBetweenTries();
    }
}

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

int Clip_SetText(HWND owner, const char *text, int length)
{
    if (!text)
        return 0;
    if (length < 0)
        length = static_cast<int>(std::strlen(text));
    if (length == 0)
        return 0;
    HANDLE block = GlobalAlloc(GMEM_DDESHARE | GMEM_MOVEABLE, static_cast<SIZE_T>(length) + 1);
    char *target = block ? static_cast<char *>(GlobalLock(block)) : nullptr;
    if (!target) {
        if (block)
            GlobalFree(block);
        return 0;
    }
    std::memcpy(target, text, length);
    target[length] = '\0';
    GlobalUnlock(block);
    const UINT format = CF_TEXT;
    if (Clip_PutBlocks(owner, &format, &block, 1) == CLIPPUT_OK)
        return length;
    GlobalFree(block);
    return 0;
}
