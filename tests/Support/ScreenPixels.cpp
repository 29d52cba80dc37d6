/*
 * Copies a rectangle of the screen into a memory bitmap and returns its pixels as a vector, which
 * stays empty when a step fails.
 */
#include "tests/Support/ScreenPixels.h"

namespace qwtest {

std::vector<DWORD> ScreenPixels(const RECT &rect)
{
    const int width = rect.right - rect.left, height = rect.bottom - rect.top;
    std::vector<DWORD> pixels;
    if (width <= 0 || height <= 0)
        return pixels;
    HDC screen = GetDC(nullptr);
    if (!screen)
        return pixels;
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info = {};
    // The negative height puts the top row first in memory, and 32-bit rows have no padding
    // between them.
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void *bits = nullptr;
    HBITMAP bitmap = memory ? CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0) : nullptr;
    if (bitmap) {
        HGDIOBJ old = SelectObject(memory, bitmap);
        if (BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY)) {
            // Completes a copy that GDI may still hold in its batch, before the bits are read
            // directly.
            GdiFlush();
            const DWORD *start = static_cast<const DWORD *>(bits);
            pixels.assign(start, start + (size_t)width * height);
            // The fourth byte of such a pixel has no defined value.
            for (DWORD &pixel : pixels)
                pixel &= 0xFFFFFF;
        }
        SelectObject(memory, old);
        DeleteObject(bitmap);
    }
    if (memory)
        DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return pixels;
}

} // namespace qwtest
