// CFileBuffer: buffered reading and writing over files, resources, memory
// and caller callbacks.
#include "SysLib/FileBuffer.h"

#include "SysLib/StreamFilter.h"
#include "TextLib/FmtEngine.h"

#include <errno.h>
#include <fcntl.h>
#include <io.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <wchar.h>

#include <algorithm>

namespace {

// Zero bytes kept after the fill so that buffered text reads as terminated.
const int kSpare = 4;
// Refills of streams that also write stay small unless more is wanted.
const int kSmallRefill = 512;
// Growable memory starts at this capacity.
const int kGrowMinimum = 0x8000;
// Resource paths: "RES:" and two separators; the type part is looked for
// within this many characters.
const int kResTypeLimit = 63;

// --- C-runtime descriptor back end ---

int FileClose(INT_PTR context) { return _close(static_cast<int>(context)) == 0 ? 0 : -1; }

int FileRead(INT_PTR context, void *buffer, int count)
{
    return _read(static_cast<int>(context), buffer, static_cast<unsigned>(count));
}

// Writes everything or reports failure: a short write (a full disk) is an
// error, not a partial success.
int FileWrite(INT_PTR context, const void *data, int count)
{
    const char *p = static_cast<const char *>(data);
    int done = 0;
    while (done < count) {
        int n = _write(static_cast<int>(context), p + done, static_cast<unsigned>(count - done));
        // A result of zero counts as failure too, since the loop would otherwise never advance.
        if (n <= 0)
            return -1;
        done += n;
    }
    return done;
}

long FileSeek(INT_PTR context, long offset, int origin) { return _lseek(static_cast<int>(context), offset, origin); }

// --- memory back end: the buffer is the data, nothing lies behind it ---

int MemoryRead(INT_PTR, void *, int) { return 0; }
// Memory streams need a non-null write callback because Write refuses a stream without one. Write
// and Flush both branch on m_memory before they would call it.
int MemoryWrite(INT_PTR, const void *, int) { return 0; }
// Being non-null is what counts here: Seek and GetLength return -1 without a seek callback, and
// with one they take their memory branch and work on m_position and m_fill.
long MemorySeek(INT_PTR, long, int) { return 0; }

// --- narrow and wide file-name helpers ---

int OpenFile(const char *name, int flags, int permission) { return _open(name, flags, permission); }
// The narrow and wide overloads share one name so that the templates below can pick the right
// runtime call from the character type.
int OpenFile(const wchar_t *name, int flags, int permission) { return _wopen(name, flags, permission); }
int ChangeMode(const char *name, int permission) { return _chmod(name, permission); }
int ChangeMode(const wchar_t *name, int permission) { return _wchmod(name, permission); }

template <typename Char> bool IsSeparator(Char c) { return c == '\\' || c == '/'; }

// Changes ASCII letters only and does not depend on the locale, so path prefixes and type names
// compare the same everywhere.
template <typename Char> Char Upper(Char c) { return c >= 'a' && c <= 'z' ? static_cast<Char>(c - 'a' + 'A') : c; }

template <typename Char> bool EqualNoCase(const Char *text, const char *ascii)
{
    // A text shorter than the ASCII word stops the loop at its terminator, because zero differs
    // from the expected letter. The final test rejects a longer text.
    for (; *ascii; ++text, ++ascii)
        if (Upper(*text) != static_cast<Char>(*ascii))
            return false;
    return *text == 0;
}

// The resource reference after "RES:" and two separators, or null.
template <typename Char> const Char *ResourceReference(const Char *name)
{
    // The tests run left to right and stop at the first mismatch, so a short name is never read
    // beyond its terminator.
    if (!name || Upper(name[0]) != 'R' || Upper(name[1]) != 'E' || Upper(name[2]) != 'S' || name[3] != ':')
        return nullptr;
    if (!IsSeparator(name[4]) || !IsSeparator(name[5]))
        return nullptr;
    return name + 6;
}

// A text made of decimal digits only, with a non-zero value, as a resource
// number (low 16 bits); else 0.
template <typename Char> unsigned ResourceNumber(const Char *text)
{
    if (!*text)
        return 0;
    unsigned long value = 0;
    for (const Char *p = text; *p; ++p) {
        if (*p < '0' || *p > '9')
            return 0;
        value = value * 10 + static_cast<unsigned>(*p - '0');
        if (value > 0xFFFFFFFFul / 10)
            return 0;
    }
    return static_cast<unsigned>(value & 0xFFFF);
}

// Gives the numeric id of a resource type, from decimal text or from one of the names in the
// table. Zero means that the type is a custom one and has to be looked up by its text.
template <typename Char> unsigned StandardResourceType(const Char *type)
{
    if (unsigned number = ResourceNumber(type))
        return number;
    static const struct {
        const char *name;
        unsigned type;
    } kStandard[] = {{"CURSOR", 1}, {"BITMAP", 2}, {"ICON", 3}, {"HTML", 23}};
    for (const auto &s : kStandard)
        if (EqualNoCase(type, s.name))
            return s.type;
    return 0;
}

bool FindAndOpen(CFileBuffer &stream, const char *name, const char *type) { return stream.OpenResourceA(name, type); }
bool FindAndOpen(CFileBuffer &stream, const wchar_t *name, const wchar_t *type)
{
    return stream.OpenResourceW(name, type);
}

// Opens "type/name" or "name" (type "DATA") as a resource stream.
template <typename Char> bool OpenResourcePath(CFileBuffer &stream, const Char *reference)
{
    static const Char kData[] = {'D', 'A', 'T', 'A', 0};
    Char type[kResTypeLimit + 1];
    const Char *name = reference;
    const Char *typeText = kData;
    // The limit leaves room in type for the terminator. Without a separator in that range the
    // whole reference is the name and the type stays DATA.
    for (int i = 0; i < kResTypeLimit && reference[i]; ++i) {
        if (IsSeparator(reference[i])) {
            std::copy(reference, reference + i, type);
            type[i] = 0;
            typeText = type;
            name = reference + i + 1;
            break;
        }
    }
    // The resource functions take a small integer cast to a pointer as an id. "BITMAP/101" is thus
    // looked up as type 2, id 101, while "logo" is looked up as the text "logo" under "DATA".
    const Char *typeArg = typeText;
    if (unsigned number = StandardResourceType(typeText))
        typeArg = reinterpret_cast<const Char *>(static_cast<ULONG_PTR>(number));
    const Char *nameArg = name;
    if (unsigned number = ResourceNumber(name))
        nameArg = reinterpret_cast<const Char *>(static_cast<ULONG_PTR>(number));
    return FindAndOpen(stream, nameArg, typeArg);
}

template <typename T> T Clamp(T value, T low, T high) { return value < low ? low : value > high ? high : value; }

} // namespace

// ---------------------------------------------------------------------------
// Construction and state

CFileBuffer::CFileBuffer(int bufferSize) { Init(bufferSize); }

// A constructor cannot return the result of the open, so the caller has to ask IsOpen afterwards.
// The file is opened in mode 0, which also accepts resource paths.
CFileBuffer::CFileBuffer(const char *name, int bufferSize)
{
    Init(bufferSize);
    OpenA(name, 0, false);
}

CFileBuffer::CFileBuffer(const wchar_t *name, int bufferSize)
{
    Init(bufferSize);
    OpenW(name, 0, false);
}

// The result of Close is lost here. A writer that must know whether its last bytes reached the
// file has to call Close itself first.
CFileBuffer::~CFileBuffer() { Close(); }

namespace {
// Small buffers read ahead half their size, larger ones an eighth: 0x4000 gives 0x2000, and 0x8000
// gives 0x1000.
int DefaultReadAhead(int size) { return size / 8 < 4096 ? size / 2 : size / 8; }
} // namespace

// Resets the members without releasing anything, so the stream must not hold a buffer or a
// descriptor when this is called.
void CFileBuffer::Init(int bufferSize)
{
    m_open = 0;
    SetClosed();
    // This has to follow SetClosed, which puts the default size into m_capacity.
    m_capacity = std::max(bufferSize, FILEBUFFER_MIN_SIZE);
    m_readAhead = DefaultReadAhead(m_capacity);
}

// Only forgets the pointers; Close releases what they refer to beforehand. A closed stream reports
// IsEnd as true, so a read loop that tests it stops at once. The capacity goes back to the
// default, which means a size set earlier does not carry over to the next open after a Close.
void CFileBuffer::SetClosed()
{
    m_context = -1;
    m_writable = 0;
    m_end = 1;
    m_memory = 0;
    m_fixed = 0;
    m_exhausted = 0;
    m_open = 0;
    m_dirty = 0;
    m_position = 0;
    m_fill = 0;
    m_capacity = FILEBUFFER_DEFAULT_SIZE;
    m_totalRead = 0;
    m_buffer = nullptr;
    m_resource = nullptr;
    m_resourceInfo = nullptr;
    m_close = nullptr;
    m_write = nullptr;
    m_read = nullptr;
    m_seek = nullptr;
    m_attach = nullptr;
    m_getBuffer = nullptr;
    m_filter = StreamFilterState{-1, nullptr, nullptr, nullptr, nullptr, 0, 0, 0, -1};
}

// Works only while the stream is closed, because the buffer is allocated at open time with
// m_capacity. Returns the previous capacity, or -1 on an open stream. A size of 100 becomes 512,
// and with a readAhead of 0 that gives a read-ahead of 256.
int CFileBuffer::SetBufferSize(int size, int readAhead)
{
    if (m_open)
        return -1;
    int previous = m_capacity;
    if (size <= 0)
        size = FILEBUFFER_DEFAULT_SIZE;
    else if (size < FILEBUFFER_MIN_SIZE)
        size = FILEBUFFER_MIN_SIZE;
    if (readAhead <= 0)
        readAhead = DefaultReadAhead(size);
    m_capacity = size;
    // Fill relies on this half: after it moves the tail to the front, up to m_readAhead kept bytes
    // and m_readAhead new ones must fit into the buffer together.
    m_readAhead = std::min(readAhead, size / 2);
    return previous;
}

// Get-buffer of file streams and growable memory: the data with two zero
// bytes after it.
BYTE *CFileBuffer::TerminatedBuffer(CFileBuffer *stream)
{
    // These two writes land at or behind m_fill, so the block must have spare bytes beyond its
    // capacity. Two zeros terminate both narrow and UTF-16 text.
    stream->m_buffer[stream->m_fill] = 0;
    stream->m_buffer[stream->m_fill + 1] = 0;
    return stream->m_buffer;
}

// Get-buffer of read-only and fixed memory: the data as it is.
BYTE *CFileBuffer::PlainBuffer(CFileBuffer *stream) { return stream->m_buffer; }

// ---------------------------------------------------------------------------
// Opening

template <typename Char>
static bool OpenFileStream(CFileBuffer &stream, const Char *name, int mode, bool append, int *descriptor)
{
    const int appendFlag = append ? _O_APPEND : 0;
    const int ownerReadWrite = _S_IREAD | _S_IWRITE;
    switch (mode) {
    case 0:
        *descriptor = OpenFile(name, _O_BINARY | _O_RDONLY | appendFlag, 0);
        return *descriptor >= 0;
    case 1:
        *descriptor = OpenFile(name, _O_BINARY | _O_RDWR | appendFlag, 0);
        if (*descriptor >= 0)
            return true;
        // Only a missing file is created; an existing one that cannot be
        // opened for writing keeps its contents.
        if (errno != ENOENT)
            return false;
        return OpenFileStream(stream, name, 2, false, descriptor);
    case 2:
        *descriptor = OpenFile(name, _O_BINARY | _O_RDWR | _O_CREAT | _O_TRUNC, ownerReadWrite);
        // Creating over an existing file fails when that file is marked read-only. Making it
        // writable and trying once more covers this case; if the mode change fails, the first
        // failure stands.
        if (*descriptor < 0 && ChangeMode(name, ownerReadWrite) == 0)
            *descriptor = OpenFile(name, _O_BINARY | _O_RDWR | _O_CREAT | _O_TRUNC, ownerReadWrite);
        return *descriptor >= 0;
    default:
        return false;
    }
}

template <typename Char> bool CFileBuffer::OpenNamed(const Char *name, int mode, bool append)
{
    // An open stream is closed first, and the result of that Close is not passed on. Call Close
    // separately when the old file's last write matters.
    if (m_open)
        Close();
    // Resource paths are recognised for reading only; in the other modes the text goes to the
    // runtime as an ordinary file name.
    if (mode == 0)
        if (const Char *reference = ResourceReference(name))
            return OpenResourcePath(*this, reference);
    int descriptor = -1;
    if (!name || !OpenFileStream(*this, name, mode, append, &descriptor))
        return false;
    // Must be set before OpenDescriptor, which decides from it whether the stream gets a write
    // callback.
    m_writable = mode != 0;
    return OpenDescriptor(descriptor);
}

bool CFileBuffer::OpenA(const char *name, int mode, bool append) { return OpenNamed(name, mode, append); }
bool CFileBuffer::OpenW(const wchar_t *name, int mode, bool append) { return OpenNamed(name, mode, append); }

// Takes ownership of the descriptor: it is closed here when the buffer cannot be allocated, and by
// Close otherwise.
bool CFileBuffer::OpenDescriptor(int descriptor)
{
    // The spare bytes lie outside m_capacity, so TerminateFill can write its zeros even when the
    // buffer is completely full.
    m_buffer = static_cast<BYTE *>(malloc(m_capacity + kSpare));
    if (!m_buffer) {
        _close(descriptor);
        m_writable = 0;
        return false;
    }
    m_context = descriptor;
    m_close = FileClose;
    m_read = FileRead;
    m_write = m_writable ? FileWrite : nullptr;
    m_seek = FileSeek;
    m_getBuffer = TerminatedBuffer;
    m_position = m_fill = m_totalRead = 0;
    m_end = m_exhausted = m_dirty = 0;
    m_open = 1;
    TerminateFill();
    return true;
}

bool CFileBuffer::OpenFilteredA(const char *name, int mode, bool append, const StreamFilter *filter)
{
    return OpenA(name, mode, append) && AttachFilter(filter);
}

bool CFileBuffer::OpenFilteredW(const wchar_t *name, int mode, bool append, const StreamFilter *filter)
{
    return OpenW(name, mode, append) && AttachFilter(filter);
}

bool CFileBuffer::AttachFilter(const StreamFilter *filter)
{
    if (!filter)
        return true;
    // m_attach is still null at this point, so after a failed attach Close does not ask the filter
    // to detach.
    if (!filter->attach(this, filter, 0)) {
        Close();
        return false;
    }
    // From here on Close calls the detach operation, GrowMemory leaves the get-buffer alone and
    // GetSourceLength asks the saved back end.
    m_attach = filter->attach;
    return true;
}

// A read-only memory stream over a resource of the program's own module.
bool CFileBuffer::OpenFoundResource(HMODULE module, HRSRC info)
{
    HGLOBAL resource = info ? LoadResource(module, info) : nullptr;
    void *data = resource ? LockResource(resource) : nullptr;
    // Mode 0 makes this a view of the module's own data: no write callback is installed and Close
    // frees nothing. A missing resource arrives as a null info and ends here as false.
    if (!data || !OpenMemory(data, static_cast<int>(SizeofResource(module, info)), 0, nullptr))
        return false;
    // Stored only after OpenMemory has succeeded, so a failed open leaves both handles null.
    m_resource = resource;
    m_resourceInfo = info;
    return true;
}

bool CFileBuffer::OpenResourceA(const char *name, const char *type)
{
    if (m_open)
        Close();
    HMODULE module = GetModuleHandleA(nullptr);
    return OpenFoundResource(module, FindResourceA(module, name, type ? type : "DATA"));
}

bool CFileBuffer::OpenResourceIdA(int number, const char *type)
{
    // The cast turns the number into a pointer-sized id, which limits it to 16 bits; FindResource
    // tells ids and text names apart by the high bits.
    return OpenResourceA(MAKEINTRESOURCEA(number & 0xFFFF), type);
}

bool CFileBuffer::OpenResourceW(const wchar_t *name, const wchar_t *type)
{
    if (m_open)
        Close();
    HMODULE module = GetModuleHandleW(nullptr);
    return OpenFoundResource(module, FindResourceW(module, name, type ? type : L"DATA"));
}

bool CFileBuffer::OpenResourceIdW(int number, const wchar_t *type)
{
    return OpenResourceW(MAKEINTRESOURCEW(number & 0xFFFF), type);
}

// Sets up a stream whose buffer is the data itself. There is no back end to refill from or to
// flush to, so m_fill is the length of the data and the other methods test m_memory before they
// would move bytes.
bool CFileBuffer::OpenMemory(void *data, int length, int mode, const StreamFilter *filter)
{
    if (m_open)
        Close();
    if (mode < 0 || mode > 3)
        return false;
    // With no block to take over, mode 1 turns into an empty growable stream.
    if (mode == 1 && !data)
        mode = 2;
    if (!data || length < 0)
        length = 0;
    BYTE *buffer = static_cast<BYTE *>(data);
    if (mode == 1) {
        // The caller's block is taken over; give it the spare bytes that
        // let the data be terminated.
        buffer = static_cast<BYTE *>(realloc(data, length + kSpare));
        // A failed realloc leaves the old block untouched, so it still belongs to the caller when
        // false is returned.
        if (!buffer)
            return false;
        memset(buffer + length, 0, kSpare);
    } else if (mode == 2) {
        // Even an empty stream needs a real block, since TerminatedBuffer writes two zero bytes at
        // m_fill.
        buffer = static_cast<BYTE *>(calloc(1, kSpare));
        if (!buffer)
            return false;
    }
    m_buffer = buffer;
    // Capacity equals length, so there is no slack: the first write past the end either grows the
    // block or, in mode 3, fails.
    m_fill = m_capacity = length;
    // A block that is taken over is continued at its end, so writes append to it. The other modes
    // start at the first byte.
    m_position = mode == 1 ? length : 0;
    m_memory = 1;
    m_fixed = mode == 3;
    m_writable = mode != 0;
    m_context = reinterpret_cast<INT_PTR>(this);
    m_read = MemoryRead;
    m_write = m_writable ? MemoryWrite : nullptr;
    m_seek = MemorySeek;
    // Blocks passed in modes 0 and 3 have no spare bytes that belong to the stream, so their
    // get-buffer must not write a terminator.
    m_getBuffer = mode == 1 || mode == 2 ? TerminatedBuffer : PlainBuffer;
    m_totalRead = 0;
    m_end = mode == 0 && length <= 0;
    m_exhausted = m_dirty = 0;
    m_open = 1;
    // The filter comes last because it needs a stream that is already open. If attaching fails,
    // the stream is closed again.
    return AttachFilter(filter);
}

bool CFileBuffer::Attach(INT_PTR context, StreamReadFn read, StreamCloseFn close, StreamWriteFn write,
                         StreamSeekFn seek)
{
    if (m_open)
        Close();
    m_buffer = static_cast<BYTE *>(malloc(m_capacity + kSpare));
    if (!m_buffer)
        return false;
    m_context = context;
    m_read = read;
    m_close = close;
    m_write = write;
    m_seek = seek;
    // The write callback alone decides whether the stream is writable. Without a seek callback
    // Seek and GetLength return -1, and DropReadAhead fails while unread bytes remain.
    m_writable = write != nullptr;
    // Callback streams have no get-buffer at this point, so GetBuffer gives null and Peek gives
    // -1. Use Read or ReadLine on them.
    m_getBuffer = nullptr;
    m_position = m_fill = m_totalRead = 0;
    m_end = m_exhausted = m_dirty = 0;
    m_open = 1;
    TerminateFill();
    return true;
}

// Returns false for a stream that is not open, for a failed last flush and for a close callback
// that returns -1. The stream ends up closed in each of these cases.
bool CFileBuffer::Close()
{
    if (!m_open)
        return false;
    // A file stream whose last bytes cannot be written reports it here.
    bool ok = !m_writable || m_memory || Flush();
    // Detaching follows the flush, because the last bytes must still pass through the write
    // callback in force while the filter is attached.
    if (m_attach)
        m_attach(this, nullptr, 1);
    // Memory data is left to its owner, so in modes 1 and 2 the pointer has to be fetched with
    // GetBuffer before closing.
    if (!m_memory)
        free(m_buffer);
    if (m_close && m_close(m_context) == -1)
        ok = false;
    int readAhead = m_readAhead;
    SetClosed();
    m_readAhead = readAhead;
    return ok;
}

// ---------------------------------------------------------------------------
// Reading

void CFileBuffer::TerminateFill() { memset(m_buffer + m_fill, 0, kSpare); }

int CFileBuffer::ReadBackEnd(void *buffer, int count)
{
    int n = m_read(m_context, buffer, count);
    // This running total is what lets Tell work on read-only streams without a seek callback.
    if (n > 0)
        m_totalRead += n;
    return n;
}

// Before reading, a file stream hands its written bytes to the back end.
bool CFileBuffer::PrepareRead()
{
    // Memory streams read and write the same bytes, so there is nothing to hand over.
    if (m_memory || !m_dirty)
        return true;
    return Flush();
}

// Gives the bytes read ahead of the position back to the back end and
// empties the buffer, so that the back end stands at the stream position.
bool CFileBuffer::DropReadAhead()
{
    // With m_fill at 512 and m_position at 100 the back end is moved back by 412 bytes. Written
    // bytes must be flushed before this call, since the buffer is simply emptied.
    int ahead = m_fill - m_position;
    if (ahead > 0) {
        if (!m_seek || m_seek(m_context, -ahead, SEEK_CUR) < 0)
            return false;
        // The returned bytes lie ahead of the back end again, so it is no longer exhausted.
        m_exhausted = 0;
    }
    m_position = m_fill = 0;
    return true;
}

// Tries to have at least minimum bytes ready behind the position without consuming any, and
// returns how many there are or -1 on failure. It reads at most once, so the result can be smaller
// than minimum. A negative or too large minimum means m_readAhead.
int CFileBuffer::Fill(int minimum)
{
    if (!m_read)
        return -1;
    if (minimum < 0 || minimum > m_readAhead)
        minimum = m_readAhead;
    if (!m_memory && m_dirty && m_position > 0 && !Flush())
        return -1;
    int available = m_fill - m_position;
    if (available >= minimum)
        return available;
    if (m_memory) {
        m_end = 1;
        return available;
    }

    int asked;
    int got;
    if (m_writable) {
        // A writable stream gives its unread bytes back and reads them again, so that the buffer
        // begins at the stream position. Without a seek callback this fails when unread bytes
        // remain.
        if (!DropReadAhead())
            return -1;
        asked = m_capacity >= kSmallRefill && minimum <= kSmallRefill ? kSmallRefill : m_capacity;
        got = ReadBackEnd(m_buffer, asked);
    } else if (m_position > m_capacity - m_readAhead) {
        // Keep a little of what lies before the position and read ahead.
        int from = m_capacity - m_readAhead;
        // For a capacity of 32768 and a read-ahead of 4096, from is 28672. Position 30000 and fill
        // 32768 become 1328 and 4096, and the next 4096 bytes are read behind them. Pointers into
        // the buffer obtained earlier no longer match their data.
        memmove(m_buffer, m_buffer + from, m_fill - from);
        m_position -= from;
        m_fill -= from;
        asked = m_readAhead;
        got = ReadBackEnd(m_buffer + m_fill, asked);
    } else {
        if (m_exhausted)
            return available;
        // There is always free space here. With a full buffer and the position no further than
        // m_capacity - m_readAhead, at least m_readAhead bytes would be available and the method
        // would have returned above.
        asked = m_capacity - m_fill;
        got = ReadBackEnd(m_buffer + m_fill, asked);
    }
    if (got < 0)
        return -1;
    if (got == 0)
        m_exhausted = 1;
    // A short read counts as the end, also from a caller's callback. IsEnd can therefore be true
    // while unread bytes are still in the buffer.
    if (got < asked)
        m_end = 1;
    m_fill += got;
    TerminateFill();
    return m_fill - m_position;
}

// Takes what is buffered first, then reads large remainders straight into the destination and
// serves the last part from a fresh buffer. Returns the bytes delivered, fewer at the end; a
// back-end error gives -1 even if some bytes were already copied.
int CFileBuffer::Read(void *destination, int count)
{
    if (!m_read)
        return -1;
    if (count <= 0)
        return 0;
    if (!PrepareRead())
        return -1;
    BYTE *out = static_cast<BYTE *>(destination);
    int done = 0;
    int available = m_fill - m_position;
    // Reading exactly up to the last buffered byte does not mark the end; only a request for more
    // than is there does.
    if (available < count) {
        memcpy(out, m_buffer + m_position, available);
        done = available;
        m_position = m_fill;
        if (m_memory) {
            m_end = 1;
            return done;
        }
        m_position = m_fill = 0;
        int wanted = count - done;
        if (wanted > m_capacity) {
            // Large requests bypass the buffer in whole buffer sizes.
            int direct = wanted - wanted % m_capacity;
            int n = ReadBackEnd(out + done, direct);
            if (n < 0)
                return -1;
            done += n;
            wanted -= n;
            if (n < direct) {
                m_end = 1;
                if (n == 0)
                    m_exhausted = 1;
                TerminateFill();
                return done;
            }
        }
        if (wanted == 0) {
            TerminateFill();
            return done;
        }
        // A writable stream may soon have to give back what it read ahead, so small requests fetch
        // only 512 bytes. Any value below 128 fits into that refill.
        int asked = m_writable && m_capacity >= kSmallRefill && wanted < 128 ? kSmallRefill : m_capacity;
        int n = ReadBackEnd(m_buffer, asked);
        if (n < 0)
            return -1;
        if (n == 0)
            m_exhausted = 1;
        // Compared with wanted, not with asked: a short refill that still satisfies the caller
        // does not mark the end yet.
        if (n < wanted)
            m_end = 1;
        m_fill = n;
        TerminateFill();
    }
    int take = std::min(count - done, m_fill - m_position);
    memcpy(out + done, m_buffer + m_position, take);
    m_position += take;
    return done + take;
}

long long CFileBuffer::ReadValue(int size)
{
    if (m_writable)
        return -1;
    BYTE bytes[8];
    if (Read(bytes, size) != size)
        return -1;
    unsigned long long value = 0;
    // The last byte is taken first, so the bytes 34 12 (hex) give 0x1234 whatever the machine's
    // byte order. The size must not exceed the eight bytes of the local array.
    for (int i = size - 1; i >= 0; --i)
        value = value << 8 | bytes[i];
    return static_cast<long long>(value);
}

long long CFileBuffer::ReadByte() { return ReadValue(1); }
long long CFileBuffer::ReadWord() { return ReadValue(2); }
long long CFileBuffer::ReadDword() { return ReadValue(4); }
long long CFileBuffer::ReadQword() { return ReadValue(8); }

// Returns the number of characters without the line break, so an empty line gives 0 and the end of
// the data gives -1. A line longer than size - 1 is delivered in pieces over several calls. The
// size counts characters, not bytes.
template <typename Char> int CFileBuffer::ReadLine(Char *destination, int size)
{
    const int unit = sizeof(Char);
    if (size <= 0)
        return -1;
    if (!m_memory) {
        if (!m_read || !PrepareRead()) {
            destination[0] = 0;
            return -1;
        }
        int available = m_fill - m_position;
        // Room for two characters beyond size lets the line and its CR and LF be seen together.
        // Otherwise the remaining bytes move to the front and the rest of the buffer is refilled.
        if (available < (size + 2) * unit) {
            memmove(m_buffer, m_buffer + m_position, available);
            m_position = 0;
            m_fill = available;
            int n = ReadBackEnd(m_buffer + m_fill, m_capacity - m_fill);
            if (n < 0) {
                destination[0] = 0;
                return -1;
            }
            if (n == 0)
                m_exhausted = 1;
            m_fill += n;
            TerminateFill();
            if (m_fill == 0)
                m_end = 1;
        }
    }
    int available = (m_fill - m_position) / unit;
    if (available <= 0) {
        destination[0] = 0;
        return -1;
    }
    const BYTE *p = m_buffer + m_position;
    auto at = [p, unit](int i) {
        Char c;
        // Copied instead of read through a cast, because the position can be odd while Char is two
        // bytes wide.
        memcpy(&c, p + i * unit, unit);
        return c;
    };
    int limit = std::min(size - 1, available);
    int length = 0;
    for (; length < limit; ++length) {
        Char c = at(length);
        if (c == '\r' || c == '\n')
            break;
        destination[length] = c;
    }
    destination[length] = 0;
    int skip = length;
    // CR, LF and CR LF each end one line. This also applies when the text exactly filled the
    // destination: "ab", CR, LF with size 3 consumes all four characters, so no empty line
    // follows.
    if (skip < available && at(skip) == '\r')
        ++skip;
    if (skip < available && at(skip) == '\n')
        ++skip;
    m_position += skip * unit;
    return length;
}

int CFileBuffer::ReadLineA(char *destination, int size) { return ReadLine(destination, size); }
int CFileBuffer::ReadLineW(wchar_t *destination, int size) { return ReadLine(destination, size); }

// Shows the buffered bytes without consuming them; only skip moves the position. The pointer
// becomes stale with the next call that refills, writes or grows the buffer.
int CFileBuffer::Peek(int skip, BYTE **data, int minimum)
{
    if (skip > 0)
        Seek(skip, SEEK_CUR);
    // Filling must come before the pointer is taken, since it can move the bytes and change
    // m_position.
    int available = Fill(minimum);
    BYTE *base = GetBuffer();
    if (!base) {
        *data = nullptr;
        return -1;
    }
    *data = base + m_position;
    return available;
}

BYTE *CFileBuffer::GetBuffer() { return m_getBuffer ? m_getBuffer(this) : nullptr; }

// ---------------------------------------------------------------------------
// Writing

bool CFileBuffer::GrowMemory(int needed)
{
    // Growing by half keeps repeated small writes from copying the data each time: 40000 needed
    // bytes give 60000, and 100 give 32768.
    int capacity = std::max(needed + needed / 2, kGrowMinimum);
    BYTE *buffer = static_cast<BYTE *>(malloc(capacity + kSpare));
    if (!buffer)
        return false;
    memcpy(buffer, m_buffer, m_fill);
    memset(buffer + m_fill, 0, capacity + kSpare - m_fill);
    // The old block is released only after the copy, so a failed allocation leaves the stream
    // unchanged. Pointers obtained from GetBuffer before are invalid from here on.
    free(m_buffer);
    m_buffer = buffer;
    m_capacity = capacity;
    // An attached filter keeps its own get-buffer.
    if (!m_attach)
        m_getBuffer = TerminatedBuffer;
    return true;
}

// Returns count or -1, never a partial count. After -1 some of the bytes may already have been
// stored or sent.
int CFileBuffer::Write(const void *source, int count)
{
    if (!m_write)
        return -1;
    if (count <= 0)
        return 0;
    // Writing starts at the stream position, not behind the bytes read ahead.
    if (!m_dirty && !m_memory && m_fill > 0 && !DropReadAhead())
        return -1;
    const BYTE *in = static_cast<const BYTE *>(source);
    // With a capacity of 512, position 500 and count 100, 12 bytes go in here. A file stream then
    // flushes 512 bytes and the other 88 start the empty buffer.
    int first = std::min(count, std::max(m_capacity - m_position, 0));
    memcpy(m_buffer + m_position, in, first);
    m_position += first;
    // Overwriting inside existing memory data must not shorten it, so the fill only ever grows
    // here.
    m_fill = std::max(m_fill, m_position);
    m_dirty = 1;
    int rest = count - first;
    if (rest == 0)
        return count;
    in += first;
    if (m_memory) {
        if (m_fixed || !GrowMemory(m_position + rest))
            return -1;
    } else {
        if (!Flush())
            return -1;
        // What does not fit into the emptied buffer goes directly to the back end. Flush has
        // cleared m_dirty, so nothing is left pending.
        if (rest > m_capacity) {
            if (m_write(m_context, in, rest) != rest)
                return -1;
            return count;
        }
    }
    memcpy(m_buffer + m_position, in, rest);
    m_position += rest;
    m_fill = std::max(m_fill, m_position);
    // Needed a second time because the flush above has cleared it.
    m_dirty = 1;
    return count;
}

int CFileBuffer::WriteByte(unsigned value)
{
    BYTE b = static_cast<BYTE>(value);
    return Write(&b, 1);
}

int CFileBuffer::WriteWord(unsigned value)
{
    // The low byte goes first, so 0x1234 is stored as 34 12 (hex), the order that ReadWord
    // expects.
    BYTE b[2] = {static_cast<BYTE>(value), static_cast<BYTE>(value >> 8)};
    return Write(b, 2);
}

int CFileBuffer::WriteDword(unsigned long value)
{
    BYTE b[4];
    for (int i = 0; i < 4; ++i)
        b[i] = static_cast<BYTE>(value >> (8 * i));
    return Write(b, 4);
}

int CFileBuffer::WriteQword(unsigned long long value)
{
    BYTE b[8];
    for (int i = 0; i < 8; ++i)
        b[i] = static_cast<BYTE>(value >> (8 * i));
    return Write(b, 8);
}

// The format engine is told how many characters were taken, so a failed write is reported as 0 and
// not as a negative count.
int CFileBuffer::PrintSinkA(void *target, const char *chars, int count)
{
    int n = static_cast<CFileBuffer *>(target)->Write(chars, count);
    return n < 0 ? 0 : n;
}

int CFileBuffer::PrintSinkW(void *target, const wchar_t *chars, int count)
{
    // Write counts bytes while the engine counts characters, hence the multiplication here and the
    // division in the result.
    int n = static_cast<CFileBuffer *>(target)->Write(chars, count * static_cast<int>(sizeof(wchar_t)));
    return n < 0 ? 0 : n / static_cast<int>(sizeof(wchar_t));
}

int CFileBuffer::PrintA(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    int result = Fmt_VPrintA(this, PrintSinkA, format, args);
    va_end(args);
    return result;
}

int CFileBuffer::PrintW(const wchar_t *format, ...)
{
    va_list args;
    va_start(args, format);
    int result = Fmt_VPrintW(this, PrintSinkW, format, args);
    va_end(args);
    return result;
}

bool CFileBuffer::Flush()
{
    // False for memory is no write error, there is just no back end. Close therefore tests
    // m_memory before it calls this.
    if (!m_write || m_memory)
        return false;
    if (!m_dirty)
        return true;
    // Cleared before the write, so bytes whose write failed are not sent a second time.
    m_dirty = 0;
    // On a file stream with written bytes m_position equals m_fill, because Write drops the
    // read-ahead first and Seek flushes. The bytes up to the position are thus the whole content.
    if (m_write(m_context, m_buffer, m_position) != m_position)
        return false;
    m_position = m_fill = 0;
    return true;
}

// ---------------------------------------------------------------------------
// Positioning

long CFileBuffer::Tell()
{
    if (!m_open)
        return -1;
    if (m_memory)
        return m_position;
    // Without a seek callback the position follows from the bytes read so far: 1000 read, 1000 in
    // the buffer and position 200 give 200. A writable stream has no such count.
    if (!m_seek)
        return m_writable ? -1 : m_totalRead + m_position - m_fill;
    long backEnd = m_seek(m_context, 0, SEEK_CUR);
    if (backEnd < 0)
        return -1;
    // After reading, the back end stands behind the buffered bytes; before a flush it stands where
    // they will go. At back-end offset 512, position 100 of 512 read bytes is 100, while 20
    // written bytes give 532.
    return backEnd + m_position - (m_dirty ? 0 : m_fill);
}

// Returns the position before the move, not the new one, or -1 on failure. Use Tell to learn where
// the stream stands now.
long CFileBuffer::Seek(long offset, int origin)
{
    if (!m_seek || origin < 0 || origin > 2)
        return -1;
    long before = Tell();
    if (m_memory) {
        long base = origin == 0 ? 0 : origin == 1 ? m_position : m_fill;
        // The position stays within the data.
        m_position = static_cast<int>(Clamp<long long>(static_cast<long long>(base) + offset, 0, m_fill));
        m_end = 0;
        return before;
    }
    if (before < 0)
        return -1;
    // A writable stream empties its buffer before it moves, so the shortcut inside the buffer
    // below applies to read-only streams only.
    if (m_writable) {
        if (m_dirty && !Flush())
            return -1;
        if (!DropReadAhead())
            return -1;
    }
    long target;
    if (origin == 2) {
        target = m_seek(m_context, offset, SEEK_END);
        if (target < 0)
            return -1;
        m_position = m_fill = 0;
    } else {
        target = origin == 1 ? before + offset : offset;
        // If the stream stands at 100 with m_position 100 and m_fill 512, the buffer covers
        // offsets 0 to 511. A target of 300 then only changes m_position and the back end is not
        // touched.
        long bufferStart = before - m_position;
        if (m_fill > 0 && target >= bufferStart && target < bufferStart + m_fill) {
            m_position = static_cast<int>(target - bufferStart);
        } else {
            if (m_seek(m_context, target, SEEK_SET) < 0)
                return -1;
            m_position = m_fill = 0;
        }
    }
    // After a move backwards there is data to read again, so Fill must be allowed to ask the back
    // end once more.
    if (target < before)
        m_exhausted = 0;
    m_end = 0;
    return before;
}

long CFileBuffer::GetLength()
{
    if (!m_seek)
        return -1;
    if (m_memory)
        return m_fill;
    // The length is found by moving the back end to its end and back again. The restored offset
    // matters, because Tell and the buffer rely on it.
    long current = m_seek(m_context, 0, SEEK_CUR);
    long end = m_seek(m_context, 0, SEEK_END);
    if (current >= 0)
        m_seek(m_context, current, SEEK_SET);
    if (current < 0 || end < 0)
        return -1;
    // Written bytes that are still buffered count too: a file of 100 bytes with 30 more waiting
    // behind its end reports 130.
    return m_writable ? std::max(end, Tell()) : end;
}

// Measures the data behind an attached filter, in bytes of the source's own encoding. Without a
// filter this is the same as GetLength.
long CFileBuffer::GetSourceLength()
{
    if (!m_attach)
        return GetLength();
    if (m_memory) {
        // Called for its effect, not for the pointer: the get-buffer in force runs before
        // imageSize is read.
        GetBuffer();
        return m_filter.imageSize;
    }
    // Buffered bytes have to pass through the filter first, or the back end's end would not
    // include them.
    if (m_writable)
        Flush();
    // The saved callback takes the saved context; the stream's own m_seek and m_context are not
    // used for this.
    StreamSeekFn seek = m_filter.seek;
    if (!seek)
        return -1;
    long current = seek(m_filter.context, 0, SEEK_CUR);
    long end = seek(m_filter.context, 0, SEEK_END);
    if (current >= 0)
        seek(m_filter.context, current, SEEK_SET);
    if (current < 0 || end < 0)
        return -1;
    return std::max(current, end);
}
