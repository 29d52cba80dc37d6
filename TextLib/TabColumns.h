// Display columns of text with tabs: the column after a text, the character
// that covers a column, and the tabs and blanks that lead from one column to
// another.
//
// Columns are 0-based cells.  A tab at column c moves to the next multiple of
// the tab width; every other character takes one column.  In the UTF-8 forms
// one sequence, in the UTF-16 forms one surrogate pair, is one character;
// indexes stay byte or unit indexes.  A tab width below 1 counts as 1.
#pragma once

// Column after the text, which begins at startColumn.  The N forms take the
// first n characters (bytes, units), a NUL among them being one character.
int Tab_ColumnA(const char *text, int tabWidth, int startColumn);
int Tab_ColumnW(const wchar_t *text, int tabWidth, int startColumn);
int Tab_ColumnNA(int n, const char *text, int tabWidth, int startColumn);
int Tab_ColumnNW(int n, const wchar_t *text, int tabWidth, int startColumn);
int Tab_ColumnUtf8(const char *text, int tabWidth, int startColumn);
int Tab_ColumnUtf16(const wchar_t *text, int tabWidth, int startColumn);
int Tab_ColumnUtf8N(int n, const char *text, int tabWidth, int startColumn);
int Tab_ColumnUtf16N(int n, const wchar_t *text, int tabWidth, int startColumn);

// Index where the first character whose end column is greater than `column`
// starts; the length (the N forms: n) when the text ends first.
int Tab_IndexAtColumnA(int column, const char *text, int tabWidth, int startColumn);
int Tab_IndexAtColumnW(int column, const wchar_t *text, int tabWidth, int startColumn);
int Tab_IndexAtColumnNA(int column, int n, const char *text, int tabWidth, int startColumn);
int Tab_IndexAtColumnNW(int column, int n, const wchar_t *text, int tabWidth, int startColumn);
int Tab_IndexAtColumnUtf8(int column, const char *text, int tabWidth, int startColumn);
int Tab_IndexAtColumnUtf16(int column, const wchar_t *text, int tabWidth, int startColumn);
int Tab_IndexAtColumnUtf8N(int column, int n, const char *text, int tabWidth, int startColumn);
int Tab_IndexAtColumnUtf16N(int column, int n, const wchar_t *text, int tabWidth,
                            int startColumn);

// Writes the tabs and blanks that lead from fromColumn to toColumn (blanks
// only for a tab width of 0 or below), terminates them and returns their
// count; the buffer holds at least toColumn - fromColumn + 1 characters.
int Tab_MakeIndentA(char *buffer, int fromColumn, int toColumn, int tabWidth);
int Tab_MakeIndentW(wchar_t *buffer, int fromColumn, int toColumn, int tabWidth);
