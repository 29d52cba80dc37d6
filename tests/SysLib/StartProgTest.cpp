// The child program runner, driving the ChildProgram.exe helper built beside
// the tests.
#include "SysLib/StartProg.h"
#include "tests/Support/BatchArguments.h"
#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include <io.h>

#include <cstring>

#include <string>
#include <thread>
#include <vector>

using qwtest::BinDir;
using qwtest::TempDir;
using qwtest::WriteFileBytes;

namespace {

std::string Helper() { return BinDir() + "\\ChildProgram.exe"; }

std::string ReadToEnd(HANDLE pipe)
{
    std::string out;
    char buffer[65536];
    DWORD n;
    while (ReadFile(pipe, buffer, sizeof buffer, &n, nullptr) && n > 0)
        out.append(buffer, n);
    return out;
}

// Starts the configured program with its output piped back, reads the
// output to its end and waits for the child.
std::string RunCaptured(CStartProg &prog, DWORD flags = 0)
{
    HANDLE out;
    EXPECT_TRUE(prog.PipeStdout(&out, 0, nullptr, 0));
    if (!prog.StartF(flags, nullptr)) {
        ADD_FAILURE() << "start failed, error " << GetLastError();
        return "";
    }
    std::string text = ReadToEnd(out);
    EXPECT_TRUE(prog.WaitExit(qwtest::kEventWaitMs));
    prog.CloseStreams(2);
    return text;
}

std::string Lines(std::initializer_list<const char *> args)
{
    std::string out;
    for (const char *a : args)
        out += std::string("<") + a + ">\n";
    return out;
}

const char *const kTrickyArgs[] = {
    "plain",  "two words", "tab\there", "C:\\My Dir\\", "trail\\", "a\\\\b", "x&echo INJECTED",
    "a|b",    "100%",      "%PATH%",    "^caret",         "(paren)", "<in>",     "x^&y",
    "%%",     "quote\"inside", "\"quoted\"", "a\\\"b",
};

bool UnderWine() { return GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr; }

TEST(StartProg, ArgumentsReachTheChildExactlyDirectAndThroughTheInterpreter)
{
    for (DWORD flags : {DWORD(0), DWORD(PROG_START_SHELL)}) {
        CStartProg prog(Helper().c_str());
        ASSERT_EQ(prog.AddArg("args", 4), 0);
        std::string expected;
        for (const char *a : kTrickyArgs) {
            // The interpreter takes no quote and no '%' (below).
            if (flags && strpbrk(a, "\"%"))
                continue;
            ASSERT_GE(prog.AddArg(a, int(strlen(a))), 0);
            expected += std::string("<") + a + ">\n";
        }
        EXPECT_EQ(RunCaptured(prog, flags), expected) << (flags ? "through the interpreter" : "direct");
    }
}

std::vector<std::string> SortedFileNames(const std::string &folder)
{
    std::vector<std::string> names = qwtest::FileNamesIn(folder);
    std::sort(names.begin(), names.end());
    return names;
}

// The logged arguments of each run that ChildProgram logged; the log goes.
std::vector<std::vector<std::string>> TakeLoggedRuns(const std::string &log)
{
    std::vector<std::vector<std::string>> runs;
    std::string bytes;
    if (!qwtest::ReadFileBytes(log, bytes))
        return runs;
    DeleteFileA(log.c_str());
    for (const std::string &line : qwtest::TextLines(bytes)) {
        if (line == "run")
            runs.emplace_back();
        else if (!runs.empty() && line.compare(0, 4, "arg=") == 0)
            runs.back().push_back(line.substr(4));
    }
    return runs;
}

// No escape gets a double quote, a '%' or a line end through the command
// interpreters of Windows and Wine alike to a batch file's %~1 (Wine's
// takes the caret of '^"' literally and reads what follows the quote as
// commands; both expand '%' inside quotes): a start with such an argument,
// or with such a batch file's path, is refused, and nothing runs.
TEST(StartProg, TheInterpreterGetsNoArgumentItWouldChange)
{
    TempDir temp;
    const std::string log = temp.File("log.txt"), batch = temp.File("log.bat"), odd = temp.File("100% log.bat");
    ASSERT_TRUE(qwtest::WriteArgumentLogger(batch, log));
    ASSERT_TRUE(qwtest::WriteArgumentLogger(odd, log));
    const char *const refused[] = {"a\"b &echo INJ10>pwn10.txt", "d\"&echo x>INJ_D&\"", "i\\\"", "100%",
                                   "%PATH%", "x\ny", "x\ry", "\x1A"};
    for (const char *arg : refused) {
        for (DWORD flags : {DWORD(0), DWORD(PROG_START_SHELL)}) {
            CStartProg prog(batch.c_str());
            prog.SetDirectory(temp.Path().c_str());
            ASSERT_EQ(0, prog.AddArg("fine", 4));
            ASSERT_EQ(1, prog.AddArg(arg, int(strlen(arg))));
            SetLastError(0);
            EXPECT_FALSE(prog.StartF(flags | PROG_START_WAIT, nullptr)) << arg;
            EXPECT_EQ(DWORD(ERROR_INVALID_PARAMETER), GetLastError()) << arg;
        }
    }
    CStartProg prog(odd.c_str());
    ASSERT_EQ(0, prog.AddArg("fine", 4));
    EXPECT_FALSE(prog.StartF(PROG_START_WAIT, nullptr)) << "a '%' in the batch file's path";
    EXPECT_TRUE(TakeLoggedRuns(log).empty());
    EXPECT_EQ(std::vector<std::string>({"100% log.bat", "log.bat"}), SortedFileNames(temp.Path()));
}

// A thousand random arguments mixing the characters the interpreter acts
// on reach the batch file's %~1 exactly, 32 to a start, and every start
// ends by itself: no escape may crash the interpreter and leave a waiting
// step stuck.  Texts that also hold what no batch file gets whole are
// refused or arrive exactly.  No file appears that the batch file did not
// write.
TEST(StartProg, RandomArgumentsReachABatchFileExactly)
{
    TempDir temp;
    const std::string log = temp.File("log.txt"), batch = temp.File("log.bat");
    ASSERT_TRUE(qwtest::WriteArgumentLogger(batch, log));
    std::mt19937 random(145);
    const auto start = [&](const std::vector<std::string> &args) {
        CStartProg prog(batch.c_str());
        prog.SetUtf8Args(true);
        prog.SetDirectory(temp.Path().c_str());
        for (const std::string &arg : args)
            EXPECT_GE(prog.AddArg(arg.c_str(), int(arg.size())), 0);
        if (!prog.StartF(0, nullptr))
            return false;
        EXPECT_TRUE(prog.WaitExit(qwtest::kEventWaitMs)) << "the interpreter did not end";
        EXPECT_EQ(0u, prog.m_exitCode);
        EXPECT_EQ(std::vector<std::vector<std::string>>({args}), TakeLoggedRuns(log));
        return true;
    };
    for (int run = 0; run < 32; ++run) {
        std::vector<std::string> args;
        for (int i = 0; i < CStartProg::kMaxArgs; ++i)
            args.push_back(qwtest::RandomShellText(random, true));
        ASSERT_TRUE(start(args)) << GetLastError();
        if (HasFailure())
            return;
    }
    for (int run = 0; run < 100; ++run) {
        const std::string arg = qwtest::RandomShellText(random, false);
        if (!start({arg}))
            EXPECT_NE(std::string::npos, arg.find_first_of(std::string("\"%\r\n\x01"))) << arg;
    }
    EXPECT_EQ(std::vector<std::string>({"log.bat"}), SortedFileNames(temp.Path()));
}

// The interpreter takes a command line of at most 8191 characters, and
// Wine's overruns its buffer on one of 8190 and more: a batch file gets an
// argument of 8000 characters exactly, and so one whose line is exactly as
// long as the runner starts the interpreter with; the starts of a line one
// longer, and of arguments of 8191 and 9000 characters, are refused before
// anything runs.
TEST(StartProg, ABatchFileGetsALongArgumentExactlyOrTheStartIsRefused)
{
    TempDir temp;
    const std::string log = temp.File("log.txt"), batch = temp.File("log.bat");
    ASSERT_TRUE(qwtest::WriteArgumentLogger(batch, log));
    char system[MAX_PATH];
    const UINT n = GetSystemDirectoryA(system, MAX_PATH);
    ASSERT_GT(n, 0u);
    // The line around the argument: "CMD.EXE" /D /V:OFF /S /C ""log.bat" "arg"".
    const size_t around = std::string("\"" + std::string(system, n) + "\\CMD.EXE\" /D /V:OFF /S /C \"\"" + batch +
                                      "\" \"\"\"").size();
    const size_t longest = PROG_INTERPRETER_LINE_MAX - around;
    for (const size_t length : {size_t(8000), longest, longest + 1, size_t(8191), size_t(9000)}) {
        const std::string arg(length, 'a');
        CStartProg prog(batch.c_str());
        prog.SetDirectory(temp.Path().c_str());
        ASSERT_EQ(0, prog.AddArg(arg.c_str(), int(arg.size())));
        SetLastError(0);
        if (length > longest) {
            EXPECT_FALSE(prog.StartF(0, nullptr)) << length;
            EXPECT_EQ(DWORD(ERROR_FILENAME_EXCED_RANGE), GetLastError()) << length;
            EXPECT_EQ(0, prog.GetStreamHandle(3, 0)) << length;
            continue;
        }
        ASSERT_TRUE(prog.StartF(0, nullptr)) << length << " error " << GetLastError();
        EXPECT_TRUE(prog.WaitExit(qwtest::kEventWaitMs)) << length;
        EXPECT_EQ(std::vector<std::vector<std::string>>({{arg}}), TakeLoggedRuns(log)) << length;
    }
    EXPECT_TRUE(TakeLoggedRuns(log).empty());
}

// UTF-8 arguments keep the characters the code page lacks (the system's
// 8-bit start would hand over look-alikes, 'L' for the Polish 'Ł'), and
// the quoting still holds for them, directly and through the interpreter.
TEST(StartProg, Utf8ArgumentsReachTheChildWithEveryCharacter)
{
    const char *const args[] = {u8"\u0141\u00F3d\u017A", u8"two \u03A9 words", u8"\u20AC&echo INJECTED",
                                u8"C:\\\u0141\u00F3d\u017A dir\\", u8"\U0001F600"};
    for (DWORD flags : {DWORD(0), DWORD(PROG_START_SHELL)}) {
        CStartProg prog(Helper().c_str());
        prog.SetUtf8Args(true);
        ASSERT_EQ(prog.AddArg("uargs", 5), 0);
        std::string expected;
        for (const char *a : args) {
            ASSERT_GE(prog.AddArg(a, int(strlen(a))), 0);
            expected += std::string("<") + a + ">\n";
        }
        EXPECT_EQ(RunCaptured(prog, flags), expected) << (flags ? "through the interpreter" : "direct");
    }
    // Reset returns to the code page.
    CStartProg prog(Helper().c_str());
    prog.SetUtf8Args(true);
    prog.Reset(true);
    ASSERT_EQ(prog.AddArg("args", 4), 0);
    ASSERT_GE(prog.AddArg("\xE4", 1), 0);
    EXPECT_EQ(RunCaptured(prog), "<\xE4>\n");
}

TEST(StartProg, BatchFileUnderAPathWithBlanksGetsItsArgumentsAsTokens)
{
    TempDir temp;
    std::string dir = temp.File("dir with blank");
    ASSERT_TRUE(CreateDirectoryA(dir.c_str(), nullptr));
    std::string script = dir + "\\run me.cmd";
    ASSERT_TRUE(WriteFileBytes(script, "@\"" + Helper() + "\" args %*\r\n"));
    CStartProg prog(script.c_str());
    prog.AddArg("x y", 3);
    prog.AddArg("x&echo INJECTED", 15);
    EXPECT_EQ(RunCaptured(prog), Lines({"x y", "x&echo INJECTED"}));
}

TEST(StartProg, ArgumentListsAndLimits)
{
    CStartProg prog(Helper().c_str());
    EXPECT_EQ(prog.AddArg("args", 4), 0);
    EXPECT_EQ(prog.AddArgs("a \"b c\"\td \"\" \"e", -1), 1);
    EXPECT_EQ(prog.AddArgEx("a b", 3, "--name=", 7, "!", 1), 5);
    EXPECT_EQ(prog.AddArgsF("%d %s", 7, "\"x y\""), 6);
    EXPECT_EQ(prog.AddArg("", 0), -1);
    EXPECT_EQ(prog.AddArgEx("x", 1, "", -1, "", 0), -1);
    EXPECT_EQ(prog.AddArgs("", -1), -1);
    EXPECT_EQ(RunCaptured(prog), Lines({"a", "b c", "d", "e", "--name=a b!", "7", "x y"}));

    prog.Reset(true);
    for (int i = 0; i < CStartProg::kMaxArgs; ++i)
        ASSERT_EQ(prog.AddArg("z", 1), i);
    EXPECT_EQ(prog.AddArg("z", 1), -1) << "a 33rd argument";
    EXPECT_EQ(prog.AddArgs("z", 1), -1);
    EXPECT_EQ(prog.AddArgsF("z"), -1);
}

TEST(StartProg, ProgramLookup)
{
    CStartProg prog;
    EXPECT_STREQ(prog.SetProgram("?rel\\x.exe"), "rel\\x.exe");
    EXPECT_EQ(std::string(prog.SetProgram("#ChildProgram.exe")), Helper());
    {
        char saved[4096];
        GetEnvironmentVariableA("PATH", saved, sizeof saved);
        SetEnvironmentVariableA("PATH", BinDir().c_str());
        EXPECT_EQ(std::string(prog.SetProgram("*ChildProgram")), Helper());
        SetEnvironmentVariableA("PATH", saved);
    }
    char cwd[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, cwd);
    EXPECT_EQ(std::string(prog.SetProgram("*surely_not_there")), std::string(cwd) + "\\surely_not_there");

    CStartProg empty;
    SetLastError(0);
    EXPECT_FALSE(empty.StartF(0, nullptr));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
}

TEST(StartProg, WorkingDirectory)
{
    TempDir temp;
    ASSERT_TRUE(WriteFileBytes(temp.File("f.txt"), "x"));
    CStartProg prog(Helper().c_str());
    EXPECT_EQ(std::string(prog.SetDirectory(temp.File("f.txt").c_str())), temp.Path());
    prog.AddArg("cwd", 3);
    EXPECT_EQ(RunCaptured(prog), temp.Path() + "\n");

    EXPECT_STREQ(prog.SetDirectory("C:\\"), "C:\\") << "a root keeps its separator";
    EXPECT_EQ(RunCaptured(prog), "C:\\\n");
    EXPECT_EQ(std::string(prog.SetDirectory("#")) + "\\", BinDir() + "\\");
    EXPECT_EQ(std::string(prog.SetDirectoryN((temp.Path() + "\\junk").c_str(), int(temp.Path().size()))),
              temp.Path());

    char cwd[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, cwd);
    prog.SetDirectory(temp.File("missing").c_str());
    EXPECT_EQ(RunCaptured(prog), std::string(cwd) + "\n") << "a missing folder is not used";
}

TEST(StartProg, EditedEnvironment)
{
    SetEnvironmentVariableA("QW_PARENT", "p");
    CStartProg prog(Helper().c_str());
    prog.SetEnv("QW_TEST_VAR", "one");
    prog.SetEnv("qw_test_var", "two");
    prog.SetEnvInt("QW_NUM", -5);
    SetEnvironmentVariableA("QW_PARENT", nullptr);
    prog.AddArgs("env QW_TEST_VAR QW_NUM QW_PARENT", -1);
    EXPECT_EQ(RunCaptured(prog), "two\n-5\np\n") << "the block holds a copy of the environment";

    prog.Reset(true);
    prog.AddArgs("env QW_TEST_VAR", -1);
    EXPECT_EQ(RunCaptured(prog), "(unset)\n") << "Reset drops the edited environment";
}

TEST(StartProg, StdinPipeEndsSoTheChildSeesEndOfFile)
{
    CStartProg prog(Helper().c_str());
    prog.AddArg("cat", 3);
    HANDLE in, out;
    // A buffer of 4 bytes as the tool runner uses: the writes wait for the
    // child to read.
    ASSERT_TRUE(prog.PipeStdin(&in, 4, nullptr, 1000));
    ASSERT_TRUE(prog.PipeStdout(&out, 0, nullptr, 0));
    ASSERT_TRUE(prog.StartF(0, nullptr));
    const char text[] = "hello\nworld, more than four bytes";
    DWORD written = 0;
    EXPECT_TRUE(WriteFile(in, text, sizeof text - 1, &written, nullptr));
    EXPECT_EQ(written, sizeof text - 1);
    prog.CloseStreams(1);
    EXPECT_EQ(ReadToEnd(out), text);
    EXPECT_TRUE(prog.WaitExit(qwtest::kEventWaitMs));
}

TEST(StartProg, LargeOutputIsReadWithoutDeadlock)
{
    CStartProg prog(Helper().c_str());
    prog.AddArgs("big 10485760", -1);
    std::string out = RunCaptured(prog);
    EXPECT_EQ(out.size(), 10485760u);
    EXPECT_EQ(out.find_first_not_of('b'), std::string::npos);
}

TEST(StartProg, NamedAndRuntimePipes)
{
    CStartProg prog(Helper().c_str());
    HANDLE r1, w1, r2, w2;
    // Two pipes for the same stream within one tick get different names.
    ASSERT_TRUE(prog.CreatePipePair(&r1, &w1, PROG_PIPE_NAMED | 512, 1, 1000));
    ASSERT_TRUE(prog.CreatePipePair(&r2, &w2, PROG_PIPE_NAMED | 512, 1, 1000));
    for (HANDLE h : {r1, w1, r2, w2})
        CloseHandle(h);

    prog.AddArgs("args named", -1);
    HANDLE out;
    ASSERT_TRUE(prog.PipeStdout(&out, PROG_PIPE_NAMED | 4096, nullptr, 1000));
    ASSERT_TRUE(prog.StartF(0, nullptr));
    EXPECT_EQ(ReadToEnd(out), "<named>\n");
    EXPECT_TRUE(prog.WaitExit(qwtest::kEventWaitMs));

    HANDLE overlappedEnd;
    ASSERT_TRUE(prog.PipeStderr(&overlappedEnd, PROG_PIPE_NAMED | PROG_PIPE_OVERLAPPED | 512,
                                nullptr, 1000));
    HANDLE connected = HANDLE(prog.GetStreamHandle(2, 2));
    ASSERT_NE(connected, nullptr);
    EXPECT_EQ(WaitForSingleObject(connected, qwtest::kEventWaitMs), WAIT_OBJECT_0) << "the client end connected";
    prog.CloseStreams(4);
    EXPECT_EQ(prog.GetStreamHandle(2, 2), 0);

    prog.Reset(true);
    prog.AddArgs("args crt", -1);
    int fd = -1;
    ASSERT_TRUE(prog.CrtPipeStdout(&fd, 4096, nullptr));
    ASSERT_TRUE(prog.StartF(0, nullptr));
    char buffer[64];
    std::string text;
    int n;
    while ((n = _read(fd, buffer, sizeof buffer)) > 0)
        text.append(buffer, size_t(n));
    EXPECT_EQ(text.substr(0, 5), "<crt>");
    EXPECT_TRUE(prog.WaitExit(qwtest::kEventWaitMs));
}

TEST(StartProg, KeptStreamEndsLiveUntilClosed)
{
    CStartProg prog;
    HANDLE parent;
    ASSERT_TRUE(prog.PipeStdout(&parent, 0, nullptr, 0));
    EXPECT_EQ(HANDLE(prog.GetStreamHandle(1, 1)), parent);
    DWORD info;
    EXPECT_TRUE(GetHandleInformation(parent, &info));
    EXPECT_FALSE(info & HANDLE_FLAG_INHERIT) << "the parent's end is not inherited";
    EXPECT_TRUE(GetHandleInformation(HANDLE(prog.GetStreamHandle(1, 0)), &info));
    EXPECT_TRUE(info & HANDLE_FLAG_INHERIT);
    prog.Reset(true);
    EXPECT_EQ(prog.GetStreamHandle(1, 1), INT_PTR(-1));

    HANDLE child;
    ASSERT_TRUE(prog.PipeStdin(&parent, 0, &child, 0));
    prog.CloseStreams(7);
    EXPECT_TRUE(GetHandleInformation(child, &info)) << "a handed-out end is the caller's";
    CloseHandle(child);
    CloseHandle(parent);
}

TEST(StartProg, KeptPipeServesOneChildUntilMadeAnew)
{
    CStartProg prog(Helper().c_str());
    prog.AddArgs("args first", -1);
    HANDLE out;
    ASSERT_TRUE(prog.PipeStdout(&out, 0, nullptr, 0));
    ASSERT_TRUE(prog.StartF(0, nullptr));
    EXPECT_EQ(ReadToEnd(out), Lines({"first"}));
    EXPECT_TRUE(prog.WaitExit(qwtest::kEventWaitMs));

    // The kept child end went to the first child: a second start would give
    // its child no output stream.
    SetLastError(0);
    EXPECT_FALSE(prog.StartF(0, nullptr));
    EXPECT_EQ(DWORD(ERROR_INVALID_HANDLE), GetLastError());
    EXPECT_EQ(HANDLE(prog.GetStreamHandle(1, 1)), out) << "the first child's output stays readable";

    ASSERT_TRUE(prog.PipeStdout(&out, 0, nullptr, 0));
    ASSERT_TRUE(prog.StartF(0, nullptr));
    EXPECT_EQ(ReadToEnd(out), Lines({"first"}));
    EXPECT_TRUE(prog.WaitExit(qwtest::kEventWaitMs));
}

TEST(StartProg, WaitingTimeoutsCancelAndTerminate)
{
    CStartProg prog(Helper().c_str());
    DWORD pid = 99;
    prog.m_processIdTarget = &pid;
    prog.m_waitTime = 100;
    // The child outlasts every wait below by far, so only a cancel or a
    // termination ends them, however slow the machine.
    prog.AddArgs("sleep 120000", -1);
    ASSERT_TRUE(prog.StartF(PROG_START_WAIT, nullptr));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_TIMEOUT));
    EXPECT_NE(pid, 0u);
    EXPECT_TRUE(prog.IsRunning());
    EXPECT_NE(prog.GetStreamHandle(3, 0), 0);

    // A cancel from another thread ends the wait: the child still runs, so
    // nothing but the cancel can have ended it.
    std::thread canceller([&prog] {
        Sleep(200);
        prog.Cancel();
    });
    EXPECT_FALSE(prog.WaitExit(INFINITE));
    canceller.join();
    EXPECT_TRUE(prog.IsRunning()) << "the cancel, not the child's end, ended the wait";
    EXPECT_FALSE(prog.WaitExit(INFINITE)) << "stays cancelled";

    EXPECT_TRUE(prog.Terminate(7));
    EXPECT_EQ(prog.m_exitCode, 7u);
    EXPECT_EQ(pid, 0u);
    EXPECT_FALSE(prog.IsRunning());
    EXPECT_FALSE(prog.Terminate(7));

    prog.Reset(true);
    prog.m_waitTime = -1;
    prog.AddArgs("exit 42", -1);
    ASSERT_TRUE(prog.StartF(PROG_START_WAIT, nullptr));
    EXPECT_EQ(GetLastError(), 0u);
    EXPECT_EQ(prog.m_exitCode, 42u);
    EXPECT_EQ(pid, 0u);
    EXPECT_FALSE(prog.WaitExit(0)) << "nothing runs any more";
}

std::vector<UINT> HandledMessages;

LRESULT CALLBACK RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message >= WM_APP || message == WM_TIMER) {
        HandledMessages.push_back(message);
        return message;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// While the thread waits for the child, a message another thread sends to
// its window is answered at once; what was posted to it, and its timer,
// stay in the queue until it looks there itself.  The child ends only once
// the other thread has its answer.
TEST(StartProg, WaitAnsweringSentAnswersOnlySentMessages)
{
    WNDCLASSA wc = {};
    wc.lpfnWndProc = RecordingProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "QwStartProgRecorder";
    RegisterClassA(&wc);
    HWND window = CreateWindowA(wc.lpszClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
    ASSERT_NE(window, nullptr);
    HandledMessages.clear();
    TempDir dir;
    const std::string started = dir.File("started"), release = dir.File("release");
    CStartProg prog(Helper().c_str());
    prog.AddArgs(("wait \"" + started + "\" \"" + release + "\"").c_str(), -1);
    ASSERT_TRUE(prog.StartF(0, nullptr));
    ASSERT_NE(SetTimer(window, 1, 1, nullptr), 0u);
    const UINT posted = WM_APP + 1, sent = WM_APP + 2;
    ASSERT_TRUE(PostMessageA(window, posted, 0, 0));

    bool answered = false;
    std::thread sender([&] {
        DWORD_PTR result = 0;
        answered = SendMessageTimeoutA(window, sent, 0, 0, SMTO_NORMAL, qwtest::kEventWaitMs, &result) &&
                   result == sent;
        WriteFileBytes(release, "");
    });
    const bool ended = prog.WaitExitAnsweringSent(INFINITE);
    sender.join();
    EXPECT_TRUE(ended);
    EXPECT_TRUE(answered) << "the sent message was not answered during the wait";
    EXPECT_EQ(HandledMessages, std::vector<UINT>({sent}));
    EXPECT_FALSE(prog.IsRunning());

    MSG msg;
    EXPECT_TRUE(PeekMessageA(&msg, window, posted, posted, PM_REMOVE)) << "the posted message is gone";
    KillTimer(window, 1);
    DestroyWindow(window);
}

// Under Wine a Linux program given by its Unix path starts without handles
// of its process.  It counts as started, but nothing runs for the object
// and nothing can be waited for; the start leaves no handle open (Wine
// leaves the program file's) and closes none of this process's own.
TEST(StartProg, ALinuxProgramStartsButCannotBeWaitedFor)
{
    if (!UnderWine())
        GTEST_SKIP() << "a Linux program starts from its Unix path only under Wine";
    HANDLE own = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    ASSERT_NE(own, nullptr);
    CStartProg prog("?Z:\\bin\\sh");
    int handles = 0;
    for (int run = 1; run <= 3; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        prog.Reset(true);
        prog.AddArgs("-c \"exit 0\"", -1);
        ASSERT_TRUE(prog.StartF(PROG_START_WAIT, nullptr));
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
        EXPECT_FALSE(prog.IsRunning());
        EXPECT_FALSE(prog.WaitExit(0));
        EXPECT_EQ(prog.GetStreamHandle(3, 0), 0);
        // The first start may set up what later ones reuse.
        if (run > 1) {
            EXPECT_EQ(handles, qwtest::OpenHandleCount(GetCurrentProcess()));
        }
        handles = qwtest::OpenHandleCount(GetCurrentProcess());
    }
    DWORD flags = 0;
    EXPECT_TRUE(GetHandleInformation(own, &flags));
    CloseHandle(own);
}

TEST(StartProg, MainWindowAndMessages)
{
    CStartProg prog(Helper().c_str());
    prog.AddArgs("window QwChildWindow", -1);
    ASSERT_TRUE(prog.StartF(0, nullptr));
    // A child left running would hold the test's output open.
    struct EndChild {
        CStartProg &prog;
        ~EndChild()
        {
            if (prog.IsRunning())
                prog.Terminate(1);
        }
    } endChild{prog};
    // Until the child has made its window only a helper window of the
    // process is found, and that one is not kept.
    HWND window = nullptr;
    char title[64] = "";
    EXPECT_TRUE(qwtest::WaitFor([&] {
        window = prog.FindMainWindow(0);
        return window && GetWindowTextA(window, title, sizeof title) && strcmp(title, "QwChildWindow") == 0;
    }, 30000));
    ASSERT_NE(window, nullptr);
    EXPECT_STREQ(title, "QwChildWindow");
    EXPECT_EQ(prog.FindMainWindow(0), window) << "cached";
    EXPECT_EQ(prog.SendMessage(WM_GETTEXTLENGTH, 0, 0, 1000), LRESULT(strlen("QwChildWindow")));
    EXPECT_NE(prog.PostMessage(WM_CLOSE, 0, 0, 1000), 0);
    EXPECT_TRUE(prog.WaitExit(qwtest::kEventWaitMs));
    EXPECT_EQ(prog.m_exitCode, 5u);
    EXPECT_EQ(prog.PostMessage(WM_CLOSE, 0, 0, 0), 0) << "no child";
}

} // namespace

