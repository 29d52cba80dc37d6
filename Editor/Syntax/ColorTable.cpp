/*
 * Finds, changes and appends entries in an array whose length is stored nowhere: Count walks to
 * the null name whenever it is needed. Set and Add both go through Find, Set to pick the entry to
 * overwrite and Add to spot an id already taken. Add swaps in a new array, so pointers to entries
 * go stale while indexes stay valid.
 */
#include "Editor/Syntax/ColorTable.h"

#include <cstdlib>
#include <cstring>

int CColorTable::Count(const ColorEntry *entries)
{
    int count = 0;
    if (entries)
        while (entries[count].name)
            ++count;
    return count;
}

int CColorTable::Find(const ColorEntry *entries, const char *name, int id)
{
    int count = Count(entries);
    if (count == 0)
        return -1;
    if (id == 0 && !name)
        return 0;
    for (int i = 0; i < count; ++i) {
        if (id != 0 ? entries[i].id == id : strcmp(entries[i].name, name) == 0)
            return i;
    }
    return -1;
}

int CColorTable::Set(CColorTable &table, COLORREF text, COLORREF background, const char *name, int id,
                     int style)
{
    int index = Find(table.m_entries, name, id);
    if (index < 0)
        return 0;
    ColorEntry &entry = table.m_entries[index];
    entry.id = id;
    entry.text = text;
    entry.background = background;
    entry.style = style;
    return 1;
}

int CColorTable::Add(CColorTable &table, COLORREF text, COLORREF background, const char *name, int id,
                     int style)
{
    int count = Count(table.m_entries);
    // A null name would turn the new entry into the end marker.
    char *copy = strdup(name ? name : "");
    // One extra slot takes the new entry; the other stays zeroed by calloc and is the end marker.
    ColorEntry *grown = (ColorEntry *)calloc(count + 2, sizeof(ColorEntry));
    if (!copy || !grown) {
        free(copy);
        free(grown);
        return count;
    }
    if (count)
        memcpy(grown, table.m_entries, count * sizeof(ColorEntry));
    // With a non-zero id Find compares ids only, so the null name is not read.
    if (id != 0 && Find(table.m_entries, nullptr, id) >= 0)
        id = 0;
    grown[count] = ColorEntry{background, text, id, style, copy};
    free(table.m_entries);
    table.m_entries = grown;
    return count + 1;
}

void CColorTable::Free(CColorTable &table)
{
    if (!table.m_entries)
        return;
    for (ColorEntry *entry = table.m_entries; entry->name; ++entry)
        free(entry->name);
    free(table.m_entries);
    table.m_entries = nullptr;
}

unsigned char *CColorTable::BuildIdIndex(const ColorEntry *entries)
{
    unsigned char *index = new unsigned char[256]();
    int count = Count(entries);
    // i + 1 has to fit a byte, so entry 254 is stored as 255 and the loop ends there. Of entries
    // sharing an id the last one wins.
    for (int i = 0; i < count && i < 255; ++i) {
        int id = entries[i].id;
        if (id >= 0 && id <= 255)
            index[id] = (unsigned char)(i + 1);
    }
    return index;
}
