// Another program's requests reach the editor while one of its modal
// dialogs is open: the editor answers them, and the dialog stays above the
// main window, in front and working, as the user left it.
#include "tests/e2e/EditorProcess.h"
#include "tests/e2e/KeyInput.h"

#include "Editor/App/InstanceRequest.h"
#include "Editor/View/AnsiView.h"
#include "Framework/AfxRes.h"

#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>

using namespace qwtest;

namespace {

LRESULT Cell(int column, int line) { return column + line * 65536; }

struct DialogKey {
    WORD modifier;
    WORD key;
    const char *title;
};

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
        HWND frame = editor.StartShown("\"" + one + "\"");
        ASSERT_NE(frame, nullptr);
        HWND view = GetDlgItem(frame, AFX_IDW_PANE_FIRST);
        ASSERT_NE(view, nullptr);
        SetForegroundWindow(frame);
        ASSERT_TRUE(WaitFor([&] { return GetForegroundWindow() == frame; }));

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

        // The dialog is still what the user sees and types into.
        EXPECT_TRUE(StandsAbove(dialog, frame));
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
