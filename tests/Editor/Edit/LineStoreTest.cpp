#include "Editor/Edit/LineStore.h"
#include "Editor/Edit/TextEdit.h"
#include "Editor/View/LineCells.h"
#include "tests/TextLib/AllocFailure.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <malloc.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::vector<std::string> Lines(const CLineStore &store)
{
    std::vector<std::string> lines;
    for (int i = 0; i < store.GetCount(); ++i) {
        int length = 0;
        const char *text = store.GetLineText(i, &length);
        lines.emplace_back(text, length);
    }
    return lines;
}

void Fill(CLineStore &store, std::initializer_list<const char *> lines)
{
    for (const char *line : lines)
        store.InsertLine(store.GetCount(), line, (int)strlen(line));
}

class Recorder : public ILineStoreListener {
public:
    void OnLineInserted(int index) override { events += "+" + std::to_string(index); }
    void OnLineDeleted(int index) override { events += "-" + std::to_string(index); }
    std::string events;
};

TEST(LineStore, RecordLayoutAndWidths)
{
    // The length with the store's bits in one word and two state bytes
    // without padding, then the text and its terminator (and the width, for
    // lines that are not plain ASCII without tabs): records follow each
    // other in a chunk without a gap.
    const size_t header = sizeof(int) + 2;
    EXPECT_EQ(header, offsetof(TextLine, text));
    for (int length : {0, 1, 7, 1000})
        EXPECT_EQ(header + length + 1, CLineStore::BlockSize(length)) << length;

    CLineStore store(2048, 100);
    Fill(store, {" \tab\tc", "\xC3\xA4x"}); // blank, tab, "ab", tab, "c"; then "äx"
    const TextLine *line = store.GetLine(0);
    EXPECT_EQ(4, store.GetIndentWidth(0));
    EXPECT_EQ(9, CLineStore::DisplayWidth(line));
    EXPECT_EQ(2, CLineStore::DisplayWidth(store.GetLine(1)));
    EXPECT_EQ(0, store.GetLine(5)->length); // outside: the empty line
    int length = 7;
    EXPECT_EQ(nullptr, store.GetLineText(-1, &length));
    EXPECT_EQ(0, length);
}

TEST(LineStore, ColumnsAndBytes)
{
    const char *text = "a\tb\xC3\xA4" "c"; // a, tab to 4, b, ä, c
    const int length = (int)strlen(text);
    struct Case { int column; int byte; };
    const Case cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 2}, {4, 2}, {5, 3}, {6, 5}, {7, 6}, {50, 6}};
    for (const Case &c : cases)
        EXPECT_EQ(c.byte, CLineStore::ColumnToByte(c.column, text, length, 4)) << c.column;
    EXPECT_EQ(4, CLineStore::ByteToColumn(2, text, length, 4));
    EXPECT_EQ(6, CLineStore::ByteToColumn(5, text, length, 4));
}

TEST(LineStore, InsertTextIntoLines)
{
    struct Case { const char *text; int column; int flags; std::vector<std::string> expected; };
    const Case cases[] = {
        {"a\r\nb", 0, 0, {"a", "bxyz", "next"}},
        {"a\r\nb", 2, 0, {"xya", "bz", "next"}},
        {"a\nb\rc\r\r\nd", 1, 0, {"xa", "b", "c", "dyz", "next"}},
        {"--", 1, 0, {"x--yz", "next"}},
        {"-", 10, 0, {"xyz\t\t  -", "next"}},
        {"a\r\nb", 1, TEXT_AS_LINES, {"a", "b", "xyz", "next"}},
        {"a\r\n", 3, 0, {"xyza", "", "next"}},
    };
    for (const Case &c : cases) {
        CLineStore store(2048, 100);
        Fill(store, {"xyz", "next"});
        int caret = 1;
        CLineStore::InsertResult r =
            store.InsertText(c.text, c.column, 0, c.flags | TEXT_UTF8, (int)strlen(c.text), caret);
        EXPECT_EQ(c.expected, Lines(store)) << c.text << " at " << c.column;
        EXPECT_EQ((int)c.expected.size() - 2, r.newLines) << c.text;
        EXPECT_EQ(1 + r.newLines, caret) << c.text; // the caret line below moved down
    }
}

// Every way the lines change moves the change count, so that a command
// that waits for the user can tell whether the text it read is still the
// same; reading and colouring leave it alone.
TEST(LineStore, ChangeCountMovesWithEveryChangeOfTheText)
{
    struct Case {
        const char *what;
        void (*change)(CLineStore &);
    };
    const Case cases[] = {
        {"insert line", [](CLineStore &s) { s.InsertLine(1, "new", 3); }},
        {"replace line", [](CLineStore &s) { s.ReplaceLine(0, "ABC", 3); }},
        {"replace bytes", [](CLineStore &s) { s.ReplaceBytes(0, 1, 1, "Q", 1); }},
        {"delete line", [](CLineStore &s) { s.DeleteLine(1); }},
        {"delete all", [](CLineStore &s) { s.DeleteAllLines(); }},
        {"insert text", [](CLineStore &s) { int caret = 0; s.InsertText("x", 1, 0, TEXT_UTF8, 1, caret); }},
        {"delete range", [](CLineStore &s) { int caret = 0; s.DeleteRange(1, 0, 2, 1, caret); }},
        {"set line", [](CLineStore &s) { s.SetLine("zz", 1, 2, TEXT_UTF8); }},
    };
    for (const Case &c : cases) {
        CLineStore store(2048, 100);
        Fill(store, {"abc", "def"});
        const unsigned before = store.GetChangeCount();
        int length = 0;
        store.GetLineText(0, &length);
        store.LineUserValue(0, true, 7);
        EXPECT_EQ(before, store.GetChangeCount()) << c.what;
        c.change(store);
        EXPECT_NE(before, store.GetChangeCount()) << c.what;
    }
}

TEST(LineStore, InsertTextEndPointAndAppending)
{
    CLineStore store(2048, 100);
    int caret = 0;
    CLineStore::InsertResult r = store.InsertText("ab\r\ncd", 5, 0, TEXT_UTF8, 6, caret);
    // Past the end the first piece is indented to its column.
    EXPECT_EQ((std::vector<std::string>{"\t ab", "cd"}), Lines(store));
    EXPECT_EQ(1, r.endLine);
    EXPECT_EQ(2, r.endColumn);

    r = store.InsertText("", 0, 1, TEXT_UTF8, 0, caret);
    EXPECT_EQ(0, r.newLines);
    r = store.InsertText("", 0, 1, TEXT_UTF8 | TEXT_AS_LINES, 0, caret);
    EXPECT_EQ(1, r.newLines);
    EXPECT_EQ((std::vector<std::string>{"\t ab", "", "cd"}), Lines(store));
}

TEST(LineStore, LongTextsAreBrokenWithoutLoss)
{
    // 3000 Latin-1 letters without a blank: two lines, every letter once.
    std::string letters;
    for (int i = 0; i < 3000; ++i)
        letters += (char)('a' + i % 26);
    CLineStore store(2048, 100);
    int caret = 0;
    store.InsertText(letters.data(), 0, 0, 0, (int)letters.size(), caret);
    std::vector<std::string> lines = Lines(store);
    ASSERT_EQ(2u, lines.size());
    EXPECT_LT((int)lines[0].size(), 2048 - 4);
    EXPECT_EQ(letters, lines[0] + lines[1]);

    // UTF-8 of two-byte characters is never cut inside a character.
    std::string umlauts;
    for (int i = 0; i < 1500; ++i)
        umlauts += "\xC3\xB6";
    umlauts.insert(0, "x");
    CLineStore utf8(2048, 100);
    utf8.InsertText(umlauts.data(), 0, 0, TEXT_UTF8, (int)umlauts.size(), caret);
    lines = Lines(utf8);
    ASSERT_EQ(2u, lines.size());
    EXPECT_LE((int)lines[0].size(), 2048);
    EXPECT_NE(0x80, (unsigned char)lines[1][0] & 0xC0) << "second line starts inside a character";
    EXPECT_EQ(umlauts, lines[0] + lines[1]);

    // A blank near the limit ends the broken line.
    std::string words(2040, 'w');
    words[1900] = ' ';
    words += "zzzzzzzzzzzz";
    CLineStore wordy(2048, 100);
    wordy.InsertText(words.data(), 0, 0, TEXT_UTF8, (int)words.size(), caret);
    lines = Lines(wordy);
    ASSERT_EQ(2u, lines.size());
    EXPECT_EQ(1901u, lines[0].size());
    EXPECT_EQ(words, lines[0] + lines[1]);
}

TEST(LineStore, LineCountLimitBeepsAndStops)
{
    CLineStore store(100, 3);
    int caret = 0;
    CLineStore::InsertResult r = store.InsertText("1\n2\n3\n4\n5", 0, 0, TEXT_UTF8 | TEXT_AS_LINES, 9, caret);
    EXPECT_EQ(-1, r.newLines);
    EXPECT_EQ(0, store.GetCount()) << "a text that does not fit goes in not at all";
    r = store.InsertText("1\n2\n3", 0, 0, TEXT_UTF8 | TEXT_AS_LINES, 5, caret);
    EXPECT_EQ(3, r.newLines);
    EXPECT_EQ(0, store.InsertLine(0, "x", 1));
}

TEST(LineStore, InsertionThatCannotCompleteLeavesTheText)
{
    struct Case {
        std::vector<std::string> lines;
        int maxLength, maxCount;
        const char *text;
        int column, line;
    };
    const Case cases[] = {
        // A break in the middle of a line at the line count limit.
        {{"HEADTAIL", "b", "c"}, 100, 3, "xy\nz", 4, 0},
        // The pieces fit, the old tail needs a line of its own that the limit
        // refuses.
        {{"HEADTAIL", "b"}, 10, 3, "xy\nzzzzzzz", 4, 0},
        // At column 0 the pieces go in as lines until the limit.
        {{"a", "b", "c"}, 100, 4, "1\n2\n3", 0, 1},
    };
    for (const Case &c : cases) {
        CLineStore store(c.maxLength, c.maxCount);
        Recorder recorder;
        for (const std::string &line : c.lines)
            store.InsertLine(store.GetCount(), line.data(), (int)line.size());
        store.SetListener(&recorder);
        int caret = 2;
        CLineStore::InsertResult r =
            store.InsertText(c.text, c.column, c.line, TEXT_UTF8, (int)strlen(c.text), caret);
        EXPECT_EQ(-1, r.newLines) << c.text;
        EXPECT_EQ(c.lines, Lines(store)) << c.text;
        EXPECT_EQ(2, caret) << c.text;
        EXPECT_EQ(c.column, r.endColumn) << c.text;
        EXPECT_EQ(c.line, r.endLine) << c.text;
    }
}

TEST(LineStore, GetTextJoinsLinesInEachForm)
{
    CLineStore store(2048, 100);
    Fill(store, {"abc", "d\xC3\xA4" "f", "\xF0\x9F\x98\x80"}); // "däf", U+1F600
    char *text = nullptr;
    int n = store.GetText(&text, 1, 0, 2, 1, TEXT_UTF8);
    EXPECT_EQ(std::string("bc\r\nd\xC3\xA4"), std::string(text, n));
    free(text);

    n = store.GetText(&text, 0, 1, 0, 2, 0); // Latin-1: line 1 and CR LF
    EXPECT_EQ(std::string("d\xE4" "f\r\n"), std::string(text, n));
    free(text);

    n = store.GetText(&text, 0, 2, 5, 2, TEXT_UTF16);
    ASSERT_EQ(4, n);
    const wchar_t *wide = (const wchar_t *)text;
    EXPECT_EQ(0xD83D, (unsigned short)wide[0]);
    EXPECT_EQ(0xDE00, (unsigned short)wide[1]);
    EXPECT_EQ(0, wide[2]);
    free(text);

    n = store.GetText(&text, 3, 0, 0, 0, TEXT_UTF8); // points are ordered
    EXPECT_EQ("abc", std::string(text, n));
    free(text);
    // Points before the text mean its start.
    n = store.GetText(&text, 5, -1, 2, 0, TEXT_UTF8);
    EXPECT_EQ("ab", std::string(text, n));
    free(text);
    n = store.GetText(&text, 0, -3, 1, -2, TEXT_UTF8);
    EXPECT_EQ(0, n);
    EXPECT_STREQ("", text);
    free(text);
    n = store.GetText(&text, 0, 7, 0, 9, TEXT_UTF8);
    EXPECT_EQ(0, n);
    EXPECT_STREQ("", text);
    free(text);

    char small[4] = "zzz";
    EXPECT_EQ(0, store.GetTextToBuffer(small, 1, 0, 0, 3, 0, TEXT_UTF8));
    EXPECT_STREQ("", small);
    EXPECT_EQ(3, store.GetTextToBuffer(small, 4, 0, 0, 2, 1, TEXT_UTF8));
    EXPECT_STREQ("abc", small);
}

TEST(LineStore, DeleteRanges)
{
    struct Case { int x1, y1, x2, y2; int result; std::vector<std::string> expected; int caret; };
    const Case cases[] = {
        {1, 0, 3, 0, 1, {"o", "two", "three"}, 2},
        {2, 2, 2, 1, 1, {"one", "twree"}, 1},          // ordered; caret line moves up
        {1, 0, 0, 9, 1, {"o"}, 0},                    // past the end: to the end
        {0, 0, 0, 9, 1, {}, 0},                       // nothing left: the line goes too
        {2, 1, 2, 1, 0, {"one", "two", "three"}, 2},  // empty range
    };
    for (const Case &c : cases) {
        CLineStore store(2048, 100);
        Fill(store, {"one", "two", "three"});
        int caret = 2;
        EXPECT_EQ(c.result, store.DeleteRange(c.x1, c.y1, c.x2, c.y2, caret));
        EXPECT_EQ(c.expected, Lines(store));
        EXPECT_EQ(c.caret, caret) << c.x1 << "," << c.y1;
    }
}

TEST(LineStore, SetLineConvertsAndAppends)
{
    CLineStore store(2048, 100);
    Fill(store, {"alt"});
    store.LineUserValue(0, true, 42);
    const wchar_t wide[] = {L'n', 0xD83D, 0xDE00, L'\x00e4'};
    EXPECT_EQ(0, store.SetLine(wide, 0, sizeof(wide), TEXT_UTF16));
    EXPECT_EQ((std::vector<std::string>{"n\xF0\x9F\x98\x80\xC3\xA4"}), Lines(store));
    EXPECT_EQ(42, store.LineUserValue(0, false, 0)); // kept

    EXPECT_EQ(1, store.SetLine("\xE4", 1, 1, 0)); // appended, from Latin-1
    EXPECT_EQ("\xC3\xA4", Lines(store)[1]);
    EXPECT_EQ(-1, store.SetLine(nullptr, 0, 0, 0));
    EXPECT_EQ(-1, store.SetLine("x", -1, 1, 0));
    EXPECT_EQ(0, store.LineUserValue(5, true, 1));
}

TEST(LineStore, ListenerAndNotOwnedLines)
{
    CLineStore store(2048, 100);
    Recorder recorder;
    store.SetListener(&recorder);
    Fill(store, {"a", "b", "c"});
    store.DeleteLine(1);
    EXPECT_EQ(1, store.DeleteLine(7));
    store.DeleteAllLines();
    EXPECT_EQ("+0+1+2-1-1-0", recorder.events);

    Fill(store, {"a"});
    store.SetLinesNotOwned(true);
    int caret = 0;
    EXPECT_EQ(0, store.InsertLine(0, "x", 1));
    EXPECT_EQ(0, store.ReplaceLine(0, "x", 1));
    EXPECT_EQ(0, store.DeleteLine(0));
    EXPECT_EQ(0, store.DeleteRange(0, 0, 1, 0, caret));
    EXPECT_EQ(-1, store.SetLine("x", 0, 1, TEXT_UTF8));
    EXPECT_EQ(1, store.GetCount());
    store.SetLinesNotOwned(false);
}

TEST(LineStore, ArrayGrowsAndShrinksWithIntactHeap)
{
    CLineStore store(64, 50000);
    for (int i = 0; i < 1100; ++i) {
        ASSERT_EQ(1, store.InsertLine(i / 2, "line", 4));
        ASSERT_LE(store.GetCount(), store.GetCapacity());
    }
    EXPECT_EQ(_HEAPOK, _heapchk());
    EXPECT_GE(store.GetCapacity(), 1100);
    for (int i = 1100; i > 0; --i) {
        ASSERT_EQ(1, store.DeleteLine(i / 3));
        ASSERT_LE(store.GetCount(), store.GetCapacity());
    }
    EXPECT_EQ(_HEAPOK, _heapchk());
    EXPECT_LE(store.GetCapacity(), 1024);
}

// Lines appended as lines (as a file is read) share large chunks; editing,
// deleting and emptying must treat those records like heap records.
TEST(LineStore, AppendedLinesInChunksEditAndFreeCleanly)
{
    CLineStore store(LINE_LENGTH_MAX, LINE_COUNT_MAX);
    std::vector<std::string> expected;
    const std::string big(200000, 'x'); // larger than a chunk slice
    for (int i = 0; i < 60000; ++i) {
        std::string text = i == 777 ? big : "line " + std::to_string(i) + "\t;";
        int caret = 0;
        ASSERT_EQ(1, store.InsertText(text.data(), 0, store.GetCount(), TEXT_AS_LINES | TEXT_UTF8, (int)text.size(),
                                      caret).newLines);
        expected.push_back(text);
    }
    EXPECT_EQ(expected, Lines(store));
    EXPECT_EQ(9, CLineStore::DisplayWidth(store.GetLine(5))); // "line 5", a tab to 8, ";"
    // Grown in its block, replaced by a heap record, deleted.
    ASSERT_EQ(1, store.ReplaceLine(10, "line 10+", 8));
    expected[10] = "line 10+";
    ASSERT_EQ(1, store.ReplaceLine(11, big.data(), (int)big.size()));
    expected[11] = big;
    ASSERT_EQ(1, store.DeleteLine(12));
    expected.erase(expected.begin() + 12);
    EXPECT_EQ(expected, Lines(store));
    EXPECT_EQ(_HEAPOK, _heapchk());
    ASSERT_EQ(1, store.DeleteAllLines());
    EXPECT_EQ(0, store.GetCount());
    // The emptied store takes lines again.
    int caret = 0;
    EXPECT_EQ(1, store.InsertText("again", 0, 0, TEXT_AS_LINES, 5, caret).newLines);
    EXPECT_EQ(std::vector<std::string>{"again"}, Lines(store));
    EXPECT_EQ(_HEAPOK, _heapchk());
}

// Every path that replaces or drops a record meets records that live in a
// chunk: typing, a line break, removing a range over several lines, an
// insertion that fails and puts the old record back, undo, a set line and a
// reload.  (The test program's free stops at any record freed wrongly.)
TEST(LineStore, EveryEditPathTakesChunkRecords)
{
    CLineStore store(LINE_LENGTH_MAX, LINE_COUNT_MAX);
    std::vector<std::string> expected;
    for (int i = 0; i < 20; ++i)
        expected.push_back("chunk line " + std::to_string(i));
    auto load = [&] {
        for (const std::string &text : expected) {
            int caret = 0;
            ASSERT_EQ(1, store.InsertText(text.data(), 0, store.GetCount(), TEXT_AS_LINES, (int)text.size(), caret)
                             .newLines);
        }
    };
    load();
    CTextEdit edit(store);
    edit.SetBeep(nullptr);
    edit.SetCursorPos(5, 2, 0);
    for (char c : std::string("xyz\r"))
        ASSERT_EQ(1, edit.EditChar((unsigned char)c, true));
    EXPECT_EQ("chunkxyz", Lines(store)[2]);
    while (edit.UndoRedo(-1))
        ;
    EXPECT_EQ(expected, Lines(store));

    int caret = 0;
    ASSERT_EQ(1, store.DeleteRange(3, 5, 4, 8, caret));
    expected[5] = "chuk line 8";
    expected.erase(expected.begin() + 6, expected.begin() + 9);
    EXPECT_EQ(expected, Lines(store));
    {
        // The first line's new record is made, the second's cannot be: the
        // chunk record goes back in its place.
        const std::string text = "a\r\n" + std::string(22, 'b');
        CAllocFailure noMemory(CLineStore::BlockSize(12));
        EXPECT_EQ(-1, store.InsertText(text.data(), 2, 10, 0, (int)text.size(), caret).newLines);
    }
    EXPECT_EQ(expected, Lines(store));
    ASSERT_EQ(11, store.SetLine("set", 11, 3, 0));
    expected[11] = "set";
    EXPECT_EQ(expected, Lines(store));
    EXPECT_EQ(_HEAPOK, _heapchk());

    ASSERT_EQ(1, store.DeleteAllLines());
    load();
    EXPECT_EQ(expected, Lines(store));
    EXPECT_EQ(_HEAPOK, _heapchk());
}

// A record in a chunk has no room beyond its text: a line of the same
// length is rewritten in place, any other length gets a record of its own,
// and the records beside it keep their bytes.  A record of its own then
// grows in its block, its terminator after the text.  The count of
// misspelt words stays with a line that had colours.
TEST(LineStore, ChunkRecordsChangeOnlyWithinTheirBytes)
{
    CLineStore store(2048, 100);
    std::vector<std::string> expected = {"alpha", "beta", "gamma"};
    for (const std::string &text : expected) {
        int caret = 0;
        ASSERT_EQ(1, store.InsertText(text.data(), 0, store.GetCount(), TEXT_AS_LINES | TEXT_UTF8, (int)text.size(),
                                      caret).newLines);
    }
    const TextLine *chunkRecord = store.GetLine(1);
    TextLine *line = store.GetLineForUpdate(1);
    ASSERT_TRUE(store.SetLineColours(line, (unsigned char *)calloc(16, 1)));
    ASSERT_TRUE(store.SetMisspeltCount(line, 3));
    ASSERT_EQ(1, store.ReplaceLine(1, "BETA", 4));
    EXPECT_EQ(chunkRecord, store.GetLine(1));
    EXPECT_EQ(nullptr, store.LineColours(store.GetLine(1)));
    EXPECT_EQ(3, store.MisspeltCount(store.GetLine(1)));
    ASSERT_TRUE(store.SetLineColours(store.GetLineForUpdate(1), (unsigned char *)calloc(16, 1)));
    ASSERT_EQ(1, store.ReplaceLine(1, "BETA!", 5)); // a record of its own
    EXPECT_NE(chunkRecord, store.GetLine(1));
    EXPECT_EQ(3, store.MisspeltCount(store.GetLine(1)));

    std::string typed = "BETA";
    for (char c = 'a'; c <= 'z'; ++c) {
        typed += c;
        ASSERT_EQ(1, store.ReplaceLine(1, typed.data(), (int)typed.size()));
        ASSERT_EQ(0, store.GetLine(1)->text[typed.size()]);
        ASSERT_EQ((int)typed.size(), CLineStore::DisplayWidth(store.GetLine(1)));
    }
    EXPECT_EQ(0, store.MisspeltCount(store.GetLine(1)));
    expected[1] = typed;
    EXPECT_EQ(expected, Lines(store));
    EXPECT_EQ(_HEAPOK, _heapchk());
}

// A text of more lines than a heap block of pointers holds moves its line
// array into pages of its own: lines go in and out in the middle, and the
// emptied store takes lines again.
// Only a line that is not plain ASCII without tabs keeps its width in its
// record.  A record in a chunk made for plain text has no room for one: a
// tab in a line of the same length gets a record of its own, and the
// records beside it keep their bytes.  The widths follow the tab width.
TEST(LineStore, WidthsFollowTheTextAndTheTabWidth)
{
    CLineStore store(2048, 100);
    std::vector<std::string> expected = {"plain", "a\tb", "\xC3\xA4\xC3\xB6", "after"};
    for (const std::string &text : expected) {
        int caret = 0;
        ASSERT_EQ(1, store.InsertText(text.data(), 0, store.GetCount(), TEXT_AS_LINES | TEXT_UTF8, (int)text.size(),
                                      caret).newLines);
    }
    auto widths = [&store] {
        std::vector<int> all;
        for (int i = 0; i < store.GetCount(); ++i)
            all.push_back(CLineStore::DisplayWidth(store.GetLine(i)));
        return all;
    };
    EXPECT_EQ((std::vector<int>{5, 5, 2, 5}), widths());
    // Plain ASCII without tabs is known as such, edits included (below).
    auto plain = [&store] {
        std::vector<bool> all;
        for (int i = 0; i < store.GetCount(); ++i)
            all.push_back(store.IsPlainAscii(i));
        return all;
    };
    EXPECT_EQ((std::vector<bool>{true, false, false, true}), plain());
    EXPECT_FALSE(store.IsPlainAscii(-1));
    EXPECT_FALSE(store.IsPlainAscii(store.GetCount()));
    store.SetTabWidth(8);
    store.RemeasureWidths();
    EXPECT_EQ((std::vector<int>{5, 9, 2, 5}), widths());
    EXPECT_EQ(9, store.GetWidestLine());

    const TextLine *plainRecord = store.GetLine(0);
    ASSERT_EQ(1, store.ReplaceLine(0, "p\tain", 5));
    EXPECT_NE(plainRecord, store.GetLine(0));
    const TextLine *tabRecord = store.GetLine(1);
    ASSERT_EQ(1, store.ReplaceLine(1, "a b", 3)); // in place
    EXPECT_EQ(tabRecord, store.GetLine(1));
    ASSERT_EQ(1, store.ReplaceLine(2, "\xC3\xB6\xC3\xA4", 4)); // in place
    ASSERT_EQ(1, store.ReplaceLine(3, "\tfter", 5));
    expected = {"p\tain", "a b", "\xC3\xB6\xC3\xA4", "\tfter"};
    EXPECT_EQ(expected, Lines(store));
    EXPECT_EQ((std::vector<int>{11, 3, 2, 12}), widths());
    EXPECT_EQ((std::vector<bool>{false, true, false, false}), plain());
    ASSERT_EQ(1, store.ReplaceLine(1, "a\tb", 3));
    EXPECT_EQ((std::vector<int>{11, 9, 2, 12}), widths());
    EXPECT_FALSE(store.IsPlainAscii(1));
    EXPECT_EQ(12, store.GetWidestLine());
    EXPECT_EQ(_HEAPOK, _heapchk());
}

// The owner's value of a line stays with the line: through its text being
// replaced (in place or by a new record), lines inserted and deleted above
// it and an insertion into it that cannot complete; it goes with the line.
TEST(LineStore, UserValuesStayWithTheirLines)
{
    CLineStore store(100, 5);
    Fill(store, {"HEADTAIL", "one", "two"});
    auto values = [&store] {
        std::vector<int> all;
        for (int i = 0; i < store.GetCount(); ++i)
            all.push_back(store.LineUserValue(i, false, 0));
        return all;
    };
    EXPECT_EQ(0, store.LineUserValue(1, true, 7));
    EXPECT_EQ(0, store.LineUserValue(2, true, -3));
    EXPECT_EQ(7, store.LineUserValue(1, true, 7));
    ASSERT_EQ(1, store.ReplaceLine(1, "ONE", 3)); // in place
    const std::string longer(60, 'x');
    ASSERT_EQ(1, store.ReplaceLine(1, longer.data(), (int)longer.size())); // a new record
    ASSERT_EQ(1, store.InsertLine(0, "new", 3));
    EXPECT_EQ((std::vector<int>{0, 0, 7, -3}), values());

    // The line count limit stops the insertion after the line's new record
    // was made: its old record goes back, with the value.
    EXPECT_EQ(0, store.LineUserValue(1, true, 11));
    int caret = 0;
    EXPECT_EQ(-1, store.InsertText("xy\nz\nw", 4, 1, TEXT_UTF8, 6, caret).newLines);
    EXPECT_EQ((std::vector<int>{0, 11, 7, -3}), values());

    ASSERT_EQ(1, store.DeleteLine(2));
    EXPECT_EQ((std::vector<int>{0, 11, -3}), values());
    ASSERT_EQ(1, store.InsertLine(2, longer.data(), (int)longer.size()));
    EXPECT_EQ((std::vector<int>{0, 11, 0, -3}), values());
    EXPECT_EQ(-3, store.LineUserValue(3, true, 0));
    EXPECT_EQ((std::vector<int>{0, 11, 0, 0}), values());
    ASSERT_EQ(1, store.DeleteAllLines());
    Fill(store, {"a", "b"});
    EXPECT_EQ((std::vector<int>{0, 0}), values());
}

// Colour bytes belong to the record they were given to: replacing the text
// or deleting the line drops them, and no later record finds them.
TEST(LineStore, ColoursGoWithTheirRecord)
{
    CLineStore store(2048, 100);
    Fill(store, {"first", "second", "third"});
    for (int i = 0; i < 3; ++i) {
        unsigned char *colours = (unsigned char *)malloc(16);
        ASSERT_NE(nullptr, colours);
        memset(colours, i + 1, 16);
        ASSERT_TRUE(store.SetLineColours(store.GetLineForUpdate(i), colours));
    }
    EXPECT_EQ(2, store.GetColorAt(0, 1, {nullptr, 0, 9}));
    ASSERT_EQ(1, store.ReplaceLine(0, "FIRST", 5));
    EXPECT_EQ(nullptr, store.LineColours(store.GetLine(0)));
    ASSERT_EQ(1, store.DeleteLine(1));
    EXPECT_EQ(3, store.GetColorAt(0, 1, {nullptr, 0, 9}));
    for (int i = 0; i < 20; ++i)
        ASSERT_EQ(1, store.InsertLine(1, "second", 6));
    for (int i = 0; i < store.GetCount() - 1; ++i)
        EXPECT_EQ(9, store.GetColorAt(0, i, {nullptr, 0, 9})) << i;
    ASSERT_TRUE(store.SetLineColours(store.GetLineForUpdate(21), nullptr));
    EXPECT_EQ(9, store.GetColorAt(0, 21, {nullptr, 0, 9}));
    EXPECT_EQ(_HEAPOK, _heapchk());
}

TEST(LineStore, LargeLineArrayKeepsItsLines)
{
    CLineStore store(64, LINE_COUNT_MAX);
    const int count = 300000;
    for (int i = 0; i < count; ++i) {
        const std::string text = std::to_string(i);
        ASSERT_EQ(1, store.InsertLine(i, text.data(), (int)text.size()));
    }
    ASSERT_EQ(1, store.InsertLine(count / 2, "middle", 6));
    ASSERT_EQ(1, store.DeleteLine(0));
    ASSERT_EQ(count, store.GetCount());
    EXPECT_GE(store.GetCapacity(), count);
    const std::vector<std::string> lines = Lines(store);
    EXPECT_EQ("1", lines[0]);
    EXPECT_EQ("middle", lines[count / 2 - 1]);
    EXPECT_EQ(std::to_string(count / 2), lines[count / 2]);
    EXPECT_EQ(std::to_string(count - 1), lines[count - 1]);
    ASSERT_EQ(1, store.DeleteAllLines());
    Fill(store, {"again", "and again"});
    EXPECT_EQ((std::vector<std::string>{"again", "and again"}), Lines(store));
    EXPECT_EQ(_HEAPOK, _heapchk());
}

} // namespace

namespace {

TEST(LineStore, ColouredTextForTheExporters)
{
    CLineStore store(2048, 100);
    Fill(store, {"a\tb\xC3\xA4", "xyz"});
    TextLine *line = store.GetLineForUpdate(0);
    ASSERT_TRUE(store.SetLineColours(line, (unsigned char *)calloc(16, 1)));
    const unsigned char colours[] = {1, 2, 3, 4, 4};
    memcpy(store.LineColours(line), colours, sizeof(colours));
    const CLineStore::ColourDefaults none = {nullptr, 0, 0};

    void *text = nullptr;
    unsigned char *out = nullptr;
    // Tabs expanded to blanks in the tab's colour; "ä" as Latin-1.
    int n = store.GetColoredText(&text, &out, 0, 0, -1, COLORED_EXPAND_TABS, none);
    EXPECT_EQ("a   b\xE4", std::string((char *)text, n));
    EXPECT_EQ(std::string("\x01\x02\x02\x02\x03\x04"), std::string((char *)out, n));
    free(text);
    free(out);

    // A column range starting inside the tab, UTF-8 kept.
    n = store.GetColoredText(&text, &out, 0, 2, 6, COLORED_EXPAND_TABS | COLORED_UTF8, none);
    EXPECT_EQ("  b\xC3\xA4", std::string((char *)text, n));
    free(text);
    free(out);

    n = store.GetColoredText(&text, &out, 0, 0, -1, COLORED_UTF16, none);
    ASSERT_EQ(4, n);
    EXPECT_EQ(L'\t', ((wchar_t *)text)[1]);
    EXPECT_EQ(0xE4, ((wchar_t *)text)[3]);
    free(text);
    free(out);

    // A line without colour bytes takes the column colours, then the colour.
    const unsigned char byColumn[] = {7, 8};
    const CLineStore::ColourDefaults columns = {byColumn, 2, 9};
    n = store.GetColoredText(&text, &out, 1, 0, -1, 0, columns);
    EXPECT_EQ(std::string("\x07\x08\x09"), std::string((char *)out, n));
    EXPECT_EQ(9, store.GetColorAt(2, 1, columns));
    EXPECT_EQ(3, store.GetColorAt(2, 0, none));
    free(text);
    free(out);
}

TEST(LineStore, ColumnColoursAgreeWithThePainterOnTabsAndUmlauts)
{
    // A line without colour bytes under plain colouring with column colours:
    // the colour a reader gets for a character is the one the line painter
    // draws it in.
    CLineStore store(64, 10);
    Fill(store, {"a\t\xC3\xA4\tb\xC3\xB6"}); // "a<tab>ä<tab>bö"
    unsigned char byIndex[80];
    for (int i = 0; i < (int)sizeof byIndex; ++i)
        byIndex[i] = (unsigned char)(10 + i);
    const CLineStore::ColourDefaults columns = {byIndex, (int)sizeof byIndex, 9};
    const TextLine *line = store.GetLine(0);

    LineCellsInput in = {};
    in.text = line->text;
    in.length = line->length;
    in.width = CLineStore::DisplayWidth(line);
    in.colours = byIndex;
    in.colourCount = (int)sizeof byIndex;
    in.columnCount = 80;
    in.tabWidth = store.GetTabWidth();
    in.selectFrom = in.selectTo = -1;
    in.pairColumns[0] = in.pairColumns[1] = -1;
    in.rangeFrom = in.rangeTo = -1;
    LineCells cells;
    ASSERT_EQ(6, LineCells_Build(in, cells));

    void *text = nullptr;
    unsigned char *colours = nullptr;
    ASSERT_EQ(6, store.GetColoredText(&text, &colours, 0, 0, -1, 0, columns));
    const int starts[] = {0, 1, 2, 4, 5, 6}; // byte offset of each character
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(cells.attributes[i], store.GetColorAt(starts[i], 0, columns)) << i;
        EXPECT_EQ(cells.attributes[i], colours[i]) << i;
    }
    free(text);
    free(colours);
}

} // namespace

TEST(LineStore, LinesBeyondSixteenBitsKeepLengthAndWidth)
{
    CLineStore store(LINE_LENGTH_MAX, 10);
    std::string pairs;
    for (int i = 0; i < 35000; ++i)
        pairs += "a\t";
    Fill(store, {pairs.c_str()});
    EXPECT_EQ(70000, store.GetLine(0)->length);
    EXPECT_EQ(140000, CLineStore::DisplayWidth(store.GetLine(0)));
    EXPECT_EQ(140000, store.GetWidestLine());

    // Growing within its block and beyond it keeps every byte.
    for (const char *more : {"b", "cdefghijklmnopqrstuvwxyz"}) {
        int caret = 0;
        store.InsertText(more, CLineStore::DisplayWidth(store.GetLine(0)), 0, TEXT_UTF8, (int)strlen(more), caret);
        pairs += more;
        ASSERT_EQ((int)pairs.size(), store.GetLine(0)->length);
        EXPECT_TRUE(std::string(store.GetLine(0)->text, pairs.size()) == pairs);
        EXPECT_EQ(0, store.GetLine(0)->text[pairs.size()]);
    }

    // 8-bit text of 100,000 euro signs: one line of three bytes each, and
    // the same bytes back.
    const std::string euros(100000, '\x80');
    int caret = 0;
    EXPECT_EQ(1, store.InsertText(euros.data(), 0, 1, TEXT_AS_LINES, (int)euros.size(), caret).newLines);
    EXPECT_EQ(300000, store.GetLine(1)->length);
    EXPECT_EQ(100000, CLineStore::DisplayWidth(store.GetLine(1)));
    char *narrow = nullptr;
    ASSERT_EQ(100000, store.GetText(&narrow, 0, 1, 0x7FFFFFFF, 1, 0));
    EXPECT_TRUE(std::string(narrow, 100000) == euros);
    free(narrow);
}

// Changing bytes of a line in place leaves it as replacing the whole line
// with the changed text does: text, width, plain ASCII or not, the owner's
// value, the colours gone and the misspelt count only with them; for lines
// in chunks, short own blocks and blocks of many kilobytes alike.
TEST(LineStore, ReplaceBytesAsReplaceLine)
{
    const std::string plain(200000, 'a');
    const std::string wide = plain + "\xC3\xA4" + plain;
    const std::string tabbed = plain + "\tb";
    struct Case {
        const std::string *line;
        int offset;
        int removed;
        const char *bytes;
    } cases[] = {
        {&plain, 200000, 0, "x"},        {&plain, 0, 0, "\xC3\xB6"},     {&plain, 100, 1, "\t"},
        {&wide, 200002, 0, "x"},         {&wide, 200000, 2, "x"},        {&wide, 5, 3, ""},
        {&tabbed, 200000, 0, "yz"},      {&tabbed, 200001, 1, "\xE2\x82\xAC"}, {&plain, 0, 200000, "s"},
    };
    for (const Case &c : cases) {
        for (const std::string &text : {*c.line, c.line->substr(0, 12) + c.line->substr(c.line->size() - 8)}) {
            const int offset = std::min(c.offset, (int)text.size() - 1);
            const int removed = std::min(c.removed, (int)text.size() - offset);
            std::string expected = text;
            expected.replace(offset, removed, c.bytes);
            for (bool chunk : {false, true}) {
                CLineStore changed(LINE_LENGTH_MAX, 10), replaced(LINE_LENGTH_MAX, 10);
                for (CLineStore *store : {&changed, &replaced}) {
                    int caret = 0;
                    if (chunk)
                        store->InsertText(text.data(), 0, 0, TEXT_UTF8 | TEXT_AS_LINES, (int)text.size(), caret);
                    else
                        store->InsertLine(0, text.data(), (int)text.size());
                    store->LineUserValue(0, true, 42);
                    TextLine *record = store->GetLineForUpdate(0);
                    store->SetLineColours(record, static_cast<unsigned char *>(calloc(text.size() + 16, 1)));
                    store->SetMisspeltCount(record, 3);
                }
                ASSERT_EQ(1, changed.ReplaceBytes(0, offset, removed, c.bytes, (int)strlen(c.bytes)));
                ASSERT_EQ(1, replaced.ReplaceLine(0, expected.data(), (int)expected.size()));
                const std::string where = std::to_string(text.size()) + " at " + std::to_string(offset) +
                                          (chunk ? " (chunk)" : "");
                EXPECT_EQ(Lines(replaced), Lines(changed)) << where;
                EXPECT_EQ(CLineStore::DisplayWidth(replaced.GetLine(0)), CLineStore::DisplayWidth(changed.GetLine(0)))
                    << where;
                EXPECT_EQ(replaced.IsPlainAscii(0), changed.IsPlainAscii(0)) << where;
                EXPECT_EQ(42, changed.LineUserValue(0, false, 0)) << where;
                EXPECT_EQ(nullptr, changed.LineColours(changed.GetLine(0))) << where;
                EXPECT_EQ(replaced.MisspeltCount(replaced.GetLine(0)), changed.MisspeltCount(changed.GetLine(0)))
                    << where;
                EXPECT_EQ(replaced.GetWidestLine(), changed.GetWidestLine()) << where;
                EXPECT_TRUE(changed.NeedsRecolour(0)) << where;
            }
        }
    }
    CLineStore store(16, 10);
    Fill(store, {"abc"});
    EXPECT_EQ(0, store.ReplaceBytes(1, 0, 0, "x", 1));   // no such line
    EXPECT_EQ(0, store.ReplaceBytes(0, 2, 2, "x", 1));   // past the line's end
    EXPECT_EQ(0, store.ReplaceBytes(0, 3, 0, "0123456789abcdef", 16)); // past the longest line
    EXPECT_EQ(std::vector<std::string>{"abc"}, Lines(store));
}
