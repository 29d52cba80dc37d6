// CFileBuffer: a buffered byte stream over an exchangeable back end.
//
// The back end is a file opened through the C runtime's descriptors, a
// resource of the program, a block of memory or four callbacks of the caller.
// A StreamFilter can sit between the buffer and the back end and translate
// the bytes that pass (8-bit text shown over UTF-16LE and back).
//
// Memory blocks that the stream allocates or takes over (open modes 1 and 2)
// are malloc blocks; the caller takes the data with GetBuffer and frees it
// with free().  Close does not free them.
#pragma once

#include <windows.h>

#include <stdarg.h>

class CFileBuffer;
struct StreamFilter;

// Back-end callbacks.  `context` is the descriptor of a file, the caller's
// context of an attached stream, or the stream itself.
typedef int (*StreamCloseFn)(INT_PTR context);
typedef int (*StreamWriteFn)(INT_PTR context, const void *data, int count);
typedef int (*StreamReadFn)(INT_PTR context, void *buffer, int count);
typedef long (*StreamSeekFn)(INT_PTR context, long offset, int origin);
// Attaches (operation 0) or detaches (operation 1) a filter; non-zero on success.
typedef int (*StreamAttachFn)(CFileBuffer *stream, const StreamFilter *filter, int operation);
typedef BYTE *(*StreamGetBufferFn)(CFileBuffer *stream);

const int FILEBUFFER_DEFAULT_SIZE = 0x8000;
const int FILEBUFFER_MIN_SIZE = 512;

// The back end a filter keeps while it is attached, and its own bookkeeping.
struct StreamFilterState {
    INT_PTR context;
    BYTE *buffer;
    StreamWriteFn write;
    StreamReadFn read;
    StreamSeekFn seek;
    int imageSize;      // bytes of the other encoding's image of a memory buffer
    int imageCapacity;  // bytes allocated for that image (without spare bytes)
    int converted;      // bytes of the stream's buffer already in the image
    int pendingHalf;    // narrowing filter: a half unit waiting, or -1
};

class CFileBuffer {
public:
    explicit CFileBuffer(int bufferSize = FILEBUFFER_DEFAULT_SIZE);
    CFileBuffer(const char *name, int bufferSize);
    CFileBuffer(const wchar_t *name, int bufferSize);
    ~CFileBuffer();
    CFileBuffer(const CFileBuffer &) = delete;
    CFileBuffer &operator=(const CFileBuffer &) = delete;

    void Init(int bufferSize);
    int SetBufferSize(int size, int readAhead);

    // Modes: 0 read, 1 read and write (created when missing), 2 create or
    // truncate.  Mode 0 also opens "RES://type/name" resource paths.
    bool OpenA(const char *name, int mode, bool append);
    bool OpenW(const wchar_t *name, int mode, bool append);
    bool OpenFilteredA(const char *name, int mode, bool append, const StreamFilter *filter);
    bool OpenFilteredW(const wchar_t *name, int mode, bool append, const StreamFilter *filter);
    bool OpenResourceA(const char *name, const char *type);
    bool OpenResourceIdA(int number, const char *type);
    bool OpenResourceW(const wchar_t *name, const wchar_t *type);
    bool OpenResourceIdW(int number, const wchar_t *type);
    // Modes: 0 read-only view, 1 the caller's malloc block (taken over, may
    // be replaced when it grows), 2 a new growable block, 3 a fixed buffer.
    bool OpenMemory(void *data, int length, int mode, const StreamFilter *filter);
    bool OpenGrowable(const StreamFilter *filter) { return OpenMemory(nullptr, 0, 2, filter); }
    bool Attach(INT_PTR context, StreamReadFn read, StreamCloseFn close, StreamWriteFn write, StreamSeekFn seek);
    bool Close();

    int Read(void *destination, int count);
    // The next 1, 2, 4 or 8 bytes, little-endian; -1 when the stream ends
    // before the value is complete or is writable.
    long long ReadByte();
    long long ReadWord();
    long long ReadDword();
    long long ReadQword();
    int ReadLineA(char *destination, int size);
    int ReadLineW(wchar_t *destination, int size);
    int Fill(int minimum);
    int Peek(int skip, BYTE **data, int minimum);
    BYTE *GetBuffer();

    int Write(const void *source, int count);
    int WriteBlock(const void *data, int length) { return Write(data, length); }
    int WriteByte(unsigned value);
    int WriteWord(unsigned value);
    int WriteDword(unsigned long value);
    int WriteQword(unsigned long long value);
    // Formatted with the library's own format language; the result is the
    // format engine's (characters taken).  PrintW writes UTF-16LE units.
    int PrintA(const char *format, ...);
    int PrintW(const wchar_t *format, ...);
    bool Flush();

    long Tell();
    long Seek(long offset, int origin);
    long GetLength();
    long GetSourceLength();

    bool IsOpen() const { return m_open != 0; }
    bool IsEnd() const { return m_end != 0; }
    bool IsWritable() const { return m_writable != 0; }
    int GetCapacity() const { return m_capacity; }
    int GetReadAhead() const { return m_readAhead; }

protected:
    template <typename Char> bool OpenNamed(const Char *name, int mode, bool append);
    bool OpenDescriptor(int descriptor);
    bool OpenFoundResource(HMODULE module, HRSRC info);
    bool AttachFilter(const StreamFilter *filter);
    void SetClosed();
    bool IsFileStream() const { return !m_memory; }
    bool PrepareRead();
    bool DropReadAhead();
    int ReadBackEnd(void *buffer, int count);
    void TerminateFill();
    long long ReadValue(int size);
    template <typename Char> int ReadLine(Char *destination, int size);
    bool GrowMemory(int needed);
    static BYTE *TerminatedBuffer(CFileBuffer *stream);
    static BYTE *PlainBuffer(CFileBuffer *stream);
    static int PrintSinkA(void *target, const char *chars, int count);
    static int PrintSinkW(void *target, const wchar_t *chars, int count);

    // The text filters reach into the buffer and the saved back end.
    friend int Filter_ToUtf16Write(INT_PTR, const void *, int);
    friend int Filter_ToUtf16Read(INT_PTR, void *, int);
    friend long Filter_ToUtf16Seek(INT_PTR, long, int);
    friend int Filter_ToUtf16Attach(CFileBuffer *, const StreamFilter *, int);
    friend BYTE *Filter_ToUtf16GetBuffer(CFileBuffer *);
    friend int Filter_To8BitWrite(INT_PTR, const void *, int);
    friend int Filter_To8BitRead(INT_PTR, void *, int);
    friend long Filter_To8BitSeek(INT_PTR, long, int);
    friend int Filter_To8BitAttach(CFileBuffer *, const StreamFilter *, int);
    friend BYTE *Filter_To8BitGetBuffer(CFileBuffer *);
    friend struct StreamFilterAccess;

    INT_PTR m_context;
    int m_writable;
    BYTE m_end;
    BYTE m_memory;
    BYTE m_fixed;
    BYTE m_exhausted;
    BYTE m_open;
    BYTE m_dirty;
    int m_position;
    int m_fill;
    int m_capacity;
    int m_totalRead;
    int m_readAhead;
    BYTE *m_buffer;
    HGLOBAL m_resource;
    HRSRC m_resourceInfo;
    StreamCloseFn m_close;
    StreamWriteFn m_write;
    StreamReadFn m_read;
    StreamSeekFn m_seek;
    StreamAttachFn m_attach;
    StreamGetBufferFn m_getBuffer;
    StreamFilterState m_filter;
};
