// File-system functions of SysLib/FileSystem.h on the class library's
// string; each returns the length of the result.
#pragma once

#include "Framework/String.h"

int File_SearchPath_CStr(CString &result, const char *name, const char *extensions,
                         int wantDirectory);
int Path_ExactCase_CStr(CString &result, const char *path);
int Path_ShortName_CStr(CString &result, const char *path);
