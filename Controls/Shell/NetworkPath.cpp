// The network namespace walk and the expansion of typed network paths.
#include "Controls/Shell/NetworkPath.h"

#include "TextLib/CaseMap.h"

#include <string.h>

namespace {

// The longest share prefix ("\\server\share") tested as a folder.
constexpr int kMaxSharePrefix = 512;

// Copies the text with '/' made '\'; 0 and an empty output when it does not fit.
int CopyConverted(const char *text, int length, char *out, int size)
{
    // size has to be at least 1, because the output is terminated even when the text does not fit.
    if (length > size - 1) {
        out[0] = 0;
        return 0;
    }
    for (int i = 0; i < length; i++)
        out[i] = text[i] == '/' ? '\\' : text[i];
    out[length] = 0;
    return length;
}

// A separator followed by "*" or "*.*" and nothing more.
bool IsWildcardTail(const char *text)
{
    return IsPathSeparator(text[0]) && (strcmp(text + 1, "*") == 0 || strcmp(text + 1, "*.*") == 0);
}

bool ComponentIs(const char *name, const NetworkComponent &component)
{
    // The component is not terminated, so the lengths are compared first; otherwise "srv" would
    // match the start of "srv2".
    return int(strlen(name)) == component.length && Str_CompareNoCaseNA(name, component.text, component.length) == 0;
}

// The context shared by Path_ExpandNetworkA and ExpandMatch: the callback leaves the resolved path
// or the stop position here for the caller to read after the walk.
struct ExpandWalk {
    const NetworkComponent *components;
    int count;
    char fileSystemPath[MAX_PATH];
    const char *stop; // where the output of an unresolved path ends
};

// Decides what follows a matching name: an item with a file system path ends the walk, a wildcard
// behind the name ends this branch, and otherwise the search goes one level down while components
// are left.
int ExpandMatch(CShellFolderEnum &level, int depth, void *context)
{
    ExpandWalk &walk = *static_cast<ExpandWalk *>(context);
    if ((level.attributes & SHELL_FILE_SYSTEM_ITEM) == SHELL_FILE_SYSTEM_ITEM && level.GetPath(walk.fileSystemPath))
        return NW_FOUND;
    // Components point into the caller's path, so this is the untouched remainder with its
    // separator.
    const char *after = walk.components[depth].text + walk.components[depth].length;
    // For "srv\*" the walk stops at "srv", as the star is no name to look for.
    if (IsWildcardTail(after)) {
        walk.stop = after;
        return NW_SKIP;
    }
    return depth + 1 < walk.count ? NW_DESCEND : NW_SKIP;
}

} // namespace

const char Network_NeighbourhoodName[] = "Netzwerksumgebung";

int Path_HasListingA(const char *path)
{
    // Room for the longest paths the folder views hand out: two path
    // lengths of folder text and a name.
    char pattern[3 * MAX_PATH];
    size_t length = path ? strlen(path) : 0;
    // Leaves room for a backslash, the star and the terminator.
    if (length == 0 || length + 2 >= sizeof pattern)
        return 0;
    memcpy(pattern, path, length);
    if (!IsPathSeparator(pattern[length - 1]))
        pattern[length++] = '\\';
    pattern[length++] = '*';
    pattern[length] = 0;
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA(pattern, &data);
    if (find != INVALID_HANDLE_VALUE) {
        FindClose(find);
        return 1;
    }
    // A folder that can be read but has no matching entry reports ERROR_FILE_NOT_FOUND and still
    // counts as listed; other errors mean that it cannot be reached.
    return GetLastError() == ERROR_FILE_NOT_FOUND ? 1 : 0;
}

bool Network_IsNeighbourhoodName(const char *text, int length)
{
    // The directory dialog's list spells the entry without the 's'; a path
    // typed after it names the same place.
    static const char *const kNames[] = {Network_NeighbourhoodName, "Netzwerkumgebung"};
    // The length is compared separately because text may continue behind the name.
    for (const char *name : kNames) {
        if (int(strlen(name)) == length && Str_CompareNoCaseNA(text, name, length) == 0)
            return true;
    }
    return false;
}

// Returns the number of all components, even those beyond max, which are counted but not stored.
// "a\b\c" with max 2 stores a and b and returns 3. The pieces point into path, which has to
// outlive them.
int Network_SplitComponents(const char *path, NetworkComponent *out, int max)
{
    int count = 0;
    while (*path) {
        while (IsPathSeparator(*path))
            path++;
        if (!*path)
            break;
        const char *start = path;
        while (*path && !IsPathSeparator(*path))
            path++;
        if (count < max)
            out[count] = {start, int(path - start)};
        count++;
    }
    return count;
}

// Searches depth first, with one open enumeration per level, so that after a dead end the parent
// continues behind the item it had descended into. Returns the depth of the match, which is also
// the index of its component, or one of the NW_ codes.
int Network_Walk(CShellFolderEnum (&levels)[NETWORK_MAX_DEPTH], const NetworkComponent *components, int count,
                 const std::atomic<unsigned char> *abort, NetworkMatchFn onMatch, void *context)
{
    if (count < 1)
        return NW_NOT_FOUND;
    if (!levels[0].OpenSpecial(CSIDL_NETWORK))
        return NW_UNAVAILABLE;
    // count may be larger than the number of stored components, so the depth is bounded by the
    // array as well.
    const int limit = count < NETWORK_MAX_DEPTH ? count : NETWORK_MAX_DEPTH;
    char name[SHELL_NAME_SIZE];
    int depth = 0;
    for (;;) {
        if (abort && *abort)
            return NW_ABORTED;
        // An exhausted level returns to its parent; at the top level the search is over.
        if (!levels[depth].Next()) {
            if (depth == 0)
                return NW_NOT_FOUND;
            depth--;
            continue;
        }
        if (!levels[depth].GetName(name) || !ComponentIs(name, components[depth]))
            continue;
        // Several items may bear the same name, so a skipped match, or one whose child level
        // cannot be opened, only moves the search on to the next sibling.
        int step = onMatch(levels[depth], depth, context);
        if (step == NW_FOUND)
            return depth;
        // A match on the deepest level that asks for more is passed over.
        if (step == NW_DESCEND && depth + 1 < limit && levels[depth + 1].OpenChild(&levels[depth]))
            depth++;
    }
}

// Tries the cheap answers first: a path without two leading separators is only converted, a share
// that can be listed is taken as it is, and only then is the network namespace walked.
int Path_ExpandNetworkA(const char *path, char *out, int size)
{
    if (size <= 3) {
        if (size > 0)
            out[0] = 0;
        return 0;
    }
    out[0] = 0;
    if (!path)
        return 0;
    const int length = int(strlen(path));
    if (!IsPathSeparator(path[0]) || !IsPathSeparator(path[1]) || length == 2)
        return CopyConverted(path, length, out, size);

    // "\\server\share" reachable as a folder: the path is real already.
    const char *server = path + 2;
    const char *serverEnd = server + strcspn(server, "\\/");
    if (*serverEnd && serverEnd > server) {
        const char *share = serverEnd + 1;
        const char *shareEnd = share + strcspn(share, "\\/");
        int prefixLength = int(shareEnd - path);
        char prefix[kMaxSharePrefix + 1];
        // For "\\srv\data\sub" the prefix "\\srv\data" is tested, and on success the whole path is
        // returned.
        if (shareEnd > share && prefixLength <= kMaxSharePrefix &&
            CopyConverted(path, prefixLength, prefix, sizeof prefix) > 0 && Path_HasListingA(prefix))
            return CopyConverted(path, length, out, size);
    }

    const char *rest = server;
    const char *firstEnd = server + strcspn(server, "\\/");
    if (Network_IsNeighbourhoodName(server, int(firstEnd - server))) {
        // The name alone, with a trailing separator or with a wildcard, stands for the root of the
        // network.
        if (!*firstEnd || strcmp(firstEnd + 1, "") == 0 || IsWildcardTail(firstEnd))
            return CopyConverted("\\\\", 2, out, size);
        rest = firstEnd + 1;
    }

    NetworkComponent components[NETWORK_MAX_DEPTH];
    ExpandWalk walk = {components, 0, "", nullptr};
    walk.count = Network_SplitComponents(rest, components, NETWORK_MAX_DEPTH);
    CShellFolderEnum levels[NETWORK_MAX_DEPTH];
    int found = Network_Walk(levels, components, walk.count, nullptr, ExpandMatch, &walk);
    if (found >= 0) {
        const char *after = components[found].text + components[found].length;
        int pathLength = int(strlen(walk.fileSystemPath));
        int afterLength = int(strlen(after));
        // Drops one of two meeting separators: "\\srv\data\" and "\sub" join to "\\srv\data\sub".
        if (pathLength > 0 && IsPathSeparator(walk.fileSystemPath[pathLength - 1]) && IsPathSeparator(after[0]))
            pathLength--;
        // out was emptied at the start, so a result that does not fit leaves an empty string.
        if (pathLength + afterLength > size - 1)
            return 0;
        memcpy(out, walk.fileSystemPath, size_t(pathLength));
        CopyConverted(after, afterLength, out + pathLength, size - pathLength);
        return pathLength + afterLength;
    }
    // Without a match the typed text is kept, minus a wildcard the walk stopped at: "srv\*"
    // becomes "\\srv" with length 5.
    int restLength = walk.stop ? int(walk.stop - rest) : int(strlen(rest));
    if (restLength + 2 > size - 1)
        return 0;
    out[0] = out[1] = '\\';
    return 2 + CopyConverted(rest, restLength, out + 2, size - 2);
}
