// Benchmark of the buffered stream: reading a large text file line by line
// against one fread of the whole file.  Prints figures; never fails on a time.
#include "tests/bench/BenchClock.h"
#include "SysLib/FileBuffer.h"
#include "SysLib/TextBuffer.h"

#include <windows.h>

#include <stdio.h>
#include <stdlib.h>

#include <random>
#include <string>

namespace {

// Each line repeats one letter 0 to 119 times, so empty lines occur too. The loop checks the size
// only between lines, so the file may pass `bytes` by up to 120.
bool WriteTestFile(const char *path, long bytes)
{
    FILE *file = fopen(path, "wb");
    if (!file)
        return false;
    // The fixed seed makes every run of one build write the same text, which keeps its figures
    // comparable.
    std::mt19937 random(1);
    std::string line;
    for (long written = 0; written < bytes;) {
        line.assign(random() % 120, 'a' + static_cast<char>(random() % 26));
        // Three remainders of four give CR LF, the fourth a bare LF, so both readers meet mixed
        // line ends.
        line += random() % 4 ? "\r\n" : "\n";
        fwrite(line.data(), 1, line.size(), file);
        written += static_cast<long>(line.size());
    }
    return fclose(file) == 0;
}

void Measure(const char *path, long megabytes)
{
    if (!WriteTestFile(path, megabytes * 1024 * 1024)) {
        printf("cannot write %s\n", path);
        return;
    }
    LARGE_INTEGER start = BenchNow();
    FILE *file = fopen(path, "rb");
    fseek(file, 0, SEEK_END);
    long size = ftell(file);
    fseek(file, 0, SEEK_SET);
    char *all = static_cast<char *>(malloc(size));
    size_t got = fread(all, 1, size, file);
    fclose(file);
    double freadTime = SecondsSince(start);
    // Freed after the clock is read, so the time covers opening, sizing, allocating, reading and
    // closing.
    free(all);

    start = BenchNow();
    CFileBuffer stream(path, FILEBUFFER_DEFAULT_SIZE);
    char line[256];
    long lines = 0;
    // Only a negative result ends the loop; a 0 still counts as a line. The longest line takes 119
    // characters and two for its end, well within the 256 bytes.
    while (stream.ReadLineA(line, sizeof line) >= 0)
        ++lines;
    stream.Close();
    double readLineTime = SecondsSince(start);

    start = BenchNow();
    CTextBuffer text(path, FILEBUFFER_DEFAULT_SIZE);
    const BYTE *data = nullptr;
    int length = 0;
    long textLines = 0;
    // The first call passes 0 as the last argument, the later ones -1; a result of 0 or less ends
    // the loop.
    for (int available = text.NextLine(&data, -1, &length, 0); available > 0;
         available = text.NextLine(&data, -1, &length, -1))
        ++textLines;
    text.Close();
    double nextLineTime = SecondsSince(start);

    printf("%ld MB (%lu bytes read at once, %ld lines):\n", megabytes, static_cast<unsigned long>(got), lines);
    printf("  fread whole file     %8.3f s\n", freadTime);
    printf("  ReadLineA            %8.3f s  (%.2f x fread)\n", readLineTime, readLineTime / freadTime);
    printf("  NextLine             %8.3f s  (%.2f x fread, %ld lines)\n", nextLineTime, nextLineTime / freadTime,
           textLines);
    DeleteFileA(path);
}

} // namespace

int main()
{
    char folder[MAX_PATH];
    GetTempPathA(sizeof folder, folder);
    std::string path = std::string(folder) + "qw_stream_bench.txt";
    // Two sizes show whether the time grows linearly.
    Measure(path.c_str(), 25);
    // Four times the size: with linear cost the seconds grow about fourfold and the ratios to
    // fread stay level.
    Measure(path.c_str(), 100);
    return 0;
}
