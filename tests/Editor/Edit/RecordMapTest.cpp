#include "Editor/Edit/RecordMap.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

// Values set, replaced and taken in a mixed order agree with a plain map at
// every step: removing an entry from a run of collisions must leave the
// later entries of the run findable.
TEST(RecordMap, AgreesWithAPlainMapThroughGrowthAndRemoval)
{
    std::vector<char> records(4096);
    CRecordMap map;
    std::map<const void *, uintptr_t> expected;
    unsigned seed = 12345;
    for (int step = 0; step < 20000; ++step) {
        seed = seed * 1103515245 + 12345;
        const void *record = &records[(seed >> 8) % records.size()];
        uintptr_t value = 0;
        if ((seed >> 4) % 3 == 0) {
            const bool had = expected.count(record) != 0;
            ASSERT_EQ(had, map.Take(record, value)) << step;
            if (had) {
                ASSERT_EQ(expected[record], value) << step;
            }
            expected.erase(record);
        } else {
            ASSERT_TRUE(map.Set(record, step));
            expected[record] = step;
        }
        ASSERT_EQ((int)expected.size(), map.GetCount()) << step;
    }
    for (size_t i = 0; i < records.size(); ++i) {
        uintptr_t value = 0;
        const auto found = expected.find(&records[i]);
        ASSERT_EQ(found != expected.end(), map.Find(&records[i], value)) << i;
        if (found != expected.end()) {
            EXPECT_EQ(found->second, value) << i;
        }
    }
    map.Clear();
    uintptr_t value = 0;
    EXPECT_FALSE(map.Find(&records[0], value));
    EXPECT_EQ(0, map.GetCount());
    EXPECT_FALSE(map.Set(nullptr, 1));
}

} // namespace
