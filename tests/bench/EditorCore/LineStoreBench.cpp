// Prints how long the line store takes to append a million lines and to
// insert and delete single lines in the middle of them.
#include "Editor/Edit/LineStore.h"

#include <windows.h>

#include <cstdio>

namespace {
double Seconds(LARGE_INTEGER from, LARGE_INTEGER to)
{
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return double(to.QuadPart - from.QuadPart) / double(frequency.QuadPart);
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
    return 0;
}
