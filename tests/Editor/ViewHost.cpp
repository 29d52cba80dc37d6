/*
 * Gives view tests a real top-level parent window and a registry section to save settings in. Open
 * makes the parent, CreateChild puts a view into it, and ParentProc records the notification codes
 * the view sends up. The fixture sets the registry names before opening the host and undoes both
 * in reverse order.
 */
#include "tests/Editor/ViewHost.h"

#include "Framework/Wnd.h"
#include "SysLib/RegKeys.h"

#include "tests/Support/TestSupport.h"

namespace qwtest {

namespace {

const char kParentClass[] = "QwTestViewHost";
const int kViewId = 100;

} // namespace

bool ViewHost::Open()
{
    // A window class is registered once per process and registering the name again fails, so the
    // atom outlives the single host.
    static ATOM registered = 0;
    if (!registered) {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = ParentProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
        wc.hbrBackground = (HBRUSH)(COLOR_BTNFACE + 1);
        wc.lpszClassName = kParentClass;
        registered = RegisterClassA(&wc);
    }
    notifications.clear();
    m_parent = CreateWindowExA(0, kParentClass, "Ansicht", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 640, 480, nullptr,
                               nullptr, GetModuleHandleA(nullptr), nullptr);
    // Messages sent during creation arrive before this pointer is set; ParentProc then finds null
    // and only passes them on.
    if (m_parent)
        SetWindowLongPtrA(m_parent, GWLP_USERDATA, (LONG_PTR)this);
    return m_parent != nullptr;
}

void ViewHost::Close()
{
    if (m_parent)
        DestroyWindow(m_parent);
    m_parent = nullptr;
}

bool ViewHost::CreateChild(CWnd *view, int width, int height)
{
    RECT rect = {0, 0, width, height};
    if (m_parent && view->Create(nullptr, "", WS_CHILD | WS_VISIBLE, rect, CWnd::FromHandle(m_parent), kViewId))
        return true;
    delete view;
    return false;
}

void ViewHost::Pump()
{
    PumpMessages();
}

LRESULT CALLBACK ViewHost::ParentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    ViewHost *host = (ViewHost *)GetWindowLongPtrA(window, GWLP_USERDATA);
    // Only the code is kept, because the NMHDR belongs to the sender and may be gone after the
    // call.
    if (host && message == WM_NOTIFY)
        host->notifications.push_back(((const NMHDR *)lParam)->code);
    return DefWindowProcA(window, message, wParam, lParam);
}

void ViewHostTest::SetUp()
{
    EditorRegKey::SetUp();
    CRegKeys::SetAppKeyNames("QW-EditorTests", m_section);
    ASSERT_TRUE(host.Open());
}

void ViewHostTest::TearDown()
{
    // The views save their settings as their windows go, so this comes while the names and the key
    // still stand.
    host.Close();
    CRegKeys::SetAppKeyNames(nullptr, nullptr);
    EditorRegKey::TearDown();
}

} // namespace qwtest
