// System functions: versions, Wow64 detection and file-system redirection,
// administrator checks, object owners and access, privileges, the computer's
// name, process image names, and a wait that answers sent messages.  Entry points that older systems lack are
// looked up by name at first use.
#pragma once

#include <windows.h>

// Object types of the security functions are the platform's securable-object
// numbers (file 1, service 2, printer 3, registry key 4, ...); with this bit
// the object argument is a handle instead of a name.
const int SYS_OBJECT_BY_HANDLE = 0x80;

// Computer-name format of the workstation's LAN group (workgroup or domain).
const int SYS_COMPUTER_NAME_LAN_GROUP = -1;

// Loads a library of the system by its file name from the system folder
// only, so that a library of the same name in the program's or the current
// folder is never taken; null when it cannot be loaded.
HMODULE Sys_LoadSystemLibrary(const char *fileName);

DWORD Sys_GetKernelVersion();
DWORD Sys_GetOsVersion();
int Sys_IsWow64();
void Sys_Wow64Redirection(int operation);
int Sys_TokenIsAdmin(HANDLE token);
int Sys_IsAdmin();
int Sys_GetObjectOwnerA(const void *object, int type, char *name, int nameSize, char *domain, int domainSize);
int Sys_GetObjectOwnerW(const void *object, int type, wchar_t *name, int nameSize, wchar_t *domain,
                        int domainSize);
const char *Sys_SecurityObjectNameA(const char *name);
const wchar_t *Sys_SecurityObjectNameW(const wchar_t *name);
int Sys_GrantAccessA(const void *object, DWORD access, int type);
int Sys_GrantAccessW(const void *object, DWORD access, int type);
int Sys_EnablePrivilege(HANDLE token, const char *privilege, BOOL enable);
int Sys_GetComputerNameA(char *buffer, int size, int format);
int Sys_GetComputerNameW(wchar_t *buffer, int size, int format);
int Sys_GetProcessImageNameA(DWORD processId, char *buffer, int size);
int Sys_GetProcessImageNameW(DWORD processId, wchar_t *buffer, int size);

// Replaces the three redirection entry points (tests observe the nesting
// through their own; null entries do nothing).
typedef BOOL(WINAPI *SysWow64DisableFn)(PVOID *oldValue);
typedef BOOLEAN(WINAPI *SysWow64EnableFn)(BOOLEAN enable);
typedef BOOL(WINAPI *SysWow64RevertFn)(PVOID oldValue);
void Sys_SetWow64RedirectionEntries(SysWow64DisableFn disable, SysWow64EnableFn enable, SysWow64RevertFn revert);

// Waits as WaitForMultipleObjects does for one of the objects, and answers
// every message that another thread or program sends to the calling
// thread's windows meanwhile.  Only sent messages wake the wait, and the
// look at the queue with PM_QS_SENDMESSAGE hands on sent messages alone:
// posted messages, input and timers stay in the queue.  MWMO_INPUTAVAILABLE
// also wakes for a message sent before the wait began, which the thread's
// last look at its queue may have left.
DWORD Sys_WaitAnsweringSent(DWORD count, const HANDLE *objects, DWORD milliseconds);
