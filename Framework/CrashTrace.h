// A trace of the program's unhandled exceptions: one line each, appended to
// "<program>-crash.log" in the user's folder for temporary files (%TEMP%),
// so that a program that vanished without a box still leaves something the
// user can report.  The line names the time, the program, the exception
// code and the address with its module and offset, and the thread.
#pragma once

#include <windows.h>

// The log is started anew once it holds this many bytes, so that it never
// grows without bound.
const DWORD CRASH_TRACE_LOG_MAX = 64 * 1024;

// Starts the trace's writer thread and installs the process's unhandled
// exception filter; false when the trace cannot run (the program runs as
// well without it).
bool CrashTrace_Install();
// The log's full path; empty before the trace is installed.
const char *CrashTrace_LogPath();
