// Path normalisation, joining and relative paths, written once as templates
// over the character type.
#include "SysLib/PathNormalise.h"

#include "SysLib/PathText.h"

#include <string>
#include <vector>

using namespace pathtext;

namespace {

template <typename C> using Text = std::basic_string<C>;

template <typename C> int RootLength(const Text<C> &t)
{
    if (t.size() >= 2 && IsSep(t[0]) && IsSep(t[1])) {
        // \\server\share: the share belongs to the root, so that ".." cannot
        // turn a path on one share into a path on another.
        size_t r = 2;
        while (r < t.size() && !IsSep(t[r]))
            ++r;
        if (r < t.size()) {
            size_t s = r + 1;
            while (s < t.size() && !IsSep(t[s]))
                ++s;
            if (s > r + 1)
                r = s;
        }
        return int(r);
    }
    for (size_t i = 0; i < t.size(); ++i) {
        if (IsSep(t[i]))
            return 0;
        if (t[i] == ':')
            return i + 2 < t.size() && IsSep(t[i + 1]) && IsSep(t[i + 2]) ? int(i) + 2 : int(i) + 1;
    }
    return 0;
}

// Processes the components of `t` (length `n`) onto the output `o` that
// follows a root of `rootLength` characters.  Returns false when the output
// would pass capacity - 1.
template <typename C> bool Process(Text<C> &o, int rootLength, const C *t, int n, int capacity)
{
    const int limit = capacity - 1 - rootLength;
    for (int pos = 0; pos < n;) {
        int end = pos;
        while (end < n && !IsSep(t[end]))
            ++end;
        bool hasSep = end < n;
        C sep = hasSep ? t[end] : C(0);
        int length = end - pos;
        bool dot = length == 1 && t[pos] == '.';
        bool dotdot = length == 2 && t[pos] == '.' && t[pos + 1] == '.';
        int size = int(o.size());
        if (dot) {
            if (!hasSep) {
                if (size >= 2) {
                    o.pop_back();
                    return true;
                }
                o += C('.');
            }
        } else if (dotdot && size >= 2 && !IsSepOrColon(o[size - 2])) {
            int k = size - 2;
            while (k >= 0 && !IsSepOrColon(o[k]))
                --k;
            bool prevDotDot = size - 2 - k == 2 && o[k + 1] == '.' && o[k + 2] == '.';
            bool leadingDot = k == -1 && size == 2 && o[0] == '.';
            if (prevDotDot || leadingDot) {
                o += C('.');
                o += C('.');
                if (hasSep)
                    o += sep;
            } else if (!hasSep) {
                if (k == -1)
                    o.clear();
                else if (k == 0)
                    o.resize(1), o += C('.');
                else
                    o.resize(size_t(k));
            } else if (k == -1) {
                o.assign(1, C('.'));
                o += sep;
            } else {
                o.resize(size_t(k) + 1);
            }
        } else {
            o.append(t + pos, size_t(length));
            if (hasSep)
                o += sep;
        }
        if (int(o.size()) > limit)
            return false;
        pos = hasSep ? end + 1 : end;
    }
    return true;
}

template <typename C> int Fail(C *dest, int capacity)
{
    if (capacity >= 1)
        dest[0] = 0;
    return -1;
}

template <typename C> int Emit(C *dest, int capacity, const Text<C> &result)
{
    if (int(result.size()) > capacity - 1)
        return Fail(dest, capacity);
    std::memcpy(dest, result.data(), result.size() * sizeof(C));
    dest[result.size()] = 0;
    return int(result.size());
}

// The components of `in` after its first `root` characters processed onto
// `o`; false when root and output do not fit.
template <typename C> bool ProcessAfter(const Text<C> &in, int root, int capacity, Text<C> &o)
{
    return capacity > 1 && root <= capacity - 1 &&
           Process(o, root, in.c_str() + root, int(in.size()) - root, capacity);
}

// `in` kept up to `root` and normalised after it.
template <typename C> int NormaliseFrom(C *dest, const Text<C> &in, int root, int capacity)
{
    Text<C> o;
    if (!ProcessAfter(in, root, capacity, o))
        return Fail(dest, capacity);
    return Emit(dest, capacity, in.substr(0, size_t(root)) + o);
}

template <typename C> int NormaliseText(C *dest, const Text<C> &in, int capacity)
{
    return NormaliseFrom(dest, in, RootLength(in), capacity);
}

template <typename C> int Normalise(C *dest, const C *source, int capacity, int length)
{
    return NormaliseText(dest, Text<C>(source, size_t(Bounded(source, length))), capacity);
}

template <typename C> bool HasOwnRoot(const Text<C> &t)
{
    return (t.size() >= 2 && IsSep(t[0]) && IsSep(t[1])) || RootLength(t) > 0;
}

template <typename C>
int JoinNormalise(C *dest, const C *base, int capacity, int baseLength, const C *relative,
                  int relativeLength)
{
    Text<C> b(base, size_t(Bounded(base, baseLength)));
    Text<C> r(relative, size_t(Bounded(relative, relativeLength)));
    if (HasOwnRoot(r))
        return NormaliseText(dest, r, capacity);
    int root = RootLength(b);
    Text<C> o;
    if (!ProcessAfter(b, root, capacity, o))
        return Fail(dest, capacity);
    Text<C> sofar = b.substr(0, size_t(root)) + o;
    size_t skip = 0;
    if (!sofar.empty() && IsSep(sofar.back())) {
        if (!r.empty() && IsSep(r[0]))
            skip = 1;
    } else if (r.empty() || !IsSep(r[0])) {
        o += C('\\');
    }
    if (!Process(o, root, r.c_str() + skip, int(r.size() - skip), capacity))
        return Fail(dest, capacity);
    return Emit(dest, capacity, b.substr(0, size_t(root)) + o);
}

// --- Relative paths ---------------------------------------------------------

// A path cut into components: the leading separators are counted, and on a
// UNC path the server and the share form the first component together.
template <typename C> struct Components {
    int lead = 0;
    std::vector<int> start, end; // each component's extent
    explicit Components(const Text<C> &t)
    {
        int n = int(t.size());
        while (lead < n && lead < 2 && IsSep(t[lead]))
            ++lead;
        for (int i = lead; i < n;) {
            int s = i;
            while (i < n && !IsSep(t[i]))
                ++i;
            if (lead == 2 && start.empty() && i < n) {
                // \\server\share as one component
                ++i;
                while (i < n && !IsSep(t[i]))
                    ++i;
            }
            start.push_back(s);
            end.push_back(i);
            if (i < n)
                ++i; // the separator; a trailing one ends the list
        }
    }
    int Count() const { return int(start.size()); }
};

template <typename C> bool SameComponent(const Text<C> &a, int sa, int ea, const Text<C> &b, int sb, int eb)
{
    return ea - sa == eb - sb && CompareNoCase(a.c_str() + sa, b.c_str() + sb, size_t(ea - sa)) == 0;
}

template <typename C> bool IsDriveOrShare(const Text<C> &t, const Components<C> &c)
{
    return c.lead == 2 || (c.Count() > 0 && c.end[0] - c.start[0] == 2 && t[1] == ':');
}

template <typename C>
int MakeRelative(C *dest, const C *basePath, const C *targetPath, int capacity, int minimum)
{
    if (capacity <= 0)
        return -1;
    Text<C> base(basePath), target(targetPath);
    Components<C> b(base), t(target);
    if ((b.lead >= 1 && t.lead < 1) || (b.lead == 2 && (t.lead < 2 || b.Count() == 0 || t.Count() == 0)))
        return Fail(dest, capacity);
    int common = 0;
    while (common < b.Count() && common < t.Count() &&
           SameComponent(base, b.start[common], b.end[common], target, t.start[common], t.end[common])) {
        // A drive counts only when a separator follows it in both.
        if (common == 0 && base[b.end[0] - 1] == ':' &&
            (b.end[0] >= int(base.size()) || t.end[0] >= int(target.size())))
            break;
        ++common;
    }
    if (common < minimum)
        return Fail(dest, capacity);
    // Another drive or share: no relative path leads there.
    if (common == 0 && IsDriveOrShare(base, b) && IsDriveOrShare(target, t))
        return Emit(dest, capacity, target);

    C sep = '\\';
    if (common > 0 && b.end[common - 1] < int(base.size()))
        sep = base[b.end[common - 1]];
    Text<C> result;
    for (int i = common; i < b.Count(); ++i) {
        if (i > common)
            result += base[b.start[i] - 1];
        result += C('.');
        result += C('.');
    }
    int restAt = common == 0 ? t.lead : t.end[common - 1] + 1;
    bool continues = common == 0 || t.end[common - 1] < int(target.size());
    if (continues) {
        if (!result.empty())
            result += sep;
        if (restAt < int(target.size()))
            result.append(target, size_t(restAt), Text<C>::npos);
    } else if (result.empty()) {
        // The target is the base folder written without its separator: "."
        // resolves to exactly that.
        result = C('.');
    }
    return Emit(dest, capacity, result);
}

// Position of the separator after the first `count` components (leading
// separators skipped; a drive and a UNC server are one component each), or
// the end.
template <typename C> int AfterComponents(const Text<C> &p, int count)
{
    int n = int(p.size()), i = 0;
    while (i < n && IsSep(p[i]))
        ++i;
    for (int c = 0; c < count; ++c) {
        while (i < n && !IsSep(p[i]))
            ++i;
        if (c == count - 1 || i >= n)
            break;
        ++i;
    }
    return i;
}

template <typename C>
int Resolve(C *dest, const C *basePath, const C *relativePath, int capacity, int keep)
{
    if (capacity <= 0)
        return -1;
    Text<C> base(basePath), rel(relativePath);
    bool alone = rel.size() >= 2 && IsSep(rel[0]) && IsSep(rel[1]);
    size_t colon = rel.find(C(':'));
    if (!alone && colon != Text<C>::npos) {
        // A prefixed name stands alone when it is a drive with its root
        // (C:\x), when one character and a separator follow the colon (C:x\y
        // and RES:b\c name a folder of their own and are kept as written),
        // or when its prefix is not the base's (another drive or device).
        // Otherwise the prefix is the base's own (C:xy under C:\a): it is
        // dropped and the rest taken as relative to the base.
        if ((colon == 1 && rel.size() > 2 && IsSep(rel[2])) ||
            (colon + 2 < rel.size() && IsSep(rel[colon + 2])))
            alone = true;
        else if (base.size() < colon + 1 ||
                 CompareNoCase(rel.c_str(), base.c_str(), colon + 1) != 0)
            alone = true;
        else
            rel.erase(0, colon + 1);
    }
    if (alone)
        return NormaliseText(dest, rel, capacity);

    bool unc = base.size() >= 2 && IsSep(base[0]) && IsSep(base[1]);
    Text<C> path;
    if (!rel.empty() && IsSep(rel[0])) {
        if (keep > 0)
            path = base.substr(0, size_t(AfterComponents(base, keep)));
        else if (unc)
            path = C('\\');
        path += rel;
    } else {
        static const C kSeparators[] = {'\\', '/', 0};
        size_t last = base.find_last_of(kSeparators);
        C sep = last != Text<C>::npos ? base[last] : C('\\');
        path = base;
        if (path.empty() || !IsSep(path.back()))
            path += sep;
        path += rel;
    }
    // The protected components are kept as the root; a UNC path keeps its
    // server and share.
    int protect = keep > 1 ? keep : 1;
    if (path.size() >= 2 && IsSep(path[0]) && IsSep(path[1]) && protect < 2)
        protect = 2;
    return NormaliseFrom(dest, path, AfterComponents(path, protect), capacity);
}

} // namespace

int Path_NormaliseA(char *dest, const char *source, int capacity)
{
    return Normalise(dest, source, capacity, -1);
}
int Path_NormaliseW(wchar_t *dest, const wchar_t *source, int capacity)
{
    return Normalise(dest, source, capacity, -1);
}
int Path_NormaliseNA(char *dest, const char *source, int capacity, int sourceLength)
{
    return Normalise(dest, source, capacity, sourceLength);
}
int Path_NormaliseNW(wchar_t *dest, const wchar_t *source, int capacity, int sourceLength)
{
    return Normalise(dest, source, capacity, sourceLength);
}
int Path_JoinNormaliseNA(char *dest, const char *base, int capacity, int baseLength,
                         const char *relative, int relativeLength)
{
    return JoinNormalise(dest, base, capacity, baseLength, relative, relativeLength);
}
int Path_JoinNormaliseNW(wchar_t *dest, const wchar_t *base, int capacity, int baseLength,
                         const wchar_t *relative, int relativeLength)
{
    return JoinNormalise(dest, base, capacity, baseLength, relative, relativeLength);
}
int Path_MakeRelativeA(char *dest, const char *base, const char *target, int capacity, int minimum)
{
    return MakeRelative(dest, base, target, capacity, minimum);
}
int Path_MakeRelativeW(wchar_t *dest, const wchar_t *base, const wchar_t *target, int capacity,
                       int minimum)
{
    return MakeRelative(dest, base, target, capacity, minimum);
}
int Path_ResolveA(char *dest, const char *base, const char *relative, int capacity, int keep)
{
    return Resolve(dest, base, relative, capacity, keep);
}
int Path_ResolveW(wchar_t *dest, const wchar_t *base, const wchar_t *relative, int capacity,
                  int keep)
{
    return Resolve(dest, base, relative, capacity, keep);
}
