// CWinThread: a thread of the program as the class library sees it: the
// application's own thread (CWinApp derives from it) or a worker started with
// AfxBeginThread.
#pragma once

#include "Framework/CmdTarget.h"

class CWnd;

typedef UINT(__cdecl *AFX_THREADPROC)(LPVOID pParam);

class CWinThread : public CCmdTarget {
    DECLARE_DYNAMIC(CWinThread)
public:
    CWinThread();
    // A worker that runs pfnThreadProc(pParam); started by CreateThread.
    CWinThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam);
    ~CWinThread() override;

    CWnd *m_pMainWnd;     // the thread's main window (the application's main frame)
    HANDLE m_hThread;     // owned; closed by the destructor
    DWORD m_nThreadID;
    // A worker deletes its CWinThread when its procedure returns.
    BOOL m_bAutoDelete;

    // Starts the thread (suspended with CREATE_SUSPENDED in dwCreateFlags).
    BOOL CreateThread(DWORD dwCreateFlags = 0, UINT nStackSize = 0,
                      LPSECURITY_ATTRIBUTES lpSecurityAttrs = nullptr);
    DWORD ResumeThread();
    DWORD SuspendThread();
    BOOL SetThreadPriority(int nPriority);
    int GetThreadPriority();
    operator HANDLE() const { return m_hThread; }

protected:
    AFX_THREADPROC m_pfnThreadProc;
    LPVOID m_pThreadParams;

private:
    static DWORD WINAPI ThreadEntry(LPVOID pThis);
};

// Starts a worker thread running pfnThreadProc(pParam).  The returned object
// deletes itself when the thread ends unless m_bAutoDelete is cleared (start
// suspended to clear it safely).  Null when the thread cannot be started.
CWinThread *AfxBeginThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam,
                           int nPriority = THREAD_PRIORITY_NORMAL, UINT nStackSize = 0,
                           DWORD dwCreateFlags = 0, LPSECURITY_ATTRIBUTES lpSecurityAttrs = nullptr);
