// Test helpers for the formatted output engine: format into a string and
// check that the engine's result counts exactly what reached the sink.
#pragma once

#include "TextLib/FmtEngine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fmttest {

inline int AppendSink(void *target, const char *chars, int count)
{
    static_cast<std::string *>(target)->append(chars, count);
    return count;
}

inline int AppendSinkW(void *target, const wchar_t *chars, int count)
{
    static_cast<std::wstring *>(target)->append(chars, count);
    return count;
}

inline std::string Format(const char *format, ...)
{
    std::string out;
    va_list args;
    va_start(args, format);
    int result = Fmt_VPrintA(&out, AppendSink, format, args);
    va_end(args);
    EXPECT_EQ(result, int(out.size())) << format;
    return out;
}

inline std::wstring FormatW(const wchar_t *format, ...)
{
    std::wstring out;
    va_list args;
    va_start(args, format);
    int result = Fmt_VPrintW(&out, AppendSinkW, format, args);
    va_end(args);
    EXPECT_EQ(result, int(out.size()));
    return out;
}

// Records every call of the write callback.
struct Run {
    const char *chars;
    std::string text;
};

inline int RecordSink(void *target, const char *chars, int count)
{
    static_cast<std::vector<Run> *>(target)->push_back({chars, std::string(chars, count)});
    return count;
}

inline std::wstring Widen(const std::string &text)
{
    std::wstring wide;
    for (unsigned char c : text)
        wide += wchar_t(c);
    return wide;
}

} // namespace fmttest
