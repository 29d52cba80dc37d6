#include "Framework/OwnMessage.h"

namespace {

// The messages this thread is sending through SendOwnMessage, innermost
// first.  A message sent to a window of the same thread is handled within
// the sending call.
struct HandedOver {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    const HandedOver *outer;
};
thread_local const HandedOver *t_handedOver = nullptr;

} // namespace

LRESULT SendOwnMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    const HandedOver entry = {message, wParam, lParam, t_handedOver};
    t_handedOver = &entry;
    LRESULT result = ::SendMessageA(window, message, wParam, lParam);
    t_handedOver = entry.outer;
    return result;
}

bool IsSentByOtherThread()
{
    return ::InSendMessageEx(nullptr) != ISMEX_NOSEND;
}

bool IsOwnMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    for (const HandedOver *entry = t_handedOver; entry; entry = entry->outer)
        if (entry->message == message && entry->wParam == wParam && entry->lParam == lParam)
            return true;
    return false;
}
