// Control functions of the recording scanner library ScanRecorder.dll, which
// the editor's tests bind as a format's scanner.  Its export ScanRecord
// writes every mode it is called with into a log and hands out the entries a
// test sets; ScanGarbage answers every mode with nonsense.
#pragma once

#include <cstdint>

extern "C" {
// Capabilities and margin width answered at mode 0, the icon handed back at
// mode 3 (0: the field is left alone), and the entries of the list modes.
typedef void(__cdecl *ScanRecorderSetupProc)(int32_t capabilities, int32_t marginWidth, void *icon, int32_t count,
                                             const char *const *names, const int32_t *lines);
// The modes called since the last setup, as digits ("07128"), and the
// `line` of the last mode 1.
typedef const char *(__cdecl *ScanRecorderLogProc)(int32_t *firstLine);
}
