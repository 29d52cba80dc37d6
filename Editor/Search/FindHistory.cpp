/*
 * Keeps the recent search texts in one string of NUL-ended entries. At walks that string from its
 * start, Count relies on it, and Add uses it to rebuild the whole list around a new first entry.
 * Load passes the stored texts through Add, so they obey the same limits as typed ones.
 */
#include "Editor/Search/FindHistory.h"

#include "Editor/Edit/AnsiCodePage.h"
#include "Editor/Search/SearchPattern.h"

#include "SysLib/RegKeys.h"
#include "TextLib/Utf.h"

#include <cstdlib>
#include <cstring>
#include <cwchar>

namespace {

const char kValueName[] = "Find";

// The bytes of the first FIND_HISTORY_TEXT_MAX characters of a UTF-8 text.
size_t LimitedLength(const char *utf8)
{
    size_t at = 0;
    // Steps over whole sequences, so the limit counts characters and not bytes: 256 two-byte
    // characters give 512.
    for (int characters = 0; utf8[at] && characters < FIND_HISTORY_TEXT_MAX; ++characters)
        at += (size_t)Utf8_SequenceLength(utf8 + at);
    return at;
}

} // namespace

bool CFindHistory::Add(const char *utf8)
{
    if (!utf8 || !*utf8)
        return false;
    // Shortened before any comparison, so that an overlong text is recognized as the entry it was
    // stored as. The copy also lets `utf8` point into the list itself.
    const std::string text(utf8, LimitedLength(utf8));
    const char *first = At(0);
    if (first && text == first)
        return false;
    std::string rebuilt = text;
    rebuilt.push_back('\0');
    int kept = 1;
    for (int i = 0; kept < FIND_HISTORY_SIZE; ++i) {
        const char *entry = At(i);
        if (!entry)
            break;
        // The old place of the text is dropped without being counted. A new text on a full list
        // keeps the first 15 entries, and the oldest falls out.
        if (text == entry)
            continue;
        rebuilt.append(entry).push_back('\0');
        ++kept;
    }
    m_list.swap(rebuilt);
    return true;
}

int CFindHistory::Count() const
{
    int count = 0;
    while (At(count))
        ++count;
    return count;
}

const char *CFindHistory::At(int index) const
{
    size_t pos = 0;
    for (; index > 0 && pos < m_list.size(); --index)
        pos += strlen(m_list.c_str() + pos) + 1;
    return pos < m_list.size() ? m_list.c_str() + pos : nullptr;
}

bool CFindHistory::Load(CRegKeys &key)
{
    void *data = nullptr;
    if (!key.QueryValueAllocEx(&data, kValueName, REG_MULTI_SZ | REGKEYS_TYPE_WIDE) || !data)
        return false;
    // The block ends in zero bytes: its texts are read up to the first empty
    // one, oldest last, so adding them from the back keeps the order.
    std::string texts[FIND_HISTORY_SIZE];
    int count = 0;
    for (const wchar_t *p = static_cast<const wchar_t *>(data); *p && count < FIND_HISTORY_SIZE; p += wcslen(p) + 1)
        texts[count++] = Utf8_FromUtf16String(p);
    // Cleared only once the value has been read, so a missing value leaves the current history
    // alone.
    m_list.clear();
    while (count > 0)
        Add(texts[--count].c_str());
    free(data);
    return true;
}

bool CFindHistory::Save(CRegKeys &key) const
{
    if (m_list.empty())
        return false;
    // The texts and the closing empty text.
    std::wstring wide;
    for (const char *entry = m_list.c_str(); *entry; entry += strlen(entry) + 1)
        wide.append(Utf8_ToUtf16String(entry)).push_back(L'\0');
    wide.push_back(L'\0');
    return key.SetValueEx(wide.data(), (DWORD)(wide.size() * sizeof(wchar_t)), kValueName,
                          REG_MULTI_SZ | REGKEYS_TYPE_WIDE);
}

std::string Search_ToUtf8(const char *ansi)
{
    return AnsiCodePage_ToUtf8(ansi);
}

std::string Search_ToAnsi(const std::string &utf8, bool *lossy)
{
    std::string ansi;
    bool lost = false;
    for (int pos = 0, n = 0; pos < (int)utf8.size(); pos += n) {
        unsigned ch = 0;
        n = Pattern_DecodeAt(utf8.data(), (int)utf8.size(), pos, ch);
        // In windows-1252 0xFF is also a real letter, so the byte alone would not show that a
        // character was lost.
        lost |= AnsiCodePage_FromUnicode(ch) == AnsiCodePage_NO_BYTE;
        ansi.push_back(AnsiCodePage_Narrow(ch));
    }
    if (lossy)
        *lossy = lost;
    return ansi;
}
