/*
 * Starts workers with AfxBeginThread in two ways: one suspended, so that the test can keep its
 * object and read the exit code, and one running at once, where only an event and a counter show
 * that it ran.
 */
#include "Framework/WinThread.h"
#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

UINT __cdecl Twice(LPVOID pParam)
{
    int *value = (int *)pParam;
    *value *= 2;
    return (UINT)*value;
}

struct Signal {
    HANDLE event;
    LONG ran;
};

UINT __cdecl SetSignal(LPVOID pParam)
{
    Signal *s = (Signal *)pParam;
    // Counted before the event is set, so whoever wakes on the event finds ran at 1.
    InterlockedIncrement(&s->ran);
    SetEvent(s->event);
    return 0;
}

TEST(ThreadTest, WorkerRunsItsProcedure)
{
    // Started suspended so that the object can be kept after the thread ends.
    int value = 21;
    CWinThread *thread = AfxBeginThread(Twice, &value, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
    ASSERT_NE(nullptr, thread);
    EXPECT_NE(0u, thread->m_nThreadID);
    // Must precede ResumeThread, or the thread could end and delete its object first.
    thread->m_bAutoDelete = FALSE;
    thread->ResumeThread();
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(thread->m_hThread, qwtest::kEventWaitMs));
    DWORD code = 0;
    GetExitCodeThread(thread->m_hThread, &code);
    EXPECT_EQ(42u, code);
    EXPECT_EQ(42, value);
    delete thread;

    // The usual form deletes its object itself.
    Signal s = {CreateEventA(nullptr, TRUE, FALSE, nullptr), 0};
    ASSERT_NE(nullptr, AfxBeginThread(SetSignal, &s));
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(s.event, qwtest::kEventWaitMs));
    EXPECT_EQ(1, s.ran);
    CloseHandle(s.event);
}

} // namespace
