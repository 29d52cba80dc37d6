// The remembered positions of the last four files.
#include "Editor/Doc/RecentPosition.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The table lives for the process: every run of a test names files of its
// own, so that what other tests and earlier runs left in it is only older.
std::string Folder(const char *test)
{
    static int runs = 0;
    return std::string("C:\\RecentPositionTest\\") + test + std::to_string(++runs);
}

std::string Path(const std::string &folder, int n)
{
    return folder + "\\file" + std::to_string(n) + ".txt";
}

} // namespace

TEST(RecentPosition, KeepsTheFourMostRecentlyUsed)
{
    const std::string folder = Folder("Keeps");
    for (int n = 1; n <= 4; ++n)
        EXPECT_EQ(RecentPosition_Store(Path(folder, n).c_str(), POINT{n, 10 * n}, POINT{0, n}), 0);

    POINT caret, scroll;
    // Using file 1 again makes file 2 the least recently used.
    std::string upper = Path(folder, 1);
    CharUpperA(&upper[0]);
    ASSERT_EQ(RecentPosition_Recall(upper.c_str(), caret, scroll), 1);
    EXPECT_EQ(caret.x, 1);
    EXPECT_EQ(caret.y, 10);
    EXPECT_EQ(scroll.y, 1);

    EXPECT_EQ(RecentPosition_Store(Path(folder, 5).c_str(), POINT{5, 50}, POINT{0, 5}), 0);
    EXPECT_EQ(RecentPosition_Recall(Path(folder, 2).c_str(), caret, scroll), 0);
    EXPECT_EQ(caret.x, 0);
    EXPECT_EQ(caret.y, 0);
    for (int n : {1, 3, 4, 5})
        EXPECT_EQ(RecentPosition_Recall(Path(folder, n).c_str(), caret, scroll), 1) << n;

    // Storing a known path again updates it in place.
    EXPECT_EQ(RecentPosition_Store(Path(folder, 3).c_str(), POINT{7, 70}, POINT{1, 2}), 1);
    ASSERT_EQ(RecentPosition_Recall(Path(folder, 3).c_str(), caret, scroll), 1);
    EXPECT_EQ(caret.y, 70);
    EXPECT_EQ(scroll.x, 1);
}

TEST(RecentPosition, PathsTooLongForASlotTakeNone)
{
    const std::string folder = Folder("Long");
    for (int n = 1; n <= 4; ++n)
        RecentPosition_Store(Path(folder, n).c_str(), POINT{n, n}, POINT{0, 0});
    const std::string longPath = "C:\\" + std::string(300, 'd') + "\\long.txt";
    POINT caret, scroll;
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(RecentPosition_Store(longPath.c_str(), POINT{9, 9}, POINT{0, 0}), 0);
        EXPECT_EQ(RecentPosition_Recall(longPath.c_str(), caret, scroll), 0);
    }
    for (int n = 1; n <= 4; ++n)
        EXPECT_EQ(RecentPosition_Recall(Path(folder, n).c_str(), caret, scroll), 1) << n;
}
