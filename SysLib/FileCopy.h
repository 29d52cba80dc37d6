// Changing files without losing data when something fails halfway: the
// protected copy and move, numbered backups, replacing a file by a new one,
// replacing a byte range inside a file, and unique temporary names.
//
// The path conventions of SysLib/PathNames.h hold.  Failures are reported
// by the result and, where the operating system gave one, its last error.
#pragma once

#include <windows.h>

// File_CopyExA flags.
enum : DWORD {
    COPYEX_PROGRESS64 = 0x0001,     // the progress counter is a ULONGLONG (else a DWORD)
    COPYEX_SIZE64 = 0x0002,         // the size out value is a ULONGLONG (else a DWORD)
    COPYEX_KEEP_PROGRESS = 0x0004,  // the progress counter is not reset at the start
    COPYEX_FAIL_IF_EXISTS = 0x0008, // an existing target ends the call (-1 file, -2 directory)
    COPYEX_STAGE = 0x0010,          // copy into target + ".cfp.tmp", renamed over the target
    COPYEX_COPY_TIMES = 0x0020,     // the target gets the source's file times
    COPYEX_COPY_ATTRIBUTES = 0x0040,
    COPYEX_CLEAR_TARGET = 0x0080,   // refused for lack of access: normal attributes, once more
    COPYEX_CREATE_DIR = 0x0100,     // target's folder missing: create it, once more
    COPYEX_REPLACE_FILE_DIR = 0x0200, // with CREATE_DIR: first delete a file named as the folder
    COPYEX_MOVE = 0x0400,           // move instead of copy
    COPYEX_CLEAR_SOURCE = 0x0800,   // with MOVE: source deletion refused: normal attributes, once more
    COPYEX_COUNT_SKIPPED = 0x1000   // failures and skips add the uncopied size to the counter
};

// File_CopyExA results.
enum {
    COPYEX_DONE = 1,
    COPYEX_CANCELLED = 0,
    COPYEX_TARGET_FILE_EXISTS = -1,  // COPYEX_FAIL_IF_EXISTS, ERROR_FILE_EXISTS
    COPYEX_TARGET_FAILED = -2,       // a directory is there, or the target cannot be written
    COPYEX_SOURCE_MISSING = -3,
    COPYEX_WRITE_FAILED = -4,
    COPYEX_READ_FAILED = -5,
    COPYEX_STAGING_FAILED = -6,      // the staging file cannot take the target's name
    COPYEX_SOURCE_UNDELETED = -7     // a copying move cannot delete its source
};

// Copies (or moves) `source` to `target` in blocks, adding the bytes copied
// to `progress` (may be null) and storing the source's size in `sizeOut`
// (may be null; 0 when the source is missing).  A non-zero byte at `cancel`
// (may be null, may be set by another thread) stops the copy before its
// next read or write.
//
// An existing target is never lost: when the target exists (or with
// COPYEX_STAGE) the copy goes to the staging file target + ".cfp.tmp",
// which replaces the target in one step only after the last byte was
// written; a failed or cancelled copy deletes its partial file and leaves an
// existing target as it was.
int File_CopyExA(DWORD flags, const char *source, const char *target, void *progress,
                 void *sizeOut, const volatile BYTE *cancel);
int File_CopyExW(DWORD flags, const wchar_t *source, const wchar_t *target, void *progress,
                 void *sizeOut, const volatile BYTE *cancel);

// File_BackupA flags.
enum {
    BACKUP_COPY = 0x1,        // copy the file to the backup name instead of moving it
    BACKUP_NO_ROTATE = 0x2,   // fail when the newest backup name is taken
    BACKUP_NO_NUMBER = 0x4    // no number when the pattern has no marker
};

// Moves (or copies) `file` to the newest backup name built from `pattern`
// and shifts older backups up by one number; 1 on success.
//
// The pattern is an optional folder (else the folder of `nameSource`, or
// of the file when that is null) and a name: a leading '*' stands for the
// source's name, '?' for its name without extension, otherwise the
// source's name goes in front when the pattern has no number marker;
// directly after that "$1" to "$9" removes up to that many extensions
// (never the name itself); "#1#" to "#4#" is the number with that many
// digits.  Without a marker the number is "." and one digit before the
// rest of the pattern.  `position` >= 0 says instead that `digits`
// placeholder characters at that index of the pattern's name take the
// number.  Backup 0 is the newest; `maximum` (0 = as many as the digits
// allow) limits how many are kept, the oldest going when all are taken.
// An existing backup is never overwritten.
int File_BackupA(const char *file, const char *pattern, int flags, int maximum, int position,
                 int digits, const char *nameSource);
int File_BackupW(const wchar_t *file, const wchar_t *pattern, int flags, int maximum,
                 int position, int digits, const wchar_t *nameSource);

// File_ReplaceA flags.
enum {
    REPLACE_DELETE_NEW_ON_FAILURE = 0x1,
    REPLACE_TARGET_OPTIONAL = 0x2,   // the target need not exist
    REPLACE_PLAIN_DELETE = 0x4,      // with 0x1: DeleteFile, without clearing read-only
    REPLACE_SWAP = 0x8               // the old target takes the new file's name
};

// Gives `newFile` the name `target` (a target "*.ext" means the new file's
// name with that extension).  The old target is parked as target +
// ".rf.tmp" until the new file is in place, then becomes a backup by
// `pattern` (File_BackupA; `count` <= 0 keeps only the first backup ever
// made, 1 renews one backup, more keep that many), is deleted without a
// pattern, or swaps names with the new file.  1 when the new file has the
// target's name; on failure the old target keeps its name.
int File_ReplaceA(const char *newFile, const char *target, int flags, const char *pattern,
                  int count);
int File_ReplaceW(const wchar_t *newFile, const wchar_t *target, int flags,
                  const wchar_t *pattern, int count);

// Replaces `removeLength` bytes at `offset` of the file by `length` bytes
// of `data` (an offset equal to the size appends), keeping a backup by
// `pattern` and `count` as File_ReplaceA does.  A change of length builds
// the new content in path + ".cf.tmp" and replaces the file with it, so the
// file is never half changed.  1 on success.
int File_ReplaceRangeA(const char *path, int offset, int removeLength, const void *data,
                       int length, const char *pattern, int count);
int File_ReplaceRangeW(const wchar_t *path, int offset, int removeLength, const void *data,
                       int length, const wchar_t *pattern, int count);

// Values that File_MakeTempNameA takes in place of a text part.
enum : UINT_PTR {
    TEMPNAME_PROGRAM_DIR = 1,  // first part only: start in the program's folder
    TEMPNAME_UNIQUE = 2,       // a unique name of 8 hexadecimal digits as a new component
    TEMPNAME_UNIQUE_APPEND = 3,// a unique name extending the last component
    TEMPNAME_FILE_NAME = 4     // the next text part, reduced to its name, is the file name
};
template <typename C> inline const C *TempNamePart(UINT_PTR value)
{
    return reinterpret_cast<const C *>(value);
}

// Builds a path in the temporary folder (or the program's folder) from up
// to four parts and creates its folders.  A text part is a component; a
// leading '*' makes it extend the last component, then a leading '#' (or
// "#.") makes it the extension of the last component, then a leading '?'
// makes it the file name, which ends the path and is not created.  The
// folder that holds a unique name is created by this call and was not
// there before, also when other threads or programs build names at the
// same time.  Returns 1 when folders were created, 2 when all existed, 0 on
// failure; *lengthOut (may be null) receives the path's length.
int File_MakeTempNameA(char *dest, int capacity, const char *part1, const char *part2,
                       const char *part3, const char *part4, int *lengthOut);
int File_MakeTempNameW(wchar_t *dest, int capacity, const wchar_t *part1, const wchar_t *part2,
                       const wchar_t *part3, const wchar_t *part4, int *lengthOut);
