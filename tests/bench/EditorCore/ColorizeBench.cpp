// Benchmark of syntax colouring: a C text of 25,000 to 100,000 lines
// coloured with a C scheme, first by the engine alone, carrying the state
// from line to line, then in a line store: every line with its colour
// array, against the first page and the last page as a view shows them
// (the state carried down to the last page without colour arrays), and the
// recolouring after one-character edits.  The time per line should not grow
// with the text.  Prints figures; never fails on a time.
#include "tests/bench/BenchClock.h"
#include "Editor/Edit/LineStore.h"
#include "Editor/Syntax/SyntaxColoring.h"
#include "Editor/Syntax/SyntaxScheme.h"

#include <windows.h>

#include <stdio.h>
#include <string.h>

#include <vector>

namespace {

void AddWord(CSyntaxScheme &scheme, const char *word, unsigned char colour)
{
    KeywordMode mode = {{4, 4, 0, 0, 0, 0xFF, 0, colour}, KEYWORD_WORD, 0};
    scheme.AddKeyword(mode, word, static_cast<int>(strlen(word)) + 1);
}

void AddRegion(CSyntaxScheme &scheme, const char *start, const char *end, unsigned char lineEnd,
               unsigned char escapes, unsigned char region, unsigned char colour)
{
    KeywordMode open = {{0, 0, region, 0, 0, 0xFF, 0, colour},
                        lineEnd == 0 ? KEYWORD_REGION_EOL : KEYWORD_REGION, lineEnd};
    KeywordMode close = {{0, 0, escapes, 0, 0, 0xFF, 0, region}, KEYWORD_REGION_END, lineEnd};
    scheme.AddKeyword(open, start, static_cast<int>(strlen(start)) + 1);
    scheme.AddKeyword(close, end, static_cast<int>(strlen(end)) + 1);
}

// A C scheme much like a real one: 32 keywords, comments, strings and
// preprocessor lines.
void BuildScheme(CSyntaxScheme &scheme)
{
    static const char *const kKeywords[] = {
        "auto", "break", "case", "char", "const", "continue", "default", "do", "double", "else", "enum",
        "extern", "float", "for", "goto", "if", "int", "long", "register", "return", "short", "signed",
        "sizeof", "static", "struct", "switch", "typedef", "union", "unsigned", "void", "volatile", "while"};
    for (const char *word : kKeywords)
        AddWord(scheme, word, 4);
    AddRegion(scheme, "/*", "*/", 1, 0, 0, 5);
    AddRegion(scheme, "//", "*", 0, 0, 1, 5);
    AddRegion(scheme, "\"", "\"", '\\', 0x40, 2, 6);
    AddRegion(scheme, "#", "*", '\\', 0, 3, 7);
    scheme.BuildIndex();
}

const char *const kLines[] = {
    "#include <stdio.h>",
    "/* A function that counts the lines",
    "   of a text and returns \"them\". */",
    "static int count_lines(const char *text, unsigned long length)",
    "{",
    "    int lines = 0; // running count",
    "    for (unsigned long i = 0; i < length; i++) {",
    "        if (text[i] == '\\n')",
    "            lines++;",
    "        else if (text[i] == '\\r' && i + 1 < length && text[i + 1] != '\\n')",
    "            lines++;",
    "    }",
    "    printf(\"%d lines\\n\", lines);",
    "    return lines;",
    "}",
    "",
};

// The lines of a page of the view.
const int kPage = 60;

} // namespace

int main()
{
    CSyntaxScheme scheme(2048);
    BuildScheme(scheme);
    const int kinds = sizeof kLines / sizeof kLines[0];
    for (int count : {25000, 50000, 100000}) {
        std::vector<unsigned char> colours(2048);
        SchemeLineState state = {0, 0};
        const char *prev = nullptr;
        int prevLength = 0;
        long long bytes = 0;
        LARGE_INTEGER start = BenchNow();
        for (int line = 0; line < count; ++line) {
            const char *text = kLines[line % kinds];
            int length = static_cast<int>(strlen(text));
            SchemeLineState begin = scheme.StartState(state, prev, prevLength);
            scheme.ColorText(text, length, begin, colours.data(), &state);
            prev = text;
            prevLength = length;
            bytes += length;
        }
        double seconds = SecondsSince(start);
        printf("engine: %6d lines (%7lld bytes): %8.2f ms, %6.1f ns per byte\n", count, bytes, seconds * 1000.0,
               seconds * 1e9 / double(bytes));
    }

    for (int count : {25000, 50000, 100000}) {
        CLineStore store(2048, count);
        for (int line = 0; line < count; ++line) {
            const char *text = kLines[line % kinds];
            store.InsertLine(line, text, static_cast<int>(strlen(text)));
        }
        // Every line with its colour array, as a view that coloured the
        // whole text would hold it.
        LARGE_INTEGER start = BenchNow();
        ColoringPass all = {0, count, 0, count, false};
        SyntaxColoring_ColorLines(scheme, store, all);
        double coloured = SecondsSince(start);
        long long colourBytes = 0;
        for (int line = 0; line < count; ++line)
            colourBytes += store.GetLine(line)->colors ? (store.GetLine(line)->length + 15) / 16 * 16 : 0;

        // What a view shows first: a page at the top, and a page at the
        // end, whose state is carried down without colour arrays.
        SyntaxColoring_ClearLines(store);
        start = BenchNow();
        ColoringPass top = {0, kPage, 0, kPage, false};
        SyntaxColoring_ColorLines(scheme, store, top);
        double firstPage = SecondsSince(start);
        start = BenchNow();
        ColoringPass states = {kPage, count - kPage, 0, 0, false};
        SyntaxColoring_ColorLines(scheme, store, states);
        ColoringPass bottom = {count - kPage, count, count - kPage, count, false};
        SyntaxColoring_ColorLines(scheme, store, bottom);
        double lastPage = SecondsSince(start);
        printf("store:  %6d lines: all %8.2f ms (%lld colour bytes); first page %6.3f ms; "
               "last page %8.2f ms\n",
               count, coloured * 1000.0, colourBytes, firstPage * 1000.0, lastPage * 1000.0);

        // A one-character edit outside any region recolours one line; one
        // that opens a comment recolours the lines up to the next comment
        // end.
        SyntaxColoring_ColorLines(scheme, store, all);
        store.ReplaceLine(3, "static int count_lines(const char *text, unsigned long size)", 60);
        start = BenchNow();
        ColoringPass edit = {3, count, 0, count, true};
        int reach = SyntaxColoring_ColorLines(scheme, store, edit).next - 3;
        double outside = SecondsSince(start);
        store.ReplaceLine(5, "    int lines = 0; /* running count", 35);
        start = BenchNow();
        edit.first = 5;
        int opened = SyntaxColoring_ColorLines(scheme, store, edit).next - 5;
        double comment = SecondsSince(start);
        printf("        edit %d line(s) %6.3f ms; comment opened: %d lines %6.3f ms\n", reach, outside * 1000.0,
               opened, comment * 1000.0);
    }
    return 0;
}
