// Benchmark of big texts: opening a 100 MB text of 3.7 million lines (a
// 10 MB one first, for the growth) into a line store the way the document
// does, with the time (beside the file reader's alone) and the memory it
// takes; saving it again beside a plain copy of the file; and typing at the
// end of a line of one megabyte: the edit and the cells of the caret's row;
// and the cells of rows along a long line with the caret word marked.
// Times are the middle of three runs.  Prints figures; never fails on a
// time.
#define PSAPI_VERSION 2
#include "tests/bench/BenchClock.h"
#include "tests/bench/EditorCore/BenchStoreFile.h"
#include "tests/bench/EditorCore/BenchFileReader.h"
#include "Editor/Doc/TextFile.h"
#include "Editor/Edit/LineStore.h"
#include "Editor/Edit/TextEdit.h"
#include "Editor/View/LineCells.h"

#include <windows.h>
#include <psapi.h>

#include <stdio.h>
#include <stdlib.h>

#include <random>
#include <string>

namespace {

// Source-like lines of 28 bytes on average with their CR LF.
bool WriteTestFile(const char *path, long long bytes, long &lines)
{
    FILE *file = fopen(path, "wb");
    if (!file)
        return false;
    std::mt19937 random(1);
    std::string line;
    lines = 0;
    for (long long written = 0; written < bytes; written += static_cast<long long>(line.size()), ++lines) {
        line.assign(random() % 4 * 4, ' ');
        for (unsigned n = random() % 40; n > 0; --n)
            line += static_cast<char>('a' + random() % 26);
        line += ";\r\n";
        fwrite(line.data(), 1, line.size(), file);
    }
    return fclose(file) == 0;
}

// Appends the lines as the document appends them to its view.
class StoreSink : public TextLineSink {
public:
    explicit StoreSink(CLineStore &store) : m_store(store) {}
    int AppendLine(const void *text, int bytes, TextLineForm form) override
    {
        int caretLine = 0;
        int flags = TEXT_AS_LINES | (form == TEXT_LINE_UTF16 ? TEXT_UTF16 : form == TEXT_LINE_UTF8 ? TEXT_UTF8 : 0);
        return m_store.InsertText(text, 0, m_store.GetCount(), flags, bytes, caretLine).newLines;
    }

private:
    CLineStore &m_store;
};

const int kRuns = 3;

// Writes the store's text to a file beside the source and copies the source
// there, three times each, and prints the middle times.
void SaveBench(const char *path, const CLineStore &store, const TextFileFormat &format)
{
    const std::string saved = std::string(path) + ".saved";
    const std::string copied = std::string(path) + ".copied";
    double saving[kRuns], copying[kRuns];
    for (int run = 0; run < kRuns; ++run) {
        LARGE_INTEGER start = BenchNow();
        if (!SaveStoreToFile(store, saved.c_str(), format)) {
            printf("save %8d lines: the file cannot be written\n", store.GetCount());
            return;
        }
        saving[run] = SecondsSince(start);
        start = BenchNow();
        CopyFileA(path, copied.c_str(), FALSE);
        copying[run] = SecondsSince(start);
        DeleteFileA(saved.c_str());
        DeleteFileA(copied.c_str());
    }
    const double save = Median(saving[0], saving[1], saving[2]);
    const double copy = Median(copying[0], copying[1], copying[2]);
    printf("save %8d lines: %7.3f s, a copy of the file %7.3f s (%.1fx)\n", store.GetCount(), save, copy,
           save / copy);
}

double MegabytesOf(SIZE_T bytes) { return double(bytes) / (1024.0 * 1024.0); }

PROCESS_MEMORY_COUNTERS Memory()
{
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof counters;
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
    return counters;
}

// Takes the lines and forgets them: the file reader alone.
class NullSink : public TextLineSink {
public:
    int AppendLine(const void *, int, TextLineForm) override { return 1; }
};

// Reads the file into the sink; the seconds it took.
double ReadInto(const char *path, TextLineSink &sink, TextFileFormat &format, unsigned &lost)
{
    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    BenchFileReader reader(file);
    LARGE_INTEGER start = BenchNow();
    lost = TextFile_Read(reader, sink, 0, format);
    const double seconds = SecondsSince(start);
    CloseHandle(file);
    return seconds;
}

// Opens a text of the size three times into a new store; prints the middle
// time, the reader's alone and the memory of the first store.  Returns the
// middle time.
double OpenBench(const char *path, long megabytes)
{
    long lines = 0;
    if (!WriteTestFile(path, megabytes * 1024LL * 1024LL, lines)) {
        printf("cannot write %s\n", path);
        return 0;
    }
    TextFileFormat format;
    unsigned lost = 0;
    double reading[kRuns], opening[kRuns];
    for (int run = 0; run < kRuns; ++run) {
        NullSink sink;
        reading[run] = ReadInto(path, sink, format, lost);
    }
    CLineStore *kept = nullptr;
    PROCESS_MEMORY_COUNTERS before = {}, after = {};
    for (int run = 0; run < kRuns; ++run) {
        before = run == 0 ? Memory() : before;
        CLineStore *store = new CLineStore(LINE_LENGTH_MAX, LINE_COUNT_MAX);
        StoreSink sink(*store);
        opening[run] = ReadInto(path, sink, format, lost);
        if (run == 0) {
            after = Memory();
            kept = store;
        } else {
            delete store;
        }
    }
    const double open = Median(opening[0], opening[1], opening[2]);
    printf("open %4ld MB, %8d lines%s: %7.3f s (the reader alone %.3f s), memory %7.1f MB more (peak %7.1f MB "
           "more), %5.1f bytes a line beyond its text\n",
           megabytes, kept->GetCount(), lost ? " (not all)" : "", open, Median(reading[0], reading[1], reading[2]),
           MegabytesOf(after.PagefileUsage - before.PagefileUsage),
           MegabytesOf(after.PeakPagefileUsage - before.PagefileUsage),
           (double(after.PagefileUsage - before.PagefileUsage) - megabytes * 1024.0 * 1024.0) / lines);
    if (megabytes >= 100)
        SaveBench(path, *kept, format);
    delete kept;
    return open;
}

void TypingBench()
{
    CLineStore store(LINE_LENGTH_MAX, LINE_COUNT_MAX);
    std::string line;
    for (int i = 0; i < 1024 * 1024; ++i)
        line += static_cast<char>(i % 80 == 79 ? ' ' : 'a' + i % 26);
    store.InsertLine(0, line.data(), static_cast<int>(line.size()));
    CTextEdit edit(store);
    edit.SetBeep(nullptr);
    edit.SetCursorPos(CLineStore::DisplayWidth(store.GetLine(0)), 0, 0);
    const char kWord[] = "typed ";
    const int keys = 200;
    LineCells cells;
    double slowest = 0;
    LARGE_INTEGER start = BenchNow();
    for (int i = 0; i < keys; ++i) {
        LARGE_INTEGER key = BenchNow();
        edit.EditChar(static_cast<unsigned char>(kWord[i % (sizeof kWord - 1)]), true);
        // The row the view then paints: the 100 columns before the caret.
        const TextLine *record = store.GetLine(0);
        LineCellsInput in = {};
        in.text = record->text;
        in.length = record->length;
        in.width = CLineStore::DisplayWidth(record);
        in.firstColumn = edit.GetCaretColumn() - 100;
        in.columnCount = 120;
        in.tabWidth = 4;
        in.selectFrom = in.selectTo = -1;
        in.pairColumns[0] = in.pairColumns[1] = in.rangeFrom = in.rangeTo = -1;
        LineCells_Build(in, cells);
        double seconds = SecondsSince(key);
        if (seconds > slowest)
            slowest = seconds;
    }
    double perKey = SecondsSince(start) / keys;
    printf("typing at the end of a 1 MB line: %.2f ms a key (slowest %.2f ms)\n", perKey * 1e3, slowest * 1e3);
}

// The cells of rows with the caret word marked, as the view paints them
// scrolled along a line of 3 KB and one of 1 MB of words: the time a row.
void MarkedRowsBench()
{
    const char kWords[] = "alpha beta gamma delta ";
    const char kCaretWord[] = "beta";
    const LineMark mark = {'b', 0xFF, 4, true, kCaretWord};
    LineCells cells;
    for (const int bytes : {3 * 1024, 1024 * 1024}) {
        std::string line;
        while (static_cast<int>(line.size()) < bytes)
            line += kWords;
        // A row far along the long line first passes over the bytes before it.
        const int rows = bytes > 64 * 1024 ? 300 : 20000;
        double runs[3];
        for (double &run : runs) {
            LARGE_INTEGER start = BenchNow();
            for (int row = 0; row < rows; ++row) {
                LineCellsInput in = {};
                in.text = line.data();
                in.length = static_cast<int>(line.size());
                in.width = in.length;
                in.firstColumn = static_cast<int>((static_cast<long long>(row) * 7919) % (in.length - 100));
                in.columnCount = 120;
                in.tabWidth = 4;
                in.selectFrom = in.selectTo = -1;
                in.pairColumns[0] = in.pairColumns[1] = in.rangeFrom = in.rangeTo = -1;
                in.caretMark = &mark;
                LineCells_Build(in, cells);
            }
            run = SecondsSince(start) / rows;
        }
        printf("a row of a %4d KB line with the caret word marked: %.2f us\n", bytes / 1024,
               Median(runs[0], runs[1], runs[2]) * 1e6);
    }
}

} // namespace

int main()
{
    char folder[MAX_PATH], path[MAX_PATH];
    GetTempPathA(MAX_PATH, folder);
    GetTempFileNameA(folder, "qwb", 0, path);
    const double small = OpenBench(path, 10);
    const double large = OpenBench(path, 100);
    printf("open 100 MB / 10 x open 10 MB: %.2f\n", large / (10 * small));
    DeleteFileA(path);
    TypingBench();
    MarkedRowsBench();
    return 0;
}
