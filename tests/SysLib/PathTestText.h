// Small helpers for path tests: test texts as UTF-16 (Widen) and back, and
// buffers with guard characters after their capacity.
#pragma once

#include "tests/TextLib/WideText.h"

#include <string>
#include <vector>

namespace pathtest {

inline std::string Narrow(const std::wstring &text)
{
    std::string out;
    for (wchar_t c : text)
        out += c < 128 ? char(c) : '?';
    return out;
}

// A destination of `capacity` characters followed by guard characters;
// Intact() tells whether anything was written past the capacity.
template <typename C> class Guarded {
public:
    // `start`, when given, is the text the buffer holds at first.
    explicit Guarded(int capacity, const C *start = nullptr)
        : m_capacity(capacity), m_data(size_t(capacity) + 8, C('#'))
    {
        if (!start)
            return;
        size_t i = 0;
        for (; start[i] && i + 1 < m_data.size(); ++i)
            m_data[i] = start[i];
        m_data[i] = 0;
    }
    C *Data() { return m_data.data(); }
    std::basic_string<C> Text() const { return std::basic_string<C>(m_data.data()); }
    bool Intact() const
    {
        for (size_t i = size_t(m_capacity); i < m_data.size(); ++i)
            if (m_data[i] != C('#'))
                return false;
        return true;
    }

private:
    int m_capacity;
    std::vector<C> m_data;
};

} // namespace pathtest
