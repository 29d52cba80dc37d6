// The ten text memories of the text views: UTF-16 texts kept in process
// memory and, when 1 to TEXT_MEMORY_SAVED_MAX characters long, in the
// registry values "Copy0" to "Copy9" of the view's settings key.  The
// values are written as Unicode REG_SZ, so that every character comes back
// as copied; the registry hands the same values to 8-bit readers in the
// code page.
#pragma once

class CRegKeys;

const int TEXT_MEMORY_COUNT = 10;
const int TEXT_MEMORY_SAVED_MAX = 256;

class CTextMemories {
public:
    CTextMemories() = default;
    ~CTextMemories() { Clear(); }
    CTextMemories(const CTextMemories &) = delete;
    CTextMemories &operator=(const CTextMemories &) = delete;

    void Clear();
    // Takes a copy of the text of `units` UTF-16 units; false for a bad
    // index or when memory runs out.
    bool Set(int index, const wchar_t *text, int units);
    // The terminated text and its length in units; null when the memory is
    // empty.
    const wchar_t *Get(int index, int *units = nullptr) const;
    // Whether a text of this length is kept in the registry.
    static bool IsSaved(int units) { return units >= 1 && units <= TEXT_MEMORY_SAVED_MAX; }
    // Reads the values present in the open key; the number read.
    int Load(CRegKeys &key);
    // Writes the memories of savable length and removes the value of a
    // memory that was given a longer text, so that the registry never holds
    // an older text than the memory; the values of other memories stay as
    // they are.  False when a value could not be written or removed.
    bool Save(CRegKeys &key) const;

private:
    static void ValueName(int index, char name[6]);
    void Take(int index, wchar_t *text, int units, bool fromValue);

    wchar_t *m_text[TEXT_MEMORY_COUNT] = {};
    int m_units[TEXT_MEMORY_COUNT] = {};
    // True while the memory holds the text its registry value gave it.
    bool m_fromValue[TEXT_MEMORY_COUNT] = {};
};
