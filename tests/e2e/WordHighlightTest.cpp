// The caret-word highlight on the screen of the running editor: every line
// the view draws shows it, a line of thousands of bytes as a short one,
// at its start and where the view is scrolled far along it.
#include "tests/e2e/EditorProcess.h"
#include "tests/e2e/ScreenCheck.h"

#include "Editor/View/AnsiView.h"
#include "Editor/View/TextView.h"
#include "Editor/resource.h"

#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>

using namespace qwtest;

namespace {

// The view settings, which the switch of the highlight changes and the
// editor keeps.
const char kTextKey[] = "Software\\QW\\Editor\\Text";

class WordHighlight : public ::testing::Test {
protected:
    void SetUp() override { RegDeleteTreeA(HKEY_CURRENT_USER, kTextKey); }
    void TearDown() override { RegDeleteTreeA(HKEY_CURRENT_USER, kTextKey); }
};

LPARAM Cell(int column, int line) { return column + line * 65536; }

} // namespace

TEST_F(WordHighlight, LongLinesShowTheCaretWordsHighlight)
{
    TempDir dir;
    const std::string path = dir.File("worte.txt");
    // The caret stands in the first line's word; the second line is short,
    // the third longer than four thousand bytes with the word near its
    // start and its end.
    const int kFarColumn = 6008;
    const std::string longLine = "= haus " + std::string(kFarColumn - 8, '=') + " haus " + std::string(300, '=');
    ASSERT_TRUE(WriteFileBytes(path, "haus\r\n= haus =\r\n" + longLine + "\r\n"));
    EditorProcess editor;
    ShownText shown;
    ASSERT_TRUE(OpenShownText(editor, path, shown));
    const int cellWidth = LOWORD(SendWithin(shown.frame, WM_VIEW_REQUEST, VIEWREQ_GETCELLSIZE, 0));
    ASSERT_GT(cellWidth, 0);
    // The most frequent colour of the cells [from, to) of a row: their
    // background.
    const auto backgroundOf = [&](int row, int from, int to) {
        const Screenshot shot = CaptureClient(shown.view);
        if (shot.Empty())
            return kNoInk;
        const RECT rect = {from * cellWidth, row * shown.cellHeight, to * cellWidth, (row + 1) * shown.cellHeight};
        return DominantInk(shot, rect, kNoInk);
    };
    const DWORD plain = backgroundOf(1, 10, 14);
    ASSERT_NE(kNoInk, plain);

    PostMessageA(shown.frame, WM_COMMAND, ID_EDIT_CARET_WORD, 0);
    DWORD highlight = plain;
    ASSERT_TRUE(WaitFor([&] { return (highlight = backgroundOf(1, 2, 6)) != plain; }))
        << "the short line shows no highlight";
    EXPECT_TRUE(WaitFor([&] { return backgroundOf(2, 2, 6) == highlight; }))
        << "the long line's start shows " << std::hex << backgroundOf(2, 2, 6) << ", not " << highlight;
    EXPECT_EQ(plain, backgroundOf(2, 8, 12)) << "the long line is highlighted beyond the word";

    // Scrolled along the long line, its far word shows the highlight too.
    const int first = kFarColumn - 10;
    SendWithin(shown.frame, WM_VIEW_REQUEST, VIEWREQ_SCROLLTO, Cell(first, 0));
    ASSERT_TRUE(WaitFor([&] { return SendWithin(shown.frame, WM_VIEW_REQUEST, VIEWREQ_GETSCROLLORIGIN, 0) == Cell(first, 0); }));
    EXPECT_TRUE(WaitFor([&] { return backgroundOf(2, kFarColumn - first, kFarColumn - first + 4) == highlight; }))
        << "the long line's far word shows " << std::hex << backgroundOf(2, kFarColumn - first, kFarColumn - first + 4);
    EXPECT_EQ(plain, backgroundOf(2, 0, 4));
    EXPECT_TRUE(editor.EndsByRequest(shown.frame));
}
