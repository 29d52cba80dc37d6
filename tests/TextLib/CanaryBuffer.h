// An output buffer filled with canary characters behind its initial text, to
// prove that a function writes nothing at or beyond the capacity it is given.
#pragma once

#include <algorithm>

template <class C, int N = 40>
struct CanaryBuffer {
    static constexpr C kCanary = C('#');
    C units[N];
    int initialEnd = 0;

    CanaryBuffer() { std::fill(units, units + N, kCanary); }
    explicit CanaryBuffer(const C *text) : CanaryBuffer()
    {
        int length = 0;
        while (text[length])
            ++length;
        std::copy(text, text + length + 1, units);
        initialEnd = length + 1;
    }

    // Whether every canary from `size` on (and behind the initial text) is
    // still in place.
    bool Intact(int size) const
    {
        for (int i = std::max(size, initialEnd); i < N; ++i)
            if (units[i] != kCanary)
                return false;
        return true;
    }
};
