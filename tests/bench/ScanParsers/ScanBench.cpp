// Benchmark of the C and C++ scanner: the sections of a C text of about one
// megabyte, parsed whole and resumed near its end after an edit, and texts
// of long runs of shapes that the parser reads ahead over or passes over
// whole (macro calls without ';' or '{' as X-macro lists and generated
// tables have them, a raw string literal, long macro arguments, handlers,
// open template arguments, up to 128,000 braced rows of a table) before
// one function, whose parse time should grow with the run's length.  Prints its figures; it sets no limit.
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

// A shape of text: its first line, the line repeated after it (written
// from the repetition's number) and the line that ends the run.
struct Shape {
    const char *what;
    const char *first;
    std::string (*line)(int i);
    const char *last;
};

const Shape shapes[] = {
    {"macro calls X(i) without ';'", "", [](int i) { return "X(" + std::to_string(i) + ")"; }, ""},
    {"a raw string literal's near-closings", "const char *s = R\"x(",
     [](int) { return std::string(")x )\" )y\" ) x\" )xx"); }, ")x\";"},
    {"macro arguments", "TABLE(", [](int i) { return "  ROW(" + std::to_string(i) + ", \"a\")"; }, ")"},
    {"a function-try-block's handlers", "void f() try { }",
     [](int i) { return "catch (E" + std::to_string(i) + " &) { }"; }, ""},
    {"parameters of open template arguments", "void f(",
     [](int i) { return "A<b, " + std::to_string(i) + ", (c < d), X<{}>, "; }, ") {}"},
    {"a specialisation head's braces", "template <class T> struct S<T,",
     [](int) { return std::string("  decltype(f({}, {x})), {},"); }, "> {};"},
    {"specialisation heads of 100 groups each", "",
     [](int) {
         std::string line = "template <> struct S<";
         for (int group = 0; group < 100; ++group)
             line += "decltype(f({})), ";
         return line + "int> {};";
     },
     ""},
};

// A generated table of braced rows among a macro's arguments, far longer
// than a statement text keeps: each row's braces are looked at where the
// text no longer grows.
const Shape bracedRows = {"braced rows of a macro's arguments", "TABLE(",
                          [](int i) { return "  {" + std::to_string(i) + ", \"a\", 2},"; }, ")"};

// Parses `count` lines of a shape followed by one function, whole.
void ShapeRun(const Shape &shape, int count)
{
    lines.clear();
    lines.push_back(shape.first);
    for (int i = 0; i < count; ++i)
        lines.push_back(shape.line(i));
    lines.push_back(shape.last);
    lines.push_back("void after(int a)");
    lines.push_back("{");
    lines.push_back("}");
    CStringChain entries(4), declarations(4), checkpoints(0);
    ScanLineReader reader = {nullptr, nullptr, &GetLine, -1, 0};
    double milliseconds;
    const int entryCount = TimedParse(reader, entries, declarations, checkpoints, 0, milliseconds);
    std::printf("%5d lines of %s then a function: %d entries in %.1f ms\n", count, shape.what, entryCount,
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

    for (const Shape &shape : shapes) {
        for (int count : {4000, 8000, 32000})
            ShapeRun(shape, count);
    }
    for (int count : {4000, 32000, 128000})
        ShapeRun(bracedRows, count);
    return 0;
}
