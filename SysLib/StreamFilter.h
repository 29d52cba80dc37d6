// Text encoding filters of CFileBuffer.
//
// A filter sits between a stream and its back end and translates the bytes
// that pass.  Utf16TextFilter lets the stream read and write 8-bit text while
// the back end holds UTF-16LE; NarrowTextFilter is its mirror.  Narrowing
// makes a unit its low byte when its high byte is 0 and the byte 0xFF
// otherwise; widening makes each byte the unit (byte, 0).
#pragma once

#include "SysLib/FileBuffer.h"

struct StreamFilter {
    StreamWriteFn write;
    StreamReadFn read;
    StreamSeekFn seek;
    StreamAttachFn attach;
};

int Filter_ToUtf16Write(INT_PTR stream, const void *data, int count);
int Filter_ToUtf16Read(INT_PTR stream, void *buffer, int count);
long Filter_ToUtf16Seek(INT_PTR stream, long offset, int origin);
int Filter_ToUtf16Attach(CFileBuffer *stream, const StreamFilter *filter, int operation);
BYTE *Filter_ToUtf16GetBuffer(CFileBuffer *stream);

int Filter_To8BitWrite(INT_PTR stream, const void *data, int count);
int Filter_To8BitRead(INT_PTR stream, void *buffer, int count);
long Filter_To8BitSeek(INT_PTR stream, long offset, int origin);
int Filter_To8BitAttach(CFileBuffer *stream, const StreamFilter *filter, int operation);
BYTE *Filter_To8BitGetBuffer(CFileBuffer *stream);

extern const StreamFilter Utf16TextFilter;
extern const StreamFilter NarrowTextFilter;
