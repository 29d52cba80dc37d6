// The find history that the text view keeps for its find and replace
// dialogs: the last 16 different search texts, most recent first, each in
// UTF-8 and at most 256 characters, kept as a multi-string (texts ended by
// NUL, the list by an empty text) as the dialogs read it.  The registry
// value "Find" stores it as a Unicode multi-string, so that every entry
// comes back as it was typed; a value written by its 8-bit interface reads
// as the characters it was written with.
#pragma once

#include <string>

class CRegKeys;

const int FIND_HISTORY_SIZE = 16;
const int FIND_HISTORY_TEXT_MAX = 256;

class CFindHistory {
public:
    // Puts a UTF-8 text at the front (moving it there when it is listed);
    // false when nothing changed (an empty text, or the text is first).
    bool Add(const char *utf8);
    // The multi-string; never null.
    const char *Data() const { return m_list.c_str(); }
    int Count() const;
    // The entry at an index, or null past the end.
    const char *At(int index) const;
    bool IsEmpty() const { return m_list.empty(); }
    void Clear() { m_list.clear(); }
    // Reads the value "Find" of an open key (nothing when it is missing);
    // writes it when there is a history.
    bool Load(CRegKeys &key);
    bool Save(CRegKeys &key) const;

private:
    // The texts, each with its NUL; the list's closing empty text is the
    // terminator of the string.
    std::string m_list;
};

// The dialogs' texts are 8-bit (windows-1252), the view's UTF-8.  A
// character the code page lacks becomes the byte 0xFF; `lossy` (may be
// null) tells whether that happened.
std::string Search_ToUtf8(const char *ansi);
std::string Search_ToAnsi(const std::string &utf8, bool *lossy = nullptr);
