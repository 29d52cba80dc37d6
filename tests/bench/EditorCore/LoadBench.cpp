// Benchmark of loading a big text into a text view: a C++ source of 100 MB
// (or the megabytes given) read by the text file reader alone, into a bare
// line store, into a view the way the document loads it, and into a view
// through its general insertion, one line at a time.  Prints the middle of
// three runs, in wall time and in the thread's processor time (which other
// programs on a busy machine do not stretch); never fails on a time.
// A second argument runs only the targets whose names start with it (for a
// profile of one).
#include "tests/bench/BenchClock.h"
#include "tests/bench/EditorCore/BenchFileReader.h"
#include "Editor/Doc/TextFile.h"
#include "Editor/Doc/ViewLines.h"
#include "Editor/Edit/LineStore.h"
#include "Editor/View/TextView.h"

#include "Framework/WinApp.h"

#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <memory>

namespace {

// Lines much like those of the editor's paint benchmark, until `bytes`.
bool WriteSource(const char *path, long long bytes)
{
    FILE *file = fopen(path, "wb");
    if (!file)
        return false;
    char line[128];
    long long written = 0;
    for (int n = 0; written < bytes; ++n) {
        const int length =
            snprintf(line, sizeof line,
                     "// Computes the %d-th value of the table from its neighbours.\n"
                     "static int value_%d(const int *table, int count)\n{\n",
                     n, n);
        written += static_cast<long long>(fwrite(line, 1, static_cast<size_t>(length), file));
        static const char kBody[] = "    int sum = 0; /* the running total */\n"
                                    "    for (int i = 0; i < count; ++i)\n"
                                    "        sum += table[i] * 7 + (i % 7);\n"
                                    "    return sum > 0 ? sum : -sum;\n}\n\n";
        written += static_cast<long long>(fwrite(kBody, 1, sizeof kBody - 1, file));
    }
    return fclose(file) == 0;
}

class NullSink : public TextLineSink {
public:
    int AppendLine(const void *, int, TextLineForm) override { return 1; }
};

class StoreSink : public TextLineSink {
public:
    int AppendLine(const void *text, int bytes, TextLineForm form) override
    {
        int caretLine = 0;
        const int flags = TEXT_AS_LINES | (form == TEXT_LINE_UTF8 ? TEXT_UTF8 : 0);
        return store.InsertText(text, 0, store.GetCount(), flags, bytes, caretLine).newLines;
    }
    CLineStore store{LINE_LENGTH_MAX, LINE_COUNT_MAX};
};

// The view's general insertion of whole lines after the last one.
class InsertingSink : public TextLineSink {
public:
    explicit InsertingSink(CTextView &view) : m_view(view) {}
    int AppendLine(const void *text, int bytes, TextLineForm form) override
    {
        const int flags = TEXT_AS_LINES | (form == TEXT_LINE_UTF8 ? TEXT_UTF8 : 0);
        return m_view.InsertText(text, 0, m_view.GetLineStore().GetCount(), flags, bytes);
    }

private:
    CTextView &m_view;
};

double ThreadSeconds()
{
    FILETIME created, exited, kernel, user;
    GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user);
    ULARGE_INTEGER k, u;
    k.LowPart = kernel.dwLowDateTime;
    k.HighPart = kernel.dwHighDateTime;
    u.LowPart = user.dwLowDateTime;
    u.HighPart = user.dwHighDateTime;
    return double(k.QuadPart + u.QuadPart) / 1e7;
}

struct Times {
    double wall;
    double processor;
};

// Reads the file into the sink once; its times.
Times ReadInto(const char *path, TextLineSink &sink)
{
    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    BenchFileReader reader(file);
    TextFileFormat format;
    const double processor = ThreadSeconds();
    const LARGE_INTEGER start = BenchNow();
    TextFile_Read(reader, sink, 0, format);
    const Times times = {SecondsSince(start), ThreadSeconds() - processor};
    CloseHandle(file);
    return times;
}

// A view in a child window, emptied, the way the document holds it while
// it reads a file.
std::unique_ptr<CTextView, void (*)(CTextView *)> NewView(HWND parent)
{
    CTextView *view = new CTextView;
    RECT rect = {0, 0, 800, 600};
    if (!view->Create(nullptr, "", WS_CHILD | WS_VISIBLE, rect, CWnd::FromHandle(parent), 1)) {
        delete view;
        view = nullptr;
    } else {
        view->SetRedraw(FALSE);
        view->SetPlainColor(0);
    }
    // A view with a window goes with its window.
    return {view, [](CTextView *v) {
                if (v)
                    v->DestroyWindow();
            }};
}

enum Target { kReader, kStore, kViewLoad, kViewInsert };

// One run into a fresh target; false when a view got no window.
bool Run(const char *path, Target target, HWND parent, Times &times)
{
    if (target == kReader) {
        NullSink sink;
        times = ReadInto(path, sink);
        return true;
    }
    if (target == kStore) {
        std::unique_ptr<StoreSink> sink(new StoreSink);
        times = ReadInto(path, *sink);
        return true;
    }
    auto view = NewView(parent);
    if (!view)
        return false;
    if (target == kViewLoad) {
        ViewLines lines(*view);
        times = ReadInto(path, lines);
        return true;
    }
    InsertingSink sink(*view);
    times = ReadInto(path, sink);
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    CWinApp app;
    const long long megabytes = argc > 1 && atoll(argv[1]) > 0 ? atoll(argv[1]) : 100;
    char folder[MAX_PATH], path[MAX_PATH];
    GetTempPathA(MAX_PATH, folder);
    GetTempFileNameA(folder, "qwl", 0, path);
    HWND parent = CreateWindowExA(0, "STATIC", "Bench", WS_OVERLAPPEDWINDOW, 0, 0, 840, 660, nullptr, nullptr,
                                  GetModuleHandleA(nullptr), nullptr);
    if (!parent || !WriteSource(path, megabytes << 20)) {
        printf("cannot write %s or make a window\n", path);
        DeleteFileA(path);
        return 1;
    }
    static const struct {
        Target target;
        const char *name;
    } kTargets[] = {
        {kReader, "reader alone"},
        {kStore, "into a line store"},
        {kViewLoad, "into a view, as the document loads"},
        {kViewInsert, "into a view, inserting each line"},
    };
    const char *only = argc > 2 ? argv[2] : "";
    for (const auto &t : kTargets) {
        if (strncmp(t.name, only, strlen(only)) != 0)
            continue;
        Times runs[3];
        bool ok = true;
        for (Times &times : runs)
            ok = ok && Run(path, t.target, parent, times);
        if (!ok) {
            printf("%-36s: a view got no window\n", t.name);
            continue;
        }
        printf("%-36s %lld MB: %8.1f ms, processor %8.1f ms\n", t.name, megabytes,
               Median(runs[0].wall, runs[1].wall, runs[2].wall) * 1000.0,
               Median(runs[0].processor, runs[1].processor, runs[2].processor) * 1000.0);
    }
    DestroyWindow(parent);
    DeleteFileA(path);
    return 0;
}
