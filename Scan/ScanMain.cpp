// Process attach and detach of the scanner library.  The library keeps no
// process-wide state, so nothing is needed beyond declining thread notices.
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH)
        DisableThreadLibraryCalls(instance);
    return TRUE;
}
