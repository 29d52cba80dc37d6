// Substring search and the search for a key followed by a separator, as in
// lines of the form key = value.
//
// The NoCase forms fold the ASCII letters only; every other byte or UTF-16
// unit compares exactly.  P in a name means the pattern (key) is given with
// its length, N that the text is; a text also ends at its NUL.
#pragma once

// Index of the first occurrence, -1 when absent.  An empty pattern (or a
// pattern length of 0 or below) gives 0 in Str_FindA/W; in the P forms 0
// for a non-empty text and -1 for an empty one; in the N forms 0 when
// textLength > 0, else -1.
int Str_FindA(const char *text, const char *pattern);
int Str_FindW(const wchar_t *text, const wchar_t *pattern);
int Str_FindPA(const char *text, const char *pattern, int patternLength);
int Str_FindPW(const wchar_t *text, const wchar_t *pattern, int patternLength);
int Str_FindNA(const char *text, const char *pattern, int textLength);
int Str_FindNW(const wchar_t *text, const wchar_t *pattern, int textLength);
int Str_FindNPA(const char *text, const char *pattern, int textLength, int patternLength);
int Str_FindNPW(const wchar_t *text, const wchar_t *pattern, int textLength, int patternLength);
int Str_FindNoCaseA(const char *text, const char *pattern);
int Str_FindNoCaseW(const wchar_t *text, const wchar_t *pattern);
int Str_FindNoCasePA(const char *text, const char *pattern, int patternLength);
int Str_FindNoCasePW(const wchar_t *text, const wchar_t *pattern, int patternLength);
int Str_FindNoCaseNA(const char *text, const char *pattern, int textLength);
int Str_FindNoCaseNW(const wchar_t *text, const wchar_t *pattern, int textLength);
int Str_FindNoCaseNPA(const char *text, const char *pattern, int textLength, int patternLength);
int Str_FindNoCaseNPW(const wchar_t *text, const wchar_t *pattern, int textLength,
                      int patternLength);

// Flags of the key-value search.
constexpr unsigned KEYVALUE_LINE_ENDS = 1;  // line ends may stand between key and separator
constexpr unsigned KEYVALUE_QUOTED = 2;     // a key in double quotes is accepted
constexpr unsigned KEYVALUE_WHOLE_WORD = 4; // the key must not follow a word character

// Finds the key followed by blanks (tabs and blanks, with KEYVALUE_LINE_ENDS
// also line ends) and the separator; returns the index just past the
// separator, where the value begins, or -1.  A key length of 0 or below
// gives 0 for a non-empty text and -1 for an empty one.
int Str_FindKeyValueA(const char *text, unsigned flags, const char *key, unsigned separator,
                      int keyLength);
int Str_FindKeyValueW(const wchar_t *text, unsigned flags, const wchar_t *key,
                      unsigned separator, int keyLength);
int Str_FindKeyValueNoCaseA(const char *text, unsigned flags, const char *key,
                            unsigned separator, int keyLength);
int Str_FindKeyValueNoCaseW(const wchar_t *text, unsigned flags, const wchar_t *key,
                            unsigned separator, int keyLength);
int Str_FindKeyValueNA(const char *text, unsigned flags, const char *key, unsigned separator,
                       int textLength, int keyLength);
int Str_FindKeyValueNW(const wchar_t *text, unsigned flags, const wchar_t *key,
                       unsigned separator, int textLength, int keyLength);
int Str_FindKeyValueNoCaseNA(const char *text, unsigned flags, const char *key,
                             unsigned separator, int textLength, int keyLength);
int Str_FindKeyValueNoCaseNW(const wchar_t *text, unsigned flags, const wchar_t *key,
                             unsigned separator, int textLength, int keyLength);
