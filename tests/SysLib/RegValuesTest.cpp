// Tests of the registry value operations: terminator repair of strings and
// multi-strings, typed reads and writes, the wide interface, enumeration by
// REGKEYS_NEXT and deletion.
#include "SysLib/RegKeys.h"

#include "Framework/String.h"
#include "TextLib/StringChain.h"

#include "tests/SysLib/RegTestKey.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using qwtest::RegTestKey;

namespace {

// Fixture with a CRegKeys open on the test's own key. The inherited PutValue, GetValueW and
// ValueExists open the key through handles of their own, so a test can store data that m_reg did
// not write, or check what m_reg stored without relying on it.
class RegValuesTest : public RegTestKey {
protected:
    void SetUp() override
    {
        // The base must run first: it fills m_path, and Path() below would be empty without it.
        RegTestKey::SetUp();
        ASSERT_TRUE(m_reg.Open(HKEY_CURRENT_USER, Path().c_str(), REGKEYS_MODE_CREATE));
    }
    void TearDown() override
    {
        // Windows keeps a deleted key until its last handle is closed, so m_reg lets go before the
        // base removes the tree.
        m_reg.CloseAll();
        RegTestKey::TearDown();
    }
    CRegKeys m_reg;
};

// Strings and multi-strings read alike whether or not they were stored with
// their terminators, and never leave a buffer unterminated.
TEST_F(RegValuesTest, QueryValueCompletesText)
{
    // One stored value and the read made of it. The strings are built with explicit lengths
    // because a plain literal would end at its first NUL.
    struct Case {
        DWORD type;
        std::string stored;  // written with its exact size; "-" = missing
        // Size passed to QueryValue, which may be less than the real 16 bytes of the buffer but
        // must not be more.
        DWORD bufferSize;
        bool ok;
        // Compared only when ok is set; a failing row is checked by its error and its leading NUL
        // bytes.
        std::string expected;  // buffer bytes up to the size field
        LONG error;
    } cases[] = {
        {REG_SZ, std::string("abc", 3), 8, true, std::string("abc\0", 4), 0},
        {REG_SZ, std::string("abc\0", 4), 8, true, std::string("abc\0", 4), 0},
        {REG_EXPAND_SZ, std::string("%x%", 3), 8, true, std::string("%x%\0", 4), 0},
        {REG_SZ, std::string("abc\0", 4), 4, true, std::string("abc\0", 4), 0},
        {REG_SZ, std::string("abc", 3), 3, false, std::string(), ERROR_MORE_DATA},
        {REG_SZ, std::string("abcdefgh", 8), 4, false, std::string("\0", 1), ERROR_MORE_DATA},
        {REG_SZ, std::string(), 8, true, std::string("\0", 1), 0},
        {REG_SZ, "-", 8, false, std::string("\0", 1), ERROR_FILE_NOT_FOUND},
        {REG_MULTI_SZ, std::string("a\0b", 3), 16, true, std::string("a\0b\0\0", 5), 0},
        {REG_MULTI_SZ, std::string("a\0b\0", 4), 16, true, std::string("a\0b\0\0", 5), 0},
        {REG_MULTI_SZ, std::string("a\0b\0\0", 5), 16, true, std::string("a\0b\0\0", 5), 0},
        {REG_MULTI_SZ, std::string("a\0b\0", 4), 4, false, std::string(), ERROR_MORE_DATA},
        {REG_MULTI_SZ, std::string(), 16, true, std::string("\0\0", 2), 0},
        {REG_MULTI_SZ, "-", 16, false, std::string("\0\0", 2), ERROR_FILE_NOT_FOUND},
    };
    int row = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(row++);
        // The result is ignored because the first row has nothing to delete. Without this call a
        // "-" row would find the value of the row before it.
        m_reg.DeleteValue("v");
        if (c.stored != "-")
            PutValue("v", c.type, c.stored);
        char buffer[16];
        // The filler makes sure that a NUL found later was written by the read and was not there
        // by chance.
        memset(buffer, '#', sizeof buffer);
        EXPECT_EQ(c.ok, m_reg.QueryValue(buffer, c.bufferSize, "v", c.type));
        if (c.ok) {
            // The size counts the added terminators: "abc" stored as 3 bytes reports 4, and "a\0b"
            // stored as 3 bytes reports 5.
            EXPECT_EQ(c.expected.size(), m_reg.GetValueSize());
            EXPECT_EQ(c.expected, std::string(buffer, m_reg.GetValueSize()));
            EXPECT_EQ(c.type, m_reg.GetValueType());
        } else {
            // A value can fit and its terminator not: "abc" in a 3-byte buffer fails with
            // ERROR_MORE_DATA, as does the 4-byte "a\0b\0", which needs a fifth byte.
            EXPECT_EQ(c.error, m_reg.GetLastError());
            EXPECT_EQ(0, buffer[0]);
            // An empty multi-string takes two NULs, so a caller that ignores the failure still
            // finds an empty list.
            if (c.type == REG_MULTI_SZ) {
                EXPECT_EQ(0, buffer[1]);
            }
        }
        // The name is reported after failed reads as well.
        EXPECT_STREQ("v", m_reg.GetName());
    }
}

// The allocating reads return a block that the caller releases with free. Text is completed as in
// the fixed buffer, while binary data keeps its exact size.
TEST_F(RegValuesTest, QueryValueAllocCompletesTextAndKeepsBinaryExact)
{
    // The length of 7 keeps the embedded NULs; 'z' is no hex digit, so it ends the \x80 escape.
    std::string binary("\0\x01\xFF\0\x80zz", 7);
    PutValue("bin", REG_BINARY, binary);
    PutValue("sz", REG_SZ, std::string("text", 4));
    PutValue("multi", REG_MULTI_SZ, std::string("one\0two", 7));
    PutValue("empty", REG_MULTI_SZ, std::string());

    void *block = nullptr;
    ASSERT_TRUE(m_reg.QueryValueAlloc(&block, "bin", REG_BINARY));
    ASSERT_NE(nullptr, block);
    EXPECT_EQ(binary.size(), m_reg.GetValueSize());
    // Four zero bytes follow the 7 bytes of data without being counted in the reported size, so 11
    // bytes of the block can be read.
    EXPECT_EQ(binary + std::string(4, '\0'), std::string(static_cast<char *>(block), binary.size() + 4));
    free(block);

    ASSERT_TRUE(m_reg.QueryAlloc(&block, "sz", REG_SZ));
    EXPECT_STREQ("text", static_cast<char *>(block));
    EXPECT_EQ(5u, m_reg.GetValueSize());
    free(block);

    ASSERT_TRUE(m_reg.QueryValueAlloc(&block, "multi", REG_MULTI_SZ));
    // The 7 stored bytes get one NUL to end "two" and another to end the list, which makes 9.
    EXPECT_EQ(std::string("one\0two\0\0", 9), std::string(static_cast<char *>(block), 9));
    EXPECT_EQ(9u, m_reg.GetValueSize());
    free(block);

    ASSERT_TRUE(m_reg.QueryValueAlloc(&block, "empty", REG_MULTI_SZ));
    EXPECT_EQ(std::string(4, '\0'), std::string(static_cast<char *>(block), 4));
    EXPECT_EQ(2u, m_reg.GetValueSize());
    free(block);

    // Starting from a pointer that is not null proves that the failing call itself sets it to
    // null.
    block = reinterpret_cast<void *>(1);
    EXPECT_FALSE(m_reg.QueryValueAlloc(&block, "missing", REG_SZ));
    EXPECT_EQ(nullptr, block);
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, m_reg.GetLastError());
}

TEST_F(RegValuesTest, NextWalksTheValuesInEnumerationOrder)
{
    ASSERT_TRUE(m_reg.SetString("1", "a"));
    // Each text repeats one digit, as many times as the digit says, so length and content can be
    // checked against each other.
    ASSERT_TRUE(m_reg.SetString("22", "b"));
    ASSERT_TRUE(m_reg.SetString("333", "c"));
    ASSERT_TRUE(m_reg.SetDword(4, "d"));
    // The result is the size of the data in bytes, 4 for a DWORD, and -1 for a missing value.
    EXPECT_EQ(4, m_reg.QueryValueInfo("d"));
    EXPECT_EQ(static_cast<DWORD>(REG_DWORD), m_reg.GetValueType());
    EXPECT_EQ(-1, m_reg.QueryValueInfo("missing"));
    // Leaves just the three strings for the two walks below.
    ASSERT_TRUE(m_reg.DeleteValue("d"));

    std::set<std::string> seen;
    char buffer[8];
    int rounds = 0;
    while (m_reg.QueryValue(buffer, sizeof buffer, REGKEYS_NEXT, REG_SZ)) {
        // Ends the test on a fourth success, so an index that fails to advance cannot loop
        // forever.
        ASSERT_LT(++rounds, 4);
        // For "333" this builds three times '3'; a size or terminator left from another value
        // would break the match.
        EXPECT_EQ(std::string(strlen(buffer), buffer[0]), buffer);  // the pairs stay together
        seen.insert(m_reg.GetName());
    }
    EXPECT_EQ(ERROR_NO_MORE_ITEMS, m_reg.GetLastError());
    // A set, because the registry promises no order of enumeration.
    EXPECT_EQ((std::set<std::string>{"a", "b", "c"}), seen);

    // The allocating read walks on from its own index.
    ASSERT_TRUE(m_reg.Open(HKEY_CURRENT_USER, Path().c_str(), REGKEYS_MODE_CREATE));
    void *block = nullptr;
    int count = 0;
    while (m_reg.QueryValueAlloc(&block, REGKEYS_NEXT, REG_SZ)) {
        // Maps the text back to its name: "22" gives '2' - '1' + 'a', which is 'b'.
        EXPECT_EQ(m_reg.GetName()[0], static_cast<char *>(block)[0] - '1' + 'a');
        free(block);
        ++count;
    }
    EXPECT_EQ(3, count);
    EXPECT_EQ(ERROR_NO_MORE_ITEMS, m_reg.GetLastError());
}

TEST_F(RegValuesTest, Dwords)
{
    ASSERT_TRUE(m_reg.SetDword(0xFFFFFFFF, "all"));
    int value = 0;
    ASSERT_TRUE(m_reg.QueryDword(&value, "all"));
    EXPECT_EQ(-1, value);
    unsigned uvalue = 0;
    ASSERT_TRUE(m_reg.QueryDword(&uvalue, "all"));
    EXPECT_EQ(0xFFFFFFFFu, uvalue);

    // The type is not checked: four bytes of text read as their bytes.
    PutValue("four", REG_SZ, "abcd");
    ASSERT_TRUE(m_reg.QueryDword(&value, "four"));
    // Little-endian order puts 'a' (0x61) in the lowest byte and 'd' (0x64) in the highest.
    EXPECT_EQ(0x64636261, value);

    // A longer value or a missing one fails and keeps the caller's default.
    PutValue("long", REG_BINARY, "abcdef");
    value = 42;
    EXPECT_FALSE(m_reg.QueryDword(&value, "long"));
    EXPECT_EQ(ERROR_MORE_DATA, m_reg.GetLastError());
    EXPECT_EQ(42, value);
    EXPECT_FALSE(m_reg.QueryDword(&value, "missing"));
    EXPECT_EQ(42, value);
}

TEST_F(RegValuesTest, StringsAndDoubles)
{
    ASSERT_TRUE(m_reg.SetString("Grüße", "s"));
    char text[16];
    ASSERT_TRUE(m_reg.QueryStringBuf(text, sizeof text, "s"));
    EXPECT_STREQ("Grüße", text);
    // Five bytes cannot hold the five letters and a terminator. The failed read empties the buffer
    // and leaves no cut text in it.
    EXPECT_FALSE(m_reg.QueryStringBuf(text, 5, "s"));
    EXPECT_STREQ("", text);
    // The default value.
    ASSERT_TRUE(m_reg.SetString("dflt", nullptr));
    ASSERT_TRUE(m_reg.QueryStringBuf(text, sizeof text, nullptr));
    EXPECT_STREQ("dflt", text);
    // A null name addresses the key's default value, which is reported as an empty name.
    EXPECT_STREQ("", m_reg.GetName());

    // Doubles read back as the same number; short ones keep the short form.
    const double values[] = {1.5, 0.1, -2.0 / 3.0, 1e300, 0.0};
    for (double d : values) {
        ASSERT_TRUE(m_reg.SetDouble(&d, "d"));
        // None of the values tested, so a read that leaves the variable alone is noticed.
        double back = 1234;
        ASSERT_TRUE(m_reg.QueryDouble(&back, "d"));
        EXPECT_EQ(d, back);
        float f = 0;
        ASSERT_TRUE(m_reg.QueryFloat(&f, "d"));
        EXPECT_EQ(static_cast<float>(d), f);
    }
    double d = 1.5;
    ASSERT_TRUE(m_reg.SetDouble(&d, "d"));
    ASSERT_TRUE(m_reg.QueryStringBuf(text, sizeof text, "d"));
    EXPECT_STREQ("1.5", text);
    // 63 characters fit the conversion buffer, 64 do not.
    PutValue("d", REG_SZ, "2" + std::string(62, '0'));
    EXPECT_TRUE(m_reg.QueryDouble(&d, "d"));
    // A 2 followed by 62 zeros, 63 characters in all, is 2e62.
    EXPECT_EQ(2e62, d);
    PutValue("d", REG_SZ, "2" + std::string(63, '0'));
    EXPECT_FALSE(m_reg.QueryDouble(&d, "d"));
    EXPECT_EQ(ERROR_MORE_DATA, m_reg.GetLastError());
}

TEST_F(RegValuesTest, MultiStrings)
{
    // The literal's implicit NUL serves as the one that ends the list: 4 + 4 + 1 = 9 bytes.
    ASSERT_TRUE(m_reg.SetMultiString("one\0two\0", "m"));
    char buffer[16];
    ASSERT_TRUE(m_reg.QueryValue(buffer, sizeof buffer, "m", REG_MULTI_SZ));
    EXPECT_EQ(std::string("one\0two\0\0", 9), std::string(buffer, 9));
    EXPECT_EQ(9u, m_reg.GetValueSize());

    // An empty list is a single NUL.
    ASSERT_TRUE(m_reg.SetMultiString("", "e"));
    EXPECT_EQ(1u, m_reg.GetValueSize());
    ASSERT_TRUE(m_reg.QueryValue(buffer, sizeof buffer, "e", REG_MULTI_SZ));
    // One NUL was stored, and the read completes it to the two that end a multi-string.
    EXPECT_EQ(std::string(2, '\0'), std::string(buffer, 2));

    ASSERT_TRUE(m_reg.SetMultiStringN("x\0y\0\0", 5, "n"));
    DWORD type = 0;
    std::string wide;
    ASSERT_TRUE(GetValueW(L"n", &type, wide));
    EXPECT_EQ(static_cast<DWORD>(REG_MULTI_SZ), type);
    // The five characters given, terminators included, come back as five UTF-16 units, 10 bytes,
    // so nothing was added or lost.
    EXPECT_EQ(std::string("x\0\0\0y\0\0\0\0\0", 10), wide);
}

TEST_F(RegValuesTest, StringListsAndClassLibraryStrings)
{
    CStringChain list;
    list.Insert("first");
    list.Insert("zweite \xFC");
    list.Insert("third");
    ASSERT_TRUE(m_reg.SetStringChain(list, "List", 0, list.GetCount()));
    // The end index is exclusive: 1 to 2 stores just the second string.
    ASSERT_TRUE(m_reg.SetStringChain(list, "Slice", 1, 2));

    CStringChain back;
    // An entry from before shows that the read replaces the list and does not append to it.
    back.Insert("stale");
    ASSERT_TRUE(m_reg.QueryStringChain(back, "List"));
    ASSERT_EQ(3, back.GetCount());
    EXPECT_STREQ("first", back.GetText(0));
    EXPECT_STREQ("zweite \xFC", back.GetText(1));
    EXPECT_STREQ("third", back.GetText(2));
    ASSERT_TRUE(m_reg.QueryStringChain(back, "Slice"));
    ASSERT_EQ(1, back.GetCount());
    EXPECT_STREQ("zweite \xFC", back.GetText(0));

    // An empty list is stored as one NUL and reads back empty; a missing
    // value empties the list too, and fails.
    CStringChain empty;
    ASSERT_TRUE(m_reg.SetStringChain(empty, "Empty", 0, 0));
    EXPECT_EQ(1u, m_reg.GetValueSize());
    back.Insert("stale");
    EXPECT_TRUE(m_reg.QueryStringChain(back, "Empty"));
    EXPECT_EQ(0, back.GetCount());
    back.Insert("stale");
    EXPECT_FALSE(m_reg.QueryStringChain(back, "Missing"));
    EXPECT_EQ(0, back.GetCount());

    CString text("unchanged");
    // Unlike a chain, which is emptied, a CString keeps its text when the value is missing.
    EXPECT_FALSE(m_reg.QueryString(text, "Missing"));
    EXPECT_STREQ("unchanged", static_cast<const char *>(text));
    PutValue("Raw", REG_SZ, "no terminator");
    ASSERT_TRUE(m_reg.QueryString(text, "Raw"));
    EXPECT_STREQ("no terminator", static_cast<const char *>(text));
    PutValue("None", REG_SZ, "");
    ASSERT_TRUE(m_reg.QueryString(text, "None"));
    EXPECT_STREQ("", static_cast<const char *>(text));
}

TEST_F(RegValuesTest, WideInterface)
{
    // Name "Maß" reaches the wide interface as Latin-1, data as given.
    const wchar_t data[] = L"x\u20ACy";
    // Six bytes are the three UTF-16 units without their terminator.
    ASSERT_TRUE(m_reg.SetValueEx(data, 6, "Ma\xDF", REG_SZ | REGKEYS_TYPE_WIDE));
    // The interface flag selects the call and is not part of the reported type.
    EXPECT_EQ(static_cast<DWORD>(REG_SZ), m_reg.GetValueType());
    DWORD type = 0;
    std::string stored;
    ASSERT_TRUE(GetValueW(L"Ma\u00DF", &type, stored));
    EXPECT_EQ(static_cast<DWORD>(REG_SZ), type);
    // Only the first 6 bytes are compared, because the registry may have stored a terminator after
    // them.
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(data), 6), stored.substr(0, 6));

    void *block = nullptr;
    ASSERT_TRUE(m_reg.QueryValueAllocEx(&block, "Ma\xDF", REG_SZ | REGKEYS_TYPE_WIDE));
    // wcscmp depends on the block ending in a wide NUL, though none was passed in.
    EXPECT_EQ(0, wcscmp(data, static_cast<wchar_t *>(block)));
    free(block);

    // The fixed buffer gets zero bytes after the data: four, two or one.
    char buffer[12];
    memset(buffer, '#', sizeof buffer);
    ASSERT_TRUE(m_reg.QueryValueEx(buffer, 8, "Ma\xDF", REG_SZ | REGKEYS_TYPE_WIDE));
    DWORD size = m_reg.GetValueSize();
    ASSERT_TRUE(size == 6 || size == 8);  // with or without a stored terminator
    // With a size of 6 the two bytes left must be zero; with 8 the terminator came with the data
    // and nothing is left to compare.
    EXPECT_EQ(std::string(8 - size, '\0'), std::string(buffer + size, 8 - size));
    // Byte 8 lies beyond the size passed in and must stay untouched.
    EXPECT_EQ('#', buffer[8]);

    // The narrow interface through the same operation.
    ASSERT_TRUE(m_reg.SetValueEx("n", 1, "narrow", REG_SZ));
    memset(buffer, '#', sizeof buffer);
    ASSERT_TRUE(m_reg.QueryValueEx(buffer, sizeof buffer, "narrow", REG_SZ | REGKEYS_TYPE_NARROW));
    EXPECT_EQ('n', buffer[0]);
    size = m_reg.GetValueSize();
    // Here there is room for all four zero bytes, and the filler right after them shows that no
    // more are written.
    EXPECT_EQ(std::string(4, '\0'), std::string(buffer + size, 4));
    EXPECT_EQ('#', buffer[size + 4]);

    // Refusals.
    EXPECT_FALSE(m_reg.QueryValueEx(buffer, sizeof buffer, "narrow", REG_SZ | REGKEYS_TYPE_IFACE_MASK));
    EXPECT_EQ(ERROR_NOT_SUPPORTED, m_reg.GetLastError());
    // Even a refused read clears two bytes, so the buffer is empty as narrow or as wide text.
    EXPECT_EQ(std::string(2, '\0'), std::string(buffer, 2));
    // The Ex allocating read and the Ex write take no REGKEYS_NEXT, although QueryValueAlloc and
    // SetDword do.
    EXPECT_FALSE(m_reg.QueryValueAllocEx(&block, REGKEYS_NEXT, REG_SZ));
    EXPECT_EQ(ERROR_NOT_SUPPORTED, m_reg.GetLastError());
    EXPECT_FALSE(m_reg.SetValueEx("x", 1, REGKEYS_NEXT, REG_SZ));
    EXPECT_EQ(ERROR_NOT_SUPPORTED, m_reg.GetLastError());
    std::string longName(256, 'n');
    EXPECT_FALSE(m_reg.SetValueEx(data, 6, longName.c_str(), REG_SZ | REGKEYS_TYPE_WIDE));
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, m_reg.GetLastError());
}

TEST_F(RegValuesTest, WritesAndDeletes)
{
    EXPECT_FALSE(m_reg.SetValue(nullptr, 4, "x", REG_BINARY));
    EXPECT_EQ(REGKEYS_ERR_NO_DATA, m_reg.GetLastError());
    EXPECT_FALSE(m_reg.SetString(nullptr, "x"));
    EXPECT_EQ(REGKEYS_ERR_NO_DATA, m_reg.GetLastError());
    // Checked through a separate handle: the refused writes did not create the value.
    EXPECT_FALSE(ValueExists("x"));

    ASSERT_TRUE(m_reg.SetDword(1, "a"));
    ASSERT_TRUE(m_reg.SetDword(2, "b"));
    ASSERT_TRUE(m_reg.SetString("d", nullptr));

    // REGKEYS_NEXT writes the value at the value index and moves on.
    ASSERT_TRUE(m_reg.SetDword(9, REGKEYS_NEXT));
    // Which of the three values comes first is up to the registry, so the name is taken from the
    // object.
    std::string first = m_reg.GetName();
    int value = 0;
    // Reading by name must not move the value index, since the deletion below counts on it
    // standing at the second value.
    ASSERT_TRUE(m_reg.QueryDword(&value, first.c_str()));
    EXPECT_EQ(9, value);
    ASSERT_TRUE(m_reg.DeleteValue(REGKEYS_NEXT));  // the second value: the index moved
    EXPECT_NE(first, m_reg.GetName());
    EXPECT_EQ(2, m_reg.GetValueCount());

    ASSERT_TRUE(m_reg.DeleteValue(nullptr));
    EXPECT_FALSE(m_reg.DeleteValue("never"));
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, m_reg.GetLastError());

    ASSERT_TRUE(m_reg.SetDword(3, "c"));
    // Puts the default value back, so that REGKEYS_ALL has to remove it along with the named ones.
    ASSERT_TRUE(m_reg.SetString("d", nullptr));
    ASSERT_TRUE(m_reg.DeleteValue(REGKEYS_ALL));
    EXPECT_EQ(0, m_reg.GetValueCount());
    EXPECT_TRUE(m_reg.DeleteValue(REGKEYS_ALL));  // nothing left is no failure
}

} // namespace
