// Starts the built Editor.exe as a child process, finds its windows and
// talks to it through its interprocess messages, as another program would.
#pragma once

#include "tests/Support/TestSupport.h"

#include "Framework/AfxRes.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qwtest {

class EditorProcess {
public:
    EditorProcess() = default;
    ~EditorProcess();
    EditorProcess(const EditorProcess &) = delete;
    EditorProcess &operator=(const EditorProcess &) = delete;

    // Starts Editor.exe from the test's bin folder (or the program at
    // `program`) with `arguments`.
    bool Start(const std::string &arguments = std::string(), const std::string &program = std::string());
    // The same with a command line of any characters, as the shell passes
    // it on.
    bool StartWide(const std::wstring &arguments);
    // Waits (bounded) for a visible top-level window of the process.  A
    // wait for a window of a process that has ended (or never started)
    // ends at once.  A wait with the suite's bound (or longer) is one for a
    // window that must come: when none came, it adds a failure with the
    // process's Report(); a shorter one only looks.
    HWND WaitForMainWindow(DWORD timeoutMs = kEventWaitMs);
    // The same for a visible dialog or box of the process with the title.
    HWND WaitForDialog(const char *title, DWORD timeoutMs = kEventWaitMs);
    // A visible dialog or box of the process other than `except` (with the
    // title when one is given); null when there is none.
    HWND DialogOtherThan(HWND except, const char *title = nullptr) const;
    // Waits (bounded) for the process to end; stores its exit code.
    bool WaitForExit(DWORD timeoutMs, DWORD &exitCode);
    // Starts the editor and waits for its main window; null when it showed
    // none.
    HWND StartShown(const std::string &arguments = std::string());
    // The same with the main window made the foreground window and its view
    // focused, so that keys pressed through the system's input reach the
    // text; null when it did not come to the front so.
    HWND StartInFront(const std::string &arguments = std::string());
    // The same without the test program's console, as the editor has none
    // when a user starts it from the desktop (under Wine it would share the
    // test's): a console program it starts then gets a console window of
    // its own.
    HWND StartShownWithoutConsole(const std::string &arguments = std::string());
    // Starts the editor on the file as a desktop's launcher does, maximised:
    // a Linux shell with its standard handles on /dev/null runs Wine's
    // "start /unix" on the program, so that the editor has no console, no
    // parent among the test's processes and no standard handles.  Where
    // there is no Linux side (Windows), it starts as StartShownWithoutConsole
    // does, maximised.  Null when no main window showed.
    HWND StartShownAsFromDesktop(const std::string &file);
    // Asks the editor to end as another program does (WM_EDITOR_REQUEST
    // code 0) and waits for it; true when it ended in time with exit code 0.
    bool EndsByRequest(HWND frame);
    // Closes the main window as a user does and answers "Nein" to the
    // question whether to save the changed text; true when that question
    // came and the editor ended in time with exit code 0.
    bool EndsGivingUpTheChanges(HWND frame);

    // Imports the configuration shipped beside the program anew (the
    // editor's "-A" start), with the formats' colours and scanners; true
    // when that run ended.
    static bool ImportShippedConfiguration();

    // A measure of the work the process has done so far: its processor
    // time in seconds plus its memory in megabytes.  A wait for what one
    // long step brings about (a text of many megabytes read or pasted)
    // takes it as its progress (WaitForProgress): it stands still while the
    // editor does nothing, since the timers of an idle editor (the caret's,
    // those of its background work) add a second only every few minutes.
    long long WorkDone() const;

    DWORD ProcessId() const { return m_info.dwProcessId; }
    HANDLE Process() const { return m_info.hProcess; }
    // What the process shows now, for a failure's message: whether it runs
    // or its exit code, and every window of it (ProcessReport); when no
    // process started, why not (the error of CreateProcess).
    std::string Report() const;

private:
    bool StartWithFlags(const std::string &arguments, const std::string &program, DWORD flags);
    // Notes why the process did not start and adds it as a failure.
    void StartFailed(const std::string &why);
    // Takes the editor process that started since `known` was listed;
    // false when none came in time.
    bool AdoptNewEditor(const std::vector<DWORD> &known);
    // Waits for a window the search finds (see WaitForMainWindow); `what`
    // names it in the failure.
    HWND WaitForWindow(bool dialog, const char *title, DWORD timeoutMs, const std::string &what);

    PROCESS_INFORMATION m_info = {};
    std::string m_startFailure; // why no process started; empty when none failed
};

// Sends a message with a time limit; `answered` tells whether the editor
// answered in time.
LRESULT SendWithin(HWND window, UINT message, WPARAM wParam, LPARAM lParam, bool *answered = nullptr,
                   DWORD timeoutMs = kEventWaitMs);
// A UTF-16 message to a window of the editor (one made as a Unicode window
// hands its texts across only so), answered within the tests' bound (0
// when not answered).
LRESULT SendWideWithin(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// The whole text the editor shows, as its "Alles markieren" and "Kopieren"
// put it on the clipboard; "<nothing copied>" when nothing was copied.
std::string CopiedText(HWND frame);
// The pixels of the window as the screen shows them (0xRRGGBB, rows from
// the top); empty when it cannot be read.
std::vector<DWORD> WindowPixels(HWND window, int &width, int &height);
// Whether a colour appears on the screen inside the window.
bool ShowsColour(HWND window, COLORREF colour);

// Sends WM_COPYDATA with the code and the payload; returns the answer.
LRESULT SendCopyData(HWND frame, ULONG_PTR code, const void *data, DWORD size);

// Overwrites the file's bytes with as many others and gives it back its
// last write time; makes a missing file.  Only the file's change time,
// which no program can set, then tells the editor that another program
// changed it: a save asks.  Returns what the file now holds (empty when it
// cannot be written, or when it is empty).
std::string OverwriteUnnoticed(const std::string &path);

// The editor's "Speichern" command.
const WPARAM kFileSaveCommand = ID_FILE_SAVE;
// Deletes the file behind the editor's back, so that what it holds next
// shows whether the command saved (a file deleted meanwhile holds nothing
// a save could lose: the save asks nothing and makes it again), runs the
// save command and returns what the file holds once the save made it.  A
// save sent while the editor waits for another program (the clipboard's
// owner during a paste) is held and runs after that wait: waiting for its
// file keeps a caller that asks again from deleting the file under it.
std::string SaveOver(HWND frame, const std::string &path, WPARAM command = kFileSaveCommand);

// The last write time and the size of a file, read without opening it;
// zero when they cannot be read.
struct FileStamp {
    ULONGLONG time = 0;
    ULONGLONG size = 0;
    bool operator==(const FileStamp &other) const { return time == other.time && size == other.size; }
};
FileStamp FileStampOf(const std::string &path);
// Waits (bounded) for a save the keys asked for to write `expected` to the
// file that had the stamp `before`: the file is read only once its stamp
// tells that the new file has taken the old one's place, since a read while
// the editor puts it there would make that fail.  `bytes` receives what the
// file holds.
bool WaitForSave(const std::string &path, const FileStamp &before, const std::string &expected, std::string &bytes);

// What the editor sent to a window of this process in answer to its
// request for the current path.
struct PathAnswer {
    LRESULT result = 0;     // the editor's answer to the request
    bool received = false;  // a WM_COPYDATA arrived
    ULONG_PTR code = 0;     // its dwData
    DWORD size = 0;         // its cbData
    std::string text;       // its bytes up to the first NUL
};
// Posted (waited for, bounded), the answer also tells that every message
// posted before it has been handled: the editor takes posted messages in
// order.
PathAnswer RequestPath(HWND frame, bool posted = false);

// The text of a pane of the editor's status bar, read through a buffer in
// the editor's own memory (the bar's messages carry no data across).
std::string PaneText(const EditorProcess &editor, HWND frame, int pane);
// The rectangle of a pane in the status bar's client area, asked the same
// way; empty when the bar has no such pane.
RECT PaneRect(const EditorProcess &editor, HWND frame, int pane);

// The id of the name field of the system's file dialog: the combo box
// cmb13 in newer dialogs, the edit field edt1 in older ones.
int FileDialogNameField(HWND dialog);
// The history combo that the editor's file dialogs show in place of their
// name field; null when the field is no combo box.
HWND HistoryCombo(HWND dialog);

// The texts of a dialog's children, each followed by '\n'.
std::string DialogTexts(HWND dialog);
// Waits for the editor's box of that title, which tells the user why a
// command did nothing or a run ended, and closes it with "OK"; false (with
// a failure) when none came, it did not say `words` or it stayed open.
bool CloseBoxSaying(EditorProcess &editor, const char *title, const char *words);

// Whether the top-level window `upper` stands above `lower` on the screen.
bool StandsAbove(HWND upper, HWND lower);
// Waits until the view's window has the focus, then presses Q through the
// system's input; success when the view took it (its caret moved one column
// on), else a failure that names the foreground window and the focus.  The
// view's window must be in the foreground window.
::testing::AssertionResult KeyReachesView(HWND view);

} // namespace qwtest
