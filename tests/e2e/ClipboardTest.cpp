// The clipboard and drops in the running editor, as a user and another
// program see them: copied text arrives on the real clipboard in both text
// formats, clipboard text is pasted into the file, and this test process
// drops text and a file onto the editor's view through OLE.
#include "tests/e2e/ClipboardOwner/LateText.h"
#include "tests/e2e/EditorProcess.h"
#include "tests/e2e/KeyInput.h"
#include "tests/e2e/MenuInput.h"
#include "tests/e2e/XServerInput.h"
#include "tests/Support/TestSupport.h"

#include "Editor/App/InstanceRequest.h"
#include "Editor/View/AnsiView.h"
#include "Editor/resource.h"
#include "Framework/AfxRes.h"

#include <gtest/gtest.h>

#include <shlobj.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace qwtest;

namespace {

const int kViewId = 0xE900;
const char kBom[] = "\xEF\xBB\xBF";
// The title of the window that says the editor waits for the clipboard's
// owner, and the id of its button that ends the wait.
const char kWaitingTitle[] = "Zwischenablage";
const int kEndTheWait = IDCANCEL;

LPARAM Cell(int column, int line) { return column + line * 65536; }

std::wstring ClipboardWide()
{
    std::wstring text = L"<none>";
    if (!OpenClipboard(nullptr))
        return L"<busy>";
    HANDLE data = GetClipboardData(CF_UNICODETEXT);
    const wchar_t *units = data ? (const wchar_t *)GlobalLock(data) : nullptr;
    if (units) {
        text = units;
        GlobalUnlock(data);
    }
    CloseClipboard();
    return text;
}

TEST(Clipboard, CopyAndPasteReachTheRealClipboardAndTheFile)
{
    TempDir dir;
    const std::string path = dir.File("clip.txt");
    ASSERT_TRUE(WriteFileBytes(path, std::string(kBom) + "first \xCE\xA9 line\r\nsecond\r\n"));
    EditorProcess editor;
    HWND frame = editor.StartShown("\"" + path + "\"");
    ASSERT_NE(frame, nullptr);

    SendWithin(frame, WM_VIEW_REQUEST, VIEWREQ_MOVECURSOR, Cell(6, 0));
    SendWithin(frame, WM_VIEW_REQUEST, VIEWREQ_SELECTTO, Cell(12, 0));
    SendWithin(frame, WM_COMMAND, ID_EDIT_COPY, 0);
    EXPECT_EQ(L"\u03A9 line", ClipboardWide());

    ASSERT_TRUE(PutClipboardWide(L"\u20AC\u03A3\r\nnew"));
    SendWithin(frame, WM_VIEW_REQUEST, VIEWREQ_MOVECURSOR, Cell(0, 1));
    SendWithin(frame, WM_COMMAND, ID_EDIT_PASTE, 0);
    EXPECT_EQ(std::string(kBom) + "first \xCE\xA9 line\r\n\xE2\x82\xAC\xCE\xA3\r\nnewsecond\r\n", SaveOver(frame, path));
    SendWithin(frame, WM_COMMAND, ID_EDIT_UNDO, 0);
    EXPECT_EQ(std::string(kBom) + "first \xCE\xA9 line\r\nsecond\r\n", SaveOver(frame, path));

    // Cut keeps the text on the clipboard and takes it from the file.
    SendWithin(frame, WM_VIEW_REQUEST, VIEWREQ_MOVECURSOR, Cell(0, 1));
    SendWithin(frame, WM_VIEW_REQUEST, VIEWREQ_SELECTTO, Cell(3, 1));
    SendWithin(frame, WM_COMMAND, ID_EDIT_CUT, 0);
    EXPECT_EQ(L"sec", ClipboardWide());
    EXPECT_EQ(std::string(kBom) + "first \xCE\xA9 line\r\nond\r\n", SaveOver(frame, path));
    EXPECT_TRUE(editor.EndsByRequest(frame));
}

// Another program that writes the clipboard over and over, as a clipboard
// tool does: open (without an owner window), empty, set, close, a
// millisecond apart, on a thread of this test program until it is stopped.
class ClipboardWriter {
public:
    ClipboardWriter()
    {
        m_stop = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        m_thread = CreateThread(nullptr, 0, Write, this, 0, nullptr);
    }
    ~ClipboardWriter() { Stop(); }
    // Stops the writing and waits for it; the puts it made.
    long Stop()
    {
        if (m_thread) {
            SetEvent(m_stop);
            WaitForSingleObject(m_thread, kEventWaitMs);
            CloseHandle(m_thread);
            CloseHandle(m_stop);
            m_thread = nullptr;
        }
        return m_puts;
    }

private:
    static DWORD WINAPI Write(void *self)
    {
        ClipboardWriter &writer = *(ClipboardWriter *)self;
        while (WaitForSingleObject(writer.m_stop, 1) == WAIT_TIMEOUT) {
            if (!OpenClipboard(nullptr))
                continue;
            HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 6);
            if (block) {
                memcpy(GlobalLock(block), "other", 6);
                GlobalUnlock(block);
                if (EmptyClipboard() && SetClipboardData(CF_TEXT, block))
                    InterlockedIncrement(&writer.m_puts);
                else
                    GlobalFree(block);
            }
            CloseClipboard();
        }
        return 0;
    }

    HANDLE m_stop = nullptr, m_thread = nullptr;
    volatile LONG m_puts = 0;
};

// Copies made while another program keeps writing the clipboard each reach
// it: none is refused with a box, and once the other program stops, the
// next copy leaves the text there.
TEST(Clipboard, CopiesSucceedWhileAnotherProgramWritesTheClipboard)
{
    TempDir dir;
    const std::string path = dir.File("busy.txt");
    ASSERT_TRUE(WriteFileBytes(path, "kopiert\r\n"));
    EditorProcess editor;
    HWND frame = editor.StartShown("\"" + path + "\"");
    ASSERT_NE(frame, nullptr);
    SendWithin(frame, WM_VIEW_REQUEST, VIEWREQ_MOVECURSOR, Cell(0, 0));
    SendWithin(frame, WM_VIEW_REQUEST, VIEWREQ_SELECTTO, Cell(7, 0));

    const int kCopies = 300;
    ClipboardWriter writer;
    HWND box = nullptr;
    int copy = 0;
    for (; copy < kCopies && !box; ++copy) {
        PostMessageA(frame, WM_COMMAND, ID_EDIT_COPY, 0);
        // Answered once the copy has run; a box it put up shows by then.
        ASSERT_TRUE(RequestPath(frame, true).received);
        box = editor.DialogOtherThan(nullptr);
    }
    EXPECT_GT(writer.Stop(), 0) << "the other program wrote nothing";
    if (box) {
        ADD_FAILURE() << "copy " << copy << " of " << kCopies << " failed: " << DialogTexts(box);
        PostMessageA(box, WM_COMMAND, IDOK, 0);
        ASSERT_TRUE(WaitFor([&] { return !IsWindow(box); }));
    }
    SendWithin(frame, WM_COMMAND, ID_EDIT_COPY, 0);
    EXPECT_EQ("kopiert", ClipboardData(CF_TEXT));
    EXPECT_TRUE(editor.EndsByRequest(frame));
}

void CALLBACK IgnoreAnswer(HWND, UINT, ULONG_PTR, LRESULT) {}

// A request to open another file that comes while a cut waits for the
// clipboard another program holds is refused: the cut goes on with the
// text it began with, and its text reaches the clipboard once the other
// program lets go.
TEST(Clipboard, AnOpenRequestWhileACutWaitsForTheClipboardIsRefused)
{
    TempDir dir;
    const std::string path = dir.File("a.txt"), other = dir.File("b.txt");
    ASSERT_TRUE(WriteFileBytes(path, "kopiert\r\n"));
    ASSERT_TRUE(WriteFileBytes(other, "zweite Datei\r\n"));
    EditorProcess editor;
    HWND frame = editor.StartShown("\"" + path + "\"");
    ASSERT_NE(frame, nullptr);
    // A copy first: the editor then owns the clipboard, and while it waits
    // for it, it answers what other programs send.
    SendWithin(frame, WM_VIEW_REQUEST, VIEWREQ_MOVECURSOR, Cell(0, 0));
    SendWithin(frame, WM_VIEW_REQUEST, VIEWREQ_SELECTTO, Cell(7, 0));
    SendWithin(frame, WM_COMMAND, ID_EDIT_COPY, 0);
    ASSERT_EQ("kopiert", ClipboardData(CF_TEXT));
    SendWithin(frame, WM_VIEW_REQUEST, VIEWREQ_MOVECURSOR, Cell(0, 0));
    SendWithin(frame, WM_VIEW_REQUEST, VIEWREQ_SELECTTO, Cell(4, 0));

    ClipboardHolder holder;
    ASSERT_TRUE(holder.Holding());
    // Both are sent messages, which the editor takes in the order they
    // came: the cut begins, waits for the clipboard, and the request comes
    // during that wait.
    ASSERT_TRUE(SendMessageCallbackA(frame, WM_COMMAND, ID_EDIT_CUT, 0, IgnoreAnswer, 0));
    EXPECT_EQ(0, SendCopyData(frame, COPYDATA_OPEN_FILE, other.c_str(), static_cast<DWORD>(other.size() + 1)))
        << "the request was served during the cut";
    holder.Release();

    EXPECT_TRUE(WaitFor([] { return ClipboardData(CF_TEXT) == "kopi"; }));
    EXPECT_NE(std::string::npos, RequestPath(frame).text.find("a.txt"));
    EXPECT_EQ(nullptr, editor.DialogOtherThan(nullptr));
    FileStamp before = FileStampOf(path);
    std::string bytes;
    SendWithin(frame, WM_COMMAND, kFileSaveCommand, 0);
    EXPECT_TRUE(WaitForSave(path, before, "ert\r\n", bytes)) << bytes;
    EXPECT_TRUE(editor.EndsByRequest(frame));
}

// While a cut or a paste waits for the clipboard that another program holds
// open, the editor answers what other programs send, but nothing moves its
// selection or types into its text: the command goes on with what it began
// with.  A cut deletes exactly what it put on the clipboard, and a paste
// replaces the selection it found.
TEST(Clipboard, ACommandWaitingForTheClipboardKeepsItsSelection)
{
    const struct {
        const char *name;
        WPARAM command;
        const char *saved;
    } cases[] = {
        {"cut", ID_EDIT_CUT, "\r\nBBBB\r\nCCCC\r\n"},
        {"paste", ID_EDIT_PASTE, "AAAA\r\nBBBB\r\nCCCC\r\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = dir.File("a.txt");
        ASSERT_TRUE(WriteFileBytes(path, "AAAA\r\nBBBB\r\nCCCC\r\n"));
        EditorProcess editor;
        HWND frame = editor.StartShown("\"" + path + "\"");
        ASSERT_NE(frame, nullptr);
        HWND view = GetDlgItem(frame, kViewId);
        // "AAAA" copied: the editor owns the clipboard, and while it waits
        // for it, it answers what other programs send.
        SendWithin(frame, WM_VIEW_REQUEST, VIEWREQ_MOVECURSOR, Cell(0, 0));
        SendWithin(frame, WM_VIEW_REQUEST, VIEWREQ_SELECTTO, Cell(4, 0));
        SendWithin(frame, WM_COMMAND, ID_EDIT_COPY, 0);
        ASSERT_EQ("AAAA", ClipboardData(CF_TEXT));

        ClipboardHolder holder;
        ASSERT_TRUE(holder.Holding());
        // Sent messages are taken in the order they came: the command
        // begins and waits, and the rest comes during that wait.
        ASSERT_TRUE(SendMessageCallbackA(frame, WM_COMMAND, c.command, 0, IgnoreAnswer, 0));
        EXPECT_EQ(0, SendWithin(frame, WM_VIEW_REQUEST, VIEWREQ_MOVECURSOR, Cell(0, 2)));
        EXPECT_EQ(0, SendWithin(view, WM_VIEW_REQUEST, VIEWREQ_SELECTTO, Cell(4, 2)));
        EXPECT_EQ(Cell(4, 0), SendWithin(view, WM_VIEW_REQUEST, VIEWREQ_GETCURSOR, 0));
        SendWithin(view, WM_CHAR, 'x', 1);
        holder.Release();

        // A posted request is taken once the command has ended.
        ASSERT_TRUE(RequestPath(frame, true).received);
        EXPECT_EQ("AAAA", ClipboardData(CF_TEXT));
        EXPECT_EQ(nullptr, editor.DialogOtherThan(nullptr));
        EXPECT_EQ(c.saved, SaveOver(frame, path));
        EXPECT_TRUE(editor.EndsByRequest(frame));
    }
}

// The caret's cell in the view, asked of the running editor.
LPARAM CaretOf(HWND view) { return SendWithin(view, WM_VIEW_REQUEST, VIEWREQ_GETCURSOR, 0); }

// Text that its owner put on the clipboard itself is there for any reader:
// "Einfügen" inserts it while the owner looks at no message, and no box
// comes.
TEST(Clipboard, TextOnTheClipboardIsPastedWhileItsOwnerIsBusy)
{
    TempDir dir;
    const std::string path = dir.File("a.txt");
    ASSERT_TRUE(WriteFileBytes(path, "Text\r\nZeile\r\n"));
    EditorProcess editor;
    HWND frame = editor.StartShown("\"" + path + "\"");
    ASSERT_NE(frame, nullptr);
    HWND view = GetDlgItem(frame, kViewId);
    ClipboardHolder owner(ClipboardHolder::kOwnBusy);
    ASSERT_TRUE(owner.Holding());

    PostMessageA(frame, WM_COMMAND, ID_EDIT_PASTE, 0);
    // The owner stays busy until the text is in.
    EXPECT_TRUE(WaitFor([&] { return CaretOf(view) != Cell(0, 0); })) << "nothing was pasted";
    EXPECT_EQ(nullptr, editor.DialogOtherThan(nullptr));
    EXPECT_EQ("vom BesitzerText\r\nZeile\r\n", SaveOver(frame, path));
    owner.Release();
    EXPECT_TRUE(editor.EndsByRequest(frame));
}

namespace {

// Keeps every processor of the machine busy while it lives, as other
// programs' work does on a busy machine: a thread per processor of this
// test program that only counts.
class BusyProcessors {
public:
    BusyProcessors()
    {
        SYSTEM_INFO info = {};
        GetSystemInfo(&info);
        for (DWORD i = 0; i < std::max<DWORD>(info.dwNumberOfProcessors, 1); ++i)
            if (HANDLE thread = CreateThread(nullptr, 0, Burn, this, 0, nullptr))
                m_threads.push_back(thread);
    }
    ~BusyProcessors()
    {
        InterlockedExchange(&m_stop, 1);
        for (HANDLE thread : m_threads) {
            WaitForSingleObject(thread, INFINITE);
            CloseHandle(thread);
        }
    }
    BusyProcessors(const BusyProcessors &) = delete;
    BusyProcessors &operator=(const BusyProcessors &) = delete;

private:
    static DWORD WINAPI Burn(void *self)
    {
        volatile unsigned long count = 0;
        while (!static_cast<BusyProcessors *>(self)->m_stop)
            count = count + 1;
        return 0;
    }

    std::vector<HANDLE> m_threads;
    volatile LONG m_stop = 0;
};

// The size of the large text: 100 MB for the x64 editor.  The Win32 one
// holds such a text several times over during a paste (the clipboard's
// UTF-16 block and its copy, the lines, the undo) within 2 GB of address
// space, where a block of some hundred megabytes may find no room: it
// pastes a text of 48 MB.
const size_t kLargeTextBytes = sizeof(void *) == 8 ? 100u << 20 : 48u << 20;

// A text of `bytes` in numbered lines of `lineFormat` (its number and its
// line end), so that a line lost, doubled or moved shows; the last one is
// cut short, without a line end, which leaves the caret after a paste off
// the line's start.
std::string NumberedText(size_t bytes, const char *lineFormat)
{
    std::string text;
    text.reserve(bytes + 64);
    char line[64];
    for (int number = 0; text.size() < bytes; ++number) {
        const int length = std::snprintf(line, sizeof line, lineFormat, number);
        text.append(line, static_cast<size_t>(length));
    }
    text += "Ende";
    return text;
}

// Where two texts differ first, for a failure's message.
std::string FirstDifference(const std::string &got, const std::string &wanted)
{
    size_t at = 0;
    while (at < got.size() && at < wanted.size() && got[at] == wanted[at])
        ++at;
    return std::to_string(got.size()) + " bytes of " + std::to_string(wanted.size()) + ", the first difference at " +
           std::to_string(at) + ": \"" + got.substr(at, 40) + "\"";
}

// The processor time the thread of the clipboard's owner has used, in
// 100 ns units (0 where it is not told).
long long ClipboardOwnerWork()
{
    const DWORD id = GetWindowThreadProcessId(GetClipboardOwner(), nullptr);
    HANDLE thread = id ? OpenThread(THREAD_QUERY_LIMITED_INFORMATION, FALSE, id) : nullptr;
    FILETIME created, ended, kernel, user;
    long long work = 0;
    if (thread && GetThreadTimes(thread, &created, &ended, &kernel, &user))
        work = (static_cast<long long>(kernel.dwHighDateTime) << 32 | kernel.dwLowDateTime) +
               (static_cast<long long>(user.dwHighDateTime) << 32 | user.dwLowDateTime);
    if (thread)
        CloseHandle(thread);
    return work;
}

// Waits until a paste of many megabytes into the view at the text's start
// has ended: the caret left the start and the window that says the editor
// waits for the clipboard's owner, which a paste that lasts longer than
// the clipboard's patience shows meanwhile, has gone; or a box came (`box`,
// else null).  It goes on while the editor works or the clipboard's owner
// does: under Wine the system's own owner of a desktop program's text
// receives the whole of it before the editor gets any.  False when
// neither went on.
bool WaitForLargePaste(const EditorProcess &editor, HWND view, HWND &box)
{
    box = nullptr;
    return WaitForProgress([&](long long &progress) {
        progress = editor.WorkDone() + ClipboardOwnerWork();
        // The window found first is judged by its title, so that a waiting
        // window that comes between two looks is never taken for a box.
        const HWND shown = editor.DialogOtherThan(nullptr);
        char title[64] = "";
        const bool waiting = shown && GetWindowTextA(shown, title, sizeof title) && !strcmp(title, kWaitingTitle);
        box = waiting ? editor.DialogOtherThan(shown) : shown;
        return box || (!waiting && CaretOf(view) != Cell(0, 0));
    });
}

// Saves the file after a paste of many megabytes and reads it into `saved`
// once the saved file of `size` bytes has taken the old one's place, which
// a read meanwhile would hinder; false when the save did not end.
bool SaveLargeText(const EditorProcess &editor, HWND frame, const TempDir &dir, const std::string &path, size_t size,
                   std::string &saved)
{
    const FileStamp before = FileStampOf(path);
    const auto saveEnded = [&](long long &progress) {
        progress = editor.WorkDone();
        for (const std::string &name : FileNamesIn(dir.Path()))
            progress += FileStampOf(dir.File(name)).size;
        const FileStamp now = FileStampOf(path);
        return !(now == before) && now.size == size;
    };
    PostMessageA(frame, WM_COMMAND, kFileSaveCommand, 0);
    return WaitForProgress(saveEnded) && ReadFileBytes(path, saved);
}

} // namespace

// A text of many megabytes that another program put on the clipboard
// itself, as data and not as a promise to render it, is there to be read:
// "Einfügen" pastes the whole of it while the machine is busy, however long
// the copy takes, and no box says that the clipboard does not answer.  The
// owner answers every message meanwhile.  The test itself makes the machine
// busy for the paste: a thread per processor that only counts.
TEST(Clipboard, ALargeTextOnTheClipboardIsPastedWholeOnABusyMachine)
{
    TempDir dir;
    const std::string path = dir.File("gross.txt");
    // A line of its own, whose CR LF the text takes on.
    ASSERT_TRUE(WriteFileBytes(path, "\r\n"));
    EditorProcess editor;
    HWND frame = editor.StartShown("\"" + path + "\"");
    ASSERT_NE(frame, nullptr);
    HWND view = GetDlgItem(frame, kViewId);
    const std::string text = NumberedText(kLargeTextBytes, "Zeile %08d: vom Besitzer in die Ablage\r\n");
    ClipboardHolder owner(ClipboardHolder::kOwnAnswering, text);
    ASSERT_TRUE(owner.Holding());

    // One long step each, the paste and the save: a wait lasts while the
    // editor works on it (and, for the save, while the file grows).
    HWND box = nullptr;
    {
        BusyProcessors busy;
        PostMessageA(frame, WM_COMMAND, ID_EDIT_PASTE, 0);
        EXPECT_TRUE(WaitForLargePaste(editor, view, box)) << "the paste neither ended nor said why";
    }
    ASSERT_EQ(nullptr, box) << DialogTexts(box);

    // The saved file holds the text before the line that was there.
    const std::string expected = text + "\r\n";
    std::string saved;
    ASSERT_TRUE(SaveLargeText(editor, frame, dir, path, expected.size(), saved)) << "the save did not end";
    EXPECT_TRUE(saved == expected) << FirstDifference(saved, expected);
    owner.Release();
    EXPECT_TRUE(editor.EndsByRequest(frame));
}

POINT CentreOf(HWND window)
{
    RECT rect = {};
    GetWindowRect(window, &rect);
    return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}

// Presses the button of a window of the editor with a click of the mouse,
// as the user does.
void ClickButton(HWND window, int id)
{
    const POINT centre = CentreOf(GetDlgItem(window, id));
    SendMouse(centre, MOUSEEVENTF_LEFTDOWN);
    SendMouse(centre, MOUSEEVENTF_LEFTUP);
}

// An owner of text it hands over only on request, in a process of its own
// (tests/e2e/ClipboardOwner: the way it goes on meanwhile is named there),
// until Release or its end.
class OwnerProgram {
public:
    explicit OwnerProgram(const char *way)
    {
        static LONG s_made = 0;
        const std::string prefix = "QwClipboardOwner-" + std::to_string(GetCurrentProcessId()) + "-" +
                                   std::to_string(InterlockedIncrement(&s_made));
        m_ready = CreateEventA(nullptr, TRUE, FALSE, (prefix + "-ready").c_str());
        m_render = CreateEventA(nullptr, TRUE, FALSE, (prefix + "-render").c_str());
        m_quit = CreateEventA(nullptr, TRUE, FALSE, (prefix + "-quit").c_str());
        std::string command = "\"" + BinDir() + "\\ClipboardOwner.exe\" " + way + " " + prefix;
        STARTUPINFOA startup = {};
        startup.cb = sizeof startup;
        if (!m_ready || !m_render || !m_quit ||
            !CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr,
                            &startup, &m_process))
            return;
        CloseHandle(m_process.hThread);
        const HANDLE readyOrEnded[] = {m_ready, m_process.hProcess};
        m_owns = WaitForMultipleObjects(2, readyOrEnded, FALSE, kEventWaitMs) == WAIT_OBJECT_0;
    }
    ~OwnerProgram()
    {
        Release();
        for (HANDLE event : {m_ready, m_render, m_quit})
            if (event)
                CloseHandle(event);
    }
    OwnerProgram(const OwnerProgram &) = delete;
    OwnerProgram &operator=(const OwnerProgram &) = delete;
    bool Owns() const { return m_owns; }
    // Lets the "late" owner hand its text over.
    void Render() { SetEvent(m_render); }
    // Ends the program; a read it kept waiting ends with it.
    void Release()
    {
        if (!m_process.hProcess)
            return;
        SetEvent(m_quit);
        if (WaitForSingleObject(m_process.hProcess, kEventWaitMs) != WAIT_OBJECT_0)
            TerminateProcess(m_process.hProcess, 1);
        CloseHandle(m_process.hProcess);
        m_process.hProcess = nullptr;
    }

private:
    HANDLE m_ready = nullptr, m_render = nullptr, m_quit = nullptr;
    PROCESS_INFORMATION m_process = {};
    bool m_owns = false;
};

// An owner that never hands its text over: a thread of this test program
// (ClipboardHolder's kinds), or a program of its own whose memory moves
// meanwhile (OwnerProgram's ways).
// An editor started with its window in front on the file "a.txt" of a
// folder of its own, which holds the given text; frame is null when it did
// not start so.
struct EditorInFront {
    explicit EditorInFront(const char *text) : path(dir.File("a.txt"))
    {
        if (WriteFileBytes(path, text)) {
            frame = editor.StartInFront("\"" + path + "\"");
            view = frame ? GetDlgItem(frame, kViewId) : nullptr;
        }
    }
    TempDir dir;
    const std::string path;
    EditorProcess editor;
    HWND frame = nullptr;
    HWND view = nullptr;
};

struct StuckOwnerCase {
    const char *name;
    ClipboardHolder::Kind kind; // when no program is named
    const char *program;        // the way of OwnerProgram, or null
};
const StuckOwnerCase kStuckOwners[] = {
    {"frozen owner", ClipboardHolder::kOwnFrozen, nullptr},
    {"owner that answers but never renders", ClipboardHolder::kOwnNeverRenders, nullptr},
    {"program that takes 3 MB and gives them back every 200 ms", ClipboardHolder::kHoldOpen, "churn"},
    {"program that leaks", ClipboardHolder::kHoldOpen, "leak"},
    {"program whose other thread allocates while its window's is stuck", ClipboardHolder::kHoldOpen, "worker"},
};

class StuckOwner {
public:
    explicit StuckOwner(const StuckOwnerCase &c)
        : m_holder(c.program ? nullptr : new ClipboardHolder(c.kind)),
          m_program(c.program ? new OwnerProgram(c.program) : nullptr)
    {
    }
    bool Owns() const { return m_holder ? m_holder->Holding() : m_program->Owns(); }
    void Release() { m_holder ? m_holder->Release() : m_program->Release(); }

private:
    std::unique_ptr<ClipboardHolder> m_holder;
    std::unique_ptr<OwnerProgram> m_program;
};

// A paste from an owner that never hands its text over holds the editor
// only as long as the user wants, whatever that owner's program does
// meanwhile: once the read has waited the clipboard's patience the waiting
// window shows, without taking the keys typed into the text; its button
// ends the wait, nothing is pasted and no box follows, and the editor is
// the user's at once: it takes the keys typed while the window showed and
// the next ones, a paste while that owner still keeps the read says at
// once that the clipboard does not answer, and Alt+F4 or the request to
// end it ends it.
TEST(Clipboard, APasteFromAnOwnerThatNeverHandsOverItsTextWaitsUntilTheUserEndsIt)
{
    bool byAltF4 = false;
    for (const StuckOwnerCase &c : kStuckOwners) {
        SCOPED_TRACE(c.name);
        byAltF4 = !byAltF4;
        EditorInFront started("Text\r\n");
        ASSERT_NE(started.frame, nullptr);
        EditorProcess &editor = started.editor;
        const HWND frame = started.frame, view = started.view;
        StuckOwner owner(c);
        ASSERT_TRUE(owner.Owns());

        PostMessageA(frame, WM_COMMAND, ID_EDIT_PASTE, 0);
        HWND waiting = editor.WaitForDialog(kWaitingTitle);
        ASSERT_NE(waiting, nullptr) << "the paste waits for the clipboard's owner without a word";
        EXPECT_NE(std::string::npos, DialogTexts(waiting).find("Nicht mehr warten")) << DialogTexts(waiting);
        TypeUnits(L"a");
        ClickButton(waiting, kEndTheWait);
        ASSERT_TRUE(WaitFor([&] { return !IsWindow(waiting); }));
        // The window hands the keys back before it goes.
        EXPECT_EQ(frame, GetForegroundWindow());
        TypeUnits(L"b");
        EXPECT_TRUE(WaitFor([&] { return CaretOf(view) == Cell(2, 0); })) << "the keys did not reach the text";
        EXPECT_EQ(nullptr, editor.DialogOtherThan(nullptr)) << DialogTexts(editor.DialogOtherThan(nullptr));

        PostMessageA(frame, WM_COMMAND, ID_EDIT_PASTE, 0);
        EXPECT_TRUE(CloseBoxSaying(editor, "Fehler", "Die Zwischenablage antwortet nicht"));
        EXPECT_EQ("abText\r\n", SaveOver(frame, started.path));
        if (byAltF4) {
            SetForegroundWindow(frame);
            ASSERT_TRUE(WaitFor([&] { return GetForegroundWindow() == frame; }));
            PressChord(VK_MENU, VK_F4);
            DWORD exitCode = 1234;
            EXPECT_TRUE(editor.WaitForExit(kEventWaitMs, exitCode) && exitCode == 0) << editor.Report();
        } else {
            EXPECT_TRUE(editor.EndsByRequest(frame));
        }
        owner.Release();
    }
}

// An owner that hands its text over only seconds after the waiting window
// showed gets it pasted whole: the window goes by itself and no box comes.
TEST(Clipboard, TextHandedOverWhileTheWaitingWindowShowsIsPastedWhole)
{
    EditorInFront started("Text\r\n");
    ASSERT_NE(started.frame, nullptr);
    EditorProcess &editor = started.editor;
    const HWND frame = started.frame, view = started.view;
    OwnerProgram owner("late");
    ASSERT_TRUE(owner.Owns());

    PostMessageA(frame, WM_COMMAND, ID_EDIT_PASTE, 0);
    HWND waiting = editor.WaitForDialog(kWaitingTitle);
    ASSERT_NE(waiting, nullptr);
    // The owner hands over only once the read has waited well past its
    // patience (twelve seconds or more in all); the window stays meanwhile.
    Sleep(5000);
    ASSERT_TRUE(IsWindow(waiting)) << "the waiting window went while the text had not come";
    owner.Render();
    EXPECT_TRUE(WaitFor([&] { return !IsWindow(waiting); })) << "the waiting window stayed";
    EXPECT_TRUE(WaitFor([&] { return CaretOf(view) != Cell(0, 0); })) << "nothing was pasted";
    EXPECT_EQ(nullptr, editor.DialogOtherThan(nullptr)) << DialogTexts(editor.DialogOtherThan(nullptr));
    EXPECT_EQ(ClipboardOwnerLateText() + "Text\r\n", SaveOver(frame, started.path));
    owner.Release();
    EXPECT_TRUE(editor.EndsByRequest(frame));
}

// What a field of the editor's dialogs holds, in UTF-16 (empty when it does
// not answer).
std::wstring FieldTextOf(HWND field)
{
    wchar_t text[64] = L"";
    DWORD_PTR result = 0;
    SendMessageTimeoutW(field, WM_GETTEXT, 64, reinterpret_cast<LPARAM>(text), SMTO_NORMAL, kEventWaitMs, &result);
    return text;
}

// The fields of the editor's dialogs paste as its view does: from an owner
// that never hands over its text, Ctrl+V, Shift+Insert and the field's own
// context menu each show the waiting window instead of holding the editor
// until that owner ends; its button ends the wait, nothing is pasted, no
// box follows, and the field takes the next key.
TEST(Clipboard, APasteIntoADialogFieldFromAnOwnerThatNeverHandsOverItsTextWaitsUntilTheUserEndsIt)
{
    enum How { kCtrlV, kShiftInsert, kContextMenu };
    const int kFileName = -1, kOnlyEdit = 0;
    const StuckOwnerCase &neverRenders = kStuckOwners[1];
    const struct {
        const char *name;
        WPARAM command;
        const char *title;
        int field; // its id, the file dialog's name field or the dialog's only edit field
        How how;
        const StuckOwnerCase &owner;
    } cases[] = {
        {"Suche Nach", ID_EDIT_FIND, "Text suchen", IDC_FIND_TEXT, kCtrlV, kStuckOwners[2]},
        {"Suche Nach", ID_EDIT_FIND, "Text suchen", IDC_FIND_TEXT, kCtrlV, kStuckOwners[3]},
        {"Suche Nach", ID_EDIT_FIND, "Text suchen", IDC_FIND_TEXT, kCtrlV, kStuckOwners[4]},
        {"replacement", ID_EDIT_REPLACE, "Ändern", IDC_REPLACE_TEXT, kShiftInsert, neverRenders},
        {"file name", ID_FILE_OPEN, "Öffnen", kFileName, kCtrlV, neverRenders},
        {"line number", ID_GOTO_LINE, "Springe zu Zeile", kOnlyEdit, kContextMenu, neverRenders},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.name) + ", " + c.owner.name);
        EditorInFront started("Text\r\n");
        ASSERT_NE(started.frame, nullptr);
        EditorProcess &editor = started.editor;
        const HWND frame = started.frame;
        PostMessageA(frame, WM_COMMAND, c.command, 0);
        HWND dialog = editor.WaitForDialog(c.title);
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(WaitFor([&] { return GetForegroundWindow() == dialog; }));
        HWND field = c.field == kFileName ? GetDlgItem(dialog, FileDialogNameField(dialog))
                     : c.field == kOnlyEdit ? FindWindowExA(dialog, nullptr, "Edit", nullptr)
                                            : GetDlgItem(dialog, c.field);
        ASSERT_NE(field, nullptr);
        SendWithin(field, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(""));
        const POINT centre = CentreOf(field);
        SendMouse(centre, MOUSEEVENTF_LEFTDOWN);
        SendMouse(centre, MOUSEEVENTF_LEFTUP);
        const auto focused = [&] {
            HWND focus = FocusOf(dialog);
            return focus == field || IsChild(field, focus);
        };
        ASSERT_TRUE(WaitFor(focused));

        StuckOwner owner(c.owner);
        ASSERT_TRUE(owner.Owns());
        switch (c.how) {
        case kCtrlV: PressChord(VK_CONTROL, 'V'); break;
        case kShiftInsert: PressChord(VK_SHIFT, VK_INSERT); break;
        case kContextMenu:
            SendMouse(centre, MOUSEEVENTF_RIGHTDOWN);
            SendMouse(centre, MOUSEEVENTF_RIGHTUP);
            // Undo, Cut, Copy, Paste: the fourth item.
            ASSERT_TRUE(ChooseMenuItem(editor, 3));
            break;
        }
        HWND waiting = editor.WaitForDialog(kWaitingTitle);
        ASSERT_NE(waiting, nullptr) << "the paste waits for the clipboard's owner without a word";
        ClickButton(waiting, kEndTheWait);
        ASSERT_TRUE(WaitFor([&] { return !IsWindow(waiting); }));
        ASSERT_TRUE(WaitFor([&] { return GetForegroundWindow() == dialog && focused(); }));
        TypeUnits(L"7");
        EXPECT_TRUE(WaitFor([&] { return FieldTextOf(field) == L"7"; })) << "the field took no key after the wait";
        EXPECT_EQ(nullptr, editor.DialogOtherThan(dialog)) << DialogTexts(editor.DialogOtherThan(dialog));
        owner.Release();
        PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
        ASSERT_TRUE(WaitFor([&] { return !IsWindow(dialog); }));
        EXPECT_TRUE(editor.EndsByRequest(frame));
    }
}

// The point of the window's close box, found by asking the window what
// stands under the points of its caption; the window's middle when none.
POINT CloseBoxOf(HWND window)
{
    RECT rect = {};
    GetWindowRect(window, &rect);
    const int y = rect.top + GetSystemMetrics(SM_CYFIXEDFRAME) + GetSystemMetrics(SM_CYCAPTION) / 2;
    for (int x = rect.right - 1; x > (rect.left + rect.right) / 2; --x) {
        DWORD_PTR hit = 0;
        if (SendMessageTimeoutA(window, WM_NCHITTEST, 0, MAKELPARAM(x, y), SMTO_NORMAL, kEventWaitMs, &hit) &&
            hit == HTCLOSE)
            return {x, y};
    }
    return CentreOf(window);
}

// The user who ends the wait with the mouse, on the button or on the
// window's close box, gives the waiting window the X server's focus: the
// keys typed after that click, on the X server's keyboard, reach the
// window where the paste began, the text or a dialog's field.
TEST(Clipboard, KeysTypedOnTheXKeyboardAfterTheWaitIsEndedByAClickReachTheText)
{
    if (!XServerInputReady())
        GTEST_SKIP() << "no X keyboard to type on (only under Wine, with python3 and XTest)";
    const struct {
        const char *name;
        bool inFindField;
        bool onCloseBox;
    } cases[] = {
        {"the button, pasting into the text", false, false},
        {"the close box, pasting into the text", false, true},
        {"the button, pasting into \"Suche Nach\"", true, false},
        {"the close box, pasting into \"Suche Nach\"", true, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EditorInFront started("Text\r\n");
        ASSERT_NE(started.frame, nullptr);
        EditorProcess &editor = started.editor;
        const HWND frame = started.frame;
        HWND dialog = nullptr, field = nullptr;
        if (c.inFindField) {
            PostMessageA(frame, WM_COMMAND, ID_EDIT_FIND, 0);
            dialog = editor.WaitForDialog("Text suchen");
            ASSERT_NE(dialog, nullptr);
            field = GetDlgItem(dialog, IDC_FIND_TEXT);
            ASSERT_NE(field, nullptr);
            SendWithin(field, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(""));
        }
        // The user clicks where the text goes and pastes, all on the X
        // server's mouse and keyboard.
        const HWND target = c.inFindField ? field : started.view;
        POINT textStart = {4, 4}; // the first character of the text
        ClientToScreen(started.view, &textStart);
        ASSERT_TRUE(SendXServerInput({XPointerTo(c.inFindField ? CentreOf(field) : textStart), kXClick}));
        ASSERT_TRUE(WaitFor([&] {
            const HWND focus = FocusOf(GetAncestor(target, GA_ROOT));
            return focus == target || IsChild(target, focus);
        }));
        const int clicked = LOWORD(CaretOf(started.view));
        StuckOwner owner(kStuckOwners[1]);
        ASSERT_TRUE(owner.Owns());
        ASSERT_TRUE(SendXServerInput({"Control_L+v"}));
        HWND waiting = editor.WaitForDialog(kWaitingTitle);
        ASSERT_NE(waiting, nullptr);
        const POINT point = c.onCloseBox ? CloseBoxOf(waiting) : CentreOf(GetDlgItem(waiting, kEndTheWait));
        ASSERT_TRUE(SendXServerInput({XPointerTo(point), kXClick}));
        ASSERT_TRUE(WaitFor([&] { return !IsWindow(waiting); })) << "the click did not end the wait";
        std::string focus;
        ASSERT_TRUE(SendXServerInput({"r", "s", "t"}, &focus));
        SCOPED_TRACE("X focus after the wait: " + focus);
        if (c.inFindField) {
            EXPECT_TRUE(WaitFor([&] { return FieldTextOf(field) == L"rst"; }))
                << "the field holds " << FieldTextOf(field).size() << " characters";
            PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
            ASSERT_TRUE(WaitFor([&] { return !IsWindow(dialog); }));
            EXPECT_EQ("Text\r\n", SaveOver(frame, started.path));
        } else {
            EXPECT_TRUE(WaitFor([&] { return CaretOf(started.view) == Cell(clicked + 3, 0); }))
                << "the keys did not reach the text";
            std::string expected = "Text\r\n";
            expected.insert(clicked, "rst");
            EXPECT_EQ(expected, SaveOver(frame, started.path));
        }
        EXPECT_EQ(nullptr, editor.DialogOtherThan(nullptr)) << DialogTexts(editor.DialogOtherThan(nullptr));
        owner.Release();
        EXPECT_TRUE(editor.EndsByRequest(frame));
    }
}

// Keys typed while a cut or a paste waits for the clipboard that another
// program holds reach the text in the order typed, and the box that says
// the clipboard was busy comes after them: none of them answers it.
TEST(Clipboard, KeysTypedWhileTheClipboardIsWaitedForReachTheTextBeforeTheBox)
{
    const struct {
        const char *name;
        WORD key;
        const char *saved;
    } cases[] = {
        {"cut", 'X', "hello\r\nworld!B\r\n"},
        {"paste", 'V', "hello\r\nworld!AB\r\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EditorInFront started("AB\r\n");
        ASSERT_NE(started.frame, nullptr);
        EditorProcess &editor = started.editor;
        const HWND frame = started.frame, view = started.view;
        ASSERT_TRUE(PutClipboardText("clip"));
        SendWithin(frame, WM_VIEW_REQUEST, VIEWREQ_MOVECURSOR, Cell(0, 0));
        if (c.key == 'X')
            SendWithin(frame, WM_VIEW_REQUEST, VIEWREQ_SELECTTO, Cell(1, 0));
        ClipboardHolder holder;
        ASSERT_TRUE(holder.Holding());

        PressChord(VK_CONTROL, c.key);
        TypeUnits(L"hello");
        PressKey(VK_RETURN);
        TypeUnits(L"world");
        HWND box = editor.WaitForDialog("Fehler");
        ASSERT_NE(box, nullptr);
        EXPECT_NE(std::string::npos, DialogTexts(box).find("anderen Programm")) << DialogTexts(box);
        EXPECT_EQ(Cell(5, 1), CaretOf(view)) << "the keys had not reached the text when the box came";
        EXPECT_TRUE(IsWindow(box));
        // The user's Return closes the box, and the next key goes into the
        // text again, without a click.
        PressKey(VK_RETURN);
        ASSERT_TRUE(WaitFor([&] { return !IsWindow(box); }));
        TypeUnits(L"!");
        EXPECT_TRUE(WaitFor([&] { return CaretOf(view) == Cell(6, 1); })) << "the key after the box was lost";
        holder.Release();
        EXPECT_EQ(c.saved, SaveOver(frame, started.path));
        EXPECT_EQ("clip", ClipboardData(CF_TEXT));
        EXPECT_TRUE(editor.EndsByRequest(frame));
    }
}

// The copies of the selection in the exporters' forms and of the file's
// path say so when another program holds the clipboard all along, as
// "Kopieren" does, and the clipboard keeps what it held.
TEST(Clipboard, TheExportsCopiesAndThePathCopySayWhenTheClipboardIsBusy)
{
    TempDir dir;
    const std::string path = dir.File("a.txt");
    ASSERT_TRUE(WriteFileBytes(path, "Text\r\n"));
    EditorProcess editor;
    HWND frame = editor.StartShown("\"" + path + "\"");
    ASSERT_NE(frame, nullptr);
    SendWithin(frame, WM_VIEW_REQUEST, VIEWREQ_MOVECURSOR, Cell(0, 0));
    SendWithin(frame, WM_VIEW_REQUEST, VIEWREQ_SELECTTO, Cell(4, 0));
    for (WPARAM command : {ID_EDIT_COPY_RTF, ID_EDIT_COPY_HTML, ID_EDIT_COPY_PATH}) {
        SCOPED_TRACE(command);
        ASSERT_TRUE(PutClipboardText("older"));
        ClipboardHolder holder;
        ASSERT_TRUE(holder.Holding());
        PostMessageA(frame, WM_COMMAND, command, 0);
        HWND box = editor.WaitForDialog("Fehler");
        ASSERT_NE(box, nullptr) << "the failed copy said nothing";
        EXPECT_NE(std::string::npos, DialogTexts(box).find("anderen Programm")) << DialogTexts(box);
        PostMessageA(box, WM_COMMAND, IDOK, 0);
        ASSERT_TRUE(WaitFor([&] { return !IsWindow(box); }));
        holder.Release();
        EXPECT_EQ("older", ClipboardData(CF_TEXT));
    }
    EXPECT_TRUE(editor.EndsByRequest(frame));
}

// Writes a text file of `size` bytes in lines of 100 characters, the last
// one cut short and without a line end, a megabyte per write.
bool WriteLargeText(const std::string &path, ULONGLONG size)
{
    std::string block;
    while (block.size() < (1u << 20))
        block += std::string(98, 'x') + "\r\n";
    block.resize(1u << 20);
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    bool written = true;
    for (ULONGLONG left = size - 3; written && left > 0;) {
        const DWORD part = left < block.size() ? (DWORD)left : (DWORD)block.size();
        DWORD done = 0;
        written = WriteFile(file, block.data(), part, &done, nullptr) && done == part;
        left -= part;
    }
    DWORD done = 0;
    written = written && WriteFile(file, "end", 3, &done, nullptr) && done == 3;
    return CloseHandle(file) && written;
}

// In the Win32 build a whole text of 1 GB does not fit on the clipboard:
// its UTF-16 form alone needs 2 GB more of the process's 4 GB.  Copy and
// cut each say so in a box, and the cut deletes nothing.  The x64 build
// copies such a text; its failures are shown in the view's own tests.
TEST(Clipboard, ATextTooLargeForTheWin32BuildIsNotCopiedAndNotCut)
{
    // The suite's own editor in the Win32 suite; beside the x64 suite the
    // Win32 editor that scripts/test.sh names where 32-bit programs run.
    std::string program;
    if (sizeof(void *) == 8) {
        const char *other = std::getenv("QW_OTHER_BUILD_EDITOR");
        if (!other || !*other)
            GTEST_SKIP() << "no Win32 editor can run here: this machine starts no 32-bit programs, "
                            "or the Win32 build was not asked for";
        program = other;
    }
    TempDir dir;
    const std::string path = dir.File("gross.txt");
    ASSERT_TRUE(WriteLargeText(path, 1ull << 30));
    EditorProcess editor;
    ASSERT_TRUE(editor.Start("\"" + path + "\"", program));
    // Reading a file of 1 GB, and copying it, takes the editor far longer
    // than any event, on a busy machine longer still: each wait lasts while
    // the editor works.
    HWND frame = nullptr;
    bool answered = false;
    ASSERT_TRUE(WaitForProgress([&](long long &progress) {
        progress = editor.WorkDone();
        if (!frame)
            frame = editor.WaitForMainWindow(0);
        if (frame)
            SendWithin(frame, WM_VIEW_REQUEST, VIEWREQ_GETCURSOR, 0, &answered, 1000);
        return answered;
    })) << "the editor did not finish reading the file: " << editor.Report();
    SendWithin(frame, WM_COMMAND, ID_EDIT_SELECT_ALL, 0);
    // The caret stands at the text's end, a cell that is not the start
    // (the line travels in 16 bits: 10,736,641 lines come as 54,273), and
    // goes to the start once the text is cut.
    const LRESULT selected = SendWithin(frame, WM_VIEW_REQUEST, VIEWREQ_GETCURSOR, 0);
    ASSERT_NE(0, selected);

    for (WPARAM command : {ID_EDIT_COPY, ID_EDIT_CUT}) {
        SCOPED_TRACE(command == ID_EDIT_CUT ? "cut" : "copy");
        ASSERT_TRUE(PutClipboardWide(L"old"));
        PostMessageA(frame, WM_COMMAND, command, 0);
        HWND box = nullptr;
        ASSERT_TRUE(WaitForProgress([&](long long &progress) {
            progress = editor.WorkDone();
            box = editor.DialogOtherThan(nullptr, "Fehler");
            return box != nullptr;
        })) << "no box came: " << editor.Report();
        EXPECT_NE(std::string::npos, DialogTexts(box).find("nicht genug Speicher")) << DialogTexts(box);
        PostMessageA(box, WM_COMMAND, IDOK, 0);
        EXPECT_TRUE(WaitFor([&] { return !IsWindow(box); }));
        EXPECT_EQ(selected, SendWithin(frame, WM_VIEW_REQUEST, VIEWREQ_GETCURSOR, 0));
        EXPECT_EQ(L"old", ClipboardWide());
    }
    // The text is whole: the save that a close request would ask for does
    // not come, since nothing changed.
    EXPECT_TRUE(editor.EndsByRequest(frame));
}

// Starts the editor on the file with its window in front, for keys.
HWND StartInFront(EditorProcess &editor, const std::string &path)
{
    HWND frame = editor.StartShown("\"" + path + "\"");
    if (!frame)
        return nullptr;
    SetForegroundWindow(frame);
    return WaitFor([&] { return GetForegroundWindow() == frame; }) ? frame : nullptr;
}

// Keys arrive through the input queue after messages sent meanwhile: Home
// pressed behind a copy key shows when the copy has been done (the caret
// must stand right of the line's start).
bool CopyByKey(HWND view, WORD key)
{
    const int line = HIWORD(SendWithin(view, WM_VIEW_REQUEST, VIEWREQ_GETCURSOR, 0));
    PressChord(VK_CONTROL, key);
    PressKey(VK_HOME);
    return WaitFor([&] { return SendWithin(view, WM_VIEW_REQUEST, VIEWREQ_GETCURSOR, 0) == Cell(0, line); });
}

// Strg+F1 to F9 and Strg+F10 copy the selection into the ten text memories,
// except Strg+F3, which finds the word ("Suche Wort"): memory 3 is filled
// from the menu's "In Speicher kopieren".  Strg+Shift with each of the ten
// keys pastes its memory.
TEST(Clipboard, EachMemoryKeyCopiesAndPastesItsMemory)
{
    TempDir dir;
    const std::string path = dir.File("memories.txt");
    const std::string pairs = "11 22 33 44 55 66 77 88 99 00";
    ASSERT_TRUE(WriteFileBytes(path, pairs + "\r\n\r\n33\r\n"));
    EditorProcess editor;
    HWND frame = StartInFront(editor, path);
    ASSERT_NE(frame, nullptr);
    HWND view = GetDlgItem(frame, kViewId);
    ASSERT_NE(view, nullptr);
    const auto selectPair = [&](int pair, int line) {
        SendWithin(view, WM_VIEW_REQUEST, VIEWREQ_MOVECURSOR, Cell(pair * 3, line));
        SendWithin(view, WM_VIEW_REQUEST, VIEWREQ_SELECTTO, Cell(pair * 3 + 2, line));
    };
    const WORD keys[] = {VK_F1, VK_F2, VK_F3, VK_F4, VK_F5, VK_F6, VK_F7, VK_F8, VK_F9, VK_F10};
    for (int pair = 0; pair < 10; ++pair) {
        if (keys[pair] == VK_F3)
            continue;
        selectPair(pair, 0);
        ASSERT_TRUE(CopyByKey(view, keys[pair])) << "Strg+F" << pair + 1;
    }
    // Strg+F3 finds the selected "33" on line 2 and selects it there, the
    // caret at its start.
    selectPair(2, 0);
    PressChord(VK_CONTROL, VK_F3);
    ASSERT_TRUE(WaitFor([&] { return SendWithin(view, WM_VIEW_REQUEST, VIEWREQ_GETCURSOR, 0) == Cell(0, 2); }));
    ASSERT_EQ(Cell(2, 2), SendWithin(view, WM_VIEW_REQUEST, VIEWREQ_GETANCHOR, 0));
    // "&Bearbeiten", "In Speic&her kopieren", "Speicher &3".
    PressChord(VK_MENU, 'B');
    PressKey('H');
    PressKey('3');
    PressKey(VK_END);
    ASSERT_TRUE(WaitFor([&] { return SendWithin(view, WM_VIEW_REQUEST, VIEWREQ_GETCURSOR, 0) == Cell(2, 2); }))
        << "the menu did not close";

    SendWithin(view, WM_VIEW_REQUEST, VIEWREQ_MOVECURSOR, Cell(0, 1));
    std::string pasted;
    for (int pair = 0; pair < 10; ++pair) {
        PressChord(VK_CONTROL, VK_SHIFT, keys[pair]);
        pasted += pairs.substr(pair * 3, 2);
        const int column = (int)pasted.size();
        ASSERT_TRUE(WaitFor([&] { return SendWithin(view, WM_VIEW_REQUEST, VIEWREQ_GETCURSOR, 0) == Cell(column, 1); }))
            << "Strg+Shift+F" << pair + 1;
    }
    EXPECT_EQ(pairs + "\r\n" + pasted + "\r\n33\r\n", SaveOver(frame, path));
    EXPECT_EQ("11223344556677889900", pasted);
    EXPECT_TRUE(editor.EndsByRequest(frame));
}

// After a restart a memory holds what it held when the editor ended, every
// character as copied, or nothing: a text too long to be kept takes the
// older one with it.
TEST(Clipboard, MemoriesComeBackAsTheyWereAfterARestart)
{
    const char kTextKey[] = "Software\\QW\\Editor\\Text";
    RegSetKeyValueA(HKEY_CURRENT_USER, kTextKey, "Copy2", REG_SZ, "older", 6);
    TempDir dir;
    const std::string path = dir.File("memories.txt");
    const std::string longLine(300, 'L');
    ASSERT_TRUE(WriteFileBytes(path, std::string(kBom) + "\xCE\xA9\xE2\x82\xAC x\r\n" + longLine + "\r\n"));
    {
        EditorProcess editor;
        HWND frame = StartInFront(editor, path);
        ASSERT_NE(frame, nullptr);
        HWND view = GetDlgItem(frame, kViewId);
        ASSERT_NE(view, nullptr);
        SendWithin(view, WM_VIEW_REQUEST, VIEWREQ_MOVECURSOR, Cell(0, 0));
        SendWithin(view, WM_VIEW_REQUEST, VIEWREQ_SELECTTO, Cell(2, 0));
        ASSERT_TRUE(CopyByKey(view, VK_F1));
        SendWithin(view, WM_VIEW_REQUEST, VIEWREQ_MOVECURSOR, Cell(0, 1));
        SendWithin(view, WM_VIEW_REQUEST, VIEWREQ_SELECTTO, Cell(300, 1));
        ASSERT_TRUE(CopyByKey(view, VK_F2));
        EXPECT_TRUE(editor.EndsByRequest(frame));
    }
    DWORD size = 0;
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegGetValueA(HKEY_CURRENT_USER, kTextKey, "Copy2", RRF_RT_ANY, nullptr,
                                                 nullptr, &size));

    ASSERT_TRUE(WriteFileBytes(path, std::string(kBom) + "\r\n"));
    EditorProcess editor;
    HWND frame = StartInFront(editor, path);
    ASSERT_NE(frame, nullptr);
    HWND view = GetDlgItem(frame, kViewId);
    ASSERT_NE(view, nullptr);
    PressChord(VK_CONTROL, VK_SHIFT, VK_F2);
    PressChord(VK_CONTROL, VK_SHIFT, VK_F1);
    ASSERT_TRUE(WaitFor([&] { return SendWithin(view, WM_VIEW_REQUEST, VIEWREQ_GETCURSOR, 0) == Cell(2, 0); }));
    EXPECT_EQ(std::string(kBom) + "\xCE\xA9\xE2\x82\xAC\r\n", SaveOver(frame, path));
    EXPECT_TRUE(editor.EndsByRequest(frame));
    RegDeleteKeyValueA(HKEY_CURRENT_USER, kTextKey, "Copy1");
}

// A data object with fixed global blocks, and a drop source that lets the
// drag run a few steps over the target and then drops.
class DragData : public IDataObject, public IDropSource {
public:
    void Offer(UINT format, const void *data, size_t size)
    {
        m_formats.push_back(format);
        m_data.emplace_back((const char *)data, size);
    }
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void **out) override
    {
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDataObject))
            *out = static_cast<IDataObject *>(this);
        else if (IsEqualIID(iid, IID_IDropSource))
            *out = static_cast<IDropSource *>(this);
        else {
            *out = nullptr;
            return E_NOINTERFACE;
        }
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE GetData(FORMATETC *format, STGMEDIUM *medium) override
    {
        for (size_t i = 0; i < m_formats.size(); ++i)
            if (m_formats[i] == format->cfFormat && (format->tymed & TYMED_HGLOBAL)) {
                HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, m_data[i].size());
                memcpy(GlobalLock(block), m_data[i].data(), m_data[i].size());
                GlobalUnlock(block);
                medium->tymed = TYMED_HGLOBAL;
                medium->hGlobal = block;
                medium->pUnkForRelease = nullptr;
                return S_OK;
            }
        return DV_E_FORMATETC;
    }
    HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC *format) override
    {
        for (UINT offered : m_formats)
            if (offered == format->cfFormat && (format->tymed & TYMED_HGLOBAL))
                return S_OK;
        return DV_E_FORMATETC;
    }
    HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD direction, IEnumFORMATETC **out) override
    {
        if (direction != DATADIR_GET)
            return E_NOTIMPL;
        std::vector<FORMATETC> formats;
        for (UINT offered : m_formats)
            formats.push_back({(CLIPFORMAT)offered, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL});
        return SHCreateStdEnumFmtEtc((UINT)formats.size(), formats.data(), out);
    }
    HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC *, STGMEDIUM *) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC *, FORMATETC *out) override
    {
        out->ptd = nullptr;
        return DATA_S_SAMEFORMATETC;
    }
    HRESULT STDMETHODCALLTYPE SetData(FORMATETC *, STGMEDIUM *, BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC *, DWORD, IAdviseSink *, DWORD *) override
    {
        return OLE_E_ADVISENOTSUPPORTED;
    }
    HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA **) override { return OLE_E_ADVISENOTSUPPORTED; }

    HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL escape, DWORD) override
    {
        if (escape)
            return DRAGDROP_S_CANCEL;
        return ++m_steps >= 6 ? DRAGDROP_S_DROP : S_OK;
    }
    HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD) override { return DRAGDROP_S_USEDEFAULTCURSORS; }

private:
    std::vector<UINT> m_formats;
    std::vector<std::string> m_data;
    int m_steps = 0;
};

// Drags the data from this process onto the start of the view's line (the
// left edge is column 0, or the margin, which drops there too); the effect.
DWORD DropOnto(HWND view, DragData &data, int line)
{
    const LRESULT cell = SendWithin(view, WM_VIEW_REQUEST, 20 /* VIEWREQ_GETCELLSIZE */, 0);
    const int height = HIWORD(cell) ? HIWORD(cell) : 16;
    POINT point = {2, line * height + height / 2};
    ClientToScreen(view, &point);
    SetCursorPos(point.x, point.y);
    DWORD effect = DROPEFFECT_NONE;
    DoDragDrop(static_cast<IDataObject *>(&data), static_cast<IDropSource *>(&data),
               DROPEFFECT_COPY | DROPEFFECT_MOVE, &effect);
    return effect;
}

class OleDrop : public ::testing::Test {
protected:
    void SetUp() override { m_ole = SUCCEEDED(OleInitialize(nullptr)); }
    void TearDown() override
    {
        if (m_ole)
            OleUninitialize();
    }
    bool m_ole = false;
};

TEST_F(OleDrop, TextAndFilesFromAnotherProcess)
{
    ASSERT_TRUE(m_ole);
    TempDir dir;
    const std::string path = dir.File("target.txt");
    const std::string other = dir.File("other.txt");
    ASSERT_TRUE(WriteFileBytes(path, std::string(kBom) + "\r\n"));
    ASSERT_TRUE(WriteFileBytes(other, "dropped file\r\n"));
    EditorProcess editor;
    HWND frame = editor.StartShown("\"" + path + "\"");
    ASSERT_NE(frame, nullptr);
    HWND view = GetDlgItem(frame, kViewId);
    ASSERT_NE(view, nullptr);
    SetForegroundWindow(frame);

    DragData text;
    const std::wstring dropped = L"dropped \u20AC";
    text.Offer(CF_UNICODETEXT, dropped.c_str(), (dropped.size() + 1) * sizeof(wchar_t));
    const DWORD effect = DropOnto(view, text, 0);
    if (effect == DROPEFFECT_NONE)
        GTEST_SKIP() << "this Wine delivers no drop to a window of another process";
    EXPECT_EQ(std::string(kBom) + "dropped \xE2\x82\xAC\r\n", SaveOver(frame, path));

    // A dropped file is opened in place of the text.
    std::string drop(sizeof(DROPFILES), '\0');
    DROPFILES header = {};
    header.pFiles = sizeof(DROPFILES);
    memcpy(&drop[0], &header, sizeof(header));
    drop += other;
    drop.append(2, '\0');
    DragData files;
    files.Offer(CF_HDROP, drop.data(), drop.size());
    // The text was saved above, so no save prompt comes first.
    DropOnto(view, files, 0);
    EXPECT_TRUE(WaitFor([&] {
        char title[MAX_PATH] = "";
        GetWindowTextA(frame, title, sizeof(title));
        return strstr(title, "other.txt") != nullptr;
    }));
    EXPECT_TRUE(editor.EndsByRequest(frame));
}

// The size of the text that an X program holds: 200 MB for the x64 editor.
// The Win32 one pastes 48 MB, which it surely holds within its 2 GB of
// address space (kLargeTextBytes).
const size_t kXTextBytes = sizeof(void *) == 8 ? 200u << 20 : 48u << 20;

// `text` with each LF after a CR, as a paste into a file with CR LF lines
// saves it.
std::string WithCrLf(const std::string &text)
{
    std::string lines;
    lines.reserve(text.size() + text.size() / 16);
    for (const char c : text) {
        if (c == '\n')
            lines += '\r';
        lines += c;
    }
    return lines;
}

// Text that a desktop program outside Wine holds on the clipboard: xclip
// (installed by scripts/setup.sh), started on this test's own X display,
// owns the X server's clipboard with the bytes of a file, and Wine's own
// clipboard keeper then owns the clipboard of the Windows programs, handing
// the text over when one of them asks for it.
class XProgramClipboard {
public:
    XProgramClipboard(const TempDir &dir, const std::string &text)
    {
        const std::string file = dir.File("x-ablage.txt");
        const DWORD sequence = GetClipboardSequenceNumber();
        std::string output;
        // xclip goes on in the background once it owns the X clipboard.
        if (!WriteFileBytes(file, text) || !RunUnix(dir.Path(), "xclip -selection clipboard -i x-ablage.txt", &output)) {
            m_why = "xclip did not take the text: " + output;
            return;
        }
        m_holding = WaitFor([&] {
            return GetClipboardSequenceNumber() != sequence && IsClipboardFormatAvailable(CF_UNICODETEXT);
        });
        if (!m_holding)
            m_why = "the clipboard of the Windows programs did not take the X clipboard's text";
    }
    // Puts a short text on the clipboard, which Wine's keeper then puts on
    // the X server's: xclip ends once another program owns that clipboard.
    ~XProgramClipboard()
    {
        if (m_holding && OpenClipboard(nullptr)) {
            EmptyClipboard();
            if (HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 2)) {
                if (char *bytes = static_cast<char *>(GlobalLock(block))) {
                    std::memcpy(bytes, "x", 2);
                    GlobalUnlock(block);
                }
                if (!SetClipboardData(CF_TEXT, block))
                    GlobalFree(block);
            }
            CloseClipboard();
        }
    }
    XProgramClipboard(const XProgramClipboard &) = delete;
    XProgramClipboard &operator=(const XProgramClipboard &) = delete;
    bool Holding() const { return m_holding; }
    const std::string &Why() const { return m_why; }

private:
    bool m_holding = false;
    std::string m_why;
};

// Text of many megabytes that a desktop program outside Wine put on the
// clipboard is pasted whole by Strg+V, on an idle machine and beside a
// load on every processor, and no box says that the clipboard does not
// answer: Wine's own clipboard keeper receives the whole text from that
// program, for many seconds, before the editor's reading thread gets any
// of it, and that thread meanwhile waits as for an owner that does not
// answer.  The window that says so, which shows once that lasts longer
// than the clipboard's patience, goes by itself.
TEST(Clipboard, TextThatAnXProgramHoldsIsPastedWhole)
{
    if (UnixPathOf("C:\\").empty())
        GTEST_SKIP() << "no X server: this test runs under Wine";
    // Lines that end in LF, as a Linux program has them.
    const std::string text = NumberedText(kXTextBytes, "Zeile %08d: aus einem X-Programm\n");
    // The saved file holds the text before the line that was there.
    const std::string expected = WithCrLf(text) + "\r\n";
    for (const bool loaded : {false, true}) {
        SCOPED_TRACE(loaded ? "beside a load on every processor" : "idle");
        TempDir dir;
        const std::string path = dir.File("x.txt");
        // A line of its own, whose CR LF the text takes on.
        ASSERT_TRUE(WriteFileBytes(path, "\r\n"));
        EditorProcess editor;
        HWND frame = StartInFront(editor, path);
        ASSERT_NE(frame, nullptr);
        HWND view = GetDlgItem(frame, kViewId);
        XProgramClipboard held(dir, text);
        ASSERT_TRUE(held.Holding()) << held.Why();

        HWND box = nullptr;
        {
            std::unique_ptr<BusyProcessors> busy(loaded ? new BusyProcessors : nullptr);
            PressChord(VK_CONTROL, 'V');
            EXPECT_TRUE(WaitForLargePaste(editor, view, box)) << "the paste neither ended nor said why";
        }
        ASSERT_EQ(nullptr, box) << DialogTexts(box);
        std::string saved;
        ASSERT_TRUE(SaveLargeText(editor, frame, dir, path, expected.size(), saved)) << "the save did not end";
        EXPECT_TRUE(saved == expected) << FirstDifference(saved, expected);
        EXPECT_TRUE(editor.EndsByRequest(frame));
    }
}

} // namespace
