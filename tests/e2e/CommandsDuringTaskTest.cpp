// Commands that another program sends the editor's window or its view while
// a task of the editor holds the text (a dialog, a tool menu's run with its
// waited steps and boxes) run only once that task has ended, in the order
// they came and as from the menu: nothing is closed, saved or changed under
// the task, and the editor lives on.  The print job is in PrintToPdfTest.
#include "tests/e2e/EditorProcess.h"
#include "tests/e2e/FormatSetup.h"
#include "tests/e2e/HeldCommands.h"
#include "tests/e2e/KeyInput.h"
#include "tests/e2e/MenuInput.h"
#include "tests/e2e/ToolbarInput.h"

#include "Editor/Messages/RequestCodes.h"
#include "Editor/View/AnsiView.h"
#include "Editor/resource.h"
#include "Framework/AfxRes.h"

#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace qwtest;

namespace {

const char kText[] = "alpha\r\nbeta\r\ngamma\r\n";

// Waits while held commands run for `ran` to hold, which is told the caret's
// cell: each held "Einfügen" moves the caret one column on, so the wait
// fails only when the caret stood still for a whole bound, however long
// they all take.
bool WaitWhileHeldPastesRun(HWND view, const std::function<bool(LRESULT caret)> &ran)
{
    LRESULT caret = -1;
    return WaitForProgress([&](long long &progress) {
        bool answered = false;
        const LRESULT now = SendWithin(view, WM_VIEW_REQUEST, VIEWREQ_GETCURSOR, 0, &answered);
        if (answered)
            caret = now;
        progress = caret;
        return ran(caret);
    });
}

// The window a test sends its commands to.
struct Target {
    const char *name;
    bool view; // the view (child 0xE900), else the main window
};
const Target kTargets[] = {{"main window", false}, {"view", true}};

HWND TargetWindow(HWND frame, const Target &target)
{
    return target.view ? GetDlgItem(frame, AFX_IDW_PANE_FIRST) : frame;
}

} // namespace

TEST(CommandDuringTask, CommandsSentUnderADialogRunOnceItIsClosed)
{
    for (const Target &target : kTargets) {
        SCOPED_TRACE(target.name);
        TempDir dir;
        const std::string path = dir.File("a.txt");
        ASSERT_TRUE(WriteFileBytes(path, kText));
        EditorProcess editor;
        HWND frame = editor.StartShown("\"" + path + "\"");
        ASSERT_NE(nullptr, frame);
        ASSERT_TRUE(PrepareForHeldCommands(GetDlgItem(frame, AFX_IDW_PANE_FIRST)));

        PostMessageA(frame, WM_COMMAND, ID_VIEW_OPTIONS, 0);
        HWND dialog = editor.WaitForDialog("Konfiguration");
        ASSERT_NE(nullptr, dialog);
        SendHeldCommands(TargetWindow(frame, target));
        ExpectNoHeldCommandRan(editor, frame, path, kText);
        ASSERT_TRUE(IsWindow(dialog)) << "the dialog went";

        PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
        ASSERT_TRUE(WaitFor([&] { return !IsWindow(dialog); }));
        ExpectHeldCommandsRanAsFromTheMenu(editor, frame, path, kText);
    }
}

// A tool menu's run holds the text from its first step to its last: the
// commands wait through a step's program, the reload after it, the steps
// after it and the box that ends the run.
TEST(CommandDuringTask, CommandsSentDuringAWaitedToolStepRunOnceTheRunHasEnded)
{
    const char kFormat[] = "QwE2EHeld";
    const OwnFormat format{kFormat, ".qwh"};
    ASSERT_TRUE(format.Ready());
    const std::string menu = std::string(kFormat) + "\\Menu\\Menu1";
    const std::string reloaded = "delta\r\nepsilon\r\nzeta\r\n";
    const struct {
        const char *name;
        bool reload; // the step reads the file again, and a second step fails
    } runs[] = {{"one step", false}, {"reload and a second step", true}};
    for (const auto &run : runs) {
        for (const Target &target : kTargets) {
            SCOPED_TRACE(std::string(run.name) + ", " + target.name);
            TempDir dir;
            const std::string started = dir.File("started"), release = dir.File("release");
            const std::string path = dir.File("a.qwh");
            ASSERT_TRUE(WriteFileBytes(path, kText));
            if (HKEY key = OpenMachineKey(kFormat, false)) {
                RegDeleteTreeA(key, "Menu");
                RegCloseKey(key);
            }
            ASSERT_TRUE(SetMachineText(menu, "Name", "&Warten"));
            ASSERT_TRUE(SetMachineText(menu, "Execute1", BinDir() + "\\ChildProgram.exe"));
            ASSERT_TRUE(SetMachineText(menu, "Param1", "wait \"" + started + "\" \"" + release + "\""));
            ASSERT_TRUE(SetMachineNumber(menu, "NoWait1", 0));
            if (run.reload) {
                ASSERT_TRUE(SetMachineNumber(menu, "Reload1", 1));
                // A program that is not there: the run ends with its error box.
                ASSERT_TRUE(SetMachineText(menu, "Execute2", dir.File("missing.exe")));
                ASSERT_TRUE(SetMachineNumber(menu, "NoWait2", 0));
            }

            EditorProcess editor;
            HWND frame = editor.StartShown("\"" + path + "\"");
            ASSERT_NE(nullptr, frame);
            ASSERT_TRUE(PrepareForHeldCommands(GetDlgItem(frame, AFX_IDW_PANE_FIRST)));
            PostMessageA(frame, WM_COMMAND, ID_TOOL_MENU_FIRST, 0);
            std::string bytes;
            ASSERT_TRUE(WaitFor([&] { return ReadFileBytes(started, bytes); })) << "the step did not start";

            SendHeldCommands(TargetWindow(frame, target));
            ExpectNoHeldCommandRan(editor, frame, path, kText);

            // With a reload the tool changes the file, which the reload reads.
            const std::string &after = run.reload ? reloaded : kText;
            if (run.reload) {
                ASSERT_TRUE(WriteFileBytes(path, after));
            }
            ASSERT_TRUE(WriteFileBytes(release, ""));
            if (run.reload) {
                HWND error = editor.WaitForDialog("Fehler");
                ASSERT_NE(nullptr, error) << "the second step did not fail";
                ExpectNoHeldCommandRan(editor, frame, path, after);
                PostMessageA(error, WM_COMMAND, IDOK, 0);
                ASSERT_TRUE(WaitFor([&] { return !IsWindow(error); }));
            }
            ExpectHeldCommandsRanAsFromTheMenu(editor, frame, path, after);
        }
    }
}

// Many commands held under a dialog run one at a time once it is closed,
// and the editor answers what is sent to it between two of them.  No more
// than 1,000 are held: those beyond are dropped.  The exit request under
// the dialog does nothing, and its answer says so.
TEST(CommandDuringTask, HeldCommandsRunWhileTheEditorAnswersUpToTheirBound)
{
    const int kBound = 1000;
    TempDir dir;
    const std::string path = dir.File("a.txt"), other = dir.File("b.txt");
    ASSERT_TRUE(WriteFileBytes(path, "\r\n"));
    ASSERT_TRUE(WriteFileBytes(other, "b\r\n"));
    EditorProcess editor;
    HWND frame = editor.StartShown("\"" + path + "\"");
    ASSERT_NE(nullptr, frame);
    HWND view = GetDlgItem(frame, AFX_IDW_PANE_FIRST);
    ASSERT_TRUE(PutClipboardText("x"));

    PostMessageA(frame, WM_COMMAND, ID_VIEW_OPTIONS, 0);
    HWND dialog = editor.WaitForDialog("Konfiguration");
    ASSERT_NE(nullptr, dialog);
    bool answered = false;
    EXPECT_EQ(0, SendWithin(frame, WM_EDITOR_REQUEST, EDITOR_REQUEST_EXIT, 0, &answered));
    EXPECT_TRUE(answered);
    // Each "Einfügen" moves the caret one column on: the caret counts the
    // commands that ran.
    for (int i = 0; i < kBound + 10; ++i) {
        SendWithin(frame, WM_COMMAND, ID_EDIT_PASTE, 0, &answered);
        ASSERT_TRUE(answered) << "command " << i;
    }
    EXPECT_EQ(0, SendWithin(view, WM_VIEW_REQUEST, VIEWREQ_GETCURSOR, 0));

    PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(dialog); }));
    const LRESULT caret = SendWithin(view, WM_VIEW_REQUEST, VIEWREQ_GETCURSOR, 0, &answered);
    ASSERT_TRUE(answered);
    EXPECT_LT(LOWORD(caret), kBound) << "the editor answered only once every held command had run";
    // What comes while held commands still wait does not overtake them: an
    // open request is refused (they came for the text that is open), and a
    // command ("Speichern") runs after them.
    const std::string name = other + '\0';
    const bool openRefused = SendCopyData(frame, COPYDATA_OPEN_FILE, name.data(), static_cast<DWORD>(name.size())) == 0;
    const bool heldWaited = LOWORD(SendWithin(view, WM_VIEW_REQUEST, VIEWREQ_GETCURSOR, 0)) < kBound;
    EXPECT_TRUE(openRefused || !heldWaited) << "an open request was served before the commands held before it";
    PostMessageA(frame, WM_COMMAND, ID_FILE_SAVE, 0);
    const auto lastRan = [&](LRESULT caret) { return caret == kBound; };
    EXPECT_TRUE(WaitWhileHeldPastesRun(view, lastRan)) << "the held commands stopped before the last";
    std::string saved;
    EXPECT_TRUE(WaitFor([&] { return ReadFileBytes(path, saved) && saved == std::string(kBound, 'x') + "\r\n"; }))
        << "the save ran before the commands held before it: " << saved.size() << " bytes saved";
    // A posted request is taken between two held commands: once as many
    // were answered as were dropped, every command held beyond the bound
    // would have run.
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(RequestPath(frame, true).received);
    EXPECT_EQ(std::string(kBound, 'x') + "\r\n", SaveOver(frame, path));
    EXPECT_TRUE(editor.EndsByRequest(frame));
}

// The bound is for other programs' commands: the user's command that comes
// once the dialog has closed, while 1,000 of theirs still wait and more of
// theirs keep coming, is held behind those that came before it and runs,
// however the user gives it: a shortcut key ("Speichern" by Ctrl+S), a click
// on a toolbar button ("Speichern", whose bar posts its command) or a pick
// in the view's context menu ("Einstellungen").
TEST(CommandDuringTask, UsersCommandIsHeldBeyondTheBoundWhileOtherProgramsFillIt)
{
    const int kBound = 1000;
    const WPARAM kNoCommand = 0x7FFE; // no window of the editor handles it
    enum By { kKey, kToolbarButton, kContextMenu };
    const struct Way {
        const char *name;
        By by;
        bool saves; // "Speichern"; else "Einstellungen", which opens its dialog
    } ways[] = {{"Ctrl+S", kKey, true}, {"toolbar's Speichern", kToolbarButton, true},
                {"context menu's Einstellungen", kContextMenu, false}};
    for (const Way &way : ways) {
        SCOPED_TRACE(way.name);
        TempDir dir;
        const std::string path = dir.File("a.txt");
        ASSERT_TRUE(WriteFileBytes(path, "\r\n"));
        EditorProcess editor;
        HWND frame = editor.StartInFront("\"" + path + "\"");
        ASSERT_NE(nullptr, frame);
        HWND view = GetDlgItem(frame, AFX_IDW_PANE_FIRST);
        HWND toolbar = ToolbarOf(frame);
        ASSERT_NE(nullptr, toolbar);
        ASSERT_TRUE(PutClipboardText("x"));
        // A change to save first: the bar shows "Speichern" enabled once it
        // has been told in idle time, which does not come while held
        // commands run.
        SendWithin(frame, WM_COMMAND, ID_EDIT_PASTE, 0);
        ASSERT_TRUE(WaitFor([&] { return ToolbarButtonEnabled(toolbar, ID_FILE_SAVE); }));

        PostMessageA(frame, WM_COMMAND, ID_VIEW_OPTIONS, 0);
        HWND dialog = editor.WaitForDialog("Konfiguration");
        ASSERT_NE(nullptr, dialog);
        bool answered = false;
        for (int i = 0; i < kBound; ++i) {
            SendWithin(frame, WM_COMMAND, ID_EDIT_PASTE, 0, &answered);
            ASSERT_TRUE(answered) << "command " << i;
        }
        // Another program sends commands that do nothing, one of them
        // waiting whenever the editor looks at its queue: each held command
        // that runs makes room for one of theirs, and the bound is full
        // when the user's command comes.  (Posted ones would not keep it
        // full then: the editor takes one posted message after each command
        // it runs, so the user's command, taken in place of one of theirs,
        // would always find room.)
        CommandStream others(frame, kNoCommand);
        PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
        ASSERT_TRUE(WaitFor([&] { return !IsWindow(dialog) && GetForegroundWindow() == frame; }));
        const FileStamp before = FileStampOf(path);
        const std::string expected = std::string(1 + kBound, 'x') + "\r\n";
        if (way.by == kKey) {
            PressChord(VK_CONTROL, 'S');
        } else if (way.by == kToolbarButton) {
            const RECT button = ToolbarButtonRect(editor.Process(), toolbar, ID_FILE_SAVE);
            ASSERT_FALSE(IsRectEmpty(&button));
            POINT centre = {(button.left + button.right) / 2, (button.top + button.bottom) / 2};
            ClientToScreen(toolbar, &centre);
            SendMouse(centre, 0);
            SendMouse(centre, MOUSEEVENTF_LEFTDOWN);
            SendMouse(centre, MOUSEEVENTF_LEFTUP);
        } else {
            RightClickCell(view, 0, 1);
            ASSERT_TRUE(ChooseMenuItem(editor, 6)) << "no context menu";
        }
        // Each held "Einfügen" moves the caret on: the wait lasts as long as
        // they run, and the user's command comes after every one of them.
        std::string saved;
        HWND options = nullptr;
        const auto userCommandRan = [&](LRESULT) {
            if (way.saves)
                return !(FileStampOf(path) == before) && ReadFileBytes(path, saved) && saved == expected;
            options = editor.DialogOtherThan(nullptr, "Konfiguration");
            return options != nullptr;
        };
        EXPECT_TRUE(WaitWhileHeldPastesRun(view, userCommandRan))
            << "the user's command did not run after the commands held before it: " << saved.size()
            << " bytes saved";
        others.Stop();
        if (way.saves) {
            EXPECT_TRUE(saved == expected ? editor.EndsByRequest(frame) : editor.EndsGivingUpTheChanges(frame));
        } else if (options) {
            EXPECT_EQ(LPARAM(1 + kBound), SendWithin(view, WM_VIEW_REQUEST, VIEWREQ_GETCURSOR, 0))
                << "the dialog came before the commands held before it had run";
            PostMessageA(options, WM_COMMAND, IDCANCEL, 0);
            ASSERT_TRUE(WaitFor([&] { return !IsWindow(options); }));
            EXPECT_TRUE(editor.EndsGivingUpTheChanges(frame));
        }
    }
}
