// Benchmark of saving texts: C++-like lines of about 33 bytes, 1 MB to
// 100 MB in a line store, written by the text file writer into a new file
// and closed, as the document saves them (the store's lines in 8-bit text
// with CR LF).  Prints the middle of five runs for each size and the
// megabytes a second; never fails on a time.
#include "tests/bench/BenchClock.h"
#include "tests/bench/EditorCore/BenchStoreFile.h"
#include "Editor/Doc/TextFile.h"
#include "Editor/Edit/LineStore.h"

#include <windows.h>

#include <stdio.h>

#include <algorithm>
#include <string>

namespace {

const int kRuns = 5;

// The lines of a C++ source of about `bytes` bytes, CR LF ended.
std::string SourceText(long long bytes)
{
    std::string text;
    for (int n = 0; static_cast<long long>(text.size()) < bytes; ++n) {
        text += "// Computes the " + std::to_string(n) + "-th value of the table.\r\n";
        text += "static int value_" + std::to_string(n) + "(const int *table, int count)\r\n{\r\n";
        text += "    int sum = 0; /* the running total */\r\n";
        text += "    for (int i = 0; i < count; ++i)\r\n        sum += table[i] * 7 + (i % 7);\r\n";
        text += "    return sum > 0 ? sum : -sum;\r\n}\r\n\r\n";
    }
    return text;
}

// The middle time of writing the store's text to `path` and closing it;
// -1 when it cannot be written.
double SaveSeconds(const CLineStore &store, const char *path)
{
    double seconds[kRuns];
    for (double &run : seconds) {
        const LARGE_INTEGER start = BenchNow();
        if (!SaveStoreToFile(store, path, TEXT_FORMAT_DEFAULT))
            return -1;
        run = SecondsSince(start);
    }
    std::sort(seconds, seconds + kRuns);
    return seconds[kRuns / 2];
}

} // namespace

int main()
{
    char folder[MAX_PATH], path[MAX_PATH];
    GetTempPathA(MAX_PATH, folder);
    GetTempFileNameA(folder, "qwb", 0, path);
    for (long megabytes : {1L, 2L, 4L, 10L, 30L, 100L}) {
        const std::string text = SourceText(megabytes * 1024LL * 1024LL);
        CLineStore store(LINE_LENGTH_MAX, LINE_COUNT_MAX);
        int caretLine = 0;
        store.InsertText(text.data(), 0, 0, TEXT_AS_LINES, static_cast<int>(text.size()), caretLine);
        const double seconds = SaveSeconds(store, path);
        if (seconds < 0) {
            printf("save %4ld MB: the file cannot be written\n", megabytes);
            break;
        }
        printf("save %4ld MB, %8d lines: %8.2f ms, %6.0f MB/s\n", megabytes, store.GetCount(), seconds * 1000,
               megabytes / seconds);
    }
    DeleteFileA(path);
    return 0;
}
