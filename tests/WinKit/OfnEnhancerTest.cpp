#include "WinKit/OfnEnhancer.h"

#include "WinKit/PopupList.h"
#include "Framework/FileDialog.h"
#include "WinKit/Clipboard.h"
#include "tests/Support/DialogDriver.h"
#include "tests/Support/TestSupport.h"
#include "tests/WinKit/TestWindows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using wktest::ComboBoxItems;
using wktest::ListBoxItems;

namespace {

int g_hookInitDialogs;

UINT_PTR CALLBACK CountingHook(HWND, UINT msg, WPARAM, LPARAM)
{
    if (msg == WM_INITDIALOG)
        ++g_hookInitDialogs;
    return 0;
}

const char kHistoryKey[] = "Software\\QW\\Common\\OfnList";

std::string ClassOf(HWND hwnd)
{
    char name[32] = "";
    GetClassNameA(hwnd, name, sizeof name);
    return name;
}

// The enhancer's combo box: in place of the file-name edit 1152, or of the
// file-name combo box 1148 where the dialog shows that instead (Wine does).
HWND HistoryCombo(HWND dialog)
{
    for (int id : {OFN_FILENAME_ID, OFN_FILENAME_COMBO_ID}) {
        HWND control = GetDlgItem(dialog, id);
        if (control && ClassOf(control) == "ComboBox")
            return control;
    }
    return nullptr;
}

// Ends a dialog the test could not end otherwise, so that a failure never
// leaves it waiting.
void CancelLater(HWND dialog)
{
    PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
}

std::vector<std::string> StoredHistory()
{
    std::vector<std::string> entries;
    char data[8192];
    DWORD size = sizeof data;
    if (RegGetValueA(HKEY_CURRENT_USER, kHistoryKey, "OfnListTxt", RRF_RT_REG_MULTI_SZ, nullptr, data, &size) !=
        ERROR_SUCCESS)
        return entries;
    for (const char *p = data; p < data + size && *p; p += strlen(p) + 1)
        entries.push_back(p);
    return entries;
}

class OfnEnhancerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { Ofn_InstallHooks(nullptr); }
    void SetUp() override
    {
        RegDeleteTreeA(HKEY_CURRENT_USER, kHistoryKey);
        std::memset(&ofn, 0, sizeof ofn);
        ofn.lStructSize = sizeof ofn;
        ofn.lpstrFilter = filter;
        ofn.lpstrFile = file;
        ofn.nMaxFile = sizeof file;
        ofn.lpstrDefExt = "txt";
        ofn.lpstrInitialDir = dir.Path().c_str();
        ofn.Flags = OFN_EXPLORER | OFN_HIDEREADONLY;
        file[0] = '\0';
    }
    void TearDown() override { RegDeleteTreeA(HKEY_CURRENT_USER, kHistoryKey); }

    qwtest::TempDir dir;
    OPENFILENAMEA ofn;
    char file[MAX_PATH];
    char filter[64] = "Texte\0*.txt\0Alle\0*.*\0";
};

// The completion popup of the dialog; null when it has none.
HWND CompletionPopup(HWND dialog)
{
    for (HWND w = FindWindowExA(nullptr, nullptr, "Static", nullptr); w;
         w = FindWindowExA(nullptr, w, "Static", nullptr))
        if (GetDlgItem(w, POPUPLIST_LISTBOX_ID) && GetParent(w) == dialog)
            return w;
    return nullptr;
}

// Types into the history combo's field and waits for the completion popup
// to show `count` names; returns its list box, null when it never showed.
HWND TypeAndWaitForList(HWND dialog, const wchar_t *typed, size_t count, bool &visible)
{
    HWND edit = GetWindow(HistoryCombo(dialog), GW_CHILD);
    SetFocus(edit);
    for (const wchar_t *c = typed; *c; ++c)
        SendMessageW(edit, WM_CHAR, *c, 0);
    HWND popup = nullptr;
    qwtest::WaitFor([&] {
        popup = CompletionPopup(dialog);
        return popup && IsWindowVisible(popup) &&
               SendMessageA(GetDlgItem(popup, POPUPLIST_LISTBOX_ID), LB_GETCOUNT, 0, 0) == static_cast<LRESULT>(count);
    }, 15000);  // the completion worker lists the folder; a loaded machine is slow
    visible = popup && IsWindowVisible(popup);
    return popup ? GetDlgItem(popup, POPUPLIST_LISTBOX_ID) : nullptr;
}

std::vector<std::string> TypeAndWaitForCompletions(HWND dialog, const char *typed, size_t count, bool &visible)
{
    std::wstring wide(typed, typed + std::strlen(typed));
    HWND list = TypeAndWaitForList(dialog, wide.c_str(), count, visible);
    return list ? ListBoxItems(list) : std::vector<std::string>{};
}

// The entries of the completion list as it shows them (read in UTF-16).
std::vector<std::wstring> ShownEntries(HWND list)
{
    std::vector<std::wstring> entries;
    const LRESULT count = SendMessageW(list, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        wchar_t text[MAX_PATH] = L"";
        if (SendMessageW(list, LB_GETTEXTLEN, i, 0) < MAX_PATH)
            SendMessageW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text));
        entries.push_back(text);
    }
    return entries;
}

std::wstring WideOf(const std::string &ansi)
{
    wchar_t wide[MAX_PATH] = L"";
    MultiByteToWideChar(CP_ACP, 0, ansi.c_str(), -1, wide, MAX_PATH);
    return wide;
}

bool WriteWideNamed(const std::wstring &path)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    return file != INVALID_HANDLE_VALUE && CloseHandle(file);
}

std::wstring ComboText(HWND combo)
{
    wchar_t text[MAX_PATH] = L"";
    GetWindowTextW(combo, text, MAX_PATH);
    return text;
}

// Clicks the completion entry with the real mouse, as a user does: the
// pointer comes onto the entry, which the hover selects (`hoverKeptField`:
// the field stayed as it was meanwhile), then the button goes down and up,
// and the pointer moves on out of the list.  The name field's text once the
// list hid ("<shown>" when it never hid).
std::wstring PickByClick(HWND dialog, HWND list, int index, bool &hoverKeptField)
{
    HWND combo = HistoryCombo(dialog);
    const std::wstring before = ComboText(combo);
    RECT item = {};
    SendMessageW(list, LB_GETITEMRECT, index, reinterpret_cast<LPARAM>(&item));
    POINT point = {(item.left + item.right) / 2, (item.top + item.bottom) / 2};
    ClientToScreen(list, &point);
    qwtest::SendMouse(point, 0);
    hoverKeptField = qwtest::WaitFor([&] { return SendMessageW(list, LB_GETCURSEL, 0, 0) == index; }) &&
                     ComboText(combo) == before;
    qwtest::SendMouse(point, MOUSEEVENTF_LEFTDOWN);
    qwtest::SendMouse(point, MOUSEEVENTF_LEFTUP);
    HWND popup = GetParent(list);
    const bool hid = qwtest::WaitFor([&] { return !IsWindowVisible(popup); });
    RECT frame = {};
    GetWindowRect(dialog, &frame);
    qwtest::SendMouse({frame.left + 4, frame.top + 4}, 0);
    return hid ? ComboText(combo) : L"<shown>";
}

// A name with a letter windows-1252 lacks beside the name that the
// system's 8-bit conversion makes of it: "a<Omega>b.txt" and "aOb.txt",
// "x<alpha>y.txt" and "xay.txt".
const wchar_t kOmegaName[] = L"a\u03A9b.txt";
const wchar_t kAlphaName[] = L"x\u03B1y.txt";

} // namespace

TEST_F(OfnEnhancerTest, HistoryComboReplacesTheFileNameField)
{
    std::string earlier = dir.Path() + "\\";
    HKEY key;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyA(HKEY_CURRENT_USER, kHistoryKey, &key));
    std::string stored = "C:\\Alt\\" + std::string(1, '\0') + '\0';
    RegSetValueExA(key, "OfnListTxt", 0, REG_MULTI_SZ, reinterpret_cast<const BYTE *>(stored.data()),
                   static_cast<DWORD>(stored.size()));
    RegCloseKey(key);
    std::string chosen = dir.File("brief.txt");
    ASSERT_TRUE(qwtest::WriteFileBytes(chosen, "x"));

    std::string fieldClass;
    std::vector<std::string> history;
    bool hiddenPartner = false;
    qwtest::DialogDriver driver(qwtest::OnNextDialog([&](HWND dialog) {
        HWND combo = HistoryCombo(dialog);
        fieldClass = ClassOf(combo);
        history = ComboBoxItems(combo);
        HWND hidden = GetDlgItem(dialog, GetDlgCtrlID(combo) ^ 0x5555);
        hiddenPartner = hidden && !IsWindowVisible(hidden);
        SetWindowTextA(combo, chosen.c_str());
        PostMessageA(dialog, WM_COMMAND, IDOK, 0);
        CancelLater(dialog);
    }));
    ASSERT_TRUE(GetOpenFileNameA(&ofn));
    EXPECT_STREQ(chosen.c_str(), file);
    EXPECT_EQ("ComboBox", fieldClass);
    EXPECT_TRUE(hiddenPartner);
    EXPECT_EQ(std::vector<std::string>{"C:\\Alt\\"}, history);
    // The folder of the confirmed file went to the top.
    std::vector<std::string> expected = {earlier, "C:\\Alt\\"};
    EXPECT_EQ(expected, StoredHistory());
    // The caller's record is as it was.
    EXPECT_EQ(filter, ofn.lpstrFilter);
    EXPECT_EQ(nullptr, ofn.lpfnHook);
    EXPECT_EQ(static_cast<DWORD>(OFN_EXPLORER | OFN_HIDEREADONLY), ofn.Flags & ~OFN_READONLY);
}

// A name typed without its folder names a file of the folder the dialog
// shows: the history gets that folder, never the name, also where the
// program's current directory holds a file of the same name.
TEST_F(OfnEnhancerTest, ANameWithoutFolderPutsTheShownFolderIntoTheHistory)
{
    qwtest::TempDir other;
    char previous[MAX_PATH] = "";
    GetCurrentDirectoryA(MAX_PATH, previous);
    for (const qwtest::TempDir *folder : {&dir, &other}) {
        CreateDirectoryA(folder->File("sub").c_str(), nullptr);
        ASSERT_TRUE(qwtest::WriteFileBytes(folder->File("brief.txt"), "x"));
        ASSERT_TRUE(qwtest::WriteFileBytes(folder->File("sub\\brief.txt"), "x"));
    }
    ASSERT_TRUE(SetCurrentDirectoryA(other.Path().c_str()));
    const struct {
        const char *typed;
        std::string folder;
    } cases[] = {{"brief.txt", dir.Path() + "\\"}, {"sub\\brief.txt", dir.File("sub") + "\\"}};
    for (const auto &c : cases) {
        RegDeleteTreeA(HKEY_CURRENT_USER, kHistoryKey);
        file[0] = '\0';
        qwtest::DialogDriver driver(qwtest::OnNextDialog([&](HWND dialog) {
            SetWindowTextA(HistoryCombo(dialog), c.typed);
            PostMessageA(dialog, WM_COMMAND, IDOK, 0);
            CancelLater(dialog);
        }));
        EXPECT_TRUE(GetOpenFileNameA(&ofn)) << c.typed;
        EXPECT_EQ(std::vector<std::string>{c.folder}, StoredHistory()) << c.typed;
    }
    SetCurrentDirectoryA(previous);
}

TEST_F(OfnEnhancerTest, TypingShowsMatchingNamesOfTheFolder)
{
    for (const char *name : {"readme.txt", "Report.doc", "x.txt"})
        ASSERT_TRUE(qwtest::WriteFileBytes(dir.File(name), "x"));
    std::vector<std::string> shown;
    bool visible = false;
    int copied = 0;
    char clipboard[MAX_PATH] = "";
    qwtest::DialogDriver driver(qwtest::OnNextDialog([&](HWND dialog) {
        shown = TypeAndWaitForCompletions(dialog, "re", 2, visible);
        // The context menu's command copies the current folder.
        SendMessageA(dialog, WM_COMMAND, OFN_COPY_PATH_COMMAND, 0);
        copied = Clip_GetTextInto(clipboard, sizeof clipboard);
        CancelLater(dialog);
    }));
    EXPECT_FALSE(GetOpenFileNameA(&ofn));
    EXPECT_TRUE(visible);
    EXPECT_EQ((std::vector<std::string>{"readme.txt", "Report.doc"}), shown);
    EXPECT_GT(copied, 0);
    EXPECT_EQ(0, lstrcmpiA(dir.Path().c_str(), clipboard)) << clipboard;
    // Closing the dialog stopped the worker: nothing is left to post.
    EXPECT_EQ(0, PopupList_PendingStrings());
}

TEST_F(OfnEnhancerTest, AtMostAHundredCompletionsAndArrowKeysPickThem)
{
    for (int i = 0; i < 130; ++i) {
        char name[16];
        wsprintfA(name, "f%03d.txt", i);
        ASSERT_TRUE(qwtest::WriteFileBytes(dir.File(name), ""));
    }
    std::vector<std::string> shown;
    bool visible = false;
    std::string picked;
    qwtest::DialogDriver driver(qwtest::OnNextDialog([&](HWND dialog) {
        shown = TypeAndWaitForCompletions(dialog, "f", 100, visible);
        // Down in the field moves through the popup and takes its text.
        HWND combo = HistoryCombo(dialog);
        HWND edit = GetWindow(combo, GW_CHILD);
        SendMessageA(edit, WM_KEYDOWN, VK_DOWN, 0);
        SendMessageA(edit, WM_KEYDOWN, VK_DOWN, 0);
        char text[MAX_PATH] = "";
        GetWindowTextA(combo, text, sizeof text);
        picked = text;
        CancelLater(dialog);
    }));
    EXPECT_FALSE(GetOpenFileNameA(&ofn));
    EXPECT_TRUE(visible);
    ASSERT_EQ(100u, shown.size());
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
    EXPECT_EQ(shown[1], picked);
}

TEST_F(OfnEnhancerTest, ClassLibraryDialogsAreEnhancedToo)
{
    ASSERT_TRUE(qwtest::WriteFileBytes(dir.File("rechnung.txt"), "x"));
    ASSERT_TRUE(qwtest::WriteFileBytes(dir.File("rezept.txt"), "x"));
    CFileDialog dialog(TRUE, "txt", nullptr, OFN_HIDEREADONLY, "Texte|*.txt||");
    dialog.m_ofn.lpstrInitialDir = dir.Path().c_str();
    std::vector<std::string> shown;
    bool visible = false;
    std::string chosen = dir.File("rezept.txt");
    qwtest::DialogDriver driver(qwtest::OnNextDialog([&](HWND frame) {
        // The folder reached the worker through the dialog's notifications.
        shown = TypeAndWaitForCompletions(frame, "re", 2, visible);
        SetWindowTextA(HistoryCombo(frame), chosen.c_str());
        PostMessageA(frame, WM_COMMAND, IDOK, 0);
        CancelLater(frame);
    }));
    ASSERT_EQ(IDOK, dialog.DoModal());
    EXPECT_EQ((std::vector<std::string>{"rechnung.txt", "rezept.txt"}), shown);
    EXPECT_EQ(chosen, std::string(dialog.GetPathName().GetString()));
    EXPECT_EQ(std::vector<std::string>{dir.Path() + "\\"}, StoredHistory());
}

TEST_F(OfnEnhancerTest, SaveWithCheckBoxCaptionIsShownAsOpen)
{
    char captioned[] = "Als Kopie@Texte\0*.txt\0\0";
    ofn.lpstrFilter = captioned;
    ofn.Flags = OFN_EXPLORER | OFNX_CHECKBOXTEXT;
    std::string okText;
    qwtest::DialogDriver driver(qwtest::OnNextDialog([&](HWND dialog) {
        char text[64] = "";
        GetDlgItemTextA(dialog, IDOK, text, sizeof text);
        okText = text;
        CancelLater(dialog);
    }));
    EXPECT_FALSE(GetSaveFileNameA(&ofn));
    EXPECT_TRUE(okText == "&Speichern" || okText == "&Save") << okText;
    EXPECT_EQ(captioned, ofn.lpstrFilter);
    EXPECT_EQ(static_cast<DWORD>(OFN_EXPLORER | OFNX_CHECKBOXTEXT), ofn.Flags);
}

TEST_F(OfnEnhancerTest, NoHistoryModeLeavesTheDialogAlone)
{
    ofn.Flags |= OFNX_HISTORY_NONE;
    std::string fieldClass;
    qwtest::DialogDriver driver(qwtest::OnNextDialog([&](HWND dialog) {
        fieldClass = HistoryCombo(dialog) ? "ComboBox" : "";
        PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    }));
    EXPECT_FALSE(GetOpenFileNameA(&ofn));
    EXPECT_NE("ComboBox", fieldClass);
    EXPECT_EQ(static_cast<DWORD>(OFN_EXPLORER | OFN_HIDEREADONLY | OFNX_HISTORY_NONE), ofn.Flags);
}

TEST_F(OfnEnhancerTest, CallersHookIsCalledOnceAndTheRecordCanBeReused)
{
    g_hookInitDialogs = 0;
    ofn.Flags |= OFN_ENABLEHOOK | OFNX_HISTORY_LIST;
    ofn.lpfnHook = CountingHook;
    char list[] = "C:\\Eins\0C:\\Zwei\0";
    ofn.lpstrCustomFilter = list;
    for (int run = 0; run < 2; ++run) {
        std::vector<std::string> history;
        qwtest::DialogDriver driver(qwtest::OnNextDialog([&](HWND dialog) {
            HWND combo = HistoryCombo(dialog);
            history = ComboBoxItems(combo);
            PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
        }));
        EXPECT_FALSE(GetOpenFileNameA(&ofn));
        EXPECT_EQ((std::vector<std::string>{"C:\\Eins", "C:\\Zwei"}), history) << "run " << run;
        EXPECT_EQ(list, ofn.lpstrCustomFilter);
    }
    EXPECT_EQ(2, g_hookInitDialogs);
}

TEST_F(OfnEnhancerTest, ALongHistoryListKeepsOnlyWholeEntries)
{
    ofn.Flags |= OFNX_HISTORY_LIST;
    std::string list;
    for (char c : {'a', 'b', 'c'})
        list += "C:\\" + std::string(96, c) + '\0'; // 100 bytes each with the NUL
    list += '\0';
    ofn.lpstrCustomFilter = &list[0];
    std::vector<std::string> history;
    qwtest::DialogDriver driver(qwtest::OnNextDialog([&](HWND dialog) {
        history = ComboBoxItems(HistoryCombo(dialog));
        PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    }));
    EXPECT_FALSE(GetOpenFileNameA(&ofn));
    EXPECT_EQ((std::vector<std::string>{"C:\\" + std::string(96, 'a'), "C:\\" + std::string(96, 'b')}), history);
}

// The UTF-16 dialogs (those of the class library) show each name of the
// folder as it is, so that a name the code page lacks a letter for and its
// look-alike are two entries; picking one (by a click or by the arrow keys)
// fills in that very name.  The history is kept in the code page: a
// confirmed name with such a letter leaves it as it was.
TEST_F(OfnEnhancerTest, UnicodeCompletionShowsNamesOutsideTheCodePageAsTheyAre)
{
    const std::wstring folder = WideOf(dir.Path()) + L"\\";
    for (const wchar_t *name : {kOmegaName, L"aOb.txt", kAlphaName, L"xay.txt"})
        ASSERT_TRUE(WriteWideNamed(folder + name));
    wchar_t file[MAX_PATH] = L"";
    const std::wstring initialDir = WideOf(dir.Path());
    OPENFILENAMEW wide = {};
    wide.lStructSize = sizeof wide;
    wide.lpstrFilter = L"Alle\0*.*\0";
    wide.lpstrFile = file;
    wide.nMaxFile = MAX_PATH;
    wide.lpstrDefExt = L"txt";
    wide.lpstrInitialDir = initialDir.c_str();
    // Confirmed paths are kept unchanged: the mode that would keep the name.
    wide.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFNX_HISTORY_PATHS;

    struct Case {
        const wchar_t *typed;
        std::vector<std::wstring> names;  // sorted
    };
    const Case cases[] = {{L"a", {L"aOb.txt", kOmegaName}}, {L"x", {L"xay.txt", kAlphaName}}};
    std::vector<std::wstring> shown[2], clicked[2], keyed[2];
    bool hoverKeptField[2] = {true, true};
    bool visible[2] = {};
    qwtest::DialogDriver driver(qwtest::OnNextDialog([&](HWND dialog) {
        HWND combo = HistoryCombo(dialog);
        HWND edit = GetWindow(combo, GW_CHILD);
        for (int c = 0; c < 2; ++c) {
            // The field's text is all selected after a pick: the typed
            // letter replaces it, and the popup, hidden by the pick, shows
            // the new matches only.
            HWND list = TypeAndWaitForList(dialog, cases[c].typed, 2, visible[c]);
            if (!list)
                break;
            shown[c] = ShownEntries(list);
            std::sort(shown[c].begin(), shown[c].end());
            // Down from no selection takes the first entry, then the second.
            for (int i = 0; i < 2; ++i) {
                SendMessageA(edit, WM_KEYDOWN, VK_DOWN, 0);
                keyed[c].push_back(ComboText(combo));
            }
            // Each entry clicked, the list shown anew by typing the letter
            // again.
            for (int i = 0; i < 2 && list; ++i) {
                bool kept = false;
                clicked[c].push_back(PickByClick(dialog, list, i, kept));
                hoverKeptField[c] = hoverKeptField[c] && kept;
                if (i == 0)
                    list = TypeAndWaitForList(dialog, cases[c].typed, 2, visible[c]);
            }
        }
        // The name outside the code page confirmed.
        SetWindowTextW(combo, kOmegaName);
        PostMessageA(dialog, WM_COMMAND, IDOK, 0);
        CancelLater(dialog);
    }));
    ASSERT_TRUE(GetOpenFileNameW(&wide));
    EXPECT_EQ(folder + kOmegaName, file);
    for (int c = 0; c < 2; ++c) {
        SCOPED_TRACE(c);
        EXPECT_TRUE(visible[c]);
        EXPECT_EQ(cases[c].names, shown[c]);
        std::vector<std::wstring> picks = clicked[c];
        std::sort(picks.begin(), picks.end());
        EXPECT_EQ(cases[c].names, picks);
        EXPECT_EQ(clicked[c], keyed[c]);
        EXPECT_TRUE(hoverKeptField[c]);
    }
    // Neither the name nor its look-alike, nor its path, went to the history.
    EXPECT_EQ(std::vector<std::string>{}, StoredHistory());
}

// An 8-bit dialog cannot take a name the code page lacks a letter for: its
// completion list offers the look-alike's own name once, never a second
// entry for the other name.
TEST_F(OfnEnhancerTest, EightBitCompletionOffersOnlyNamesOfTheCodePage)
{
    const std::wstring folder = WideOf(dir.Path()) + L"\\";
    for (const wchar_t *name : {kOmegaName, L"aOb.txt"})
        ASSERT_TRUE(WriteWideNamed(folder + name));
    std::vector<std::string> shown;
    bool visible = false;
    qwtest::DialogDriver driver(qwtest::OnNextDialog([&](HWND dialog) {
        shown = TypeAndWaitForCompletions(dialog, "a", 1, visible);
        // Whatever the worker posted has reached the list.
        qwtest::WaitFor([] { return PopupList_PendingStrings() == 0; });
        if (HWND popup = CompletionPopup(dialog))
            shown = ListBoxItems(GetDlgItem(popup, POPUPLIST_LISTBOX_ID));
        CancelLater(dialog);
    }));
    EXPECT_FALSE(GetOpenFileNameA(&ofn));
    EXPECT_TRUE(visible);
    EXPECT_EQ(std::vector<std::string>{"aOb.txt"}, shown);
}
