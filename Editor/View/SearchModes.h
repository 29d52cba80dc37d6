// Mode bits of the text view's Find and Replace, as the find and replace
// dialogs send them with WM_VIEW_REQUEST.
#pragma once

// CTextView::Find
const int FIND_SELECT_ONLY = 0x1;       // set caret and anchor only: no repaint, no hooks
const int FIND_NO_HISTORY = 0x2;        // the text does not go to the history
const int FIND_NEXT = 0x4;              // start after the caret
const int FIND_IN_SAVED_SELECTION = 0x8; // only matches inside the saved selection
const int FIND_SKIP_FORWARD = 0x10;     // start one character after the caret
const int FIND_SKIP_BACK = 0x20;        // start one character before the caret
const int FIND_FROM_SAVED_SELECTION = 0x40; // start at the saved selection's start (backwards: its end)
const int FIND_UTF8 = 0x100;            // the text is UTF-8 (else 8-bit)

// CTextView::Replace: the low byte is the kind, the rest flags.
const int REPLACE_KIND_MASK = 0xFF;
const int REPLACE_CURRENT = 0;    // the selected match
const int REPLACE_FIND_FIRST = 1; // find, then replace that match
const int REPLACE_ALL = 2;
const int REPLACE_UTF8 = 0x1000;
const int REPLACE_RESTORE_SELECTION = 0x4000;
const int REPLACE_IN_SAVED_SELECTION = 0x8000;

// The word mark that the dialogs ask for (VIEWREQ_MARKWORD).
#include "Editor/View/WordMarks.h"
