// CStartProg: one child program with its arguments, environment, streams
// and lifetime.
#include "SysLib/StartProg.h"

#include "SysLib/FileSystem.h"
#include "SysLib/PathNames.h"
#include "SysLib/SysFunctions.h"
#include "TextLib/Utf.h"

#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Marks an end that is not open. It is the integer value of INVALID_HANDLE_VALUE and also the
// runtime's failed descriptor, so one test serves both kinds of end that a slot can hold.
const INT_PTR kNoEnd = -1;

// How an argument is written on a command line.
enum ArgumentForm {
    FOR_PROGRAM,         // for the C runtime's parser of the program
    THROUGH_INTERPRETER, // the same, always in double quotes, which the interpreter passes on whole
    FOR_BATCH            // for a batch file's %~1: in double quotes, as it stands
};

// The argument as the C runtime's command-line parser of the program must
// see it: in double quotes when it holds a blank, a tab or a quote (through
// the interpreter always, so that none of its operators acts), with quotes
// and the backslashes before them escaped.  A batch file takes the text
// between the quotes as it stands: a backslash escapes nothing there.
std::string QuoteArgument(const std::string &text, ArgumentForm form)
{
    // Nothing is escaped here, so a double quote within the text would end the quoting early.
    // StartV refuses such text through InterpreterTakesAll before it builds the line.
    if (form == FOR_BATCH)
        return '"' + text + '"';
    if (form == FOR_PROGRAM && text.find_first_of(" \t\"") == std::string::npos)
        return text;
    std::string out = "\"";
    // Backslashes are counted and held back, because their meaning depends on what follows: they
    // are plain text before an ordinary character but escape a double quote.
    size_t backslashes = 0;
    for (char c : text) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        // Before a quote the run is doubled and one more is added to escape the quote itself: one
        // backslash and a quote become three backslashes and a quote. Before another character the
        // run is written unchanged.
        out.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
        out += c;
        backslashes = 0;
    }
    out.append(backslashes * 2, '\\');
    out += '"';
    return out;
}

} // namespace

// Gives the first character of the text that the interpreter would act on in the given setting, or
// 0 when it finds none. The caller can name the returned character in a message.
char StartProg_InterpreterRefuses(const std::string &text, StartProgInterpreter interpreter)
{
    // An exclamation mark matters where delayed expansion may be on. The line built by CommandLine
    // turns it off with /V:OFF, so PROG_INTERPRETER_OWN lets the character pass.
    const bool userSettings = interpreter != PROG_INTERPRETER_OWN;
    for (char c : text) {
        const unsigned char u = static_cast<unsigned char>(c);
        // Double quotes do not protect a percent sign from variable expansion, and a quote in the
        // text would end the quoted part, so both are refused in each setting. The operators in
        // the last test lose their effect between quotes and count just for unquoted text.
        if (c == '"' || c == '%' || (u < 0x20 && c != '\t') || (c == '!' && userSettings) ||
            (interpreter == PROG_INTERPRETER_UNQUOTED && strchr("&|<>^()", c)))
            return c;
    }
    return 0;
}

std::string StartProg_QuoteArgument(const std::string &text, bool forBatch)
{
    return QuoteArgument(text, forBatch ? FOR_BATCH : FOR_PROGRAM);
}

namespace {

bool FileExists(const std::string &path) { return File_PathKindA(path.c_str()) == FILE_KIND_FILE; }

std::wstring WideFromAnsi(const char *text)
{
    // With a length of -1 the count includes the terminating zero: "abc" gives 4 units, and the
    // resize below leaves 3.
    const int units = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    std::wstring wide(units > 0 ? static_cast<size_t>(units) : 1, L'\0');
    // The second call must fill exactly the units the first one announced. On any failure the
    // result is an empty string, which callers cannot tell from converted empty text.
    if (units <= 0 || MultiByteToWideChar(CP_ACP, 0, text, -1, &wide[0], units) != units)
        return std::wstring();
    wide.resize(static_cast<size_t>(units) - 1);
    return wide;
}

// Goes through UTF-16, as Windows has no direct conversion between the code page and UTF-8.
std::string Utf8FromAnsi(const char *text) { return Utf8_FromUtf16String(WideFromAnsi(text)); }

// The command interpreter from the system folder.
std::string Interpreter()
{
    char system[MAX_PATH];
    UINT n = GetSystemDirectoryA(system, MAX_PATH);
    // On success the call returns the length without the terminator. A value of MAX_PATH or more
    // is the size it would have needed, and the buffer then holds no usable path.
    std::string dir(system, n < MAX_PATH ? n : 0);
    std::string cmd = dir + "\\CMD.EXE";
    return FileExists(cmd) ? cmd : dir + "\\COMMAND.COM";
}

// `text` made a full path into a 260-byte buffer; empty when that fails.
void FullPathInto(char (&out)[MAX_PATH], const char *text)
{
    DWORD n = GetFullPathNameA(text, MAX_PATH, out, nullptr);
    // A result of MAX_PATH or more is the needed size and not a length, so it counts as failure
    // like 0. The buffer is emptied, and StartV later reports an empty program as
    // ERROR_FILE_NOT_FOUND.
    if (n == 0 || n >= MAX_PATH)
        out[0] = 0;
}

// '#' + rest: the rest joined to the program's own folder.
bool JoinModuleDir(char (&out)[MAX_PATH], const char *rest)
{
    char dir[MAX_PATH];
    int n = Path_ModuleDirectoryA(dir, MAX_PATH);
    return n > 0 && Path_JoinA(n, out, dir, rest, MAX_PATH) > 0;
}

// Closes an end by the means it was opened with. A descriptor must go through _close, which also
// closes the handle below it; CloseHandle would leave the runtime's descriptor entry pointing at a
// dead handle.
void CloseEnd(INT_PTR &end, bool crt)
{
    if (end != kNoEnd) {
        if (crt)
            _close(int(end));
        else
            CloseHandle(HANDLE(end));
    }
    // Resetting the end makes a second call do nothing. CloseStreams relies on this for a child
    // end that CloseChildEnds has already closed.
    end = kNoEnd;
}

// Handle values are multiples of this.
const UINT_PTR kHandleStep = 4;
// So many unused values in a row after the last handle found end the
// handle table: a table fills its lowest free places first.
const int kHandleTableEnd = 1024;

// The handles this process holds, asked for value by value.
std::vector<HANDLE> OpenHandles()
{
    std::vector<HANDLE> handles;
    DWORD flags = 0;
    // The walk ends after 1024 misses in a row, a stretch of 4096 in handle values. Each hit
    // starts the count again, so shorter gaps between open handles are stepped over.
    for (UINT_PTR value = kHandleStep, unused = 0; unused < kHandleTableEnd; value += kHandleStep) {
        HANDLE handle = reinterpret_cast<HANDLE>(value);
        // The call fails for a value that is no open handle and changes nothing about one that is,
        // so it serves as a pure existence test.
        if (GetHandleInformation(handle, &flags)) {
            handles.push_back(handle);
            unused = 0;
        } else {
            ++unused;
        }
    }
    return handles;
}

bool FileIdentity(HANDLE file, BY_HANDLE_FILE_INFORMATION &info)
{
    // The type is tested first, so pipes, consoles and handles that are no files are passed over.
    // The volume serial number and file index in the result identify the file whatever path it was
    // opened by.
    return GetFileType(file) == FILE_TYPE_DISK && GetFileInformationByHandle(file, &info);
}

// Closes the handles of the file at `path` that were opened since `before`
// was taken.
void CloseNewHandlesOf(const char *path, const std::vector<HANDLE> &before)
{
    // Asks just for attributes and shares everything, so that a handle already open on the file
    // does not make this open fail.
    HANDLE file = CreateFileA(path, FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    BY_HANDLE_FILE_INFORMATION program = {};
    const bool known = FileIdentity(file, program);
    // The probe must be closed before OpenHandles runs below. It is newer than the snapshot and
    // names the same file, so it would otherwise be taken for a left-over handle and closed a
    // second time.
    CloseHandle(file);
    if (!known)
        return;
    BY_HANDLE_FILE_INFORMATION info = {};
    for (HANDLE handle : OpenHandles()) {
        // A handle must pass both tests: absent from the snapshot, and on the same volume with the
        // same file index as the program. A handle to that file which the process held before the
        // start stays open.
        if (std::find(before.begin(), before.end(), handle) == before.end() && FileIdentity(handle, info) &&
            info.dwVolumeSerialNumber == program.dwVolumeSerialNumber &&
            info.nFileIndexHigh == program.nFileIndexHigh && info.nFileIndexLow == program.nFileIndexLow)
            CloseHandle(handle);
    }
}

// Filters of the three main-window searches.
struct WindowSearch {
    // Travels by address through the LPARAM of EnumWindows: the first two fields are the question,
    // the last is the answer.
    DWORD processId;
    int pass; // 0 title and class, 1 class, 2 any window of the process
    HWND found;
};

bool IsHelperClass(const char *className)
{
    static const char *const kClasses[] = {"IME", "MSCTFIME UI", "tooltips_class32"};
    for (const char *c : kClasses)
        if (lstrcmpiA(className, c) == 0)
            return true;
    return false;
}

// Returning TRUE goes on to the next top-level window; FALSE ends the enumeration with the match
// stored in the record.
BOOL CALLBACK SearchWindow(HWND window, LPARAM param)
{
    WindowSearch *search = reinterpret_cast<WindowSearch *>(param);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    if (pid != search->processId)
        return TRUE;
    // The passes grow more lenient. Passes 0 and 1 reject helper classes, pass 0 also rejects two
    // titles, and pass 2 accepts the first window that belongs to the process.
    if (search->pass < 2) {
        char className[64] = "";
        GetClassNameA(window, className, sizeof className);
        if (IsHelperClass(className))
            return TRUE;
    }
    if (search->pass == 0) {
        char title[64] = "";
        GetWindowTextA(window, title, sizeof title);
        if (lstrcmpiA(title, "M") == 0 || lstrcmpiA(title, "Default IME") == 0)
            return TRUE;
    }
    search->found = window;
    return FALSE;
}

HWND SearchWindows(DWORD processId, int pass)
{
    WindowSearch search = {processId, pass, nullptr};
    // The return value is of no use here: EnumWindows returns FALSE when the callback stops it,
    // which is the case of success. The answer is read from the record, where null means no match.
    EnumWindows(SearchWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

} // namespace

CStartProg::CStartProg() { Init(); }

CStartProg::CStartProg(const char *program)
{
    Init();
    SetProgram(program);
}

void CStartProg::Init()
{
    // StartV casts this to DWORD, where -1 becomes 0xFFFFFFFF, the value of INFINITE. A start that
    // waits therefore has no time limit by default.
    m_waitTime = -1;
    m_processIdTarget = nullptr;
    m_exitCode = 0;
    m_cancel = 0;
    m_running = false;
    m_argCount = 0;
    m_utf8Args = false;
    m_program[0] = 0;
    m_directory[0] = 0;
    m_mainWindow = nullptr;
    m_envBlock = nullptr;
    m_cancelEvent = nullptr;
    for (StreamSlot &slot : m_streams) {
        slot.childEnd = slot.parentEnd = kNoEnd;
        slot.connectEvent = nullptr;
        std::memset(&slot.connect, 0, sizeof slot.connect);
        // Without a closer the object does not own the ends, and CloseStreams and CloseChildEnds
        // leave the slot alone.
        slot.closer = kNoCloser;
    }
    std::memset(&m_process, 0, sizeof m_process);
    std::memset(&m_startup, 0, sizeof m_startup);
    m_startup.cb = sizeof m_startup;
    // These values are ignored until UseStdHandle sets STARTF_USESTDHANDLES. From then on a stream
    // nobody has set reaches the child as an invalid handle.
    m_startup.hStdInput = m_startup.hStdOutput = m_startup.hStdError = INVALID_HANDLE_VALUE;
}

// Releases the object's own resources and leaves the child running: closing a process handle does
// not end the process. The mask 7 is 1 + 2 + 4, the bits of the three streams.
CStartProg::~CStartProg()
{
    m_running = false;
    CloseStreams(7);
    ClearProcess();
    if (m_cancelEvent)
        CloseHandle(m_cancelEvent);
    if (m_envBlock)
        HeapFree(GetProcessHeap(), 0, m_envBlock);
}

void CStartProg::ClearProcess()
{
    if (m_process.hProcess)
        CloseHandle(m_process.hProcess);
    if (m_process.hThread)
        CloseHandle(m_process.hThread);
    // A null hProcess is how the other methods recognise that there is no process, so the record
    // must be zeroed whenever its handles are closed.
    std::memset(&m_process, 0, sizeof m_process);
}

// The child has ended: its exit code is kept and its handles go.
void CStartProg::ProcessEnded()
{
    // The exit code has to be read before ClearProcess, since it can be asked for only through the
    // process handle. If the query fails, m_exitCode keeps its earlier value.
    DWORD code = 0;
    if (GetExitCodeProcess(m_process.hProcess, &code))
        m_exitCode = code;
    ClearProcess();
    if (m_processIdTarget)
        *m_processIdTarget = 0;
    m_running = false;
    m_mainWindow = nullptr;
}

// Makes the object ready for another start. Program, directory, wait time and the cancel event
// stay, and with closeStreams false the redirections stay too. A child still running goes on, but
// the object no longer knows it.
void CStartProg::Reset(bool closeStreams)
{
    if (closeStreams) {
        // CloseStreams touches just the streams whose ends the object owns. Clearing the flag also
        // drops redirections set from a descriptor or from pipes whose ends the caller took over.
        m_startup.dwFlags &= ~STARTF_USESTDHANDLES;
        CloseStreams(7);
    }
    for (std::string &arg : m_args)
        arg.clear();
    m_argCount = 0;
    m_utf8Args = false;
    ClearProcess();
    if (m_envBlock)
        HeapFree(GetProcessHeap(), 0, m_envBlock);
    m_envBlock = nullptr;
    m_exitCode = 0;
    m_mainWindow = nullptr;
    m_running = false;
    // A cancel stays in force until it is cleared here or by StartV; while it is set, waits for
    // the child's end fail at once.
    m_cancel = 0;
}

const char *CStartProg::SetProgram(const char *text)
{
    // The stored path is cleared before the text is read, so the text must not be the pointer an
    // earlier call returned. After a failure the result is an empty string, not null.
    m_program[0] = 0;
    if (!text)
        return m_program;
    char joined[MAX_PATH];
    if (text[0] == '#') {
        if (JoinModuleDir(joined, text + 1))
            FullPathInto(m_program, joined);
    } else if (text[0] == '*') {
        // The rest is looked up with File_SearchPathA. The list of extensions is passed just for a
        // name without one: "*tool" may be found with exe, bat or com, while "*tool.cmd" is
        // searched for as written.
        const char *name = text + 1;
        int extLength = 0;
        Path_FindExtensionNA(-1, name, &extLength);
        char found[MAX_PATH];
        const char *extensions = extLength > 0 ? nullptr : "exe;bat;com";
        if (File_SearchPathA(found, name, MAX_PATH, extensions, 0) > 0)
            FullPathInto(m_program, found);
        else
            FullPathInto(m_program, name);
    } else if (text[0] == '?') {
        // The text after the question mark is kept as it is, without being made a full path, and
        // is cut at 259 characters.
        lstrcpynA(m_program, text + 1, MAX_PATH);
    } else {
        FullPathInto(m_program, text);
    }
    return m_program;
}

const char *CStartProg::SetDirectory(const char *text)
{
    m_directory[0] = 0;
    if (!text)
        return m_directory;
    char joined[MAX_PATH];
    if (text[0] == '#') {
        if (!JoinModuleDir(joined, text + 1))
            return m_directory;
        text = joined;
    }
    // For a path that names an existing file the folder is taken from it, so a document's path can
    // be passed to start the program beside it.
    if (File_PathKindA(text) == FILE_KIND_FILE) {
        if (Path_GetFullDirA(m_directory, text, MAX_PATH) == 0)
            return m_directory;
    } else {
        FullPathInto(m_directory, text);
    }
    // A drive root keeps its separator: "C:" alone would name the drive's
    // current directory instead.
    int n = lstrlenA(m_directory);
    if (n > 3)
        Path_StripSeparatorA(m_directory, n);
    return m_directory;
}

const char *CStartProg::SetDirectoryN(const char *text, int length)
{
    char cut[MAX_PATH];
    // The length is brought into 0 to 259, which leaves room for the terminator in the buffer.
    // lstrcpynA counts the terminator too, hence the length + 1 below.
    if (length < 0)
        length = 0;
    if (length > MAX_PATH - 1)
        length = MAX_PATH - 1;
    lstrcpynA(cut, text, length + 1);
    return SetDirectory(cut);
}

int CStartProg::AddArg(const char *text, int length)
{
    return AddArgEx(text, length, "", 0, "", 0);
}

int CStartProg::AddArgEx(const char *text, int length, const char *prefix, int prefixLength,
                         const char *suffix, int suffixLength)
{
    // The middle text needs at least one character even when a prefix or suffix is given. A
    // refusal stores nothing and returns -1; success returns the argument's index.
    if (m_argCount >= kMaxArgs || length < 1 || prefixLength < 0 || suffixLength < 0)
        return -1;
    // The three parts form one argument: prefix "/out:" and text "my file" give "/out:my file",
    // which CommandLine later quotes as a whole. Each part is copied by its length, so it needs no
    // terminating zero.
    std::string arg(prefix, size_t(prefixLength));
    arg.append(text, size_t(length));
    arg.append(suffix, size_t(suffixLength));
    m_args[m_argCount] = arg;
    return m_argCount++;
}

// Splits at blanks and tabs; a piece that starts with a double quote runs to
// the next one (or the end), without the quotes, and adds nothing when
// empty.
int CStartProg::AddSplit(const char *text, int length, bool stopAtRefusal)
{
    // Stays -1 until a piece is stored, so text of blanks or empty quotes gives -1. For a "b c" d
    // on an empty list the pieces are a, b c and d, and the result is 0.
    int first = -1;
    int i = 0;
    while (i < length) {
        if (text[i] == ' ' || text[i] == '\t') {
            ++i;
            continue;
        }
        int start = i, end;
        // A quote has this meaning just at the start of a piece. Inside one it is an ordinary
        // character: x"y z" gives the two pieces x"y and z".
        if (text[i] == '"') {
            start = ++i;
            while (i < length && text[i] != '"')
                ++i;
            end = i;
            if (i < length)
                ++i;
        } else {
            while (i < length && text[i] != ' ' && text[i] != '\t')
                ++i;
            end = i;
        }
        if (end == start)
            continue;
        int index = AddArg(text + start, end - start);
        // Pieces stored before the list was full remain in either case. AddArgs still reports the
        // first of them, while AddArgsV reports -1.
        if (index < 0)
            return stopAtRefusal ? -1 : first;
        if (first < 0)
            first = index;
    }
    return first;
}

int CStartProg::AddArgs(const char *commandLine, int length)
{
    if (m_argCount >= kMaxArgs || !commandLine)
        return -1;
    // A negative length stands for the whole zero-terminated text.
    if (length < 0)
        length = lstrlenA(commandLine);
    return AddSplit(commandLine, length, false);
}

int CStartProg::AddArgsV(const char *format, va_list args)
{
    if (m_argCount >= kMaxArgs || !format)
        return -1;
    // The splitting happens after the formatting, so an inserted value with blanks falls into
    // several arguments unless the format puts double quotes around it.
    char text[2048];
    int n = vsnprintf(text, sizeof text, format, args);
    if (n < 0)
        return -1;
    // vsnprintf returns the length the full text would have had. For a result of 3000 the buffer
    // holds 2047 characters and the terminator, so n is lowered to 2047 to keep AddSplit inside
    // it.
    if (n > int(sizeof text) - 1)
        n = int(sizeof text) - 1;
    return AddSplit(text, n, true);
}

int CStartProg::AddArgsF(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    int result = AddArgsV(format, args);
    va_end(args);
    return result;
}

void CStartProg::UseStdHandle(int stream, HANDLE handle)
{
    HANDLE *target[3] = {&m_startup.hStdInput, &m_startup.hStdOutput, &m_startup.hStdError};
    *target[stream] = handle;
    // The flag covers the three streams together, so redirecting one means that the child no
    // longer takes the parent's for the other two.
    m_startup.dwFlags |= STARTF_USESTDHANDLES;
}

HANDLE CStartProg::SetStdFd(int stream, int fd)
{
    // The descriptor stays the caller's, and no slot records it, so the object will not close it.
    // Its handle must already be inheritable for the child to use it; this method does not make it
    // so.
    HANDLE handle = HANDLE(_get_osfhandle(fd));
    UseStdHandle(stream, handle);
    return handle;
}

HANDLE CStartProg::SetStdinFd(int fd) { return SetStdFd(0, fd); }
HANDLE CStartProg::SetStdoutFd(int fd) { return SetStdFd(1, fd); }
HANDLE CStartProg::SetStderrFd(int fd) { return SetStdFd(2, fd); }

bool CStartProg::CreatePipePair(HANDLE *readEnd, HANDLE *writeEnd, DWORD pipeFlags, int stream,
                                DWORD timeout)
{
    if (stream < 0 || stream > 2)
        return false;
    // The low 29 bits are the buffer size. The PROG_PIPE flags are tested on the unmasked value.
    DWORD size = pipeFlags & 0x1FFFFFFF;
    // The parent's end is never inheritable, or a child would hold its own
    // input open and never see its end.
    SECURITY_ATTRIBUTES own = {sizeof own, nullptr, FALSE};
    SECURITY_ATTRIBUTES childs = {sizeof childs, nullptr, TRUE};
    if (!(pipeFlags & PROG_PIPE_NAMED)) {
        if (!CreatePipe(readEnd, writeEnd, &own, size))
            return false;
        // Both ends were created non-inheritable; just the child's is switched over: the read end
        // for its input, the write end for its output or error stream.
        SetHandleInformation(stream == 0 ? *readEnd : *writeEnd, HANDLE_FLAG_INHERIT,
                             HANDLE_FLAG_INHERIT);
        return true;
    }
    bool overlapped = (pipeFlags & PROG_PIPE_OVERLAPPED) != 0;
    StreamSlot &slot = m_streams[stream];
    // Names are built from the tick count plus the thread's id. The counter falls by one after a
    // failed try, so the next name differs even within the same tick: a sum ending in CD is
    // followed by one ending in CC.
    DWORD counter = GetCurrentThreadId();
    for (int attempt = 0; attempt < 8; ++attempt) {
        char name[64];
        wsprintfA(name, "\\\\.\\pipe\\SP_%08X_%c", unsigned(GetTickCount() + counter), "IOE"[stream]);
        // A first instance only: a pipe of that name made by someone else
        // makes this try fail instead of joining theirs.
        HANDLE server = CreateNamedPipeA(
            name,
            (stream == 0 ? PIPE_ACCESS_OUTBOUND : PIPE_ACCESS_INBOUND) |
                (overlapped ? FILE_FLAG_OVERLAPPED : 0) | FILE_FLAG_FIRST_PIPE_INSTANCE,
            PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1, size,
            size, timeout, &own);
        // The connect request is made for overlapped pipes alone. On a synchronous pipe it would
        // block this thread before it could open the client end below; opening that end connects
        // the pipe without it.
        if (server != INVALID_HANDLE_VALUE && overlapped) {
            // Remembers whether the event is new, so that a failure below undoes just what this
            // call made and leaves a reused event in its slot.
            bool created = !slot.connectEvent;
            if (created)
                slot.connectEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
            else
                ResetEvent(slot.connectEvent);
            // The record and its event live in the slot and not on the stack, because Windows
            // writes to them when the pending connect completes, which can be after this method
            // has returned.
            std::memset(&slot.connect, 0, sizeof slot.connect);
            slot.connect.hEvent = slot.connectEvent;
            // ERROR_IO_PENDING is the normal answer, as the client does not exist yet.
            // ERROR_PIPE_CONNECTED means that one got in first, which is as good.
            if (!slot.connectEvent || (!ConnectNamedPipe(server, &slot.connect) &&
                                       GetLastError() != ERROR_IO_PENDING &&
                                       GetLastError() != ERROR_PIPE_CONNECTED)) {
                if (created && slot.connectEvent) {
                    CloseHandle(slot.connectEvent);
                    slot.connectEvent = nullptr;
                }
                CloseHandle(server);
                return false;
            }
        }
        if (server != INVALID_HANDLE_VALUE) {
            // The client end becomes the child's: inheritable and opened without
            // FILE_FLAG_OVERLAPPED, so the child can use it with ordinary blocking reads and
            // writes even when the parent's end is overlapped.
            HANDLE client = CreateFileA(name, stream == 0 ? GENERIC_READ : GENERIC_WRITE, 0,
                                        &childs, OPEN_EXISTING, 0, nullptr);
            if (client != INVALID_HANDLE_VALUE) {
                *readEnd = stream == 0 ? client : server;
                *writeEnd = stream == 0 ? server : client;
                return true;
            }
            CloseHandle(server);
        }
        --counter;
    }
    return false;
}

bool CStartProg::PipeStream(int stream, HANDLE *parentEnd, DWORD pipeFlags, HANDLE *childEnd,
                            DWORD timeout)
{
    StreamSlot &slot = m_streams[stream];
    // Ends the object still owns from an earlier redirection of this stream are closed before the
    // slot is overwritten, or their handles would be lost.
    if (slot.closer != kNoCloser)
        CloseStreams(1 << stream);
    HANDLE readEnd, writeEnd;
    if (!CreatePipePair(&readEnd, &writeEnd, pipeFlags, stream, timeout)) {
        if (parentEnd)
            *parentEnd = INVALID_HANDLE_VALUE;
        return false;
    }
    HANDLE child = stream == 0 ? readEnd : writeEnd;
    HANDLE parent = stream == 0 ? writeEnd : readEnd;
    slot.childEnd = INT_PTR(child);
    slot.parentEnd = INT_PTR(parent);
    if (childEnd)
        *childEnd = child;
    // Asking for the child's end takes over both ends: the caller must then close them, the
    // child's one after the start. Otherwise the object closes both, and the caller must not close
    // the parent's end itself.
    slot.closer = childEnd ? kNoCloser : kHandleCloser;
    UseStdHandle(stream, child);
    if (parentEnd)
        *parentEnd = parent;
    return true;
}

bool CStartProg::PipeStdin(HANDLE *parentEnd, DWORD pipeFlags, HANDLE *childEnd, DWORD timeout)
{
    return PipeStream(0, parentEnd, pipeFlags, childEnd, timeout);
}
bool CStartProg::PipeStdout(HANDLE *parentEnd, DWORD pipeFlags, HANDLE *childEnd, DWORD timeout)
{
    return PipeStream(1, parentEnd, pipeFlags, childEnd, timeout);
}
bool CStartProg::PipeStderr(HANDLE *parentEnd, DWORD pipeFlags, HANDLE *childEnd, DWORD timeout)
{
    return PipeStream(2, parentEnd, pipeFlags, childEnd, timeout);
}

bool CStartProg::CrtPipeStream(int stream, int *parentFd, unsigned size, int *childFd)
{
    StreamSlot &slot = m_streams[stream];
    if (slot.closer != kNoCloser)
        CloseStreams(1 << stream);
    int fds[2];
    // Both descriptors start out non-inheritable, and the child's handle alone is made inheritable
    // below. A child holding a copy of the parent's end could keep its own input from ever ending.
    if (_pipe(fds, size, _O_NOINHERIT) != 0) {
        if (parentFd)
            *parentFd = -1;
        return false;
    }
    int child = stream == 0 ? fds[0] : fds[1];
    int parent = stream == 0 ? fds[1] : fds[0];
    HANDLE childHandle = HANDLE(_get_osfhandle(child));
    SetHandleInformation(childHandle, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    // The slot holds descriptor numbers here, not handles. The closer set below tells CloseEnd
    // which of the two it is dealing with.
    slot.childEnd = child;
    slot.parentEnd = parent;
    if (childFd)
        *childFd = child;
    slot.closer = childFd ? kNoCloser : kCrtCloser;
    UseStdHandle(stream, childHandle);
    if (parentFd)
        *parentFd = parent;
    return true;
}

bool CStartProg::CrtPipeStdin(int *parentFd, unsigned size, int *childFd)
{
    return CrtPipeStream(0, parentFd, size, childFd);
}
bool CStartProg::CrtPipeStdout(int *parentFd, unsigned size, int *childFd)
{
    return CrtPipeStream(1, parentFd, size, childFd);
}
bool CStartProg::CrtPipeStderr(int *parentFd, unsigned size, int *childFd)
{
    return CrtPipeStream(2, parentFd, size, childFd);
}

void CStartProg::SetShowWindow(int show)
{
    // Keeps the low four bits, the same part of the start flags that StartV passes on with
    // PROG_START_SHOWWINDOW.
    m_startup.wShowWindow = WORD(show & 0xF);
    m_startup.dwFlags |= STARTF_USESHOWWINDOW;
}

void CStartProg::SetWindowRect(const RECT &rect)
{
    m_startup.dwX = DWORD(rect.left);
    m_startup.dwY = DWORD(rect.top);
    // The startup record takes a size, not a corner: a rectangle from (10, 20) to (110, 70) gives
    // 100 by 50.
    m_startup.dwXSize = DWORD(rect.right - rect.left);
    m_startup.dwYSize = DWORD(rect.bottom - rect.top);
    m_startup.dwFlags |= STARTF_USEPOSITION | STARTF_USESIZE;
}

void CStartProg::SetEnv(const char *name, const char *value)
{
    // The first call starts from a copy of this process's environment, later ones from the
    // object's own block. Changes the process makes to its environment after the first call
    // therefore do not reach the child.
    char *process = m_envBlock ? nullptr : GetEnvironmentStringsA();
    const char *source = m_envBlock ? m_envBlock : process;
    int nameLength = lstrlenA(name);
    std::string block;
    for (const char *entry = source; entry && *entry; entry += lstrlenA(entry) + 1) {
        // The name must be followed directly by the equals sign, and case is ignored: PATH
        // replaces "Path=..." but leaves "PATHEXT=..." alone, as its fifth character is an E.
        bool same = lstrlenA(entry) > nameLength && entry[nameLength] == '=' &&
                    CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, entry, nameLength, name,
                                   nameLength) == CSTR_EQUAL;
        if (!same)
            block.append(entry, size_t(lstrlenA(entry)) + 1);
    }
    if (process)
        FreeEnvironmentStringsA(process);
    block += name;
    block += '=';
    // A null value gives the variable an empty text; it does not remove it from the block.
    block += value ? value : "";
    block += '\0';
    // The second zero ends the whole block; the one before ends the last entry.
    block += '\0';
    // The copy must come from the process heap, because SetEnvBlock, Reset and the destructor free
    // it there. If the allocation fails, the earlier block stays in use.
    char *copy = static_cast<char *>(HeapAlloc(GetProcessHeap(), 0, block.size()));
    if (!copy)
        return;
    std::memcpy(copy, block.data(), block.size());
    SetEnvBlock(copy);
}

void CStartProg::SetEnvInt(const char *name, int number)
{
    char text[16];
    wsprintfA(text, "%d", number);
    SetEnv(name, text);
}

void CStartProg::SetEnvBlock(char *block)
{
    // The object takes over the block and frees it later, so it must come from HeapAlloc on the
    // process heap. Passing the block already held frees nothing; passing null makes the child
    // inherit this process's environment again.
    if (m_envBlock && m_envBlock != block)
        HeapFree(GetProcessHeap(), 0, m_envBlock);
    m_envBlock = block;
}

std::string CStartProg::CommandLine(const std::string &interpreter) const
{
    // The line is in the arguments' encoding: the paths come from the code page.
    const std::string program = m_utf8Args ? Utf8FromAnsi(m_program) : std::string(m_program);
    // The program's path stands first, in quotes, because a C program takes the first item of the
    // line as its own name and its arguments from the second on.
    std::string line = "\"";
    if (interpreter.empty()) {
        line += program;
        line += '"';
        for (int i = 0; i < m_argCount; ++i)
            line += " " + QuoteArgument(m_args[i], FOR_PROGRAM);
        return line;
    }
    // /D: no AutoRun commands; /V:OFF: no '!' expansion; /S: the
    // interpreter drops exactly the outer pair of quotes and runs the rest.
    const ArgumentForm form = IsBatchFile() ? FOR_BATCH : THROUGH_INTERPRETER;
    // For D:\t\a.bat with the argument x y, the part after /C reads ""D:\t\a.bat" "x y"". The
    // interpreter drops the outer pair and is left with two properly quoted items.
    line += (m_utf8Args ? Utf8FromAnsi(interpreter.c_str()) : interpreter) + "\" /D /V:OFF /S /C \"\"" + program + '"';
    for (int i = 0; i < m_argCount; ++i)
        line += " " + QuoteArgument(m_args[i], form);
    return line + "\"";
}

size_t CStartProg::LineLength(const std::string &commandLine) const
{
    // Counts UTF-16 units, since bytes would overstate the length of text with multi-byte
    // characters when StartV compares it with the interpreter's limit.
    return m_utf8Args ? Utf8_ToUtf16String(commandLine).size() : WideFromAnsi(commandLine.c_str()).size();
}

bool CStartProg::IsBatchFile() const { return Path_ExtensionMatchesA(m_program, "BAT;CMD") > 0; }

bool CStartProg::InterpreterTakesAll() const
{
    // The program's path is tested like an argument, as a percent sign in a folder name would be
    // expanded too. The setting is PROG_INTERPRETER_OWN because CommandLine quotes each item and
    // passes /V:OFF.
    if (StartProg_InterpreterRefuses(m_program, PROG_INTERPRETER_OWN))
        return false;
    for (int i = 0; i < m_argCount; ++i)
        if (StartProg_InterpreterRefuses(m_args[i], PROG_INTERPRETER_OWN))
            return false;
    return true;
}

bool CStartProg::StartV(const char *program, DWORD flags, const char *format, va_list args)
{
    // Tested before anything is changed, so a refused start leaves the object's state as it was.
    // New pipes or CloseStreams make it startable again.
    if (StreamSpent()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    if (m_processIdTarget)
        *m_processIdTarget = 0;
    m_cancel = 0;
    m_mainWindow = nullptr;
    m_running = false;
    m_exitCode = 0;
    // An earlier child that still runs is let go here without a wait, and its exit code can no
    // longer be had from this object.
    ClearProcess();
    if (program)
        SetProgram(program);
    // The formatted arguments are added to those already stored, and a start does not clear the
    // list. Without Reset, a second start passes the first one's arguments again.
    if (format)
        AddArgsV(format, args);
    if (flags & PROG_START_SHOWWINDOW)
        SetShowWindow(int(flags & 0xF));
    if (!m_program[0]) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return false;
    }
    int kind = File_PathKindA(m_directory);
    // A directory that does not exist is replaced by null, so the child starts in this process's
    // current directory instead of failing to start.
    const char *directory =
        m_directory[0] && (kind == FILE_KIND_DIRECTORY || kind == FILE_KIND_DRIVE) ? m_directory
                                                                                  : nullptr;
    // A batch file goes through the interpreter even without the flag. The process id, handle and
    // exit code are then those of the interpreter.
    bool shell = (flags & PROG_START_SHELL) || IsBatchFile();
    // The interpreter would run a part of such an argument, or hand it on
    // changed.
    if (shell && !InterpreterTakesAll()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    std::string interpreter = shell ? Interpreter() : std::string();
    std::string commandLine = CommandLine(interpreter);
    if (shell && LineLength(commandLine) > PROG_INTERPRETER_LINE_MAX) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return false;
    }
    bool stdHandles = (m_startup.dwFlags & STARTF_USESTDHANDLES) != 0;
    // Redirected streams reach the child through inheritance, so they override
    // PROG_START_NO_INHERIT.
    BOOL inherit = stdHandles || !(flags & PROG_START_NO_INHERIT);
    const char *executable = shell ? interpreter.c_str() : m_program;
    // Wine starts a program that is not a Windows program (a Linux program
    // given by its Unix path) and leaves the handle of its file, which it
    // opened to tell what it is, open in this process.
    DWORD binaryType = 0;
    const bool foreign = !GetBinaryTypeA(executable, &binaryType);
    // The snapshot must be taken before the start, as CloseNewHandlesOf tells new handles by their
    // absence from it. It is skipped for programs Windows recognises, which spares walking the
    // handle table.
    const std::vector<HANDLE> handlesBefore = foreign ? OpenHandles() : std::vector<HANDLE>();
    // When the start fails, the child's ends are still open in their slots, so the start can be
    // tried again with the same pipes.
    if (!CreateChild(executable, commandLine, inherit, directory)) {
        std::memset(&m_process, 0, sizeof m_process);
        return false;
    }
    // Must come before the wait below and before the caller reads: while this process holds a
    // write end, the read end never reports the end of the output.
    CloseChildEnds();
    if (!HoldsStartedProcess()) {
        // Started, but the object has no handle of the program: nothing to
        // wait for, ask about or close.
        std::memset(&m_process, 0, sizeof m_process);
        if (foreign)
            CloseNewHandlesOf(executable, handlesBefore);
        SetLastError((flags & PROG_START_WAIT) ? ERROR_INVALID_HANDLE : 0);
        return true;
    }
    if (m_processIdTarget)
        *m_processIdTarget = m_process.dwProcessId;
    // Set before the wait, because WaitForExit returns false at once for an object that is not
    // marked as running.
    m_running = true;
    if (flags & PROG_START_WAIT)
        SetLastError(WaitExit(DWORD(m_waitTime)) ? 0 : ERROR_TIMEOUT);
    else
        SetLastError(0);
    return true;
}

bool CStartProg::CreateChild(const char *executable, std::string &commandLine, BOOL inherit, const char *directory)
{
    // CreateProcess may write into the command line, so it gets a modifiable buffer and not a
    // constant string.
    if (!m_utf8Args)
        return CreateProcessA(executable, &commandLine[0], nullptr, nullptr, inherit, CREATE_DEFAULT_ERROR_MODE,
                              m_envBlock, directory, &m_startup, &m_process) != FALSE;
    // With UTF-8 arguments the wide call is used, so that characters outside the code page arrive
    // unchanged. The paths are held in the code page and are converted separately.
    std::wstring line = Utf8_ToUtf16String(commandLine);
    const std::wstring program = WideFromAnsi(executable);
    const std::wstring folder = directory ? WideFromAnsi(directory) : std::wstring();
    // The same record; its texts (desktop, title) are never set here.
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwX = m_startup.dwX;
    startup.dwY = m_startup.dwY;
    startup.dwXSize = m_startup.dwXSize;
    startup.dwYSize = m_startup.dwYSize;
    startup.dwFlags = m_startup.dwFlags;
    startup.wShowWindow = m_startup.wShowWindow;
    startup.hStdInput = m_startup.hStdInput;
    startup.hStdOutput = m_startup.hStdOutput;
    startup.hStdError = m_startup.hStdError;
    // An environment block without CREATE_UNICODE_ENVIRONMENT is read in
    // the code page, as the one the object keeps is.
    return CreateProcessW(program.c_str(), &line[0], nullptr, nullptr, inherit, CREATE_DEFAULT_ERROR_MODE, m_envBlock,
                          directory ? folder.c_str() : nullptr, &startup, &m_process) != FALSE;
}

// Wine starts a Linux program given by its Unix path without process
// handles: the fields then hold whatever was left there, values that may be
// other handles of this process.  The handles of a real start name the
// process started.
bool CStartProg::HoldsStartedProcess() const
{
    return m_process.hProcess && GetProcessId(m_process.hProcess) == m_process.dwProcessId;
}

bool CStartProg::StreamSpent() const
{
    // An owned stream whose child end is closed has served one start already. A second child would
    // get an invalid handle for it, so StartV refuses.
    for (const StreamSlot &slot : m_streams)
        if (slot.closer != kNoCloser && slot.childEnd == kNoEnd)
            return true;
    return false;
}

// The child has its own copies of the ends it was given; the parent's copies
// would keep the child's output pipes open, so that reading them never sees
// their end.
void CStartProg::CloseChildEnds()
{
    for (int stream = 0; stream < 3; ++stream) {
        StreamSlot &slot = m_streams[stream];
        if (slot.closer == kNoCloser || slot.childEnd == kNoEnd)
            continue;
        CloseEnd(slot.childEnd, slot.closer == kCrtCloser);
        // The startup record must forget the closed handle, as Windows may give the same value to
        // an unrelated object later.
        HANDLE *target[3] = {&m_startup.hStdInput, &m_startup.hStdOutput, &m_startup.hStdError};
        *target[stream] = INVALID_HANDLE_VALUE;
    }
}

bool CStartProg::StartF(DWORD flags, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    // A null program keeps the one set by SetProgram or the constructor.
    bool result = StartV(nullptr, flags, format, args);
    va_end(args);
    return result;
}

bool CStartProg::StartProgramF(const char *program, DWORD flags, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    bool result = StartV(program, flags, format, args);
    va_end(args);
    return result;
}

// More than a query: the call that finds the child ended also stores its exit code, closes its
// handles and zeroes the process id target. Handles fetched from the object earlier are then no
// longer valid.
bool CStartProg::IsRunning()
{
    if (!m_process.hProcess || !m_running)
        return false;
    if (WaitForSingleObject(m_process.hProcess, 0) == WAIT_TIMEOUT)
        return true;
    ProcessEnded();
    return false;
}

bool CStartProg::WaitExit(DWORD milliseconds)
{
    return WaitForExit(milliseconds, false);
}

bool CStartProg::WaitExitAnsweringSent(DWORD milliseconds)
{
    return WaitForExit(milliseconds, true);
}

bool CStartProg::WaitForExit(DWORD milliseconds, bool answerSent)
{
    if (!m_process.hProcess || m_cancel || !m_running)
        return false;
    // The event is created at the first wait and reused later. It is manual-reset, so a signal
    // left by an earlier Cancel must be removed, or the next wait would end at once.
    if (m_cancelEvent)
        ResetEvent(m_cancelEvent);
    else
        m_cancelEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE waits[2] = {m_process.hProcess, m_cancelEvent};
    // Without an event the wait still works on the process alone, but Cancel can then no longer
    // interrupt it.
    const DWORD count = m_cancelEvent ? 2 : 1;
    const DWORD result = answerSent ? Sys_WaitAnsweringSent(count, waits, milliseconds)
                                    : WaitForMultipleObjects(count, waits, FALSE, milliseconds);
    // The process stands first in the array, so WAIT_OBJECT_0 means that it ended. When both are
    // signalled the lower index is reported, hence the second test. After a timeout or a cancel
    // the child is left as it is.
    if (result != WAIT_OBJECT_0 || m_cancel)
        return false;
    ProcessEnded();
    return true;
}

bool CStartProg::WaitInputIdle(DWORD milliseconds)
{
    if (!IsRunning())
        return false;
    // A limited wait is one single call, which Cancel does not interrupt.
    if (milliseconds != INFINITE)
        return WaitForInputIdle(m_process.hProcess, milliseconds) == 0;
    while (!m_cancel && IsRunning()) {
        // An endless wait is cut into pieces of five seconds, so that a cancel or the child's end
        // is noticed between them. WaitForInputIdle itself cannot watch the cancel event.
        DWORD result = WaitForInputIdle(m_process.hProcess, 5000);
        if (result == 0)
            return true;
        if (result != WAIT_TIMEOUT)
            return false;
    }
    return false;
}

void CStartProg::Cancel()
{
    // The flag is set before the event, so a thread woken by the event already finds it. The child
    // itself is not stopped.
    InterlockedExchange(&m_cancel, 1);
    if (m_cancelEvent)
        SetEvent(m_cancelEvent);
}

HWND CStartProg::FindMainWindow(int milliseconds)
{
    // A child not yet running is waited for only within the given time.
    int left = milliseconds;
    while (!IsRunning()) {
        // With 250 the loop sleeps at 250, 150 and 50 and gives up at -50, after about 300
        // milliseconds. A negative time gives up at once when the child is not running.
        if (m_cancel || left < 0)
            return nullptr;
        Sleep(100);
        left -= 100;
    }
    // The handle found earlier is reused until the child ends or another start clears it.
    if (m_mainWindow)
        return m_mainWindow;
    HWND found = nullptr;
    for (left = milliseconds; left >= 0 && !found; ) {
        // The limit is charged in whole steps, 1000 for a timeout and 100 for a failed call, so
        // the total can run over by part of a step. A limit of 2500 allows three timeouts.
        DWORD idle = WaitForInputIdle(m_process.hProcess, 1000);
        if (idle == 0)
            break;
        if (idle == WAIT_FAILED) {
            // Not a program with a message queue (yet): give it a moment.
            HANDLE waits[2] = {m_process.hProcess, m_cancelEvent};
            WaitForMultipleObjects(m_cancelEvent ? 2 : 1, waits, FALSE, 100);
            left -= 100;
        } else {
            left -= 1000;
        }
        if (m_cancel || !IsRunning())
            return nullptr;
        found = SearchWindows(m_process.dwProcessId, 0);
    }
    // Reached without a window when the child became idle, the time ran out, or the limit was
    // negative and the loop never ran. A negative limit thus means one look without waiting.
    if (!found)
        found = SearchWindows(m_process.dwProcessId, 0);
    if (found) {
        m_mainWindow = found;
        return found;
    }
    // Only a real main window is kept: a helper window taken as a fallback
    // (the child has made no other yet) must not hide the main window from
    // later calls.
    for (int pass = 1; pass < 3 && !found; ++pass)
        found = SearchWindows(m_process.dwProcessId, pass);
    return found;
}

void CStartProg::Activate()
{
    // The limit -1 looks once and does not wait, so nothing happens when the child has no window
    // yet.
    HWND window = FindMainWindow(-1);
    if (!window)
        return;
    SetForegroundWindow(window);
    SetActiveWindow(window);
    SetFocus(window);
}

LRESULT CStartProg::PostMessage(UINT message, WPARAM wParam, LPARAM lParam, int milliseconds)
{
    // Without this test FindMainWindow would spend the given time waiting for a child that was
    // never started or has ended.
    if (!IsRunning())
        return 0;
    HWND window = FindMainWindow(milliseconds);
    return window ? ::PostMessageA(window, message, wParam, lParam) : 0;
}

LRESULT CStartProg::SendMessage(UINT message, WPARAM wParam, LPARAM lParam, int milliseconds)
{
    if (!IsRunning())
        return 0;
    HWND window = FindMainWindow(milliseconds);
    // Waits until the child's window procedure has answered, for which milliseconds sets no limit;
    // it bounds just the search. A result of 0 can be the window's answer or mean that no window
    // was found.
    return window ? ::SendMessageA(window, message, wParam, lParam) : 0;
}

bool CStartProg::Terminate(UINT exitCode)
{
    if (!m_process.hProcess || !TerminateProcess(m_process.hProcess, exitCode))
        return false;
    // Termination completes asynchronously; the exit code is there once the
    // process object is signalled.
    WaitForSingleObject(m_process.hProcess, 5000);
    ProcessEnded();
    return true;
}

void CStartProg::CloseStreams(int mask)
{
    for (int stream = 0; stream < 3; ++stream) {
        StreamSlot &slot = m_streams[stream];
        // Bit 0 stands for input, bit 1 for output and bit 2 for error. Streams whose ends the
        // caller took over are skipped, even when their bit is set.
        if (!(mask & (1 << stream)) || slot.closer == kNoCloser)
            continue;
        HANDLE *target[3] = {&m_startup.hStdInput, &m_startup.hStdOutput, &m_startup.hStdError};
        *target[stream] = INVALID_HANDLE_VALUE;
        bool crt = slot.closer == kCrtCloser;
        CloseEnd(slot.childEnd, crt);
        CloseEnd(slot.parentEnd, crt);
        slot.closer = kNoCloser;
        // The event goes after the pipe ends, since a connect still pending on the parent's end
        // would signal it.
        if (slot.connectEvent) {
            CloseHandle(slot.connectEvent);
            slot.connectEvent = nullptr;
        }
    }
}

INT_PTR CStartProg::GetStreamHandle(int slot, int which) const
{
    if (slot >= 0 && slot < 3) {
        const StreamSlot &s = m_streams[slot];
        // For a pipe made by the CrtPipe methods the first two values are descriptors, not
        // handles. A closed end gives -1, while an unknown slot or index gives 0. Ownership does
        // not change with this call.
        return which == 0 ? s.childEnd : which == 1 ? s.parentEnd
                                     : which == 2 ? INT_PTR(s.connectEvent)
                                                  : 0;
    }
    if (slot == 3)
        return which == 0 ? INT_PTR(m_process.hProcess) : which == 1 ? INT_PTR(m_process.hThread)
                                                       : which == 2 ? INT_PTR(m_cancelEvent)
                                                                    : 0;
    return 0;
}
