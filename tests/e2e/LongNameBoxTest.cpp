// Long file names in the editor's message boxes: however long the name (a
// name part of 200 wide letters, a path of 300 characters, the longest name
// an open request may carry), the box stays on the screen with its buttons, shows the name's
// start and end, and says what happened to the file.
#include "tests/e2e/EditorProcess.h"

#include "Editor/App/InstanceRequest.h"
#include "Editor/Messages/RequestCodes.h"

#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

#include <thread>

using namespace qwtest;

namespace {

enum class Way { AnsiRequest, UnicodeRequest, Start };

struct LongNameCase {
    const char *what;
    Way way;
    std::string name;  // in the code page; for the UTF-16 request widened
    std::wstring tail; // UTF-16 letters after the name (the UTF-16 request)
    std::string cause; // what the box says happened
    std::string start; // how the box shows the name's start
    std::string end;   // and its end
};

// The alphabet over and over: where a piece of it stands tells which part
// of the name it is.
std::string Alphabet(size_t length)
{
    std::string text;
    for (size_t i = 0; i < length; ++i)
        text += static_cast<char>('A' + i % 26);
    return text;
}

std::wstring Widen(const std::string &ansi) { return std::wstring(ansi.begin(), ansi.end()); }

// The text of a static control, whole.
std::string WholeText(HWND control)
{
    const int length = GetWindowTextLengthA(control);
    if (length <= 0)
        return std::string();
    std::string text(static_cast<size_t>(length) + 1, '\0');
    const int read = GetWindowTextA(control, &text[0], length + 1);
    text.resize(read > 0 ? static_cast<size_t>(read) : 0);
    return text;
}

// The box's message: the static control with the longest text.
HWND MessageControl(HWND box)
{
    HWND message = nullptr;
    int longest = 0;
    for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        char className[32] = "";
        GetClassNameA(child, className, sizeof className);
        const int length = GetWindowTextLengthA(child);
        if (_stricmp(className, "Static") == 0 && length > longest) {
            message = child;
            longest = length;
        }
    }
    return message;
}

bool OnScreen(HWND window)
{
    RECT rect;
    if (!GetWindowRect(window, &rect))
        return false;
    return rect.left >= 0 && rect.top >= 0 && rect.right <= GetSystemMetrics(SM_CXSCREEN) &&
           rect.bottom <= GetSystemMetrics(SM_CYSCREEN);
}

// Sends the case's open request from another thread while the box is up;
// its answer.
std::thread SendRequest(HWND frame, const LongNameCase &c, LRESULT &result)
{
    return std::thread([frame, &c, &result] {
        if (c.way == Way::UnicodeRequest) {
            const std::wstring payload = Widen(c.name) + c.tail + L'\0';
            result = SendCopyData(frame, COPYDATA_OPEN_FILE | COPYDATA_UNICODE, payload.data(),
                                  static_cast<DWORD>(payload.size() * sizeof(wchar_t)));
        } else {
            const std::string payload = c.name + '\0';
            result = SendCopyData(frame, COPYDATA_OPEN_FILE, payload.data(), static_cast<DWORD>(payload.size()));
        }
    });
}

} // namespace

TEST(LongNameBox, TheBoxFitsTheScreenAndAlwaysSaysWhy)
{
    TempDir dir;
    const std::string start = dir.File("").substr(0, 8);
    // A name part of 200 wide letters, a folder.
    const std::string folder = std::string(196, 'W') + "Ende";
    ASSERT_TRUE(CreateDirectoryA(dir.File(folder).c_str(), nullptr));
    // The longest name an open request carries: a larger one is refused
    // before any box.
    const std::string longest = Alphabet(COPYDATA_PATH_MAX_BYTES - 1);
    const std::vector<LongNameCase> cases = {
        {"a path of 300 characters", Way::AnsiRequest, dir.File(std::string(296, 'W') + "Ende"), L"",
         "ist zu lang.", start, "WEnde"},
        {"the longest request", Way::AnsiRequest, longest, L"", "ist zu lang.", "ABCDEFGH",
         longest.substr(longest.size() - 8)},
        {"a folder's long name", Way::AnsiRequest, dir.File(folder), L"", "ist ein Ordner und keine Datei.",
         "WWWWWWWW", "WEnde"},
        {"outside the code page", Way::UnicodeRequest, dir.File(folder), L"\u03A9.txt",
         "außerhalb der Codepage windows-1252", start, "Ende?.txt"},
        {"in a missing folder", Way::Start, dir.File(folder + "X\\neu.txt"), L"", "wurde nicht gefunden.", start,
         "EndeX\\neu.txt"},
    };
    const std::string text = dir.File("Text.txt");
    ASSERT_TRUE(WriteFileBytes(text, "text\r\n"));
    for (const LongNameCase &c : cases) {
        SCOPED_TRACE(c.what);
        EditorProcess editor;
        HWND frame = nullptr;
        LRESULT result = -1;
        std::thread sender;
        if (c.way == Way::Start) {
            ASSERT_TRUE(editor.Start("\"" + c.name + "\""));
        } else {
            frame = editor.StartShown("\"" + text + "\"");
            ASSERT_NE(frame, nullptr);
            sender = SendRequest(frame, c, result);
        }
        HWND box = editor.WaitForDialog("Editor");
        const HWND message = box ? MessageControl(box) : nullptr;
        const std::string shown = message ? WholeText(message) : std::string();
        const bool boxOnScreen = box && OnScreen(box);
        const HWND ok = box ? GetDlgItem(box, IDOK) : nullptr;
        const bool buttonOnScreen = ok && OnScreen(ok);
        if (box)
            PostMessageA(box, WM_COMMAND, IDOK, 0);
        if (sender.joinable())
            sender.join();
        ASSERT_NE(box, nullptr) << "nothing was reported";
        EXPECT_TRUE(boxOnScreen);
        EXPECT_TRUE(buttonOnScreen);
        EXPECT_NE(shown.find(c.cause), std::string::npos) << shown.substr(0, 1000);
        // The name's start and its end, with "..." between.
        const size_t nameStart = shown.find(c.start);
        const size_t dots = nameStart == std::string::npos ? nameStart : shown.find("...", nameStart);
        EXPECT_NE(dots == std::string::npos ? dots : shown.find(c.end, dots), std::string::npos)
            << shown.substr(0, 1000);

        if (!frame)
            frame = editor.WaitForMainWindow();
        ASSERT_NE(frame, nullptr) << "the editor ended";
        if (c.way != Way::Start) {
            EXPECT_EQ(result, 0);
            EXPECT_EQ(RequestPath(frame).text, text);
        }
        EXPECT_TRUE(editor.EndsByRequest(frame));
    }
}
