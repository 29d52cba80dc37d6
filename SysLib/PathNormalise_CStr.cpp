// Path normalisation and relative paths on the class library's string.
#include "SysLib/PathNormalise_CStr.h"

#include "SysLib/PathNormalise.h"
#include "SysLib/PathStrings.h"

#include <string>

using pathstrings::FillString;

namespace {

// Runs the 8-bit path routines on a CString's own buffer: the inputs are copied first, then
// FillString lends the buffer and sets the length from the routine's return value.
const int kNormaliseCapacity = 516;
// Counts the terminator, so a relative or resolved path of 324 characters already gives -1 and an
// empty string.
const int kRelativeCapacity = 324;

} // namespace

int Path_Normalise_CStr(CString &result, const char *path, int length)
{
    // A NUL inside the count ends the text early. Copied because path may point into result, whose
    // buffer FillString may move or overwrite.
    std::string copy = length < 0 ? std::string(path) : std::string(path, strnlen(path, size_t(length)));
    return FillString(result, kNormaliseCapacity, [&](char *buffer, int cap) {
        return Path_NormaliseNA(buffer, copy.c_str(), cap, int(copy.size()));
    });
}

int Path_Normalise_CStr(CString &result, const char *path) { return Path_Normalise_CStr(result, path, -1); }

int Path_Normalise_CStr(CString &path)
{
    std::string copy(path.GetString(), size_t(path.GetLength()));
    return Path_Normalise_CStr(path, copy.c_str(), int(copy.size()));
}

int Path_MakeRelative_CStr(CString &result, const char *base, const char *target, int minimum)
{
    std::string b(base), t(target);
    return FillString(result, kRelativeCapacity, [&](char *buffer, int cap) {
        return Path_MakeRelativeA(buffer, b.c_str(), t.c_str(), cap, minimum);
    });
}

int Path_Resolve_CStr(CString &result, const char *base, const char *relative, int keep)
{
    // Taken before FillString, so either argument may be result's own text.
    std::string b(base), r(relative);
    return FillString(result, kRelativeCapacity, [&](char *buffer, int cap) {
        return Path_ResolveA(buffer, b.c_str(), r.c_str(), cap, keep);
    });
}
