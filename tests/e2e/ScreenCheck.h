// What a user sees of a window: its client area as the screen shows it, and
// checks on those pixels (text drawn in a row, the colour of a region, the
// caret bars).  The window must be visible and uncovered.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace qwtest {

class EditorProcess;

// Pixels as 0xRRGGBB, rows from the top.
struct Screenshot {
    int width = 0;
    int height = 0;
    std::vector<DWORD> pixels;

    bool Empty() const { return pixels.empty(); }
    DWORD At(int x, int y) const { return pixels[(size_t)y * width + x]; }
};

// The pixel value of a COLORREF.
DWORD PixelOf(COLORREF colour);

// The client area of the window as the screen shows it; empty when it
// cannot be read.
Screenshot CaptureClient(HWND window);

// The pixels of the rectangle (cut to the shot) that differ from the
// background: the ink of what is drawn there.
int InkPixels(const Screenshot &shot, const RECT &rect, DWORD background);

// The colour other than the background that most pixels of the rectangle
// have; kNoInk when all are background.  With kNoInk as the background it
// is the rectangle's most frequent colour (its own background).
const DWORD kNoInk = 0xFFFFFFFF;
DWORD DominantInk(const Screenshot &shot, const RECT &rect, DWORD background);

// The pixels of the rectangle that have exactly the colour.
int CountColour(const Screenshot &shot, const RECT &rect, DWORD colour);

// Caret bars in the rectangle: vertical runs of at least `minHeight`
// pixels of the colour, at most `maxWidth` columns side by side; the top
// left of each bar.  Text strokes are shorter than a line, so a bar of a
// line's height is a caret.
std::vector<POINT> CaretBars(const Screenshot &shot, const RECT &rect, DWORD colour, int minHeight, int maxWidth);

// The caret bars seen in any of several shots over `spanMs` milliseconds:
// a blinking caret shows in some of them, a stale one in all.  Each bar
// once.
std::vector<POINT> CaretBarsSeen(HWND window, const RECT &rect, DWORD colour, int minHeight, int maxWidth,
                                 DWORD spanMs = 1500);

// The ink of a text: the pixels that differ from the background, cut to
// their box.
struct InkMask {
    int width = 0;
    int height = 0;
    std::vector<char> ink;

    bool At(int x, int y) const { return ink[(size_t)y * width + x] != 0; }
};

// The text drawn as the editor draws a menu item's label (the system's menu
// font, one line, the UTF-16 interface), black on white.
InkMask MenuTextInk(const std::wstring &text);
// The fewest pixels by which the mask differs from the ink of the shot
// (its pixels of another colour than `background`) over the mask's box,
// at the place where it fits best; the mask's size when it fits nowhere.
int MaskMismatch(const Screenshot &shot, DWORD background, const InkMask &mask);
// The pixels by which two masks differ, laid over each other at their top
// left corners.
int MaskDifference(const InkMask &a, const InkMask &b);

// The editor's frame and text view, and the height of a line of it.
struct ShownText {
    HWND frame = nullptr;
    HWND view = nullptr;
    int cellHeight = 0;
};
// Starts the editor on a file whose first line holds text and brings it to
// the foreground; false unless the view came to show that line.
bool OpenShownText(EditorProcess &editor, const std::string &path, ShownText &shown);

} // namespace qwtest
