// Another program on the desktop sends the editor what it should not: names
// of devices to open, pointers in the frame's own messages, very large
// WM_COPYDATA payloads.  The editor refuses them, changes nothing and keeps
// answering.
#include "tests/e2e/EditorProcess.h"

#include "Editor/App/InstanceRequest.h"
#include "Editor/App/MenuIcons.h"
#include "Editor/App/StatusPanes.h"
#include "Framework/AfxRes.h"
#include "Framework/FrameWnd.h"

#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace qwtest;

namespace {

// Bounds for an editor that shows a message or takes a large request.
const DWORD kAnswerMs = 60000;
const DWORD kDialogMs = 30000;

bool StillAnswers(HWND frame)
{
    bool answered = false;
    SendWithin(frame, WM_NULL, 0, 0, &answered, kAnswerMs);
    return answered;
}

// Memory in the editor's process, so that the pointers sent are ones the
// editor could read: acting on them would show.
class RemoteMemory {
public:
    explicit RemoteMemory(HANDLE process)
        : m_process(process), m_base(static_cast<char *>(
                                  VirtualAllocEx(process, nullptr, kSize, MEM_COMMIT, PAGE_READWRITE)))
    {
    }
    ~RemoteMemory()
    {
        if (m_base)
            VirtualFreeEx(m_process, m_base, 0, MEM_RELEASE);
    }
    RemoteMemory(const RemoteMemory &) = delete;
    RemoteMemory &operator=(const RemoteMemory &) = delete;

    // Copies the bytes into the editor; their address there, null when they
    // do not fit or cannot be written.
    template <typename T> T *Put(const T *data, size_t count = 1)
    {
        const size_t size = sizeof(T) * count;
        if (!m_base || m_used + size > kSize ||
            !WriteProcessMemory(m_process, m_base + m_used, data, size, nullptr))
            return nullptr;
        T *address = reinterpret_cast<T *>(m_base + m_used);
        m_used += (size + 15) & ~size_t(15);
        return address;
    }

private:
    static constexpr size_t kSize = 4096;
    HANDLE m_process;
    char *m_base;
    size_t m_used = 0;
};

LRESULT SendCopyDataWithin(HWND frame, ULONG_PTR code, const std::string &payload, bool &answered)
{
    COPYDATASTRUCT record = {code, static_cast<DWORD>(payload.size()), const_cast<char *>(payload.data())};
    return SendWithin(frame, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&record), &answered, kAnswerMs);
}

std::string DeviceMessage(const std::string &name)
{
    return name + " ist ein Gerät und keine Datei.";
}

} // namespace

// Device names open devices whose reads may never end: an open request for
// one is refused with the message for a device, and the text that was open
// stays.
TEST(UntrustedRequest, DeviceNamesAreNotOpened)
{
    TempDir dir;
    const std::string text = dir.File("Text.txt"), other = dir.File("Other.txt");
    ASSERT_TRUE(WriteFileBytes(text, "text\r\n"));
    ASSERT_TRUE(WriteFileBytes(other, "other\r\n"));
    EditorProcess editor;
    HWND frame = editor.StartShown("\"" + text + "\"");
    ASSERT_NE(frame, nullptr);

    // The name asked for, and the device's name as the message shows it.
    const struct {
        std::string name, shown;
    } devices[] = {{"COM1", "COM1"}, {"AUX", "AUX"}, {"COM1.txt", "COM1"}, {"NUL", "NUL"}, {"\\\\.\\COM1", "COM1"}};
    for (const auto &device : devices) {
        SCOPED_TRACE(device.name);
        LRESULT result = -1;
        bool answered = false;
        std::thread sender(
            [&] { result = SendCopyDataWithin(frame, COPYDATA_OPEN_FILE, device.name + '\0', answered); });
        HWND report = editor.WaitForDialog("Editor", kDialogMs);
        const std::string message = report ? DialogTexts(report) : std::string();
        if (report)
            PostMessageA(report, WM_COMMAND, IDOK, 0);
        sender.join();
        ASSERT_NE(report, nullptr) << "the editor reported nothing";
        EXPECT_NE(message.find(DeviceMessage(device.shown)), std::string::npos) << message;
        EXPECT_TRUE(answered);
        EXPECT_EQ(result, 0);
        EXPECT_EQ(RequestPath(frame).text, text);
    }
    EXPECT_TRUE(editor.EndsByRequest(frame));
}

// Named on the command line, a device is reported as a name that cannot be
// opened, and the editor goes on with an untitled text.
TEST(UntrustedRequest, DeviceNameOnTheCommandLineIsReported)
{
    EditorProcess editor;
    ASSERT_TRUE(editor.Start("COM1"));
    HWND report = editor.WaitForDialog("Editor", kDialogMs);
    ASSERT_NE(report, nullptr) << "the editor reported nothing";
    EXPECT_NE(DialogTexts(report).find(DeviceMessage("COM1")), std::string::npos) << DialogTexts(report);
    PostMessageA(report, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(report); }));
    HWND frame = editor.WaitForMainWindow(kDialogMs);
    ASSERT_NE(frame, nullptr) << "the editor ended";
    EXPECT_EQ(RequestPath(frame).text, "");
    EXPECT_TRUE(editor.EndsByRequest(frame));
}

// Typed into "Öffnen", a device name gets the same report, and the editor
// goes on with its text.
TEST(UntrustedRequest, DeviceNameTypedIntoTheOpenDialogIsReported)
{
    EditorProcess editor;
    HWND frame = editor.StartShown();
    ASSERT_NE(frame, nullptr);
    PostMessageA(frame, WM_COMMAND, ID_FILE_OPEN, 0);
    HWND dialog = editor.WaitForDialog("Öffnen", kDialogMs);
    ASSERT_NE(dialog, nullptr);
    SetDlgItemTextA(dialog, FileDialogNameField(dialog), "COM1");
    PostMessageA(dialog, WM_COMMAND, IDOK, 0);
    HWND report = editor.WaitForDialog("Editor", kDialogMs);
    ASSERT_NE(report, nullptr) << "the editor reported nothing";
    EXPECT_NE(DialogTexts(report).find(DeviceMessage("COM1")), std::string::npos) << DialogTexts(report);
    PostMessageA(report, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(StillAnswers(frame));
    EXPECT_EQ(RequestPath(frame).text, "");
    EXPECT_TRUE(editor.EndsByRequest(frame));
}

// The frame's messages that carry pointers, sent and posted from here with
// pointers into the editor's memory, and with stray addresses: each is
// answered with 0, and the status bar and the menus stay as they were.
TEST(UntrustedRequest, PointerMessagesFromOtherProgramsChangeNothing)
{
    EditorProcess editor;
    HWND frame = editor.StartShown();
    ASSERT_NE(frame, nullptr);
    HWND bar = GetDlgItem(frame, AFX_IDW_STATUS_BAR);
    ASSERT_NE(bar, nullptr);
    const LRESULT paneCount = SendWithin(bar, SB_GETPARTS, 0, 0);
    const std::string messageText = PaneText(editor, frame, 0), positionText = PaneText(editor, frame, 1);

    RemoteMemory remote(editor.Process());
    const char foreignText[] = "Fremd";
    const char *text = remote.Put(foreignText, sizeof foreignText);
    const UINT id = 0;
    const int width = 100;
    const StatusPaneList list = {remote.Put(&id), remote.Put(&width), 1};
    const StatusPaneRequest request = {0, text, 1, RGB(255, 0, 0), -1};
    const LPARAM remoteList = reinterpret_cast<LPARAM>(remote.Put(&list));
    const LPARAM remoteRequest = reinterpret_cast<LPARAM>(remote.Put(&request));
    ASSERT_TRUE(text && remoteList && remoteRequest);
    const LPARAM stray = 0x10;
    const struct {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    } cases[] = {
        {WM_STATUS_PANES, STATUS_PANES_SET_USER, remoteList},
        {WM_STATUS_PANES, STATUS_PANES_INSERT, remoteList},
        {WM_STATUS_PANES, STATUS_PANES_SET_TEXT, remoteRequest},
        {WM_STATUS_PANES, STATUS_PANES_SET_COLORS, remoteRequest},
        {WM_STATUS_PANES, STATUS_PANES_SET_USER, stray},
        {WM_STATUS_PANES, STATUS_PANES_SET_TEXT, stray},
        {WM_SETMESSAGESTRING, 0, reinterpret_cast<LPARAM>(text)},
        {WM_SETMESSAGESTRING, 0, stray},
        {WM_DRAW_STATUS_PANE, reinterpret_cast<WPARAM>(bar), stray},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.message << " " << c.wParam);
        bool answered = false;
        EXPECT_EQ(SendWithin(frame, c.message, c.wParam, c.lParam, &answered, kAnswerMs), 0);
        EXPECT_TRUE(answered);
        EXPECT_TRUE(PostMessageA(frame, c.message, c.wParam, c.lParam));
    }
    ASSERT_TRUE(RequestPath(frame, true).received);  // all posted before are handled

    // An owner-drawn item's data, as the system's copy of WM_MEASUREITEM
    // carries it, naming a record in the editor's memory.
    MenuItemRecord fake = {};
    fake.width = 1234;
    fake.height = 77;
    const MenuItemRecord *record = remote.Put(&fake);
    ASSERT_NE(record, nullptr);
    MEASUREITEMSTRUCT measure = {ODT_MENU, 0, ID_FILE_OPEN, 0, 0, reinterpret_cast<ULONG_PTR>(record) + 1};
    SendWithin(frame, WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&measure), nullptr, kAnswerMs);
    EXPECT_EQ(measure.itemWidth, 0u);
    EXPECT_EQ(measure.itemHeight, 0u);

    ASSERT_TRUE(StillAnswers(frame));
    EXPECT_EQ(SendWithin(bar, SB_GETPARTS, 0, 0), paneCount);
    EXPECT_EQ(PaneText(editor, frame, 0), messageText);
    EXPECT_EQ(PaneText(editor, frame, 1), positionText);
    EXPECT_FALSE(ShowsColour(frame, RGB(255, 0, 0)));
    EXPECT_TRUE(editor.EndsByRequest(frame));
}

// Wine copies a WM_COPYDATA payload onto the receiving thread's stack before
// the editor sees it (README.md).  Both builds answer payloads of up to 8 MB,
// of a known and an unknown code.  Beyond that the builds differ: the x64
// editor's stack holds any payload, so it answers or ignores each one and
// goes on; the Win32 editor's 16 MB stack does not, and a payload of 16 MB
// or more, which Wine drops (GetMessage answers -1), must leave it running.
// A stored string that only just fits the Win32 editor's stack leaves it
// too little stack to serve it and ends it, as README.md says: that range
// is not sent there.  Open requests of that range are the next test's.
TEST(UntrustedRequest, LargeCopyDataLeavesTheEditorRunning)
{
    EditorProcess editor;
    HWND frame = editor.StartShown();
    ASSERT_NE(frame, nullptr);
    const std::string payload(8u << 20, 'x');
    bool answered = false;
    EXPECT_EQ(SendCopyDataWithin(frame, COPYDATA_SET_STRING, payload, answered), 1);
    EXPECT_TRUE(answered);
    EXPECT_EQ(SendCopyDataWithin(frame, 0x12345678, payload, answered), 0);
    EXPECT_TRUE(answered);

    std::vector<DWORD> sizes = {16u << 20, 17u << 20, 64u << 20};
    const bool stackHoldsAnyPayload = sizeof(void *) == 8;
    if (stackHoldsAnyPayload) {
        sizes.push_back(15u << 20);
        for (DWORD below = 1024; below <= 48 * 1024; below += 1024)
            sizes.push_back((16u << 20) - below);
    }
    for (DWORD size : sizes) {
        const std::string big(size, 'y');
        for (ULONG_PTR code : {ULONG_PTR(COPYDATA_SET_STRING), ULONG_PTR(0x12345678)}) {
            COPYDATASTRUCT record = {code, size, const_cast<char *>(big.data())};
            // A dropped request is never answered: its answer is not waited
            // for, only the editor's next one.
            DWORD_PTR result = 0;
            SendMessageTimeoutA(frame, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&record), SMTO_NORMAL, 100, &result);
            ASSERT_TRUE(StillAnswers(frame)) << "after " << size << " bytes of code " << code;
        }
    }
    EXPECT_TRUE(editor.EndsByRequest(frame));
}

// A request to open a file carries one path: one far larger than any path
// is answered 0 at once, with no message box, whatever its size: one just
// over the longest path, one of a megabyte and one of nearly 16 MB.  In the
// Win32 editor a payload near 16 MB leaves only a few kilobytes of the main
// thread's 16 MB stack (README.md), too few for a message box; there the
// sizes are those around that range, kilobyte by kilobyte, each followed by
// a question that shows the editor still answers.  The last 16 KB of that
// stack are left out: there Wine drops a request or ends the main thread
// before the editor's code sees it (README.md), whatever the editor does.
// The x64 editor's stack holds any payload: near 16 MB nothing differs
// from the megabyte, and one such size stands for them.
TEST(UntrustedRequest, OversizedOpenRequestIsRefusedAtOnce)
{
    TempDir dir;
    const std::string text = dir.File("Text.txt"), other = dir.File("Other.txt");
    ASSERT_TRUE(WriteFileBytes(text, "text\r\n"));
    ASSERT_TRUE(WriteFileBytes(other, "other\r\n"));
    EditorProcess editor;
    HWND frame = editor.StartShown("\"" + text + "\"");
    ASSERT_NE(frame, nullptr);

    std::vector<DWORD> sizes = {COPYDATA_PATH_MAX_BYTES + 1, 1u << 20};
    const bool stackEndsNear16Mb = sizeof(void *) == 4;
    if (stackEndsNear16Mb) {
        for (DWORD below = 48 * 1024; below >= 16 * 1024; below -= 1024)
            sizes.push_back((16u << 20) - below);
    } else {
        sizes.push_back((16u << 20) - 6 * 1024);
    }
    for (DWORD size : sizes) {
        for (ULONG_PTR code : {COPYDATA_OPEN_FILE, COPYDATA_OPEN_FILE | COPYDATA_UNICODE}) {
            SCOPED_TRACE(testing::Message() << size << " bytes of code " << std::hex << code);
            // A name that would open, and after its terminator the rest of
            // the payload: only its size keeps it out.
            std::string payload = other + '\0';
            if (code & COPYDATA_UNICODE) {
                const std::wstring wide(payload.begin(), payload.end());
                payload.assign(reinterpret_cast<const char *>(wide.c_str()), wide.size() * sizeof(wchar_t));
            }
            payload.resize(size, 'y');
            LRESULT result = -1;
            bool answered = false;
            volatile bool done = false;
            std::thread sender([&] {
                result = SendCopyDataWithin(frame, code, payload, answered);
                done = true;
            });
            HWND box = nullptr;
            WaitFor([&] { return done || (box = editor.WaitForDialog("Editor", 0)) != nullptr; }, kAnswerMs);
            const std::string shown = box ? DialogTexts(box) : std::string();
            if (box)
                PostMessageA(box, WM_COMMAND, IDOK, 0);
            sender.join();
            ASSERT_EQ(box, nullptr) << shown;
            ASSERT_TRUE(answered);
            EXPECT_EQ(result, 0);
            ASSERT_TRUE(StillAnswers(frame));
        }
    }
    EXPECT_EQ(RequestPath(frame).text, text);
    EXPECT_TRUE(editor.EndsByRequest(frame));
}
