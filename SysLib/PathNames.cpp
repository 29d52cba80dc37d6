// Path names: the parts of a path as text.  Every function is written once
// as a template over the character type; the A and W functions at the end
// are its two instances.
#include "SysLib/PathNames.h"

#include "SysLib/PathText.h"

#include <string>

using namespace pathtext;

namespace {

// Position of the extension's dot, -1 when there is none.  The search runs
// backwards and stops at a separator (and, when asked, at a colon); a dot at
// the start of the text or right after a separator or colon is no extension.
template <typename C> int ExtensionDot(const C *path, int length, bool colonEnds)
{
    // For a.tar.gz the search stops at the dot before gz. With colonEnds false a colon is passed
    // over, so f.txt:s has the extension txt:s; with true it has none.
    for (int i = length - 1; i >= 0; --i) {
        C c = path[i];
        if (IsSep(c) || (colonEnds && c == ':'))
            return -1;
        // The first dot met settles the answer: one that starts the name gives -1 at once, and the
        // search does not go on into the folders.
        if (c == '.')
            return i == 0 || IsSepOrColon(path[i - 1]) ? -1 : i;
    }
    return -1;
}

// The extension text with one leading '*' and then one leading '.' skipped.
template <typename C> const C *SkipExtensionLead(const C *ext)
{
    // The forms *.txt, .txt and txt all lead to txt, and a lone * leads to empty text.
    if (*ext == '*')
        ++ext;
    if (*ext == '.')
        ++ext;
    return ext;
}

template <typename C> C *HeapCopy(const C *text, int n, int *outLength)
{
    // The block comes from the process heap and passes to the caller, who releases it with
    // HeapFree on that heap. The extra character is for the terminator, as the source may be
    // counted text without one.
    C *copy = static_cast<C *>(HeapAlloc(GetProcessHeap(), 0, (n + 1) * sizeof(C)));
    if (copy) {
        std::memcpy(copy, text, n * sizeof(C));
        copy[n] = 0;
    }
    // Length 0 can mean a failed allocation or empty text; only the returned pointer tells them
    // apart.
    if (outLength)
        *outLength = copy ? n : 0;
    return copy;
}

// Writes an edited path that is known to fit; building it in a separate
// string first makes every overlap of source, inserted text and destination
// safe.
template <typename C> int Emit(C *dest, const std::basic_string<C> &result)
{
    // Does no check of capacity, so each caller has to make sure of room for the text and its
    // terminator before coming here.
    std::memcpy(dest, result.data(), result.size() * sizeof(C));
    dest[result.size()] = 0;
    return int(result.size());
}

template <typename C> const C *FindExtension(int length, const C *path, int *extLength)
{
    int n = Bounded(path, length);
    int dot = ExtensionDot(path, n, false);
    if (extLength)
        *extLength = dot < 0 ? 0 : n - dot - 1;
    // Without an extension the result points at the end of the path rather than being null. A path
    // ending in a dot gives the same pointer and length 0, so the two cases cannot be told apart
    // here.
    return dot < 0 ? path + n : path + dot + 1;
}

template <typename C> int GetExtension(C *dest, int length, const C *path, int capacity)
{
    int extLength;
    const C *ext = FindExtension(length, path, &extLength);
    return CopyOrEmpty(dest, capacity, ext, extLength);
}

template <typename C> const C *FindFileName(int length, const C *path, int *nameLength)
{
    int n = Bounded(path, length);
    int start = NameStart(path, n);
    if (nameLength)
        *nameLength = n - start;
    // The result points into the caller's path and lives only as long as that does. For counted
    // text the name may have no terminator, which is why its length is handed out too.
    return path + start;
}

template <typename C> int GetFileName(C *dest, int length, const C *path, int capacity)
{
    int nameLength;
    const C *name = FindFileName(length, path, &nameLength);
    return CopyOrEmpty(dest, capacity, name, nameLength);
}

// Start and length of the base name.
template <typename C> int BaseName(int length, const C *path, int *start)
{
    int n = Bounded(path, length);
    *start = NameStart(path, n);
    // The colon does not stop this search, so the dot found may lie before the start of the name;
    // the test below then takes the whole name, as it does for -1.
    int dot = ExtensionDot(path, n, false);
    // In C:\d\a.tar.gz the name starts at 5 and the dot is at 10, so the base name is the 5
    // characters a.tar.
    return (dot >= *start ? dot : n) - *start;
}

template <typename C> int GetBaseName(C *dest, int length, const C *path, int capacity)
{
    int start;
    int n = BaseName(length, path, &start);
    return CopyOrEmpty(dest, capacity, path + start, n);
}

template <typename C> C *GetBaseNameAlloc(int length, const C *path, int *outLength)
{
    int start;
    int n = BaseName(length, path, &start);
    // The caller owns the copy, on the terms of HeapCopy.
    return HeapCopy(path + start, n, outLength);
}

template <typename C> int GetDir(C *dest, int length, const C *path, int capacity)
{
    // The directory is whatever stands before the name, with its closing separator, so a name can
    // be appended to it directly.
    return CopyOrEmpty(dest, capacity, path, NameStart(path, Bounded(path, length)));
}

template <typename C> C *GetDirAlloc(int length, const C *path, int *outLength)
{
    return HeapCopy(path, NameStart(path, Bounded(path, length)), outLength);
}

template <typename C> int GetFullDir(C *dest, const C *path, int capacity)
{
    C full[MAX_PATH];
    // When no full path can be had n is 0, so nothing of the unfilled buffer is used and the
    // directory comes out empty.
    int n = FullPathFitting(path, full);
    return CopyOrEmpty(dest, capacity, full, NameStart(full, n));
}

template <typename C> C *GetFullDirAlloc(const C *path, int *outLength)
{
    C full[MAX_PATH];
    int n = FullPathFitting(path, full);
    // A failed full path gives an allocated empty string here, while null means that the
    // allocation failed.
    return HeapCopy(full, NameStart(full, n), outLength);
}

template <typename C> int GetRootLength(const C *path)
{
    // The root of \\server\share is \\server, length 8: the share is not part of it. A colon met
    // before the next separator ends the root at once and is included.
    if (IsSep(path[0]) && IsSep(path[1])) {
        int i = 2;
        for (; path[i] && !IsSep(path[i]); ++i)
            if (path[i] == ':')
                return i + 1;
        return i;
    }
    for (int i = 0;; ++i) {
        C c = path[i];
        if (!c || IsSep(c))
            return 0;
        if (c == ':')
            return IsSep(path[i + 1]) && IsSep(path[i + 2]) ? i + 2 : i + 1;
    }
}

template <typename C> int GetPrefixLength(const C *path, int count)
{
    if (count <= 0)
        return 0;
    int pos = GetRootLength(path);
    // A root counts as the first component. A leading separator without a root, as in \a\b, is
    // stepped over below but not counted.
    int done = pos > 0 ? 1 : 0;
    if (IsSep(path[pos]))
        ++pos;
    while (done < count && path[pos]) {
        if (IsSep(path[pos]))
            ++done;
        ++pos;
    }
    return pos;
}

template <typename C> int GetFirstPartLength(const C *path)
{
    int i = 0;
    // Stops before the separator or colon, so C:\x gives 1 and a path that begins with a separator
    // gives 0.
    while (path[i] && !IsSepOrColon(path[i]))
        ++i;
    return i;
}

template <typename C> int EndsWithSeparator(const C *path, int length)
{
    int n = Bounded(path, length);
    // The test on n comes first because an empty path has no last character to read.
    return n > 0 && IsSep(path[n - 1]) ? 1 : 0;
}

template <typename C> int GetDriveLetter(const C *path)
{
    C full[MAX_PATH];
    const C *text = path;
    // A path that names its drive is used as it stands; otherwise the full path is made to learn
    // which drive applies. Testing path[0] first keeps an empty text from being read past its
    // terminator.
    if (!(path[0] && path[1] == ':')) {
        if (!FullPathFitting(path, full))
            return -1;
        text = full;
    }
    // A full path of the form \\server\share has no letter here and gives -1. Otherwise the result
    // is the code of the capital, 67 for c:\x.
    C letter = ToUpper(text[0]);
    return letter >= 'A' && letter <= 'Z' ? int(letter) : -1;
}

template <typename C> int GetKind(const C *path)
{
    // Has to come first: once path[0] is known to be non-zero, path[1] can be read, at worst as
    // the terminator.
    if (!path[0])
        return PATH_KIND_RELATIVE;
    if (path[1] == ':') {
        C letter = ToUpper(path[0]);
        if (letter < 'A' || letter > 'Z')
            return PATH_KIND_RELATIVE;
        // C:\x is absolute, while C:x and a bare C: depend on the current directory of that drive.
        return IsSep(path[2]) ? PATH_KIND_DRIVE_ABSOLUTE : PATH_KIND_DRIVE_RELATIVE;
    }
    if (!IsSep(path[0]))
        return PATH_KIND_RELATIVE;
    // Two leading separators, of either sort, are enough for UNC; a single one gives a path rooted
    // on the current drive.
    return IsSep(path[1]) ? PATH_KIND_UNC : PATH_KIND_ROOTED;
}

template <typename C> int ExtensionInList(const C *path, const C *list, int pathLength)
{
    if (!list)
        return 0;
    int n = Bounded(path, pathLength);
    // Here a colon ends the search, unlike in FindExtension, so f.txt:s counts as having no
    // extension.
    int dot = ExtensionDot(path, n, true);
    const C *ext = dot < 0 ? path + n : path + dot + 1;
    int extLength = dot < 0 ? 0 : n - dot - 1;
    // Entries are numbered from 1 so that 0 can mean no match: a.doc in txt;doc gives 2. Entries
    // are written without a dot, since the extension compared has none.
    for (int index = 1;; ++index) {
        int entry = 0;
        while (list[entry] && list[entry] != ';')
            ++entry;
        // Equal lengths are required first, or htm would match the start of html. An empty entry,
        // such as the one behind the last semicolon of txt;, matches a path without an extension.
        if (entry == extLength && CompareNoCase(list, ext, size_t(entry)) == 0)
            return index;
        // The last entry ends at the terminator, and stepping over that would leave the list.
        if (!list[entry])
            return 0;
        list += entry + 1;
    }
}

template <typename C> int AddSeparatorChar(C separator, C *path, int length)
{
    int n = Bounded(path, length);
    if (n > 0 && IsSep(path[n - 1]))
        return n;
    // There is no capacity to check: the buffer must hold the separator and a terminator beyond
    // the present length. An empty path becomes a lone separator, while a path ending in either
    // sort is left untouched.
    path[n] = separator;
    path[n + 1] = 0;
    return n + 1;
}

template <typename C> int StripSeparator(C *path, int length)
{
    int n = Bounded(path, length);
    if (n > 0 && IsSep(path[n - 1]))
        path[--n] = 0;
    return n;
}

template <typename C> void SeparatorPair(C target, C *from, C *to)
{
    // Target 0 means slashes, as / does; any other value selects backslashes.
    bool toSlash = target == '/' || target == 0;
    *from = toSlash ? C('\\') : C('/');
    *to = toSlash ? C('/') : C('\\');
}

template <typename C> int ConvertSeparators(C *path, C target)
{
    if (!path)
        return 0;
    C from, to;
    SeparatorPair(target, &from, &to);
    int i = 0;
    // One character replaces one, so the length stays the same and the work can be done in place.
    for (; path[i]; ++i)
        if (path[i] == from)
            path[i] = to;
    return i;
}

template <typename C> int CopyConvertSeparators(C *dest, const C *source, int capacity, C target)
{
    if (!dest || capacity < 1)
        return 0;
    C from, to;
    SeparatorPair(target, &from, &to);
    int i = 0;
    // Text that is too long is cut without a sign: a\b\c with capacity 4 gives a/b and returns 3.
    // A null source gives empty text.
    for (; source && source[i] && i < capacity - 1; ++i)
        dest[i] = source[i] == from ? to : source[i];
    dest[i] = 0;
    return i;
}

template <typename C>
int InsertExtension(int length, C *dest, const C *source, const C *extension, int capacity)
{
    int n = Bounded(source, length);
    const C *ext = SkipExtensionLead(extension);
    int extLength = TextLength(ext);
    // The added 1 is the dot and the last place is kept for the terminator. An extension that does
    // not fit is not shortened; the source is copied unedited instead, cut where needed.
    if (n + extLength + 1 > capacity - 1)
        return CopyCut(dest, capacity, source, n);
    // Here a dot at the start of the name part counts: .profile + x gives
    // .x.profile.
    int at = n;
    // ExtensionDot cannot serve here because it rejects a dot at the start of the name. With a dot
    // found, a.txt and bak give a.bak.txt; without one the extension goes at the end.
    for (int i = n - 1; i >= 0 && !IsSepOrColon(source[i]); --i)
        if (source[i] == '.') {
            at = i;
            break;
        }
    std::basic_string<C> result(source, at);
    result += C('.');
    result.append(ext, extLength);
    result.append(source + at, n - at);
    return Emit(dest, result);
}

template <typename C>
int ReplaceExtension(int length, C *dest, const C *source, const C *extension, int capacity)
{
    int n = Bounded(source, length);
    const C *ext = SkipExtensionLead(extension);
    int dot = ExtensionDot(source, n, false);
    int stem = dot < 0 ? n : dot;
    // The stem must leave room for the dot and at least one more character; otherwise the source
    // is copied unedited, even when the extension is only to be removed.
    if (stem + 1 >= capacity - 1)
        return CopyCut(dest, capacity, source, n);
    std::basic_string<C> result(source, stem);
    // An empty extension removes the old one together with its dot, so a.txt becomes a.
    if (*ext) {
        result += C('.');
        // Unlike InsertExtension, this shortens the extension to fit: a.txt with backup and
        // capacity 6 leaves room for 3 and gives a.bac.
        int room = capacity - 1 - int(result.size());
        result.append(ext, Bounded(ext, room));
    }
    return Emit(dest, result);
}

template <typename C>
int ReplaceFileName(int length, C *dest, const C *source, const C *name, int capacity,
                    int nameLength)
{
    int n = Bounded(source, length);
    int dir = NameStart(source, n);
    // With no room for even one character of the name, the source is copied instead of a bare
    // directory.
    if (dir >= capacity - 1)
        return CopyCut(dest, capacity, source, n);
    int room = capacity - 1 - dir;
    int take = Bounded(name, nameLength);
    std::basic_string<C> result(source, dir);
    // A name that is too long is cut to the room left. A name of length 0 leaves the directory
    // alone, which ModuleDirectory relies on.
    result.append(name, take < room ? take : room);
    return Emit(dest, result);
}

template <typename C>
int ReplaceBaseName(int length, C *dest, const C *source, const C *base, int capacity,
                    int baseLength)
{
    int n = Bounded(source, length);
    // The first dot met going backwards is the extension dot, also at the
    // start of the name part (C:\d\.txt keeps .txt).
    int start = 0, dot = n;
    for (int i = n - 1; i >= 0; --i) {
        if (IsSepOrColon(source[i])) {
            start = i + 1;
            break;
        }
        // While dot equals n none has been found, so dots further left are ignored: a.tar.gz with
        // the base b gives b.gz.
        if (source[i] == '.' && dot == n)
            dot = i;
    }
    int baseCount = Bounded(base, baseLength);
    // For C:\d\a.txt with the base b this is 5 + 1 + 4 = 10, so a capacity of 11 is enough. The
    // new base is never shortened; the source is copied when the sum is too large.
    if (start + baseCount + (n - dot) > capacity - 1)
        return CopyCut(dest, capacity, source, n);
    std::basic_string<C> result(source, start);
    result.append(base, baseCount);
    result.append(source + dot, n - dot);
    return Emit(dest, result);
}

template <typename C>
int ReplaceDir(int length, C *dest, const C *source, const C *dir, int capacity, int dirLength)
{
    int n = Bounded(source, length);
    int name = NameStart(source, n);
    int dirCount = Bounded(dir, dirLength);
    // An empty directory gets a separator too, so a.txt becomes \a.txt, and D: gives D:\a.txt.
    bool addSep = dirCount == 0 || !IsSep(dir[dirCount - 1]);
    if (dirCount + (addSep ? 1 : 0) + (n - name) > capacity - 1)
        return CopyCut(dest, capacity, source, n);
    std::basic_string<C> result(dir, dirCount);
    if (addSep)
        result += C('\\');
    // The name is taken over with its extension; when the whole does not fit, the branch above has
    // already copied the source.
    result.append(source + name, n - name);
    return Emit(dest, result);
}

template <typename C> int Join(int dirLength, C *dest, const C *dir, const C *name, int capacity)
{
    int dirCount = Bounded(dir, dirLength);
    if (dirCount > 0 && IsSep(dir[dirCount - 1]))
        --dirCount;
    if (IsSep(name[0]))
        ++name;
    int nameCount = TextLength(name);
    // Returns 0 and leaves dest unwritten, where the replacing functions would copy their source;
    // callers have to check the result before they use dest.
    if (capacity < 2 || dirCount + 1 + nameCount > capacity - 1)
        return 0;
    std::basic_string<C> result(dir, dirCount);
    result += C('\\');
    result.append(name, nameCount);
    return Emit(dest, result);
}

template <typename C> int CutLastComponent(int length, C *path)
{
    int n = Bounded(path, length);
    int p = n - 1;
    while (p >= 0 && !IsSepOrColon(path[p]))
        --p;
    int end;
    if (p < 0)
        end = 0;
    else if (path[p] != ':' && p > 0 && !IsSepOrColon(path[p - 1]))
        end = p;  // the separator goes with the component
    else
        end = p + 1;  // a root's separator, or a drive's colon, stays
    path[end] = 0;
    return end;
}

template <typename C> int GetModuleFile(C *buffer, int capacity)
{
    // Even empty text needs one place for its terminator, so nothing is written below that.
    if (capacity < 1)
        return 0;
    DWORD n = ModuleFile(buffer, DWORD(capacity));
    // A name that fills the whole buffer was cut: that is no path either.
    if (n == 0 || n >= DWORD(capacity)) {
        buffer[0] = 0;
        return 0;
    }
    return int(n);
}

template <typename C> int ModuleDirectory(C *buffer, int capacity)
{
    static const C empty[1] = {0};
    int n = GetModuleFile(buffer, capacity);
    // The buffer is source and destination at once, which works because the result is built in a
    // separate string before it is written back. The directory keeps its closing separator, and a
    // failed lookup returns 0 with the buffer already empty.
    return n ? ReplaceFileName(n, buffer, buffer, empty, capacity, 0) : 0;
}

} // namespace

// --- The 8-bit and UTF-16 instances ---------------------------------------

const char *Path_FindExtensionNA(int length, const char *path, int *extLength)
{
    return FindExtension(length, path, extLength);
}
const wchar_t *Path_FindExtensionNW(int length, const wchar_t *path, int *extLength)
{
    return FindExtension(length, path, extLength);
}
int Path_GetExtensionNA(char *dest, int length, const char *path, int capacity)
{
    return GetExtension(dest, length, path, capacity);
}
int Path_GetExtensionNW(wchar_t *dest, int length, const wchar_t *path, int capacity)
{
    return GetExtension(dest, length, path, capacity);
}
int Path_GetExtensionA(char *dest, const char *path, int capacity)
{
    // The -1 stands for a path whose length is not given and which must therefore be terminated.
    return GetExtension(dest, -1, path, capacity);
}
const char *Path_FindFileNameNA(int length, const char *path, int *nameLength)
{
    return FindFileName(length, path, nameLength);
}
const wchar_t *Path_FindFileNameNW(int length, const wchar_t *path, int *nameLength)
{
    return FindFileName(length, path, nameLength);
}
int Path_GetFileNameNA(char *dest, int length, const char *path, int capacity)
{
    return GetFileName(dest, length, path, capacity);
}
int Path_GetFileNameNW(wchar_t *dest, int length, const wchar_t *path, int capacity)
{
    return GetFileName(dest, length, path, capacity);
}
int Path_GetBaseNameNA(char *dest, int length, const char *path, int capacity)
{
    return GetBaseName(dest, length, path, capacity);
}
int Path_GetBaseNameNW(wchar_t *dest, int length, const wchar_t *path, int capacity)
{
    return GetBaseName(dest, length, path, capacity);
}
// The returned block belongs to the caller, and a failed allocation gives null.
char *Path_GetBaseNameAllocNA(int length, const char *path, int *outLength)
{
    return GetBaseNameAlloc(length, path, outLength);
}
wchar_t *Path_GetBaseNameAllocNW(int length, const wchar_t *path, int *outLength)
{
    return GetBaseNameAlloc(length, path, outLength);
}
int Path_GetDirNA(char *dest, int length, const char *path, int capacity)
{
    return GetDir(dest, length, path, capacity);
}
int Path_GetDirNW(wchar_t *dest, int length, const wchar_t *path, int capacity)
{
    return GetDir(dest, length, path, capacity);
}
char *Path_GetDirAllocNA(int length, const char *path, int *outLength)
{
    return GetDirAlloc(length, path, outLength);
}
wchar_t *Path_GetDirAllocNW(int length, const wchar_t *path, int *outLength)
{
    return GetDirAlloc(length, path, outLength);
}
int Path_GetFullDirA(char *dest, const char *path, int capacity)
{
    return GetFullDir(dest, path, capacity);
}
int Path_GetFullDirW(wchar_t *dest, const wchar_t *path, int capacity)
{
    return GetFullDir(dest, path, capacity);
}
char *Path_GetFullDirAllocA(const char *path, int *outLength)
{
    return GetFullDirAlloc(path, outLength);
}
wchar_t *Path_GetFullDirAllocW(const wchar_t *path, int *outLength)
{
    return GetFullDirAlloc(path, outLength);
}
// Gives the length that the directory functions copy, without needing a buffer.
int Path_GetDirLengthA(int length, const char *path)
{
    return NameStart(path, Bounded(path, length));
}
int Path_GetDirLengthW(int length, const wchar_t *path)
{
    return NameStart(path, Bounded(path, length));
}
int Path_GetRootLengthA(const char *path) { return GetRootLength(path); }
int Path_GetRootLengthW(const wchar_t *path) { return GetRootLength(path); }
int Path_GetPrefixLengthA(const char *path, int count) { return GetPrefixLength(path, count); }
int Path_GetPrefixLengthW(const wchar_t *path, int count) { return GetPrefixLength(path, count); }
int Path_GetFirstPartLengthA(const char *path) { return GetFirstPartLength(path); }
int Path_GetFirstPartLengthW(const wchar_t *path) { return GetFirstPartLength(path); }
int Path_EndsWithSeparatorA(const char *path, int length) { return EndsWithSeparator(path, length); }
int Path_EndsWithSeparatorW(const wchar_t *path, int length)
{
    return EndsWithSeparator(path, length);
}
int Path_GetDriveLetterA(const char *path) { return GetDriveLetter(path); }
int Path_GetDriveLetterW(const wchar_t *path) { return GetDriveLetter(path); }
int Path_GetKindA(const char *path) { return GetKind(path); }
int Path_GetKindW(const wchar_t *path) { return GetKind(path); }
int Path_ExtensionInListA(const char *path, const char *list, int pathLength)
{
    return ExtensionInList(path, list, pathLength);
}
int Path_ExtensionInListW(const wchar_t *path, const wchar_t *list, int pathLength)
{
    return ExtensionInList(path, list, pathLength);
}
// Returns the position in the list, not just 1, so callers should test for non-zero.
int Path_ExtensionMatchesA(const char *path, const char *list)
{
    return ExtensionInList(path, list, -1);
}

int Path_AddSeparatorA(char *path, int length) { return AddSeparatorChar('\\', path, length); }
// The separator needs the wide literal, since the template deduces one character type from both
// the separator and the path.
int Path_AddSeparatorW(wchar_t *path, int length) { return AddSeparatorChar(L'\\', path, length); }
int Path_AddSeparatorCharA(char separator, char *path, int length)
{
    return AddSeparatorChar(separator, path, length);
}
int Path_AddSeparatorCharW(wchar_t separator, wchar_t *path, int length)
{
    return AddSeparatorChar(separator, path, length);
}
int Path_StripSeparatorA(char *path, int length) { return StripSeparator(path, length); }
int Path_StripSeparatorW(wchar_t *path, int length) { return StripSeparator(path, length); }
int Path_ConvertSeparatorsA(char *path, char target) { return ConvertSeparators(path, target); }
int Path_ConvertSeparatorsW(wchar_t *path, wchar_t target) { return ConvertSeparators(path, target); }
int Path_CopyConvertSeparatorsA(char *dest, const char *source, int capacity, char target)
{
    return CopyConvertSeparators(dest, source, capacity, target);
}
int Path_CopyConvertSeparatorsW(wchar_t *dest, const wchar_t *source, int capacity, wchar_t target)
{
    return CopyConvertSeparators(dest, source, capacity, target);
}
// The length applies to the source alone; the extension is measured by its terminator.
int Path_InsertExtensionNA(int length, char *dest, const char *source, const char *extension,
                           int capacity)
{
    return InsertExtension(length, dest, source, extension, capacity);
}
int Path_InsertExtensionNW(int length, wchar_t *dest, const wchar_t *source,
                           const wchar_t *extension, int capacity)
{
    return InsertExtension(length, dest, source, extension, capacity);
}
int Path_ReplaceExtensionNA(int length, char *dest, const char *source, const char *extension,
                            int capacity)
{
    return ReplaceExtension(length, dest, source, extension, capacity);
}
int Path_ReplaceExtensionNW(int length, wchar_t *dest, const wchar_t *source,
                            const wchar_t *extension, int capacity)
{
    return ReplaceExtension(length, dest, source, extension, capacity);
}
// Both texts may be counted here: length bounds the source and nameLength the new name.
int Path_ReplaceFileNameNA(int length, char *dest, const char *source, const char *name,
                           int capacity, int nameLength)
{
    return ReplaceFileName(length, dest, source, name, capacity, nameLength);
}
int Path_ReplaceFileNameNW(int length, wchar_t *dest, const wchar_t *source, const wchar_t *name,
                           int capacity, int nameLength)
{
    return ReplaceFileName(length, dest, source, name, capacity, nameLength);
}
int Path_ReplaceBaseNameNA(int length, char *dest, const char *source, const char *base,
                           int capacity, int baseLength)
{
    return ReplaceBaseName(length, dest, source, base, capacity, baseLength);
}
int Path_ReplaceBaseNameNW(int length, wchar_t *dest, const wchar_t *source, const wchar_t *base,
                           int capacity, int baseLength)
{
    return ReplaceBaseName(length, dest, source, base, capacity, baseLength);
}
int Path_ReplaceDirNA(int length, char *dest, const char *source, const char *dir, int capacity,
                      int dirLength)
{
    return ReplaceDir(length, dest, source, dir, capacity, dirLength);
}
int Path_ReplaceDirNW(int length, wchar_t *dest, const wchar_t *source, const wchar_t *dir,
                      int capacity, int dirLength)
{
    return ReplaceDir(length, dest, source, dir, capacity, dirLength);
}
// Only the directory may be counted text; the name has to be terminated.
int Path_JoinA(int dirLength, char *dest, const char *dir, const char *name, int capacity)
{
    return Join(dirLength, dest, dir, name, capacity);
}
int Path_JoinW(int dirLength, wchar_t *dest, const wchar_t *dir, const wchar_t *name, int capacity)
{
    return Join(dirLength, dest, dir, name, capacity);
}
// Works in place by writing a terminator at the cut, so the path must be in writable memory.
int Path_CutLastComponentA(int length, char *path) { return CutLastComponent(length, path); }
int Path_CutLastComponentW(int length, wchar_t *path) { return CutLastComponent(length, path); }

int Path_GetModuleFileA(char *buffer, int capacity) { return GetModuleFile(buffer, capacity); }
int Path_GetModuleFileW(wchar_t *buffer, int capacity) { return GetModuleFile(buffer, capacity); }
// The capacity must hold the whole module path, not only its directory, because the full name is
// fetched into the buffer first.
int Path_ModuleDirectoryA(char *buffer, int capacity) { return ModuleDirectory(buffer, capacity); }
int Path_ModuleDirectoryW(wchar_t *buffer, int capacity) { return ModuleDirectory(buffer, capacity); }
