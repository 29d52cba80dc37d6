/*
 * Draws lines and ellipses either through library functions looked up at run time or through plain
 * GDI, with one shared state deciding which. Gdip_Init settles that state, and the pen and drawing
 * functions read it on each call, so a handle made under one state must not be used under another.
 * A drawing runs from Gdip_BeginDraw through the draw calls to Gdip_EndDraw. Library pens and
 * graphics objects have to be deleted before the last Gdip_Done unloads the code behind them.
 */
#include "WinKit/SmoothLines.h"

const wchar_t *Gdip_LibraryName = L"gdiplus.dll";

namespace {

enum State { NOT_TRIED, NOT_AVAILABLE, STARTED };

constexpr int kSmoothingAntiAlias = 4;
constexpr int kUnitPixel = 2;
constexpr int kStatusOk = 0;

// GdiplusStartup reads this through a pointer, so the order and sizes of the fields must match the
// library's own startup structure.
struct StartupInput {
    UINT32 version;
    void *debugCallback;
    BOOL suppressBackgroundThread;
    BOOL suppressExternalCodecs;
};

// Zero initialisation of the static object makes NOT_TRIED the starting state. The function
// pointers keep their old values after FreeLibrary, so outside Gdip_Init they may be called only
// while state is STARTED.
struct Binding {
    HMODULE library;
    State state;
    // Counts the Gdip_Init calls after the first, also while the library is unavailable. Three
    // calls leave 2 here; two Gdip_Done calls bring it to 0 and the third ends the use.
    int extraUsers;
    ULONG_PTR token;
    int(WINAPI *Startup)(ULONG_PTR *, const StartupInput *, void *);
    int(WINAPI *CreateFromHDC)(HDC, void **);
    int(WINAPI *DeleteGraphics)(void *);
    int(WINAPI *SetSmoothingMode)(void *, int);
    int(WINAPI *DrawEllipseI)(void *, void *, INT, INT, INT, INT);
    int(WINAPI *DrawLineI)(void *, void *, INT, INT, INT, INT);
    int(WINAPI *CreatePen1)(DWORD, float, int, void **);
    int(WINAPI *SetPenColor)(void *, DWORD);
    int(WINAPI *DeletePen)(void *);
} gdip;

template <typename Fn>
bool Bind(Fn &pointer, const char *name)
{
    pointer = reinterpret_cast<Fn>(reinterpret_cast<void *>(GetProcAddress(gdip.library, name)));
    return pointer != nullptr;
}

// Looks up every entry point; false when one is missing.
bool BindAll()
{
    bool ok = true;
    ok &= Bind(gdip.Startup, "GdiplusStartup");
    ok &= Bind(gdip.CreateFromHDC, "GdipCreateFromHDC");
    ok &= Bind(gdip.DeleteGraphics, "GdipDeleteGraphics");
    ok &= Bind(gdip.SetSmoothingMode, "GdipSetSmoothingMode");
    ok &= Bind(gdip.DrawEllipseI, "GdipDrawEllipseI");
    ok &= Bind(gdip.DrawLineI, "GdipDrawLineI");
    ok &= Bind(gdip.CreatePen1, "GdipCreatePen1");
    ok &= Bind(gdip.SetPenColor, "GdipSetPenColor");
    ok &= Bind(gdip.DeletePen, "GdipDeletePen");
    return ok;
}

// Draws with a GDI pen selected, restoring the previous one.
template <typename Draw>
int WithGdiPen(void *drawing, void *pen, Draw draw)
{
    auto dc = static_cast<HDC>(drawing);
    HGDIOBJ old = SelectObject(dc, static_cast<HPEN>(pen));
    int result = draw(dc);
    // GDI does not delete a pen that is still selected into a DC, so the old one must be back
    // before the caller gets to Gdip_DeletePen.
    SelectObject(dc, old);
    return result;
}

} // namespace

int Gdip_Init()
{
    if (gdip.state != NOT_TRIED) {
        ++gdip.extraUsers;
        return gdip.state == STARTED;
    }
    gdip.library = LoadLibraryW(Gdip_LibraryName);
    if (!gdip.library) {
        gdip.state = NOT_AVAILABLE;
        return 0;
    }
    StartupInput input = {1, nullptr, FALSE, FALSE};
    // A library without every entry point, or one that does not start, is
    // as good as missing: the plain drawing takes over.
    if (!BindAll() || gdip.Startup(&gdip.token, &input, nullptr) != kStatusOk) {
        FreeLibrary(gdip.library);
        gdip.library = nullptr;
        gdip.state = NOT_AVAILABLE;
        return 0;
    }
    gdip.state = STARTED;
    return 1;
}

int Gdip_Done()
{
    if (gdip.extraUsers > 0) {
        --gdip.extraUsers;
        return 1;
    }
    if (gdip.state == STARTED) {
        // Looked up only here, so BindAll does not demand it. It must run before FreeLibrary,
        // which may unmap its code.
        auto shutdown = reinterpret_cast<void(WINAPI *)(ULONG_PTR)>(
            reinterpret_cast<void *>(GetProcAddress(gdip.library, "GdiplusShutdown")));
        if (shutdown)
            shutdown(gdip.token);
        FreeLibrary(gdip.library);
        gdip.library = nullptr;
    }
    // A failed start is forgotten here as well, so the next Gdip_Init tries to load the library
    // again.
    gdip.state = NOT_TRIED;
    return 1;
}

void *Gdip_BeginDraw(HDC dc)
{
    if (gdip.state != STARTED)
        return dc;
    void *graphics = nullptr;
    // Null rather than the DC: while STARTED the draw functions would pass a DC to the library as
    // a graphics object. They answer 0 for null.
    if (gdip.CreateFromHDC(dc, &graphics) != kStatusOk || !graphics)
        return nullptr;
    gdip.SetSmoothingMode(graphics, kSmoothingAntiAlias);
    return graphics;
}

int Gdip_EndDraw(void *drawing)
{
    // Nothing to release, as the drawing is the caller's DC. The state's number is the answer: 1
    // for NOT_AVAILABLE, 0 for NOT_TRIED.
    if (gdip.state != STARTED)
        return gdip.state;
    return drawing && gdip.DeleteGraphics(drawing) == kStatusOk;
}

void *Gdip_CreatePen(int width, COLORREF color)
{
    if (gdip.state != STARTED)
        return CreatePen(PS_SOLID, width, color);
    // COLORREF keeps red in the low byte, the library wants it above green and blue, with opaque
    // alpha on top: RGB(255, 128, 0) is 0x0080FF and becomes 0xFFFF8000.
    DWORD argb = 0xFF000000 | GetRValue(color) << 16 | GetGValue(color) << 8 | GetBValue(color);
    void *pen = nullptr;
    if (gdip.CreatePen1(argb, static_cast<float>(width), kUnitPixel, &pen) != kStatusOk)
        return nullptr;
    return pen;
}

int Gdip_DeletePen(void *pen)
{
    if (!pen)
        return 0;
    if (gdip.state != STARTED)
        return DeleteObject(static_cast<HPEN>(pen));
    return gdip.DeletePen(pen) == kStatusOk;
}

int Gdip_DrawLine(void *drawing, void *pen, int x1, int y1, int x2, int y2)
{
    if (!drawing || !pen)
        return 0;
    if (gdip.state == STARTED)
        return gdip.DrawLineI(drawing, pen, x1, y1, x2, y2) == kStatusOk;
    return WithGdiPen(drawing, pen, [&](HDC dc) { return MoveToEx(dc, x1, y1, nullptr) && LineTo(dc, x2, y2); });
}

int Gdip_DrawEllipse(void *drawing, void *pen, int left, int top, int width, int height)
{
    if (!drawing || !pen)
        return 0;
    if (gdip.state == STARTED)
        return gdip.DrawEllipseI(drawing, pen, left, top, width, height) == kStatusOk;
    // GDI takes edges instead of a size: left 10 and width 20 give a right edge of 30.
    return WithGdiPen(drawing, pen, [&](HDC dc) { return Ellipse(dc, left, top, left + width, top + height); });
}
