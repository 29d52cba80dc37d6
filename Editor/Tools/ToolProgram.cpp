#include "Editor/Tools/ToolProgram.h"

#include "SysLib/FileSystem.h"
#include "SysLib/PathNames.h"
#include "SysLib/StartProg.h"

#include "Framework/AnsiName.h"

#include <windows.h>
#include <objidl.h>
#include <shlobj.h>
#include <shellapi.h>
#include <shlwapi.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool IsAbsolute(const char *path)
{
    if (IsSeparator(path[0]))
        return true;
    const char drive = static_cast<char>(path[0] | 0x20);
    return drive >= 'a' && drive <= 'z' && path[1] == ':' && IsSeparator(path[2]);
}

bool IsFile(const std::string &path) { return File_PathKindA(path.c_str()) == FILE_KIND_FILE; }

// The file of `name` in `dir`, also with the program extensions when the
// name has none; empty when there is none.
std::string FindIn(const std::string &dir, const std::string &name)
{
    if (dir.empty())
        return std::string();
    std::string path = dir;
    if (!IsSeparator(path.back()))
        path += '\\';
    path += name;
    if (IsFile(path))
        return path;
    int extLength = 0;
    Path_FindExtensionNA(-1, name.c_str(), &extLength);
    if (extLength > 0)
        return std::string();
    for (const char *ext : {".exe", ".bat", ".com"})
        if (IsFile(path + ext))
            return path + ext;
    return std::string();
}

std::string ModuleDirectory()
{
    char dir[MAX_PATH];
    return Path_ModuleDirectoryA(dir, MAX_PATH) > 0 ? std::string(dir) : std::string();
}

std::vector<std::string> PathDirectories()
{
    std::vector<std::string> dirs;
    DWORD need = GetEnvironmentVariableA("PATH", nullptr, 0);
    std::vector<char> list(need + 1);
    DWORD got = need ? GetEnvironmentVariableA("PATH", list.data(), need) : 0;
    if (got == 0 || got >= need)
        return dirs;
    std::string entry;
    for (DWORD i = 0; i <= got; ++i) {
        if (i == got || list[i] == ';') {
            // A relative entry would name the current directory again.
            if (!entry.empty() && IsAbsolute(entry.c_str()))
                dirs.push_back(entry);
            entry.clear();
        } else if (list[i] != '"') {
            entry += list[i];
        }
    }
    return dirs;
}

// What follows the character a batch file cannot get in the error box.
const char kBatchRule[] = ", das eine Batchdatei nicht unverändert erhält.";

// A character StartProg_InterpreterRefuses names, in words.
const char *CharacterName(char c)
{
    switch (c) {
    case '"': return "ein doppeltes Anführungszeichen (\")";
    case '%': return "ein Prozentzeichen (%)";
    case '!': return "ein Ausrufezeichen (!)";
    case '&': return "ein Und-Zeichen (&)";
    case '|': return "einen senkrechten Strich (|)";
    case '<': return "ein Kleiner-Zeichen (<)";
    case '>': return "ein Größer-Zeichen (>)";
    case '^': return "ein Zirkumflex-Zeichen (^)";
    case '(':
    case ')': return "eine runde Klammer";
    default: return "ein Zeilenende oder Steuerzeichen";
    }
}

std::string FullPath(const std::string &path)
{
    char full[MAX_PATH];
    DWORD n = GetFullPathNameA(path.c_str(), MAX_PATH, full, nullptr);
    return n > 0 && n < MAX_PATH ? std::string(full, n) : std::string();
}

} // namespace

std::string ToolProgram_Resolve(const char *text)
{
    if (!text || !*text)
        return std::string();
    if (text[0] == '#') {
        const std::string found = FindIn(ModuleDirectory(), text + 1);
        return found.empty() ? found : FullPath(found);
    }
    const bool pathOnly = text[0] == '*';
    if (text[0] == '*' || text[0] == '?')
        ++text;
    if (IsAbsolute(text))
        return IsFile(text) ? FullPath(text) : std::string();
    std::string found = pathOnly ? std::string() : FindIn(ModuleDirectory(), text);
    for (const std::string &dir : PathDirectories()) {
        if (!found.empty())
            break;
        found = FindIn(dir, text);
    }
    return found.empty() ? found : FullPath(found);
}

bool ToolProgram_IsBatchFile(const char *file) { return Path_ExtensionMatchesA(file, "BAT;CMD") > 0; }

namespace {

// The name as the system opens it: the dots and blanks that end it dropped
// ("tool.bat. " runs "tool.bat").
std::string WithoutTrailingDots(std::string name)
{
    while (!name.empty() && (name.back() == '.' || name.back() == ' '))
        name.pop_back();
    return name;
}

bool HasExtension(const std::string &name)
{
    int extLength = 0;
    Path_FindExtensionNA(-1, name.c_str(), &extLength);
    return extLength > 0;
}

// Where the system may look for a shell step's file `name` (`dir` the
// step's folder): a name with a folder as it stands and in the step's
// folder, a bare name also in the current folder, the editor's, the
// system's and along PATH.  Looking in more places than the system does
// only finds more files to judge, which is the safe side.
std::vector<std::string> ShellPlaces(const std::string &name, const std::string &dir)
{
    std::vector<std::string> folders;
    if (IsAbsolute(name.c_str())) {
        folders.push_back(std::string());
    } else {
        folders.push_back(dir);
        folders.push_back(".");
        if (name.find_first_of("\\/:") == std::string::npos) {
            folders.push_back(ModuleDirectory());
            char system[MAX_PATH];
            const UINT length = GetSystemDirectoryA(system, MAX_PATH);
            if (length > 0 && length < MAX_PATH)
                folders.push_back(system);
            const UINT windowsLength = GetWindowsDirectoryA(system, MAX_PATH);
            if (windowsLength > 0 && windowsLength < MAX_PATH)
                folders.push_back(system);
            for (const std::string &path : PathDirectories())
                folders.push_back(path);
        }
    }
    std::vector<std::string> places;
    for (const std::string &folder : folders) {
        std::string path = folder;
        if (!path.empty() && !IsSeparator(path.back()))
            path += '\\';
        places.push_back(path + name);
    }
    return places;
}

// The worse of two judgements: an unknown target before a batch file
// before a program.
void TakeWorse(ToolShellTarget &target, const ToolShellTarget &other)
{
    if (other.runs > target.runs)
        target = other;
}

ToolShellTarget UnknownTarget(const char *why)
{
    ToolShellTarget target;
    target.runs = TOOL_SHELL_RUNS_UNKNOWN;
    target.why = why;
    return target;
}

ToolShellTarget Batch(const std::string &path)
{
    ToolShellTarget target;
    target.runs = TOOL_SHELL_RUNS_BATCH;
    target.batch = path;
    return target;
}

const char kLinkUnreadable[] = "wohin die Verknüpfung führt, ist nicht lesbar";

// What a shortcut holds: its target, the arguments the target gets before
// the step's parameters, and the folder it runs in.
struct Shortcut {
    std::string target;
    std::string arguments;
    std::string folder;
};

// Reads the shortcut at path through the system's shell link object; false
// when it cannot be read or names no file (a shortcut to an item of the
// shell's namespace).  The object lives in a COM apartment: the editor's
// window thread has one, another thread gets one for the read.
bool ReadShortcut(const std::string &path, Shortcut &shortcut)
{
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    bool read = false;
    IShellLinkA *link = nullptr;
    if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                   reinterpret_cast<void **>(&link)))) {
        IPersistFile *file = nullptr;
        if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void **>(&file)))) {
            // Arguments as long as a command line; a longer text would come
            // back cut and is not taken.
            std::vector<char> arguments(32768);
            char target[MAX_PATH] = "", folder[MAX_PATH] = "";
            read = file->Load(AfxWideFromAnsi(path).c_str(), STGM_READ) == S_OK &&
                   link->GetPath(target, MAX_PATH, nullptr, 0) == S_OK && target[0] &&
                   SUCCEEDED(link->GetArguments(arguments.data(), static_cast<int>(arguments.size()))) &&
                   strlen(arguments.data()) + 1 < arguments.size() &&
                   SUCCEEDED(link->GetWorkingDirectory(folder, MAX_PATH));
            if (read) {
                shortcut.target = target;
                shortcut.arguments = arguments.data();
                shortcut.folder = folder;
            }
            file->Release();
        }
        link->Release();
    }
    if (SUCCEEDED(com))
        CoUninitialize();
    return read;
}

bool IsInterpreter(const std::string &path)
{
    int nameLength = 0;
    const char *name = Path_FindFileNameNA(-1, path.c_str(), &nameLength);
    const std::string file = WithoutTrailingDots(std::string(name, static_cast<size_t>(nameLength)));
    for (const char *interpreter : {"cmd", "cmd.exe", "command", "command.com"})
        if (_stricmp(file.c_str(), interpreter) == 0)
            return true;
    return false;
}

ToolShellTarget TargetOf(const std::string &file, const std::string &dir, bool inShortcut);

// What the shell runs for the shortcut at path.  Its own arguments come
// before the step's parameters: with a double quote left open they would
// take the parameters' quotes apart.
ToolShellTarget ShortcutTarget(const std::string &path, bool inShortcut)
{
    Shortcut shortcut;
    if (inShortcut || !ReadShortcut(path, shortcut))
        return UnknownTarget(kLinkUnreadable);
    if (IsInterpreter(shortcut.target))
        return UnknownTarget("die Verknüpfung startet den Befehlsinterpreter");
    ToolShellTarget target = TargetOf(shortcut.target, shortcut.folder, true);
    if (target.runs == TOOL_SHELL_RUNS_BATCH &&
        std::count(shortcut.arguments.begin(), shortcut.arguments.end(), '"') % 2 != 0)
        return UnknownTarget("die Argumente der Verknüpfung lassen ein Anführungszeichen offen");
    return target;
}

// TargetOf for a name (without the dots and blanks that end it) that the
// system looks for in the places of ShellPlaces: a shortcut, or without
// extension also a batch file or shortcut of that name.
ToolShellTarget FoundTarget(const std::string &name, const std::string &dir, bool shortcut, bool inShortcut)
{
    ToolShellTarget target;
    for (const std::string &place : ShellPlaces(name, dir)) {
        if (shortcut) {
            if (IsFile(place))
                TakeWorse(target, ShortcutTarget(place, inShortcut));
            continue;
        }
        for (const char *ext : {".bat", ".cmd"})
            if (IsFile(place + ext))
                TakeWorse(target, Batch(place + ext));
        if (IsFile(place + ".lnk"))
            TakeWorse(target, ShortcutTarget(place + ".lnk", inShortcut));
    }
    return target;
}

// What the system runs for `file`; `inShortcut` when it is a shortcut's
// target, which the system does not follow further.
ToolShellTarget TargetOf(const std::string &file, const std::string &dir, bool inShortcut)
{
    if (_strnicmp(file.c_str(), "file:", 5) == 0) {
        // The shell opens the file the URL names, its escapes decoded.
        wchar_t path[MAX_PATH];
        DWORD length = MAX_PATH;
        std::string decoded;
        if (FAILED(PathCreateFromUrlW(AfxWideFromAnsi(file).c_str(), path, &length, 0)) ||
            !AfxAnsiNameFromWide(path, static_cast<int>(wcslen(path)), decoded))
            return UnknownTarget("die Adresse ist nicht lesbar");
        return TargetOf(decoded, dir, inShortcut);
    }
    const std::string name = WithoutTrailingDots(file);
    if (name.empty())
        return ToolShellTarget();
    if (ToolProgram_IsBatchFile(name.c_str()))
        return Batch(name);
    if (Path_ExtensionMatchesA(name.c_str(), "LNK") > 0)
        return FoundTarget(name, dir, true, inShortcut);
    if (!HasExtension(name))
        return FoundTarget(name, dir, false, inShortcut);
    return ToolShellTarget();
}

} // namespace

ToolShellTarget ToolProgram_ShellTarget(const std::string &file, const std::string &dir)
{
    // A name the code page cannot hold cannot be looked for here, while
    // the shell opens it by its wide name: what it runs is not known.
    std::string ansi;
    if (!AfxAnsiFromUtf8(file, ansi))
        return UnknownTarget("der Name der Datei enthält ein Zeichen außerhalb der Codepage, so dass nicht zu "
                             "sehen ist, was sie startet");
    return TargetOf(ansi, dir, false);
}

std::string ToolProgram_BatchRefusal(const std::string &program, const std::vector<std::string> &args,
                                     StartProgInterpreter interpreter)
{
    for (size_t i = 0; i < args.size(); ++i)
        if (const char c = StartProg_InterpreterRefuses(args[i], interpreter))
            return "Parameter " + std::to_string(i + 1) + " enthält " + CharacterName(c) + kBatchRule;
    if (const char c = StartProg_InterpreterRefuses(program, interpreter))
        return std::string("Der Pfad der Batchdatei enthält ") + CharacterName(c) + kBatchRule;
    return std::string();
}

std::string ToolProgram_UnquotedRefusal(const std::string *args, int count, int firstNumber, const char *why)
{
    for (int i = 0; i < count; ++i)
        if (const char c = StartProg_InterpreterRefuses(args[i], PROG_INTERPRETER_UNQUOTED))
            return "Parameter " + std::to_string(firstNumber + i) + " enthält " + CharacterName(c) +
                   "; solche Zeichen liest ein Befehlsinterpreter als Befehl, und " + why + ".";
    return std::string();
}

std::string ToolProgram_StartFailure(unsigned long error, const std::string &program)
{
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        return "Das Programm " + program + " wurde nicht gefunden.";
    case ERROR_ACCESS_DENIED:
        return "Der Zugriff auf das Programm " + program + " wurde verweigert.";
    case ERROR_BAD_EXE_FORMAT:
    case ERROR_EXE_MACHINE_TYPE_MISMATCH:
        return program + " ist kein Programm, das Windows starten kann.";
    case ERROR_FILENAME_EXCED_RANGE:
        return "Die Befehlszeile für " + program + " ist länger, als " +
               (ToolProgram_IsBatchFile(program.c_str()) ? "der Befehlsinterpreter" : "Windows") + " sie nimmt.";
    default:
        return "Das Programm " + program + " wurde nicht gestartet (Fehler " + std::to_string(error) + ").";
    }
}

std::string ToolProgram_ShellFailure(INT_PTR result, const std::string &file)
{
    switch (result) {
    case SE_ERR_FNF:
        return "Die Datei " + file + " wurde nicht gefunden.";
    case SE_ERR_PNF:
        return "Der Pfad " + file + " wurde nicht gefunden.";
    case SE_ERR_ACCESSDENIED:
        return "Der Zugriff auf " + file + " wurde verweigert.";
    case 0:
    case SE_ERR_OOM:
        return "Für das Öffnen von " + file + " war nicht genug Speicher frei.";
    case ERROR_BAD_FORMAT:
        return file + " ist kein Programm, das Windows starten kann.";
    case SE_ERR_ASSOCINCOMPLETE:
    case SE_ERR_NOASSOC:
        return "Mit " + file + " ist kein Programm verknüpft.";
    default:
        return "Die Shell hat " + file + " nicht geöffnet (Fehler " + std::to_string(result) + ").";
    }
}

std::string ToolProgram_ShellParameters(bool batch, const std::string *args, int count)
{
    std::string parameters;
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            parameters += ' ';
        parameters += StartProg_QuoteArgument(args[i], batch);
    }
    return parameters;
}
