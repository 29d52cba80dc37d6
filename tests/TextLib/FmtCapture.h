// Test helpers for the formatted output engine: format into a string and
// check that the engine's result counts exactly what reached the sink.
#pragma once

#include "TextLib/FmtEngine.h"

#include "tests/TextLib/WideText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fmttest {

template <typename Ch>
int AppendSink(void *target, const Ch *chars, int count)
{
    static_cast<std::basic_string<Ch> *>(target)->append(chars, count);
    return count;
}

inline int Print(void *target, const char *format, va_list args)
{
    return Fmt_VPrintA(target, AppendSink<char>, format, args);
}

inline int Print(void *target, const wchar_t *format, va_list args)
{
    return Fmt_VPrintW(target, AppendSink<wchar_t>, format, args);
}

template <typename Ch>
std::basic_string<Ch> FormatV(const Ch *format, va_list args)
{
    std::basic_string<Ch> out;
    int result = Print(&out, format, args);
    EXPECT_EQ(result, int(out.size()));
    return out;
}

inline std::string Format(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    std::string out = FormatV(format, args);
    va_end(args);
    return out;
}

inline std::wstring FormatW(const wchar_t *format, ...)
{
    va_list args;
    va_start(args, format);
    std::wstring out = FormatV(format, args);
    va_end(args);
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

} // namespace fmttest
