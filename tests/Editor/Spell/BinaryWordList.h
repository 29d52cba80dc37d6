// Writes binary word list files for the tests and the benchmark: the words
// sorted byte-wise, the header, the offsets and the string area.
#pragma once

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

} // namespace qwtest
