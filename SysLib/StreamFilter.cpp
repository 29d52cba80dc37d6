// Text encoding filters: 8-bit text over UTF-16LE back ends and the mirror.
#include "SysLib/StreamFilter.h"

#include <stdlib.h>
#include <string.h>

#include <algorithm>

namespace {

// Units are collected and converted in blocks of this many bytes.
const int kBlock = 1024;

BYTE Narrow(BYTE low, BYTE high) { return high ? 0xFF : low; }

} // namespace

// Shared work of both filters on the stream's fields.
struct StreamFilterAccess {
    static CFileBuffer *Stream(INT_PTR context) { return reinterpret_cast<CFileBuffer *>(context); }

    // Attach (operation 0) saves the back end and puts the filter in front
    // of it; a memory stream's data is converted at once into a buffer of the
    // stream's encoding.  Detach (operation 1) puts the back end back.
    static int AttachDetach(CFileBuffer *s, const StreamFilter *filter, int operation, bool toUtf16,
                            StreamGetBufferFn getBuffer)
    {
        StreamFilterState &f = s->m_filter;
        if (operation == 1) {
            if (s->m_memory) {
                free(s->m_buffer);
                s->m_buffer = f.buffer;
            } else {
                s->m_write = f.write;
                s->m_read = f.read;
                s->m_seek = f.seek;
            }
            s->m_context = f.context;
            return 1;
        }
        if (operation != 0 || !filter)
            return 0;
        f.context = s->m_context;
        f.buffer = s->m_buffer;
        f.write = s->m_write;
        f.read = s->m_read;
        f.seek = s->m_seek;
        f.pendingHalf = -1;
        s->m_context = reinterpret_cast<INT_PTR>(s);
        if (!s->m_memory) {
            s->m_write = f.write ? filter->write : nullptr;
            s->m_read = f.read ? filter->read : nullptr;
            s->m_seek = f.seek ? filter->seek : nullptr;
            return 1;
        }

        // Bytes allocated for the back end's image: a fixed buffer has no
        // spare bytes, the stream's own blocks have four.
        f.imageCapacity = s->m_fixed ? s->m_capacity : s->m_capacity + 4;
        f.imageSize = s->m_fill;
        int capacity = toUtf16 ? s->m_capacity / 2 : s->m_capacity * 2;
        BYTE *buffer = static_cast<BYTE *>(calloc(1, capacity + 4));
        if (!buffer) {
            s->m_context = f.context;
            return 0;
        }
        int fill;
        if (toUtf16) {
            fill = s->m_fill / 2;
            for (int i = 0; i < fill; ++i)
                buffer[i] = Narrow(f.buffer[2 * i], f.buffer[2 * i + 1]);
            f.imageSize = fill * 2;
        } else {
            fill = s->m_fill * 2;
            for (int i = 0; i < s->m_fill; ++i)
                buffer[2 * i] = f.buffer[i];
        }
        s->m_buffer = buffer;
        s->m_fill = fill;
        if (s->m_writable) {
            s->m_capacity = capacity;
            s->m_position = toUtf16 ? s->m_position / 2 : s->m_position * 2;
        } else {
            s->m_capacity = fill;
            s->m_position = 0;
        }
        f.converted = 0;
        s->m_getBuffer = getBuffer;
        return 1;
    }

    // Makes room for `needed` bytes in the back end's image of a memory
    // stream; a fixed image cannot grow.  Returns the bytes available.
    static int ImageRoom(CFileBuffer *s, int needed)
    {
        StreamFilterState &f = s->m_filter;
        if (needed > f.imageCapacity && !s->m_fixed) {
            int capacity = needed + needed / 2 + kBlock;
            BYTE *image = static_cast<BYTE *>(realloc(f.buffer, capacity));
            if (image) {
                f.buffer = image;
                f.imageCapacity = capacity;
            }
        }
        return std::min(needed, f.imageCapacity);
    }

    // Rebuilds the back end's image of a writable memory stream from the
    // stream's buffer (all of it, so that bytes rewritten after a seek are
    // current too), followed by two zero bytes where they fit.
    static BYTE *UpdateImage(CFileBuffer *s, bool toUtf16)
    {
        StreamFilterState &f = s->m_filter;
        if (!s->m_writable)
            return f.buffer;
        int room;
        if (toUtf16) {
            room = ImageRoom(s, s->m_fill * 2 + 2);
            int units = std::min(s->m_fill, room / 2);
            for (int i = 0; i < units; ++i) {
                f.buffer[2 * i] = s->m_buffer[i];
                f.buffer[2 * i + 1] = 0;
            }
            f.imageSize = units * 2;
        } else {
            int units = s->m_fill / 2;
            room = ImageRoom(s, units + 2);
            int bytes = std::min(units, room);
            for (int i = 0; i < bytes; ++i)
                f.buffer[i] = Narrow(s->m_buffer[2 * i], s->m_buffer[2 * i + 1]);
            f.imageSize = bytes;
        }
        for (int i = f.imageSize; i < f.imageSize + 2 && i < f.imageCapacity; ++i)
            f.buffer[i] = 0;
        f.converted = s->m_fill;
        return f.buffer;
    }

    // Writes a block of converted bytes; returns false after a short write.
    static bool WriteBlock(CFileBuffer *s, const BYTE *block, int length, int *result)
    {
        StreamFilterState &f = s->m_filter;
        int n = f.write(f.context, block, length);
        if (n < 0)
            *result = n;
        return n == length;
    }
};

// ---------------------------------------------------------------------------
// 8-bit stream over a UTF-16LE back end

int Filter_ToUtf16Attach(CFileBuffer *stream, const StreamFilter *filter, int operation)
{
    return StreamFilterAccess::AttachDetach(stream, filter, operation, true, Filter_ToUtf16GetBuffer);
}

BYTE *Filter_ToUtf16GetBuffer(CFileBuffer *stream) { return StreamFilterAccess::UpdateImage(stream, true); }

int Filter_ToUtf16Read(INT_PTR context, void *buffer, int count)
{
    CFileBuffer *s = StreamFilterAccess::Stream(context);
    StreamFilterState &f = s->m_filter;
    BYTE *out = static_cast<BYTE *>(buffer);
    BYTE units[kBlock];
    int done = 0;
    while (done < count) {
        // A unit cut in half by a short read is skipped as a whole.  The
        // other half is read rather than sought past: a half unit at the end
        // of the data has none, and a position beyond the end would count
        // one character too many.
        if (f.seek) {
            long position = f.seek(f.context, 0, SEEK_CUR);
            if (position > 0 && (position & 1) && f.read(f.context, units, 1) < 0)
                return -1;
        }
        int want = std::min(kBlock, 2 * (count - done));
        int n = f.read(f.context, units, want);
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        for (int i = 0; i + 1 < n; i += 2)
            out[done++] = Narrow(units[i], units[i + 1]);
    }
    return done;
}

int Filter_ToUtf16Write(INT_PTR context, const void *data, int count)
{
    CFileBuffer *s = StreamFilterAccess::Stream(context);
    const BYTE *in = static_cast<const BYTE *>(data);
    BYTE block[kBlock];
    int used = 0;
    int taken = 0;
    int result = 0;
    for (int i = 0; i < count; ++i) {
        block[used++] = in[i];
        block[used++] = 0;
        if (used == kBlock || i == count - 1) {
            if (!StreamFilterAccess::WriteBlock(s, block, used, &result))
                return result < 0 ? result : taken;
            taken = i + 1;
            used = 0;
        }
    }
    return taken;
}

long Filter_ToUtf16Seek(INT_PTR context, long offset, int origin)
{
    StreamFilterState &f = StreamFilterAccess::Stream(context)->m_filter;
    long position = f.seek(f.context, offset * 2, origin);
    // The end counts in whole units: a seek from the end of data with a half
    // unit after its last unit lands inside a unit, whose start it means.
    if (origin == SEEK_END && position > 0 && (position & 1))
        position = f.seek(f.context, position - 1, SEEK_SET);
    return position < 0 ? -1 : position / 2;
}

// ---------------------------------------------------------------------------
// UTF-16LE stream over an 8-bit back end

int Filter_To8BitAttach(CFileBuffer *stream, const StreamFilter *filter, int operation)
{
    return StreamFilterAccess::AttachDetach(stream, filter, operation, false, Filter_To8BitGetBuffer);
}

BYTE *Filter_To8BitGetBuffer(CFileBuffer *stream) { return StreamFilterAccess::UpdateImage(stream, false); }

int Filter_To8BitRead(INT_PTR context, void *buffer, int count)
{
    CFileBuffer *s = StreamFilterAccess::Stream(context);
    StreamFilterState &f = s->m_filter;
    BYTE *out = static_cast<BYTE *>(buffer);
    int done = 0;
    if (count > 0 && f.pendingHalf >= 0) {
        out[done++] = static_cast<BYTE>(f.pendingHalf);
        f.pendingHalf = -1;
    }
    BYTE bytes[kBlock];
    while (done < count) {
        int want = std::min(kBlock, (count - done + 1) / 2);
        int n = f.read(f.context, bytes, want);
        if (n < 0)
            return done ? done : -1;
        if (n == 0)
            break;
        for (int i = 0; i < n; ++i) {
            out[done++] = bytes[i];
            if (done < count)
                out[done++] = 0;
            else
                f.pendingHalf = 0;  // the high half of the last unit
        }
    }
    return done;
}

int Filter_To8BitWrite(INT_PTR context, const void *data, int count)
{
    CFileBuffer *s = StreamFilterAccess::Stream(context);
    StreamFilterState &f = s->m_filter;
    const BYTE *in = static_cast<const BYTE *>(data);
    BYTE block[kBlock];
    int used = 0;
    int taken = 0;
    int result = 0;
    int i = 0;
    if (count > 0 && f.pendingHalf >= 0) {
        block[used++] = Narrow(static_cast<BYTE>(f.pendingHalf), in[0]);
        f.pendingHalf = -1;
        i = 1;
    }
    for (; i + 1 < count; i += 2) {
        block[used++] = Narrow(in[i], in[i + 1]);
        if (used == kBlock) {
            if (!StreamFilterAccess::WriteBlock(s, block, used, &result))
                return result < 0 ? result : taken;
            taken = i + 2;
            used = 0;
        }
    }
    if (used > 0) {
        if (!StreamFilterAccess::WriteBlock(s, block, used, &result))
            return result < 0 ? result : taken;
    }
    // An odd last byte waits for its other half.
    if (i < count)
        f.pendingHalf = in[i];
    return count;
}

long Filter_To8BitSeek(INT_PTR context, long offset, int origin)
{
    StreamFilterState &f = StreamFilterAccess::Stream(context)->m_filter;
    long position = f.seek(f.context, offset / 2, origin);
    if (position < 0)
        return -1;
    f.pendingHalf = -1;
    if (offset & 1) {
        f.pendingHalf = 0;
        return position * 2 + 1;
    }
    return position * 2;
}

const StreamFilter Utf16TextFilter = {Filter_ToUtf16Write, Filter_ToUtf16Read, Filter_ToUtf16Seek,
                                      Filter_ToUtf16Attach};
const StreamFilter NarrowTextFilter = {Filter_To8BitWrite, Filter_To8BitRead, Filter_To8BitSeek,
                                       Filter_To8BitAttach};
