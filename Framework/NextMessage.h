// The wait for a thread's next message that every message loop of the
// program uses.
#pragma once

#include <windows.h>

// Waits for the thread's next message as GetMessage does; false for WM_QUIT.
// Where GetMessage took no message (-1: under Wine also a message that
// another program sent with data too large for this thread's stack, which
// the system drops) it waits on: no loop acts on a message never received.
BOOL AfxGetNextMessage(MSG *pMsg);
