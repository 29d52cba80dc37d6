// What the find, replace and confirmation dialogs share: the pattern menu
// and its tokens, the rule that enables "Wort hervorheben", the screen
// positions they remember for the process, and the rule that moves a
// dialog off the match it found.
#pragma once

#include <windows.h>

#include <string>

class CWnd;

// The dialog kinds that remember their position.
enum SearchDialogKind { SEARCHDLG_FIND, SEARCHDLG_REPLACE, SEARCHDLG_CONFIRM, SEARCHDLG_KINDS };

// The text of a pattern token (ID_PATTERN_TOKEN_FIRST to _LAST), null for
// another id.
const char *SearchDlg_TokenText(int id);
// Inserts the token into a text at a position (limited to the text); the
// caret lands behind the token, or for the tokens that enclose something
// between their last two characters.
std::wstring SearchDlg_InsertToken(const std::wstring &text, int position, int id, int &caret);
// "Wort hervorheben" can be used when the view can mark words and the text
// is no pattern: patterns off, or none of '\', '*', '?' in its first 255
// characters.
bool SearchDlg_MarkWordEnabled(bool available, bool patterns, const std::wstring &text);

// A remembered position is used when it lies far enough on the screen.
bool SearchDlg_PositionFits(int x, int y, const RECT &screen);
// Moves the dialog to the remembered position of its kind when there is
// one that fits a monitor; remembers the dialog's position.
void SearchDlg_RestorePosition(HWND dialog, SearchDialogKind kind);
void SearchDlg_RememberPosition(HWND dialog, SearchDialogKind kind);
// Forgets the remembered positions (for tests), or sets one.
void SearchDlg_SetRemembered(SearchDialogKind kind, int x, int y, bool valid);

// The new top of a dialog that covers the match rectangle (screen
// coordinates; cy the cell height), false when it need not move.
bool SearchDlg_TopClearOfHit(const RECT &dialog, const RECT &hit, int cy, int screenMiddle, int &top);
// Moves the dialog off the view's selection (caret to anchor).
void SearchDlg_PlaceClearOfHit(HWND dialog, HWND view);

// Shows the pattern menu at the button's top right corner.
void SearchDlg_ShowPatternMenu(CWnd *dialog, int buttonId);
// Puts a token into the combo's text at its edit selection and moves the
// focus there.
void SearchDlg_InsertTokenIntoCombo(HWND dialog, int comboId, int id);
// Adds the texts of a history (UTF-8 texts ended by an empty one) to the
// combo's list.
void SearchDlg_FillHistory(HWND combo, const char *history);
