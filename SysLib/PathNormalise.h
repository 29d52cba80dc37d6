// Path normalisation ("." and ".." below the root), joining a base with a
// relative path, and relative paths between a base folder and a target.
// The conventions of SysLib/PathNames.h hold.  Every function returns the
// length of its result, or -1 with an empty destination when it does not
// fit in capacity - 1 characters.
#pragma once

#include <windows.h>

// The root is kept; ".." never climbs above a drive's root or a share
// (\\server\share).  The destination may be the source.
int Path_NormaliseA(char *dest, const char *source, int capacity);
int Path_NormaliseW(wchar_t *dest, const wchar_t *source, int capacity);
int Path_NormaliseNA(char *dest, const char *source, int capacity, int sourceLength);
int Path_NormaliseNW(wchar_t *dest, const wchar_t *source, int capacity, int sourceLength);
// The base followed by the relative path with one separator between them,
// normalised; a relative path with a root of its own stands alone.
int Path_JoinNormaliseNA(char *dest, const char *base, int capacity, int baseLength,
                         const char *relative, int relativeLength);
int Path_JoinNormaliseNW(wchar_t *dest, const wchar_t *base, int capacity, int baseLength,
                         const wchar_t *relative, int relativeLength);

// The target relative to the base folder, with at least `minimum` leading
// components in common (else -1).  A target on another drive or share is
// returned as it stands.
int Path_MakeRelativeA(char *dest, const char *base, const char *target, int capacity, int minimum);
int Path_MakeRelativeW(wchar_t *dest, const wchar_t *base, const wchar_t *target, int capacity,
                       int minimum);
// The relative path resolved against the base folder and normalised; a
// path starting with a separator is rooted at the base's first `keep`
// components, and ".." never removes the first max(keep, 1) of them.  A
// path with a prefix (C:, RES:) stands alone, only normalised, when it is a
// drive with its root, when one character and a separator follow the colon
// (C:x\y) or when the base has another prefix; with the base's own prefix
// the prefix is dropped and the rest resolved (C:xy under C:\a is C:\a\xy).
int Path_ResolveA(char *dest, const char *base, const char *relative, int capacity, int keep);
int Path_ResolveW(wchar_t *dest, const wchar_t *base, const wchar_t *relative, int capacity,
                  int keep);
