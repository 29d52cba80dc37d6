// Base64 text (the standard alphabet with '=' padding), in one piece or in
// chunks whose state the caller keeps in one 32-bit word (0 before the first
// call).  A forms write or read 8-bit text, W forms UTF-16 text.
#pragma once

#include <stdint.h>
#include <wchar.h>

// Encodes count bytes; with a line length above 0 a LF follows every
// lineLength characters and ends a last line that is not empty.  Returns
// the characters written; the text is terminated.  The buffer must hold
// 4 characters per 3 bytes (rounded up), the line ends and the terminator.
int Base64_EncodeA(const void *bytes, int count, char *buffer, int lineLength);
// Takes its data as 16-bit units, one byte value (the low 8 bits) each.
int Base64_EncodeW(const wchar_t *units, int count, wchar_t *buffer, int lineLength);

// Chunked encoding: bytes that do not complete a group of three wait in
// the state for the next call; a call with null bytes finishes, encoding
// what waits without padding.  Line lengths above 2047 are taken as 2047
// (the state keeps the column in 11 bits).  Returns the characters
// written; the text is terminated.
int Base64_EncodeChunkA(const void *bytes, int count, uint32_t *state, char *buffer,
                        int lineLength);
int Base64_EncodeChunkW(const void *bytes, int count, uint32_t *state, wchar_t *buffer,
                        int lineLength);

// Bytes the text decodes to, estimated as alphabet characters * 3 / 4,
// up to a NUL or length characters (a negative length: up to the NUL).
int Base64_DecodedLengthA(const char *text, int length);
int Base64_DecodedLengthW(const wchar_t *text, int length);

// Decoding: alphabet characters add six bits each, every other character
// ('=', blanks, line ends) is skipped, NUL ends the text; a byte is
// delivered whenever eight bits are pending, and decoding stops when the
// capacity is full.  Returns the bytes written.
int Base64_DecodeA(void *buffer, int capacity, const char *text, int length);
// Delivers 16-bit units, one byte value each.
int Base64_DecodeW(wchar_t *buffer, int capacity, const wchar_t *text, int length);
// The chunk forms start from the state and keep the pending bits in it.
int Base64_DecodeChunkA(void *buffer, int capacity, uint32_t *state, const char *text,
                        int length);
int Base64_DecodeChunkW(void *buffer, int capacity, uint32_t *state, const wchar_t *text,
                        int length);
