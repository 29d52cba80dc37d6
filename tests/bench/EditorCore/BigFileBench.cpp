// Benchmark of big texts: opening a 100 MB text of 3.7 million lines (a
// 10 MB one first, for the growth) into a line store the way the document
// does, with the time and the memory it takes; saving it again beside a
// plain copy of the file; and typing at the end of a line of one megabyte:
// the edit and the cells of the caret's row.  Prints figures; never fails on
// a time.
#define PSAPI_VERSION 2
#include "tests/bench/BenchClock.h"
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

// Hands the store's lines to the writer as the document does.
class StoreSource : public TextLineSource {
public:
    explicit StoreSource(const CLineStore &store) : m_store(store) {}
    int GetLineCount() override { return m_store.GetCount(); }
    void GetLineText(int line, TextLineForm form, std::string &text) override
    {
        char *buffer = nullptr;
        const int flags = form == TEXT_LINE_UTF16 ? TEXT_UTF16 : form == TEXT_LINE_UTF8 ? TEXT_UTF8 : 0;
        int length = m_store.GetText(&buffer, 0, line, 0x7FFFFFFF, line, flags);
        text.assign(buffer ? buffer : "", buffer ? length : 0);
        free(buffer);
    }

private:
    const CLineStore &m_store;
};

class FileWriter : public TextByteWriter {
public:
    explicit FileWriter(HANDLE file) : m_file(file) {}
    void Write(const void *data, int count) override
    {
        DWORD written = 0;
        WriteFile(m_file, data, static_cast<DWORD>(count), &written, nullptr);
    }

private:
    HANDLE m_file;
};

// Writes the store's text to a file beside the source and copies the source
// there, and prints both times.
void SaveBench(const char *path, const CLineStore &store, const TextFileFormat &format)
{
    const std::string saved = std::string(path) + ".saved";
    const std::string copied = std::string(path) + ".copied";
    HANDLE file = CreateFileA(saved.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    StoreSource source(store);
    FileWriter writer(file);
    LARGE_INTEGER start = BenchNow();
    TextFile_Write(source, writer, format);
    CloseHandle(file);
    const double saving = SecondsSince(start);
    start = BenchNow();
    CopyFileA(path, copied.c_str(), FALSE);
    const double copying = SecondsSince(start);
    printf("save %8d lines: %7.3f s, a copy of the file %7.3f s (%.1fx)\n", store.GetCount(), saving, copying,
           saving / copying);
    DeleteFileA(saved.c_str());
    DeleteFileA(copied.c_str());
}

double MegabytesOf(SIZE_T bytes) { return double(bytes) / (1024.0 * 1024.0); }

PROCESS_MEMORY_COUNTERS Memory()
{
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof counters;
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
    return counters;
}

void OpenBench(const char *path, long megabytes)
{
    long lines = 0;
    if (!WriteTestFile(path, megabytes * 1024LL * 1024LL, lines)) {
        printf("cannot write %s\n", path);
        return;
    }
    const PROCESS_MEMORY_COUNTERS before = Memory();
    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    BenchFileReader reader(file);
    CLineStore *store = new CLineStore(LINE_LENGTH_MAX, LINE_COUNT_MAX);
    StoreSink sink(*store);
    TextFileFormat format;
    LARGE_INTEGER start = BenchNow();
    unsigned lost = TextFile_Read(reader, sink, 0, format);
    double seconds = SecondsSince(start);
    CloseHandle(file);
    const PROCESS_MEMORY_COUNTERS after = Memory();
    printf("open %4ld MB, %8d lines%s: %7.3f s, memory %7.1f MB more (peak %7.1f MB more), %5.1f bytes a line "
           "beyond its text\n",
           megabytes, store->GetCount(), lost ? " (not all)" : "", seconds,
           MegabytesOf(after.PagefileUsage - before.PagefileUsage),
           MegabytesOf(after.PeakPagefileUsage - before.PagefileUsage),
           (double(after.PagefileUsage - before.PagefileUsage) - megabytes * 1024.0 * 1024.0) / lines);
    if (megabytes >= 100)
        SaveBench(path, *store, format);
    delete store;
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
    edit.SetCursorPos(store.GetLine(0)->displayWidth, 0, 0);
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
        in.width = record->displayWidth;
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

} // namespace

int main()
{
    char folder[MAX_PATH], path[MAX_PATH];
    GetTempPathA(MAX_PATH, folder);
    GetTempFileNameA(folder, "qwb", 0, path);
    for (long megabytes : {10L, 100L})
        OpenBench(path, megabytes);
    DeleteFileA(path);
    TypingBench();
    return 0;
}
