// Path normalisation and relative paths of SysLib/PathNormalise.h on the
// class library's string.  A result of -1 leaves an empty string.
#pragma once

#include "Framework/String.h"

int Path_Normalise_CStr(CString &path);
int Path_Normalise_CStr(CString &result, const char *path);
int Path_Normalise_CStr(CString &result, const char *path, int length);
int Path_MakeRelative_CStr(CString &result, const char *base, const char *target, int minimum);
int Path_Resolve_CStr(CString &result, const char *base, const char *relative, int keep);
