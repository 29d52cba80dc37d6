#include "WinKit/Clipboard.h"

#include "Framework/WinApp.h"
#include "SysLib/SysFunctions.h"
#include "WinKit/ClipWaitWindow.h"

#include <climits>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

ClipCalls Clip_Calls = {OpenClipboard, EmptyClipboard, SetClipboardData, 2000, nullptr};

namespace {

// The pause between two tries: another program holds the clipboard for
// moments far shorter.
const DWORD kRetryPauseMs = 10;

// How long the system itself may ask the clipboard's owner before it lets
// a read look at the clipboard: Wine asks it each time a program opens the
// clipboard or looks at its forms or data, and waits up to five seconds for
// an owner that has not looked at its messages for less than that.  A read
// waits that long beyond the patience, so that text an owner put on the
// clipboard is not refused while that owner is busy.
const DWORD kSystemOwnerQueryMs = 5000;

// Whether a window of this thread owns the clipboard.
bool OwnedHere()
{
    return GetWindowThreadProcessId(GetClipboardOwner(), nullptr) == GetCurrentThreadId();
}

// Waits between two tries.  A program that empties the clipboard sends its
// owner WM_DESTROYCLIPBOARD first and holds the clipboard open until it has
// the answer: while a window of this thread owns the clipboard, what other
// programs send is answered meanwhile, as during a wait for another program
// (the main frame then runs no command and no close).
void PauseBetweenTries()
{
    if (!OwnedHere()) {
        Sleep(kRetryPauseMs);
        return;
    }
    const CProgramWait waiting;
    Sys_WaitAnsweringSent(0, nullptr, kRetryPauseMs);
}

// Whether the tries that began at `start` may go on.
bool PatienceLeft(DWORD start)
{
    return GetTickCount() - start < Clip_Calls.patienceMs;
}

// Opens the clipboard, trying again until the patience ran out; false when
// another program held it open all along.  Close it with CloseClipboard.
// `inCall`, when given, is 1 while a try runs: under Wine a try may itself
// wait for the clipboard's owner.
bool OpenWithinPatience(HWND owner, volatile LONG *inCall = nullptr)
{
    const DWORD start = GetTickCount();
    for (;;) {
        if (inCall)
            InterlockedExchange(inCall, 1);
        const bool opened = Clip_Calls.openClipboard(owner) != FALSE;
        if (inCall)
            InterlockedExchange(inCall, 0);
        if (opened)
            break;
        if (!PatienceLeft(start))
            return false;
        PauseBetweenTries();
    }
    return true;
}

// A read shared by the reading thread and the one waiting for it; the last
// of the two to let go deletes it.
struct ReadJob {
    enum Phase : LONG { kOpening, kFetching, kCopying, kEnded, kLeft };
    std::unique_ptr<ClipReader> reader;
    volatile LONG phase = kOpening;
    volatile LONG holders = 2;
    volatile LONG openCallRuns = 0;
    bool opened = false;
};

// The reading thread, started by the first read and kept for every later
// one: a thread started for each read costs a paste more than the read
// itself.  It takes one read at a time: s_readJob, handed over by
// s_jobReady, its end told by s_jobDone unless the waiter has left it.
HANDLE s_readThread = nullptr;
HANDLE s_jobReady = nullptr;
HANDLE s_jobDone = nullptr;
ReadJob *volatile s_readJob = nullptr;

// While a read left to the reading thread has not ended, the answer its
// waiter gave (0 when there is none): a new read gives it at once, since
// it would wait for the same owner (changed by the waiting thread and the
// reading thread).
volatile LONG s_leftResult = 0;

// Set while a read waits.
volatile LONG s_readRuns = 0;

void LetGo(ReadJob *job)
{
    if (InterlockedDecrement(&job->holders) == 0)
        delete job;
}

void RunRead(ReadJob *job)
{
    if (OpenWithinPatience(nullptr, &job->openCallRuns)) {
        if (Clip_Calls.readPoint)
            Clip_Calls.readPoint(CLIPPOINT_OPENED);
        // A read whose waiter has given up is not begun, nor copied.
        if (InterlockedCompareExchange(&job->phase, ReadJob::kFetching, ReadJob::kOpening) == ReadJob::kOpening) {
            HANDLE data = job->reader->Fetch();
            if (data && InterlockedCompareExchange(&job->phase, ReadJob::kCopying, ReadJob::kFetching) ==
                            ReadJob::kFetching)
                job->reader->Take(data);
            job->opened = true;
        }
        CloseClipboard();
    }
    if (InterlockedExchange(&job->phase, ReadJob::kEnded) == ReadJob::kLeft)
        InterlockedExchange(&s_leftResult, 0);
    else
        SetEvent(s_jobDone);
    LetGo(job);
}

DWORD WINAPI ReadThread(void *)
{
    while (WaitForSingleObject(s_jobReady, INFINITE) == WAIT_OBJECT_0)
        RunRead(s_readJob);
    return 0;
}

// Starts the reading thread unless it runs; false when it cannot.
bool ReadThreadRuns()
{
    if (s_readThread)
        return true;
    if (!s_jobReady)
        s_jobReady = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    if (!s_jobDone)
        s_jobDone = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    if (s_jobReady && s_jobDone)
        s_readThread = CreateThread(nullptr, 0, ReadThread, nullptr, 0, nullptr);
    return s_readThread != nullptr;
}

// How a wait for the reading thread ended (AwaitRead).
enum class WaitEnd { kRead, kUser, kBound };

// Waits for the end of the read handed to the reading thread, answering
// what is sent meanwhile.  Nothing the system tells of the owner's program
// (its processor time, its memory) tells a slow owner from a stuck one, so
// the user judges: once the read has waited the clipboard's patience and
// the system's own query of the owner, the waiting window says so, and the
// wait goes on until the read ends (kRead: the window closes by itself) or
// the user ends it there (kUser).  kBound when no window could be shown:
// the read is then given up at that bound, as nobody could end it.
WaitEnd AwaitRead()
{
    const DWORD bound = Clip_Calls.patienceMs + kSystemOwnerQueryMs;
    DWORD waited = Sys_WaitAnsweringSent(1, &s_jobDone, bound);
    if (waited == WAIT_OBJECT_0)
        return WaitEnd::kRead;
    if (waited != WAIT_TIMEOUT)
        return WaitEnd::kBound;
    const CClipWaitWindow window(GetActiveWindow());
    if (!window.Runs())
        return WaitEnd::kBound;
    const HANDLE ends[] = {s_jobDone, window.Ended(), window.Gone()};
    waited = Sys_WaitAnsweringSent(3, ends, INFINITE);
    return waited == WAIT_OBJECT_0 ? WaitEnd::kRead : waited == WAIT_OBJECT_0 + 1 ? WaitEnd::kUser : WaitEnd::kBound;
}

// Leaves a read whose wait was ended in the phase its reading thread is
// in, which that thread then no longer leaves for the next: it neither
// begins a fetch nor a copy, and a copy under way goes on for nobody.
// Returns the phase it was left in, or kEnded when the read ended first.
LONG LeaveRead(ReadJob *job)
{
    LONG phase = job->phase;
    while (phase != ReadJob::kEnded) {
        const LONG was = InterlockedCompareExchange(&job->phase, ReadJob::kLeft, phase);
        if (was == phase)
            break;
        phase = was;
    }
    return phase;
}

// Hands the read to the reading thread and waits for it (Clip_Read).
ClipReadResult ReadOnThread(std::unique_ptr<ClipReader> &reader)
{
    if (!ReadThreadRuns())
        return CLIPREAD_NO_THREAD;
    ReadJob *job = new ReadJob;
    job->reader = std::move(reader);
    s_readJob = job;
    SetEvent(s_jobReady);
    WaitEnd end;
    {
        // The owner may hand over its data only after it asked this
        // thread's windows, or another program sends them something: the
        // whole read counts as a wait for another program.
        const CProgramWait waiting;
        end = AwaitRead();
    }
    ClipReadResult result = CLIPREAD_OK;
    LONG leftIn = ReadJob::kEnded;
    if (end != WaitEnd::kRead) {
        if (Clip_Calls.readPoint)
            Clip_Calls.readPoint(CLIPPOINT_GIVING_UP);
        // The answer stands for every read until this one ends.  It is
        // there before the read is left, since the reading thread takes it
        // back as it ends a left read; the phase left in makes it exact.
        InterlockedExchange(&s_leftResult, CLIPREAD_NO_ANSWER);
        leftIn = LeaveRead(job);
        if (leftIn == ReadJob::kEnded) {
            // It ended in the meantime: its end is told at once.
            InterlockedExchange(&s_leftResult, 0);
            const CProgramWait waiting;
            Sys_WaitAnsweringSent(1, &s_jobDone, INFINITE);
        } else {
            // Every try to open was refused: another program holds it open.
            // A try to open that has not returned waits for the owner, as
            // a fetch does.
            const bool refused = leftIn == ReadJob::kOpening && !job->openCallRuns;
            if (refused)
                InterlockedCompareExchange(&s_leftResult, CLIPREAD_BUSY, CLIPREAD_NO_ANSWER);
            result = end == WaitEnd::kUser ? CLIPREAD_GIVEN_UP : refused ? CLIPREAD_BUSY : CLIPREAD_NO_ANSWER;
        }
    }
    if (leftIn == ReadJob::kEnded && !job->opened)
        result = CLIPREAD_BUSY;
    // The reader goes back to the caller unless the reading thread may
    // still use it: one left while it fetched or copied keeps it until it
    // is done with it, and deletes it.
    if (leftIn != ReadJob::kFetching && leftIn != ReadJob::kCopying)
        reader = std::move(job->reader);
    LetGo(job);
    return result;
}

// Whether no other thread owns the clipboard: it has no owner, or a window
// of this thread owns it.  Nobody else then has to hand its data over, and
// nobody else is asked by the system.
bool NobodyElseOwns()
{
    return !GetClipboardOwner() || OwnedHere();
}

// Reads the clipboard on the calling thread when nobody else has to hand
// its data over: a read handed to the reading thread costs two wakes of a
// thread more, which a busy machine makes many times as long as the read.
// False, with nothing read, when the reading thread must read: another
// thread owns the clipboard, or another program holds it open.
bool ReadHere(ClipReader &reader)
{
    if (!NobodyElseOwns())
        return false;
    // The owner may change before the open: the system may then ask it, and
    // this thread answers what is sent meanwhile.
    const CProgramWait waiting;
    if (!Clip_Calls.openClipboard(nullptr))
        return false;
    // Once open the clipboard keeps its owner until it is closed.
    const bool here = NobodyElseOwns();
    if (here) {
        HANDLE data = reader.Fetch();
        if (data)
            reader.Take(data);
    }
    CloseClipboard();
    return here;
}

} // namespace

ClipReadResult Clip_Read(std::unique_ptr<ClipReader> &reader)
{
    const LONG left = s_leftResult;
    if (left)
        return static_cast<ClipReadResult>(left);
    // A read asked for while another waits (by what another program sends
    // meanwhile) would find the clipboard open on the reading thread.
    if (InterlockedCompareExchange(&s_readRuns, 1, 0) != 0)
        return CLIPREAD_BUSY;
    const ClipReadResult result = ReadHere(*reader) ? CLIPREAD_OK : ReadOnThread(reader);
    InterlockedExchange(&s_readRuns, 0);
    return result;
}

ClipPutResult Clip_PutBlocks(HWND owner, const UINT *formats, HANDLE *blocks, int count)
{
    if (count <= 0 || !blocks[0])
        return CLIPPUT_REFUSED;
    // Emptying the clipboard waits for its owner's answer, and a pause
    // between two tries answers what other programs send: the whole put
    // counts as a wait for another program.
    const CProgramWait waiting;
    const DWORD start = GetTickCount();
    for (;;) {
        ClipPutResult result = CLIPPUT_BUSY;
        if (Clip_Calls.openClipboard(owner)) {
            result = CLIPPUT_REFUSED;
            if (Clip_Calls.emptyClipboard() && Clip_Calls.setClipboardData(formats[0], blocks[0])) {
                blocks[0] = nullptr;
                for (int i = 1; i < count; ++i)
                    if (blocks[i] && Clip_Calls.setClipboardData(formats[i], blocks[i]))
                        blocks[i] = nullptr;
                result = CLIPPUT_OK;
            }
            CloseClipboard();
        }
        if (result == CLIPPUT_OK || !PatienceLeft(start))
            return result;
        PauseBetweenTries();
    }
}

namespace {

// The clipboard's CF_TEXT up to the NUL within its block.
class Ansi8Reader : public ClipReader {
public:
    std::string text;
    HANDLE Fetch() override { return GetClipboardData(CF_TEXT); }
    void Take(HANDLE data) override
    {
        const char *bytes = static_cast<const char *>(GlobalLock(data));
        if (bytes) {
            // The block may be larger than the text; stop at the NUL within it.
            const SIZE_T capacity = GlobalSize(data);
            const void *end = std::memchr(bytes, 0, capacity);
            text.assign(bytes, end ? static_cast<const char *>(end) - bytes : capacity);
            GlobalUnlock(data);
        }
    }
};

// The clipboard's 8-bit text; empty when there is none or the read failed.
std::string ClipboardAnsi()
{
    std::unique_ptr<ClipReader> reader(new Ansi8Reader);
    if (Clip_Read(reader) != CLIPREAD_OK)
        return std::string();
    return std::move(static_cast<Ansi8Reader *>(reader.get())->text);
}

} // namespace

char *Clip_GetText(int *length)
{
    const std::string text = ClipboardAnsi();
    char *copy = nullptr;
    int copied = 0;
    if (!text.empty() && text.size() < INT_MAX) {
        copy = static_cast<char *>(HeapAlloc(GetProcessHeap(), 0, text.size() + 1));
        if (copy) {
            std::memcpy(copy, text.c_str(), text.size() + 1);
            copied = static_cast<int>(text.size());
        }
    }
    if (length)
        *length = copied;
    return copy;
}

int Clip_GetTextInto(char *buffer, int size)
{
    if (!buffer || size <= 0)
        return 0;
    const std::string text = ClipboardAnsi();
    const int copied = text.size() < static_cast<size_t>(size) ? static_cast<int>(text.size()) : size - 1;
    std::memcpy(buffer, text.data(), copied);
    buffer[copied] = '\0';
    return copied;
}

ClipPutResult Clip_PutBytes(HWND owner, UINT format, const char *data, size_t size)
{
    if (!format)
        return CLIPPUT_REFUSED;
    if (size >= SIZE_MAX)
        return CLIPPUT_NO_MEMORY;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, size + 1);
    char *target = block ? static_cast<char *>(GlobalLock(block)) : nullptr;
    if (!target) {
        if (block)
            GlobalFree(block);
        return CLIPPUT_NO_MEMORY;
    }
    std::memcpy(target, data, size);
    target[size] = '\0';
    GlobalUnlock(block);
    HANDLE blocks[] = {block};
    const ClipPutResult result = Clip_PutBlocks(owner, &format, blocks, 1);
    if (blocks[0])
        GlobalFree(blocks[0]);
    return result;
}

namespace {

const char kTextOwnerClass[] = "QwClipboardTextOwner";

// The hidden window of the calling thread that owns what Clip_SetText puts
// on the clipboard: emptying the clipboard needs an owner window, or the
// system takes no data after it.  Made on first use; the system destroys
// it with its thread.
HWND TextOwnerWindow()
{
    static thread_local HWND window = nullptr;
    if (window && IsWindow(window))
        return window;
    static const ATOM registered = [] {
        WNDCLASSA windowClass = {};
        windowClass.lpfnWndProc = DefWindowProcA;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.lpszClassName = kTextOwnerClass;
        return RegisterClassA(&windowClass);
    }();
    window = registered ? CreateWindowExA(0, kTextOwnerClass, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                          GetModuleHandleA(nullptr), nullptr)
                        : nullptr;
    return window;
}

} // namespace

int Clip_SetText(const char *text, int length, ClipPutResult *why)
{
    if (why)
        *why = CLIPPUT_OK;
    if (text && length < 0)
        length = static_cast<int>(strnlen(text, INT_MAX));
    if (!text || length <= 0)
        return 0;
    const ClipPutResult result = Clip_PutBytes(TextOwnerWindow(), CF_TEXT, text, static_cast<size_t>(length));
    if (why)
        *why = result;
    return result == CLIPPUT_OK ? length : 0;
}

const char *Clip_PutFailureText(ClipPutResult result)
{
    switch (result) {
    case CLIPPUT_BUSY:
        return "Die Zwischenablage wird von einem anderen Programm benutzt. Bitte versuchen Sie es noch einmal.";
    case CLIPPUT_REFUSED:
        return "Die Zwischenablage hat den Text nicht angenommen. Der Text wurde nicht kopiert.";
    case CLIPPUT_NO_MEMORY:
        return "Für die Zwischenablage ist nicht genug Speicher frei. Der Text wurde nicht kopiert.";
    default:
        return "";
    }
}

const char *Clip_ReadFailureText(ClipReadResult result)
{
    switch (result) {
    case CLIPREAD_BUSY:
        return Clip_PutFailureText(CLIPPUT_BUSY);
    case CLIPREAD_NO_ANSWER:
        return "Die Zwischenablage antwortet nicht: das Programm, dem ihr Inhalt gehört, reagiert nicht. "
               "Es wurde nichts eingefügt.";
    case CLIPREAD_NO_THREAD:
        return "Die Zwischenablage kann gerade nicht gelesen werden. Es wurde nichts eingefügt.";
    default:
        return "";
    }
}

namespace {

struct PendingFailure {
    HWND owner;
    std::string text;
};
// The failures waiting for their box, oldest first (the window thread's).
thread_local std::vector<PendingFailure> s_pendingFailures;
thread_local UINT_PTR s_failureTimer = 0;

// A timer comes only once no key, click or posted message waits: the keys
// typed during the wait have been handled by then.
void CALLBACK ShowPendingFailures(HWND, UINT, UINT_PTR, DWORD)
{
    KillTimer(nullptr, s_failureTimer);
    s_failureTimer = 0;
    std::vector<PendingFailure> pending;
    pending.swap(s_pendingFailures);
    for (const PendingFailure &failure : pending)
        MessageBoxA(IsWindow(failure.owner) ? failure.owner : nullptr, failure.text.c_str(), "Fehler",
                    MB_OK | MB_ICONSTOP);
}

} // namespace

void Clip_ReportPut(HWND owner, ClipPutResult result)
{
    if (result != CLIPPUT_OK)
        Clip_ShowFailure(owner, Clip_PutFailureText(result));
}

void Clip_ShowFailure(HWND owner, const char *text)
{
    s_pendingFailures.push_back({owner, text});
    if (!s_failureTimer)
        s_failureTimer = SetTimer(nullptr, 0, USER_TIMER_MINIMUM, ShowPendingFailures);
    // Without a timer the box comes at once.
    if (!s_failureTimer)
        ShowPendingFailures(nullptr, 0, 0, 0);
}

namespace {

// The last answer of the check for text, the clipboard's sequence number it
// was found for (kNotChecked before the first), and whether a check runs
// (shared by the window threads and the checking thread).
const LONG kNotChecked = -1;
volatile LONG s_hadText = 1;
volatile LONG s_checkedSequence = kNotChecked;
volatile LONG s_checking = 0;

// Looks for text on the clipboard: a call that may wait for the clipboard's
// owner.  Tells the asking thread by an empty message that its enable
// states may be checked again.
DWORD WINAPI CheckForText(void *parameter)
{
    const DWORD asking = static_cast<DWORD>(reinterpret_cast<UINT_PTR>(parameter));
    const LONG sequence = static_cast<LONG>(GetClipboardSequenceNumber());
    const bool text = IsClipboardFormatAvailable(CF_UNICODETEXT) || IsClipboardFormatAvailable(CF_TEXT);
    InterlockedExchange(&s_hadText, text ? 1 : 0);
    InterlockedExchange(&s_checkedSequence, sequence);
    InterlockedExchange(&s_checking, 0);
    PostThreadMessageA(asking, WM_NULL, 0, 0);
    return 0;
}

} // namespace

bool Clip_HasText()
{
    const LONG sequence = static_cast<LONG>(GetClipboardSequenceNumber());
    if (sequence != s_checkedSequence && InterlockedCompareExchange(&s_checking, 1, 0) == 0) {
        void *asking = reinterpret_cast<void *>(static_cast<UINT_PTR>(GetCurrentThreadId()));
        HANDLE thread = CreateThread(nullptr, 0, CheckForText, asking, 0, nullptr);
        if (thread)
            CloseHandle(thread);
        else
            InterlockedExchange(&s_checking, 0);
    }
    // Until the check has an answer for these contents the commands stay
    // enabled: the paste itself reads what is there, within its patience.
    return sequence != s_checkedSequence || s_hadText != 0;
}
