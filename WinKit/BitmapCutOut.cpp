/*
 * Cuts single images out of bitmaps and can keep the results in a process-wide list of records,
 * sorted by key and guarded by a semaphore. Bmp_CutOut asks this cache first, then resolves its
 * source to a bitmap handle, selects that into a memory DC and copies the wanted area into a new
 * bitmap, replacing the transparent colour by the background. Loaded bitmaps, toolbar data and
 * source DCs share the list under their own records. The lock is held inside single cache calls,
 * not across a whole cut-out.
 */
#include "WinKit/BitmapCutOut.h"

#include "WinKit/BitmapLayout.h"
#include "WinKit/DibObject.h"

#include "TextLib/RecordList.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace {

static_assert(sizeof(void *) != 4 || sizeof(BmpCacheRecord) == 28, "cache records are 28 bytes");

// Fits a WORD exactly, so a request for the whole height goes into a cache record unchanged and is
// found again before the real height is known.
constexpr WORD kWholeHeight = 0xFFFF;

struct Cache {
    CRecordList *records;
    HANDLE lock;  // a semaphore of count 1
};
Cache *volatile cache = nullptr;

// The cache, made on first use by whichever thread comes first.
Cache *GetCache()
{
    if (cache)
        return cache;
    auto *made = new (std::nothrow) Cache{new (std::nothrow) CRecordList(sizeof(BmpCacheRecord)),
                                          CreateSemaphoreA(nullptr, 1, 0x7FFFFFFF, nullptr)};
    if (!made || !made->records || !made->lock) {
        if (made) {
            delete made->records;
            if (made->lock)
                CloseHandle(made->lock);
            delete made;
        }
        return nullptr;
    }
    // Of several threads that arrive together, one finds null and installs its finished object.
    // The others get a non-null old value, discard their own and return the winner's. Only the
    // winner registers the exit handler.
    if (InterlockedCompareExchangePointer(reinterpret_cast<void *volatile *>(&cache), made, nullptr)) {
        delete made->records;
        CloseHandle(made->lock);
        delete made;
    } else {
        std::atexit(BmpCache_Free);
    }
    return cache;
}

// Holds the semaphore for the length of a scope. A semaphore has no owner, so a thread that holds
// it and calls BmpCache_Find or BmpCache_Add would wait for itself forever.
class CacheLock {
public:
    explicit CacheLock(Cache *c) : m_cache(c) { WaitForSingleObject(m_cache->lock, INFINITE); }
    ~CacheLock() { ReleaseSemaphore(m_cache->lock, 1, nullptr); }
    CacheLock(const CacheLock &) = delete;
    CacheLock &operator=(const CacheLock &) = delete;

private:
    Cache *m_cache;
};

bool SameEntry(const BmpCacheRecord &a, const BmpCacheRecord &b)
{
    return a.key == b.key && a.kind == b.kind && a.x == b.x && a.y == b.y && a.width == b.width &&
           a.height == b.height && a.source == b.source;
}

BmpCacheRecord Record(DWORD key, DWORD kind, int x, int y, int width, int height, UINT_PTR source)
{
    return {key, kind, static_cast<WORD>(x), static_cast<WORD>(y), static_cast<WORD>(width),
            static_cast<WORD>(height), source, 0, 0};
}

UINT_PTR CachedOr(const BmpCacheRecord &record)
{
    return BmpCache_Find(&record);
}

void Store(BmpCacheRecord record, UINT_PTR result)
{
    record.result = result;
    BmpCache_Add(&record);
}

HMODULE Program()
{
    return GetModuleHandleA(nullptr);
}

// The toolbar resource's words, cached; null when missing.
const WORD *ToolbarData(UINT id, DWORD &words)
{
    HRSRC resource = FindResourceA(Program(), MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(RT_TOOLBAR_RESOURCE));
    // Worked out on each call, before the cache is asked, because the cached record keeps only the
    // data pointer and not its length.
    words = resource ? SizeofResource(Program(), resource) / 2 : 0;
    BmpCacheRecord record = Record(id ^ CUTOUT_KIND_TOOLBAR, CUTOUT_KIND_TOOLBAR, 0, 0, 0, 0, id);
    if (UINT_PTR cached = CachedOr(record))
        return reinterpret_cast<const WORD *>(cached);
    if (!resource)
        return nullptr;
    auto *data = static_cast<const WORD *>(LockResource(LoadResource(Program(), resource)));
    if (data)
        Store(record, reinterpret_cast<UINT_PTR>(data));
    return data;
}

// The image offset of a command in a toolbar strip: x and the image size.
bool ToolbarImage(UINT id, UINT command, int &x, int &width, int &height)
{
    DWORD words = 0;
    const WORD *data = ToolbarData(id, words);
    if (!data || words < 4)
        return false;
    WORD count = data[3];
    if (4u + count > words)
        return false;
    // Separators take no image in the strip, so only non-zero entries are counted. With 16-pixel
    // images and the ids 100, 0, 101, command 101 has one image before it and gets x = 16, not 32.
    int before = 0;
    for (WORD i = 0; i < count; ++i) {
        WORD entry = data[4 + i];
        if (entry == command && command != 0) {
            x = before * data[1];
            width = data[1];
            height = data[2];
            return true;
        }
        if (entry)
            ++before;
    }
    return false;
}

HBITMAP ResourceBitmap(UINT id)
{
    BmpCacheRecord record = Record(id, 0, 0, 0, 0, 0, id);
    if (UINT_PTR cached = CachedOr(record))
        return reinterpret_cast<HBITMAP>(cached);
    HBITMAP bitmap = LoadBitmapA(Program(), MAKEINTRESOURCEA(id));
    if (bitmap)
        Store(record, reinterpret_cast<UINT_PTR>(bitmap));
    return bitmap;
}

// The target: a 32-bit DIB section on a 32-bit screen, else a bitmap
// compatible with the screen.  bits is null for the latter.
HBITMAP MakeTarget(int width, int height, DWORD *&bits)
{
    ScreenOrGivenDC screen(nullptr);
    bits = nullptr;
    if (GetDeviceCaps(screen.Get(), BITSPIXEL) == 32) {
        // A 32-bit row needs no padding, so Bmp_CutOut can treat the pixels as one run of width *
        // height values.
        BITMAPINFO info = {};
        info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        void *pixels = nullptr;
        HBITMAP section = CreateDIBSection(screen.Get(), &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
        bits = static_cast<DWORD *>(pixels);
        return section;
    }
    return CreateCompatibleBitmap(screen.Get(), width, height);
}

} // namespace

UINT_PTR BmpCache_Find(const BmpCacheRecord *record)
{
    Cache *c = record ? cache : nullptr;
    if (!c)
        return 0;
    CacheLock hold(c);
    CRecordList &list = *c->records;
    // The key is a hash that different requests can share. The search gives the first record of
    // the run with this key, and the loop compares the other fields until the key changes.
    int first = list.BinarySearchIntAt(static_cast<int>(record->key), 0, list.GetCount(), 0,
                                       BSEARCH_NO_CASE | BSEARCH_FIRST);
    if (first < 0)
        return 0;
    for (int i = first; i < list.GetCount(); ++i) {
        BmpCacheRecord stored;
        if (!list.GetRecord(i, &stored) || stored.key != record->key)
            break;
        if (SameEntry(stored, *record))
            return stored.result;
    }
    return 0;
}

int BmpCache_Add(const BmpCacheRecord *record)
{
    Cache *c = record ? GetCache() : nullptr;
    if (!c)
        return 0;
    CacheLock hold(c);
    CRecordList &list = *c->records;
    // The key goes in as a signed int, just as in BmpCache_Find; both must order it alike, or
    // records whose key has the top bit set would not be found again.
    int position = list.BinarySearchIntAt(static_cast<int>(record->key), 0, list.GetCount(), 0,
                                          BSEARCH_NO_CASE | BSEARCH_INSERT);
    return list.InsertRecords(record, position, 1) >= 0;
}

void BmpCache_Free()
{
    Cache *c = cache;
    if (!c)
        return;
    // Taken by hand, because a CacheLock would release the semaphore through c in its destructor,
    // after c has been deleted.
    WaitForSingleObject(c->lock, INFINITE);
    CRecordList &list = *c->records;
    // DCs first, so that their bitmaps are no longer selected when deleted.
    for (DWORD kind : {CUTOUT_KIND_DC, static_cast<DWORD>(0)}) {
        for (int i = 0; i < list.GetCount(); ++i) {
            BmpCacheRecord stored;
            if (!list.GetRecord(i, &stored) || stored.kind != kind)
                continue;
            if (kind == CUTOUT_KIND_DC)
                DeleteDC(reinterpret_cast<HDC>(stored.result));
            else
                DeleteObject(reinterpret_cast<HBITMAP>(stored.result));
        }
    }
    // Cleared before the list is deleted, so that a later BmpCache_Find returns 0.
    cache = nullptr;
    delete c->records;
    ReleaseSemaphore(c->lock, 1, nullptr);
    CloseHandle(c->lock);
    delete c;
}

HBITMAP Bmp_CutOut(UINT_PTR source, int x, int y, int width, int height, DWORD flags, COLORREF background)
{
    if (!source || width < 1 || height < 1)
        return nullptr;
    DWORD kind = flags & CUTOUT_KIND_MASK;
    bool transparent = (flags & (CUTOUT_TRANSPARENT_COLOR | CUTOUT_TRANSPARENT_CORNER)) != 0;
    BmpCacheRecord resultRecord = {};
    if (flags & CUTOUT_CACHED) {
        DWORD c = static_cast<DWORD>(y) + 61u * static_cast<DWORD>(width) + 1159u * static_cast<DWORD>(height);
        DWORD key = (2011u * c + static_cast<DWORD>(x)) ^ kind ^ static_cast<DWORD>(source);
        // The record has no field for the transparent colour or the background, so they enter the
        // key alone: the same image for another background gets another key.
        if (transparent)
            key ^= (flags & 0x0CFFFFFF) ^ background;
        // Built from the arguments as given, with a command id in x or the whole-height value
        // still unresolved, so that a repeated call finds the result without touching the source.
        resultRecord = Record(key, kind, x, y, width, height, source);
        if (UINT_PTR cached = CachedOr(resultRecord))
            return reinterpret_cast<HBITMAP>(cached);
        flags |= CUTOUT_KEEP_SOURCE_DC;
    }
    if (kind == CUTOUT_KIND_DC)
        return nullptr;
    if (kind == CUTOUT_KIND_TOOLBAR) {
        // x goes in as the command id and comes back as the image's offset, with width and height
        // replaced; y stays the caller's. The strip is the bitmap resource with the toolbar's own
        // id, so the work goes on as for a resource.
        if (!ToolbarImage(static_cast<UINT>(source), static_cast<UINT>(x), x, width, height))
            return nullptr;
        kind = CUTOUT_KIND_RESOURCE;
    }
    auto bitmap = reinterpret_cast<HBITMAP>(source);
    if (kind == CUTOUT_KIND_RESOURCE) {
        bitmap = ResourceBitmap(static_cast<UINT>(source));
        if (!bitmap)
            return nullptr;
        flags |= CUTOUT_KEEP_SOURCE_DC;
    }
    if (height == kWholeHeight) {
        BITMAP format;
        if (!GetObjectA(bitmap, sizeof format, &format))
            return nullptr;
        height = format.bmHeight;
    }

    bool keepDC = (flags & CUTOUT_KEEP_SOURCE_DC) != 0;
    BmpCacheRecord dcRecord = Record(static_cast<DWORD>(reinterpret_cast<UINT_PTR>(bitmap)) ^ CUTOUT_KIND_DC,
                                     CUTOUT_KIND_DC, 0, 0, 0, 0, reinterpret_cast<UINT_PTR>(bitmap));
    // GDI allows a bitmap in only one memory DC at a time. A DC kept earlier still has it
    // selected, so it must be found and reused instead of selecting the bitmap into a second one.
    auto sourceDC = keepDC ? reinterpret_cast<HDC>(CachedOr(dcRecord)) : nullptr;
    bool newSourceDC = !sourceDC;
    HGDIOBJ previous = nullptr;
    if (newSourceDC) {
        sourceDC = CreateCompatibleDC(nullptr);
        if (!sourceDC)
            return nullptr;
        previous = SelectObject(sourceDC, bitmap);
    }
    DWORD *bits = nullptr;
    HBITMAP target = MakeTarget(width, height, bits);
    HDC targetDC = target ? CreateCompatibleDC(nullptr) : nullptr;
    if (targetDC) {
        HGDIOBJ oldTarget = SelectObject(targetDC, target);
        if (!transparent) {
            BitBlt(targetDC, 0, 0, width, height, sourceDC, x, y, SRCCOPY);
        } else {
            // An explicit colour wins over the corner. The corner is that of the whole source, not
            // of the area cut out, so the images of a strip share one transparent colour.
            COLORREF clear = (flags & CUTOUT_TRANSPARENT_COLOR) ? (flags & CUTOUT_COLOR_MASK)
                                                                 : GetPixel(sourceDC, 0, 0) & 0xFFFFFF;
            if (bits) {
                BitBlt(targetDC, 0, 0, width, height, sourceDC, x, y, SRCCOPY);
                // The loop works on the section's memory directly, so the copy must have left
                // GDI's batch first.
                GdiFlush();
                DWORD clearPixel = Color_ToPixelOrder(clear) & 0xFFFFFF;
                DWORD backPixel = Color_ToPixelOrder(background) & 0xFFFFFF;
                size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
                // With clearPixel 0xFF00FF, the pixel 0x00FF00FF becomes backPixel with a top byte
                // of 0, while 0x00123456 becomes 0xFF123456.
                for (size_t i = 0; i < count; ++i)
                    bits[i] = (bits[i] & 0xFFFFFF) == clearPixel ? backPixel : (bits[i] | 0xFF000000);
            } else {
                // Without direct access to the pixels the background is painted first: an opaque
                // text call with no text fills the rectangle, which then shows wherever the
                // transparent copy skips a pixel.
                RECT all = {0, 0, width, height};
                COLORREF saved = SetBkColor(targetDC, background);
                ExtTextOutA(targetDC, 0, 0, ETO_OPAQUE, &all, nullptr, 0, nullptr);
                SetBkColor(targetDC, saved);
                // gdi32's entry, to which msimg32's forwards: the program
                // need not load msimg32 at start.
                GdiTransparentBlt(targetDC, 0, 0, width, height, sourceDC, x, y, width, height, clear);
            }
        }
        SelectObject(targetDC, oldTarget);
        DeleteDC(targetDC);
    } else if (target) {
        DeleteObject(target);
        target = nullptr;
    }

    if (newSourceDC) {
        // Kept with the bitmap still selected, as the lookup above expects.
        if (keepDC) {
            Store(dcRecord, reinterpret_cast<UINT_PTR>(sourceDC));
        } else {
            SelectObject(sourceDC, previous);
            DeleteDC(sourceDC);
        }
    }
    if (target && (flags & CUTOUT_CACHED))
        Store(resultRecord, reinterpret_cast<UINT_PTR>(target));
    return target;
}

// Image 3 of a strip with 16-pixel images is cut at x = 48. The menu colour is part of the cache
// key, so after a colour change the next call makes a new picture. A menu does not own its item
// bitmaps; the cache keeps this one alive.
int MenuBmp_SetItemBitmap(HMENU menu, UINT item, UINT id, int index, int size)
{
    HBITMAP bitmap = Bmp_CutOut(id, index * size, 0, size, kWholeHeight,
                                CUTOUT_KIND_RESOURCE | CUTOUT_TRANSPARENT_CORNER | CUTOUT_CACHED |
                                    CUTOUT_KEEP_SOURCE_DC,
                                GetSysColor(COLOR_MENU));
    if (!bitmap)
        return 0;
    UINT how = (item & 0x80000000) ? MF_BYPOSITION : MF_BYCOMMAND;
    return SetMenuItemBitmaps(menu, item & 0x7FFFFFFF, how, bitmap, nullptr);
}
