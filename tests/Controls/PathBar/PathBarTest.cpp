#include "Controls/PathBar/PathBar.h"

#include "WinKit/FileIconCache.h"
#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

#include <commctrl.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

using qwtest::TempDir;
using qwtest::WindowPixels;

namespace {

// Pumps the thread's messages until the condition holds or the time is up.
template <class Condition> bool PumpUntil(Condition condition, DWORD timeout = qwtest::kEventWaitMs)
{
    DWORD start = GetTickCount();
    for (;;) {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        if (condition())
            return true;
        if (GetTickCount() - start > timeout)
            return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

std::vector<UINT> notices;
// The path and kind of the last drag offered; the parent refuses drags, so
// that no drag loop starts in the tests.
std::string draggedPath;
int draggedKind = 0;

LRESULT CALLBACK ParentProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NOTIFY) {
        notices.push_back(reinterpret_cast<NMHDR *>(lParam)->code);
        if (reinterpret_cast<NMHDR *>(lParam)->code == PBN_BEGINDRAG) {
            const auto *drag = reinterpret_cast<const FolderTreeNotify *>(lParam);
            draggedPath = drag->path;
            draggedKind = drag->flag;
            return 1;
        }
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

// A top-level window with one path bar in it.
struct BarHost {
    HWND parent = nullptr;
    CPathBarCombo bar;

    explicit BarHost(unsigned flags = 0)
    {
        static bool registered = [] {
            WNDCLASSA wc = {};
            wc.lpfnWndProc = ParentProc;
            wc.hInstance = GetModuleHandleA(nullptr);
            wc.lpszClassName = "PathBarTestParent";
            wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
            return RegisterClassA(&wc) != 0;
        }();
        EXPECT_TRUE(registered);
        parent = CreateWindowExA(0, "PathBarTestParent", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 700, 200,
                                 nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
        RECT rect = {10, 10, 690, 34};
        EXPECT_EQ(1, bar.CreateNew(flags, parent, rect, 1017));
        notices.clear();
    }
    ~BarHost()
    {
        if (parent)
            DestroyWindow(parent);
    }
    std::string Section(int n) const
    {
        char text[PB_PATH_SIZE];
        return bar.GetSectionText(n, text, sizeof text) >= 0 ? text : "?";
    }
    std::string Names(int section) const
    {
        char text[4096];
        return bar.GetListNames(section, text, sizeof text) >= 0 ? text : "?";
    }
    bool AllListsReady() const
    {
        for (int s = 0; s <= bar.GetSectionCount(); s++)
            if (!bar.IsListReady(s))
                return false;
        return true;
    }
};

// A temporary folder with sub-folders (names relative to it).
struct Folders {
    TempDir dir;
    explicit Folders(std::initializer_list<const char *> names)
    {
        for (const char *name : names)
            EXPECT_TRUE(CreateDirectoryA(dir.File(name).c_str(), nullptr)) << name;
    }
    std::string Path(const std::string &tail = "") const { return tail.empty() ? dir.Path() : dir.File(tail); }
};

int SetText(CPathBarCombo &bar, const std::string &text) { return bar.SetPath(text.c_str(), -1); }

TEST(PathBar, SplitsThePathIntoSections)
{
    std::string deep = "C:";
    for (int i = 0; i < 40; i++)
        deep += "\\d" + std::to_string(i);
    struct Case {
        std::string path;
        int sections;
        std::string shown; // the path the bar keeps
        std::string last;  // the last section's text
    } cases[] = {
        {"C:\\windows\\system32", 3, "C:\\windows\\system32", "system32"},
        {"C:/windows/", 2, "C:\\windows", "windows"},
        {"C:\\", 1, "C:", "C:"},
        {deep, 32, deep, "d30"},
    };
    BarHost host;
    for (const Case &c : cases) {
        ASSERT_EQ(1, SetText(host.bar, c.path)) << c.path;
        EXPECT_EQ(c.sections, host.bar.GetSectionCount()) << c.path;
        EXPECT_EQ(c.shown, host.bar.GetPath()) << c.path;
        EXPECT_EQ(c.last, host.Section(c.sections)) << c.path;
        EXPECT_EQ("C:", host.Section(1)) << c.path;
    }
    // The combo's text follows, and WM_SETTEXT sets the path.
    char text[PB_PATH_SIZE];
    SetWindowTextA(host.bar.m_hWnd, "C:\\windows");
    EXPECT_STREQ("C:\\windows", host.bar.GetPath());
    GetWindowTextA(host.bar.m_hWnd, text, sizeof text);
    EXPECT_STREQ("C:\\windows", text);
    EXPECT_FALSE(notices.empty());
    for (UINT code : notices)
        EXPECT_EQ(PBN_PATHCHANGED, code);
}

TEST(PathBar, RefusesPathsItCannotTake)
{
    BarHost host(PBF_NONETWORK);
    ASSERT_EQ(1, SetText(host.bar, "C:\\windows"));
    std::string tooLong = "C:\\" + std::string(300, 'x');
    const char *unterminated = "C:\\ab";
    struct Case {
        const char *what;
        const char *text;
        int form;
    } cases[] = {
        {"network path", "\\\\server\\share", -1},
        {"network form", "server", PBSP_NETWORK | 6},
        {"typed text over 251", tooLong.c_str(), -1},
        {"as-is length over the buffer", tooLong.c_str(), PBSP_ASIS | 300},
        {"length past the text's end", unterminated, PBSP_ASIS | 200},
        {"unknown form", "C:\\x", 0x12340000 | 4},
        {"empty text", "", -1},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(0, host.bar.SetPath(c.text, c.form)) << c.what;
        EXPECT_STREQ("C:\\windows", host.bar.GetPath()) << c.what;
    }
    // The refusal left the shared lock: another thread can take it.
    std::atomic<bool> taken{false};
    std::thread other([&] {
        CPathBarLock::Lock();
        taken = true;
        CPathBarLock::Unlock();
    });
    other.join();
    EXPECT_TRUE(taken);
}

TEST(PathBar, MissingPathIsShownAsMissingOrRefused)
{
    Folders tree({"a"});
    std::string missing = tree.Path("a\\no\\such");
    {
        BarHost host;
        ASSERT_EQ(1, SetText(host.bar, missing));
        EXPECT_EQ(PBP_MISSING, host.bar.GetPathKind());
        // The folder that cannot be listed still leads on along the path,
        // and the missing last folder lists nothing.
        ASSERT_TRUE(PumpUntil([&] { return host.AllListsReady(); }));
        int count = host.bar.GetSectionCount();
        EXPECT_EQ("such", host.Names(count - 1));
        EXPECT_EQ("no", host.Names(count - 2));
        EXPECT_EQ("", host.Names(count));
        ASSERT_EQ(1, SetText(host.bar, tree.Path("a")));
        EXPECT_EQ(PBP_FOLDER, host.bar.GetPathKind());
    }
    BarHost existing(PBF_EXISTING);
    ASSERT_EQ(1, SetText(existing.bar, tree.Path("a")));
    EXPECT_EQ(0, SetText(existing.bar, missing));
    EXPECT_EQ(tree.Path("a"), existing.bar.GetPath());
}

TEST(PathBar, ReadsListsAheadAndKeepsTheSharedOnes)
{
    Folders tree({"a", "a\\b", "a\\c", "a\\d", "a\\c\\x"});
    BarHost host;
    ASSERT_EQ(1, SetText(host.bar, tree.Path("a\\b")));
    int count = host.bar.GetSectionCount();
    ASSERT_TRUE(PumpUntil([&] { return host.AllListsReady(); }));
    EXPECT_EQ("b|c|d", host.Names(count - 1));
    EXPECT_EQ("", host.Names(count));
    EXPECT_NE(std::string::npos, host.Names(0).find("C:")) << host.Names(0);
    // The empty last list drops the last arrow.
    EXPECT_EQ(2 * count, host.bar.GetElementCount());

    ASSERT_EQ(1, SetText(host.bar, tree.Path("a\\c")));
    for (int s = 0; s < count; s++)
        EXPECT_TRUE(host.bar.IsListReady(s)) << "list " << s << " was kept";
    ASSERT_TRUE(PumpUntil([&] { return host.bar.IsListReady(count); }));
    EXPECT_EQ("x", host.Names(count));
}

TEST(PathBar, DropDownChoosesAndTypesAhead)
{
    Folders tree({"p", "p\\beta", "p\\Bravo", "p\\charlie", "p\\delta"});
    BarHost host;
    ASSERT_EQ(1, SetText(host.bar, tree.Path("p")));
    int section = host.bar.GetSectionCount();
    ASSERT_TRUE(PumpUntil([&] { return host.bar.IsListReady(section); }));
    host.bar.OpenDropDown(section);
    ASSERT_TRUE(host.bar.IsDropOpen());
    HWND list = host.bar.GetDropList();
    ASSERT_TRUE(IsWindowVisible(list));
    EXPECT_EQ(4, ListView_GetItemCount(list));
    char text[64] = "";
    ListView_GetItemText(list, 1, 0, text, sizeof text);
    EXPECT_STREQ("Bravo", text);

    struct Step {
        const char *typed;
        int selected;
    } steps[] = {
        {"b", 0},  // first entry starting with B
        {"b", 1},  // the same single letter again moves on
        {"r", 1},  // "br" stays on Bravo
        {"x", -2}, // "brx" matches nothing; "x" alone neither: selection stays
    };
    for (const Step &step : steps) {
        SendMessageA(list, WM_CHAR, (unsigned char)step.typed[0], 0);
        int selected = ListView_GetNextItem(list, -1, LVNI_SELECTED);
        if (step.selected >= 0)
            EXPECT_EQ(step.selected, selected) << step.typed;
        else
            EXPECT_EQ(1, selected) << step.typed;
    }
    Sleep(1100); // lets the type-ahead text run out
    SendMessageA(list, WM_CHAR, 'd', 0);
    ASSERT_EQ(3, ListView_GetNextItem(list, -1, LVNI_SELECTED));
    SendMessageA(list, WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_FALSE(host.bar.IsDropOpen());
    EXPECT_EQ(tree.Path("p\\delta"), host.bar.GetPath());

    // Choosing from the list of an earlier section replaces what follows it.
    ASSERT_TRUE(PumpUntil([&] { return host.bar.IsListReady(section); }));
    EXPECT_EQ(1, host.bar.ChooseListItem(section, 2));
    EXPECT_EQ(tree.Path("p\\charlie"), host.bar.GetPath());
    EXPECT_EQ(0, host.bar.ChooseListItem(section, 99));
    EXPECT_EQ(0, host.bar.ChooseListItem(40, 0));
}

TEST(PathBar, CopiesItsPathAndTakesDroppedFiles)
{
    Folders folders({"sub"});
    ASSERT_TRUE(qwtest::WriteFileBytes(folders.Path("sub\\file.txt"), "x"));
    BarHost host(PBF_ACCEPTFILES);
    ASSERT_EQ(1, SetText(host.bar, folders.Path()));
    const std::string start = host.bar.GetPath();
    host.bar.SendMessage(WM_COMMAND, PBC_COPY_PATH, 0);
    EXPECT_EQ(start, qwtest::ClipboardData(CF_TEXT));

    // A dropped file sets its folder; a name that does not exist changes nothing.
    host.bar.SendMessage(WM_DROPFILES, reinterpret_cast<WPARAM>(qwtest::MakeFileDrop(folders.Path("sub\\file.txt"))));
    EXPECT_STRCASEEQ(folders.Path("sub").c_str(), host.bar.GetPath());
    host.bar.SendMessage(WM_DROPFILES, reinterpret_cast<WPARAM>(qwtest::MakeFileDrop(folders.Path("missing"))));
    EXPECT_STRCASEEQ(folders.Path("sub").c_str(), host.bar.GetPath());

    // Without the flag a drop is refused.
    BarHost refusing;
    ASSERT_EQ(1, SetText(refusing.bar, folders.Path()));
    refusing.bar.SendMessage(WM_DROPFILES, reinterpret_cast<WPARAM>(qwtest::MakeFileDrop(folders.Path("sub"))));
    EXPECT_EQ(start, refusing.bar.GetPath());
}

// Pressing on the icon and moving more than 3 pixels offers the path for
// dragging once; smaller moves and bars without dragging offer nothing.
TEST(PathBar, DraggingTheIconOffersThePath)
{
    Folders folders({"drag"});
    for (unsigned flags : {PBF_DRAG, 0u}) {
        BarHost host(flags);
        PumpUntil([] { return false; }, 50); // the posted size and font
        ASSERT_EQ(1, SetText(host.bar, folders.Path("drag")));
        HWND bar = host.bar.m_hWnd;
        RECT client;
        GetClientRect(bar, &client);
        const int x = host.bar.GetElementLeft(PBE_ICON) + 4, y = client.bottom / 2;
        draggedPath.clear();
        notices.clear();
        SendMessageA(bar, WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
        SendMessageA(bar, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
        SendMessageA(bar, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x + 3, y + 3));
        EXPECT_EQ("", draggedPath) << "a move of 3 pixels is no drag";
        SendMessageA(bar, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x + 4, y));
        SendMessageA(bar, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x + 6, y));
        SendMessageA(bar, WM_LBUTTONUP, 0, MAKELPARAM(x + 6, y));
        const size_t offered = std::count(notices.begin(), notices.end(), UINT(PBN_BEGINDRAG));
        if (flags & PBF_DRAG) {
            EXPECT_EQ(1u, offered) << "once per press";
            EXPECT_STRCASEEQ(folders.Path("drag").c_str(), draggedPath.c_str());
            EXPECT_EQ(PBP_FOLDER, draggedKind);
        } else {
            EXPECT_EQ(0u, offered) << "a bar without dragging";
        }
    }
}

DWORD g_drives = 0;
DWORD g_now = 0;
DWORD WINAPI FakeDrives() { return g_drives; }
DWORD WINAPI FakeNow() { return g_now; }

// The drives' list takes a drive that appeared, in the order of the
// letters and in the form of the others, and lets one that went go, when
// its arrow is pressed.  The system's drives are played by the shell
// cache's seam.
TEST(PathBar, TheDrivesListFollowsTheDrives)
{
    Folders folders({"x"});
    BarHost host;
    PumpUntil([] { return false; }, 50);
    ASSERT_EQ(1, SetText(host.bar, folders.Path()));
    ASSERT_TRUE(PumpUntil([&] { return host.bar.IsListReady(0); }));
    const std::string before = host.Names(0);
    const DWORD real = GetLogicalDrives();
    char letter = 0;
    for (char c = 'Y'; c > 'C' && !letter; --c)
        if (!(real & (1u << (c - 'A'))))
            letter = c;
    ASSERT_NE(0, letter);
    const std::string device = std::string(1, letter) + ":";

    const ShellCacheCalls saved = ShellCache_Calls;
    ShellCache_Calls.getLogicalDrives = FakeDrives;
    ShellCache_Calls.getTickCount = FakeNow;
    g_now = GetTickCount();
    HWND bar = host.bar.m_hWnd;
    RECT client;
    GetClientRect(bar, &client);
    // Each press comes after the cached drive mask has run out.
    auto pressDrivesArrow = [&](DWORD drives) {
        g_drives = drives;
        g_now += 60000;
        LPARAM at = MAKELPARAM(host.bar.GetElementLeft(0) + 2, client.bottom / 2);
        SendMessageA(bar, WM_MOUSEMOVE, 0, at);
        SendMessageA(bar, WM_LBUTTONDOWN, MK_LBUTTON, at);
        SendMessageA(bar, WM_LBUTTONUP, 0, at);
        if (host.bar.IsDropOpen())
            host.bar.CloseDropDown();
        return host.Names(0);
    };
    const std::string added = pressDrivesArrow(real | (1u << (letter - 'A')));
    const std::string removed = pressDrivesArrow(real);
    ShellCache_Calls = saved;

    const size_t at = added.find("|" + device + "|");
    ASSERT_NE(std::string::npos, at) << added;
    EXPECT_LT(added.find("C:|"), at) << added;
    const size_t next = added.find(':', at + 3);
    if (next != std::string::npos) {
        EXPECT_GT(added[next - 1], letter) << added;
    }
    EXPECT_EQ(before, removed);
}

TEST(PathBar, GoesUpToASection)
{
    BarHost host;
    ASSERT_EQ(1, SetText(host.bar, "C:\\windows\\system32"));
    notices.clear();
    EXPECT_EQ(0, host.bar.GoToSection(3));
    EXPECT_EQ(0, host.bar.GoToSection(0));
    EXPECT_EQ(1, host.bar.GoToSection(2));
    EXPECT_STREQ("C:\\windows\\", host.bar.GetPath());
    EXPECT_EQ(2, host.bar.GetSectionCount());
    EXPECT_EQ(1, host.bar.GoToSection(1));
    EXPECT_STREQ("C:\\", host.bar.GetPath());
    EXPECT_EQ(2u, notices.size());
}

TEST(PathBar, MouseAndKeysWorkTheSections)
{
    Folders tree({"m", "m\\n", "m\\n\\o", "m\\n\\p"});
    BarHost host;
    PumpUntil([] { return false; }, 50); // the posted size and font
    ASSERT_EQ(1, SetText(host.bar, tree.Path("m\\n")));
    HWND bar = host.bar.m_hWnd;
    RECT client;
    GetClientRect(bar, &client);
    auto click = [&](int x) {
        LPARAM at = MAKELPARAM(x, client.bottom / 2);
        SendMessageA(bar, WM_MOUSEMOVE, 0, at);
        SendMessageA(bar, WM_LBUTTONDOWN, MK_LBUTTON, at);
        SendMessageA(bar, WM_LBUTTONUP, 0, at);
    };
    int count = host.bar.GetSectionCount();

    // The arrow after "n" drops down its sub-folders once they are read.
    click(host.bar.GetElementLeft(2 * count) + 2);
    ASSERT_TRUE(host.bar.IsDropOpen());
    EXPECT_EQ(count, host.bar.GetOpenSection());
    // (Wine may hand the focus back to the parent soon after, which closes
    // the drop-down as a lost focus does; the filled list shows it opened.)
    ASSERT_TRUE(PumpUntil([&] { return ListView_GetItemCount(host.bar.GetDropList()) == 2; }));
    if (host.bar.IsDropOpen())
        SendMessageA(host.bar.GetDropList(), WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_FALSE(host.bar.IsDropOpen());

    // A section's text goes up to it.
    click(host.bar.GetElementLeft(2 * count - 3) + 2);
    EXPECT_EQ(tree.Path("m") + "\\", host.bar.GetPath());
    EXPECT_EQ(count - 1, host.bar.GetSectionCount());

    // Right and Down on the bar open the drives' list from the first arrow.
    SendMessageA(bar, WM_MOUSEMOVE, 0, MAKELPARAM(client.right + 5, 0));
    SendMessageA(bar, WM_KEYDOWN, VK_RIGHT, 0);
    SendMessageA(bar, WM_KEYDOWN, VK_DOWN, 0);
    ASSERT_TRUE(host.bar.IsDropOpen());
    EXPECT_EQ(0, host.bar.GetOpenSection());
    host.bar.CloseDropDown();

    // The free area right of the last element switches to typing.
    int last = host.bar.GetElementCount() - 1;
    int free = host.bar.GetElementLeft(last) + 40;
    ASSERT_LT(free, client.right - 40);
    click(free);
    EXPECT_TRUE(host.bar.InTextMode());
}

TEST(PathBar, TextModeAppliesOrRestoresTheTypedPath)
{
    Folders tree({"t", "t\\u"});
    BarHost host(PBF_TYPEDLIST);
    ASSERT_EQ(1, SetText(host.bar, tree.Path("t")));
    HWND edit = host.bar.GetEditWindow();
    ASSERT_NE(nullptr, edit);

    host.bar.EnterTextMode();
    ASSERT_TRUE(host.bar.InTextMode());
    EXPECT_TRUE(IsWindowVisible(edit));
    SetWindowTextA(edit, tree.Path("t\\u").c_str());
    SendMessageA(edit, WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_FALSE(host.bar.InTextMode());
    EXPECT_FALSE(IsWindowVisible(edit));
    EXPECT_EQ(tree.Path("t"), host.bar.GetPath());

    struct Case {
        std::string typed;
        int kind;
    } cases[] = {
        {tree.Path("t\\u"), PBP_FOLDER},
        {tree.Path("t\\gibt\\es\\nicht"), PBP_MISSING},
    };
    for (const Case &c : cases) {
        host.bar.EnterTextMode();
        SetWindowTextA(edit, c.typed.c_str());
        SendMessageA(edit, WM_KEYDOWN, VK_RETURN, 0);
        EXPECT_FALSE(host.bar.InTextMode()) << c.typed;
        EXPECT_EQ(c.typed, host.bar.GetPath());
        EXPECT_EQ(c.kind, host.bar.GetPathKind()) << c.typed;
    }
    // The applied paths head the combo's list, the newest first.
    char first[PB_PATH_SIZE];
    ASSERT_EQ(2, host.bar.GetCount());
    host.bar.GetLBText(0, first);
    EXPECT_EQ(cases[1].typed, first);

    // Keys outside text mode go to the bar, not into the edit.
    SendMessageA(edit, WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_TRUE(host.bar.InTextMode());
    EXPECT_EQ(1, host.bar.ApplyTypedPath(1));
    EXPECT_FALSE(host.bar.InTextMode());
}

TEST(PathBar, WithoutBreadcrumbsTheEditStaysForTyping)
{
    BarHost host(PBF_TEXTMODE);
    HWND edit = host.bar.GetEditWindow();
    ASSERT_TRUE(host.bar.InTextMode());
    EXPECT_TRUE(IsWindowVisible(edit));
    SetWindowTextA(edit, "C:\\windows");
    SendMessageA(edit, WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_STREQ("C:\\windows", host.bar.GetPath());
    EXPECT_TRUE(IsWindowVisible(edit));
    EXPECT_EQ(0, host.bar.ApplyTypedPath(0));
    EXPECT_EQ(0, host.bar.SetBreadcrumbMode(1));
    EXPECT_EQ(1, host.bar.SetBreadcrumbMode(0));
    EXPECT_TRUE(host.bar.InTextMode());
}

TEST(PathBar, HistoryStepsBackAndForward)
{
    BarHost host(PBF_HISTORY);
    for (const char *p : {"C:\\windows", "C:\\windows\\system32", "C:\\"})
        ASSERT_EQ(1, SetText(host.bar, p));
    EXPECT_EQ(1, host.bar.GoHistory(0));
    EXPECT_STREQ("C:\\windows\\system32", host.bar.GetPath());
    EXPECT_EQ(1, host.bar.GoHistory(0));
    EXPECT_EQ(0, host.bar.GoHistory(0));
    EXPECT_STREQ("C:\\windows", host.bar.GetPath());
    // A new path drops the entries ahead.
    ASSERT_EQ(1, SetText(host.bar, "C:\\users"));
    EXPECT_EQ(0, host.bar.GoHistory(1));
    EXPECT_EQ(1, host.bar.GoHistory(0));
    EXPECT_STREQ("C:\\windows", host.bar.GetPath());
}

// What the bar shows of its elements and its drop button.  The section
// "windows" of C:\windows\system32 (its text is element 3, its arrow 4) is
// made hot, then opened; "C:" (element 1) stays plain.
struct Faces {
    COLORREF hotText, hotArrow, hotArrowRight, plain, buttonHot, buttonPressed, open, openLeft;
};

Faces PaintFaces(CPathBarCombo &bar)
{
    HWND window = bar.m_hWnd;
    RECT client;
    GetClientRect(window, &client);
    int middle = client.bottom / 2;
    auto moveTo = [&](int x, WPARAM keys) { SendMessageA(window, WM_MOUSEMOVE, keys, MAKELPARAM(x, middle)); };
    // Inside an element, clear of its centred text or glyph.
    auto inside = [&](const WindowPixels &image, int element) { return image.At(bar.GetElementLeft(element) + 2, 3); };
    int button = client.right - 6;
    Faces faces = {};
    moveTo(bar.GetElementLeft(3) + 2, 0);
    {
        WindowPixels image(window);
        faces.hotText = inside(image, 3);
        faces.hotArrow = inside(image, 4);
        faces.hotArrowRight = image.At(bar.GetElementLeft(5) - 1, middle);
        faces.plain = inside(image, 1);
    }
    moveTo(button, 0);
    faces.buttonHot = WindowPixels(window).At(button, 4);
    moveTo(button, MK_LBUTTON);
    faces.buttonPressed = WindowPixels(window).At(button, 4);
    moveTo(bar.GetElementLeft(3) + 2, 0);
    bar.OpenDropDown(2);
    EXPECT_TRUE(bar.IsDropOpen());
    {
        WindowPixels image(window);
        faces.open = inside(image, 3);
        faces.openLeft = image.At(bar.GetElementLeft(3), middle);
    }
    bar.CloseDropDown();
    return faces;
}

bool Near(COLORREF a, COLORREF b)
{
    return abs(GetRValue(a) - GetRValue(b)) <= 4 && abs(GetGValue(a) - GetGValue(b)) <= 4 &&
           abs(GetBValue(a) - GetBValue(b)) <= 4;
}

bool IsClassicColour(COLORREF c)
{
    for (int index : {COLOR_WINDOW, COLOR_BTNFACE, COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT, COLOR_3DDKSHADOW, COLOR_3DLIGHT})
        if (c == GetSysColor(index))
            return true;
    return false;
}

TEST(PathBar, DrawsHotAndOpenElementsWithTheVisualStyleOrClassic)
{
    BarHost host;
    PumpUntil([] { return false; }, 50); // the posted size and font
    ASSERT_EQ(1, SetText(host.bar, "C:\\windows\\system32"));
    ASSERT_GE(host.bar.GetElementCount(), 6);
    HMODULE uxtheme = GetModuleHandleA("uxtheme.dll");
    auto isThemeActive = uxtheme ? reinterpret_cast<BOOL(WINAPI *)()>(
                                       reinterpret_cast<void *>(GetProcAddress(uxtheme, "IsThemeActive")))
                                 : nullptr;
    auto setWindowTheme = uxtheme ? reinterpret_cast<HRESULT(WINAPI *)(HWND, LPCWSTR, LPCWSTR)>(
                                        reinterpret_cast<void *>(GetProcAddress(uxtheme, "SetWindowTheme")))
                                  : nullptr;
    HWND bar = host.bar.m_hWnd;
    bool themed = isThemeActive && isThemeActive();
    // A new Wine prefix has Wine's own visual style turned on, so there the
    // themed look is always tested.
    bool underWine = GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr;
    ASSERT_TRUE(themed || !underWine) << "no visual style is active under Wine";

    if (themed) {
        ASSERT_NE(nullptr, host.bar.GetTheme());
        Faces styled = PaintFaces(host.bar);
        EXPECT_FALSE(IsClassicColour(styled.hotText)) << std::hex << styled.hotText;
        EXPECT_TRUE(Near(styled.hotText, styled.hotArrow)) << "a section and its arrow are one button";
        EXPECT_EQ(GetSysColor(COLOR_WINDOW), styled.plain);
        EXPECT_TRUE(Near(styled.hotText, styled.buttonHot)) << std::hex << styled.buttonHot;
        EXPECT_FALSE(IsClassicColour(styled.open)) << std::hex << styled.open;
        EXPECT_FALSE(Near(styled.open, styled.hotText)) << "pressed is not hot";
        EXPECT_TRUE(Near(styled.open, styled.buttonPressed)) << std::hex << styled.buttonPressed;
        // Turning the window's visual style off reaches the bar as a theme change.
        ASSERT_TRUE(setWindowTheme);
        ASSERT_EQ(S_OK, setWindowTheme(bar, L" ", L" "));
        EXPECT_EQ(nullptr, host.bar.GetTheme());
    } else {
        EXPECT_EQ(nullptr, host.bar.GetTheme());
    }

    // The classic look: raised and sunken edges on the window colour, the
    // system's combo button.
    Faces classic = PaintFaces(host.bar);
    EXPECT_EQ(GetSysColor(COLOR_WINDOW), classic.hotText);
    EXPECT_EQ(GetSysColor(COLOR_WINDOW), classic.hotArrow);
    EXPECT_EQ(GetSysColor(COLOR_BTNSHADOW), classic.hotArrowRight);
    EXPECT_EQ(GetSysColor(COLOR_WINDOW), classic.plain);
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), classic.buttonHot);
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), classic.buttonPressed);
    EXPECT_EQ(GetSysColor(COLOR_WINDOW), classic.open);
    EXPECT_EQ(GetSysColor(COLOR_BTNSHADOW), classic.openLeft);

    if (themed) {
        ASSERT_EQ(S_OK, setWindowTheme(bar, nullptr, nullptr));
        EXPECT_NE(nullptr, host.bar.GetTheme()) << "the theme is opened again";
    }
}

TEST(PathBar, ClosingWhileTheWorkerReadsEndsItCleanly)
{
    Folders tree({"big"});
    for (int i = 0; i < 400; i++)
        ASSERT_TRUE(CreateDirectoryA(tree.Path("big\\f" + std::to_string(i)).c_str(), nullptr));
    for (int round = 0; round < 10; round++) {
        BarHost host;
        ASSERT_EQ(1, SetText(host.bar, tree.Path("big")));
        if (round % 2) {
            // Detached, the combo stays a plain combo.
            host.bar.Detach();
            EXPECT_TRUE(IsWindow(host.parent));
        }
        if (round % 3 == 0)
            PumpUntil([] { return false; }, round % 5);
    }
    ASSERT_TRUE(PumpUntil([] { return PathBar_RunningWorkers() == 0; }));
    MSG msg;
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, WM_PATHBAR_LISTREADY, WM_PATHBAR_LISTREADY, PM_REMOVE));
}

} // namespace
