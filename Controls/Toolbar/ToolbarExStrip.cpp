/*
 * Keeps the toolbar's bitmaps as a list of strips and maps one running image index onto them.
 * Strips lie in the order they were added, and each covers as many indices as it has images. A
 * fixed strip is cut into equal cells by division; a variable-width strip is walked image by image
 * with Tbx_ScanNext, which looks for pixels of the marker colour. The strip's scan field remembers
 * the last image reached, so a lookup can go on from there. Adding, replacing and rescaling mark
 * the state dirty and invalidate the window.
 */
#include "Controls/Toolbar/ToolbarExStrip.h"

#include "Controls/Toolbar/ToolbarExModel.h"
#include "WinKit/BitmapLoad.h"
#include "WinKit/DibObject.h"

namespace {

// Depths 1 and 16 fall outside; LoadSource converts or refuses them, while ScannableDepth lets 1
// through for bitmaps that are scanned in place.
bool AcceptedDepth(int bitsPerPixel)
{
    return bitsPerPixel == 4 || bitsPerPixel == 8 || bitsPerPixel == 24 || bitsPerPixel == 32;
}

int Width(const BITMAPINFO *info)
{
    return info->bmiHeader.biWidth;
}

int Height(const BITMAPINFO *info)
{
    // A negative height marks a bitmap stored top row first; its size is the absolute value.
    int height = info->bmiHeader.biHeight;
    return height < 0 ? -height : height;
}

int ScreenDepth()
{
    HDC screen = GetDC(nullptr);
    int depth = GetDeviceCaps(screen, BITSPIXEL);
    ReleaseDC(nullptr, screen);
    return depth;
}

// A copy of a packed bitmap as a DibObject of the given depth.
BITMAPINFO *CopyAtDepth(const BITMAPINFO *info, const void *bits, int depth, void **outBits)
{
    DWORD flags = LOADBMP_CONVERT | LOADBMP_COPY | (static_cast<DWORD>(depth) << LOADBMP_DEPTH_SHIFT);
    return Dib_ConvertPixels(nullptr, info, bits, flags, outBits);
}

// The bitmap of a strip source as a DibObject; with `convert`, depths other
// than 4, 8, 24 and 32 are converted, else they are refused.
BITMAPINFO *LoadSource(HINSTANCE instance, UINT_PTR source, bool convert, void **bits)
{
    BITMAPINFO *loaded = nullptr;
    void *loadedBits = nullptr;
    bool owned = false;  // loaded is a DibObject of ours (else it points into the resource)
    // With an instance the source is a resource identifier, without one it is a bitmap handle.
    if (instance) {
        loaded = Dib_LoadResourceA(nullptr, instance, MAKEINTRESOURCEA(source), MAKEINTRESOURCEA(2), 0,
                                   &loadedBits);
    } else {
        loaded = Dib_FromBitmap(nullptr, reinterpret_cast<HBITMAP>(source), &loadedBits);
        owned = true;
    }
    if (!loaded || !loadedBits)
        return nullptr;
    int depth = loaded->bmiHeader.biBitCount;
    // A DibObject of ours in an accepted depth is passed on as it is; resource data is copied even
    // then, so the caller can release either result with Dib_Free.
    if (owned && AcceptedDepth(depth)) {
        *bits = loadedBits;
        return loaded;
    }
    BITMAPINFO *result = nullptr;
    // The conversion target follows the screen: a 16-bit source becomes 32 bits on a screen deeper
    // than 8 bits, otherwise it takes the screen's own depth.
    if (AcceptedDepth(depth))
        result = CopyAtDepth(loaded, loadedBits, depth, bits);
    else if (convert)
        result = CopyAtDepth(loaded, loadedBits, ScreenDepth() > 8 ? 32 : ScreenDepth(), bits);
    if (owned)
        Dib_Free(loaded);
    return result;
}

// The raw value of a pixel, rows counted from the top.
DWORD RawPixel(const BITMAPINFO *info, const void *bits, int x, int y)
{
    int bitsPerPixel = info->bmiHeader.biBitCount;
    // A positive height means bottom row first: in a bitmap of 10 rows, y = 0 lies in memory row
    // 9.
    int row = info->bmiHeader.biHeight > 0 ? Height(info) - 1 - y : y;
    const BYTE *p = static_cast<const BYTE *>(bits) + static_cast<size_t>(row) * Dib_Stride(Width(info), static_cast<WORD>(bitsPerPixel));
    switch (bitsPerPixel) {
    // The leftmost pixel sits in the highest bit, and for 4 bits per pixel in the high half of the
    // byte.
    case 1: return (p[x / 8] >> (7 - x % 8)) & 1;
    case 4: return x % 2 ? p[x / 2] & 0xF : p[x / 2] >> 4;
    case 8: return p[x];
    case 24: return p[3 * x] | p[3 * x + 1] << 8 | p[3 * x + 2] << 16;
    // The fourth byte is left out, so differing alpha values do not keep a pixel from matching the
    // marker.
    case 32: return p[4 * x] | p[4 * x + 1] << 8 | p[4 * x + 2] << 16;
    default: return 0;
    }
}

bool ScannableDepth(const BITMAPINFO *info)
{
    int depth = info->bmiHeader.biBitCount;
    return depth == 1 || AcceptedDepth(depth);
}

// The marker colour: the first pixel in memory.
DWORD Marker(const BITMAPINFO *info, const void *bits)
{
    // In a bottom-up bitmap this is the bottom left pixel, which RawPixel maps back to memory row
    // 0; in a top-down one it is the top left pixel.
    return RawPixel(info, bits, 0, info->bmiHeader.biHeight > 0 ? Height(info) - 1 : 0);
}

// Where the column that starts at x ends: the next marker in the bottom row.
int ColumnEnd(const BITMAPINFO *info, const void *bits, int x)
{
    DWORD marker = Marker(info, bits);
    int bottom = Height(info) - 1;
    // Starts after x, because x may itself be the marker that opens the column. With a width of 40
    // and bottom-row markers at 0 and 16, the columns are 0 to 15 and 16 to 39.
    for (int end = x + 1; end < Width(info); ++end)
        if (RawPixel(info, bits, end, bottom) == marker)
            return end;
    return Width(info);
}

// A column has a frame column when the pixels at its left edge in the two
// bottom rows are markers; the frame column's markers then separate images.
bool HasFrameColumn(const BITMAPINFO *info, const void *bits, int x)
{
    int height = Height(info);
    return height >= 2 && RawPixel(info, bits, x, height - 1) == Marker(info, bits) &&
           RawPixel(info, bits, x, height - 2) == Marker(info, bits);
}

// The next run of non-marker rows of a frame column at or below `from`.
bool NextRun(const BITMAPINFO *info, const void *bits, int x, int from, int *top, int *height)
{
    DWORD marker = Marker(info, bits);
    int rows = Height(info);
    int y = from;
    // Skips the markers, then measures the run. For ten rows with markers in rows 0, 1, 5, 8 and
    // 9, the first call finds top 2 and height 3, and a call from row 5 finds top 6 and height 2.
    while (y < rows && RawPixel(info, bits, x, y) == marker)
        ++y;
    if (y >= rows)
        return false;
    int start = y;
    while (y < rows && RawPixel(info, bits, x, y) != marker)
        ++y;
    *top = start;
    *height = y - start;
    return true;
}

// The first image of the column at x or of a following one.
bool OpenColumn(const BITMAPINFO *info, const void *bits, int x, ToolbarExScan *scan, bool *frame)
{
    while (x < Width(info)) {
        int end = ColumnEnd(info, bits, x);
        scan->x = x;
        *frame = HasFrameColumn(info, bits, x);
        // Without a frame column the whole column is one image of full height, its left edge
        // included.
        if (!*frame) {
            scan->row = 0;
            scan->width = end - x;
            scan->height = Height(info);
            return true;
        }
        // The frame column itself is not part of the image: a column from 16 to 40 holds images 23
        // pixels wide.
        scan->width = end - x - 1;
        if (scan->width > 0 && NextRun(info, bits, x, 0, &scan->row, &scan->height))
            return true;
        // A frame column with no image in it is passed over and takes no index.
        x = end;
    }
    return false;
}

void LocateVariable(ToolbarExBitmap *strip, int image, TbxImage *found)
{
    ToolbarExScan &scan = strip->scan;
    // The scan only steps forward, so an earlier image means starting over from -1.
    if (scan.image > image)
        scan = {-1, 0, 0, 0, 0};
    // Whether the current column has a frame column is needed to resume the scan, so it is kept in
    // the strip's flags between calls. A stale value does no harm after a restart, as opening the
    // first column sets it anew.
    bool frame = (strip->flags & TBXB_FRAMECOLUMN) != 0;
    while (scan.image < image && Tbx_ScanNext(strip->dib, strip->bits, &scan, &frame)) {
    }
    strip->flags = static_cast<WORD>(frame ? strip->flags | TBXB_FRAMECOLUMN : strip->flags & ~TBXB_FRAMECOLUMN);
    *found = {strip, scan.x + (frame ? 1 : 0), scan.row, scan.width, scan.height};
}

ToolbarExBitmap *FindStrip(ToolbarExState *state, HINSTANCE instance, UINT_PTR source)
{
    for (int i = 0; i < state->stripCount; ++i)
        if (state->strips[i].instance == instance && state->strips[i].source == source)
            return &state->strips[i];
    return nullptr;
}

void ReleaseStripBitmap(ToolbarExBitmap *strip)
{
    if (strip->dib)
        Dib_Free(strip->dib);
    // For a resource strip the source is an identifier and not a handle, so there is nothing to
    // delete.
    if ((strip->flags & TBXB_OWNED) && !strip->instance)
        DeleteObject(reinterpret_cast<HBITMAP>(strip->source));
    strip->dib = nullptr;
    strip->bits = nullptr;
}

// Fills the bitmap part of a strip record; a variable-width strip is
// counted whole.  False when the bitmap holds no image.
bool SetStripBitmap(ToolbarExBitmap *strip, BITMAPINFO *dib, void *bits, int count, bool variable)
{
    strip->dib = dib;
    strip->bits = bits;
    strip->rowBytes = static_cast<int>(Dib_Stride(Width(dib), dib->bmiHeader.biBitCount));
    // Keeps just the ownership bit; the frame and scan flags describe the previous bitmap and must
    // not reach the new scan.
    strip->flags = static_cast<WORD>((strip->flags & TBXB_OWNED) | (variable ? TBXB_VARIABLE : TBXB_FIXED));
    if (variable) {
        strip->imageCount = Tbx_CountVariableImages(dib, bits);
        strip->flags |= TBXB_SCANNED;
        strip->scan = {-1, 0, 0, 0, 0};
        return strip->imageCount > 0;
    }
    strip->imageCount = count;
    // For a fixed strip scan.width serves as the cell width. The division drops the rest: 100
    // pixels for 3 images give cells of 33. More images than pixels give 0, and the strip is
    // refused.
    strip->scan = {0, 0, 0, Width(dib) / count, Height(dib)};
    return strip->scan.width > 0;
}

void MarkAllForRendering(ToolbarExState *state)
{
    state->dirty |= TBX_DIRTY_LAYOUT | TBX_DIRTY_MEASURE | TBX_DIRTY_RENDER;
    Tbx_Invalidate(state, nullptr);
}

int FirstImageOf(const ToolbarExState *state, int stripIndex)
{
    // The counts of the strips before it add up: after strips of 5 and 3 images the third starts
    // at index 8.
    int first = 0;
    for (int i = 0; i < stripIndex; ++i)
        first += state->strips[i].imageCount;
    return first;
}

} // namespace

bool Tbx_ScanNext(const BITMAPINFO *info, const void *bits, ToolbarExScan *scan, bool *frameColumn)
{
    if (scan->image < 0) {
        if (!OpenColumn(info, bits, 0, scan, frameColumn))
            return false;
        scan->image = 0;
        return true;
    }
    int top, height;
    // Images stacked in one frame column come first, top to bottom, before the scan moves right to
    // the next column.
    if (*frameColumn && NextRun(info, bits, scan->x, scan->row + scan->height, &top, &height)) {
        scan->row = top;
        scan->height = height;
        ++scan->image;
        return true;
    }
    // Works on a copy, so that reaching the end leaves the caller's scan on the last image.
    ToolbarExScan next = *scan;
    bool frame = false;
    if (!OpenColumn(info, bits, ColumnEnd(info, bits, scan->x), &next, &frame))
        return false;
    *scan = next;
    *frameColumn = frame;
    ++scan->image;
    return true;
}

int Tbx_CountVariableImages(const BITMAPINFO *info, const void *bits)
{
    // Reading the marker needs at least one pixel in a depth that RawPixel knows.
    if (!info || !bits || !ScannableDepth(info) || Width(info) < 1 || Height(info) < 1)
        return 0;
    ToolbarExScan scan = {-1, 0, 0, 0, 0};
    bool frame = false;
    int count = 0;
    while (Tbx_ScanNext(info, bits, &scan, &frame))
        ++count;
    return count;
}

int Tbx_AddBitmap(ToolbarExState *state, WPARAM wParam, LPARAM lParam)
{
    if (!lParam)
        return -1;
    // The mark in the high word tells the extended record from a plain TBADDBITMAP; the low word
    // is then the image count, while for the plain record all of wParam is.
    auto *desc = wParam <= 0xFFFFFFFFu && HIWORD(wParam) == TBX_ADDBITMAPDESC_MARK
                     ? reinterpret_cast<TBX_ADDBITMAPDESC *>(lParam)
                     : nullptr;
    HINSTANCE instance;
    UINT_PTR source;
    WORD flags = 0;
    int count = static_cast<int>(desc ? LOWORD(wParam) : wParam);
    int scale = 256;
    if (desc) {
        instance = desc->instance;
        source = desc->source;
        flags = desc->flags;
        if (desc->scale)
            scale = desc->scale;
    } else {
        auto *add = reinterpret_cast<const TBADDBITMAP *>(lParam);
        instance = add->hInst;
        source = add->nID;
    }
    // A handle given with TBXA_TAKEHANDLE belongs to the control from here on: the fail path
    // deletes it, so the caller must not use it after an error either.
    bool owned = (flags & TBXA_TAKEHANDLE) && !instance;
    auto fail = [&]() {
        if (owned)
            DeleteObject(reinterpret_cast<HBITMAP>(source));
        return -1;
    };
    // The same source is not stored twice; the call returns the first index of the existing strip
    // and applies a new scale.
    if (ToolbarExBitmap *existing = FindStrip(state, instance, source)) {
        if (existing->scale != scale) {
            existing->scale = scale;
            MarkAllForRendering(state);
        }
        return existing->firstImage;
    }
    // Also protects the remainder by count further down.
    if (!(flags & TBXA_COUNTFROMWIDTH) && count < 1)
        return fail();
    void *bits = nullptr;
    BITMAPINFO *dib = LoadSource(instance, source, true, &bits);
    if (!dib)
        return fail();
    bool variable = false;
    // Flags can be set only through the extended record, so desc is valid in this branch. A bitmap
    // 160 wide with cells of 16 gives 10 images; a cell width of 0 gives 0 and fails below.
    if (flags & TBXA_COUNTFROMWIDTH) {
        variable = desc->cellWidth == TBX_VARIABLE_WIDTH;
        count = desc->cellWidth ? Width(dib) / desc->cellWidth : 0;
    } else if ((flags & TBXA_VARIABLEIFUNEVEN) && Width(dib) % count) {
        variable = true;
    }
    // A variable strip has no count yet; SetStripBitmap finds it by scanning.
    if ((!variable && count < 1) ||
        !Tbx_Grow(reinterpret_cast<void **>(&state->strips), &state->stripCapacity, state->stripCount + 1, 8,
                  sizeof(ToolbarExBitmap))) {
        Dib_Free(dib);
        return fail();
    }
    // The record is filled in the slot behind the last strip and counted only at the end, so a
    // failure leaves the list as it was.
    ToolbarExBitmap *strip = &state->strips[state->stripCount];
    *strip = {};
    strip->instance = instance;
    strip->source = source;
    strip->scale = scale;
    strip->flags = owned ? TBXB_OWNED : 0;
    strip->firstImage = FirstImageOf(state, state->stripCount);
    if (!SetStripBitmap(strip, dib, bits, count, variable)) {
        Dib_Free(dib);
        return fail();
    }
    ++state->stripCount;
    // The record is also an output. TBXA_WRITEHEIGHT puts the height into the scale field, whose
    // input value was taken above.
    if (desc) {
        if (flags & TBXA_SCANNOW)
            desc->countOut = static_cast<WORD>(strip->imageCount);
        if (flags & TBXA_WRITEWIDTH)
            desc->cellWidth = static_cast<WORD>(variable ? TBX_VARIABLE_WIDTH : strip->scan.width);
        if (flags & TBXA_WRITEHEIGHT)
            desc->scale = static_cast<WORD>(Height(dib));
    }
    MarkAllForRendering(state);
    return strip->firstImage;
}

int Tbx_ReplaceBitmap(ToolbarExState *state, WPARAM scale, const TBREPLACEBITMAP *replace)
{
    // A new source that already belongs to a strip is refused, which keeps the lookup by source
    // unambiguous.
    if (!replace || replace->nButtons <= 0 || FindStrip(state, replace->hInstNew, replace->nIDNew))
        return 0;
    ToolbarExBitmap *strip = FindStrip(state, replace->hInstOld, replace->nIDOld);
    if (!strip)
        return 0;
    void *bits = nullptr;
    BITMAPINFO *dib = LoadSource(replace->hInstNew, replace->nIDNew, false, &bits);
    if (!dib)
        return 0;
    bool variable = replace->nButtons == TBX_VARIABLE_WIDTH;
    int count = variable ? Tbx_CountVariableImages(dib, bits) : replace->nButtons;
    // Just the last strip may change its image count. With strips of 5 and 3 images, replacing the
    // first by 6 would shift the stored first index of the second.
    bool last = strip == &state->strips[state->stripCount - 1];
    if ((!variable && Width(dib) / count < 1) || count < 1 || (!last && count != strip->imageCount)) {
        Dib_Free(dib);
        return 0;
    }
    // The old bitmap is released after the new one has passed the checks, and before the flags
    // change, because the release reads the ownership bit.
    ReleaseStripBitmap(strip);
    strip->instance = replace->hInstNew;
    strip->source = replace->nIDNew;
    // The new bitmap handle stays the caller's; a scale of 0 keeps the strip's present one.
    strip->flags = 0;
    if (scale)
        strip->scale = static_cast<int>(scale);
    SetStripBitmap(strip, dib, bits, count, variable);
    MarkAllForRendering(state);
    return 1;
}

int Tbx_DeleteStrips(ToolbarExState *state)
{
    int deleted = state->stripCount;
    while (state->stripCount > 0)
        ReleaseStripBitmap(&state->strips[--state->stripCount]);
    if (deleted)
        MarkAllForRendering(state);
    return deleted;
}

bool Tbx_FindImage(ToolbarExState *state, int image, TbxImage *found)
{
    if (image < 0 || image >= 0x10000)
        return false;
    for (int i = 0; i < state->stripCount; ++i) {
        ToolbarExBitmap *strip = &state->strips[i];
        // The index becomes relative to the strip on the way: with strips of 5 and 3 images, image
        // 6 is image 1 of the second.
        if (image >= strip->imageCount) {
            image -= strip->imageCount;
            continue;
        }
        if (strip->flags & TBXB_VARIABLE)
            LocateVariable(strip, image, found);
        else
            *found = {strip, image * strip->scan.width, 0, strip->scan.width, strip->scan.height};
        return found->width > 0 && found->height > 0;
    }
    return false;
}

int Tbx_CountImages(WPARAM wParam, LPARAM lParam)
{
    if (wParam == 0)
        return 0;
    // Picks the form of the call: above 0xFFFF wParam points to a bitmap header and lParam to its
    // pixels; at 0xFFFF lParam is a bitmap handle; below, wParam is a resource identifier in the
    // module lParam.
    if (wParam > 0xFFFF)
        return Tbx_CountVariableImages(reinterpret_cast<const BITMAPINFO *>(wParam),
                                       reinterpret_cast<const void *>(lParam));
    void *bits = nullptr;
    BITMAPINFO *dib = wParam == 0xFFFF ? LoadSource(nullptr, static_cast<UINT_PTR>(lParam), false, &bits)
                                       : LoadSource(reinterpret_cast<HINSTANCE>(lParam), wParam, false, &bits);
    if (!dib)
        return 0;
    int count = Tbx_CountVariableImages(dib, bits);
    Dib_Free(dib);
    return count;
}

int Tbx_GetBitmapInfo(ToolbarExState *state, int first, int count, TBX_BITMAPINFO *out)
{
    if (!out)
        return 0;
    int filled = 0;
    for (int i = first; i < state->stripCount && filled < count; ++i, ++filled) {
        const ToolbarExBitmap &strip = state->strips[i];
        // A variable strip reports width 0, as its images have no common one.
        out[filled] = {strip.instance, strip.source, static_cast<WORD>(strip.imageCount),
                       static_cast<WORD>(strip.scale),
                       static_cast<WORD>(strip.flags & TBXB_VARIABLE ? 0 : strip.scan.width),
                       static_cast<WORD>(Height(strip.dib))};
    }
    return filled;
}

int Tbx_SetImageScale(ToolbarExState *state, INT_PTR which, int scale)
{
    int *field;
    if (which == -1)
        field = &state->imageScale;
    else if (which >= 0 && which < state->stripCount)
        field = &state->strips[which].scale;
    else
        return -1;
    int old = *field;
    // 0 restores the default of 256; -1 changes nothing and just returns the present scale.
    if (scale == 0)
        scale = 256;
    if (scale != -1 && scale != old) {
        *field = scale;
        state->dirty |= which == -1 ? 15 : 7;
        Tbx_Invalidate(state, nullptr);
    }
    return old;
}
