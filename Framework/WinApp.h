// CWinApp: the one application object.  It knows the application's names,
// its registry key and the profile functions that keep settings below
// HKEY_CURRENT_USER\Software\<registry key>\<profile name>\<section>.
#pragma once

#include "Framework/String.h"
#include "Framework/WinThread.h"

// String resource holding the application's title.
const UINT AFX_IDS_APP_TITLE = 0xE000;

class CWinApp : public CWinThread {
    DECLARE_DYNAMIC(CWinApp)
public:
    // Without a name the title string resource is used, else the program's
    // file name without extension.
    explicit CWinApp(const char *pszAppName = nullptr);
    ~CWinApp() override;

    HINSTANCE m_hInstance;
    const char *m_pszAppName;
    const char *m_pszExeName;     // the program's file name without extension
    const char *m_pszRegistryKey; // null until SetRegistryKey
    const char *m_pszProfileName; // the application key's name below the registry key

    // Makes the settings live in the registry below "Software\<key>\<app name>".
    void SetRegistryKey(const char *pszRegistryKey);
    void SetRegistryKey(UINT nIDRegistryKey);

    // The application key, created when missing; null without a registry key
    // or when it cannot be created.  The caller closes the key.
    HKEY GetAppRegistryKey();
    // A section key below it (created when missing); the caller closes it.
    HKEY GetSectionKey(const char *pszSection);

    // Reading never creates keys; a missing or mistyped value gives the default.
    UINT GetProfileInt(const char *pszSection, const char *pszEntry, int nDefault);
    CString GetProfileString(const char *pszSection, const char *pszEntry, const char *pszDefault = nullptr);
    // The value's bytes in *ppData (delete[] by the caller) and their count;
    // FALSE with null and 0 when the value is missing.
    BOOL GetProfileBinary(const char *pszSection, const char *pszEntry, BYTE **ppData, UINT *pBytes);
    BOOL WriteProfileInt(const char *pszSection, const char *pszEntry, int nValue);
    // A null entry deletes the whole section; a null value deletes the entry.
    BOOL WriteProfileString(const char *pszSection, const char *pszEntry, const char *pszValue);
    BOOL WriteProfileBinary(const char *pszSection, const char *pszEntry, const BYTE *pData, UINT nBytes);

    virtual BOOL InitInstance();
    virtual int ExitInstance();

    // Wait cursor: 1 shows it (counted), -1 takes one back, 0 shows it again
    // when still wanted (after a dialog changed the cursor).
    virtual void DoWaitCursor(int nCode);

    // The message box of AfxMessageBox: captioned with the application's
    // name, owned by the window the user is working in.
    virtual int DoMessageBox(const char *pszPrompt, UINT nType, UINT nIDPrompt);

private:
    static void SetOwnedString(const char *&field, const char *value);
    HKEY OpenSectionKey(const char *pszSection); // read-only, no creation
};

CWinApp *AfxGetApp();
HINSTANCE AfxGetInstanceHandle();
// The module that resources are loaded from (the program unless changed).
HINSTANCE AfxGetResourceHandle();
void AfxSetResourceHandle(HINSTANCE hInstResource);
CWnd *AfxGetMainWnd();
// A message box with the application's name as caption.  Without an icon in
// nType, OK and OK/Cancel boxes show the exclamation mark, Yes/No boxes the
// question mark.  Returns the button pressed (0 when the box failed).
int AfxMessageBox(const char *pszText, UINT nType = MB_OK, UINT nIDHelp = 0);
// The same with the text of a string resource.
int AfxMessageBox(UINT nIDPrompt, UINT nType = MB_OK, UINT nIDHelp = (UINT)-1);

// The wait cursor of the application (or of the process when there is no
// application object).
void AfxDoWaitCursor(int nCode);

// Shows the wait cursor for the lifetime of the object.
class CWaitCursor {
public:
    CWaitCursor() { AfxDoWaitCursor(1); }
    ~CWaitCursor() { AfxDoWaitCursor(-1); }
    void Restore() { AfxDoWaitCursor(0); }

private:
    CWaitCursor(const CWaitCursor &) = delete;
    CWaitCursor &operator=(const CWaitCursor &) = delete;
};
