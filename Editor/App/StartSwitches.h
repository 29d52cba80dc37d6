// The editor's own command-line switches, read once at start-up before the
// framework sees the command line, and the on-disk spelling of the file name
// it opens.
#pragma once

#include <windows.h>

#include <list>
#include <string>

// A text cell named by "-S:", "-J:" or "-M:" (line first, then column).
struct StartPoint {
    bool given;
    int line;
    int column;
};

struct StartSwitches {
    bool importConfig;      // "-A": import the configuration files and end
    int decodeMode;         // "-U" 1, "-V" 2, else 0; applied only when a file is opened
    std::string formatName; // "-T:" format to apply after loading
    HWND callerWindow;      // "-F:" window that receives the word at the caret
    StartPoint scroll;      // "-S:" first visible line and column
    StartPoint caret;       // "-J:" caret cell
    StartPoint select;      // "-M:" selection end
    // The arguments that make the file name, the first one that is no
    // switch (before joining: argv[nameFirst] to argv[nameLast]); both 0
    // without a file name.
    int nameFirst;
    int nameLast;
    // File names put together from words the shell split at blanks; the
    // argument vector points into these, so they live as long as the object.
    std::list<std::string> joinedNames;
};

// Reads the switches of argv[1] to argv[argc - 1] ('-' or '/', the letter in
// either case).  A file name that names no existing file absorbs the
// following arguments, each after one blank, until the joined text names one:
// then argv's first word becomes the joined text and every absorbed argument
// "-X", a switch nobody acts on.  Unknown switches are ignored.
void StartSwitches_Parse(StartSwitches &switches, int argc, char **argv);

// Writes the absolute form of path with every component as the file system
// spells it into out (capacity size, at least 1).  The root part (drive, or
// the double separator of a network path) is kept; from the first component
// that holds a wildcard or cannot be found on, the rest is copied unchanged.
// Returns the length, or 0 when no absolute form could be made (out empty).
int StartSwitches_DiskCasePath(const char *path, char *out, int size);

// What the command line's file name names, told before the framework opens it.
enum StartFileKind {
    START_FILE_OPEN,      // a file, or a name that only opening can judge
    START_FILE_NEW,       // no such file, but its folder exists: a new text under the name
    START_FILE_NO_FOLDER  // neither the file nor its folder exists
};
StartFileKind StartSwitches_FileKind(const char *path);
