#include "WinKit/Clipboard.h"
#include "WinKit/Monitor.h"
#include "WinKit/Shell.h"
#include "WinKit/WindowPos.h"

#include "Framework/Wnd.h"
#include "tests/Support/DialogDriver.h"
#include "tests/Support/TestSupport.h"
#include "tests/WinKit/TestWindows.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

using wktest::RecordingParent;

TEST(Monitors, SingleScreenCache)
{
    Monitor_Refresh(1);
    int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    ASSERT_EQ(1, Monitor_GetCount());
    RECT screen = {0, 0, width, height};
    EXPECT_TRUE(EqualRect(&screen, Monitor_GetRect(0)));
    EXPECT_EQ(nullptr, Monitor_GetRect(1));
    EXPECT_EQ(0, Monitor_FromPoint(10, 10));
    EXPECT_EQ(-1, Monitor_FromPoint(width, 10));
    EXPECT_EQ(-1, Monitor_FromPoint(-1, 10));

    CREATESTRUCTA create = {};
    create.x = width - 10;
    create.cx = -50;  // a size that is not positive counts as 0
    EXPECT_EQ(0, Monitor_FromCreateStruct(&create));

    // One monitor: nothing moves.
    RECT rect = {10, 10, 210, 110};
    RECT before = rect;
    EXPECT_EQ(0, Monitor_MoveRect(&rect, 0, MONITOR_MOVE_CENTRE));
    EXPECT_TRUE(EqualRect(&before, &rect));
    EXPECT_EQ(0, Monitor_MoveWindowTo(wktest::HostWindow(), 0, MONITOR_MOVE_CENTRE));
    EXPECT_EQ(0, Monitor_MovePlacement(&create, 1, MONITOR_MOVE_KEEP_OFFSET));
}

TEST(Monitors, PlacementArithmetic)
{
    RECT monitor = {0, 0, 1920, 1080};
    RECT rect = {5, 5, 205, 105};
    Monitor_CentreRectOn(&rect, monitor);
    RECT centred = {860, 490, 1060, 590};
    EXPECT_TRUE(EqualRect(&centred, &rect));
    RECT inverted = {50, 50, 10, 10};
    Monitor_CentreRectOn(&inverted, monitor);
    EXPECT_EQ(960, inverted.left);
    EXPECT_EQ(960, inverted.right);

    RECT second = {1920, -200, 3200, 824};
    RECT moved = {100, 100, 300, 200};
    Monitor_OffsetRectBetween(&moved, monitor, second);
    RECT expected = {2020, -100, 2220, 0};
    EXPECT_TRUE(EqualRect(&expected, &moved));
}

TEST(Monitors, RectangleVisibility)
{
    int width = GetSystemMetrics(SM_CXSCREEN);
    struct {
        int x, y, w, h, margin, visible;
    } cases[] = {
        {0, 0, 100, 100, 10, 1},
        {-95, 0, 100, 100, 10, 0},          // only 5 pixels show
        {-90, 0, 100, 100, 10, 1},
        {width - 10, 0, 100, 100, 10, 1},
        {width - 9, 0, 100, 100, 10, 0},
        {0, 0, 5, 100, 10, 0},              // narrower than the margin
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.visible, Monitor_IsRectVisible(0, c.x, c.y, c.w, c.h, c.margin)) << c.x << "," << c.w;
        EXPECT_EQ(c.visible, Monitor_IsRectVisible(7, c.x, c.y, c.w, c.h, c.margin)) << c.x << "," << c.w;
    }
}

TEST(Clipboard, TextInAndOut)
{
    HWND owner = wktest::HostWindow();
    ASSERT_EQ(CLIPPUT_OK, Clip_PutBytes(owner, CF_TEXT, "abcdef", 6));
    EXPECT_EQ(owner, GetClipboardOwner());
    char buffer[4];
    EXPECT_EQ(3, Clip_GetTextInto(buffer, sizeof buffer));
    EXPECT_STREQ("abc", buffer);
    EXPECT_EQ(0, Clip_GetTextInto(buffer, 0));

    int length = 0;
    char *copy = Clip_GetText(&length);
    ASSERT_NE(nullptr, copy);
    EXPECT_STREQ("abcdef", copy);
    EXPECT_EQ(6, length);
    HeapFree(GetProcessHeap(), 0, copy);

    EXPECT_EQ(CLIPPUT_OK, Clip_PutBytes(owner, CF_TEXT, "xyz-ignored", 3));
    char whole[16];
    EXPECT_EQ(3, Clip_GetTextInto(whole, sizeof whole));
    EXPECT_STREQ("xyz", whole);

    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    CloseClipboard();
    EXPECT_EQ(nullptr, Clip_GetText(&length));
    EXPECT_EQ(0, length);
    EXPECT_EQ(0, Clip_GetTextInto(whole, sizeof whole));
    EXPECT_STREQ("", whole);
}

// Stand-ins for the clipboard's calls that fail as long as a count of
// failures is left, as when another program uses the clipboard meanwhile.
struct ClipFailures {
    int open = 0, empty = 0, set = 0; // failures left
    int opens = 0;                    // opens tried
};
ClipFailures s_failures;
BOOL WINAPI OpenUnlessFailing(HWND owner)
{
    ++s_failures.opens;
    return s_failures.open-- > 0 ? FALSE : OpenClipboard(owner);
}
BOOL WINAPI EmptyUnlessFailing() { return s_failures.empty-- > 0 ? FALSE : EmptyClipboard(); }
HANDLE WINAPI SetUnlessFailing(UINT format, HANDLE data)
{
    return s_failures.set-- > 0 ? nullptr : SetClipboardData(format, data);
}

// A put that meets another program's use of the clipboard is tried again
// whole, from the open on, until it succeeds; one that keeps failing gives
// up once its patience ran out and leaves the clipboard's text as it was
// where it was not yet emptied.
TEST(Clipboard, APutIsTriedAgainWholeWhileTheClipboardIsInUse)
{
    HWND owner = wktest::HostWindow();
    const ClipCalls system = Clip_Calls;
    Clip_Calls = {OpenUnlessFailing, EmptyUnlessFailing, SetUnlessFailing, 5000, nullptr};
    s_failures = ClipFailures{2, 1, 1};
    EXPECT_EQ(CLIPPUT_OK, Clip_PutBytes(owner, CF_TEXT, "new", 3));
    EXPECT_EQ(5, s_failures.opens) << "two failed opens, then one open each for the failed empty, the "
                                      "failed set and the put";
    char text[16];
    EXPECT_EQ(3, Clip_GetTextInto(text, sizeof text));
    EXPECT_STREQ("new", text);

    Clip_Calls.patienceMs = 100;
    for (const ClipFailures failing : {ClipFailures{1000, 0, 0}, ClipFailures{0, 1000, 0}}) {
        s_failures = failing;
        EXPECT_EQ(failing.open ? CLIPPUT_BUSY : CLIPPUT_REFUSED, Clip_PutBytes(owner, CF_TEXT, "lost", 4));
        EXPECT_GT(s_failures.opens, 1) << "not tried again";
        s_failures = ClipFailures{};
        EXPECT_EQ(3, Clip_GetTextInto(text, sizeof text));
        EXPECT_STREQ("new", text);
    }
    Clip_Calls = system;
}

TEST(Clipboard, BusyClipboardIsReportedAsFailure)
{
    // Another window holds the clipboard open: nothing can be put on it.
    const ClipCalls system = Clip_Calls;
    Clip_Calls.patienceMs = 100;
    ASSERT_TRUE(OpenClipboard(wktest::HostWindow()));
    EXPECT_EQ(CLIPPUT_BUSY, Clip_PutBytes(nullptr, CF_TEXT, "abc", 3));
    CloseClipboard();
    Clip_Calls = system;
}

// Clip_SetText answers the length it put, or 0: for empty text, which
// leaves the clipboard as it was, and for a put that failed, also one the
// clipboard refused after it had been emptied.
TEST(Clipboard, SetTextAnswersTheLengthPutOrZero)
{
    enum Clipboard { kFree, kHeldOpen, kRefusing };
    const struct {
        const char *name;
        const char *text;
        int length;
        Clipboard clipboard;
        int answer;
        ClipPutResult why;
        const char *holds; // the clipboard's CF_TEXT afterwards
    } cases[] = {
        {"up to the NUL", "C:\\Pfad\\", -1, kFree, 8, CLIPPUT_OK, "C:\\Pfad\\"},
        {"explicit length", "abcdef", 3, kFree, 3, CLIPPUT_OK, "abc"},
        {"empty text", "", -1, kFree, 0, CLIPPUT_OK, "before"},
        {"no text", nullptr, 4, kFree, 0, CLIPPUT_OK, "before"},
        {"held by another program", "lost", -1, kHeldOpen, 0, CLIPPUT_BUSY, "before"},
        {"refused once emptied", "lost", -1, kRefusing, 0, CLIPPUT_REFUSED, ""},
    };
    const ClipCalls system = Clip_Calls;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(CLIPPUT_OK, Clip_PutBytes(wktest::HostWindow(), CF_TEXT, "before", 6));
        Clip_Calls.patienceMs = 100;
        if (c.clipboard == kRefusing) {
            Clip_Calls.setClipboardData = SetUnlessFailing;
            s_failures = ClipFailures{0, 0, 1000};
        }
        std::unique_ptr<qwtest::ClipboardHolder> holder;
        if (c.clipboard == kHeldOpen) {
            holder.reset(new qwtest::ClipboardHolder);
            ASSERT_TRUE(holder->Holding());
        }
        ClipPutResult why = CLIPPUT_NO_MEMORY;
        EXPECT_EQ(c.answer, Clip_SetText(c.text, c.length, &why));
        EXPECT_EQ(c.why, why);
        holder.reset();
        Clip_Calls = system;
        s_failures = ClipFailures{};
        EXPECT_EQ(c.holds, qwtest::ClipboardData(CF_TEXT));
        if (c.answer) {
            EXPECT_EQ(GetCurrentThreadId(), GetWindowThreadProcessId(GetClipboardOwner(), nullptr))
                << "a window of this thread owns the text";
        }
    }
}

// A reader whose copy of the fetched block lasts `copyMs`, as the copy of
// a text of many megabytes may on a busy machine.
class SlowCopyReader : public ClipReader {
public:
    explicit SlowCopyReader(DWORD copyMs) : m_copyMs(copyMs) {}
    HANDLE Fetch() override { return GetClipboardData(CF_TEXT); }
    void Take(HANDLE data) override
    {
        Sleep(m_copyMs);
        taken = GlobalSize(data);
    }
    SIZE_T taken = 0;

private:
    DWORD m_copyMs;
};

// The read's bound is for the owner's answer: once the block is handed
// over, a copy that lasts longer than the bound still gives the text, and
// the owner is not said to be silent.
TEST(Clipboard, ACopyLongerThanThePatienceEndsWithTheText)
{
    ASSERT_EQ(CLIPPUT_OK, Clip_PutBytes(wktest::HostWindow(), CF_TEXT, "abc", 3));
    const ClipCalls system = Clip_Calls;
    Clip_Calls.patienceMs = 0;
    // Beyond the patience and the system's own query of the owner (5 s).
    std::unique_ptr<ClipReader> reader(new SlowCopyReader(6000));
    EXPECT_EQ(CLIPREAD_OK, Clip_Read(reader));
    Clip_Calls = system;
    ASSERT_NE(nullptr, reader);
    EXPECT_GE(static_cast<SlowCopyReader *>(reader.get())->taken, 4u);
    char text[8];
    EXPECT_EQ(3, Clip_GetTextInto(text, sizeof text)) << "a later read waits for no read left open";
}

// An owner of text rendered on request that works on it until the test
// lets it hand the text over, on a thread of its own: filling its memory
// all along, as the system's own keeper of another desktop program's text
// does under Wine while it receives that text, or caught in a loop that
// fills none (`fills` false).
class SlowRenderingOwner {
public:
    explicit SlowRenderingOwner(bool fills) : m_fills(fills)
    {
        m_ready = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        m_renderMayEnd = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        m_release = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        m_thread = CreateThread(nullptr, 0, Own, this, 0, nullptr);
        if (m_thread)
            WaitForSingleObject(m_ready, qwtest::kEventWaitMs);
    }
    ~SlowRenderingOwner()
    {
        SetEvent(m_renderMayEnd);
        SetEvent(m_release);
        if (m_thread) {
            WaitForSingleObject(m_thread, qwtest::kEventWaitMs);
            CloseHandle(m_thread);
        }
        for (HANDLE event : {m_ready, m_renderMayEnd, m_release})
            CloseHandle(event);
    }
    SlowRenderingOwner(const SlowRenderingOwner &) = delete;
    SlowRenderingOwner &operator=(const SlowRenderingOwner &) = delete;
    bool Owns() const { return m_owns; }
    void EndRender() { SetEvent(m_renderMayEnd); }

private:
    static LRESULT CALLBACK Render(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (message != WM_RENDERFORMAT)
            return DefWindowProcA(window, message, wParam, lParam);
        const auto *self = reinterpret_cast<const SlowRenderingOwner *>(GetWindowLongPtrA(window, GWLP_USERDATA));
        // Busy all along; one that receives text fills a megabyte of it each
        // 50 ms, up to 256 MB.
        std::vector<std::vector<char>> received;
        for (const DWORD start = GetTickCount(); WaitForSingleObject(self->m_renderMayEnd, 0) == WAIT_TIMEOUT;) {
            if (self->m_fills && (GetTickCount() - start) / 50 >= received.size() && received.size() < 256)
                received.emplace_back(1 << 20, 'x');
        }
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, sizeof kRendered);
        char *bytes = block ? static_cast<char *>(GlobalLock(block)) : nullptr;
        if (bytes) {
            std::memcpy(bytes, kRendered, sizeof kRendered);
            GlobalUnlock(block);
        }
        if (block && (!bytes || !SetClipboardData(CF_TEXT, block)))
            GlobalFree(block);
        return 0;
    }
    static DWORD WINAPI Own(void *parameter)
    {
        auto *self = static_cast<SlowRenderingOwner *>(parameter);
        HWND window = CreateWindowExA(0, "STATIC", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
        SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(Render));
        if (window && OpenClipboard(window)) {
            if (EmptyClipboard()) {
                // Text rendered on request: the answer tells nothing for no data.
                SetClipboardData(CF_TEXT, nullptr);
                self->m_owns = IsClipboardFormatAvailable(CF_TEXT) && GetClipboardOwner() == window;
            }
            CloseClipboard();
        }
        SetEvent(self->m_ready);
        while (MsgWaitForMultipleObjects(1, &self->m_release, FALSE, INFINITE, QS_ALLINPUT) == WAIT_OBJECT_0 + 1) {
            MSG msg;
            while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
                DispatchMessageA(&msg);
        }
        DestroyWindow(window);
        return 0;
    }

    static constexpr char kRendered[] = "gerendert";
    const bool m_fills;
    HANDLE m_ready = nullptr, m_renderMayEnd = nullptr, m_release = nullptr, m_thread = nullptr;
    volatile bool m_owns = false;
};

// The title of the window that a read shows once it has waited its bound.
const char kWaitingTitle[] = "Zwischenablage";

// A read that waits for its owner beyond the bound shows the waiting
// window, whatever that owner does meanwhile (filling its memory with the
// text it receives, or caught in a loop that fills nothing): nothing it
// does tells a slow owner from a stuck one.  An owner that hands its text
// over while the window shows gets it read, and the window goes by itself.
TEST(Clipboard, AnOwnerThatRendersWhileTheWaitingWindowShowsHandsOverItsText)
{
    const ClipCalls system = Clip_Calls;
    Clip_Calls.patienceMs = 0;
    for (const bool fills : {true, false}) {
        SCOPED_TRACE(fills ? "filling its memory" : "in a loop");
        SlowRenderingOwner owner(fills);
        ASSERT_TRUE(owner.Owns());
        HWND shown = nullptr;
        qwtest::DialogDriver driver([&](qwtest::DialogDriver &d) {
            shown = d.WaitDialog(kWaitingTitle);
            owner.EndRender();
            if (shown)
                d.WaitGone(shown);
        });
        char text[16] = "";
        EXPECT_EQ(9, Clip_GetTextInto(text, sizeof text));
        EXPECT_STREQ("gerendert", text);
        EXPECT_EQ("", driver.Join());
        EXPECT_NE(nullptr, shown);
    }
    Clip_Calls = system;
}

// The events by which a test orders the two threads of a read: the
// reading thread, once the clipboard is open, is held until the user has
// ended the wait; the waiting thread then lets it begin its fetch (and
// its copy) before the read is left.
struct ReadOrder {
    HANDLE fetchMayBegin, readerBegan, readerMayEnd, readerGone;
};
ReadOrder s_order;

void OrderReadThreads(ClipReadPoint point)
{
    if (point == CLIPPOINT_OPENED) {
        WaitForSingleObject(s_order.fetchMayBegin, qwtest::kEventWaitMs);
    } else {
        SetEvent(s_order.fetchMayBegin);
        WaitForSingleObject(s_order.readerBegan, qwtest::kEventWaitMs);
    }
}

// A reader whose fetch, or copy (`inCopy`), lasts until the test lets it
// end.
class HeldReader : public ClipReader {
public:
    explicit HeldReader(bool inCopy) : m_inCopy(inCopy) {}
    ~HeldReader() override { SetEvent(s_order.readerGone); }
    HANDLE Fetch() override
    {
        if (m_inCopy)
            return GetClipboardData(CF_TEXT);
        Hold();
        return nullptr;
    }
    void Take(HANDLE) override { Hold(); }

private:
    static void Hold()
    {
        SetEvent(s_order.readerBegan);
        WaitForSingleObject(s_order.readerMayEnd, qwtest::kEventWaitMs);
    }
    const bool m_inCopy;
};

// A read whose wait the user ended is left in the phase its reading thread
// is in at that moment: one that began its fetch or its copy meanwhile
// keeps the reader, which the caller does not get back (nothing is read),
// and deletes it once it is done with it.  Handed back, the reader would be
// freed by the caller while the fetch or the copy still writes into it;
// a copy waited for would hold the user who ended the wait.
TEST(Clipboard, AReadLeftWhileItsFetchOrCopyRunsKeepsTheReaderOnTheReadingThread)
{
    qwtest::ClipboardHolder owner(qwtest::ClipboardHolder::kOwnAnswering, "vom Besitzer");
    ASSERT_TRUE(owner.Holding()) << "another thread owns the clipboard, so the reading thread reads";
    const ClipCalls system = Clip_Calls;
    for (const bool inCopy : {false, true}) {
        SCOPED_TRACE(inCopy ? "copy" : "fetch");
        s_order = {CreateEventA(nullptr, TRUE, FALSE, nullptr), CreateEventA(nullptr, TRUE, FALSE, nullptr),
                   CreateEventA(nullptr, TRUE, FALSE, nullptr), CreateEventA(nullptr, TRUE, FALSE, nullptr)};
        Clip_Calls.patienceMs = 0;
        Clip_Calls.readPoint = OrderReadThreads;
        std::unique_ptr<ClipReader> reader(new HeldReader(inCopy));
        {
            qwtest::DialogDriver driver([](qwtest::DialogDriver &d) {
                if (HWND waiting = d.WaitDialog(kWaitingTitle))
                    d.Click(waiting, IDCANCEL);
            });
            EXPECT_EQ(CLIPREAD_GIVEN_UP, Clip_Read(reader));
            EXPECT_EQ("", driver.Join());
        }
        EXPECT_EQ(nullptr, reader.get()) << "the caller got the reader that the reading thread works in";
        Clip_Calls = system;
        SetEvent(s_order.readerMayEnd);
        EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(s_order.readerGone, qwtest::kEventWaitMs))
            << "the reading thread deletes the reader it kept";
        char text[16];
        EXPECT_TRUE(qwtest::WaitFor([&] { return Clip_GetTextInto(text, sizeof text) == 12; }))
            << "a later read waits for no read left open";
        reader.reset();
        for (HANDLE event : {s_order.fetchMayBegin, s_order.readerBegan, s_order.readerMayEnd, s_order.readerGone})
            CloseHandle(event);
    }
}

TEST(ShellRecycle, DeletesOnlyTheNamedFile)
{
    qwtest::TempDir dir;
    std::string file = dir.File("weg.txt");
    std::string other = dir.File("bleibt.txt");
    ASSERT_TRUE(qwtest::WriteFileBytes(file, "x"));
    ASSERT_TRUE(qwtest::WriteFileBytes(other, "y"));

    EXPECT_EQ(0, Shell_RecycleFile(dir.File("*.txt").c_str()));
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(file.c_str()));
    std::string tooLong = dir.Path() + "\\" + std::string(300, 'a');
    EXPECT_EQ(0, Shell_RecycleFile(tooLong.c_str()));

    EXPECT_EQ(1, Shell_RecycleFile(file.c_str()));
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(file.c_str()));
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(other.c_str()));
    EXPECT_EQ(0, Shell_RecycleFile(nullptr));
}

TEST(WindowPositions, RectanglesInParentsAndDialogs)
{
    RecordingParent parent;
    HWND first = parent.AddChild("STATIC", 0, 10, 0, 20, 30, 40, 50);
    HWND second = parent.AddChild("STATIC", 0, 11, 0, 100, 110, 60, 70);
    RECT rect;
    EXPECT_EQ(1, WndPos_GetRectInParent(first, &rect));
    RECT expected = {20, 30, 60, 80};
    EXPECT_TRUE(EqualRect(&expected, &rect));
    EXPECT_EQ(0, WndPos_GetRectInParent(wktest::HostWindow(), &rect));

    CWnd *dialog = CWnd::FromHandle(parent.Hwnd());
    EXPECT_EQ(1, WndPos_GetItemRect(dialog, 11, &rect));
    RECT secondRect = {100, 110, 160, 180};
    EXPECT_TRUE(EqualRect(&secondRect, &rect));
    EXPECT_EQ(0, WndPos_GetItemRect(dialog, 99, &rect));
    EXPECT_EQ(0, WndPos_GetItemRect(nullptr, 11, &rect));

    EXPECT_EQ(1, WndPos_MoveItemOver(dialog, 10, 11));
    WndPos_GetRectInParent(first, &rect);
    EXPECT_TRUE(EqualRect(&secondRect, &rect));
    EXPECT_EQ(0, WndPos_MoveItemOver(dialog, 10, 99));

    EXPECT_TRUE(WndPos_Move(second, 5, -10, TRUE));
    EXPECT_TRUE(WndPos_Resize(second, 10, 20, TRUE));
    WndPos_GetRectInParent(second, &rect);
    RECT movedAndGrown = {105, 100, 175, 190};
    EXPECT_TRUE(EqualRect(&movedAndGrown, &rect));
    EXPECT_TRUE(WndPos_Move(second, 1, 2, FALSE));
    EXPECT_TRUE(WndPos_Resize(second, 3, 4, FALSE));
    WndPos_GetRectInParent(second, &rect);
    RECT absolute = {1, 2, 4, 6};
    EXPECT_TRUE(EqualRect(&absolute, &rect));

    RECT host;
    GetWindowRect(parent.Hwnd(), &host);
    ULONGLONG origin = WndPos_GetScreenOrigin(dialog);
    EXPECT_EQ(host.left, WndPos_X(origin));
    EXPECT_EQ(host.top, WndPos_Y(origin));
    CWnd::DeleteTempMap();
}

TEST(WindowPositions, DeepestChildUnderAPoint)
{
    RecordingParent parent;
    HWND group = parent.AddChild("BUTTON", BS_GROUPBOX, 20, 0, 10, 10, 200, 150);
    HWND inner = CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE, 20, 20, 50, 30, group, nullptr,
                                 GetModuleHandleA(nullptr), nullptr);
    POINT point = {35, 35};
    ClientToScreen(group, &point);
    EXPECT_EQ(inner, Wnd_ChildFromPoint(point, parent.Hwnd(), TRUE));
    ShowWindow(inner, SW_HIDE);
    EXPECT_EQ(group, Wnd_ChildFromPoint(point, parent.Hwnd(), TRUE));
    EXPECT_EQ(inner, Wnd_ChildFromPoint(point, parent.Hwnd(), FALSE));

    POINT outside = {400, 250};
    ClientToScreen(parent.Hwnd(), &outside);
    EXPECT_EQ(parent.Hwnd(), Wnd_ChildFromPoint(outside, parent.Hwnd(), TRUE));

    CWnd *object = Wnd_ChildObjectFromPoint(point, CWnd::FromHandle(parent.Hwnd()), TRUE);
    ASSERT_NE(nullptr, object);
    EXPECT_EQ(group, object->m_hWnd);
    CWnd::DeleteTempMap();
}
