// Temporary names on the class library's string.
#include "SysLib/FileCopy_CStr.h"

#include "SysLib/FileCopy.h"

namespace {

// Builds a temporary path directly in a CString's own buffer and passes its length and result on.
const int kTempNameCapacity = 1024;

} // namespace

int File_MakeTempName_CStr(CString &result, const char *part1, const char *part2,
                           const char *part3, const char *part4, int *lengthOut)
{
    // Starts at 0 so that ReleaseBuffer gets a defined length in any case.
    int length = 0;
    char *buffer = result.GetBuffer(kTempNameCapacity);
    int created = File_MakeTempNameA(buffer, kTempNameCapacity, part1, part2, part3, part4, &length);
    result.ReleaseBuffer(length);
    if (lengthOut)
        *lengthOut = length;
    return created;
}
