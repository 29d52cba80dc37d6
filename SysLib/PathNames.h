// Path names: finding, copying and editing the parts of a path as text.
//
// Shared rules of every path function:
// - Backslash and slash are equal separators; a colon also ends the
//   directory part where the name part is looked for (C:file.txt).
// - A function with N before its suffix takes the text with a length and
//   stops at a terminator inside it; a negative length measures the text.
// - A destination comes with its capacity in characters, terminator
//   included; nothing is written at or beyond it.  A result that does not
//   fit either leaves an empty destination and returns 0 (the "empty rule")
//   or leaves the source, cut to capacity - 1, and returns its length (the
//   "unchanged rule"); each function below says which.
// - Editing functions accept the same buffer as source and destination.
// - The allocating functions hand out blocks of the process heap; the
//   caller frees them with HeapFree(GetProcessHeap(), 0, block).
#pragma once

#include <windows.h>

// Kinds of path text told apart by Path_GetKindA.
enum {
    PATH_KIND_RELATIVE = 0,
    PATH_KIND_ROOTED = 1,          // one leading separator
    PATH_KIND_DRIVE_RELATIVE = 2,  // letter and colon, no separator after it
    PATH_KIND_DRIVE_ABSOLUTE = 3,  // letter, colon, separator
    PATH_KIND_UNC = 4              // two leading separators
};

// --- Finding parts -------------------------------------------------------

// Start of the extension (after its dot), or the end of the text when there
// is none; *extLength (may be null) receives its length.
const char *Path_FindExtensionNA(int length, const char *path, int *extLength);
const wchar_t *Path_FindExtensionNW(int length, const wchar_t *path, int *extLength);
// The extension without its dot; the empty rule.
int Path_GetExtensionNA(char *dest, int length, const char *path, int capacity);
int Path_GetExtensionNW(wchar_t *dest, int length, const wchar_t *path, int capacity);
int Path_GetExtensionA(char *dest, const char *path, int capacity);
// Start of the name part; *nameLength (may be null) receives its length.
const char *Path_FindFileNameNA(int length, const char *path, int *nameLength);
const wchar_t *Path_FindFileNameNW(int length, const wchar_t *path, int *nameLength);
// The name part; the empty rule.
int Path_GetFileNameNA(char *dest, int length, const char *path, int capacity);
int Path_GetFileNameNW(wchar_t *dest, int length, const wchar_t *path, int capacity);
// The name part without its extension and dot; the empty rule.
int Path_GetBaseNameNA(char *dest, int length, const char *path, int capacity);
int Path_GetBaseNameNW(wchar_t *dest, int length, const wchar_t *path, int capacity);
char *Path_GetBaseNameAllocNA(int length, const char *path, int *outLength);
wchar_t *Path_GetBaseNameAllocNW(int length, const wchar_t *path, int *outLength);
// The directory part with its separator; the empty rule.
int Path_GetDirNA(char *dest, int length, const char *path, int capacity);
int Path_GetDirNW(wchar_t *dest, int length, const wchar_t *path, int capacity);
char *Path_GetDirAllocNA(int length, const char *path, int *outLength);
wchar_t *Path_GetDirAllocNW(int length, const wchar_t *path, int *outLength);
// The directory part of the operating system's full path; the empty rule.
int Path_GetFullDirA(char *dest, const char *path, int capacity);
int Path_GetFullDirW(wchar_t *dest, const wchar_t *path, int capacity);
char *Path_GetFullDirAllocA(const char *path, int *outLength);
wchar_t *Path_GetFullDirAllocW(const wchar_t *path, int *outLength);
// Index just after the last backslash, slash or colon, 0 when none.
int Path_GetDirLengthA(int length, const char *path);
int Path_GetDirLengthW(int length, const wchar_t *path);
// Length of the root: \\server (also \\a: up to its colon), C:, C:\ when
// two separators follow the colon, RES:; 0 for relative and rooted paths.
int Path_GetRootLengthA(const char *path);
int Path_GetRootLengthW(const wchar_t *path);
// Length of the prefix that holds the root and `count` components.
int Path_GetPrefixLengthA(const char *path, int count);
int Path_GetPrefixLengthW(const wchar_t *path, int count);
// Index of the first terminator, slash, colon or backslash.
int Path_GetFirstPartLengthA(const char *path);
int Path_GetFirstPartLengthW(const wchar_t *path);
int Path_EndsWithSeparatorA(const char *path, int length);
int Path_EndsWithSeparatorW(const wchar_t *path, int length);
// Upper-case drive letter of the path (of its full path when it does not
// start with one), -1 when there is none (a UNC path).
int Path_GetDriveLetterA(const char *path);
int Path_GetDriveLetterW(const wchar_t *path);
int Path_GetKindA(const char *path);
int Path_GetKindW(const wchar_t *path);
// 1-based index of the path's extension in a ';' list, compared without
// regard to case; 0 when absent.  Here a colon ends the extension search.
int Path_ExtensionInListA(const char *path, const char *list, int pathLength);
int Path_ExtensionInListW(const wchar_t *path, const wchar_t *list, int pathLength);
int Path_ExtensionMatchesA(const char *path, const char *list);

// --- Editing (the destination may be the source) -------------------------

// Appends a backslash unless the text ends in a separator; an empty text
// becomes "\".  The buffer must have room for two more characters.
int Path_AddSeparatorA(char *path, int length);
int Path_AddSeparatorW(wchar_t *path, int length);
int Path_AddSeparatorCharA(char separator, char *path, int length);
int Path_AddSeparatorCharW(wchar_t separator, wchar_t *path, int length);
// Removes one trailing separator.
int Path_StripSeparatorA(char *path, int length);
int Path_StripSeparatorW(wchar_t *path, int length);
// Target '/' or 0: backslashes become slashes; otherwise slashes become
// backslashes.
int Path_ConvertSeparatorsA(char *path, char target);
int Path_ConvertSeparatorsW(wchar_t *path, wchar_t target);
int Path_CopyConvertSeparatorsA(char *dest, const char *source, int capacity, char target);
int Path_CopyConvertSeparatorsW(wchar_t *dest, const wchar_t *source, int capacity, wchar_t target);
// Inserts a dot and the extension before the last dot of the name part
// (file.txt + bak = file.bak.txt); the unchanged rule.
int Path_InsertExtensionNA(int length, char *dest, const char *source, const char *extension,
                           int capacity);
int Path_InsertExtensionNW(int length, wchar_t *dest, const wchar_t *source,
                           const wchar_t *extension, int capacity);
// Replaces or adds the extension, an empty one removes it; the extension is
// cut to fit, the unchanged rule when not even its dot and one character fit.
int Path_ReplaceExtensionNA(int length, char *dest, const char *source, const char *extension,
                            int capacity);
int Path_ReplaceExtensionNW(int length, wchar_t *dest, const wchar_t *source,
                            const wchar_t *extension, int capacity);
// Replaces the name part; the name is cut to fit, the unchanged rule when
// the directory part alone fills the destination.
int Path_ReplaceFileNameNA(int length, char *dest, const char *source, const char *name,
                           int capacity, int nameLength);
int Path_ReplaceFileNameNW(int length, wchar_t *dest, const wchar_t *source, const wchar_t *name,
                           int capacity, int nameLength);
// Replaces the base name, keeping directory and extension; the unchanged rule.
int Path_ReplaceBaseNameNA(int length, char *dest, const char *source, const char *base,
                           int capacity, int baseLength);
int Path_ReplaceBaseNameNW(int length, wchar_t *dest, const wchar_t *source, const wchar_t *base,
                           int capacity, int baseLength);
// Replaces the directory part; the unchanged rule.
int Path_ReplaceDirNA(int length, char *dest, const char *source, const char *dir, int capacity,
                      int dirLength);
int Path_ReplaceDirNW(int length, wchar_t *dest, const wchar_t *source, const wchar_t *dir,
                      int capacity, int dirLength);
// Directory, one backslash, name; 0 and nothing written when it does not fit.
int Path_JoinA(int dirLength, char *dest, const char *dir, const char *name, int capacity);
int Path_JoinW(int dirLength, wchar_t *dest, const wchar_t *dir, const wchar_t *name,
               int capacity);
// Removes the last component: C:\a\b -> C:\a, C:\x -> C:\, C:x -> C:.
int Path_CutLastComponentA(int length, char *path);
int Path_CutLastComponentW(int length, wchar_t *path);

// --- Program file and directory ------------------------------------------

// Full path of the program file; 0 and an empty buffer on failure.
int Path_GetModuleFileA(char *buffer, int capacity);
int Path_GetModuleFileW(wchar_t *buffer, int capacity);
// The program's directory with its trailing separator.
int Path_ModuleDirectoryA(char *buffer, int capacity);
int Path_ModuleDirectoryW(wchar_t *buffer, int capacity);
