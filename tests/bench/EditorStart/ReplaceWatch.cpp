// How long the editor's "Alles ändern" takes, seen from outside (scripts/
// bench.sh compare runs it):
//
//   ReplaceWatch <Editor.exe> <file> line|lines <give-up seconds>
//       writes `file`: 100,000 records of 20 bytes ({"n":00042,"v":"x"},)
//       in one line of 2 MB ("line"), or the same text with a line break
//       after every fifth record, 20,000 lines ("lines"); starts the editor
//       on it, opens "Ändern" with its command, lets it replace every "v"
//       of the whole text by "value" and times from the click until the box
//       that tells the count came ("replace_line_ms" or "replace_lines_ms",
//       and "replace_<shape>_count").  A run that has not ended after the
//       given seconds is reported as an error and its editor ended.
//
// Figures and errors go to stdout as "name value" lines.
#include "tests/bench/EditorStart/EditorWindow.h"

#include "Editor/resource.h"
#include "Framework/AfxRes.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using namespace editorwindow;

const double kStartGiveUpMs = 120000;
const int kRecords = 100000;
const int kRecordsPerLine = 5;

std::string RecordsText(bool oneLine)
{
    std::string text = "[";
    char record[32];
    for (int n = 0; n < kRecords; ++n) {
        snprintf(record, sizeof record, "{\"n\":%05d,\"v\":\"x\"},", n);
        text += record;
        if (!oneLine && n % kRecordsPerLine == kRecordsPerLine - 1)
            text += "\r\n";
    }
    text += "]\r\n";
    return text;
}

struct DialogSearch {
    DWORD processId;
    const wchar_t *title;
    HWND found;
};

BOOL CALLBACK FindTitledDialog(HWND hwnd, LPARAM param)
{
    auto *search = reinterpret_cast<DialogSearch *>(param);
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    wchar_t name[64] = L"", title[128] = L"";
    if (pid != search->processId || !IsWindowVisible(hwnd) || !GetClassNameW(hwnd, name, 64) ||
        wcscmp(name, L"#32770") != 0)
        return TRUE;
    GetWindowTextW(hwnd, title, 128);
    if (wcscmp(title, search->title) != 0)
        return TRUE;
    search->found = hwnd;
    return FALSE;
}

// The editor's dialog titled `title`, once it shows; null after `giveUpMs`.
HWND WaitForDialog(const PROCESS_INFORMATION &editor, const wchar_t *title, double giveUpMs)
{
    const double start = NowMs();
    DialogSearch search = {editor.dwProcessId, title, nullptr};
    while (NowMs() - start < giveUpMs && WaitForSingleObject(editor.hProcess, 5) == WAIT_TIMEOUT) {
        EnumWindows(FindTitledDialog, reinterpret_cast<LPARAM>(&search));
        if (search.found)
            return search.found;
    }
    return nullptr;
}

// The count the box "Es wurden  N  Änderung(en) durchgeführt !" tells, -1
// when it tells none.
long CountTold(HWND box)
{
    for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        char text[512] = "";
        GetWindowTextA(child, text, sizeof text);
        const char *at = strstr(text, "Es wurden");
        if (at)
            return strtol(at + strlen("Es wurden"), nullptr, 10);
    }
    return -1;
}

int RunReplace(const char *editorPath, const char *file, bool oneLine, double giveUpMs)
{
    const char *shape = oneLine ? "line" : "lines";
    FILE *out = fopen(file, "wb");
    const std::string text = RecordsText(oneLine);
    if (!out || fwrite(text.data(), 1, text.size(), out) != text.size() || fclose(out) != 0) {
        printf("error file-not-written\n");
        return 1;
    }
    PROCESS_INFORMATION editor = {};
    STARTUPINFOA startup = {};
    const double started = NowMs();
    if (!StartEditor(editorPath, file, startup, editor))
        return 1;
    int result = 1;
    const Search search = WaitForMainWindow(editor, file, started, kStartGiveUpMs);
    HWND frame = search.dialog ? nullptr : search.found;
    HWND replace = nullptr;
    if (ReportNoWindow(search, editor, frame ? nullptr : "no-window")) {
    } else if (!WaitCpuQuiet(editor.hProcess, kStartGiveUpMs)) {
        printf("error never-quiet\n");
    } else if (!PostMessageA(frame, WM_COMMAND, ID_EDIT_REPLACE, 0) ||
               !(replace = WaitForDialog(editor, L"\u00C4ndern", kStartGiveUpMs))) {
        printf("error no-replace-dialog\n");
    } else {
        SetDlgItemTextA(replace, IDC_FIND_TEXT, "\"v\"");
        SetDlgItemTextA(replace, IDC_REPLACE_TEXT, "\"value\"");
        SendMessageA(GetDlgItem(replace, IDC_FIND_WHOLE_TEXT), BM_SETCHECK, BST_CHECKED, 0);
        const double start = NowMs();
        PostMessageA(replace, WM_COMMAND, IDC_FIND_NEXT, 0);
        HWND box = WaitForDialog(editor, L"Editor", giveUpMs);
        const double end = NowMs();
        if (!box) {
            printf("error unfinished-after-%.0f-s\n", giveUpMs / 1000);
        } else {
            printf("replace_%s_ms %.0f\n", shape, end - start);
            printf("replace_%s_count %ld\n", shape, CountTold(box));
            result = 0;
        }
    }
    EndProcess(editor);
    return result;
}

} // namespace

int main(int argc, char **argv)
{
    setvbuf(stdout, nullptr, _IONBF, 0);
    const bool oneLine = argc == 5 && strcmp(argv[3], "line") == 0;
    if (argc == 5 && (oneLine || strcmp(argv[3], "lines") == 0) && atoi(argv[4]) > 0)
        return RunReplace(argv[1], argv[2], oneLine, atoi(argv[4]) * 1000.0);
    fprintf(stderr, "usage: ReplaceWatch <Editor.exe> <file> line|lines <give-up seconds>\n");
    return 2;
}
