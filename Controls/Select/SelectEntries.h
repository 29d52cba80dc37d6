// The entry list of the selection dialogs: the entries the caller offers,
// each a 32-bit value, a mark (check state) and a text, in the order the
// dialog shows them.
#pragma once

#include <windows.h>

#include <vector>

// Insert positions besides a plain index: before the first entry whose text
// compares greater without regard to case, or whose value is greater.  Any
// other negative or too large position appends.
constexpr int SELECT_INSERT_BY_TEXT = -12345;
constexpr int SELECT_INSERT_BY_VALUE = -12346;

struct SelectEntry {
    int value;
    BYTE mark;
    char text[1]; // zero-terminated, allocated with the entry
};

class CSelectEntries {
public:
    CSelectEntries() { m_entries.reserve(16); }
    ~CSelectEntries() { RemoveAll(); }
    CSelectEntries(const CSelectEntries &) = delete;
    CSelectEntries &operator=(const CSelectEntries &) = delete;

    // The index the entry got, or -1 when it could not be allocated.
    int Add(int position, int value, const char *text, BYTE mark);
    // The first entry with the text (exact or without regard to case), or -1.
    int Find(const char *text, bool ignoreCase) const;
    int Count() const { return (int)m_entries.size(); }
    bool IsValid(int index) const { return index >= 0 && index < Count(); }
    // Null, 0 or false for an index out of range.
    const char *Text(int index) const { return IsValid(index) ? m_entries[index]->text : nullptr; }
    // Copies the text, cut to the buffer; false for a bad index or buffer.
    bool CopyText(int index, char *buffer, int size) const;
    int Value(int index) const { return IsValid(index) ? m_entries[index]->value : 0; }
    bool SetValue(int index, int value);
    BYTE Mark(int index) const { return IsValid(index) ? m_entries[index]->mark : 0; }
    bool SetMark(int index, BYTE mark);
    // Replaces the text; false for a bad index or when memory fails (the
    // old text stays).
    bool SetText(int index, const char *text);
    // Removes the entry; false for a bad index.
    bool Remove(int index);
    // Stable sorts, by text without regard to case or by value; the result
    // lists the former index of each entry in its new order.
    std::vector<int> SortByText();
    std::vector<int> SortByValue();
    void RemoveAll();

private:
    static SelectEntry *NewEntry(int value, BYTE mark, const char *text);
    int InsertPosition(int position, int value, const char *text) const;
    template <class Less> std::vector<int> SortBy(Less less);
    std::vector<SelectEntry *> m_entries;
};

// Text compare without regard to case, as the entry list orders its texts.
int SelectEntries_CompareText(const char *a, const char *b);
