// Prints what spell checking costs on one very long line (50 MB of German
// prose without a line end) in a text view window with checking on and
// Debian's German list: the first paint after the text and its scheme
// arrive, End and keys typed at the line's end right after it, a typed key
// near the line's start, and a save of the document.  Needs a
// display; prints figures and never fails on a time.
#include "tests/bench/BenchClock.h"
#include "Editor/Doc/TextDoc.h"
#include "Editor/Edit/LineStore.h"
#include "Editor/Spell/SpellSettings.h"
#include "Editor/View/TextView.h"

#include "tests/Editor/Spell/DictionaryRegistry.h"

#include "Framework/WinApp.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

const char kBenchKey[] = "Software\\QW-Bench-LongLineSpell";
const char kBenchRoot[] = "Software\\QW-Bench-LongLineSpell\\Syntax";
const char kDictionary[] = "LongLineBench";
const long long kLineBytes = 50LL << 20;

// A scheme for ".txt" whose every colour is checked.
bool WriteScheme()
{
    const std::string settings = std::string(kBenchRoot) + "\\Text";
    const std::string prose = settings + "\\Prosa";
    const BYTE allColours = 127;
    return RegSetKeyValueA(HKEY_CURRENT_USER, settings.c_str(), ".txt", REG_SZ, "Prosa", 6) == ERROR_SUCCESS &&
           RegSetKeyValueA(HKEY_CURRENT_USER, prose.c_str(), "Letters", REG_SZ, "_", 2) == ERROR_SUCCESS &&
           RegSetKeyValueA(HKEY_CURRENT_USER, prose.c_str(), "DicColors", REG_BINARY, &allColours, 1) == ERROR_SUCCESS;
}

// German sentences (UTF-8, as the view holds its text), two words misspelt,
// repeated to `bytes` without a line end.
std::string ProseLine(long long bytes)
{
    const std::string sentence = "Der Text f\xC3\xBCr die Pr\xC3\xBC" "fung steht auf einer Zeile, und "
                                 "jeder Absatz wird mit Verst\xC3\xA4ndniss gelesen. Fehlr bleiben stehen. ";
    std::string line;
    line.reserve(static_cast<size_t>(bytes) + sentence.size());
    while (static_cast<long long>(line.size()) < bytes)
        line += sentence;
    return line;
}

void Pump()
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

} // namespace

int main()
{
    const char list[] = "Z:\\usr\\share\\dict\\ngerman";
    if (GetFileAttributesA(list) == INVALID_FILE_ATTRIBUTES) {
        printf("long line spell: /usr/share/dict/ngerman is missing (package wngerman)\n");
        return 0;
    }
    CWinApp app;
    if (!WriteScheme() || !qwtest::RegisterDictionary(kDictionary, list, "")) {
        printf("long line spell: cannot write the scheme or the dictionary to the registry\n");
        return 1;
    }
    HWND parent = CreateWindowExA(0, "STATIC", "Bench", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 840, 640, nullptr,
                                  nullptr, nullptr, nullptr);
    CTextView *view = new CTextView(LINE_LENGTH_MAX, 1000, 0, "Text");
    view->LoadSettings(kBenchRoot, 0);
    RECT rect = {0, 0, 800, 600};
    if (!parent || !view->Create(nullptr, "", WS_CHILD | WS_VISIBLE, rect, CWnd::FromHandle(parent), 1)) {
        printf("no window could be made (a display is needed)\n");
        delete view;
        return 1;
    }
    CTextDoc doc;
    doc.m_bAutoDelete = FALSE;
    doc.AddView(view);
    const unsigned flagsBefore = CTextView::GetSpellFlags();
    const std::string dictionaryBefore = CTextView::GetDictionaryName(0);
    view->LoadDictionary(kDictionary, SPELL_ON, SPELL_ON, 0);

    const std::string line = ProseLine(kLineBytes);
    view->InsertLine(0, line.data(), static_cast<int>(line.size()));
    LARGE_INTEGER start = BenchNow();
    const int loaded = view->LoadScheme(".txt");
    view->UpdateWindow();
    const double openMs = SecondsSince(start) * 1e3;

    // Right after the text is shown: End, then characters typed there,
    // each until painted with what came before it handled.
    view->SetFocus();
    start = BenchNow();
    view->SendMessageA(WM_KEYDOWN, VK_END, 1);
    Pump();
    view->UpdateWindow();
    const double endMs = SecondsSince(start) * 1e3;
    std::vector<double> endKeys;
    for (int i = 0; i < 5; ++i) {
        start = BenchNow();
        view->SendMessageA(WM_CHAR, 'a' + i, 1);
        Pump();
        view->UpdateWindow();
        endKeys.push_back(SecondsSince(start) * 1e3);
    }
    std::sort(endKeys.begin(), endKeys.end());

    std::vector<double> keys;
    for (int i = 0; i < 5; ++i) {
        view->SetCursorPos(40 + i, 0, 0);
        view->UpdateWindow();
        Pump();
        start = BenchNow();
        view->SendMessageA(WM_CHAR, 'x', 1);
        view->UpdateWindow();
        keys.push_back(SecondsSince(start) * 1e3);
    }
    std::sort(keys.begin(), keys.end());

    char temp[MAX_PATH];
    GetTempPathA(sizeof(temp), temp);
    const std::string path = std::string(temp) + "qw-bench-long-line.txt";
    start = BenchNow();
    const BOOL saved = doc.OnSaveDocument(path.c_str());
    view->UpdateWindow();
    Pump();
    const double saveMs = SecondsSince(start) * 1e3;
    DeleteFileA(path.c_str());

    printf("long line spell: one line of %lld MB, German list, checking on%s\n", kLineBytes >> 20,
           loaded ? "" : " (the scheme did not load: nothing is checked)");
    printf("long line spell: scheme loaded until painted: %9.1f ms\n", openMs);
    printf("long line spell: End until painted:           %9.1f ms\n", endMs);
    printf("long line spell: a key at the end, painted:   %9.1f ms (middle of %zu)\n", endKeys[endKeys.size() / 2],
           endKeys.size());
    printf("long line spell: a key near the start:        %9.1f ms (middle of %zu)\n", keys[keys.size() / 2],
           keys.size());
    printf("long line spell: save of the document:        %9.1f ms%s\n", saveMs, saved ? "" : " (failed)");

    view->LoadDictionary(dictionaryBefore.c_str(), flagsBefore, ~0u, 0);
    doc.RemoveView(view);
    DestroyWindow(parent);
    qwtest::RemoveDictionaries();
    RegDeleteTreeA(HKEY_CURRENT_USER, kBenchKey);
    return 0;
}
