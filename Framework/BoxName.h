// File names in message boxes.  A box is as wide as its longest line, and a
// name breaks nowhere: a long name would make the box wider than the screen
// and push the rest of the message, what happened to the file, and the
// buttons out of sight.  Every box that shows a file name shows it through
// AfxBoxName.
#pragma once

#include "Framework/String.h"

#include <windows.h>

// The name as a message box shows it: whole when it is at most half as wide
// as the screen in the boxes' font, else its start and its end with "..."
// between, together that wide.  A name is one line of the box: characters
// below the blank, which no file name holds, are shown as '?'.
CString AfxBoxName(const char *name);

// The same within maxWidth pixels of the font selected into dc; without a
// dc each character counts as 16 pixels.
CString AfxShortenName(HDC dc, const char *name, int maxWidth);
