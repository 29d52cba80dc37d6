// The document's binding of a format's scanner library: the pieces that do
// not need a running document, and the view hooks it registers.
#pragma once

#include "TextLib/StringChain.h"

#include <windows.h>

#include <string>

class CTextView;

// CTextDoc::bindState.
const int SCAN_BIND_NONE = 0;       // the format names no scanner
const int SCAN_BIND_CONFIGURED = 1; // named, no state attached
const int SCAN_BIND_ATTACHED = 2;   // the scanner holds a state for the document

// Calls of the list modes per scan at most (a scanner that never ends);
// this also bounds the section list's length, and a list cut there says so.
const int SCAN_LIST_CALLS_MAX = 50000;
// Bytes of an entry's text, terminator included.
const int SCAN_ENTRY_SIZE = 64;
// The format's scheme name handed to the scanner, terminator included.
const int SCAN_SCHEME_SIZE = 60;
// The status text of the caret or the selection, terminator included.
const int SCAN_STATUS_SIZE = 256;
// The scanner's status pane.
const UINT SCAN_PANE_ID = 4386;
const int SCAN_PANE_DEFAULT_WIDTH = 80;

// The path the library name is loaded from: a relative name is taken from
// the program's folder (the editor's own build of Scan.dll lies there),
// never from the current folder or the search path.
std::string ScanBinding_LibraryPath(const char *dllName, const char *programFolder);
// Loads the library by ScanBinding_LibraryPath with the program's folder.
HMODULE ScanBinding_LoadLibrary(const char *dllName);

// Sort order of the section list: text without regard to letter case,
// equal texts by line.
int CompareSections(const CStringChain *list, int a, int b);
// The line of the nearest section after (next) or before the caret's
// line, -1 when there is none.
int ScanBinding_NeighbourLine(const CStringChain &sections, int caretLine, bool next);

// Shows the status text in the scanner's pane of the main window, making
// the pane on first use; and removes the pane.
void ScanBinding_ShowStatus(const char *text);
void ScanBinding_RemovePane();

// View hooks; the user value is the document.
void __cdecl ScanChangedLineHook(CTextView *view, INT_PTR user, int line);
void __cdecl ScanCursorStatusHook(CTextView *view, INT_PTR user, int column, int line);
int __cdecl ScanAnnotateLineHook(CTextView *view, INT_PTR user, int line, char *text, int capacity, HICON *icon);
