// Benchmark of the folder listing: a folder of n files (three kinds, one of
// them filtered out) read with two include patterns and put in natural
// order, for n = 2,000 and 20,000, so that the time per file shows how the
// listing grows with the count.  Both ways of ordering are timed: sorting
// after the read, and sorted insertion while reading.  Prints figures;
// never fails on a time.
#include "tests/bench/BenchClock.h"
#include "Controls/FolderList/FolderList.h"

#include <windows.h>

#include <stdio.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

// A temporary folder of `count` files created in random order: two in
// three end in .txt or .log, the rest in .tmp.
struct BenchFolder {
    std::string path;
    std::vector<std::string> files;

    explicit BenchFolder(int count)
    {
        char temp[MAX_PATH];
        GetTempPathA(MAX_PATH, temp);
        path = std::string(temp) + "qw-folderlist-bench-" + std::to_string(GetCurrentProcessId()) + "-" +
               std::to_string(count);
        CreateDirectoryA(path.c_str(), nullptr);
        static const char *const kinds[] = {".txt", ".log", ".tmp"};
        std::vector<int> order(count);
        for (int i = 0; i < count; i++)
            order[i] = i;
        std::shuffle(order.begin(), order.end(), std::mt19937(7));
        for (int i : order) {
            std::string file = path + "\\Datei " + std::to_string(i) + kinds[i % 3];
            // Exact-case creation: a case-insensitive look for an existing
            // name would cost a scan of the growing folder per file.
            HANDLE h = CreateFileA(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                   FILE_ATTRIBUTE_NORMAL | FILE_FLAG_POSIX_SEMANTICS, nullptr);
            if (h == INVALID_HANDLE_VALUE) {
                fprintf(stderr, "cannot create %s\n", file.c_str());
                continue;
            }
            CloseHandle(h);
            files.push_back(file);
        }
    }
    ~BenchFolder()
    {
        for (const std::string &file : files)
            DeleteFileA(file.c_str());
        RemoveDirectoryA(path.c_str());
    }
};

struct Timing {
    double read = 1e9, sort = 1e9;
    int results = 0;
};

// The best of three runs of the system search alone, for comparison.
double SearchOnly(const std::string &folder)
{
    double best = 1e9;
    std::string pattern = folder + "\\*";
    for (int run = 0; run < 3; run++) {
        LARGE_INTEGER start = BenchNow();
        WIN32_FIND_DATAA data;
        HANDLE find = FindFirstFileA(pattern.c_str(), &data);
        if (find != INVALID_HANDLE_VALUE) {
            while (FindNextFileA(find, &data)) {
            }
            FindClose(find);
        }
        best = std::min(best, SecondsSince(start));
    }
    return best;
}

// The best of three runs: read with the patterns, then sort naturally.
Timing ReadThenSort(const std::string &folder)
{
    Timing best;
    std::string path = folder + "\\*.txt;*.log";
    for (int run = 0; run < 3; run++) {
        CFolderList list;
        LARGE_INTEGER start = BenchNow();
        best.results = list.Read(path.c_str(), 0);
        best.read = std::min(best.read, SecondsSince(start));
        start = BenchNow();
        list.Sort(FLS_NAME, FLS_NATURAL);
        best.sort = std::min(best.sort, SecondsSince(start));
    }
    return best;
}

// The best of three runs: sorted insertion while reading.
double ReadSorted(const std::string &folder)
{
    double best = 1e9;
    std::string path = folder + "\\*.txt;*.log";
    for (int run = 0; run < 3; run++) {
        CFolderList list;
        list.Sort(FLS_NAME, FLS_NATURAL);
        LARGE_INTEGER start = BenchNow();
        list.Read(path.c_str(), FL_SORTED);
        best = std::min(best, SecondsSince(start));
    }
    return best;
}

} // namespace

int main()
{
    bool warm = false;
    for (int count : {2000, 20000}) {
        BenchFolder folder(count);
        if (!warm) {
            // The first listing of the process pays for loading and heap growth.
            ReadThenSort(folder.path);
            warm = true;
        }
        Timing t = ReadThenSort(folder.path);
        double sorted = ReadSorted(folder.path);
        double search = SearchOnly(folder.path);
        printf("%6d files, %6d listed: system search alone %6.3f s (%5.2f us/file)\n", count, t.results, search,
               search * 1e6 / count);
        printf("  read with patterns %6.3f s (%5.2f us/file), then natural sort %6.3f s (%5.2f us/file)\n", t.read,
               t.read * 1e6 / count, t.sort, t.sort * 1e6 / count);
        printf("  read with natural sorted insertion %6.3f s (%5.2f us/file)\n", sorted, sorted * 1e6 / count);
    }
    return 0;
}
