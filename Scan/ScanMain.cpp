// Entry point of the scanner library.  The library keeps no process-wide
// state, so every notification simply succeeds.
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID)
{
    return TRUE;
}
