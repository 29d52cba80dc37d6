/*
 * Reads the command line into a StartSwitches and offers two path helpers. StartSwitches_Parse
 * sends switches to ReadSwitch and other arguments to JoinSplitFileName, which repairs file names
 * that were split at spaces and rewrites argv to match. The helpers work alone: one restores the
 * spelling of a path as stored on disk, the other tells whether a path can be opened, newly
 * created, or lacks its folder.
 */
#include "Editor/App/StartSwitches.h"

#include "SysLib/FileSystem.h"
#include "TextLib/CharClass.h"
#include "TextLib/NumParse.h"

#include <cstring>

namespace {

// Stands in argv for arguments absorbed into a joined name. ReadSwitch ignores it, since X has no
// case and no ':' follows.
char kIgnoredSwitch[] = "-X";

bool IsSwitch(const char *arg) { return arg[0] == '-' || arg[0] == '/'; }

// "-S:12:5" gives line 12 and column 5; a missing column reads as 0.
void ReadPoint(const char *arg, StartPoint &point)
{
    // The caller has found ':' at arg[2], so this is at worst the terminator. The point counts as
    // given even without a number.
    const char *first = arg + 3;
    point.given = true;
    point.line = Num_ParseIntA(first, 0, nullptr);
    point.column = Num_ParseIntA(first + Str_SkipPastCharA(first, ':'), 0, nullptr);
}

void ReadSwitch(StartSwitches &switches, const char *arg)
{
    // A bare '-' or '/' names no switch.
    char letter = arg[1];
    if (!letter)
        return;
    if (letter >= 'a' && letter <= 'z')
        letter = static_cast<char>(letter - 'a' + 'A');
    // A, U and V need no colon, and text after the letter is ignored; between U and V the last one
    // wins. The letters below take a value and require the ':'.
    switch (letter) {
    case 'A':
        switches.importConfig = true;
        return;
    case 'U':
        switches.decodeMode = 1;
        return;
    case 'V':
        switches.decodeMode = 2;
        return;
    default:
        break;
    }
    if (arg[2] != ':')
        return;
    switch (letter) {
    case 'T':
        switches.formatName = arg + 3;
        break;
    case 'F':
        switches.callerWindow = reinterpret_cast<HWND>(
            static_cast<INT_PTR>(Num_ParseIntA(arg + 3, 0, nullptr)));
        break;
    case 'S':
        ReadPoint(arg, switches.scroll);
        break;
    case 'J':
        ReadPoint(arg, switches.caret);
        break;
    case 'M':
        ReadPoint(arg, switches.select);
        break;
    default:
        break;
    }
}

// Joins argv[index] with the arguments after it until the text names an
// existing file; on success rewrites argv as StartSwitches_Parse describes.
// Returns the last argument joined (index when none was).
int JoinSplitFileName(StartSwitches &switches, int argc, char **argv, int index)
{
    if (File_PathKindA(argv[index]) == FILE_KIND_FILE)
        return index;
    // For "C:\My" and "Files\a.txt" the joined name goes to the first place and the second becomes
    // the ignored switch. The shortest join that exists wins, and arguments starting with '-' are
    // joined too. If no join exists, argv stays unchanged.
    std::string joined = argv[index];
    for (int next = index + 1; next < argc; ++next) {
        joined += ' ';
        joined += argv[next];
        if (File_PathKindA(joined.c_str()) != FILE_KIND_FILE)
            continue;
        switches.joinedNames.push_back(joined);
        // argv now points into a string owned by `switches`, which must outlive the use of argv.
        argv[index] = &switches.joinedNames.back()[0];
        for (int absorbed = index + 1; absorbed <= next; ++absorbed)
            argv[absorbed] = kIgnoredSwitch;
        return next;
    }
    return index;
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

} // namespace

void StartSwitches_Parse(StartSwitches &switches, int argc, char **argv)
{
    switches.importConfig = false;
    switches.decodeMode = 0;
    switches.formatName.clear();
    switches.callerWindow = nullptr;
    switches.scroll = StartPoint{};
    switches.caret = StartPoint{};
    switches.select = StartPoint{};
    switches.nameFirst = 0;
    switches.nameLast = 0;
    for (int i = 1; i < argc; ++i) {
        if (IsSwitch(argv[i])) {
            ReadSwitch(switches, argv[i]);
            continue;
        }
        const int last = JoinSplitFileName(switches, argc, argv, i);
        // Index 0 is the program itself, so 0 can mean "no name yet". Later names are still
        // joined, but only the first one's range is recorded.
        if (switches.nameFirst == 0) {
            switches.nameFirst = i;
            switches.nameLast = last;
        }
    }
}

// Looks up each component with FindFirstFile and takes the name it reports. The root keeps its
// given spelling. Returns the length, or 0 if the path cannot be resolved or does not fit.
int StartSwitches_DiskCasePath(const char *path, char *out, int size)
{
    if (size < 1)
        return 0;
    out[0] = '\0';
    char full[516];
    // When the buffer is too small the call returns the size it needs, so a length not below the
    // buffer size means failure.
    DWORD fullLength = GetFullPathNameA(path, sizeof full, full, nullptr);
    if (fullLength == 0 || fullLength >= sizeof full)
        return 0;

    // Root part: everything up to and including the first run of separators.
    int pos = 0;
    while (full[pos] && !IsSeparator(full[pos]))
        ++pos;
    while (IsSeparator(full[pos]))
        ++pos;
    std::string built(full, pos);

    while (full[pos]) {
        int end = pos;
        while (full[end] && !IsSeparator(full[end]))
            ++end;
        std::string component(full + pos, end - pos);
        WIN32_FIND_DATAA found;
        HANDLE search = INVALID_HANDLE_VALUE;
        // A wildcard would match some other file and put its name into the path, so such a
        // component is treated as not found.
        if (component.find_first_of("*?") == std::string::npos)
            search = FindFirstFileA((built + component).c_str(), &found);
        if (search == INVALID_HANDLE_VALUE) {
            // Nothing below a missing component can be looked up, so the rest is kept as written.
            built.append(full + pos);
            break;
        }
        FindClose(search);
        built += found.cFileName;
        pos = end;
        while (IsSeparator(full[pos]))
            ++pos;
        // A run of separators becomes a single '\\', and a closing one is kept.
        if (full[pos] || end != pos)
            built += '\\';
    }
    if (static_cast<int>(built.size()) >= size)
        return 0;
    memcpy(out, built.c_str(), built.size() + 1);
    return static_cast<int>(built.size());
}

// Paths that exist, are patterns or cannot be judged count as ones to open; only a clear "not
// found" leads on to the folder test.
StartFileKind StartSwitches_FileKind(const char *path)
{
    // A pattern names no new file; the '?' of a "\\?\" in front, which hands
    // the name to the file system unparsed, is none.
    const char *unparsed = std::strncmp(path, "\\\\?\\", 4) == 0 ? path + 4 : path;
    if (std::strpbrk(unparsed, "*?") || GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES)
        return START_FILE_OPEN;
    // Other errors, such as denied access, do not prove that the file is missing.
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND)
        return START_FILE_OPEN;
    char full[MAX_PATH];
    char *name = nullptr;
    const DWORD length = GetFullPathNameA(path, sizeof full, full, &name);
    if (length == 0 || length >= sizeof full || !name || !*name)
        return START_FILE_OPEN;
    *name = '\0'; // the folder, with its closing separator
    const DWORD folder = GetFileAttributesA(full);
    return folder != INVALID_FILE_ATTRIBUTES && (folder & FILE_ATTRIBUTE_DIRECTORY) ? START_FILE_NEW
                                                                                    : START_FILE_NO_FOLDER;
}
