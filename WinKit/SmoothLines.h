// Anti-aliased lines and ellipses through the graphics library
// "gdiplus.dll", loaded by name when present, with plain GDI drawing when it
// is missing or cannot start.
//
// Gdip_Init and Gdip_Done pair up: the library starts with the first
// Gdip_Init and shuts down with the last matching Gdip_Done.  Drawing
// handles and pens are of the kind current when they were made (a graphics
// object and a library pen while started, the DC and a GDI pen otherwise);
// user-interface thread only.
#pragma once

#include <windows.h>

// The file name Gdip_Init loads; tests point it elsewhere to force the
// plain drawing.
extern const wchar_t *Gdip_LibraryName;

// 1 when the library runs, else 0.
int Gdip_Init();
int Gdip_Done();

void *Gdip_BeginDraw(HDC dc);
int Gdip_EndDraw(void *drawing);
void *Gdip_CreatePen(int width, COLORREF color);
int Gdip_DeletePen(void *pen);
int Gdip_DrawLine(void *drawing, void *pen, int x1, int y1, int x2, int y2);
int Gdip_DrawEllipse(void *drawing, void *pen, int left, int top, int width, int height);
