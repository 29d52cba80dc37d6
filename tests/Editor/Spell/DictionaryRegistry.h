// Dictionaries for the tests and the benchmark, written below the machine's
// dictionary key and removed again.
#pragma once

#include <windows.h>

#include <string>

namespace qwtest {

const char kDictionaryKey[] = "SOFTWARE\\QW\\Dictionary";

// A dictionary `name` with its main and personal list (empty: none).
inline bool RegisterDictionary(const std::string &name, const std::string &global, const std::string &local)
{
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, (std::string(kDictionaryKey) + "\\" + name).c_str(), 0, nullptr, 0,
                        KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return false;
    DWORD one = 1;
    bool ok = RegSetValueExA(key, "IsDictionary", 0, REG_DWORD, (const BYTE *)&one, sizeof(one)) == ERROR_SUCCESS;
    for (const auto &list : {std::make_pair("Global", &global), std::make_pair("Local", &local)})
        if (!list.second->empty())
            ok = RegSetValueExA(key, list.first, 0, REG_SZ, (const BYTE *)list.second->c_str(),
                                (DWORD)list.second->size() + 1) == ERROR_SUCCESS && ok;
    RegCloseKey(key);
    return ok;
}

// A folder below `base` whose path is `length` characters long, made of
// nested folders of at most 200 characters each; empty when it cannot be
// made.
inline std::string FolderOfLength(const std::string &base, size_t length)
{
    std::string path = base;
    while (path.size() + 1 < length) {
        const size_t rest = length - path.size() - 1;
        // A part folder leaves room for a separator and one more character.
        const size_t name = rest <= 200 ? rest : (rest - 2 < 200 ? rest - 2 : 200);
        path += "\\" + std::string(name, 'w');
        if (!CreateDirectoryA(path.c_str(), nullptr))
            return std::string();
    }
    return path.size() == length ? path : std::string();
}

inline void RemoveDictionaries() { RegDeleteTreeA(HKEY_LOCAL_MACHINE, kDictionaryKey); }

} // namespace qwtest
