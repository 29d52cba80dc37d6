// Request block shared by the editor and the scanner library.
//
// The layout is a binary interface between two separately built modules:
// twelve 32-bit fields in this order, on the 32-bit Windows target.
#pragma once

#include <cstdint>

#ifdef __cplusplus
extern "C" {
#endif

// Line callback: returns the bytes of line `line` (no terminator, no line
// break) and stores their count through `length`; null and 0 outside the text.
typedef const char *(__cdecl *ScanGetLineProc)(void *context, int32_t line, int32_t *length);

struct ScanRequest {
    int32_t line;
    void *context;
    char *buffer;
    int32_t bufferSize;
    int32_t foundLine;
    ScanGetLineProc getLine;
    int32_t lineLength;
    int32_t column;
    int32_t column2;
    int32_t line2;
    int32_t mode;
    void *state;
};

#ifdef __cplusplus
}
#endif

#if defined(__cplusplus) && defined(__i386__)
static_assert(sizeof(ScanRequest) == 12 * 4, "ScanRequest must stay twelve 32-bit fields");
#endif
