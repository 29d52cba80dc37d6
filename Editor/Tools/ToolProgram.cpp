#include "Editor/Tools/ToolProgram.h"

#include "SysLib/FileSystem.h"
#include "SysLib/PathNames.h"
#include "SysLib/StartProg.h"

#include <windows.h>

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

bool ToolProgram_ShellRunsBatch(const std::string &file, const std::string &dir)
{
    // The system drops the dots and blanks that end a name ("tool.bat. ").
    std::string name = file;
    while (!name.empty() && (name.back() == '.' || name.back() == ' '))
        name.pop_back();
    if (name.empty())
        return false;
    int extLength = 0;
    Path_FindExtensionNA(-1, name.c_str(), &extLength);
    if (extLength > 0)
        return ToolProgram_IsBatchFile(name.c_str());
    // A name without extension is looked for with the program extensions,
    // a batch file's among them, wherever the system might look: a name
    // with a folder as it stands and in the step's folder, a bare name
    // also in the current folder, the editor's, the system's and along
    // PATH.  Looking in more places than the system does only takes more
    // names for batch files, which is the safe side.
    std::vector<std::string> places;
    if (IsAbsolute(name.c_str())) {
        places.push_back(std::string());
    } else {
        places.push_back(dir);
        places.push_back(".");
        if (name.find_first_of("\\/:") == std::string::npos) {
            places.push_back(ModuleDirectory());
            char system[MAX_PATH];
            const UINT length = GetSystemDirectoryA(system, MAX_PATH);
            if (length > 0 && length < MAX_PATH)
                places.push_back(system);
            const UINT windowsLength = GetWindowsDirectoryA(system, MAX_PATH);
            if (windowsLength > 0 && windowsLength < MAX_PATH)
                places.push_back(system);
            for (const std::string &path : PathDirectories())
                places.push_back(path);
        }
    }
    for (const std::string &place : places) {
        std::string path = place;
        if (!path.empty() && !IsSeparator(path.back()))
            path += '\\';
        path += name;
        for (const char *ext : {".bat", ".cmd"})
            if (IsFile(path + ext))
                return true;
    }
    return false;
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
