// Dragging a file or text to other programs with OLE (the caller has
// initialised OLE).  The drag allows copy, move and link.
#pragma once

#include <windows.h>

class COleDataSource;

// Text forms of Ole_DragText.
constexpr int OLE_TEXT_ANSI = 0;   // 8-bit text, offered as CF_TEXT
constexpr int OLE_TEXT_UTF8 = 1;   // UTF-8, offered as CF_UNICODETEXT and as CF_TEXT in Latin-1
constexpr int OLE_TEXT_UTF16 = 2;  // UTF-16, offered as CF_UNICODETEXT and as CF_TEXT in Latin-1

// Offers the full path of an existing file as CF_HDROP; FALSE when the path
// is too long or nothing exists there.
BOOL Ole_OfferFile(COleDataSource &source, const char *fileName);
// Offers text (length -1: up to the NUL; characters of the text's form);
// FALSE for empty text or when memory runs out.
BOOL Ole_OfferText(COleDataSource &source, const void *text, int length, int mode);

// Offer and drag: 1 after the drag, 0 when there was nothing to offer.
int Ole_DragFile(const char *fileName);
int Ole_DragText(const void *text, int length, int mode);
