// Byte-block primitives: masked and UTF-16 comparison, exchange, pattern
// fills, and editing a byte buffer in place (insert, replace, delete, move).
//
// Lengths and positions are signed counts.  The editing functions treat a
// negative length as 0, a negative position as 0 and a position past the
// length as the length; buffers never grow.  The unbounded forms rely on
// the caller to provide room, the Bounded forms cut what does not fit.
#pragma once

#include <stdint.h>
#include <wchar.h>

// 0 when (a[i] & mask[i]) == (b[i] & mask[i]) for all i below length, else
// the difference of the first unequal masked bytes (unsigned).
int Mem_CompareMasked(const void *a, const void *b, const void *mask, int length);
// 0 when equal, else the difference of the first unequal units taken modulo
// 65536 as a signed 16-bit number.
int Mem_CompareW(const wchar_t *a, const wchar_t *b, int count);
// As Mem_CompareW with 'a' to 'z' folded to 'A' to 'Z' on both sides.
int Mem_CompareNoCaseW(const wchar_t *a, const wchar_t *b, int count);

// Exchanges two non-overlapping blocks of length bytes.
void Mem_Swap(void *a, void *b, int length);
// Writes count 16-bit units; returns value * 0x10001 (the 32-bit pattern).
uint32_t Mem_FillW(wchar_t *destination, int value, int count);
void Mem_FillInt32(void *destination, int value, int count);
// Writes count pairs (first, second) of 32-bit values; returns first.
int Mem_FillPair(void *destination, int first, int second, int count);

// Each returns the new length of the buffer's contents.
int Buf_Insert(char *buffer, const char *text, int length, int count, int position);
int Buf_InsertBounded(char *buffer, const char *text, int length, int count, int position,
                      int capacity);
int Buf_Replace(char *buffer, const char *text, int length, int count, int replaced,
                int position);
int Buf_ReplaceBounded(char *buffer, const char *text, int length, int count, int replaced,
                       int position, int capacity);
int Buf_Delete(char *buffer, int length, int count, int position);
// Moves count bytes at from so that they start at to, shifting the bytes
// between; returns to, or -1 (negative argument, out of memory).
int Buf_Move(void *buffer, int from, int count, int to);
// Buf_Move within a buffer of size bytes; -1 when the block or its target
// does not lie inside it.
int Buf_MoveBounded(void *buffer, int from, int count, int to, int size);
