// The format choice: the machine's formats by display name, sorted, without
// the colour table; the format of a file's extension preselected and kept in
// sight; the chosen key name after OK or a double click.
#include "Editor/Formats/FormatList.h"
#include "Editor/Formats/FormatSelectDialog.h"
#include "Editor/resource.h"

#include "tests/Editor/Formats/FormatRegistry.h"
#include "tests/Support/DialogDriver.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

using namespace qwtest;

namespace {

// These tests write formats into a private registry key through Import and check what the format
// list and its dialog make of them. The first calls the FormatList functions directly; the others
// go through RunChoice, where a driver callback reads the list box and then ends the dialog while
// DoModal is still running. What was shown and chosen comes back in a DialogRun, so the checks run
// after the dialog has closed.
const char kTitle[] = "Format auswählen";

// Two formats are expected from three subkeys: Colors is no format, and the empty FileType of
// Text2 gives the display name "Text2 Format".
const char kThreeKeys[] = "HKLM:\n"
                          "\".cpp\"=\"Cpp\"\n"
                          "\".Standard\"=\"Text2\"\n"
                          "HKLM:Cpp\n"
                          "\"FileType\"=\"C++ Quelltext\"\n"
                          "HKLM:Colors\\10\n"
                          "\"Name\"=\"Wort\"\n"
                          "HKLM:Text2\n"
                          "\"FileType\"=\"\"\n";

// What the dialog showed and chose.
struct DialogRun {
    INT_PTR result = 0;
    std::vector<std::string> lines;
    // -1 cannot be mistaken for a row, so a run that never reached the list differs from one with
    // row 0 selected.
    int selection = -1;
    int topIndex = -1;
    std::string chosen;
    std::string failures;
};

// Runs the dialog for the path; `act` presses what ends it.
DialogRun RunChoice(const char *path, const std::function<void(DialogDriver &, HWND)> &act)
{
    // The callback writes here by reference, so this must be declared before the driver and
    // outlive it.
    DialogRun run;
    DialogDriver driver([&](DialogDriver &d) {
        HWND dialog = d.WaitDialog(kTitle);
        if (!dialog)
            return;
        HWND list = GetDlgItem(dialog, IDC_FORMAT_LIST);
        int count = (int)SendMessageA(list, LB_GETCOUNT, 0, 0);
        // The rows are read before act, because act closes the dialog and the list box goes with
        // it.
        for (int i = 0; i < count; ++i) {
            // LB_GETTEXT takes no buffer size, so a test's display names must stay below 128
            // bytes.
            char text[128] = "";
            SendMessageA(list, LB_GETTEXT, i, (LPARAM)text);
            run.lines.push_back(text);
        }
        run.selection = d.GetSelection(dialog, IDC_FORMAT_LIST);
        run.topIndex = (int)SendMessageA(list, LB_GETTOPINDEX, 0, 0);
        act(d, dialog);
    });
    CFormatSelectDialog dialog;
    dialog.path = path;
    run.result = dialog.DoModal();
    run.chosen = dialog.chosenFormat.GetString();
    run.failures = driver.Join();
    return run;
}

void PressOk(DialogDriver &d, HWND dialog) { d.Click(dialog, IDOK); }

} // namespace

class FormatSelect : public FormatRegistry {};

TEST_F(FormatSelect, ListsDisplayNamesWithoutColors)
{
    // A failed ASSERT inside Import leaves only Import; the test itself runs on.
    Import(kThreeKeys);
    CRegKeys text;
    ASSERT_TRUE(FormatList_OpenMachineKey(text));
    std::vector<FormatListEntry> formats = FormatList_Read(text);
    ASSERT_EQ(2u, formats.size());
    EXPECT_EQ("Cpp", formats[0].key);
    EXPECT_EQ("C++ Quelltext", formats[0].display);
    EXPECT_EQ("Text2", formats[1].key);
    EXPECT_EQ("Text2 Format", formats[1].display);

    EXPECT_EQ("Cpp", FormatList_KeyForPath(text, "c:\\src\\a.CPP"));
    EXPECT_EQ("Text2", FormatList_KeyForPath(text, "c:\\src\\Makefile"));
    // An unknown extension gives an empty key; ".Standard" serves only names without an extension,
    // such as Makefile.
    EXPECT_EQ("", FormatList_KeyForPath(text, "c:\\src\\a.xyz"));
}

TEST_F(FormatSelect, PreselectsTheFileFormatAndChoosesOnOk)
{
    Import(kThreeKeys);
    DialogRun run = RunChoice("c:\\src\\a.CPP", PressOk);
    EXPECT_EQ("", run.failures);
    EXPECT_EQ(IDOK, run.result);
    EXPECT_EQ((std::vector<std::string>{"C++ Quelltext", "Text2 Format"}), run.lines);
    EXPECT_EQ(0, run.selection);
    EXPECT_EQ("Cpp", run.chosen);

    // Without extension ".Standard" is preselected; a double click chooses.
    run = RunChoice("c:\\src\\Makefile", [](DialogDriver &d, HWND dialog) {
        HWND list = GetDlgItem(dialog, IDC_FORMAT_LIST);
        // The notification is sent without a mouse click, so the preselected row 1 is what gets
        // chosen.
        SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDC_FORMAT_LIST, LBN_DBLCLK), (LPARAM)list);
        d.WaitGone(dialog);
    });
    EXPECT_EQ("", run.failures);
    EXPECT_EQ(IDOK, run.result);
    EXPECT_EQ(1, run.selection);
    EXPECT_EQ("Text2", run.chosen);
}

TEST_F(FormatSelect, KeepsALateSelectionInSight)
{
    // 30 formats; the 20th by display name is preselected.
    std::string lines = "HKLM:\n\".f\"=\"F19\"\n";
    // Two-digit numbers make the text order equal the numeric one, so F19 lands at index 19.
    for (int i = 0; i < 30; ++i) {
        char key[64];
        snprintf(key, sizeof key, "HKLM:F%02d\n\"FileType\"=\"Format %02d\"\n", i, i);
        lines += key;
    }
    Import(lines);
    DialogRun run = RunChoice("x.f", PressOk);
    EXPECT_EQ("", run.failures);
    ASSERT_EQ(30u, run.lines.size());
    EXPECT_EQ(19, run.selection);
    // With row 13 on top, row 19 is the seventh one down; an unscrolled list would report 0.
    EXPECT_EQ(13, run.topIndex);
    EXPECT_EQ("F19", run.chosen);
}

TEST_F(FormatSelect, CancelAndAnEmptyListChooseNothing)
{
    Import(kThreeKeys);
    DialogRun run = RunChoice("a.cpp", [](DialogDriver &d, HWND dialog) { d.Click(dialog, IDCANCEL); });
    EXPECT_EQ("", run.failures);
    EXPECT_EQ(IDCANCEL, run.result);
    // Cpp was preselected for this path, yet Cancel must not hand it over.
    EXPECT_EQ("", run.chosen);

    RemoveKeys();
    run = RunChoice("a.cpp", PressOk);
    EXPECT_EQ("", run.failures);
    // OK on an empty list still returns IDOK, so only the empty key tells that nothing was chosen.
    EXPECT_EQ(IDOK, run.result);
    EXPECT_TRUE(run.lines.empty());
    EXPECT_EQ("", run.chosen);
}
