// One field of comma-separated values, read and written.
#pragma once

// Reads one field from at most n characters: a field in double quotes (two
// double quotes in a row stand for one; separators and line ends inside are
// part of the field; what follows the closing quote up to the separator is
// passed over), or a plain field up to the separator, NUL, LF or CR.  The
// separator after the field is consumed, a NUL, LF or CR is not.  At most
// size-1 characters are stored in dest, which is terminated whenever
// size >= 1; length receives the number stored.  Returns the characters
// consumed; n <= 0 gives the empty field and 0.
int Csv_ReadFieldA(const char *text, int *length, char *dest, int size, int n, unsigned separator);
int Csv_ReadFieldW(const wchar_t *text, int *length, wchar_t *dest, int size, int n,
                   unsigned separator);

// Writes the first n characters of text (up to a NUL; n <= 0 is the empty
// field) as one field followed by the separator, and terminates dest.  The
// field is put in double quotes, each double quote in it doubled, when it
// holds the separator, a double quote, a tab, CR or LF or begins or ends with
// a blank, tab, CR or LF (the wide form also when it holds a unit above 255).
// What does not fit is cut so that the field stays well formed: an unquoted
// field keeps its separator in place of its last character, a quoted one its
// closing quote and separator (a doubled quote is written whole or not at
// all; below a capacity of 4 only the separator is written).  Returns the
// length written.  A size of 1 writes the empty text and a smaller one
// nothing; both return 0.
int Csv_WriteFieldA(const char *text, char *dest, int size, int n, unsigned separator);
int Csv_WriteFieldW(const wchar_t *text, wchar_t *dest, int size, int n, unsigned separator);
