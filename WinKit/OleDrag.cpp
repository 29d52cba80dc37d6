/*
 * Packs a file path or a text into global memory blocks, hands them to an OLE data source and runs
 * the drag. Ole_DragFile and Ole_DragText each make a source of their own, fill it through the
 * matching Ole_Offer function and start dragging if that succeeded. MakeBlock builds the blocks
 * and Offer registers each under its clipboard format.
 */
#include "WinKit/OleDrag.h"

#include "Framework/OleDataSource.h"
#include "TextLib/Utf.h"

#include <shlobj.h>

#include <cstring>
#include <cwchar>

namespace {

// A zero-filled fixed global block, filled by `fill(pointer)`.
template <typename Fill>
HGLOBAL MakeBlock(SIZE_T size, Fill fill)
{
    // The zero fill matters: the callers that copy with memcpy leave out the terminator and rely
    // on the zero bytes behind the text.
    HGLOBAL block = GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, size);
    if (block)
        fill(static_cast<BYTE *>(GlobalLock(block)));
    if (block)
        GlobalUnlock(block);
    return block;
}

bool Offer(COleDataSource &source, CLIPFORMAT format, HGLOBAL block)
{
    if (!block)
        return false;
    source.CacheGlobalData(format, block);
    return true;
}

} // namespace

BOOL Ole_OfferFile(COleDataSource &source, const char *fileName)
{
    char path[MAX_PATH];
    DWORD length = fileName ? GetFullPathNameA(fileName, MAX_PATH, path, nullptr) : 0;
    // When the buffer is too small, GetFullPathNameA returns the size it needs, so a length of
    // MAX_PATH or more means that `path` was not filled.
    if (length == 0 || length >= MAX_PATH || GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES)
        return FALSE;
    // The file list follows the header and ends with two NULs.
    HGLOBAL block = MakeBlock(length + 24, [&](BYTE *memory) {
        auto *files = reinterpret_cast<DROPFILES *>(memory);
        // A path of 8 bytes gets a block of 32: 20 for the header, 8 for the path and 4 zero bytes
        // that end the list. The zero fWide field marks the path as 8-bit text.
        files->pFiles = sizeof(DROPFILES);
        std::memcpy(memory + sizeof(DROPFILES), path, length);
    });
    return Offer(source, CF_HDROP, block);
}

BOOL Ole_OfferText(COleDataSource &source, const void *text, int length, int mode)
{
    if (!text)
        return FALSE;
    if (mode == OLE_TEXT_UTF16) {
        const auto *wide = static_cast<const wchar_t *>(text);
        if (length < 0)
            length = static_cast<int>(std::wcslen(wide));
        if (length == 0)
            return FALSE;
        HGLOBAL unicode = MakeBlock((length + 1) * sizeof(wchar_t),
                                    [&](BYTE *memory) { std::memcpy(memory, wide, length * sizeof(wchar_t)); });
        HGLOBAL latin = MakeBlock(length + 2, [&](BYTE *memory) {
            Utf16_ToLatin1N(reinterpret_cast<char *>(memory), wide, length + 2, length);
        });
        return Offer(source, CF_UNICODETEXT, unicode) && Offer(source, CF_TEXT, latin);
    }
    const auto *narrow = static_cast<const char *>(text);
    if (length < 0)
        length = static_cast<int>(std::strlen(narrow));
    if (length == 0)
        return FALSE;
    if (mode == OLE_TEXT_UTF8) {
        // A UTF-8 sequence never needs more UTF-16 units than it has bytes, so the byte count is
        // enough to size the block.
        HGLOBAL unicode = MakeBlock((length + 3) * sizeof(wchar_t), [&](BYTE *memory) {
            Utf8_ToUtf16N(reinterpret_cast<wchar_t *>(memory), narrow, length + 3, length);
        });
        // Receivers read CF_TEXT as 8-bit text, not as UTF-8.
        HGLOBAL latin = MakeBlock(length + 2, [&](BYTE *memory) {
            Utf8_ToLatin1N(reinterpret_cast<char *>(memory), narrow, length + 2, length);
        });
        return Offer(source, CF_UNICODETEXT, unicode) && Offer(source, CF_TEXT, latin);
    }
    HGLOBAL ansi = MakeBlock(length + 1, [&](BYTE *memory) { std::memcpy(memory, narrow, length); });
    return Offer(source, CF_TEXT, ansi);
}

int Ole_DragFile(const char *fileName)
{
    COleDataSource source;
    if (!Ole_OfferFile(source, fileName))
        return 0;
    // The drop effect is not looked at: the result is 1 even when the user cancels the drag.
    source.DoDragDrop(DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK);
    return 1;
}

int Ole_DragText(const void *text, int length, int mode)
{
    COleDataSource source;
    if (!Ole_OfferText(source, text, length, mode))
        return 0;
    source.DoDragDrop(DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK);
    return 1;
}
