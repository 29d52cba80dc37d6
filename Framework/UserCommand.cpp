#include "Framework/UserCommand.h"

namespace {

// The message the thread took last from its queue, and whether it was a
// command posted for the user's input.
thread_local UINT t_lastTaken = 0;
thread_local bool t_lastTakenUserPost = false;

// The commands posted for the user's input that have not arrived yet,
// oldest first.  A window that goes before its command arrives leaves its
// entry behind: only the last few are kept.
struct PostedCommand {
    HWND target;
    WPARAM wParam;
    LPARAM lParam;
};
const int kUserPostsKept = 8;
thread_local PostedCommand t_userPosts[kUserPostsKept];
thread_local int t_userPostCount = 0;

// Takes the entry of a command posted for the user's input that `msg` is;
// false when it is none.
bool TakeUserPost(const MSG &msg)
{
    for (int i = 0; i < t_userPostCount; ++i) {
        const PostedCommand &posted = t_userPosts[i];
        if (posted.target == msg.hwnd && posted.wParam == msg.wParam && posted.lParam == msg.lParam) {
            for (int j = i + 1; j < t_userPostCount; ++j)
                t_userPosts[j - 1] = t_userPosts[j];
            --t_userPostCount;
            return true;
        }
    }
    return false;
}

bool IsKeyOrClick(UINT message)
{
    return (message >= WM_KEYFIRST && message <= WM_KEYLAST) ||
           (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) ||
           (message >= WM_NCMOUSEMOVE && message <= WM_NCXBUTTONDBLCLK);
}

void Note(const MSG &msg)
{
    t_lastTaken = msg.message;
    t_lastTakenUserPost = msg.message == WM_COMMAND && t_userPostCount > 0 && TakeUserPost(msg);
}

// The hook on the thread's queue while every loop is watched
// (UserCommand_WatchEveryLoop); it then notes each message alone, so that
// a message is noted once, as a post for the user's input must be.
thread_local HHOOK t_everyLoop = nullptr;

LRESULT CALLBACK NoteEveryTakenMessage(int code, WPARAM removal, LPARAM message)
{
    if (code == HC_ACTION && removal == PM_REMOVE)
        Note(*reinterpret_cast<const MSG *>(message));
    return ::CallNextHookEx(nullptr, code, removal, message);
}

LRESULT CALLBACK NoteModalLoopMessage(int code, WPARAM, LPARAM message)
{
    if (code >= 0)
        UserCommand_NoteTaken(*reinterpret_cast<const MSG *>(message));
    return ::CallNextHookEx(nullptr, code, 0, message);
}

} // namespace

void UserCommand_NoteTaken(const MSG &msg)
{
    if (!t_everyLoop)
        Note(msg);
}

UserCommandNote UserCommand_Forget()
{
    const UserCommandNote before = {t_lastTaken, t_lastTakenUserPost};
    t_lastTaken = WM_NULL;
    t_lastTakenUserPost = false;
    return before;
}

void UserCommand_Restore(const UserCommandNote &note)
{
    t_lastTaken = note.message;
    t_lastTakenUserPost = note.userPost;
}

bool UserCommand_WatchModalLoops()
{
    return ::SetWindowsHookExA(WH_MSGFILTER, NoteModalLoopMessage, nullptr, ::GetCurrentThreadId()) != nullptr;
}

bool UserCommand_WatchEveryLoop(bool watch)
{
    if (watch && !t_everyLoop)
        t_everyLoop = ::SetWindowsHookExA(WH_GETMESSAGE, NoteEveryTakenMessage, nullptr, ::GetCurrentThreadId());
    else if (!watch && t_everyLoop && ::UnhookWindowsHookEx(t_everyLoop))
        t_everyLoop = nullptr;
    return (t_everyLoop != nullptr) == watch;
}

bool UserCommand_FromInput()
{
    return ::InSendMessageEx(nullptr) == ISMEX_NOSEND && (t_lastTakenUserPost || IsKeyOrClick(t_lastTaken));
}

BOOL UserCommand_Post(HWND target, WPARAM wParam, LPARAM lParam)
{
    const bool user = UserCommand_FromInput();
    const BOOL posted = ::PostMessageA(target, WM_COMMAND, wParam, lParam);
    if (posted && user) {
        if (t_userPostCount == kUserPostsKept) {
            for (int i = 1; i < kUserPostsKept; ++i)
                t_userPosts[i - 1] = t_userPosts[i];
            --t_userPostCount;
        }
        t_userPosts[t_userPostCount++] = {target, wParam, lParam};
    }
    return posted;
}
