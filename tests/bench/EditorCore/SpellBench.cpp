// The spell check's word lists at the size of a real language: loading the
// German list (356,000 words) as a binary list through its mapping and as a
// text list, and the time of one lookup.
#include "Editor/Spell/Dictionary.h"

#include "tests/Editor/Spell/BinaryWordList.h"
#include "tests/Editor/Spell/DictionaryRegistry.h"

#include <stdio.h>

#include <algorithm>

#include <string>
#include <vector>

namespace {

// Seconds on the performance counter. The zero point is arbitrary, so only the difference of two
// calls means anything.
double Now()
{
    LARGE_INTEGER counter, frequency;
    QueryPerformanceCounter(&counter);
    QueryPerformanceFrequency(&frequency);
    return (double)counter.QuadPart / (double)frequency.QuadPart;
}

// Replaces a file left by an earlier run. A short write counts as failure, and the size passes
// through a DWORD, so `bytes` must stay below 4 GB.
bool WriteAll(const std::string &path, const std::string &bytes)
{
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    bool ok = WriteFile(file, bytes.data(), (DWORD)bytes.size(), &written, nullptr) && written == bytes.size();
    CloseHandle(file);
    return ok;
}

// Loads the list `rounds` times; the median load in milliseconds.
double LoadMs(const std::string &path, int rounds)
{
    qwtest::RegisterDictionary("Bench", path, "");
    std::vector<double> times;
    for (int i = 0; i < rounds; ++i) {
        double start = Now();
        CDictionary *d = DictLoadMain("Bench", nullptr);
        DictLookup(d, "Haus"); // a text list sorts at its first lookup
        times.push_back((Now() - start) * 1000);
        // Freed after the time is taken, so a round counts the load and the first lookup but not
        // the release.
        DictFree(d);
    }
    std::sort(times.begin(), times.end());
    // With 9 rounds this is element 4 of the sorted times, with 5 rounds element 2. `rounds` must
    // be at least 1, or there is no element to read.
    return times[times.size() / 2];
}

} // namespace

int main()
{
    std::vector<std::string> words;
    if (!qwtest::SystemWordList("/usr/share/dict/ngerman", words)) {
        printf("spell: /usr/share/dict/ngerman is missing (package wngerman)\n");
        // A machine without the word list skips the benchmark and still exits with 0; only a
        // failed write gives 1.
        return 0;
    }
    char temp[MAX_PATH];
    GetTempPathA(sizeof(temp), temp);
    const std::string binary = std::string(temp) + "qw-bench-ngerman.dic";
    const std::string text = std::string(temp) + "qw-bench-ngerman.txt";
    std::string list;
    for (const std::string &w : words)
        list += w + "\n";
    if (!WriteAll(binary, qwtest::BinaryWordList(words)) || !WriteAll(text, list)) {
        printf("spell: cannot write the lists to %s\n", temp);
        return 1;
    }
    printf("spell: German list, %zu words\n", words.size());
    printf("spell: load binary list (mapped):  %8.2f ms\n", LoadMs(binary, 9));
    printf("spell: load text list (+ sort):    %8.2f ms\n", LoadMs(text, 5));

    // The last LoadMs call left "Bench" registered for the text list, so the binary list is
    // registered again for the lookups.
    qwtest::RegisterDictionary("Bench", binary, "");
    CDictionary *d = DictLoadMain("Bench", nullptr);
    size_t found = 0;
    double start = Now();
    const int rounds = 3;
    for (int r = 0; r < rounds; ++r)
        for (const std::string &w : words)
            found += DictLookup(d, w.c_str());
    // Microseconds over all lookups: 356,000 words in 3 rounds are 1,068,000 lookups, so 0.5 s in
    // total prints as 0.468 us.
    double perLookup = (Now() - start) * 1e6 / (rounds * (double)words.size());
    printf("spell: lookup of a listed word:    %8.3f us (%zu found)\n", perLookup, found / rounds);
    DictFree(d);
    qwtest::RemoveDictionaries();
    // Windows does not delete a file while it is mapped, so the dictionary is freed before its
    // file goes.
    DeleteFileA(binary.c_str());
    DeleteFileA(text.c_str());
    return 0;
}
