// The position switches of the command line place the scroll origin, the
// caret and the selection, as another program reads them back through the
// view requests.
#include "tests/e2e/EditorProcess.h"
#include "tests/Support/TestSupport.h"

#include "Editor/App/InstanceRequest.h"
#include "Editor/View/AnsiView.h"

#include <gtest/gtest.h>

namespace {

LRESULT Cell(int column, int line) { return column + line * 65536; }

TEST(PositionSwitches, ScrollCaretAndSelectionComeFromTheCommandLine)
{
    qwtest::TempDir dir;
    std::string text;
    for (int i = 0; i < 60; ++i)
        text += "Zeile " + std::to_string(i) + " mit etwas Text\r\n";
    std::string path = dir.File("lines.txt");
    ASSERT_TRUE(qwtest::WriteFileBytes(path, text));

    qwtest::EditorProcess editor;
    HWND frame = editor.StartShown("-S:5:0 /j:12:3 -M:14:2 \"" + path + "\"");
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(Cell(0, 5), qwtest::SendWithin(frame, WM_VIEW_REQUEST, VIEWREQ_GETSCROLLORIGIN, 0));
    // "-M:" extends the selection from the caret of "-J:" to its cell.
    EXPECT_EQ(Cell(2, 14), qwtest::SendWithin(frame, WM_VIEW_REQUEST, VIEWREQ_GETCURSOR, 0));
    EXPECT_EQ(Cell(3, 12), qwtest::SendWithin(frame, WM_VIEW_REQUEST, VIEWREQ_GETANCHOR, 0));
    EXPECT_TRUE(editor.EndsByRequest(frame));
}

} // namespace
