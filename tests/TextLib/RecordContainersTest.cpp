// Record and block containers: growth, ownership, keyed search and sorting.
#include "TextLib/BlockList.h"
#include "TextLib/RecordArray.h"
#include "TextLib/RecordList.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

// The file icon cache's record: an 8-byte key and 20 bytes of data.
struct IconRecord {
    unsigned char key[8];
    int32_t data[5];
};
// The lists below are made with 28 as the record size, so padding would shift every field offset.
// 8 key bytes and 5 times 4 data bytes give 28, and no member needs more than 4-byte alignment.
static_assert(sizeof(IconRecord) == 28, "record layout");

// The fields lie at byte offsets 0, 4 and 8 of a 12-byte record; the searches and sorts below pass
// those offsets.
struct Triple {
    int32_t a, b, c;
};

// Gathers one int per record in index order, so a whole column can be compared at once. The offset
// counts bytes within the record, not fields.
template <class Container> std::vector<int> IntsAt(const Container &container, int offset)
{
    std::vector<int> values;
    for (int i = 0; i < container.GetCount(); i++)
        values.push_back(container.GetIntAt(i, offset));
    return values;
}

} // namespace

TEST(RecordContainers, GrowthStepsAndShrinking)
{
    CRecordArray noStep(4);
    int value = 1;
    noStep.InsertRecords(&value, -1, 1);
    EXPECT_EQ(noStep.GetCapacity(), 16);

    // With a step of 10 the capacity passes through 10, 20 and 30 for 25 inserts. Only changes are
    // noted, so the vector holds each stage once.
    CRecordList stepped(4, 10);
    std::vector<int> capacities;
    for (int i = 0; i < 25; i++) {
        stepped.InsertRecords(&i, -1, 1);
        if (capacities.empty() || capacities.back() != stepped.GetCapacity())
            capacities.push_back(stepped.GetCapacity());
    }
    EXPECT_EQ(capacities, (std::vector<int>{10, 20, 30}));
    EXPECT_EQ(stepped.RemoveRange(2, -1), 23);
    // Two records are left, and 2 plus four steps of 10 is 42, which is more than the 30 in use.
    EXPECT_EQ(stepped.GetCapacity(), 30) << "30 < 2 + 4 steps: no shrink";

    // Removing most items shrinks the array; emptying it drops the array.
    CRecordList list(4);
    for (int i = 0; i < 25; i++)
        list.InsertRecords(&i, -1, 1);
    // Without a step, the 17th insert no longer fits in 16, and 17 plus its half, 8, gives 25.
    EXPECT_EQ(list.GetCapacity(), 25);
    EXPECT_EQ(list.RemoveRange(2, -1), 23);
    // The same arithmetic fits the shrunken array: 2 records plus half of that is 3.
    EXPECT_EQ(list.GetCapacity(), 3);
    EXPECT_EQ(IntsAt(list, 0), (std::vector<int>{0, 1}));
    EXPECT_EQ(list.RemoveRange(0, 2), 2);
    // An emptied list has no array, so the next insert starts again at 16 rather than from the
    // former capacity.
    EXPECT_EQ(list.GetCapacity(), 0);
    EXPECT_EQ(list.InsertRecords(&value, 0, 1), 0);
    EXPECT_EQ(list.GetCapacity(), 16);

    // Single-record inserts grow by half, at least to 16, ignoring the step.
    CRecordList single(4, 10);
    for (int i = 0; i < 17; i++)
        *(int *)single.InsertNew(-1, nullptr) = i;
    // The 17th record takes the capacity from 16 to 24, which is 16 plus its half. The step of 10
    // given above would have led to 20.
    EXPECT_EQ(single.GetCapacity(), 24);
    EXPECT_EQ(single.GetIntAt(16, 0), 16);
}

TEST(RecordContainers, ReplacedArrayStaysReadableUntilTheNextReallocation)
{
    CRecordArray array(4);
    // Sixteen records fill the first array exactly, so the single insert further down must
    // reallocate.
    for (int i = 0; i < 16; i++)
        array.InsertRecords(&i, -1, 1);
    int copy;
    const int *before = (const int *)array.GetRecord(5, &copy);
    int value = 16;
    array.InsertRecords(&value, -1, 1);
    EXPECT_NE((const int *)array.GetRecord(5, &copy), before) << "the array moved";
    // Reading through the old pointer is valid only because one reallocation has happened since it
    // was fetched. A second one would end its life.
    EXPECT_EQ(*before, 5) << "the replaced array is kept";
}

TEST(RecordContainers, SetOptionsOnlyWhileEmpty)
{
    CRecordList list(8);
    char record[8] = {};
    list.InsertRecords(record, 0, 1);
    // One record is already stored with 8 bytes, so a new record size is refused with 0.
    EXPECT_EQ(list.SetOptions(16, -1), 0);
    EXPECT_EQ(list.GetIntAt(0, 4), 0);
    EXPECT_EQ(list.GetIntAt(0, 8), 0) << "the size stays 8";
    // A size of 0 together with a step of 5 is accepted although the list holds a record, so the
    // refusal above concerns the size.
    EXPECT_EQ(list.SetOptions(0, 5), 1);

    // An owning block list set up after construction copies inserted data.
    CBlockList blocks(0, 0);
    EXPECT_EQ(blocks.SetOptions(1, -1), 1);
    char text[] = "abc";
    // The length 4 includes the terminator. Overwriting text afterwards must not show in the list,
    // since it holds its own copy.
    blocks.Insert(text, -1, 4);
    text[0] = 'X';
    char copy[4];
    EXPECT_NE(blocks.GetData(0, copy, 4), (void *)text);
    EXPECT_STREQ(copy, "abc");
    // The list now holds a block, so even the value already set is refused.
    EXPECT_EQ(blocks.SetOptions(1, -1), 0);
}

// Each record is inserted where the search says it belongs, so the list stays sorted without a
// sort call. The fixed seed repeats the same keys on each run.
TEST(RecordContainers, KeyedSearchKeepsIconRecordsSorted)
{
    std::mt19937 random(2024);
    CRecordList list(28);
    std::vector<uint64_t> keys;
    for (int i = 0; i < 400; i++) {
        // Keys compare as bytes, so they are stored most significant first;
        // a small range gives runs of equal keys.
        uint64_t key = random() % 1000;
        IconRecord record = {};
        for (int b = 0; b < 8; b++)
            record.key[b] = (unsigned char)(key >> (56 - 8 * b));
        record.data[0] = i;
        // The last argument 8 asks for the insertion position when the key is absent. With 0 an
        // absent key gives -1, as the checks at the end show.
        int position = list.BinarySearchBytes(record.key, 0, -1, 8, 0, 8);
        ASSERT_GE(position, 0);
        ASSERT_EQ(list.InsertRecords(&record, position, 1), position);
        keys.push_back(key);
    }
    std::sort(keys.begin(), keys.end());
    for (int i = 0; i < list.GetCount(); i++) {
        IconRecord record;
        list.GetRecord(i, &record);
        // Keys stay below 1000, so the last two bytes hold the whole value: 300 is 0x012C, stored
        // as 0x01 in key[6] and 0x2C in key[7].
        ASSERT_EQ(((uint64_t)record.key[6] << 8) | record.key[7], keys[i]) << i;
    }
    // A leading 0xFF is above the first byte of each stored key, which is 0, so this key belongs
    // behind the last record.
    unsigned char absent[8] = {0xFF};
    EXPECT_EQ(list.BinarySearchBytes(absent, 0, -1, 8, 0, 0), -1);
    EXPECT_EQ(list.BinarySearchBytes(absent, 0, -1, 8, 0, 8), list.GetCount());
    // Bytes 24 to 31 would be compared, but the record ends after 28. Not even flag 8 yields a
    // position then.
    EXPECT_EQ(list.BinarySearchBytes(absent, 0, -1, 8, 24, 8), -1) << "field past the record";
}

TEST(RecordContainers, FindsAtAnOffset)
{
    CRecordArray triples(12);
    Triple records[] = {{5, 7, 9}, {7, 5, 5}, {1, 2, 7}};
    triples.InsertRecords(records, 0, 3);
    // The value 7 stands in a different field of each record, so the offset alone decides which
    // index is found.
    EXPECT_EQ(triples.FindIntAt(7, 0, -1, 4), 0);
    EXPECT_EQ(triples.FindIntAt(7, 0, -1, 0), 1);
    EXPECT_EQ(triples.FindIntAt(7, 0, -1, 8), 2);
    EXPECT_EQ(triples.FindIntAt(7, 1, -1, 4), -1);
    EXPECT_EQ(triples.FindIntAt(9, 0, -1, 2), -1) << "no match at an unaligned byte";
    EXPECT_EQ(triples.FindIntAt(9, 0, -1, 10), -1) << "value outside the record";
    EXPECT_EQ(triples.FindIntAt(7, -1, -1, 4), -1) << "negative start lies past the end";

    int two = 2;
    EXPECT_EQ(triples.FindBytes(&two, 0, -1, 4, 4), 2);
    // From offset 4 the remaining 8 bytes are b and c. The key must therefore supply 8 readable
    // bytes, here the 5, 5 of the second record.
    EXPECT_EQ(triples.FindBytes(&records[1].b, 0, -1, 0, 4), 1)
        << "length 0 reaches to the record's end";
    EXPECT_EQ(triples.FindBytes(nullptr, 0, -1, 4, 0), -1);
    // The callback gets the start of the record and adds the offset itself. It returns 0 for a
    // match, like memcmp.
    EXPECT_EQ(triples.FindFn(&two, 0, -1, [](const void *key, const void *data) {
        return memcmp(key, (const char *)data + 4, 4);
    }), 2);

    // A start of -1 leaves an empty range, so the insertion position is the count, 3, and the
    // unsorted first fields do not matter.
    EXPECT_EQ(triples.BinarySearchIntAt(5, -1, -1, 0, 8), 3);
    EXPECT_EQ(triples.BinarySearchIntAt(5, -1, -1, 0, 0), -1);
    EXPECT_EQ(triples.GetInt64At(0, 4), ((int64_t)9 << 32) | 7);
    // Eight bytes from offset 8 would end at 16, past the 12-byte record, so 0 comes back although
    // c holds 9.
    EXPECT_EQ(triples.GetInt64At(0, 8), 0);
}

TEST(RecordContainers, BinarySearch64BitValues)
{
    CRecordList list(8);
    for (int64_t value : {-3LL, 5LL, (int64_t)1 << 33})
        list.InsertRecords(&value, -1, 1);
    // The low 32 bits of this value are 0, so finding it needs the full 64-bit comparison.
    EXPECT_EQ(list.BinarySearchInt64At((int64_t)1 << 33, 0, -1, 0, 0), 2);
    EXPECT_EQ(list.BinarySearchInt64At(4, 0, -1, 0, 8), 1);
    EXPECT_EQ(list.BinarySearchInt64At(-3, 0, -1, 0, 1 | 8), 3)
        << "unsigned, -3 is the largest";
}

TEST(RecordContainers, SetRecordsOverwritesThenAppends)
{
    CRecordArray array(4);
    int values[] = {1, 2, 3}, replacement[] = {8, 9};
    array.InsertRecords(values, 0, 3);
    // Index 2 is overwritten with 8 and the 9 is appended. The result is the position of the first
    // record written.
    EXPECT_EQ(array.SetRecords(replacement, 2, 2), 2);
    EXPECT_EQ(IntsAt(array, 0), (std::vector<int>{1, 2, 8, 9}));
    const void *pointers[] = {&values[2], &values[0]};
    // Position 7 lies past the four records, so both are appended and the actual position, 4, is
    // returned.
    EXPECT_EQ(array.SetRecordPtrs(pointers, 7, 2), 4);
    EXPECT_EQ(IntsAt(array, 0), (std::vector<int>{1, 2, 8, 9, 3, 1}));
    int position = -1;
    *(int *)array.InsertUninit(1, 1, &position) = 42;
    EXPECT_EQ(position, 1);
    EXPECT_EQ(array.InsertUninit(1, 0, nullptr), nullptr);

    CRecordList list(4);
    list.InsertRecords(values, 0, 3);
    EXPECT_EQ(list.SetRecords(replacement, 2, 2), 2);
    EXPECT_EQ(IntsAt(list, 0), (std::vector<int>{1, 2, 8, 9}));

    // SetPtr hands back the record the list no longer owns.
    int *record = (int *)malloc(4);
    *record = 5;
    void *old = list.SetPtr(record, 0);
    EXPECT_EQ(*(int *)old, 1);
    free(old);
    // Index 9 is past the end, so the record is appended and there is no old one to hand back. The
    // list now owns the allocated block.
    EXPECT_EQ(list.SetPtr(malloc(4), 9), nullptr);
    EXPECT_EQ(list.GetCount(), 5);
    // Detaching passes ownership back to the caller, which must free the record.
    void *detached = list.DetachAt(0);
    EXPECT_EQ(detached, record);
    free(detached);
    EXPECT_EQ(list.InsertPtr(nullptr, 0), -1);
}

TEST(RecordContainers, SortByBytesFieldsAndComparators)
{
    CRecordList list(12);
    Triple records[] = {{3, -1, 0}, {1, 5, 0}, {2, 3, 0}, {1, 0x10000, 0}};
    list.InsertRecords(records, 0, 4);
    list.SortBytes(12, 4, 0, -1);
    EXPECT_EQ(IntsAt(list, 0), (std::vector<int>{3, 1, 2, 1})) << "offset outside sorts nothing";
    list.SortFieldCtx(Field_CompareInt, nullptr, 4, 0, -1);
    EXPECT_EQ(IntsAt(list, 4), (std::vector<int>{-1, 3, 5, 0x10000}));
    // As unsigned, -1 is 0xFFFFFFFF and comes first in descending order.
    list.SortFieldCtx(Field_CompareUInt, nullptr, 4, 0, -1, true);
    EXPECT_EQ(IntsAt(list, 4), (std::vector<int>{-1, 0x10000, 5, 3}));
    list.SortFieldCtx(Field_CompareUShort, nullptr, 4, 0, -1);
    EXPECT_EQ(IntsAt(list, 4)[0], 0x10000) << "low half 0";
    // This comparator receives the list and two indices, not record pointers. Subtracting is fine
    // for values this small, where it cannot overflow.
    list.Sort([](const CRecordList *l, int i, int j) {
        return l->GetIntAt(i, 0) - l->GetIntAt(j, 0);
    }, 0, -1);
    EXPECT_EQ(IntsAt(list, 0)[3], 3);

    // Inline records are exchanged whole.
    CRecordArray array(12);
    array.InsertRecords(records, 0, 4);
    // Only the lowest byte of the first field is compared, which is enough for values 1 to 3. The
    // checks on the second field show that it moved along.
    array.SortBytes(0, 1, 0, -1, true);
    EXPECT_EQ(IntsAt(array, 0), (std::vector<int>{3, 2, 1, 1}));
    EXPECT_EQ(array.GetIntAt(0, 4), -1);
    EXPECT_EQ(array.GetIntAt(1, 4), 3);
}

TEST(RecordContainers, OwningBlockListFreesWhatItReplaces)
{
    CBlockList owning(1, 0);
    owning.Insert("first", -1, 6);
    owning.Insert("second", -1, 7);
    EXPECT_EQ(owning.SetAt("third", 0, 6), 0);
    EXPECT_EQ(owning.SetAt("fourth", 5, 7), 2);
    char copy[8];
    owning.GetData(0, copy, 6);
    EXPECT_STREQ(copy, "third");
    // With a length but no buffer there is nowhere to copy to, and the result is null.
    EXPECT_EQ(owning.GetData(0, nullptr, 6), nullptr);

    // Pointers given without a length are taken over as they are.
    char *taken = (char *)malloc(4);
    strcpy(taken, "own");
    // The list will free this pointer if it is not detached, so it must come from malloc and not
    // be a literal.
    EXPECT_EQ(owning.Insert(taken, 0), 0);
    EXPECT_EQ(owning.GetData(0, copy, 0), (void *)taken);
    void *detached = owning.DetachAt(0);
    EXPECT_EQ(detached, (void *)taken);
    free(detached);

    EXPECT_EQ(owning.Insert(nullptr, 0, 5), 0) << "nothing to copy";
    EXPECT_EQ(owning.GetData(0, copy, 0), nullptr);
    owning.RemoveRange(0, 1);

    void *more[] = {malloc(1), malloc(1), malloc(1)};
    // Index 2 is replaced and two blocks are appended, which takes the count from 3 to 5.
    EXPECT_EQ(owning.SetMany(more, 2, 3), 2);
    EXPECT_EQ(owning.GetCount(), 5);
    // The second argument is the end of the range, not a count: indices 1 and 2 go, 3 stays.
    EXPECT_EQ(owning.RemoveRange(1, 3), 2);
    EXPECT_EQ(owning.RemoveRange(-1, 3), 0);

    // A list that does not own its blocks leaves them alone.
    static const char shared[] = "shared";
    CBlockList borrowing(0, 0);
    const void *many[] = {shared, shared};
    EXPECT_EQ(borrowing.InsertMany((void *const *)many, 0, 2), 0);
    // Although a length is given, the list keeps the pointer itself. Freeing it would be invalid,
    // since the text is static.
    borrowing.SetAt(shared, 0, 7);
    EXPECT_EQ(borrowing.GetData(0, copy, 0), (const void *)shared);
    EXPECT_EQ(borrowing.RemoveRange(0, -1), 2);
}
