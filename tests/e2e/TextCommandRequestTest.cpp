// The option dialogs of the commands on the text ask about the text they
// were opened on (its selection, its caret line, its format): another
// program's open request that replaces that text closes them as their
// "Abbrechen" does, and nothing of the command reaches the new text.
#include "tests/e2e/EditorProcess.h"

#include "Editor/App/InstanceRequest.h"
#include "Editor/View/AnsiView.h"
#include "Editor/resource.h"
#include "Framework/AfxRes.h"

#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>

using namespace qwtest;

namespace {

LRESULT Cell(int column, int line) { return column + line * 65536; }

} // namespace

TEST(TextCommandRequest, OpenRequestClosesTheCommandsDialogAndLeavesTheNewTextAlone)
{
    const int kInputEdit = 1008; // the edit of the number input dialog
    const struct {
        UINT command;
        const char *title;
        const char *typed; // into its number field before the request, or null
    } cases[] = {
        {ID_TEXT_SORT, "Zeilen sortieren", nullptr},
        {ID_TEXT_SUFFIX, "Suffixe anhängen", nullptr},
        {ID_TEXT_CALC_LENGTH, "Textlängen berechnen", nullptr},
        {ID_TEXT_MULTIPLY, "Verveilfacher", nullptr},
        {ID_TEXT_CONVERT_TABS, "Tabs konvertieren", nullptr},
        {ID_GOTO_LINE, "Springe zu Zeile", "2"},
        {ID_FORMAT_CHOOSE, "Format auswählen", nullptr},
        {ID_MENU_EDIT, "Format auswählen", nullptr}, // the format whose tool menus are edited
    };
    // Every command would change this text, or move its caret, had it the
    // dialog's answer.
    const std::string newText = "delta,\t1\r\ncharlie,\t22\r\nbravo,\t333\r\n";
    for (const auto &each : cases) {
        SCOPED_TRACE(std::string(each.title) + ", command " + std::to_string(each.command));
        TempDir dir;
        const std::string one = dir.File("a.txt"), two = dir.File("b.txt");
        ASSERT_TRUE(WriteFileBytes(one, "zulu,\t4444\r\nalpha,\t55555\r\nmike,\t6\r\n"));
        ASSERT_TRUE(WriteFileBytes(two, newText));
        ASSERT_TRUE(PutClipboardText("clip")); // the suffixes ask for text there
        EditorProcess editor;
        HWND frame = editor.StartInFront("\"" + one + "\"");
        ASSERT_NE(frame, nullptr);
        HWND view = GetDlgItem(frame, AFX_IDW_PANE_FIRST);
        ASSERT_NE(view, nullptr);
        // The first two lines of a.txt selected upwards: the caret stands on
        // the first.
        SendWithin(view, WM_VIEW_REQUEST, VIEWREQ_MOVECURSOR, Cell(0, 2));
        SendWithin(view, WM_VIEW_REQUEST, VIEWREQ_SELECTTO, Cell(0, 0));

        PostMessageA(frame, WM_COMMAND, each.command, 0);
        HWND dialog = editor.WaitForDialog(each.title);
        ASSERT_NE(dialog, nullptr);
        if (each.typed)
            SetDlgItemTextA(dialog, kInputEdit, each.typed);

        // Another program opens b.txt and marks two of its lines, as an
        // error list marks what it reports.
        const std::string name = two + '\0';
        EXPECT_EQ(1, SendCopyData(frame, COPYDATA_OPEN_FILE, name.data(), static_cast<DWORD>(name.size())));
        SendWithin(view, WM_VIEW_REQUEST, VIEWREQ_MOVECURSOR, Cell(0, 0));
        SendWithin(view, WM_VIEW_REQUEST, VIEWREQ_SELECTTO, Cell(0, 2));
        EXPECT_TRUE(WaitFor([&] { return !IsWindow(dialog); })) << "the dialog stayed open on the old text";
        if (IsWindow(dialog)) {
            // Confirmed as the user would, to show what it did.
            PostMessageA(dialog, WM_COMMAND, IDOK, 0);
            EXPECT_TRUE(WaitFor([&] { return !IsWindow(dialog); }));
        }

        EXPECT_EQ(two, RequestPath(frame, true).text);
        EXPECT_EQ(Cell(0, 2), SendWithin(view, WM_VIEW_REQUEST, VIEWREQ_GETCURSOR, 0));
        EXPECT_EQ(newText, SaveOver(frame, two));
        // The closed dialog leaves the keys to the text: one typed without a
        // click lands at the caret.
        SendWithin(view, WM_VIEW_REQUEST, VIEWREQ_MOVECURSOR, Cell(0, 2));
        EXPECT_TRUE(WaitFor([&] { return GetForegroundWindow() == frame; }));
        EXPECT_TRUE(KeyReachesView(view));
        EXPECT_TRUE(editor.EndsGivingUpTheChanges(frame));
    }
}
