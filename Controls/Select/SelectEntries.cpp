/*
 * Keeps the entries as separately allocated blocks, with an ordered vector of pointers to them
 * that owns the blocks. Insertion, removal and sorting move only pointers, so an entry's text
 * stays at its address until SetText, Remove or RemoveAll frees the block. Indexes, by contrast,
 * shift with those changes of order.
 */
#include "Controls/Select/SelectEntries.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>

int SelectEntries_CompareText(const char *a, const char *b)
{
    // Uses the word order of the user's locale, which differs from the byte order of strcmp.
    return lstrcmpiA(a, b);
}

int CSelectEntries::InsertPosition(int position, int value, const char *text) const
{
    const int count = Count();
    if (position == SELECT_INSERT_BY_TEXT) {
        for (int i = 0; i < count; ++i)
            if (SelectEntries_CompareText(m_entries[i]->text, text) > 0)
                return i;
        return count;
    }
    if (position == SELECT_INSERT_BY_VALUE) {
        for (int i = 0; i < count; ++i)
            if (m_entries[i]->value > value)
                return i;
        return count;
    }
    return position < 0 || position > count ? count : position;
}

SelectEntry *CSelectEntries::NewEntry(int value, BYTE mark, const char *text)
{
    if (!text)
        text = "";
    const size_t length = strlen(text);
    // Allocates just what the text needs: "abc" takes 5 + 3 + 1 = 9 bytes. A block with an empty
    // text is smaller than sizeof(SelectEntry), so never copy an entry as a whole struct.
    SelectEntry *entry = (SelectEntry *)malloc(offsetof(SelectEntry, text) + length + 1);
    if (!entry)
        return nullptr;
    entry->value = value;
    entry->mark = mark;
    memcpy(entry->text, text, length + 1);
    return entry;
}

int CSelectEntries::Add(int position, int value, const char *text, BYTE mark)
{
    SelectEntry *entry = NewEntry(value, mark, text);
    if (!entry)
        return -1;
    // Compares with the entry's own text, because NewEntry has turned a null text into an empty
    // one.
    const int at = InsertPosition(position, value, entry->text);
    m_entries.insert(m_entries.begin() + at, entry);
    return at;
}

int CSelectEntries::Find(const char *text, bool ignoreCase) const
{
    // A null text finds nothing, not even an entry with an empty text.
    if (!text)
        return -1;
    for (int i = 0; i < Count(); ++i) {
        const char *own = m_entries[i]->text;
        if (ignoreCase ? SelectEntries_CompareText(own, text) == 0 : strcmp(own, text) == 0)
            return i;
    }
    return -1;
}

bool CSelectEntries::CopyText(int index, char *buffer, int size) const
{
    if (!IsValid(index) || !buffer || size <= 0)
        return false;
    // The size includes the terminating zero: a buffer of 4 receives "abc" from "abcdef".
    lstrcpynA(buffer, m_entries[index]->text, size);
    return true;
}

bool CSelectEntries::SetValue(int index, int value)
{
    if (!IsValid(index))
        return false;
    m_entries[index]->value = value;
    return true;
}

bool CSelectEntries::SetMark(int index, BYTE mark)
{
    if (!IsValid(index))
        return false;
    m_entries[index]->mark = mark;
    return true;
}

bool CSelectEntries::SetText(int index, const char *text)
{
    if (!IsValid(index))
        return false;
    // The text is part of the block, so a new one is needed. It is filled before the old one is
    // freed, so text may point into the old entry.
    SelectEntry *entry = NewEntry(m_entries[index]->value, m_entries[index]->mark, text);
    if (!entry)
        return false;
    free(m_entries[index]);
    m_entries[index] = entry;
    return true;
}

bool CSelectEntries::Remove(int index)
{
    if (!IsValid(index))
        return false;
    free(m_entries[index]);
    m_entries.erase(m_entries.begin() + index);
    return true;
}

template <class Less> std::vector<int> CSelectEntries::SortBy(Less less)
{
    std::vector<int> order(m_entries.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = (int)i;
    // Sorts indexes rather than pointers, so the former positions can be returned: values 30, 10,
    // 20 give 1, 2, 0. The comparison reads m_entries, which must stay unchanged until the swap.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return less(m_entries[a], m_entries[b]); });
    std::vector<SelectEntry *> sorted;
    sorted.reserve(order.size());
    for (int index : order)
        sorted.push_back(m_entries[index]);
    m_entries.swap(sorted);
    return order;
}

std::vector<int> CSelectEntries::SortByText()
{
    return SortBy([](const SelectEntry *a, const SelectEntry *b) {
        return SelectEntries_CompareText(a->text, b->text) < 0;
    });
}

std::vector<int> CSelectEntries::SortByValue()
{
    return SortBy([](const SelectEntry *a, const SelectEntry *b) { return a->value < b->value; });
}

void CSelectEntries::RemoveAll()
{
    // The vector holds raw pointers, so clearing it alone would leak the blocks.
    for (SelectEntry *entry : m_entries)
        free(entry);
    m_entries.clear();
}
