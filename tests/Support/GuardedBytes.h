// Bytes placed so that they end exactly where a no-access page begins: a
// function that reads at or beyond their end faults at once instead of
// reading whatever follows.
#pragma once

#include <windows.h>

#include <cstring>
#include <string>

namespace qwtest {

class GuardedBytes {
public:
    GuardedBytes()
    {
        SYSTEM_INFO info;
        GetSystemInfo(&info);
        m_page = info.dwPageSize;
        m_base = static_cast<char *>(VirtualAlloc(nullptr, 2 * m_page, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
        DWORD old;
        m_ok = m_base && VirtualProtect(m_base + m_page, m_page, PAGE_NOACCESS, &old);
    }
    ~GuardedBytes()
    {
        if (m_base)
            VirtualFree(m_base, 0, MEM_RELEASE);
    }
    GuardedBytes(const GuardedBytes &) = delete;
    GuardedBytes &operator=(const GuardedBytes &) = delete;

    bool Ok() const { return m_ok; }
    // Copies the bytes (give the terminator explicitly where one is meant)
    // to the end of the readable page; each call replaces the last.
    char *Place(const std::string &bytes)
    {
        char *start = m_base + m_page - bytes.size();
        memcpy(start, bytes.data(), bytes.size());
        return start;
    }

private:
    DWORD m_page = 0;
    char *m_base = nullptr;
    bool m_ok = false;
};

} // namespace qwtest
