// Benchmark of the C and C++ scanner: the sections of a C text of about one
// megabyte, parsed whole and resumed near its end after an edit, and texts
// of a long run of macro calls without ';' or '{' (as X-macro lists and
// generated tables have them) before one function, whose parse time should
// grow with the run's length.  Prints its figures; it sets no limit.
#include "Scan/ScanC.h"

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::vector<std::string> lines;

const char *__cdecl GetLine(void *, int32_t line, int32_t *length)
{
    if (line < 0 || line >= (int32_t)lines.size()) {
        *length = 0;
        return nullptr;
    }
    *length = (int32_t)lines[line].size();
    return lines[line].data();
}

double Milliseconds(LARGE_INTEGER start, LARGE_INTEGER end)
{
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return (end.QuadPart - start.QuadPart) * 1000.0 / frequency.QuadPart;
}

// Parses the lines from the first changed one on, resuming at the
// reader's checkpoints; returns the entry count and the time taken.
int TimedParse(ScanLineReader &reader, CStringChain &entries, CStringChain &declarations,
               CStringChain &checkpoints, int32_t firstChangedLine, double &milliseconds)
{
    reader.text = nullptr;
    reader.line = -1;
    LARGE_INTEGER start, end;
    QueryPerformanceCounter(&start);
    int count = ScanCParse(&reader, 3, &entries, &declarations, &checkpoints, firstChangedLine);
    QueryPerformanceCounter(&end);
    milliseconds = Milliseconds(start, end);
    return count;
}

// Parses a run of `calls` lines 'X(i)' followed by one function, whole.
void MacroRun(int calls)
{
    lines.clear();
    for (int i = 0; i < calls; ++i)
        lines.push_back("X(" + std::to_string(i) + ")");
    lines.push_back("void after(int a)");
    lines.push_back("{");
    lines.push_back("}");
    CStringChain entries(4), declarations(4), checkpoints(0);
    ScanLineReader reader = {nullptr, nullptr, &GetLine, -1, 0};
    double milliseconds;
    int count = TimedParse(reader, entries, declarations, checkpoints, 0, milliseconds);
    std::printf("%5d lines of macro calls X(i) then a function: %d entry in %.1f ms\n", calls, count,
                milliseconds);
}

} // namespace

int main()
{
    size_t bytes = 0;
    for (int i = 0; bytes < 1024 * 1024; ++i) {
        std::string n = std::to_string(i);
        const std::string block[] = {
            "/* Function " + n + ": computes { something } */",
            "static unsigned long",
            "Compute" + n + "(const char *text, int length)",
            "{",
            "    const char *brace = \"}\";",
            "    return length > 0 ? text[0] : 0;",
            "}",
            "",
            "class CItem" + n + " : public CBase",
            "{",
            "public:",
            "    int Get() const { return m_value; }",
            "    void Set(int value);",
            "private:",
            "    int m_value = " + n + ";",
            "};",
            "",
        };
        for (const std::string &line : block) {
            lines.push_back(line);
            bytes += line.size() + 2;
        }
    }

    CStringChain entries(4), declarations(4), checkpoints(0);
    ScanLineReader reader = {nullptr, nullptr, &GetLine, -1, 0};
    double milliseconds;
    int count = TimedParse(reader, entries, declarations, checkpoints, 0, milliseconds);
    std::printf("full parse of %u bytes, %u lines: %d entries in %.1f ms\n", (unsigned)bytes,
                (unsigned)lines.size(), count, milliseconds);

    lines[lines.size() - 10] = "void Edited(void);";
    count = TimedParse(reader, entries, declarations, checkpoints, (int32_t)lines.size() - 10,
                       milliseconds);
    std::printf("resumed parse after an edit near the end: %d entries in %.3f ms\n", count,
                milliseconds);

    for (int calls : {4000, 8000, 32000})
        MacroRun(calls);
    return 0;
}
