// Finding and replacing in the running editor with the keys its menu
// names: Shift+F3 (and Strg+F in the view) opens "Text suchen", F3 finds
// again, Strg+F3 finds the word at the caret, Strg+H opens "Ändern", whose
// "&Alles ändern" replaces every hit as one undo step; typed characters are
// searched for and put in as typed.
#include "tests/e2e/EditorProcess.h"
#include "tests/e2e/KeyInput.h"

#include "Editor/View/TextView.h"
#include "Editor/resource.h"
#include "Framework/AfxRes.h"

#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace qwtest;

namespace {

// The text of a command in the editor's main menu (resource 128); the
// running editor draws its menu items itself and keeps no texts in them.
std::string MenuText(UINT id)
{
    const std::string exe = BinDir() + "\\Editor.exe";
    HMODULE module = LoadLibraryExA(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    HMENU menu = module ? LoadMenuA(module, MAKEINTRESOURCEA(IDR_MAINFRAME)) : nullptr;
    char text[128] = "";
    if (menu)
        GetMenuStringA(menu, id, text, sizeof(text), MF_BYCOMMAND);
    if (menu)
        DestroyMenu(menu);
    if (module)
        FreeLibrary(module);
    return text;
}

// The caret of the view as column | line << 16.
LRESULT Caret(HWND view)
{
    return SendWithin(view, WM_VIEW_REQUEST, VIEWREQ_GETCURSOR, 0);
}

// The anchor of the view's selection, as the caret.
LRESULT Anchor(HWND view)
{
    return SendWithin(view, WM_VIEW_REQUEST, VIEWREQ_GETANCHOR, 0);
}

// Opens "Ändern" with Strg+H in the editor's foreground window and types
// the search text and, after Tab, the replacement as a user types them;
// the dialog, null when a step failed.
HWND OpenReplaceTyped(EditorProcess &editor, HWND frame, const std::wstring &search,
                      const std::wstring &replacement)
{
    SetForegroundWindow(frame);
    if (!WaitFor([&] { return GetForegroundWindow() == frame; }))
        return nullptr;
    PressChord(VK_CONTROL, 'H');
    HWND replace = editor.WaitForDialog("Ändern");
    if (!replace || !WaitFor([&] { return GetForegroundWindow() == replace; }))
        return nullptr;
    HWND searchField = GetDlgItem(replace, IDC_FIND_TEXT), replacementField = GetDlgItem(replace, IDC_REPLACE_TEXT);
    if (!WaitFor([&] { return IsChild(searchField, FocusOf(replace)); }))
        return nullptr;
    SendWithin(searchField, CB_SETEDITSEL, 0, MAKELPARAM(0, -1));
    TypeUnits(search);
    PressKey(VK_TAB);
    if (!WaitFor([&] { return IsChild(replacementField, FocusOf(replace)); }))
        return nullptr;
    TypeUnits(replacement);
    EXPECT_TRUE(WaitFor([&] { return FieldText(replace, IDC_REPLACE_TEXT) == replacement; }))
        << "the replacement holds a look-alike";
    EXPECT_EQ(search, FieldText(replace, IDC_FIND_TEXT)) << "the search text holds a look-alike";
    return replace;
}

// Types the search text and the replacement into "Ändern" and lets "&Alles
// ändern" replace every hit of the whole text; the count its box tells, -1
// when a step failed.
int ReplaceAllTyped(EditorProcess &editor, HWND frame, const std::wstring &search, const std::wstring &replacement)
{
    HWND replace = OpenReplaceTyped(editor, frame, search, replacement);
    if (!replace)
        return -1;
    SendWithin(GetDlgItem(replace, IDC_FIND_WHOLE_TEXT), BM_SETCHECK, BST_CHECKED, 0);
    PostMessageA(replace, WM_COMMAND, IDC_FIND_NEXT, 0);
    HWND done = editor.WaitForDialog("Editor");
    if (!done)
        return -1;
    int count = -1;
    const std::string told = DialogTexts(done);
    const size_t at = told.find("Es wurden  ");
    if (at != std::string::npos)
        count = atoi(told.c_str() + at + strlen("Es wurden  "));
    PostMessageA(done, WM_COMMAND, IDOK, 0);
    PostMessageA(replace, WM_COMMAND, IDCANCEL, 0);
    return WaitFor([&] { return !IsWindow(done) && !IsWindow(replace); }) ? count : -1;
}

// Puts the search text and the replacement into the open "Ändern" dialog
// and lets "&Alles ändern" replace every hit of the whole text; the box that
// tells the count, null when none came.
HWND ReplaceAllSet(EditorProcess &editor, HWND replace, const char *search, const char *replacement)
{
    SetDlgItemTextA(replace, IDC_FIND_TEXT, search);
    SetDlgItemTextA(replace, IDC_REPLACE_TEXT, replacement);
    SendWithin(GetDlgItem(replace, IDC_FIND_WHOLE_TEXT), BM_SETCHECK, BST_CHECKED, 0);
    PostMessageA(replace, WM_COMMAND, IDC_FIND_NEXT, 0);
    return editor.WaitForDialog("Editor");
}

} // namespace

TEST(Search, MenuKeysFindAndReplaceInTheRunningEditor)
{
    TempDir dir;
    const std::string path = dir.File("search.txt");
    const std::string original = "alpha beta\r\nbeta alpha\r\n";
    ASSERT_TRUE(WriteFileBytes(path, original));
    EditorProcess editor;
    HWND frame = editor.StartShown("\"" + path + "\"");
    ASSERT_NE(frame, nullptr);
    HWND view = GetDlgItem(frame, AFX_IDW_PANE_FIRST);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ("&Suchen\tShift+F3", MenuText(ID_EDIT_FIND));
    EXPECT_EQ("Suche Wor&t\tStrg+F3", MenuText(ID_EDIT_FIND_WORD));
    EXPECT_EQ("&Weitersuchen\tF3", MenuText(ID_EDIT_FIND_NEXT));
    EXPECT_EQ("Erset&zen\tStrg+H", MenuText(ID_EDIT_REPLACE));
    EXPECT_EQ("&Einstellungen", MenuText(ID_VIEW_OPTIONS));
    SetForegroundWindow(frame);
    ASSERT_TRUE(WaitFor([&] { return GetForegroundWindow() == frame; }));

    // Strg+F3: the word at the caret, found again further on.
    PressChord(VK_CONTROL, VK_F3);
    EXPECT_TRUE(WaitFor([&] { return Caret(view) == MAKELONG(5, 1); }));

    // Shift+F3: the find dialog; OK finds from the caret.
    SendWithin(view, WM_VIEW_REQUEST, VIEWREQ_MOVECURSOR, 0);
    PressChord(VK_SHIFT, VK_F3);
    HWND find = editor.WaitForDialog("Text suchen");
    ASSERT_NE(find, nullptr);
    SetDlgItemTextA(find, IDC_FIND_TEXT, "beta");
    PostMessageA(find, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(find); }));
    EXPECT_EQ(MAKELONG(6, 0), Caret(view));

    // Strg+F in the view opens the same dialog.
    SetForegroundWindow(frame);
    PressChord(VK_CONTROL, 'F');
    find = editor.WaitForDialog("Text suchen");
    ASSERT_NE(find, nullptr);
    PostMessageA(find, WM_COMMAND, IDCANCEL, 0);
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(find); }));
    EXPECT_EQ(MAKELONG(6, 0), Caret(view));

    // F3: the next hit.
    SetForegroundWindow(frame);
    PressKey(VK_F3);
    EXPECT_TRUE(WaitFor([&] { return Caret(view) == MAKELONG(0, 1); }));

    // Strg+H: every hit of the whole text at once.
    PressChord(VK_CONTROL, 'H');
    HWND replace = editor.WaitForDialog("Ändern");
    ASSERT_NE(replace, nullptr);
    HWND done = ReplaceAllSet(editor, replace, "beta", "delta");
    ASSERT_NE(done, nullptr);
    EXPECT_NE(std::string::npos, DialogTexts(done).find("Es wurden  2  Änderung(en) durchgeführt !"));
    PostMessageA(done, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(done); }));
    EXPECT_TRUE(IsWindowVisible(replace));
    PostMessageA(replace, WM_COMMAND, IDCANCEL, 0);
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(replace); }));
    EXPECT_EQ("alpha delta\r\ndelta alpha\r\n", SaveOver(frame, path));

    SendWithin(frame, WM_COMMAND, ID_EDIT_UNDO, 0);
    EXPECT_EQ(original, SaveOver(frame, path));
    EXPECT_TRUE(editor.EndsByRequest(frame));
}

// "Alles ändern" in 2 MB of one line: 100,000 matches replaced, as one
// undo step that gives the text back byte for byte, and redone the same.
TEST(Search, ReplaceAllInALongLineIsOneUndoStep)
{
    std::string original = "[", replaced = "[";
    char record[32];
    for (int n = 0; n < 100000; ++n) {
        snprintf(record, sizeof record, "{\"n\":%05d,\"v\":\"x\"},", n);
        original += record;
        snprintf(record, sizeof record, "{\"n\":%05d,\"value\":\"x\"},", n);
        replaced += record;
    }
    original += "]\r\n";
    replaced += "]\r\n";
    TempDir dir;
    const std::string path = dir.File("records.json");
    ASSERT_TRUE(WriteFileBytes(path, original));
    EditorProcess editor;
    HWND frame = editor.StartShown("\"" + path + "\"");
    ASSERT_NE(frame, nullptr);

    PostMessageA(frame, WM_COMMAND, ID_EDIT_REPLACE, 0);
    HWND replace = editor.WaitForDialog("Ändern");
    ASSERT_NE(replace, nullptr);
    HWND done = ReplaceAllSet(editor, replace, "\"v\"", "\"value\"");
    ASSERT_NE(done, nullptr) << "no end of the run";
    EXPECT_NE(std::string::npos, DialogTexts(done).find("Es wurden  100000  Änderung(en) durchgeführt !"))
        << DialogTexts(done);
    PostMessageA(done, WM_COMMAND, IDOK, 0);
    PostMessageA(replace, WM_COMMAND, IDCANCEL, 0);
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(done) && !IsWindow(replace); }));

    // (no diff of 2 MB on failure)
    EXPECT_TRUE(replaced == SaveOver(frame, path));
    SendWithin(frame, WM_COMMAND, ID_EDIT_UNDO, 0);
    EXPECT_TRUE(original == SaveOver(frame, path));
    SendWithin(frame, WM_COMMAND, ID_EDIT_REDO, 0);
    EXPECT_TRUE(replaced == SaveOver(frame, path));
    EXPECT_TRUE(editor.EndsByRequest(frame));
}

TEST(Search, OptionsDialogOpensFromItsMenuItem)
{
    EditorProcess editor;
    HWND frame = editor.StartShown();
    ASSERT_NE(frame, nullptr);
    PostMessageA(frame, WM_COMMAND, ID_VIEW_OPTIONS, 0);
    HWND options = editor.WaitForDialog("Konfiguration");
    ASSERT_NE(options, nullptr);
    char width[16] = "";
    GetDlgItemTextA(options, IDC_OPTIONS_TAB_WIDTH, width, sizeof(width));
    EXPECT_STRNE("", width);
    PostMessageA(options, WM_COMMAND, IDCANCEL, 0);
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(options); }));
    EXPECT_TRUE(editor.EndsByRequest(frame));
}

// The question "Text ändern ?" answered with Return ("Ja") or Escape
// ("Abbrechen") gives the keys back to the text: what is typed next lands
// in it, and Ctrl+S saves it.
TEST(Search, AfterTheReplaceQuestionTheKeysGoToTheText)
{
    const struct {
        const char *name;
        WORD answer;
        const char *saved;
    } cases[] = {
        {"Ja", VK_RETURN, "eins ZWOk21x drei\r\n"},
        {"Abbrechen", VK_ESCAPE, "eins k21x drei\r\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = dir.File("zwei.txt");
        ASSERT_TRUE(WriteFileBytes(path, "eins zwei drei\r\n"));
        EditorProcess editor;
        HWND frame = editor.StartShown("\"" + path + "\"");
        ASSERT_NE(frame, nullptr);
        SetForegroundWindow(frame);
        ASSERT_TRUE(WaitFor([&] { return GetForegroundWindow() == frame; }));

        PressChord(VK_CONTROL, 'H');
        HWND replace = editor.WaitForDialog("Ändern");
        ASSERT_NE(replace, nullptr);
        SetDlgItemTextA(replace, IDC_FIND_TEXT, "zwei");
        SetDlgItemTextA(replace, IDC_REPLACE_TEXT, "ZWO");
        ASSERT_TRUE(WaitFor([&] { return GetForegroundWindow() == replace; }));
        PressKey(VK_RETURN);
        HWND question = editor.WaitForDialog("Text ändern ?");
        ASSERT_NE(question, nullptr);
        ASSERT_TRUE(WaitFor([&] { return GetForegroundWindow() == question; }));
        PressKey(c.answer);
        ASSERT_TRUE(WaitFor([&] { return !IsWindow(question) && !IsWindow(replace); }));

        const FileStamp written = FileStampOf(path);
        TypeUnits(L"k21x");
        PressChord(VK_CONTROL, 'S');
        std::string bytes;
        EXPECT_TRUE(WaitForSave(path, written, c.saved, bytes)) << ::testing::PrintToString(bytes);
        EXPECT_TRUE(editor.EndsByRequest(frame));
    }
}

// OK of "Ändern" with the scope "Auswahl" (a selection over lines, made
// with Shift and the arrows from top to bottom and from bottom to top),
// each question answered "Ja" with Return, replaces every match inside the
// selection and none outside it while the replacements change its length;
// Strg+Z, once a replacement, gives back the first text.
TEST(Search, ReplaceWithQuestionsKeepsToTheSelection)
{
    const struct {
        const char *text;
        int selectedColumns; // of the second line, selected from the text's start
        const wchar_t *search;
        const wchar_t *replacement;
        int questions;
        const char *replaced;
    } cases[] = {
        // Shorter: the match behind the selection must not slide into it.
        {"q\r\naa aa aaaa aa\r\n", 8, L"aa", L"a", 3, "q\r\na a aaa aa\r\n"},
        // Longer: the matches at the selection's end must still be asked.
        {"x a\r\na a aa\r\n", 5, L"a", L"bbbb", 4, "x bbbb\r\nbbbb bbbb bbbba\r\n"},
    };
    for (const auto &c : cases) {
        for (bool upwards : {false, true}) {
            SCOPED_TRACE(c.text + std::string(upwards ? ", selected upwards" : ", selected downwards"));
            TempDir dir;
            const std::string path = dir.File("auswahl.txt");
            ASSERT_TRUE(WriteFileBytes(path, c.text));
            EditorProcess editor;
            HWND frame = editor.StartShown("\"" + path + "\"");
            ASSERT_NE(frame, nullptr);
            SetForegroundWindow(frame);
            ASSERT_TRUE(WaitFor([&] { return GetForegroundWindow() == frame; }));
            HWND view = GetDlgItem(frame, AFX_IDW_PANE_FIRST);
            ASSERT_NE(view, nullptr);
            PressChord(VK_CONTROL, VK_HOME);
            const LRESULT selectionEnd = MAKELONG(c.selectedColumns, 1);
            if (upwards) {
                PressKey(VK_DOWN);
                for (int i = 0; i < c.selectedColumns; ++i)
                    PressKey(VK_RIGHT);
                for (int i = 0; i < c.selectedColumns; ++i)
                    PressChord(VK_SHIFT, VK_LEFT);
                PressChord(VK_SHIFT, VK_UP);
                ASSERT_TRUE(WaitFor([&] { return Caret(view) == 0 && Anchor(view) == selectionEnd; }));
            } else {
                PressChord(VK_SHIFT, VK_DOWN);
                for (int i = 0; i < c.selectedColumns; ++i)
                    PressChord(VK_SHIFT, VK_RIGHT);
                ASSERT_TRUE(WaitFor([&] { return Caret(view) == selectionEnd && Anchor(view) == 0; }));
            }

            HWND replace = OpenReplaceTyped(editor, frame, c.search, c.replacement);
            ASSERT_NE(replace, nullptr);
            EXPECT_EQ(BST_CHECKED, SendWithin(GetDlgItem(replace, IDC_REPLACE_SELECTION), BM_GETCHECK, 0, 0));
            // Forwards, as plain text, whatever runs before left in the settings.
            for (int id : {IDC_FIND_IGNORE_CASE, IDC_FIND_WHOLE_TEXT, IDC_FIND_WHOLE_WORDS, IDC_FIND_PATTERNS,
                           IDC_FIND_BACKWARDS})
                SendWithin(GetDlgItem(replace, id), BM_SETCHECK, BST_UNCHECKED, 0);
            SendWithin(GetDlgItem(replace, IDC_FIND_FORWARDS), BM_SETCHECK, BST_CHECKED, 0);
            PressKey(VK_RETURN);
            int questions = 0;
            for (;;) {
                HWND question = nullptr;
                ASSERT_TRUE(WaitFor([&] {
                    return (question = editor.DialogOtherThan(replace)) != nullptr || !IsWindow(replace);
                }));
                if (!question)
                    break;
                ASSERT_NE(std::string::npos, DialogTexts(question).find("Text wurde gefunden, jetzt ändern ?"))
                    << DialogTexts(question);
                ASSERT_TRUE(WaitFor([&] { return GetForegroundWindow() == question; }));
                PressKey(VK_RETURN);
                ASSERT_TRUE(WaitFor([&] { return !IsWindow(question); }));
                ASSERT_LE(++questions, c.questions + 1) << "asked about matches outside the selection";
            }
            EXPECT_EQ(c.questions, questions);

            FileStamp written = FileStampOf(path);
            PressChord(VK_CONTROL, 'S');
            std::string bytes;
            EXPECT_TRUE(WaitForSave(path, written, c.replaced, bytes)) << ::testing::PrintToString(bytes);
            written = FileStampOf(path);
            for (int i = 0; i < questions; ++i)
                PressChord(VK_CONTROL, 'Z');
            PressChord(VK_CONTROL, 'S');
            EXPECT_TRUE(WaitForSave(path, written, c.text, bytes)) << ::testing::PrintToString(bytes);
            EXPECT_TRUE(editor.EndsByRequest(frame));
        }
    }
}

// Characters typed into "Ändern" that the 8-bit code page lacks are
// searched for as typed, not as their look-alikes, and the replacement
// keeps its own.
TEST(Search, TypedCharactersAreSearchedAndReplacedAsTyped)
{
    TempDir dir;
    const std::string path = dir.File("griechisch.txt");
    const std::string mark = "\xEF\xBB\xBF";
    ASSERT_TRUE(WriteFileBytes(path, mark + "a\xCE\xB1 L\xC5\x81\r\n")); // "aα LŁ"
    EditorProcess editor;
    HWND frame = editor.StartShown("\"" + path + "\"");
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(1, ReplaceAllTyped(editor, frame, L"\u03B1", L"\u0141"));
    EXPECT_EQ(mark + "a\xC5\x81 L\xC5\x81\r\n", SaveOver(frame, path));
    EXPECT_TRUE(editor.EndsByRequest(frame));
}

namespace {

// Keeps the first shown combo box list of the enumerated windows in *found.
BOOL CALLBACK FindShownDropList(HWND window, LPARAM found)
{
    char name[16] = "";
    GetClassNameA(window, name, sizeof name);
    if (lstrcmpiA(name, "ComboLBox") != 0 || !IsWindowVisible(window))
        return TRUE;
    *reinterpret_cast<HWND *>(found) = window;
    return FALSE;
}

// The drop-down list of a combo box of the dialog while it shows (a window
// of its own on the dialog's thread); null while none shows.
HWND ShownDropList(HWND dialog)
{
    HWND shown = nullptr;
    EnumThreadWindows(GetWindowThreadProcessId(dialog, nullptr), FindShownDropList,
                      reinterpret_cast<LPARAM>(&shown));
    return shown;
}

// The number of whole rows the shown list has room for.
int ShownRows(HWND list)
{
    const LRESULT rowHeight = SendWithin(list, LB_GETITEMHEIGHT, 0, 0);
    RECT client = {};
    GetClientRect(list, &client);
    return rowHeight > 0 ? client.bottom / (int)rowHeight : 0;
}

// Presses and lets go the left mouse button at a point of the screen.
void ClickAt(POINT point)
{
    SendMouse(point, 0);
    SendMouse(point, MOUSEEVENTF_LEFTDOWN);
    SendMouse(point, MOUSEEVENTF_LEFTUP);
}

// The entries of a combo box's list as UTF-16.
std::vector<std::wstring> ListEntries(HWND combo)
{
    std::vector<std::wstring> entries;
    const LRESULT count = SendWithin(combo, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        wchar_t text[300] = L"";
        DWORD_PTR length = 0;
        if (SendWithin(combo, CB_GETLBTEXTLEN, (WPARAM)i, 0) >= 300 ||
            !SendMessageTimeoutW(combo, CB_GETLBTEXT, (WPARAM)i, (LPARAM)text, SMTO_NORMAL, kEventWaitMs, &length))
            break;
        entries.push_back(text);
    }
    return entries;
}

// Opens "Text suchen" with Strg+F in the editor's foreground window.
HWND OpenFind(EditorProcess &editor, HWND frame)
{
    SetForegroundWindow(frame);
    if (!WaitFor([&] { return GetForegroundWindow() == frame; }))
        return nullptr;
    PressChord(VK_CONTROL, 'F');
    HWND find = editor.WaitForDialog("Text suchen");
    return find && WaitFor([&] { return GetForegroundWindow() == find; }) ? find : nullptr;
}

} // namespace

// After two searches a click on the arrow of the search field drops its
// history down with a row for each entry, a click on a row puts that entry
// into the field, and Alt+Down drops the list down as well.
TEST(Search, HistoryListDropsDownWithItsRowsAndTakesAClickedOne)
{
    TempDir dir;
    const std::string path = dir.File("verlauf.txt");
    ASSERT_TRUE(WriteFileBytes(path, "abc def abc def\r\n"));
    EditorProcess editor;
    HWND frame = editor.StartShown("\"" + path + "\"");
    ASSERT_NE(frame, nullptr);
    for (const wchar_t *text : {L"def", L"abc"}) {
        HWND find = OpenFind(editor, frame);
        ASSERT_NE(find, nullptr);
        SendWithin(GetDlgItem(find, IDC_FIND_TEXT), CB_SETEDITSEL, 0, MAKELPARAM(0, -1));
        TypeUnits(text);
        PressKey(VK_RETURN);
        ASSERT_TRUE(WaitFor([&] { return !IsWindow(find); })) << "not found";
    }
    HWND find = OpenFind(editor, frame);
    ASSERT_NE(find, nullptr);
    HWND combo = GetDlgItem(find, IDC_FIND_TEXT);
    ASSERT_GE(SendWithin(combo, CB_GETCOUNT, 0, 0), 2);
    const std::vector<std::wstring> entries = ListEntries(combo);
    ASSERT_GE(entries.size(), 2u);
    EXPECT_EQ(L"abc", entries[0]);
    EXPECT_EQ(L"def", entries[1]);

    // The arrow is the combo's right end.
    RECT field = {};
    GetWindowRect(combo, &field);
    const int arrowWidth = GetSystemMetrics(SM_CXVSCROLL);
    ClickAt(POINT{field.right - 2 - arrowWidth / 2, (field.top + field.bottom) / 2});
    HWND list = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (list = ShownDropList(find)) != nullptr; })) << "no list dropped down";
    EXPECT_GE(ShownRows(list), 2) << "the list shows no room for its rows";
    RECT rows = {};
    GetWindowRect(list, &rows);
    const int rowHeight = (int)SendWithin(list, LB_GETITEMHEIGHT, 0, 0);
    ASSERT_GT(rowHeight, 0);
    // The second row ("def"), inside the list's border.
    ClickAt(POINT{(rows.left + rows.right) / 2, rows.top + 1 + rowHeight + rowHeight / 2});
    EXPECT_TRUE(WaitFor([&] { return !ShownDropList(find); }));
    EXPECT_TRUE(WaitFor([&] { return FieldText(find, IDC_FIND_TEXT) == L"def"; }))
        << "the field holds " << ::testing::PrintToString(FieldText(find, IDC_FIND_TEXT));

    // Alt+Down drops it down from the keyboard, Down and Enter take a row.
    ASSERT_TRUE(WaitFor([&] { return IsChild(combo, FocusOf(find)); }));
    PressChord(VK_MENU, VK_DOWN);
    ASSERT_TRUE(WaitFor([&] { return (list = ShownDropList(find)) != nullptr; })) << "Alt+Down dropped nothing";
    EXPECT_GE(ShownRows(list), 2);
    PressKey(VK_UP);
    PressKey(VK_RETURN);
    EXPECT_TRUE(WaitFor([&] { return !ShownDropList(find); }));
    EXPECT_TRUE(WaitFor([&] { return FieldText(find, IDC_FIND_TEXT) == L"abc"; }))
        << "the field holds " << ::testing::PrintToString(FieldText(find, IDC_FIND_TEXT));
    ASSERT_TRUE(IsWindow(find)) << "Enter on the dropped list ended the dialog";

    // A history longer than the list's rows scrolls.
    for (int i = 0; i < 30; ++i)
        SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>((L"entry" + std::to_wstring(i)).c_str()));
    PressChord(VK_MENU, VK_DOWN);
    ASSERT_TRUE(WaitFor([&] { return (list = ShownDropList(find)) != nullptr; })) << "Alt+Down dropped nothing";
    EXPECT_LT(ShownRows(list), SendWithin(combo, CB_GETCOUNT, 0, 0));
    EXPECT_TRUE(GetWindowLongPtrW(list, GWL_STYLE) & WS_VSCROLL) << "the list shows no scroll bar";
    PressKey(VK_ESCAPE);
    EXPECT_TRUE(WaitFor([&] { return !ShownDropList(find); }));
    ASSERT_TRUE(IsWindow(find)) << "Escape on the dropped list ended the dialog";

    PostMessageA(find, WM_COMMAND, IDCANCEL, 0);
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(find); }));
    EXPECT_TRUE(editor.EndsByRequest(frame));
}

// A search text with characters the 8-bit code page lacks comes back from
// the find history as it was typed, in this run and in the next one (the
// history is stored when the editor ends), never as a look-alike.
TEST(Search, HistoryGivesBackWhatWasTyped)
{
    TempDir dir;
    const std::string path = dir.File("namen.txt");
    const std::string mark = "\xEF\xBB\xBF";
    ASSERT_TRUE(WriteFileBytes(path, mark + "\xC5\x81ukasz \xCE\xB1\xCE\xB2\xCE\xB3\r\n")); // "Łukasz αβγ"
    const std::wstring lukasz = L"\u0141ukasz", greek = L"\u03B1\u03B2\u03B3";
    // Opens "Text suchen" and checks its history's entries.
    auto expectTyped = [&](EditorProcess &editor, HWND frame, const char *when) {
        SCOPED_TRACE(when);
        HWND find = OpenFind(editor, frame);
        ASSERT_NE(find, nullptr);
        const std::vector<std::wstring> entries = ListEntries(GetDlgItem(find, IDC_FIND_TEXT));
        for (const std::wstring &typed : {lukasz, greek})
            EXPECT_NE(entries.end(), std::find(entries.begin(), entries.end(), typed)) << "not kept as typed";
        for (const std::wstring &entry : entries)
            EXPECT_TRUE(entry == lukasz || entry == greek ||
                        (entry.find(L"ukasz") == std::wstring::npos && entry != L"\u00FF\u00FF\u00FF" &&
                         entry != L"???"))
                << "a look-alike: " << ::testing::PrintToString(entry);
        PostMessageA(find, WM_COMMAND, IDCANCEL, 0);
        ASSERT_TRUE(WaitFor([&] { return !IsWindow(find); }));
    };
    {
        EditorProcess editor;
        HWND frame = editor.StartShown("\"" + path + "\"");
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(1, ReplaceAllTyped(editor, frame, lukasz, greek));
        expectTyped(editor, frame, "in the same run");
        EXPECT_TRUE(editor.EndsGivingUpTheChanges(frame));
    }
    EditorProcess editor;
    HWND frame = editor.StartShown();
    ASSERT_NE(frame, nullptr);
    expectTyped(editor, frame, "after a restart");
    EXPECT_TRUE(editor.EndsByRequest(frame));
}
