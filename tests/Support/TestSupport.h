// Helpers shared by the test executables: fixture paths, temporary folders,
// bounded waits and the location of the built programs.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace qwtest {

// Full path of a file in tests/fixtures.
std::string FixturePath(const std::string &name);

// Folder that holds the running test executable (and Editor.exe, Scan.dll).
std::string BinDir();

// The text of a window (up to 1023 characters), as GetWindowText reads it.
std::string WindowTextOf(HWND hwnd);

// Runs the messages waiting for this thread's windows.
void PumpMessages();

// The bound of a wait for something that must happen: generous, so that
// only an event that never comes fails a test, however slow or busy the
// machine is.  Speed is measured by the benchmarks, not by the tests.
constexpr DWORD kEventWaitMs = 30000;

// Polls `condition` while pumping this thread's messages, until it holds or
// `timeoutMs` has passed.  Returns whether it held.  The pause between looks
// grows with the time waited (10 ms at first, a tenth of a second after
// 400 ms), so that a long wait does not keep the system busy; a condition
// that itself waits should look once (a timeout of 0) rather than poll.
bool WaitFor(const std::function<bool()> &condition, DWORD timeoutMs = kEventWaitMs);

// Waits for what many steps bring about (a thousand commands that run one
// after the other, a file that grows): `look` tells whether it is there and
// sets `progress` to a value that the steps change as they go (a caret's
// column, a file's size, a count).  The bound is for a standstill, not for
// the whole run: the wait fails only once that value stood still for
// `stillMs` without the condition holding, so that a slow or busy machine
// makes the wait longer, never a failure.  Looks as WaitFor does.
bool WaitForProgress(const std::function<bool(long long &progress)> &look, DWORD stillMs = kEventWaitMs);

// Drags the mouse with real input: the left button goes down at `from`,
// the cursor moves to `to` in steps and the button goes up there; with
// `cancel` Escape is pressed before the button is released.
void DragMouse(POINT from, POINT to, bool cancel = false);
// Real mouse input: the cursor moves to a screen point, with button flags
// (MOUSEEVENTF_LEFTDOWN and the like, 0 for a move only); with
// MOUSEEVENTF_WHEEL the wheel turns by `wheel` (-120: a notch down).
void SendMouse(POINT point, DWORD flags, int wheel = 0);

// A fresh folder below the temporary directory, removed with its contents
// when the object goes out of scope.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;

    const std::string &Path() const { return m_path; }
    std::string File(const std::string &name) const { return m_path + "\\" + name; }

private:
    std::string m_path;
};

// The bytes of UTF-16 text in little- or big-endian order, as a file holds them.
std::string Utf16Bytes(const std::wstring &text, bool bigEndian);

// A drop of one file name as the shell hands it over (WM_DROPFILES' wParam);
// the receiver frees it with DragFinish.
HDROP MakeFileDrop(const std::string &name);

// Writes `bytes` to `path`; returns success.
bool WriteFileBytes(const std::string &path, const std::string &bytes);
// The names of the files (not folders) in a folder.
std::vector<std::string> FileNamesIn(const std::string &folder);
// Reads the whole file; returns false when it cannot be read.  The file
// stays open to writers meanwhile, so that a program under test that writes
// it while a test polls it is not refused.
bool ReadFileBytes(const std::string &path, std::string &bytes);
// Starts the Linux shell with a script (`/bin/sh -c "script"`) under Wine,
// which starts Linux programs from their Unix path but cannot wait for them:
// the script itself must leave a sign that it ended.  False when it did not
// start.  Closes no handle Wine returns for the Linux program: it gives
// none, only garbage in their place.
bool StartLinuxShell(const std::string &script);
// The number of handles a process holds, asked for value by value (handle
// values are multiples of 4) until so many values in a row name none that
// the table has ended: a table fills its lowest free places first.  The
// system's own count of a process's handles is not kept under Wine.
int OpenHandleCount(HANDLE process);
// The Unix path of a file or folder under Wine; empty where there is no
// Linux side (Windows).
std::string UnixPathOf(const std::string &path);
// Runs a Linux shell script in the folder and returns whether it ended
// with status 0, with what it wrote.  Wine cannot wait for a Linux
// program: the script moves its output into a folder of its own at its
// end, and the call waits for the shell to begin and then for that file,
// with a bound each.  The script is passed in double quotes: it holds
// none.
bool RunUnix(const std::string &folder, const std::string &script, std::string *output = nullptr);

// The clipboard's data of a format up to its first NUL (empty when the
// format is missing or the clipboard cannot be opened), and the number of
// formats on it (-1 when it cannot be opened).
std::string ClipboardData(UINT format);
int ClipboardFormatCount();
// Puts 8-bit text on the clipboard as CF_TEXT, or empties it when `text` is
// null; returns success.
bool PutClipboardText(const char *text);
// Puts UTF-16 text on the clipboard as CF_UNICODETEXT; returns success.
bool PutClipboardWide(const std::wstring &text);

// Another program's hold on the clipboard, on a thread of its own, from its
// making until Release (or its end).  By default it holds the clipboard
// open, which changes nothing of who owns it.  The other kinds make it the
// clipboard's owner:
// - kOwnFrozen with text it renders only when a reader asks for it, and
//   then lets it stop answering: the thread looks at no message;
// - kOwnNeverRenders with such text too, answering every message but
//   never returning from the request to render it;
// - kOwnBusy with the text kOwnedText on the clipboard itself, and then
//   looks at no message, as a program busy with a long load does;
// - kOwnAnswering with `text` (8-bit, put as UTF-16) on the clipboard
//   itself, answering every message, as a program at rest does.
class ClipboardHolder {
public:
    enum Kind { kHoldOpen, kOwnFrozen, kOwnNeverRenders, kOwnBusy, kOwnAnswering };
    static constexpr const wchar_t *kOwnedText = L"vom Besitzer";
    explicit ClipboardHolder(Kind kind = kHoldOpen, const std::string &text = std::string());
    ~ClipboardHolder() { Release(); }
    bool Holding() const { return m_holding; }
    void Release();

private:
    ClipboardHolder(const ClipboardHolder &) = delete;
    ClipboardHolder &operator=(const ClipboardHolder &) = delete;
    static DWORD WINAPI Hold(void *self);

    const Kind m_kind;
    HGLOBAL m_text = nullptr; // the text an owner puts on the clipboard itself
    HANDLE m_opened = nullptr, m_release = nullptr, m_thread = nullptr;
    volatile bool m_holding = false;
};

// The lines of a file's bytes without their LF or CR LF ends; a final line
// end adds no empty line.
std::vector<std::string> TextLines(const std::string &bytes);

// A window painted into a top-down 32-bit memory bitmap of its client size,
// through WM_PAINT with the bitmap's device context in wParam.  Pixels the
// window leaves unpainted keep a fill of 0x5A bytes.
class WindowPixels {
public:
    explicit WindowPixels(HWND window);
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    // The colour of a pixel; CLR_INVALID outside the bitmap.
    COLORREF At(int x, int y) const;

private:
    int m_width = 0;
    int m_height = 0;
    std::vector<DWORD> m_pixels;
};

} // namespace qwtest
