// Runs the C and C++ scanner over real source files and writes what it
// lists, so that scripts/scan-real-code.sh and scripts/scan-recall.sh can
// compare it with a tag generator's tags.  Usage: ScanFilesBench <list>
// <out>: <list> holds one file path per line; <out> receives "<file
// index>\t<1-based line>\t<entry>" per entry, as the export ScanProcC of
// the Scan.dll beside the program hands them out to an editor.  Prints the
// parse time of all files, read into memory first (the middle of three
// runs of the parser).
#include "Scan/ScanApi.h"
#include "Scan/ScanC.h"
#include "tests/bench/BenchClock.h"

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// The lines currently served through the reader's callback.
const Lines *current = nullptr;

const char *__cdecl GetLine(void *, int32_t line, int32_t *length)
{
    if (line < 0 || line >= (int32_t)current->size()) {
        *length = 0;
        return nullptr;
    }
    *length = (int32_t)(*current)[line].size();
    return (*current)[line].data();
}

// Splits at CR LF, LF or CR, as the editor does on loading.
bool ReadLines(const std::string &path, Lines &lines, size_t &bytes)
{
    FILE *file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    std::string text;
    char chunk[65536];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        text.append(chunk, got);
    const bool ok = !std::ferror(file);
    std::fclose(file);
    bytes += text.size();
    std::string line;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            lines.push_back(line);
            line.clear();
        } else {
            line += c;
        }
    }
    if (!line.empty())
        lines.push_back(line);
    return ok;
}

// Parses every text once.
double ParseAll(const std::vector<Lines> &texts)
{
    double seconds = 0;
    for (const Lines &text : texts) {
        current = &text;
        CStringChain entries(4), declarations(4), checkpoints(0);
        ScanLineReader reader = {nullptr, nullptr, &GetLine, -1, 0};
        LARGE_INTEGER start = BenchNow();
        ScanCParse(&reader, 3, &entries, &declarations, &checkpoints, 0);
        seconds += SecondsSince(start);
    }
    return seconds;
}

// Room for the longest entry text the scanner keeps (1023 bytes), so that
// no name is shortened to fit.
const int32_t entryRoom = 1024;

// Lists every text through the library's export as the editor's section
// list does (attach, mode 1 from line 0, mode 2 until the end, detach) and
// writes the entries; false when a call goes wrong.
bool ListAll(ScanProc proc, const std::vector<Lines> &texts, FILE *out, size_t &entryCount)
{
    entryCount = 0;
    std::vector<char> buffer(entryRoom);
    for (size_t i = 0; i < texts.size(); ++i) {
        current = &texts[i];
        ScanRequest request{};
        request.getLine = &GetLine;
        request.buffer = buffer.data();
        request.bufferSize = entryRoom;
        request.mode = SCAN_MODE_ATTACH;
        proc(&request);
        if (!request.state)
            return false;
        request.line = 0;
        request.mode = SCAN_MODE_FIRST;
        for (int32_t result; (result = proc(&request)) != SCAN_RESULT_END; request.mode = SCAN_MODE_NEXT) {
            if (result != SCAN_RESULT_ENTRY)
                continue;
            ++entryCount;
            std::fprintf(out, "%u\t%d\t%s\n", (unsigned)i, request.foundLine + 1, request.buffer);
        }
        request.mode = SCAN_MODE_DETACH;
        proc(&request);
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::printf("usage: ScanFilesBench <file list> <entries out> (run by scripts/scan-real-code.sh and scripts/scan-recall.sh)\n");
        return 2;
    }
    FILE *list = std::fopen(argv[1], "rb");
    if (!list) {
        std::printf("cannot read %s\n", argv[1]);
        return 1;
    }
    std::vector<Lines> texts;
    size_t bytes = 0;
    char path[4096];
    while (std::fgets(path, sizeof path, list)) {
        std::string name(path);
        while (!name.empty() && (name.back() == '\n' || name.back() == '\r'))
            name.pop_back();
        if (name.empty())
            continue;
        texts.emplace_back();
        if (!ReadLines(name, texts.back(), bytes)) {
            std::printf("cannot read %s\n", name.c_str());
            std::fclose(list);
            return 1;
        }
    }
    std::fclose(list);

    // The library beside the program: a program's own folder comes first
    // in the search.
    HMODULE library = LoadLibraryA("Scan.dll");
    ScanProc proc = library ? (ScanProc)(void *)GetProcAddress(library, "ScanProcC") : nullptr;
    if (!proc) {
        std::printf("cannot load ScanProcC of Scan.dll (error %lu)\n", GetLastError());
        return 1;
    }
    FILE *out = std::fopen(argv[2], "wb");
    if (!out) {
        std::printf("cannot write %s\n", argv[2]);
        return 1;
    }
    size_t entryCount = 0;
    const bool listed = ListAll(proc, texts, out, entryCount);
    const bool written = std::fclose(out) == 0;
    if (!listed) {
        std::printf("Scan.dll gave no state at attach\n");
        return 1;
    }
    if (!written) {
        std::printf("cannot write %s\n", argv[2]);
        return 1;
    }
    double first = ParseAll(texts);
    double second = ParseAll(texts);
    double third = ParseAll(texts);
    std::printf("scanner: %u files, %u bytes, %u entries, parse %.1f ms (middle of three runs)\n",
                (unsigned)texts.size(), (unsigned)bytes, (unsigned)entryCount,
                Median(first, second, third) * 1000.0);
    return 0;
}
