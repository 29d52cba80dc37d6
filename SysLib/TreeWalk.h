// Walking a directory tree depth-first with include and exclude patterns,
// and copying (or moving) the selected files into another tree, with
// counters, a callback and a stop flag for a progress display.
#pragma once

#include <windows.h>

// Callback events.
enum {
    TREE_EVENT_FILE = 0,   // a selected file, before it is counted (value: size)
    TREE_EVENT_DIR = 1,    // a subfolder, before the walk enters it (value: 0)
    TREE_EVENT_COPY = 2,   // a selected file, before it is copied (value: size)
    TREE_EVENT_CLEAR = 3,  // before the copy clears the destination (path: destination)
    TREE_EVENT_ERROR = 4,  // a failure (value: the negative error code)
    TREE_EVENT_END = 5     // once at the end (path empty, value: the result)
};
// A callback result above 0 skips the file or folder (for CLEAR: does not
// clear, for ERROR: goes on), below 0 stops the walk.

// Flags.  Bits of Tree_CopyA's flags that are not named here are passed on
// to File_CopyExA (SysLib/FileCopy.h) for each file.
enum : DWORD {
    TREE_SUM64 = 0x2,                 // the size accumulator is a ULONGLONG (else a DWORD)
    TREE_KEEP_COUNTS = 0x4,           // counters and accumulators are not reset at the start
    TREE_CREATE_DEST = 0x100,         // copy: create the destination with its parents
    TREE_CLEAR_DEST = 0x200,          // copy: delete what the destination holds first
    TREE_DIR_OF_PATH = 0x2000,        // the source path is cut to its folder part
    TREE_DEST_DIR_OF_PATH = 0x4000,   // copy: the destination path is cut to its folder part
    TREE_STOP_ON_ERROR = 0x8000,      // copy: the first failure ends the copy
    TREE_RECURSE = 0x10000,           // enter subfolders
    TREE_PREPARE_COUNT = 0x20000000,  // write the search path to the caller's buffer, walk, no end event
    TREE_PREPARE_ONLY = 0x40000000    // write the search path to the caller's buffer and return 1
};

// Results besides the number of files: 0 when stopped by the callback or
// the stop flag, and these failures.
enum {
    TREE_ERR_SEARCH = -5,        // a folder could not be listed
    TREE_ERR_PATH_LENGTH = -8,   // a path longer than the limits (last error ERROR_BAD_PATHNAME)
    TREE_ERR_NOT_FOUND = -9,     // the folder does not exist
    TREE_ERR_CREATE_DEST = -10,  // a destination folder could not be created, or lies in the source
    TREE_ERR_CLEAR_DEST = -11    // the destination could not be cleared, or overlaps the source
};

// Deepest level below the start that the walk enters.
const int TREE_MAX_LEVELS = 15;

template <typename C> struct TreeWalkT;

// (user value, path, where the current name starts in it, event, control block)
template <typename C>
using TreeWalkFnT = int (*)(LONG_PTR user, const C *path, int nameOffset, int event,
                            TreeWalkT<C> *walk);

// The control block the caller fills and the functions update.
template <typename C> struct TreeWalkT {
    ULONGLONG copiedBytes;  // counted by the copy
    ULONGLONG totalBytes;   // sizes of the selected files; the copy raises it to copiedBytes
    DWORD copiedFiles;      // counted by the copy
    DWORD files;            // counted by the walk; the copy raises it to copiedFiles
    DWORD copyDirs;         // folders met by the copy
    DWORD dirs;             // counted by the walk; the copy raises it to copyDirs
    DWORD depth;            // current level below the start
    WORD includeCount;      // number of include patterns
    WORD nameOffset;        // where the current name starts in the callback's path
    LONGLONG value;         // file size, negative error code, the result at the end, or
                            // after a preparing walk the exclude pointer (LONG_PTR)
    // The platform's find record of the current entry (WIN32_FIND_DATAA or
    // WIN32_FIND_DATAW); in the preparing modes the caller's MAX_PATH buffer
    // that receives the search path.
    void *current;
    const C *include;       // ';'-separated patterns a file must match (null or empty: all)
    const C *exclude;       // ';'-separated patterns that drop a file (null or empty: none)
    ULONGLONG *progress;    // advanced by the file copies as they copy (may be &copiedBytes)
    void *sizeSum;          // DWORD, or ULONGLONG with TREE_SUM64, that adds up selected sizes
    const volatile BYTE *stop;  // non-zero stops the walk before the next entry
    LONG_PTR user;
    TreeWalkFnT<C> callback;
};

using TreeWalk = TreeWalkT<char>;
using TreeWalkW = TreeWalkT<wchar_t>;
using TreeWalkFn = TreeWalkFnT<char>;
using TreeWalkFnW = TreeWalkFnT<wchar_t>;

// Visits the files below `path`, depth-first in the order the system lists
// them, up to TREE_MAX_LEVELS below the start.  Links to folders
// (junctions, symbolic links) are counted as folders but never entered.
// Returns the number of selected files or a result above.
int Tree_WalkA(DWORD flags, const char *path, TreeWalk *walk);
int Tree_WalkW(DWORD flags, const wchar_t *path, TreeWalkW *walk);

// Copies the files the walk selects below `source` into the same places
// below `destination`, creating the folders.  With a size accumulator the
// totals are counted before the first file is copied.  A destination
// inside the source (with TREE_RECURSE) is refused, and so is clearing a
// destination that overlaps the source.  Returns the file total or a
// result above.
int Tree_CopyA(DWORD flags, const char *source, const char *destination, TreeWalk *walk);
int Tree_CopyW(DWORD flags, const wchar_t *source, const wchar_t *destination, TreeWalkW *walk);
