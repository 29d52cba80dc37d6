// A scanner library for the editor's tests: records the modes it is called
// with and hands out the entries the test sets (ScanRecord), or answers with
// nonsense (ScanGarbage).
#include "tests/ScanRecorder/ScanRecorder.h"

#include "Scan/ScanApi.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

struct Entry {
    std::string name;
    int32_t line;
};

int32_t g_capabilities = SCAN_CAP_LIST;
int32_t g_marginWidth = 32;
void *g_icon = nullptr;
std::vector<Entry> g_entries;
std::string g_log;
int32_t g_firstLine = -1;
size_t g_next;  // the entry the next list call hands out
int g_state;    // the address handed out as the attached state

} // namespace

extern "C" {

__declspec(dllexport) void __cdecl ScanRecorder_Setup(int32_t capabilities, int32_t marginWidth, void *icon,
                                                      int32_t count, const char *const *names,
                                                      const int32_t *lines)
{
    g_capabilities = capabilities;
    g_marginWidth = marginWidth;
    g_icon = icon;
    g_entries.clear();
    for (int32_t i = 0; i < count; ++i)
        g_entries.push_back({names[i], lines[i]});
    g_log.clear();
    g_firstLine = -1;
}

__declspec(dllexport) const char *__cdecl ScanRecorder_Log(int32_t *firstLine)
{
    if (firstLine)
        *firstLine = g_firstLine;
    return g_log.c_str();
}

__declspec(dllexport) int32_t __stdcall ScanRecord(ScanRequest *request)
{
    g_log += (char)('0' + request->mode);
    switch (request->mode) {
    case SCAN_MODE_QUERY:
        request->lineLength = g_marginWidth;
        return g_capabilities;
    case SCAN_MODE_ATTACH:
        request->state = &g_state;
        return 0;
    case SCAN_MODE_DETACH:
        request->state = nullptr;
        return 0;
    case SCAN_MODE_FIRST:
        g_firstLine = request->line;
        g_next = 0;
        [[fallthrough]];
    case SCAN_MODE_NEXT: {
        if (g_next >= g_entries.size())
            return SCAN_RESULT_END;
        const Entry &entry = g_entries[g_next++];
        strncpy(request->buffer, entry.name.c_str(), request->bufferSize - 1);
        request->buffer[request->bufferSize - 1] = 0;
        request->foundLine = entry.line;
        return SCAN_RESULT_ENTRY;
    }
    case SCAN_MODE_ANNOTATE:
        strncat(request->buffer, "*", request->bufferSize - strlen(request->buffer) - 1);
        if (g_icon)
            request->context = g_icon;
        return 0;
    default:
        return 0;
    }
}

// Every capability, a margin far too wide, entries that fill the whole
// buffer without a terminator and lie outside any text, and no end.
__declspec(dllexport) int32_t __stdcall ScanGarbage(ScanRequest *request)
{
    g_log += (char)('0' + request->mode);
    switch (request->mode) {
    case SCAN_MODE_QUERY:
        request->lineLength = 0x7FFFFFFF;
        request->bufferSize = -1;
        return -1;
    case SCAN_MODE_FIRST:
    case SCAN_MODE_NEXT:
        memset(request->buffer, 'g', (size_t)request->bufferSize);
        request->foundLine = request->mode == SCAN_MODE_FIRST ? -7 : 0x7FFFFFF0;
        return SCAN_RESULT_ENTRY;
    default:
        return 0x55AA;
    }
}

} // extern "C"
