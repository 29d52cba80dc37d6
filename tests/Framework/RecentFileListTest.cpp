/*
 * Tests the list of recently used files and the parsing of command line arguments. The list is
 * followed through its whole use: adding and removing names, shortening them for display, putting
 * them into a menu, and storing them in the registry. The menu test plays the part of the code
 * that walks a menu and updates its items, so it fills in the CCmdUI itself. The command line test
 * feeds arguments one by one, as a program's start would.
 */
#include "Framework/AfxRes.h"
#include "Framework/CmdUI.h"
#include "Framework/CommandLineInfo.h"
#include "Framework/Menu.h"
#include "Framework/RecentFileList.h"
#include "Framework/WinApp.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

CString MenuText(CMenu &menu, int nPos)
{
    char text[128] = "";
    menu.GetMenuString((UINT)nPos, text, sizeof(text), MF_BYPOSITION);
    return text;
}

TEST(RecentFileListTest, NewestFirstWithoutDuplicatesUpToTheLimit)
{
    // The 3 is the most entries the list may hold.
    CRecentFileList list(ID_FILE_MRU_FILE1, "Recent File List", "File%d", 3);
    list.Add("C:\\a\\one.txt");
    list.Add("C:\\a\\two.txt");
    list.Add("c:\\A\\ONE.txt"); // the same file in other letter case moves up
    EXPECT_EQ(2, list.GetSize());
    EXPECT_EQ("c:\\A\\ONE.txt", list[0]);
    EXPECT_EQ("C:\\a\\two.txt", list[1]);
    list.Add("C:\\a\\three.txt");
    list.Add("C:\\a\\four.txt");
    ASSERT_EQ(3, list.GetSize());
    EXPECT_EQ("C:\\a\\four.txt", list[0]);
    EXPECT_EQ("c:\\A\\ONE.txt", list[2]); // two.txt, the oldest, fell off
    // The list was four, three, ONE; taking out three.txt moves ONE from index 2 up to 1.
    list.Remove(1);
    EXPECT_EQ("c:\\A\\ONE.txt", list[1]);
    // An index past the end yields an empty string.
    EXPECT_EQ("", list[5]);
}

TEST(RecentFileListTest, DisplayNames)
{
    struct Case {
        const char *path;
        const char *curDir;
        const char *shown;
    };
    // With a limit of 30, the path ending in hier\brief.txt has 41 characters.
    // "C:\...\namen\hier\brief.txt" has 27, and keeping "ordner\" as well would make 34, so that
    // folder goes. The 44 characters of the long file name exceed the limit, yet the name is shown
    // whole without its folder. A network path keeps its server and share in front. A file in the
    // current directory is shown by name alone.
    const Case cases[] = {
        {"C:\\Texte\\brief.txt", "C:\\Texte", "brief.txt"},
        {"C:\\Texte\\brief.txt", "C:\\Andere", "C:\\Texte\\brief.txt"},
        {"C:\\sehr\\lange\\ordner\\namen\\hier\\brief.txt", "D:\\", "C:\\...\\namen\\hier\\brief.txt"},
        {"C:\\ordner\\ein_besonders_langer_dateiname_ohne_ende.txt", "D:\\",
         "ein_besonders_langer_dateiname_ohne_ende.txt"},
        {"\\\\server\\freigabe\\tief\\tiefer\\am_tiefsten\\x.txt", "D:\\", "\\\\server\\freigabe\\...\\x.txt"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        CRecentFileList list(ID_FILE_MRU_FILE1, "S", "File%d", 4, 30);
        list.Add(c.path);
        CString shown;
        ASSERT_TRUE(list.GetDisplayName(shown, 0, c.curDir, lstrlenA(c.curDir)));
        EXPECT_EQ(c.shown, shown);
    }
    CRecentFileList empty(ID_FILE_MRU_FILE1, "S", "File%d", 4);
    CString shown;
    EXPECT_FALSE(empty.GetDisplayName(shown, 0, "C:\\", 3));
}

TEST(RecentFileListTest, MenuShowsEntriesOrTheDisabledPlaceholder)
{
    CMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    menu.AppendMenu(MF_STRING, ID_FILE_NEW, "&Neu");
    menu.AppendMenu(MF_STRING, ID_FILE_MRU_FILE1, "Letzte Datei");
    menu.AppendMenu(MF_SEPARATOR);
    menu.AppendMenu(MF_STRING, ID_APP_EXIT, "&Beenden");

    CRecentFileList list(ID_FILE_MRU_FILE1, "S", "File%d", 4);
    // Stands at the placeholder, position 1 of a four-item menu, as a menu walk would on reaching
    // it.
    CCmdUI state;
    state.m_pMenu = &menu;
    state.m_nIndex = 1;
    state.m_nID = ID_FILE_MRU_FILE1;
    state.m_nIndexMax = (UINT)menu.GetMenuItemCount();
    list.UpdateMenu(&state);
    EXPECT_EQ("Letzte Datei", MenuText(menu, 1));
    EXPECT_TRUE(menu.GetMenuState(1, MF_BYPOSITION) & MF_GRAYED);

    list.Add("C:\\b&c.txt");
    list.Add("C:\\a.txt");
    // UpdateMenu moves the index on, so it is set back to the first entry before another update.
    state.m_nIndex = 1;
    list.UpdateMenu(&state);
    // Two entries take the place of the one placeholder: 4 - 1 + 2 = 5.
    ASSERT_EQ(5, menu.GetMenuItemCount());
    EXPECT_EQ("&1 C:\\a.txt", MenuText(menu, 1));
    // A single '&' in a menu text underlines the next letter, so one in a file name is doubled to
    // show as itself.
    EXPECT_EQ("&2 C:\\b&&c.txt", MenuText(menu, 2));
    EXPECT_EQ(ID_FILE_MRU_FILE2, menu.GetMenuItemID(2));
    EXPECT_EQ(2u, state.m_nIndex); // the update goes on after the entries
    EXPECT_EQ("&Beenden", MenuText(menu, 4));

    // Fewer entries later: the old items go.
    list.Remove(1);
    state.m_nIndex = 1;
    list.UpdateMenu(&state);
    // One entry is left, so the two old items give way to one: 5 - 2 + 1 = 4.
    EXPECT_EQ(4, menu.GetMenuItemCount());
    EXPECT_EQ("&1 C:\\a.txt", MenuText(menu, 1));
}

TEST(RecentFileListTest, ListRoundTripsThroughTheRegistry)
{
    CWinApp app("FwMru");
    // Set before the first WriteList, so that the values land under the key deleted at the end of
    // the test.
    app.SetRegistryKey("QW_FrameworkTests");
    {
        CRecentFileList list(ID_FILE_MRU_FILE1, "Recent File List", "File%d", 4);
        list.Add("C:\\x.txt");
        list.Add("C:\\y.txt");
        list.Add("C:\\z.txt");
        list.WriteList();
        // Takes out z.txt, the newest, leaving two names where three were written before.
        list.Remove(0);
        list.WriteList(); // the third value must go
    }
    // A fresh list, so its entries can have come from nowhere but the registry.
    CRecentFileList list(ID_FILE_MRU_FILE1, "Recent File List", "File%d", 4);
    list.ReadList();
    ASSERT_EQ(2, list.GetSize());
    EXPECT_EQ("C:\\y.txt", list[0]);
    EXPECT_EQ("C:\\x.txt", list[1]);
    EXPECT_EQ("", app.GetProfileString("Recent File List", "File3"));
    RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\QW_FrameworkTests");
}

TEST(CommandLineInfoTest, SwitchesAndFileName)
{
    struct Case {
        std::vector<const char *> args; // as given, with '-' or '/'
        int command;
        const char *file;
        const char *printer;
    };
    // No arguments leave the defaults, a new file. An unknown switch such as -X is passed over,
    // and a second file name does not replace the first. After the print-to switch, the second
    // name is the printer; the driver and port that follow must not disturb it. Switches count in
    // either letter case.
    const Case cases[] = {
        {{}, CCommandLineInfo::FileNew, "", ""},
        {{"a.txt"}, CCommandLineInfo::FileOpen, "a.txt", ""},
        {{"-X", "a.txt", "b.txt"}, CCommandLineInfo::FileOpen, "a.txt", ""},
        {{"/p", "a.txt"}, CCommandLineInfo::FilePrint, "a.txt", ""},
        {{"-PT", "a.txt", "Drucker", "Treiber", "LPT1"}, CCommandLineInfo::FilePrintTo, "a.txt", "Drucker"},
    };
    for (const Case &c : cases) {
        CCommandLineInfo info;
        for (size_t i = 0; i < c.args.size(); i++) {
            const char *arg = c.args[i];
            BOOL flag = arg[0] == '-' || arg[0] == '/';
            // The switch character is cut off and reported through flag instead. The last argument
            // is true for the final one alone: with two arguments, at i = 1.
            info.ParseParam(flag ? arg + 1 : arg, flag, i + 1 == c.args.size());
        }
        EXPECT_EQ(c.command, info.m_nShellCommand);
        EXPECT_EQ(c.file, info.m_strFileName);
        EXPECT_EQ(c.printer, info.m_strPrinterName);
    }
}

} // namespace
