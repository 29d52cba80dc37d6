/*
 * Checks the accessors for a window's user data and window procedure against real EDIT controls.
 * The first test stores and reads back a pointer. The second installs a hook whose state travels
 * in the user data, types through it and then takes it out again. The third installs a procedure
 * through the subclass call, which keeps the replaced procedure in a window property instead.
 */
#include "WinKit/WndData.h"

#include "WinKit/Subclass.h"

#include "tests/Support/TestSupport.h"
#include "tests/WinKit/TestWindows.h"

#include <gtest/gtest.h>

#include <string>

using wktest::RecordingParent;
using qwtest::WindowTextOf;

namespace {

// A replacement procedure that turns every typed character into upper case
// and passes it on to the procedure it replaced, found through the user
// data, the way a dialog keeps its own state beside a control's procedure.
struct Uppercaser {
    // Must be set before Proc is installed, since Proc forwards every message through it.
    WNDPROC previous;
    int seen = 0;

    static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
    {
        auto *self = reinterpret_cast<Uppercaser *>(Wnd_GetUserData(hwnd));
        if (msg == WM_CHAR) {
            ++self->seen;
            // Only a to z are shifted, by 32: 'b' (98) becomes 'B' (66), while '1' passes
            // unchanged but still counts in seen.
            if (wParam >= 'a' && wParam <= 'z')
                wParam -= 'a' - 'A';
        }
        return CallWindowProcA(self->previous, hwnd, msg, wParam, lParam);
    }
};

} // namespace

TEST(WndData, UserDataRoundTrip)
{
    RecordingParent parent;
    HWND edit = parent.AddChild("EDIT", ES_AUTOHSCROLL, 100);
    EXPECT_EQ(0, Wnd_GetUserData(edit));
    int anchor = 0;
    Wnd_SetUserData(edit, reinterpret_cast<LONG_PTR>(&anchor));
    EXPECT_EQ(reinterpret_cast<LONG_PTR>(&anchor), Wnd_GetUserData(edit));
    EXPECT_EQ(reinterpret_cast<LONG_PTR>(&anchor), GetWindowLongPtrA(edit, GWLP_USERDATA));
    // A null window reads as 0, the same value as a window with no user data set.
    EXPECT_EQ(0, Wnd_GetUserData(nullptr));
}

TEST(WndData, ReplacedProcedureSeesTheMessagesAndPassesThemOn)
{
    RecordingParent parent;
    HWND edit = parent.AddChild("EDIT", ES_AUTOHSCROLL, 100);
    Uppercaser hook;
    hook.previous = Wnd_GetWndProc(edit);
    ASSERT_NE(nullptr, hook.previous);
    // The user data goes in before the procedure, because Proc dereferences it on the first
    // WM_CHAR and on every forwarded message.
    Wnd_SetUserData(edit, reinterpret_cast<LONG_PTR>(&hook));
    Wnd_SetWndProc(edit, Uppercaser::Proc);
    EXPECT_EQ(Uppercaser::Proc, Wnd_GetWndProc(edit));

    // The cast to unsigned char keeps a character above 127 from being sign-extended into a huge
    // WPARAM.
    for (char ch : std::string("ab1"))
        SendMessageA(edit, WM_CHAR, static_cast<unsigned char>(ch), 1);
    EXPECT_EQ(3, hook.seen);
    EXPECT_EQ("AB1", WindowTextOf(edit));

    // Putting the old procedure back ends the hook.
    Wnd_SetWndProc(edit, hook.previous);
    SendMessageA(edit, WM_CHAR, 'c', 1);
    EXPECT_EQ(3, hook.seen);
    EXPECT_EQ("AB1c", WindowTextOf(edit));
}

TEST(WndData, SubclassProcedureInstalledByTheProtocol)
{
    RecordingParent parent;
    HWND edit = parent.AddChild("EDIT", ES_AUTOHSCROLL, 100);
    WNDPROC classProc = Wnd_GetWndProc(edit);
    SetWindowTextA(edit, "fest");

    EXPECT_EQ(1, Wnd_SetSubclassProc(edit, Subclass_ReadOnlyEditProc));
    EXPECT_EQ(Subclass_ReadOnlyEditProc, Wnd_GetWndProc(edit));
    EXPECT_EQ(reinterpret_cast<HANDLE>(classProc), GetPropA(edit, "CeData"));
    SendMessageA(edit, WM_CHAR, 'x', 1);
    EXPECT_EQ("fest", WindowTextOf(edit));

    // A null procedure is refused with 0 and leaves the installed one in place.
    EXPECT_EQ(0, Wnd_SetSubclassProc(edit, nullptr));
    EXPECT_EQ(Subclass_ReadOnlyEditProc, Wnd_GetWndProc(edit));
}
