/*
 * Gives tests what they need around a program under test: files and folders, bounded waits, Linux
 * scripts under Wine, the clipboard, painted pixels and real mouse input. RunUnix builds on
 * several of the others: it starts a script through StartLinuxShell and polls with WaitFor for the
 * files the script leaves in a TempDir. ClipboardHolder keeps its hold on a second thread, steered
 * by two events: m_opened tells that the outcome in m_holding is settled, m_release ends the hold.
 * Failures are reported through return values or empty objects, so callers have to look at them.
 */
#include "tests/Support/TestSupport.h"

#include <shellapi.h>
#include <shlobj.h>

#include <algorithm>
#include <cstring>
#include <cwchar>

namespace qwtest {

std::string FixturePath(const std::string &name)
{
    // The macro has to be a string literal, as the compiler joins it with the slash. Slashes
    // within the name are turned too: "a/b.txt" ends up as "\a\b.txt".
    std::string path = QW_FIXTURES_DIR "/" + name;
    for (char &c : path)
        if (c == '/')
            c = '\\';
    return path;
}

std::string BinDir()
{
    char path[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string dir(path, n);
    size_t slash = dir.find_last_of("\\/");
    // The separator is cut off as well: "C:\out\t.exe" gives "C:\out".
    return slash == std::string::npos ? std::string(".") : dir.substr(0, slash);
}

std::string WindowTextOf(HWND hwnd)
{
    char text[1024] = "";
    GetWindowTextA(hwnd, text, sizeof text);
    return text;
}

void PumpMessages()
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

bool WaitFor(const std::function<bool()> &condition, DWORD timeoutMs)
{
    // A look costs the system's server requests (a search through the
    // windows asks it about each one), and the program under test needs the
    // same server to get on: on a busy machine a test that looks a hundred
    // times a second holds back the very event it waits for.  So the pause
    // between looks grows with the time waited, to a tenth of a second,
    // which keeps a short wait short and a long one light.
    const DWORD kFirstPauseMs = 10, kLongestPauseMs = 100;
    const DWORD start = GetTickCount();
    for (;;) {
        // The condition is asked before the clock, so that a timeout of 0 still looks once and the
        // last pause is followed by one more look.
        if (condition())
            return true;
        // The unsigned difference stays right when the tick count wraps around to 0.
        const DWORD waited = GetTickCount() - start;
        if (waited >= timeoutMs)
            return false;
        PumpMessages();
        // A quarter of the time waited, held between 10 and 100 ms and cut at the deadline: 50 ms
        // after 200 ms, 100 ms from 400 ms on, but 30 ms when just 30 are left.
        Sleep(std::min(std::max(waited / 4, kFirstPauseMs), std::min(kLongestPauseMs, timeoutMs - waited)));
    }
}

bool WaitForProgress(const std::function<bool(long long &progress)> &look, DWORD stillMs)
{
    const DWORD kFirstPauseMs = 10, kLongestPauseMs = 100;
    const DWORD start = GetTickCount();
    DWORD movedAt = start;
    long long last = 0;
    for (bool first = true;; first = false) {
        long long progress = 0;
        if (look(progress))
            return true;
        const DWORD now = GetTickCount();
        // The first look counts as a move whatever its value, so that a progress of 0 is a valid
        // start and the standstill is timed from that look. Later a fall counts as much as a rise.
        if (first || progress != last) {
            last = progress;
            movedAt = now;
        }
        const DWORD still = now - movedAt;
        if (still >= stillMs)
            return false;
        PumpMessages();
        const DWORD waited = now - start;
        // The pause grows with the whole wait, but its cap comes from the standstill: with a bound
        // of 30000 ms and a value still for 29950, it is at most 50 ms.
        Sleep(std::min(std::max(waited / 4, kFirstPauseMs), std::min(kLongestPauseMs, stillMs - still)));
    }
}

TempDir::TempDir()
{
    char base[MAX_PATH];
    DWORD n = GetTempPathA(MAX_PATH, base);
    std::string root(base, n);
    static unsigned counter = 0;
    // A folder left by an earlier process with the same id just moves the loop on to the next
    // number. Another error would come back for each name, so it ends the loop with an empty path,
    // which the destructor takes as nothing to delete.
    for (;;) {
        char name[64];
        wsprintfA(name, "qwtest_%lu_%u", GetCurrentProcessId(), ++counter);
        m_path = root + name;
        if (CreateDirectoryA(m_path.c_str(), nullptr))
            break;
        if (GetLastError() != ERROR_ALREADY_EXISTS) {
            m_path.clear();
            break;
        }
    }
}

TempDir::~TempDir()
{
    if (m_path.empty())
        return;
    // SHFileOperation wants a list ended by two NULs.
    std::string from = m_path + std::string(2, '\0');
    SHFILEOPSTRUCTA op = {};
    op.wFunc = FO_DELETE;
    op.pFrom = from.c_str();
    // No question and no error window may appear, as either would hold up the test run until
    // someone answers it.
    op.fFlags = FOF_NOCONFIRMATION | FOF_NOERRORUI | FOF_SILENT;
    SHFileOperationA(&op);
}

std::vector<std::string> FileNamesIn(const std::string &folder)
{
    std::vector<std::string> names;
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA((folder + "\\*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE)
        return names;
    do {
        // This leaves out the "." and ".." entries too.
        if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            names.push_back(data.cFileName);
    } while (FindNextFileA(find, &data));
    FindClose(find);
    return names;
}

std::string Utf16Bytes(const std::wstring &text, bool bigEndian)
{
    std::string bytes;
    // Surrogates are split like other units and no byte order mark is added: L"A" (0x0041) gives
    // 41 00, or 00 41 in big-endian order.
    for (wchar_t unit : text) {
        char low = static_cast<char>(unit & 0xFF), high = static_cast<char>(unit >> 8);
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
    }
    return bytes;
}

bool WriteFileBytes(const std::string &path, const std::string &bytes)
{
    // An existing file is emptied first. The share mode of 0 makes the call fail while another
    // handle has the file open for reading or writing.
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    BOOL ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
    // A write that took fewer bytes than given counts as a failure too.
    return ok && written == bytes.size();
}

bool StartLinuxShell(const std::string &script)
{
    std::string commandLine = "/bin/sh -c \"" + script + "\"";
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    // The program is named separately, so the command line has to repeat it as the shell's
    // argument 0.
    if (!CreateProcessA("/bin/sh", &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process))
        return false;
    // Wine hands a Linux program to the system and returns no handles for
    // it: the fields then hold whatever was on its stack, and closing them
    // would close some other handle of this process (Wine's own copy of the
    // screen's layout went so, and every absolute mouse move landed at 0,0).
    // The handles of a real start name the process started.
    if (process.hProcess && GetProcessId(process.hProcess) == process.dwProcessId) {
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    return true;
}

int OpenHandleCount(HANDLE process)
{
    int count = 0;
    // Starts at the lowest handle value and gives up after 1024 misses in a row, a gap of 4096 in
    // value; a hit begins the count of misses again.
    for (UINT_PTR value = 4, unused = 0; unused < 1024; value += 4) {
        HANDLE copy = nullptr;
        // Copying tests whether the value names a handle. The process handle needs the right to
        // duplicate (PROCESS_DUP_HANDLE): without it each try misses and the count is 0. The copy
        // is closed at once, so that copies do not add up when a process counts its own handles.
        if (DuplicateHandle(process, reinterpret_cast<HANDLE>(value), GetCurrentProcess(), &copy, 0, FALSE,
                            DUPLICATE_SAME_ACCESS)) {
            CloseHandle(copy);
            ++count;
            unused = 0;
        } else {
            ++unused;
        }
    }
    return count;
}

std::string UnixPathOf(const std::string &path)
{
    typedef char *(CDECL * UnixNameFn)(LPCWSTR);
    // Looked up by name, since Windows has no such export and linking to it would keep the program
    // from starting there. The result is kept for later calls.
    static const auto unixName = reinterpret_cast<UnixNameFn>(
        reinterpret_cast<void *>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
    wchar_t wide[MAX_PATH];
    // The length of -1 converts the terminator too, and a path that does not fit into MAX_PATH
    // units with it gives an empty result.
    if (!unixName || !MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide, MAX_PATH))
        return "";
    char *name = unixName(wide);
    if (!name)
        return "";
    std::string result(name);
    // Wine allocates the name on the process heap and leaves it to the caller to free.
    HeapFree(GetProcessHeap(), 0, name);
    return result;
}

bool RunUnix(const std::string &folder, const std::string &script, std::string *output)
{
    // The runs of the whole process share this folder. Their running number keeps a file that an
    // earlier, timed-out script leaves late from being taken for the result of the present one.
    static TempDir outputs;
    static int runs = 0;
    const std::string unixFolder = UnixPathOf(folder), unixOutputs = UnixPathOf(outputs.Path());
    if (unixFolder.empty() || unixOutputs.empty())
        return false;
    const std::string name = "run" + std::to_string(++runs);
    const std::string part = "'" + unixOutputs + "/" + name + ".part'";
    // The shell leaves a sign once it runs, so that the start of a program
    // (which takes long on a busy machine) and its work have a bound each.
    if (!StartLinuxShell(": >'" + unixOutputs + "/" + name + ".begun'; cd '" + unixFolder + "' && (" + script + ") >" +
                         part + " 2>&1; echo exit=$? >>" + part + "; mv " + part + " '" + unixOutputs + "/" + name +
                         "'"))
        return false;
    const std::string begun = outputs.File(name + ".begun"), file = outputs.File(name);
    const auto exists = [](const std::string &path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; };
    std::string text;
    const bool started = WaitFor([&] { return exists(begun); });
    DeleteFileA(begun.c_str());
    if (!started || !WaitFor([&] { return exists(file); }) || !ReadFileBytes(file, text))
        return false;
    DeleteFileA(file.c_str());
    // The last match is the one the shell added, even if the script printed "exit=" itself or
    // ended without a newline: "abcexit=0" yields "abc".
    const size_t status = text.rfind("exit=");
    if (output)
        *output = text.substr(0, status);
    return status != std::string::npos && text.compare(status, 7, "exit=0\n") == 0;
}

bool ReadFileBytes(const std::string &path, std::string &bytes)
{
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    // Cleared after the open has succeeded, so a file that cannot be opened leaves the caller's
    // bytes as they were.
    bytes.clear();
    char chunk[65536];
    DWORD got = 0;
    bool ok = true;
    // A successful read of 0 bytes is the end of the file. A failed one ends the loop with false,
    // and the bytes read so far stay in `bytes`.
    while ((ok = ReadFile(file, chunk, sizeof chunk, &got, nullptr) != 0) && got > 0)
        bytes.append(chunk, got);
    CloseHandle(file);
    return ok;
}

std::string ClipboardData(UINT format)
{
    std::string data;
    if (!OpenClipboard(nullptr))
        return data;
    // The block stays the clipboard's: it is not freed here, and it has to be copied before the
    // clipboard is closed.
    HANDLE block = GetClipboardData(format);
    const char *text = block ? static_cast<const char *>(GlobalLock(block)) : nullptr;
    if (text) {
        // The block's size bounds the search when the data has no NUL. The data is taken as bytes,
        // so UTF-16 text ends at its first zero byte: L"AB" gives "A".
        data.assign(text, strnlen(text, GlobalSize(block)));
        GlobalUnlock(block);
    }
    CloseClipboard();
    return data;
}

namespace {

// A block of UTF-16 text with its terminator, as the clipboard takes it;
// null when memory runs out.
HGLOBAL WideBlock(const std::wstring &text)
{
    const size_t size = (text.size() + 1) * sizeof(wchar_t);
    // The clipboard wants movable memory, which has an address only while it is locked.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
    if (block) {
        memcpy(GlobalLock(block), text.c_str(), size);
        GlobalUnlock(block);
    }
    return block;
}

// The same of 8-bit text, widened straight into the block (a text of many
// megabytes is not held twice).
HGLOBAL WideBlock(const std::string &text)
{
    const int count = static_cast<int>(text.size());
    // The first conversion just counts the units. Empty text skips both, because the function
    // fails on a length of 0, and becomes a lone terminator. The fixed code page makes the result
    // independent of the system's setting.
    const int units = count ? MultiByteToWideChar(1252, 0, text.data(), count, nullptr, 0) : 0;
    if (count && !units)
        return nullptr;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (static_cast<size_t>(units) + 1) * sizeof(wchar_t));
    if (block) {
        wchar_t *wide = static_cast<wchar_t *>(GlobalLock(block));
        if (count)
            MultiByteToWideChar(1252, 0, text.data(), count, wide, units);
        wide[units] = 0;
        GlobalUnlock(block);
    }
    return block;
}

} // namespace

// Returns when the thread has reported or the bound has passed, so a caller asks Holding() to
// learn whether the hold came about.
ClipboardHolder::ClipboardHolder(Kind kind, const std::string &text) : m_kind(kind)
{
    // Made here, so that the thread needs nothing of the caller's.
    if (kind == kOwnBusy)
        m_text = WideBlock(std::wstring(kOwnedText));
    else if (kind == kOwnAnswering)
        m_text = WideBlock(text);
    // Both events are reset by hand and stay set: m_release may have to end a wait in
    // NeverRendering and then the one in AnswerUntil.
    m_opened = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    m_release = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    // Started last, since the thread uses the text and both events right away.
    m_thread = CreateThread(nullptr, 0, Hold, this, 0, nullptr);
    if (m_thread)
        WaitForSingleObject(m_opened, kEventWaitMs);
}

void ClipboardHolder::Release()
{
    // The destructor comes here again after an explicit Release and finds nothing left to do.
    if (!m_thread)
        return;
    SetEvent(m_release);
    // The thread waits on m_release and uses its window until it ends, so it is waited for before
    // the handles are closed.
    WaitForSingleObject(m_thread, kEventWaitMs);
    CloseHandle(m_thread);
    CloseHandle(m_opened);
    CloseHandle(m_release);
    m_thread = nullptr;
    // Still set when the clipboard did not take the block; OwnWithText clears it when the
    // clipboard did.
    if (m_text)
        GlobalFree(m_text);
    m_text = nullptr;
}

namespace {

// Names the window property that carries the release event to the window procedure, which gets no
// pointer to the holder.
const char kReleaseProperty[] = "qwtest.release";

// The window procedure of an owner that never renders: the request to
// render waits for the holder's release.
LRESULT CALLBACK NeverRendering(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_RENDERFORMAT || message == WM_RENDERALLFORMATS) {
        // The wait blocks the owner's thread, and with it the reader whose request for the data
        // led here.
        WaitForSingleObject(GetPropA(window, kReleaseProperty), kEventWaitMs);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// Makes `owner` the clipboard's owner with UTF-16 text: the `text` block,
// which the clipboard then takes (null afterwards), or no block for text
// rendered on request.  True when it owns it so.
bool OwnWithText(HWND owner, HGLOBAL &text)
{
    bool owned = false;
    if (OpenClipboard(owner)) {
        // Emptying makes the window that opened the clipboard its owner. SetClipboardData returns
        // null for a failure and also for a promise to render later, so a null `text` passes here
        // and the check of the format below decides. A block that was refused stays in `text` for
        // the caller to free.
        if (EmptyClipboard() && (SetClipboardData(CF_UNICODETEXT, text) || !text)) {
            text = nullptr;
            owned = IsClipboardFormatAvailable(CF_UNICODETEXT) && GetClipboardOwner() == owner;
        }
        CloseClipboard();
    }
    return owned;
}

// Answers every message sent or posted to the thread's windows until
// `release` is set.
void AnswerUntil(HANDLE release)
{
    // The result one above WAIT_OBJECT_0 means that messages are waiting; the set event, or a
    // failed wait, ends the loop.
    while (MsgWaitForMultipleObjects(1, &release, FALSE, INFINITE, QS_ALLINPUT) == WAIT_OBJECT_0 + 1) {
        MSG msg;
        // The queue is emptied before the next wait, which wakes for new input and not for
        // messages already seen. Messages sent from other threads are answered within PeekMessage.
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageA(&msg);
    }
}

} // namespace

DWORD WINAPI ClipboardHolder::Hold(void *self)
{
    ClipboardHolder &holder = *static_cast<ClipboardHolder *>(self);
    // A message-only window is never shown but can own the clipboard. It is made on this thread
    // because a window's messages go to the thread that made it.
    HWND owner = CreateWindowExA(0, "STATIC", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    bool heldOpen = false;
    switch (holder.m_kind) {
    case kHoldOpen:
        holder.m_holding = heldOpen = OpenClipboard(owner) != FALSE;
        break;
    case kOwnFrozen:
    case kOwnBusy:
    case kOwnAnswering:
        // For kOwnFrozen the null block is meant, as a promise to render. The other two need a
        // real one: without this check, a failed allocation would turn into such a promise.
        holder.m_holding = (holder.m_kind == kOwnFrozen || holder.m_text) && OwnWithText(owner, holder.m_text);
        break;
    case kOwnNeverRenders:
        // Set before the procedure is exchanged, since the new one reads it.
        SetPropA(owner, kReleaseProperty, holder.m_release);
        SetWindowLongPtrA(owner, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(NeverRendering));
        holder.m_holding = OwnWithText(owner, holder.m_text);
        break;
    }
    // Set after a failure as well, so that the constructor does not sit out its bound; m_holding
    // has its final value by now.
    SetEvent(holder.m_opened);
    // These two kinds need a message loop. The others wait without one, which leaves messages to
    // their window unanswered, and their hold ends after kEventWaitMs even without a Release.
    if (holder.m_kind == kOwnNeverRenders || holder.m_kind == kOwnAnswering)
        AnswerUntil(holder.m_release);
    else
        WaitForSingleObject(holder.m_release, kEventWaitMs);
    // The thread that opened the clipboard has to close it, hence here and not in Release.
    if (heldOpen)
        CloseClipboard();
    if (owner) {
        // Properties are to be removed before their window goes. A request to render during the
        // destruction then finds no event, and its wait fails at once instead of blocking.
        RemovePropA(owner, kReleaseProperty);
        DestroyWindow(owner);
    }
    return 0;
}

bool PutClipboardText(const char *text)
{
    if (!OpenClipboard(nullptr))
        return false;
    // Drops the formats of earlier content; an old CF_UNICODETEXT would otherwise stay beside the
    // new CF_TEXT.
    EmptyClipboard();
    // With null text the emptied clipboard is already the whole result.
    bool put = !text;
    if (text) {
        const size_t size = strlen(text) + 1;
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
        if (block) {
            memcpy(GlobalLock(block), text, size);
            GlobalUnlock(block);
            put = SetClipboardData(CF_TEXT, block) != nullptr;
            // A block the clipboard has taken belongs to the system, so it is freed just when it
            // was refused.
            if (!put)
                GlobalFree(block);
        }
    }
    CloseClipboard();
    return put;
}

bool PutClipboardWide(const std::wstring &text)
{
    // The block is filled before the clipboard is opened, so that running out of memory leaves the
    // old content in place.
    const size_t size = (text.size() + 1) * sizeof(wchar_t);
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
    if (!block)
        return false;
    memcpy(GlobalLock(block), text.c_str(), size);
    GlobalUnlock(block);
    if (!OpenClipboard(nullptr)) {
        GlobalFree(block);
        return false;
    }
    EmptyClipboard();
    const bool taken = SetClipboardData(CF_UNICODETEXT, block) != nullptr;
    if (!taken)
        GlobalFree(block);
    CloseClipboard();
    return taken;
}

int ClipboardFormatCount()
{
    if (!OpenClipboard(nullptr))
        return -1;
    const int count = CountClipboardFormats();
    CloseClipboard();
    return count;
}

std::vector<std::string> TextLines(const std::string &bytes)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find('\n', start);
        if (end == std::string::npos)
            end = bytes.size();
        std::string line = bytes.substr(start, end - start);
        // One CR goes at most, also from a last line without LF: "a\r\r\n" keeps the first.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
        // After a final LF this equals the size and ends the loop. "a\r\n\nb" gives "a", "" and
        // "b".
        start = end + 1;
    }
    return lines;
}

WindowPixels::WindowPixels(HWND window)
{
    RECT client;
    // The size then stays 0 by 0, and At returns CLR_INVALID for each point.
    if (!GetClientRect(window, &client) || client.right <= 0 || client.bottom <= 0)
        return;
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = client.right;
    info.bmiHeader.biHeight = -client.bottom;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void *bits = nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = dc ? CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0) : nullptr;
    if (bitmap) {
        size_t count = static_cast<size_t>(client.right) * client.bottom;
        HGDIOBJ old = SelectObject(dc, bitmap);
        memset(bits, 0x5A, count * 4);
        // Sent, not posted: the call returns when the window has handled it, so the bitmap can be
        // read next.
        SendMessageA(window, WM_PAINT, reinterpret_cast<WPARAM>(dc), 0);
        GdiFlush();
        const auto *pixels = static_cast<const DWORD *>(bits);
        m_pixels.assign(pixels, pixels + count);
        m_width = client.right;
        m_height = client.bottom;
        SelectObject(dc, old);
        DeleteObject(bitmap);
    }
    if (dc)
        DeleteDC(dc);
}

COLORREF WindowPixels::At(int x, int y) const
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return CLR_INVALID;
    DWORD bgr = m_pixels[static_cast<size_t>(y) * m_width + x];
    // The bitmap holds red in the third byte, a COLORREF in the lowest: 0x00112233 becomes
    // 0x00332211.
    return RGB((bgr >> 16) & 0xFF, (bgr >> 8) & 0xFF, bgr & 0xFF);
}

HDROP MakeFileDrop(const std::string &name)
{
    // The two extra bytes are the name's NUL and the one that ends the list. GHND zeroes the
    // memory, which supplies the second and leaves fWide at 0, so the name is read as 8-bit text.
    HGLOBAL memory = GlobalAlloc(GHND, sizeof(DROPFILES) + name.size() + 2);
    if (!memory)
        return nullptr;
    auto *files = static_cast<DROPFILES *>(GlobalLock(memory));
    files->pFiles = sizeof(DROPFILES);
    memcpy(reinterpret_cast<char *>(files + 1), name.c_str(), name.size() + 1);
    GlobalUnlock(memory);
    return static_cast<HDROP>(memory);
}

namespace {

INPUT MouseInput(POINT point, DWORD flags)
{
    INPUT input = {};
    input.type = INPUT_MOUSE;
    // At least 1, as the value is a divisor below.
    const int width = std::max(GetSystemMetrics(SM_CXSCREEN) - 1, 1);
    const int height = std::max(GetSystemMetrics(SM_CYSCREEN) - 1, 1);
    // Absolute positions run from 0 to 65535 over the primary screen: at a width of 1920, x = 1919
    // gives 65535. MulDiv multiplies in 64 bits, so the product cannot overflow.
    input.mi.dx = MulDiv(point.x, 65535, width);
    input.mi.dy = MulDiv(point.y, 65535, height);
    // The move flag goes with button flags too, so that a press or release happens at the point
    // and not where the cursor was.
    input.mi.dwFlags = flags | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE;
    return input;
}

INPUT KeyInput(WORD key, bool up)
{
    INPUT input = {};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    return input;
}

} // namespace

void DragMouse(POINT from, POINT to, bool cancel)
{
    std::vector<INPUT> inputs;
    inputs.push_back(MouseInput(from, 0));
    inputs.push_back(MouseInput(from, MOUSEEVENTF_LEFTDOWN));
    const int steps = 8;
    for (int i = 1; i <= steps; ++i) {
        // The last step lands exactly on `to`: from 0 to 100 the steps are 12, 25, 37 and so on up
        // to 100.
        POINT step = {from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps};
        inputs.push_back(MouseInput(step, 0));
    }
    if (cancel) {
        inputs.push_back(KeyInput(VK_ESCAPE, false));
        inputs.push_back(KeyInput(VK_ESCAPE, true));
    }
    inputs.push_back(MouseInput(to, MOUSEEVENTF_LEFTUP));
    // One call keeps other input from getting in between the events. It returns without waiting
    // for a program to handle them.
    SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

void SendMouse(POINT point, DWORD flags, int wheel)
{
    INPUT input = MouseInput(point, flags);
    input.mi.mouseData = static_cast<DWORD>(wheel);
    SendInput(1, &input, sizeof input);
}

} // namespace qwtest
