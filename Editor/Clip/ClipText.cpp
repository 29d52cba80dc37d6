/*
 * Moves text between UTF-16 buffers and the clipboard's global memory blocks. A put prepares both
 * blocks first and then hands them to Clip_PutBlocks together. A get runs a WideReader through
 * Clip_Read: Fetch picks the format, Take makes a private copy, and ClipText_GetAlloc takes that
 * copy over from the reader. Text handed out belongs to the caller, who must free it.
 */
#include "Editor/Clip/ClipText.h"

#include "TextLib/Utf.h"

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <cwchar>

ClipTextCalls ClipText_Calls = {malloc, GlobalAlloc};

namespace {

// A movable global block of `bytes` bytes, locked for writing; null when
// memory runs out.
HGLOBAL LockedBlock(size_t bytes, void **target)
{
    *target = nullptr;
    HGLOBAL block = ClipText_Calls.globalAlloc(GMEM_MOVEABLE, bytes);
    // A block that cannot be locked is freed at once, so a non-null result comes with a usable
    // target.
    if (block && !(*target = GlobalLock(block))) {
        GlobalFree(block);
        block = nullptr;
    }
    return block;
}

// The text as CF_UNICODETEXT's block: the units and a terminator.
HGLOBAL WideBlock(const wchar_t *text, int units)
{
    // Keeps the byte count below from overflowing; a negative count becomes huge in the cast and
    // is turned away too.
    if ((size_t)units >= SIZE_MAX / sizeof(wchar_t) - 1)
        return nullptr;
    void *target = nullptr;
    HGLOBAL block = LockedBlock(((size_t)units + 1) * sizeof(wchar_t), &target);
    if (block) {
        std::memcpy(target, text, (size_t)units * sizeof(wchar_t));
        ((wchar_t *)target)[units] = 0;
        GlobalUnlock(block);
    }
    return block;
}

// The text as CF_TEXT's block: in the ANSI code page, with a terminator.
HGLOBAL NarrowBlock(const wchar_t *text, int units)
{
    // With an explicit length the count leaves out the terminator, hence the extra byte allocated
    // below; INT_MAX is excluded as well.
    const int bytes = WideCharToMultiByte(CP_ACP, 0, text, units, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0 || bytes == INT_MAX)
        return nullptr;
    void *target = nullptr;
    HGLOBAL block = LockedBlock((size_t)bytes + 1, &target);
    if (!block)
        return nullptr;
    char *narrow = (char *)target;
    // The second pass must produce exactly the measured number of bytes; otherwise the block is
    // discarded rather than passed on with partial text.
    const bool converted = WideCharToMultiByte(CP_ACP, 0, text, units, narrow, bytes, nullptr, nullptr) == bytes;
    narrow[converted ? bytes : 0] = 0;
    GlobalUnlock(block);
    if (!converted) {
        GlobalFree(block);
        return nullptr;
    }
    return block;
}

// Callers keep units below INT_MAX, so room for the terminator can be added. The source needs no
// terminator of its own.
wchar_t *WideCopy(const wchar_t *text, size_t units)
{
    wchar_t *copy = (wchar_t *)malloc((units + 1) * sizeof(wchar_t));
    if (copy) {
        std::memcpy(copy, text, units * sizeof(wchar_t));
        copy[units] = 0;
    }
    return copy;
}

wchar_t *AnsiToWide(const char *text, size_t bytes, int *units)
{
    // MultiByteToWideChar treats a length of 0 as an error, so empty text skips it and still
    // yields a terminated, empty copy.
    const int count = bytes ? MultiByteToWideChar(CP_ACP, 0, text, (int)bytes, nullptr, 0) : 0;
    wchar_t *copy = (wchar_t *)malloc(((size_t)count + 1) * sizeof(wchar_t));
    if (!copy)
        return nullptr;
    if (count > 0 && MultiByteToWideChar(CP_ACP, 0, text, (int)bytes, copy, count) != count) {
        free(copy);
        return nullptr;
    }
    copy[count] = 0;
    *units = count;
    return copy;
}

} // namespace

ClipTextResult ClipText_Put(HWND owner, const wchar_t *text, int units)
{
    if (!text || units <= 0)
        return CLIPTEXT_NO_TEXT;
    HGLOBAL wide = WideBlock(text, units);
    HGLOBAL narrow = wide ? NarrowBlock(text, units) : nullptr;
    // Both forms or neither: if the 8-bit block fails, the finished UTF-16 block is released and
    // the clipboard is not touched.
    if (!narrow) {
        if (wide)
            GlobalFree(wide);
        return CLIPTEXT_NO_MEMORY;
    }
    // The 8-bit text goes only beside the UTF-16 one: alone it would be a
    // copy that lost characters.  Without it the system makes CF_TEXT from
    // the UTF-16 text itself.
    const UINT formats[] = {CF_UNICODETEXT, CF_TEXT};
    HANDLE blocks[] = {wide, narrow};
    const ClipPutResult put = Clip_PutBlocks(owner, formats, blocks, 2);
    // A block the clipboard has accepted belongs to the system and must not be freed. The loop
    // relies on Clip_PutBlocks having nulled such entries, and releases what is left.
    for (HANDLE block : blocks)
        if (block)
            GlobalFree(block);
    return ClipText_FromPutResult(put);
}

ClipTextResult ClipText_Utf16FromUtf8Alloc(const char *utf8, int length, wchar_t **text, int *units)
{
    *text = nullptr;
    *units = 0;
    // The converter starts a character only with room for a surrogate pair
    // and the terminator to spare.
    const int kSpare = 4;
    if (length < 0 || length > INT_MAX - kSpare || (size_t)length + kSpare > SIZE_MAX / sizeof(wchar_t))
        return CLIPTEXT_NO_MEMORY;
    // One unit per byte is enough for well-formed UTF-8: a three-byte euro sign becomes one unit
    // and a four-byte character becomes two.
    const int capacity = length + kSpare;
    wchar_t *wide = (wchar_t *)ClipText_Calls.alloc((size_t)capacity * sizeof(wchar_t));
    if (!wide)
        return CLIPTEXT_NO_MEMORY;
    *units = Utf8_ToUtf16N(wide, utf8, capacity, length);
    *text = wide;
    return CLIPTEXT_OK;
}

wchar_t *ClipText_FromGlobalAlloc(HGLOBAL block, UINT format, int *units)
{
    *units = 0;
    // GlobalSize may report more than was asked for, so the size only limits the search for the
    // terminator and is not taken as the text's length.
    const SIZE_T size = block ? GlobalSize(block) : 0;
    const void *data = size ? GlobalLock(block) : nullptr;
    if (!data)
        return nullptr;
    wchar_t *copy = nullptr;
    if (format == CF_UNICODETEXT) {
        const wchar_t *text = (const wchar_t *)data;
        const size_t capacity = size / sizeof(wchar_t);
        const wchar_t *end = std::wmemchr(text, 0, capacity);
        // Without a terminator the whole block counts as text. A 10-byte block holds 5 units; a
        // zero at index 3 makes the count 3.
        const size_t count = end ? (size_t)(end - text) : capacity;
        if (count <= (size_t)INT_MAX - 1) {
            copy = WideCopy(text, count);
            *units = copy ? (int)count : 0;
        }
    } else if (format == CF_TEXT) {
        const char *text = (const char *)data;
        const void *end = std::memchr(text, 0, size);
        const size_t count = end ? (size_t)((const char *)end - text) : size;
        if (count <= (size_t)INT_MAX - 1)
            copy = AnsiToWide(text, count, units);
    }
    GlobalUnlock(block);
    return copy;
}

namespace {

// The clipboard's text as UTF-16: the UTF-16 form where the clipboard has
// it, else the 8-bit one.  The form is chosen while the clipboard is open,
// so that it is the one of the contents read.
class WideReader : public ClipReader {
public:
    // Frees the copy unless ClipText_GetAlloc has taken it and cleared the pointer.
    ~WideReader() override { free(text); }
    HANDLE Fetch() override
    {
        format = IsClipboardFormatAvailable(CF_UNICODETEXT) ? CF_UNICODETEXT
                 : IsClipboardFormatAvailable(CF_TEXT)      ? CF_TEXT
                                                            : 0;
        if (!format)
            return nullptr;
        // Set before the data is requested, so that a text format whose data never arrives can be
        // told from a clipboard without text.
        found = true;
        return GetClipboardData(format);
    }
    void Take(HANDLE data) override { text = ClipText_FromGlobalAlloc(data, format, &units); }
    UINT format = 0;
    bool found = false;
    wchar_t *text = nullptr;
    int units = 0;
};

ClipTextResult FromReadResult(ClipReadResult result)
{
    switch (result) {
    case CLIPREAD_BUSY: return CLIPTEXT_BUSY;
    case CLIPREAD_NO_ANSWER: return CLIPTEXT_NO_ANSWER;
    case CLIPREAD_NO_THREAD: return CLIPTEXT_NO_READ;
    case CLIPREAD_GIVEN_UP: return CLIPTEXT_GIVEN_UP;
    default: return CLIPTEXT_OK;
    }
}

} // namespace

ClipTextResult ClipText_GetAlloc(wchar_t **text, int *units)
{
    *text = nullptr;
    *units = 0;
    std::unique_ptr<ClipReader> reader(new WideReader);
    const ClipReadResult read = Clip_Read(reader);
    if (read != CLIPREAD_OK)
        return FromReadResult(read);
    WideReader &wide = *static_cast<WideReader *>(reader.get());
    if (!wide.found)
        return CLIPTEXT_NO_TEXT;
    // Text was offered but no copy came of it, because the data was not delivered, could not be
    // locked or converted, or found no memory.
    if (!wide.text)
        return CLIPTEXT_BAD_DATA;
    // Empty text counts as no text; its copy stays with the reader, which frees it.
    if (wide.units == 0)
        return CLIPTEXT_NO_TEXT;
    *text = wide.text;
    *units = wide.units;
    // Passes ownership to the caller; otherwise the reader's destructor would free the memory
    // *text now points to.
    wide.text = nullptr;
    return CLIPTEXT_OK;
}

ClipTextResult ClipText_FromPutResult(ClipPutResult result)
{
    switch (result) {
    case CLIPPUT_OK: return CLIPTEXT_OK;
    case CLIPPUT_BUSY: return CLIPTEXT_BUSY;
    case CLIPPUT_NO_MEMORY: return CLIPTEXT_NO_MEMORY;
    default: return CLIPTEXT_REFUSED;
    }
}

const char *ClipText_ErrorText(ClipTextResult result)
{
    // Results that need no message, such as CLIPTEXT_NO_TEXT and CLIPTEXT_GIVEN_UP, give an empty
    // string, not null.
    switch (result) {
    case CLIPTEXT_BUSY:
        return Clip_PutFailureText(CLIPPUT_BUSY);
    case CLIPTEXT_BAD_DATA:
        return "Der Inhalt der Zwischenablage kann nicht als Text gelesen werden.";
    case CLIPTEXT_NO_MEMORY:
        return Clip_PutFailureText(CLIPPUT_NO_MEMORY);
    case CLIPTEXT_REFUSED:
        return Clip_PutFailureText(CLIPPUT_REFUSED);
    case CLIPTEXT_NO_ANSWER:
        return Clip_ReadFailureText(CLIPREAD_NO_ANSWER);
    case CLIPTEXT_NO_READ:
        return Clip_ReadFailureText(CLIPREAD_NO_THREAD);
    default:
        return "";
    }
}
