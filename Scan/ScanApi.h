// Request block shared by the editor and the scanner library.
//
// The layout is a binary interface between two separately built modules:
// twelve 32-bit fields in this order on the 32-bit Windows target (48
// bytes); the x64 build keeps the same fields in the same order with the
// four pointer fields grown to 64 bits at their natural alignment (72 bytes).
// An editor loads the library of its own build.  The editor owns the request, keeps one per document and leaves the values in
// place between calls; every export of the library takes a pointer to it.
#pragma once

#include <cstddef>
#include <cstdint>

#ifdef __cplusplus
extern "C" {
#endif

// Line callback: returns the bytes of line `line` (no terminator, no line
// break) and stores their count through `length`; null and 0 outside the text.
// A returned pointer is valid only until the next call of the callback.
typedef const char *(__cdecl *ScanGetLineProc)(void *context, int32_t line, int32_t *length);

struct ScanRequest {
    int32_t line;         // line index; its role depends on the mode
    void *context;        // handed back to getLine; read back as an icon after mode 3
    char *buffer;         // text in or out, terminated
    int32_t bufferSize;   // capacity of buffer; at mode 0 the status pane width
    int32_t foundLine;    // line of the entry handed out (result 2)
    union {
        ScanGetLineProc getLine;  // modes 0, 1, 2, 7: the line callback
        const char *lineText;     // modes 3 to 6: the bytes of line `line`
    };
    int32_t lineLength;   // modes 3 to 6: bytes in lineText; at mode 0 the margin width
    int32_t column;       // modes 5 and 6: caret column
    int32_t column2;      // mode 6: column of the selection anchor
    int32_t line2;        // mode 6: line of the selection anchor
    int32_t mode;         // one of the SCAN_MODE_ values
    void *state;          // the list scanner's state, written at modes 7 and 8
};

// An export of the library: one request, the result of its mode.
typedef int32_t(__stdcall *ScanProc)(ScanRequest *request);

#ifdef __cplusplus
}
#endif

enum : int32_t {
    SCAN_MODE_QUERY = 0,      // capability flags; may set the pane and margin widths
    SCAN_MODE_FIRST = 1,      // (re)scan from `line`, then the first entry
    SCAN_MODE_NEXT = 2,       // the next entry
    SCAN_MODE_ANNOTATE = 3,   // amend the margin text of one line
    SCAN_MODE_INVALIDATE = 4, // the text changed from `line` on
    SCAN_MODE_STATUS = 5,     // status text for the caret
    SCAN_MODE_SELECTION = 6,  // status text for a selection
    SCAN_MODE_ATTACH = 7,     // create the state
    SCAN_MODE_DETACH = 8,     // free the state
};

// Results of SCAN_MODE_FIRST and SCAN_MODE_NEXT.
enum : int32_t {
    SCAN_RESULT_END = 0,   // no more entries
    SCAN_RESULT_NONE = 1,  // no entry on this call, call again
    SCAN_RESULT_ENTRY = 2, // buffer and foundLine hold an entry
};

// Capability flags returned by SCAN_MODE_QUERY.
enum : int32_t {
    SCAN_CAP_LIST = 0x0001,
    SCAN_CAP_INVALIDATE_LIST = 0x0002,
    SCAN_CAP_ANNOTATE = 0x0010,
    SCAN_CAP_INVALIDATE_ANNOTATE = 0x0020,
    SCAN_CAP_STATUS = 0x0100,
    SCAN_CAP_INVALIDATE_STATUS = 0x0200,
    SCAN_CAP_TRACK_CHANGES = 0x2000,
    SCAN_CAPS_TRACK = 0x2222,   // the editor records the lowest changed line
    SCAN_CAPS_ANNOTATE = 0x0070,
    SCAN_CAPS_STATUS = 0x0700,
};

// Margin layout bit of the SCAN_MODE_ANNOTATE result: text left, icon right.
enum : int32_t { SCAN_MARGIN_TEXT_LEFT = 0x10000 };

#if defined(__cplusplus) && defined(__i386__)
static_assert(sizeof(ScanRequest) == 12 * 4, "ScanRequest must stay twelve 32-bit fields");
static_assert(offsetof(ScanRequest, line) == 0 && offsetof(ScanRequest, context) == 4 &&
                  offsetof(ScanRequest, buffer) == 8 && offsetof(ScanRequest, bufferSize) == 12 &&
                  offsetof(ScanRequest, foundLine) == 16 && offsetof(ScanRequest, getLine) == 20 &&
                  offsetof(ScanRequest, lineText) == 20 && offsetof(ScanRequest, lineLength) == 24 &&
                  offsetof(ScanRequest, column) == 28 && offsetof(ScanRequest, column2) == 32 &&
                  offsetof(ScanRequest, line2) == 36 && offsetof(ScanRequest, mode) == 40 &&
                  offsetof(ScanRequest, state) == 44,
              "ScanRequest field offsets are part of the binary interface");
#elif defined(__cplusplus) && defined(__x86_64__)
static_assert(sizeof(ScanRequest) == 72, "ScanRequest: the x64 layout");
static_assert(offsetof(ScanRequest, line) == 0 && offsetof(ScanRequest, context) == 8 &&
                  offsetof(ScanRequest, buffer) == 16 && offsetof(ScanRequest, bufferSize) == 24 &&
                  offsetof(ScanRequest, foundLine) == 28 && offsetof(ScanRequest, getLine) == 32 &&
                  offsetof(ScanRequest, lineText) == 32 && offsetof(ScanRequest, lineLength) == 40 &&
                  offsetof(ScanRequest, column) == 44 && offsetof(ScanRequest, column2) == 48 &&
                  offsetof(ScanRequest, line2) == 52 && offsetof(ScanRequest, mode) == 56 &&
                  offsetof(ScanRequest, state) == 64,
              "ScanRequest field offsets of the x64 build");
#endif
