#include "Editor/Doc/RecentPosition.h"

#include "SysLib/PathCompare.h"

namespace {

RecentPosition g_slots[RECENT_POSITION_SLOTS];
// Every use of a slot is later than the one before, also within one second,
// so that the least recently used slot is always the one to replace.
time_t g_lastStamp;

class TableLock {
public:
    TableLock() { WaitForSingleObject(Mutex(), INFINITE); }
    ~TableLock() { ReleaseMutex(Mutex()); }

private:
    static HANDLE Mutex()
    {
        static HANDLE mutex = CreateMutexA(nullptr, FALSE, nullptr);
        return mutex;
    }
};

time_t Stamp()
{
    time_t now = time(nullptr);
    g_lastStamp = now > g_lastStamp ? now : g_lastStamp + 1;
    return g_lastStamp;
}

RecentPosition *Find(const char *path)
{
    for (RecentPosition &slot : g_slots)
        if (slot.lastUse != 0 && Path_CompareExA(slot.path, path, 7) == 0)
            return &slot;
    return nullptr;
}

} // namespace

int RecentPosition_Store(const char *path, POINT caret, POINT scroll)
{
    // A path that does not fit a slot could never be found again; it takes
    // no slot from the files that can.
    if (lstrlenA(path) >= MAX_PATH)
        return 0;
    TableLock lock;
    RecentPosition *slot = Find(path);
    int found = slot != nullptr;
    if (!slot) {
        slot = &g_slots[0];
        for (RecentPosition &candidate : g_slots)
            if (candidate.lastUse < slot->lastUse)
                slot = &candidate;
        lstrcpynA(slot->path, path, MAX_PATH);
    }
    slot->lastUse = Stamp();
    slot->caret = caret;
    slot->scroll = scroll;
    return found;
}

int RecentPosition_Recall(const char *path, POINT &caret, POINT &scroll)
{
    TableLock lock;
    RecentPosition *slot = Find(path);
    if (!slot) {
        caret = POINT{0, 0};
        scroll = POINT{0, 0};
        return 0;
    }
    slot->lastUse = Stamp();
    caret = slot->caret;
    scroll = slot->scroll;
    return 1;
}
