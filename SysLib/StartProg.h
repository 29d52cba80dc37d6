// CStartProg: starts one child program and keeps track of it: program
// lookup, up to 32 arguments, working directory, an edited environment,
// pipes for the standard streams, a direct or command-interpreter start,
// waiting with a cancel, the child's main window, messages and termination.
#pragma once

#include <windows.h>

#include <cstdarg>
#include <string>

// Start flags (CStartProg::StartV).
enum : DWORD {
    PROG_START_WAIT = 0x80000000,       // wait for the end, at most the wait time
    PROG_START_SHOWWINDOW = 0x40000000, // the low 4 bits are the child's show state
    PROG_START_NO_INHERIT = 0x20000000, // no handles inherited (ignored with standard handles)
    PROG_START_SHELL = 0x10000000       // run through the command interpreter
};

// Pipe flags: bits 0 to 28 the buffer size, and these.
enum : DWORD {
    PROG_PIPE_NAMED = 0x20000000,     // a named pipe instead of an anonymous one
    PROG_PIPE_OVERLAPPED = 0x40000000 // the named pipe's own end is overlapped and connecting
};

// Who starts the command interpreter that runs a batch file.
enum StartProgInterpreter {
    PROG_INTERPRETER_OWN,   // CStartProg, with fixed switches: no AutoRun commands, no '!' expansion
    PROG_INTERPRETER_SYSTEM, // the system (the shell's start of a batch file), with the user's settings
    // The system, where an argument may reach the interpreter outside double
    // quotes (what the shell runs is not known): its operators act there.
    PROG_INTERPRETER_UNQUOTED
};

// The first character of `text` (code page or UTF-8) that an argument
// cannot hold to reach a batch file's %~1 exactly, on the command
// interpreter of Windows and on Wine's alike, or 0 when it can hold every
// one.  An argument stands in double quotes, where '&', '|', '<', '>', '^',
// parentheses, blanks and tabs are ordinary; no escape works on both
// interpreters for the rest: a double quote (it ends the quotes), '%' (a
// variable is expanded inside quotes too), a line end or another control
// character, and, where the system starts the interpreter with the user's
// settings, '!' (delayed expansion may be on).  Outside quotes also '&',
// '|', '<', '>', '^' and parentheses.
char StartProg_InterpreterRefuses(const std::string &text, StartProgInterpreter interpreter);

// The longest command line the command interpreter is started with, in
// characters (UTF-16 units) of the whole line, its own path and switches
// included.  The interpreter of Windows takes at most 8191 characters and
// cuts a longer line or hands it on damaged; Wine's overruns its buffer on
// one of 8190 and more.
const size_t PROG_INTERPRETER_LINE_MAX = 8189;

// One argument quoted for a command line: as the C runtime's parser of the
// program reads it back, or, forBatch, as a batch file's %~1 gives it back
// (in double quotes, as it stands; the text must hold no character that
// StartProg_InterpreterRefuses names).
std::string StartProg_QuoteArgument(const std::string &text, bool forBatch);

class CStartProg {
public:
    enum { kMaxArgs = 32 };

    CStartProg();
    explicit CStartProg(const char *program);
    ~CStartProg();
    CStartProg(const CStartProg &) = delete;
    CStartProg &operator=(const CStartProg &) = delete;

    // For reuse: arguments, environment and process state are cleared; with
    // closeStreams also every stream end the object keeps.
    void Reset(bool closeStreams);

    // '#' first: relative to the program's own folder; '*' first: searched
    // along PATH (with "exe;bat;com" for a name without extension); '?'
    // first: taken as it stands; otherwise made a full path.
    const char *SetProgram(const char *text);
    // '#' first: relative to the program's own folder; an existing file
    // stands for its folder.
    const char *SetDirectory(const char *text);
    const char *SetDirectoryN(const char *text, int length);

    // Each argument reaches the child's argument list exactly as given.  A
    // start through the command interpreter (a batch file, or
    // PROG_START_SHELL) takes only arguments and a program path without the
    // characters StartProg_InterpreterRefuses names: otherwise it is
    // refused with ERROR_INVALID_PARAMETER and nothing runs; and a command
    // line longer than PROG_INTERPRETER_LINE_MAX is refused with
    // ERROR_FILENAME_EXCED_RANGE.
    // Results: the index of the (first) argument added, or -1.
    int AddArg(const char *text, int length);
    int AddArgEx(const char *text, int length, const char *prefix, int prefixLength,
                 const char *suffix, int suffixLength);
    // Splits at blanks and tabs; a piece in double quotes keeps its blanks.
    int AddArgs(const char *commandLine, int length);
    // Takes the arguments as UTF-8 text: they reach the child with every
    // character, also those the ANSI code page lacks, since the start then
    // goes through the system's UTF-16 interface.  The program, its folder
    // and the environment stay in the code page.  Cleared by Reset.
    void SetUtf8Args(bool utf8) { m_utf8Args = utf8; }
    int AddArgsV(const char *format, va_list args);
    int AddArgsF(const char *format, ...);

    // A C-runtime descriptor's handle becomes the child's standard stream.
    HANDLE SetStdinFd(int fd);
    HANDLE SetStdoutFd(int fd);
    HANDLE SetStderrFd(int fd);

    // A pipe for stream 0 (input), 1 (output) or 2 (error).  Only the
    // child's end is inheritable.
    bool CreatePipePair(HANDLE *readEnd, HANDLE *writeEnd, DWORD pipeFlags, int stream,
                        DWORD timeout);
    // A pipe for the child's standard stream; the caller receives the
    // parent's end.  With a null childEnd the object keeps both ends until
    // CloseStreams, Reset(true) or destruction; otherwise the child's end is
    // the caller's.
    bool PipeStdin(HANDLE *parentEnd, DWORD pipeFlags, HANDLE *childEnd, DWORD timeout);
    bool PipeStdout(HANDLE *parentEnd, DWORD pipeFlags, HANDLE *childEnd, DWORD timeout);
    bool PipeStderr(HANDLE *parentEnd, DWORD pipeFlags, HANDLE *childEnd, DWORD timeout);
    bool CrtPipeStdin(int *parentFd, unsigned size, int *childFd);
    bool CrtPipeStdout(int *parentFd, unsigned size, int *childFd);
    bool CrtPipeStderr(int *parentFd, unsigned size, int *childFd);

    void SetShowWindow(int show);
    void SetWindowRect(const RECT &rect);

    void SetEnv(const char *name, const char *value);
    void SetEnvInt(const char *name, int number);
    // Takes over a block (name=value strings ended by an empty string)
    // allocated with HeapAlloc on the process heap.
    void SetEnvBlock(char *block);

    // A pipe whose child end the object kept goes to one child only: while
    // such a stream is neither made anew nor closed (CloseStreams,
    // Reset(true)), a further start is refused with ERROR_INVALID_HANDLE.
    // A program started without a handle of its process (under Wine, a
    // Linux program given by its Unix path) counts as started, but it is
    // not running for the object and cannot be waited for: PROG_START_WAIT
    // then leaves ERROR_INVALID_HANDLE as the last error, and WaitExit
    // fails.
    bool StartV(const char *program, DWORD flags, const char *format, va_list args);
    bool StartF(DWORD flags, const char *format, ...);
    bool StartProgramF(const char *program, DWORD flags, const char *format, ...);

    bool IsRunning();
    bool WaitExit(DWORD milliseconds);
    // Waits as WaitExit does, and meanwhile answers the messages that other
    // threads and programs send to the calling thread's windows; it takes
    // nothing posted to the thread, no input and no timer.
    bool WaitExitAnsweringSent(DWORD milliseconds);
    bool WaitInputIdle(DWORD milliseconds);
    // May be called from another thread: ends a WaitExit or a window search.
    void Cancel();

    HWND FindMainWindow(int milliseconds);
    void Activate();
    LRESULT PostMessage(UINT message, WPARAM wParam, LPARAM lParam, int milliseconds);
    LRESULT SendMessage(UINT message, WPARAM wParam, LPARAM lParam, int milliseconds);

    bool Terminate(UINT exitCode);

    // Closes the ends the object keeps: mask 1 input, 2 output, 4 error.
    void CloseStreams(int mask);
    // Slots 0-2: the child's end (0), the parent's end (1) or the connect
    // event (2) of a stream; slot 3: process (0), thread (1), cancel event (2).
    INT_PTR GetStreamHandle(int slot, int which) const;

    // Milliseconds PROG_START_WAIT waits; -1 waits without limit.
    int m_waitTime;
    // Receives the child's process id at the start and 0 at its end.
    DWORD *m_processIdTarget;
    DWORD m_exitCode;

private:
    enum Closer { kNoCloser, kHandleCloser, kCrtCloser };
    struct StreamSlot {
        INT_PTR childEnd;   // a handle, or a descriptor for C-runtime pipes
        INT_PTR parentEnd;
        HANDLE connectEvent;
        OVERLAPPED connect; // the pending connect of an overlapped named pipe
        Closer closer;
    };

    void Init();
    void ClearProcess();
    void ProcessEnded();
    // WaitExit; with `answerSent` as WaitExitAnsweringSent.
    bool WaitForExit(DWORD milliseconds, bool answerSent);
    void UseStdHandle(int stream, HANDLE handle);
    bool PipeStream(int stream, HANDLE *parentEnd, DWORD pipeFlags, HANDLE *childEnd,
                    DWORD timeout);
    bool CrtPipeStream(int stream, int *parentFd, unsigned size, int *childFd);
    HANDLE SetStdFd(int stream, int fd);
    void CloseChildEnds();
    // Whether m_process holds the handles of the process just started.
    bool HoldsStartedProcess() const;
    // Whether a kept pipe's child end went to an earlier child.
    bool StreamSpent() const;
    int AddSplit(const char *text, int length, bool stopAtRefusal);
    std::string CommandLine(const std::string &interpreter) const;
    // The command line's length in characters as the started program gets it.
    size_t LineLength(const std::string &commandLine) const;
    bool IsBatchFile() const;
    // Whether the program path and every argument can go through the
    // interpreter (StartProg_InterpreterRefuses).
    bool InterpreterTakesAll() const;
    // CreateProcess through the interface the arguments need.
    bool CreateChild(const char *executable, std::string &commandLine, BOOL inherit, const char *directory);

    volatile LONG m_cancel;
    bool m_running;
    int m_argCount;
    std::string m_args[kMaxArgs]; // as given; quoted for the chosen start
    bool m_utf8Args;              // the arguments are UTF-8 (SetUtf8Args)
    char m_program[MAX_PATH];
    char m_directory[MAX_PATH];
    HWND m_mainWindow;
    char *m_envBlock;
    HANDLE m_cancelEvent;
    StreamSlot m_streams[3];
    PROCESS_INFORMATION m_process;
    STARTUPINFOA m_startup;
};
