// Ids of the sample application that the framework tests drive.
#pragma once

#define IDR_MAINFRAME 128
#define ID_EDIT_APPEND 32771
#define ID_EDIT_CLEAR_TEXT 32772
#define ID_SAMPLE_TOGGLE 32773
#define ID_SAMPLE_NOHANDLER 32774
#define IDS_SAMPLE_PANE 32775
// Commands that end the program by an exception nothing handles: a write
// through a null pointer, and a recursion that overflows the main thread's
// stack.
#define ID_SAMPLE_FAULT 32776

// Questions the tests ask the sample's frame (answers in the result):
// the state of a menu item (wParam its command) after the frame updated the
// menu that holds it; the active document's address.
#define WM_SAMPLE_MENUSTATE 0x8101
#define WM_SAMPLE_DOCUMENT 0x8102
