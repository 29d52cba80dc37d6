#include "Editor/Formats/ConfigImport.h"

#include "SysLib/RegExportFile.h"
#include "SysLib/RegKeys.h"
#include "SysLib/PathNames.h"
#include "TextLib/CaseMap.h"
#include "TextLib/Utf.h"

#include "Framework/Dialog.h"
#include "Framework/WinApp.h"
#include "Framework/Wnd.h"

#include <windows.h>

#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

namespace {

const char kFilePattern[] = "QW_Editor_*.reg";
const char kMachineRoot[] = "HKEY_LOCAL_MACHINE";
const char kUserRoot[] = "HKEY_CURRENT_USER";
// The part of a section header that the rewrite to the user key matches.
const char kMachineHeader[] = "HKEY_LOCAL_MACHINE\\SOFTWARE\\QW";
const char kUserHeader[] = "HKEY_CURRENT_USER\\SOFTWARE\\QW";
// The spell check's dictionaries are named in this sibling of the
// application key; configuration files may carry them.
const char kDictionarySibling[] = "Dictionary";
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

template <class C> using Text = std::basic_string<C>;

// 8-bit text (the ANSI code page) to the text type of a file, as
// the registry's 8-bit interface converts.
void Convert(const std::string &from, std::string &to) { to = from; }
void Convert(const std::wstring &from, std::wstring &to) { to = from; }

void Convert(const std::string &from, std::wstring &to)
{
    const int length = (int)from.size();
    const int n = length ? MultiByteToWideChar(CP_ACP, 0, from.data(), length, nullptr, 0) : 0;
    to.assign((size_t)std::max(n, 0), L'\0');
    if (n > 0)
        MultiByteToWideChar(CP_ACP, 0, from.data(), length, &to[0], n);
}

template <class To, class From> To Converted(const From &from)
{
    To to;
    Convert(from, to);
    return to;
}

int CompareNoCaseN(const char *a, const char *b, int n) { return Str_CompareNoCaseNA(a, b, n); }
int CompareNoCaseN(const wchar_t *a, const wchar_t *b, int n) { return Str_CompareNoCaseNW(a, b, n); }

template <class C> bool StartsNoCase(const Text<C> &text, size_t at, const Text<C> &word)
{
    return text.size() - at >= word.size() && CompareNoCaseN(text.c_str() + at, word.c_str(), (int)word.size()) == 0;
}

template <class C> size_t SkipBlanks(const Text<C> &text, size_t at)
{
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == 0))
        ++at;
    return at;
}

// Calls visit(line start, start of its content after blanks, line end)
// for each line of the text.
template <class C, class Visit> void ForEachLine(const Text<C> &text, Visit visit)
{
    const C breaks[] = {'\r', '\n', 0};
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find_first_of(breaks, start);
        if (end == Text<C>::npos)
            end = text.size();
        visit(start, SkipBlanks(text, start), end);
        start = end + 1;
    }
}

// Whether the section header at `at` (a '[' on a line ending at `end`) is
// closed on its line and names the key or a key below it.  Its path ends
// where the reader ends it, so that what is checked is what is applied.
template <class C> bool HeaderWithin(const Text<C> &text, size_t at, size_t end, const Text<C> &key)
{
    size_t close = Reg_SectionPathEnd(std::basic_string_view<C>(text.data(), end), at);
    size_t name = at + 1 + (at + 1 < end && text[at + 1] == '-' ? 1 : 0);
    return close != std::basic_string_view<C>::npos && close >= name && close - name >= key.size() &&
           StartsNoCase(text, name, key) && (close - name == key.size() || text[name + key.size()] == '\\');
}

// The parent of the application key with the sibling's name.
std::string SiblingOfAppKey(const char *sibling)
{
    char app[kPathCapacity];
    CRegKeys::GetAppKeyPath(app, sizeof app, nullptr);
    std::string key = app;
    size_t last = key.rfind('\\');
    return (last == std::string::npos ? key : key.substr(0, last)) + "\\" + sibling;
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
    const std::string tools = SiblingOfAppKey("QW-Tools");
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

// Applies the sections of the text (8-bit or UTF-16, as read) that name
// the application key or the dictionary key; the others are left out.
template <class C> ConfigFileResult ImportText(Text<C> text, bool toUser)
{
    ConfigFileResult result;
    if (toUser)
        text = ConfigImport_RewriteToUser(text);
    char app[kPathCapacity];
    CRegKeys::GetAppKeyPath(app, sizeof app, nullptr);
    const std::string root = std::string(toUser ? kUserRoot : kMachineRoot) + "\\";
    BasicConfigSections<C> sections = ConfigImport_KeepSections(
        text, {Converted<Text<C>>(root + app), Converted<Text<C>>(root + SiblingOfAppKey(kDictionarySibling))});
    for (const Text<C> &header : sections.refused)
        result.refused.push_back(Converted<std::wstring>(header));
    CRegExportFile reader;
    // False with skipped lines: the other lines were applied.
    const bool whole = reader.ImportMemory((int)(sections.text.size() * sizeof(C)), sections.text.data(),
                                           sizeof(C) == sizeof(wchar_t) ? 1 : 0);
    result.skippedLines = reader.SkippedLines();
    result.unreadable = !whole && result.skippedLines.empty();
    result.applied = !result.unreadable && (sections.kept > 0 || result.refused.empty());
    return result;
}

ConfigFileResult ImportFile(const std::string &path, bool toUser)
{
    std::string bytes;
    if (!ReadFileBytes(path, bytes)) {
        ConfigFileResult result;
        result.unreadable = true;
        return result;
    }
    std::wstring wide;
    return ConfigImport_Utf16Text(bytes, wide) ? ImportText(std::move(wide), toUser)
                                               : ImportText(std::move(bytes), toUser);
}

// Texts in a message are cut to a length a message box shows and a reader
// takes in: a path keeps its start and its file name, a header its start.
const size_t kListedPathChars = 120;
const size_t kListedHeaderChars = 80;
const size_t kListedHeaders = 10;
const size_t kListedLines = 20;
const wchar_t kCut[] = L"...";

// Whether the unit at `at` is the second half of a surrogate pair.
bool InPair(const std::wstring &text, size_t at)
{
    return at > 0 && at < text.size() && Utf16_SequenceLength(&text[at - 1]) == 2;
}

// The first `units` units of the text, or one less where the last would be
// the first half of a pair.
std::wstring Head(const std::wstring &text, size_t units)
{
    return text.substr(0, InPair(text, units) ? units - 1 : units);
}

// The last `units` units of the text, or one less where the first would be
// the second half of a pair.
std::wstring Tail(const std::wstring &text, size_t units)
{
    const size_t start = text.size() - units;
    return text.substr(InPair(text, start) ? start + 1 : start);
}

std::wstring ShortPath(const std::wstring &path)
{
    if (path.size() <= kListedPathChars)
        return path;
    const size_t head = (kListedPathChars - wcslen(kCut)) / 2;
    const size_t tail = kListedPathChars - wcslen(kCut) - head;
    return Head(path, head) + kCut + Tail(path, tail);
}

std::wstring ShortHeader(const std::wstring &header)
{
    return header.size() <= kListedHeaderChars ? header : Head(header, kListedHeaderChars - wcslen(kCut)) + kCut;
}

// "(und 7 weitere)" after the listed items of a longer list.
std::wstring MoreThanListed(size_t count, size_t listed)
{
    return count > listed ? L" (und " + std::to_wstring(count - listed) + L" weitere)" : std::wstring();
}

} // namespace

std::wstring ConfigImport_ReportText(const std::string &path, const ConfigFileResult &result)
{
    const std::vector<std::wstring> &refused = result.refused;
    const std::vector<int> &skippedLines = result.skippedLines;
    std::wstring message = L"Die Konfigurationsdatei :\n\n      " + ShortPath(Converted<std::wstring>(path)) + L"\n\n";
    if (result.unreadable)
        return message + L"ist fehlerhaft.\nSie wurde nicht geladen !";
    if (!refused.empty()) {
        message += L"nennt fremde Schlüssel. Diese Abschnitte wurden nicht geladen :\n";
        for (size_t i = 0; i < refused.size() && i < kListedHeaders; ++i)
            message += L"\n" + ShortHeader(refused[i]);
        message += MoreThanListed(refused.size(), kListedHeaders) + L"\n\n";
    }
    if (!skippedLines.empty()) {
        message += L"Diese Zeilen sind fehlerhaft und wurden übergangen :\n\n";
        for (size_t i = 0; i < skippedLines.size() && i < kListedLines; ++i)
            message += (i ? L", " : L"") + std::to_wstring(skippedLines[i]);
        message += MoreThanListed(skippedLines.size(), kListedLines) + L"\n\n";
    }
    return message + (result.applied ? L"Die übrigen Zeilen wurden geladen." : L"Sonst wurde nichts geladen.");
}

bool (*ConfigImport_MachineWritable)() = MachineKeyWritable;

bool ConfigImport_Utf16Text(const std::string &bytes, std::wstring &text)
{
    if (!CRegExportFile::IsUtf16Text(bytes.data(), (int)bytes.size()))
        return false;
    size_t start = (unsigned char)bytes[0] == 0xFF && (unsigned char)bytes[1] == 0xFE ? 2 : 0;
    text.clear();
    text.reserve(bytes.size() / 2);
    for (size_t i = start; i + 1 < bytes.size(); i += 2)
        text += (wchar_t)((unsigned char)bytes[i] | (unsigned char)bytes[i + 1] << 8);
    return true;
}

namespace {

template <class C> Text<C> RewriteToUser(const Text<C> &text)
{
    const Text<C> machine = Converted<Text<C>>(std::string(kMachineHeader));
    const Text<C> user = Converted<Text<C>>(std::string(kUserHeader));
    Text<C> out;
    out.reserve(text.size());
    size_t copied = 0;
    ForEachLine(text, [&](size_t, size_t at, size_t) {
        if (at < text.size() && text[at] == '[') {
            size_t name = at + 1 + (at + 1 < text.size() && text[at + 1] == '-' ? 1 : 0);
            if (StartsNoCase(text, name, machine)) {
                out.append(text, copied, name - copied);
                out += user;
                copied = name + machine.size();
            }
        }
    });
    out.append(text, copied, Text<C>::npos);
    return out;
}

template <class C> BasicConfigSections<C> KeepSections(const Text<C> &text, const std::vector<Text<C>> &keys)
{
    BasicConfigSections<C> sections;
    sections.text.reserve(text.size());
    bool keep = true;
    ForEachLine(text, [&](size_t start, size_t at, size_t end) {
        if (at < end && text[at] == '[') {
            keep = std::any_of(keys.begin(), keys.end(),
                               [&](const Text<C> &key) { return HeaderWithin(text, at, end, key); });
            if (keep)
                ++sections.kept;
            else
                sections.refused.push_back(text.substr(at, end - at));
        }
        // The line goes with its line break; of a line left out only the
        // break stays, so that the reader's line numbers are the file's.
        if (keep)
            sections.text.append(text, start, end + 1 - start);
        else if (end < text.size())
            sections.text += text[end];
    });
    return sections;
}

} // namespace

std::string ConfigImport_RewriteToUser(const std::string &text) { return RewriteToUser(text); }
std::wstring ConfigImport_RewriteToUser(const std::wstring &text) { return RewriteToUser(text); }

ConfigSections ConfigImport_KeepSections(const std::string &text, const std::vector<std::string> &keys)
{
    return KeepSections(text, keys);
}

ConfigSectionsW ConfigImport_KeepSections(const std::wstring &text, const std::vector<std::wstring> &keys)
{
    return KeepSections(text, keys);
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
            ::MessageBoxA(AfxWorkingWindow(), "Es wurden keine Formate gefunden !", "Meldung", MB_OK);
        return 0;
    }

    HCURSOR previous = ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
    int applied = 0;
    std::vector<std::pair<std::string, ConfigFileResult>> reported;
    for (const std::string &file : files) {
        ConfigFileResult result = ImportFile(file, toUser());
        if (result.applied)
            ++applied;
        if (result.Reported())
            reported.emplace_back(file, std::move(result));
    }
    ::SetCursor(previous ? previous : ::LoadCursor(nullptr, IDC_ARROW));

    if (show) {
        for (const auto &[path, result] : reported) {
            const std::wstring message = ConfigImport_ReportText(path, result);
            ::MessageBoxW(AfxWorkingWindow(), message.c_str(), L"Fehler", MB_OK | MB_ICONSTOP);
        }
        char message[64];
        snprintf(message, sizeof message, "Es wurten %i Formate konfiguriert.", applied);
        ::MessageBoxA(AfxWorkingWindow(), message, "Meldung", MB_OK);
    }
    return applied;
}

int ImportConfigurations(int show)
{
    char folder[kPathCapacity];
    bool known = Path_ModuleDirectoryA(folder, sizeof folder) > 0;
    return ConfigImport_FromFolder(known ? folder : nullptr, show);
}
