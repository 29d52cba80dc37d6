// The ten text memories of the text views: Latin-1 texts kept in process
// memory and, when 1 to TEXT_MEMORY_SAVED_MAX bytes long, in the registry
// values "Copy0" to "Copy9" of the view's settings key.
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
    // Takes a copy of the text; false for a bad index or when memory runs out.
    bool Set(int index, const char *text, int length);
    // The terminated text and its length; null when the memory is empty.
    const char *Get(int index, int *length = nullptr) const;
    // Whether the text of this length is kept in the registry.
    static bool IsSaved(int length) { return length >= 1 && length <= TEXT_MEMORY_SAVED_MAX; }
    // Reads the values present in the open key; the number read.
    int Load(CRegKeys &key);
    // Writes the memories of savable length; other values stay as they are.
    // False when a value could not be written.
    bool Save(CRegKeys &key) const;

private:
    static void ValueName(int index, char name[6]);

    char *m_text[TEXT_MEMORY_COUNT] = {};
    int m_length[TEXT_MEMORY_COUNT] = {};
};
