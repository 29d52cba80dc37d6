// Formatted output to C-runtime streams opened by the caller, as 8-bit,
// UTF-8 or UTF-16 text, from the 8-bit or the UTF-16 engine.
#pragma once

#include "TextLib/FmtEngine.h"

#include <stdio.h>

// Sinks; the target is the FILE*.  Each returns what it wrote: bytes, or
// units for the UTF-16 forms.
int FmtFileSink(void *file, const char *chars, int count);      // bytes as they are
int FmtFileUtf8Sink(void *file, const char *chars, int count);  // Latin-1 as UTF-8
int FmtFileUtf16Sink(void *file, const char *chars, int count); // Latin-1 as UTF-16
int FmtFileSinkW(void *file, const wchar_t *chars, int count);      // units below 256 as bytes
int FmtFileUtf8SinkW(void *file, const wchar_t *chars, int count);  // UTF-16 as UTF-8
int FmtFileUtf16SinkW(void *file, const wchar_t *chars, int count); // UTF-16 as it is

int Fmt_FilePrintA(FILE *file, const char *format, ...);
int Fmt_VFilePrintA(FILE *file, const char *format, va_list args);
int Fmt_FilePrintUtf8A(FILE *file, const char *format, ...);
int Fmt_VFilePrintUtf8A(FILE *file, const char *format, va_list args);
int Fmt_FilePrintUtf16A(FILE *file, const char *format, ...);
int Fmt_VFilePrintUtf16A(FILE *file, const char *format, va_list args);

int Fmt_FilePrintW(FILE *file, const wchar_t *format, ...);
int Fmt_VFilePrintW(FILE *file, const wchar_t *format, va_list args);
int Fmt_FilePrintUtf8W(FILE *file, const wchar_t *format, ...);
int Fmt_VFilePrintUtf8W(FILE *file, const wchar_t *format, va_list args);
int Fmt_FilePrintUtf16W(FILE *file, const wchar_t *format, ...);
int Fmt_VFilePrintUtf16W(FILE *file, const wchar_t *format, va_list args);
