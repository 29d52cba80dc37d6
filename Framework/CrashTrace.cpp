#include "Framework/CrashTrace.h"

namespace {

// The line is written by a thread of its own: the filter runs on the stack
// of the thread that failed, which after a stack overflow has only a few
// kilobytes left, and there it only hands the exception over and waits.
// Nothing on the writer's way uses the C runtime, whose locks the failed
// thread may hold.
const SIZE_T kWriterStack = 64 * 1024;
// How long the failed thread waits for its line before the system ends
// the program (a writer stuck on a lock the failed thread holds).
const DWORD kWriteWaitMs = 5000;

char g_logPath[MAX_PATH];
char g_program[MAX_PATH]; // the program's file name, without its folder
HANDLE g_request;         // set by the filter: an exception to write
HANDLE g_written;         // set by the writer: its line is in the log
EXCEPTION_RECORD *volatile g_record;
volatile DWORD g_threadId;
volatile LONG g_busy; // a thread's exception is being written
LPTOP_LEVEL_EXCEPTION_FILTER g_previousFilter;

// A line of text built without the C runtime; what does not fit is cut.
class TraceLine {
public:
    void Append(const char *text)
    {
        while (*text && m_length < kCapacity)
            m_text[m_length++] = *text++;
    }
    void AppendDecimal(ULONG_PTR value, int minDigits = 1)
    {
        char digits[24];
        int count = 0;
        do {
            digits[count++] = (char)('0' + value % 10);
            value /= 10;
        } while (value || count < minDigits);
        while (count > 0 && m_length < kCapacity)
            m_text[m_length++] = digits[--count];
    }
    // "0x" and the value in upper-case hex digits, at least `minDigits`.
    void AppendHex(ULONG_PTR value, int minDigits)
    {
        char digits[2 * sizeof(ULONG_PTR)];
        int count = 0;
        do {
            digits[count++] = "0123456789ABCDEF"[value & 0xF];
            value >>= 4;
        } while (value || count < minDigits);
        Append("0x");
        while (count > 0 && m_length < kCapacity)
            m_text[m_length++] = digits[--count];
    }
    const char *Text() const { return m_text; }
    DWORD Length() const { return (DWORD)m_length; }

private:
    static const int kCapacity = 480;
    char m_text[kCapacity];
    int m_length = 0;
};

// The names under which the system's headers know the common codes.
const char *ExceptionName(DWORD code)
{
    static const struct {
        DWORD code;
        const char *name;
    } kNames[] = {
        {EXCEPTION_ACCESS_VIOLATION, "EXCEPTION_ACCESS_VIOLATION"},
        {EXCEPTION_STACK_OVERFLOW, "EXCEPTION_STACK_OVERFLOW"},
        {EXCEPTION_INT_DIVIDE_BY_ZERO, "EXCEPTION_INT_DIVIDE_BY_ZERO"},
        {EXCEPTION_ILLEGAL_INSTRUCTION, "EXCEPTION_ILLEGAL_INSTRUCTION"},
        {EXCEPTION_PRIV_INSTRUCTION, "EXCEPTION_PRIV_INSTRUCTION"},
        {EXCEPTION_IN_PAGE_ERROR, "EXCEPTION_IN_PAGE_ERROR"},
        {EXCEPTION_ARRAY_BOUNDS_EXCEEDED, "EXCEPTION_ARRAY_BOUNDS_EXCEEDED"},
        {EXCEPTION_DATATYPE_MISALIGNMENT, "EXCEPTION_DATATYPE_MISALIGNMENT"},
        {EXCEPTION_BREAKPOINT, "EXCEPTION_BREAKPOINT"},
        {EXCEPTION_NONCONTINUABLE_EXCEPTION, "EXCEPTION_NONCONTINUABLE_EXCEPTION"},
        {0xC0000374, "STATUS_HEAP_CORRUPTION"},
        {0xC0000409, "STATUS_STACK_BUFFER_OVERRUN"},
    };
    for (const auto &entry : kNames)
        if (entry.code == code)
            return entry.name;
    return nullptr;
}

// The file name part of a path.
const char *FileNameOf(const char *path)
{
    const char *name = path;
    for (const char *p = path; *p; ++p)
        if (*p == '\\' || *p == '/')
            name = p + 1;
    return name;
}

// " (Modul.dll+0x1A2B)" for an address inside a loaded module.
void AppendModuleOffset(TraceLine &line, const void *address)
{
    MEMORY_BASIC_INFORMATION region;
    if (!VirtualQuery(address, &region, sizeof(region)) || region.Type != MEM_IMAGE || !region.AllocationBase)
        return;
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA((HMODULE)region.AllocationBase, path, sizeof(path));
    if (length == 0 || length >= sizeof(path))
        return;
    line.Append(" (");
    line.Append(FileNameOf(path));
    line.Append("+");
    line.AppendHex((ULONG_PTR)address - (ULONG_PTR)region.AllocationBase, 1);
    line.Append(")");
}

// "2026-01-31 23:59:58 Editor.exe: unbehandelte Ausnahme 0xC0000005
// EXCEPTION_ACCESS_VIOLATION (Schreiben auf 0x0000000000000000) bei
// 0x0000000140012345 (Editor.exe+0x12345), Thread 52"
void ComposeLine(TraceLine &line, const EXCEPTION_RECORD &record, DWORD threadId)
{
    const int kAddressDigits = 2 * (int)sizeof(void *);
    SYSTEMTIME now;
    GetLocalTime(&now);
    line.AppendDecimal(now.wYear, 4);
    line.Append("-");
    line.AppendDecimal(now.wMonth, 2);
    line.Append("-");
    line.AppendDecimal(now.wDay, 2);
    line.Append(" ");
    line.AppendDecimal(now.wHour, 2);
    line.Append(":");
    line.AppendDecimal(now.wMinute, 2);
    line.Append(":");
    line.AppendDecimal(now.wSecond, 2);
    line.Append(" ");
    line.Append(g_program);
    line.Append(": unbehandelte Ausnahme ");
    line.AppendHex(record.ExceptionCode, 8);
    if (const char *name = ExceptionName(record.ExceptionCode)) {
        line.Append(" ");
        line.Append(name);
    }
    if (record.ExceptionCode == EXCEPTION_ACCESS_VIOLATION && record.NumberParameters >= 2) {
        const ULONG_PTR kind = record.ExceptionInformation[0];
        line.Append(kind == 0 ? " (Lesen von " : kind == 1 ? " (Schreiben auf " : " (Ausführen von ");
        line.AppendHex(record.ExceptionInformation[1], kAddressDigits);
        line.Append(")");
    }
    line.Append(" bei ");
    line.AppendHex((ULONG_PTR)record.ExceptionAddress, kAddressDigits);
    AppendModuleOffset(line, record.ExceptionAddress);
    line.Append(", Thread ");
    line.AppendDecimal(threadId);
    line.Append("\r\n");
}

// Appends the line to the log, which starts anew once it is full.
void AppendToLog(const TraceLine &line)
{
    HANDLE file = CreateFileA(g_logPath, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    LARGE_INTEGER size;
    if (GetFileSizeEx(file, &size) && size.QuadPart + line.Length() > CRASH_TRACE_LOG_MAX)
        SetEndOfFile(file);
    LARGE_INTEGER none = {};
    DWORD written = 0;
    if (SetFilePointerEx(file, none, nullptr, FILE_END))
        WriteFile(file, line.Text(), line.Length(), &written, nullptr);
    CloseHandle(file);
}

DWORD WINAPI WriteTraces(void *)
{
    while (WaitForSingleObject(g_request, INFINITE) == WAIT_OBJECT_0) {
        TraceLine line;
        ComposeLine(line, *g_record, g_threadId);
        AppendToLog(line);
        SetEvent(g_written);
    }
    return 0;
}

LONG WINAPI TraceUnhandledException(EXCEPTION_POINTERS *pointers)
{
    // One exception at a time; one that comes while another is written,
    // or after a writer that did not finish, goes without a line.
    if (InterlockedCompareExchange(&g_busy, 1, 0) == 0) {
        g_record = pointers->ExceptionRecord;
        g_threadId = GetCurrentThreadId();
        if (SetEvent(g_request) && WaitForSingleObject(g_written, kWriteWaitMs) == WAIT_OBJECT_0)
            InterlockedExchange(&g_busy, 0);
    }
    // The system's own handling follows: its report or debugger, then the
    // end of the program.
    return g_previousFilter ? g_previousFilter(pointers) : EXCEPTION_CONTINUE_SEARCH;
}

// "<temp folder>\<program>-crash.log" and the program's file name.
bool MakeLogPath()
{
    char program[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, program, sizeof(program));
    if (length == 0 || length >= sizeof(program))
        return false;
    lstrcpynA(g_program, FileNameOf(program), sizeof(g_program));
    char stem[MAX_PATH];
    lstrcpynA(stem, g_program, sizeof(stem));
    char *dot = nullptr;
    for (char *p = stem; *p; ++p)
        if (*p == '.')
            dot = p;
    if (dot)
        *dot = 0;
    const char kSuffix[] = "-crash.log";
    const DWORD folder = GetTempPathA(sizeof(g_logPath), g_logPath);
    if (folder == 0 || folder + lstrlenA(stem) + sizeof(kSuffix) > sizeof(g_logPath)) {
        g_logPath[0] = 0;
        return false;
    }
    lstrcatA(g_logPath, stem);
    lstrcatA(g_logPath, kSuffix);
    return true;
}

} // namespace

bool CrashTrace_Install()
{
    if (g_request || !MakeLogPath())
        return false;
    g_request = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    g_written = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    HANDLE writer = g_request && g_written ? CreateThread(nullptr, kWriterStack, WriteTraces, nullptr,
                                                          STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr)
                                           : nullptr;
    if (!writer) {
        if (g_request)
            CloseHandle(g_request);
        if (g_written)
            CloseHandle(g_written);
        g_request = g_written = nullptr;
        g_logPath[0] = 0;
        return false;
    }
    CloseHandle(writer);
    // No stack is kept back for the filter (SetThreadStackGuarantee): a
    // reserve moves the point at which a large message that the system puts
    // on the main thread's stack ends the program, and the filter itself
    // needs only the guard page to hand the exception over.
    g_previousFilter = SetUnhandledExceptionFilter(TraceUnhandledException);
    return true;
}

const char *CrashTrace_LogPath() { return g_logPath; }
