// The end of the Windows session, as the system's own program for it
// (Wine's wineboot --end-session) brings it to the running editor: with
// unsaved text the editor asks whether to save it, "Abbrechen" and a save
// that fails keep the session (and the editor with its text), "Ja" saves
// and ends, and with nothing unsaved the editor ends at once, as a close
// ends it.
//
// The session's end reaches every program of the Wine prefix that has a
// window, and ends those that agree: this program runs on its own (its own
// prefix, as every test program) and must have no window when it sends
// the session's end, or it would be ended with the editor.
#include "tests/e2e/EditorProcess.h"
#include "tests/e2e/FormatSetup.h"

#include "Editor/Messages/RequestCodes.h"
#include "Editor/View/AnsiView.h"
#include "Editor/resource.h"
#include "Framework/AfxRes.h"

#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <tuple>
#include <vector>

using namespace qwtest;

namespace {

const char kBoxTitle[] = "Editor";
const char kSettingsKey[] = "Software\\QW\\Editor\\Settings";

BOOL CALLBACK CountOwnWindow(HWND hwnd, LPARAM param)
{
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    if (pid == GetCurrentProcessId())
        ++*reinterpret_cast<int *>(param);
    return TRUE;
}

// The top-level windows of this program (hidden ones too).
int OwnTopLevelWindows()
{
    int count = 0;
    EnumWindows(CountOwnWindow, reinterpret_cast<LPARAM>(&count));
    return count;
}

// Wine's end of the session, run as a Windows program of the prefix: it
// asks every program with a window whether the session may end and, when
// all agree, ends them.
class SessionEnd {
public:
    ~SessionEnd()
    {
        if (m_info.hProcess) {
            if (WaitForSingleObject(m_info.hProcess, 0) == WAIT_TIMEOUT)
                TerminateProcess(m_info.hProcess, 255);
            CloseHandle(m_info.hProcess);
            CloseHandle(m_info.hThread);
        }
    }
    // False when it did not start.
    bool Start()
    {
        char commandLine[] = "wineboot.exe --end-session";
        STARTUPINFOA startup = {};
        startup.cb = sizeof startup;
        return CreateProcessA(nullptr, commandLine, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                              &m_info) != 0;
    }
    bool Running() const { return WaitForSingleObject(m_info.hProcess, 0) == WAIT_TIMEOUT; }
    // Waits (bounded) for its end: exit code 0 when the session ended, else
    // another (a program refused).
    bool WaitForEnd(DWORD &exitCode)
    {
        return WaitFor([&] { return !Running(); }) && GetExitCodeProcess(m_info.hProcess, &exitCode);
    }

private:
    PROCESS_INFORMATION m_info = {};
};

// The stored toolbar look; `missing` when none is stored.
DWORD FlatMode(DWORD missing)
{
    DWORD flat = 0, size = sizeof flat;
    if (RegGetValueA(HKEY_CURRENT_USER, kSettingsKey, "FlatMode", RRF_RT_REG_DWORD, nullptr, &flat, &size) !=
        ERROR_SUCCESS)
        return missing;
    return flat;
}

void Type(HWND view, const std::string &keys)
{
    for (char c : keys)
        SendWithin(view, WM_CHAR, static_cast<unsigned char>(c), 1);
}

std::string BoxText(HWND box)
{
    char text[1024] = {};
    GetDlgItemTextA(box, 0xFFFF, text, sizeof text);
    return text;
}

// Presses a button of the box as a click does, and waits for the box to go.
// Not through the keyboard: while the editor asks, Wine's program shows a
// window of its own after a few seconds ("waiting for the program"), which
// may take the keys.
bool Press(HWND box, int button)
{
    HWND control = GetDlgItem(box, button);
    if (!control)
        return false;
    PostMessageA(control, BM_CLICK, 0, 0);
    return WaitFor([&] { return !IsWindow(box); });
}

// A test that sends the session's end: only where Wine's program for it
// is, and only while this program has no window.
class SessionEndTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char wineboot[MAX_PATH];
        if (!SearchPathA(nullptr, "wineboot.exe", nullptr, MAX_PATH, wineboot, nullptr))
            GTEST_SKIP() << "no wineboot.exe: Windows ends its sessions only for real";
        // A window of this program would get the session's end too, and
        // the program would be ended with the editor.
        ASSERT_EQ(OwnTopLevelWindows(), 0);
    }
};

// One editor with a file, and the session's end sent to it.
class EndSession : public SessionEndTest {
protected:
    void SetUp() override
    {
        SessionEndTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        path = dir.File("a.txt");
        ASSERT_TRUE(WriteFileBytes(path, "alt\r\n"));
        frame = editor.StartShown("\"" + path + "\"");
        ASSERT_NE(frame, nullptr);
        view = GetDlgItem(frame, AFX_IDW_PANE_FIRST);
        ASSERT_NE(view, nullptr);
    }

    // The editor's save question while the session's end waits for it.
    HWND WaitForQuestion(const SessionEnd &end)
    {
        HWND box = nullptr;
        WaitFor([&] {
            box = editor.WaitForDialog(kBoxTitle, 0);
            return box || !end.Running();
        });
        if (!box)
            ADD_FAILURE() << "no question of the editor came while the session ended\n" << editor.Report();
        if (box && BoxText(box).find("gespeichert") == std::string::npos) {
            ADD_FAILURE() << "another box: " << BoxText(box);
            return nullptr;
        }
        return box;
    }

    bool EditorEnded(DWORD &exitCode) { return editor.WaitForExit(kEventWaitMs, exitCode); }

    TempDir dir;
    std::string path;
    EditorProcess editor;
    HWND frame = nullptr;
    HWND view = nullptr;
};

} // namespace

// "Abbrechen" keeps the session and the editor with its text; asked again,
// "Ja" saves the text and the editor ends.
TEST_F(EndSession, CancelKeepsTheTextAndYesSavesItAndEnds)
{
    Type(view, "UNSAVED ");
    {
        SessionEnd end;
        ASSERT_TRUE(end.Start());
        HWND box = WaitForQuestion(end);
        ASSERT_NE(box, nullptr) << "the session ended without a question";
        EXPECT_NE(BoxText(box).find("a.txt"), std::string::npos) << BoxText(box);
        ASSERT_TRUE(Press(box, IDCANCEL));
        DWORD code = 0;
        ASSERT_TRUE(end.WaitForEnd(code));
        EXPECT_NE(code, 0u) << "the session end went on";
    }
    DWORD exitCode = 0;
    ASSERT_FALSE(editor.WaitForExit(0, exitCode)) << "the editor ended";
    std::string bytes;
    ASSERT_TRUE(ReadFileBytes(path, bytes));
    EXPECT_EQ(bytes, "alt\r\n");

    SessionEnd end;
    ASSERT_TRUE(end.Start());
    HWND box = WaitForQuestion(end);
    ASSERT_NE(box, nullptr) << "the text was not kept as unsaved";
    ASSERT_TRUE(Press(box, IDYES));
    ASSERT_TRUE(EditorEnded(exitCode));
    EXPECT_EQ(exitCode, 0u);
    ASSERT_TRUE(ReadFileBytes(path, bytes));
    EXPECT_EQ(bytes, "UNSAVED alt\r\n");
    DWORD code = 1;
    ASSERT_TRUE(end.WaitForEnd(code));
    EXPECT_EQ(code, 0u);
}

// With nothing unsaved the editor agrees without a question and ends as a
// close ends it: the frame's settings are written.
TEST_F(EndSession, NothingUnsavedEndsAtOnceAndKeepsTheSettings)
{
    // The flat toolbar (the look of a first start) changes to its other
    // look, which a close writes.
    const DWORD changed = FlatMode(1) ? 0 : 1;
    SendWithin(frame, WM_COMMAND, ID_VIEW_FLAT_TOOLBAR, 0);

    SessionEnd end;
    ASSERT_TRUE(end.Start());
    bool asked = false;
    DWORD exitCode = 1;
    ASSERT_TRUE(WaitFor([&] {
        asked = asked || editor.WaitForDialog(kBoxTitle, 0) != nullptr;
        return editor.WaitForExit(0, exitCode);
    }));
    EXPECT_FALSE(asked);
    EXPECT_EQ(exitCode, 0u);
    DWORD code = 1;
    ASSERT_TRUE(end.WaitForEnd(code));
    EXPECT_EQ(code, 0u);
    EXPECT_EQ(FlatMode(2), changed);
}

// Where the system lets a program run on after its answer (wineboot ends
// it at once), the editor answers the session's end first, having closed
// as a close does, and then, with nothing to end it, ends on its own with
// the code of a close.
TEST_F(EndSession, AnswersTheEndFirstThenEndsOnItsOwn)
{
    const DWORD changed = FlatMode(1) ? 0 : 1;
    SendWithin(frame, WM_COMMAND, ID_VIEW_FLAT_TOOLBAR, 0);
    bool answered = false;
    EXPECT_EQ(SendWithin(frame, WM_QUERYENDSESSION, 0, 0, &answered), TRUE);
    ASSERT_TRUE(answered);
    SendWithin(frame, WM_ENDSESSION, TRUE, 0, &answered);
    EXPECT_TRUE(answered) << "the editor ended before it answered";
    DWORD exitCode = 1;
    ASSERT_TRUE(EditorEnded(exitCode)) << "the editor stayed";
    EXPECT_EQ(exitCode, 0u);
    EXPECT_EQ(FlatMode(2), changed);
}

// A save that fails keeps the session: the editor says why and stays with
// its text.
TEST_F(EndSession, FailedSaveKeepsTheSession)
{
    Type(view, "UNSAVED ");
    // Another program holds the file open and lets no one else open it.
    HANDLE held = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    SessionEnd end;
    ASSERT_TRUE(end.Start());
    HWND box = WaitForQuestion(end);
    ASSERT_NE(box, nullptr) << "the session ended without a question";
    ASSERT_TRUE(Press(box, IDYES));
    HWND report = nullptr;
    WaitFor([&] {
        report = editor.WaitForDialog(kBoxTitle, 0);
        return report || !end.Running();
    });
    ASSERT_NE(report, nullptr) << "the failed save was not reported\n" << editor.Report();
    EXPECT_NE(BoxText(report).find("a.txt"), std::string::npos) << BoxText(report);
    ASSERT_TRUE(Press(report, IDOK));
    DWORD code = 0;
    ASSERT_TRUE(end.WaitForEnd(code));
    EXPECT_NE(code, 0u) << "the session end went on";
    CloseHandle(held);
    DWORD exitCode = 0;
    EXPECT_FALSE(editor.WaitForExit(0, exitCode)) << "the editor ended";
    std::string bytes;
    ASSERT_TRUE(ReadFileBytes(path, bytes));
    EXPECT_EQ(bytes, "alt\r\n");
}

// While a dialog of the editor is open, the session is kept, with no
// question over the dialog, which stays.
TEST_F(EndSession, OpenDialogKeepsTheSession)
{
    Type(view, "UNSAVED ");
    PostMessageA(frame, WM_COMMAND, ID_APP_ABOUT, 0);
    HWND about = editor.WaitForDialog("Info über Editor");
    ASSERT_NE(about, nullptr);
    SessionEnd end;
    ASSERT_TRUE(end.Start());
    bool asked = false;
    ASSERT_TRUE(WaitFor([&] {
        asked = asked || editor.WaitForDialog(kBoxTitle, 0) != nullptr;
        return !end.Running();
    }));
    EXPECT_FALSE(asked);
    DWORD code = 0;
    ASSERT_TRUE(end.WaitForEnd(code));
    EXPECT_NE(code, 0u) << "the session end went on";
    DWORD exitCode = 0;
    ASSERT_FALSE(editor.WaitForExit(0, exitCode)) << "the editor ended";
    EXPECT_TRUE(IsWindow(about));
    EXPECT_TRUE(Press(about, IDOK));
}

// While the editor waits for a tool's program, the end of the session is
// refused without a question (its question would run the editor's own work
// in the middle of the wait), and an end that comes without being asked
// (WM_ENDSESSION alone, as when the session ends by force) closes nothing:
// the text stays as it was, unsaved, and once the step has ended the
// editor works on with it.
TEST_F(SessionEndTest, AWaitedToolStepKeepsTheSessionAndTheText)
{
    TempDir dir;
    const OwnFormat format("QwE2EEndSessionStep", ".qwe");
    ASSERT_TRUE(format.Ready());
    const std::string started = dir.File("started"), release = dir.File("release");
    const std::string menu = "QwE2EEndSessionStep\\Menu\\Menu1";
    ASSERT_TRUE(format.SetLoggingMenu(1, "&Warten", dir.File("log.txt"), ""));
    ASSERT_TRUE(SetMachineText(menu, "Param1", "wait \"" + started + "\" \"" + release + "\""));
    ASSERT_TRUE(SetMachineNumber(menu, "NoSave1", 1));
    const std::string path = dir.File("a.qwe");
    ASSERT_TRUE(WriteFileBytes(path, "alt\r\n"));
    EditorProcess editor;
    HWND frame = editor.StartShown("\"" + path + "\"");
    ASSERT_NE(frame, nullptr);
    Type(GetDlgItem(frame, AFX_IDW_PANE_FIRST), "UNSAVED ");
    PostMessageA(frame, WM_COMMAND, ID_TOOL_MENU_FIRST, 0);
    std::string bytes;
    ASSERT_TRUE(WaitFor([&] { return ReadFileBytes(started, bytes); })) << "the step did not start";

    {
        SessionEnd end;
        ASSERT_TRUE(end.Start());
        bool asked = false;
        ASSERT_TRUE(WaitFor([&] {
            asked = asked || editor.DialogOtherThan(nullptr) != nullptr;
            return !end.Running();
        })) << "the session's end still waits for the editor";
        EXPECT_FALSE(asked);
        DWORD code = 0;
        ASSERT_TRUE(end.WaitForEnd(code));
        EXPECT_NE(code, 0u) << "the session end went on";
    }
    bool answered = false;
    SendWithin(frame, WM_ENDSESSION, TRUE, 0, &answered);
    EXPECT_TRUE(answered) << "the editor did not answer the end during the step";
    DWORD exitCode = 0;
    EXPECT_FALSE(editor.WaitForExit(0, exitCode)) << "the editor ended";
    ASSERT_TRUE(IsWindow(frame)) << "the window closed under the step";

    // A command sent during the step runs once it has ended: "Alles
    // markieren" leaves the caret where the typing put it until then, and
    // its move shows that the step is over (the view answers what is sent
    // to it meanwhile).
    HWND view = GetDlgItem(frame, AFX_IDW_PANE_FIRST);
    const LRESULT typed = SendWithin(view, WM_VIEW_REQUEST, VIEWREQ_GETCURSOR, 0);
    SendWithin(frame, WM_COMMAND, ID_EDIT_SELECT_ALL, 0);
    EXPECT_EQ(typed, SendWithin(view, WM_VIEW_REQUEST, VIEWREQ_GETCURSOR, 0)) << "the command ran during the step";
    ASSERT_TRUE(WriteFileBytes(release, ""));
    EXPECT_TRUE(WaitFor([&] { return SendWithin(view, WM_VIEW_REQUEST, VIEWREQ_GETCURSOR, 0) != typed; }))
        << "the command did not run after the step";
    EXPECT_EQ("UNSAVED alt\r\n", CopiedText(frame));
    ASSERT_TRUE(ReadFileBytes(path, bytes));
    EXPECT_EQ(bytes, "alt\r\n");
    EXPECT_TRUE(editor.EndsGivingUpTheChanges(frame));
}

// ---------------------------------------------------------------------------
// Several programs: the session's end asks them one after the other, each
// only once the one before has answered both of its messages.  A program
// that ends before the system has the answers of all its windows leaves
// answers due, which Wine's wineboot then takes for the next program's.

namespace {

enum class Kind { Editor, Notepad };

struct ProgramPlan {
    Kind kind;
    bool unsaved; // "UNSAVED " typed at the start of its text
};

// Two programs in the order they start (the test runs each case in the
// other order too), and the buttons that answer the questions in the order
// they come.
struct SessionCase {
    const char *name;
    ProgramPlan programs[2];
    std::vector<int> answers;
};

const SessionCase kSessionCases[] = {
    {"UnchangedEditorAndUnsavedEditor", {{Kind::Editor, false}, {Kind::Editor, true}}, {IDYES}},
    {"TwoUnsavedEditors", {{Kind::Editor, true}, {Kind::Editor, true}}, {IDYES, IDCANCEL}},
    {"UnsavedEditorNotSavedAndUnchangedEditor", {{Kind::Editor, true}, {Kind::Editor, false}}, {IDNO}},
    {"UnchangedEditorAndNotepad", {{Kind::Editor, false}, {Kind::Notepad, true}}, {IDYES}},
    {"UnsavedEditorAndNotepad", {{Kind::Editor, true}, {Kind::Notepad, true}}, {IDYES, IDCANCEL}},
};

const char kOldText[] = "alt\r\n";
const char kTyped[] = "UNSAVED ";

std::string NotepadPath()
{
    char folder[MAX_PATH] = {};
    const UINT length = GetSystemDirectoryA(folder, MAX_PATH);
    return length && length < MAX_PATH ? std::string(folder) + "\\notepad.exe" : std::string();
}

// One program of the session with its own file.
struct SessionProgram {
    Kind kind = Kind::Editor;
    std::string path;
    EditorProcess process;
    HWND main = nullptr;
    HWND input = nullptr; // the window that takes the typing
    int answer = 0;       // the button that answered its question; 0: not asked

    bool Start(const ProgramPlan &plan, const std::string &file)
    {
        kind = plan.kind;
        path = file;
        if (!WriteFileBytes(path, kOldText))
            return false;
        const std::string argument = "\"" + path + "\"";
        if (!process.Start(argument, kind == Kind::Notepad ? NotepadPath() : std::string()))
            return false;
        main = process.WaitForMainWindow();
        if (!main)
            return false;
        input = kind == Kind::Notepad ? FindWindowExA(main, nullptr, "Edit", nullptr)
                                      : GetDlgItem(main, AFX_IDW_PANE_FIRST);
        if (!input || !plan.unsaved)
            return input != nullptr;
        // The typing goes before the old text in both programs.
        if (kind == Kind::Notepad)
            SendWithin(input, EM_SETSEL, 0, 0);
        Type(input, kTyped);
        return true;
    }

    // Its question whether to save, when one is open: a box with "Ja".
    HWND Question() const
    {
        HWND box = process.DialogOtherThan(nullptr);
        return box && GetDlgItem(box, IDYES) ? box : nullptr;
    }

    bool Running() const { return WaitForSingleObject(process.Process(), 0) == WAIT_TIMEOUT; }

    // The whole text the program shows.
    std::string ShownText() const
    {
        if (kind == Kind::Editor)
            return CopiedText(main);
        char text[256] = {};
        DWORD_PTR length = 0;
        if (!SendMessageTimeoutA(input, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text), SMTO_NORMAL,
                                 kEventWaitMs, &length))
            return "<no answer>";
        return std::string(text, length);
    }
};

class SessionOfTwo : public SessionEndTest, public ::testing::WithParamInterface<std::tuple<SessionCase, bool>> {
protected:
    TempDir dir;
    SessionProgram programs[2];
};

std::string SessionCaseName(const ::testing::TestParamInfo<std::tuple<SessionCase, bool>> &info)
{
    return std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) ? "_Reversed" : "");
}

} // namespace

// Every program with unsaved text asks, in turn; "Ja" saves exactly its
// text, "Nein" leaves the file, "Abbrechen" keeps the program with its text
// and the session; a program with nothing unsaved asks nothing.  Once the
// last question is answered the session's end is over without waiting on
// any program, and the editors it ended are gone with the code of a close.
TEST_P(SessionOfTwo, AsksEveryUnsavedProgramInTurn)
{
    const SessionCase &session = std::get<0>(GetParam());
    const bool reversed = std::get<1>(GetParam());
    const char *const files[2] = {"a.txt", "b.txt"};
    for (int i = 0; i < 2; ++i) {
        const ProgramPlan &plan = session.programs[reversed ? 1 - i : i];
        ASSERT_TRUE(programs[i].Start(plan, dir.File(files[i]))) << "program " << i << " did not start";
    }

    SessionEnd end;
    ASSERT_TRUE(end.Start());
    bool cancelled = false;
    for (size_t n = 0; n < session.answers.size(); ++n) {
        SessionProgram *asking = nullptr;
        HWND box = nullptr;
        WaitFor([&] {
            for (SessionProgram &program : programs) {
                if (!program.answer && (box = program.Question()) != nullptr) {
                    asking = &program;
                    return true;
                }
            }
            return !end.Running();
        });
        ASSERT_NE(asking, nullptr) << "question " << n + 1 << " did not come";
        ASSERT_TRUE(Press(box, session.answers[n]));
        asking->answer = session.answers[n];
        cancelled = cancelled || asking->answer == IDCANCEL;
    }
    DWORD code = 0;
    ASSERT_TRUE(end.WaitForEnd(code)) << "the session's end still waits";
    EXPECT_EQ(code == 0, !cancelled) << "exit code " << code;

    for (int i = 0; i < 2; ++i) {
        SessionProgram &program = programs[i];
        const ProgramPlan &plan = session.programs[reversed ? 1 - i : i];
        SCOPED_TRACE("program " + std::to_string(i) + " (" + program.path + ")");
        EXPECT_EQ(program.answer != 0, plan.unsaved) << "asked: " << program.answer;
        if (program.Running()) {
            EXPECT_EQ(program.Question(), nullptr) << "a question is still open";
        }
        std::string bytes;
        ASSERT_TRUE(ReadFileBytes(program.path, bytes));
        EXPECT_EQ(bytes, program.answer == IDYES ? std::string(kTyped) + kOldText : std::string(kOldText));
        if (program.answer == IDCANCEL) {
            EXPECT_TRUE(program.Running());
            EXPECT_EQ(program.ShownText(), std::string(kTyped) + kOldText);
        } else if (program.kind == Kind::Editor) {
            DWORD exitCode = 1;
            ASSERT_TRUE(program.process.WaitForExit(kEventWaitMs, exitCode)) << "the editor stayed";
            EXPECT_EQ(exitCode, 0u);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(BothStartOrders, SessionOfTwo,
                         ::testing::Combine(::testing::ValuesIn(kSessionCases), ::testing::Bool()),
                         SessionCaseName);
