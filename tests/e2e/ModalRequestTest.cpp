// Another program's requests reach the editor while one of its modal
// dialogs is open: the editor answers them, and the dialog stays above the
// main window, in front and working, as the user left it; a dialog of the
// text that a request replaces closes.
#include "tests/e2e/EditorProcess.h"
#include "tests/e2e/KeyInput.h"
#include "tests/e2e/MenuInput.h"

#include "Editor/App/InstanceRequest.h"
#include "Editor/View/AnsiView.h"
#include "Editor/resource.h"
#include "Framework/AfxRes.h"

#include "tests/Editor/Spell/DictionaryRegistry.h"
#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace qwtest;

namespace {

LRESULT Cell(int column, int line) { return column + line * 65536; }

struct DialogKey {
    WORD modifier;
    WORD key;
    const char *title;
};

// Starts the editor on the file as the foreground window; its frame and
// its view.
bool StartInFront(EditorProcess &editor, const std::string &path, HWND &frame, HWND &view)
{
    frame = editor.StartInFront("\"" + path + "\"");
    view = frame ? GetDlgItem(frame, AFX_IDW_PANE_FIRST) : nullptr;
    return view != nullptr;
}

// Ctrl+H, the texts, OK: the replace dialog and its first question
// "Text ändern ?".
bool StartReplaceRun(EditorProcess &editor, const char *find, const char *replacement, HWND &replace,
                     HWND &question)
{
    PressChord(VK_CONTROL, 'H');
    replace = editor.WaitForDialog("Ändern");
    if (!replace)
        return false;
    SetDlgItemTextA(replace, IDC_FIND_TEXT, find);
    SetDlgItemTextA(replace, IDC_REPLACE_TEXT, replacement);
    PostMessageA(replace, WM_COMMAND, IDOK, 0);
    question = editor.WaitForDialog("Text ändern ?");
    return question != nullptr;
}

} // namespace

TEST(ModalRequest, OpenRequestLeavesTheOpenDialogInFrontAndWorking)
{
    const DialogKey dialogs[] = {
        {VK_CONTROL, 'H', "Ändern"},      // replace
        {VK_SHIFT, VK_F3, "Text suchen"}, // find
    };
    for (const DialogKey &each : dialogs) {
        SCOPED_TRACE(each.title);
        TempDir dir;
        const std::string one = dir.File("one.txt"), two = dir.File("two.txt");
        ASSERT_TRUE(WriteFileBytes(one, "one\r\n"));
        ASSERT_TRUE(WriteFileBytes(two, "zero\r\none\r\ntwo\r\n"));
        EditorProcess editor;
        HWND frame = nullptr, view = nullptr;
        ASSERT_TRUE(StartInFront(editor, one, frame, view));

        PressChord(each.modifier, each.key);
        HWND dialog = editor.WaitForDialog(each.title);
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(WaitFor([&] { return GetForegroundWindow() == dialog; }));

        // Another program opens a file at a line, as a compiler's error list
        // does: the file is loaded under the dialog, the caret moved.
        const std::string name = two + '\0';
        EXPECT_EQ(1, SendCopyData(frame, COPYDATA_OPEN_FILE, name.data(), static_cast<DWORD>(name.size())));
        SendWithin(frame, WM_VIEW_REQUEST, VIEWREQ_MOVECURSOR, Cell(0, 2));
        EXPECT_EQ(two, RequestPath(frame).text);
        EXPECT_EQ(Cell(0, 2), SendWithin(view, WM_VIEW_REQUEST, VIEWREQ_GETCURSOR, 0));

        // The dialog is still what the user sees and types into.  The frame
        // is raised with the dialog above it; the system may report the
        // frame's raise before the dialog's, so the order is waited for.
        EXPECT_TRUE(WaitFor([&] { return StandsAbove(dialog, frame); })) << editor.Report();
        EXPECT_TRUE(WaitFor([&] { return GetForegroundWindow() == dialog; }));
        PressKey(VK_ESCAPE);
        ASSERT_TRUE(WaitFor([&] { return !IsWindow(dialog); })) << "Escape did not reach the dialog";

        // Closed, it leaves the keys to the view.
        EXPECT_TRUE(WaitFor([&] { return GetForegroundWindow() == frame; }));
        EXPECT_TRUE(KeyReachesView(view));
        EXPECT_EQ("zero\r\none\r\nqtwo\r\n", SaveOver(frame, two));
        EXPECT_TRUE(editor.EndsByRequest(frame));
    }
}

// The replace dialog stays open across a request: the selection its scope
// "Auswahl" stands for went with the old text, and its place in the new
// text is not replaced.
TEST(ModalRequest, ReplaceInTheSelectionAfterAnOpenRequestLeavesTheNewTextAlone)
{
    TempDir dir;
    const std::string one = dir.File("one.txt"), two = dir.File("two.txt");
    ASSERT_TRUE(WriteFileBytes(one, "x\r\nx\r\nx\r\nx\r\n"));
    ASSERT_TRUE(WriteFileBytes(two, "x x\r\nx x\r\nx x\r\n"));
    EditorProcess editor;
    HWND frame = nullptr, view = nullptr;
    ASSERT_TRUE(StartInFront(editor, one, frame, view));

    // Lines 1 and 2 selected, Ctrl+H: the replace dialog takes them as
    // its scope.
    SendWithin(view, WM_VIEW_REQUEST, VIEWREQ_MOVECURSOR, Cell(0, 1));
    SendWithin(view, WM_VIEW_REQUEST, VIEWREQ_SELECTTO, Cell(0, 3));
    PressChord(VK_CONTROL, 'H');
    HWND replace = editor.WaitForDialog("Ändern");
    ASSERT_NE(replace, nullptr);
    ASSERT_EQ(BST_CHECKED, SendWithin(GetDlgItem(replace, IDC_REPLACE_SELECTION), BM_GETCHECK, 0, 0));

    const std::string name = two + '\0';
    EXPECT_EQ(1, SendCopyData(frame, COPYDATA_OPEN_FILE, name.data(), static_cast<DWORD>(name.size())));
    SetDlgItemTextA(replace, IDC_FIND_TEXT, "x");
    SetDlgItemTextA(replace, IDC_REPLACE_TEXT, "y");
    PostMessageA(replace, WM_COMMAND, IDC_FIND_NEXT, 0); // "&Alles ändern"
    HWND done = editor.WaitForDialog("Editor");
    ASSERT_NE(done, nullptr);
    EXPECT_NE(std::string::npos, DialogTexts(done).find("Text wurde nicht gefunden !")) << DialogTexts(done);
    PostMessageA(done, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(done); }));
    PostMessageA(replace, WM_COMMAND, IDCANCEL, 0);
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(replace); }));
    EXPECT_EQ("x x\r\nx x\r\nx x\r\n", SaveOver(frame, two));
    EXPECT_TRUE(editor.EndsByRequest(frame));
}

// A replace run asks about each match of the text it runs on: another
// program's open request that replaces that text ends the question and the
// run, and the new text keeps its matches, whatever the user answers.
TEST(ModalRequest, ReplaceRunEndsWithTheTextItAsksAbout)
{
    TempDir dir;
    const std::string one = dir.File("one.txt"), two = dir.File("two.txt");
    ASSERT_TRUE(WriteFileBytes(one, "x\r\nx\r\n"));
    ASSERT_TRUE(WriteFileBytes(two, "x x\r\nx x\r\n"));
    EditorProcess editor;
    HWND frame = nullptr, view = nullptr;
    ASSERT_TRUE(StartInFront(editor, one, frame, view));

    HWND replace = nullptr, question = nullptr;
    ASSERT_TRUE(StartReplaceRun(editor, "x", "y", replace, question));

    const std::string name = two + '\0';
    EXPECT_EQ(1, SendCopyData(frame, COPYDATA_OPEN_FILE, name.data(), static_cast<DWORD>(name.size())));
    EXPECT_TRUE(WaitFor([&] { return !IsWindow(question); })) << "the question stayed open on the old text";
    // A user who says "Ja" to every question that comes.
    for (int answered = 0; answered < 8 && IsWindow(replace); ++answered) {
        HWND next = nullptr;
        WaitFor([&] { return !IsWindow(replace) || (next = editor.DialogOtherThan(replace, "Text ändern ?")) != nullptr; });
        if (!next)
            break;
        PostMessageA(next, WM_COMMAND, IDYES, 0);
        WaitFor([&] { return !IsWindow(next); });
    }
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(replace); })) << "the replace dialog stayed open";
    EXPECT_EQ(two, RequestPath(frame).text);
    EXPECT_EQ("x x\r\nx x\r\n", SaveOver(frame, two));
    EXPECT_TRUE(editor.EndsByRequest(frame));
}

// While "Text ändern ?" asks about the first of three matches, another
// program's requests select other text or its character types over the
// match: "Ja" then ends the run without replacing, neither what is selected
// now nor the match asked about, nor the matches after it, and a box says
// that the run ended and why.  The selection stays where the change left it.
TEST(ModalRequest, ReplaceRunEndsAndSaysSoWhenTheTextOrSelectionChangesDuringTheQuestion)
{
    struct Case {
        const char *what;
        void (*change)(HWND view);
        const char *after;
    };
    const Case cases[] = {
        {"selection moved",
         [](HWND view) {
             SendWithin(view, WM_VIEW_REQUEST, VIEWREQ_MOVECURSOR, Cell(0, 2));
             SendWithin(view, WM_VIEW_REQUEST, VIEWREQ_SELECTTO, Cell(5, 2));
         },
         "alpha 1\r\nalpha 2\r\nalpha 3\r\n"},
        {"character typed", [](HWND view) { SendWithin(view, WM_CHAR, 'Q', 0); }, "Q 1\r\nalpha 2\r\nalpha 3\r\n"},
    };
    for (const Case &each : cases) {
        SCOPED_TRACE(each.what);
        TempDir dir;
        const std::string path = dir.File("abc.txt");
        ASSERT_TRUE(WriteFileBytes(path, "alpha 1\r\nalpha 2\r\nalpha 3\r\n"));
        EditorProcess editor;
        HWND frame = nullptr, view = nullptr;
        ASSERT_TRUE(StartInFront(editor, path, frame, view));

        HWND replace = nullptr, question = nullptr;
        ASSERT_TRUE(StartReplaceRun(editor, "alpha", "OMEGA", replace, question));
        each.change(view);
        const LRESULT anchor = SendWithin(view, WM_VIEW_REQUEST, VIEWREQ_GETANCHOR, 0);
        const LRESULT caret = SendWithin(view, WM_VIEW_REQUEST, VIEWREQ_GETCURSOR, 0);
        PostMessageA(question, WM_COMMAND, IDYES, 0);
        EXPECT_TRUE(CloseBoxSaying(editor, "Editor", "während der Frage geändert"));
        ASSERT_TRUE(WaitFor([&] { return !IsWindow(replace); })) << "the run went on";
        EXPECT_EQ(anchor, SendWithin(view, WM_VIEW_REQUEST, VIEWREQ_GETANCHOR, 0));
        EXPECT_EQ(caret, SendWithin(view, WM_VIEW_REQUEST, VIEWREQ_GETCURSOR, 0));
        EXPECT_EQ(each.after, SaveOver(frame, path));
        EXPECT_TRUE(editor.EndsByRequest(frame));
    }
}

// The recent files the menu bar shows are those of the text it was opened
// on: after another program's open request, answered while the menu is
// open, the entry picked opens nothing (the list has moved on under it),
// and a box says why.
TEST(ModalRequest, RecentFilePickedAfterAnOpenRequestUnderTheMenuOpensNothing)
{
    TempDir dir;
    const std::string one = dir.File("one.txt"), two = dir.File("two.txt"), three = dir.File("three.txt");
    for (const std::string &path : {one, two, three})
        ASSERT_TRUE(WriteFileBytes(path, "text\r\n"));
    EditorProcess editor;
    HWND frame = nullptr, view = nullptr;
    ASSERT_TRUE(StartInFront(editor, one, frame, view));
    const std::string second = two + '\0', third = three + '\0';
    ASSERT_EQ(1, SendCopyData(frame, COPYDATA_OPEN_FILE, second.data(), static_cast<DWORD>(second.size())));

    PressChord(VK_MENU, 'D'); // "&Datei": "&1" two.txt, "&2" one.txt
    ASSERT_NE(nullptr, WaitForPopupMenu(editor));
    EXPECT_EQ(1, SendCopyData(frame, COPYDATA_OPEN_FILE, third.data(), static_cast<DWORD>(third.size())));
    PressKey('2');
    EXPECT_TRUE(CloseBoxSaying(editor, "Editor", "während das Menü offen war"));
    EXPECT_EQ(three, RequestPath(frame).text);
    EXPECT_TRUE(editor.EndsByRequest(frame));
}

// Dialogs and menus of the text, with spell checking on a word list of the
// test's own and the shipped formats with their scanners.
class TextDialogRequest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(EditorProcess::ImportShippedConfiguration());
        RemoveDictionaries();
        ASSERT_TRUE(WriteFileBytes(m_dir.File("haupt.txt"), "int void alpha beta haus zwei drei vier"));
        ASSERT_TRUE(WriteFileBytes(m_dir.File("eigen.txt"), ""));
        ASSERT_TRUE(RegisterDictionary("Default", m_dir.File("haupt.txt"), m_dir.File("eigen.txt")));
        RegSetKeyValueA(HKEY_CURRENT_USER, kTextKey, "DicFlags", REG_DWORD, &kSpellOn, sizeof(kSpellOn));
    }
    void TearDown() override
    {
        RemoveDictionaries();
        RegDeleteTreeA(HKEY_CURRENT_USER, kTextKey);
    }

    static constexpr const char *kTextKey = "Software\\QW\\Editor\\Text";
    static constexpr DWORD kSpellOn = 0x805B;
    TempDir m_dir;
};

// A dialog that holds words or lines of the text closes when another
// program's open request replaces that text under it: the spell check with
// its misspelt word and the section list with its lines.  Nothing of the
// old text reaches the new one, the caret stays where the request put it,
// and the keys go to the view again.
TEST_F(TextDialogRequest, OpenRequestClosesTheSpellCheckAndTheSectionList)
{
    struct Case {
        const char *title;
        std::vector<WORD> keys; // after Alt with the first
    } cases[] = {
        {"Rechschreibprüfung", {'B', VK_UP, VK_RETURN}}, // "&Bearbeiten", its last item
        {"", {'A', 'A'}},                                 // "&Ansicht", "&Abschnitte"
    };
    for (const Case &each : cases) {
        SCOPED_TRACE(*each.title ? each.title : "Abschnitte");
        // The old text has a misspelt word and two sections.
        const std::string one = m_dir.File("one.c"), two = m_dir.File("two.c");
        ASSERT_TRUE(WriteFileBytes(one, "void alpha(void)\r\n{\r\n}\r\nint huas;\r\nvoid beta(void)\r\n{\r\n}\r\n"));
        ASSERT_TRUE(WriteFileBytes(two, "int zwei;\r\nint drei;\r\nint vier;\r\n"));
        EditorProcess editor;
        HWND frame = nullptr, view = nullptr;
        ASSERT_TRUE(StartInFront(editor, one, frame, view));
        SetCursorPos(GetSystemMetrics(SM_CXSCREEN) / 2, GetSystemMetrics(SM_CYSCREEN) / 2);

        PressChord(VK_MENU, each.keys[0]);
        for (size_t i = 1; i < each.keys.size(); ++i)
            PressKey(each.keys[i]);
        HWND dialog = editor.WaitForDialog(each.title);
        ASSERT_NE(dialog, nullptr);

        const std::string name = two + '\0';
        EXPECT_EQ(1, SendCopyData(frame, COPYDATA_OPEN_FILE, name.data(), static_cast<DWORD>(name.size())));
        SendWithin(frame, WM_VIEW_REQUEST, VIEWREQ_MOVECURSOR, Cell(0, 1));
        ASSERT_TRUE(WaitFor([&] { return !IsWindow(dialog); })) << "the dialog stayed open on the old text";

        EXPECT_EQ(two, RequestPath(frame).text);
        EXPECT_EQ(Cell(0, 1), SendWithin(view, WM_VIEW_REQUEST, VIEWREQ_GETCURSOR, 0));
        EXPECT_TRUE(WaitFor([&] { return GetForegroundWindow() == frame; }));
        EXPECT_TRUE(KeyReachesView(view));
        EXPECT_EQ("int zwei;\r\nqint drei;\r\nint vier;\r\n", SaveOver(frame, two));
        EXPECT_TRUE(editor.EndsByRequest(frame));
    }
}

// While the spell check asks about a misspelt word, another program's
// character changes the text: "Ändern" then writes nothing of the line as
// the check read it, and the pass ends with the other program's change and
// a box that says so; the misspelt word after it is not asked about.
TEST_F(TextDialogRequest, SpellCheckEndsAndSaysSoWhenTheTextChangesDuringTheQuestion)
{
    const std::string path = m_dir.File("one.c");
    ASSERT_TRUE(WriteFileBytes(path, "int huas;\r\nint zwie;\r\n"));
    EditorProcess editor;
    HWND frame = nullptr, view = nullptr;
    ASSERT_TRUE(StartInFront(editor, path, frame, view));

    PressChord(VK_MENU, 'B'); // "&Bearbeiten", its last item
    PressKey(VK_UP);
    PressKey(VK_RETURN);
    HWND dialog = editor.WaitForDialog("Rechschreibprüfung");
    ASSERT_NE(dialog, nullptr);
    SendWithin(view, WM_CHAR, 'Q', 0); // types over the selected "huas"
    SetDlgItemTextA(dialog, IDC_SPELL_REPLACEMENT, "haus");
    PostMessageA(dialog, WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(CloseBoxSaying(editor, "Rechtschreibprüfung", "Der Text wurde geändert"));
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(dialog); }));
    EXPECT_EQ(nullptr, editor.DialogOtherThan(nullptr, "Rechschreibprüfung")) << "the pass went on";
    EXPECT_EQ("int Q;\r\nint zwie;\r\n", SaveOver(frame, path));
    EXPECT_TRUE(editor.EndsByRequest(frame));
}

// While the section list is open, another program's character changes the
// text: the section then chosen is not gone to (its line may be another
// now), and a box says so.
TEST_F(TextDialogRequest, SectionChosenAfterTheTextChangedLeavesTheCaretAndSaysSo)
{
    const std::string path = m_dir.File("one.c");
    ASSERT_TRUE(WriteFileBytes(path, "void alpha(void)\r\n{\r\n}\r\nvoid beta(void)\r\n{\r\n}\r\n"));
    EditorProcess editor;
    HWND frame = nullptr, view = nullptr;
    ASSERT_TRUE(StartInFront(editor, path, frame, view));

    PressChord(VK_MENU, 'A'); // "&Ansicht", "&Abschnitte"
    PressKey('A');
    HWND list = editor.WaitForDialog("");
    ASSERT_NE(list, nullptr);
    SendWithin(view, WM_CHAR, 'Q', 0);
    HWND entries = GetDlgItem(list, IDC_SECTION_LIST);
    PostMessageA(entries, WM_KEYDOWN, VK_END, 1);
    PostMessageA(entries, WM_KEYDOWN, VK_RETURN, 1);
    EXPECT_TRUE(CloseBoxSaying(editor, "Editor", "während die Abschnittsliste offen war"));
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(list); }));
    EXPECT_EQ(Cell(1, 0), SendWithin(view, WM_VIEW_REQUEST, VIEWREQ_GETCURSOR, 0));
    EXPECT_EQ("Qvoid alpha(void)\r\n{\r\n}\r\nvoid beta(void)\r\n{\r\n}\r\n", SaveOver(frame, path));
    EXPECT_TRUE(editor.EndsByRequest(frame));
}

// The context menu works on what it was opened on: the misspelt word under
// it with its suggestions, the selection with "Ausschneiden".  Another
// program changes the text or moves the selection while the menu is open
// (its requests and keys are answered meanwhile): the command the user
// then picks does nothing, and a box says why.
TEST_F(TextDialogRequest, ContextMenuCommandActsOnlyOnWhatTheMenuWasOpenedOn)
{
    struct Case {
        const char *what;
        bool selectFirst; // "int" selected before the menu opens on it
        int column;       // the cell clicked on the first line
        int item;         // the item picked: the first suggestion, "&Ausschneiden"
        bool openOther;   // the change is an open request of two.c
        void (*change)(HWND view);
        const char *after; // the text then
    };
    const Case cases[] = {
        {"suggestion after characters typed before the word", false, 5, 0, false,
         [](HWND view) {
             SendWithin(view, WM_VIEW_REQUEST, VIEWREQ_MOVECURSOR, Cell(0, 0));
             for (char c : std::string("XYZ"))
                 SendWithin(view, WM_CHAR, (WPARAM)c, 0);
         },
         "XYZint hauss;\r\n"},
        {"suggestion after an open request", false, 5, 0, true, nullptr, "int zwei, drei;\r\n"},
        {"cut after the selection moved", true, 1, 0, false,
         [](HWND view) {
             SendWithin(view, WM_VIEW_REQUEST, VIEWREQ_MOVECURSOR, Cell(4, 0));
             SendWithin(view, WM_VIEW_REQUEST, VIEWREQ_SELECTTO, Cell(9, 0));
         },
         "int hauss;\r\n"},
    };
    for (const Case &each : cases) {
        SCOPED_TRACE(each.what);
        const std::string one = m_dir.File("one.c"), two = m_dir.File("two.c");
        ASSERT_TRUE(WriteFileBytes(one, "int hauss;\r\n"));
        ASSERT_TRUE(WriteFileBytes(two, "int zwei, drei;\r\n"));
        EditorProcess editor;
        HWND frame = nullptr, view = nullptr;
        ASSERT_TRUE(StartInFront(editor, one, frame, view));
        if (each.selectFirst) {
            SendWithin(view, WM_VIEW_REQUEST, VIEWREQ_MOVECURSOR, Cell(0, 0));
            SendWithin(view, WM_VIEW_REQUEST, VIEWREQ_SELECTTO, Cell(3, 0));
        }

        RightClickCell(view, each.column, 0);
        ASSERT_NE(nullptr, WaitForPopupMenu(editor));
        if (each.openOther) {
            const std::string name = two + '\0';
            EXPECT_EQ(1, SendCopyData(frame, COPYDATA_OPEN_FILE, name.data(), static_cast<DWORD>(name.size())));
        } else {
            each.change(view);
        }
        ASSERT_TRUE(ChooseMenuItem(editor, each.item)) << "the menu closed";
        EXPECT_TRUE(CloseBoxSaying(editor, "Editor", "während das Menü offen war"));
        const std::string &path = each.openOther ? two : one;
        EXPECT_EQ(path, RequestPath(frame).text);
        EXPECT_EQ(each.after, SaveOver(frame, path));
        EXPECT_TRUE(editor.EndsByRequest(frame));
    }
}
