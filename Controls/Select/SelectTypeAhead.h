// The type-ahead search of the selection lists: keys typed in quick
// succession are collected and select the next entry whose text begins
// with them, without regard to case.
#pragma once

#include <windows.h>

class CSelectEntries;

// A character upper-cased as the search compares: a to z and the letters
// 0xE0 to 0xFE (except the division sign 0xF7) lose 0x20.
unsigned char SelectTypeAhead_Fold(unsigned char c);

class CSelectTypeAhead {
public:
    // Adds a key typed at tick (milliseconds) and returns the entry to select
    // after current, or -1 when no entry begins with the collected keys.
    int Feed(unsigned char key, DWORD tick, const CSelectEntries &entries, int current);

private:
    static const int kMaxKeys = 16;
    bool AllSame() const;
    char m_keys[kMaxKeys];
    int m_count = 0;
    DWORD m_lastTick = 0;
};
