// The caret and scroll position of the last four files the editor showed,
// kept for the process so that coming back to a file restores its place.
// One process-wide lock guards the table.
#pragma once

#include <windows.h>

#include <ctime>

const int RECENT_POSITION_SLOTS = 4;

struct RecentPosition {
    char path[MAX_PATH];
    time_t lastUse; // 0: the slot is empty
    POINT caret;    // column, line
    POINT scroll;   // first visible column, line
};

// Stores the position of path (compared as full paths without regard to
// case).  Returns 1 when the path had a slot, 0 when one was taken for it:
// the first empty one, else the least recently used.  A path of MAX_PATH
// characters or more is not remembered (0, no slot taken).
int RecentPosition_Store(const char *path, POINT caret, POINT scroll);
// Gives the stored position of path and refreshes its time; 0 with both
// points (0, 0) when it has none.
int RecentPosition_Recall(const char *path, POINT &caret, POINT &scroll);
