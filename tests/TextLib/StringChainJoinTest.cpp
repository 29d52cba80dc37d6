// The string list's histories, splitting, joining, trimming and case change.
#include "TextLib/StringChain.h"

#include "tests/TextLib/ChainTexts.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <string>
#include <vector>

namespace {

// Runs a join and returns the block's bytes (size bytes) and the result.
template <class JoinCall> std::pair<std::string, int> Joined(JoinCall join, int bytes = -1)
{
    // The join allocates the block and the caller must release it with free, so the bytes are
    // copied out first. A bytes value of 0 or more replaces the result as the number of bytes to
    // compare, for joins that write more than they count.
    char *block = nullptr;
    int result = join(&block);
    EXPECT_NE(block, nullptr);
    std::string text(block ? block : "", block ? (size_t)(bytes < 0 ? result : bytes) : 0);
    free(block);
    return {text, result};
}

} // namespace

TEST(StringChainMru, LimitRemovesDuplicatesAndTheTail)
{
    CStringChain chain;
    Fill(chain, {"x", "y", "x", "z"});
    EXPECT_EQ(chain.SetMruLimit(3, 0), 3);
    EXPECT_EQ(Texts(chain), (Strings{"x", "y", "z"}));

    CStringChain many;
    for (int i = 0; i < 20; i++)
        many.Insert(std::to_string(i).c_str());
    // A limit of -1 leaves 16 of the 20 entries.
    EXPECT_EQ(many.SetMruLimit(-1, 0), 16);
    EXPECT_EQ(many.SetMruLimit(0, 0), 0);

    // Case-insensitive modes merge entries that differ in case only;
    // entries that removals shift into the window are checked as well.
    CStringChain history;
    Fill(history, {"Find", "find", "FIND", "other", "x", "find"});
    // The first four entries shrink to "Find" and "other". That pulls "x" and the last "find" into
    // the window, where "find" is removed as well, so 3 entries remain.
    EXPECT_EQ(history.SetMruLimit(4, 1), 3);
    EXPECT_EQ(Texts(history), (Strings{"Find", "other", "x"}));
}

TEST(StringChainMru, AddMoveAndTrim)
{
    CStringChain chain(4);
    chain.SetMruLimit(4, 0);
    int one = 1, two = 2;
    Fill(chain, {"a", "b", "c", "d"});
    chain.SetUserInt(3, 9);
    // "d" is found and moves to the front with its own data, 9, and the 1 passed here is ignored.
    EXPECT_EQ(chain.AddMru("d", &one), 4);
    EXPECT_EQ(Texts(chain), (Strings{"d", "a", "b", "c"}));
    EXPECT_EQ(chain.GetUserInt(0), 9) << "a found entry keeps its user data";
    // "e" is new, so it goes to the front with the data passed, and the last entry, "c", drops out
    // to keep four.
    EXPECT_EQ(chain.AddMru("e", &two), 4);
    EXPECT_EQ(Texts(chain), (Strings{"e", "d", "a", "b"}));
    EXPECT_EQ(chain.GetUserInt(0), 2);

    chain.Insert("late");
    chain.SetMruLimit(4, 0);
    // Insert does not apply the limit, so this entry stays behind the first four until TrimToMru
    // removes it.
    chain.Insert("beyond");
    EXPECT_EQ(chain.MoveToFront("beyond"), 1) << "entries past the limit are not found";
    // The result is 0 for an entry that was found and moved, and 1 for one that was not found.
    EXPECT_EQ(chain.MoveToFront("b"), 0);
    EXPECT_EQ(chain.TrimToMru(), 4);
    EXPECT_EQ(Texts(chain), (Strings{"b", "e", "d", "a"}));
}

TEST(StringChainMru, QuickModeHistoryKeepsPunctuationApart)
{
    CStringChain history;
    history.SetMruLimit(16, CHAIN_FIND_QUICK);
    // '[' and '{', like '@' and '`', differ only in bit 0x20, just as upper and lower case letters
    // do. Folding that bit for all characters would merge these entries, while only "X[1]" and
    // "VALUE" may be merged.
    for (const char *entry : {"x[1]", "x{1}", "X[1]", "@home", "`home", "value", "VALUE"})
        history.AddMru(entry);
    // Found entries move to the front and keep their own spelling.
    EXPECT_EQ(Texts(history), (Strings{"value", "`home", "@home", "x[1]", "x{1}"}));
}

TEST(StringChainSplit, PartsAndSeparators)
{
    struct Case {
        int separator;
        const char *text;
        int length; // -1: InsertSplit of the zero-terminated text
        Strings parts;
    } cases[] = {
        {',', "a,,b", -1, {"a", "", "b"}},
        {',', ",a", -1, {"", "a"}},
        {',', "a,", -1, {"a"}},
        {',', ",", -1, {""}},
        {',', "a,b", 2, {"a"}},
        {',', "a,b\0c", 5, {"a", "b"}},
        {0, "a\0bc\0\0", -1, {"a", "bc"}},
        {0, "a\0b\0\0c\0", -1, {"a", "b"}},
        {0, "a\0b", 3, {"a", "b"}},
        {0, "a\0", 2, {"a"}},
        {'|', "one", -1, {"one"}},
    };
    for (const Case &c : cases) {
        CStringChain chain;
        // The entry already present shows that the parts go in front of it and keep their order.
        chain.Insert("end");
        int position = c.length < 0 ? chain.InsertSplit(c.separator, c.text, 0)
                                    : chain.InsertSplitN(c.separator, c.length, c.text, 0);
        EXPECT_EQ(position, 0) << c.text;
        Strings expected = c.parts;
        expected.push_back("end");
        EXPECT_EQ(Texts(chain), expected) << "'" << c.text << "' split at " << c.separator;
    }

    CStringChain chain(4);
    int data = 5;
    EXPECT_EQ(chain.InsertSplit(',', nullptr), -1);
    EXPECT_EQ(chain.InsertSplit(',', ""), -1);
    EXPECT_EQ(chain.InsertSplitN(',', -1, "a"), -1);
    // A count of 0 is valid but adds nothing, as the final count of 2 shows. The index 7 is
    // brought down to the end of the empty chain, 0.
    EXPECT_EQ(chain.InsertSplitN(',', 0, "a", 7), 0);
    // Both parts get the same user data.
    EXPECT_EQ(chain.InsertMultiSz("p\0q\0", 9, &data), 0);
    EXPECT_EQ(chain.GetUserInt(1), 5);
    EXPECT_EQ(chain.GetCount(), 2);
}

TEST(StringChainJoin, MultiStringsRoundTrip)
{
    CStringChain chain;
    chain.InsertMultiSz("a\0bc\0\0");
    auto joined = Joined([&](char **out) { return chain.JoinAllMultiSz(out); });
    // The result counts both closing zeros: 2 bytes for "a", 3 for "bc" and 1 for the end of the
    // list. An empty chain still gives two zeros.
    EXPECT_EQ(joined, std::make_pair(std::string("a\0bc\0\0", 6), 6));

    CStringChain empty;
    EXPECT_EQ(Joined([&](char **out) { return empty.JoinAllMultiSz(out); }),
              std::make_pair(std::string("\0\0", 2), 2));
    EXPECT_EQ(Joined([&](char **out) { return chain.JoinMultiSz(1, -1, out); }),
              std::make_pair(std::string("\0\0", 2), 2))
        << "a negative end is an empty range";
    // The range is clipped to the chain, so -3 to 9 covers both entries.
    EXPECT_EQ(Joined([&](char **out) { return chain.JoinMultiSz(-3, 9, out); }).second, 6);

    CStringChain copy;
    char *block = nullptr;
    chain.JoinAllMultiSz(&block);
    copy.InsertMultiSz(block);
    // The block is released before the texts are compared, so the chain must hold its own copies.
    free(block);
    EXPECT_EQ(Texts(copy), Texts(chain));
}

TEST(StringChainJoin, SeparatedTexts)
{
    CStringChain chain;
    Fill(chain, {"a", "bc"});
    // Two zeros are written but only the first is counted: 4 units of text and 1 give 5, which is
    // why 6 bytes are compared.
    EXPECT_EQ(Joined([&](char **out) { return chain.Join(0, 2, out, ','); }, 6),
              std::make_pair(std::string("a,bc\0\0", 6), 5));
    EXPECT_EQ(Joined([&](char **out) { return chain.Join(0, -1, out, ','); }, 2),
              std::make_pair(std::string("\0\0", 2), 1));
    EXPECT_EQ(Joined([&](char **out) { return chain.Join(1, 5, out, ';'); }).first,
              std::string("bc\0", 3));
    // With separator 0 the block is a multi-string, and both closing zeros are counted.
    EXPECT_EQ(Joined([&](char **out) { return chain.Join(0, 2, out, 0); }).second, 6);

    CStringChain split;
    char *block = nullptr;
    chain.Join(0, 2, &block, '|');
    split.InsertSplit('|', block);
    free(block);
    EXPECT_EQ(Texts(split), Texts(chain));
}

TEST(StringChainJoin, LinesWithByteLimits)
{
    CStringChain abc;
    Fill(abc, {"a", "b", "c"});
    CStringChain pairs;
    Fill(pairs, {"ab", "cd"});
    struct Case {
        const CStringChain *chain;
        int byteLimit, perLine;
        // Entries on a line are joined without a separator, and a last line that is not full gets
        // no line end. The byte limit includes the terminator: "ab" and its line end need 4 + 1 =
        // 5 bytes, so a limit of 4 drops the entry whole instead of cutting it. Two such lines
        // need 9, and 8 keeps just the first.
        std::string text;
    } cases[] = {
        {&abc, -1, 2, "ab\r\nc"},
        {&abc, -1, -1, "a\nb\nc\n"},
        {&abc, -1, 0, "a\r\nb\r\nc\r\n"},
        {&abc, -1, 5, "abc"},
        {&pairs, 5, 1, "ab\r\n"},
        {&pairs, 4, 1, ""},
        {&pairs, 9, 1, "ab\r\ncd\r\n"},
        {&pairs, 8, 1, "ab\r\n"},
        {&abc, 3, 3, "ab"},
    };
    for (const Case &c : cases) {
        auto joined = Joined([&](char **out) {
            return c.chain->JoinAllLines(out, c.byteLimit, c.perLine);
        }, -1);
        EXPECT_EQ(joined.first, c.text) << c.byteLimit << " " << c.perLine;
        EXPECT_EQ(joined.second, (int)c.text.size());
    }
    EXPECT_EQ(Joined([&](char **out) { return abc.JoinLines(1, 3, out, -1, 1); }).first,
              "b\r\nc\r\n");
}

TEST(StringChainEdit, TrimAndCase)
{
    CStringChain chain;
    Fill(chain, {" \t x y \r\n", "   ", "Mixed \xC4rger", "keep  "});
    // The end of the range is exclusive, so entry 3 keeps its trailing blanks. An entry made only
    // of blanks becomes empty but stays in the chain.
    chain.TrimRight(0, 3);
    EXPECT_EQ(chain.GetLength(0), 6);
    EXPECT_STREQ(chain.GetText(0), " \t x y");
    chain.TrimLeft();
    EXPECT_EQ(Texts(chain), (Strings{"x y", "", "Mixed \xC4rger", "keep  "}));
    // Only ASCII letters change case, so the byte 0xC4 stays as it is here and in the lower-case
    // call.
    chain.MakeUpper(2, 3);
    EXPECT_STREQ(chain.GetText(2), "MIXED \xC4RGER");
    // The start is clipped to 0, and a negative end reaches the end of the chain here, while the
    // joins take it as an empty range.
    chain.MakeLower(-5, -1);
    EXPECT_EQ(Texts(chain), (Strings{"x y", "", "mixed \xC4rger", "keep  "}));
}
