// The document's text commands on a view: each command's input -> output on
// the selection or the whole text, undone in one step; the messages of the
// commands that refuse; the "Dateiformat" choices with their check marks
// and the file a save then writes.
#include "Editor/Doc/TextCommands.h"
#include "Editor/Doc/TextDoc.h"
#include "Editor/View/TextView.h"
#include "Editor/resource.h"

#include "Framework/CmdUI.h"

#include "SysLib/RegKeys.h"

#include "tests/Editor/EditorRegKey.h"
#include "tests/Support/DialogDriver.h"
#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace qwtest;

namespace {

// The messages the commands showed.
std::vector<std::string> s_messages;
// Takes the place of the real message box through the TextCommand_MessageBox pointer. It returns
// at once, so a refusing command does not block the test, and it keeps only the text, not the
// caption or flags.
int WINAPI RecordMessage(HWND, LPCSTR text, LPCSTR, UINT)
{
    s_messages.push_back(text);
    return IDOK;
}

// Passed through the LPARAM of EnumWindows: the dialog to skip goes in, the first match comes out.
struct DialogSearch {
    HWND dialog, found;
};

// EnumWindows visits the top-level windows of every program, so the process is compared as well as
// the class; #32770 is the system's class for dialogs and message boxes. Returning FALSE after a
// match ends the enumeration.
BOOL CALLBACK FindOtherDialog(HWND window, LPARAM lParam)
{
    DialogSearch &search = *(DialogSearch *)lParam;
    DWORD process = 0;
    char className[16] = "";
    GetWindowThreadProcessId(window, &process);
    // A longer class name is cut to 15 characters and then cannot equal the short name compared
    // below.
    GetClassNameA(window, className, sizeof className);
    if (window != search.dialog && process == GetCurrentProcessId() && IsWindowVisible(window) &&
        strcmp(className, "#32770") == 0)
        search.found = window;
    return search.found == nullptr;
}

// A visible dialog of this process other than `dialog`, null when none.
HWND OtherDialog(HWND dialog)
{
    DialogSearch search = {dialog, nullptr};
    // The result is not used: EnumWindows also returns FALSE when the callback stops it, which
    // here means success.
    EnumWindows(FindOtherDialog, (LPARAM)&search);
    return search.found;
}

// Stands in for a menu item: DoUpdate routes it to the document's update handler, and the
// overrides record what the handler sets. The start values remain when nothing is set, so a check
// of -1 means that SetCheck was not called.
class UpdateProbe : public CCmdUI {
public:
    explicit UpdateProbe(UINT id) { m_nID = id; }
    void Enable(BOOL on) override { enabled = on; }
    void SetCheck(int check) override { checked = check; }
    BOOL enabled = TRUE;
    int checked = -1;
};

// Joins a document and a view and replaces several process-wide settings: the view options, the
// tab width, the message box function and the application key names. Each of them has to be put
// back in TearDown, or later tests would run with them.
class TextCommands : public EditorRegKey {
protected:
    void SetUp() override
    {
        EditorRegKey::SetUp();
        // The part after the last backslash. Without a backslash rfind gives npos, npos + 1 wraps
        // to 0 and the whole path is taken.
        m_appName = m_path.substr(m_path.rfind('\\') + 1);
        CRegKeys::SetAppKeyNames("QW-EditorTests", m_appName.c_str());
        m_savedOptions = ViewOptions;
        m_view->SetOptions(0, VIEWOPT_LINEWISE | VIEWOPT_PLAIN_DELETE_UNDO);
        m_savedTabWidth = CTextView::GetTabWidth();
        // The expected outputs with tabs and padding below are worked out for a tab width of 4.
        m_view->SetTabWidth(4);
        // The document is the fixture's member: it must not delete itself
        // when its view goes in TearDown.
        m_doc.m_bAutoDelete = FALSE;
        m_doc.AddView(m_view);
        s_messages.clear();
        m_savedMessageBox = TextCommand_MessageBox;
        TextCommand_MessageBox = RecordMessage;
    }
    void TearDown() override
    {
        TextCommand_MessageBox = m_savedMessageBox;
        m_doc.RemoveView(m_view);
        // The tab width is set through the view, so this must come before the view is deleted.
        m_view->SetTabWidth(m_savedTabWidth);
        delete m_view;
        ViewOptions = m_savedOptions;
        CRegKeys::SetAppKeyNames(nullptr, nullptr);
        EditorRegKey::TearDown();
    }

    // Replaces the text by lines joined with '|'.
    void Load(const std::string &lines)
    {
        m_view->DeleteAll();
        std::string text = lines;
        for (char &c : text)
            if (c == '|')
                c = '\n';
        // TEXT_UTF8 makes the bytes C3 A4 one character in the view rather than two.
        m_view->InsertTextZ(text.c_str(), 0, 0, TEXT_UTF8);
        // Without this an undo could also take back the loading, and the modified flag would not
        // show what the command itself did.
        m_view->ClearUndo();
        m_view->SetModified(0);
        m_view->MoveCursor(0, 0, false);
    }
    // The first move sets the anchor and drops any old selection; SelectTo then extends to the end
    // position, whose column is not included.
    void Select(int x1, int y1, int x2, int y2)
    {
        m_view->MoveCursor(x1, y1, false);
        m_view->SelectTo(x2, y2);
    }
    // The lines joined with '|'.
    std::string Text() const
    {
        std::string all;
        for (int line = 0; line < m_view->CAnsiView::GetLineCount(); ++line) {
            int length = 0;
            const char *text = m_view->GetLineText(line, &length);
            // The separator is put before each line but the first, so a text that ends with a line
            // end shows a final '|', as in the input of Load.
            all += (line ? "|" : "") + std::string(text, length);
        }
        return all;
    }
    // Gives the check state or the enabled state that the document's update handler sets for a
    // command.
    int Update(UINT id, bool check)
    {
        UpdateProbe probe(id);
        probe.DoUpdate(&m_doc, FALSE);
        return check ? probe.checked : probe.enabled;
    }

    struct Case {
        const char *input;
        int x1, y1, x2, y2; // the selection; all 0: none
        std::function<void()> command;
        const char *output;
    };
    // Runs each case: the output, the modified flag, and one undo giving
    // the input back.
    void Run(const std::vector<Case> &cases)
    {
        for (const Case &c : cases) {
            Load(c.input);
            // A selection from the origin to the origin would be empty, so four zeros are free to
            // mean that only the caret is set, where Load left it.
            if (c.x1 || c.y1 || c.x2 || c.y2)
                Select(c.x1, c.y1, c.x2, c.y2);
            c.command();
            EXPECT_EQ(c.output, Text()) << c.input;
            EXPECT_TRUE(m_view->IsModified()) << c.input;
            // One step back must restore the whole input. A command that recorded its line changes
            // as separate undo steps would fail the comparison below.
            EXPECT_NE(0, m_view->UndoRedo(-1)) << c.input;
            EXPECT_EQ(c.input, Text()) << c.input;
        }
    }

    std::string m_appName;
    unsigned m_savedOptions = 0;
    int m_savedTabWidth = 0;
    int(WINAPI *m_savedMessageBox)(HWND, LPCSTR, LPCSTR, UINT) = nullptr;
    CTextDoc m_doc;
    CTextView *m_view = new CTextView(LINE_LENGTH_MAX, 50000, 0, "TextCommands");
};

// The conversions reinterpret bytes. ä is C3 A4 in UTF-8; read as two single characters and
// encoded again it becomes C3 83 C2 A4. The way back leaves C3 before "A" alone, as that is no
// UTF-8 sequence. In the OEM code page ä is byte 84, which the ANSI code page shows as a low
// quotation mark.
TEST_F(TextCommands, WholeTextConversions)
{
    CTextDoc &d = m_doc;
    // The tab rows use stops every 4 columns. In "ab" the tab runs from column 2 to 4 and becomes
    // two blanks, and blanks at the line end are dropped. In "abc  d" the first blank reaches
    // column 4 and becomes a tab, while the second stays. Going from width 8 to 4, each tab
    // becomes two, so x stays at column 8 and y at 16.
    Run({
        {"\xC3\xA4 x|y \xC3\xA4", 0, 0, 0, 0, [&] { d.OnAnsiToUtf8(); }, "\xC3\x83\xC2\xA4 x|y \xC3\x83\xC2\xA4"},
        {"\xC3\x83\xC2\xA4|\xC3\x83" "A", 0, 0, 0, 0, [&] { d.OnUtf8ToAnsi(); }, "\xC3\xA4|\xC3\x83" "A"},
        {"\xC3\xA4|\xC3\x9F", 0, 0, 0, 0, [&] { d.OnAnsiToOem(); }, "\xE2\x80\x9E|\xC3\xA1"},
        {"\xE2\x80\x9E|\xC3\xA1", 0, 0, 0, 0, [&] { d.OnOemToAnsi(); }, "\xC3\xA4|\xC3\x9F"},
        {"\tx|ab\tx  ", 0, 0, 0, 0, [&] { d.OnTabsToBlanks(); }, "    x|ab  x"},
        {"        x|abc  d|a b", 0, 0, 0, 0, [&] { d.OnBlanksToTabs(); }, "\t\tx|abc\t d|a b"},
        {"\tx\ty", 0, 0, 0, 0, [&] { d.RewidthTabs(8, 4, true); }, "\t\tx\t\ty"},
    });
}

// A selection that ends at column 0 of a line does not include that line, which is why "end" stays
// untouched in the rows that work on lines.
TEST_F(TextCommands, SelectionCommands)
{
    CTextView &v = *m_view;
    SortOptions noCase{false, false, false, SORT_COLUMNS_NONE, {0, 0, 0, 0}};
    // Sorts by the second comma-separated column: the keys 3, 1, 2 put the lines in the order y,
    // z, x.
    SortOptions byColumn2{true, false, false, SORT_COLUMNS_COMMA, {2, 0, 0, 0}};
    // The suffix goes in front of a comment: "y = 2 // c" becomes "y = 2; // c".
    SuffixOptions semicolon{";", SUFFIX_AT_END, 80, false};
    // The length of column 2 replaces column 1, without counting the quotes and right-aligned to
    // three places: "abc" gives two blanks and 3.
    CalcLengthOptions lengths{true, 1, 2, LENGTH_COLUMNS_COMMA};
    // In the Multiply row the widest line has 8 characters, so the second copies start at the next
    // tab stop, column 12. The 6 characters of "a = 1;" need two tabs to get there, the 8 of "bb =
    // 22;" one, and the last copies are filled with blanks to 12 characters.
    Run({
        // Case of the selection only.
        {"abc \xC3\xA4\xC3\xB7\xC3\x9F|def", 1, 0, 2, 1, [&] { TextCommand_ChangeCase(v, true); },
         "aBC \xC3\x84\xC3\xB7\xC3\x9F|DEf"},
        {"ABC|DEF", 1, 0, 2, 1, [&] { TextCommand_ChangeCase(v, false); }, "Abc|deF"},
        {"ab|cd", 0, 0, 0, 0, [&] { v.SelectAll(); TextCommand_ChangeCase(v, true); }, "AB|CD"},
        {"a = 1;|bb = 22;|end", 0, 0, 0, 2, [&] { TextCommand_Multiply(v, 2, "//"); },
         "a = 1;\t\ta = 1;      |bb = 22;\tbb = 22;    |end"},
        {"x = 1|y = 2 // c|z", 0, 0, 0, 2, [&] { TextCommand_AppendSuffixes(v, semicolon, "//"); },
         "x = 1; |y = 2; // c|z"},
        // Every blank line of the selection goes; its last line stays.
        {"a|||b| \t|c|end", 0, 0, 0, 6, [&] { TextCommand_PackBlankLines(v); }, "a|b|c|end"},
        {"b|A|a|end", 0, 0, 0, 3, [&] { TextCommand_SortLines(v, noCase); }, "A|a|b|end"},
        {"x,3|y,1|z,2|end", 0, 0, 0, 3, [&] { TextCommand_SortLines(v, byColumn2); }, "y,1|z,2|x,3|end"},
        // A selection that ends inside the last line: no lines run together.
        {"b|c|a", 0, 0, 1, 2, [&] { TextCommand_SortLines(v, noCase); }, "a|b|c"},
        {"0,\"abc\"|0,\"de\"|end", 0, 0, 0, 2, [&] { TextCommand_CalcLengths(v, lengths); },
         "  3,\"abc\"|  2,\"de\"|end"},
        {"one \"two words\" three|next", 0, 0, 0, 0, [&] { TextCommand_SplitWords(v); },
         "one|\"two words\"|three|next"},
        {"keep a b keep", 5, 0, 8, 0, [&] { TextCommand_SplitWords(v); }, "a|b|keep  keep"},
        // Characters beyond Latin-1 stay whole.
        {"\xC4\x80 \xE2\x82\xAC", 0, 0, 0, 0, [&] { TextCommand_SplitWords(v); }, "\xC4\x80|\xE2\x82\xAC"},
    });
}

TEST_F(TextCommands, SplitWordsPutsTheCaretOnTheFirstWord)
{
    Load("x|a b|y");
    // Without a selection the command works on the line of the caret, so only "a b" is split and
    // the lines around it stay.
    m_view->MoveCursor(2, 1, false);
    EXPECT_EQ(TEXTCMD_DONE, TextCommand_SplitWords(*m_view));
    EXPECT_EQ("x|a|b|y", Text());
    EXPECT_EQ(CPoint(0, 1), m_view->GetCursorPos());
    EXPECT_EQ(0, m_view->GetSelectionMode());
}

TEST_F(TextCommands, RefusalsShowTheirMessages)
{
    Load("abc| \t|x");
    m_doc.OnUpperCase();
    Select(0, 0, 2, 0);
    m_doc.OnPackBlankLines(); // within one line
    // This line holds just a blank and a tab, so there is no word to split.
    m_view->MoveCursor(0, 1, false);
    m_doc.OnSplitWords();
    const std::vector<std::string> expected = {"Es ist kein Text ausgewählt !", "Es müssen mehrere Zeilen gewählt sein !",
                                               "Es sind keine Worte ausgewählt !"};
    EXPECT_EQ(expected, s_messages);
    EXPECT_EQ("abc| \t|x", Text());
    EXPECT_FALSE(m_view->IsModified());
    // Nothing to change leaves the text unmodified.
    Select(0, 1, 0, 2);
    // Called directly rather than through the document, so that the return value can be checked:
    // the selected blank and tab have no upper case.
    EXPECT_EQ(TEXTCMD_UNCHANGED, TextCommand_ChangeCase(*m_view, true));
    EXPECT_FALSE(m_view->IsModified());
}

TEST_F(TextCommands, CommandsAskTheirDialogsFirst)
{
    // "Tabulatoren konvertieren" with tab width 4 offers 8 -> 4; a width
    // that is no number is refused by the data exchange.
    Load("\tx\ty");
    std::string oldShown, newShown;
    // The driver works on its own thread, because OnConvertTabs blocks this one while its dialog
    // is open. The driver must therefore exist before the command is called. Join waits for it and
    // returns its failures, empty when there were none; the strings it fills are read only after
    // that.
    DialogDriver tabs([&](DialogDriver &d) {
        HWND dialog = d.WaitDialog("Tabs konvertieren");
        if (!dialog)
            return;
        oldShown = d.GetText(dialog, IDC_TABS_OLD_WIDTH);
        newShown = d.GetText(dialog, IDC_TABS_NEW_WIDTH);
        if (d.GetCheck(dialog, IDC_TABS_BLANKS_ONLY) || d.GetCheck(dialog, IDC_TABS_BLANKS_TO_TABS))
            d.Fail("a check box is set");
        d.SetText(dialog, IDC_TABS_NEW_WIDTH, "vier");
        d.Click(dialog, IDOK);
        HWND box = nullptr;
        // The message box opens some time after the click, so the driver polls for a second
        // visible dialog.
        if (!d.WaitUntil([&] { return (box = OtherDialog(dialog)) != nullptr; }))
            d.Fail("no message for the width");
        else if (d.AllTexts(box).find("Geben Sie eine ganze Zahl ein.") == std::string::npos)
            d.Fail("message: " + d.AllTexts(box));
        // The box is closed even if its text was wrong; left open, it would keep the command from
        // returning and the test would hang.
        if (box) {
            d.OnTestThread([&] { PostMessageA(box, WM_COMMAND, IDOK, 0); });
            // PostMessage does not wait for the box to close, and the dialog takes no input until
            // it has.
            d.WaitGone(box);
        }
        d.SetText(dialog, IDC_TABS_NEW_WIDTH, "4");
        d.Click(dialog, IDOK);
    });
    m_doc.OnConvertTabs();
    EXPECT_EQ("", tabs.Join());
    EXPECT_EQ("8", oldShown);
    EXPECT_EQ("4", newShown);
    EXPECT_EQ("\t\tx\t\ty", Text());

    // Sorting takes the dialog's choices.
    Load("b|A|a|end");
    Select(0, 0, 0, 3);
    DialogDriver sort([&](DialogDriver &d) {
        HWND dialog = d.WaitDialog("Zeilen sortieren");
        if (!dialog)
            return;
        d.Press(dialog, IDC_SORT_INVERT);
        d.Click(dialog, IDOK);
    });
    m_doc.OnSortLines();
    EXPECT_EQ("", sort.Join());
    // The exact reverse of the ascending order A, a, b; "end" lies outside the selection.
    EXPECT_EQ("b|a|A|end", Text());

    // Cancel changes nothing.
    Load("x|y|");
    Select(0, 0, 0, 2);
    DialogDriver lengths([&](DialogDriver &d) {
        if (HWND dialog = d.WaitDialog("Textlängen berechnen"))
            d.Click(dialog, IDCANCEL);
    });
    m_doc.OnCalcLengths();
    EXPECT_EQ("", lengths.Join());
    EXPECT_FALSE(m_view->IsModified());
}

TEST_F(TextCommands, UpdatesFollowTheSelection)
{
    Load("a|b|c");
    for (UINT id : {ID_TEXT_MULTIPLY, ID_TEXT_SORT, ID_TEXT_CALC_LENGTH})
        EXPECT_FALSE(Update(id, false)) << id;
    // Part of one line is enough to multiply, but sorting needs a selection over several lines.
    Select(0, 0, 1, 0);
    EXPECT_TRUE(Update(ID_TEXT_MULTIPLY, false));
    EXPECT_FALSE(Update(ID_TEXT_SORT, false));
    Select(0, 0, 0, 2);
    EXPECT_TRUE(Update(ID_TEXT_SORT, false));
    EXPECT_TRUE(Update(ID_TEXT_CALC_LENGTH, false));
}

TEST_F(TextCommands, FileFormatChoicesAndTheFileASaveWrites)
{
    TempDir dir;
    const std::string path = dir.File("out.txt");
    // E4 is ä in the ANSI code page and no valid UTF-8 here, so the file is read as 8-bit text
    // with CR LF line ends.
    ASSERT_TRUE(WriteFileBytes(path, "a\xE4\r\nb\r\n"));
    ASSERT_TRUE(m_doc.OnOpenDocument(path.c_str()));
    EXPECT_EQ(1, Update(ID_FORMAT_CR_LF, true));
    EXPECT_EQ(1, Update(ID_FORMAT_ANSI, true));
    EXPECT_FALSE(Update(ID_FORMAT_BOM, false));
    // UTF-16 on an 8-bit text turns the mark on.
    m_doc.OnFormatEncoding(ID_FORMAT_UTF16LE);
    EXPECT_EQ(1, m_doc.bom);
    EXPECT_EQ(1, Update(ID_FORMAT_UTF16LE, true));
    EXPECT_EQ(0, Update(ID_FORMAT_ANSI, true));
    EXPECT_TRUE(m_view->IsModified()); // the choice is saved or asked about
    // Back to 8-bit: the mark stays set but cannot be chosen.
    m_doc.OnFormatEncoding(ID_FORMAT_ANSI);
    EXPECT_EQ(1, m_doc.bom);
    EXPECT_FALSE(Update(ID_FORMAT_BOM, false));

    struct Case {
        UINT encoding;
        bool toggleBom, toggleCrLf;
        std::string bytes;
    } cases[] = {
        {ID_FORMAT_ANSI, false, false, "a\xE4\r\nb\r\n"},
        {ID_FORMAT_ANSI, false, true, "a\xE4\nb\n"},
        {ID_FORMAT_UTF8, false, false, "\xEF\xBB\xBF" "a\xC3\xA4\r\nb\r\n"},
        {ID_FORMAT_UTF8, true, false, "a\xC3\xA4\r\nb\r\n"},
        {ID_FORMAT_UTF16LE, false, false, "\xFF\xFE" + Utf16Bytes(L"a\u00e4\r\nb\r\n", false)},
        {ID_FORMAT_UTF16BE, true, true, Utf16Bytes(L"a\u00e4\nb\n", true)},
    };
    for (const Case &c : cases) {
        // The cases share one document, so the format left by the case before is reset. Each
        // starts with CR LF and the mark set, and a toggle therefore turns it off.
        m_doc.lfOnly = 0;
        m_doc.bom = 1;
        m_doc.OnFormatEncoding(c.encoding);
        if (c.toggleBom)
            m_doc.OnFormatBom();
        if (c.toggleCrLf)
            m_doc.OnFormatCrLf();
        ASSERT_TRUE(m_doc.OnSaveDocument(path.c_str()));
        std::string bytes;
        ASSERT_TRUE(ReadFileBytes(path, bytes));
        // With ID_FORMAT_ANSI no mark is written although bom is 1. The last case turns off both
        // mark and CR, so its file starts with 00 61 and its line ends are 00 0A.
        EXPECT_EQ(c.bytes, bytes) << c.encoding << c.toggleBom << c.toggleCrLf;
    }
}

} // namespace
