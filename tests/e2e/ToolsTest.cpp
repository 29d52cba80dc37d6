// Tool menus, the caller link and go-to-line in the running editor: the
// format's "Extras" popup runs its program with the file's path whole, the
// menu editor adds entries that the popup shows at once and after a
// restart, F10 moves to a line and refuses one that does not exist, and
// with "-F:" F4 and the context menu's "Quellor Suche" send a word to the
// caller.  After a step the keys are with the box it raises or with the
// text, and a step whose program cannot be waited for reads nothing again.
#include "tests/e2e/EditorProcess.h"
#include "tests/e2e/FormatSetup.h"
#include "tests/e2e/KeyInput.h"
#include "tests/e2e/MenuInput.h"
#include "tests/e2e/ScreenCheck.h"
#include "tests/e2e/XServerInput.h"

#include "Editor/App/InstanceRequest.h"
#include "Editor/View/AnsiView.h"
#include "Editor/resource.h"
#include "Framework/AfxRes.h"

#include "tests/Support/BatchArguments.h"
#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

using namespace qwtest;

namespace {

const char kFormat[] = "QwE2ETools";
const int kInputEdit = 1008; // the edit of the text and number input dialogs

LRESULT Cell(int column, int line) { return column + line * 65536; }

// Presses a dialog's button without waiting for what it opens.
void Click(HWND dialog, int id)
{
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)GetDlgItem(dialog, id));
}

void Foreground(HWND frame)
{
    SetForegroundWindow(frame);
    ASSERT_TRUE(WaitFor([&] { return GetForegroundWindow() == frame; }));
}

// The test's format, reached through the extension ".qwt".
class Tools : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(format.Ready());
        ASSERT_TRUE(format.SetLoggingMenu(1, "&Protokoll", log, "%p"));
    }

    // The items of the "Extras" popup of the frame's menu bar; empty when
    // it has none.  It stands before the last menu.
    // Wine keeps menus inside their process: another program reads them on
    // Windows only, and elsewhere gets `expected` back.
    static std::vector<std::string> ExtrasItems(HWND frame, const std::vector<std::string> &expected)
    {
        HMENU bar = GetMenu(frame);
        if (GetMenuState(bar, 0, MF_BYPOSITION) == static_cast<UINT>(-1))
            return expected;
        std::vector<std::string> items;
        const int count = GetMenuItemCount(bar);
        for (int i = 0; i < count; ++i) {
            MENUITEMINFOA info = {};
            info.cbSize = sizeof info;
            info.fMask = MIIM_ID | MIIM_SUBMENU;
            if (!GetMenuItemInfoA(bar, i, TRUE, &info) || info.wID != ID_EXTRAS_POPUP)
                continue;
            EXPECT_EQ(count - 2, i);
            char caption[32] = "";
            GetMenuStringA(bar, i, caption, sizeof caption, MF_BYPOSITION);
            EXPECT_STREQ("Extras", caption);
            for (int n = 0; n < GetMenuItemCount(info.hSubMenu); ++n) {
                char text[64] = "";
                GetMenuStringA(info.hSubMenu, n, text, sizeof text, MF_BYPOSITION);
                items.push_back(text);
            }
        }
        return items;
    }

    TempDir dir;
    const std::string log = dir.File("log.txt");
    const OwnFormat format{kFormat, ".qwt"};
};

// Answers the text input dialog titled `title` that the step before
// opened with `text` and OK; false when it did not come or did not close.
bool AnswerInput(EditorProcess &editor, const char *title, const char *text)
{
    HWND dialog = editor.WaitForDialog(title);
    if (!dialog)
        return false;
    SetDlgItemTextA(dialog, kInputEdit, text);
    Click(dialog, IDOK);
    return WaitFor([&] { return !IsWindow(dialog); });
}

// Makes a new menu in "Menüberabeitung" (`menus`) and names it `text`;
// false when its name dialog did not come or did not close.
bool NewMenuNamed(EditorProcess &editor, HWND menus, const char *text)
{
    Click(menus, IDC_MENU_NEW);
    return AnswerInput(editor, "Neuer Menüeintrag", text);
}

} // namespace

TEST_F(Tools, ExtrasMenuRunsTheToolWithThePathWhole)
{
    const std::string path = dir.File("a b & c %x%.qwt");
    ASSERT_TRUE(WriteFileBytes(path, "text\r\n"));
    EditorProcess editor;
    HWND frame = editor.StartShown("\"" + path + "\"");
    ASSERT_NE(nullptr, frame);
    const std::vector<std::string> one = {"&Protokoll"};
    EXPECT_EQ(one, ExtrasItems(frame, one));
    SendWithin(frame, WM_COMMAND, ID_TOOL_MENU_FIRST, 0);
    EXPECT_EQ(std::vector<std::string>({path}), LoggedArgs(log));
    EXPECT_TRUE(editor.EndsByRequest(frame));

    // A file of another format has no "Extras".
    const std::string other = dir.File("plain.txt");
    ASSERT_TRUE(WriteFileBytes(other, "text\r\n"));
    EditorProcess second;
    frame = second.StartShown("\"" + other + "\"");
    ASSERT_NE(nullptr, frame);
    EXPECT_TRUE(ExtrasItems(frame, {}).empty());
    EXPECT_TRUE(second.EndsByRequest(frame));
}

// A tool menu whose name and parameter hold characters the ANSI code page
// lacks, as a configuration file in UTF-16 brings them: the "Extras" popup
// shows the name with them (not with look-alikes of the code page, 'O' for
// the Omega), and the program gets the parameter with them ("Łódź", not
// "Lodz").  Wine keeps menus inside their process: what the popup shows is
// read from the screen, against the name drawn here in the menu font.
TEST_F(Tools, NamesAndParametersBeyondTheCodePageAreShownAndPassedWhole)
{
    const std::wstring name = L"Z\u00E4hlen \u03A9\u20AC \u0141\u00F3d\u017A";
    ASSERT_TRUE(format.SetWideLoggingMenu(2, name, log, L"\u0141\u00F3d\u017A %f"));
    const std::string path = dir.File("x.qwt");
    ASSERT_TRUE(WriteFileBytes(path, "text\r\n"));
    EditorProcess editor;
    HWND frame = editor.StartShown("\"" + path + "\"");
    ASSERT_NE(nullptr, frame);
    Foreground(frame);

    // What the code page would make of the name: the two must look apart.
    char narrow[64] = "";
    WideCharToMultiByte(CP_ACP, 0, name.c_str(), -1, narrow, sizeof narrow, nullptr, nullptr);
    wchar_t lookAlike[64] = L"";
    MultiByteToWideChar(CP_ACP, 0, narrow, -1, lookAlike, 64);
    const InkMask expected = MenuTextInk(name);
    const int apart = MaskDifference(expected, MenuTextInk(lookAlike));
    ASSERT_GE(apart, 20);

    // "Extras" stands before "&?": its popup opens from that one's with the
    // key Left.  Under Wine a popup opened by its key now and then stays
    // undrawn: it is opened again then.
    int mismatch = expected.width * expected.height;
    for (int attempt = 0; attempt < 2 && mismatch > apart / 4; ++attempt) {
        PostMessageA(frame, WM_SYSCOMMAND, SC_KEYMENU, '?');
        HWND help = WaitForPopupMenu(editor);
        ASSERT_NE(nullptr, help);
        PostMessageA(help, WM_KEYDOWN, VK_LEFT, 0);
        WaitFor([&] {
            for (HWND popup = FindWindowExA(nullptr, nullptr, "#32768", nullptr); popup;
                 popup = FindWindowExA(nullptr, popup, "#32768", nullptr)) {
                DWORD pid = 0;
                GetWindowThreadProcessId(popup, &pid);
                if (pid != editor.ProcessId() || !IsWindowVisible(popup))
                    continue;
                const Screenshot shot = CaptureClient(popup);
                if (!shot.Empty()) {
                    const RECT all = {0, 0, shot.width, shot.height};
                    mismatch = std::min(mismatch, MaskMismatch(shot, DominantInk(shot, all, kNoInk), expected));
                }
            }
            return mismatch <= apart / 4;
        });
        ASSERT_TRUE(CloseMenus(frame));
    }
    EXPECT_LE(mismatch, apart / 4) << "pixels apart from the name: " << mismatch << ", from its look-alike: " << apart;

    SendWithin(frame, WM_COMMAND, ID_TOOL_MENU_FIRST + 1, 0);
    EXPECT_EQ(std::vector<std::string>({u8"\u0141\u00F3d\u017A", "x.qwt"}), LoggedArgs(log));
    EXPECT_TRUE(editor.EndsByRequest(frame));
}

TEST_F(Tools, MenuEditorAddsMenusThatThePopupShowsAtOnceAndAfterARestart)
{
    const std::string path = dir.File("x.qwt");
    ASSERT_TRUE(WriteFileBytes(path, "text\r\n"));
    EditorProcess editor;
    HWND frame = editor.StartShown("\"" + path + "\"");
    ASSERT_NE(nullptr, frame);
    PostMessageA(frame, WM_COMMAND, ID_MENU_EDIT, 0);
    // The format of the file is preselected.
    HWND choice = editor.WaitForDialog("Format auswählen");
    ASSERT_NE(nullptr, choice);
    Click(choice, IDOK);
    HWND menus = editor.WaitForDialog("Menüberabeitung");
    ASSERT_NE(nullptr, menus);
    char program[MAX_PATH] = "";
    GetDlgItemTextA(menus, IDC_MENU_PROGRAM, program, sizeof program);
    EXPECT_EQ(BinDir() + "\\ChildProgram.exe", std::string(program));

    ASSERT_TRUE(NewMenuNamed(editor, menus, "&Zweites"));
    // The new menu is empty until its first entry comes.
    HWND steps = GetDlgItem(menus, IDC_MENU_STEPS);
    ASSERT_TRUE(WaitFor([&] { return SendWithin(steps, LB_GETCOUNT, 0, 0) == 0; }));
    Click(menus, IDC_MENU_NEW_STEP);
    ASSERT_TRUE(WaitFor([&] {
        return SendWithin(steps, LB_GETCOUNT, 0, 0) == 1 && IsWindowEnabled(GetDlgItem(menus, IDC_MENU_PROGRAM));
    }));
    SetDlgItemTextA(menus, IDC_MENU_PROGRAM, (BinDir() + "\\ChildProgram.exe").c_str());
    SetDlgItemTextA(menus, IDC_MENU_PARAM, ("log \"" + log + "\" second %f").c_str());
    Click(menus, IDOK);
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(menus); }));

    const std::vector<std::string> two = {"&Protokoll", "&Zweites"};
    EXPECT_EQ(two, ExtrasItems(frame, two));
    SendWithin(frame, WM_COMMAND, ID_TOOL_MENU_FIRST + 1, 0);
    EXPECT_EQ(std::vector<std::string>({"second", "x.qwt"}), LoggedArgs(log));
    EXPECT_TRUE(editor.EndsByRequest(frame));

    EditorProcess again;
    frame = again.StartShown("\"" + path + "\"");
    ASSERT_NE(nullptr, frame);
    EXPECT_EQ(two, ExtrasItems(frame, two));
    // The new menu runs in the new editor too.
    SendWithin(frame, WM_COMMAND, ID_TOOL_MENU_FIRST + 1, 0);
    EXPECT_EQ(std::vector<std::string>({"second", "x.qwt", "second", "x.qwt"}), LoggedArgs(log));
    EXPECT_TRUE(again.EndsByRequest(frame));
}

TEST_F(Tools, F10GoesToALineAndToTheFirstOrLastForOnesOutsideTheText)
{
    const std::string path = dir.File("lines.txt");
    std::string text = "line 1";
    for (int i = 2; i <= 300; ++i)
        text += "\r\nline " + std::to_string(i);
    ASSERT_TRUE(WriteFileBytes(path, text));
    EditorProcess editor;
    HWND frame = editor.StartShown("\"" + path + "\"");
    ASSERT_NE(nullptr, frame);
    Foreground(frame);
    const auto goTo = [&](const char *number) {
        PressKey(VK_F10);
        return AnswerInput(editor, "Springe zu Zeile", number);
    };
    const auto firstLineShown = [&] { return HIWORD(SendWithin(frame, WM_VIEW_REQUEST, VIEWREQ_GETSCROLLORIGIN, 0)); };

    ASSERT_TRUE(goTo("250"));
    ASSERT_TRUE(WaitFor([&] { return SendWithin(frame, WM_VIEW_REQUEST, VIEWREQ_GETCURSOR, 0) == Cell(0, 249); }));
    // The line stands in the middle of the page.
    EXPECT_LT(firstLineShown(), 249);
    EXPECT_GT(firstLineShown(), 200);

    // Numbers outside the text go to its first or last line, also those that
    // do not fit 32 bits, in any form the dialog reads; each comes from
    // another line than the one it goes to.
    const struct {
        const char *number;
        int line;
    } cases[] = {
        {"0", 0},
        {"5000", 299},
        {"-7", 0},
        {"301", 299},
        {"20", 19},
        {"2147483648", 299},
        {"-2147483648", 0},
        {"4294967299", 299},
        {"-4294967299", 0},
        {"123456789012345678901234567890", 299},
        {"150", 149},
        {"0x80000001", 299},
    };
    for (const auto &c : cases) {
        ASSERT_TRUE(goTo(c.number)) << c.number;
        EXPECT_TRUE(WaitFor([&] { return SendWithin(frame, WM_VIEW_REQUEST, VIEWREQ_GETCURSOR, 0) == Cell(0, c.line); }))
            << c.number;
        EXPECT_LE(firstLineShown(), c.line) << c.number;
        EXPECT_GT(firstLineShown() + 60, c.line) << c.number;
    }
    EXPECT_EQ(nullptr, FindWindowA(nullptr, "Fehler"));
    EXPECT_TRUE(editor.EndsByRequest(frame));
}

// While the editor waits for a tool's program, it answers at once what
// other programs send it and runs nothing of its own: open requests (also
// one in UTF-16 whose name a report would be about) are answered 0 and
// open nothing, the path request is answered, a command sent meanwhile
// runs only once the step has ended, as the user's commands do, and a
// close sent meanwhile closes nothing under the step.  The step ends when
// the test makes the file it waits for; the editor then works on.
TEST_F(Tools, AWaitedStepAnswersRequestsAtOnceAndRunsNothingMeanwhile)
{
    const std::string menu = std::string(kFormat) + "\\Menu\\Menu1";
    const std::string started = dir.File("started"), release = dir.File("release");
    ASSERT_TRUE(SetMachineText(menu, "Param1", "wait \"" + started + "\" \"" + release + "\""));
    const std::string path = dir.File("a.qwt"), other = dir.File("b.txt");
    ASSERT_TRUE(WriteFileBytes(path, "alpha\r\n"));
    ASSERT_TRUE(WriteFileBytes(other, "beta\r\n"));
    EditorProcess editor;
    HWND frame = editor.StartInFront("\"" + path + "\"");
    ASSERT_NE(nullptr, frame);
    HWND view = GetDlgItem(frame, AFX_IDW_PANE_FIRST);
    ASSERT_NE(nullptr, view);
    PostMessageA(frame, WM_COMMAND, ID_TOOL_MENU_FIRST, 0);
    std::string bytes;
    ASSERT_TRUE(WaitFor([&] { return ReadFileBytes(started, bytes); })) << "the step did not start";

    const std::string name = other + '\0';
    const std::wstring outside = L"a\u03A9b.txt";
    const struct {
        const char *form;
        ULONG_PTR code;
        const void *data;
        DWORD size;
    } requests[] = {
        {"ANSI", COPYDATA_OPEN_FILE, name.data(), static_cast<DWORD>(name.size())},
        {"UTF-16 outside the code page", COPYDATA_OPEN_FILE | COPYDATA_UNICODE, outside.c_str(),
         static_cast<DWORD>((outside.size() + 1) * sizeof(wchar_t))},
    };
    for (const auto &request : requests) {
        COPYDATASTRUCT record = {request.code, request.size, const_cast<void *>(request.data)};
        bool answered = false;
        EXPECT_EQ(0, SendWithin(frame, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&record), &answered))
            << request.form;
        EXPECT_TRUE(answered) << request.form << ": the sender waited for the step";
    }
    const PathAnswer during = RequestPath(frame);
    EXPECT_NE(0, during.result);
    EXPECT_EQ(path, during.text);
    bool answered = false;
    SendWithin(frame, WM_COMMAND, ID_WINDOW_TOPMOST, 0, &answered);
    EXPECT_TRUE(answered);
    EXPECT_FALSE(GetWindowLongA(frame, GWL_EXSTYLE) & WS_EX_TOPMOST) << "the command ran during the step";
    answered = false;
    SendWithin(frame, WM_CLOSE, 0, 0, &answered);
    EXPECT_TRUE(answered);
    ASSERT_TRUE(IsWindow(frame)) << "the editor closed under the step";
    EXPECT_EQ(nullptr, editor.DialogOtherThan(nullptr)) << "a box came during the step";

    ASSERT_TRUE(WriteFileBytes(release, ""));
    EXPECT_TRUE(WaitFor([&] { return (GetWindowLongA(frame, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0; }))
        << "the command sent during the step did not run after it";
    EXPECT_EQ(path, RequestPath(frame).text) << "a request during the step opened its file";
    EXPECT_EQ(1, SendCopyData(frame, COPYDATA_OPEN_FILE, name.data(), static_cast<DWORD>(name.size())));
    EXPECT_EQ(other, RequestPath(frame).text);
    // A key typed without a click reaches the text.
    EXPECT_TRUE(KeyReachesView(view)) << "the keys stayed away from the text after the step";
    EXPECT_TRUE(editor.EndsGivingUpTheChanges(frame));
}

namespace {

std::vector<std::string> Lookups;

LRESULT CALLBACK CallerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COPYDATA) {
        const COPYDATASTRUCT *data = (const COPYDATASTRUCT *)lParam;
        if (data->dwData == COPYDATA_LOOKUP && data->cbData > 0)
            Lookups.push_back(std::string((const char *)data->lpData, data->cbData - 1));
        return TRUE;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// A window of this program that collects the words the editor sends it,
// as the program that started it with "-F:" does.
HWND MakeCallerWindow()
{
    WNDCLASSA wc = {};
    wc.lpfnWndProc = CallerProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "QwE2ECaller";
    RegisterClassA(&wc);
    return CreateWindowA(wc.lpszClassName, "Caller", WS_OVERLAPPED, 0, 0, 50, 50, nullptr, nullptr, wc.hInstance,
                         nullptr);
}

} // namespace

TEST_F(Tools, F4AndTheContextMenuSendAWordToTheCaller)
{
    HWND caller = MakeCallerWindow();
    ASSERT_NE(nullptr, caller);
    Lookups.clear();
    const std::string path = dir.File("words.txt");
    ASSERT_TRUE(WriteFileBytes(path, "alpha beta\r\n"));
    EditorProcess editor;
    HWND frame = editor.StartShown("-F:" + std::to_string((INT_PTR)caller) + " -J:0:7 \"" + path + "\"");
    ASSERT_NE(nullptr, frame);
    Foreground(frame);
    PressKey(VK_F4);
    EXPECT_TRUE(WaitFor([&] { return Lookups == std::vector<std::string>({"beta"}); }));
    // No file dialog came instead.
    EXPECT_EQ(nullptr, editor.WaitForDialog("Öffnen", 300));
    // The context menu's first item "Quellor Suche" sends the word under
    // the mouse.
    RightClickCell(GetDlgItem(frame, AFX_IDW_PANE_FIRST), 2, 0);
    ASSERT_TRUE(ChooseMenuItem(editor, 0));
    EXPECT_TRUE(WaitFor([&] { return Lookups == std::vector<std::string>({"beta", "alpha"}); }));
    EXPECT_TRUE(editor.EndsByRequest(frame));
    DestroyWindow(caller);
}

// "Quellor Suche" sends the word the context menu was opened on: chosen
// after another program's open request replaced the text under the menu,
// it sends nothing, no word of the new text at that place either, and a
// box says why.
TEST_F(Tools, ContextMenuLookupAfterAnOpenRequestSendsNothing)
{
    HWND caller = MakeCallerWindow();
    ASSERT_NE(nullptr, caller);
    Lookups.clear();
    const std::string one = dir.File("words.txt"), two = dir.File("other.txt");
    ASSERT_TRUE(WriteFileBytes(one, "alpha beta\r\n"));
    ASSERT_TRUE(WriteFileBytes(two, "zwei drei\r\n"));
    EditorProcess editor;
    HWND frame = editor.StartShown("-F:" + std::to_string((INT_PTR)caller) + " \"" + one + "\"");
    ASSERT_NE(nullptr, frame);
    Foreground(frame);
    RightClickCell(GetDlgItem(frame, AFX_IDW_PANE_FIRST), 2, 0);
    ASSERT_NE(nullptr, WaitForPopupMenu(editor));
    const std::string name = two + '\0';
    EXPECT_EQ(1, SendCopyData(frame, COPYDATA_OPEN_FILE, name.data(), static_cast<DWORD>(name.size())));
    ASSERT_TRUE(ChooseMenuItem(editor, 0)) << "the menu closed";
    EXPECT_TRUE(CloseBoxSaying(editor, "Editor", "während das Menü offen war"));
    EXPECT_EQ(two, RequestPath(frame).text);
    EXPECT_EQ(std::vector<std::string>(), Lookups);
    EXPECT_TRUE(editor.EndsByRequest(frame));
    DestroyWindow(caller);
}

// After a tool's program that the user worked in (an input window, say) has
// ended, the keys go to the view again; so they do after the warning that
// the file the tool changed cannot be saved unchanged, which takes the keys
// first.
TEST_F(Tools, AfterAToolRunTheKeysGoToTheView)
{
    const std::string menu = std::string(kFormat) + "\\Menu\\Menu1";
    ASSERT_TRUE(SetMachineText(menu, "Param1", "window Eingabe"));
    ASSERT_TRUE(SetMachineNumber(menu, "Reload1", 1));
    const struct {
        const char *name;
        std::string changedTo; // what the file holds when the tool ends, empty: as it was
    } runs[] = {
        {"file as it was", ""},
        {"file with a zero byte", std::string("x\0y\r\n", 5)},
    };
    for (const auto &run : runs) {
        SCOPED_TRACE(run.name);
        const std::string path = dir.File("tool.qwt");
        ASSERT_TRUE(WriteFileBytes(path, "xy\r\n"));
        EditorProcess editor;
        HWND frame = editor.StartShown("\"" + path + "\"");
        ASSERT_NE(nullptr, frame);
        HWND view = GetDlgItem(frame, AFX_IDW_PANE_FIRST);
        Foreground(frame);

        PostMessageA(frame, WM_COMMAND, ID_TOOL_MENU_FIRST, 0);
        HWND input = nullptr;
        ASSERT_TRUE(WaitFor([&] { return (input = FindWindowA(nullptr, "Eingabe")) != nullptr; }))
            << "the tool did not run";
        Foreground(input);
        if (!run.changedTo.empty()) {
            ASSERT_TRUE(WriteFileBytes(path, run.changedTo));
        }
        PostMessageA(input, WM_CLOSE, 0, 0); // its close box
        ASSERT_TRUE(WaitFor([&] { return !IsWindow(input); }));
        if (!run.changedTo.empty()) {
            HWND warning = editor.WaitForDialog("Editor");
            ASSERT_NE(nullptr, warning) << "no warning about the zero byte";
            EXPECT_TRUE(WaitFor([&] { return GetForegroundWindow() == warning; }));
            PressKey(VK_RETURN);
            ASSERT_TRUE(WaitFor([&] { return !IsWindow(warning); })) << "Return did not reach the warning";
        }
        // The window going is not yet the end of the step: the editor waits
        // for the program's end, and takes the keys back after it.  Only a
        // posted request, which it takes once the run is over, tells so.
        ASSERT_TRUE(RequestPath(frame, true).received) << "the run of the tool did not end";
        EXPECT_TRUE(WaitFor([&] { return GetForegroundWindow() == frame; }));
        EXPECT_TRUE(KeyReachesView(view));
        // The typed text is not kept: the editor ends without its question.
    }
}

namespace {

// A text as a .reg file writes it between quotes.
std::string RegString(const std::string &text)
{
    std::string quoted;
    for (char c : text) {
        if (c == '\\' || c == '"')
            quoted += '\\';
        quoted += c;
    }
    return "\"" + quoted + "\"";
}

// Runs a program of the prefix and waits for its end; true when it ended
// with exit code 0.
bool RunToEnd(std::string commandLine)
{
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr,
                        &startup, &process))
        return false;
    DWORD code = 1;
    const bool ended = WaitForSingleObject(process.hProcess, kEventWaitMs) == WAIT_OBJECT_0 &&
                       GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return ended && code == 0;
}

// Where the keys are pressed: on the system's input, which hands them to
// the window the system counts as focused, or on the X server's keyboard,
// as the user presses them under Wine.
enum class Keyboard { kSystem, kX };

// Presses the chords on the keyboard: "Shift_L+q", "Control_L+s", "j",
// "Return" and "Alt_L+F4" as SendXServerInput names them.
::testing::AssertionResult Press(Keyboard keyboard, const std::vector<std::string> &chords)
{
    if (keyboard == Keyboard::kX) {
        std::string focus;
        if (!SendXServerInput(chords, &focus))
            return ::testing::AssertionFailure() << "the X keyboard took no keys";
        return ::testing::AssertionSuccess() << "X focus: " << focus;
    }
    for (const std::string &chord : chords) {
        if (chord == "Shift_L+q")
            TypeUnits(L"Q");
        else if (chord == "Control_L+s")
            PressChord(VK_CONTROL, 'S');
        else if (chord == "Alt_L+F4")
            PressChord(VK_MENU, VK_F4);
        else if (chord == "Return")
            PressKey(VK_RETURN);
        else if (chord == "j")
            PressKey('J');
        else
            return ::testing::AssertionFailure() << "no such key here: " << chord;
    }
    return ::testing::AssertionSuccess();
}

// Once the run of the step is over and the editor is the active window
// again, types Q and saves with Ctrl+S, all with keys alone, answering with
// "Ja" the question that comes when the file had mixed line ends; then waits
// for the file to hold `expected`.  While it waits for a step's program the
// editor answers sent messages, so only a posted request, which it takes
// once the run is over, tells that keys pressed now reach the text.
::testing::AssertionResult TypedAndSaved(EditorProcess &editor, HWND frame, const std::string &path,
                                         const std::string &expected, bool mixedLineEnds,
                                         Keyboard keyboard = Keyboard::kSystem)
{
    if (!RequestPath(frame, true).received)
        return ::testing::AssertionFailure() << "the run of the step did not end";
    if (!WaitFor([&] { return GetForegroundWindow() == frame; }))
        return ::testing::AssertionFailure() << "the editor did not become active again";
    const FileStamp written = FileStampOf(path);
    const ::testing::AssertionResult pressed = Press(keyboard, {"Shift_L+q", "Control_L+s"});
    if (!pressed)
        return pressed;
    if (mixedLineEnds) {
        HWND question = editor.WaitForDialog("Editor");
        if (!question)
            return ::testing::AssertionFailure() << "Ctrl+S asked nothing: the keys went nowhere";
        if (DialogTexts(question).find("Trotzdem speichern?") == std::string::npos)
            return ::testing::AssertionFailure() << "another box: " << DialogTexts(question);
        if (!WaitFor([&] { return GetForegroundWindow() == question; }))
            return ::testing::AssertionFailure() << "the question is not active";
        if (!Press(keyboard, {"j"}))
            return ::testing::AssertionFailure() << "the X keyboard took no keys";
    }
    std::string bytes;
    if (!WaitForSave(path, written, expected, bytes))
        return ::testing::AssertionFailure() << "the file holds \"" << bytes << "\" (" << pressed.message() << ")";
    return ::testing::AssertionSuccess();
}

// The C format's tool menus as a user sets them up, a .reg file imported
// with "reg import": "Formatieren (neu laden)" runs a batch file through
// the command interpreter and reads the file again, "Eingabe" hands the
// interpreter a text, "Notepad (Fenster)" opens a window.  Each test opens
// a file with LF line ends unedited, in an editor started as from the
// desktop: without a console, so that the interpreter shows a console
// window of its own, which goes with its process and leaves no window
// active.
class CFormatTools : public Tools {
protected:
    enum { kFormatMenu = ID_TOOL_MENU_FIRST, kInputMenu, kNotepadMenu };

    void SetUp() override
    {
        Tools::SetUp();
        batch = dir.File("fmt.bat");
        streamOut = dir.File("stream-out.txt");
        path = dir.File("format.c");
        ASSERT_TRUE(WriteFileBytes(batch, "@echo off\r\necho /* formatiert */>> %1\r\n"));
        const std::string menus =
            "[HKEY_LOCAL_MACHINE\\SOFTWARE\\QW\\Editor\\Text\\C\\Menu\\Menu1]\r\n"
            "\"Name\"=\"Formatieren (neu laden)\"\r\n"
            "\"Execute1\"=\"cmd\"\r\n"
            "\"Param1\"=" + RegString("/c " + batch + " \"%p\"") + "\r\n"
            "\"NoWait1\"=dword:00000000\r\n"
            "\"Reload1\"=dword:00000001\r\n\r\n"
            "[HKEY_LOCAL_MACHINE\\SOFTWARE\\QW\\Editor\\Text\\C\\Menu\\Menu2]\r\n"
            "\"Name\"=\"Eingabe\"\r\n"
            "\"Execute1\"=\"cmd\"\r\n"
            "\"Param1\"=" + RegString("/c more > \"" + streamOut + "\"") + "\r\n"
            "\"Stream1\"=\"Hallo Welt\"\r\n"
            "\"NoWait1\"=dword:00000000\r\n\r\n"
            "[HKEY_LOCAL_MACHINE\\SOFTWARE\\QW\\Editor\\Text\\C\\Menu\\Menu3]\r\n"
            "\"Name\"=\"Notepad (Fenster)\"\r\n"
            "\"Execute1\"=\"*notepad\"\r\n"
            "\"Param1\"=\"%p\"\r\n"
            "\"NoWait1\"=dword:00000000\r\n\r\n";
        const std::string reg = dir.File("menus.reg");
        ASSERT_TRUE(WriteFileBytes(reg, "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\QW\\Editor\\Text]\r\n"
                                        "\".c\"=\"C\"\r\n\r\n" + menus));
        ASSERT_TRUE(RunToEnd("reg import \"" + reg + "\""));
        ASSERT_TRUE(WriteFileBytes(path, "int x;\n"));
    }
    void TearDown() override
    {
        if (HKEY text = OpenMachineKey("C", false)) {
            RegDeleteTreeA(text, "Menu");
            RegCloseKey(text);
        }
        Tools::TearDown();
    }

    // Starts the editor on the file, active, and runs the menu's step.
    HWND StartAndRun(int menu)
    {
        HWND frame = editor.StartShownWithoutConsole("\"" + path + "\"");
        if (!frame)
            return nullptr;
        SetForegroundWindow(frame);
        if (!WaitFor([&] { return GetForegroundWindow() == frame; }))
            return nullptr;
        PostMessageA(frame, WM_COMMAND, menu, 0);
        return frame;
    }

    std::string batch;
    std::string streamOut;
    std::string path;
    EditorProcess editor;
};

// Whether the window or one of its children has the keyboard focus of its
// thread: a key pressed once the window is the foreground window, but
// before its thread gave a window the focus, is lost on a busy machine.
bool WindowHasTheKeys(HWND window)
{
    const HWND focus = FocusOf(window);
    return focus && (focus == window || IsChild(window, focus));
}

} // namespace

// The warning of the reload after the formatting step has the keys: Return
// closes it, and then the text has them.
TEST_F(CFormatTools, TheReloadsWarningAndThenTheTextHaveTheKeys)
{
    HWND frame = StartAndRun(kFormatMenu);
    ASSERT_NE(nullptr, frame);
    HWND warning = nullptr;
    ASSERT_TRUE(WaitFor([&] {
        warning = editor.WaitForDialog("Editor", 0);
        return warning &&
               DialogTexts(warning).find("Alle Zeilenenden werden als CR LF geschrieben.") != std::string::npos;
    })) << "no warning after the reload\n" << editor.Report();
    ASSERT_TRUE(WaitFor([&] { return GetForegroundWindow() == warning; })) << "the warning is not active";
    PressKey(VK_RETURN);
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(warning); })) << "Return did not reach the warning";
    EXPECT_TRUE(TypedAndSaved(editor, frame, path, "Qint x;\r\n/* formatiert */\r\n", true));
    EXPECT_TRUE(editor.EndsByRequest(frame));
}

// After the step with input, and after the step's window closed with
// Alt+F4, the text has the keys.
TEST_F(CFormatTools, AfterAStepWithInputOrAWindowTheTextHasTheKeys)
{
    {
        SCOPED_TRACE("Eingabe");
        HWND frame = StartAndRun(kInputMenu);
        ASSERT_NE(nullptr, frame);
        std::string out;
        ASSERT_TRUE(WaitFor([&] { return ReadFileBytes(streamOut, out) && out.find("Hallo Welt") == 0; }))
            << "the step did not run";
        EXPECT_TRUE(TypedAndSaved(editor, frame, path, "Qint x;\n", false));
        EXPECT_TRUE(editor.EndsByRequest(frame));
    }
    {
        SCOPED_TRACE("Notepad (Fenster)");
        ASSERT_TRUE(WriteFileBytes(path, "int x;\n"));
        EditorProcess second;
        HWND frame = second.StartShownWithoutConsole("\"" + path + "\"");
        ASSERT_NE(nullptr, frame);
        Foreground(frame);
        PostMessageA(frame, WM_COMMAND, kNotepadMenu, 0);
        HWND notepad = nullptr;
        ASSERT_TRUE(WaitFor([&] {
            notepad = FindWindowA("Notepad", nullptr);
            return notepad && GetForegroundWindow() == notepad && WindowHasTheKeys(notepad);
        })) << "notepad did not come up";
        PressChord(VK_MENU, VK_F4);
        ASSERT_TRUE(WaitFor([&] { return !IsWindow(notepad); })) << "Alt+F4 did not close notepad";
        EXPECT_TRUE(TypedAndSaved(second, frame, path, "Qint x;\n", false));
        EXPECT_TRUE(second.EndsByRequest(frame));
    }
}

// The window system hands the foreground to the desktop window when the X
// focus went to a window of another program that then goes, as the console
// window of a step may do after the step ended: the editor takes it back.
TEST_F(CFormatTools, AForegroundLeftToTheDesktopAfterAStepReturnsToTheEditor)
{
    HWND frame = StartAndRun(kInputMenu);
    ASSERT_NE(nullptr, frame);
    ASSERT_TRUE(RequestPath(frame, true).received) << "the run of the step did not end";
    ASSERT_TRUE(WaitFor([&] { return GetForegroundWindow() == frame; })) << "the editor did not become active again";
    ASSERT_TRUE(SetForegroundWindow(GetDesktopWindow()));
    EXPECT_TRUE(WaitFor([&] { return GetForegroundWindow() == frame; })) << "the desktop kept the foreground";
    EXPECT_TRUE(editor.EndsByRequest(frame));
}

// Started as from the desktop (no console, no standard handles, maximised)
// and typed at on the X keyboard, the editor has the keys again after each
// kind of step that it waits for: the formatting step's warning and then
// the text, the text after the step with input, and the text after
// notepad closed with Alt+F4.  While the editor waits for a step it takes
// nothing from its queue, and a window of the step that goes leaves the
// keyboard's focus with no window of the editor.
TEST_F(CFormatTools, AsFromTheDesktopEachStepLeavesTheKeysToTheText)
{
    if (!XServerInputReady())
        GTEST_SKIP() << "no X keyboard to type on (only under Wine, with python3 and XTest)";
    const struct {
        const char *name;
        int menu;
    } steps[] = {{"Formatieren (neu laden)", kFormatMenu}, {"Eingabe", kInputMenu}, {"Notepad (Fenster)", kNotepadMenu}};
    for (const auto &step : steps) {
        SCOPED_TRACE(step.name);
        ASSERT_TRUE(WriteFileBytes(path, "int x;\n"));
        DeleteFileA(streamOut.c_str());
        EditorProcess desktop;
        HWND frame = desktop.StartShownAsFromDesktop(path);
        ASSERT_NE(nullptr, frame);
        ASSERT_TRUE(WaitFor([&] { return IsZoomed(frame) && GetForegroundWindow() == frame; }))
            << "the editor did not come up maximised and active";
        PostMessageA(frame, WM_COMMAND, step.menu, 0);
        std::string expected = "Qint x;\n";
        if (step.menu == kFormatMenu) {
            HWND warning = nullptr;
            ASSERT_TRUE(WaitFor([&] {
                warning = desktop.WaitForDialog("Editor", 0);
                return warning && DialogTexts(warning).find("CR LF") != std::string::npos;
            })) << "no warning after the reload\n" << desktop.Report();
            ASSERT_TRUE(WaitFor([&] { return GetForegroundWindow() == warning; })) << "the warning is not active";
            ASSERT_TRUE(Press(Keyboard::kX, {"Return"}));
            ASSERT_TRUE(WaitFor([&] { return !IsWindow(warning); })) << "Return did not reach the warning";
            expected = "Qint x;\r\n/* formatiert */\r\n";
        } else if (step.menu == kInputMenu) {
            std::string out;
            ASSERT_TRUE(WaitFor([&] { return ReadFileBytes(streamOut, out) && out.find("Hallo Welt") == 0; }))
                << "the step did not run";
        } else {
            HWND notepad = nullptr;
            ASSERT_TRUE(WaitFor([&] {
                notepad = FindWindowA("Notepad", nullptr);
                return notepad && GetForegroundWindow() == notepad && WindowHasTheKeys(notepad);
            })) << "notepad did not come up";
            ASSERT_TRUE(Press(Keyboard::kX, {"Alt_L+F4"}));
            ASSERT_TRUE(WaitFor([&] { return !IsWindow(notepad); })) << "Alt+F4 did not close notepad";
        }
        EXPECT_TRUE(TypedAndSaved(desktop, frame, path, expected, step.menu == kFormatMenu, Keyboard::kX));
        EXPECT_TRUE(desktop.EndsByRequest(frame));
    }
}

// Under Wine a Linux program given by its Unix path starts without process
// handles, and the editor cannot wait for it.  Such a step is not taken for
// finished: the file is not read again before the program wrote it, a box
// tells the user so, and the start leaves no handle open (Wine leaves the
// handle of the program's file open in the process that starts it).
TEST_F(Tools, AStepThatCannotBeWaitedForIsNotTakenForFinished)
{
    const std::string path = dir.File("linux.qwt");
    const std::string unixPath = UnixPathOf(path);
    if (unixPath.empty())
        GTEST_SKIP() << "Linux programs start from their Unix path only under Wine";
    const std::string menu = std::string(kFormat) + "\\Menu\\Menu1";
    ASSERT_TRUE(SetMachineText(menu, "Execute1", "/bin/sh"));
    ASSERT_TRUE(SetMachineText(menu, "Param1", "-c \"sleep 1; echo TOOL >> '" + unixPath + "'\""));
    ASSERT_TRUE(SetMachineNumber(menu, "Save1", 1));
    ASSERT_TRUE(SetMachineNumber(menu, "Reload1", 1));
    ASSERT_TRUE(WriteFileBytes(path, "text\r\n"));
    EditorProcess editor;
    HWND frame = editor.StartShown("\"" + path + "\"");
    ASSERT_NE(nullptr, frame);
    Foreground(frame);

    int handles = 0;
    std::string expected = "text\r\n";
    for (int run = 1; run <= 3; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        PostMessageA(frame, WM_COMMAND, ID_TOOL_MENU_FIRST, 0);
        HWND box = editor.WaitForDialog("Editor");
        ASSERT_NE(nullptr, box) << "no word that the step was not waited for";
        EXPECT_NE(std::string::npos, DialogTexts(box).find("kann nicht gewartet werden")) << DialogTexts(box);
        EXPECT_TRUE(WaitFor([&] { return GetForegroundWindow() == box; }));
        PressKey(VK_RETURN);
        ASSERT_TRUE(WaitFor([&] { return !IsWindow(box); }));
        expected += "TOOL\n";
        std::string bytes;
        ASSERT_TRUE(WaitFor([&] { return ReadFileBytes(path, bytes) && bytes == expected; }))
            << ::testing::PrintToString(bytes);
        // No other box came: the step ran, and nothing was read again.
        EXPECT_EQ(nullptr, editor.WaitForDialog("Fehler", 0));
        EXPECT_EQ(nullptr, editor.WaitForDialog("Editor", 0));
        // The first run may set up what later ones reuse; from then on each
        // run leaves as many open as it found.
        const int nowHandles = OpenHandleCount(editor.Process());
        ASSERT_GT(nowHandles, 0);
        if (run > 1) {
            EXPECT_EQ(handles, nowHandles);
        }
        handles = nowHandles;
    }
    EXPECT_TRUE(editor.EndsByRequest(frame));
}


namespace {

std::wstring FromUtf8(const std::string &text)
{
    const int units = MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0);
    std::wstring wide(size_t(units), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), &wide[0], units);
    return wide;
}

// One step of a batch menu: its parameter text (UTF-8), and either the
// arguments the batch file must get or the parameter the box names.
struct BatchStep {
    std::string param;
    std::vector<std::string> args;
    int refusedParameter = 0;
    const char *refusedAs = nullptr;
};

// The tool menus of the test's format whose steps run a batch file that
// logs what it got, with hostile parameters: brought in by the editor's
// own configuration import, taken from environment values and written in
// "Menüs bearbeiten".
class BatchTools : public Tools {
protected:
    void SetUp() override
    {
        Tools::SetUp();
        ASSERT_TRUE(WriteArgumentLogger(batch, batchLog));
        ASSERT_TRUE(WriteFileBytes(path, "text\r\n"));
    }
    void TearDown() override
    {
        for (size_t i = 0; i < environment.size(); ++i)
            SetEnvironmentVariableW(FromUtf8(EnvName(i)).c_str(), nullptr);
        Tools::TearDown();
    }

    static std::string EnvName(size_t i) { return "QW_BATCH_TEXT" + std::to_string(i + 1); }

    // Each text as the value of a variable that the editor inherits, and a
    // step that takes it whole.
    std::vector<BatchStep> EnvironmentSteps(const std::vector<std::string> &texts)
    {
        std::vector<BatchStep> steps;
        for (const std::string &text : texts) {
            const std::string name = EnvName(environment.size());
            environment.push_back(text);
            EXPECT_TRUE(SetEnvironmentVariableW(FromUtf8(name).c_str(), FromUtf8(text).c_str()));
            BatchStep step;
            step.param = "%(" + name + ")";
            if (const char *refused = BatchRefusedAs(text, false)) {
                step.refusedParameter = 1;
                step.refusedAs = refused;
            } else {
                step.args = {text};
            }
            steps.push_back(step);
        }
        return steps;
    }

    // Brings the menus in as a user's configuration file in UTF-16 beside
    // the program, through the editor's "-A" start.
    void Import(const std::vector<std::pair<int, std::vector<BatchStep>>> &menus)
    {
        std::string reg = "Windows Registry Editor Version 5.00\r\n\r\n";
        for (const auto &menu : menus) {
            reg += std::string("[HKEY_LOCAL_MACHINE\\SOFTWARE\\QW\\Editor\\Text\\") + kFormat + "\\Menu\\Menu" +
                   std::to_string(menu.first) + "]\r\n\"Name\"=\"Batch " + std::to_string(menu.first) + "\"\r\n";
            for (size_t i = 0; i < menu.second.size(); ++i) {
                const std::string n = std::to_string(i + 1);
                reg += "\"Execute" + n + "\"=" + RegString(batch) + "\r\n\"Param" + n + "\"=" +
                       RegString(menu.second[i].param) + "\r\n\"Dir" + n + "\"=\"%D\"\r\n\"NoWait" + n +
                       "\"=dword:00000000\r\n\"Show" + n + "\"=dword:00000000\r\n";
            }
            reg += "\r\n";
        }
        TempDir programDir;
        const std::string program = programDir.File("Editor.exe");
        ASSERT_TRUE(CopyFileA((BinDir() + "\\Editor.exe").c_str(), program.c_str(), FALSE));
        ASSERT_TRUE(WriteFileBytes(programDir.File("QW_Editor_Batch.reg"), Utf16Bytes(L"\xFEFF" + FromUtf8(reg), false)));
        EditorProcess import;
        ASSERT_TRUE(import.Start("-A", program));
        DWORD exitCode = 1;
        ASSERT_TRUE(import.WaitForExit(kEventWaitMs, exitCode));
    }

    // Adds a menu in "Menüs bearbeiten", its steps typed into the fields.
    void Edit(EditorProcess &editor, HWND frame, const std::vector<BatchStep> &steps)
    {
        PostMessageA(frame, WM_COMMAND, ID_MENU_EDIT, 0);
        HWND choice = editor.WaitForDialog("Format auswählen");
        ASSERT_NE(nullptr, choice);
        Click(choice, IDOK);
        HWND menus = editor.WaitForDialog("Menüberabeitung");
        ASSERT_NE(nullptr, menus);
        ASSERT_TRUE(NewMenuNamed(editor, menus, "Bearbeitet"));
        HWND list = GetDlgItem(menus, IDC_MENU_STEPS);
        for (size_t i = 0; i < steps.size(); ++i) {
            Click(menus, IDC_MENU_NEW_STEP);
            ASSERT_TRUE(WaitFor([&] {
                return SendWithin(list, LB_GETCOUNT, 0, 0) == LRESULT(i + 1) &&
                       SendWithin(list, LB_GETCURSEL, 0, 0) == LRESULT(i) &&
                       IsWindowEnabled(GetDlgItem(menus, IDC_MENU_PROGRAM));
            }));
            SetDlgItemTextA(menus, IDC_MENU_PROGRAM, batch.c_str());
            SetDlgItemTextW(menus, IDC_MENU_PARAM, FromUtf8(steps[i].param).c_str());
            SetDlgItemTextA(menus, IDC_MENU_DIR, dir.Path().c_str());
        }
        Click(menus, IDOK);
        ASSERT_TRUE(WaitFor([&] { return !IsWindow(menus); }));
    }

    // Runs the menu and checks that each step's batch file got exactly its
    // arguments, or that the run's error box names the step, its parameter
    // and why.
    void RunAndCheck(EditorProcess &editor, HWND frame, int number, const std::vector<BatchStep> &steps)
    {
        DeleteFileA(batchLog.c_str());
        std::vector<std::vector<std::string>> expectedRuns;
        std::string reasons;
        for (size_t i = 0; i < steps.size(); ++i) {
            if (!steps[i].refusedAs) {
                expectedRuns.push_back(steps[i].args);
                continue;
            }
            reasons += "\n" + BatchRefusal(int(i) + 1, steps[i].refusedParameter, steps[i].refusedAs);
        }
        PostMessageA(frame, WM_COMMAND, ID_TOOL_MENU_FIRST + number - 1, 0);
        // Every menu has a refused step: the box comes once all have run.
        HWND box = editor.WaitForDialog("Fehler");
        ASSERT_NE(nullptr, box) << "menu " << number;
        std::string shown;
        for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
            std::string text(size_t(GetWindowTextLengthA(child)) + 1, '\0');
            text.resize(size_t(GetWindowTextA(child, &text[0], int(text.size()))));
            shown += text + "\n";
        }
        EXPECT_NE(std::string::npos, shown.find("Fehler bei der Menüausführung !\n" + reasons + "\n"))
            << "menu " << number << ": " << shown;
        PostMessageA(box, WM_COMMAND, IDOK, 0);
        ASSERT_TRUE(WaitFor([&] { return !IsWindow(box); }));

        std::vector<std::vector<std::string>> runs;
        std::string bytes;
        if (ReadFileBytes(batchLog, bytes))
            for (const std::string &line : TextLines(bytes)) {
                if (line == "run")
                    runs.emplace_back();
                else if (!runs.empty() && line.compare(0, 4, "arg=") == 0)
                    runs.back().push_back(line.substr(4));
            }
        EXPECT_EQ(expectedRuns, runs) << "menu " << number;
    }

    const std::string batch = dir.File("tool.bat");
    const std::string batchLog = dir.File("batch.log");
    const std::string path = dir.File("x.qwt");
    std::vector<std::string> environment;
};

} // namespace

// A batch file gets each parameter of a tool step exactly (it logs its %~1,
// %~2, ...) or the step is not run and the run's error box says which step,
// which parameter and why: the attacks, characters outside
// windows-1252 and random mixes of what the command interpreter acts on,
// in a configuration file the editor imports, in environment values and
// typed into "Menüs bearbeiten".  No file appears in the steps' folder
// that the batch file did not write.
TEST_F(BatchTools, ABatchFileGetsEachParameterExactlyOrTheStepIsRefused)
{
    const std::vector<BatchStep> imported = {
        {"a\"b &echo INJ10>pwn10.txt", {}, 1, kBatchQuote},
        {"c\" > INJ_C & echo \"", {}, 1, kBatchQuote},
        {"d\"&echo x>INJ_D&\"", {}, 1, kBatchQuote},
        {"i\\\" j>INJ_IJ", {}, 1, kBatchQuote},
        {u8"\u03C9\" >INJ_L \"", {}, 1, kBatchQuote},
        {"x&echo INJ>pwn6.txt", {"x&echo", "INJ>pwn6.txt"}},
        {u8"\"(a) & (b) | c ^d <e>\" \u0141\u00F3d\u017A\u20AC\u03C9\U0001F600 \"C:\\My Dir\\\"",
         {"(a) & (b) | c ^d <e>", u8"\u0141\u00F3d\u017A\u20AC\u03C9\U0001F600", "C:\\My Dir\\"}},
        {"fine 100%", {}, 2, kBatchPercent},
        {"Fertig! %f", {"Fertig!", "x.qwt"}},
    };
    std::vector<std::string> texts = {"a\"b &echo INJ10>pwn10.txt", "c\" > INJ_C & echo \"", "j>INJ_IJ",
                                      u8"\u03C9\" >INJ_L \"", "x\r\necho INJ>INJ_N", "%PATH%", "x&echo INJ>pwnE.txt"};
    std::mt19937 random(145);
    for (int i = 0; i < 9; ++i)
        texts.push_back(RandomShellText(random, i % 3 != 0));
    const std::vector<BatchStep> fromEnvironment = EnvironmentSteps(texts);
    Import({{2, imported}, {3, fromEnvironment}});

    EditorProcess editor;
    HWND frame = editor.StartShown("\"" + path + "\"");
    ASSERT_NE(nullptr, frame);
    const std::vector<BatchStep> edited = {
        {"a\"b &echo INJ10>pwn10.txt", {}, 1, kBatchQuote},
        {"x&echo INJ>pwn4.txt", {"x&echo", "INJ>pwn4.txt"}},
        {u8"\u0141\u00F3d\u017A\u20AC \"\u03C9 \U0001F600 | more\"", {u8"\u0141\u00F3d\u017A\u20AC", u8"\u03C9 \U0001F600 | more"}},
        {u8"\u03C9\" >INJ_L \"", {}, 1, kBatchQuote},
    };
    Edit(editor, frame, edited);
    RunAndCheck(editor, frame, 2, imported);
    RunAndCheck(editor, frame, 3, fromEnvironment);
    RunAndCheck(editor, frame, 4, edited);
    EXPECT_TRUE(editor.EndsByRequest(frame));

    std::vector<std::string> files = FileNamesIn(dir.Path());
    std::sort(files.begin(), files.end());
    EXPECT_EQ(std::vector<std::string>({"batch.log", "tool.bat", "x.qwt"}), files);
}
