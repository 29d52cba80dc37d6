// Text as C string literals, as "Kopieren als C++" puts it on the
// clipboard: one literal per line of the text, each line's literal ending
// with \n and the next one beginning on a line of its own.
#pragma once

#include <cstddef>

// The literals of `length` bytes of text in a new block (malloc) with a
// terminator; null when memory is short.  `outLength` (may be null)
// receives the bytes without the terminator.  A double quote and a
// backslash are escaped, a question mark that starts a run of three as \?,
// control bytes by their letter or as three octal digits (so that a digit
// after them cannot join the escape); a line break (LF or CR LF) becomes \n
// and closes the literal; other bytes are copied.
char *CLiteral_FromTextAlloc(const char *text, size_t length, size_t *outLength);
