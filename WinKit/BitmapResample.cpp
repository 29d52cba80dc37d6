/*
 * Copies pixel rectangles between bitmaps, either scaled by averaging the source area under a
 * target pixel or blended by source alpha. Both entry points open their two bitmaps through Image,
 * refuse bad input, cut the rectangles and turn top-based rows into bottom-up memory rows before
 * they write a pixel. Scaling first has Spans work out which source stretch a target row or column
 * covers. For one target row, ForCovered then adds the covered source rows into one Sums per
 * source column, and a second round adds those columns into target pixels. Normalise must run
 * after each round, since Add leaves plain sums.
 */
#include "WinKit/BitmapResample.h"

#include "WinKit/BitmapLayout.h"
#include "WinKit/BitmapLoad.h"
#include "WinKit/DibObject.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace {

constexpr LONG kMaxSide = 65536;

// An image taking part: its layout and pixels, converted to 32 bits when
// it came in another depth (the converted copy is freed with the object).
class Image {
public:
    Image() = default;
    // Not copyable, because two objects holding the same m_converted would both free it.
    Image(const Image &) = delete;
    Image &operator=(const Image &) = delete;
    ~Image()
    {
        if (m_converted)
            Dib_Free(m_converted);
    }

    // Reads an image of 1..65536 x 1..65536 pixels; null bits come from
    // the DibObject.  Converts to 32 bits unless `mustBe32` refuses others.
    bool Open(const BITMAPINFO *info, const void *bits, bool mustBe32)
    {
        if (!BitmapLayout_Read(info, layout) || layout.width > kMaxSide || layout.height > kMaxSide)
            return false;
        if (!bits)
            bits = Dib_GetBits(const_cast<BITMAPINFO *>(info));
        if (!bits)
            return false;
        pixels = static_cast<BYTE *>(const_cast<void *>(bits));
        bool is32 = layout.bitsPerPixel == 32 && BitmapLayout_IsTrueColor(layout);
        if (is32)
            return true;
        // The target is opened this way: results written into a converted copy would never reach
        // the caller's bitmap.
        if (mustBe32)
            return false;
        void *converted = nullptr;
        m_converted = Dib_ConvertPixels(nullptr, info, bits, LOADBMP_CONVERT | LOADBMP_COPY, &converted);
        if (!m_converted)
            return false;
        // The copy has its own address and stride, so pixels and layout are replaced together; At
        // combines the two.
        pixels = static_cast<BYTE *>(converted);
        return BitmapLayout_Read(m_converted, layout);
    }

    // Pixel x of the memory row `row` (counted from the bottom).
    DWORD *At(LONG x, LONG row) const
    {
        return reinterpret_cast<DWORD *>(pixels + static_cast<size_t>(row) * layout.stride) + x;
    }

    BitmapLayout layout = {};
    BYTE *pixels = nullptr;

private:
    BITMAPINFO *m_converted = nullptr;
};

bool Inside(const Image &image, int x, int y)
{
    return x >= 0 && y >= 0 && x < image.layout.width && y < image.layout.height;
}

int CutTo(int size, LONG limit)
{
    return size < limit ? size : static_cast<int>(limit);
}

// The part of the source, in 1/256 pixel, that one target pixel covers.
struct Span {
    DWORD start, end, length;
};

// Gives one span per target pixel, as start = i * n / d with n already scaled by 256. Reducing 3
// pixels to 2 gives n = 768 and d = 2, so the spans are 0..384 and 384..768: one and a half source
// pixels each.
std::vector<Span> Spans(DWORD sourceSize, DWORD targetSize)
{
    uint64_t n = sourceSize, d = targetSize;
    // When enlarging, the first and last target pixels are meant to start on the first and last
    // source pixels, so the gaps between pixels are counted rather than the pixels. For 2 to 4
    // this is 1 / 3, with starts 0, 85, 170 and 256.
    if (sourceSize < targetSize) {
        n = sourceSize - 1;
        d = targetSize - 1;
    }
    while ((n || d) && n % 2 == 0 && d % 2 == 0) {
        n /= 2;
        d /= 2;
    }
    // Halving bounds the product but rounds the ratio. 65536 to 65535 pixels ends as 2048 / 2047,
    // which puts the last start beyond the source; the limit checks in the loop catch that.
    while (n * d * 256 >= 0x80000000ull) {
        n /= 2;
        d /= 2;
    }
    n *= 256;
    if (d < 1)
        d = 1;
    DWORD limit = sourceSize * 256;
    std::vector<Span> spans(targetSize);
    for (DWORD i = 0; i < targetSize; ++i) {
        auto start = static_cast<DWORD>(i * n / d);
        auto end = static_cast<DWORD>((i * n + n) / d);
        // A span is widened to a full pixel, which makes enlarged pixels blend their neighbours.
        // In 2 to 4, target pixel 1 covers 85..341 and takes source pixels 0 and 1 with weights
        // 171 and 85.
        if (end < start + 256)
            end = start + 256;
        if (end > limit)
            end = limit;
        if (start >= end)
            start = end - 1;  // keeps the reads inside the source
        spans[i] = {start, end, end - start ? end - start : 1};
    }
    return spans;
}

// Sums of one column (or one target pixel) over a span.
struct Sums {
    uint32_t blue, green, red, alpha, weight;

    void Add(DWORD pixel, DWORD alpha_, DWORD w)
    {
        // A fully transparent pixel adds neither colour nor weight, so its hidden colour cannot
        // tint the edges of visible parts. Normalise still counts its area when it averages the
        // alpha.
        if (alpha_ == 0)
            return;
        if (w == 256) {
            blue += pixel & 0xFF;
            green += (pixel >> 8) & 0xFF;
            red += (pixel >> 16) & 0xFF;
            alpha += alpha_;
        } else {
            blue += ((pixel & 0xFF) * w) >> 8;
            green += (((pixel >> 8) & 0xFF) * w) >> 8;
            red += (((pixel >> 16) & 0xFF) * w) >> 8;
            alpha += (alpha_ * w) >> 8;
        }
        weight += w;
    }

    // Colours averaged by their weight, alpha by the whole span.
    void Normalise(DWORD span)
    {
        // Zero weight means that nothing visible was covered: the colours stay 0 and the division
        // is skipped. For a span of 512 over one pixel with red 200 and alpha 255 and one with
        // alpha 0, red stays 200 and alpha becomes 255 * 256 / 512 = 127.
        if (weight != 0 && weight != 256) {
            blue = static_cast<uint32_t>(uint64_t(blue) * 256 / weight);
            green = static_cast<uint32_t>(uint64_t(green) * 256 / weight);
            red = static_cast<uint32_t>(uint64_t(red) * 256 / weight);
        }
        if (span != 256)
            alpha = static_cast<uint32_t>(uint64_t(alpha) * 256 / span);
    }

    DWORD Pixel() const
    {
        return (blue & 0xFF) | (green & 0xFF) << 8 | (red & 0xFF) << 16 | (alpha & 0xFF) << 24;
    }
};

// Visits the covered source positions of a span with their weights: the
// first partly, the whole ones fully, the last partly.
template <typename Visit>
void ForCovered(const Span &span, Visit visit)
{
    DWORD first = span.start >> 8;
    // The first pixel counts up to its right edge. That holds because a span from Spans is either
    // at least 256 long or ends at the source's limit, a multiple of 256.
    visit(first, 256 - (span.start & 255));
    DWORD last = span.end >> 8;
    for (DWORD k = first + 1; k < last; ++k)
        visit(k, 256);
    if ((span.end & 255) && last > first)
        visit(last, span.end & 255);
}

// True when every alpha byte is 0, which is taken as an image without alpha. Add would otherwise
// skip all its pixels and the scaled result would be empty.
bool SourceIsOpaque(const Image &source)
{
    for (LONG row = 0; row < source.layout.height; ++row)
        for (LONG x = 0; x < source.layout.width; ++x)
            if (*source.At(x, row) >> 24)
                return false;
    return true;
}

} // namespace

int Dib_StretchRect(BITMAPINFO *target, void *targetBits, const BITMAPINFO *source, const void *sourceBits,
                    int sourceX, int sourceY, int sourceWidth, int sourceHeight, int targetX, int targetY,
                    int targetWidth, int targetHeight)
{
    Image to, from;
    // The order matters: Inside reads the layouts that Open fills. A start outside the image is
    // refused, while a size that runs over the edge is cut afterwards.
    if (sourceWidth <= 0 || sourceHeight <= 0 || targetWidth <= 0 || targetHeight <= 0 ||
        !to.Open(target, targetBits, true) || !from.Open(source, sourceBits, false) ||
        !Inside(to, targetX, targetY) || !Inside(from, sourceX, sourceY))
        return 0;
    // Each rectangle is cut on its own, so cutting one of them changes the scale. In a 10-row
    // image, sourceY 2 and height 3 give the bottom memory row 10 - 2 - 3 = 5.
    int sw = CutTo(sourceWidth, from.layout.width - sourceX), sh = CutTo(sourceHeight, from.layout.height - sourceY);
    int tw = CutTo(targetWidth, to.layout.width - targetX), th = CutTo(targetHeight, to.layout.height - targetY);
    // Bottom memory rows of the two rectangles.
    LONG sourceBottom = from.layout.height - sourceY - sh, targetBottom = to.layout.height - targetY - th;

    if (sw == tw && sh == th) {
        // A cut width equal to the image's width implies a start at column 0, and 32-bit rows have
        // no padding, so the rows form one block.
        if (sw == from.layout.width && tw == to.layout.width)
            std::memcpy(to.At(0, targetBottom), from.At(0, sourceBottom), static_cast<size_t>(4) * sw * sh);
        else
            for (int row = 0; row < sh; ++row)
                std::memcpy(to.At(targetX, targetBottom + row), from.At(sourceX, sourceBottom + row),
                            static_cast<size_t>(4) * sw);
        return 1;
    }

    bool opaque = SourceIsOpaque(from);
    auto alphaOf = [opaque](DWORD pixel) -> DWORD { return opaque ? 255 : pixel >> 24; };
    std::vector<Span> rows = Spans(static_cast<DWORD>(sh), static_cast<DWORD>(th));
    std::vector<Span> columns = Spans(static_cast<DWORD>(sw), static_cast<DWORD>(tw));
    std::unique_ptr<Sums[]> buffer(new (std::nothrow) Sums[static_cast<size_t>(sw)]);
    if (!buffer)
        return 0;

    for (int row = 0; row < th; ++row) {
        const Span &rowSpan = rows[row];
        // The sums belong to one target row and must start from zero again for the next.
        std::memset(buffer.get(), 0, static_cast<size_t>(sw) * sizeof(Sums));
        ForCovered(rowSpan, [&](DWORD sourceRow, DWORD weight) {
            const DWORD *line = from.At(sourceX, sourceBottom + static_cast<LONG>(sourceRow));
            for (int col = 0; col < sw; ++col)
                buffer[col].Add(line[col], alphaOf(line[col]), weight);
        });
        for (int col = 0; col < sw; ++col)
            buffer[col].Normalise(rowSpan.length);

        DWORD *out = to.At(targetX, targetBottom + row);
        for (int col = 0; col < tw; ++col) {
            Sums sums = {};
            ForCovered(columns[col], [&](DWORD sourceCol, DWORD weight) {
                // The column is already averaged, so its bytes serve as a pixel and its averaged
                // alpha decides whether Add counts it.
                const Sums &column = buffer[sourceCol];
                sums.Add(column.Pixel(), column.alpha, weight);
            });
            sums.Normalise(columns[col].length);
            out[col] = sums.Pixel();
        }
    }
    return 1;
}

int Dib_AlphaBlendRect(BITMAPINFO *target, void *targetBits, int targetX, int targetY, const BITMAPINFO *source,
                       const void *sourceBits, int sourceX, int sourceY, int width, int height)
{
    Image to, from;
    if (width <= 0 || height <= 0 || !to.Open(target, targetBits, true) || !from.Open(source, sourceBits, false) ||
        !Inside(to, targetX, targetY) || !Inside(from, sourceX, sourceY))
        return 0;
    // Nothing is scaled here, so one size is cut to both images.
    width = CutTo(CutTo(width, to.layout.width - targetX), from.layout.width - sourceX);
    height = CutTo(CutTo(height, to.layout.height - targetY), from.layout.height - sourceY);
    LONG sourceBottom = from.layout.height - sourceY - height, targetBottom = to.layout.height - targetY - height;
    for (int row = 0; row < height; ++row) {
        const DWORD *in = from.At(sourceX, sourceBottom + row);
        DWORD *out = to.At(targetX, targetBottom + row);
        for (int x = 0; x < width; ++x) {
            DWORD a = in[x] >> 24;
            if (a == 0)
                continue;
            if (a == 255) {
                out[x] = (out[x] & 0xFF000000) | (in[x] & 0xFFFFFF);
                continue;
            }
            // The target keeps its own alpha byte; just the three colour bytes are blended.
            DWORD blended = out[x] & 0xFF000000;
            for (int shift = 0; shift < 24; shift += 8) {
                DWORD s = (in[x] >> shift) & 0xFF, t = (out[x] >> shift) & 0xFF;
                // The weights add up to 257, so the largest sum is 255 * 257 = 65535, which still
                // gives 255 after the shift. With alpha 127, source 200 and target 100 the result
                // is (200 * 128 + 100 * 129) >> 8 = 150.
                blended |= (((s * (a + 1) + t * (256 - a)) >> 8) & 0xFF) << shift;
            }
            out[x] = blended;
        }
    }
    return 1;
}
