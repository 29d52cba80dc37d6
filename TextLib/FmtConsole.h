// Formatted output to the process's standard output (8-bit bytes or raw
// UTF-16 units, as the console or a redirected file takes them).
#pragma once

#include "TextLib/FmtEngine.h"

// Sinks; the target is the standard output handle.  They return the
// characters WriteFile reports as written.
int FmtConsoleSinkA(void *handle, const char *chars, int count);
int FmtConsoleSinkW(void *handle, const wchar_t *chars, int count);

int Fmt_PrintConsoleA(const char *format, ...);
int Fmt_VPrintConsoleA(const char *format, va_list args);
int Fmt_PrintConsoleW(const wchar_t *format, ...);
int Fmt_VPrintConsoleW(const wchar_t *format, va_list args);
