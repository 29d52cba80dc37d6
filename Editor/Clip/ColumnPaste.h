// The number a column paste leaves on the clipboard for the next line: the
// clipboard text read as an integer (decimal, or hexadecimal after "0x")
// plus one, in the same form with at least as many digits.
#pragma once

// Longest clipboard text that a column paste counts on.
const int COLUMN_PASTE_TEXT_MAX = 15;

// Writes the next number into `out` (terminated); text after the number is
// kept.  False when the text does not start with a digit or the result does
// not fit.
bool ColumnPaste_NextNumber(const char *text, char *out, int capacity);
