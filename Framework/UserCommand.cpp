#include "Framework/UserCommand.h"

namespace {

// The message the watched thread took last from its queue (read and written
// on that thread only).
UINT g_lastTaken = 0;

LRESULT CALLBACK NoteTakenMessage(int code, WPARAM removal, LPARAM message)
{
    if (code == HC_ACTION && removal == PM_REMOVE)
        g_lastTaken = reinterpret_cast<const MSG *>(message)->message;
    return ::CallNextHookEx(nullptr, code, removal, message);
}

bool IsKeyOrClick(UINT message)
{
    return (message >= WM_KEYFIRST && message <= WM_KEYLAST) ||
           (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) ||
           (message >= WM_NCMOUSEMOVE && message <= WM_NCXBUTTONDBLCLK);
}

} // namespace

bool UserCommand_WatchQueue()
{
    return ::SetWindowsHookExA(WH_GETMESSAGE, NoteTakenMessage, nullptr, ::GetCurrentThreadId()) != nullptr;
}

bool UserCommand_FromInput()
{
    return ::InSendMessageEx(nullptr) == ISMEX_NOSEND && IsKeyOrClick(g_lastTaken);
}
