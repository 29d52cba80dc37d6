// Path name functions on the class library's string.  Each runs the 8-bit
// function of SysLib/PathNames.h on the string's buffer and returns the new
// length.  Texts may point into the strings they edit.
#pragma once

#include "Framework/String.h"

// Editing in place (string, text), or into a result from a path given as
// text or as a string; the buffer always has room for the edit.
int Path_InsertExtension_CStr(CString &path, const char *extension);
int Path_InsertExtension_CStr(CString &result, const char *path, const char *extension);
int Path_InsertExtension_CStr(CString &result, const CString &path, const char *extension);
int Path_ReplaceExtension_CStr(CString &path, const char *extension);
int Path_ReplaceExtension_CStr(CString &result, const char *path, const char *extension);
int Path_ReplaceExtension_CStr(CString &result, const CString &path, const char *extension);
// These take the text's length as well (negative = measure).
int Path_ReplaceFileName_CStr(CString &path, const char *name, int nameLength = -1);
int Path_ReplaceFileName_CStr(CString &result, const char *path, const char *name,
                              int nameLength = -1);
int Path_ReplaceFileName_CStr(CString &result, const CString &path, const char *name,
                              int nameLength = -1);
int Path_ReplaceBaseName_CStr(CString &path, const char *base, int baseLength = -1);
int Path_ReplaceBaseName_CStr(CString &result, const char *path, const char *base,
                              int baseLength = -1);
int Path_ReplaceBaseName_CStr(CString &result, const CString &path, const char *base,
                              int baseLength = -1);
int Path_ReplaceDir_CStr(CString &path, const char *dir, int dirLength = -1);
int Path_ReplaceDir_CStr(CString &result, const char *path, const char *dir, int dirLength = -1);
int Path_ReplaceDir_CStr(CString &result, const CString &path, const char *dir,
                         int dirLength = -1);

// Directory, one backslash, name.
int Path_Join_CStr(CString &dir, const char *name);
int Path_Join_CStr(CString &result, const char *dir, const char *name);
int Path_JoinFrom_CStr(CString &result, const CString &dir, const char *name);

// An empty string stays empty (result 0).
int Path_AddSeparator_CStr(CString &path);
int Path_AddSeparatorChar_CStr(CString &path, char separator);
int Path_StripSeparator_CStr(CString &path);
int Path_CutLastComponent_CStr(CString &path);

int Path_GetFileName_CStr(CString &result, const char *path);
int Path_GetExtension_CStr(CString &result, const char *path);
int Path_GetBaseName_CStr(CString &result, const char *path);
// The directory part as written, and that of the full path.
int Path_GetDir_CStr(CString &result, const char *path);
int Path_GetFullDir_CStr(CString &result, const char *path);
int Path_GetModuleFile_CStr(CString &result);
int Path_ModuleDirectory_CStr(CString &result);
