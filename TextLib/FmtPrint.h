// Formatted output into memory: caller buffers (unbounded or bounded) and
// growable heap buffers, for 8-bit and UTF-16 text.  Fmt_SPrintA is the
// sprintf of the whole system; the format language is that of FmtEngine.h.
#pragma once

#include "TextLib/FmtEngine.h"

// Target of the buffer sinks.
struct FmtBufferTarget {
    void *buffer; // char or wchar_t
    int length;   // characters stored so far
    int limit;    // the most characters the buffer takes
};

// A growable buffer owned by the caller.  The block comes from the global
// operator new; the caller frees it with ::operator delete(buffer).
struct FmtGrowBuffer {
    void *buffer; // char or wchar_t block, or null
    int length;   // characters in it
    int capacity; // characters it holds besides the terminator
};

// Sinks: copy what fits below the limit / append, growing the block.
int FmtBufferSinkA(void *target, const char *chars, int count);
int FmtBufferSinkW(void *target, const wchar_t *chars, int count);
int FmtGrowSinkA(void *target, const char *chars, int count);
int FmtGrowSinkW(void *target, const wchar_t *chars, int count);

// Into a buffer the caller has sized for the text; a NUL follows the text.
// Returns the length.
int Fmt_SPrintA(char *buffer, const char *format, ...);
int Fmt_VSPrintA(char *buffer, const char *format, va_list args);
int Fmt_SPrintW(wchar_t *buffer, const wchar_t *format, ...);
int Fmt_VSPrintW(wchar_t *buffer, const wchar_t *format, va_list args);

// Into a buffer of `size` characters: at most size - 1 are stored, then a
// NUL.  A size of 0 or less leaves the buffer untouched.  Returns the length.
int Fmt_PrintBufferA(char *buffer, int size, const char *format, ...);
int Fmt_VPrintBufferA(char *buffer, int size, const char *format, va_list args);
int Fmt_PrintBufferW(wchar_t *buffer, int size, const wchar_t *format, ...);
int Fmt_VPrintBufferW(wchar_t *buffer, int size, const wchar_t *format, va_list args);

// Appends to a growable buffer (allocating its first block when it has
// none) and terminates the whole content.  Returns the characters added.
int Fmt_PrintGrowA(FmtGrowBuffer *grow, const char *format, ...);
int Fmt_VPrintGrowA(FmtGrowBuffer *grow, const char *format, va_list args);
int Fmt_PrintGrowW(FmtGrowBuffer *grow, const wchar_t *format, ...);
int Fmt_VPrintGrowW(FmtGrowBuffer *grow, const wchar_t *format, va_list args);
