// What a coloured text view shows after changes over several lines and
// their undo and redo (case change, block indent): the screen must be what
// painting the whole view afresh draws, with the new text, its colours and
// the selection that goes with it, and no line left as it was before.
#include "Editor/Doc/TextCommands.h"
#include "Editor/View/TextView.h"

#include "SysLib/RegKeys.h"

#include "tests/Editor/SchemeTestSupport.h"
#include "tests/Editor/ViewHost.h"
#include "tests/Editor/ViewScreen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace qwtest;

namespace {

class RepaintView : public SchemeRegistry {
protected:
    void SetUp() override
    {
        SchemeRegistry::SetUp();
        CRegKeys::SetAppKeyNames("QW-EditorTests", "Repaint");
        m_savedOptions = ViewOptions;
        ASSERT_TRUE(host.Open());
        view = host.Place(new CTextView(2048, 50000, 0, "Text"), 480, 300);
        ASSERT_NE(nullptr, view);
        view->GetEditor().SetBeep(nullptr);
        view->SetCaretMode(0); // no caret in the pictures
        view->SetOptions(0, VIEWOPT_LINEWISE | VIEWOPT_BRACKETS);
        // The scheme's colours, each with a background of its own, so that
        // a line left with old colours shows; types bold and comments
        // italic, as the shipped colours have them.
        view->LoadSettings(kSchemeTestRoot, 0);
        for (int id = 10; id <= 18; ++id) {
            const int style = id == 10 ? COLOR_STYLE_BOLD : id == 11 ? COLOR_STYLE_ITALIC : 0;
            ASSERT_EQ(EntryOfId(id),
                      view->AddColor(0, 0x102030 * (id - 9), ("id" + std::to_string(id)).c_str(), id, style));
        }
    }
    void TearDown() override
    {
        host.Close();
        ViewOptions = m_savedOptions;
        CRegKeys::SetAppKeyNames(nullptr, nullptr);
        SchemeRegistry::TearDown();
    }

    // The C fixture, coloured and painted whole, nothing selected.
    void LoadSample()
    {
        view->DeleteAll();
        const std::vector<std::string> lines = FixtureLines("editor/sample.c");
        for (int line = 0; line < static_cast<int>(lines.size()); ++line)
            ASSERT_EQ(1, view->InsertLine(line, lines[line].c_str(), static_cast<int>(lines[line].size())));
        ASSERT_EQ(1, view->LoadScheme(".c"));
        view->ClearUndo();
        view->MoveCursor(0, 0, false);
        view->Refresh(0);
        view->UpdateWindow();
        ASSERT_TRUE(ShowsAFullRepaint(view));
    }
    // As Shift+Down from column 0 of the line selects: whole lines.
    void SelectLines(int first, int count)
    {
        view->MoveCursor(0, first, false);
        for (int i = 0; i < count; ++i)
            view->MoveCursor(0, first + i + 1, true);
    }
    // Tab or Shift+Tab as typed, with the key state the view reads.
    void TypeTab(bool shift)
    {
        BYTE keys[256] = {};
        GetKeyboardState(keys);
        keys[VK_CONTROL] = keys[VK_MENU] = 0;
        keys[VK_SHIFT] = shift ? 0x80 : 0;
        SetKeyboardState(keys);
        SendMessageA(view->m_hWnd, WM_CHAR, '\t', 1);
        keys[VK_SHIFT] = 0;
        SetKeyboardState(keys);
    }
    // The screen after a step, with the pixel row where it is wrong.
    void ExpectFreshPaint(const char *step)
    {
        EXPECT_EQ(-1, FirstRowUnlikeAFreshPaint(view)) << step;
    }

    ViewHost host;
    CTextView *view = nullptr;
    unsigned m_savedOptions = 0;
};

TEST_F(RepaintView, CaseChangesAndTheirUndoAndRedoRepaintEveryChangedLine)
{
    // Lines whose keywords, directives and comments change colour with
    // their case: from the middle, and up to the line after the last.
    const struct {
        int first;
        int count;
    } selections[] = {{6, 5}, {9, 4}, {0, 3}};
    for (const auto &s : selections) {
        SCOPED_TRACE(testing::Message() << s.count << " lines from line " << s.first);
        LoadSample();
        SelectLines(s.first, s.count);
        ExpectFreshPaint("selected");
        ASSERT_EQ(TEXTCMD_DONE, TextCommand_ChangeCase(*view, true));
        ExpectFreshPaint("upper case");
        ASSERT_EQ(2, view->UndoRedo(-1));
        ExpectFreshPaint("undo");
        ASSERT_EQ(2, view->UndoRedo(1));
        ExpectFreshPaint("redo");
        SelectLines(s.first, s.count);
        ASSERT_EQ(TEXTCMD_DONE, TextCommand_ChangeCase(*view, false));
        ExpectFreshPaint("lower case");
        ASSERT_EQ(2, view->UndoRedo(-1));
        ExpectFreshPaint("undo of lower case");
    }
}

TEST_F(RepaintView, BlockIndentAndItsUndoAndRedoRepaintTheLines)
{
    const struct {
        int first;
        int count;
    } selections[] = {{2, 6}, {9, 4}};
    for (const auto &s : selections) {
        SCOPED_TRACE(testing::Message() << s.count << " lines from line " << s.first);
        LoadSample();
        SelectLines(s.first, s.count);
        TypeTab(false);
        ExpectFreshPaint("Tab");
        TypeTab(true);
        ExpectFreshPaint("Shift+Tab");
        TypeTab(true);
        ExpectFreshPaint("Shift+Tab again");
        ASSERT_EQ(2, view->UndoRedo(-1));
        ExpectFreshPaint("undo");
        ASSERT_EQ(2, view->UndoRedo(-1));
        ExpectFreshPaint("second undo");
        ASSERT_EQ(2, view->UndoRedo(1));
        ExpectFreshPaint("redo");
    }
}

} // namespace
