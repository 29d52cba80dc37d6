/*
 * Finds stale pixels by comparing two pictures of a view's text area, one copied from the screen
 * and one drawn by OnDraw into a memory bitmap. Pixels turns both into arrays of the same 32-bit
 * layout, so they can be compared element by element.
 */
#include "tests/Editor/ViewScreen.h"

#include "Editor/View/AnsiView.h"

#include "Framework/Dc.h"

#include <windows.h>

#include <vector>

namespace qwtest {

namespace {

// The pixels of a rectangle of a device context, top-down 32-bit.
std::vector<unsigned> Pixels(HDC source, const RECT &rect)
{
    const int width = rect.right - rect.left, height = rect.bottom - rect.top;
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    // A negative height stores the top row first, which lets the caller turn an index into a row
    // by dividing.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void *bits = nullptr;
    HDC dc = CreateCompatibleDC(source);
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    std::vector<unsigned> pixels;
    if (bitmap) {
        HGDIOBJ old = SelectObject(dc, bitmap);
        BitBlt(dc, 0, 0, width, height, source, rect.left, rect.top, SRCCOPY);
        // GDI may batch the copy; without the flush the bits could be read before it has been
        // carried out.
        GdiFlush();
        pixels.assign(static_cast<unsigned *>(bits), static_cast<unsigned *>(bits) + width * height);
        SelectObject(dc, old);
        DeleteObject(bitmap);
    }
    DeleteDC(dc);
    return pixels;
}

} // namespace

int FirstRowUnlikeAFreshPaint(CAnsiView *view)
{
    RECT client;
    view->GetClientRect(&client);
    const RECT text = {0, 0, client.right - GetSystemMetrics(SM_CXVSCROLL),
                       client.bottom - GetSystemMetrics(SM_CYHSCROLL)};
    const int width = text.right - text.left;
    HDC screen = GetDC(view->m_hWnd);
    const std::vector<unsigned> shown = Pixels(screen, text);
    HDC memory = CreateCompatibleDC(screen);
    // Made from the screen's context, since a new memory context holds a monochrome bitmap and
    // would yield one too. It spans the whole client area because OnDraw paints more than the part
    // compared.
    HBITMAP bitmap = CreateCompatibleBitmap(screen, client.right, client.bottom);
    HGDIOBJ old = SelectObject(memory, bitmap);
    view->OnDraw(CDC::FromHandle(memory));
    const std::vector<unsigned> repainted = Pixels(memory, text);
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(view->m_hWnd, screen);
    // Pixels returns an empty array when it gets no bitmap. The width is checked here too, before
    // the loop divides by it.
    if (shown.empty() || width <= 0 || shown.size() != repainted.size())
        return -2;
    // With a width of 300, a first difference at index 650 is reported as row 2.
    for (size_t i = 0; i < shown.size(); ++i)
        if (shown[i] != repainted[i])
            return static_cast<int>(i / width);
    return -1;
}

} // namespace qwtest
