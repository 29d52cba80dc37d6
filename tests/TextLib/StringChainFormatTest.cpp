// The string list's formatted members and its class-library string members.
#include "TextLib/StringChain.h"

#include "tests/TextLib/ChainTexts.h"

#include "Framework/String.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(StringChainFormat, InsertSetAndAppend)
{
    CStringChain chain(4);
    int seven = 7;
    EXPECT_EQ(chain.AddFormat("Menu%i", 3), 0);
    EXPECT_EQ(chain.InsertFormat(0, "%s-%02d", "x", 5), 0);
    // The index 9 lies past the end, so the entry is appended and the result is the real index, 2.
    EXPECT_EQ(chain.InsertFormatEx(&seven, 9, "%c", 'z'), 2);
    EXPECT_EQ(Texts(chain), (Strings{"x-05", "Menu3", "z"}));
    EXPECT_EQ(chain.GetUserInt(2), 7);

    EXPECT_EQ(chain.SetFormat(2, "%d%%", 50), 2);
    EXPECT_EQ(chain.GetUserInt(2), 7) << "null user data keeps the old";
    EXPECT_EQ(chain.AppendFormat(1, " (%s)", "neu"), 1);
    EXPECT_EQ(Texts(chain), (Strings{"x-05", "Menu3 (neu)", "50%"}));

    // An invalid index is refused before the arguments are read.
    const char *unreadable = reinterpret_cast<const char *>(1);
    EXPECT_EQ(chain.SetFormat(3, "%s", unreadable), -1);
    EXPECT_EQ(chain.AppendFormat(-1, "%s", unreadable), -1);
    EXPECT_EQ(chain.GetCount(), 3);
}

TEST(StringChainFormat, LongTextsMoveToTheHeap)
{
    CStringChain chain;
    std::string part(700, 'a');
    EXPECT_EQ(chain.AddFormat("%s|%s|%d", part.c_str(), part.c_str(), 42), 0);
    // 700 + 1 + 700 + 1 + 2 units, with both separators and the "42".
    EXPECT_EQ(chain.GetLength(0), 1404);
    EXPECT_EQ(std::string(chain.GetText(0)), part + "|" + part + "|42");

    char local[8];
    // Starts with 8 units of local memory. The 10 units written next do not fit, so the sink must
    // move to the heap and take the needed size plus some room to grow.
    ChainFormatBuffer buffer = {local, 8, 0, 0, 0};
    EXPECT_EQ(CStringChain::FormatSink(&buffer, "0123456789", 10), 10);
    EXPECT_EQ(buffer.onHeap, 1);
    EXPECT_EQ(buffer.capacity, 10 + 4 + 256);
    EXPECT_EQ(CStringChain::FormatSink(&buffer, "x", 0), 0);
    // The text is read by its length, since the sink is not expected to terminate it.
    EXPECT_EQ(std::string(buffer.data, (size_t)buffer.length), "0123456789");
    // The data now points to heap memory that the caller owns. Had the text stayed in local,
    // freeing it would be an error.
    free(buffer.data);
}

TEST(StringChainFormat, SortedInserts)
{
    CStringChain chain(8);
    for (int i : {30, 10, 20})
        chain.InsertSortedFormat(8, "item %d", i);
    EXPECT_EQ(Texts(chain), (Strings{"item 10", "item 20", "item 30"}));
    // "zz" would sort last but lands at 0, so the chain is no longer sorted after this call.
    EXPECT_EQ(chain.InsertSortedFormat(0, "zz"), 0) << "not found without flag 8 goes first";

    CStringChain byValue(8);
    // The values differ mainly in their upper 32 bits. A comparison of the lower halves alone
    // would see 0, 1 and 0 and put the 1 last.
    for (int64_t value : {(int64_t)5 << 32, (int64_t)1, (int64_t)3 << 32})
        byValue.InsertSortedByUserInt64FormatEx(&value, 8, "%I64d", value);
    EXPECT_EQ(Texts(byValue), (Strings{"1", "12884901888", "21474836480"}));
    int64_t middle = (int64_t)4 << 32;
    // 4 << 32 belongs between the entries for 3 << 32 and 5 << 32, at index 2.
    EXPECT_EQ(byValue.InsertSortedByUserInt64Format2Ex(&middle, 8, "m"), 2);

    CStringChain keyed(4);
    // The number ranks before the text: "b" with key 1 comes before "a2" with key 2. Equal entries
    // are both kept.
    for (int key : {2, 1, 2})
        keyed.InsertSortedKeyedFormatEx(&key, 8, key == 1 ? "b" : "a%d", key);
    keyed.InsertSortedKeyedFormat(8, "k");
    EXPECT_EQ(Texts(keyed), (Strings{"k", "b", "a2", "a2"}));

    CStringChain ints(4);
    for (int v : {9, -1, 4})
        ints.InsertSortedByUserIntFormatEx(&v, 8, "%d", v);
    // An entry without user data sorts as 0, here between -1 and 4. In the keyed chain above, "k"
    // comes first for the same reason.
    ints.InsertSortedByUserIntFormat(8, "zero");
    EXPECT_EQ(Texts(ints), (Strings{"-1", "zero", "4", "9"}));
}

TEST(StringChainCString, InsertAndJoin)
{
    CStringChain chain;
    // The explicit length carries the zero byte inside the text, which a terminated string would
    // lose.
    CString text("a\0b", 3);
    EXPECT_EQ(chain.InsertString(text), 0);
    EXPECT_EQ(chain.GetLength(0), 3);
    chain.InsertString(CString("cd"), 0);

    CString joined;
    EXPECT_EQ(chain.JoinToCString(0, 2, joined, ','), 6);
    EXPECT_EQ(std::string(joined.GetString(), (size_t)joined.GetLength()),
              std::string("cd,a\0b", 6));
    // With separator 0 each text keeps its own terminator, 3 + 4 = 7 units. The eighth unit
    // compared below is the string's own terminator, which completes the double zero at the end.
    EXPECT_EQ(chain.JoinToCString(0, 2, joined, 0), 7);
    EXPECT_EQ(std::string(joined.GetString(), 8), std::string("cd\0a\0b\0\0", 8));
    // A negative end gives an empty range, and the earlier content of joined must be cleared.
    EXPECT_EQ(chain.JoinToCString(0, -1, joined, ','), 0);
    EXPECT_EQ(joined.GetLength(), 0);
}
