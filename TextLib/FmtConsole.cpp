// Formatted output to standard output.  The handle is fetched on first use
// and kept for the life of the process; two threads racing to fetch it
// store the same value.
#include "TextLib/FmtConsole.h"

#include "TextLib/FmtVariadic.h"

#include <windows.h>

namespace {

HANDLE g_standardOutput = nullptr;

HANDLE StandardOutput()
{
    if (!g_standardOutput)
        g_standardOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    return g_standardOutput;
}

} // namespace

int FmtConsoleSinkA(void *handle, const char *chars, int count)
{
    DWORD written = 0;
    if (count <= 0 || !WriteFile(handle, chars, DWORD(count), &written, nullptr))
        return 0;
    return int(written);
}

int FmtConsoleSinkW(void *handle, const wchar_t *chars, int count)
{
    DWORD written = 0;
    if (count <= 0 || !WriteFile(handle, chars, DWORD(count) * 2, &written, nullptr))
        return 0;
    return int(written / 2);
}

int Fmt_VPrintConsoleA(const char *format, va_list args)
{
    return Fmt_VPrintA(StandardOutput(), FmtConsoleSinkA, format, args);
}

FMT_VARIADIC(Fmt_PrintConsoleA(const char *format, ...),
             Fmt_VPrintConsoleA(format, args))

int Fmt_VPrintConsoleW(const wchar_t *format, va_list args)
{
    return Fmt_VPrintW(StandardOutput(), FmtConsoleSinkW, format, args);
}

FMT_VARIADIC(Fmt_PrintConsoleW(const wchar_t *format, ...),
             Fmt_VPrintConsoleW(format, args))
