// How long the editor takes to paste what another program put on the
// clipboard, seen from outside (scripts/bench.sh compare runs it):
//
//   PasteWatch repeat <Editor.exe> <file> <count>   a short text (one line)
//       on the clipboard; the editor, started on `file` (emptied first),
//       gets `count` "Einfügen" commands, each sent as WM_COMMAND and
//       answered before the next; figure: from the first command until the
//       caret stands behind the last pasted text ("repeat_ms").
//   PasteWatch owned <Editor.exe> <file> <count>   the same with the short
//       text owned by the other program's window, as an ordinary program's
//       copy leaves it ("owned_ms").
//   PasteWatch large <Editor.exe> <file> <megabytes>   that much text of
//       short lines on the clipboard; the editor, started on `file`
//       (emptied first), gets one "Einfügen", posted; figure: until the caret stands
//       behind the text ("large_ms"); then the text is saved and compared
//       with what was put on the clipboard ("whole 1", or an error).  A box
//       instead is reported with the time until it came ("large_box_ms").
//   PasteWatch owner <bytes> <event> <owned>   the other program: puts the
//       text (`bytes` of lines, 0: the short line) on the clipboard with
//       its data, not to be rendered on request, its window owning it for
//       `owned` 1, sets the event and answers its messages until it is
//       ended.
//
// The large text's owner is a process of its own with a window that
// answers whatever the system or the editor asks it meanwhile, as a
// program does whose user copied text.  For "repeat" the short line is put
// by that process without an owner window, so that the 300 pastes time the
// editor's own reads (it reads such text on its window thread); "owned"
// times the pastes of an ordinary program's copy, which its window owns:
// the editor reads it on its reading thread, and under Wine the system
// asks the owner window at every open of the clipboard.  The caret is asked of the view with the editor's own view
// request; a box of the editor (such as "Die Zwischenablage antwortet
// nicht ...") ends the run and is reported with its text.  Figures and
// errors go to stdout as "name value" lines.
#include "tests/bench/EditorStart/EditorWindow.h"

#include "Editor/Messages/RequestCodes.h"
#include "Editor/View/AnsiView.h"
#include "Framework/AfxRes.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using namespace editorwindow;

const int kViewId = 0xE900;
const double kGiveUpMs = 600000;   // 200 MB on a loaded machine
const DWORD kCommandWaitMs = 60000; // one command that has not returned by then waits on a box
const char kShortText[] = "Einfuegen\r\n";

// `bytes` of text in lines of 71 bytes with CR LF, each numbered; the last
// one is cut off where the size ends.
std::string LinesText(size_t bytes)
{
    std::string text;
    text.reserve(bytes + 80);
    char line[80];
    for (size_t n = 0; text.size() < bytes; ++n) {
        snprintf(line, sizeof line, "Zeile %09zu: ein Text aus einem anderen Programm, Wort fuer Wort.\r\n", n);
        text += line;
    }
    text.resize(bytes);
    return text;
}

std::string OwnerText(size_t bytes) { return bytes ? LinesText(bytes) : std::string(kShortText); }

// The caret's cell once `text` was pasted `times` into an empty text, as
// the view request answers it: column | line << 16, each half cut to 16 bits.
DWORD CaretAfter(const std::string &text, int times)
{
    size_t lines = 0, lastEnd = std::string::npos;
    for (size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\n') {
            ++lines;
            lastEnd = i;
        }
    const size_t tail = lastEnd == std::string::npos ? text.size() : text.size() - lastEnd - 1;
    const size_t line = lines * times;
    const size_t column = lines ? tail : tail * times;
    return (DWORD)(column & 0xFFFF) | (DWORD)(line & 0xFFFF) << 16;
}

// --- the clipboard's owner ---

int RunOwner(size_t bytes, const char *eventName, bool owned)
{
    HANDLE ready = OpenEventA(EVENT_MODIFY_STATE, FALSE, eventName);
    HWND window = CreateWindowExA(0, "STATIC", "PasteWatch owner", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                  GetModuleHandleA(nullptr), nullptr);
    if (!ready || !window) {
        printf("error owner-not-made\n");
        return 1;
    }
    HGLOBAL block = nullptr;
    {
        const std::string text = OwnerText(bytes);
        block = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
        char *data = block ? (char *)GlobalLock(block) : nullptr;
        if (!data) {
            printf("error owner-out-of-memory\n");
            return 1;
        }
        memcpy(data, text.c_str(), text.size() + 1);
        GlobalUnlock(block);
    }
    // Another program may hold the clipboard open for a moment.
    bool put = false;
    for (int tries = 0; !put && tries < 500; ++tries) {
        if (!OpenClipboard(owned ? window : nullptr)) {
            Sleep(10);
            continue;
        }
        put = EmptyClipboard() && SetClipboardData(CF_TEXT, block);
        CloseClipboard();
    }
    if (!put) {
        printf("error owner-clipboard-refused\n");
        return 1;
    }
    SetEvent(ready);
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return 0;
}

// Starts this program as the clipboard's owner of `bytes` of text, its
// window owning it for `owned`, and waits until the text is on the
// clipboard; false (reported) when it is not.
bool StartOwner(size_t bytes, bool owned, PROCESS_INFORMATION &owner)
{
    char self[MAX_PATH] = "", eventName[64];
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    snprintf(eventName, sizeof eventName, "PasteWatchOwner-%lu", GetCurrentProcessId());
    HANDLE ready = CreateEventA(nullptr, TRUE, FALSE, eventName);
    std::string commandLine = std::string("\"") + self + "\" owner " + std::to_string(bytes) + " " + eventName +
                              (owned ? " 1" : " 0");
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    if (!ready ||
        !CreateProcessA(self, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &owner)) {
        printf("error owner-not-started %lu\n", GetLastError());
        if (ready)
            CloseHandle(ready);
        return false;
    }
    HANDLE both[] = {ready, owner.hProcess};
    const DWORD woken = WaitForMultipleObjects(2, both, FALSE, (DWORD)kGiveUpMs);
    CloseHandle(ready);
    if (woken != WAIT_OBJECT_0) {
        printf("error owner-put-nothing\n");
        EndProcess(owner);
        return false;
    }
    return true;
}

// --- the editor's side ---

// The caret's cell, asked of the view; false when the view did not answer
// within a second (it may be at work).
bool Caret(HWND view, DWORD &cell)
{
    DWORD_PTR answer = 0;
    if (!SendMessageTimeoutA(view, WM_VIEW_REQUEST, VIEWREQ_GETCURSOR, 0, SMTO_NORMAL, 1000, &answer))
        return false;
    cell = (DWORD)answer;
    return true;
}

// Reports a box of the editor, or its end; true when there was one.
bool ReportBox(const PROCESS_INFORMATION &editor)
{
    Search search = {editor.dwProcessId, L"\x1", nullptr, nullptr};
    LookAtWindows(search);
    return ReportNoWindow(search, editor, nullptr);
}

// Waits until the caret stands at `expected`; the time then, negative
// (reported) when a box came, the editor ended or nothing came in time.
// The time until a box came is reported too, as `<name>_box_ms`.
double WaitForCaret(HWND view, const PROCESS_INFORMATION &editor, DWORD expected, double start, const char *name)
{
    DWORD cell = 0;
    while (NowMs() - start < kGiveUpMs) {
        if (Caret(view, cell) && cell == expected)
            return NowMs();
        const double seen = NowMs();
        if (ReportBox(editor)) {
            printf("%s_box_ms %.0f\n", name, seen - start);
            return -1;
        }
        Sleep(5);
    }
    printf("error caret-at-%lu,%lu-not-%lu,%lu\n", cell & 0xFFFF, cell >> 16, expected & 0xFFFF, expected >> 16);
    return -1;
}

bool ReadFileBytes(const char *path, std::string &bytes)
{
    FILE *file = fopen(path, "rb");
    if (!file)
        return false;
    bytes.clear();
    char buffer[1 << 16];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, file)) > 0)
        bytes.append(buffer, n);
    fclose(file);
    return true;
}

// `text` without its CRs: the save writes the line ends of the file's
// format, which for a new file need not be the clipboard's CR LF.
std::string WithoutCr(std::string text)
{
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    return text;
}

// Saves the text and compares the file with `text`, line ends aside:
// "whole 1", or an error that says how it differs.
void CheckWhole(HWND frame, const PROCESS_INFORMATION &editor, const char *path, const std::string &text)
{
    DWORD_PTR answer = 0;
    if (!SendMessageTimeoutA(frame, WM_COMMAND, ID_FILE_SAVE, 0, SMTO_NORMAL, (UINT)kGiveUpMs, &answer)) {
        if (!ReportBox(editor))
            printf("error save-unanswered\n");
        return;
    }
    if (ReportBox(editor))
        return;
    std::string saved;
    if (!ReadFileBytes(path, saved)) {
        printf("error saved-file-unreadable\n");
        return;
    }
    saved = WithoutCr(std::move(saved));
    const std::string wanted = WithoutCr(text);
    if (saved == wanted) {
        printf("whole 1\n");
        return;
    }
    size_t same = 0;
    while (same < saved.size() && same < wanted.size() && saved[same] == wanted[same])
        ++same;
    printf("error saved-%zu-bytes-of-%zu-same-up-to-%zu(without-CR)\n", saved.size(), wanted.size(), same);
}

// The run of "repeat" and "owned" (`count` pastes of the short line, owned
// by the other program's window for `owned`) or "large" (one paste of
// `bytes`, owned so).
int RunPaste(const char *editorPath, const char *file, int count, size_t bytes, bool owned)
{
    FILE *empty = fopen(file, "wb");
    if (!empty) {
        printf("error file-not-made\n");
        return 1;
    }
    fclose(empty);
    PROCESS_INFORMATION owner = {}, editor = {};
    if (!StartOwner(bytes, owned, owner))
        return 1;
    const std::string text = OwnerText(bytes);
    STARTUPINFOA startup = {};
    const double started = NowMs();
    int result = 1;
    if (StartEditor(editorPath, file, startup, editor)) {
        const Search search = WaitForMainWindow(editor, file, started, kGiveUpMs);
        HWND frame = search.dialog ? nullptr : search.found;
        HWND view = frame ? GetDlgItem(frame, kViewId) : nullptr;
        DWORD cell = 1;
        if (ReportNoWindow(search, editor, view ? nullptr : "no-view")) {
        } else if (!WaitCpuQuiet(editor.hProcess, kGiveUpMs)) {
            printf("error never-quiet\n");
        } else if (!Caret(view, cell) || cell != 0) {
            printf("error caret-not-at-start\n");
        } else {
            // The single paste of a large text is posted: it may take
            // longer than a command is waited for.
            const double start = NowMs();
            int sent = 0;
            if (bytes)
                sent = PostMessageA(frame, WM_COMMAND, ID_EDIT_PASTE, 0) ? 1 : 0;
            for (; !bytes && sent < count; ++sent) {
                DWORD_PTR answer = 0;
                if (!SendMessageTimeoutA(frame, WM_COMMAND, ID_EDIT_PASTE, 0, SMTO_NORMAL, kCommandWaitMs, &answer))
                    break;
            }
            if (sent < count && !ReportBox(editor))
                printf("error paste-%d-unanswered\n", sent + 1);
            const char *name = bytes ? "large" : owned ? "owned" : "repeat";
            const double end = sent < count ? -1 : WaitForCaret(view, editor, CaretAfter(text, count), start, name);
            if (end >= 0) {
                printf("%s_ms %.0f\n", name, end - start);
                if (bytes)
                    CheckWhole(frame, editor, file, text);
                result = 0;
            }
        }
        EndProcess(editor);
    }
    EndProcess(owner);
    return result;
}

} // namespace

int main(int argc, char **argv)
{
    // Each figure is out at once, should the run be killed later.
    setvbuf(stdout, nullptr, _IONBF, 0);
    const bool repeat = argc == 5 && strcmp(argv[1], "repeat") == 0, owned = argc == 5 && strcmp(argv[1], "owned") == 0;
    if ((repeat || owned) && atoi(argv[4]) > 0)
        return RunPaste(argv[2], argv[3], atoi(argv[4]), 0, owned);
    if (argc == 5 && strcmp(argv[1], "large") == 0 && atoi(argv[4]) > 0)
        return RunPaste(argv[2], argv[3], 1, (size_t)atoi(argv[4]) * 1048576, true);
    if (argc == 5 && strcmp(argv[1], "owner") == 0)
        return RunOwner((size_t)strtoull(argv[2], nullptr, 10), argv[3], strcmp(argv[4], "1") == 0);
    fprintf(stderr, "usage: PasteWatch repeat|owned <Editor.exe> <file> <count> | PasteWatch large <Editor.exe> "
                    "<file> <megabytes> | PasteWatch owner <bytes> <event> <owned>\n");
    return 2;
}
