// The directory dialog run modal on real windows over fresh temporary
// folders: choosing a folder by the list, the tree, the path bar and by
// typing, the flags that check and create it, the history kept in a test
// registry key, the layout when resized, and the worker's end on closing.
#include "Controls/FolderTree/FolderTree.h"
#include "Controls/PathBar/PathBar.h"
#include "Controls/PathDialog/PathDlg.h"
#include "SysLib/RegKeys.h"

#include "tests/Support/DialogDriver.h"
#include "tests/Support/TestSupport.h"

#include <shlobj.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace qwtest;

namespace {

const char kTitle[] = "Verzeichnis wählen";
const char kTestKey[] = "QwTestPathDlg";
// The leading # puts the key directly below HKEY_CURRENT_USER. The text after the last backslash
// names the value: the tests find the path in Dir and the history in DirLast.
const char kSpec[] = "#QwTestPathDlg\\Dir";
const char kModesKey[] = "Software\\QW\\Common";

// CreateDirectoryA makes one level only, so a parent has to stand before its child in the list, as
// Beta does before Beta\Inner.
void MakeDirs(const std::string &base, std::initializer_list<const char *> names)
{
    for (const char *name : names)
        CreateDirectoryA((base + "\\" + name).c_str(), nullptr);
}

bool IsDirectory(const std::string &path)
{
    // INVALID_FILE_ATTRIBUTES has every bit set, so the directory bit alone would also report a
    // missing path as a folder. That is why both tests are needed.
    DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Removes just the two values and leaves the key, which is not a test key, with whatever else it
// holds. A key that cannot be opened leaves nothing to do.
void DeleteModes()
{
    CRegKeys keys;
    if (keys.Open(HKEY_CURRENT_USER, kModesKey, 1)) {
        keys.DeleteValue("PathDlgTreeMode");
        keys.DeleteValue("PathDlgBreadCrumb");
    }
}

// DoModalEx blocks the test thread, so the steps run beside it on the driver's thread and reach
// into the dialog through OnTestThread. Steps collect results in locals of the test, which are
// checked after Run has joined the driver.
class PathDlgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // With an empty temporary path, Dir("Alpha") would become "\Alpha" and the folders would
        // be made in the root of the current drive, so the test stops here.
        ASSERT_FALSE(tmp.Path().empty());
        MakeDirs(tmp.Path(), {"Alpha", "Beta", "Beta\\Inner", "Xaver", "Xenia", "Xylo"});
        // Cleared before the test as well as after it, because a run that was broken off never
        // reached TearDown and would leave a history or a mode behind.
        RegDeleteTreeA(HKEY_CURRENT_USER, kTestKey);
        DeleteModes();
    }
    void TearDown() override
    {
        RegDeleteTreeA(HKEY_CURRENT_USER, kTestKey);
        DeleteModes();
    }

    std::string Dir(const char *name) const { return tmp.Path() + "\\" + name; }

    // Runs the dialog with the flags while `steps` work it.
    INT_PTR Run(CPathDlg &dialog, int flags, const std::function<void(DialogDriver &, HWND)> &steps)
    {
        // The driver has to exist before DoModalEx, which does not return until the dialog has
        // ended. It first waits for the window to appear, then runs the steps.
        DialogDriver driver([&](DialogDriver &d) {
            HWND window = d.WaitDialog(kTitle);
            if (!window)
                return;
            steps(d, window);
            // Steps that failed half-way leave the dialog open: close it.
            if (IsWindow(window)) {
                // Steps that ran to their end have waited for the window to go, so this is skipped
                // for them. After an early return the cancel also makes a test that expects IDOK
                // fail. Posting does not hold up the driver's thread.
                PostMessageA(window, WM_COMMAND, IDCANCEL, 0);
                d.WaitGone(window);
            }
        });
        INT_PTR result = dialog.DoModalEx(nullptr, flags);
        // Joining before the return matters: the steps write to the caller's locals by reference,
        // and the caller reads them right afterwards. An empty text means that no step failed.
        EXPECT_EQ("", driver.Join());
        return result;
    }

    // Waits until the directory list shows the listing of `path` in full;
    // a failure of the driver when it does not.
    static bool WaitListed(DialogDriver &d, CPathDlg &dialog, const std::string &path, HWND window)
    {
        // All conditions are read in one go on the dialog's thread, so they belong to the same
        // moment. The last listed path alone is not enough: a newer request may be waiting, the
        // worker may still be busy, or the list box may hold fewer rows than there are entries.
        bool listed = d.WaitUntil([&] {
            bool done = false;
            d.OnTestThread([&] {
                int rows = int(SendDlgItemMessageA(window, IDC_PATHDLG_DIRS, LB_GETCOUNT, 0, 0));
                done = dialog.GetLastListed().CompareNoCase(path.c_str()) == 0 && !dialog.requestPending &&
                       dialog.workerIdle && rows == dialog.GetEntryCount() && rows > 0;
            });
            return done;
        });
        if (!listed)
            d.Fail(path + " was not listed");
        return listed;
    }

    // The directory list's row with the text, -1 when none.
    static int RowOf(DialogDriver &d, CPathDlg &dialog, const char *text)
    {
        // The rows are searched from the top and the first match wins, ignoring case. The path's
        // own components stand above the subfolders, so a component with the same name would be
        // found first.
        int found = -1;
        d.OnTestThread([&] {
            for (int i = 0; i < dialog.GetEntryCount() && found < 0; i++)
                if (dialog.GetEntryText(i).CompareNoCase(text) == 0)
                    found = i;
        });
        return found;
    }

    // Double-clicks the row with the name and waits for the folder's listing.
    static bool Open(DialogDriver &d, CPathDlg &dialog, HWND window, const char *name, const std::string &path)
    {
        // A name that is not in the list gives row -1, which clears the list box's selection. The
        // folder above must already be listed in full, or the name may not be there yet.
        OpenRow(d, window, RowOf(d, dialog, name));
        return WaitListed(d, dialog, path, window);
    }

    // Double-clicks a row of the directory list.
    static void OpenRow(DialogDriver &d, HWND window, int row)
    {
        d.OnTestThread([&] {
            HWND list = GetDlgItem(window, IDC_PATHDLG_DIRS);
            // LB_SETCURSEL sends no notification to the parent, so the double-click command is
            // sent by hand in the form a list box uses. SendMessageA returns only after the dialog
            // has handled it.
            SendMessageA(list, LB_SETCURSEL, row, 0);
            SendMessageA(window, WM_COMMAND, MAKEWPARAM(IDC_PATHDLG_DIRS, LBN_DBLCLK), (LPARAM)list);
        });
    }

    // Types into the path box's edit field as the user does.
    static void TypePath(DialogDriver &d, HWND window, const std::string &text)
    {
        d.OnTestThread([&] {
            COMBOBOXINFO info = {};
            // GetComboBoxInfo fails unless cbSize is set beforehand. The edit field is a child
            // window of the combo box and is reached through hwndItem.
            info.cbSize = sizeof info;
            GetComboBoxInfo(GetDlgItem(window, IDC_PATHDLG_PATH), &info);
            SetWindowTextA(info.hwndItem, text.c_str());
            // SetFocus works only on windows of the calling thread's message queue, which is one
            // reason to do this on the test thread.
            SetFocus(info.hwndItem);
        });
    }

    // A missing key or value gives "(missing)", so that a failed comparison shows the difference
    // from a value stored as empty text.
    static std::string RegistryText(const char *name)
    {
        CRegKeys keys;
        char text[1024] = "";
        if (!keys.Open(HKEY_CURRENT_USER, kTestKey, 0) || !keys.QueryStringBuf(text, sizeof text, name))
            return "(missing)";
        return text;
    }

    // A missing key or value gives an empty vector, the same as a stored list without items.
    static std::vector<std::string> RegistryList(const char *name)
    {
        std::vector<std::string> items;
        CRegKeys keys;
        CStringChain list(0);
        if (keys.Open(HKEY_CURRENT_USER, kTestKey, 0) && keys.QueryStringChain(list, name))
            for (int i = 0; i < list.GetCount(); i++)
                items.push_back(list.GetText(i));
        return items;
    }

    // googletest builds a new fixture for each test, so each test has its own folder. The member
    // is constructed before SetUp and destroyed after TearDown.
    TempDir tmp;
};

// Copies the texts, so the result stays as it was when the dialog's history changes later. A
// dialog without a history gives an empty vector.
std::vector<std::string> HistoryOf(const CPathDlg &dialog)
{
    std::vector<std::string> items;
    if (const CStringChain *history = dialog.GetHistory())
        for (int i = 0; i < history->GetCount(); i++)
            items.push_back(history->GetText(i));
    return items;
}

} // namespace

TEST_F(PathDlgTest, SetPathTrimsAndAppendSubPathExtends)
{
    const std::string root = tmp.Path().substr(0, 3); // "X:\"
    // The cases cover blanks around the path, a separator at the end, forward slashes, a drive
    // root that has to keep its backslash, a ".." that is resolved, and a text of blanks only,
    // which gives an empty path.
    struct Case {
        std::string given, expected;
    } cases[] = {
        {"  " + Dir("Alpha") + "\\  ", Dir("Alpha")},
        {tmp.Path() + "/Beta/Inner/", Dir("Beta\\Inner")},
        {root, root},
        {Dir("Beta") + "\\..\\Alpha", Dir("Alpha")},
        {"   ", ""},
    };
    for (const Case &c : cases) {
        // A new dialog for each case, so that no result can be left over from the path set before.
        CPathDlg dialog;
        EXPECT_STREQ(c.expected.c_str(), dialog.SetPath(c.given.c_str())) << c.given;
    }

    CPathDlg dialog;
    // The root already ends with a backslash, so appending must not add a second one: "X:\" and "
    // /sub/dir/ " give "X:\sub\dir". The next two calls build on that result.
    dialog.SetPath(root.c_str());
    EXPECT_STREQ((root + "sub\\dir").c_str(), dialog.AppendSubPath("  /sub/dir/ "));
    // The appended text is cut at the colon, so only "x" is added. The last call, with nothing but
    // blanks and a separator, leaves the path unchanged.
    EXPECT_STREQ((root + "sub\\dir\\x").c_str(), dialog.AppendSubPath("x:*ignored"));
    EXPECT_STREQ((root + "sub\\dir\\x").c_str(), dialog.AppendSubPath(" \\ "));
}

TEST_F(PathDlgTest, GetPathOfADriveRootAndBuffersThatDoNotFit)
{
    CPathDlg dialog;
    const std::string root = tmp.Path().substr(0, 3);
    dialog.SetPath(root.c_str());
    // Argument 0 asks for the path without a separator at its end, argument 1 for the path with
    // one. For a root that means "X:" and "X:\".
    EXPECT_STREQ(root.substr(0, 2).c_str(), dialog.GetPath(0));
    EXPECT_STREQ(root.c_str(), dialog.GetPath(1));

    dialog.SetPath(Dir("Beta").c_str());
    const std::string withSeparator = Dir("Beta") + "\\";
    char buffer[300];
    // The returned length does not count the terminating null. "X:\Beta\" has 8 characters, so it
    // returns 8 and needs a buffer of 9 bytes.
    EXPECT_EQ(int(withSeparator.size()), dialog.GetPathBuf(buffer, sizeof buffer, 1));
    EXPECT_EQ(withSeparator, buffer);
    // Room for the path but not for the separator: nothing.
    EXPECT_EQ(0, dialog.GetPathBuf(buffer, int(withSeparator.size()), 1));
    EXPECT_STREQ("", buffer);
    // The same size is just enough without the separator: "X:\Beta" has 7 characters and takes 8
    // bytes with its null.
    EXPECT_EQ(int(withSeparator.size()) - 1, dialog.GetPathBuf(buffer, int(withSeparator.size()), 0));
}

TEST_F(PathDlgTest, HistoryKeepsSixteenPathsMostRecentFirstWithoutCaseDuplicates)
{
    CPathDlg dialog;
    // Twenty paths go in and sixteen stay: p19 is in front, p4 is the last, and p0 to p3 have
    // dropped out. The separator at the end is removed on the way in.
    for (int i = 0; i < 20; i++)
        dialog.AddHistory(("C:\\p" + std::to_string(i) + "\\").c_str());
    std::vector<std::string> history = HistoryOf(dialog);
    ASSERT_EQ(16u, history.size());
    EXPECT_EQ("C:\\p19", history[0]);
    EXPECT_EQ("C:\\p4", history[15]);

    // The comparison ignores case, so this finds the stored p10 and moves it instead of adding a
    // seventeenth entry or pushing out p4.
    dialog.AddHistory("c:\\P10");
    history = HistoryOf(dialog);
    EXPECT_EQ(16u, history.size());
    EXPECT_EQ("C:\\p10", history[0]) << "an existing entry moves to the front as it was";
    dialog.AddHistory("D:\\");
    EXPECT_EQ("D:\\", HistoryOf(dialog)[0]) << "a drive root keeps its separator";

    CPathDlg fromText;
    // The items are separated by nulls, and the null that ends the literal closes the list. The
    // expected result fits adding from the last item to the first: FIRST goes in, second goes
    // before it, then first matches FIRST and moves that entry to the front.
    fromText.SetHistoryText("C:\\first\0C:\\second\0C:\\FIRST\0");
    // The first item ends in front; a duplicate keeps the text it was stored with.
    EXPECT_EQ((std::vector<std::string>{"C:\\FIRST", "C:\\second"}), HistoryOf(fromText));
}

TEST_F(PathDlgTest, ImmediateOkAcceptsTheStartPath)
{
    CPathDlg dialog;
    dialog.SetPath(Dir("Alpha").c_str());
    // OK is clicked without waiting for any listing, so the start path has to be accepted whatever
    // the worker has done by then. After Run the worker must have ended.
    EXPECT_EQ(IDOK, Run(dialog, 0, [&](DialogDriver &d, HWND window) {
                  d.Click(window, IDOK);
                  d.WaitGone(window);
              }));
    EXPECT_STREQ(Dir("Alpha").c_str(), dialog.GetPath(0));
    EXPECT_STREQ((Dir("Alpha") + "\\").c_str(), dialog.pathWithSeparator);
    EXPECT_FALSE(dialog.IsWorkerRunning());
}

TEST_F(PathDlgTest, ADriveRootIsChosenAsXColon)
{
    const std::string root = tmp.Path().substr(0, 3);
    CPathDlg dialog;
    dialog.SetPath(root.c_str());
    // The existence check has to accept a drive root too, although the path is handed out
    // afterwards as "X:" without its backslash.
    EXPECT_EQ(IDOK, Run(dialog, PATHDLG_MUST_EXIST, [&](DialogDriver &d, HWND window) {
                  d.Click(window, IDOK);
                  d.WaitGone(window);
              }));
    EXPECT_STREQ(root.substr(0, 2).c_str(), dialog.GetPath(0));
    EXPECT_STREQ(root.c_str(), dialog.GetPath(1));
}

TEST_F(PathDlgTest, ListShowsTheComponentsAndOpensSubFoldersAndParents)
{
    CPathDlg dialog;
    dialog.SetPath(tmp.Path().c_str());
    std::string current, next, afterUp;
    int firstIndent = -1, currentIndent = -1, childIndent = -1;
    EXPECT_EQ(IDOK, Run(dialog, 0, [&](DialogDriver &d, HWND window) {
                  if (!WaitListed(d, dialog, tmp.Path(), window))
                      return;
                  d.OnTestThread([&] {
                      // Row 0 is the topmost component of the path, GetCurrentIndex gives the row
                      // of the folder itself, and the row after that is its first subfolder. Each
                      // child is expected 5 units further in than the current folder.
                      PathDlgEntry entry;
                      dialog.entries->GetUserData(0, &entry);
                      firstIndent = entry.indent;
                      dialog.entries->GetUserData(dialog.GetCurrentIndex(), &entry);
                      currentIndent = entry.indent;
                      dialog.entries->GetUserData(dialog.GetCurrentIndex() + 1, &entry);
                      childIndent = entry.indent;
                  });
                  if (!Open(d, dialog, window, "Beta", Dir("Beta")))
                      return;
                  d.OnTestThread([&] {
                      // Inside Beta the current row carries Beta's name, and Inner, its only
                      // subfolder, comes right after it.
                      current = dialog.GetEntryText(dialog.GetCurrentIndex());
                      next = dialog.GetEntryText(dialog.GetCurrentIndex() + 1);
                  });
                  d.Click(window, IDC_PATHDLG_UP);
                  // Alpha is a row only while the parent folder is listed, so the listing after
                  // the step up has to be complete before the row is looked up.
                  if (!WaitListed(d, dialog, tmp.Path(), window))
                      return;
                  if (!Open(d, dialog, window, "Alpha", Dir("Alpha")))
                      return;
                  d.Click(window, IDOK);
                  d.WaitGone(window);
              }));
    EXPECT_EQ(5, firstIndent);
    EXPECT_GT(currentIndent, firstIndent);
    EXPECT_EQ(currentIndent + 5, childIndent);
    EXPECT_EQ("Beta", current);
    EXPECT_EQ("Inner", next);
    EXPECT_STREQ(Dir("Alpha").c_str(), dialog.GetPath(0));
}

TEST_F(PathDlgTest, PathBarChoosesTheFolder)
{
    CPathDlg dialog;
    dialog.SetPath(tmp.Path().c_str());
    EXPECT_EQ(IDOK, Run(dialog, 0, [&](DialogDriver &d, HWND window) {
                  if (!WaitListed(d, dialog, tmp.Path(), window))
                      return;
                  // The path is set in the bar and not in the dialog, so a listing of Inner shows
                  // that the dialog follows its bar.
                  d.OnTestThread([&] { dialog.GetPathBar()->SetPath(Dir("Beta\\Inner").c_str(), -1); });
                  if (!WaitListed(d, dialog, Dir("Beta\\Inner"), window))
                      return;
                  // A click on the section before the last goes up to Beta.
                  d.OnTestThread([&] {
                      CPathBarCombo *bar = dialog.GetPathBar();
                      bar->GoToSection(bar->GetSectionCount() - 1);
                  });
                  if (!WaitListed(d, dialog, Dir("Beta"), window))
                      return;
                  d.Click(window, IDOK);
                  d.WaitGone(window);
              }));
    EXPECT_STREQ(Dir("Beta").c_str(), dialog.GetPath(0));
}

TEST_F(PathDlgTest, TypedPathIsListedByTheFirstOkAndAcceptedByTheSecond)
{
    CPathDlg dialog;
    dialog.SetFlags(PATHDLG_NO_PATHBAR);
    dialog.SetPath(tmp.Path().c_str());
    bool openAfterFirst = false;
    EXPECT_EQ(IDOK, Run(dialog, -1, [&](DialogDriver &d, HWND window) {
                  // The start path need not be listed first, because the typed text replaces it.
                  // WaitListed then makes sure that the second OK comes after the typed folder is
                  // shown.
                  TypePath(d, window, Dir("Beta\\Inner"));
                  d.Click(window, IDOK);
                  if (!WaitListed(d, dialog, Dir("Beta\\Inner"), window))
                      return;
                  // Read before the second click, this shows that the first OK only listed the
                  // folder and did not close the dialog.
                  openAfterFirst = IsWindow(window) != 0;
                  d.Click(window, IDOK);
                  d.WaitGone(window);
              }));
    EXPECT_TRUE(openAfterFirst);
    EXPECT_STREQ(Dir("Beta\\Inner").c_str(), dialog.GetPath(0));
}

TEST_F(PathDlgTest, AnOverlongTypedPathIsNeitherListedNorAccepted)
{
    // The folder of the first 255 characters exists: a cut request would list it.
    std::string prefix = Dir("Alpha") + "\\";
    // Fills the name up to exactly 255 characters: a start of 40 characters gets 215 letters. The
    // start must not be longer than 255, because the subtraction is unsigned.
    prefix += std::string(255 - prefix.size(), 'a');
    ASSERT_TRUE(CreateDirectoryA(prefix.c_str(), nullptr));
    // With the separator and 20 more letters the path has 276 characters, more than MAX_PATH,
    // which is 260.
    std::string longPath = prefix + "\\" + std::string(20, 'b');
    CPathDlg dialog;
    dialog.SetFlags(PATHDLG_NO_PATHBAR);
    dialog.SetPath(tmp.Path().c_str());
    // The -1 tells steps that never got as far as reading the list from a list that is really
    // empty.
    int rows = -1;
    std::string listed;
    EXPECT_EQ(IDCANCEL, Run(dialog, -1, [&](DialogDriver &d, HWND window) {
                  if (!WaitListed(d, dialog, tmp.Path(), window))
                      return;
                  TypePath(d, window, longPath);
                  // Elsewhere the first OK lists a typed path and the second accepts it, so both
                  // are tried here. Afterwards the list is empty and the last listed path is still
                  // the start folder.
                  d.Press(window, IDOK);
                  d.Press(window, IDOK);
                  d.OnTestThread([&] {
                      rows = dialog.GetEntryCount();
                      listed = dialog.GetLastListed();
                  });
                  d.Click(window, IDCANCEL);
                  d.WaitGone(window);
              }));
    EXPECT_EQ(0, rows);
    EXPECT_EQ(tmp.Path(), listed);
}

TEST_F(PathDlgTest, MustExistAndCreateDecideWhatAMissingFolderDoes)
{
    // A plain file stands where the third case needs a folder, so "file.txt\Sub" cannot be
    // created.
    WriteFileBytes(tmp.File("file.txt"), "x");
    // New2\Deeper lacks both levels, so creating it has to make the parent as well. With no flags
    // New3 is accepted although it does not exist, and it is not created.
    struct Case {
        int flags;
        const char *typed;
        const char *message; // the error shown, null: accepted
        bool created;
    } cases[] = {
        {PATHDLG_MUST_EXIST, "New1", "Der Pfad existiert nicht !", false},
        {PATHDLG_MUST_EXIST | PATHDLG_CREATE, "New2\\Deeper", nullptr, true},
        {PATHDLG_CREATE, "file.txt\\Sub", "Der Pfad kann nicht erzeugt werden !", false},
        {0, "New3", nullptr, false},
    };
    for (const Case &c : cases) {
        const std::string typed = Dir(c.typed);
        CPathDlg dialog;
        dialog.SetFlags(PATHDLG_NO_PATHBAR);
        dialog.SetPath(tmp.Path().c_str());
        std::string shown;
        INT_PTR result = Run(dialog, c.flags, [&](DialogDriver &d, HWND window) {
            TypePath(d, window, typed);
            d.Click(window, IDOK);
            // This works for a missing folder as well: the components of the typed path still fill
            // rows, so the list is not empty.
            if (!WaitListed(d, dialog, typed, window))
                      return;
            d.Click(window, IDOK);
            // The error box has to be closed before the dialog below it can be used again. The
            // dialog stays open after the error, so it is ended with Abbrechen and Run returns
            // IDCANCEL.
            if (c.message) {
                HWND box = d.WaitDialog("Fehler");
                shown = d.AllTexts(box);
                d.Click(box, IDOK);
                d.WaitGone(box);
                d.Click(window, IDCANCEL);
            }
            d.WaitGone(window);
        });
        if (c.message) {
            EXPECT_EQ(IDCANCEL, result) << c.typed;
            EXPECT_NE(std::string::npos, shown.find(c.message)) << shown;
        } else {
            EXPECT_EQ(IDOK, result) << c.typed;
            EXPECT_STREQ(typed.c_str(), dialog.GetPath(0));
        }
        // Checked for refused paths too, so a folder made before the error was shown would be
        // noticed.
        EXPECT_EQ(c.created, IsDirectory(typed)) << c.typed;
    }
}

TEST_F(PathDlgTest, HistoryIsStoredUnderTheSpecAndSurvivesANewDialog)
{
    {
        CPathDlg dialog(nullptr, kSpec);
        dialog.SetPath(Dir("Alpha").c_str());
        EXPECT_EQ(IDOK, Run(dialog, 0, [&](DialogDriver &d, HWND window) {
                      d.Click(window, IDOK);
                      d.WaitGone(window);
                  }));
    }
    EXPECT_EQ(Dir("Alpha"), RegistryText("Dir"));

    CPathDlg second(nullptr, kSpec);
    // The constructor alone reads the stored path and history; the dialog has not been run yet at
    // this point.
    EXPECT_STREQ(Dir("Alpha").c_str(), second.GetPath(0)) << "the last path is the start path";
    EXPECT_EQ(std::vector<std::string>{Dir("Alpha")}, HistoryOf(second));
    EXPECT_EQ(IDOK, Run(second, 0, [&](DialogDriver &d, HWND window) {
                  if (!WaitListed(d, second, Dir("Alpha"), window))
                      return;
                  d.Click(window, IDC_PATHDLG_UP);
                  if (!WaitListed(d, second, tmp.Path(), window))
                      return;
                  if (!Open(d, second, window, "Beta", Dir("Beta")))
                      return;
                  d.Click(window, IDOK);
                  d.WaitGone(window);
              }));
    // The second dialog still exists here, so the values were written by the run itself and not by
    // the destructor.
    EXPECT_EQ(Dir("Beta"), RegistryText("Dir"));
    // The temporary folder was listed on the way from Alpha to Beta but is not in the history:
    // only accepted paths are added.
    EXPECT_EQ((std::vector<std::string>{Dir("Beta"), Dir("Alpha")}), RegistryList("DirLast"));

    // Abbrechen leaves the stored path and history alone.
    CPathDlg third(nullptr, kSpec);
    EXPECT_EQ(IDCANCEL, Run(third, 0, [&](DialogDriver &d, HWND window) {
                  if (!WaitListed(d, third, Dir("Beta"), window))
                      return;
                  if (!Open(d, third, window, "Inner", Dir("Beta\\Inner")))
                      return;
                  d.Click(window, IDCANCEL);
                  d.WaitGone(window);
              }));
    EXPECT_EQ(Dir("Beta"), RegistryText("Dir"));
    EXPECT_EQ((std::vector<std::string>{Dir("Beta"), Dir("Alpha")}), RegistryList("DirLast"));
}

TEST_F(PathDlgTest, SpecWithoutHashIsBelowTheApplicationKey)
{
    // The names are static and hold for later dialogs as well, so the test sets them back to null
    // once it has read its values.
    CRegKeys::SetAppKeyNames(kTestKey, "App");
    {
        CRegKeys keys;
        ASSERT_TRUE(keys.Open(HKEY_CURRENT_USER, "QwTestPathDlg\\App\\Tools", REGKEYS_MODE_CREATE));
        // A decoy: the same names directly below HKEY_CURRENT_USER. Reading "C:\kept" would mean
        // that the Software level was left out.
        keys.SetString("C:\\kept", "Dir");
    }
    // Below HKEY_CURRENT_USER\Software with the application's names.
    {
        CRegKeys keys;
        ASSERT_TRUE(keys.Open(HKEY_CURRENT_USER, "Software\\QwTestPathDlg\\App\\Tools", REGKEYS_MODE_CREATE));
        keys.SetString("C:\\from app", "Dir");
        keys.SetMultiString("C:\\one\0C:\\two\0", "DirLast");
    }
    // The forward slash in the spec separates key and value like a backslash. The stored folders
    // need not exist, because the constructor hands the path out without checking it.
    CPathDlg dialog(nullptr, "Tools/Dir");
    EXPECT_STREQ("C:\\from app", dialog.GetPath(0));
    EXPECT_EQ((std::vector<std::string>{"C:\\one", "C:\\two"}), HistoryOf(dialog));
    CRegKeys::SetAppKeyNames(nullptr, nullptr);
    // TearDown deletes only the test key directly below HKEY_CURRENT_USER, so this second tree has
    // to be removed here.
    RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\QwTestPathDlg");
}

TEST_F(PathDlgTest, TreeModeChoosesTheTreesFolderAndIsRemembered)
{
    CPathDlg dialog;
    dialog.SetPath(tmp.Path().c_str());
    std::string boxText;
    bool listHidden = false;
    EXPECT_EQ(IDOK, Run(dialog, 0, [&](DialogDriver &d, HWND window) {
                  d.Press(window, IDC_PATHDLG_TREEMODE);
                  listHidden = !IsWindowVisible(GetDlgItem(window, IDC_PATHDLG_DIRS)) &&
                               IsWindowVisible(GetDlgItem(window, IDC_PATHDLG_TREE));
                  // The tree shows the path first; then the user picks Beta in it.
                  auto settled = [&] {
                      bool done = false;
                      d.OnTestThread([&] {
                          HTREEITEM current = nullptr;
                          char text[300] = "";
                          CFolderTreeCtrl *tree = dialog.GetFolderTree();
                          tree->GetCurrentPath(text, sizeof text, &current);
                          done = current && dialog.treeCountdown == 0 && tmp.Path() == text &&
                                 (HTREEITEM)tree->SendMessage(TVM_GETNEXTITEM, TLGN_FOCUS, 0) == current;
                      });
                      return done;
                  };
                  if (!d.WaitUntil(settled))
                      return d.Fail("the tree did not show the path");
                  d.OnTestThread([&] { dialog.GetFolderTree()->SelectPath(Dir("Beta").c_str(), nullptr, 1); });
                  // The path box follows the tree after a few timer ticks.
                  if (!d.WaitUntil([&] { return d.GetText(window, IDC_PATHDLG_PATH) == Dir("Beta"); })) {
                      char current[300] = "";
                      d.OnTestThread([&] { dialog.GetFolderTree()->GetCurrentPath(current, 300, nullptr); });
                      return d.Fail("the path box did not follow the tree: " + d.GetText(window, IDC_PATHDLG_PATH) +
                                    " tree " + current + " count " + std::to_string(dialog.treeCountdown));
                  }
                  boxText = d.GetText(window, IDC_PATHDLG_PATH);
                  d.Click(window, IDOK);
                  d.WaitGone(window);
              }));
    EXPECT_TRUE(listHidden);
    EXPECT_STREQ(Dir("Beta").c_str(), dialog.GetPath(0));
    CRegKeys keys;
    int mode = -1;
    // The value is read from the registry after the dialog has closed; 1 stands for the tree mode
    // chosen with the button.
    EXPECT_TRUE(keys.Open(HKEY_CURRENT_USER, kModesKey, 0) && keys.QueryDword(&mode, "PathDlgTreeMode"));
    EXPECT_EQ(1, mode);
}

TEST_F(PathDlgTest, TypeAheadStepsThroughNamesAndRestartsAfterAPause)
{
    CPathDlg dialog;
    dialog.SetPath(tmp.Path().c_str());
    std::vector<std::string> chosen;
    EXPECT_EQ(IDCANCEL, Run(dialog, 0, [&](DialogDriver &d, HWND window) {
                  if (!WaitListed(d, dialog, tmp.Path(), window))
                      return;
                  HWND list = GetDlgItem(window, IDC_PATHDLG_DIRS);
                  auto type = [&](char c) {
                      d.OnTestThread([&] {
                          // Sending the character and reading the selection in the same call on
                          // the dialog's thread ties each row to its own key.
                          SendMessageA(list, WM_CHAR, c, 0);
                          int row = int(SendMessageA(list, LB_GETCURSEL, 0, 0));
                          chosen.push_back(std::string(1, c) + "=" + std::string(dialog.GetEntryText(row)));
                      });
                  };
                  // Repeating x steps through Xaver, Xenia and Xylo and wraps round to Xaver. The
                  // e then continues the search as "xe" and finds Xenia.
                  for (char c : {'x', 'x', 'x', 'x', 'e'})
                      type(c);
                  // The pause must outlast the dialog's limit for joining letters, so that the a
                  // starts a new search and finds Alpha. Only the driver's thread sleeps; the
                  // dialog goes on handling its messages.
                  Sleep(1100);
                  type('a');
                  d.Click(window, IDCANCEL);
                  d.WaitGone(window);
              }));
    EXPECT_EQ((std::vector<std::string>{"x=Xaver", "x=Xenia", "x=Xylo", "x=Xaver", "e=Xenia", "a=Alpha"}), chosen);
}

TEST_F(PathDlgTest, ResizingMovesTheControlsAndKeepsAMinimumSize)
{
    CPathDlg dialog;
    dialog.SetPath(tmp.Path().c_str());
    RECT okBefore = {}, okAfter = {}, listBefore = {}, listAfter = {}, window0 = {}, clamped = {};
    EXPECT_EQ(IDCANCEL, Run(dialog, 0, [&](DialogDriver &d, HWND window) {
                  auto rectOf = [&](int id) {
                      RECT r;
                      GetWindowRect(GetDlgItem(window, id), &r);
                      // Converts from screen to client coordinates, so that the figures depend on
                      // the layout and not on where the window stands. A RECT is mapped as two
                      // points.
                      MapWindowPoints(nullptr, window, (POINT *)&r, 2);
                      return r;
                  };
                  d.OnTestThread([&] {
                      okBefore = rectOf(IDOK);
                      listBefore = rectOf(IDC_PATHDLG_DIRS);
                      GetWindowRect(window, &window0);
                      // The window grows by 120 in width and 80 in height. On the window's own
                      // thread the size messages are handled before SetWindowPos returns, so the
                      // new positions can be read at once.
                      SetWindowPos(window, nullptr, 0, 0, window0.right - window0.left + 120,
                                   window0.bottom - window0.top + 80, SWP_NOMOVE | SWP_NOZORDER);
                      okAfter = rectOf(IDOK);
                      listAfter = rectOf(IDC_PATHDLG_DIRS);
                      clamped = {0, 0, 10, 10};
                      // WM_SIZING lets the dialog correct the proposed rectangle in place. A
                      // proposal of 10 by 10 must come back at the minimum size.
                      SendMessageA(window, WM_SIZING, WMSZ_BOTTOMRIGHT, (LPARAM)&clamped);
                  });
                  d.Click(window, IDCANCEL);
                  d.WaitGone(window);
              }));
    // OK keeps to the right edge and moves sideways only, while the list keeps its left edge and
    // grows with the window in both directions.
    EXPECT_EQ(okBefore.left + 120, okAfter.left);
    EXPECT_EQ(okBefore.top, okAfter.top);
    EXPECT_EQ(listBefore.left, listAfter.left);
    EXPECT_EQ(listBefore.right + 120, listAfter.right);
    EXPECT_EQ(listBefore.bottom + 80, listAfter.bottom);
    // The minimum is measured from the size at opening, not from the enlarged one: a window opened
    // at 500 by 600 may shrink to 400 by 300.
    EXPECT_EQ(window0.right - window0.left - 100, clamped.right - clamped.left);
    EXPECT_EQ(window0.bottom - window0.top - 300, clamped.bottom - clamped.top);
}

TEST_F(PathDlgTest, ClosingWhileTheWorkerListsALargeFolderEndsIt)
{
    const std::string big = Dir("Big");
    CreateDirectoryA(big.c_str(), nullptr);
    // Three hundred subfolders keep the worker occupied long enough for the close to have a chance
    // of hitting it at work.
    for (int i = 0; i < 300; i++)
        CreateDirectoryA((big + "\\folder" + std::to_string(i)).c_str(), nullptr);
    CPathDlg dialog;
    dialog.SetPath(big.c_str());
    DWORD took = 0;
    EXPECT_EQ(IDCANCEL, Run(dialog, 0, [&](DialogDriver &d, HWND window) {
                  // Close while the worker is busy with the folder.
                  d.WaitUntil([&] { return !dialog.workerIdle; }, 2000);
                  DWORD start = GetTickCount();
                  d.Click(window, IDCANCEL);
                  d.WaitGone(window);
                  // The unsigned difference stays right even if the tick counter wraps between the
                  // two readings.
                  took = GetTickCount() - start;
              }));
    EXPECT_FALSE(dialog.IsWorkerRunning());
    EXPECT_LT(took, kEventWaitMs);
    // The object runs again: OK at once accepts the start path while the
    // worker still lists it.
    EXPECT_EQ(IDOK, Run(dialog, 0, [&](DialogDriver &d, HWND window) {
                  d.Click(window, IDOK);
                  d.WaitGone(window);
              }));
    EXPECT_FALSE(dialog.IsWorkerRunning());
    EXPECT_STREQ(big.c_str(), dialog.GetPath(0));
}

namespace {

// Chooses an entry of the drive list as the user does.
void ChooseDrive(DialogDriver &d, HWND window, int index)
{
    d.OnTestThread([&] {
        HWND drives = GetDlgItem(window, IDC_PATHDLG_DRIVES);
        // CB_SETCURSEL sends no CBN_SELCHANGE, so the notification that a user's choice would
        // cause is sent by hand.
        SendMessageA(drives, CB_SETCURSEL, index, 0);
        SendMessageA(window, WM_COMMAND, MAKEWPARAM(IDC_PATHDLG_DRIVES, CBN_SELCHANGE), (LPARAM)drives);
    });
}

} // namespace

TEST_F(PathDlgTest, DroppedNamesLeadToTheirFolder)
{
    WriteFileBytes(Dir("Beta\\Inner\\note.txt"), "x");
    // One dialog takes all the cases in turn, so their order counts: the two ignored drops expect
    // Alpha because the drop before them led there.
    struct Case {
        std::string dropped, listed;
    } cases[] = {
        {Dir("Beta\\Inner\\note.txt"), Dir("Beta\\Inner")}, // a file: its folder
        {Dir("Alpha"), Dir("Alpha")},                        // a folder: itself
        {Dir("Missing"), Dir("Alpha")},                      // nothing there: ignored
        {Dir("Beta") + "\\" + std::string(300, 'n'), Dir("Alpha")}, // too long: ignored
    };
    CPathDlg dialog;
    dialog.SetPath(tmp.Path().c_str());
    EXPECT_EQ(IDCANCEL, Run(dialog, 0, [&](DialogDriver &d, HWND window) {
                  for (const Case &c : cases) {
                      LRESULT answer = 0;
                      std::string path;
                      d.OnTestThread([&] {
                          // The answer is 1 for ignored names as well. The path is read in the
                          // same call, so it must already be set when the message returns; the
                          // listing may follow later.
                          answer = SendDlgItemMessageA(window, IDC_PATHDLG_DIRS, WM_DROPFILES,
                                                       (WPARAM)qwtest::MakeFileDrop(c.dropped), 0);
                          path = dialog.path;
                      });
                      if (answer != 1 || path != c.listed)
                          d.Fail("the drop of " + c.dropped + " led to " + path);
                      if (!WaitListed(d, dialog, c.listed, window))
                          return;
                  }
                  d.Click(window, IDCANCEL);
                  d.WaitGone(window);
              }));
}

TEST_F(PathDlgTest, ADriveGoesToItsLastPathAndTheExtensionIsAppended)
{
    CPathDlg dialog;
    dialog.SetPath(Dir("Beta").c_str());
    dialog.SetPathExtension("Inner");
    const char start = tmp.Path()[0];
    EXPECT_EQ(IDCANCEL, Run(dialog, 0, [&](DialogDriver &d, HWND window) {
                  if (!WaitListed(d, dialog, Dir("Beta"), window))
                      return;
                  // The system menu's "Pfaderweiterung" appends the extension.
                  d.OnTestThread([&] { SendMessageA(window, WM_SYSCOMMAND, PATHDLG_SYS_EXTENSION, 0); });
                  if (!WaitListed(d, dialog, Dir("Beta\\Inner"), window))
                      return;
                  // Another drive, then back: the last path shown on the first.
                  int other = -1, first = -1;
                  d.OnTestThread([&] {
                      for (int i = 0; i < dialog.drives->GetCount(); i++) {
                          char letter = dialog.drives->GetText(i)[0];
                          if (letter == start)
                              first = i;
                          else if (other < 0 && dialog.drives->GetLength(i) == 3)
                              other = i;
                      }
                  });
                  // The test needs a machine with a second drive and reports a failure when there
                  // is none.
                  if (other < 0 || first < 0)
                      return d.Fail("no second drive to choose");
                  std::string otherRoot = std::string(1, char(dialog.drives->GetText(other)[0])) + ":\\";
                  ChooseDrive(d, window, other);
                  if (!d.WaitUntil([&] {
                          bool there = false;
                          d.OnTestThread([&] {
                              // Only the drive part is compared, because the folder shown on the
                              // other drive is not fixed. WaitListed would need the exact path.
                              there = _strnicmp(dialog.GetLastListed(), otherRoot.c_str(), 3) == 0;
                          });
                          return there;
                      }))
                      return d.Fail("the other drive was not listed");
                  ChooseDrive(d, window, first);
                  // Choosing the first drive again has to bring back Beta\Inner, the last folder
                  // shown there, and not the drive's root.
                  if (!WaitListed(d, dialog, Dir("Beta\\Inner"), window))
                      return;
                  d.Click(window, IDCANCEL);
                  d.WaitGone(window);
              }));
}
