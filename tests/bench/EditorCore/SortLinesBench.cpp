// Benchmark of sorting lines: 100,000 and 1,000,000 lines of random words
// and numbers, in byte order, without regard to case, naturally and by a
// column, and the whole command on a view's text (taking the selection,
// sorting, putting it back as one undo step).  The time per line times log2(lines) stays about flat from the
// smaller to the larger text when the sort takes O(n log n).  Prints
// figures; never fails on a time.
#include "tests/bench/BenchClock.h"

#include "Editor/Doc/TextCommands.h"
#include "Editor/Edit/TextTransform.h"
#include "Editor/View/TextView.h"

#include <cmath>
#include <cstdio>
#include <random>
#include <string>

namespace {

std::string RandomLines(int count)
{
    std::mt19937 random(58);
    static const char *const kWords[] = {"alpha", "Beta", "gamma", "Delta", "item", "x", "value", "Zeile"};
    std::string text;
    text.reserve((size_t)count * 24);
    for (int i = 0; i < count; ++i) {
        text += kWords[random() % 8];
        text += std::to_string(random() % 100000);
        text += ',';
        text += kWords[random() % 8];
        text += std::to_string(random() % 1000);
        text += "\r\n";
    }
    return text;
}

void Measure(const char *what, const std::string &text, int lines, const SortOptions &options)
{
    const LARGE_INTEGER start = BenchNow();
    const std::string sorted = TextTransform_SortLines(text, options);
    const double seconds = SecondsSince(start);
    const double perLineLog = seconds * 1e9 / (lines * std::log2((double)lines));
    printf("  %-22s %8d lines: %7.3f s  (%.1f ns per line and log2 n)%s\n", what, lines, seconds, perLineLog,
           sorted.size() == text.size() ? "" : "  SIZE CHANGED");
}

// The command on the whole text of a view.
void MeasureCommand(const std::string &text, int lines, const SortOptions &options)
{
    CTextView *view = new CTextView(LINE_LENGTH_MAX, LINE_COUNT_MAX, 0, "SortLinesBench");
    view->InsertTextZ(text.c_str(), 0, 0, TEXT_UTF8);
    view->SelectAll();
    const LARGE_INTEGER start = BenchNow();
    const TextCommandResult result = TextCommand_SortLines(*view, options);
    const double seconds = SecondsSince(start);
    printf("  %-22s %8d lines: %7.3f s  (%.1f ns per line and log2 n)%s\n", "command on a view", lines, seconds,
           seconds * 1e9 / (lines * std::log2((double)lines)), result == TEXTCMD_DONE ? "" : "  NOT SORTED");
    delete view;
}

} // namespace

int main()
{
    const SortOptions bytes{true, false, false, SORT_COLUMNS_NONE, {0, 0, 0, 0}};
    const SortOptions noCase{false, false, false, SORT_COLUMNS_NONE, {0, 0, 0, 0}};
    const SortOptions natural{false, false, true, SORT_COLUMNS_NONE, {0, 0, 0, 0}};
    const SortOptions column{true, true, false, SORT_COLUMNS_COMMA, {2, 0, 0, 0}};
    for (int lines : {100000, 1000000}) {
        const std::string text = RandomLines(lines);
        Measure("bytes", text, lines, bytes);
        Measure("without case", text, lines, noCase);
        Measure("natural", text, lines, natural);
        Measure("column 2, inverted", text, lines, column);
        MeasureCommand(text, lines, bytes);
    }
    return 0;
}
