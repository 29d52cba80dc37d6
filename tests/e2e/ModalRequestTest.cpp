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
    frame = editor.StartShown("\"" + path + "\"");
    view = frame ? GetDlgItem(frame, AFX_IDW_PANE_FIRST) : nullptr;
    if (!view)
        return false;
    SetForegroundWindow(frame);
    return WaitFor([&] { return GetForegroundWindow() == frame; });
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

// While "Text ändern ?" asks about a match, another program's requests
// select other text: "Ja" then ends the run without replacing, neither the
// text selected now nor the match asked about, and the selection stays
// where the other program put it.
TEST(ModalRequest, ReplaceRunEndsWhenTheSelectionMovesDuringTheQuestion)
{
    TempDir dir;
    const std::string path = dir.File("abc.txt");
    ASSERT_TRUE(WriteFileBytes(path, "AAAA\r\nBBBB\r\nCCCC\r\n"));
    EditorProcess editor;
    HWND frame = nullptr, view = nullptr;
    ASSERT_TRUE(StartInFront(editor, path, frame, view));

    HWND replace = nullptr, question = nullptr;
    ASSERT_TRUE(StartReplaceRun(editor, "AAAA", "XXXX", replace, question));

    SendWithin(view, WM_VIEW_REQUEST, VIEWREQ_MOVECURSOR, Cell(0, 2));
    SendWithin(view, WM_VIEW_REQUEST, VIEWREQ_SELECTTO, Cell(4, 2));
    ASSERT_EQ(Cell(0, 2), SendWithin(view, WM_VIEW_REQUEST, VIEWREQ_GETANCHOR, 0));
    PostMessageA(question, WM_COMMAND, IDYES, 0);
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(replace); })) << "the run went on";
    EXPECT_EQ(Cell(0, 2), SendWithin(view, WM_VIEW_REQUEST, VIEWREQ_GETANCHOR, 0));
    EXPECT_EQ(Cell(4, 2), SendWithin(view, WM_VIEW_REQUEST, VIEWREQ_GETCURSOR, 0));
    EXPECT_EQ("AAAA\r\nBBBB\r\nCCCC\r\n", SaveOver(frame, path));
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
// the check read it, and the pass ends with the other program's change.
TEST_F(TextDialogRequest, SpellCheckEndsWhenTheTextChangesDuringTheQuestion)
{
    const std::string path = m_dir.File("one.c");
    ASSERT_TRUE(WriteFileBytes(path, "int huas;\r\n"));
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
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(dialog); }));
    EXPECT_EQ("int Q;\r\n", SaveOver(frame, path));
    EXPECT_TRUE(editor.EndsByRequest(frame));
}

// The context menu of a misspelt word offers suggestions for that word: one
// chosen after a request replaced the text under the menu changes nothing
// of the new text.
TEST_F(TextDialogRequest, SuggestionChosenAfterAnOpenRequestLeavesTheNewTextAlone)
{
    const std::string one = m_dir.File("one.c"), two = m_dir.File("two.c");
    ASSERT_TRUE(WriteFileBytes(one, "int hauss;\r\n"));
    ASSERT_TRUE(WriteFileBytes(two, "int zwei, drei;\r\n"));
    EditorProcess editor;
    HWND frame = nullptr, view = nullptr;
    ASSERT_TRUE(StartInFront(editor, one, frame, view));

    RightClickCell(view, 5, 0);
    ASSERT_NE(nullptr, WaitForPopupMenu(editor));
    const std::string name = two + '\0';
    EXPECT_EQ(1, SendCopyData(frame, COPYDATA_OPEN_FILE, name.data(), static_cast<DWORD>(name.size())));
    ASSERT_TRUE(ChooseMenuItem(editor, 0)) << "the menu closed";
    EXPECT_EQ(two, RequestPath(frame).text);
    EXPECT_EQ("int zwei, drei;\r\n", SaveOver(frame, two));
    EXPECT_TRUE(editor.EndsByRequest(frame));
}
