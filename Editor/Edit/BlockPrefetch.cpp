/*
 * Keeps a small ring of page-touched heap blocks per thread, filled by Prepare and emptied by
 * Take. Two semaphores per ring count free places and finished blocks, so each side waits only for
 * the other. Take visits the started threads in turn and keeps its position without a lock, so one
 * thread at a time may call it, after Start.
 */
#include "Editor/Edit/BlockPrefetch.h"

#include <cstdlib>

namespace {

const size_t kPage = 4096;

} // namespace

CBlockPrefetch::CBlockPrefetch(size_t blockSize) : m_blockSize(blockSize) {}

CBlockPrefetch::~CBlockPrefetch()
{
    // Set before room is released, so a woken thread finds it.
    InterlockedExchange(&m_stop, 1);
    for (Worker &worker : m_workers) {
        if (worker.thread) {
            // A thread waiting for a free place gets one and sees the stop.
            ReleaseSemaphore(worker.room, 1, nullptr);
            WaitForSingleObject(worker.thread, INFINITE);
            CloseHandle(worker.thread);
        }
        // Freed only after the thread has ended; places already taken are null.
        for (char *block : worker.blocks)
            free(block);
        if (worker.ready)
            CloseHandle(worker.ready);
        if (worker.room)
            CloseHandle(worker.room);
    }
}

int CBlockPrefetch::ThreadCount()
{
    SYSTEM_INFO system;
    GetSystemInfo(&system);
    // One processor is left to the caller: four give three threads, and a single one still gives
    // one.
    const int others = static_cast<int>(system.dwNumberOfProcessors) - 1;
    return others < 1 ? 1 : others > kThreadsMax ? kThreadsMax : others;
}

bool CBlockPrefetch::Open(Worker &worker)
{
    worker.ready = CreateSemaphoreA(nullptr, 0, kAhead, nullptr);
    worker.room = CreateSemaphoreA(nullptr, kAhead, kAhead, nullptr);
    return worker.ready && worker.room;
}

bool CBlockPrefetch::Start(int threads)
{
    for (int i = 0; i < threads && i < kThreadsMax; ++i) {
        Worker &worker = m_workers[i];
        worker.owner = this;
        if (!Open(worker))
            break;
        worker.thread = CreateThread(nullptr, 0, &CBlockPrefetch::Run, &worker, 0, nullptr);
        if (!worker.thread)
            break;
        // Starting stops at the first failure, so the running workers are always the first
        // m_started entries.
        ++m_started;
    }
    return m_started > 0;
}

char *CBlockPrefetch::Take()
{
    if (m_started == 0)
        return nullptr;
    Worker &worker = m_workers[m_nextWorker];
    m_nextWorker = (m_nextWorker + 1) % m_started;
    // A thread that ended (memory ran short) makes no more blocks.
    const HANDLE waits[2] = {worker.ready, worker.thread};
    // When both handles are signalled the lower index wins, so blocks finished before a thread
    // ended are still handed out.
    if (WaitForMultipleObjects(2, waits, FALSE, INFINITE) != WAIT_OBJECT_0)
        return nullptr;
    char *block = worker.blocks[worker.nextTaken];
    worker.blocks[worker.nextTaken] = nullptr;
    worker.nextTaken = (worker.nextTaken + 1) % kAhead;
    // Released only once the place is empty, as the thread may refill it at once.
    ReleaseSemaphore(worker.room, 1, nullptr);
    return block;
}

DWORD WINAPI CBlockPrefetch::Run(void *worker)
{
    Worker &self = *static_cast<Worker *>(worker);
    self.owner->Prepare(self);
    return 0;
}

void CBlockPrefetch::Prepare(Worker &worker)
{
    // The places are filled in the order they are taken.
    for (int place = 0; !m_stop; place = (place + 1) % kAhead) {
        if (WaitForSingleObject(worker.room, INFINITE) != WAIT_OBJECT_0 || m_stop)
            return;
        char *block = static_cast<char *>(malloc(m_blockSize));
        if (!block)
            return;
        // A write commits a page; a read would only map the zero page.
        for (size_t at = 0; at < m_blockSize && !m_stop; at += kPage)
            static_cast<volatile char *>(block)[at] = 0;
        // Stored even when a stop cut the loop short, so the destructor can free it.
        worker.blocks[place] = block;
        ReleaseSemaphore(worker.ready, 1, nullptr);
    }
}
