// The position text of the text view's status pane.
#pragma once

// Writes " Zeile: <line>  Spalte: <column>" (both counted from 1) and, with
// a selection from the anchor to the caret, " (X:<columns>)" for one within
// a line or " (Y:<lines>)" for one over several lines, where a later end
// after column 0 counts its line too.  Always terminated, cut to the
// capacity; returns the length written.
int ViewStatus_FormatPosition(char *buffer, int capacity, int caretColumn, int caretLine, bool selection,
                              int anchorColumn, int anchorLine);

// The mode text of the second pane: "Einf." in insert mode, else "Über.".
const char *ViewStatus_ModeText(bool insert);
