// The framework's document/view sample program, started as its own process
// and driven as a user would: commands, keys, the save question.
#include "Framework/AfxRes.h"
#include "tests/Framework/SampleApp/SampleRes.h"
#include "tests/Support/TestSupport.h"

#include <commctrl.h>
#include <commdlg.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

const char kSampleKey[] = "Software\\QW_FwSample";

using qwtest::WindowTextOf;

bool WaitForTitle(HWND hWnd, const std::string &title)
{
    return qwtest::WaitFor([&] { return WindowTextOf(hWnd) == title; });
}

// One run of the sample program.
class SampleProcess {
public:
    explicit SampleProcess(const std::string &arguments)
    {
        std::string command = "\"" + qwtest::BinDir() + "\\FwSampleApp.exe\"";
        if (!arguments.empty())
            command += " " + arguments;
        STARTUPINFOA si;
        ZeroMemory(&si, sizeof(si));
        si.cb = sizeof(si);
        ZeroMemory(&m_pi, sizeof(m_pi));
        if (!CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &m_pi))
            ZeroMemory(&m_pi, sizeof(m_pi));
    }
    ~SampleProcess()
    {
        if (m_pi.hProcess) {
            if (WaitForSingleObject(m_pi.hProcess, 0) == WAIT_TIMEOUT) {
                TerminateProcess(m_pi.hProcess, 1);
                WaitForSingleObject(m_pi.hProcess, 5000);
            }
            CloseHandle(m_pi.hProcess);
            CloseHandle(m_pi.hThread);
        }
    }
    bool Started() const { return m_pi.hProcess != nullptr; }

    // The first visible top-level window of the process whose class is cls
    // (any class when null).
    HWND FindWindowOfClass(const char *cls) const
    {
        Search search = {m_pi.dwProcessId, cls, nullptr};
        EnumWindows(MatchWindow, (LPARAM)&search);
        return search.found;
    }
    HWND WaitForMainWindow()
    {
        HWND found = nullptr;
        qwtest::WaitFor([&] {
            HWND h = FindWindowOfClass(nullptr);
            char name[64] = "";
            if (h)
                GetClassNameA(h, name, sizeof(name));
            found = h && std::string(name).rfind("QwFw:", 0) == 0 ? h : nullptr;
            return found != nullptr;
        });
        return found;
    }
    // The main window once it shows the title; null when it does not come.
    HWND WaitForFrame(const std::string &title)
    {
        HWND frame = WaitForMainWindow();
        return frame && WaitForTitle(frame, title) ? frame : nullptr;
    }
    HWND WaitForMessageBox()
    {
        HWND found = nullptr;
        qwtest::WaitFor([&] { return (found = FindWindowOfClass("#32770")) != nullptr; });
        return found;
    }
    bool WaitForExit(DWORD *pExitCode = nullptr)
    {
        if (WaitForSingleObject(m_pi.hProcess, qwtest::kEventWaitMs) != WAIT_OBJECT_0)
            return false;
        if (pExitCode)
            GetExitCodeProcess(m_pi.hProcess, pExitCode);
        return true;
    }

private:
    struct Search {
        DWORD pid;
        const char *cls;
        HWND found;
    };
    static BOOL CALLBACK MatchWindow(HWND hWnd, LPARAM lParam)
    {
        Search *s = (Search *)lParam;
        DWORD pid = 0;
        GetWindowThreadProcessId(hWnd, &pid);
        char name[64] = "";
        GetClassNameA(hWnd, name, sizeof(name));
        if (pid == s->pid && IsWindowVisible(hWnd) && (!s->cls || lstrcmpA(name, s->cls) == 0)) {
            s->found = hWnd;
            return FALSE;
        }
        return TRUE;
    }

    PROCESS_INFORMATION m_pi;
};

// The message text of a message box (the static control of the box).
std::string MessageText(HWND hBox)
{
    for (HWND h = GetWindow(hBox, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) {
        char cls[32] = "";
        GetClassNameA(h, cls, sizeof(cls));
        if (lstrcmpiA(cls, "Static") == 0 && GetWindowTextLengthA(h) > 0)
            return WindowTextOf(h);
    }
    return std::string();
}

void Press(HWND hBox, int nID)
{
    PostMessageA(hBox, WM_COMMAND, MAKEWPARAM(nID, BN_CLICKED), (LPARAM)GetDlgItem(hBox, nID));
}

class SampleAppTest : public ::testing::Test {
protected:
    SampleAppTest() { RegDeleteTreeA(HKEY_CURRENT_USER, kSampleKey); }
    ~SampleAppTest() override { RegDeleteTreeA(HKEY_CURRENT_USER, kSampleKey); }

    qwtest::TempDir dir;
};

bool ButtonEnabled(HWND hFrame, UINT nID)
{
    HWND bar = GetDlgItem(hFrame, AFX_IDW_TOOLBAR);
    return (SendMessageA(bar, TB_GETSTATE, nID, 0) & TBSTATE_ENABLED) != 0;
}

TEST_F(SampleAppTest, OpenModifyAnswerTheSaveQuestionAndSave)
{
    std::string path = dir.File("a.txt");
    ASSERT_TRUE(qwtest::WriteFileBytes(path, "abc"));
    SampleProcess app("\"" + path + "\"");
    ASSERT_TRUE(app.Started());
    HWND frame = app.WaitForFrame("a.txt - Sample");
    ASSERT_NE(nullptr, frame);

    // Menus: a command without a handler is disabled, one with a handler
    // enabled, an update handler's check mark shows.
    EXPECT_EQ((UINT)(MF_GRAYED | MF_DISABLED), SendMessageA(frame, WM_SAMPLE_MENUSTATE, ID_SAMPLE_NOHANDLER, 0) & (MF_GRAYED | MF_DISABLED));
    EXPECT_EQ(0u, SendMessageA(frame, WM_SAMPLE_MENUSTATE, ID_EDIT_APPEND, 0) & MF_GRAYED);
    EXPECT_EQ(0u, SendMessageA(frame, WM_SAMPLE_MENUSTATE, ID_SAMPLE_TOGGLE, 0) & MF_CHECKED);
    SendMessageA(frame, WM_COMMAND, ID_SAMPLE_TOGGLE, 0);
    EXPECT_EQ((UINT)MF_CHECKED, SendMessageA(frame, WM_SAMPLE_MENUSTATE, ID_SAMPLE_TOGGLE, 0) & MF_CHECKED);

    // The accelerator F5 appends an x; the document is now modified.
    HWND view = GetDlgItem(frame, AFX_IDW_PANE_FIRST);
    ASSERT_NE(nullptr, view);
    PostMessageA(view, WM_KEYDOWN, VK_F5, 0x003F0001);

    // Cancel keeps the program and the changes.
    PostMessageA(frame, WM_CLOSE, 0, 0);
    HWND box = app.WaitForMessageBox();
    ASSERT_NE(nullptr, box);
    EXPECT_EQ("Sollen die Änderungen in a.txt gespeichert werden?", MessageText(box));
    Press(box, IDCANCEL);
    ASSERT_TRUE(qwtest::WaitFor([&] { return app.FindWindowOfClass("#32770") == nullptr; }));
    EXPECT_TRUE(IsWindow(frame));

    // Yes saves and ends.
    PostMessageA(frame, WM_CLOSE, 0, 0);
    box = app.WaitForMessageBox();
    ASSERT_NE(nullptr, box);
    Press(box, IDYES);
    DWORD exitCode = 1;
    ASSERT_TRUE(app.WaitForExit(&exitCode));
    EXPECT_EQ(0u, exitCode);
    std::string bytes;
    ASSERT_TRUE(qwtest::ReadFileBytes(path, bytes));
    EXPECT_EQ("abcx", bytes);
}

TEST_F(SampleAppTest, FileNewReusesTheOneDocumentAfterNo)
{
    std::string path = dir.File("b.txt");
    ASSERT_TRUE(qwtest::WriteFileBytes(path, "b"));
    SampleProcess app("\"" + path + "\"");
    HWND frame = app.WaitForFrame("b.txt - Sample");
    ASSERT_NE(nullptr, frame);
    HWND view = GetDlgItem(frame, AFX_IDW_PANE_FIRST);
    LRESULT document = SendMessageA(frame, WM_SAMPLE_DOCUMENT, 0, 0);
    // The tool bar's clear button follows its update handler in idle time.
    EXPECT_TRUE(qwtest::WaitFor([&] { return ButtonEnabled(frame, ID_EDIT_CLEAR_TEXT); }));

    SendMessageA(frame, WM_COMMAND, ID_EDIT_APPEND, 0);
    PostMessageA(frame, WM_COMMAND, ID_FILE_NEW, 0);
    HWND box = app.WaitForMessageBox();
    ASSERT_NE(nullptr, box);
    Press(box, IDNO);
    EXPECT_TRUE(WaitForTitle(frame, "Unbenannt - Sample"));
    EXPECT_EQ(document, SendMessageA(frame, WM_SAMPLE_DOCUMENT, 0, 0));
    EXPECT_EQ(view, GetDlgItem(frame, AFX_IDW_PANE_FIRST));
    EXPECT_TRUE(qwtest::WaitFor([&] { return !ButtonEnabled(frame, ID_EDIT_CLEAR_TEXT); }));
    std::string bytes;
    ASSERT_TRUE(qwtest::ReadFileBytes(path, bytes));
    EXPECT_EQ("b", bytes);

    // Nothing changed since: closing asks nothing.
    PostMessageA(frame, WM_COMMAND, ID_APP_EXIT, 0);
    EXPECT_TRUE(app.WaitForExit());
}

TEST_F(SampleAppTest, HidingTheToolBarGivesTheViewItsRoom)
{
    SampleProcess app("");
    HWND frame = app.WaitForFrame("Unbenannt - Sample");
    ASSERT_NE(nullptr, frame);
    HWND bar = GetDlgItem(frame, AFX_IDW_TOOLBAR);
    HWND view = GetDlgItem(frame, AFX_IDW_PANE_FIRST);
    RECT barRect, before, after;
    GetWindowRect(bar, &barRect);
    GetWindowRect(view, &before);
    EXPECT_EQ(barRect.bottom, before.top);
    EXPECT_EQ((UINT)MF_CHECKED, SendMessageA(frame, WM_SAMPLE_MENUSTATE, ID_VIEW_TOOLBAR, 0) & MF_CHECKED);

    SendMessageA(frame, WM_COMMAND, ID_VIEW_TOOLBAR, 0);
    EXPECT_FALSE(IsWindowVisible(bar));
    GetWindowRect(view, &after);
    EXPECT_EQ(barRect.top, after.top);
    EXPECT_EQ(before.bottom, after.bottom);
    EXPECT_EQ(0u, SendMessageA(frame, WM_SAMPLE_MENUSTATE, ID_VIEW_TOOLBAR, 0) & MF_CHECKED);

    SendMessageA(frame, WM_COMMAND, ID_VIEW_TOOLBAR, 0);
    EXPECT_TRUE(IsWindowVisible(bar));
    GetWindowRect(view, &after);
    EXPECT_EQ(before.top, after.top);
    PostMessageA(frame, WM_COMMAND, ID_APP_EXIT, 0);
    EXPECT_TRUE(app.WaitForExit());
}

TEST_F(SampleAppTest, RecentFilePersistsAcrossRuns)
{
    std::string path = dir.File("c.txt");
    ASSERT_TRUE(qwtest::WriteFileBytes(path, "c"));
    {
        SampleProcess first("\"" + path + "\"");
        HWND frame = first.WaitForFrame("c.txt - Sample");
        ASSERT_NE(nullptr, frame);
        PostMessageA(frame, WM_COMMAND, ID_APP_EXIT, 0);
        ASSERT_TRUE(first.WaitForExit());
    }
    char stored[MAX_PATH] = "";
    DWORD cb = sizeof(stored);
    ASSERT_EQ(ERROR_SUCCESS, RegGetValueA(HKEY_CURRENT_USER, "Software\\QW_FwSample\\Sample\\Recent File List",
                                          "File1", RRF_RT_REG_SZ, nullptr, stored, &cb));
    EXPECT_EQ(0, lstrcmpiA(path.c_str(), stored));

    SampleProcess second("");
    HWND frame = second.WaitForFrame("Unbenannt - Sample");
    ASSERT_NE(nullptr, frame);
    EXPECT_EQ(0u, SendMessageA(frame, WM_SAMPLE_MENUSTATE, ID_FILE_MRU_FILE1, 0) & MF_GRAYED);
    PostMessageA(frame, WM_COMMAND, ID_FILE_MRU_FILE1, 0);
    EXPECT_TRUE(WaitForTitle(frame, "c.txt - Sample"));
    PostMessageA(frame, WM_COMMAND, ID_APP_EXIT, 0);
    EXPECT_TRUE(second.WaitForExit());
}

// Types a name into the open or save dialog of the process and accepts it.
bool ChooseFile(SampleProcess &app, const char *title, const std::string &path)
{
    HWND dialog = nullptr;
    if (!qwtest::WaitFor([&] {
            dialog = app.FindWindowOfClass("#32770");
            return dialog && WindowTextOf(dialog) == title;
        }))
        return false;
    // The name box: a combo box with an edit in explorer-style dialogs.
    HWND name = GetDlgItem(dialog, 1148);
    HWND edit = name ? FindWindowExA(name, nullptr, "Edit", nullptr) : GetDlgItem(dialog, 1152);
    if (!edit)
        edit = name;
    if (!edit)
        return false;
    SendMessageA(edit, WM_SETTEXT, 0, (LPARAM)path.c_str());
    Press(dialog, IDOK);
    return true;
}

TEST_F(SampleAppTest, SavingAnUntitledTextAsksForANameAndOpenLoadsAFile)
{
    std::string saved = dir.File("neu.txt");
    std::string other = dir.File("anderer.txt");
    ASSERT_TRUE(qwtest::WriteFileBytes(other, "zz"));
    SampleProcess app("");
    HWND frame = app.WaitForFrame("Unbenannt - Sample");
    ASSERT_NE(nullptr, frame);

    SendMessageA(frame, WM_COMMAND, ID_EDIT_APPEND, 0);
    PostMessageA(frame, WM_COMMAND, ID_FILE_SAVE, 0);
    ASSERT_TRUE(ChooseFile(app, "Speichern unter", saved));
    EXPECT_TRUE(WaitForTitle(frame, "neu.txt - Sample"));
    std::string bytes;
    ASSERT_TRUE(qwtest::ReadFileBytes(saved, bytes));
    EXPECT_EQ("x", bytes);

    PostMessageA(frame, WM_COMMAND, ID_FILE_OPEN, 0);
    ASSERT_TRUE(ChooseFile(app, "Öffnen", other));
    EXPECT_TRUE(WaitForTitle(frame, "anderer.txt - Sample"));
    PostMessageA(frame, WM_COMMAND, ID_APP_EXIT, 0);
    EXPECT_TRUE(app.WaitForExit());
}

TEST_F(SampleAppTest, SavingAReadOnlyFileAsksForAnotherName)
{
    std::string path = dir.File("geschuetzt.txt");
    ASSERT_TRUE(qwtest::WriteFileBytes(path, "alt"));
    ASSERT_TRUE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY));
    SampleProcess app("\"" + path + "\"");
    HWND frame = app.WaitForFrame("geschuetzt.txt - Sample");
    ASSERT_NE(nullptr, frame);
    SendMessageA(frame, WM_COMMAND, ID_EDIT_APPEND, 0);
    PostMessageA(frame, WM_COMMAND, ID_FILE_SAVE, 0);
    std::string copy = dir.File("kopie.txt");
    ASSERT_TRUE(ChooseFile(app, "Speichern unter", copy));
    EXPECT_TRUE(WaitForTitle(frame, "kopie.txt - Sample"));
    std::string bytes;
    ASSERT_TRUE(qwtest::ReadFileBytes(path, bytes));
    EXPECT_EQ("alt", bytes);
    ASSERT_TRUE(qwtest::ReadFileBytes(copy, bytes));
    EXPECT_EQ("altx", bytes);
    PostMessageA(frame, WM_COMMAND, ID_APP_EXIT, 0);
    EXPECT_TRUE(app.WaitForExit());
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(SampleAppTest, MissingFileIsReportedAndEndsTheProgram)
{
    SampleProcess app("\"" + dir.File("fehlt.txt") + "\"");
    HWND box = app.WaitForMessageBox();
    ASSERT_NE(nullptr, box);
    EXPECT_EQ("fehlt.txt wurde nicht gefunden.", MessageText(box));
    Press(box, IDOK);
    EXPECT_TRUE(app.WaitForExit());
}

// Wine copies the data of a WM_COPYDATA onto the receiving thread's stack;
// data that only just fits leaves the program too little stack to go on, and
// Wine ends its main thread.  The program must then end with it, not stay
// behind, kept alive by its other threads, out of reach and unable to ever
// answer.  The payloads step through the last kilobytes of the sample
// program's stack, so that one of them ends its main thread under Wine; the
// program answers each smaller one.  A system that does not put the data on
// the stack (Windows) answers all of them, which says nothing of the ending.
TEST_F(SampleAppTest, ProgramEndsWithItsMainThread)
{
    SampleProcess app("");
    ASSERT_TRUE(app.Started());
    HWND frame = app.WaitForMainWindow();
    ASSERT_NE(nullptr, frame);
    const DWORD stack = FW_SAMPLE_STACK;
    const std::string payload(stack, 'x');
    bool ended = false;
    for (DWORD size = stack - 64 * 1024; size <= stack && !ended; size += 512) {
        COPYDATASTRUCT record = {1, size, const_cast<char *>(payload.data())};
        DWORD_PTR result = 0;
        SendMessageTimeoutA(frame, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&record), SMTO_NORMAL, 100, &result);
        DWORD_PTR answer = 0;
        const bool answered =
            SendMessageTimeoutA(frame, WM_NULL, 0, 0, SMTO_NORMAL, qwtest::kEventWaitMs, &answer) != 0;
        ended = !answered;
        if (ended) {
            EXPECT_TRUE(app.WaitForExit()) << "the main thread ended at " << size << " bytes; the program stayed";
        }
    }
    if (!ended)
        GTEST_SKIP() << "no payload reached the end of the main thread's stack";
}

// Without a printer every print command says so in German and the program
// goes on; printing from the command line ends the program afterwards.
TEST_F(SampleAppTest, PrintCommandsWithoutAPrinterExplainWhy)
{
    PRINTDLGA pd;
    ZeroMemory(&pd, sizeof(pd));
    pd.lStructSize = sizeof(pd);
    pd.Flags = PD_RETURNDEFAULT;
    if (PrintDlgA(&pd)) {
        GlobalFree(pd.hDevMode);
        GlobalFree(pd.hDevNames);
        GTEST_SKIP() << "a printer is installed; the no-printer message cannot show";
    }
    const std::string noPrinter =
        "Es ist kein Drucker installiert. Richten Sie einen Drucker ein und versuchen Sie es erneut.";
    {
        SampleProcess app("");
        HWND frame = app.WaitForMainWindow();
        ASSERT_NE(nullptr, frame);
        for (UINT command : {ID_FILE_PRINT, ID_FILE_PRINT_PREVIEW, ID_FILE_PRINT_SETUP}) {
            PostMessageA(frame, WM_COMMAND, command, 0);
            HWND box = app.WaitForMessageBox();
            ASSERT_NE(nullptr, box) << command;
            EXPECT_EQ(noPrinter, MessageText(box)) << command;
            Press(box, IDOK);
            EXPECT_TRUE(qwtest::WaitFor([&] { return !IsWindow(box); })) << command;
            EXPECT_TRUE(IsWindowEnabled(frame)) << command;
        }
        // No preview took the frame's place.
        EXPECT_TRUE(IsWindowVisible(GetDlgItem(frame, AFX_IDW_TOOLBAR)));
        PostMessageA(frame, WM_COMMAND, ID_APP_EXIT, 0);
        EXPECT_TRUE(app.WaitForExit());
    }
    std::string path = dir.File("p.txt");
    ASSERT_TRUE(qwtest::WriteFileBytes(path, "p"));
    SampleProcess app("/p \"" + path + "\"");
    HWND box = app.WaitForMessageBox();
    ASSERT_NE(nullptr, box);
    EXPECT_EQ(noPrinter, MessageText(box));
    Press(box, IDOK);
    EXPECT_TRUE(app.WaitForExit());
}

} // namespace

namespace {

// Points the folder for temporary files of the programs this test starts
// (TMP and TEMP, which the system reads in that order) elsewhere while it
// lives.
class TempFolderOfChildren {
public:
    explicit TempFolderOfChildren(const std::string &folder)
    {
        for (int i = 0; i < 2; ++i) {
            char value[MAX_PATH] = "";
            const DWORD length = GetEnvironmentVariableA(kNames[i], value, sizeof(value));
            m_had[i] = length > 0 && length < sizeof(value);
            m_old[i] = m_had[i] ? value : "";
            SetEnvironmentVariableA(kNames[i], folder.c_str());
        }
    }
    ~TempFolderOfChildren()
    {
        for (int i = 0; i < 2; ++i)
            SetEnvironmentVariableA(kNames[i], m_had[i] ? m_old[i].c_str() : nullptr);
    }

private:
    static constexpr const char *kNames[2] = {"TMP", "TEMP"};
    bool m_had[2] = {};
    std::string m_old[2];
};

} // namespace

// An exception that nothing handles ends the program with the exception's
// code, and the program itself writes nothing: a name in the temporary
// folder that leads elsewhere (a link planted there) is left as it is.
TEST_F(SampleAppTest, AnUnhandledExceptionEndsTheProgramAndWritesNothing)
{
    qwtest::TempDir folder;
    const std::string kept(100 * 1024, 'k');
    ASSERT_TRUE(qwtest::WriteFileBytes(folder.File("target.txt"), kept));
    if (!qwtest::UnixPathOf(folder.Path()).empty()) {
        ASSERT_TRUE(qwtest::RunUnix(folder.Path(), "ln -s target.txt FwSampleApp-crash.log"));
    }
    const std::vector<std::string> before = qwtest::FileNamesIn(folder.Path());
    DWORD code = 0;
    {
        TempFolderOfChildren temp(folder.Path());
        SampleProcess app("");
        HWND frame = app.WaitForMainWindow();
        ASSERT_NE(nullptr, frame);
        PostMessageA(frame, WM_COMMAND, ID_SAMPLE_FAULT, 0);
        ASSERT_TRUE(app.WaitForExit(&code));
    }
    EXPECT_EQ((DWORD)EXCEPTION_ACCESS_VIOLATION, code);
    EXPECT_EQ(before, qwtest::FileNamesIn(folder.Path()));
    std::string bytes;
    EXPECT_TRUE(qwtest::ReadFileBytes(folder.File("target.txt"), bytes));
    EXPECT_EQ(kept, bytes);
}
