// Prints how long the line store takes to append a million lines (as lines
// typed or pasted, and as lines read from a file with the memory they take)
// and to insert and delete single lines in the middle of them.
#define PSAPI_VERSION 2
#include "Editor/Edit/LineStore.h"

#include <windows.h>
#include <psapi.h>

#include <cstdio>

namespace {
double Seconds(LARGE_INTEGER from, LARGE_INTEGER to)
{
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return double(to.QuadPart - from.QuadPart) / double(frequency.QuadPart);
}

SIZE_T CommittedBytes()
{
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof counters;
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
    return counters.PagefileUsage;
}

// Appends the lines the way a file is read into a store; prints the time and
// the bytes each line takes beyond its text and line end.
void FileAppendBench(const char *text, int length, int lines)
{
    const SIZE_T before = CommittedBytes();
    CLineStore *store = new CLineStore(LINE_LENGTH_MAX, LINE_COUNT_MAX);
    LARGE_INTEGER t0, t1;
    QueryPerformanceCounter(&t0);
    for (int i = 0; i < lines; ++i) {
        int caret = 0;
        store->InsertText(text, 0, store->GetCount(), TEXT_AS_LINES | TEXT_UTF8, length, caret);
    }
    QueryPerformanceCounter(&t1);
    const double bytes = double(CommittedBytes() - before);
    printf("append %d lines of %d bytes as read from a file: %.3f s, %.1f bytes a line beyond text and CR LF\n",
           lines, length, Seconds(t0, t1), bytes / lines - (length + 2));
    delete store;
}
} // namespace

int main()
{
    const int lines = 1000000;
    CLineStore store(2048, lines);
    const char text[] = "    int value = compute(alpha, beta); // a typical line of code";
    LARGE_INTEGER t0, t1, t2, t3;
    QueryPerformanceCounter(&t0);
    for (int i = 0; i < lines; ++i)
        store.InsertLine(i, text, sizeof(text) - 1);
    QueryPerformanceCounter(&t1);
    const int edits = 1000;
    for (int i = 0; i < edits; ++i) {
        store.DeleteLine(lines / 2);
        store.InsertLine(lines / 2, text, sizeof(text) - 1);
    }
    QueryPerformanceCounter(&t2);
    int caret = 0;
    for (int i = 0; i < edits; ++i)
        store.InsertText("ab", 7, lines / 2, TEXT_UTF8, 2, caret);
    QueryPerformanceCounter(&t3);
    printf("append %d lines: %.3f s\n", lines, Seconds(t0, t1));
    printf("delete and insert a middle line: %.2f us\n", Seconds(t1, t2) * 1e6 / edits);
    printf("insert text into a middle line: %.2f us\n", Seconds(t2, t3) * 1e6 / edits);
    const char shortLine[] = "    x = f(a, b);   // 30 bytes";
    FileAppendBench(text, sizeof(text) - 1, lines);
    FileAppendBench(shortLine, sizeof(shortLine) - 1, lines);
    return 0;
}
