// File names with a letter that windows-1252 lacks but for which the
// system's 8-bit conversion has a look-alike (Omega -> O, alpha -> a,
// L with stroke -> L).  Beside the named file lies the file of the
// look-alike name.  Given on the command line, in another program's UTF-16
// open request, or typed or picked in the file dialogs (in their list or
// their completion list), such a name is reported as a name outside the
// code page, and the look-alike's file is neither shown nor written.
#include "tests/e2e/EditorProcess.h"
#include "tests/e2e/KeyInput.h"

#include "Editor/Messages/RequestCodes.h"
#include "Editor/resource.h"
#include "Framework/AfxRes.h"

#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

#include <commctrl.h>

#include <algorithm>
#include <cstring>
#include <thread>
#include <vector>

using namespace qwtest;

namespace {

const char kCause[] = "außerhalb der Codepage windows-1252";

struct LookAlike {
    const wchar_t *letter;  // in the name the user gives
    const char *lookAlike;  // what the system's 8-bit conversion makes of it
};
const LookAlike kLookAlikes[] = {{L"\u03A9", "O"}, {L"\u03B1", "a"}, {L"\u0141", "L"}};

std::wstring Widen(const std::string &ansi)
{
    wchar_t wide[MAX_PATH] = L"";
    const int length = MultiByteToWideChar(CP_ACP, 0, ansi.c_str(), -1, wide, MAX_PATH);
    return length > 0 ? std::wstring(wide) : std::wstring();
}

std::string SystemAnsi(const std::wstring &wide)
{
    char ansi[MAX_PATH] = "";
    const int length = WideCharToMultiByte(CP_ACP, 0, wide.c_str(), -1, ansi, MAX_PATH, nullptr, nullptr);
    return length > 0 ? std::string(ansi) : std::string();
}

bool WriteWide(const std::wstring &path, const std::string &bytes)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    const bool ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                    written == bytes.size();
    return CloseHandle(file) && ok;
}

std::string ReadWide(const std::wstring &path)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return "<missing>";
    char bytes[64];
    DWORD read = 0;
    const BOOL ok = ReadFile(file, bytes, sizeof bytes, &read, nullptr);
    CloseHandle(file);
    return ok ? std::string(bytes, read) : "<unreadable>";
}

// "a<letter>b.txt" holding "right file" and, beside it, the file that the
// system's conversion makes of its name, "a<look-alike>b.txt", holding
// "WRONG FILE".
class LookAlikeFiles {
public:
    explicit LookAlikeFiles(const LookAlike &letter)
        : right(Widen(dir.File("a")) + letter.letter + L"b.txt"), wrong(dir.File(std::string("a") + letter.lookAlike + "b.txt"))
    {
    }
    bool Write() { return WriteWide(right, "right file") && WriteFileBytes(wrong, "WRONG FILE"); }
    // Both files as they were, and no other file beside them.
    bool Untouched() const
    {
        std::string wrongBytes;
        return ReadWide(right) == "right file" && ReadFileBytes(wrong, wrongBytes) && wrongBytes == "WRONG FILE" &&
               FileNamesIn(dir.Path()).size() == 2;
    }

    TempDir dir;
    const std::wstring right;
    const std::string wrong;
};

std::string WindowTitle(HWND window)
{
    char title[512] = "";
    GetWindowTextA(window, title, sizeof title);
    return title;
}

// Closes the report the editor shows; its texts, empty when none came.
std::string CloseReport(EditorProcess &editor)
{
    HWND report = editor.WaitForDialog("Editor");
    if (!report)
        return std::string();
    const std::string texts = DialogTexts(report);
    PostMessageA(report, WM_COMMAND, IDOK, 0);
    WaitFor([&] { return !IsWindow(report); });
    return texts;
}

// Starts the editor as the foreground window, with an untitled text of one
// typed character; its frame.
HWND StartInFront(EditorProcess &editor)
{
    HWND frame = editor.StartShown();
    HWND view = frame ? GetDlgItem(frame, AFX_IDW_PANE_FIRST) : nullptr;
    if (!view)
        return nullptr;
    SendWithin(view, WM_CHAR, 'n', 1);
    SetForegroundWindow(frame);
    return WaitFor([&] { return GetForegroundWindow() == frame; }) ? frame : nullptr;
}

// Gives the command and waits for its file dialog in front.
HWND FileDialogInFront(EditorProcess &editor, HWND frame, WPARAM command, const char *title)
{
    PostMessageA(frame, WM_COMMAND, command, 0);
    HWND dialog = editor.WaitForDialog(title);
    if (!dialog || !WaitFor([&] { return GetForegroundWindow() == dialog; }))
        return nullptr;
    return dialog;
}

// Memory in the editor's process for the list view's messages, which carry
// their records by address.
class RemoteBlock {
public:
    explicit RemoteBlock(HANDLE process)
        : m_process(process),
          m_base(static_cast<char *>(VirtualAllocEx(process, nullptr, kSize, MEM_COMMIT, PAGE_READWRITE)))
    {
    }
    ~RemoteBlock()
    {
        if (m_base)
            VirtualFreeEx(m_process, m_base, 0, MEM_RELEASE);
    }
    RemoteBlock(const RemoteBlock &) = delete;
    RemoteBlock &operator=(const RemoteBlock &) = delete;

    char *At(size_t offset) const { return m_base ? m_base + offset : nullptr; }
    bool Write(size_t offset, const void *data, size_t size) const
    {
        return m_base && WriteProcessMemory(m_process, m_base + offset, data, size, nullptr);
    }
    bool Read(size_t offset, void *data, size_t size) const
    {
        return m_base && ReadProcessMemory(m_process, m_base + offset, data, size, nullptr);
    }

private:
    static constexpr size_t kSize = 4096;
    HANDLE m_process;
    char *m_base;
};

// The middle of the item of the file dialog's folder list that shows the
// name (with or without its extension, as the system may hide it), in
// screen coordinates; false while the list shows no such item.
bool ItemPoint(const EditorProcess &editor, HWND dialog, const std::wstring &name, POINT &point)
{
    HWND view = FindWindowExA(dialog, nullptr, "SHELLDLL_DefView", nullptr);
    HWND list = view ? FindWindowExA(view, nullptr, "SysListView32", nullptr) : nullptr;
    RemoteBlock remote(editor.Process());
    if (!list || !remote.At(0))
        return false;
    const size_t kItem = 0, kText = 1024, kRect = 2048;
    const std::wstring title = name.substr(0, name.rfind(L'.'));
    const LRESULT count = SendWithin(list, LVM_GETITEMCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        LVITEMW item = {};
        item.pszText = reinterpret_cast<LPWSTR>(remote.At(kText));
        item.cchTextMax = MAX_PATH;
        wchar_t text[MAX_PATH + 1] = L"";
        if (!remote.Write(kItem, &item, sizeof item) ||
            SendWithin(list, LVM_GETITEMTEXTW, i, reinterpret_cast<LPARAM>(remote.At(kItem))) <= 0 ||
            !remote.Read(kText, text, MAX_PATH * sizeof(wchar_t)) || (name != text && title != text))
            continue;
        RECT rect = {LVIR_LABEL, 0, 0, 0};
        if (!remote.Write(kRect, &rect, sizeof rect) ||
            !SendWithin(list, LVM_GETITEMRECT, i, reinterpret_cast<LPARAM>(remote.At(kRect))) ||
            !remote.Read(kRect, &rect, sizeof rect))
            return false;
        point = {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
        return ClientToScreen(list, &point) != 0;
    }
    return false;
}

void DoubleClick(POINT point)
{
    SendMouse(point, 0);
    for (int click = 0; click < 2; ++click) {
        SendMouse(point, MOUSEEVENTF_LEFTDOWN);
        SendMouse(point, MOUSEEVENTF_LEFTUP);
    }
}

// Ends the editor without saving its changed text; true when it ended.
bool EndsDiscarding(EditorProcess &editor, HWND frame)
{
    PostMessageA(frame, WM_CLOSE, 0, 0);
    HWND question = editor.WaitForDialog("Editor");
    if (question)
        PostMessageA(question, WM_COMMAND, IDNO, 0);
    DWORD exitCode = 1;
    return question && editor.WaitForExit(kEventWaitMs, exitCode) && exitCode == 0;
}

// What a file dialog left: the editor's report (its texts; empty when none
// came), the dialog gone, the untitled text as it was, the files as they
// were.
void ExpectRefused(EditorProcess &editor, HWND frame, HWND dialog, const LookAlikeFiles &files, bool saving)
{
    const std::string texts = CloseReport(editor);
    EXPECT_NE(texts.find(kCause), std::string::npos) << texts;
    EXPECT_NE(texts.find(saving ? "gespeichert" : "geöffnet"), std::string::npos) << texts;
    EXPECT_NE(texts.find("\\a?b.txt"), std::string::npos) << texts;
    EXPECT_TRUE(WaitFor([&] { return !IsWindow(dialog); }));
    EXPECT_EQ(RequestPath(frame).text, "");
    EXPECT_EQ(CopiedText(frame), "n\r\n");
    EXPECT_TRUE(files.Untouched());
}

// What the control of the editor holds, in UTF-16.
std::wstring WideText(HWND window)
{
    wchar_t text[MAX_PATH] = L"";
    SendWideWithin(window, WM_GETTEXT, MAX_PATH, reinterpret_cast<LPARAM>(text));
    return text;
}

// The list box of the completion popup that the dialog shows under its name
// field; null while it shows none.
HWND ShownCompletionList(HWND dialog)
{
    const int kPopupListId = 0x1249;
    for (HWND popup = FindWindowExA(nullptr, nullptr, "Static", nullptr); popup;
         popup = FindWindowExA(nullptr, popup, "Static", nullptr)) {
        HWND list = GetDlgItem(popup, kPopupListId);
        if (list && GetWindow(popup, GW_OWNER) == dialog && IsWindowVisible(popup))
            return list;
    }
    return nullptr;
}

// The entries of the completion list as it shows them, in its order; none
// while the list is being filled anew (the worker empties and refills it
// for each change of the typed text), so that an entry read across a
// refill is never taken for one the list shows.
std::vector<std::wstring> ShownEntries(HWND list)
{
    std::vector<std::wstring> entries;
    const LRESULT count = SendWithin(list, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        wchar_t text[MAX_PATH] = L"";
        const LRESULT length = SendWideWithin(list, LB_GETTEXTLEN, i, 0);
        if (length <= 0 || length >= MAX_PATH ||
            SendWideWithin(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text)) != length)
            return {};
        entries.push_back(text);
    }
    if (SendWithin(list, LB_GETCOUNT, 0, 0) != count)
        return {};
    return entries;
}

// The history entries the editor's file dialogs keep (every "OfnList..."
// value of its key).
std::vector<std::string> StoredHistory()
{
    std::vector<std::string> entries;
    HKEY key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\QW\\Editor", 0, KEY_READ, &key) != ERROR_SUCCESS)
        return entries;
    char value[64];
    for (DWORD index = 0;; ++index) {
        DWORD valueLength = sizeof value, type = 0;
        char data[8192];
        DWORD size = sizeof data - 2;
        if (RegEnumValueA(key, index, value, &valueLength, nullptr, &type, reinterpret_cast<BYTE *>(data), &size) !=
            ERROR_SUCCESS)
            break;
        if (type != REG_MULTI_SZ || std::strncmp(value, "OfnList", 7) != 0)
            continue;
        data[size] = data[size + 1] = '\0';
        for (const char *entry = data; *entry; entry += std::strlen(entry) + 1)
            entries.push_back(entry);
    }
    RegCloseKey(key);
    return entries;
}

// Moves the completion list's selection to the entry with Down and Up, as
// a user does, until the name field holds the entry; false when it never
// does.  The list may be filled anew meanwhile (a change of the field goes
// round its partner and comes back once more): the keys then start over.
bool SelectEntryByKeys(HWND list, HWND combo, const std::wstring &name)
{
    return WaitFor([&] {
        if (WideText(combo) == name)
            return true;
        const std::vector<std::wstring> shown = ShownEntries(list);
        const auto at = std::find(shown.begin(), shown.end(), name);
        const LRESULT selected = SendWithin(list, LB_GETCURSEL, 0, 0);
        if (at == shown.end() || selected == at - shown.begin())
            return false;  // being filled, or the field follows the selection
        PressKey(selected < at - shown.begin() ? VK_DOWN : VK_UP);
        WaitFor([&] { return SendWithin(list, LB_GETCURSEL, 0, 0) != selected; });
        return false;
    });
}

// Picks the completion entry with the mouse, as a user does: the pointer
// comes onto the entry, which the hover selects, and a click takes it into
// the name field and hides the list; then the pointer moves on.  The list
// may be filled anew meanwhile (a change of the field goes round its
// partner and comes back once more), which drops the hover's selection: the
// pointer then comes onto the entry again (a pixel aside each time, so that
// it moves); should the click have taken another entry of a list being
// filled, the typed text is typed again (the field's text is all selected
// after a pick) and the entry clicked once more.  False when the field
// never holds the name.
bool SelectEntryByClick(HWND dialog, HWND combo, const std::wstring &typed, const std::wstring &name)
{
    bool aside = false;
    const bool picked = WaitFor([&] {
        HWND list = ShownCompletionList(dialog);
        if (!list) {
            const std::wstring text = WideText(combo);
            if (text == name)
                return true;
            if (text != typed)
                TypeUnits(typed);
            return false;
        }
        const std::vector<std::wstring> shown = ShownEntries(list);
        const LRESULT index = std::find(shown.begin(), shown.end(), name) - shown.begin();
        if (index == static_cast<LRESULT>(shown.size()))
            return false;  // being filled
        const LRESULT height = SendWithin(list, LB_GETITEMHEIGHT, 0, 0);
        const LRESULT top = SendWithin(list, LB_GETTOPINDEX, 0, 0);
        RECT client = {};
        GetClientRect(list, &client);
        POINT point = {client.right / 2, static_cast<LONG>((index - top) * height + height / 2)};
        ClientToScreen(list, &point);
        if (SendWithin(list, LB_GETCURSEL, 0, 0) != index) {
            aside = !aside;
            SendMouse({point.x + (aside ? 1 : 0), point.y}, 0);
            return false;
        }
        SendMouse(point, MOUSEEVENTF_LEFTDOWN);
        SendMouse(point, MOUSEEVENTF_LEFTUP);
        WaitFor([&] { return !IsWindowVisible(GetParent(list)); });
        return false;
    });
    // The pointer moves on, off where the list was.
    RECT frame = {};
    GetWindowRect(dialog, &frame);
    SendMouse({frame.left + 4, frame.top + 4}, 0);
    return picked;
}

enum class PickBy { Keys, Click };

// Opens the file dialog of the command, which shows the editor's current
// folder, types the first letter of the names (in place of the proposed
// name) and picks the completion entry `name` with the arrow keys or the
// mouse, as a user does; the dialog, in front with the name in its field
// (null on failure, with `failure` telling the step), and the completion
// list's entries, sorted.
HWND PickCompletion(EditorProcess &editor, HWND frame, WPARAM command, const char *title, const std::wstring &name,
                    PickBy pickBy, std::vector<std::wstring> &entries, std::string &failure)
{
    HWND dialog = FileDialogInFront(editor, frame, command, title);
    HWND combo = dialog ? HistoryCombo(dialog) : nullptr;
    failure = "no dialog with a history combo";
    if (!combo)
        return nullptr;
    POINT point = {};
    failure = "the dialog does not show the folder";
    if (!WaitFor([&] { return ItemPoint(editor, dialog, name, point); }))
        return nullptr;
    const std::wstring typed = name.substr(0, 1);
    TypeUnits(typed);
    HWND list = nullptr;
    failure = "no completion list of two entries";
    if (!WaitFor([&] {
            list = ShownCompletionList(dialog);
            entries = list ? ShownEntries(list) : std::vector<std::wstring>{};
            return entries.size() == 2;
        }))
        return nullptr;
    std::sort(entries.begin(), entries.end());
    failure = "the name is not in the completion list";
    if (std::find(entries.begin(), entries.end(), name) == entries.end())
        return nullptr;
    const bool picked =
        pickBy == PickBy::Keys ? SelectEntryByKeys(list, combo, name) : SelectEntryByClick(dialog, combo, typed, name);
    if (!picked) {
        char shown[MAX_PATH] = "";
        WideCharToMultiByte(CP_UTF8, 0, WideText(combo).c_str(), -1, shown, MAX_PATH, nullptr, nullptr);
        failure = std::string("the field holds ") + shown;
        return nullptr;
    }
    failure = "the dialog is not in front after the pick";
    return WaitFor([&] { return GetForegroundWindow() == dialog; }) ? dialog : nullptr;
}

} // namespace

TEST(LookAlikeNames, AStartNameIsReportedAndTheEditorGoesOnWithAnUntitledText)
{
    for (const LookAlike &letter : kLookAlikes) {
        SCOPED_TRACE(letter.lookAlike);
        LookAlikeFiles files(letter);
        ASSERT_TRUE(files.Write());
        // The system's own conversion does make the look-alike's name.
        ASSERT_EQ(SystemAnsi(files.right), files.wrong);

        EditorProcess editor;
        ASSERT_TRUE(editor.StartWide(L"\"" + files.right + L"\""));
        const std::string texts = CloseReport(editor);
        EXPECT_NE(texts.find(kCause), std::string::npos) << texts;
        EXPECT_NE(texts.find(files.dir.File("a?b.txt")), std::string::npos) << texts;
        HWND frame = editor.WaitForMainWindow();
        ASSERT_NE(frame, nullptr) << "the editor ended";
        EXPECT_TRUE(WaitFor([&] { return WindowTitle(frame).rfind("Unbenannt", 0) == 0; })) << WindowTitle(frame);
        EXPECT_EQ(RequestPath(frame).text, "");
        EXPECT_EQ(CopiedText(frame).find("WRONG"), std::string::npos);
        EXPECT_TRUE(editor.EndsByRequest(frame));
        EXPECT_TRUE(files.Untouched());
    }
}

// A letter the code page holds is no look-alike: such a name opens.
TEST(LookAlikeNames, AStartNameWithLettersOfTheCodePageOpens)
{
    TempDir dir;
    const std::string path = dir.File("Gr\xFC\xDF" "e \x80.txt");
    ASSERT_TRUE(WriteFileBytes(path, "right file\r\n"));
    EditorProcess editor;
    ASSERT_TRUE(editor.StartWide(L"-J:0:1 \"" + Widen(path) + L"\""));
    HWND frame = editor.WaitForMainWindow();
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(WaitFor([&] { return WindowTitle(frame).rfind("Gr\xFC\xDF" "e \x80.txt", 0) == 0; }))
        << WindowTitle(frame);
    EXPECT_EQ(RequestPath(frame).text, path);
    EXPECT_EQ(CopiedText(frame), "right file\r\n");
    EXPECT_TRUE(editor.EndsByRequest(frame));
}

TEST(LookAlikeNames, AUnicodeOpenRequestIsReportedAndLeavesTheOpenText)
{
    TempDir other;
    const std::string text = other.File("Text.txt");
    ASSERT_TRUE(WriteFileBytes(text, "text\r\n"));
    EditorProcess editor;
    HWND frame = editor.StartShown("\"" + text + "\"");
    ASSERT_NE(frame, nullptr);
    for (const LookAlike &letter : kLookAlikes) {
        SCOPED_TRACE(letter.lookAlike);
        LookAlikeFiles files(letter);
        ASSERT_TRUE(files.Write());
        LRESULT result = -1;
        std::thread sender([&] {
            const std::wstring payload = files.right + L'\0';
            result = SendCopyData(frame, COPYDATA_OPEN_FILE | COPYDATA_UNICODE, payload.data(),
                                  static_cast<DWORD>(payload.size() * sizeof(wchar_t)));
        });
        const std::string texts = CloseReport(editor);
        sender.join();
        EXPECT_NE(texts.find(kCause), std::string::npos) << texts;
        EXPECT_NE(texts.find(files.dir.File("a?b.txt")), std::string::npos) << texts;
        EXPECT_EQ(result, 0);
        EXPECT_EQ(RequestPath(frame).text, text);
        EXPECT_TRUE(WaitFor([&] { return WindowTitle(frame).rfind("Text.txt", 0) == 0; })) << WindowTitle(frame);
        EXPECT_EQ(CopiedText(frame), "text\r\n");
        EXPECT_TRUE(files.Untouched());
    }
    EXPECT_TRUE(editor.EndsByRequest(frame));
}

// Typed into "Öffnen" (a real letter of the input, not its 8-bit form), the
// name is reported and the dialog opens nothing.
TEST(LookAlikeNames, ANameTypedIntoTheOpenDialogIsReported)
{
    for (const LookAlike &letter : kLookAlikes) {
        SCOPED_TRACE(letter.lookAlike);
        LookAlikeFiles files(letter);
        ASSERT_TRUE(files.Write());
        EditorProcess editor;
        HWND frame = StartInFront(editor);
        ASSERT_NE(frame, nullptr);
        HWND dialog = FileDialogInFront(editor, frame, ID_FILE_OPEN, "Öffnen");
        ASSERT_NE(dialog, nullptr);
        TypeUnits(files.right);
        PressKey(VK_RETURN);
        ExpectRefused(editor, frame, dialog, files, false);
        EXPECT_TRUE(EndsDiscarding(editor, frame));
    }
}

// Picked by a double-click in the folder list of "Öffnen", the same.
TEST(LookAlikeNames, ANamePickedInTheOpenDialogIsReported)
{
    LookAlikeFiles files(kLookAlikes[0]);
    ASSERT_TRUE(files.Write());
    EditorProcess editor;
    HWND frame = StartInFront(editor);
    ASSERT_NE(frame, nullptr);
    HWND dialog = FileDialogInFront(editor, frame, ID_FILE_OPEN, "Öffnen");
    ASSERT_NE(dialog, nullptr);
    // The folder, typed, becomes the list's folder.
    TypeUnits(Widen(files.dir.Path() + "\\"));
    PressKey(VK_RETURN);
    const std::wstring name = files.right.substr(files.right.rfind(L'\\') + 1);
    POINT point = {};
    ASSERT_TRUE(WaitFor([&] { return ItemPoint(editor, dialog, name, point); }));
    DoubleClick(point);
    ExpectRefused(editor, frame, dialog, files, false);
    EXPECT_TRUE(EndsDiscarding(editor, frame));
}

// Typed into "Speichern unter", and the dialog's question whether to
// replace the file of that name answered "Ja": the name is reported, and
// no file is written.
TEST(LookAlikeNames, ANameTypedIntoSaveAsIsReportedAfterTheReplaceQuestion)
{
    for (const LookAlike &letter : {kLookAlikes[0], kLookAlikes[1]}) {
        SCOPED_TRACE(letter.lookAlike);
        LookAlikeFiles files(letter);
        ASSERT_TRUE(files.Write());
        EditorProcess editor;
        HWND frame = StartInFront(editor);
        ASSERT_NE(frame, nullptr);
        HWND dialog = FileDialogInFront(editor, frame, ID_FILE_SAVE_AS, "Speichern unter");
        ASSERT_NE(dialog, nullptr);
        TypeUnits(files.right);
        PressKey(VK_RETURN);
        HWND question = nullptr;
        ASSERT_TRUE(WaitFor([&] { return (question = editor.DialogOtherThan(dialog)) != nullptr; }));
        ASSERT_NE(GetDlgItem(question, IDYES), nullptr) << DialogTexts(question);
        PostMessageA(question, WM_COMMAND, IDYES, 0);
        ExpectRefused(editor, frame, dialog, files, true);
        EXPECT_TRUE(EndsDiscarding(editor, frame));
    }
}

// Typed "a" into "Öffnen" in a folder with "a<Omega>b.txt" beside "aOb.txt"
// (and "x" with "x<alpha>y.txt" beside "xay.txt"), the completion list
// shows both names as they are.  Picking the name outside the code page
// (by a click) brings the report a double-click on it brings, and the
// history keeps neither it nor its look-alike; picking the look-alike's own
// name (by the arrow keys) opens that file.
TEST(LookAlikeNames, TheCompletionListShowsEachNameAndPicksIt)
{
    TempDir dir;
    const std::wstring folder = Widen(dir.Path());
    const std::wstring omega = L"a\u03A9b.txt", alpha = L"x\u03B1y.txt";
    ASSERT_TRUE(WriteWide(folder + L"\\" + omega, "right file"));
    ASSERT_TRUE(WriteWide(folder + L"\\" + alpha, "right file"));
    ASSERT_TRUE(WriteFileBytes(dir.File("aOb.txt"), "aOb\r\n"));
    ASSERT_TRUE(WriteFileBytes(dir.File("xay.txt"), "xay\r\n"));
    struct Pair {
        std::wstring outside;     // the name with a letter the code page lacks
        std::string lookAlike;    // the name of the file beside it
        std::string reported;     // how the report shows the first one
    };
    const Pair pairs[] = {{omega, "aOb.txt", "\\a?b.txt"}, {alpha, "xay.txt", "\\x?y.txt"}};

    // The editor starts in the folder: its file dialogs show it.
    char testFolder[MAX_PATH] = "";
    ASSERT_NE(GetCurrentDirectoryA(MAX_PATH, testFolder), 0u);
    ASSERT_TRUE(SetCurrentDirectoryA(dir.Path().c_str()));
    EditorProcess editor;
    HWND frame = editor.StartShown();
    ASSERT_TRUE(SetCurrentDirectoryA(testFolder));
    ASSERT_NE(frame, nullptr);
    SetForegroundWindow(frame);
    ASSERT_TRUE(WaitFor([&] { return GetForegroundWindow() == frame; }));
    // The report of a name outside the code page came, the dialog is gone
    // and the untitled text stays.
    auto expectReported = [&](HWND dialog, const Pair &pair) {
        const std::string texts = CloseReport(editor);
        EXPECT_NE(texts.find(kCause), std::string::npos) << texts;
        EXPECT_NE(texts.find(pair.reported), std::string::npos) << texts;
        EXPECT_TRUE(WaitFor([&] { return !IsWindow(dialog); }));
        EXPECT_EQ(RequestPath(frame).text, "");
    };
    for (const Pair &pair : pairs) {
        SCOPED_TRACE(pair.lookAlike);
        std::vector<std::wstring> expected = {pair.outside, Widen(pair.lookAlike)};
        std::sort(expected.begin(), expected.end());
        std::vector<std::wstring> entries;
        std::string failure;
        HWND dialog =
            PickCompletion(editor, frame, ID_FILE_OPEN, "Öffnen", pair.outside, PickBy::Click, entries, failure);
        EXPECT_EQ(expected, entries);
        ASSERT_NE(dialog, nullptr) << failure;
        PressKey(VK_RETURN);
        expectReported(dialog, pair);
        // The same name typed whole.
        dialog = FileDialogInFront(editor, frame, ID_FILE_OPEN, "Öffnen");
        ASSERT_NE(dialog, nullptr);
        TypeUnits(pair.outside);
        PressKey(VK_RETURN);
        expectReported(dialog, pair);
        // The history, which the next dialog offers, keeps neither the
        // refused name nor its look-alike.
        for (const std::string &entry : StoredHistory()) {
            EXPECT_EQ(entry.find(pair.lookAlike), std::string::npos) << entry;
            EXPECT_EQ(entry.find(pair.reported.substr(1)), std::string::npos) << entry;
        }
    }
    for (const Pair &pair : pairs) {
        SCOPED_TRACE(pair.lookAlike);
        std::vector<std::wstring> entries;
        std::string failure;
        HWND dialog = PickCompletion(editor, frame, ID_FILE_OPEN, "Öffnen", Widen(pair.lookAlike), PickBy::Keys,
                                     entries, failure);
        ASSERT_NE(dialog, nullptr) << failure;
        PressKey(VK_RETURN);
        EXPECT_TRUE(WaitFor([&] { return RequestPath(frame).text == dir.File(pair.lookAlike); }))
            << RequestPath(frame).text;
        EXPECT_EQ(CopiedText(frame), pair.lookAlike.substr(0, 3) + "\r\n");
    }
    // "Speichern unter" the same: picked, and its question whether to
    // replace the file answered "Ja", the name is reported and no file is
    // written.
    std::vector<std::wstring> entries;
    std::string failure;
    HWND dialog =
        PickCompletion(editor, frame, ID_FILE_SAVE_AS, "Speichern unter", omega, PickBy::Keys, entries, failure);
    ASSERT_NE(dialog, nullptr) << failure;
    PressKey(VK_RETURN);
    HWND question = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (question = editor.DialogOtherThan(dialog)) != nullptr; }));
    ASSERT_NE(GetDlgItem(question, IDYES), nullptr) << DialogTexts(question);
    PostMessageA(question, WM_COMMAND, IDYES, 0);
    const std::string texts = CloseReport(editor);
    EXPECT_NE(texts.find(kCause), std::string::npos) << texts;
    EXPECT_NE(texts.find("gespeichert"), std::string::npos) << texts;
    EXPECT_NE(texts.find("\\a?b.txt"), std::string::npos) << texts;
    EXPECT_TRUE(WaitFor([&] { return !IsWindow(dialog); }));
    EXPECT_EQ(RequestPath(frame).text, dir.File("xay.txt"));
    EXPECT_EQ(ReadWide(folder + L"\\" + omega), "right file");
    std::string bytes;
    EXPECT_TRUE(ReadFileBytes(dir.File("aOb.txt"), bytes));
    EXPECT_EQ(bytes, "aOb\r\n");
    EXPECT_EQ(FileNamesIn(dir.Path()).size(), 4u);
    EXPECT_TRUE(editor.EndsByRequest(frame));
}
