// 8-bit text (CF_TEXT) on the clipboard.
#pragma once

#include <windows.h>

// A heap copy of the clipboard text (free with HeapFree on the process
// heap) and its length; null and 0 when there is no text, it is empty or the
// clipboard cannot be opened.
char *Clip_GetText(int *length);
// Copies the clipboard text into `buffer`, cut to size - 1 bytes and
// terminated; returns the length copied (0 for size <= 0 or no text).
int Clip_GetTextInto(char *buffer, int size);
// Replaces the clipboard's contents with a copy of `text` (length -1: up to
// the NUL).  Returns the length, or 0 for empty text or when the clipboard
// cannot be opened or refuses the data.
int Clip_SetText(const char *text, int length);
