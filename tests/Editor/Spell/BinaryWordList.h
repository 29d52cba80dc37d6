// Writes binary word list files for the tests and the benchmark: the words
// sorted byte-wise, the header, the offsets and the string area.
#pragma once

#include <windows.h>

#include <stdint.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

namespace qwtest {

inline std::string BinaryWordList(std::vector<std::string> words)
{
    std::sort(words.begin(), words.end(), [](const std::string &a, const std::string &b) {
        return strcmp(a.c_str(), b.c_str()) < 0;
    });
    std::string area;
    std::vector<uint32_t> offsets;
    for (const std::string &word : words) {
        offsets.push_back((uint32_t)area.size());
        area += word;
        area += '\0';
    }
    offsets.push_back((uint32_t)area.size());
    std::string file = "*QW_DIC\n";
    int32_t count = (int32_t)words.size();
    file.append((const char *)&count, 4);
    file.append((const char *)offsets.data(), offsets.size() * 4);
    return file + area;
}

// The words of a system word list (UTF-8, one per line, as Debian's
// /usr/share/dict lists) in Windows-1252; words with other characters are
// left out.  False when the file cannot be read.
inline bool SystemWordList(const char *unixPath, std::vector<std::string> &words)
{
    std::string path = std::string("Z:") + unixPath;
    for (char &c : path)
        if (c == '/')
            c = '\\';
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    std::string bytes(GetFileSize(file, nullptr), '\0');
    DWORD read = 0;
    bool ok = ReadFile(file, &bytes[0], (DWORD)bytes.size(), &read, nullptr) && read == bytes.size();
    CloseHandle(file);
    if (!ok)
        return false;
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find('\n', start);
        if (end == std::string::npos)
            end = bytes.size();
        wchar_t wide[256];
        char narrow[256];
        int units = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data() + start, (int)(end - start), wide,
                                        256);
        BOOL lost = FALSE;
        int length = units > 0 ? WideCharToMultiByte(1252, WC_NO_BEST_FIT_CHARS, wide, units, narrow, sizeof(narrow),
                                                     nullptr, &lost)
                               : 0;
        if (length > 0 && !lost)
            words.emplace_back(narrow, length);
        start = end + 1;
    }
    return true;
}

} // namespace qwtest
