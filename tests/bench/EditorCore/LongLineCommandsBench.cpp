// Benchmark of the commands that go over a text match by match or line by
// line, on 2 MB of 100,000 records ({"n":00042,"v":"x"},) in one line and
// the same text in 20,000 lines: replacing every "v" ("Alles ändern") and
// its undo, find next at the text's end (also its search alone, and the
// caret's moves alone), find within a selection at the text's end, the
// caret-word highlight painted there, upper case, indent, tab conversion
// and sort of the whole text.  Each figure is the middle of three runs; the
// last column is one line / lines.  Prints figures; never fails on a time.
#include "tests/bench/BenchClock.h"

#include "Editor/Doc/TextCommands.h"
#include "Editor/Edit/LineStore.h"
#include "Editor/Edit/TextConvert.h"
#include "Editor/View/SearchModes.h"
#include "Editor/View/TextView.h"
#include "Editor/View/WordMarks.h"

#include "Framework/WinApp.h"

#include <stdio.h>

#include <functional>
#include <string>
#include <vector>

namespace {

const int kRecords = 100000;
const int kRecordsPerLine = 5;
const char kSearch[] = "\"v\"";

// The records' lines: one, or five records each; an empty last line, so
// that the whole text is a selection over lines.
std::vector<std::string> RecordLines(bool oneLine)
{
    std::vector<std::string> lines(1);
    char record[32];
    for (int n = 0; n < kRecords; ++n) {
        snprintf(record, sizeof record, "{\"n\":%05d,\"v\":\"x\"},", n);
        lines.back() += record;
        if (!oneLine && n % kRecordsPerLine == kRecordsPerLine - 1 && n + 1 < kRecords)
            lines.emplace_back();
    }
    lines.emplace_back();
    return lines;
}

class Bench {
public:
    explicit Bench(HWND parent) : m_parent(parent) {}

    // The view holds the text of `oneLine`'s shape again, unmodified, the
    // caret at its start.
    CTextView *Reset(bool oneLine)
    {
        if (m_view)
            m_view->DestroyWindow();
        m_view = new CTextView(LINE_LENGTH_MAX, LINE_COUNT_MAX, 0, "LongLineCommandsBench");
        RECT rect = {0, 0, 600, 400};
        if (!m_view->Create(nullptr, "", WS_CHILD | WS_VISIBLE, rect, CWnd::FromHandle(m_parent), 1)) {
            delete m_view;
            m_view = nullptr;
            return nullptr;
        }
        const std::vector<std::string> lines = RecordLines(oneLine);
        for (size_t i = 0; i < lines.size(); ++i)
            m_view->InsertLine((int)i, lines[i].data(), (int)lines[i].size());
        m_view->SetOptions(VIEWOPT_FIND_WHOLE_TEXT, VIEWOPT_FIND_BITS);
        m_view->SetModified(0);
        m_view->ClearUndo();
        m_view->SetCursorPos(0, 0, 0);
        return m_view;
    }

    // Seconds of `run` on the text of the shape, made anew before each of
    // three runs (`prepare` readies the view first, untimed); the middle one.
    double Time(bool oneLine, const std::function<void(CTextView &)> &prepare,
                const std::function<void(CTextView &)> &run)
    {
        double seconds[3] = {};
        for (double &s : seconds) {
            CTextView *view = Reset(oneLine);
            if (!view)
                return -1;
            if (prepare)
                prepare(*view);
            const LARGE_INTEGER start = BenchNow();
            run(*view);
            s = SecondsSince(start);
        }
        return Median(seconds[0], seconds[1], seconds[2]);
    }

private:
    HWND m_parent;
    CTextView *m_view = nullptr;
};

// The caret at the text's last record.
void ToLastRecord(CTextView &view)
{
    const int line = view.GetLineCount() - 2;
    view.SetCursorPos(view.GetLineLength(line) - 10, line, 0);
}

void SelectAll(CTextView &view)
{
    view.SetCursorPos(0, 0, 0);
    view.SetCursorPos(0, view.GetLineCount() - 1, CARET_EXTEND);
}

} // namespace

int main()
{
    CWinApp app;
    HWND parent = CreateWindowExA(0, "STATIC", "Bench", WS_OVERLAPPEDWINDOW, 0, 0, 640, 480, nullptr, nullptr,
                                  nullptr, nullptr);
    if (!parent) {
        printf("no window could be made (a display is needed)\n");
        return 0;
    }
    Bench bench(parent);
    int replaced = 0;
    const struct {
        const char *name;
        std::function<void(CTextView &)> prepare;
        std::function<void(CTextView &)> run;
    } figures[] = {
        {"replace all (100,000 matches)", nullptr,
         [&](CTextView &view) { replaced = view.Replace(kSearch, "\"value\"", REPLACE_ALL | REPLACE_UTF8); }},
        {"its undo", [](CTextView &view) { view.Replace(kSearch, "\"value\"", REPLACE_ALL | REPLACE_UTF8); },
         [](CTextView &view) { view.UndoRedo(-1); }},
        {"find next at the end (100 times)", ToLastRecord,
         [](CTextView &view) {
             for (int i = 0; i < 100; ++i) {
                 view.SetCursorPos(0, 0, 0);
                 ToLastRecord(view);
                 view.Find(kSearch, FIND_UTF8 | FIND_NEXT);
             }
         }},
        // The same, the search alone (its caret move and repaint left out),
        // and the caret's moves alone.
        {"find next at the end, search only", ToLastRecord,
         [](CTextView &view) {
             for (int i = 0; i < 100; ++i) {
                 ToLastRecord(view);
                 view.Find(kSearch, FIND_UTF8 | FIND_NEXT | FIND_SELECT_ONLY);
             }
         }},
        {"caret to the start and the end (100 times)", nullptr,
         [](CTextView &view) {
             for (int i = 0; i < 100; ++i) {
                 view.SetCursorPos(0, 0, 0);
                 ToLastRecord(view);
             }
         }},
        {"find in a selection at the end", [](CTextView &view) {
             ToLastRecord(view);
             view.SetCursorPos(view.GetLineLength(view.GetLineCount() - 2), view.GetLineCount() - 2, CARET_EXTEND);
             view.SaveSelection();
             view.SetCursorPos(0, 0, 0);
         },
         [](CTextView &view) { view.Find(kSearch, FIND_UTF8 | FIND_IN_SAVED_SELECTION); }},
        {"word highlight painted at the end", ToLastRecord,
         [](CTextView &view) {
             view.MarkCaretWord("v", MARKWORD_WHOLE_WORDS | MARKWORD_UTF8);
             view.InvalidateAll();
             view.UpdateWindow();
         }},
        {"upper case of all", SelectAll, [](CTextView &view) { TextCommand_ChangeCase(view, true); }},
        {"indent all", SelectAll, [](CTextView &view) { view.BlockIndent(0); }},
        {"tabs to blanks", nullptr,
         [](CTextView &view) {
             TextCommand_ConvertLines(view, [](const std::string &line) {
                 return TextConvert_RewidthTabs(line, 4, 0, false);
             });
         }},
        {"sort all", SelectAll, [](CTextView &view) { TextCommand_SortLines(view, SortOptions{}); }},
    };
    printf("%-44s %12s %12s %8s\n", "2 MB, 100,000 records", "one line", "lines", "ratio");
    for (const auto &f : figures) {
        const double line = bench.Time(true, f.prepare, f.run);
        const int lineCount = replaced;
        const double lines = bench.Time(false, f.prepare, f.run);
        printf("%-44s %10.3f s %10.3f s %8.2f\n", f.name, line, lines, lines > 0 ? line / lines : 0.0);
        if (lineCount != replaced)
            printf("  (replacements differ: %d in one line, %d in lines)\n", lineCount, replaced);
    }
    DestroyWindow(parent);
    return 0;
}
