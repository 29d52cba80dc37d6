// Heap blocks made ready ahead of need by threads of their own.  The first
// write to a fresh page of memory costs a page fault; a big text being
// loaded fills hundreds of megabytes of fresh pages, and their faults take
// longer than placing its lines.  The threads allocate the blocks and write
// to every page of them while the caller fills the blocks before; several
// threads take the faults side by side.
#pragma once

#include <windows.h>

#include <cstddef>

class CBlockPrefetch {
public:
    // Blocks of blockSize bytes (a multiple of the page size).
    explicit CBlockPrefetch(size_t blockSize);
    // Stops the threads and frees the blocks not taken.
    ~CBlockPrefetch();
    CBlockPrefetch(const CBlockPrefetch &) = delete;
    CBlockPrefetch &operator=(const CBlockPrefetch &) = delete;

    // Starts up to `threads` threads; false when none started (Take then
    // gives nothing).
    bool Start(int threads);
    // The next block (malloc; the caller frees it), waiting for it when it
    // is not ready yet; null when its thread could not make it or none
    // started.
    char *Take();

    // Threads worth starting beside the caller's on this machine.
    static int ThreadCount();

private:
    // Blocks ready and not yet taken, at most, per thread.
    static const int kAhead = 4;
    static const int kThreadsMax = 3;

    // One thread and the blocks it makes, taken in the order it makes them.
    struct Worker {
        CBlockPrefetch *owner = nullptr;
        char *blocks[kAhead] = {};
        int nextTaken = 0;
        HANDLE thread = nullptr;
        HANDLE ready = nullptr; // counts the blocks made and not taken
        HANDLE room = nullptr;  // counts the free places
    };

    static DWORD WINAPI Run(void *worker);
    void Prepare(Worker &worker);
    static bool Open(Worker &worker);

    const size_t m_blockSize;
    Worker m_workers[kThreadsMax];
    int m_started = 0;
    int m_nextWorker = 0;
    volatile LONG m_stop = 0;
};
