#include "Editor/Formats/ConfigImport.h"

#include "SysLib/RegExportFile.h"
#include "SysLib/RegKeys.h"
#include "SysLib/PathNames.h"
#include "TextLib/CaseMap.h"

#include "Framework/WinApp.h"
#include "Framework/Wnd.h"

#include <windows.h>

#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <vector>

namespace {

const char kFilePattern[] = "QW_Editor_*.reg";
const char kMachineRoot[] = "HKEY_LOCAL_MACHINE";
const char kUserRoot[] = "HKEY_CURRENT_USER";
// The part of a section header that the rewrite to the user key matches.
const char kMachineHeader[] = "HKEY_LOCAL_MACHINE\\SOFTWARE\\QW";
const char kUserHeader[] = "HKEY_CURRENT_USER\\SOFTWARE\\QW";
// Larger files are refused rather than read into memory.
const long kMaxFileBytes = 8 * 1024 * 1024;
const int kPathCapacity = 260;

bool MachineKeyWritable()
{
    char text[kPathCapacity];
    CRegKeys::GetAppKeyPath(text, sizeof text, "Text");
    CRegKeys keys;
    return keys.Open(HKEY_LOCAL_MACHINE, text, REGKEYS_MODE_CREATE);
}

bool StartsNoCase(const std::string &text, size_t at, const char *word)
{
    size_t length = strlen(word);
    return text.size() - at >= length && Str_CompareNoCaseNA(text.c_str() + at, word, (int)length) == 0;
}

size_t SkipBlanks(const std::string &text, size_t at)
{
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == 0))
        ++at;
    return at;
}

// Calls visit(start of line content) for each line of the text.
template <class Visit> void ForEachLine(const std::string &text, Visit visit)
{
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos)
            end = text.size();
        if (!visit(SkipBlanks(text, start), end))
            return;
        start = end + 1;
    }
}

HWND MessageOwner()
{
    CWnd *main = AfxGetMainWnd();
    return main ? main->m_hWnd : nullptr;
}

// The files matching the pattern, by name.
std::vector<std::string> FindFiles(const std::string &folder)
{
    std::vector<std::string> files;
    std::string pattern = (folder + kFilePattern).substr(0, kPathCapacity - 1);
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return files;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            files.push_back(folder + found.cFileName);
    } while (FindNextFileA(search, &found));
    FindClose(search);
    std::sort(files.begin(), files.end());
    return files;
}

// "Path" of the tool collection's key (a sibling of the application key).
// The user's key is read only when the machine has no such key and the
// import writes below the user's key: a folder the user names must not
// feed the machine-wide configuration.
bool ReadToolsFolder(bool toUser, std::string &folder)
{
    char app[kPathCapacity];
    CRegKeys::GetAppKeyPath(app, sizeof app, nullptr);
    std::string tools = app;
    size_t last = tools.rfind('\\');
    tools = (last == std::string::npos ? tools : tools.substr(0, last)) + "\\QW-Tools";
    CRegKeys keys;
    if (!keys.Open(HKEY_LOCAL_MACHINE, tools.c_str(), 0) &&
        !(toUser && keys.Open(HKEY_CURRENT_USER, tools.c_str(), 0)))
        return false;
    char path[kPathCapacity];
    if (!keys.QueryStringBuf(path, sizeof path, "Path") || !path[0])
        return false;
    folder = std::string(path) + "\\Editor\\";
    return true;
}

bool ReadFileBytes(const std::string &path, std::string &bytes)
{
    FILE *file = fopen(path.c_str(), "rb");
    if (!file)
        return false;
    bool ok = fseek(file, 0, SEEK_END) == 0;
    long size = ok ? ftell(file) : -1;
    ok = size >= 0 && size <= kMaxFileBytes && fseek(file, 0, SEEK_SET) == 0;
    if (ok) {
        bytes.resize((size_t)size);
        ok = fread(&bytes[0], 1, (size_t)size, file) == (size_t)size;
    }
    fclose(file);
    return ok;
}

// Applies one file; false when it cannot be read, names keys outside the
// application key or its header is not accepted.  Nothing is written then.
bool ImportFile(const std::string &path, bool toUser)
{
    std::string bytes;
    if (!ReadFileBytes(path, bytes))
        return false;
    std::string text = ConfigImport_NarrowText(bytes);
    if (toUser)
        text = ConfigImport_RewriteToUser(text);
    char app[kPathCapacity];
    CRegKeys::GetAppKeyPath(app, sizeof app, nullptr);
    if (!ConfigImport_SectionsWithin(text, std::string(toUser ? kUserRoot : kMachineRoot) + "\\" + app))
        return false;
    CRegExportFile reader;
    return reader.ImportMemory((int)text.size(), text.data(), 0);
}

void ReportRefused(const std::string &path)
{
    char message[kPathCapacity + 160];
    snprintf(message, sizeof message,
             "Die Konfigurationsdatei :\n\n      %s\n\nist fehlerhaft oder nennt fremde Schlüssel.\n"
             "Sie wurde nicht geladen !",
             path.c_str());
    ::MessageBoxA(MessageOwner(), message, "Fehler", MB_OK | MB_ICONSTOP);
}

} // namespace

bool (*ConfigImport_MachineWritable)() = MachineKeyWritable;

std::string ConfigImport_NarrowText(const std::string &bytes)
{
    if (!CRegExportFile::IsUtf16Text(bytes.data(), (int)bytes.size()))
        return bytes;
    size_t start = (unsigned char)bytes[0] == 0xFF && (unsigned char)bytes[1] == 0xFE ? 2 : 0;
    std::string text;
    text.reserve(bytes.size() / 2);
    for (size_t i = start; i + 1 < bytes.size(); i += 2)
        text += bytes[i + 1] ? '\xFF' : bytes[i];
    return text;
}

std::string ConfigImport_RewriteToUser(const std::string &text)
{
    std::string out;
    out.reserve(text.size());
    size_t copied = 0;
    ForEachLine(text, [&](size_t at, size_t) {
        if (at < text.size() && text[at] == '[') {
            size_t name = at + 1 + (at + 1 < text.size() && text[at + 1] == '-' ? 1 : 0);
            if (StartsNoCase(text, name, kMachineHeader)) {
                out.append(text, copied, name - copied);
                out += kUserHeader;
                copied = name + strlen(kMachineHeader);
            }
        }
        return true;
    });
    out.append(text, copied, std::string::npos);
    return out;
}

bool ConfigImport_SectionsWithin(const std::string &text, const std::string &key)
{
    bool within = true;
    ForEachLine(text, [&](size_t at, size_t end) {
        if (at >= end || text[at] != '[')
            return true;
        size_t close = text.find(']', at);
        size_t name = at + 1 + (at + 1 < end && text[at + 1] == '-' ? 1 : 0);
        within = close < end && close - name >= key.size() && StartsNoCase(text, name, key.c_str()) &&
                 (close - name == key.size() || text[name + key.size()] == '\\');
        return within;
    });
    return within;
}

int ConfigImport_FromFolder(const char *folder, int show)
{
    std::vector<std::string> files;
    if (folder)
        files = FindFiles(folder);
    int writable = -1; // asked once, when first needed
    auto toUser = [&]() {
        if (writable < 0)
            writable = ConfigImport_MachineWritable() ? 1 : 0;
        return writable == 0;
    };
    std::string toolsFolder;
    if (files.empty() && ReadToolsFolder(toUser(), toolsFolder))
        files = FindFiles(toolsFolder);
    if (files.empty()) {
        if (show)
            ::MessageBoxA(MessageOwner(), "Es wurden keine Formate gefunden !", "Meldung", MB_OK);
        return 0;
    }

    HCURSOR previous = ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
    int applied = 0;
    std::vector<std::string> refused;
    for (const std::string &file : files) {
        if (ImportFile(file, toUser()))
            ++applied;
        else
            refused.push_back(file);
    }
    ::SetCursor(previous ? previous : ::LoadCursor(nullptr, IDC_ARROW));

    if (show) {
        for (const std::string &file : refused)
            ReportRefused(file);
        char message[64];
        snprintf(message, sizeof message, "Es wurten %i Formate konfiguriert.", applied);
        ::MessageBoxA(MessageOwner(), message, "Meldung", MB_OK);
    }
    return applied;
}

int ImportConfigurations(int show)
{
    char folder[kPathCapacity];
    bool known = Path_ModuleDirectoryA(folder, sizeof folder) > 0;
    return ConfigImport_FromFolder(known ? folder : nullptr, show);
}
