// The bounded paste of edit fields: the fields made while the thread
// watches read the clipboard through the toolkit's bounded read, paste as an
// edit control's own paste does, and end a paste whose owner never hands
// its text over with the box.
#include "WinKit/Clipboard.h"
#include "WinKit/FieldPaste.h"

#include "tests/Support/DialogDriver.h"
#include "tests/Support/TestSupport.h"
#include "tests/WinKit/TestWindows.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::wstring TextOf(HWND field)
{
    wchar_t text[64] = L"";
    GetWindowTextW(field, text, 64);
    return text;
}

// Presses a key on the field as the thread's message loop hands it over,
// with Shift held or not for the thread's key state.
void KeyOnField(HWND field, WPARAM key, bool shift)
{
    BYTE keys[256];
    GetKeyboardState(keys);
    const BYTE before = keys[VK_SHIFT];
    keys[VK_SHIFT] = shift ? 0x80 : 0;
    SetKeyboardState(keys);
    SendMessageW(field, WM_KEYDOWN, key, 1);
    keys[VK_SHIFT] = before;
    SetKeyboardState(keys);
}

} // namespace

// Fields made while the thread watches paste through the bounded read:
// the text replaces the selection as one step that undo takes back, a
// single-line field takes it up to its first line end, a Unicode field
// keeps every character, and a read-only field pastes nothing.  While
// another program holds the clipboard open, the paste says so in the box,
// where the system's own paste says nothing.
TEST(FieldPaste, FieldsMadeUnderTheWatchPasteThroughTheBoundedRead)
{
    enum How { kPasteMessage, kCtrlV, kShiftInsert };
    const struct {
        const char *name;
        bool combo;   // the edit of a drop-down combo box
        bool unicode; // made by the UTF-16 interface
        DWORD style;
        How how;
        const wchar_t *pasted; // into "ab" with the caret after the 'a'
    } cases[] = {
        {"single line", false, false, ES_AUTOHSCROLL, kPasteMessage, L"a1-2b"},
        {"several lines", false, false, ES_MULTILINE, kCtrlV, L"a1-2\r\n3b"},
        {"Unicode field", false, true, ES_AUTOHSCROLL, kShiftInsert, L"a1\u03A92b"},
        {"combo box", true, false, CBS_DROPDOWN | CBS_AUTOHSCROLL, kCtrlV, L"a1-2b"},
        {"read-only", false, false, ES_READONLY, kPasteMessage, L"ab"},
    };
    wktest::RecordingParent parent;
    const ClipCalls system = Clip_Calls;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(FieldPaste_Watch());
        HWND control = c.unicode ? CreateWindowExW(0, L"Edit", L"", WS_CHILD | WS_VISIBLE | c.style, 10, 10, 200, 60,
                                                   parent.Hwnd(), nullptr, GetModuleHandleW(nullptr), nullptr)
                                 : parent.AddChild(c.combo ? "COMBOBOX" : "EDIT", c.style, 10, 0, 10, 10, 200, 60);
        FieldPaste_EndWatch();
        HWND field = c.combo ? FindWindowExA(control, nullptr, "Edit", nullptr) : control;
        ASSERT_NE(field, nullptr);
        SetWindowTextW(field, L"ab");
        SendMessageW(field, EM_SETSEL, 1, 1);
        SendMessageW(field, EM_EMPTYUNDOBUFFER, 0, 0);
        const auto paste = [&] {
            switch (c.how) {
            case kPasteMessage: SendMessageW(field, WM_PASTE, 0, 0); break;
            case kCtrlV: SendMessageW(field, WM_CHAR, 0x16, 1); break;
            case kShiftInsert: KeyOnField(field, VK_INSERT, true); break;
            }
        };
        const bool readOnly = (c.style & ES_READONLY) != 0;

        ASSERT_TRUE(qwtest::PutClipboardWide(c.unicode ? L"1\u03A92\r\n3" : L"1-2\r\n3"));
        if (!readOnly) {
            std::string shown;
            qwtest::ClipboardHolder holder;
            ASSERT_TRUE(holder.Holding());
            Clip_Calls.patienceMs = 0;
            qwtest::DialogDriver driver(qwtest::ReadBoxAndConfirm(shown));
            paste();
            EXPECT_TRUE(qwtest::WaitFor([&] { return !shown.empty(); })) << "no box";
            EXPECT_EQ("", driver.Join());
            Clip_Calls = system;
            EXPECT_NE(std::string::npos, shown.find(Clip_ReadFailureText(CLIPREAD_BUSY))) << shown;
            EXPECT_EQ(L"ab", TextOf(field));
        }

        paste();
        EXPECT_EQ(c.pasted, TextOf(field));
        SendMessageW(field, EM_UNDO, 0, 0);
        EXPECT_EQ(L"ab", TextOf(field));
        DestroyWindow(control);
    }

    // Insert alone moves no text in.
    HWND later = parent.AddChild("EDIT", ES_AUTOHSCROLL, 11);
    ASSERT_TRUE(FieldPaste_Attach(later));
    KeyOnField(later, VK_INSERT, false);
    EXPECT_EQ(L"", TextOf(later));
    DestroyWindow(later);
}

// From an owner that answers every message but never hands its text over,
// a field's paste shows the waiting window once the read has waited its
// bound; its button ends the paste without a box and without text.  The
// read left waiting answers the next paste at once, with the box that the
// text view's paste shows, until that owner ends.
TEST(FieldPaste, APasteFromAnOwnerThatNeverHandsOverItsTextEndsWhenTheUserSaysSo)
{
    wktest::RecordingParent parent;
    ASSERT_TRUE(FieldPaste_Watch());
    HWND combo = parent.AddChild("COMBOBOX", CBS_DROPDOWN | CBS_AUTOHSCROLL, 10, 0, 10, 10, 200, 60);
    FieldPaste_EndWatch();
    HWND field = FindWindowExA(combo, nullptr, "Edit", nullptr);
    ASSERT_NE(field, nullptr);
    SetWindowTextW(field, L"ab");

    const ClipCalls system = Clip_Calls;
    Clip_Calls.patienceMs = 0;
    std::string shown;
    {
        qwtest::ClipboardHolder owner(qwtest::ClipboardHolder::kOwnNeverRenders);
        ASSERT_TRUE(owner.Holding());
        {
            qwtest::DialogDriver driver([](qwtest::DialogDriver &d) {
                if (HWND waiting = d.WaitDialog("Zwischenablage")) {
                    d.Click(waiting, IDCANCEL);
                    d.WaitGone(waiting);
                }
            });
            SendMessageW(field, WM_CHAR, 0x16, 1);
            EXPECT_EQ("", driver.Join());
        }
        EXPECT_EQ(L"ab", TextOf(field));
        qwtest::DialogDriver driver(qwtest::ReadBoxAndConfirm(shown));
        SendMessageW(field, WM_CHAR, 0x16, 1);
        // The box comes once the thread's queue is empty.
        EXPECT_TRUE(qwtest::WaitFor([&] { return !shown.empty(); }));
        EXPECT_EQ("", driver.Join());
        Clip_Calls = system;
    }
    EXPECT_NE(std::string::npos, shown.find(Clip_ReadFailureText(CLIPREAD_NO_ANSWER))) << shown;
    EXPECT_EQ(L"ab", TextOf(field));
    // The read left to its thread ends with the owner.
    EXPECT_TRUE(qwtest::WaitFor([] { return qwtest::PutClipboardWide(L"frei"); }));
    DestroyWindow(combo);
}
