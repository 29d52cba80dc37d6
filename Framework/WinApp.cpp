/*
 * Keeps the pointer to the application object and the services built on it: names, settings in the
 * registry, message boxes, the wait cursor and the counters of waits and tasks. Settings are read
 * through OpenSectionKey, which creates nothing, and written through GetSectionKey, which creates
 * missing keys; each profile function closes the key it opened. The free functions go through the
 * application object while there is one and fall back to process-wide defaults otherwise.
 * CProgramWait and CTaskScope raise their counters for their lifetime, and RefusesSentInput reads
 * the one for waits.
 */
#include "Framework/WinApp.h"

#include "Framework/Dialog.h"
#include "Framework/Wnd.h"

#include <cstdlib>
#include <cstring>

IMPLEMENT_DYNAMIC(CWinApp, CWinThread)

namespace {

CWinApp *g_pApp = nullptr;
// Null means the program's own module (AfxGetResourceHandle).
HINSTANCE g_hResource = nullptr;

// The program's file name without folder and extension.
CString ExeBaseName()
{
    char path[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    // A path that does not fit is cut and reported as MAX_PATH characters, so that count is a
    // failure too.
    if (n == 0 || n >= MAX_PATH)
        return CString();
    CString name(path, (int)n);
    int slash = name.ReverseFind('\\');
    if (slash >= 0)
        name = name.Mid(slash + 1);
    // "C:\Tools\a.b.exe" has become "a.b.exe" by now and ends as "a.b". A dot at index 0 is kept,
    // as cutting there would leave an empty name.
    int dot = name.ReverseFind('.');
    if (dot > 0)
        name = name.Left(dot);
    return name;
}

// Process-wide wait cursor state.
LONG g_waitCount = 0;
// The cursor shown when the count left 0; null when there was none.
HCURSOR g_restoreCursor = nullptr;

// Calls nest: after 1, 1, -1, -1 the cursor was saved at the first call and comes back at the
// last. A -1 at count 0 is ignored, so the count cannot go negative.
void StepWaitCursor(int nCode)
{
    if (nCode > 0) {
        HCURSOR previous = SetCursor(LoadCursorA(nullptr, (LPCSTR)IDC_WAIT));
        if (g_waitCount++ == 0)
            g_restoreCursor = previous;
    } else if (nCode < 0) {
        if (g_waitCount > 0 && --g_waitCount == 0) {
            SetCursor(g_restoreCursor ? g_restoreCursor : LoadCursorA(nullptr, (LPCSTR)IDC_ARROW));
            g_restoreCursor = nullptr;
        }
    } else if (g_waitCount > 0) {
        SetCursor(LoadCursorA(nullptr, (LPCSTR)IDC_WAIT));
    }
}

// The owner of a message box: the window the user is working in.
HWND MessageBoxOwner() { return AfxWorkingWindow(); }

int ShowMessageBox(const char *pszPrompt, UINT nType, const char *pszCaption)
{
    // An icon the caller asked for wins. Button sets not named here, such as Retry/Cancel, stay
    // without one.
    if (!(nType & MB_ICONMASK)) {
        UINT buttons = nType & MB_TYPEMASK;
        if (buttons == MB_OK || buttons == MB_OKCANCEL)
            nType |= MB_ICONEXCLAMATION;
        else if (buttons == MB_YESNO || buttons == MB_YESNOCANCEL)
            nType |= MB_ICONQUESTION;
    }
    return MessageBoxA(MessageBoxOwner(), pszPrompt ? pszPrompt : "", pszCaption, nType);
}

} // namespace

CWinApp::CWinApp(const char *pszAppName)
    : m_hInstance(GetModuleHandleA(nullptr)), m_pszAppName(nullptr), m_pszExeName(nullptr),
      m_pszRegistryKey(nullptr), m_pszProfileName(nullptr)
{
    g_pApp = this;
    m_nThreadID = GetCurrentThreadId();
    CString exe = ExeBaseName();
    SetOwnedString(m_pszExeName, exe);
    if (pszAppName) {
        SetOwnedString(m_pszAppName, pszAppName);
    } else {
        // The program's file name stands in when the title resource cannot be loaded.
        CString title;
        SetOwnedString(m_pszAppName, title.LoadString(AFX_IDS_APP_TITLE) ? title : exe);
    }
}

CWinApp::~CWinApp()
{
    SetOwnedString(m_pszAppName, nullptr);
    SetOwnedString(m_pszExeName, nullptr);
    SetOwnedString(m_pszRegistryKey, nullptr);
    SetOwnedString(m_pszProfileName, nullptr);
    SelectPrinter(nullptr, nullptr);
    if (g_pApp == this)
        g_pApp = nullptr;
}

// Replaces the string in `field` with a copy of `value`, or with null. The old string is freed
// before the copy is made, so `value` must not point into it, and `field` must hold null or a
// string from malloc or strdup, not a literal. Running out of memory ends the program.
void CWinApp::SetOwnedString(const char *&field, const char *value)
{
    free(const_cast<char *>(field));
    field = nullptr;
    if (value) {
        field = strdup(value);
        if (!field)
            abort();
    }
}

void CWinApp::SetRegistryKey(const char *pszRegistryKey)
{
    SetOwnedString(m_pszRegistryKey, pszRegistryKey);
    // A copy of the name as it is now: changing m_pszAppName later does not move the settings.
    SetOwnedString(m_pszProfileName, m_pszAppName);
}

void CWinApp::SetRegistryKey(UINT nIDRegistryKey)
{
    CString key;
    key.LoadString(nIDRegistryKey);
    SetRegistryKey(key);
}

HKEY CWinApp::GetAppRegistryKey()
{
    if (!m_pszRegistryKey || !m_pszProfileName)
        return nullptr;
    CString path;
    path.Format("Software\\%s\\%s", m_pszRegistryKey, m_pszProfileName);
    HKEY hKey = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, path, 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_READ | KEY_WRITE, nullptr, &hKey, nullptr) != ERROR_SUCCESS)
        return nullptr;
    return hKey;
}

HKEY CWinApp::GetSectionKey(const char *pszSection)
{
    HKEY hApp = GetAppRegistryKey();
    // A null section gives the application key itself, which the caller closes like a section key.
    if (!hApp || !pszSection)
        return hApp;
    HKEY hSection = nullptr;
    LONG rc = RegCreateKeyExA(hApp, pszSection, 0, nullptr, REG_OPTION_NON_VOLATILE,
                              KEY_READ | KEY_WRITE, nullptr, &hSection, nullptr);
    // The section's handle stays valid without its parent's.
    RegCloseKey(hApp);
    return rc == ERROR_SUCCESS ? hSection : nullptr;
}

HKEY CWinApp::OpenSectionKey(const char *pszSection)
{
    if (!m_pszRegistryKey || !m_pszProfileName || !pszSection)
        return nullptr;
    CString path;
    path.Format("Software\\%s\\%s\\%s", m_pszRegistryKey, m_pszProfileName, pszSection);
    HKEY hKey = nullptr;
    // The whole path is opened in one call, so a level missing anywhere gives null and leaves the
    // registry as it was.
    if (RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, KEY_READ, &hKey) != ERROR_SUCCESS)
        return nullptr;
    return hKey;
}

UINT CWinApp::GetProfileInt(const char *pszSection, const char *pszEntry, int nDefault)
{
    HKEY hKey = OpenSectionKey(pszSection);
    if (!hKey)
        return (UINT)nDefault;
    DWORD type = 0, value = 0, size = sizeof(value);
    LONG rc = RegQueryValueExA(hKey, pszEntry, nullptr, &type, (BYTE *)&value, &size);
    RegCloseKey(hKey);
    // A number stored as text is not converted: REG_SZ "12" gives the default. A stored -1 comes
    // back as 0xFFFFFFFF, which a cast to int turns into -1 again.
    if (rc != ERROR_SUCCESS || type != REG_DWORD || size != sizeof(value))
        return (UINT)nDefault;
    return value;
}

CString CWinApp::GetProfileString(const char *pszSection, const char *pszEntry, const char *pszDefault)
{
    CString result(pszDefault);
    HKEY hKey = OpenSectionKey(pszSection);
    if (!hKey)
        return result;
    DWORD type = 0, size = 0;
    LONG rc = RegQueryValueExA(hKey, pszEntry, nullptr, &type, nullptr, &size);
    // Text of type REG_EXPAND_SZ is returned with its %variables% unexpanded.
    if (rc == ERROR_SUCCESS && (type == REG_SZ || type == REG_EXPAND_SZ)) {
        CString value;
        // The stored text need not end with a NUL; the buffer has room for one.
        char *buf = value.GetBuffer((int)size);
        // The first query gave only the size. If the value has grown since, the second one fails
        // and the default stands.
        DWORD got = size;
        if (RegQueryValueExA(hKey, pszEntry, nullptr, &type, (BYTE *)buf, &got) == ERROR_SUCCESS && got <= size) {
            // "abc" as WriteProfileString stores it is 4 bytes with its NUL, so this puts a second
            // NUL at index 4; text stored without one gets its end here.
            buf[got] = 0;
            value.ReleaseBuffer();
            result = value;
        }
    }
    RegCloseKey(hKey);
    return result;
}

BOOL CWinApp::GetProfileBinary(const char *pszSection, const char *pszEntry, BYTE **ppData, UINT *pBytes)
{
    *ppData = nullptr;
    *pBytes = 0;
    HKEY hKey = OpenSectionKey(pszSection);
    if (!hKey)
        return FALSE;
    DWORD type = 0, size = 0;
    BOOL ok = FALSE;
    if (RegQueryValueExA(hKey, pszEntry, nullptr, &type, nullptr, &size) == ERROR_SUCCESS && type == REG_BINARY) {
        // At least one byte is allocated, so an empty value still gives a pointer to delete[],
        // with a count of 0.
        BYTE *data = new BYTE[size ? size : 1];
        DWORD got = size;
        if (RegQueryValueExA(hKey, pszEntry, nullptr, &type, data, &got) == ERROR_SUCCESS && got <= size) {
            *ppData = data;
            *pBytes = got;
            ok = TRUE;
        } else {
            delete[] data;
        }
    }
    RegCloseKey(hKey);
    return ok;
}

BOOL CWinApp::WriteProfileInt(const char *pszSection, const char *pszEntry, int nValue)
{
    HKEY hKey = GetSectionKey(pszSection);
    if (!hKey)
        return FALSE;
    DWORD value = (DWORD)nValue;
    LONG rc = RegSetValueExA(hKey, pszEntry, 0, REG_DWORD, (const BYTE *)&value, sizeof(value));
    RegCloseKey(hKey);
    return rc == ERROR_SUCCESS;
}

BOOL CWinApp::WriteProfileString(const char *pszSection, const char *pszEntry, const char *pszValue)
{
    // Needed before the deletion below: RegDeleteTree with a null subkey would empty the whole
    // application key.
    if (!pszSection)
        return FALSE;
    if (!pszEntry) {
        HKEY hApp = GetAppRegistryKey();
        if (!hApp)
            return FALSE;
        LONG rc = RegDeleteTreeA(hApp, pszSection);
        RegCloseKey(hApp);
        // A section that is already gone is what the caller wanted, so it counts as success; a
        // missing entry is treated the same way below.
        return rc == ERROR_SUCCESS || rc == ERROR_FILE_NOT_FOUND;
    }
    HKEY hKey = GetSectionKey(pszSection);
    if (!hKey)
        return FALSE;
    LONG rc;
    if (!pszValue) {
        rc = RegDeleteValueA(hKey, pszEntry);
        if (rc == ERROR_FILE_NOT_FOUND)
            rc = ERROR_SUCCESS;
    } else {
        // The size of a REG_SZ value includes the terminating NUL.
        rc = RegSetValueExA(hKey, pszEntry, 0, REG_SZ, (const BYTE *)pszValue, (DWORD)strlen(pszValue) + 1);
    }
    RegCloseKey(hKey);
    return rc == ERROR_SUCCESS;
}

BOOL CWinApp::WriteProfileBinary(const char *pszSection, const char *pszEntry, const BYTE *pData, UINT nBytes)
{
    HKEY hKey = GetSectionKey(pszSection);
    if (!hKey)
        return FALSE;
    LONG rc = RegSetValueExA(hKey, pszEntry, 0, REG_BINARY, pData, nBytes);
    RegCloseKey(hKey);
    return rc == ERROR_SUCCESS;
}

BOOL CWinApp::InitInstance()
{
    return TRUE;
}

void CWinApp::DoWaitCursor(int nCode)
{
    StepWaitCursor(nCode);
}

int CWinApp::DoMessageBox(const char *pszPrompt, UINT nType, UINT)
{
    return ShowMessageBox(pszPrompt, nType, m_pszAppName);
}

int AfxMessageBox(const char *pszText, UINT nType, UINT nIDHelp)
{
    if (g_pApp)
        return g_pApp->DoMessageBox(pszText, nType, nIDHelp);
    // Without a caption Windows shows its own default title.
    return ShowMessageBox(pszText, nType, nullptr);
}

int AfxMessageBox(UINT nIDPrompt, UINT nType, UINT nIDHelp)
{
    CString prompt;
    prompt.LoadString(nIDPrompt);
    // -1 stands for "no help ID given"; the prompt's ID then serves as one.
    return AfxMessageBox(prompt, nType, nIDHelp == (UINT)-1 ? nIDPrompt : nIDHelp);
}

CWinApp *AfxGetApp()
{
    return g_pApp;
}

HINSTANCE AfxGetInstanceHandle()
{
    return g_pApp ? g_pApp->m_hInstance : GetModuleHandleA(nullptr);
}

HINSTANCE AfxGetResourceHandle()
{
    return g_hResource ? g_hResource : AfxGetInstanceHandle();
}

void AfxSetResourceHandle(HINSTANCE hInstResource)
{
    g_hResource = hInstResource;
}

CWnd *AfxGetMainWnd()
{
    return g_pApp ? g_pApp->m_pMainWnd : nullptr;
}

bool CWinApp::RefusesSentInput(UINT message) const
{
    if (!IsWaitingForProgram())
        return false;
    // WM_IME_CHAR lies outside the range of the composition messages, so it is tested by itself.
    const bool input = (message >= WM_KEYFIRST && message <= WM_KEYLAST) ||
                       (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) ||
                       (message >= WM_NCMOUSEMOVE && message <= WM_NCXBUTTONDBLCLK) ||
                       (message >= WM_IME_STARTCOMPOSITION && message <= WM_IME_KEYLAST) ||
                       message == WM_IME_CHAR || message == WM_CONTEXTMENU || message == WM_SYSCOMMAND;
    // InSendMessageEx gives ISMEX_NOSEND for messages taken from the queue and for those sent
    // within the thread, so these pass. A sent message that was already replied to still counts as
    // sent.
    return input && ::InSendMessageEx(nullptr) != ISMEX_NOSEND;
}

// Forgetting the last key or click keeps commands dispatched during the wait from passing as the
// user's. The note belongs to the thread, so the object must end on the thread that made it.
CProgramWait::CProgramWait() : m_noted(UserCommand_Forget())
{
    if (g_pApp)
        ++g_pApp->m_nProgramWaits;
}

CProgramWait::~CProgramWait()
{
    // Puts back the note from the start of this wait, so the task goes on as the handler of the
    // same key or click. Nested waits must end in reverse order for the outermost note to return
    // last.
    UserCommand_Restore(m_noted);
    if (g_pApp)
        --g_pApp->m_nProgramWaits;
}

// The application object must not be created or replaced during a scope: the destructor lowers the
// counter of the object it finds then, and the two would no longer match.
CTaskScope::CTaskScope()
{
    if (g_pApp)
        ++g_pApp->m_nTasks;
}

CTaskScope::~CTaskScope()
{
    if (g_pApp)
        --g_pApp->m_nTasks;
}

// Both ways reach the same process-wide count unless a derived class overrides DoWaitCursor.
void AfxDoWaitCursor(int nCode)
{
    if (g_pApp)
        g_pApp->DoWaitCursor(nCode);
    else
        StepWaitCursor(nCode);
}
