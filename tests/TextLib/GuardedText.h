// Places text so that it ends exactly where a no-access page begins: any
// read at or beyond its last character faults.
#pragma once

#include <windows.h>

#include <string.h>

#include <string>

class GuardedText {
public:
    GuardedText()
    {
        SYSTEM_INFO info;
        GetSystemInfo(&info);
        m_page = info.dwPageSize;
        m_base = static_cast<char *>(
            VirtualAlloc(nullptr, 2 * m_page, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
        DWORD old;
        m_ok = m_base && VirtualProtect(m_base + m_page, m_page, PAGE_NOACCESS, &old);
    }
    ~GuardedText()
    {
        if (m_base)
            VirtualFree(m_base, 0, MEM_RELEASE);
    }
    GuardedText(const GuardedText &) = delete;
    GuardedText &operator=(const GuardedText &) = delete;

    bool Ok() const { return m_ok; }

    // The characters of text (no terminator) right before the guard page.
    template <class C>
    const C *Place(const std::basic_string<C> &text)
    {
        const size_t bytes = text.size() * sizeof(C);
        char *start = m_base + m_page - bytes;
        memcpy(start, text.data(), bytes);
        return reinterpret_cast<const C *>(start);
    }
    const char *Place(const char *text) { return Place(std::string(text)); }
    const wchar_t *Place(const wchar_t *text) { return Place(std::wstring(text)); }

private:
    DWORD m_page = 0;
    char *m_base = nullptr;
    bool m_ok = false;
};
