// Reading WM_COPYDATA payloads that other processes send.
#include "Editor/App/InstanceRequest.h"

#include <gtest/gtest.h>

namespace {

COPYDATASTRUCT Record(ULONG_PTR code, const void *data, DWORD size)
{
    COPYDATASTRUCT record;
    record.dwData = code;
    record.cbData = size;
    record.lpData = const_cast<void *>(data);
    return record;
}

} // namespace

TEST(CopyDataText, AnsiPayloadIsReadWithinItsSize)
{
    CopyDataText result;
    // Terminated: the text ends at the NUL, whatever follows it.
    const char terminated[] = "C:\\a.txt\0junk";
    COPYDATASTRUCT record = Record(COPYDATA_OPEN_FILE, terminated, sizeof terminated);
    ASSERT_TRUE(CopyData_ReadText(&record, result));
    EXPECT_EQ(result.code, COPYDATA_OPEN_FILE);
    EXPECT_EQ(result.text, "C:\\a.txt");
    EXPECT_TRUE(result.exact);

    // Unterminated: no byte after cbData is read (the guard bytes are not NUL).
    const char unterminated[] = "abcdefGUARD";
    record = Record(COPYDATA_SET_STRING, unterminated, 6);
    ASSERT_TRUE(CopyData_ReadText(&record, result));
    EXPECT_EQ(result.text, "abcdef");

    record = Record(COPYDATA_SET_STRING, nullptr, 0);
    ASSERT_TRUE(CopyData_ReadText(&record, result));
    EXPECT_EQ(result.text, "");
}

TEST(CopyDataText, UnicodePayloadIsConvertedAndCut)
{
    CopyDataText result;
    const wchar_t name[] = L"C:\\Gr\u00FC\u00DFe.txt";
    COPYDATASTRUCT record = Record(COPYDATA_OPEN_FILE | COPYDATA_UNICODE, name, sizeof name);
    ASSERT_TRUE(CopyData_ReadText(&record, result));
    EXPECT_EQ(result.code, COPYDATA_OPEN_FILE);
    EXPECT_EQ(result.text, "C:\\Grüße.txt");
    EXPECT_TRUE(result.exact);

    // Unterminated UTF-16 within cbData.
    const wchar_t units[] = L"abcdGUARD";
    record = Record(COPYDATA_SET_STRING | COPYDATA_UNICODE, units, 4 * sizeof(wchar_t));
    ASSERT_TRUE(CopyData_ReadText(&record, result));
    EXPECT_EQ(result.text, "abcd");

    // Longer than 259 bytes of ANSI text: cut, and marked as not exact.
    std::wstring longName(300, L'x');
    record = Record(COPYDATA_SET_STRING | COPYDATA_UNICODE, longName.c_str(),
                    static_cast<DWORD>(longName.size() * sizeof(wchar_t)));
    ASSERT_TRUE(CopyData_ReadText(&record, result));
    EXPECT_EQ(result.text, std::string(COPYDATA_TEXT_MAX - 1, 'x'));
    EXPECT_FALSE(result.exact);
    EXPECT_FALSE(result.outsideCodePage);

    // Characters the ANSI code page cannot show, each with a look-alike
    // that would name another file: a '?' for each.
    const wchar_t lookAlikes[] = L"\u03A9\u03B1\u0141.txt";
    record = Record(COPYDATA_OPEN_FILE | COPYDATA_UNICODE, lookAlikes, sizeof lookAlikes);
    ASSERT_TRUE(CopyData_ReadText(&record, result));
    EXPECT_EQ(result.text, "???.txt");
    EXPECT_FALSE(result.exact);
    EXPECT_TRUE(result.outsideCodePage);
}

TEST(CopyDataText, MalformedRecordsAreRefused)
{
    CopyDataText result;
    EXPECT_FALSE(CopyData_ReadText(nullptr, result));
    COPYDATASTRUCT record = Record(COPYDATA_OPEN_FILE, nullptr, 10);
    EXPECT_FALSE(CopyData_ReadText(&record, result));
    const wchar_t units[] = L"ab";
    record = Record(COPYDATA_OPEN_FILE | COPYDATA_UNICODE, units, 3);
    EXPECT_FALSE(CopyData_ReadText(&record, result));
}

// Requests that name a file carry one path: beyond the longest path the
// file calls take they are not served.  The stored string may be any
// text; an unknown code is never served.  Only the record's code and size
// are looked at (the payloads here are never read).
TEST(CopyDataText, OnlyRequestsOfAKnownCodeAndSizeAreServed)
{
    const struct {
        ULONG_PTR code;
        DWORD size;
        bool served;
    } cases[] = {
        {COPYDATA_OPEN_FILE, COPYDATA_PATH_MAX_BYTES, true},
        {COPYDATA_OPEN_FILE, COPYDATA_PATH_MAX_BYTES + 1, false},
        {COPYDATA_OPEN_FILE | COPYDATA_UNICODE, COPYDATA_PATH_MAX_BYTES, true},
        {COPYDATA_OPEN_FILE | COPYDATA_UNICODE, (16u << 20) - 34 * 1024, false},
        {COPYDATA_IS_CURRENT_FILE, COPYDATA_PATH_MAX_BYTES + 1, false},
        {COPYDATA_IS_CURRENT_FILE | COPYDATA_UNICODE, 2, true},
        {COPYDATA_SET_STRING, 64u << 20, true},
        {COPYDATA_SET_STRING | COPYDATA_UNICODE, 0, true},
        {COPYDATA_LOOKUP, 4, false},
        {0x12345678, 0, false},
    };
    const char unread = 0;
    for (const auto &c : cases) {
        COPYDATASTRUCT record = Record(c.code, &unread, c.size);
        EXPECT_EQ(CopyData_IsServed(&record), c.served) << std::hex << c.code << " " << std::dec << c.size;
    }
    EXPECT_FALSE(CopyData_IsServed(nullptr));
}
