// What a user of the editor waits for, seen from outside as another program
// sees it (scripts/bench.sh runs it):
//
//   PaintWatch open <Editor.exe> [file]   starts the editor (with the file)
//       and waits until its window is painted completely; then, with a
//       file, types a burst of 100 characters at once, saves with Ctrl+S
//       until the file on disk holds them, and goes to the end with
//       Ctrl+End, each until painted.
//   PaintWatch longline <Editor.exe> <file>   starts the editor maximised
//       with a file of one very long line and, as soon as the window shows
//       text, types Ctrl+Home, End and 11 characters at once, until painted;
//       once the editor has nothing left to do, single keys at the same
//       place, each until painted.
//   PaintWatch hold   keeps Wine's desktop open until it is ended, for
//       the whole benchmark.
//
// "Painted" is read from the screen by the rules of PaintSettle.h, which
// PeerWatch applies to the peer editor too; besides, the editor must
// answer messages and nothing of its window may wait for a paint message.
// The time is that of the last change seen; the screen is read every few
// milliseconds.  Keys go through SendInput, as from a keyboard.  Figures go
// to stdout as "name value" lines.
#include "tests/Editor/Spell/DictionaryRegistry.h"
#include "tests/Support/ScreenPixels.h"
#include "tests/bench/EditorStart/EditorWindow.h"
#include "tests/bench/EditorStart/PaintSettle.h"

#include <windows.h>
#include <psapi.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace editorwindow;
using Look = paintsettle::Look<DWORD>;

const int kBurstLength = 100;
const DWORD kAnswerMs = 50;      // a busy editor does not answer in time
const double kQuietMs = 400;     // unchanged this long after the last change
const double kGiveUpMs = 600000; // the 1 GB file under a loaded machine
const double kShownQuietMs = 300; // the long-line run: the window shown

void Pause()
{
    Sleep(2);
}

// The window that has the keyboard focus in the thread of `frame`.
HWND FocusOf(HWND frame)
{
    GUITHREADINFO info = {};
    info.cbSize = sizeof info;
    if (!GetGUIThreadInfo(GetWindowThreadProcessId(frame, nullptr), &info) || !info.hwndFocus)
        return nullptr;
    return info.hwndFocus;
}

// The pixels the screen shows of `window`; false when it is gone.
bool Grab(HWND window, Look &look)
{
    RECT rect;
    if (!IsWindow(window) || !GetWindowRect(window, &rect))
        return false;
    look.width = rect.right - rect.left;
    look.height = rect.bottom - rect.top;
    look.pixels = qwtest::ScreenPixels(rect);
    return !look.pixels.empty();
}

// Whether the editor has nothing left to do that shows: it answers, and
// neither its frame nor its focused view waits for a paint message.
bool Idle(HWND frame)
{
    if (!Answers(frame, kAnswerMs) || GetUpdateRect(frame, nullptr, FALSE))
        return false;
    HWND view = FocusOf(frame);
    return !view || !GetUpdateRect(view, nullptr, FALSE);
}

// Waits until `frame` has settled (see WaitSettled); the time of its last
// change, negative when it never settled.
double WaitPainted(HWND frame, const paintsettle::Settle &settle, Look before)
{
    return paintsettle::WaitSettled(
        settle, std::move(before), [&](Look &look) { return Grab(frame, look); }, [&] { return Idle(frame); },
        NowMs, Pause);
}

INPUT KeyInput(WORD key, bool down)
{
    INPUT input = {};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    input.ki.dwFlags = (down ? 0 : KEYEVENTF_KEYUP) | (key == VK_END ? KEYEVENTF_EXTENDEDKEY : 0);
    return input;
}

// Sends the keys at once, as a keyboard that is faster than the editor;
// false when the system took not all of them.
bool SendKeys(std::vector<INPUT> keys)
{
    return SendInput(static_cast<UINT>(keys.size()), keys.data(), sizeof(INPUT)) == keys.size();
}

// `key` with Control held.
std::vector<INPUT> ControlKey(WORD key)
{
    return {KeyInput(VK_CONTROL, true), KeyInput(key, true), KeyInput(key, false), KeyInput(VK_CONTROL, false)};
}

// Sends the keys and reports the time until the window has shown their
// effect, as `name`; false (reported) when nothing changed.
bool MeasureKeys(HWND frame, const char *name, std::vector<INPUT> keys)
{
    Look before;
    if (!Grab(frame, before)) {
        printf("error %s-window-gone\n", name);
        return false;
    }
    const double sent = NowMs();
    if (!SendKeys(std::move(keys))) {
        printf("error %s-keys-refused\n", name);
        return false;
    }
    const double painted = WaitPainted(frame, {sent, false, true, kQuietMs, kGiveUpMs}, std::move(before));
    if (painted < 0) {
        printf("error %s-not-shown\n", name);
        return false;
    }
    printf("%s_ms %.0f\n", name, painted - sent);
    return true;
}

bool FileState(const char *file, WIN32_FILE_ATTRIBUTE_DATA &state)
{
    return GetFileAttributesExA(file, GetFileExInfoStandard, &state) != 0;
}

ULONGLONG FileSize(const WIN32_FILE_ATTRIBUTE_DATA &state)
{
    return (ULONGLONG)state.nFileSizeHigh << 32 | state.nFileSizeLow;
}

// What the save's watching thread looks for: `file` `size` bytes long and
// written after `before`; `written` is the time it first was.
struct SaveWatch {
    const char *file;
    ULONGLONG size;
    FILETIME before;
    std::atomic<double> written{-1};
    std::atomic<bool> stop{false};
};

DWORD WINAPI WatchSave(void *param)
{
    auto &watch = *static_cast<SaveWatch *>(param);
    paintsettle::WatchUntilComplete(
        watch.written, watch.stop,
        [&] {
            WIN32_FILE_ATTRIBUTE_DATA now;
            return FileState(watch.file, now) && FileSize(now) == watch.size &&
                   CompareFileTime(&now.ftLastWriteTime, &watch.before) != 0;
        },
        NowMs, [] { Sleep(1); });
    return 0;
}

// Ctrl+S until the file is `size` bytes long, newer than before, and the
// window has settled; reports save_ms.  A thread of its own watches the
// file, as one look at the window takes tens of milliseconds under Wine.
bool MeasureSave(HWND frame, const char *file, ULONGLONG size)
{
    WIN32_FILE_ATTRIBUTE_DATA before;
    Look look;
    if (!FileState(file, before) || !Grab(frame, look))
        return false;
    SaveWatch watch{file, size, before.ftLastWriteTime};
    HANDLE watcher = CreateThread(nullptr, 0, WatchSave, &watch, 0, nullptr);
    if (!watcher) {
        printf("error save-watch-not-started\n");
        return false;
    }
    const double sent = NowMs();
    const bool typed = SendKeys(ControlKey('S'));
    const double settled =
        typed ? paintsettle::WaitSettled(
                    {sent, false, false, kQuietMs, kGiveUpMs}, std::move(look),
                    [&](Look &next) { return Grab(frame, next); },
                    [&] { return watch.written.load() >= 0 && Idle(frame); }, NowMs, Pause)
              : -1;
    watch.stop.store(true);
    WaitForSingleObject(watcher, INFINITE);
    CloseHandle(watcher);
    const double written = watch.written.load();
    if (!typed) {
        printf("error save-keys-refused\n");
        return false;
    }
    if (settled < 0 || written < 0) {
        printf("error not-saved\n");
        return false;
    }
    printf("save_ms %.0f\n", (written > settled ? written : settled) - sent);
    return true;
}

// The edits after the file is shown: the burst, the save, Ctrl+End.  The
// keys go to the foreground window, which must be the editor's.
void MeasureEdits(HWND frame, const char *file)
{
    WIN32_FILE_ATTRIBUTE_DATA opened;
    if (!FileState(file, opened))
        return;
    SetForegroundWindow(frame);
    if (GetForegroundWindow() != frame) {
        printf("error not-foreground\n");
        return;
    }
    std::vector<INPUT> burst;
    for (int i = 0; i < kBurstLength; ++i) {
        burst.push_back(KeyInput(static_cast<WORD>('A' + i % 26), true));
        burst.push_back(KeyInput(static_cast<WORD>('A' + i % 26), false));
    }
    if (MeasureKeys(frame, "burst", std::move(burst)))
        MeasureSave(frame, file, FileSize(opened) + kBurstLength);
    MeasureKeys(frame, "end", ControlKey(VK_END));
}

// Spell checking on with Debian's German list for the long-line run, in
// the editor's settings of the prefix; what was there before comes back
// at the end.
class LongLineSpelling {
public:
    bool Begin()
    {
        if (GetFileAttributesA(kList) == INVALID_FILE_ATTRIBUTES) {
            printf("error no-german-list(/usr/share/dict/ngerman)\n");
            return false;
        }
        if (RegCreateKeyExA(HKEY_CURRENT_USER, kViewKey, 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &m_key,
                            nullptr) != ERROR_SUCCESS)
            return false;
        DWORD size = sizeof m_flags;
        m_hadFlags = RegQueryValueExA(m_key, "DicFlags", nullptr, nullptr, (BYTE *)&m_flags, &size) == ERROR_SUCCESS;
        size = sizeof m_name;
        m_hadName = RegQueryValueExA(m_key, "DicName", nullptr, nullptr, (BYTE *)m_name, &size) == ERROR_SUCCESS;
        const DWORD on = (m_hadFlags ? m_flags : kDefaultFlags) | kSpellOn;
        return qwtest::RegisterDictionary(kDictionary, kList, "") &&
               RegSetValueExA(m_key, "DicFlags", 0, REG_DWORD, (const BYTE *)&on, sizeof on) == ERROR_SUCCESS &&
               RegSetValueExA(m_key, "DicName", 0, REG_SZ, (const BYTE *)kDictionary, sizeof kDictionary) ==
                   ERROR_SUCCESS;
    }
    ~LongLineSpelling()
    {
        if (!m_key)
            return;
        if (m_hadFlags)
            RegSetValueExA(m_key, "DicFlags", 0, REG_DWORD, (const BYTE *)&m_flags, sizeof m_flags);
        else
            RegDeleteValueA(m_key, "DicFlags");
        if (m_hadName)
            RegSetValueExA(m_key, "DicName", 0, REG_SZ, (const BYTE *)m_name, (DWORD)strlen(m_name) + 1);
        else
            RegDeleteValueA(m_key, "DicName");
        RegCloseKey(m_key);
        RegDeleteTreeA(HKEY_LOCAL_MACHINE, (std::string(qwtest::kDictionaryKey) + "\\" + kDictionary).c_str());
    }

private:
    static constexpr const char *kList = "Z:\\usr\\share\\dict\\ngerman";
    static constexpr const char *kViewKey = "Software\\QW\\Editor\\Text";
    static constexpr char kDictionary[] = "PaintWatchLongLine";
    static const DWORD kDefaultFlags = 0x5B;
    static const DWORD kSpellOn = 0x8000;
    HKEY m_key = nullptr;
    DWORD m_flags = 0;
    bool m_hadFlags = false;
    char m_name[256] = "";
    bool m_hadName = false;
};

// The keys of the long-line run: right after the text shows, Ctrl+Home,
// End and 11 characters at once; once the editor is quiet, three single
// characters, each until painted (their median).
void MeasureLongLine(HWND frame, HANDLE process)
{
    SetForegroundWindow(frame);
    if (GetForegroundWindow() != frame) {
        printf("error not-foreground\n");
        return;
    }
    std::vector<INPUT> keys = ControlKey(VK_HOME);
    keys.push_back(KeyInput(VK_END, true));
    keys.push_back(KeyInput(VK_END, false));
    for (int i = 0; i < 11; ++i) {
        keys.push_back(KeyInput(static_cast<WORD>('A' + i), true));
        keys.push_back(KeyInput(static_cast<WORD>('A' + i), false));
    }
    if (!MeasureKeys(frame, "early_keys", std::move(keys)))
        return;
    if (!WaitCpuQuiet(process, kGiveUpMs)) {
        printf("error never-quiet\n");
        return;
    }
    for (int i = 0; i < 3; ++i) {
        char name[32];
        snprintf(name, sizeof name, "settled_key%d", i + 1);
        if (!MeasureKeys(frame, name, {KeyInput(static_cast<WORD>('X'), true), KeyInput(static_cast<WORD>('X'), false)}))
            return;
    }
}

int RunOpen(const char *editor, const char *file, bool longLine = false)
{
    STARTUPINFOA startup = {};
    if (longLine) {
        startup.dwFlags = STARTF_USESHOWWINDOW;
        startup.wShowWindow = SW_SHOWMAXIMIZED;
    }
    PROCESS_INFORMATION process = {};
    LongLineSpelling spelling;
    if (longLine && !spelling.Begin())
        return 1;
    const double start = NowMs();
    if (!StartEditor(editor, file, startup, process))
        return 1;
    // The editor's title holds the file's name.
    Search search = WaitForMainWindow(process, file, start, kGiveUpMs);
    int result = 1;
    HWND frame = search.dialog ? nullptr : search.found;
    // The long-line run types as soon as the window has stood still for a
    // moment, whatever the editor still does (its one line leaves the
    // lower half of the window, where text is looked for, empty).
    const double painted =
        !frame      ? -1
        : longLine ? paintsettle::WaitSettled(
                          paintsettle::Settle{start, false, true, kShownQuietMs, kGiveUpMs}, Look(),
                          [&](Look &look) { return Grab(frame, look); }, [] { return true; }, NowMs, Pause)
                    : WaitPainted(frame, {start, file != nullptr, true, kQuietMs, kGiveUpMs}, Look());
    if (frame)
        LookAtWindows(search);
    if (!ReportNoWindow(search, process, painted < 0 ? "not-painted" : nullptr)) {
        printf("%s %.0f\n", longLine ? "shown_ms" : "painted_ms", painted - start);
        if (longLine) {
            MeasureLongLine(frame, process.hProcess);
            EndProcess(process);
            return 0;
        }
        // Wine reads both from the process's status in /proc: the peak
        // resident size (VmHWM) and, as the page file usage, the resident
        // memory the process allocated itself (RssAnon, no swap here),
        // once it stands still.
        PROCESS_MEMORY_COUNTERS memory = {};
        memory.cb = sizeof memory;
        const double own = paintsettle::SettledMemory(
            [&] {
                return GetProcessMemoryInfo(process.hProcess, &memory, sizeof memory)
                           ? memory.PagefileUsage / 1048576.0
                           : -1.0;
            },
            kQuietMs, kGiveUpMs, NowMs, Pause);
        if (own >= 0)
            printf("peak_mb %.1f\nanon_mb %.1f\n", memory.PeakWorkingSetSize / 1048576.0, own);
        else
            printf("error memory-not-settled\n");
        if (file)
            MeasureEdits(frame, file);
        result = 0;
    }
    EndProcess(process);
    return result;
}

// Keeps the desktop open until it is ended: Wine closes its desktop (and
// its desktop program) about a second after the last program that used it
// ended, and the next program to start then waits for a new one, which a
// Windows desktop never makes a program do.
int RunHold()
{
    if (!GetDesktopWindow())
        return 1;
    Sleep(INFINITE);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // Each figure is out at once, should the run be killed later.
    setvbuf(stdout, nullptr, _IONBF, 0);
    if (argc >= 3 && strcmp(argv[1], "open") == 0)
        return RunOpen(argv[2], argc >= 4 ? argv[3] : nullptr);
    if (argc == 4 && strcmp(argv[1], "longline") == 0)
        return RunOpen(argv[2], argv[3], true);
    if (argc == 2 && strcmp(argv[1], "hold") == 0)
        return RunHold();
    fprintf(stderr, "usage: PaintWatch open <Editor.exe> [file] | PaintWatch longline <Editor.exe> <file> | PaintWatch hold\n");
    return 2;
}
