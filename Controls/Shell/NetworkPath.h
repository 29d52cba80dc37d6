// Paths through the network neighbourhood: the walk of the shell's network
// namespace by display names, and the expansion of a typed path
// ("\\Netzwerksumgebung\Arbeitsgruppe\Server\Freigabe\...") into a real path.
// Like every shell call, the walk needs a thread in a COM apartment.
#pragma once

#include "Controls/Shell/ShellFolderEnum.h"

#include <atomic>

// '\\' or '/'.
inline bool IsPathSeparator(char c) { return c == '\\' || c == '/'; }

// The name of the network neighbourhood as the computer level lists it and
// as typed paths through it start.
extern const char Network_NeighbourhoodName[];

// The walk descends at most this many levels below the network folder.
constexpr int NETWORK_MAX_DEPTH = 6;

// 1 when a search for "*" in the folder (with or without a trailing
// separator) finds it listable, also when it is empty.
int Path_HasListingA(const char *path);

// The real path of a path typed through the network neighbourhood, into
// out (size bytes); its length, or 0 with an empty output when it does not
// fit.  Paths that do not start with two separators are copied with '/'
// made '\'.
int Path_ExpandNetworkA(const char *path, char *out, int size);

// One component of a network path (a piece of the caller's text).
struct NetworkComponent {
    const char *text;
    int length;
};

// Splits a path at its separators into at most `max` components (empty
// pieces skipped); returns the number of components the path has, which
// may exceed max.
int Network_SplitComponents(const char *path, NetworkComponent *out, int max);

// What the walk does after a component matched an item.
enum NetworkWalkStep { NW_SKIP, NW_DESCEND, NW_FOUND };
// Results of Network_Walk besides a found depth.
constexpr int NW_NOT_FOUND = -1;
constexpr int NW_UNAVAILABLE = -2; // no network folder on this system or thread
constexpr int NW_ABORTED = -3;

typedef int (*NetworkMatchFn)(CShellFolderEnum &level, int depth, void *context);

// Looks the components up by display name (case-insensitive, whole
// length), depth first from the children of the network folder: levels[d]
// enumerates the candidates of component d.  At each match onMatch decides;
// a level that is exhausted returns the search to the level above.  Returns
// the depth at which onMatch answered NW_FOUND (levels[depth] stays on that
// item), or one of the NW_ results.
int Network_Walk(CShellFolderEnum (&levels)[NETWORK_MAX_DEPTH], const NetworkComponent *components, int count,
                 const std::atomic<unsigned char> *abort, NetworkMatchFn onMatch, void *context);

// True for the name of the network neighbourhood in a typed path.
bool Network_IsNeighbourhoodName(const char *text, int length);
