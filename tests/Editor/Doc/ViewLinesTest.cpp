// Loading a text file into a text view the way the document does: the
// lines arrive whole and in order, the view's bookkeeping (line count,
// column range, caret, hooks) is right afterwards, and the load leaves
// nothing to undo.
#include "Editor/Doc/ViewLines.h"
#include "Editor/Edit/LineStore.h"
#include "Editor/View/TextView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

class MemoryReader : public TextByteReader {
public:
    explicit MemoryReader(const std::string &bytes) : m_bytes(bytes) {}
    int Read(void *buffer, int count) override
    {
        const int n = std::min(count, static_cast<int>(m_bytes.size() - m_pos));
        memcpy(buffer, m_bytes.data() + m_pos, n);
        m_pos += n;
        return n;
    }
    bool Rewind() override
    {
        m_pos = 0;
        return true;
    }

private:
    std::string m_bytes;
    size_t m_pos = 0;
};

unsigned LoadInto(CTextView &view, const std::string &bytes)
{
    MemoryReader reader(bytes);
    ViewLines lines(view);
    TextFileFormat format;
    const unsigned lost = TextFile_Read(reader, lines, 0, format);
    lines.EndLoad();
    return lost;
}

std::vector<std::string> Texts(CTextView &view)
{
    std::vector<std::string> texts;
    for (int line = 0; line < view.CAnsiView::GetLineCount(); ++line) {
        int length = 0;
        const char *text = view.GetLineText(line, &length);
        texts.emplace_back(text, length);
    }
    return texts;
}

struct HookLog {
    std::string events;
};

void __cdecl RecordInserted(CTextView *, INT_PTR user, int line)
{
    reinterpret_cast<HookLog *>(user)->events += "+" + std::to_string(line);
}

void __cdecl RecordColoured(CTextView *, INT_PTR user, int line)
{
    reinterpret_cast<HookLog *>(user)->events += "c" + std::to_string(line);
}

} // namespace

TEST(ViewLines, LoadedTextIsTheViewsWithNothingToUndo)
{
    CTextView view;
    HookLog log;
    view.SetHook(VIEWHOOK_LINEINSERTED, reinterpret_cast<ViewHookProc>(RecordInserted), (INT_PTR)&log);
    view.SetHook(VIEWHOOK_LINECOLORED, reinterpret_cast<ViewHookProc>(RecordColoured), (INT_PTR)&log);
    view.DeleteAll();
    // The document loads with plain colours, as here.
    view.SetPlainColor(0);
    // A line wider than the least column range widens it.
    const std::string wide(3000, 'w');
    ASSERT_EQ(0u, LoadInto(view, "eins\r\n\tzwei\r\n" + wide + "\r\n\xE4nde"));

    EXPECT_EQ(Texts(view), (std::vector<std::string>{"eins", "\tzwei", wide, "\xC3\xA4nde"}));
    EXPECT_EQ(4, view.CAnsiView::GetLineCount());
    EXPECT_GT(view.GetColumnCount(), 3000);
    // Each line is heard of as it goes in; the colouring hears once, from
    // the first line loaded.
    EXPECT_EQ("+0+1+2+3c0", log.events);
    EXPECT_EQ(CPoint(0, 0), view.GetCursorPos());
    EXPECT_EQ(0, view.IsModified());
    EXPECT_EQ(0, view.GetEditor().GetUndoRing().UndoCount());
    EXPECT_EQ(0, view.UndoRedo(1));
    EXPECT_EQ(4, view.CAnsiView::GetLineCount());
}

// Many megabytes of lines go through the chunks that threads ready ahead:
// every line arrives whole, in order, as a store filled line by line holds
// them, and a view at its line limit keeps the lines that fit.
TEST(ViewLines, BigTextsLoadAsTheStoreTakesThemLineByLine)
{
    std::string bytes;
    std::vector<std::string> expected;
    for (int i = 0; bytes.size() < 12 * 1024 * 1024; ++i) {
        expected.push_back(std::string(i % 61, ' ') + "value_" + std::to_string(i) + " = table[i] * 7;");
        bytes += expected.back() + "\n";
    }
    CTextView view;
    ASSERT_EQ(0u, LoadInto(view, bytes));
    EXPECT_TRUE(Texts(view) == expected);

    const int limit = static_cast<int>(expected.size()) - 1000;
    CTextView limited(LINE_LENGTH_MAX, limit, 0, "Text");
    EXPECT_EQ(TEXT_LOST_REST, LoadInto(limited, bytes));
    ASSERT_EQ(limit, limited.CAnsiView::GetLineCount());
    int length = 0;
    const char *last = limited.GetLineText(limit - 1, &length);
    EXPECT_EQ(expected[limit - 1], std::string(last, length));
}
