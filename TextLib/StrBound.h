// Bounded length, copy, concatenation, trimming, prepending and splicing of
// 8-bit (A) and UTF-16 (W) text.
//
// A capacity (size) counts the characters of the destination including the
// terminator.  At most size-1 characters are stored, what does not fit is
// cut, the output is terminated whenever size >= 1, and a size of 0 or below
// writes nothing.  A maximum (max, textMax) limits how many characters of a
// source are used; the source also ends at its NUL.  Copy and concatenation
// need distinct buffers; trimming, prepending and splicing may work in place.
#pragma once

// Length of the text, at most max; max <= 0 gives 0.  Never reads at or
// beyond max.
int Str_LenBoundA(const char *text, int max);
int Str_LenBoundW(const wchar_t *text, int max);

// Copies min(length, size-1) characters (the N forms also at most max; a
// negative max counts as 0) and the terminator; returns the number copied.
int Str_CopyBoundA(char *dest, const char *source, int size);
int Str_CopyBoundW(wchar_t *dest, const wchar_t *source, int size);
int Str_CopyBoundNA(char *dest, const char *source, int size, int max);
int Str_CopyBoundNW(wchar_t *dest, const wchar_t *source, int size, int max);

// Appends text behind the buffer's text within size; returns the new length.
// A buffer with no terminator within size is left unchanged and size is
// returned.
int Str_CatBoundA(char *buffer, const char *text, int size);
int Str_CatBoundW(wchar_t *buffer, const wchar_t *text, int size);
int Str_CatBoundNA(char *buffer, const char *text, int size, int max);
int Str_CatBoundNW(wchar_t *buffer, const wchar_t *text, int size, int max);

// Copies the text without leading and trailing tabs, blanks and line ends;
// returns the length written.  The bounded forms cut the text at size-1
// characters first and then drop the blanks at the cut.  The forms without a
// size need a destination that holds the whole text.
int Str_TrimCopyBoundA(char *dest, const char *text, int size);
int Str_TrimCopyBoundW(wchar_t *dest, const wchar_t *text, int size);
int Str_TrimCopyA(char *dest, const char *text);
int Str_TrimCopyW(wchar_t *dest, const wchar_t *text);

// Puts text in front of the buffer's text.  The unbounded forms need a
// buffer that holds both and return the new length plus one; the bounded
// forms keep what fits within size and return the new length (0 for
// size < 1).
int Str_PrependA(char *buffer, const char *text);
int Str_PrependW(wchar_t *buffer, const wchar_t *text);
int Str_PrependBoundA(char *buffer, const char *text, int size);
int Str_PrependBoundW(wchar_t *buffer, const wchar_t *text, int size);

// Replaces count characters at pos by at most textMax characters of text
// within size; returns the new length.  A pos beyond the text appends, a
// negative pos shortens the range from the front, and a range beyond the
// text's end (a count of INT_MAX) ends there.  The N forms take the
// buffer's current text as at most bufferMax characters.  Text may lie inside
// the buffer.
int Str_SpliceA(char *buffer, int pos, int count, const char *text, int size, int textMax);
int Str_SpliceW(wchar_t *buffer, int pos, int count, const wchar_t *text, int size,
                int textMax);
int Str_SpliceNA(char *buffer, int pos, int count, int bufferMax, const char *text, int size,
                 int textMax);
int Str_SpliceNW(wchar_t *buffer, int pos, int count, int bufferMax, const wchar_t *text,
                 int size, int textMax);
