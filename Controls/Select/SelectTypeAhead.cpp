#include "Controls/Select/SelectTypeAhead.h"

#include "Controls/Select/SelectEntries.h"

namespace {

// How long a key may follow the one before and still extend the search.
DWORD FollowLimit(int collected)
{
    return collected <= 2 ? 750 : 1000;
}

bool BeginsWith(const char *text, const char *keys, int count)
{
    for (int i = 0; i < count; ++i)
        if (!text[i] || SelectTypeAhead_Fold((unsigned char)text[i]) != (unsigned char)keys[i])
            return false;
    return true;
}

} // namespace

unsigned char SelectTypeAhead_Fold(unsigned char c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7))
        return (unsigned char)(c - 0x20);
    return c;
}

bool CSelectTypeAhead::AllSame() const
{
    for (int i = 1; i < m_count; ++i)
        if (m_keys[i] != m_keys[0])
            return false;
    return true;
}

int CSelectTypeAhead::Feed(unsigned char key, DWORD tick, const CSelectEntries &entries, int current)
{
    if (m_count > 0 && (tick - m_lastTick > FollowLimit(m_count) || m_count == kMaxKeys))
        m_count = 0;
    m_lastTick = tick;
    m_keys[m_count++] = (char)SelectTypeAhead_Fold(key);

    // A first key, or the first letter repeated, steps to the next entry
    // with that start; a longer search may stay on the current entry.
    const bool step = AllSame();
    const int length = step ? 1 : m_count;
    const int count = entries.Count();
    if (count == 0)
        return -1;
    const int start = current < 0 ? 0 : (step ? current + 1 : current);
    for (int i = 0; i < count; ++i) {
        const int index = (start + i) % count;
        if (BeginsWith(entries.Text(index), m_keys, length))
            return index;
    }
    return -1;
}
