// Key snippets: texts bound to Ctrl and a key, one set per file format, read
// from the format's "Accel" registry key.  Each value there has the form
// "K:text" with the key character K and a C-escaped text; the value names
// do not matter and a later value for the same key wins.
#pragma once

#include <windows.h>

class CRegKeys;

// Slots: '0'-'9' and 'A'-'Z' by their code - 48 (0 to 42; the codes between
// '9' and 'A' have no key), then the eleven keys of KEY_SNIPPET_EXTRA_KEYS
// (43 to 53); slot 54 stays empty.
const int KEY_SNIPPET_SLOTS = 55;
const int KEY_SNIPPET_FIRST_EXTRA = 43;
extern const char KEY_SNIPPET_EXTRA_KEYS[];
// Values read from one "Accel" key at most.
const int KEY_SNIPPET_MAX_VALUES = 256;

// The slot of a key character, -1 for a key outside the table.
int KeySnippet_SlotOfChar(unsigned char key);
// The slot of a virtual key pressed with Ctrl, -1 for other keys.
int KeySnippet_SlotOfVirtualKey(UINT virtualKey);

class CKeySnippets {
public:
    CKeySnippets() = default;
    ~CKeySnippets() { Clear(); }
    CKeySnippets(const CKeySnippets &) = delete;
    CKeySnippets &operator=(const CKeySnippets &) = delete;

    void Clear();
    // Takes one "K:text" value; false (nothing changed) when it has no key
    // of the table, no colon, no text or memory runs out.
    bool SetFromValue(const char *value);
    // Reads the values of the open "Accel" key; the number taken.
    int Read(CRegKeys &accelKey);
    // The Latin-1 text of a slot (terminated) and its length; null when empty.
    const char *Get(int slot, int *length = nullptr) const;

private:
    char *m_text[KEY_SNIPPET_SLOTS] = {};
    int m_length[KEY_SNIPPET_SLOTS] = {};
};
