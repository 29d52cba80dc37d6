// File information records, time conversions and comparisons.
#include "SysLib/FileInfo.h"
#include "tests/SysLib/PathTestText.h"
#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using qwtest::TempDir;
using qwtest::WriteFileBytes;

namespace {

// FILETIME counts 100-nanosecond units from the start of 1601 in UTC. This is the count at the
// start of 1970, where Unix time is zero.
const ULONGLONG kEpoch = 116444736000000000ULL;
const ULONGLONG kSecond = 10000000ULL;

FILETIME At(ULONGLONG value) { return FILETIME{DWORD(value), DWORD(value >> 32)}; }
// Negative seconds work through unsigned wraparound: -1 turns into the largest 64-bit value, its
// product with kSecond wraps to minus 10000000, and the sum is kEpoch less one second. extraUnits
// adds a fraction of a second in 100-nanosecond units.
FILETIME AtUnix(LONGLONG seconds, ULONGLONG extraUnits = 0)
{
    return At(kEpoch + ULONGLONG(seconds) * kSecond + extraUnits);
}

TEST(FileTimeConversion, RangesAndTheirFixedResults)
{
    const LONGLONG year2200 = 7258118400LL; // 2200-01-01
    // Each conversion has its own upper limit. 0x80000000 still fits the DWORD but not the int,
    // which is held at 0x7FFFFFFF. Too large a time for the DWORD gives 0xFFFFFFFE, and a time
    // before 1970 gives 0 in both. A fraction is cut off, not rounded: one unit short of the next
    // second still yields 1000000000.
    struct Case {
        FILETIME time;
        bool ok32;
        DWORD unix32;
        bool okInt;
        int unixInt;
    } cases[] = {
        {At(0), false, 0, false, 0},                                   // 1601
        {AtUnix(-1), false, 0, false, 0},                              // 1969
        {AtUnix(0), true, 0, true, 0},                                 // 1970
        {AtUnix(1000000000, kSecond - 1), true, 1000000000, true, 1000000000},
        {AtUnix(0x7FFFFFFFLL), true, 0x7FFFFFFF, true, 0x7FFFFFFF},    // 2038
        {AtUnix(0x80000000LL), true, 0x80000000, false, 0x7FFFFFFF},
        {AtUnix(year2200), false, 0xFFFFFFFE, false, 0x7FFFFFFF},
    };
    for (const Case &c : cases) {
        // The outputs start at a value no case expects, so a failing conversion that left its
        // output alone would be noticed.
        DWORD u32 = 12345;
        int i32 = 12345;
        EXPECT_EQ(FileTime_ToUnix32(&c.time, &u32), c.ok32);
        EXPECT_EQ(u32, c.unix32);
        EXPECT_EQ(FileTime_ToUnixInt(&c.time, &i32), c.okInt);
        EXPECT_EQ(i32, c.unixInt);
    }
    LONGLONG s64;
    FILETIME t2200 = AtUnix(year2200);
    EXPECT_TRUE(FileTime_ToUnix64(&t2200, &s64));
    EXPECT_EQ(s64, year2200);
    FILETIME t1601 = At(0);
    // s64 still holds the year 2200 value here, so the zero shows that the failing call wrote it.
    EXPECT_FALSE(FileTime_ToUnix64(&t1601, &s64));
    EXPECT_EQ(s64, 0);

    // A non-zero start value makes the clearing visible. The seconds are passed as a low and a
    // high half, and zero seconds is refused in this direction although the epoch converts to Unix
    // time without error.
    FILETIME ft = At(99);
    EXPECT_FALSE(FileTime_FromUnix64(0, 0, &ft));
    EXPECT_EQ(ft.dwLowDateTime | ft.dwHighDateTime, 0u);
    EXPECT_FALSE(FileTime_FromUnix64(0xFFFFFFFF, 0xFFFFFFFF, &ft)) << "-1 seconds";
    EXPECT_TRUE(FileTime_FromUnix64(DWORD(year2200), DWORD(year2200 >> 32), &ft));
    EXPECT_TRUE(FileTime_ToUnix64(&ft, &s64));
    EXPECT_EQ(s64, year2200);
}

TEST(FileInfoRecord, SizeAndTimeAccessors)
{
    FileInfo info = {};
    // The bits of mode from bit 10 up carry the high part of the size. One there adds 4294967296
    // to the low part 1073741824, which makes 5368709120.
    info.mode = FILEINFO_READABLE | FILEINFO_WRITABLE | 1u << 10; // size high part 1
    info.size = 0x40000000;
    EXPECT_EQ(FileInfo_GetSize64(&info), 5368709120ULL);
    info.mode = FILEINFO_READABLE;
    EXPECT_EQ(FileInfo_GetSize64(&info), 0x40000000ULL);
    EXPECT_EQ(FileInfo_GetSize64(nullptr), ~0ULL);

    // The three values differ so that each result names its source. The write time is preferred,
    // then creation, then access, and 0xFFFFFFFF marks a time that is absent.
    info.creation = 10;
    info.access = 20;
    info.write = 30;
    EXPECT_EQ(FileInfo_GetTime(&info), 30u);
    EXPECT_EQ(FileInfo_GetTimeOf(&info, 1), 10u);
    EXPECT_EQ(FileInfo_GetTimeOf(&info, 2), 20u);
    info.write = 0xFFFFFFFF;
    EXPECT_EQ(FileInfo_GetTime(&info), 10u);
    // Selector 0 falls back in the same way as FileInfo_GetTime, so the absent write time is
    // replaced by the creation time.
    EXPECT_EQ(FileInfo_GetTimeOf(&info, 0), 10u);
    info.creation = 0xFFFFFFFF;
    EXPECT_EQ(FileInfo_GetTime(&info), 20u);
    info.access = 0xFFFFFFFF;
    // With all three times absent there is nothing to fall back on, and the absent mark itself
    // comes back.
    EXPECT_EQ(FileInfo_GetTimeOf(&info, 2), 0xFFFFFFFFu);
    EXPECT_EQ(FileInfo_GetTime(nullptr), DWORD(-1));
}

TEST(FileInfoRecord, FilledFromTheFileSystem)
{
    TempDir temp;
    std::string file = temp.File("a.txt"), dir = temp.File("d"), ro = temp.File("ro.txt");
    ASSERT_TRUE(WriteFileBytes(file, "abc"));
    ASSERT_TRUE(WriteFileBytes(ro, ""));
    ASSERT_TRUE(CreateDirectoryA(dir.c_str(), nullptr));
    // The mark is set after the file is written, because a read-only file cannot be opened for
    // writing.
    ASSERT_TRUE(SetFileAttributesA(ro.c_str(), FILE_ATTRIBUTE_READONLY));
    ASSERT_TRUE(File_SetTimesA(file.c_str(), 1000000000, -1, -1));

    FileInfo info;
    // The fill leaves no field zero by chance, so the empty name checked below must have been
    // written by File_GetInfoA.
    memset(&info, 0x55, sizeof info);
    EXPECT_EQ(File_GetInfoA(file.c_str(), &info), 0);
    // The mask keeps the flag byte and leaves out the size bits higher up. Windows sets the
    // archive attribute on newly created files.
    EXPECT_EQ(info.mode & 0xFF, FILEINFO_READABLE | FILEINFO_WRITABLE | FILEINFO_ARCHIVE);
    EXPECT_EQ(info.size, 3u);
    EXPECT_EQ(info.write, 1000000000u);
    EXPECT_STREQ(info.name, "");
    EXPECT_EQ(File_GetInfoA(dir.c_str(), &info), 0);
    EXPECT_EQ(info.mode & (FILEINFO_DIRECTORY | FILEINFO_READABLE), FILEINFO_DIRECTORY | FILEINFO_READABLE);
    // Wine keeps no read-only mark on folders, so a file shows it.
    EXPECT_EQ(File_GetInfoA(ro.c_str(), &info), 0);
    EXPECT_EQ(info.mode & (FILEINFO_READABLE | FILEINFO_WRITABLE | FILEINFO_DIRECTORY), FILEINFO_READABLE);
    // DeleteFile refuses read-only files, so the mark has to go before the temporary folder can be
    // cleared.
    SetFileAttributesA(ro.c_str(), FILE_ATTRIBUTE_NORMAL);

    // The two failures are told apart: -3 when the folder exists but the name does not, -7 when a
    // folder on the way is absent.
    EXPECT_EQ(File_GetInfoA(temp.File("missing").c_str(), &info), -3);
    EXPECT_EQ(File_GetInfoA(temp.File("missing\\x").c_str(), &info), -7);
    EXPECT_EQ(File_GetInfoA(file.c_str(), nullptr), -1);

    char full[MAX_PATH];
    // The result is the length without the terminator. A buffer size of 0 gives 0 further down.
    EXPECT_EQ(File_GetFullPathA(file.c_str(), full, MAX_PATH), int(file.size()));
    EXPECT_EQ(std::string(full), file);
    EXPECT_EQ(File_GetFullPathA(file.c_str(), full, 0), 0);
}

TEST(FileInfoRecord, EnumeratesAFolder)
{
    TempDir temp;
    ASSERT_TRUE(WriteFileBytes(temp.File("a.txt"), "abc"));
    ASSERT_TRUE(WriteFileBytes(temp.File("b.txt"), "hello"));
    FileInfo info;
    int error = 99;
    HANDLE find = File_FindFirstA(temp.File("*.txt").c_str(), &info, &error);
    // Failure is reported as a null handle, unlike the INVALID_HANDLE_VALUE of FindFirstFile.
    ASSERT_NE(find, nullptr);
    EXPECT_EQ(error, 0);
    // The first match is already in the record when the search opens, so it is taken before the
    // loop. A set is used because the order of matches depends on the file system.
    std::set<std::string> names = {info.name};
    DWORD sizes = info.size;
    while (File_FindNextA(find, &info) == 0) {
        names.insert(info.name);
        sizes += info.size;
    }
    EXPECT_EQ(names, (std::set<std::string>{"a.txt", "b.txt"}));
    EXPECT_EQ(sizes, 8u);
    // The loop ended on a failed call, so this asks once more past the end. That answers -3 and
    // must not touch the record.
    FileInfo before = info;
    EXPECT_EQ(File_FindNextA(find, &info), -3);
    EXPECT_EQ(memcmp(&before, &info, sizeof info), 0) << "left as it was";
    EXPECT_EQ(File_FindClose(find), 0);

    EXPECT_EQ(File_FindFirstA(temp.File("*.none").c_str(), &info, &error), nullptr);
    EXPECT_EQ(error, -3);
    // Unlike running past the last match, a search that finds nothing clears the record.
    EXPECT_EQ(info.size, 0u);
    EXPECT_STREQ(info.name, "");
    EXPECT_EQ(File_FindFirstA(temp.File("*").c_str(), nullptr, &error), nullptr);
    EXPECT_EQ(error, -1);
    // A bad handle clears the record too, which the 7 put in here makes visible.
    info.size = 7;
    EXPECT_EQ(File_FindNextA(INVALID_HANDLE_VALUE, &info), -1);
    EXPECT_EQ(info.size, 0u);
    EXPECT_EQ(File_FindClose(nullptr), -1);
}

TEST(FileTimes, SetGetCopyAndCompare)
{
    TempDir temp;
    std::string a = temp.File("a"), b = temp.File("b");
    ASSERT_TRUE(WriteFileBytes(a, "a"));
    ASSERT_TRUE(WriteFileBytes(b, "b"));
    ASSERT_TRUE(File_SetTimesW(Widen(a).c_str(), 1000000000, -1, -1));
    EXPECT_EQ(File_GetTimeA(a.c_str(), 0), 1000000000u);
    // Selector 7 names no time and gives 0, the same answer as for an absent file.
    EXPECT_EQ(File_GetTimeA(a.c_str(), 7), 0u);
    EXPECT_EQ(File_GetTimeA(temp.File("missing").c_str(), 0), 0u);

    EXPECT_EQ(File_CopyTimesA(a.c_str(), b.c_str()), 1);
    EXPECT_EQ(File_GetTimeW(Widen(b).c_str(), 0), 1000000000u);
    EXPECT_EQ(File_CompareTimesA(a.c_str(), b.c_str(), FILETIME_CMP_EXACT), 0);
    EXPECT_EQ(File_CompareTimesA(a.c_str(), temp.File("missing").c_str(), 0), 1)
        << "a missing file counts as the earliest time";
    EXPECT_EQ(File_CompareTimeWithUnixA(1000000001, a.c_str(), FILETIME_CMP_SECONDS), 1);
    // Five units are 500 nanoseconds. The exact mode sees them as later, while the seconds mode
    // drops the fraction and finds both equal.
    FILETIME t = AtUnix(1000000000, 5);
    EXPECT_EQ(File_CompareTimeWithFileTimeA(&t, a.c_str(), FILETIME_CMP_EXACT), 1);
    EXPECT_EQ(File_CompareTimeWithFileTimeA(&t, a.c_str(), FILETIME_CMP_SECONDS), 0);

    EXPECT_EQ(File_CopyTimesA(temp.File("missing").c_str(), b.c_str()), 0);
    // Share mode 0 keeps others from opening the file for reading or writing until this handle is
    // closed.
    HANDLE locked = CreateFileA(b.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(locked, INVALID_HANDLE_VALUE);
    EXPECT_EQ(File_CopyTimesA(a.c_str(), b.c_str()), 0) << "the target is open elsewhere";
    EXPECT_FALSE(File_SetTimesA(b.c_str(), 5, 5, 5));
    CloseHandle(locked);
}

TEST(FileTimes, ComparisonModes)
{
    // The two-second mode compares pairs of seconds, not distances: 10 and 11 share a pair, 11 and
    // 12 do not. The hour mode also accepts times one hour apart in either direction: 3602 against
    // 0 is still equal, 3604 is not. An unknown mode such as 7 gives 0.
    struct Case {
        LONGLONG a, b;
        int mode, expected;
    } cases[] = {
        {3600, 0, FILETIME_CMP_2S_HOUR, 0},    {0, 3600, FILETIME_CMP_2S_HOUR, 0},
        {3602, 0, FILETIME_CMP_2S_HOUR, 0},    {3604, 0, FILETIME_CMP_2S_HOUR, 1},
        {0, 3604, FILETIME_CMP_2S_HOUR, -1},   {12, 10, FILETIME_CMP_2S_HOUR, 1},
        {10, 11, FILETIME_CMP_2S_HOUR, 0},     {10, 11, FILETIME_CMP_2S, 0},
        {11, 12, FILETIME_CMP_2S, -1},         {10, 11, FILETIME_CMP_SECONDS, -1},
        {10, 11, 7, 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(UnixTime_Compare(c.a, c.b, c.mode), c.expected) << c.a << " " << c.b << " " << c.mode;
        // Whole seconds carry no fraction, so all four functions must agree on every row,
        // whichever side is a FILETIME.
        FILETIME fa = AtUnix(c.a), fb = AtUnix(c.b);
        EXPECT_EQ(FileTime_Compare(&fa, &fb, c.mode), c.expected) << c.a << " " << c.b;
        EXPECT_EQ(UnixTime_CompareFileTime(c.a, &fb, c.mode), c.expected);
        EXPECT_EQ(FileTime_CompareUnixTime(&fa, c.b, c.mode), c.expected);
    }
    FILETIME x = AtUnix(100, 1), y = AtUnix(100);
    EXPECT_EQ(FileTime_Compare(&x, &y, FILETIME_CMP_EXACT), 1);
    EXPECT_EQ(FileTime_Compare(&x, &y, FILETIME_CMP_SECONDS), 0);
    EXPECT_EQ(UnixTime_CompareFileTime(100, &x, FILETIME_CMP_EXACT), -1);
    // This time lies before the Unix range, yet it must still sort as earlier than second 100.
    FILETIME before1970 = At(5);
    EXPECT_EQ(FileTime_Compare(&before1970, &y, FILETIME_CMP_SECONDS), -1);
}

} // namespace
