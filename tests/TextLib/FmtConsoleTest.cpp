// The console front ends write to the standard output handle, which this
// test points at a file before the first console output of the process.
#include "TextLib/FmtConsole.h"

#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(FmtConsole, WritesToStandardOutput)
{
    qwtest::TempDir dir;
    std::string path = dir.File("stdout.txt");
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    HANDLE saved = GetStdHandle(STD_OUTPUT_HANDLE);
    ASSERT_TRUE(SetStdHandle(STD_OUTPUT_HANDLE, file));
    int narrow = Fmt_PrintConsoleA("%s=%d\n", "a\xE4", 5);
    int wide = Fmt_PrintConsoleW(L"%s", L"\x263A!");
    SetStdHandle(STD_OUTPUT_HANDLE, saved);
    CloseHandle(file);

    EXPECT_EQ(narrow, 5);
    EXPECT_EQ(wide, 2);
    std::string bytes;
    ASSERT_TRUE(qwtest::ReadFileBytes(path, bytes));
    EXPECT_EQ(bytes, std::string("a\xE4=5\n" "\x3A\x26!\0", 9));
}

} // namespace
