// Temporary names of SysLib/FileCopy.h on the class library's string.
#pragma once

#include "Framework/String.h"

// File_MakeTempNameA into `result`, built in a 1024-character buffer;
// returns its result (1 created, 2 existed, 0 failed).
int File_MakeTempName_CStr(CString &result, const char *part1, const char *part2,
                           const char *part3, const char *part4, int *lengthOut);
