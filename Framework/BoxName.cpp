#include "Framework/BoxName.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

const char kEllipsis[] = "...";

// A name longer than this is shortened without measuring it whole: no font
// draws so many characters within half a screen.
const int kMeasuredMax = 2048;

// Where the text cannot be measured (no screen to measure on), each
// character counts as wide as the widest letters of the usual message fonts.
const int kUnmeasuredCharWidth = 16;

// How many characters of text, from its start, fit within width pixels.
int FittingCount(HDC dc, const char *text, int length, int width)
{
    if (length <= 0 || width <= 0)
        return 0;
    const int measured = std::min(length, kMeasuredMax);
    INT fit = 0;
    SIZE size;
    if (!dc || !GetTextExtentExPointA(dc, text, measured, width, &fit, nullptr, &size))
        return std::min(measured, width / kUnmeasuredCharWidth);
    return fit;
}

int TextWidth(HDC dc, const char *text, int length)
{
    SIZE size = {0, 0};
    if (!dc || !GetTextExtentPoint32A(dc, text, length, &size))
        return length * kUnmeasuredCharWidth;
    return size.cx;
}

HFONT CreateMessageFont()
{
    // The size of the record as it was before Vista's padded border, which
    // every version of the system accepts.
    NONCLIENTMETRICSA metrics = {};
    metrics.cbSize = offsetof(NONCLIENTMETRICSA, iPaddedBorderWidth);
    if (!SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, metrics.cbSize, &metrics, 0))
        return nullptr;
    return CreateFontIndirectA(&metrics.lfMessageFont);
}

} // namespace

CString AfxShortenName(HDC dc, const char *name, int maxWidth)
{
    std::string line(name ? name : "");
    for (char &c : line) {
        if (static_cast<unsigned char>(c) < ' ')
            c = '?';
    }
    const int length = static_cast<int>(line.size());
    if (length <= kMeasuredMax && FittingCount(dc, line.data(), length, maxWidth) == length)
        return CString(line.data(), length);

    // Half of what is left beside the "..." for each end; the end is
    // measured from its last character backwards.
    const int side = (maxWidth - TextWidth(dc, kEllipsis, static_cast<int>(strlen(kEllipsis)))) / 2;
    const int head = FittingCount(dc, line.data(), length, side);
    std::string reversed(line.rbegin(), line.rbegin() + std::min(length - head, kMeasuredMax));
    const int tail = FittingCount(dc, reversed.data(), static_cast<int>(reversed.size()), side);
    std::string shown = line.substr(0, head);
    shown += kEllipsis;
    shown.append(line, length - tail, tail);
    return CString(shown.data(), static_cast<int>(shown.size()));
}

CString AfxBoxName(const char *name)
{
    const int maxWidth = GetSystemMetrics(SM_CXSCREEN) / 2;
    HDC dc = GetDC(nullptr);
    if (!dc)
        return AfxShortenName(nullptr, name, maxWidth); // counted, not measured
    HFONT font = CreateMessageFont();
    HGDIOBJ old = SelectObject(dc, font ? static_cast<HGDIOBJ>(font) : GetStockObject(DEFAULT_GUI_FONT));
    CString shown = AfxShortenName(dc, name, maxWidth);
    SelectObject(dc, old);
    if (font)
        DeleteObject(font);
    ReleaseDC(nullptr, dc);
    return shown;
}
