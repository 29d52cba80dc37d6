// Benchmark of searching and replacing: finding a word on the last line of
// a 100 MB text (plain, ignoring case, and as a pattern), and replacing
// 100,000 matches in a text view, each run of "replace all" one undo step
// (the runs are counted until one finds nothing).  With a file name as argument
// the 100 MB text is also written there, for comparing with grep -c.
// Prints figures; never fails on a time.
#include "tests/bench/BenchClock.h"

#include "Editor/Edit/LineStore.h"
#include "Editor/View/SearchModes.h"
#include "Editor/Search/TextFinder.h"
#include "Editor/Syntax/SyntaxScheme.h"
#include "Editor/View/TextView.h"

#include "Framework/WinApp.h"

#include <stdio.h>

#include <string>

namespace {

const long long kTextBytes = 100LL * 1024 * 1024;

// Lines of ordinary prose with a number each, and "the Needle" last.
void BuildText(CLineStore &store, FILE *file)
{
    char line[128];
    long long bytes = 0;
    for (int i = 0; bytes < kTextBytes; ++i) {
        const int length = snprintf(line, sizeof(line),
                                    "Lorem ipsum dolor sit amet %07d, consectetur adipiscing elit, sed do eiusmod", i);
        store.InsertLine(store.GetCount(), line, length);
        if (file)
            fprintf(file, "%s\r\n", line);
        bytes += length + 2;
    }
    store.InsertLine(store.GetCount(), "the Needle", 10);
    if (file)
        fprintf(file, "the Needle\r\n");
}

void TimeFind(const CLineStore &store, const PatternTables &tables, const char *what, const char *text,
              unsigned options)
{
    CTextFinder finder;
    if (!finder.Prepare(text, (int)strlen(text), options, tables)) {
        printf("%-40s cannot be searched\n", what);
        return;
    }
    TextMatch match = {};
    const LARGE_INTEGER start = BenchNow();
    const bool found = finder.Find(store, TextPos{0, 0}, match);
    printf("%-40s %8.3f s  (%s on line %d)\n", what, SecondsSince(start), found ? "found" : "not found",
           found ? match.line : -1);
}

void TimeReplace()
{
    HWND parent = CreateWindowExA(0, "STATIC", "Bench", WS_OVERLAPPEDWINDOW, 0, 0, 640, 480, nullptr, nullptr,
                                  nullptr, nullptr);
    CTextView *view = new CTextView(LINE_LENGTH_MAX, LINE_COUNT_MAX, 0, "SearchBench");
    RECT rect = {0, 0, 600, 400};
    if (!parent || !view->Create(nullptr, "", WS_CHILD | WS_VISIBLE, rect, CWnd::FromHandle(parent), 1)) {
        printf("no window could be made (a display is needed)\n");
        delete view;
        return;
    }
    const int lines = 100000;
    for (int i = 0; i < lines; ++i) {
        char line[64];
        const int length = snprintf(line, sizeof(line), "    value_%d = compute(word, %d);", i, i);
        view->InsertLine(i, line, length);
    }
    view->SetOptions(0, VIEWOPT_FIND_BITS);
    const LARGE_INTEGER start = BenchNow();
    int replaced = 0, runs = 0;
    for (int n; (n = view->Replace("word", "term", REPLACE_ALL | REPLACE_UTF8)) > 0; ++runs)
        replaced += n;
    const double seconds = SecondsSince(start);
    printf("replace all, %d lines:                  %8.3f s  (%d replacements in %d runs)\n", lines, seconds,
           replaced, runs);
    DestroyWindow(parent);
}

} // namespace

int main(int argc, char **argv)
{
    CWinApp app;
    CSyntaxScheme scheme;
    scheme.Reset();
    const PatternTables tables = {scheme.ClassTable(), scheme.UpperTable()};
    FILE *file = argc > 1 ? fopen(argv[1], "wb") : nullptr;
    CLineStore store(LINE_LENGTH_MAX, LINE_COUNT_MAX);
    const LARGE_INTEGER built = BenchNow();
    BuildText(store, file);
    if (file)
        fclose(file);
    printf("100 MB text of %d lines built in %.3f s\n", store.GetCount(), SecondsSince(built));
    TimeFind(store, tables, "find \"Needle\" (last line):", "Needle", 0);
    TimeFind(store, tables, "find \"needle\" ignoring case:", "needle", VIEWOPT_FIND_IGNORE_CASE);
    TimeFind(store, tables, "find pattern \"\\gNeedle\\f\":", "\\gNeedle\\f", VIEWOPT_FIND_PATTERNS);
    TimeFind(store, tables, "find pattern \"N*dle\":", "N*dle", VIEWOPT_FIND_PATTERNS);
    TimeReplace();
    return 0;
}
