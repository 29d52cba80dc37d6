// Benchmark of syntax colouring: a C text of 25,000 to 100,000 lines
// coloured with a C scheme, first by the engine alone, carrying the state
// from line to line, then in a line store: every line with its colour
// array, against the first page and the last page as a view shows them
// (the state carried down to the last page without colour arrays), and the
// recolouring after one-character edits.  The time per line should not grow
// with the text.  Then a text view in a window with a C++ text of 100 MB
// (the size in MB is the first argument): Ctrl+End at once after the first
// paint, against Ctrl+End after the view carried the colouring states to
// the end in the background, how long that took, and how long keys sent
// meanwhile waited.  Prints figures; never fails on a time.
#include "tests/bench/BenchClock.h"
#include "Editor/Edit/LineStore.h"
#include "Editor/Syntax/SyntaxColoring.h"
#include "Editor/Syntax/SyntaxScheme.h"
#include "Editor/View/TextView.h"

#include "Framework/WinApp.h"

#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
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

// The benchmark's registry key, the view's settings key below it and the
// C++ scheme in that.
const char kBenchKey[] = "Software\\QW-Bench";
const char kBenchRoot[] = "Software\\QW-Bench\\Syntax";
const char kBenchSettings[] = "Software\\QW-Bench\\Syntax\\Text";

// Sets one value of a key below the view's settings key.
bool PutValue(const std::string &subKey, const char *name, DWORD type, const void *data, DWORD size)
{
    const std::string path = subKey.empty() ? kBenchSettings : std::string(kBenchSettings) + "\\" + subKey;
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr))
        return false;
    const bool set = RegSetValueExA(key, name, 0, type, static_cast<const BYTE *>(data), size) == ERROR_SUCCESS;
    RegCloseKey(key);
    return set;
}

bool PutText(const std::string &subKey, const char *name, const char *text)
{
    return PutValue(subKey, name, REG_SZ, text, static_cast<DWORD>(strlen(text) + 1));
}

bool PutNumber(const std::string &subKey, const char *name, DWORD number)
{
    return PutValue(subKey, name, REG_DWORD, &number, sizeof number);
}

// A region of the scheme: its start and end text, the byte that continues
// it over a line end (0: it ends with the line) and the escape flags.
bool PutRegion(const char *name, const char *start, const char *end, unsigned char lineEnd, unsigned char escapes,
               DWORD colour)
{
    const std::string key = std::string("Cpp\\Until\\") + name;
    const unsigned char mode1[8] = {0, 0, lineEnd, 0, 0, 0, 0, 0};
    const unsigned char mode2[8] = {0, 0, escapes, 0, 0, 0, 0, 0};
    return PutValue(key, "Mode1", REG_BINARY, mode1, 8) && PutValue(key, "Mode2", REG_BINARY, mode2, 8) &&
           PutNumber(key, "Color", colour) && PutText(key, "Data1", start) && PutText(key, "Data2", end);
}

// A C++ scheme much like the editor's: keywords, comments, strings and
// preprocessor lines.
bool WriteViewScheme()
{
    static const char *const kWords[] = {"int", "char", "const", "static", "for", "if", "else", "return",
                                         "while", "void", "struct", "class", "unsigned", "long", "sizeof"};
    bool written = PutText("", ".cpp", "Cpp") && PutText("Cpp", "Letters", "_") &&
                   PutText("Cpp", "Separators", "()[]{};,.+-*/%=<>!&|^~?:\"'#") &&
                   PutNumber("Cpp\\Words\\Types", "Color", 10);
    int index = 1;
    for (const char *word : kWords)
        written &= PutText("Cpp\\Words\\Types", std::to_string(index++).c_str(), word);
    return written && PutRegion("Comment", "/*", "*/", 1, 0, 11) && PutRegion("LineComment", "//", "", 0, 0, 11) &&
           PutRegion("String", "\"", "\"", '\\', 0x40, 12) && PutRegion("Preprocessor", "#", "", '\\', 0, 13);
}

// The C++ lines the end-to-end paint benchmark writes, about 64 KB of them,
// which repeat to the text's size.
std::vector<std::string> SourceBlock()
{
    // The number in a line is the function's, on line 5 that modulo 97.
    static const char *const kFormats[] = {
        "// Computes the %d-th value of the table from its neighbours.",
        "static int value_%d(const int *table, int count)",
        "{",
        "    int sum = 0; /* the running total */",
        "    for (int i = 0; i < count; ++i)",
        "        sum += table[i] * %d + (i %% 7);",
        "    const char *name = \"value_%d\";",
        "    return sum > 0 ? sum : -sum;",
        "}",
        "",
    };
    std::vector<std::string> lines;
    size_t bytes = 0;
    char line[128];
    for (int n = 0; bytes < 65536; ++n) {
        int kind = 0;
        for (const char *format : kFormats) {
            snprintf(line, sizeof line, format, kind++ == 5 ? n % 97 : n);
            lines.push_back(line);
            bytes += lines.back().size() + 1;
        }
    }
    return lines;
}

// A text view in a child window of `parent` holding about `megabytes` of
// the C++ lines with its scheme loaded and its first page painted; null
// when the window could not be made.
CTextView *OpenView(HWND parent, long long megabytes)
{
    CTextView *view = new CTextView;
    view->LoadSettings(kBenchRoot, 0);
    RECT rect = {0, 0, 800, 600};
    if (!view->Create(nullptr, "", WS_CHILD | WS_VISIBLE, rect, CWnd::FromHandle(parent), 1)) {
        delete view;
        return nullptr;
    }
    const std::vector<std::string> block = SourceBlock();
    const long long size = megabytes << 20;
    long long bytes = 0;
    for (size_t line = 0; bytes + static_cast<long long>(block[line % block.size()].size()) + 1 <= size; ++line) {
        const std::string &text = block[line % block.size()];
        if (!view->InsertLine(view->GetLineStore().GetCount(), text.c_str(), static_cast<int>(text.size())))
            break;
        bytes += static_cast<long long>(text.size()) + 1;
    }
    view->LoadScheme(".cpp");
    view->UpdateWindow();
    return view;
}

// Sends Ctrl+End to the view and paints; the milliseconds it took, -1 when
// the caret did not reach the end.
double CtrlEnd(CTextView *view)
{
    BYTE keys[256];
    GetKeyboardState(keys);
    keys[VK_CONTROL] = 0x80;
    SetKeyboardState(keys);
    const LARGE_INTEGER start = BenchNow();
    view->SendMessage(WM_KEYDOWN, VK_END, 0);
    view->UpdateWindow();
    const double milliseconds = SecondsSince(start) * 1000.0;
    keys[VK_CONTROL] = 0;
    SetKeyboardState(keys);
    return view->GetEditor().GetCaretLine() >= view->GetLineStore().GetCount() - 1 ? milliseconds : -1;
}

// Sends caret keys to a window from its own thread, one every 20 ms, and
// keeps how long each waited until the window had handled it.
struct KeySender {
    HWND window;
    volatile LONG stop;
    std::vector<double> waits;

    static DWORD WINAPI Run(void *self)
    {
        KeySender &sender = *static_cast<KeySender *>(self);
        for (int key = 0; !sender.stop; ++key) {
            const LARGE_INTEGER start = BenchNow();
            SendMessageA(sender.window, WM_KEYDOWN, key % 2 ? VK_LEFT : VK_RIGHT, 0);
            sender.waits.push_back(SecondsSince(start) * 1000.0);
            Sleep(20);
        }
        return 0;
    }
};

// Runs the view's messages until its colouring states reach the end of the
// text (a minute at most).
void PumpUntilCarried(CTextView *view)
{
    const int count = view->GetLineStore().GetCount();
    const DWORD start = GetTickCount();
    while (view->GetStatesKnown() < count && GetTickCount() - start < 60000) {
        MSG message;
        if (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        } else {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
        }
    }
}

// Ctrl+End at once after opening; then in a second view the background
// pass with keys sent meanwhile, and Ctrl+End after it.  False when a view
// got no window.
bool PrintViewFigures(HWND parent, long long megabytes)
{
    CTextView *view = OpenView(parent, megabytes);
    if (!view)
        return false;
    const int count = view->GetLineStore().GetCount();
    printf("view:   %lld MB, %d lines: Ctrl+End at once %8.1f ms\n", megabytes, count, CtrlEnd(view));
    view->DestroyWindow();

    view = OpenView(parent, megabytes);
    if (!view)
        return false;
    KeySender sender = {view->GetSafeHwnd(), 0, {}};
    const LARGE_INTEGER start = BenchNow();
    HANDLE thread = CreateThread(nullptr, 0, KeySender::Run, &sender, 0, nullptr);
    PumpUntilCarried(view);
    const double background = SecondsSince(start) * 1000.0;
    InterlockedExchange(&sender.stop, 1);
    // The sender's last key is handled while its thread is awaited.
    while (thread && MsgWaitForMultipleObjects(1, &thread, FALSE, INFINITE, QS_SENDMESSAGE) != WAIT_OBJECT_0) {
        MSG message;
        PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE);
    }
    if (thread)
        CloseHandle(thread);
    std::vector<double> waits = sender.waits;
    std::sort(waits.begin(), waits.end());
    const bool carried = view->GetStatesKnown() == count;
    printf("        states carried to the end in the background%s in %8.1f ms; %d keys meanwhile waited "
           "%.1f ms (median), %.1f ms at most\n",
           carried ? "" : " (not reached)", background, static_cast<int>(waits.size()),
           waits.empty() ? 0.0 : waits[waits.size() / 2], waits.empty() ? 0.0 : waits.back());
    printf("        Ctrl+End after the background pass %8.1f ms\n", CtrlEnd(view));
    view->DestroyWindow();
    return true;
}

void ViewBench(long long megabytes)
{
    HWND parent = CreateWindowExA(0, "STATIC", "Bench", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 840, 660, nullptr,
                                  nullptr, GetModuleHandleA(nullptr), nullptr);
    if (!WriteViewScheme() || !parent || !PrintViewFigures(parent, megabytes))
        printf("view: the scheme could not be written or a view got no window\n");
    if (parent)
        DestroyWindow(parent);
    RegDeleteTreeA(HKEY_CURRENT_USER, kBenchKey);
}

} // namespace

int main(int argc, char **argv)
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
            colourBytes += store.LineColours(store.GetLine(line)) ? (store.GetLine(line)->length + 15) / 16 * 16 : 0;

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

    CWinApp app;
    const long long megabytes = argc > 1 ? atoll(argv[1]) : 100;
    ViewBench(megabytes > 0 ? megabytes : 100);
    return 0;
}
