// The remembered positions of the last four files.
#include "Editor/Doc/RecentPosition.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Path(int n) { return "C:\\RecentPositionTest\\file" + std::to_string(n) + ".txt"; }

} // namespace

TEST(RecentPosition, KeepsTheFourMostRecentlyUsed)
{
    // The list lives as long as the program: fill it with other files
    // first, whatever tests ran before.
    for (int n = 11; n <= 14; ++n)
        RecentPosition_Store(Path(n).c_str(), POINT{0, 0}, POINT{0, 0});
    for (int n = 1; n <= 4; ++n)
        EXPECT_EQ(RecentPosition_Store(Path(n).c_str(), POINT{n, 10 * n}, POINT{0, n}), 0);

    POINT caret, scroll;
    // Using file 1 again makes file 2 the least recently used.
    ASSERT_EQ(RecentPosition_Recall("c:\\recentpositiontest\\FILE1.TXT", caret, scroll), 1);
    EXPECT_EQ(caret.x, 1);
    EXPECT_EQ(caret.y, 10);
    EXPECT_EQ(scroll.y, 1);

    EXPECT_EQ(RecentPosition_Store(Path(5).c_str(), POINT{5, 50}, POINT{0, 5}), 0);
    EXPECT_EQ(RecentPosition_Recall(Path(2).c_str(), caret, scroll), 0);
    EXPECT_EQ(caret.x, 0);
    EXPECT_EQ(caret.y, 0);
    for (int n : {1, 3, 4, 5})
        EXPECT_EQ(RecentPosition_Recall(Path(n).c_str(), caret, scroll), 1) << n;

    // Storing a known path again updates it in place.
    EXPECT_EQ(RecentPosition_Store(Path(3).c_str(), POINT{7, 70}, POINT{1, 2}), 1);
    ASSERT_EQ(RecentPosition_Recall(Path(3).c_str(), caret, scroll), 1);
    EXPECT_EQ(caret.y, 70);
    EXPECT_EQ(scroll.x, 1);
}

TEST(RecentPosition, PathsTooLongForASlotTakeNone)
{
    for (int n = 1; n <= 4; ++n)
        RecentPosition_Store(Path(n).c_str(), POINT{n, n}, POINT{0, 0});
    const std::string longPath = "C:\\" + std::string(300, 'd') + "\\long.txt";
    POINT caret, scroll;
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(RecentPosition_Store(longPath.c_str(), POINT{9, 9}, POINT{0, 0}), 0);
        EXPECT_EQ(RecentPosition_Recall(longPath.c_str(), caret, scroll), 0);
    }
    for (int n = 1; n <= 4; ++n)
        EXPECT_EQ(RecentPosition_Recall(Path(n).c_str(), caret, scroll), 1) << n;
}
