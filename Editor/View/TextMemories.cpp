/*
 * Holds ten owned heap strings and moves them between process memory and registry values. Set and
 * Load both pass their buffers to Take, which frees the old text and records whether the new one
 * came from the registry. Save relies on that record to decide if a value must be deleted.
 */
#include "Editor/View/TextMemories.h"

#include "SysLib/RegKeys.h"

#include <cstdlib>
#include <cstring>
#include <cwchar>

void CTextMemories::ValueName(int index, char name[6])
{
    std::memcpy(name, "Copy", 4);
    // One digit fits, so the index must be 0 to 9: 3 gives "Copy3", filling all six bytes with the
    // terminator.
    name[4] = (char)('0' + index);
    name[5] = 0;
}

void CTextMemories::Clear()
{
    for (int index = 0; index < TEXT_MEMORY_COUNT; ++index) {
        free(m_text[index]);
        m_text[index] = nullptr;
        m_units[index] = 0;
        m_fromValue[index] = false;
    }
}

// Makes the heap text the memory's, freeing the old one.
void CTextMemories::Take(int index, wchar_t *text, int units, bool fromValue)
{
    free(m_text[index]);
    m_text[index] = text;
    m_units[index] = units;
    m_fromValue[index] = fromValue;
}

bool CTextMemories::Set(int index, const wchar_t *text, int units)
{
    if (index < 0 || index >= TEXT_MEMORY_COUNT || !text || units < 0)
        return false;
    // Copying before Take frees the old text keeps that text when allocation fails, and lets a
    // memory be set from its own contents.
    wchar_t *copy = (wchar_t *)malloc(((size_t)units + 1) * sizeof(wchar_t));
    if (!copy)
        return false;
    std::memcpy(copy, text, (size_t)units * sizeof(wchar_t));
    copy[units] = 0;
    Take(index, copy, units, false);
    return true;
}

const wchar_t *CTextMemories::Get(int index, int *units) const
{
    // A memory set to zero units owns a block but still reads as empty.
    const bool valid = index >= 0 && index < TEXT_MEMORY_COUNT && m_units[index] > 0;
    if (units)
        *units = valid ? m_units[index] : 0;
    return valid ? m_text[index] : nullptr;
}

int CTextMemories::Load(CRegKeys &key)
{
    int loaded = 0;
    for (int index = 0; index < TEXT_MEMORY_COUNT; ++index) {
        char name[6];
        ValueName(index, name);
        void *data = nullptr;
        // The block ends in zero bytes after the data, so the text ends at
        // the value's end at the latest; a value stored by an 8-bit writer
        // arrives converted from the code page.
        if (!key.QueryValueAllocEx(&data, name, REG_SZ | REGKEYS_TYPE_WIDE) || key.GetValueType() != REG_SZ) {
            free(data);
            continue;
        }
        wchar_t *text = (wchar_t *)data;
        const int units = (int)wcslen(text);
        if (units == 0) {
            free(text);
            // A missing or empty value leaves the memory's present text alone.
            continue;
        }
        Take(index, text, units, true);
        ++loaded;
    }
    return loaded;
}

bool CTextMemories::Save(CRegKeys &key) const
{
    bool written = true;
    for (int index = 0; index < TEXT_MEMORY_COUNT; ++index) {
        char name[6];
        ValueName(index, name);
        if (IsSaved(m_units[index])) {
            const DWORD size = (DWORD)(((size_t)m_units[index] + 1) * sizeof(wchar_t));
            // The call stands before && so that one failure does not stop later values from being
            // written.
            written = key.SetValueEx(m_text[index], size, name, REG_SZ | REGKEYS_TYPE_WIDE) && written;
        } else if (m_units[index] > 0 && !m_fromValue[index]) {
            // A 300-unit text from Set deletes the value; one that Load read keeps it, as both
            // still agree. An absent value counts as removed.
            const bool removed = key.DeleteValue(name) || key.GetLastError() == ERROR_FILE_NOT_FOUND;
            written = removed && written;
        }
    }
    return written;
}
