// A small console program that the child-runner tests start.  The first
// argument picks what it does:
//   args ...       prints each further argument as <argument> on its own line
//   uargs ...      the same, each argument as the UTF-16 command line holds
//                  it, in UTF-8
//   cwd            prints the current directory
//   env NAME ...   prints each variable's value, or (unset), on its own line
//   cat            copies standard input to standard output until its end
//   big N          writes N bytes to standard output
//   exit N         ends with exit code N
//   sleep MS       sleeps MS milliseconds, then ends with code 0
//   wait RUN END   makes the file RUN, then ends with code 0 once the
//                  file END exists
//   window TITLE   shows a top-level window and runs until it is closed
//   log FILE ...   appends a record of this run to FILE: "run", "cwd=" and
//                  the current directory, "arg=" and each further argument,
//                  and when standard input is a pipe "stdin=" and what it held
//   ulog FILE ...  the same, the arguments as the UTF-16 command line holds
//                  them, in UTF-8
//   elog FILE NAME the same, the arguments being the values of the
//                  variables NAME1, NAME2, ... up to the first one unset,
//                  in UTF-8: what a batch file that set them to its
//                  arguments got
//   post WINDOW MESSAGE WPARAM [READY GO]
//                  posts the message to the window (numbers in C notation,
//                  lParam 0), as another program's click would reach it;
//                  with the names of two events, it first sets READY and
//                  waits for GO, so that its caller picks the moment; ends
//                  with code 4 when it could not post, 5 when GO did not
//                  come within a minute
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <io.h>

#include <string>
#include <vector>

namespace {

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_DESTROY) {
        PostQuitMessage(5);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

int RunWindow(const char *title)
{
    WNDCLASSA wc = {};
    wc.lpfnWndProc = WindowProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "ChildProgramWindow";
    RegisterClassA(&wc);
    HWND window = CreateWindowA(wc.lpszClassName, title, WS_OVERLAPPEDWINDOW, 10, 10, 200, 100,
                                nullptr, nullptr, wc.hInstance, nullptr);
    if (!window)
        return 2;
    ShowWindow(window, SW_SHOW);
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0)
        DispatchMessageA(&msg);
    return int(msg.wParam);
}

// The arguments from `first` on: as the C runtime read them in the code
// page, or, with `utf8`, read from the UTF-16 command line in UTF-8.
std::vector<std::string> Arguments(int argc, char **argv, int first, bool utf8)
{
    std::vector<std::string> args;
    if (!utf8) {
        for (int i = first; i < argc; ++i)
            args.push_back(argv[i]);
        return args;
    }
    int count = 0;
    wchar_t **wide = CommandLineToArgvW(GetCommandLineW(), &count);
    for (int i = first; wide && i < count; ++i) {
        char text[8192] = "";
        WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, text, sizeof text, nullptr, nullptr);
        args.push_back(text);
    }
    LocalFree(wide);
    return args;
}

// The values of the variables prefix1, prefix2, ... up to the first one
// unset, in UTF-8.
std::vector<std::string> NumberedVariables(const char *prefix)
{
    std::vector<std::string> values;
    for (int n = 1;; ++n) {
        const std::string name = prefix + std::to_string(n);
        wchar_t wideName[256] = L"", value[32768] = L"";
        MultiByteToWideChar(CP_ACP, 0, name.c_str(), -1, wideName, 256);
        const DWORD length = GetEnvironmentVariableW(wideName, value, 32768);
        if (length == 0 || length >= 32768)
            return values;
        char text[8192 * 4] = "";
        WideCharToMultiByte(CP_UTF8, 0, value, -1, text, sizeof text, nullptr, nullptr);
        values.push_back(text);
    }
}

// Appends the record of the "log" command with the arguments given; 0 when
// it was written.
int AppendLog(const char *file, const std::vector<std::string> &args)
{
    FILE *log = fopen(file, "ab");
    if (!log)
        return 3;
    char dir[MAX_PATH] = "";
    GetCurrentDirectoryA(MAX_PATH, dir);
    fprintf(log, "run\ncwd=%s\n", dir);
    for (const std::string &arg : args)
        fprintf(log, "arg=%s\n", arg.c_str());
    if (GetFileType(GetStdHandle(STD_INPUT_HANDLE)) == FILE_TYPE_PIPE) {
        fputs("stdin=", log);
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, stdin)) > 0)
            fwrite(buffer, 1, n, log);
        fputs("\n", log);
    }
    return fclose(log) == 0 ? 0 : 3;
}

// The "post" command.
int PostWhenTold(int argc, char **argv)
{
    HWND window = reinterpret_cast<HWND>(static_cast<UINT_PTR>(strtoull(argv[2], nullptr, 0)));
    const UINT message = static_cast<UINT>(strtoul(argv[3], nullptr, 0));
    const WPARAM wParam = static_cast<WPARAM>(strtoull(argv[4], nullptr, 0));
    if (argc > 6) {
        HANDLE ready = OpenEventA(EVENT_MODIFY_STATE, FALSE, argv[5]);
        HANDLE go = OpenEventA(SYNCHRONIZE, FALSE, argv[6]);
        const bool told = ready && go && SetEvent(ready) && WaitForSingleObject(go, 60000) == WAIT_OBJECT_0;
        if (ready)
            CloseHandle(ready);
        if (go)
            CloseHandle(go);
        if (!told)
            return 5;
    }
    return PostMessageA(window, message, wParam, 0) ? 0 : 4;
}

} // namespace

int main(int argc, char **argv)
{
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stdin), _O_BINARY);
    if (argc < 2)
        return 1;
    const char *command = argv[1];
    if (!strcmp(command, "args") || !strcmp(command, "uargs")) {
        for (const std::string &arg : Arguments(argc, argv, 2, command[0] == 'u'))
            printf("<%s>\n", arg.c_str());
    } else if (!strcmp(command, "cwd")) {
        char dir[MAX_PATH];
        GetCurrentDirectoryA(MAX_PATH, dir);
        printf("%s\n", dir);
    } else if (!strcmp(command, "env")) {
        for (int i = 2; i < argc; ++i) {
            const char *value = getenv(argv[i]);
            printf("%s\n", value ? value : "(unset)");
        }
    } else if (!strcmp(command, "cat")) {
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, stdin)) > 0)
            fwrite(buffer, 1, n, stdout);
    } else if (!strcmp(command, "big") && argc > 2) {
        static char block[65536];
        memset(block, 'b', sizeof block);
        long left = atol(argv[2]);
        while (left > 0) {
            size_t n = left < long(sizeof block) ? size_t(left) : sizeof block;
            fwrite(block, 1, n, stdout);
            left -= long(n);
        }
    } else if (!strcmp(command, "exit") && argc > 2) {
        return atoi(argv[2]);
    } else if (!strcmp(command, "sleep") && argc > 2) {
        Sleep(DWORD(atol(argv[2])));
    } else if (!strcmp(command, "wait") && argc > 3) {
        FILE *run = fopen(argv[2], "wb");
        if (!run || fclose(run) != 0)
            return 3;
        while (GetFileAttributesA(argv[3]) == INVALID_FILE_ATTRIBUTES)
            Sleep(20);
    } else if ((!strcmp(command, "log") || !strcmp(command, "ulog")) && argc > 2) {
        return AppendLog(argv[2], Arguments(argc, argv, 3, command[0] == 'u'));
    } else if (!strcmp(command, "elog") && argc > 3) {
        return AppendLog(argv[2], NumberedVariables(argv[3]));
    } else if (!strcmp(command, "window") && argc > 2) {
        return RunWindow(argv[2]);
    } else if (!strcmp(command, "post") && argc > 4) {
        return PostWhenTold(argc, argv);
    } else {
        return 1;
    }
    fflush(stdout);
    return 0;
}
