// The pixels the screen shows, for tests and benchmark programs that check
// what a user sees.  Plain Win32, no test framework, so that programs
// outside the test executables can use it too.
#pragma once

#include <windows.h>

#include <vector>

namespace qwtest {

// The pixels of a screen rectangle, row by row from the top, as 0xRRGGBB;
// empty when the rectangle is empty or the screen cannot be read.  A copy
// from the screen, not PrintWindow: it shows leftovers of earlier drawing
// and the caret too.
std::vector<DWORD> ScreenPixels(const RECT &rect);

} // namespace qwtest
