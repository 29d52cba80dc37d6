// Benchmark of reading text files into lines: 1, 10 and 100 MB of UTF-8
// text with a byte-order mark, about 50 bytes per line.  Prints the times
// and the ratio of each size to the one before; never fails on a time.
#include "tests/bench/BenchClock.h"
#include "tests/bench/EditorCore/BenchFileReader.h"
#include "Editor/Doc/TextFile.h"

#include <windows.h>

#include <stdio.h>

#include <random>
#include <string>

namespace {

bool WriteTestFile(const char *path, long bytes)
{
    FILE *file = fopen(path, "wb");
    if (!file)
        return false;
    // The fixed seed gives the same text in every run, and the smaller file is the beginning of
    // the larger one, apart from where it stops.
    std::mt19937 random(1);
    fputs("\xEF\xBB\xBF", file);
    std::string line;
    // Counting starts at 3 for the byte-order mark. The last line is written whole, so the file
    // can end up to 191 bytes past `bytes`.
    for (long written = 3; written < bytes; written += static_cast<long>(line.size())) {
        line.clear();
        // 0 to 95 characters, one in 16 of them two bytes long: on average 47.5 characters, or
        // about 52 bytes with the line end. Empty lines occur too.
        for (unsigned n = random() % 96; n > 0; --n)
            line += random() % 16 == 0 ? "\xC3\xA4" : std::string(1, 'a' + static_cast<char>(random() % 26));
        line += "\r\n";
        fwrite(line.data(), 1, line.size(), file);
    }
    return fclose(file) == 0;
}

// Counts the lines and drops their text, so the time holds no cost of storing them.
class CountingSink : public TextLineSink {
public:
    int AppendLine(const void *, int bytes, TextLineForm) override
    {
        ++lines;
        this->bytes += bytes;
        return 1;
    }
    long lines = 0;
    long long bytes = 0;
};

} // namespace

int main()
{
    char folder[MAX_PATH], path[MAX_PATH];
    GetTempPathA(MAX_PATH, folder);
    GetTempFileNameA(folder, "qwb", 0, path);
    double previous = 0;
    for (long megabytes : {1L, 10L, 100L}) {
        if (!WriteTestFile(path, megabytes * 1024 * 1024)) {
            printf("cannot write %s\n", path);
            return 1;
        }
        HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        BenchFileReader reader(file);
        CountingSink sink;
        TextFileFormat format;
        LARGE_INTEGER start = BenchNow();
        TextFile_Read(reader, sink, 0, format);
        double seconds = SecondsSince(start);
        // Opened for shared reading only, the file could not be written again for the next size
        // while this handle is open.
        CloseHandle(file);
        printf("TextFile_Read %4ld MB: %8ld lines %8.3f s", megabytes, sink.lines, seconds);
        // The sizes grow tenfold, so a ratio near 10 means the time grows in step with the size.
        // The first size has nothing to compare with.
        if (previous > 0)
            printf("  (%.1fx the size before)", seconds / previous);
        printf("\n");
        previous = seconds;
    }
    DeleteFileA(path);
    return 0;
}
