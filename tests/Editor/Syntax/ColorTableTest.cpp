/*
 * Checks the colour table as a growing array of entries closed by an entry with a null name,
 * worked on by static functions that take the table or its entry pointer. Entries are added first,
 * then found or changed by id or name, and finally indexed by id in a byte array. The expected
 * values pin down the limits: repeated ids, missing selectors, null tables, and ids or positions
 * too large for a byte.
 */
#include "Editor/Syntax/ColorTable.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(ColorTable, AddCopiesNamesAndZeroesDuplicateIds)
{
    CColorTable table;
    char name[] = "Kommentar";
    EXPECT_EQ(1, CColorTable::Add(table, 0x008000, COLOR_SYSTEM, "Standard", 1, 0));
    EXPECT_EQ(2, CColorTable::Add(table, 0x0000FF, 0xFFFFFF, name, 5, COLOR_STYLE_BOLD));
    // Add returns the new number of entries. Id 5 is already taken by entry 1, so this entry is
    // still appended but with id 0, and id 5 stays unique.
    EXPECT_EQ(3, CColorTable::Add(table, 0x111111, 0x222222, "Doppelt", 5, 0));
    name[0] = 'X'; // the table holds its own copy

    ASSERT_EQ(3, CColorTable::Count(table.m_entries));
    EXPECT_STREQ("Kommentar", table.m_entries[1].name);
    EXPECT_EQ(5, table.m_entries[1].id);
    EXPECT_EQ(0, table.m_entries[2].id);
    EXPECT_EQ((COLORREF)0x0000FF, table.m_entries[1].text);
    EXPECT_EQ((COLORREF)0xFFFFFF, table.m_entries[1].background);
    EXPECT_EQ(nullptr, table.m_entries[3].name); // end marker

    // Free also resets the pointer, and Count takes null as an empty table.
    CColorTable::Free(table);
    EXPECT_EQ(nullptr, table.m_entries);
    EXPECT_EQ(0, CColorTable::Count(table.m_entries));
}

TEST(ColorTable, FindBySelector)
{
    CColorTable table;
    CColorTable::Add(table, 0, 0, "Standard", 1, 0);
    CColorTable::Add(table, 0, 0, "Zahl", 7, 0);
    CColorTable::Add(table, 0, 0, "zahl", 8, 0);

    struct Case { const char *name; int id; int expected; };
    // An id other than 0 decides alone: {"Standard", 8} gives entry 2, although that name stands
    // at entry 0.
    const Case cases[] = {
        {nullptr, 0, 0},  // no selector: entry 0, whatever its id
        {nullptr, 7, 1},  // the id wins over a name
        {"Standard", 8, 2},
        {"zahl", 0, 2},   // names are compared exactly
        {"ZAHL", 0, -1},
        {nullptr, 99, -1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.expected, CColorTable::Find(table.m_entries, c.name, c.id)) << (c.name ? c.name : "null") << c.id;

    // Without a table even the empty selector finds nothing, where it would otherwise give entry
    // 0.
    EXPECT_EQ(-1, CColorTable::Find(nullptr, nullptr, 0));
}

TEST(ColorTable, SetKeepsNameAndReportsMisses)
{
    CColorTable table;
    CColorTable::Add(table, 1, 2, "Standard", 1, 0);
    CColorTable::Add(table, 3, 4, "Wort", 2, 0);
    const char *nameBefore = table.m_entries[1].name;

    // Id 0 makes the name the selector, and the same 0 is then stored as the entry's id in place
    // of 2.
    EXPECT_EQ(1, CColorTable::Set(table, 0x10, 0x20, "Wort", 0, COLOR_STYLE_ITALIC));
    // Compares the pointers, so a fresh copy of the same name would fail here.
    EXPECT_EQ(nameBefore, table.m_entries[1].name);
    EXPECT_EQ((COLORREF)0x10, table.m_entries[1].text);
    EXPECT_EQ((COLORREF)0x20, table.m_entries[1].background);
    EXPECT_EQ(COLOR_STYLE_ITALIC, table.m_entries[1].style);
    EXPECT_EQ(0, table.m_entries[1].id); // the id given replaces the old one

    EXPECT_EQ(0, CColorTable::Set(table, 0, 0, "Fehlt", 0, 0));
    CColorTable empty;
    EXPECT_EQ(0, CColorTable::Set(empty, 0, 0, nullptr, 0, 0));
}

TEST(ColorTable, IdIndexLeavesOutWhatDoesNotFit)
{
    CColorTable table;
    CColorTable::Add(table, 0, 0, "Standard", 1, 0);
    CColorTable::Add(table, 0, 0, "Zwei", 255, 0);
    CColorTable::Add(table, 0, 0, "Drei", 0, 0);
    CColorTable::Add(table, 0, 0, "Vier", 300, 0);
    // The result has 256 bytes, one for each id, holding the entry's position plus one so that 0
    // can mean no entry. The caller releases it with delete[].
    unsigned char *index = CColorTable::BuildIdIndex(table.m_entries);
    EXPECT_EQ(1, index[1]);
    EXPECT_EQ(2, index[255]);
    EXPECT_EQ(3, index[0]);
    int mapped = 0;
    // Counting every used byte shows that id 300 was not cut to 44 and stored there.
    for (int id = 0; id < 256; ++id)
        mapped += index[id] != 0;
    EXPECT_EQ(3, mapped); // id 300 has no byte
    delete[] index;

    // Entry indexes from 255 on cannot be stored.
    CColorTable big;
    // Only the last entry, at position 256, has id 9. Its value would be 257, which a byte would
    // cut to 1 and so point to entry 0.
    for (int i = 0; i < 257; ++i)
        CColorTable::Add(big, 0, 0, "E", i == 256 ? 9 : 0, 0);
    index = CColorTable::BuildIdIndex(big.m_entries);
    EXPECT_EQ(0, index[9]);
    delete[] index;
}

} // namespace
