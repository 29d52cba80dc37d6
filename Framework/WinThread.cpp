/*
 * Starts worker threads and ties each one to a CWinThread object that carries the procedure and
 * its argument. AfxBeginThread builds the object and calls CreateThread; the new thread enters
 * ThreadEntry, which runs the procedure and then deletes the object if m_bAutoDelete is set.
 */
#include "Framework/WinThread.h"

IMPLEMENT_DYNAMIC(CWinThread, CCmdTarget)

CWinThread::CWinThread()
    : m_pMainWnd(nullptr), m_hThread(nullptr), m_nThreadID(0), m_bAutoDelete(FALSE),
      m_pfnThreadProc(nullptr), m_pThreadParams(nullptr)
{
}

CWinThread::CWinThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam)
    : m_pMainWnd(nullptr), m_hThread(nullptr), m_nThreadID(0), m_bAutoDelete(TRUE),
      m_pfnThreadProc(pfnThreadProc), m_pThreadParams(pParam)
{
}

// Closing the handle does not stop the thread, so a worker can delete its own object while still
// inside ThreadEntry.
CWinThread::~CWinThread()
{
    if (m_hThread)
        CloseHandle(m_hThread);
}

DWORD WINAPI CWinThread::ThreadEntry(LPVOID pThis)
{
    CWinThread *self = static_cast<CWinThread *>(pThis);
    UINT result = self->m_pfnThreadProc(self->m_pThreadParams);
    // The result is already in a local, because the object may be gone after this test.
    if (self->m_bAutoDelete)
        delete self;
    return result;
}

BOOL CWinThread::CreateThread(DWORD dwCreateFlags, UINT nStackSize, LPSECURITY_ATTRIBUTES lpSecurityAttrs)
{
    // A second start is refused while a handle is held, and a default-constructed object has no
    // procedure to run.
    if (m_hThread || !m_pfnThreadProc)
        return FALSE;
    // Started suspended, so that the handle and id are stored before the
    // thread can run (and perhaps delete this object).
    DWORD id = 0;
    HANDLE h = ::CreateThread(lpSecurityAttrs, nStackSize, ThreadEntry, this, CREATE_SUSPENDED, &id);
    if (!h)
        return FALSE;
    m_hThread = h;
    m_nThreadID = id;
    if (!(dwCreateFlags & CREATE_SUSPENDED))
        ::ResumeThread(h);
    return TRUE;
}

DWORD CWinThread::ResumeThread()
{
    return ::ResumeThread(m_hThread);
}

DWORD CWinThread::SuspendThread()
{
    return ::SuspendThread(m_hThread);
}

BOOL CWinThread::SetThreadPriority(int nPriority)
{
    return ::SetThreadPriority(m_hThread, nPriority);
}

int CWinThread::GetThreadPriority()
{
    return ::GetThreadPriority(m_hThread);
}

CWinThread *AfxBeginThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam, int nPriority, UINT nStackSize,
                           DWORD dwCreateFlags, LPSECURITY_ATTRIBUTES lpSecurityAttrs)
{
    CWinThread *thread = new CWinThread(pfnThreadProc, pParam);
    // Kept suspended so that the priority is set before the procedure runs.
    if (!thread->CreateThread(dwCreateFlags | CREATE_SUSPENDED, nStackSize, lpSecurityAttrs)) {
        delete thread;
        return nullptr;
    }
    thread->SetThreadPriority(nPriority);
    if (!(dwCreateFlags & CREATE_SUSPENDED))
        thread->ResumeThread();
    return thread;
}
